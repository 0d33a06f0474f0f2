// map::Nearest_t over products built by the test map builder: tiles side by side along the
// equator (TLX_MapDrawProduct.h), each with 40 named roads of two vertices spread over it
// and 8 named areas of type 0x93 subtype 0x08, in one 24-bit level.
//   BM_Nearest/N: at one of 10,000 random positions in a product of N tiles (10 and 200),
//     NearestLine and NearestAreaList over the tile under the position (opened once) with
//     a circle of 0x10000 semicircles at resolution 24.
//   BM_BruteForce/N: the reference in the same run: the same roads and areas of all tiles in
//     plain arrays; the nearest segment by mdb_nearest_segpnt and every area tested with
//     MDB_pnt_in_polygon, at the same positions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "GEO_Box.h"
#include "MAP_FilterTypes.h"
#include "MAP_Nearest.h"
#include "MDB_Nearest.h"
#include "MPL_Filter.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapLabels.h"

namespace {

using namespace tlx::mapbuild;

constexpr int kRoads = 40;
constexpr int kAreas = 8;
constexpr uint32_t kRadius = 0x10000;

uint32_t Next(uint32_t& state) {
  state ^= state << 13, state ^= state >> 17, state ^= state << 5;
  return state;
}

struct Shape_t {
  std::vector<scposn_type> pnts;
  MDB_bbox_type box;
};

struct Product_t {
  explicit Product_t(uint32_t tiles) {
    std::vector<DemTileSpec_t> specs;
    for (uint32_t n = 1; n <= tiles; ++n) {
      DemTileSpec_t spec;
      spec.regionId = n;
      spec.customize = [this, n](Tile_t& t) { Fill(t, n); };
      specs.push_back(spec);
    }
    product = std::make_unique<drawfixture::DrawProduct_t>(0x4E42, specs, ProductHeader_t{});
    uint32_t state = 99;
    for (int k = 0; k < 10000; ++k) {
      uint32_t const n = 1 + Next(state) % tiles;
      positions.push_back(drawfixture::InTile(n, 0.1 + 0.8 * (Next(state) % 1000) / 1000.0, 0.1 + 0.8 * (Next(state) % 1000) / 1000.0));
    }
  }

  // Roads and areas of tile n, and their copies in plain arrays (32-bit semicircles).
  void Fill(Tile_t& t, uint32_t n) {
    Subdivision_t& s = t.subdivisions.front();
    LabelSection_t labels(9);
    uint32_t state = 7 + n;
    int32_t const half = s.halfWidth - 8;
    auto at = [&s](Delta_t d) { return scposn_type{(s.lat + d.lat) * 256, (s.lon + d.lon) * 256}; };
    for (int i = 0; i < kRoads; ++i) {
      Feature_t f;
      f.type = 6;
      f.label = labels.Add("ROAD " + std::to_string(i));
      Delta_t a{static_cast<int32_t>(Next(state) % (2 * half)) - half, static_cast<int32_t>(Next(state) % (2 * half)) - half};
      Delta_t b{std::clamp(a.lon + static_cast<int32_t>(Next(state) % 0x200) - 0x100, -half, half),
                std::clamp(a.lat + static_cast<int32_t>(Next(state) % 0x200) - 0x100, -half, half)};
      f.points = {a, b};
      s.lines.push_back(f);
      roads.push_back({{at(a), at(b)}, {}});
    }
    for (int i = 0; i < kAreas; ++i) {
      Feature_t f;
      f.type = 0x13;
      f.subtype = 0x08;
      f.label = labels.Add("AREA " + std::to_string(i));
      int32_t const r = 0x80;
      Delta_t c{static_cast<int32_t>(Next(state) % (2 * (half - r))) - (half - r),
                static_cast<int32_t>(Next(state) % (2 * (half - r))) - (half - r)};
      f.points = {{c.lon - r, c.lat - r}, {c.lon + r, c.lat - r}, {c.lon + r, c.lat + r}, {c.lon - r, c.lat + r}};
      s.extAreas.push_back(f);
      Shape_t shape;
      for (Delta_t const& d : f.points) shape.pnts.push_back(at(d));
      shape.box = {at(f.points[2]).lat, at(f.points[2]).lon, at(f.points[0]).lat, at(f.points[0]).lon};
      areas.push_back(shape);
    }
    t.labelData = labels.Data();
  }

  mpl::Map_t const& Map(uint32_t id) {
    auto it = maps.find(id);
    if (it == maps.end()) it = maps.emplace(id, product->factory.OpenMap(id, glo::Optional_t<unsigned int>(), L"")).first;
    return it->second;
  }

  std::unique_ptr<drawfixture::DrawProduct_t> product;
  std::vector<Shape_t> roads, areas;
  std::vector<geo::Position_t> positions;
  std::map<uint32_t, mpl::Map_t> maps;
};

Product_t& Of(uint32_t tiles) {
  static std::map<uint32_t, std::unique_ptr<Product_t>> products;
  auto& p = products[tiles];
  if (!p) p = std::make_unique<Product_t>(tiles);
  return *p;
}

void BM_Nearest(benchmark::State& state) {
  Product_t& p = Of(static_cast<uint32_t>(state.range(0)));
  mpl::Filter_t const noFilter(mpl::Filter_t::Inclusive);
  std::size_t k = 0;
  uint64_t lines = 0, areas = 0, maps = 0;
  for (auto _ : state) {
    geo::Position_t const& position = p.positions[k++ % p.positions.size()];
    // The caller chooses the maps: here the tile under the position.
    auto const tile = static_cast<uint32_t>(position.Lon() / kDemTileWidth) + 1;
    std::vector<map::Nearest_t::MapInfo_t> list;
    list.emplace_back(p.Map(tile), tile, true, true, false);
    maps += list.size();
    map::Nearest_t const query(geo::Circle_t(position, geo::Semidiff_t(kRadius)), list, 24);
    lines += query.NearestLine(false).info.featureIndex != 0xFFFFFFFF ? 1 : 0;
    areas += query.NearestAreaList(noFilter).size();
  }
  double const n = static_cast<double>(state.iterations());
  state.counters["maps"] = static_cast<double>(maps) / n;
  state.counters["lines"] = static_cast<double>(lines) / n;
  state.counters["areas"] = static_cast<double>(areas) / n;
}
BENCHMARK(BM_Nearest)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_BruteForce(benchmark::State& state) {
  Product_t& p = Of(static_cast<uint32_t>(state.range(0)));
  std::size_t k = 0;
  uint64_t found = 0;
  for (auto _ : state) {
    scposn_type position;
    position.cvt(p.positions[k++ % p.positions.size()]);
    int32_t c = mdb_fxd_cos_s32(position.lat);
    if (c == 0) c = 1;
    uint32_t best = 0xFFFFFFFF;
    scposn_type nearest;
    for (Shape_t const& road : p.roads) best = std::min(best, mdb_nearest_segpnt(&road.pnts[0], &road.pnts[1], &position, &nearest, c));
    for (Shape_t const& area : p.areas) {
      uint8_t inside = 0;
      MDB_pnt_in_bbx(&area.box, &position, &inside);
      if (inside) found += MDB_pnt_in_polygon(area.pnts.data(), 4, area.box, &position);
    }
    found += best;
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_BruteForce)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
