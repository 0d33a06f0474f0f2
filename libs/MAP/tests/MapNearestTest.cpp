// The nearest lines and the covering areas of a built product's tiles: line names, their
// deduplication and distances against a brute-force search over the tile's lines, contour
// names, default results, the built-in area drawing order narrowed to a filter, area names,
// the search settings kept, and the bearing helpers.
#include <gtest/gtest.h>

#include <cwctype>
#include <vector>

#include "MAP_FilterTypes.h"
#include "MAP_BaseMapCityName.h"
#include "MAP_FindNear.h"
#include "MAP_MapPointNearestResult.h"
#include "MAP_SearchArea.h"
#include "MAP_MapAddressNearestResult.h"
#include "MAP_MapIntersectionNearestResult.h"
#include "MAP_MapLines.h"
#include "MAP_Nearest.h"
#include "MEASUREMENT_UserUnits.h"
#include "MDB_MapIds.h"
#include "MDB_Nearest.h"
#include "MDB_NearestAddress.h"
#include "MPL_Filter.h"
#include "MPL_MapFeatures.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapLabels.h"
#include "TLX_AddressData.h"
#include "TLX_MapLines.h"
#include "TLX_RoadNetFile.h"
#include "TLX_TypFamily.h"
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

// The half of a lake of type 0x93 subtype 0x07 on one side of the edge between tiles 1 and
// 2 (24-bit units from a tile's centre; the tiles are 0x1000 units wide).
Feature_t LakeHalf(uint32_t label, bool inTileOne) {
  Feature_t f;
  f.type = 0x13, f.subtype = 0x07, f.label = label;
  f.points = inTileOne ? std::vector<Delta_t>{{0x700, -0x40}, {0x800, -0x40}, {0x800, 0x40}, {0x700, 0x40}}
                       : std::vector<Delta_t>{{-0x800, -0x40}, {-0x700, -0x40}, {-0x700, 0x40}, {-0x800, 0x40}};
  return f;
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
                   harbour = labels.Add("harbour"), lake = labels.Add("LAKE");
    t.labelData = labels.Data();
    Subdivision_t& s = t.subdivisions.front();
    s.lines = {LineFeature(6, main, {{-100, 10}, {0, 10}}), LineFeature(6, main, {{0, 10}, {100, 10}}),
               LineFeature(6, oak, {{-100, -30}, {100, -30}}), LineFeature(contour, 0, {{-100, 50}, {100, 50}}),
               LineFeature(6, elm, {{-100, 0x600}, {100, 0x600}})};
    s.extAreas = {Square(0x13, 0x08, harbour, 0x40), Square(0x13, 0x07, harbour, 0x20), LakeHalf(lake, true)};
  };
  DemTileSpec_t two;
  two.regionId = 2;
  two.customize = [](Tile_t& t) {
    LabelSection_t labels(9);
    uint32_t const a = labels.Add("A"), b = labels.Add("B"), elm = labels.Add("ELM ST"), lake = labels.Add("LAKE");
    t.labelData = labels.Data();
    // A road of house numbers 1-9 (odd side) and 2-10 (even side), named by its link.
    net::Net_t model;
    model.adrFormat = 20;
    adr::Stream_t numbers;
    adr::Range_t range;
    range.first[0] = 1, range.last[0] = 9, range.first[1] = 2, range.last[1] = 10;
    numbers.ranges = {range};
    adr::PlainHeader_t header;
    header.numbers = adr::EncodeStream(numbers);
    net::F1Link_t street;
    street.names = {{elm, {}}};
    street.hasAdr = true;
    street.levels = {{{1, 4}}};  // the subdivision's fourth line
    street.tail = adr::EncodePlainHeader(header);
    // Roads A (in two halves, meeting at the centre) and B crossing there, each its own
    // link named by it.
    auto road = [](uint32_t name, uint8_t line) {
      net::F1Link_t l;
      l.names = {{name, {}}};
      l.levels = {{{1, line}}};
      return l;
    };
    model.f1 = {road(a, 1), road(b, 2), road(a, 3), street};
    net::NetFile_t const file = net::BuildNetFile(model);
    t.netFile = file.bytes;
    Subdivision_t& s = t.subdivisions.front();
    // The crossing roads (sharing their vertex at the centre), the street far north, and the
    // western half of the lake whose eastern half lies in tile 1.
    auto link = [&file](std::size_t i) { return 0x800000 | file.f1Offsets[i]; };
    s.lines = {LineFeature(6, link(0), {{0, -50}, {0, 0}}), LineFeature(6, link(1), {{-50, 0}, {0, 0}, {50, 0}}),
               LineFeature(6, link(2), {{0, 0}, {0, 50}}), LineFeature(1, link(3), {{-100, 300}, {100, 300}})};
    s.extAreas = {LakeHalf(lake, false)};
  };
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

