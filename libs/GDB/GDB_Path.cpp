/*
 * Builds, measures, reverses and streams the legs of a route. Legs made from positions or
 * waypoints pass through the polyline setter, which recomputes the box, so positions and box
 * agree. Writing and reading walk the same fields in the same order under the same version limits;
 * a change to one needs the matching change in the other.
 */
#include "GDB_Path.h"

#include <utility>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_RoutePointPosition.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"
#include "GDB_WaypointId.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GEO_PolylineWithAlt.h"

namespace gdb {

namespace gdb_path {
// From this data version the link type takes two bytes.
constexpr unsigned short kLastByteLinkType = 100;
constexpr Versions_t kFeatureId = Since(108);
constexpr Versions_t kLegacyLine = Between(112, 143);
// From this data version positions and box are stored without altitudes.
constexpr unsigned short kFirstPlainForms = 144;
constexpr Versions_t kAscentDescent = Since(151);

// Turns an unknown key into a failed assertion: the negated text literal is false whenever it is
// reached. The empty position at the end only gives the function a return value on that path.
geo::Position_t PositionOf(RoutePointPositionIntf_t const& waypoints, WaypointId_t const& id) {
  try {
    return waypoints.Position(id);
  } catch (KeyNotFound_t const&) {
    BASE_ASSERT(!"a leg's waypoint is not in the database");
  }
  return geo::Position_t();
}
}  // namespace gdb_path

Path_t::Path_t(Type_t type, unsigned linkId, ExtFeatureId_t const& featureId, unsigned mapId, unsigned short linkType,
               Direction_t direction, geo::Polyline_t const& polyline)
    : mType(type),
      mLinkId(linkId),
      mFeatureId(featureId),
      mMapId(mapId),
      mLinkType(linkType),
      mDirection(direction),
      mPolyline(polyline),
      mBoundingBox(polyline) {}

// Type Direct, direction None and the absent link id come from the member defaults; only positions
// and box are set here.
Path_t::Path_t(geo::Position_t const& from, geo::Position_t const& to) { BuildFromDirect(from, to); }

Path_t::Path_t(geo::Position_t const& from, geo::Position_t const& to, geo::Polyline_t const& through)
    : mType(AlongLine), mDirection(Forward) {
  // Nothing is merged: three positions in `through` give five in the leg, an empty `through` gives
  // just the two ends, and a position equal to an end appears twice.
  geo::Polyline_t line;
  line.reserve(through.size() + 2);
  line.push_back(from);
  line.insert(line.end(), through.begin(), through.end());
  line.push_back(to);
  Polyline(line);
}

Path_t::Path_t(WaypointId_t const& from, WaypointId_t const& to, RoutePointPositionIntf_t const& waypoints) {
  // Two separate statements fix the order of the lookups; as arguments of one call they could run
  // in either order, and `from` has to fail first.
  const geo::Position_t start = gdb_path::PositionOf(waypoints, from);
  const geo::Position_t end = gdb_path::PositionOf(waypoints, to);
  BuildFromDirect(start, end);
}

void Path_t::BuildFromDirect(geo::Position_t const& from, geo::Position_t const& to) {
  Polyline(geo::Line_t(from, to).GreatCircle());
}

void Path_t::Polyline(geo::Polyline_t const& polyline) {
  // A caller may hand back the leg's own polyline; the copy is then skipped, but the box is still
  // recomputed.
  if (&polyline != &mPolyline) mPolyline = polyline;
  mBoundingBox = geo::Box_t(mPolyline);
}

double Path_t::Length() const {
  if (mType == Direct) {
    // The empty check comes first because front() and back() need at least one position.
    return mPolyline.empty() ? 0.0 : geo::Distance(mPolyline.front(), mPolyline.back());
  }
  return mPolyline.length();
}

glo::Optional_t<geo::Vector_t> Path_t::Vector() const {
  glo::Optional_t<geo::Vector_t> vector;
  if (!mPolyline.empty()) vector.Value(geo::Vector_t(geo::Line_t(mPolyline.front(), mPolyline.back())));
  return vector;
}

// A forward leg A, B, C becomes a backward leg C, B, A, and a second call restores it. Direction
// None stays None. The box needs no update, as the positions are the same.
void Path_t::Reverse() {
  if (mDirection == Forward) {
    mDirection = Backward;
  } else if (mDirection == Backward) {
    mDirection = Forward;
  }
  mPolyline.reverse();
}

void Path_t::Write(doc::Output_t& out) const {
  using namespace gdb_path;
  const unsigned short version = DataVersion(out);
  bin::ostream& s = out.Stream();
  String_t::Write(out, mName);
  s << static_cast<int32_t>(mType) << mLinkId << mMapId;
  if (version <= kLastByteLinkType) {
    // One byte keeps values up to 255.
    s << static_cast<uint8_t>(mLinkType);
  } else {
    s << mLinkType;
  }
  s << static_cast<int32_t>(mDirection);
  // Version 143 still takes the forms with altitudes, 144 the plain ones.
  if (version >= kFirstPlainForms) {
    out << mPolyline << mBoundingBox;
  } else {
    out << geo::PolylineWithAlt_t(mPolyline) << geo::BoxWithAlt_t(mBoundingBox);
  }
  WriteField(out, kFeatureId, mFeatureId);
  if (Stores(out, kLegacyLine)) out << geo::PolylineWithAlt_t() << geo::BoxWithAlt_t();
  WriteOptionalField(out, kAscentDescent, mAscent);
  WriteOptionalField(out, kAscentDescent, mDescent);
}

void Path_t::Read(doc::Input_t& in) {
  using namespace gdb_path;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  const unsigned short version = DataVersion(in);
  // All fields go into a separate leg, so a stream that fails half way leaves this one untouched.
  Path_t fresh;
  String_t name;
  name.Read(in);
  fresh.mName = name.Str();
  // Read as plain integers, so that a stored value is checked before it becomes an enumerator.
  int32_t type = 0;
  int32_t direction = 0;
  s >> type >> fresh.mLinkId >> fresh.mMapId;
  if (version <= kLastByteLinkType) {
    // The variable's type decides how many bytes are read, hence a one-byte variable that is
    // widened afterwards.
    uint8_t linkType = 0;
    s >> linkType;
    fresh.mLinkType = linkType;
  } else {
    s >> fresh.mLinkType;
  }
  s >> direction;
  if (version >= kFirstPlainForms) {
    in >> fresh.mPolyline >> fresh.mBoundingBox;
  } else {
    geo::PolylineWithAlt_t line;
    geo::BoxWithAlt_t box;
    in >> line >> box;
    fresh.mPolyline = line.ToPolyline();
    fresh.mBoundingBox = geo::Box_t(box);
  }
  ReadField(in, kFeatureId, fresh.mFeatureId);
  // Read only to move the stream past them; the values are dropped.
  if (Stores(in, kLegacyLine)) {
    geo::PolylineWithAlt_t line;
    geo::BoxWithAlt_t box;
    in >> line >> box;
  }
  ReadOptionalField(in, kAscentDescent, fresh.mAscent);
  ReadOptionalField(in, kAscentDescent, fresh.mDescent);
  if (!s.good()) return;
  // The test relies on AlongLine and None being the lowest enumerators and Direct and Backward the
  // highest, so a new one outside them must be added here too. A stored type of 4 sets the error
  // bit and changes nothing in the leg.
  if (type < AlongLine || type > Direct || direction < None || direction > Backward) {
    s.setstate(bin::ios::errorbit);
    return;
  }
  fresh.mType = static_cast<Type_t>(type);
  fresh.mDirection = static_cast<Direction_t>(direction);
  *this = std::move(fresh);
}

}  // namespace gdb
