/*
 * Turns elevations along a path into total ascent and descent. A profile of distance and height
 * pairs is built first, from the polyline's own positions or from samples along a straight leg,
 * and is then summed and stored in the path. Heights come from the product's maps through a shared
 * cache, which lookups fill as they go, so neighbouring positions reuse maps already referenced.
 * Where too few heights are known, the path keeps its earlier values.
 */
#include "ART_AscentDescent.h"

#include <algorithm>

#include "ART_RouteProgress.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RoutePoint.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_AscentDescent.h"
#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GEO_Polyline.h"
#include "GEO_Box.h"
#include "GEO_Vector.h"
#include "MPL_Exception.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"
#include "MPL_SpatialIndex.h"
#include "TDB_ProductDir.h"
#include "WIN_ResourceString.h"

namespace art {

Profile_t PathProfile(geo::Polyline_t const& polyline, Elevation_t const& elevation) {
  Profile_t pairs;
  double distance = 0.0;
  for (std::size_t i = 0; i < polyline.size(); ++i) {
    glo::Optional_t<double> const height = elevation(polyline[i]);
    if (height.IsKnown()) pairs.emplace_back(distance, height.Value());
    // The distance grows even when a height is unknown, so a gap does not shift later pairs: with
    // positions 100 m apart and the middle one unknown, the pairs lie at 0 and 200.
    if (i + 1 < polyline.size()) distance += geo::Vector_t(geo::Line_t(polyline[i], polyline[i + 1])).Distance();
  }
  return pairs;
}

Profile_t StraightLegProfile(geo::Position_t const& a, geo::Position_t const& b, Elevation_t const& elevation,
                             std::function<void(int percent)> const& progress) {
  Profile_t pairs;
  glo::Optional_t<double> const first = elevation(a);
  if (first.IsKnown()) pairs.emplace_back(0.0, first.Value());
  glo::Optional_t<double> const last = elevation(b);
  // Without a height at the end the leg is not sampled at all. At most the start pair is returned,
  // too few to set an ascent, and no progress is reported.
  if (!last.IsKnown()) return pairs;
  geo::Vector_t const leg(geo::Line_t(a, b));
  double const d = leg.Distance();
  // A leg shorter than 5 m uses its ends only, which also keeps n at 1 or more for the division
  // below.
  if (d >= 5.0) {
    // Rounding down keeps samples at least 5 m apart: 23 m gives n = 4 and a step of 5.75, so
    // samples at 5.75, 11.5 and 17.25. From 500 m on, n stays at 100 and the step grows instead.
    int const n = d < 500.0 ? static_cast<int>(d / 5.0) : 100;
    double const step = d / n;
    for (int i = 1; i < n; ++i) {
      // Each sample is projected from the start rather than from the previous sample, so errors do
      // not add up along the leg.
      geo::Position_t const at = geo::Line_t(geo::Vector_t(a, i * step, leg.Heading())).B();
      glo::Optional_t<double> const height = elevation(at);
      if (height.IsKnown()) pairs.emplace_back(i * step, height.Value());
      // Reported even when the height is unknown. The end is not part of the loop, so 100 is not
      // reached: n = 4 reports 25, 50 and 75.
      if (progress) progress(i * 100 / n);
    }
  }
  pairs.emplace_back(d, last.Value());
  return pairs;
}

bool SetAscentDescent(gdb::Path_t& path, Profile_t const& profile) {
  double ascent = 0.0;
  double descent = 0.0;
  // The path is written only after the sums succeed, so a failure leaves both values as they were.
  if (!geo::AscentDescent(profile, ascent, descent, false)) return false;
  path.Ascent(ascent);
  path.Descent(descent);
  return true;
}

glo::Optional_t<double> Altitude(geo::Position_t const& position, mpl::MapFactory_t const& factory,
                                 mpl::MapCaching_t& cache) {
  geo::Box_t const point(position, position);
  mpl::SpatialBoxIndex_t met;
  factory.FindBoundingBoxes(point, met);
  std::vector<unsigned int> regions;
  for (auto const& entry : met) regions.push_back(entry.first);
  // Several boxes can belong to one region; sorting and dropping duplicates tries each region
  // once, and in a fixed order when maps overlap.
  std::sort(regions.begin(), regions.end());
  regions.erase(std::unique(regions.begin(), regions.end()), regions.end());
  for (unsigned int const regionId : regions) {
    mpl::MapReference_t const* reference = nullptr;
    // A region whose map the cache holds under another region (the base map, held under
    // region 0) is taken as the held reference that inserting a new one would return,
    // without opening its map again for every position.
    auto const held = cache.find_region_or_held(regionId);
    if (held != cache.end()) {
      reference = *held;
    } else {
      try {
        tdb::Product_t const& product = tdb::ProductDir().FindProduct(factory.ProductId());
        glo::AutoPtr<mpl::MapReference_t> made(new mpl::MapReference_t(cache, product, regionId, 24));
        // The returned reference is used instead of the new one, because the cache may answer with
        // one it already holds.
        reference = *cache.Insert(made, true);
      } catch (mpl::Exception_t const&) {
        // A region whose product or map cannot be opened is skipped, so the others and the base
        // map can still supply a height.
        continue;
      }
    }
    mpl::Map_t const& map = reference->Map();
    // The base map can turn up here through a held reference. It is passed over so that every
    // detailed map is tried before it.
    if (!map.Extents().Overlaps(point) || !map.HaveElevationData() || map.IsBaseMap()) continue;
    glo::Optional_t<double> const height = map.GetDemElevation(position);
    if (height.IsKnown()) return height;
  }
  if (factory.HasBaseMap()) return factory.BaseMap().GetDemElevation(position);
  return glo::Optional_t<double>();
}

void AddAscentDescent(gdb::Path_t& path, mpl::MapFactory_t const& factory, mpl::MapCaching_t& cache) {
  Profile_t const profile =
      PathProfile(path.Polyline(), [&](geo::Position_t const& at) { return Altitude(at, factory, cache); });
  SetAscentDescent(path, profile);
}

void AddAscentDescent(gdb::Route_t& route, mpl::MapFactory_t const& factory, mpl::MapCaching_t& cache,
                      AutoRouteBuilderBase_t::Progress_t& progress) {
  auto const elevation = [&](geo::Position_t const& at) { return Altitude(at, factory, cache); };
  std::wstring previous;
  for (gdb::RoutePointIntf_t& point : route) {
    std::wstring const name = point.IsRouteNode() ? std::wstring() : point.RouteWaypoint().WaypointId().Name().Str();
    // The text names both ends of a leg only when the previous point had a name. The first point,
    // and one following a route node, whose name is empty, are announced by their own name alone.
    if (!previous.empty())
      progress.StatusText(win::WResourceString_t(L"art", L"IDS_ART_2", __FILE__, __LINE__)
                              .Replace({previous, name}, __FILE__, __LINE__));
    else
      progress.StatusText(name);
    previous = name;
    // The work is done on a local path, which must outlive the polyline reference taken from it,
    // and it is put back into the point only when new values were set.
    gdb::Path_t leg = point.Path();
    geo::Polyline_t const& line = leg.Polyline();
    if (line.size() == 2) {
      Profile_t const profile = StraightLegProfile(line[0], line[1], elevation, [&](int percent) {
        progress.CalculationPercentage(static_cast<unsigned>(percent));
      });
      if (SetAscentDescent(leg, profile)) point.Path(leg);
    }
    // Counted for points without a straight leg too, so the number of completed segments matches
    // the number of points.
    progress.SegmentCompleted();
  }
}

}  // namespace art
