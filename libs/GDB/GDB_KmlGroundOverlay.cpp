/*
 * Turns the degree edges of a KML ground overlay into map corners and a bounding box, locates and
 * measures its image file, and moves the record to and from versioned document streams. Edges pass
 * through ComputeBox, either straight into semicircles or by way of the Mercator plane, and the
 * derived corners are then kept beside them. The image side rests on a path that is resolved
 * lazily and cached, so the methods that change the icon or the image path drop the cache before
 * they measure the file again. Readers fill a fresh object and assign it at the end, which keeps
 * the target intact when a stream fails. Each Write and its Read must list the fields in the same
 * order.
 */
#include "GDB_KmlGroundOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "BIN_Stream.h"
#include "CG_ImageCodec.h"
#include "CG_ImageDimensions.h"
#include "DOC_Document.h"
#include "GDB_OldOverlay.h"
#include "GDB_Versioned.h"
#include "GDB_WorkspaceFilePath.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_PositionWithAlt.h"
#include "WIN_Encoding.h"
#include "WIN_Workspace.h"

namespace gdb {

namespace gdb_kml_ground_overlay {

using Overlay_t = KmlGroundOverlay_t;

// The constants of the box geometry. pi is taken to 15 significant digits, and the
// derived constants are computed from it, so that stored corners recomputed here agree
// with those of earlier program versions to the last semicircle.
constexpr double gcPi = 3.14159265358979;
constexpr double gcDegToRad = gcPi / 180;
constexpr double gcRadToDeg = 180 / gcPi;
constexpr double gcQuarterPi = gcPi / 4;
constexpr double gcHalfPi = gcPi / 2;
// 180 degrees are 2^31 semicircles, so one degree is about 11930464.71 of them and 90 degrees come
// to 1073741824.
constexpr double gcSemicirclesPerDegree = 2147483648.0 / 180;

// The data versions of the box's derived data: corners and box with altitude flags, then
// plain.
constexpr unsigned short gcFirstStoredCornersVersion = 138;
// Data versions 138 to 143 hold the form with altitude flags. Reader and writer both test this
// higher bound first, since a version of 144 or more would also pass the lower one.
constexpr unsigned short gcFirstPlainCornersVersion = 144;

// The Mercator ordinate of a latitude, in degrees.
double Mercator(double lat) { return std::log(std::tan(lat * gcDegToRad * 0.5 + gcQuarterPi)) * gcRadToDeg; }

// Degrees to semicircles, truncated toward zero. A latitude must lie between the poles.
bool LatSemicircles(double degrees, geo::Semicircle_t& out) {
  // The value stays a double until the range test is done, because converting a NaN or a number
  // too large for the integer type is undefined. On failure `out` is not touched.
  const double value = std::trunc(degrees * gcSemicirclesPerDegree);
  if (!std::isfinite(value) || value > geo::gcMaxLat || value < geo::gcMinLat) return false;
  out = static_cast<geo::Semicircle_t>(value);
  return true;
}

// A longitude wraps round the earth (semicircles count modulo 2^32), except that 180
// degrees east exactly stays the east end of the range, so that a box from -180 to 180
// keeps its whole width.
bool LonSemicircles(double degrees, geo::Semicircle_t& out) {
  // Example: 190 degrees give 2266788295, which wraps to -2028179001 as a signed 32-bit count,
  // about 170 degrees west.
  const double value = std::trunc(degrees * gcSemicirclesPerDegree);
  // The bound keeps the conversion to int64_t below well inside its range; an infinity or a NaN is
  // turned away by the first test.
  if (!std::isfinite(value) || std::fabs(value) >= 4611686018427387904.0) return false;  // 2^62
  const int64_t whole = static_cast<int64_t>(value);
  // Exactly 2^31 is picked out because its low 32 bits would otherwise read as 180 degrees west.
  // The other values go through unsigned types, where dropping the high bits is well defined for
  // negative numbers too.
  out = whole == int64_t{1} << 31 ? geo::gcMaxLon
                                  : static_cast<geo::Semicircle_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
  return true;
}

// Converts both values before it writes, so `out` changes only when latitude and longitude are
// both accepted.
bool MakePosition(double lat, double lon, geo::Position_t& out) {
  geo::Semicircle_t la = 0;
  geo::Semicircle_t lo = 0;
  if (!LatSemicircles(lat, la) || !LonSemicircles(lon, lo)) return false;
  out = geo::Position_t(la, lo);
  return true;
}

// The point (lat, lon) turned about the centre (cx, cy) in the Mercator plane by the angle
// whose sine and cosine are s and c.
bool RotatedPosition(double lat, double lon, double cx, double cy, double s, double c, geo::Position_t& out) {
  // A latitude well beyond a pole, such as 100, makes the tangent negative and its logarithm NaN.
  // The NaN runs through the sums below and MakePosition refuses it, so no separate test is needed
  // here.
  const double y = Mercator(lat);
  const double dx = lon - cx;
  const double dy = y - cy;
  // With this sign convention a positive angle turns clockwise. ComputeBox passes the KML rotation
  // negated: for 90 degrees s is -1 and c is 0, so a point one degree east of the centre (dx 1, dy
  // 0) moves to one unit north of it, a counter-clockwise turn.
  const double lonRotated = dx * c + dy * s + cx;
  const double yRotated = dy * c - dx * s + cy;
  // The inverse of Mercator(): the turned ordinate goes back to a latitude in degrees.
  const double latRotated = (2 * std::atan(std::exp(yRotated * gcDegToRad)) - gcHalfPi) * gcRadToDeg;
  return MakePosition(latRotated, lonRotated, out);
}

// The corners and bounding box of the five values; false when they cannot be placed.
bool ComputeBox(double north, double south, double east, double west, glo::Optional_t<double> const& rotation,
                std::array<geo::Position_t, 4>& corners, geo::Box_t& box) {
  // A known rotation of 0 also takes this branch, and so passes through the Mercator plane and
  // back. An upside-down box without a rotation comes here for the union below, since its
  // north-east and south-west corners cannot serve as the upper and lower ends of a box.
  if (south > north || rotation.IsKnown()) {
    // A box across the 180-degree meridian (east edge west of the west edge) is turned
    // about its own centre, on the far side of the meridian.
    const double eastEdge = east < west ? east + 360 : east;
    // Example: west 170 and east -170 give an east edge of 190 and a centre of 180; with the plain
    // -170 the centre would fall at 0, on the wrong side of the earth.
    const double cx = (eastEdge + west) * 0.5;
    // The centre is the ordinate of the middle latitude, not the middle of the two ordinates. For
    // edges at 0 and 60 degrees it is Mercator(30), about 31.5, whereas the mean of the ordinates
    // would be about 37.7.
    const double cy = Mercator((north + south) * 0.5);
    // The minus sign turns KML's counter-clockwise degrees into the clockwise radians that
    // RotatedPosition expects.
    const double angle = rotation.IsKnown() ? rotation.Value() * -gcDegToRad : 0.0;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    // The order north-west, north-east, south-west, south-east is the one Corners() promises and
    // the stream stores. A failure part way leaves some corners already written, so callers must
    // discard the array when the result is false.
    if (!RotatedPosition(north, west, cx, cy, s, c, corners[0]) ||
        !RotatedPosition(north, eastEdge, cx, cy, s, c, corners[1]) ||
        !RotatedPosition(south, west, cx, cy, s, c, corners[2]) ||
        !RotatedPosition(south, eastEdge, cx, cy, s, c, corners[3])) {
      return false;
    }
    // After a turn, which corner lies farthest out depends on the angle, so the box grows from the
    // first corner over all four.
    box = geo::Box_t(corners[0], corners[0]);
    for (int i = 1; i < 4; ++i) box = box.Union(geo::Box_t(corners[i], corners[i]));
    return true;
  }
  // The edges are converted as they stand, without the Mercator round trip and its rounding.
  if (!MakePosition(north, west, corners[0]) || !MakePosition(north, east, corners[1]) ||
      !MakePosition(south, west, corners[2]) || !MakePosition(south, east, corners[3])) {
    return false;
  }
  // North-east and south-west are enough to span an unturned box.
  box = geo::Box_t(corners[1], corners[2]);
  return true;
}

// ---- Optional values ----
// A presence byte, then the value; after an absent value a document of header version
// 101 or lower carries the filler `T{}` (for the nested types their form with every
// optional unknown).

template <class T>
void WriteOpt(doc::Output_t& out, glo::Optional_t<T> const& value) {
  // The filler must have the same size in the stream as ReadOpt expects for this type, as there is
  // no length field by which a reader could skip it.
  bin::ostream& s = out.Stream();
  s << value.IsKnown();
  if (value.IsKnown()) {
    s << value.Value();
  } else if (HasPlaceholders(out)) {
    s << T{};
  }
}

// An absent value leaves `value` as it was, so callers pass the fields of a freshly built object,
// where untouched means unknown.
template <class T>
void ReadOpt(doc::Input_t& in, glo::Optional_t<T>& value) {
  bin::istream& s = in.Stream();
  bool present = false;
  s >> present;
  // Without this test a failed presence byte would go on to decide whether more is read.
  if (!s.good()) return;
  T read{};
  // A filler is read and dropped, which keeps the stream at the start of the next field.
  if (present || HasPlaceholders(in)) s >> read;
  if (present && s.good()) value.Value(read);
}

// The counterpart of WriteOpt for types that write themselves through a Write method and the
// document, because their form depends on its version.
template <class T>
void WriteNested(doc::Output_t& out, glo::Optional_t<T> const& value) {
  out.Stream() << value.IsKnown();
  if (value.IsKnown()) {
    value.Value().Write(out);
  } else if (HasPlaceholders(out)) {
    T().Write(out);
  }
}

// As ReadOpt, but the nested type reads itself. A filler is consumed through the same Read and its
// result is thrown away.
template <class T>
void ReadNested(doc::Input_t& in, glo::Optional_t<T>& value) {
  bin::istream& s = in.Stream();
  bool present = false;
  s >> present;
  if (!s.good()) return;
  T read;
  if (present || HasPlaceholders(in)) read.Read(in);
  if (present && s.good()) value.Value(read);
}

// A mode stored as a u32 that must be one of the first `count` values; anything else
// fails the stream.
template <class E>
void WriteMode(doc::Output_t& out, glo::Optional_t<E> const& mode) {
  // Going through an optional u32 gives modes the same presence byte and filler as the plain
  // optionals.
  glo::Optional_t<uint32_t> value;
  if (mode.IsKnown()) value.Value(static_cast<uint32_t>(mode.Value()));
  WriteOpt(out, value);
}

// The enumerations start at 0 without gaps, so `count` is the number of modes: with 3, the values
// 0 to 2 are taken and 3 fails the stream. An absent mode returns before the check, so its filler
// is not tested.
template <class E>
void ReadMode(doc::Input_t& in, glo::Optional_t<E>& mode, uint32_t count) {
  glo::Optional_t<uint32_t> value;
  ReadOpt(in, value);
  if (!value.IsKnown() || !in.Stream().good()) return;
  if (value.Value() >= count) {
    in.Stream().setstate(bin::ios::errorbit);
    return;
  }
  mode.Value(static_cast<E>(value.Value()));
}

// ---- Image files ----

using base::file::FsPath;

// A plain file at the path; a link there is not taken for the image.
bool IsImageFile(std::wstring const& path) {
  // symlink_status describes the link itself instead of its target, so a link is not a regular
  // file here. With the error code, a missing file gives false and not an exception.
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(FsPath(path), error));
}

// Both kinds of slash count, whatever the platform.
bool StartsWithSeparator(std::wstring const& path) { return !path.empty() && (path[0] == L'/' || path[0] == L'\\'); }

}  // namespace gdb_kml_ground_overlay

