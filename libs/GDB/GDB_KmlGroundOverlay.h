// One ground overlay of an imported KML or KMZ file: an image laid over the map inside a
// latitude/longitude box that may be rotated about its centre, with the KML values that
// came with it (kept optional, so that an element absent from the file stays absent), the
// path of its image file, the image's download state and its size.
//
// The image path is resolved on demand and cached (ImagePath()):
//   - a relative stored path is appended to RelativePathRoot() (the workspace folder);
//   - any other stored path stands as it is;
//   - without a stored path the image lies beside the KML file: the file path's folder
//     followed by the icon's href.
// A relative path or an href that climbs out of its folder ("..", or an href that is an
// absolute path) is refused with InvalidOverlay_t; the overlay never reads or deletes a
// file through such a path. A link at the image's place is not taken for the image.
//
// Stream form (sets UTF-8 and leaves it set): file path (workspace form); image path
// (plain text when relative, else workspace form); name; visibility; open; address, phone
// number, snippet, description; look-at; style URL; colour (u32); draw order (i32); icon;
// altitude (double); altitude mode (u32); lat/lon box; download state (i32); relative;
// downloadable; image width, image height (floats); image file size (u32). Every KML
// value is an optional (presence byte; a filler after an absent one when the header
// version is 101 or lower). An altitude or refresh mode outside its range, or a box whose
// edges cannot be placed on the earth, fails the stream and leaves the overlay unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_Exception.h"
#include "GLO_Optional.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct OldGroundOverlay_t;
struct OldGroundOverlayId_t;

// A ground overlay whose image cannot be located.
class InvalidOverlay_t : public glo::Exception_t {
 public:
  InvalidOverlay_t(const char* file, uint16_t line, const std::wstring& message)
      : glo::Exception_t(file, line, message) {}
};

class KmlGroundOverlay_t {
 public:
  // The numbering of the raster tiles' download states; 2 and above count as settled.
  enum DownloadState_t : int32_t { notStarted = 0, started = 1, cancelled = 2, failed = 3, completed = 4 };
  // KML's altitude modes in their order.
  enum AltitudeMode_t : uint32_t { clampToGround = 0, relativeToGround = 1, absolute = 2 };

  // KML's LatLonBox, in degrees, with the corners and bounding box derived from it.
  class DegreesBox_t {
   public:
    // All five values unknown, the empty box and (0, 0) corners.
    DegreesBox_t() = default;
    // Takes the values as given; the derived data stays empty until UpdatePosition().
    DegreesBox_t(glo::Optional_t<double> const& north, glo::Optional_t<double> const& south,
                 glo::Optional_t<double> const& east, glo::Optional_t<double> const& west,
                 glo::Optional_t<double> const& rotation);

    glo::Optional_t<double> const& North() const { return mNorth; }
    glo::Optional_t<double> const& South() const { return mSouth; }
    glo::Optional_t<double> const& East() const { return mEast; }
    glo::Optional_t<double> const& West() const { return mWest; }
    // Degrees counter-clockwise.
    glo::Optional_t<double> const& Rotation() const { return mRotation; }
    void North(glo::Optional_t<double> const& v) { mNorth = v; }
    void South(glo::Optional_t<double> const& v) { mSouth = v; }
    void East(glo::Optional_t<double> const& v) { mEast = v; }
    void West(glo::Optional_t<double> const& v) { mWest = v; }
    void Rotation(glo::Optional_t<double> const& v) { mRotation = v; }

    // As UpdatePosition last computed them (or as a stored record gave them).
    geo::Box_t const& BoundingBox() const { return mBoundingBox; }
    // North-west, north-east, south-west, south-east.
    std::array<geo::Position_t, 4> const& Corners() const { return mCorners; }

