/*
 * Answers height and depth queries by trying sources in turn and stopping at the first known
 * value. An unset optional means "try the next one" inside the loops and "no value" to the caller.
 * The helpers in map_dem_elevation each cover one source, and the public functions combine them
 * after checking the product and the base map. An installed source replaces the map search in the
 * view-cache form of GetDemElevation, and so also supplies the ground height that GetDemDepth
 * subtracts.
 */
#include "MAP_DemElevation.h"

#include <algorithm>
#include <atomic>

#include "FIL_Exception.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_AutoPtr.h"
#include "MAP_MapCache.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapFeatures.h"
#include "MPL_MapReference.h"
#include "TDB_Product.h"

namespace map {

namespace map_dem_elevation {

std::atomic<DemElevationSourceIntf_t*> gSource{nullptr};

using Metres_t = glo::Optional_t<double>;

// The areas whose height is the water level around them.
mpl::Filter_t const& CoverageAreaFilter() {
  static mpl::Filter_t const filter(mpl::FilterElement_t(0x86, 0x14), mpl::Filter_t::Inclusive);
  return filter;
}

// The base map is required up front because the height lookups end by calling BaseMap() without
// another check.
bool Answers(tdb::Product_t const& product, mpl::MapFactory_t const& factory) {
  return product.HasDem() && factory.HasBaseMap();
}

// A map opened for one lookup, closed when the lookup ends however it ends.
struct Opened_t {
  mpl::Map_t map;
  Opened_t(mpl::MapFactory_t const& factory, unsigned int regionId)
      : map(factory.OpenMap(regionId, glo::Optional_t<unsigned int>(), std::wstring())) {}
  // Runs on early returns from the search loops and on exceptions too, so no lookup leaves a map
  // open.
  ~Opened_t() { map.Close(); }
  // A copy would close the same map a second time.
  Opened_t(Opened_t const&) = delete;
  Opened_t& operator=(Opened_t const&) = delete;
};

Metres_t FromMap(mpl::Map_t const& map, geo::Position_t const& position, geo::Box_t const& point) {
  // Being outside the map and having no value there look alike to callers; both move the search
  // on.
  if (!map.Extents().Overlaps(point)) return Metres_t();
  return map.GetDemElevation(position);
}

// The view map cache's maps that the position meets, in drawing order.
Metres_t FromViewCache(geo::Position_t const& position, MapCache_t const& cache) {
  // Both corners are the same position, which makes a box of a single point for the overlap tests.
  geo::Box_t const point(position, position);
  for (mpl::MapReference_t const* reference : cache.Find(point)) {
    Metres_t const height = FromMap(reference->Map(), position, point);
    if (height.IsKnown()) return height;
  }
  return Metres_t();
}

// The detailed maps whose boxes meet the position, each opened for the lookup.
Metres_t FromOpenedMaps(geo::Position_t const& position, mpl::MapFactory_t const& factory) {
  geo::Box_t const point(position, position);
  mpl::SpatialBoxIndex_t met;
  factory.FindBoundingBoxes(point, met);
  for (auto const& entry : met) {
    // Scoped to one pass of the loop, so each map is closed before the next is opened.
    Opened_t const opened(factory, entry.first);
    Metres_t const height = FromMap(opened.map, position, point);
    if (height.IsKnown()) return height;
  }
  return Metres_t();
}

Metres_t FromProductMaps(geo::Position_t const& position, MapCache_t const& cache) {
  Metres_t height = FromViewCache(position, cache);
  // Each fallback runs only while the height is unset; the base map's answer is final, known or
  // not.
  if (!height.IsKnown()) height = FromOpenedMaps(position, cache.MapFactory());
  if (!height.IsKnown()) height = cache.MapFactory().BaseMap().GetDemElevation(position);
  return height;
}

// The water level at the position: the height of the nearest coverage area, when it holds
// the position.
Metres_t WaterLevel(mpl::Map_t const& map, geo::Position_t const& position) {
  mpl::NrstCriteria_t criteria;
  // Copies just the base part of the criteria from the map. It comes first so that the types and
  // position set below stay in force.
  static_cast<mpl::Criteria_t&>(criteria) = map.AreaCriteria();
  criteria.types = CoverageAreaFilter();
  criteria.position = position;
  mpl::Map_t::NrstAreaItems_t const found = map.FindNrstAreas(criteria);
  if (found.empty()) return Metres_t();
  // Only the first (nearest) area counts; the iterator owns it.
  auto const first = found.begin();
  mpl::Area_t const& nearest = *first;
  // Being nearest does not mean holding the position; no second area is tried.
  if (!nearest.Contains(position)) return Metres_t();
  return map.GetAreaHeight(nearest);
}

// Runs a lookup of the elevation functions: a medium that has gone or a map error gives no
// value.
template <class F>
Metres_t Guarded(F const& lookup) {
  try {
    return lookup();
  } catch (fil::MediaUnavailable_t const&) {
    return Metres_t();
  } catch (mpl::Exception_t const&) {
    return Metres_t();
  }
}

}  // namespace map_dem_elevation

void InstallDemElevationSource(DemElevationSourceIntf_t* source) { map_dem_elevation::gSource.store(source); }

glo::Optional_t<double> GetDemElevation(geo::Position_t const& position, tdb::Product_t const& product,
                                        MapCache_t const& cache) {
  using namespace map_dem_elevation;
  // Loaded once, so the null test and the call use the same pointer even if the source is swapped
  // in between.
  if (DemElevationSourceIntf_t* const source = gSource.load()) {
    if (!product.HasDem()) return Metres_t();
    try {
      return source->Elevation(position, product, cache);
    } catch (...) {
      return Metres_t();
    }
  }
  if (!Answers(product, cache.MapFactory())) return Metres_t();
  // Capturing by reference is sound because Guarded runs the lambda before it returns.
  return Guarded([&] { return FromProductMaps(position, cache); });
}

glo::Optional_t<double> GetDemElevation(geo::Position_t const& position, tdb::Product_t const& product,
                                        mpl::MapCachingIntf_t& cache) {
  using namespace map_dem_elevation;
  mpl::MapFactory_t const& factory = cache.MapFactory();
  if (!Answers(product, factory)) return Metres_t();
  return Guarded([&] {
    geo::Box_t const point(position, position);
    mpl::SpatialBoxIndex_t met;
    factory.FindBoundingBoxes(point, met);
    for (auto const& entry : met) {
      unsigned int const regionId = entry.first;
      mpl::MapReference_t const* reference = nullptr;
      auto const held = cache.find_region(regionId);
      if (held != cache.end()) {
        reference = *held;
      } else {
        // Not wrapped in Opened_t, which would close the map at the end of the block; the cache
        // needs it open for later positions.
        mpl::Map_t const opened = factory.OpenMap(regionId, glo::Optional_t<unsigned int>(), std::wstring());
        if (opened.IsOpen()) {
          glo::AutoPtr<mpl::MapReference_t> made(new mpl::MapReference_t(opened, regionId));
          // The pointer comes from the iterator Insert returns, since ownership of made is handed
          // over. A map that did not open leaves reference null and is skipped.
          reference = *cache.Insert(made, false);
        }
      }
      if (reference == nullptr) continue;
      Metres_t const height = FromMap(reference->Map(), position, point);
      if (height.IsKnown()) return height;
    }
    return factory.BaseMap().GetDemElevation(position);
  });
}

glo::Optional_t<double> GetDemElevationFromMapCache(geo::Position_t const& position, tdb::Product_t const& product,
                                                    MapCache_t const& cache) {
  using namespace map_dem_elevation;
  // This factory, not cache.MapFactory(), decides whether to answer and supplies the base map.
  mpl::MapFactory_t const factory = mpl::MapFactory();
  if (!Answers(product, factory)) return Metres_t();
  return Guarded([&] {
    Metres_t const height = FromViewCache(position, cache);
    return height.IsKnown() ? height : factory.BaseMap().GetDemElevation(position);
  });
}

glo::Optional_t<double> GetDemDepth(geo::Position_t const& position, tdb::Product_t const& product,
                                    MapCache_t const& cache) {
  using namespace map_dem_elevation;
  mpl::MapFactory_t const& factory = cache.MapFactory();
  if (!Answers(product, factory)) return Metres_t();
  try {
    geo::Box_t const point(position, position);
    mpl::SpatialBoxIndex_t met;
    factory.FindBoundingBoxes(point, met);
    Metres_t level;
    for (auto const& entry : met) {
      MapCache_t::const_iterator const held = cache.find(entry.first);
      if (held != cache.end()) {
        level = WaterLevel((*held)->Map(), position);
      } else {
        Opened_t const opened(factory, entry.first);
        level = WaterLevel(opened.map, position);
      }
      // The first map with a known level settles it; later ones are not opened.
      if (level.IsKnown()) break;
    }
    if (!level.IsKnown()) return Metres_t();
    Metres_t const elevation = GetDemElevation(position, product, cache);
    if (!elevation.IsKnown()) return Metres_t();
    // Level 12.5 over ground 9.0 gives 3.5; level 5.0 over ground 7.0 would give -2.0 and is
    // clamped to 0, meaning dry ground.
    return Metres_t(std::max(level.Value() - elevation.Value(), 0.0));
  } catch (...) {
    return Metres_t();
  }
}

}  // namespace map