// ---- DegreesBox_t ----

KmlGroundOverlay_t::DegreesBox_t::DegreesBox_t(glo::Optional_t<double> const& north,
                                               glo::Optional_t<double> const& south,
                                               glo::Optional_t<double> const& east,
                                               glo::Optional_t<double> const& west,
                                               glo::Optional_t<double> const& rotation)
    : mNorth(north), mSouth(south), mEast(east), mWest(west), mRotation(rotation) {}

// Must run after the edges or the rotation are changed, since the setters leave the corners and
// the box alone.
void KmlGroundOverlay_t::DegreesBox_t::UpdatePosition() {
  if (!mNorth.IsKnown() || !mSouth.IsKnown() || !mEast.IsKnown() || !mWest.IsKnown()) {
    mBoundingBox = geo::Box_t();
    mCorners.fill(geo::Position_t());
    return;
  }
  // The work is done in locals so that either throw below leaves the members with their former
  // values.
  std::array<geo::Position_t, 4> corners{};
  geo::Box_t box;
  if (mRotation.IsKnown() && !std::isfinite(mRotation.Value())) {
    BASE_THROW(base::except::OutOfRange_t, L"Invalid rotation in KML ground overlay.");
  }
  if (!gdb_kml_ground_overlay::ComputeBox(mNorth.Value(), mSouth.Value(), mEast.Value(), mWest.Value(), mRotation,
                                          corners, box)) {
    BASE_THROW(base::except::OutOfRange_t, L"Invalid map box in KML ground overlay.");
  }
  mCorners = corners;
  mBoundingBox = box;
}