    // Computes the corners and the bounding box from the five values. With an edge
    // unknown: the empty box and (0, 0) corners. A box that is upside down (south above
    // north) or has a rotation is turned about its centre in the Mercator plane;
    // otherwise the corners are the edges as they stand. Longitudes wrap round the earth;
    // a box whose east edge lies west of its west edge crosses the 180-degree meridian
    // and turns about its centre on that side. A value that is not a number, a latitude
    // beyond a pole or a corner that cannot be placed throws base::except::OutOfRange_t
    // and leaves the derived data as it was.
    void UpdatePosition();

    // Five optional doubles; then by data version: up to 137 nothing more (reading
    // computes the corners and box); 138 to 143 the four corners and the box with
    // altitude flags; from 144 on the four corners and the box.
    void Read(doc::Input_t& in);
    void Write(doc::Output_t& out) const;

   private:
    glo::Optional_t<double> mNorth;
    glo::Optional_t<double> mSouth;
    glo::Optional_t<double> mEast;
    glo::Optional_t<double> mWest;
    glo::Optional_t<double> mRotation;
    geo::Box_t mBoundingBox;
    std::array<geo::Position_t, 4> mCorners{};
  };

  // KML's Icon.
  class Icon_t {
   public:
    // KML's refresh modes in their order.
    enum RefreshMode_t : uint32_t { onChange = 0, onInterval = 1, onExpire = 2 };

    Icon_t() = default;
    Icon_t(glo::Optional_t<std::wstring> const& href, glo::Optional_t<RefreshMode_t> const& refreshMode,
           glo::Optional_t<float> const& viewRefreshTime, glo::Optional_t<float> const& viewBoundScale,
           glo::Optional_t<std::wstring> const& viewFormat, glo::Optional_t<std::wstring> const& httpQuery);

    glo::Optional_t<std::wstring> const& Href() const { return mHref; }
    glo::Optional_t<RefreshMode_t> const& RefreshMode() const { return mRefreshMode; }
    // Seconds.
    glo::Optional_t<float> const& ViewRefreshTime() const { return mViewRefreshTime; }
    glo::Optional_t<float> const& ViewBoundScale() const { return mViewBoundScale; }
    glo::Optional_t<std::wstring> const& ViewFormat() const { return mViewFormat; }
    glo::Optional_t<std::wstring> const& HttpQuery() const { return mHttpQuery; }

    // Six optionals in field order; the refresh mode as a u32.
    void Read(doc::Input_t& in);
    void Write(doc::Output_t& out) const;

   private:
    glo::Optional_t<std::wstring> mHref;
    glo::Optional_t<RefreshMode_t> mRefreshMode;
    glo::Optional_t<float> mViewRefreshTime;
    glo::Optional_t<float> mViewBoundScale;
    glo::Optional_t<std::wstring> mViewFormat;
    glo::Optional_t<std::wstring> mHttpQuery;
  };

  // KML's LookAt: a position with its altitude and three further values of the viewpoint
  // (KML's heading, tilt and range, in that order).
  class LookAtType_t {
   public:
    LookAtType_t() = default;
    LookAtType_t(glo::Optional_t<geo::Position_t> const& position, glo::Optional_t<double> const& altitude,
                 glo::Optional_t<double> const& heading, glo::Optional_t<double> const& tilt,
                 glo::Optional_t<double> const& range);

    glo::Optional_t<geo::Position_t> const& Position() const { return mPosition; }
    // Metres.
    glo::Optional_t<double> const& Altitude() const { return mAltitude; }
    glo::Optional_t<double> const& Heading() const { return mHeading; }
    glo::Optional_t<double> const& Tilt() const { return mTilt; }
    glo::Optional_t<double> const& Range() const { return mRange; }

    // The position with its altitude as an optional geo::PositionWithAlt_t (no altitude
    // is stored without a position), then the three values.
    void Read(doc::Input_t& in);
    void Write(doc::Output_t& out) const;

   private:
    glo::Optional_t<geo::Position_t> mPosition;
    glo::Optional_t<double> mAltitude;
    glo::Optional_t<double> mHeading;
    glo::Optional_t<double> mTilt;
    glo::Optional_t<double> mRange;
  };