// Queries around tile 2's crossing and street.
class MapNearestTileTwo : public MapNearest {
 protected:
  void SetUp() override {
    MapNearest::SetUp();
    mTwo = mProduct->factory.OpenMap(2, glo::Optional_t<unsigned int>(), L"");
    ASSERT_TRUE(mTwo.IsOpen());
    mMaps.clear();
    mMaps.emplace_back(mTwo, 2, true, true, true);
  }
  // Offsets in the tile's 24-bit units from its centre.
  map::Nearest_t QueryAt(int32_t north, int32_t east, uint32_t radius = 40 * 256) {
    geo::Position_t const c = InTile(2);
    geo::Position_t const at(c.Lat() + north * 256, c.Lon() + east * 256);
    return map::Nearest_t(geo::Circle_t(at, geo::Semidiff_t(radius)), mMaps, 24);
  }
  mpl::Map_t mTwo;
};

TEST_F(MapNearestTileTwo, CrossingRoadsAreNamedOnceEachAndJoined) {
  glo::Optional_t<map::Nearest_t::NearestIntersection_t> const found = QueryAt(3, 4).NearestIntersection();
  ASSERT_TRUE(found.IsKnown());
  map::Nearest_t::NearestIntersection_t const& x = found.Value();
  // Three roads through the crossing, two names: "A" once.
  ASSERT_EQ(2u, x.names.size());
  EXPECT_NE(x.names[0], x.names[1]);
  for (std::wstring const& name : x.names) EXPECT_TRUE(Upper(name) == L"A" || Upper(name) == L"B") << name;
  EXPECT_EQ(x.names[0] + L" " + win::ResourceString(L"map", L"IDS_MAP_40") + L" " + x.names[1], x.name);
  EXPECT_NEAR(5.0 * 256, static_cast<double>(x.distance), 2.0);  // a 3-4-5 triangle
  EXPECT_EQ(InTile(2).Lat(), x.position.Lat());
  EXPECT_TRUE(x.info.map.IsKnown());
  // Beyond the radius: none.
  EXPECT_FALSE(QueryAt(3, 4, 4 * 256).NearestIntersection().IsKnown());

  // Along road B heading east, the crossing road best at right angles is A; of its halves
  // the southern one, which ends at the crossing (the northern one starts there).
  std::vector<map::Nearest_t::NearestLine_t> const lines = QueryAt(2, 20).NearestLineList(false, map::AllLineFilter());
  auto const b = std::find_if(lines.begin(), lines.end(), [](auto const& l) { return Upper(l.name) == L"B"; });
  ASSERT_NE(lines.end(), b);
  glo::Optional_t<map::Nearest_t::NearestIntersection_t> const ahead = QueryAt(2, 20).NearestIntersection(*b, b->position, 90.0);
  ASSERT_TRUE(ahead.IsKnown());
  EXPECT_EQ(L"A", Upper(ahead.Value().names.front()));
  ASSERT_TRUE(ahead.Value().firstRoadStarts.IsKnown());
  EXPECT_FALSE(ahead.Value().firstRoadStarts.Value());
}