// The corners and the box go out as last derived, not computed here, so UpdatePosition must have
// run after the last change of an edge. Up to version 137 they are left out.
void KmlGroundOverlay_t::DegreesBox_t::Write(doc::Output_t& out) const {
  using namespace gdb_kml_ground_overlay;
  WriteOpt(out, mNorth);
  WriteOpt(out, mSouth);
  WriteOpt(out, mEast);
  WriteOpt(out, mWest);
  WriteOpt(out, mRotation);
  const unsigned short version = DataVersion(out);
  if (version >= gcFirstPlainCornersVersion) {
    for (geo::Position_t const& corner : mCorners) out << corner;
    out << mBoundingBox;
  } else if (version >= gcFirstStoredCornersVersion) {
    for (geo::Position_t const& corner : mCorners) out << geo::PositionWithAlt_t(corner, glo::Optional_t<double>());
    out << geo::BoxWithAlt_t(mBoundingBox);
  }
}

void KmlGroundOverlay_t::DegreesBox_t::Read(doc::Input_t& in) {
  using namespace gdb_kml_ground_overlay;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  // Starts with all values unknown, so anything the stream marks absent stays unknown, whatever
  // this object held before.
  DegreesBox_t f;
  ReadOpt(in, f.mNorth);
  ReadOpt(in, f.mSouth);
  ReadOpt(in, f.mEast);
  ReadOpt(in, f.mWest);
  ReadOpt(in, f.mRotation);
  if (!s.good()) return;
  const unsigned short version = DataVersion(in);
  if (version >= gcFirstPlainCornersVersion) {
    for (geo::Position_t& corner : f.mCorners) in >> corner;
    in >> f.mBoundingBox;
  } else if (version >= gcFirstStoredCornersVersion) {
    // This form carries an altitude with each corner; only the position is kept.
    for (geo::Position_t& corner : f.mCorners) {
      geo::PositionWithAlt_t stored;
      in >> stored;
      corner = stored.Position();
    }
    geo::BoxWithAlt_t stored;
    in >> stored;
    f.mBoundingBox = geo::Box_t(stored);
  } else if (f.mNorth.IsKnown() && f.mSouth.IsKnown() && f.mEast.IsKnown() && f.mWest.IsKnown()) {
    // Older records keep no corners: computed here. Edges that cannot be placed on the
    // earth make the record unreadable.
    const bool rotationOk = !f.mRotation.IsKnown() || std::isfinite(f.mRotation.Value());
    // The same conditions as in UpdatePosition, but here they fail the stream instead of throwing,
    // so a bad record is reported like any other read error.
    if (!rotationOk || !ComputeBox(f.mNorth.Value(), f.mSouth.Value(), f.mEast.Value(), f.mWest.Value(),
                                   f.mRotation, f.mCorners, f.mBoundingBox)) {
      s.setstate(bin::ios::errorbit);
    }
  }
  // A stream that failed at any step above leaves this box unchanged.
  CommitIfGood(in, *this, std::move(f));
}