  // Everything unknown, visible, no paths, not downloadable, state 0.
  KmlGroundOverlay_t() = default;
  // From the KML values; visibility true when unknown. Icon, altitude and altitude mode
  // stay unknown; paths, flags, sizes and state take their defaults.
  KmlGroundOverlay_t(glo::Optional_t<std::wstring> const& name, glo::Optional_t<bool> const& visibility,
                     glo::Optional_t<bool> const& open, glo::Optional_t<std::wstring> const& address,
                     glo::Optional_t<std::wstring> const& phoneNumber, glo::Optional_t<std::wstring> const& snippet,
                     glo::Optional_t<std::wstring> const& description, glo::Optional_t<LookAtType_t> const& lookAt,
                     glo::Optional_t<std::wstring> const& styleURL, glo::Optional_t<uint32_t> const& color,
                     glo::Optional_t<int32_t> const& drawOrder, glo::Optional_t<DegreesBox_t> const& latLonBox);
  // Every KML value, the downloadable flag, the state, the sizes and the valid-image
  // cache of `other`, with new file and image paths (not relative).
  KmlGroundOverlay_t(KmlGroundOverlay_t const& other, std::wstring const& filePath, std::wstring const& imagePath);
  // From a ground overlay of an older record file.
  explicit KmlGroundOverlay_t(OldGroundOverlay_t const& old);

  glo::Optional_t<std::wstring> const& Name() const { return mName; }
  bool Visibility() const { return mVisibility; }
  glo::Optional_t<bool> const& Open() const { return mOpen; }
  glo::Optional_t<std::wstring> const& Address() const { return mAddress; }
  glo::Optional_t<std::wstring> const& PhoneNumber() const { return mPhoneNumber; }
  glo::Optional_t<std::wstring> const& Snippet() const { return mSnippet; }
  glo::Optional_t<std::wstring> const& Description() const { return mDescription; }
  glo::Optional_t<LookAtType_t> const& LookAtType() const { return mLookAt; }
  glo::Optional_t<std::wstring> const& StyleURL() const { return mStyleURL; }
  glo::Optional_t<uint32_t> const& Color() const { return mColor; }
  glo::Optional_t<int32_t> const& DrawOrder() const { return mDrawOrder; }
  // Follows the draw order of the KML overlay that owns it.
  void DrawOrder(glo::Optional_t<int32_t> const& order) { mDrawOrder = order; }
  glo::Optional_t<Icon_t> const& Icon() const { return mIcon; }
  glo::Optional_t<double> const& Altitude() const { return mAltitude; }
  glo::Optional_t<AltitudeMode_t> const& AltitudeMode() const { return mAltitudeMode; }
  glo::Optional_t<DegreesBox_t> const& LatLonBox() const { return mLatLonBox; }

  // The path of the KML file the overlay came from.
  std::wstring const& FilePath() const { return mFilePath; }
  // The image path as stored (see ImagePath() for the full path).
  std::wstring const& StoredImagePath() const { return mImagePath; }
  bool IsRelative() const { return mRelative; }
  bool IsDownloadable() const { return mDownloadable; }
  DownloadState_t DownloadState() const { return mDownloadState; }
  float ImageWidth() const { return mImageWidth; }
  float ImageHeight() const { return mImageHeight; }
  uint32_t ImageFileSize() const { return mImageFileSize; }

  // Assign the KML values as a KML reader finds them; nothing else changes.
  void Visibility(bool visible) { mVisibility = visible; }
  void Altitude(glo::Optional_t<double> const& altitude) { mAltitude = altitude; }
  void AltitudeMode(glo::Optional_t<AltitudeMode_t> const& mode) { mAltitudeMode = mode; }
  void LatLonBox(glo::Optional_t<DegreesBox_t> const& box) { mLatLonBox = box; }
  // Assigns the icon, forgets the resolved image path and reads the image's size
  // (GetImageInfo, whose InvalidOverlay_t passes on).
  void Icon(glo::Optional_t<Icon_t> const& icon);
  // Assigns the file path; nothing else.
  void FilePath(std::wstring const& path) { mFilePath = path; }
  // Assigns the image path and both flags; an image that needs no download is complete
  // (state 4). Forgets the resolved path and reads the image's size.
  void ImagePath(std::wstring const& path, bool relative, bool downloadable);

