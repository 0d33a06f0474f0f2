/*
 * Carries out one route calculation for the router: it finds a map region for each waypoint,
 * searches the legs one after another, fills the route with the points found and hands route and
 * waypoint copies back. RunAutoRouteBuilder sets up the factory, cache and builder, and Calculate
 * then chooses between a direct route and a searched one. The regions of all waypoints are settled
 * before the first leg, because a leg needs the regions of both its ends. The legs share the map
 * cache, and one that cannot be searched becomes a straight line. A cancelled calculation returns
 * without a completion report.
 */
#include "ART_AutoRouteBuilder.h"

#include <iterator>

#include "ART_AscentDescent.h"
#include "ART_AutoRoute.h"
#include "ART_AutoRouteWorker.h"
#include "ART_AutoRouterImpl.h"
#include "ART_CalcRoute.h"
#include "ART_MapMatching.h"
#include "ART_RouteConfig.h"
#include "ART_RouteProgress.h"
#include "ART_RouteWaypoints.h"
#include "FIL_Exception.h"
#include "GDB_Path.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteTrail.h"
#include "GDB_RouteWaypoint.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapFeatures.h"
#include "MPL_MapReference.h"
#include "MPL_NamedTrails.h"
#include "TDB_Product.h"
#include "TDB_Exception.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "WIN_ResourceString.h"

namespace art {

namespace art_auto_route_builder {

constexpr unsigned char kResolution = 24;
// The distance in metres within which the engine looks for the road nodes nearest to the
// two ends of a leg (the product records read here carry no value of their own).
constexpr uint32_t kNodeSearchRadius = 500;
// At most this many maps stay open in a calculation's map cache.
constexpr unsigned long kCachedMaps = 40;
wchar_t const* const kProductGone = L"Product doesn't exist";

// A product directory that cannot be read counts as a missing product. The leg builders ask again,
// so a product that goes away during a long calculation ends the request with a report.
bool ProductExists(uint32_t productId) {
  try {
    return tdb::ProductDir().Products().count(productId) != 0;
  } catch (tdb::Exception_t const&) {
    return false;
  }
}

// Positions on the edge count as inside; an empty box contains nothing.
bool Contains(geo::Box_t const& box, geo::Position_t const& position) {
  return !box.IsEmpty() && position.Lat() >= box.South() && position.Lat() <= box.North() &&
         position.Lon() >= box.West() && position.Lon() <= box.East();
}

MDB_bbox_type EngineBox(geo::Box_t const& box) { return MDB_bbox_type{box.North(), box.East(), box.South(), box.West()}; }

// A search on the base map, made once more with no map descriptions offered when a map it
// needs cannot be used; the empty result after a second failure.
template <class Search>
AutoRoute_t SearchWithRetry(AutoRouteBuilderBase_t& builder, Search const& search) {
  // The search may run twice, so the callable must be repeatable. Other exceptions than the
  // routing map error pass straight through to the caller.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      return search();
    } catch (AutoRoutingMapException_t const&) {
      builder.ClearMapDescriptions();
    }
  }
  return AutoRoute_t();
}

}  // namespace art_auto_route_builder

// ---- ViaRegionList_t -------------------------------------------------------------------

void AutoRouteBuilder_t::ViaRegionList_t::Insert(gdb::Route_t::via_iterator via,
                                                 glo::Optional_t<unsigned int> const& region) {
  // One pair of neighbours with known regions is enough to make a search worthwhile. Known, known,
  // unknown sets the flag; known, unknown, known does not, as neither leg has both ends on a map.
  if (!mEntries.empty() && mEntries.back().second.IsKnown() && region.IsKnown()) mNeedAutoRoute = true;
  mEntries.emplace_back(via, region);
}

AutoRouteBuilder_t::ViaRegionList_t::Entries_t::const_iterator AutoRouteBuilder_t::ViaRegionList_t::Find(
    gdb::Route_t::const_via_iterator via) const {
  for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
    if (gdb::Route_t::const_via_iterator(it->first) == via) return it;
  }
  return mEntries.end();
}