// ---- Icon_t ----

KmlGroundOverlay_t::Icon_t::Icon_t(glo::Optional_t<std::wstring> const& href,
                                   glo::Optional_t<RefreshMode_t> const& refreshMode,
                                   glo::Optional_t<float> const& viewRefreshTime,
                                   glo::Optional_t<float> const& viewBoundScale,
                                   glo::Optional_t<std::wstring> const& viewFormat,
                                   glo::Optional_t<std::wstring> const& httpQuery)
    : mHref(href),
      mRefreshMode(refreshMode),
      mViewRefreshTime(viewRefreshTime),
      mViewBoundScale(viewBoundScale),
      mViewFormat(viewFormat),
      mHttpQuery(httpQuery) {}

void KmlGroundOverlay_t::Icon_t::Write(doc::Output_t& out) const {
  using namespace gdb_kml_ground_overlay;
  WriteOpt(out, mHref);
  WriteMode(out, mRefreshMode);
  WriteOpt(out, mViewRefreshTime);
  WriteOpt(out, mViewBoundScale);
  WriteOpt(out, mViewFormat);
  WriteOpt(out, mHttpQuery);
}

void KmlGroundOverlay_t::Icon_t::Read(doc::Input_t& in) {
  using namespace gdb_kml_ground_overlay;
  if (!in.Stream().good()) return;
  Icon_t f;
  ReadOpt(in, f.mHref);
  // The 3 is the number of values in RefreshMode_t and must follow it if a mode is added.
  ReadMode(in, f.mRefreshMode, 3);
  ReadOpt(in, f.mViewRefreshTime);
  ReadOpt(in, f.mViewBoundScale);
  ReadOpt(in, f.mViewFormat);
  ReadOpt(in, f.mHttpQuery);
  CommitIfGood(in, *this, std::move(f));
}

// ---- LookAtType_t ----