  // The full path of the image file (see the top of this file); InvalidOverlay_t when no
  // image can be located.
  std::wstring const& ImagePath() const;
  // Whether the image is there: downloaded (or needing no download) and a file at
  // ImagePath(). A true answer is kept; a false one is checked again next time.
  bool HasValidImage() const;
  // Reads the image's file size and pixel size while they are unknown (0), once the
  // image is there. An image whose pixel size cannot be read keeps 0.
  void GetImageInfo();
  // Stores the state; state 4 reads the image's size.
  void DownloadState(DownloadState_t state);
  void DownloadComplete();
  // Deletes the image file when it lies inside the workspace (errors swallowed), then
  // state 0 with the caches and sizes cleared; the stored path and flags stay.
  void ClearGroundOverlayImages();
  // The same, for a downloadable overlay only.
  void ClearDownloadableGroundOverlayImages();

  // The bounding box of the lat/lon box; base::except::OutOfRange_t when the box or one of
  // its edges is unknown.
  geo::Box_t BoundingBox() const;
  // The box's rotation, 0 when it has none; base::except::OutOfRange_t without a box.
  double Rotation() const;

  // The folder relative image paths are relative to: the workspace folder when first
  // asked, kept for the life of the process.
  static std::wstring const& RelativePathRoot();

  // A damaged record leaves the overlay unchanged and the stream failed.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  glo::Optional_t<std::wstring> mName;
  bool mVisibility = true;
  glo::Optional_t<bool> mOpen;
  glo::Optional_t<std::wstring> mAddress;
  glo::Optional_t<std::wstring> mPhoneNumber;
  glo::Optional_t<std::wstring> mSnippet;
  glo::Optional_t<std::wstring> mDescription;
  glo::Optional_t<LookAtType_t> mLookAt;
  glo::Optional_t<std::wstring> mStyleURL;
  glo::Optional_t<uint32_t> mColor;
  glo::Optional_t<int32_t> mDrawOrder;
  glo::Optional_t<Icon_t> mIcon;
  glo::Optional_t<double> mAltitude;
  glo::Optional_t<AltitudeMode_t> mAltitudeMode;
  glo::Optional_t<DegreesBox_t> mLatLonBox;
  std::wstring mFilePath;
  std::wstring mImagePath;
  mutable std::wstring mResolvedImagePath;
  bool mRelative = false;
  bool mDownloadable = false;
  DownloadState_t mDownloadState = notStarted;
  float mImageWidth = 0;
  float mImageHeight = 0;
  uint32_t mImageFileSize = 0;
  mutable bool mValidImage = false;
};

// The key of a ground overlay: a narrow (ASCII) text, ordered byte by byte.
class KmlGroundOverlayId_t {
 public:
  KmlGroundOverlayId_t() = default;
  explicit KmlGroundOverlayId_t(std::string text) : mText(std::move(text)) {}
  // The old key's text in ASCII.
  explicit KmlGroundOverlayId_t(OldGroundOverlayId_t const& old);

  std::string const& Str() const { return mText; }
  // "KML ground overlay: " and the key.
  std::wstring String() const;

  // Unsigned bytes over the common length; a prefix sorts before the longer text.
  bool LessThan(KmlGroundOverlayId_t const& other) const;
  bool operator<(KmlGroundOverlayId_t const& other) const { return LessThan(other); }
  bool operator==(KmlGroundOverlayId_t const& other) const { return mText == other.mText; }

  // The text and a NUL; the key changes only when read whole.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  std::string mText;
};

}  // namespace gdb