TEST_F(MapNearestTileTwo, AStreetWithHouseNumbersGivesAnAddress) {
  // Just south of the street's middle; the street is named by its road link.
  std::vector<map::Nearest_t::NearestLine_t> const lines = QueryAt(290, 0).NearestLineList(true, map::AllLineFilter());
  ASSERT_EQ(1u, lines.size());
  map::Nearest_t::NearestLine_t const& street = lines.front();
  ASSERT_TRUE(street.hasAddress);
  ASSERT_TRUE(street.address.IsKnown());
  int32_t const number = street.address.Value().nmbr;
  EXPECT_GE(number, 1);
  EXPECT_LE(number, 10);
  EXPECT_EQ(L"ELM ST", Upper(street.street));
  EXPECT_EQ(mTwo.MakeAddress(number, street.address.Value().fmt, street.street), street.name);
  EXPECT_FALSE(street.height.IsKnown());
  // The global id names the road link and the side the number was taken from.
  MDB_bld_tmap_id_input_type id;
  ASSERT_EQ(0u, MDB_extract_tmap_id(&id, &street.info.tmapId));
  EXPECT_EQ(street.lineInfo.lnk_ofs, static_cast<uint32_t>(id.feat_ref));
  EXPECT_EQ(mTwo.Id(), id.map_id);
  // ... with the chosen side's slot and format, the address segment and the offset along it.
  MDB_nrst_adrs_type address;
  mdb_clear_nrst_adr(&address);
  (void)mTwo.GetNrstAddressInfo(street.line.record, street.lineInfo, address);
  uint8_t const side = address.side[0].nmbr == street.address.Value().nmbr ? 0 : 1;
  EXPECT_EQ(street.address.Value().slot & 0x1F, id.x[0]);
  EXPECT_EQ(0, id.x[1]);
  EXPECT_EQ(street.address.Value().fmt != 0 ? 1 : 0, id.x[2]);
  EXPECT_EQ(side, id.x[3]);
  EXPECT_EQ(static_cast<int16_t>(address.seg), mdb_tmap_id_x45(id));
  EXPECT_NE(0u, address.ofs);
  EXPECT_EQ(address.ofs & 0x0FFFFFFFu, uint32_t{id.f[0]} | uint32_t{id.f[1]} << 8 | uint32_t{id.f[2]} << 16 |
                                           uint32_t{id.f[3]} << 24);
  // Without addresses asked for, the road is named by its link's name.
  std::vector<map::Nearest_t::NearestLine_t> const plain = QueryAt(290, 0).NearestLineList(false, map::AllLineFilter());
  ASSERT_EQ(1u, plain.size());
  EXPECT_FALSE(plain.front().hasAddress);
  EXPECT_EQ(L"ELM ST", Upper(plain.front().name));
}

TEST_F(MapNearest, ALakeClippedAtTheTileEdgeComesBackWhole) {
  mProduct->LoadBoxes(1, 2);
  mpl::Filter_t lakes(mpl::Filter_t::Inclusive);
  lakes.insert(0x93);
  // Inside the eastern half in tile 1, 0x20 units west of the edge.
  geo::Position_t const c = InTile(1);
  geo::Position_t const at(c.Lat(), c.Lon() + 0x7E0 * 256);
  std::vector<map::Nearest_t::NearestArea_t> const areas =
      map::Nearest_t(geo::Circle_t(at, geo::Semidiff_t(kRadius)), mMaps, 24).NearestAreaList(lakes);
  ASSERT_EQ(1u, areas.size());
  EXPECT_EQ(L"LAKE", Upper(areas[0].name));
  int32_t west = INT32_MAX, east = INT32_MIN;
  for (scposn_type const& p : areas[0].area.record.pnts) west = std::min(west, p.lon), east = std::max(east, p.lon);
  // The outline reaches from tile 1's half into tile 2's: 0x200 units across.
  EXPECT_EQ(c.Lon() + 0x700 * 256, west);
  EXPECT_EQ(c.Lon() + 0x900 * 256, east);
}

// The result queue of FindNear: every result popped, with its kind's name.
std::vector<std::wstring> Drain(glo::PointerQueue_t<map::NearestResultIntf_t>& queue) {
  std::vector<std::wstring> kinds;
  while (!queue.empty()) {
    glo::AutoPtr<map::NearestResultIntf_t> const result = queue.pop();
    map::NearestResultIntf_t const* r = result.get();
    std::wstring const kind = dynamic_cast<map::MapIntersectionNearestResult_t const*>(r) ? L"crossing: "
                              : dynamic_cast<map::MapAddressNearestResult_t const*>(r)    ? L"address: "
                              : dynamic_cast<map::MapLineNearestResult_t const*>(r)       ? L"line: "
                              : dynamic_cast<map::MapAreaNearestResult_t const*>(r)       ? L"area: "
                                                                                          : L"point: ";
    kinds.push_back(kind + Upper(r->Name()));
  }
  return kinds;
}

