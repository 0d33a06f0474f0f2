// The nearest points of built tiles: random tiles against a linear scan of every point (with
// and without a name fragment), ties and empty slots, points along a route within its
// corridor, names that match only in another language, brands, house numbers, the search
// box kept and the progress stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_Nearest.h"
#include "MDB_NearestPoints.h"
#include "MDB_Points.h"
#include "MDB_Search.h"
#include "MTH_FixedPoint.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"

namespace unt_nearest_points_test {

using namespace tlx::mapbuild;

constexpr int32_t kUnit = 256;  // a level unit at 24 bits, in 32-bit semicircles

scposn_type At(int32_t lat, int32_t lon) { return {lat * kUnit, lon * kUnit}; }

MDB_bbox_type World() {
  return {0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000001u), static_cast<int32_t>(0x80000001u)};
}

// The straight distance the query measures (the cosine of the halved latitudes' sum).
uint32_t Straight(scposn_type const& a, scposn_type const& b) {
  int32_t k = mdb_fxd_cos_s32((a.lat >> 1) + (b.lat >> 1));
  if (k == 0) k = 1;
  return mdb_seglen(static_cast<int32_t>(static_cast<uint32_t>(a.lon) - static_cast<uint32_t>(b.lon)),
                    static_cast<int32_t>(static_cast<uint32_t>(a.lat) - static_cast<uint32_t>(b.lat)), k);
}

struct Named_t {
  int16_t lat, lon;
  std::string name;
};

// One subdivision around the centre holding the points, each with its label.
Tile_t NamedTile(std::vector<Named_t> const& points) {
  Tile_t t = FullTile("NEAREST", {{0, false, 24, 1}});
  t.mapNumber = 0x3141;
  LabelSection_t section(9);
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0x4000;
  for (Named_t const& p : points) s.points.push_back({0x2A, section.Add(p.name), p.lon, p.lat, 0});
  t.labelData = section.Data();
  t.subdivisions = {s};
  return t;
}

struct Point_t {
  uint32_t id;
  scposn_type posn;
  std::string name;
};

class UntNearestPoints : public ::testing::Test {
 protected:
  void Open(Tile_t const& tile) {
    ASSERT_EQ(folder.Open(Build(tile)), 0u);
    folder.Area().srch_bbox = World();
  }
  // Every point of the tile in the order the point query meets them.
  std::vector<Point_t> All(std::vector<Named_t> const& named) {
    std::vector<Point_t> out;
    MDB_upnt_type p;
    for (unsigned s = MDB_get_1st_pnt(&folder.Area(), &p, nullptr); s == 0; s = MDB_get_nxt_pnt(&folder.Area(), &p, nullptr))
      out.push_back({p.lctn, p.posn, named[(p.lctn & 0xFFF) - 1].name});
    return out;
  }
  unsigned Query(scposn_type const& at, std::vector<MDB_nrst_pinfo_type>& slots, MDB_nrst_pnt_input_type const* o) {
    MDB_upnt_type point;
    unsigned const s = MDB_get_nrst_pnts(&folder.Area(), &at, &point, slots.data(), static_cast<uint16_t>(slots.size()), o);
    if (s == 0) { EXPECT_EQ(point.lctn, slots[0].point_id); }
    return s;
  }
  static MDB_nrst_pnt_input_type ByName(char const* pattern, char* buffer, uint16_t size) {
    MDB_nrst_pnt_input_type o;
    o.kind = 2;
    o.name.pattern = pattern;
    o.name.text = buffer;
    o.name.text_size = size;
    return o;
  }
  TileFolder_t folder;
};

