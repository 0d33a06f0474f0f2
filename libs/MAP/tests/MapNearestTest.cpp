// The nearest lines and the covering areas of a built product's tiles: line names, their
// deduplication and distances against a brute-force search over the tile's lines, contour
// names, default results, the built-in area drawing order narrowed to a filter, area names,
// the search settings kept, and the bearing helpers.
#include <gtest/gtest.h>

#include <cwctype>
#include <vector>

#include "MAP_FilterTypes.h"
#include "MAP_MapLines.h"
#include "MAP_Nearest.h"
#include "MDB_Nearest.h"
#include "MPL_Filter.h"
#include "MPL_MapFeatures.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapLabels.h"
#include "TLX_MapLines.h"
#include "WIN_ResourceString.h"

namespace map_nearest_test {

using namespace tlx::mapbuild;
using drawfixture::DrawProduct_t;
using drawfixture::InTile;

constexpr uint32_t kProduct = 0x4D4E;
constexpr uint32_t kRadius = 0x100 * 256;


Feature_t Square(uint8_t type, uint8_t subtype, uint32_t label, int32_t half) {
  Feature_t f;
  f.type = type;
  f.subtype = subtype;
  f.label = label;
  f.points = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  return f;
}

// A line type of the elevation-contour classes.
uint8_t ElevationContourType() {
  for (uint16_t t = 1; t < 0x40; ++t) {
    uint32_t const c = map::MapLines().Lookup(t, 0);
    if (c >= 21 && c <= 23) return static_cast<uint8_t>(t);
  }
  return 0;
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

// Tile 1 holds, around its centre (offsets in 24-bit units): MAIN ST in two segments 10
// north, OAK AVE 30 south, an unnamed elevation contour 50 north, ELM far north beyond the
// radius, and the areas "harbour" of type 0x93 subtype 0x08 and of subtype 0x07.
std::vector<DemTileSpec_t> Tiles(uint8_t contour) {
  DemTileSpec_t one;
  one.regionId = 1;
  one.customize = [contour](Tile_t& t) {
    LabelSection_t labels(9);
    uint32_t const main = labels.Add("MAIN ST"), oak = labels.Add("OAK AVE"), elm = labels.Add("ELM"),
                   harbour = labels.Add("harbour");
    t.labelData = labels.Data();
    Subdivision_t& s = t.subdivisions.front();
    s.lines = {LineFeature(6, main, {{-100, 10}, {0, 10}}), LineFeature(6, main, {{0, 10}, {100, 10}}),
               LineFeature(6, oak, {{-100, -30}, {100, -30}}), LineFeature(contour, 0, {{-100, 50}, {100, 50}}),
               LineFeature(6, elm, {{-100, 0x600}, {100, 0x600}})};
    s.extAreas = {Square(0x13, 0x08, harbour, 0x40), Square(0x13, 0x07, harbour, 0x20)};
  };
  DemTileSpec_t two;
  two.regionId = 2;
  return {one, two};
}

class MapNearest : public ::testing::Test {
 protected:
  void SetUp() override {
    mContour = ElevationContourType();
    ASSERT_NE(0, mContour);
    mProduct = std::make_unique<DrawProduct_t>(kProduct, Tiles(mContour), ProductHeader_t{});
    mMap = mProduct->factory.OpenMap(1, glo::Optional_t<unsigned int>(), L"");
    ASSERT_TRUE(mMap.IsOpen());
    mMaps.emplace_back(mMap, 7, true, true, true);
  }
  map::Nearest_t Query(uint32_t radius = kRadius) {
    return map::Nearest_t(geo::Circle_t(InTile(1), geo::Semidiff_t(radius)), mMaps, 24);
  }

  uint8_t mContour = 0;
  std::unique_ptr<DrawProduct_t> mProduct;
  mpl::Map_t mMap;
  std::vector<map::Nearest_t::MapInfo_t> mMaps;
};

TEST_F(MapNearest, LinesAreNamedOnceEachWithinTheRadius) {
  uint8_t const resolution = mMap.Resolution();
  geo::Box_t const box = mMap.BoundingBox();
  std::vector<map::Nearest_t::NearestLine_t> const lines = Query().NearestLineList(false, map::AllLineFilter());
  EXPECT_EQ(resolution, mMap.Resolution());
  EXPECT_TRUE(box == mMap.BoundingBox());
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(L"MAIN ST", Upper(lines[0].name));
  EXPECT_EQ(L"OAK AVE", Upper(lines[1].name));
  EXPECT_EQ(win::ResourceString(L"mpl", L"IDS_MPL_208"), lines[2].name);  // no height, no label
  EXPECT_EQ(std::vector<uint32_t>({10u * 256, 30u * 256, 50u * 256}),
            std::vector<uint32_t>({lines[0].distance, lines[1].distance, lines[2].distance}));
  for (map::Nearest_t::NearestLine_t const& line : lines) {
    EXPECT_FALSE(line.hasAddress);
    EXPECT_EQ(mMap.Id(), line.mapId);
    EXPECT_EQ(7u, line.info.regionId);
    EXPECT_EQ(line.line.record.ual.lctn, line.info.featureIndex);
    EXPECT_EQ(line.lineInfo.line_id, line.info.featureIndex);
    EXPECT_TRUE(line.info.map.IsKnown());
    EXPECT_NE(0xFF, line.info.tmapId.bytes[15] & line.info.tmapId.bytes[0]);
  }
  EXPECT_EQ(mContour, lines[2].info.type);
  // The nearest: MAIN ST, at the distance a brute-force search over the tile's lines finds.
  scposn_type centre;
  centre.cvt(InTile(1));
  int32_t k = mdb_fxd_cos_s32(centre.lat);
  uint32_t best = 0xFFFFFFFF;
  mpl::Criteria_t all;
  all.resolution = 24;
  all.box = geo::Box_t(geo::Position_t(0x80000, 0x100000), geo::Position_t(-0x80000, 0));
  for (mpl::Line_t const& line : mMap.FindLines(all)) {
    auto const& v = line.record.ual.pnts;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
      scposn_type nearest;
      best = std::min(best, mdb_nearest_segpnt(&v[i], &v[i + 1], &centre, &nearest, k));
    }
  }
  map::Nearest_t::NearestLine_t const nearest = Query().NearestLine(false);
  EXPECT_EQ(best, nearest.distance);
  EXPECT_EQ(L"MAIN ST", Upper(nearest.name));
  // A smaller radius leaves the farther lines out; a road-only filter the contour.
  EXPECT_EQ(2u, Query(40 * 256).NearestLineList(false, map::AllLineFilter()).size());
  mpl::Filter_t roads(mpl::Filter_t::Inclusive);
  roads.insert(6);
  EXPECT_EQ(2u, Query().NearestLineList(false, roads).size());
}

TEST_F(MapNearest, WithoutMapsOrMatchesResultsAreDefault) {
  std::vector<map::Nearest_t::MapInfo_t> none;
  map::Nearest_t const empty(geo::Circle_t(InTile(1), geo::Semidiff_t(kRadius)), none, 24);
  map::Nearest_t::NearestLine_t const line = empty.NearestLine(false);
  EXPECT_EQ(0xFFFFFFFFu, line.info.featureIndex);
  for (uint8_t b : line.info.tmapId.bytes) EXPECT_EQ(0xFF, b);
  EXPECT_TRUE(line.name.empty());
  EXPECT_FALSE(line.info.map.IsKnown());
  EXPECT_TRUE(empty.NearestAreaList(mpl::Filter_t(mpl::Filter_t::Inclusive)).empty());
  // A map that does not search lines or areas is passed over.
  mMaps.front().searchLines = mMaps.front().searchAreas = false;
  EXPECT_TRUE(Query().NearestLineList(false, map::AllLineFilter()).empty());
  EXPECT_TRUE(Query().NearestAreaList(mpl::Filter_t(mpl::Filter_t::Inclusive)).empty());
}

TEST_F(MapNearest, AreasInDrawingOrderWithTheirNames) {
  std::vector<map::Nearest_t::NearestArea_t> const areas = Query().NearestAreaList(mpl::Filter_t(mpl::Filter_t::Inclusive));
  ASSERT_EQ(2u, areas.size());
  // The layer of 0x93 lists both; subtype 0x08 is named in capitals, 0x07 as labelled.
  EXPECT_EQ(0x93, areas[0].info.type);
  EXPECT_EQ(0x08, areas[0].info.subtype);
  EXPECT_EQ(L"HARBOUR", areas[0].name);
  EXPECT_EQ(0x07, areas[1].info.subtype);
  EXPECT_EQ(L"Harbour", areas[1].name);  // title case from the label flags
  EXPECT_TRUE(areas[0].info.feature.IsKnown());
  EXPECT_EQ(areas[0].area.record.lctn, areas[0].info.featureIndex);
  // Narrowed to a type no layer of theirs has: nothing.
  mpl::Filter_t roads(mpl::Filter_t::Inclusive);
  roads.insert(0x01);
  EXPECT_TRUE(Query().NearestAreaList(roads).empty());
  mpl::Filter_t harbours(mpl::Filter_t::Inclusive);
  harbours.insert(0x93);
  EXPECT_EQ(2u, Query().NearestAreaList(harbours).size());
  // Away from the areas nothing covers the position.
  map::Nearest_t const away(geo::Circle_t(InTile(1, 0.9, 0.9), geo::Semidiff_t(kRadius)), mMaps, 24);
  EXPECT_TRUE(away.NearestAreaList(harbours).empty());
}

TEST_F(MapNearest, AnExclusiveAreaFilterIsRefused) {
  mpl::Filter_t exclusive(mpl::Filter_t::Exclusive);
  exclusive.insert(0x93);
  map::Nearest_t const query = Query();
  EXPECT_DEATH(query.NearestAreaList(exclusive), "");
}

TEST(MapNearestHelpers, BearingsAndCrossingDeltas) {
  geo::Position_t const o(0, 0);
  struct Case_t {
    geo::Position_t to;
    int32_t bearing;
  };
  for (Case_t const& c : {Case_t{geo::Position_t(1000, 0), 0}, Case_t{geo::Position_t(0, 1000), 1 << 30},
                          Case_t{geo::Position_t(-1000, 0), INT32_MIN}, Case_t{geo::Position_t(0, -1000), -(1 << 30)}}) {
    EXPECT_NEAR(static_cast<double>(c.bearing), static_cast<double>(map::LineBearing(o, c.to)), 1 << 22)
        << c.bearing;
  }
  // Heading north: a road due east lies at right angles (0); one due west too, less the
  // 15-degree allowance of that side; one straight ahead a quarter turn off, less it.
  EXPECT_NEAR(0.0, map::CalculateXRoadDelta(0.0, o, geo::Position_t(0, 1000)), 1e-3);
  EXPECT_NEAR(-0.261799, map::CalculateXRoadDelta(0.0, o, geo::Position_t(0, -1000)), 1e-3);
  EXPECT_NEAR(1.308997, map::CalculateXRoadDelta(0.0, o, geo::Position_t(1000, 0)), 1e-3);
}

}  // namespace map_nearest_test