// ---- AutoRouteBuilder_t ----------------------------------------------------------------

namespace art_auto_route_builder {

// The waypoint set handed to the base, which takes it as a source of positions.
struct Positions {
  // Ownership moves from the caller's typed pointer to one of the base type. The temporary made in
  // the builder's constructor lives until the base constructor has returned, so the reference from
  // Held stays valid for that call.
  explicit Positions(glo::AutoPtr<RouteWaypoints_t>& waypoints) : held(waypoints.release()) {}
  glo::AutoPtr<gdb::RoutePointPositionIntf_t>& Held() { return held; }
  glo::AutoPtr<gdb::RoutePointPositionIntf_t> held;
};

glo::AutoPtr<RouteConfig_t> ConfigFor(gdb::RoutePreferencesIntf_t const* preferences, uint32_t productId,
                                      std::vector<MDB_bbox_type>& avoidBoxes) {
  // Without preferences the box list is left as it is and the empty result tells the caller to use
  // the default configuration.
  if (preferences == nullptr) return glo::AutoPtr<RouteConfig_t>();
  // The list belongs to the builder and serves leg after leg; without clearing, the areas of
  // earlier legs would pile up.
  avoidBoxes.clear();
  for (geo::Box_t const& box : preferences->AvoidAreaBoundingBoxes()) avoidBoxes.push_back(EngineBox(box));
  return RouteConfig(*preferences, productId, avoidBoxes);
}

}  // namespace art_auto_route_builder

AutoRouteBuilder_t::AutoRouteBuilder_t(AutoRouterImplIntf_t& router, mpl::MapFactory_t& factory,
                                       mpl::MapCaching_t& cache, glo::AutoPtr<gdb::Route_t>& route,
                                       glo::AutoPtr<RouteWaypoints_t>& waypoints, gdb::Route_t::via_iterator first,
                                       gdb::Route_t::via_iterator last, gdb::RoutePreferencesIntf_t const* preferences,
                                       gdb::RouteTrail_t const* trail, uint32_t productId)
    : AutoRouteBuilderBase_t(router, factory, cache, route, art_auto_route_builder::Positions(waypoints).Held(),
                             const_cast<gdb::RoutePreferencesIntf_t*>(preferences), productId),
      mFirst(first),
      mLast(last),
      mTrail(trail) {}

AutoRouteBuilder_t::~AutoRouteBuilder_t() = default;

// The cast holds because the constructor accepts nothing but a RouteWaypoints_t for this pointer.
RouteWaypoints_t& AutoRouteBuilder_t::Copies() const { return static_cast<RouteWaypoints_t&>(*mWaypoints); }

// A key without a copy is a broken precondition; the line argument tells the assertion which
// caller asked.
gdb::Waypoint_t& AutoRouteBuilder_t::Copy(gdb::WaypointId_t const& key, uint16_t line) const {
  RouteWaypoints_t& copies = Copies();
  auto const found = copies.find(key);
  if (found == copies.end()) ::base::except::Assert_t("libs/ART/impl/ART_AutoRouteBuilder", line);
  return found->second;
}

// Gives up ownership of both objects, so this must be the last step: afterwards the builder has
// neither route nor waypoints.
void AutoRouteBuilder_t::ReportCompleted() {
  gdb::Route_t* const route = mRoute.release();
  gdb::RoutePointPositionIntf_t* const waypoints = mWaypoints.release();
  mRouter.RouteCompleted(route, static_cast<RouteWaypoints_t*>(waypoints));
}

void AutoRouteBuilder_t::CancelProductGone() { mRouter.RouteCancelled(art_auto_route_builder::kProductGone); }