TEST_F(MapNearest, FindNearQueuesLinesThenTheContourThenAreas) {
  map::Nearest_t query = Query();
  glo::PointerQueue_t<map::NearestResultIntf_t> queue;
  mpl::Filter_t const all(mpl::Filter_t::Inclusive);
  map::FindNear(query, InTile(1), queue, all, map::AllLineFilter(), mpl::Filter_t(mpl::Filter_t::Exclusive));
  // The two segments of MAIN ST meet at a shared vertex: a crossing of one name, which takes
  // the place of the roads (MAIN ST, OAK AVE); the contour comes after the other lines.
  EXPECT_EQ(Drain(queue), (std::vector<std::wstring>{L"crossing: MAIN ST",
                                                      L"line: " + Upper(win::ResourceString(L"mpl", L"IDS_MPL_208")),
                                                      L"area: HARBOUR", L"area: HARBOUR"}));
  // With the road filter the contour goes too: the crossing is left.
  map::FindNear(query, InTile(1), queue, all, map::RoadFilter(), mpl::Filter_t(mpl::Filter_t::Exclusive));
  EXPECT_EQ(Drain(queue), (std::vector<std::wstring>{L"crossing: MAIN ST", L"area: HARBOUR", L"area: HARBOUR"}));
  // Points and areas only.
  map::FindInArea(query, InTile(1), queue, all, map::AllLineFilter(), mpl::Filter_t(mpl::Filter_t::Exclusive));
  EXPECT_EQ(Drain(queue), (std::vector<std::wstring>{L"area: HARBOUR", L"area: HARBOUR"}));
}

TEST_F(MapNearestTileTwo, FindNearNamesACrossingInsteadOfItsRoadsAndGivesAddresses) {
  glo::PointerQueue_t<map::NearestResultIntf_t> queue;
  mpl::Filter_t const all(mpl::Filter_t::Inclusive);
  map::Nearest_t nearCrossing = QueryAt(3, 4);
  map::FindNear(nearCrossing, InTile(2), queue, all, map::AllLineFilter(), mpl::Filter_t(mpl::Filter_t::Exclusive));
  std::vector<std::wstring> const kinds = Drain(queue);
  ASSERT_EQ(1u, kinds.size());
  EXPECT_EQ(0u, kinds[0].find(L"crossing: "));
  map::Nearest_t nearStreet = QueryAt(290, 0);
  map::FindNear(nearStreet, InTile(2), queue, all, map::AllLineFilter(), mpl::Filter_t(mpl::Filter_t::Exclusive));
  ASSERT_EQ(1u, queue.size());
  glo::AutoPtr<map::NearestResultIntf_t> const address = queue.pop();
  auto const* a = dynamic_cast<map::MapAddressNearestResult_t const*>(address.get());
  ASSERT_NE(nullptr, a);
  EXPECT_TRUE(a->HasExtendedInfo());
  EXPECT_NE(std::wstring::npos, Upper(a->Name()).find(L"ELM ST"));
}

TEST_F(MapNearest, TheBaseMapNamesThePlaceNearAPosition) {
  // The rendering start-up installs the base-map search.
  EXPECT_EQ(L"", map::BaseMapCityName(geo::Circle_t(InTile(1), geo::Semidiff_t(kRadius))));
  { map::RenderingSingletonInitializer_t const startUp; }
  struct Uninstall_t {
    ~Uninstall_t() { map::SetCitySearch(nullptr); }
  } const uninstall;
  // No city area at the centre of tile 1 (the base map): the first feature found there, the
  // crossing of MAIN ST's two segments; nothing at all far from every feature.
  EXPECT_EQ(L"MAIN ST", Upper(map::BaseMapCityName(geo::Circle_t(InTile(1), geo::Semidiff_t(kRadius)))));
  EXPECT_EQ(L"", map::BaseMapCityName(geo::Circle_t(InTile(1, 0.95, 0.95), geo::Semidiff_t(256))));
}

