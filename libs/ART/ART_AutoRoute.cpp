/*
 * Turns the engine's route record into an ordered list of points and then writes direction texts
 * into those points. Both constructors walk the records once, keeping one map and its node work
 * area open until a record moves to another map, and choose the kind of point from the node and
 * link ids. Two passes over the finished list follow: BuildRouteDirections writes the start and
 * manoeuvre sentences, then AddRoadSignDirections writes road-sign sentences, so the sign pass has
 * to run second. Both passes read links and maps through the cache handed in; a map found missing
 * by FindMap ends the work with AutoRoutingMapException_t.
 */
#include "ART_AutoRoute.h"

#include <algorithm>
#include <vector>

#include "ART_CalcRoute.h"
#include "ART_Directions.h"
#include "ART_Maneuver.h"
#include "BASE_Exception.h"
#include "GEO_Line.h"
#include "GEO_Polyline.h"
#include "GEO_Vector.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_RoadGraphTypes.h"
#include "MDB_RoadSigns.h"
#include "MDB_RouteRecord.h"
#include "MPL_Exception.h"
#include "MPL_Link.h"
#include "MPL_Map.h"
#include "MPL_MapCaching.h"
#include "MPL_MapReference.h"
#include "WIN_ResourceString.h"

namespace art {

namespace art_auto_route {

// All 24 bits set mark a missing node or link in an engine record. The finished points are tested
// against 0xFFFFFFFF instead, so the two values must not be mixed.
constexpr uint32_t kNone24 = 0xFFFFFF;

// The cache entry of the map; a map the cache lacks is the routing map error.
mpl::MapCachingIntf_t::const_iterator FindMap(mpl::MapCachingIntf_t const& maps, uint32_t mapId) {
  mpl::MapCachingIntf_t::const_iterator const it = maps.find_map(mapId);
  if (it == maps.end()) throw AutoRoutingMapException_t(__FILE__, __LINE__);
  return it;
}

// The map of the route records being read and its node work area, reopened only when a
// record names another map.
class CurrentMap_t {
 public:
  explicit CurrentMap_t(mpl::MapCachingIntf_t const& maps) : mMaps(maps) {}
  ~CurrentMap_t() { Close(); }
  // A copy would close the same engine work area a second time in its destructor.
  CurrentMap_t(CurrentMap_t const&) = delete;
  CurrentMap_t& operator=(CurrentMap_t const&) = delete;

  bool Has() const { return mReference != nullptr; }
  uint32_t Id() const { return mId; }
  // Needs an earlier Use, because the pointer is null until then. The record loops meet this by
  // asking ChangesMap first, which demands a map while there is none.
  mpl::MapReference_t const& Reference() const { return *mReference; }
  MDB_rte_nod_wa_type& Area() { return mArea.Area(); }

  void Use(uint32_t mapId) {
    // The lookup comes before Close, so a map missing from the cache throws while the earlier map
    // and its work area are still intact.
    mpl::MapReference_t const* const reference = *FindMap(mMaps, mapId);
    Close();
    mReference = reference;
    mId = mapId;
    OpenRteNodWorkArea(reference->Map(), mArea.Area(), false);
    // Set after the open call has returned, so an exception from it does not make the destructor
    // close an area that was never opened.
    mOpen = true;
  }

 private:
  void Close() {
    if (mOpen) MDB_close_rte_nod_work_area(&mArea.Area());
    mOpen = false;
  }