void AutoRouteBuilder_t::Calculate(thr::CancelRequested_t& cancel) {
  using namespace art_auto_route_builder;
  if (!ProductExists(mProductId)) {
    CancelProductGone();
    return;
  }
  if (cancel()) return;
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(mProductId);
  // A change of product reopens the base map at the start waypoint and rebuilds the bounding boxes
  // that RegionOf searches. The cache is flushed last, since its maps belong to the previous
  // product.
  if (mFactory.ProductId() != mProductId) {
    mFactory.ChangeProduct(mProductId);
    gdb::Waypoint_t const& start = Copy(mFirst->via.WaypointId(), 226);
    mFactory.OpenBaseMap(start.Position(), kResolution, win::ResourceString(L"art", L"IDS_ART_3", __FILE__, __LINE__));
    if (mFactory.HasBaseMap()) mFactory.InitBoundingBoxes(mFactory.BaseMap().Extents());
    mCache.Flush();
  }
  // The cache is new for every request: the base map goes in under region 0.
  if (mFactory.HasBaseMap() && mCache.find_region(0) == mCache.end()) {
    glo::AutoPtr<mpl::MapReference_t> base(new mpl::MapReference_t(mFactory.BaseMap(), 0));
    mCache.Insert(base, false);
  }
  CreateAvailableMapsList(product);
  if (mRoute->RequiresAutoRouting(mFirst, mLast)) {
    ProcessAutoRoute(cancel);
  } else {
    ProcessDirectRoute(cancel);
  }
}

// No search is made here: the route keeps its points and gains ascent and descent.
void AutoRouteBuilder_t::ProcessDirectRoute(thr::CancelRequested_t& cancel) {
  glo::AutoPtr<Progress_t> progress(new Progress_t(mRouter, cancel, *mRoute));
  // The progress object is handed to the base, so the work below goes through mProgress.
  Progress(progress);
  AddAscentDescent(*mRoute, mFactory, mCache, *mProgress);
  if (cancel()) return;
  ReportCompleted();
}

// Returns the first candidate region whose map covers the position and can be routed on, or an
// unknown value if none does. The cheap tests come first: a cached region is taken at once, noted
// facts come next, and a map is loaded last.
glo::Optional_t<unsigned int> AutoRouteBuilder_t::RegionOf(geo::Position_t const& position) {
  using namespace art_auto_route_builder;
  mpl::SpatialBoxIndex_t found;
  mFactory.FindBoundingBoxes(geo::Box_t(position, position), found);
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(mProductId);
  for (auto const& entry : found) {
    unsigned int const region = entry.first;
    if (mCache.find_region(region) != mCache.end()) return region;
    // A region made before in this request is decided on its noted facts where they suffice:
    // left out, or (a whole map) handed back by Insert as held under another region.
    if (mpl::MapCachingBase_t::RegionFacts_t const* facts = mCache.RegionFacts(region)) {
      if (!Contains(facts->extents, position) || !facts->routeable) continue;
      // A partial map cannot be accepted on its facts, because its extents may include ground it
      // does not cover; it goes on to the area test below.
      if (!facts->partial && mCache.find_region_or_held(region) != mCache.end()) return region;
    }
    glo::AutoPtr<mpl::MapReference_t> reference;
    try {
      reference.reset(new mpl::MapReference_t(mCache, product, region, kResolution));
      reference->Load();
      // Noted before the tests, so a region that fails them need not be loaded again for the next
      // waypoint.
      mCache.NoteRegionFacts(region, mpl::MapCachingBase_t::FactsOf(*reference));
    } catch (mpl::Exception_t const&) {
      // A map that cannot be loaded rules out its own region, and the next candidate is tried.
      continue;
    }
    mpl::Map_t const& map = reference->Map();
    if (!Contains(map.Extents(), position) || !map.IsRouteable()) continue;
    if (map.IsPartial()) {
      mpl::NrstCriteria_t criteria;
      // This assignment replaces the whole base part of the criteria, so it must come before the
      // resolution and types are set.
      static_cast<mpl::Criteria_t&>(criteria) = map.AreaCriteria();
      criteria.resolution = kResolution;
      criteria.types = mpl::ClipRegionFilter();
      criteria.position = position;
      auto const areas = map.FindNrstAreas(criteria);
      // No clip region near the position means the partial map lacks this place, even though its
      // box contains it.
      if (areas.begin() == areas.end()) continue;
    }
    mCache.Insert(reference, true);
    return region;
  }
  return glo::Optional_t<unsigned int>();
}