// The first search's first result names the place, with the empty text when it has no
// name (here a city area whose type the product's type file describes as ""): the second
// search runs only when the first finds nothing, and the first's later results (the named
// city area around it) are not taken for the second's answer.
TEST(MapBaseMapCity, AnUnnamedFirstResultGivesTheEmptyName) {
  typ::File_t types;
  Bytes area{0x12};  // one day colour, a label block
  typ::Colour(area, 0x204060);
  Bytes const description = typ::LabelBlock({{0, ""}});
  area.insert(area.end(), description.begin(), description.end());
  types.areas = {{0x01, 0, area}};
  DemTileSpec_t tile;
  tile.regionId = 1;
  tile.customize = [](Tile_t& t) {
    LabelSection_t labels(9);
    uint32_t const town = labels.Add("OLDTOWN");
    t.labelData = labels.Data();
    Subdivision_t& s = t.subdivisions.front();
    s.areas = {Square(0x01, 0, 0, 0x40), Square(0x02, 0, town, 0x80)};
  };
  // The type file's family is registered after the product, whose product list would drop
  // it, under another product id of the same family.
  DrawProduct_t const product(0x5D210002, {tile}, ProductHeader_t{});
  typ::TypFamily_t const family(0x5D21, types);
  geo::Circle_t const circle(InTile(1), geo::Semidiff_t(kRadius));
  {
    std::vector<map::Nearest_t::MapInfo_t> maps;
    maps.emplace_back(product.factory.BaseMap(), 0xFFFFFFFF, true, true, true);
    map::Nearest_t nearest(circle, maps, 32);
    glo::PointerQueue_t<map::NearestResultIntf_t> queue;
    mpl::Filter_t const all(mpl::Filter_t::Inclusive);
    map::FindNear(nearest, InTile(1), queue, map::CityAreaFilter(), all, all);
    EXPECT_EQ(Drain(queue), (std::vector<std::wstring>{L"area: ", L"area: OLDTOWN"}));
  }
  { map::RenderingSingletonInitializer_t const startUp; }
  struct Uninstall_t {
    ~Uninstall_t() { map::SetCitySearch(nullptr); }
  } const uninstall;
  EXPECT_EQ(L"", map::BaseMapCityName(circle));
}

// A display whose results near a circle are made by the test.
struct Display_t : map::DisplayIntf_t {
  void NearestResults(geo::Circle_t const&, geo::Position_t const& position,
                      glo::PointerQueue_t<map::NearestResultIntf_t>& queue) const override {
    for (uint16_t type : {0x50, 0x8E, 0x8F, 0x93}) {
      mpl::Area_t area;
      area.record.type = type;
      queue.push(new map::MapAreaNearestResult_t(mpl::Map_t(), L"area", area, position, glo::Optional_t<double>(),
                                                 glo::Optional_t<double>(), MDB_tmap_id_type()));
    }
    queue.push(new map::MapLineNearestResult_t(mpl::Map_t(), L"line", mpl::Line_t(), position,
                                               glo::Optional_t<double>(), glo::Optional_t<double>(), MDB_tmap_id_type()));
  }
};

TEST(MapSearchArea, AreasUpToType0x8EAreKeptAndLinesDropped) {
  std::vector<glo::SmartPtr_t<map::MapAreaNearestResult_t>> areas;
  std::vector<glo::SmartPtr_t<map::MapPointNearestResult_t>> points;
  map::NearestResultsForSearchArea(geo::Circle_t(geo::Position_t(5, 6), geo::Semidiff_t(100)), Display_t(), areas,
                                   points);
  ASSERT_EQ(2u, areas.size());
  EXPECT_EQ(0x50, areas[0]->Type());
  EXPECT_EQ(0x8E, areas[1]->Type());
  EXPECT_EQ(geo::Position_t(5, 6), areas[0]->NearestPosition().Value());
  EXPECT_TRUE(points.empty());
}

TEST(MapNearestResultsDeathTest, LinesAndAreasHaveNoSymbolOrAddressParts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  map::MapLineNearestResult_t const line(mpl::Map_t(), L"RIVER", mpl::Line_t(), geo::Position_t(1, 2),
                                         glo::Optional_t<double>(), glo::Optional_t<double>(5.0), MDB_tmap_id_type());
  EXPECT_FALSE(line.HasImage());
  EXPECT_FALSE(line.HasExtendedInfo());
  EXPECT_EQ(5.0, line.Depth().Value());
  EXPECT_EQ(geo::Position_t(1, 2), line.NearestPosition().Value());
  EXPECT_DEATH((void)line.Street(), "");
  EXPECT_DEATH((void)line.Image(), "");
  map::MapAreaNearestResult_t const area(mpl::Map_t(), L"LAKE", mpl::Area_t(), geo::Position_t(3, 4),
                                         glo::Optional_t<double>(), glo::Optional_t<double>(), MDB_tmap_id_type());
  EXPECT_FALSE(area.HasImage());
  EXPECT_DEATH((void)area.ImageRect(), "");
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