KmlGroundOverlay_t::LookAtType_t::LookAtType_t(glo::Optional_t<geo::Position_t> const& position,
                                               glo::Optional_t<double> const& altitude,
                                               glo::Optional_t<double> const& heading,
                                               glo::Optional_t<double> const& tilt,
                                               glo::Optional_t<double> const& range)
    : mPosition(position), mAltitude(altitude), mHeading(heading), mTilt(tilt), mRange(range) {}

// The altitude travels inside the position, so one presence byte covers both and an altitude
// without a position is not written.
void KmlGroundOverlay_t::LookAtType_t::Write(doc::Output_t& out) const {
  using namespace gdb_kml_ground_overlay;
  out.Stream() << mPosition.IsKnown();
  if (mPosition.IsKnown()) {
    out << geo::PositionWithAlt_t(mPosition.Value(), mAltitude);
  } else if (HasPlaceholders(out)) {
    out << geo::PositionWithAlt_t();
  }
  WriteOpt(out, mHeading);
  WriteOpt(out, mTilt);
  WriteOpt(out, mRange);
}

void KmlGroundOverlay_t::LookAtType_t::Read(doc::Input_t& in) {
  using namespace gdb_kml_ground_overlay;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  LookAtType_t f;
  bool present = false;
  s >> present;
  // Under an old header the filler position is read even when the byte says absent, because
  // heading, tilt and range follow it directly.
  if (s.good() && (present || HasPlaceholders(in))) {
    geo::PositionWithAlt_t position;
    in >> position;
    if (present && s.good()) {
      f.mPosition.Value(position.Position());
      f.mAltitude = position.Altitude();
    }
  }
  ReadOpt(in, f.mHeading);
  ReadOpt(in, f.mTilt);
  ReadOpt(in, f.mRange);
  CommitIfGood(in, *this, std::move(f));
}

// ---- KmlGroundOverlay_t ----

KmlGroundOverlay_t::KmlGroundOverlay_t(
    glo::Optional_t<std::wstring> const& name, glo::Optional_t<bool> const& visibility,
    glo::Optional_t<bool> const& open, glo::Optional_t<std::wstring> const& address,
    glo::Optional_t<std::wstring> const& phoneNumber, glo::Optional_t<std::wstring> const& snippet,
    glo::Optional_t<std::wstring> const& description, glo::Optional_t<LookAtType_t> const& lookAt,
    glo::Optional_t<std::wstring> const& styleURL, glo::Optional_t<uint32_t> const& color,
    glo::Optional_t<int32_t> const& drawOrder, glo::Optional_t<DegreesBox_t> const& latLonBox)
    : mName(name),
      mVisibility(visibility.IsKnown() ? visibility.Value() : true),
      mOpen(open),
      mAddress(address),
      mPhoneNumber(phoneNumber),
      mSnippet(snippet),
      mDescription(description),
      mLookAt(lookAt),
      mStyleURL(styleURL),
      mColor(color),
      mDrawOrder(drawOrder),
      mLatLonBox(latLonBox) {}

// The delegated copy takes over everything first and the body then replaces what belongs to the
// old location. The resolved path must go, as ImagePath() would otherwise keep answering with the
// image of `other`.
KmlGroundOverlay_t::KmlGroundOverlay_t(KmlGroundOverlay_t const& other, std::wstring const& filePath,
                                       std::wstring const& imagePath)
    : KmlGroundOverlay_t(other) {
  mFilePath = filePath;
  mImagePath = imagePath;
  mResolvedImagePath.clear();
  mRelative = false;
}