void AutoRouteBuilder_t::ProcessAutoRoute(thr::CancelRequested_t& cancel) {
  glo::AutoPtr<Progress_t> progress(new Progress_t(mRouter, cancel, *mRoute, mFirst, mLast));
  Progress(progress);
  bool const baseOpen = mFactory.HasBaseMap();
  // The last waypoint needs a region too, as it ends the last leg. For waypoints A, B and C three
  // regions are noted but two legs are built.
  auto const through = mLast == mRoute->via_end() ? mLast : std::next(mLast);
  for (auto via = mFirst; via != through; ++via) {
    gdb::Waypoint_t const& waypoint = Copy(via->via.WaypointId(), 733);
    glo::Optional_t<unsigned int> region;
    if (baseOpen) region = RegionOf(waypoint.Position());
    // The base map is region 0 and steps in where no detailed map covers the waypoint. Without an
    // open base map all regions stay unknown and no leg is searched.
    if (!region.IsKnown() && baseOpen && mFactory.BaseMap().IsRouteable()) region = 0u;
    mRegions.Insert(via, region);
  }
  if (mRegions.NeedToAutoRoute() && mFirst != mLast) {
    try {
      for (auto via = mFirst; via != mLast; ++via) {
        if (cancel()) break;
        // A leg that found its product gone ended the request with that report.
        if (!BuildSegment(cancel, via)) return;
        // The last leg is not reported as completed: with two legs this runs once, after the
        // first.
        if (std::next(via) != mLast) mProgress->SegmentCompleted();
      }
    } catch (mpl::MdbException_t const&) {
      // An engine error after a cancel request is taken as part of the cancellation; otherwise it
      // is passed on.
      if (!cancel()) throw;
    }
  }
  // Has to happen before the report, which gives the route away.
  mRoute->UpdateRouteStats();
  if (cancel()) return;
  ReportCompleted();
}

bool AutoRouteBuilder_t::BuildSegment(thr::CancelRequested_t& cancel, gdb::Route_t::via_iterator via) {
  // The polyline builder relies on this check for a following waypoint and does not repeat it.
  if (std::next(via) != mRoute->via_end() && via->via.SuggestedPolyline().IsKnown()) {
    return BuildSegmentFromPolyline(cancel, via);
  }
  return BuildStandardSegment(cancel, via);
}

std::wstring AutoRouteBuilder_t::SegmentText(gdb::Route_t::via_iterator via) const {
  return win::ResourceString(L"art", L"IDS_ART_2", __FILE__, __LINE__,
                             {via->via.WaypointId().Name().Str(), std::next(via)->via.WaypointId().Name().Str()});
}

// Passing the waypoint itself as the last point makes the closing path span the whole leg.
void AutoRouteBuilder_t::StraightLeg(gdb::Route_t::via_iterator via) {
  FinishLeg(via, gdb::Route_t::iterator(mRoute.get(), via));
}

// Closes the gap between the last point found and the next waypoint. The path is stored on that
// last point, after ascent and descent have been added to it.
void AutoRouteBuilder_t::FinishLeg(gdb::Route_t::via_iterator via, gdb::Route_t::iterator last) {
  auto const next = std::next(via);
  if (next == mRoute->via_end()) return;
  gdb::Path_t leg(last->Position(*mWaypoints), mWaypoints->Position(next->via.WaypointId()));
  AddAscentDescent(leg, mFactory, mCache);
  last->Path(leg);
}

