/*
 * Feeds a route search with maps and turns its result into route elements. CreateAvailableMapsList
 * fills mMaps, which RouteMapsCallback then walks through mCursor, opening maps near the start or
 * goal through the shared map cache. FindMapsCallback supplies further maps around a position and
 * works on the cache alone, while the junction-view and progress callbacks get the builder as user
 * data. After the search, ProcessRoute reads the node list, looks up each node's map in that same
 * cache and inserts nodes with their legs into the route copy. The map list must therefore be
 * built before the search, and the cache must still hold the maps when the nodes are processed.
 */
#include "ART_AutoRouteBuilderBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "ART_AscentDescent.h"
#include "ART_CalcRoute.h"
#include "ART_Nodes.h"
#include "ART_RouteProgress.h"
#include "BASE_Exception.h"
#include "FIL_File.h"
#include "GDB_Path.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePointPosition.h"
#include "GEO_Box.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "MDB_JunctionViewFile.h"
#include "MDB_MapInfo.h"
#include "MDB_NodeAccess.h"
#include "MPL_Exception.h"
#include "MPL_JunctionViewFile.h"
#include "MPL_Link.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_MapsDatabase.h"
#include "MPL_SpatialIndex.h"
#include "RTE_MapCache.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"

namespace art {

namespace art_auto_route_builder_base {

// One semicircle unit is 180 / 2^31 degrees, so 107173 units are about 0.00898 degrees, or 1000
// metres of latitude. FindMapsCallback uses the same number for longitude, where it spans fewer
// metres the further the position is from the equator.
constexpr int32_t kFindMapsReach = 107173;  // about 1000 metres in semicircle units

// Copies the map's information into the description: number, capabilities, box, family.
void Describe(MDB_rte_map_info_type& info, mpl::Map_t const& map) {
  // The handle and file name are not set here; RouteMapsCallback fills them itself, since they
  // come from the map object and the map's name.
  MDB_map_info_tag_type const& facts = map.Info();
  info.map_id = facts.map_id;
  info.map_flags = facts.caps;
  info.bbox = facts.bounds;
  info.family_id = facts.family;
}

// Whether the find-maps callback takes a map it does not hold: of the search's series,
// holding the position, routable, and partial or with clip regions.
bool TakesNewMap(mpl::MapCachingBase_t::RegionFacts_t const& map, uint16_t series, geo::Position_t const& at) {
  // Serves both freshly made facts and facts noted on an earlier call, so both lead to the same
  // decision. Maps already held are tested in FindMapsCallback on series and position alone.
  return map.series == series && map.extents.Contains(at) && map.routeable && (map.partial || map.clipRegions);
}

// The straight leg between two positions with its climbing.
gdb::Path_t StraightLeg(geo::Position_t const& from, geo::Position_t const& to, mpl::MapFactory_t const& factory,
                        mpl::MapCaching_t& cache) {
  gdb::Path_t leg(from, to);
  AddAscentDescent(leg, factory, cache);
  return leg;
}

// Both numbers must match: ProcessRoute asks for turn 21 with target 1 at the start of a leg and
// turn 20 with target 2 at its end.
bool IsJumpTarget(gdb::Maneuver_t const& m, unsigned turn, unsigned target) {
  return m.Turn() == turn && m.MapJump() == target;
}

}  // namespace art_auto_route_builder_base

// The router, factory and cache are kept as references and the preferences as a plain pointer, so
// they must outlive the builder.
AutoRouteBuilderBase_t::AutoRouteBuilderBase_t(AutoRouterImplIntf_t& router, mpl::MapFactory_t& factory,
                                               mpl::MapCaching_t& cache, glo::AutoPtr<gdb::Route_t>& route,
                                               glo::AutoPtr<gdb::RoutePointPositionIntf_t>& waypoints,
                                               gdb::RoutePreferencesIntf_t* preferences, uint32_t productId)
    : mRouter(router),
      mFactory(factory),
      mCache(cache),
      mProductId(productId),
      mRoute(route),
      mWaypoints(waypoints),
      mPreferences(preferences) {}

// Defined here because the header only forward-declares Progress_t and the file type, whose
// complete definitions are needed to destroy the owning pointers.
AutoRouteBuilderBase_t::~AutoRouteBuilderBase_t() = default;

// Must be called before a search that uses ProgressCallback, which asserts that a progress object
// is set. ProcessRoute does without one and then reports nothing.
void AutoRouteBuilderBase_t::Progress(glo::AutoPtr<Progress_t>& progress) { mProgress = progress; }

// Entries are appended to what mMaps holds, so a second call without ClearMapDescriptions lists
// the maps twice.
void AutoRouteBuilderBase_t::CreateAvailableMapsList(tdb::Product_t const& product) {
  mpl::SpatialBoxIndex_t boxes;
  mpl::MapsDataFactory().LoadProductBoundingBoxes(product, boxes);
  std::vector<std::pair<unsigned int, MDB_bbox_type>> maps;
  for (auto const& entry : boxes) maps.emplace_back(entry.first, entry.second);
  std::stable_sort(maps.begin(), maps.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
  for (auto const& [number, box] : maps) {
    MDB_rte_map_info_type info{};
    info.map_id = number;
    info.map_flags = 0x4000;
    info.bbox = box;
    // The family is the upper half of the product id: 0x00120003 gives 0x0012.
    info.family_id = static_cast<uint16_t>(product.ProductId() >> 16);
    mMaps.push_back(info);
  }
}

// The engine calls this repeatedly, and mCursor keeps the place between calls. The first call
// restarts the walk and gives the base map; each later call gives the next usable map of mMaps.
uint8_t AutoRouteBuilderBase_t::RouteMapsCallback(uint8_t first, MDB_rte_map_info_type* out,
                                                  MDB_bbox_type const* startBox, MDB_bbox_type const* goalBox,
                                                  MDB_rte_cfg_type const* cfgIn, void* user) {
  auto* self = static_cast<AutoRouteBuilderBase_t*>(user);
  BASE_ASSERT(out != nullptr && self != nullptr && self->mFactory.HasBaseMap());
  // The engine hands the request's own configuration, which the search owns and may change.
  auto* cfg = const_cast<MDB_rte_cfg_type*>(cfgIn);
  if (first) {
    self->mCursor = 0;
    mpl::Map_t const& base = self->mFactory.BaseMap();
    *out = MDB_rte_map_info_type{};
    out->is_base = 1;
    // The engine receives an address inside the map object, so the map has to stay alive while the
    // search runs.
    out->user_hndl = &base.UserHandle();
    art_auto_route_builder_base::Describe(*out, base);
    std::string const name = glo::string(base.Name().c_str(), win::AsciiEncoding());
    std::snprintf(out->file_name, sizeof out->file_name, "%s", name.c_str());
    if (cfg) cfg->map_cache_cap2 = 40;
    return 0;
  }
  while (self->mCursor < self->mMaps.size()) {
    // A reference into mMaps, not a copy: the name, handle and facts written below stay in the
    // list for later walks.
    MDB_rte_map_info_type& info = self->mMaps[self->mCursor];
    BASE_ASSERT(startBox != nullptr);
    uint8_t overlaps = 0;
    MDB_bbxs_ovrlp(&info.bbox, startBox, &overlaps);
    // A map is offered when it touches the start box or, if there is one, the goal box. Maps lying
    // only between the two are skipped here.
    if (!overlaps && goalBox) MDB_bbxs_ovrlp(&info.bbox, goalBox, &overlaps);
    if (!overlaps) {
      ++self->mCursor;
      continue;
    }
    char number[16];
    // The image name is the map number padded to eight digits, so map 1234 becomes "00001234".
    std::snprintf(number, sizeof number, "%08u", info.map_id);
    std::wstring const imageName = glo::wstring(number, win::AsciiEncoding());
    std::vector<std::wstring> names;
    try {
      mpl::MapsDatabase_t const database =
          mpl::MapsDataFactory().OpenMapsDatabase(self->mProductId, imageName, std::wstring());
      names = database.FindAllMaps();
    } catch (mpl::Exception_t const&) {
      // A map whose database cannot be opened is passed over, so one bad image does not end the
      // listing. The cursor must advance first, or the loop would try the same map forever.
      ++self->mCursor;
      continue;
    }
    std::string const name = names.empty() ? std::string() : glo::string(names.front().c_str(), win::AsciiEncoding());
    if (name.empty()) {
      ++self->mCursor;
      continue;
    }
    // At most eleven characters of the name are copied.
    std::snprintf(info.file_name, sizeof info.file_name, "%.11s", name.c_str());
    tdb::ProductDir_t const& directory = tdb::ProductDir();
    if (directory.Products().find(self->mProductId) == directory.Products().end()) return 1;
    // A map an earlier leg of the request met is held: Insert would hand it back, loaded.
    mpl::MapReference_t* reference = nullptr;
    auto const held = self->mCache.find_region(info.map_id);
    if (held != self->mCache.end()) {
      reference = *held;
      reference->Load();
    } else {
      glo::AutoPtr<mpl::MapReference_t> made(
          new mpl::MapReference_t(self->mCache, directory.FindProduct(self->mProductId), info.map_id, 24));
      // Work goes on with the reference Insert returns, not with the one just made, because the
      // cache may answer with a map it already holds.
      reference = *self->mCache.Insert(made, true);
    }
    info.user_hndl = &reference->Map().UserHandle();
    // Replaces the provisional flags and box from CreateAvailableMapsList with the opened map's
    // own; a later walk then tests overlap against this box.
    art_auto_route_builder_base::Describe(info, reference->Map());
    *out = info;
    ++self->mCursor;
    return 0;
  }
  // One slot more than the list for the base map, so 12 listed maps give 13. Maps skipped above
  // are counted too.
  if (cfg) cfg->map_slot_cnt = static_cast<uint16_t>(self->mMaps.size() + 1);
  return 1;
}

// Collects the regions whose boxes meet a square around the position, drops those that do not
// qualify and opens a work area for each remaining map until `count` is reached.
uint8_t AutoRouteBuilderBase_t::FindMapsCallback(scposn_type const* position, RTE_map_cache_node_type* known,
                                                 MDB_rte_nod_wa_type* areas, uint8_t count, uint16_t series,
                                                 void* user) {
  auto* cache = static_cast<mpl::MapCachingIntf_t*>(user);
  BASE_ASSERT(position != nullptr && areas != nullptr && cache != nullptr);
  (void)known;  // the engine's list may be empty (null) on its first call
  if (count == 0) return 0;
  geo::Position_t const at = static_cast<geo::Position_t>(*position);
  using art_auto_route_builder_base::kFindMapsReach;
  scposn_type const ne{position->lat + kFindMapsReach, position->lon + kFindMapsReach};
  scposn_type const sw{position->lat - kFindMapsReach, position->lon - kFindMapsReach};
  geo::Box_t const reach(static_cast<geo::Position_t>(ne), static_cast<geo::Position_t>(sw));
  mpl::SpatialBoxIndex_t met;
  cache->MapFactory().FindBoundingBoxes(reach, met);
  // The set removes duplicates and fixes the order: lower region ids get the work areas first when
  // there are more maps than `count`.
  std::set<unsigned int> regions;
  for (auto const& entry : met) regions.insert(entry.first);
  std::set<uint32_t> knownIds;
  // The engine's list carries map ids while the candidates are region ids, so the comparison has
  // to wait until a region's reference is at hand.
  for (RTE_map_cache_node_type const* k = known; k != nullptr; k = k->next) knownIds.insert(k->map_id);
  // The facts of the regions made before in this cache: a region left out (or handed back as
  // held under another region) is not made again only to be decided on the same facts.
  auto* const noted = dynamic_cast<mpl::MapCachingBase_t*>(cache);
  using art_auto_route_builder_base::TakesNewMap;
  // Also the index of the next free work area.
  uint8_t opened = 0;
  for (unsigned int const regionId : regions) {
    mpl::MapReference_t const* reference = nullptr;
    auto const held = cache->find_region(regionId);
    if (held != cache->end()) {
      reference = *held;
      // A held map is taken on the terms of a new one (of the series, holding the position):
      // held maps around the position that do not hold it would use up the count and leave
      // out the tile that continues the road.
      mpl::Map_t const& map = reference->Map();
      if (map.Series() != series || !map.Extents().Contains(at)) continue;
    } else {
      // With a cache of another class there are no noted facts, and each region not held is made
      // anew on every call.
      auto const* const facts = noted != nullptr ? noted->RegionFacts(regionId) : nullptr;
      if (facts != nullptr && !TakesNewMap(*facts, series, at)) continue;
      // Taken again: where Insert handed back the map held under another region, it would
      // do so again (loading it).
      mpl::MapReference_t const* elsewhere = nullptr;
      if (facts != nullptr) {
        mpl::MapCachingBase_t const& heldMaps = *noted;
        auto const entry = heldMaps.find_region_or_held(regionId);
        if (entry != heldMaps.end()) elsewhere = *entry;
      }
      if (elsewhere != nullptr) {
        elsewhere->Load();
        reference = elsewhere;
      } else {
        try {
          tdb::Product_t const& product = tdb::ProductDir().FindProduct(cache->MapFactory().ProductId());
          glo::AutoPtr<mpl::MapReference_t> made(new mpl::MapReference_t(*cache, product, regionId, 24));
          mpl::MapCachingBase_t::RegionFacts_t const madeFacts = mpl::MapCachingBase_t::FactsOf(*made);
          // Noted before the test, so that a refused region is remembered as well. A refused
          // reference never enters the cache and is destroyed at the end of this pass.
          if (noted != nullptr) noted->NoteRegionFacts(regionId, madeFacts);
          if (!TakesNewMap(madeFacts, series, at)) continue;
          reference = *cache->Insert(made, true);
        } catch (mpl::Exception_t const&) {
          continue;
        }
      }
    }
    if (knownIds.count(reference->MapId()) || opened >= count) continue;
    try {
      OpenRteNodWorkArea(reference->Map(), areas[opened], true);
      areas[opened].user_hndl = &reference->Map().UserHandle();
      // Counted only after a successful open. If opening throws, the next region reuses the same
      // area and the returned count has no gaps.
      ++opened;
    } catch (mpl::MdbException_t const&) {
    }
  }
  return opened;
}

uint32_t AutoRouteBuilderBase_t::JcvMapsCallback(uint8_t open, MDB_jcv_wa_type* area, void* user) {
  if (open == 0) return 3;
  auto* self = static_cast<AutoRouteBuilderBase_t*>(user);
  BASE_ASSERT(self != nullptr && area != nullptr);
  glo::AutoPtr<fil::FileIntf_t> file = mpl::JunctionViewFile(static_cast<unsigned>(self->mProductId));
  // Kept in a member because the work area gets only a raw pointer and the file must outlive this
  // call.
  self->mJcvFile = file;
  if (!self->mJcvFile.get()) return 3;
  area->file = self->mJcvFile.get();
  return MDB_jcv_open_wa(area);
}

// Cancel is polled on every call whatever its kind, but only kind 7 passes its percentage on, and
// not once a cancel is requested.
uint8_t AutoRouteBuilderBase_t::ProgressCallback(uint8_t kind, uint32_t, uint32_t, uint8_t percent, void* user) {
  auto* self = static_cast<AutoRouteBuilderBase_t*>(user);
  BASE_ASSERT(self != nullptr && self->mProgress.get() != nullptr);
  bool const cancel = self->mProgress->CancelRequested();
  if (!cancel && kind == 7) self->mProgress->CalculationPercentage(percent);
  return cancel ? 0 : 1;
}

gdb::RouteNode_t AutoRouteBuilderBase_t::BuildRouteNode(AbstNode_t const& node) const {
  unsigned const turn = node.Maneuver().Turn();
  // Turns 20 to 23, both ends included, give type 12; any other turn gives type 10.
  auto const type = gdb::WaypointType_t::Type_t(turn >= 20 && turn <= 23 ? 12 : 10);
  return gdb::RouteNode_t(node.Position(), Altitude(node.Position(), mFactory, mCache), type, node.MapId(),
                          node.TmapLinkId(), node.NodeId(), gdb::ExtFeatureId_t(node.TmapId()), node.LinkType(),
                          node.TravelTime(), node.DirectionText(), node.Maneuver());
}

gdb::Route_t::iterator AutoRouteBuilderBase_t::ProcessRoute(thr::CancelRequested_t& cancel, NodeList_t const& nodes,
                                                            Waypoints_t::const_iterator via,
                                                            gdb::Route_t::iterator position) {
  using art_auto_route_builder_base::IsJumpTarget;
  using art_auto_route_builder_base::StraightLeg;
  // The result for an empty list: the element before `position`, or `position` itself when it is
  // the route's beginning.
  gdb::Route_t::iterator result = position;
  if (result != mRoute->begin()) --result;
  if (nodes.Empty()) return result;
  BASE_ASSERT(nodes.Size() != 1);
  gdb::Route_t& route = *mRoute;
  AbstNode_t const& front = nodes.FrontNode();
  // Each insertion goes before the same `position`, so nodes A, B, C end up in that order in front
  // of it.
  result = route.insert(position, BuildRouteNode(front),
                        StraightLeg(via->second.Position(), front.Position(), mFactory, mCache), false);
  // The link and its two positions live across passes, so consecutive nodes on one link share a
  // single loaded link. The positions point into the link and are meaningless once it is reset.
  glo::AutoPtr<mpl::Link_t> link;
  mpl::Link_t::Position_t from{}, to{};
  mpl::MapCachingIntf_t::iterator map = mCache.end();
  uint64_t counter = 1;
  for (std::size_t i = 0; i + 1 < nodes.Size(); ++i) {
    AbstNode_t const& current = nodes[i];
    AbstNode_t const& next = nodes[i + 1];
    // Elements inserted before the cancel stay in the route copy.
    if (cancel()) throw glo::Terminate_t(__FILE__, __LINE__);
    gdb::Maneuver_t const m = current.Maneuver();
    if (m.Turn() == 20) {
      // Turn 20 is bridged by a straight leg, measured from the element inserted last and not from
      // the current node.
      geo::Position_t const last = result->Position(*mWaypoints);
      result = route.insert(position, BuildRouteNode(next), StraightLeg(last, next.Position(), mFactory, mCache),
                            false);
      continue;
    }
    // The map is looked up only when the map id changes. The link is dropped with it, because a
    // link id is only compared within one map.
    if (map == mCache.end() || (*map)->MapId() != current.MapId()) {
      map = current.MapId() != 0 ? mCache.find_map(current.MapId()) : mCache.end();
      link.reset();
    }
    // This id stands for no link, so there is no road geometry to follow and the leg is straight.
    if (current.LinkId() == 0xFFFFFFFF) {
      result = route.insert(position, BuildRouteNode(next),
                            StraightLeg(current.Position(), next.Position(), mFactory, mCache), false);
      link.reset();
      continue;
    }
    if (link.get() && link->Id() == current.LinkId()) {
      // Still on the same link: this leg begins exactly where the previous one ended.
      from = to;
    } else if (map == mCache.end()) {
      link.reset();
      continue;
    } else {
      link.reset(new mpl::Link_t(**map, current.LinkId(), 24, mpl::Link_t::eAsStored));
      from = current.PointOn(*link);
    }
    to = next.PointOn(*link);
    geo::Polyline_t line;
    // The link's polyline need not begin at the node itself, so the node's position is put in
    // front at the start of the route and after a jump. The matching end point is added below:
    // with three nodes, pass 0 adds the first position and pass 1 the last.
    if (i == 0 || (m.IsMapJump() && IsJumpTarget(m, 21, 1))) line.push_back(current.Position());
    // Each position is a pair of iterators, and an end iterator in any of the four means a point
    // was not found on the link.
    bool const valid = from.first != link->end() && from.second != link->end() && to.first != link->end() &&
                       to.second != link->end();
    if (nodes.Size() == 2 || valid) {
      geo::Polyline_t const along = link->polyline(from, to);
      for (std::size_t k = 0; k < along.size(); ++k) line.push_back(along[k]);
    } else {
      line.push_back(current.Position());
      line.push_back(next.Position());
    }
    gdb::Maneuver_t const nm = next.Maneuver();
    if (i + 2 == nodes.Size() || (nm.IsMapJump() && IsJumpTarget(nm, 20, 2))) line.push_back(next.Position());
    gdb::ExtFeatureId_t unset;
    gdb::Path_t leg(gdb::Path_t::RoadLink, current.LinkId(), unset, current.MapId(), current.LinkType(),
                    gdb::Path_t::Forward, line);
    // Climbing is added only now, when the line has all its points.
    AddAscentDescent(leg, mFactory, mCache);
    result = route.insert(position, BuildRouteNode(next), leg, false);
    if (mProgress.get()) {
      // Only road legs advance the counter. Five nodes joined by four road legs report 20, 40, 60
      // and 80, so 100 is never reached here.
      uint64_t const percent = counter * 100 / nodes.Size();
      if (percent > 0xFFFFFFFFu)
        throw ::base::except::OutOfRange_t(__FILE__, __LINE__, L"route progress beyond 32 bits");
      mProgress->ProcessingPercentage(static_cast<unsigned>(percent));
    }
    ++counter;
  }
  return result;
}

}  // namespace art