TEST_F(UntNearestPoints, RandomTilesAgreeWithALinearScan) {
  std::mt19937 rng(125);
  std::vector<std::string> const names = {"CAFE ROMA", "ROMA BAR", "BAKERY", "CAFETERIA", "OLD MILL", "BARN"};
  for (int round = 0; round < 3; ++round) {
    std::uniform_int_distribution<int> coord(-0x3000, 0x3000);
    std::vector<Named_t> named;
    for (int i = 0; i < 300; ++i) {
      named.push_back({static_cast<int16_t>(coord(rng) & ~7), static_cast<int16_t>(coord(rng) & ~7), names[rng() % names.size()]});
    }
    Open(NamedTile(named));
    std::vector<Point_t> const all = All(named);
    ASSERT_EQ(all.size(), named.size());
    char buffer[64];
    for (int q = 0; q < 20; ++q) {
      scposn_type const at = At(coord(rng), coord(rng));
      for (char const* pattern : {"", "CAFE", "BAR", "ROMA", "ZZZ"}) {
        std::size_t const n = 1 + rng() % 12;
        // The linear scan: every point with the fragment, stable by distance.
        std::vector<std::pair<uint32_t, uint32_t>> expected;
        for (Point_t const& p : all) {
          if (p.name.find(pattern) != std::string::npos) expected.emplace_back(Straight(at, p.posn), p.id);
        }
        std::stable_sort(expected.begin(), expected.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
        if (expected.size() > n) expected.resize(n);
        std::vector<MDB_nrst_pinfo_type> slots(n);
        MDB_nrst_pnt_input_type const o = ByName(pattern, buffer, sizeof buffer);
        unsigned const s = Query(at, slots, &o);
        ASSERT_EQ(s, expected.empty() ? 3u : 0u) << pattern;
        for (std::size_t i = 0; i < n; ++i) {
          if (i < expected.size()) {
            EXPECT_EQ(slots[i].point_id, expected[i].second) << pattern << " slot " << i;
            EXPECT_EQ(slots[i].distance, expected[i].first) << pattern << " slot " << i;
            EXPECT_EQ(slots[i].brand_id, 0xFFFFFFFFu);
            EXPECT_EQ(slots[i].map_id, folder.Area().map_id);
          } else {
            EXPECT_EQ(slots[i].point_id, 0u) << "empty slot " << i;
          }
        }
        // The box narrowed while the slots filled is given back.
        MDB_bbox_type const b = folder.Area().srch_bbox;
        EXPECT_EQ(b.north, World().north);
        EXPECT_EQ(b.west, World().west);
      }
    }
  }
}

TEST_F(UntNearestPoints, TiesEmptySlotsAndTheWholeTile) {
  // Four points at one distance from the centre, one nearer, one farther.
  std::vector<Named_t> const named = {{0, 100, "EAST"}, {100, 0, "NORTH"}, {0, -100, "WEST"},
                                      {-100, 0, "SOUTH"}, {10, 10, "NEAR"},  {300, 300, "FAR"}};
  Open(NamedTile(named));
  std::vector<MDB_nrst_pinfo_type> slots(8);
  char buffer[32];
  MDB_nrst_pnt_input_type const every = ByName("", buffer, sizeof buffer);
  ASSERT_EQ(Query(At(0, 0), slots, &every), 0u);
  std::vector<uint32_t> ids;
  for (auto const& s : slots) ids.push_back(s.point_id & 0xFFF);
  // On equal distance the point met first stays first (east before west, north before
  // south; the cosine factor rounds east-west steps one unit shorter); two slots stay empty.
  EXPECT_EQ(ids, (std::vector<uint32_t>{5, 1, 3, 2, 4, 6, 0, 0}));
  EXPECT_EQ(slots[1].distance, slots[2].distance);
  EXPECT_EQ(slots[3].distance, slots[4].distance);
  EXPECT_EQ(slots[0].posn.lat, 10 * kUnit);
  // Without options, the same.
  std::vector<MDB_nrst_pinfo_type> plain(8);
  ASSERT_EQ(Query(At(0, 0), plain, nullptr), 0u);
  EXPECT_EQ(plain[3].point_id, slots[3].point_id);
  // Two slots: the nearest and the first of the tied four.
  std::vector<MDB_nrst_pinfo_type> two(2);
  ASSERT_EQ(Query(At(0, 0), two, &every), 0u);
  EXPECT_EQ(two[1].point_id & 0xFFF, 1u);

  // A search box away from the map's bounds reads nothing.
  MDB_work_area_tag_type& a = folder.Area();
  MDB_bbox_type const outside{0x7FFF0000, 0x7FFF0000, 0x7FFE0000, 0x7FFE0000};
  a.srch_bbox = outside;
  EXPECT_EQ(Query(At(0, 0), slots, &every), 3u);
  EXPECT_EQ(slots[0].point_id, 0u);
  EXPECT_EQ(a.srch_bbox.north, outside.north);
}

TEST_F(UntNearestPoints, TheProgressCallbackStops) {
  Open(NamedTile({{0, 100, "A"}, {0, 200, "B"}, {0, 300, "C"}}));
  struct Count_t {
    int calls = 0, stop_at = 0;
  } count;
  count.stop_at = 2;
  MDB_set_srch_prg_cb(&folder.Area(), [](uint8_t, uint8_t, void* c) -> uint8_t {
    auto* k = static_cast<Count_t*>(c);
    return ++k->calls < k->stop_at ? 1 : 0;
  }, &count);
  std::vector<MDB_nrst_pinfo_type> slots(4);
  EXPECT_EQ(Query(At(0, 0), slots, nullptr), 4u);
  EXPECT_EQ(slots[0].point_id & 0xFFF, 1u);
  EXPECT_EQ(slots[1].point_id & 0xFFF, 2u);  // both points read before the stop remain
  EXPECT_EQ(slots[2].point_id, 0u);
  // The stop on the read that found no more points still counts.
  count = Count_t{0, 4};
  EXPECT_EQ(Query(At(0, 0), slots, nullptr), 4u);
  count = Count_t{0, 5};
  EXPECT_EQ(Query(At(0, 0), slots, nullptr), 0u);
}

TEST_F(UntNearestPoints, PointsAlongARouteWithinItsCorridor) {
  // The route runs east along latitude 0 from longitude 0 to 1000, then north to 1000.
  std::vector<Named_t> const named = {
      {20, 500, "MIDWAY"},    // 20 off the first leg
      {-30, -40, "BEHIND"},   // nearest to the first vertex: before the route's start
      {200, 600, "AWAY"},     // outside the corridor of 100
      {500, 1050, "NORTHLEG"},  // 50 off the second leg
      {0, 2000, "OTHER"},     // as near to the other piece as to the route
      {10, 100, "EARLY"},
  };
  Open(NamedTile(named));
  std::vector<MDB_rte_pnt_info_type> const route = {{At(0, 0), 0}, {At(0, 1000), 1000 * kUnit}, {At(1000, 1000), 2000 * kUnit}};
  // The other piece passes 100 east of the point OTHER... and as far as the route's end.
  std::vector<MDB_rte_pnt_info_type> const other = {{At(-50, 2100), 0}, {At(50, 2100), 0}};
  MDB_nrst_pnt_input_type o;
  o.kind = 3;
  o.route = route.data();
  o.route_count = static_cast<uint32_t>(route.size());
  o.other = other.data();
  o.other_count = static_cast<uint32_t>(other.size());
  o.corridor = 100 * kUnit;
  std::vector<MDB_nrst_pinfo_type> slots(8);
  ASSERT_EQ(Query(At(0, 0), slots, &o), 0u);
  std::vector<std::string> got;
  for (auto const& s : slots) {
    if (s.point_id != 0) got.push_back(named[(s.point_id & 0xFFF) - 1].name);
  }
  // By distance along the route: EARLY (100 + 10), MIDWAY (500 + 20), NORTHLEG (1000 + 500 + 50).
  EXPECT_EQ(got, (std::vector<std::string>{"EARLY", "MIDWAY", "NORTHLEG"}));
  EXPECT_NEAR(slots[0].distance, 110.0 * kUnit, 3);
  EXPECT_NEAR(slots[1].distance, 520.0 * kUnit, 3);
  EXPECT_NEAR(slots[2].distance, 1550.0 * kUnit, 3);
  // OTHER lies 1000 beyond the end of the route (outside the corridor) when the other piece
  // is taken away; with a corridor wide enough it qualifies only without the other piece.
  o.corridor = 1200 * kUnit;
  ASSERT_EQ(Query(At(0, 0), slots, &o), 0u);
  for (auto const& s : slots) EXPECT_NE(named[((s.point_id ? s.point_id : 1) & 0xFFF) - 1].name, "OTHER");
  o.other = nullptr;
  ASSERT_EQ(Query(At(0, 0), slots, &o), 0u);
  bool other_found = false;
  for (auto const& s : slots) other_found |= s.point_id != 0 && named[(s.point_id & 0xFFF) - 1].name == "OTHER";
  EXPECT_TRUE(other_found);
  // With a fragment, only matching names.
  char buffer[32];
  o.name.pattern = "LEG";
  o.name.text = buffer;
  o.name.text_size = sizeof buffer;
  ASSERT_EQ(Query(At(0, 0), slots, &o), 0u);
  EXPECT_EQ(named[(slots[0].point_id & 0xFFF) - 1].name, "NORTHLEG");
  EXPECT_EQ(slots[1].point_id, 0u);
}

// Extended points whose alias field holds a name of another language, and classic points
// with point information (a house number and a brand).
TEST_F(UntNearestPoints, OtherLanguagesBrandsAndHouseNumbers) {
  uint8_t const language = MDB_get_language();
  uint8_t const other = static_cast<uint8_t>((language + 1) & 0x3F);
  Tile_t t = FullTile("NEAREST", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x3142;
  LabelSection_t section(9);
  uint32_t const own = section.Add("GASTHAUS");
  uint32_t const foreign = section.Add("INN AT THE BRIDGE");
  uint32_t const local = section.Add("CASTLE VIEW");
  uint32_t const plain = section.Add("SHOP");
  t.labelData = section.Data();
  // The point field table: local field 1 (the alternate names), variable-size, each record
  // starting with a one-byte local mask.
  t.extPointTable[1] = (1u << 0) | (1u << 29);
  t.extPointTable[2] = 3;
  auto aliases = [](uint8_t own_language, std::vector<uint32_t> entries) {
    entries.back() |= 1u << 31;
    Bytes b = {0x03, static_cast<uint8_t>(((1 + 4 * entries.size()) << 1) | 1), static_cast<uint8_t>(0x40 | own_language)};
    for (uint32_t e : entries)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(e >> (8 * i)));
    return b;
  };
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0x1000;
  ExtPoint_t inn;  // own name in the user's language, the matching one in another
  inn.type = 0x2A, inn.lon = 10, inn.lat = 0, inn.label = own;
  inn.localFields = aliases(language, {foreign | 1u << 22 | uint32_t{other} << 24});
  ExtPoint_t castle;  // the matching name in the user's language, second in the list
  castle.type = 0x2A, castle.lon = 20, castle.lat = 0, castle.label = own;
  castle.localFields = aliases(other, {local | 1u << 22 | uint32_t{language} << 24});
  s.extPoints = {inn, castle};
  // Point information: house number (field 0) and a two-byte brand (field 19), each record
  // with a local mask: the first has a brand, the second a house number.
  uint32_t const mask = 1u | (1u << 19) | (8u << 14);
  Bytes records;
  auto put24 = [&records](uint32_t v) {
    for (int i = 0; i < 3; ++i) records.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put24(plain | 0x800000u);
  records.insert(records.end(), {0x82, 0x39, 0x05});  // brand 0x539
  auto const second = static_cast<uint32_t>(records.size());
  put24(plain | 0x800000u);
  records.insert(records.end(), {0x81, 0x8C, 0xA1});  // a house number
  t.lblTables[5] = {static_cast<uint32_t>(records.size()), 0, mask, records};
  s.points = {{0x2C, 0x400000u | 0, 30, 0, 0}, {0x2C, 0x400000u | second, 40, 0, 0}};
  t.subdivisions = {s};
  Open(t);

  std::vector<MDB_nrst_pinfo_type> slots(4);
  char buffer[64];
  auto found = [&](char const* pattern, MDB_nrst_pnt_input_type o) {
    o.name.pattern = pattern;
    o.name.text = buffer;
    o.name.text_size = sizeof buffer;
    std::vector<int32_t> lons;
    unsigned const st = Query(At(0, 0), slots, &o);
    EXPECT_TRUE(st == 0 || st == 3) << pattern << " status " << st;
    if (st == 0)
      for (auto const& r : slots)
        if (r.point_id != 0) lons.push_back(r.posn.lon / kUnit);
    return lons;
  };
  MDB_nrst_pnt_input_type o;
  o.kind = 2;
  // BRIDGE matches only the inn's name of another language; CASTLE the castle's name in the
  // user's language (second in its list, without a housing-area type); SHOP both classic
  // points through their information.
  EXPECT_EQ(found("BRIDGE", o), (std::vector<int32_t>{10}));
  EXPECT_EQ(found("CASTLE", o), (std::vector<int32_t>{20}));
  EXPECT_EQ(found("GAST", o), (std::vector<int32_t>{10, 20}));
  EXPECT_EQ(found("SHOP", o), (std::vector<int32_t>{30, 40}));
  EXPECT_TRUE(found("NOWHERE", o).empty());
  // A listed brand lets a point without a matching name qualify, with its id.
  uint32_t const brands[] = {7, 0x539, 0x900};
  o.name.brands = brands;
  o.name.brand_count = 3;
  EXPECT_EQ(found("NOWHERE", o), (std::vector<int32_t>{30}));
  EXPECT_EQ(slots[0].brand_id, 0x539u);
  // A house number is required: only the second classic point has one.
  o.name.brand_count = 0;
  o.name.house_number = 1;
  EXPECT_EQ(found("SHOP", o), (std::vector<int32_t>{40}));
  EXPECT_EQ(slots[0].brand_id, 0xFFFFFFFFu);

  // The comparison alone: a match in another language answers the list's end with the flag.
  MDB_upnt_type p;
  unsigned st = MDB_get_1st_pnt(&folder.Area(), &p, nullptr);
  while (st == 0 && p.posn.lon != 10 * kUnit) st = MDB_get_nxt_pnt(&folder.Area(), &p, nullptr);
  ASSERT_EQ(st, 0u);
  ASSERT_NE(p.lcl_flds.alias_pos, 0xFFFFFFFFu);
  substr_cmp_wa_t c;
  c.pattern = "BRIDGE", c.text = buffer, c.text_size = sizeof buffer;
  EXPECT_EQ(compare_substrings(&folder.Area(), &p, &c, 0), 3u);
  EXPECT_EQ(c.matched, 1);
  EXPECT_EQ(c.alias_number, 1);
  c.pattern = "GAST";
  EXPECT_EQ(compare_substrings(&folder.Area(), &p, &c, 0), 0u);
  EXPECT_EQ(c.alias_number, 0);
}

TEST_F(UntNearestPoints, UnnamedPointsAreTestedByTheirOwnGenericNames) {
  // Two unnamed points sharing one empty label, of one type but two subtypes: each is named
  // after its type and subtype, and only the one whose generic name holds the text is found.
  Tile_t t = FullTile("NEAREST", {{0, false, 24, 1}});
  t.mapNumber = 0x3143;
  LabelSection_t section(9);
  uint32_t const empty = section.Add("");
  t.labelData = section.Data();
  Subdivision_t s;
  s.halfWidth = s.halfHeight = 0x1000;
  s.points = {{0x2B, empty | 0x800000u, 10, 0, 0}, {0x2B, empty | 0x800000u, 20, 0, 1}};
  t.subdivisions = {s};
  Open(t);
  std::vector<std::string> names;
  MDB_upnt_type p;
  for (unsigned st = MDB_get_1st_pnt(&folder.Area(), &p, nullptr); st == 0; st = MDB_get_nxt_pnt(&folder.Area(), &p, nullptr)) {
    char text[64] = {};
    ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &p, 4, text, sizeof text, MDB_LBL_MAP_CODE_PAGE | MDB_LBL_GENERIC, nullptr), 0u);
    names.emplace_back(text);
  }
  ASSERT_EQ(names.size(), 2u);
  ASSERT_FALSE(names[1].empty());
  ASSERT_EQ(names[0].find(names[1]), std::string::npos) << names[0] << " / " << names[1];
  std::vector<MDB_nrst_pinfo_type> slots(4);
  char buffer[64];
  MDB_nrst_pnt_input_type const o = ByName(names[1].c_str(), buffer, sizeof buffer);
  ASSERT_EQ(Query(At(0, 0), slots, &o), 0u);
  EXPECT_EQ(slots[0].posn.lon, 20 * kUnit);
  EXPECT_EQ(slots[1].point_id, 0u);
}

}  // namespace unt_nearest_points_test