mpl::Map_t const& AutoRouteBuilder_t::RegionMap(unsigned int region, uint16_t line) {
  // A region whose reference Insert handed back as held under another region is that map.
  auto held = mCache.find_region_or_held(region);
  if (held == mCache.end()) {
    // The base map cannot be loaded by region number as the others are. Calculate puts it into the
    // cache, so its absence here is a broken precondition.
    if (region == 0) ::base::except::Assert_t("libs/ART/impl/ART_AutoRouteBuilder", line);
    glo::AutoPtr<mpl::MapReference_t> reference(
        new mpl::MapReference_t(mCache, tdb::ProductDir().FindProduct(mProductId), region, 24));
    // The map is read from what Insert returns, since the cache may already hold the same map
    // under another region.
    return (*mCache.Insert(reference, true))->Map();
  }
  return (*held)->Map();
}

// Returns false when the product is gone and the request has been reported as cancelled. A leg
// that falls back to a straight line still returns true, so the next one is built.
bool AutoRouteBuilder_t::BuildStandardSegment(thr::CancelRequested_t& cancel, gdb::Route_t::via_iterator via) {
  using namespace art_auto_route_builder;
  if (!ProductExists(mProductId)) {
    CancelProductGone();
    return false;
  }
  // Points of an earlier calculation go first, so a straight leg does not keep them either.
  mRoute->erase_nodes(via);
  auto const next = std::next(via);
  if (next == mRoute->via_end()) return true;
  mRouter.SegmentChanged(SegmentText(via));
  auto const entry = mRegions.Find(via);
  if (entry == mRegions.end()) ::base::except::Assert_t("libs/ART/impl/ART_AutoRouteBuilder", 348);
  // The entries are in waypoint order, so the one after this waypoint's is the region of the leg's
  // end.
  auto const following = std::next(entry);
  if (following == mRegions.end()) ::base::except::Assert_t("libs/ART/impl/ART_AutoRouteBuilder", 353);
  if (!entry->second.IsKnown() || !following->second.IsKnown()) {
    StraightLeg(via);
    return true;
  }
  // Map matching of both ends, on the maps of their regions.
  geo::Position_t ends[2];
  // Just the map matching is covered: maps on a medium that is not available give a straight leg
  // here, while the same error from the search below leaves the method.
  try {
    struct End_t {
      gdb::WaypointId_t const& key;
      unsigned int region;
      uint16_t lookupLine, cacheLine;
    } const sides[2] = {{via->via.WaypointId(), entry->second.Value(), 359, 366},
                        {next->via.WaypointId(), following->second.Value(), 387, 394}};
    for (int i = 0; i < 2; ++i) {
      gdb::Waypoint_t& waypoint = Copy(sides[i].key, sides[i].lookupLine);
      ends[i] = waypoint.Position();
      mpl::Map_t const& map = RegionMap(sides[i].region, sides[i].cacheLine);
      UpdateWaypointMapMatching(map, sides[i].region, sides[i].key, waypoint, ends[i]);
    }
  } catch (fil::MediaUnavailable_t const&) {
    StraightLeg(via);
    return true;
  }
  // The configuration: the leg's own profile, else the route's preferences, else the
  // default; preferences that do not route automatically give a straight leg.
  gdb::RoutePreferencesIntf_t const* preferences = mPreferences;
  if (via->via.ProfileId().IsKnown()) preferences = &pro::ProfileManager().Preferences(via->via.ProfileId().Value());
  if (preferences != nullptr && !preferences->UseAutoroute()) {
    StraightLeg(via);
    return true;
  }
  glo::AutoPtr<RouteConfig_t> const own = ConfigFor(preferences, mProductId, mAvoidBoxes);
  // The configuration is copied, so setting the trail's road below changes neither the leg's own
  // configuration nor the default.
  MDB_rte_cfg_type cfg = own.get() != nullptr ? static_cast<MDB_rte_cfg_type const&>(*own) : DefaultRouteConfig();
  // The road id is used only if the trail was recorded for the product being routed on.
  if (mTrail != nullptr && mTrail->ProductId() == mProductId) cfg.ptrail_on = mTrail->RoadId();
  // Compared with the start of the route, not of the request: a recalculation that begins at the
  // third waypoint is not a first leg.
  bool const firstLeg = via == mRoute->via_begin();
  AutoRoute_t const result = SearchWithRetry(*this, [&] {
    return CalcRoute(mFactory.BaseMap(), firstLeg, ends[0], ends[1], cfg, false, &RouteMapsCallback,
                     &FindMapsCallback, &JcvMapsCallback, mCache, &ProgressCallback, this, kNodeSearchRadius, nullptr,
                     0);
  });
  // The new points are placed relative to the next waypoint, the end of this leg.
  gdb::Route_t::iterator const position(mRoute.get(), next);
  gdb::Route_t::iterator const last =
      ProcessRoute(cancel, result.Nodes(), Copies().find(via->via.WaypointId()), position);
  FinishLeg(via, last);
  return true;
}