KmlGroundOverlay_t::KmlGroundOverlay_t(OldGroundOverlay_t const& old)
    : mName(old.name),
      mVisibility(old.visibility),
      mOpen(old.open),
      mAddress(old.address),
      mPhoneNumber(old.phoneNumber),
      mSnippet(old.snippet),
      mDescription(old.description),
      mStyleURL(old.styleURL),
      mColor(old.color),
      mDrawOrder(old.drawOrder),
      mAltitude(old.altitude),
      mFilePath(old.filePath),
      mImagePath(old.imagePath),
      mRelative(old.relative),
      mDownloadable(old.downloadable),
      mDownloadState(static_cast<DownloadState_t>(old.downloadState)),
      mImageWidth(old.imageWidth),
      mImageHeight(old.imageHeight),
      mImageFileSize(static_cast<uint32_t>(old.imageFileSize)) {
  // The old record keeps the altitude within the position, while LookAtType_t holds them apart.
  // Without a position both stay unknown.
  if (old.lookAt.IsKnown()) {
    OldGroundOverlay_t::LookAtType_t const& look = old.lookAt.Value();
    glo::Optional_t<geo::Position_t> position;
    glo::Optional_t<double> altitude;
    if (look.position.IsKnown()) {
      position.Value(look.position.Value().Position());
      altitude = look.position.Value().Altitude();
    }
    mLookAt.Value(LookAtType_t(position, altitude, look.heading, look.tilt, look.range));
  }
  if (old.icon.IsKnown()) {
    OldGroundOverlay_t::Icon_t const& icon = old.icon.Value();
    glo::Optional_t<Icon_t::RefreshMode_t> refreshMode;
    if (icon.refreshMode.IsKnown()) refreshMode.Value(static_cast<Icon_t::RefreshMode_t>(icon.refreshMode.Value()));
    mIcon.Value(Icon_t(icon.href, refreshMode, icon.viewRefreshTime, icon.viewBoundScale, icon.viewFormat,
                       icon.httpQuery));
  }
  if (old.altitudeMode.IsKnown()) mAltitudeMode.Value(static_cast<AltitudeMode_t>(old.altitudeMode.Value()));
  if (old.latLonBox.IsKnown()) {
    OldGroundOverlay_t::DegreesBox_t const& box = old.latLonBox.Value();
    DegreesBox_t converted(box.north, box.south, box.east, box.west, box.rotation);
    // The corners are derived anew from the edges. Edges that cannot be placed throw OutOfRange_t
    // out of this constructor; with an edge unknown the box stays empty.
    converted.UpdatePosition();
    mLatLonBox.Value(converted);
  }
}

void KmlGroundOverlay_t::Icon(glo::Optional_t<Icon_t> const& icon) {
  mIcon = icon;
  // Cleared before GetImageInfo, which asks ImagePath(): with no stored image path the new href
  // decides where the image lies.
  mResolvedImagePath.clear();
  GetImageInfo();
}

void KmlGroundOverlay_t::ImagePath(std::wstring const& path, bool relative, bool downloadable) {
  mImagePath = path;
  mRelative = relative;
  mDownloadable = downloadable;
  // Only this direction is forced. A downloadable image keeps its present state, and GetImageInfo
  // then does nothing unless that state is completed.
  if (!downloadable) mDownloadState = completed;
  mResolvedImagePath.clear();
  // The image found at the old path says nothing about the new one.
  mValidImage = false;
  GetImageInfo();
}

// The result refers to the cache member, so a caller that needs the path beyond the next change of
// icon or image path must copy it. A refused path throws before the cache is filled, and the next
// call checks it again.
std::wstring const& KmlGroundOverlay_t::ImagePath() const {
  using namespace gdb_kml_ground_overlay;
  // Empty means not yet resolved.
  if (!mResolvedImagePath.empty()) return mResolvedImagePath;
  if (mRelative) {
    if (mImagePath.empty()) BASE_THROW(InvalidOverlay_t, L"GroundOverlay: Empty relative image path!");
    std::wstring const& root = RelativePathRoot();
    // The root is a folder ending in "/"; a path that climbs out of it, or would extend
    // the root's last name, is refused.
    const bool extendsName = !root.empty() && root.back() != L'/' && !StartsWithSeparator(mImagePath);
    // Example: root "/work" and path "maps/a.png" would join to "/workmaps/a.png", a name outside
    // the folder; a root of "/work/" joins properly. With an empty root the path stands alone.
    if (HoldsParentReference(mImagePath) || extendsName) {
      BASE_THROW(InvalidOverlay_t, L"GroundOverlay: Relative image path leaves its folder!");
    }
    mResolvedImagePath = root + mImagePath;
  } else if (!mImagePath.empty()) {
    mResolvedImagePath = mImagePath;
  } else {
    if (!mIcon.IsKnown()) BASE_THROW(InvalidOverlay_t, L"No icon specified.");
    if (!mIcon.Value().Href().IsKnown()) BASE_THROW(InvalidOverlay_t, L"No icon path specified.");
    std::wstring const& href = mIcon.Value().Href().Value();
    if (HoldsParentReference(href) || StartsWithSeparator(href)) {
      BASE_THROW(InvalidOverlay_t, L"Icon path leaves the folder of the KML file.");
    }
    // Example: for the KML file "/data/tour.kml" and the href "img/a.png" the image is
    // "/data/img/a.png".
    const base::file::Path_t file(mFilePath);
    mResolvedImagePath = file.Prefix() + file.Folder() + href;
  }
  return mResolvedImagePath;
}

