/*
 * Holds a route as a list of segments, each a via point followed by the route nodes up to the next
 * via. The path stored on a point is the leg from that point to the one after it, so an edit also
 * has to set the path of the point before the change. Most edits then refresh the bounding box and
 * via times and drop the cached route lines; callers that make several changes can put off the
 * first two. Reading fills a separate route and assigns it only when everything has succeeded,
 * taking fields in the order in which writing puts them.
 */
#include "GDB_Route.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_OldRoute.h"
#include "GDB_OldWaypointTable.h"
#include "GDB_OptionalTime.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RouteTrail.h"
#include "GDB_Versioned.h"
#include "GEO_BoxWithAlt.h"
#include "WIN_Encoding.h"

namespace gdb {

namespace gdb_route {
constexpr unsigned short kFirstVersion = 144;
constexpr Versions_t kProfileId = Since(145);
constexpr Versions_t kProfileAssigned = Since(149);
// This range and the one for extensions do not overlap, so a file holds either the trail slot or
// the extensions, and reading one cannot overwrite the other.
constexpr Versions_t kLegacyTrail = Between(152, 187);
constexpr Versions_t kDefaultStartTime = Since(173);
constexpr Versions_t kExtensions = Since(188);
// Files before 149 used this id for what is now "no profile, mode assigned".
constexpr int kOldNoProfile = 7;
// The first bytes of the extended feature ids of the points an old route was shaped
// through (they become shaping points unless they end the route).
constexpr uint8_t kShapingFeature = 0x0D;
constexpr uint8_t kShapingFeatureOther = 0x0F;
// The fewest bytes a segment takes in a file (a via point alone takes more).
constexpr unsigned long kLeastSegmentBytes = 4;
// The fewest bytes a route node takes in a file.
constexpr unsigned long kLeastNodeBytes = 8;

// Refuses a count that the cast would cut short, since the file would then announce fewer items
// than follow.
uint32_t Count32(std::size_t count) {
  if (count > std::numeric_limits<uint32_t>::max()) {
    BASE_THROW(base::except::OutOfRange_t, L"A route holds more items than its record can count.");
  }
  return static_cast<uint32_t>(count);
}

// A count read from a file that cannot fit the bytes left fails the stream.
bool CountFits(bin::istream& s, uint32_t count, unsigned long leastBytes) {
  if (!s.good()) return false;
  // Dividing avoids the overflow that count * leastBytes could have. With 40 bytes left and at
  // least 8 an item, 5 passes and 6 fails, so a damaged count cannot start a huge loop.
  if (count > s.RemainingSize() / leastBytes) {
    s.setstate(bin::ios::errorbit);
    return false;
  }
  return true;
}

// The built-in profile that stands for preferences of this vehicle type, or -1 when
// none does.
int ProfileForVehicleType(RoutePreferencesIntf_t::VehicleType_t type) {
  switch (static_cast<int>(type)) {
    case 0: case 1: case 2: case 3: case 7: case 8: case 9: return 1;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return -1;
  }
}
}  // namespace gdb_route

// Converts the flat point list of an old route into segments. The table is changed on the way: a
// node's waypoint that ends up at either end of the route is stored again under an ordinary key.
Route_t::Route_t(Route100to143_t const& old, WaypointTable100to143_t& table)
    : mBoundingBox(old.box),
      mLinks(old.links),
      mColor(old.color),
      mDescription(old.description),
      mPreferences(old.preferences),
      mVehicleId(old.vehicleId) {
  using namespace gdb_route;
  // The ends of the route are the first and the last point the table holds: a skipped
  // point must not leave a node at either end (a node needs a via point before it).
  auto const known = [&table](RouteWaypoint100to143_t const& point) { return table.count(point.key) != 0; };
  auto const first = std::find_if(old.waypoints.begin(), old.waypoints.end(), known);
  // A reverse iterator's base() lies one past its element, hence the std::prev below. For points X
  // A B Y with X and Y not in the table, first is A and std::prev(last.base()) is B. When no point
  // is known, first is the end and the loop never runs.
  auto const last = std::find_if(old.waypoints.rbegin(), old.waypoints.rend(), known);
  for (auto point = first; point != old.waypoints.end(); ++point) {
    auto entry = table.find(point->key);
    if (entry == table.end()) continue;
    const bool atEnd = point == first || point == std::prev(last.base());
    if (atEnd && entry->first.IsRouteNode()) {
      // The route begins and ends at ordinary waypoints: the node's waypoint becomes one.
      WaypointId100to143_t key = entry->first;
      key.extFeatureId.Clear();
      // A key cannot be changed inside the table, so the waypoint is moved out before its entry is
      // erased. If the cleared key is already there, emplace keeps that entry and the route uses
      // it.
      Waypoint100to143_t waypoint = std::move(entry->second);
      table.erase(entry);
      entry = table.emplace(std::move(key), std::move(waypoint)).first;
    }
    // Bound only here because the step above may have replaced the entry.
    WaypointId100to143_t const& key = entry->first;
    if (key.IsRouteNode()) {
      // A segment exists by now: the first known point has lost its node form above and so became
      // a via.
      mSegments.back().nodes.emplace_back(key, entry->second, point->path);
      continue;
    }
    Segment_t segment{RouteWaypoint_t(*point, key, entry->second), {}};
    const uint8_t kind = key.extFeatureId.Bytes()[0];
    if (!atEnd && (kind == kShapingFeature || kind == kShapingFeatureOther)) {
      segment.via.Type(RouteWaypoint_t::Shaping);
    }
    mSegments.push_back(std::move(segment));
  }
  if (old.directRoute) {
    mProfileId = pro::gcDirectProfile;
    mPreferences.MakeUnknown();
  } else {
    EnsureValidProfile(*this, pro::ProfileManager().CurrentProfile());
  }
  UpdateViaTimesToEnd(mSegments.begin());
}

Route_t::~Route_t() = default;

bool Route_t::Segment_t::Equal(Segment_t const& other) const {
  // The node counts are compared first so that the loop cannot run past the end of the other list.
  if (!via.Equal(other.via) || nodes.size() != other.nodes.size()) return false;
  auto theirs = other.nodes.begin();
  for (RouteNode_t const& node : nodes) {
    if (!node.Equal(*theirs++)) return false;
  }
  return true;
}

// ---- Editing ---------------------------------------------------------------------------

RoutePointIntf_t* Route_t::PointBefore(via_iterator position) {
  if (position == mSegments.begin()) return nullptr;
  Segment_t& previous = *std::prev(position);
  if (previous.nodes.empty()) return &previous.via;
  return &previous.nodes.back();
}

RoutePointIntf_t& Route_t::LastPoint() {
  BASE_ASSERT(!mSegments.empty());
  return *PointBefore(mSegments.end());
}

// `path` is the leg that leads to the new via, so it is stored on the point that was last until
// now; for the first via of a route it is dropped. With `update` false the caller must refresh the
// times and the box, as copy() does after its loop.
void Route_t::push_back(RouteWaypoint_t const& via, Path_t const& path, bool update) {
  if (!mSegments.empty()) LastPoint().Path(path);
  mSegments.push_back(Segment_t{via, {}});
  if (update) {
    UpdateViaTimesToEnd(std::prev(mSegments.end()));
    UpdateBoundingBox();
  }
  InvalidateRouteLines();
}

// Needs a via to attach the node to. Times, box and route lines are left alone; copy() refreshes
// them once at the end.
void Route_t::push_back(RouteNode_t const& node, Path_t const& path) {
  BASE_ASSERT(!mSegments.empty());
  LastPoint().Path(path);
  mSegments.back().nodes.push_back(node);
}

void Route_t::push_front(RouteWaypoint_t const& via, bool update) {
  mSegments.push_front(Segment_t{via, {}});
  if (update) {
    UpdateViaTimesToEnd(mSegments.begin());
    UpdateBoundingBox();
  }
  InvalidateRouteLines();
}

Route_t::via_iterator Route_t::insert(via_iterator position, RouteWaypoint_t const& via, Path_t const& path,
                                      bool update) {
  return SegmentsInsert(position, Segments_t{Segment_t{via, {}}}, path, update);
}

// Only the leg into the first new via is set from `path`; the inserted vias keep the paths they
// carry.
Route_t::via_iterator Route_t::insert(via_iterator position, std::list<RouteWaypoint_t>::const_iterator first,
                                      std::list<RouteWaypoint_t>::const_iterator last, Path_t const& path,
                                      bool update) {
  Segments_t segments;
  for (; first != last; ++first) segments.push_back(Segment_t{*first, {}});
  return SegmentsInsert(position, segments, path, update);
}

Route_t::via_iterator Route_t::SegmentsInsert(via_iterator position, Segments_t const& segments, Path_t const& path,
                                              bool update) {
  // Must come before the insertion, after which the point before `position` would belong to the
  // last new segment.
  if (RoutePointIntf_t* before = PointBefore(position)) before->Path(path);
  const via_iterator first = mSegments.insert(position, segments.begin(), segments.end());
  if (update) {
    UpdateBoundingBox();
    UpdateViaTimesToEnd(first);
  }
  InvalidateRouteLines();
  return first;
}

Route_t::iterator Route_t::insert(iterator position, RouteNode_t const& node, Path_t const& path, bool /*update*/) {
  BASE_ASSERT(!mSegments.empty());
  if (position != begin()) {
    iterator before = position;
    (--before)->Path(path);
  }
  // A node belongs to the via it follows, so inserting before a via appends to the previous
  // segment: in A(n1) B, a node put before B lands after n1.
  if (position.IsVia()) {
    const via_iterator segment =
        position.Segment() == mSegments.begin() ? mSegments.begin() : std::prev(position.Segment());
    const Nodes_t::iterator added = segment->nodes.insert(segment->nodes.end(), node);
    return iterator(this, segment, added);
  }
  const Nodes_t::iterator added = position.Segment()->nodes.insert(position.Node(), node);
  return iterator(this, position.Segment(), added);
}

// Removes the via together with the nodes of its segment. The leg that led to it no longer ends at
// a point of the route, so the point before is given an empty path.
Route_t::via_iterator Route_t::erase(via_iterator via) {
  if (RoutePointIntf_t* before = PointBefore(via)) before->Path(Path_t());
  const via_iterator next = mSegments.erase(via);
  UpdateBoundingBox();
  UpdateViaTimesToEnd(mSegments.begin());
  InvalidateRouteLines();
  return next;
}

// Removes the points from `first` up to the via `last`, and `path` becomes the leg that closes the
// gap. In A(n1,n2) B(n3) C, erasing from n2 to C removes n2, then B along with n3; n1 receives
// `path` and the result points at C.
Route_t::iterator Route_t::erase(iterator first, via_iterator const& last, Path_t const& path) {
  if (first != begin()) {
    iterator before = first;
    (--before)->Path(path);
  }
  via_iterator segment = first.Segment();
  bool atVia = first.IsVia();
  Nodes_t::iterator node = first.Node();
  while (segment != mSegments.end() && !(atVia && segment == last)) {
    if (atVia) {
      segment = mSegments.erase(segment);
    } else {
      node = segment->nodes.erase(node);
      if (node == segment->nodes.end()) {
        // The rest of this segment's nodes are gone but its via stays, so the walk goes on at the
        // next via.
        ++segment;
        atVia = true;
      }
    }
  }
  UpdateBoundingBox();
  UpdateViaTimesToEnd(mSegments.begin());
  InvalidateRouteLines();
  return iterator(this, segment);
}

// Turns the stretch after this via back into an uncalculated leg; the via's path goes too because
// it led to the first of the removed nodes. Box and times are not recomputed.
void Route_t::erase_nodes(via_iterator via) {
  if (via == mSegments.end()) return;
  via->nodes.clear();
  via->via.Path(Path_t());
  InvalidateRouteLines();
}

// Appends a range of another route's points. Each leg is stored on the point before it, so
// `previous` trails one step behind to supply the path. A range that starts inside the source
// takes its first leg from the point before the range, while one that starts at its beginning has
// no such leg and passes an empty path.
void Route_t::copy(Route_t const& source, const_iterator first, const_iterator const& last, bool update) {
  const_iterator previous;
  if (first == source.begin()) {
    if (first.IsEnd()) return;
    BASE_ASSERT(first.IsVia());
    push_back(first->RouteWaypoint(), Path_t(), false);
    previous = first++;
  } else {
    previous = first;
    --previous;
  }
  for (const_iterator point = first; point != last && !point.IsEnd(); ++point) {
    if (point.IsVia()) {
      RouteWaypoint_t via = point->RouteWaypoint();
      // A via without a profile of its own depends on its route's profile, so the source's is
      // written into it when the two routes differ.
      if (!via.ProfileId().IsKnown() && source.mProfileId != mProfileId) via.ProfileId(source.mProfileId);
      push_back(via, previous->Path(), false);
    } else {
      push_back(point->RouteNode(), previous->Path());
    }
    previous = point;
  }
  if (update) {
    UpdateBoundingBox();
    UpdateViaTimesToEnd(mSegments.begin());
  }
  InvalidateRouteLines();
}

// Nodes and their paths are dropped first, so only routes without nodes keep their legs. For A
// -p-> B -q-> C the result is C with q reversed, B with p reversed, and A with the path C had.
// Times are cleared because they belonged to the old direction.
void Route_t::reverse() {
  if (mSegments.size() < 2) return;
  if (!IsDirectRoute()) ClearAutoRoute();
  const Path_t lastLeg = mSegments.back().via.Path();
  const glo::Optional_t<int> lastProfile = mSegments.back().via.ProfileId();
  mSegments.reverse();
  for (via_iterator segment = mSegments.begin(); segment != mSegments.end(); ++segment) {
    RouteWaypoint_t& via = segment->via;
    via.ArrivalTime(glo::Optional_t<glo::Time_t>());
    via.DepartureTime(glo::Optional_t<glo::Time_t>());
    via.StopDuration(glo::Optional_t<glo::TimeSpan_t>());
    const via_iterator next = std::next(segment);
    if (next == mSegments.end()) {
      via.Path(lastLeg);
      via.ProfileId(lastProfile);
    } else {
      // Reading from the following via is sound only because the loop runs forwards: that via
      // still has its old path, which is overwritten in the next round.
      Path_t leg = next->via.Path();
      leg.Reverse();
      via.Path(leg);
      via.ProfileId(next->via.ProfileId());
    }
  }
  UpdateViaTimesToEnd(mSegments.begin());
}

void Route_t::clear() {
  mSegments.clear();
  mBoundingBox = geo::Box_t();
  InvalidateRouteLines();
}

void Route_t::ClearAutoRoute() {
  for (Segment_t& segment : mSegments) {
    segment.via.Path(Path_t());
    segment.nodes.clear();
  }
}

// The profile id stays as it is, and Write() stores these preferences only while that id is 0.
void Route_t::Preferences(RoutePreferencesIntf_t const& preferences) {
  mPreferences.Value(RoutePreferences_t(preferences));
  mProfileAssigned = true;
}

// ---- Queries ---------------------------------------------------------------------------

Route_t::via_iterator Route_t::Via(std::size_t n) {
  // An index past the end gives end(), so Via(5) on a route of three vias is not an error.
  via_iterator via = mSegments.begin();
  while (n-- > 0 && via != mSegments.end()) ++via;
  return via;
}

Route_t::const_via_iterator Route_t::Via(std::size_t n) const { return const_cast<Route_t*>(this)->Via(n); }

std::size_t Route_t::total_size() const {
  std::size_t size = mSegments.size();
  for (Segment_t const& segment : mSegments) size += segment.nodes.size();
  return size;
}

// Decided by the absence of nodes, not by the profile; an empty route counts as direct.
bool Route_t::IsDirectRoute() const {
  for (Segment_t const& segment : mSegments) {
    if (!segment.nodes.empty()) return false;
  }
  return true;
}

// Compares names only, and a waypoint the route visits twice is returned twice, in route order.
std::list<Route_t::via_iterator> Route_t::ViasContainingWaypoint(WaypointId_t const& id) {
  std::list<via_iterator> found;
  const Name_t name = id.Name();
  for (via_iterator via = mSegments.begin(); via != mSegments.end(); ++via) {
    if (via->via.WaypointId().Name().Equals(name)) found.push_back(via);
  }
  return found;
}

std::list<Route_t::const_via_iterator> Route_t::ViasContainingWaypoint(WaypointId_t const& id) const {
  std::list<const_via_iterator> found;
  for (via_iterator via : const_cast<Route_t*>(this)->ViasContainingWaypoint(id)) found.push_back(via);
  return found;
}

// For a node this is the via that owns its segment; for a via it is that via itself, not the one
// before.
Route_t::via_iterator Route_t::PreceedingVia(iterator point) { return point.Segment(); }

Route_t::const_via_iterator Route_t::PreceedingVia(const_iterator point) const { return point.Segment(); }

// Turns a half-open range of points into the half-open range of the vias inside it. A bound at a
// node moves on to the next via, since the node's own via lies before it: in A(n1) B(n2) C, the
// range n1 to n2 gives B to C, which is B alone.
std::pair<Route_t::via_iterator, Route_t::via_iterator> Route_t::ViaRange(iterator first, iterator last) {
  via_iterator from = first.Segment();
  if (!first.IsVia()) ++from;
  via_iterator to = last.Segment();
  if (!last.IsVia()) ++to;
  return {from, to};
}

std::pair<Route_t::const_via_iterator, Route_t::const_via_iterator> Route_t::ViaRange(const_iterator first,
                                                                                      const_iterator last) const {
  const_via_iterator from = first.Segment();
  if (!first.IsVia()) ++from;
  const_via_iterator to = last.Segment();
  if (!last.IsVia()) ++to;
  return {from, to};
}

void Route_t::SearchStr(std::wstring& text) const {
  text += mDescription;
  for (std::wstring const& link : mLinks.Links()) text += link;
}

// Description, preferences and profile are not compared, so routes that differ only in these count
// as equal.
bool Route_t::Equals(Route_t const& other) const {
  if (mSegments.size() != other.mSegments.size()) return false;
  auto theirs = other.mSegments.begin();
  for (Segment_t const& segment : mSegments) {
    if (!segment.Equal(*theirs++)) return false;
  }
  return mLinks == other.mLinks && mColor == other.mColor && mVehicleId.Equal(other.mVehicleId) &&
         mDefaultStartTime.Equal(other.mDefaultStartTime);
}

// Looser than Equals(): nodes and the default start time are ignored too, so a recalculated route
// still matches if its vias are equal.
bool Route_t::FuzzyEquals(Route_t const& other) const {
  if (mSegments.size() != other.mSegments.size()) return false;
  if (!(mLinks == other.mLinks) || mColor != other.mColor || !mVehicleId.Equal(other.mVehicleId)) return false;
  auto theirs = other.mSegments.begin();
  for (Segment_t const& segment : mSegments) {
    if (!segment.via.Equal((theirs++)->via)) return false;
  }
  return true;
}

// ---- Stream form ---------------------------------------------------------------------

void Route_t::Write(doc::Output_t& out) const {
  using namespace gdb_route;
  // The oldest layout this can write is 144, the same limit at which Read() refuses a file.
  BASE_ASSERT(DataVersion(out) >= kFirstVersion);
  bin::ostream& s = out.Stream();
  s.encodingp(win::Utf8Encoding());
  s << Count32(mSegments.size());
  for (Segment_t const& segment : mSegments) {
    segment.via.Write(out);
    s << Count32(segment.nodes.size());
    for (RouteNode_t const& node : segment.nodes) node.Write(out);
  }
  out << mBoundingBox;
  mLinks.Write(out);
  out << mColor;
  // A route bound to a profile stores no preferences of its own.
  WriteOptional(out, mProfileId == 0 ? mPreferences : glo::Optional_t<RoutePreferences_t>());
  s << mDescription;
  // This flag and the empty line and box below fill the slots that Read() takes as the old
  // direct-route mark and its geometry; leaving them out would shift every later field.
  s << false;
  out << geo::Polyline_t() << geo::Box_t();
  WriteOptional(out, mVehicleId);
  WriteField(out, kProfileId, static_cast<int32_t>(mProfileId));
  WriteField(out, kProfileAssigned, mProfileAssigned);
  // The slot is marked absent even if the route has a trail among its extensions.
  if (Stores(out, kLegacyTrail)) doc::OutputUnknownOptional(out);
  if (Stores(out, kDefaultStartTime)) out << mDefaultStartTime;
  WriteField(out, kExtensions, mExtensions);
}

void Route_t::Read(doc::Input_t& in) {
  using namespace gdb_route;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  if (DataVersion(in) < kFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, DataVersion(in), kFirstVersion,
               L"Routes of this form are stored from data version 1.44 on.");
  }
  s.encodingg(win::Utf8Encoding());
  // Everything goes into `fresh`, so each early return below leaves this route untouched.
  Route_t fresh;
  uint32_t segments = 0;
  s >> segments;
  if (!CountFits(s, segments, kLeastSegmentBytes)) return;
  for (uint32_t i = 0; i < segments; ++i) {
    Segment_t segment;
    segment.via.Read(in);
    uint32_t nodes = 0;
    s >> nodes;
    if (!CountFits(s, nodes, kLeastNodeBytes)) return;
    for (uint32_t n = 0; n < nodes; ++n) {
      RouteNode_t node;
      node.Read(in);
      // Checked for every node, so that a stream that has failed does not go on adding empty ones.
      if (!s.good()) return;
      segment.nodes.push_back(std::move(node));
    }
    if (!s.good()) return;
    fresh.mSegments.push_back(std::move(segment));
  }
  in >> fresh.mBoundingBox;
  fresh.mLinks.Read(in);
  in >> fresh.mColor;
  if (s.good()) ReadOptional(in, fresh.mPreferences);
  s >> fresh.mDescription;
  bool legacyDirect = false;
  s >> legacyDirect;
  geo::Polyline_t legacyLine;
  geo::Box_t legacyBox;
  in >> legacyLine >> legacyBox;
  ReadOptional(in, fresh.mVehicleId);
  int32_t profile = 0;
  ReadField(in, kProfileId, profile);
  fresh.mProfileId = profile;
  ReadField(in, kProfileAssigned, fresh.mProfileAssigned);
  // Only files without the assigned flag are translated: a 7 from version 148 becomes 0 with the
  // flag set, while a 7 from version 149 is kept as a real id.
  if (!Stores(in, kProfileAssigned) && fresh.mProfileId == kOldNoProfile) {
    fresh.mProfileId = 0;
    fresh.mProfileAssigned = true;
  }
  if (Stores(in, kLegacyTrail)) {
    bool present = false;
    s >> present;
    if (present && s.good()) {
      auto trail = std::make_shared<RouteTrail_t>();
      trail->Read(in);
      if (s.good()) fresh.mExtensions.AddOrReplaceExtension(trail, 0);
    }
  }
  if (Stores(in, kDefaultStartTime)) in >> fresh.mDefaultStartTime;
  ReadField(in, kExtensions, fresh.mExtensions);
  // The repairs below must not work on values from a stream that broke off.
  if (!s.good()) return;
  if (legacyDirect) {
    fresh.mProfileId = pro::gcDirectProfile;
    fresh.mPreferences.MakeUnknown();
  } else {
    EnsureValidProfile(fresh, pro::ProfileManager().CurrentProfile());
  }
  // Times from a file may lie outside what the time arithmetic can hold: such a record
  // is as unreadable as a damaged one.
  try {
    fresh.UpdateViaTimesToEnd(fresh.mSegments.begin());
  } catch (base::except::OutOfRange_t const&) {
    s.setstate(bin::ios::errorbit);
    return;
  }
  *this = std::move(fresh);
}

// ---- Profile repair --------------------------------------------------------------------

void EnsureValidProfile(Route_t& route, int defaultProfile) {
  if (pro::ProfileManager().ProfileExists(route.ProfileId())) return;
  glo::Optional_t<RoutePreferences_t> const& preferences = route.Preferences();
  if (!preferences.IsKnown()) {
    route.ProfileId(defaultProfile);
  } else if (!preferences.Value().UseAutoroute()) {
    route.ProfileId(pro::gcDirectProfile);
    route.ClearPreferences();
  } else {
    const int profile = gdb_route::ProfileForVehicleType(preferences.Value().VehicleType());
    if (profile > 0) {
      route.ProfileId(profile);
      route.ClearPreferences();
    } else {
      route.ProfileId(defaultProfile);
      // With a default of 0 the preferences stay, since they are then all that describes the
      // routing, and Write() stores them for that id.
      if (defaultProfile != 0) route.ClearPreferences();
    }
  }
  route.ProfileAssigned(true);
}

}  // namespace gdb