// Searches along the suggested line instead of between two matched positions, so neither the
// regions nor the map matching of the ends are used. The configuration comes from the route's
// preferences; a profile set on the leg is not read here.
bool AutoRouteBuilder_t::BuildSegmentFromPolyline(thr::CancelRequested_t& cancel, gdb::Route_t::via_iterator via) {
  using namespace art_auto_route_builder;
  if (!ProductExists(mProductId)) {
    CancelProductGone();
    return false;
  }
  // True lets the caller's loop go on to its own cancel test; false would mean that the end has
  // already been reported.
  if (cancel()) return true;
  auto const next = std::next(via);
  try {
    mRoute->erase_nodes(via);
    mRouter.SegmentChanged(SegmentText(via));
    glo::AutoPtr<RouteConfig_t> const own = ConfigFor(mPreferences, mProductId, mAvoidBoxes);
    MDB_rte_cfg_type cfg = own.get() != nullptr ? static_cast<MDB_rte_cfg_type const&>(*own) : DefaultRouteConfig();
    CreateAvailableMapsList(tdb::ProductDir().FindProduct(mProductId));
    geo::Polyline_t const line = via->via.SuggestedPolyline().Value();
    AutoRoute_t const result = SearchWithRetry(*this, [&] {
      return CalcRoute(mFactory.BaseMap(), true, line, cfg, &RouteMapsCallback, &FindMapsCallback, &JcvMapsCallback,
                       mCache, &ProgressCallback, this, 0);
    });
    // With an empty result the waypoint itself stays the last point, and FinishLeg then draws a
    // straight leg.
    gdb::Route_t::iterator last(mRoute.get(), via);
    if (!result.Nodes().Empty()) {
      last = ProcessRoute(cancel, result.Nodes(), Copies().find(via->via.WaypointId()),
                          gdb::Route_t::iterator(mRoute.get(), next));
    }
    FinishLeg(via, last);
  } catch (fil::MediaUnavailable_t const&) {
    StraightLeg(via);
  }
  return true;
}

// ---- The worker's calculation ----------------------------------------------------------

void RunAutoRouteBuilder(AutoRouterImplIntf_t& router, AutoRouteRequest_t& request, thr::CancelRequested_t& cancel) {
  using namespace art_auto_route_builder;
  // The family's named trails, when the product directory knows the family and it has them.
  tdb::ProductDir_t const& directory = tdb::ProductDir();
  // The upper 16 bits of the product id are the family: 0x00120003 belongs to family 0x0012.
  auto const family = directory.Families().find(static_cast<uint16_t>(request.productId >> 16));
  if (family != directory.Families().end() && family->second.NamedTrailsFile().IsKnown()) {
    mpl::NamedTrailDbManager().Open(family->second.NamedTrailsFile().Value());
  }
  mpl::MapFactory_t factory = mpl::MapFactory();
  // The cache and the builder use the objects declared before them, so this order also makes them
  // end first.
  mpl::MapCaching_t cache(factory, kCachedMaps);
  AutoRouteBuilder_t builder(router, factory, cache, request.route, request.waypoints, request.first, request.last,
                             request.preferences, request.trail, request.productId);
  builder.Calculate(cancel);
}

}  // namespace art