bool KmlGroundOverlay_t::HasValidImage() const {
  if (mValidImage) return true;
  // The download test comes first, so the path is not resolved while a download is pending. Once
  // it is resolved, InvalidOverlay_t from ImagePath() passes on to the caller and the cached
  // answer stays false.
  mValidImage =
      (!mDownloadable || mDownloadState == completed) && gdb_kml_ground_overlay::IsImageFile(ImagePath());
  return mValidImage;
}

void KmlGroundOverlay_t::GetImageInfo() {
  using namespace gdb_kml_ground_overlay;
  if (mDownloadable && mDownloadState != completed) return;
  // Zero stands for unknown, so an image measured in full is not opened again.
  if (mImageFileSize != 0 && mImageWidth != 0 && mImageHeight != 0) return;
  std::wstring const& path = ImagePath();
  if (!IsImageFile(path)) return;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(FsPath(path), error);
  if (!error) mImageFileSize = static_cast<uint32_t>(size);
  // Pixel sizes already known, for instance from a stored record, spare the reading of the image
  // when only the file size was missing.
  if (mImageWidth != 0 && mImageHeight != 0) return;
  try {
    // Both dimensions come from one call, so an ImageError_t leaves the width and height as they
    // were. Other exceptions are not caught here.
    const cg::ImageDimensions_t dimensions = cg::ImageDimensions(base::string::ToUtf8(path));
    mImageWidth = static_cast<float>(dimensions.width);
    mImageHeight = static_cast<float>(dimensions.height);
  } catch (cg::ImageError_t const&) {
    // Not a readable image: the size stays unknown.
  }
}

void KmlGroundOverlay_t::DownloadState(DownloadState_t state) {
  mDownloadState = state;
  // Only a finished download has a file worth measuring; the other states are merely recorded.
  if (state == completed) GetImageInfo();
}

void KmlGroundOverlay_t::DownloadComplete() {
  mDownloadState = completed;
  GetImageInfo();
}

void KmlGroundOverlay_t::ClearGroundOverlayImages() {
  try {
    // Only a file inside the workspace is deleted; a link there is removed itself.
    RemoveWorkspaceFile(ImagePath());
  } catch (base::except::Exception_t const&) {
    // No image to delete.
  }
  // An overlay that needs no download also goes back to notStarted. That does not block it,
  // because HasValidImage and GetImageInfo look at the state only when mDownloadable is set.
  mDownloadState = notStarted;
  mResolvedImagePath.clear();
  mValidImage = false;
  // The zeros make GetImageInfo measure afresh once an image is there again.
  mImageFileSize = 0;
  mImageWidth = 0;
  mImageHeight = 0;
}

void KmlGroundOverlay_t::ClearDownloadableGroundOverlayImages() {
  if (mDownloadable) ClearGroundOverlayImages();
}

geo::Box_t KmlGroundOverlay_t::BoundingBox() const {
  if (!mLatLonBox.IsKnown()) BASE_THROW(base::except::OutOfRange_t, L"Invalid map box in KML ground overlay.");
  DegreesBox_t const& box = mLatLonBox.Value();
  // With an edge unknown the derived box is the empty one, so this reports an error rather than
  // handing out an empty box as a real area.
  if (!box.North().IsKnown() || !box.South().IsKnown() || !box.East().IsKnown() || !box.West().IsKnown()) {
    BASE_THROW(base::except::OutOfRange_t, L"Invalid map box in KML ground overlay.");
  }
  return box.BoundingBox();
}

double KmlGroundOverlay_t::Rotation() const {
  // An overlay read from a file may have no box: an error, not the end of the program.
  if (!mLatLonBox.IsKnown()) BASE_THROW(base::except::OutOfRange_t, L"Invalid map box in KML ground overlay.");
  glo::Optional_t<double> const& rotation = mLatLonBox.Value().Rotation();
  return rotation.IsKnown() ? rotation.Value() : 0.0;
}

std::wstring const& KmlGroundOverlay_t::RelativePathRoot() {
  // A local static is initialised on the first call, once even with several threads, and the
  // returned reference stays valid for later callers.
  static const std::wstring root = win::AppWorkspace();
  return root;
}