  mpl::MapCachingIntf_t const& mMaps;
  mpl::MapReference_t const* mReference = nullptr;
  uint32_t mId = 0;
  RouteNodeWorkArea_t mArea;
  bool mOpen = false;
};

// The link id of a record, or the last point's link when the record names none.
uint32_t RecordLink(MDB_rte_node_id_type const& record, NodeList_t const& nodes) {
  uint32_t const link = mdb_rte_node_link(record);
  if (link != kNone24) return link;
  return nodes.Empty() ? kNone24 : nodes.BackNode().LinkId();
}

// A record moves the current map to its own, except an arrival record (byte 23).
bool ChangesMap(MDB_rte_node_id_type const& record, CurrentMap_t const& current) {
  // The first record opens its map even with byte 23, since there is nothing else to read it
  // against. Later, with map 5 current, a record of map 7 moves to 7, but with byte 23 it is read
  // on map 5.
  if (!current.Has()) return true;
  return record.map_id != current.Id() && record.mnvr != 23;
}

}  // namespace art_auto_route

AutoRoutingMapException_t::AutoRoutingMapException_t(char const* file, uint16_t line)
    : glo::Exception_t(file, line, std::wstring()) {}

AutoRoute_t::AutoRoute_t(bool firstLeg, MDB_rte_type const& route, unsigned char& vehicleKind,
                         MDB_rte_goal_type& startGoal, mpl::MapCachingIntf_t const& maps, MDB_rte_goal_type& endGoal)
    : mFirstLeg(firstLeg), mTotals{route.dist, route.time, route.fuel}, mVehicleKind(vehicleKind) {
  using art_auto_route::FindMap;
  // A null record array counts as no records, whatever link_cnt says; the two goals then form the
  // route and their own node_a stands in for the first and last record's node.
  uint32_t const count = route.links ? route.link_cnt : 0;
  uint32_t const leaveBy = count ? mdb_rte_node_node(route.links[0]) : startGoal.node_a;
  mpl::MapReference_t const* const startMap = *FindMap(maps, startGoal.map_id);
  mNodes.AddGoal(startGoal, leaveBy, true, startMap->Map(), glo::TimeSpan_t(static_cast<double>(route.first_time)));
  art_auto_route::CurrentMap_t current(maps);
  if (count && route.links[0].map_id == startGoal.map_id) current.Use(startGoal.map_id);
  MDB_rte_node_block_type block{};
  for (uint32_t i = 0; i < count; ++i) {
    MDB_rte_node_id_type const& record = route.links[i];
    // Has to come before the record is added, because both branches below read the current map.
    if (art_auto_route::ChangesMap(record, current)) current.Use(record.map_id);
    uint32_t const link = art_auto_route::RecordLink(record, mNodes);
    if (mdb_rte_node_node(record) == art_auto_route::kNone24)
      mNodes.AddGoal(record, link, current.Reference().Map(), route);
    else
      mNodes.AddNode(record, link, current.Reference(), current.Area(), block);
  }
  uint32_t const reachBy = count ? mdb_rte_node_node(route.links[count - 1]) : endGoal.node_a;
  mpl::MapReference_t const* const endMap =
      current.Has() && current.Id() == endGoal.map_id ? &current.Reference() : *FindMap(maps, endGoal.map_id);
  mNodes.AddGoal(endGoal, reachBy, false, endMap->Map(), glo::TimeSpan_t(0.0));
  BuildRouteDirections(maps);
  AddRoadSignDirections(maps);
}

AutoRoute_t::AutoRoute_t(bool firstLeg, MDB_rte_type const& route, unsigned char vehicleKind,
                         mpl::MapCachingIntf_t const& maps)
    : mFirstLeg(firstLeg), mTotals{route.dist, route.time, route.fuel}, mVehicleKind(vehicleKind) {
  uint32_t const count = route.links ? route.link_cnt : 0;
  art_auto_route::CurrentMap_t current(maps);
  MDB_rte_node_block_type block{};
  for (uint32_t i = 0; i < count; ++i) {
    MDB_rte_node_id_type const& record = route.links[i];
    uint32_t const node = mdb_rte_node_node(record);
    // A record with no link, no node and map 0 is a bare position. It is taken out before
    // ChangesMap sees it, so the open map stays open for the records that follow.
    if (mdb_rte_node_link(record) == art_auto_route::kNone24 && node == art_auto_route::kNone24 &&
        record.map_id == 0) {
      mNodes.AddRawPosition(record);
      continue;
    }
    if (art_auto_route::ChangesMap(record, current)) current.Use(record.map_id);
    uint32_t const link = art_auto_route::RecordLink(record, mNodes);
    if (node == art_auto_route::kNone24) {
      unsigned const turn = record.mnvr & kMdbRteKindMask;
      // Among records without a node, turns 20 and 21 become goals; the others become positions
      // along a link.
      if (turn == 20 || turn == 21) {
        mNodes.AddGoal(record, link, current.Reference().Map(), route);
      } else {
        // The record array is const, so the link taken over from the previous point is written
        // into a copy.
        MDB_rte_node_id_type at = record;
        mdb_rte_set_node_link(&at, link);
        mNodes.AddLinkPosition(at, current.Reference());
      }
    } else {
      mNodes.AddNode(record, link, current.Reference(), current.Area(), block);
    }
  }
  if (!mNodes.Empty()) {
    BuildRouteDirections(maps);
    AddRoadSignDirections(maps);
  }
}

void AutoRoute_t::BuildRouteDirections(mpl::MapCachingIntf_t const& maps) {
  if (mNodes.Empty()) return;
  std::vector<uint32_t> lengths;
  lengths.reserve(mNodes.Size());
  for (AbstNode_t const* node : mNodes) lengths.push_back(node->SublinkLength());
  // Index of the point where the start instruction is worked out, chosen from the sublink lengths
  // of all points.
  std::size_t const i = FirstPointBeyondStartBudget(lengths);
  std::size_t start = i;
  if (mFirstLeg) {
    // The join guidance reads the point after i, so without one no text is written at all. With 4
    // points and i = 1, the front point gets the guidance computed at point 1 and the loop below
    // handles point 2; with i = 3 the method returns here.
    if (i + 1 >= mNodes.Size()) return;
    mNodes.FrontNode().DirectionText(GetJoinRoadGuidance(i, maps));
    start = i + 1;
  }
  // The last point is left out, as a direction needs a point to head for. On a leg that is not the
  // first, the loop starts at i itself.
  for (std::size_t j = start; j + 1 < mNodes.Size(); ++j) {
    AbstNode_t& node = mNodes[j];
    Maneuver_t const maneuver(node.Maneuver());
    if (maneuver.IsMapJump()) continue;
    unsigned const turn = maneuver.Turn();
    std::wstring text;
    if (turn == 22) {
      text = GetJoinRoadGuidance(j, maps);
    } else {
      std::wstring const name = node.MapId() != 0 ? GetNodeStreetName(j, maps) : std::wstring();
      // The ramp test is passed as a function, so the link need not be loaded unless ManeuverText
      // asks for it.
      text = ManeuverText(maneuver, name, [&] { return GetLink(node, maps)->IsRamp(); });
    }
    if (!text.empty()) node.DirectionText(text);
  }
}

std::wstring AutoRoute_t::GetManeuverString(std::wstring const& name, mpl::MapCachingIntf_t const& maps,
                                            AbstNode_t const& node, wchar_t const* key1, wchar_t const* key2,
                                            wchar_t const* key3) const {
  wchar_t const* const keys[3] = {key1, key2, key3};
  return ManeuverString(Maneuver_t(node.Maneuver()), name, GetLink(node, maps)->IsRamp(), keys);
}

std::wstring AutoRoute_t::GetManeuverString(std::wstring const& name, wchar_t const* key) {
  return win::ResourceString(L"mpl", key, __FILE__, __LINE__, {name});
}

glo::AutoPtr<mpl::Link_t> AutoRoute_t::GetLink(AbstNode_t const& node, mpl::MapCachingIntf_t const& maps) {
  mpl::MapCachingIntf_t::const_iterator const it = maps.find_map(node.MapId());
  BASE_ASSERT(it != maps.end());
  return glo::AutoPtr<mpl::Link_t>(new mpl::Link_t(**it, node.LinkId(), 24, mpl::Link_t::eAsStored));
}

std::wstring AutoRoute_t::GetNodeStreetName(std::size_t index, mpl::MapCachingIntf_t const& maps) const {
  BASE_ASSERT(index < mNodes.Size());
  AbstNode_t const& node = mNodes[index];
  mpl::MapCachingIntf_t::const_iterator map = art_auto_route::FindMap(maps, node.MapId());
  // For these manoeuvres the name comes from the next point's link, which must exist and lie on
  // the same map. Ramps are not followed in this case.
  if (Maneuver_t(node.Maneuver()).SkipName()) {
    BASE_ASSERT(index + 1 < mNodes.Size());
    AbstNode_t const& next = mNodes[index + 1];
    BASE_ASSERT(next.MapId() == node.MapId() && next.LinkId() != 0xFFFFFFFF);
    return mpl::Link_t(**map, next.LinkId(), 24, mpl::Link_t::eAsStored).Label();
  }
  glo::AutoPtr<mpl::Link_t> street(new mpl::Link_t(**map, node.LinkId(), 24, mpl::Link_t::eAsStored));
  uint32_t mapId = node.MapId();
  // A ramp is followed to the road it leads to. For links 10 (ramp), 10, 12 (ramp), 15 (street),
  // the second point keeps link 10, the third loads 12, the fourth loads 15 and the loop ends with
  // the name of 15. If the points run out first, the last ramp's own label is used.
  for (std::size_t k = index + 1; street->IsRamp() && k < mNodes.Size(); ++k) {
    AbstNode_t const& next = mNodes[k];
    if (next.MapId() != mapId) {
      map = art_auto_route::FindMap(maps, next.MapId());
      mapId = next.MapId();
    }
    if (next.LinkId() != street->Id() && next.LinkId() != 0xFFFFFFFF)
      street.reset(new mpl::Link_t(**map, next.LinkId(), 24, mpl::Link_t::eAsStored));
  }
  if (Maneuver_t(node.Maneuver()).Turn() == 10 && street->IsUnnamed()) return std::wstring();
  return street->Label();
}

// Takes the heading from the point's position to the first different position along its link. The
// caller must make sure that index + 1 is a valid point.
std::wstring AutoRoute_t::GetJoinRoadGuidance(std::size_t index, mpl::MapCachingIntf_t const& maps) const {
  AbstNode_t const& node = mNodes[index];
  AbstNode_t const& next = mNodes[index + 1];
  glo::AutoPtr<mpl::Link_t> const link = GetLink(node, maps);
  mpl::Link_t::Position_t const from = node.PointOn(*link);
  mpl::Link_t::Position_t const to = next.PointOn(*link);
  geo::Polyline_t line;
  line.push_back(node.Position());
  if (index == 0 && mNodes.Size() == 2) {
    // Both points must be found on the link before the stretch between them can be cut out;
    // otherwise the line keeps just the start position.
    line.push_back(next.Position());
  } else if (from.first != link->end() && from.second != link->end() && to.first != link->end() &&
             to.second != link->end()) {
    geo::Polyline_t const along = link->polyline(from, to);
    for (std::size_t k = 0; k < along.size(); ++k) line.push_back(along[k]);
  }
  geo::Position_t target = line[0];
  for (std::size_t k = 1; k < line.size(); ++k) {
    // Equal leading positions are passed over, because a line of no length has no heading: for A,
    // A, B the target is B.
    if (!(line[k] == line[0])) {
      target = line[k];
      break;
    }
  }
  double const heading = geo::Vector_t(geo::Line_t(line[0], target)).Heading();
  return JoinRoadText(heading, link->Label(), mVehicleKind);
}

// Collects the stretches between neighbouring nodes on one map, then asks the engine for the signs
// of each stretch after the first and looks back for the stretch on which such a sign stands.
void AutoRoute_t::AddRoadSignDirections(mpl::MapCachingIntf_t const& maps) {
  std::vector<RouteSeg_t> segments;
  for (std::size_t i = 0; i + 1 < mNodes.Size(); ++i) {
    AbstNode_t const& a = mNodes[i];
    AbstNode_t const& b = mNodes[i + 1];
    if (a.MapId() == 0 || a.LinkId() == 0xFFFFFFFF || a.NodeId() == 0xFFFFFFFF || b.NodeId() == 0xFFFFFFFF ||
        a.MapId() != b.MapId())
      continue;
    mpl::MapReference_t const* const map = *art_auto_route::FindMap(maps, a.MapId());
    RouteSeg_t seg;
    seg.link = a.LinkId();
    seg.map = map;
    // Points that form no stretch leave gaps, so the point index is kept apart from the position
    // in the segment list.
    seg.index = static_cast<uint32_t>(i);
    seg.first = map->Map().GetNodeSegpointIdx(a.LinkId(), a.NodeId());
    seg.second = map->Map().GetNodeSegpointIdx(a.LinkId(), b.NodeId());
    segments.push_back(seg);
  }
  for (std::size_t j = 1; j < segments.size(); ++j) {
    RouteSeg_t const& seg = segments[j];
    mpl::Map_t const& map = seg.map->Map();
    std::vector<MDB_rte_sign_loc_type> locations;
    MDB_rte_sign_sws_type sws;
    // The engine is given the range in ascending order, whichever way the route runs along the
    // link.
    sws.lo_pnt_idx = std::min(seg.first, seg.second);
    sws.hi_pnt_idx = std::max(seg.first, seg.second);
    sws.lnk_id = seg.link;
    unsigned code = MDB_get_1st_road_sign(&map.WorkArea(), &sws);
    while (code == 0) {
      locations.push_back(sws.loc);
      code = MDB_get_nxt_road_sign(&map.WorkArea(), &sws);
    }
    // The loop ends on any nonzero code; this check accepts the end of the list and keeps an
    // engine error from passing as one.
    mpl::MdbAssert(static_cast<int>(code), __FILE__, __LINE__, mpl::MdbSuccessOrEnd, map.Id());
    if (locations.empty()) continue;
    // The search goes back at most four stretches: for j = 6 it tries 5, 4, 3 and 2, for j = 2 it
    // tries 1 and 0.
    std::size_t const lowest = j >= 4 ? j - 4 : 0;
    bool found = false;
    std::size_t b = 0;
    MDB_rte_sign_loc_type chosen{};
    for (MDB_rte_sign_loc_type const& loc : locations) {
      for (std::size_t k = j; k-- > lowest;) {
        // A later sign replaces the chosen one just when it stands on a nearer stretch. With b = 4
        // and j = 6, stretch 5 alone is still tried.
        if (found && k <= b) break;
        RouteSeg_t const& s = segments[k];
        uint16_t const lo = std::min(s.first, s.second), hi = std::max(s.first, s.second);
        // The upper end is excluded, so a shape point shared by two stretches belongs to one of
        // them: with 3 to 7 and 7 to 9 on a link, point 7 falls in the second.
        if (s.map == seg.map && s.link == loc.sign_lnk_id && loc.sign_pnt_idx >= lo && loc.sign_pnt_idx < hi) {
          found = true;
          b = k;
          chosen = loc;
          break;
        }
      }
    }
    if (!found) continue;
    // The text goes to the first point from the sign onwards that is not a map jump. Because k
    // stays below j, that point is never the last of the route, which GetNodeStreetName relies on.
    for (std::size_t k = b; k < j; ++k) {
      std::size_t const point = segments[k].index + 1;
      AbstNode_t& node = mNodes[point];
      Maneuver_t const maneuver(node.Maneuver());
      if (maneuver.IsMapJump()) continue;
      // These two manoeuvres end the search without a sign text; the point keeps what it had.
      if (maneuver.Value() == 1 || maneuver.Value() == 7) break;
      node.DirectionText(RoadSignDirectionText(*seg.map, chosen, maneuver, GetNodeStreetName(point, maps)));
      break;
    }
  }
}

}  // namespace art