void KmlGroundOverlay_t::Write(doc::Output_t& out) const {
  using namespace gdb_kml_ground_overlay;
  bin::ostream& s = out.Stream();
  // Set before the first text, since the encoding governs how the wide strings that follow are
  // stored.
  s.encodingp(win::Utf8Encoding());
  WriteWorkspaceFilePath(mFilePath, out);
  // The form of the path depends on mRelative, yet that flag is written near the end of the
  // record, so Read has to hold the text until the flag arrives.
  if (mRelative) {
    s << mImagePath;
  } else {
    WriteWorkspaceFilePath(mImagePath, out);
  }
  WriteOpt(out, mName);
  s << mVisibility;
  WriteOpt(out, mOpen);
  WriteOpt(out, mAddress);
  WriteOpt(out, mPhoneNumber);
  WriteOpt(out, mSnippet);
  WriteOpt(out, mDescription);
  WriteNested(out, mLookAt);
  WriteOpt(out, mStyleURL);
  WriteOpt(out, mColor);
  WriteOpt(out, mDrawOrder);
  WriteNested(out, mIcon);
  WriteOpt(out, mAltitude);
  WriteMode(out, mAltitudeMode);
  WriteNested(out, mLatLonBox);
  s << static_cast<int32_t>(mDownloadState) << mRelative << mDownloadable << mImageWidth << mImageHeight
    << mImageFileSize;
}

void KmlGroundOverlay_t::Read(doc::Input_t& in) {
  using namespace gdb_kml_ground_overlay;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  s.encodingg(win::Utf8Encoding());
  // Its resolved path and valid-image flag start out empty and false, so the assignment at the end
  // also drops what was cached for the overlay's former image.
  KmlGroundOverlay_t f;
  f.mFilePath = ReadWorkspaceFilePath(in);
  // Kept as raw text for now: whether it is a relative path or in workspace form is known only
  // after mRelative has been read.
  std::wstring imagePath;
  s >> imagePath;
  ReadOpt(in, f.mName);
  s >> f.mVisibility;
  ReadOpt(in, f.mOpen);
  ReadOpt(in, f.mAddress);
  ReadOpt(in, f.mPhoneNumber);
  ReadOpt(in, f.mSnippet);
  ReadOpt(in, f.mDescription);
  ReadNested(in, f.mLookAt);
  ReadOpt(in, f.mStyleURL);
  ReadOpt(in, f.mColor);
  ReadOpt(in, f.mDrawOrder);
  ReadNested(in, f.mIcon);
  ReadOpt(in, f.mAltitude);
  ReadMode(in, f.mAltitudeMode, 3);
  ReadNested(in, f.mLatLonBox);
  int32_t state = 0;
  s >> state >> f.mRelative >> f.mDownloadable >> f.mImageWidth >> f.mImageHeight >> f.mImageFileSize;
  // Catches any failure since the start, including a mode out of range or a box that could not be
  // placed, before the path is converted.
  if (!s.good()) return;
  // DownloadState_t has int32_t beneath it, so any stored number converts with a defined value.
  // The methods here compare the state only with completed.
  f.mDownloadState = static_cast<DownloadState_t>(state);
  if (!f.mRelative) {
    f.mImagePath = ConvertStreamPathToWorkspaceFilePath(imagePath, in);
  } else if (!HoldsParentReference(imagePath)) {
    f.mImagePath = imagePath;
  }
  // A relative path that climbs out of the workspace is refused: it reads as empty.
  *this = std::move(f);
}

// ---- KmlGroundOverlayId_t ----

KmlGroundOverlayId_t::KmlGroundOverlayId_t(OldGroundOverlayId_t const& old)
    : mText(win::ToNarrow(old.text, win::AsciiEncoding())) {}

// Example: the bytes 0x41 and 0xE9 fail the decoding as ASCII and show as "A?". The result is for
// display; two different keys can give the same text.
std::wstring KmlGroundOverlayId_t::String() const {
  std::wstring text;
  if (!win::DecodeText(mText, win::AsciiEncoding(), text)) {
    // Bytes beyond ASCII stand for the characters no ASCII text can hold.
    text.clear();
    for (char c : mText) text.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'?');
  }
  return L"KML ground overlay: " + text;
}

bool KmlGroundOverlayId_t::LessThan(KmlGroundOverlayId_t const& other) const {
  const std::size_t common = std::min(mText.size(), other.mText.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Plain char may be signed, and then 0xE9 would count as -23 and sort before "a". As unsigned
    // it is 233 and sorts after all ASCII letters, alike on every platform, so ordered containers
    // keep the same key order.
    const auto a = static_cast<unsigned char>(mText[i]);
    const auto b = static_cast<unsigned char>(other.mText[i]);
    if (a != b) return a < b;
  }
  return mText.size() < other.mText.size();
}

void KmlGroundOverlayId_t::Write(doc::Output_t& out) const { out.Stream() << mText; }

void KmlGroundOverlayId_t::Read(doc::Input_t& in) {
  // Read into a local first, because a failed extraction may leave a partial text behind.
  std::string text;
  in.Stream() >> text;
  if (in.Stream().good()) mText = std::move(text);
}

}  // namespace gdb
