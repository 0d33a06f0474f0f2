// Lane connections, lane markings and transport information of restriction records read
// from builder graphs, and the truck checks against transport information and modifiers.
#include <gtest/gtest.h>

#include <cstring>

#include "MDB_RestrictionData.h"
#include "MDB_RouteConfig.h"
#include "MDB_VehicleChecks.h"
#include "UNT_RestrictionGraph.h"

namespace unt_vehicle_restrictions_test {

namespace mb = tlx::mapbuild;
using unt_restriction_graph::RestrictionGraph_t;
using unt_restriction_graph::Row;
using unt_restriction_graph::Step;

// A fixture of its own gives these tests their own suite name; Open, Records and mWa come from the
// shared graph fixture.
class VehicleRestrictions_t : public RestrictionGraph_t {};

TEST_F(VehicleRestrictions_t, LaneConnectionsWithoutAndWithData) {
  mb::road::Graph_t g = Row(4);
  // A lane record (type 26) of 4 lanes of kind 1: lanes byte 0x0D, then the data.
  mb::road::Restriction_t plain = Step(0, 26);
  // 0x0D is 3 << 2 | 1: the kind sits in the low two bits and the lane count less one above them.
  // The connection data must follow this byte directly, so the payload is assigned first and the
  // data appended.
  plain.payload = {0x0D};
  mb::road::Bytes const cons1 = mb::road::EncodeLaneConnections(1, {{1, 2}, {2, 1}, {3, 4}, {4, 3}});
  plain.payload.insert(plain.payload.end(), cons1.begin(), cons1.end());
  // Kind 2 with data: two lanes, connections 2 -> 4 (stored 0x061) and 1 -> 1.
  mb::road::Restriction_t data = Step(0, 26);
  data.payload = {static_cast<uint8_t>(1u << 2 | 2)};
  mb::road::Bytes const cons = mb::road::EncodeLaneConnections(2, {{2, 4}, {1, 1}});
  data.payload.insert(data.payload.end(), cons.begin(), cons.end());
  // A lane restriction (type 12) of kind 1, three lanes, with a modifier before its data.
  mb::road::Restriction_t lane12 = Step(0, 12, 1);
  lane12.attr = 2;  // lane count - 1
  // The modifier pushes the lane data further from the record's start. The three connections
  // expected of r[2] come out right only if lane_ofst accounts for it.
  lane12.mods.push_back({});
  mb::road::Bytes const cons12 = mb::road::EncodeLaneConnections(1, {{1, 2}, {2, 3}, {4, 4}});
  lane12.payload = cons12;
  // Kind 3 has no connections; a one-way rule neither.
  mb::road::Restriction_t none = Step(0, 26);
  // 0x07 is 1 << 2 | 3, so the record names two lanes but has kind 3, and no connection data
  // follows.
  none.payload = {0x07};
  g.restrictions = {plain, data, lane12, none, Step(0, 3)};
  Open(g);
  std::vector<MDB_rte_restriction_type> const r = Records(0);
  ASSERT_EQ(r.size(), 5u);
  // 0x061 is 3 << 5 | 1: to-lane 4 and from-lane 2 are each stored less one. The two encoded bytes
  // are joined low byte first.
  EXPECT_EQ(mb::road::EncodeLaneConnections(2, {{2, 4}})[0] | mb::road::EncodeLaneConnections(2, {{2, 4}})[1] << 8, 0x061);

  MDB_rte_lane_con_type out[8];
  uint32_t cnt = 0;
  // Without lane data (no lane offset) lane j connects to lane j.
  MDB_rte_restriction_type bare = r[0];
  // If the offset were already 0, clearing it in the copy would change nothing and the default
  // case would not be told apart from the one with data.
  ASSERT_NE(bare.lane_ofst, 0u);
  bare.lane_ofst = 0;
  ASSERT_EQ(MDB_get_lane_cons_from_restriction(&mWa.nod, &bare, out, 8, &cnt), 0u);
  ASSERT_EQ(cnt, 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].from_lane, i + 1);
    EXPECT_EQ(out[i].to_lane, i + 1);
  }
  // With room for two: the first two and "more remain"; the reader goes on from there.
  ASSERT_EQ(MDB_get_lane_cons_from_restriction(&mWa.nod, &bare, out, 2, &cnt), 2u);
  EXPECT_EQ(cnt, 2u);
  EXPECT_EQ(out[1].from_lane, 2);
  MDB_rte_lane_con_reader_type reader;
  // The reader keeps its position between calls. With four connections and room for three, the
  // first call returns 2 and leaves lane 4; the second returns 0 with a count of 1, so a last,
  // partly filled batch is success and the caller must go by cnt, not by the capacity.
  ASSERT_EQ(mdb_init_lane_con_read(&mWa.nod, &bare, &reader), 0u);
  ASSERT_EQ(mdb_get_lane_cons(&reader, out, 3, &cnt), 2u);
  ASSERT_EQ(mdb_get_lane_cons(&reader, out, 3, &cnt), 0u);
  EXPECT_EQ(cnt, 1u);
  EXPECT_EQ(out[0].from_lane, 4);
  // The data of kind 1: two bits a lane.
  ASSERT_EQ(MDB_get_lane_cons_from_restriction(&mWa.nod, &r[0], out, 8, &cnt), 0u);
  ASSERT_EQ(cnt, 4u);
  // These are the to-lanes of cons1 in order of from-lane. They differ from the identity mapping
  // above in every lane, so a reader that fell back to the default would fail here.
  uint8_t const to[4] = {2, 1, 4, 3};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].from_lane, i + 1);
    EXPECT_EQ(out[i].to_lane, to[i]);
  }

  // Connections come back in stored order, 2 -> 4 before 1 -> 1; nothing sorts them by lane. The
  // lane count of two in the payload byte also gives the number of connections to read.
  ASSERT_NE(r[1].lane_ofst, 0u);
  ASSERT_EQ(MDB_get_lane_cons_from_restriction(&mWa.nod, &r[1], out, 8, &cnt), 0u);
  ASSERT_EQ(cnt, 2u);
  EXPECT_EQ(out[0].from_lane, 2);
  EXPECT_EQ(out[0].to_lane, 4);
  EXPECT_EQ(out[1].from_lane, 1);
  EXPECT_EQ(out[1].to_lane, 1);

  ASSERT_EQ(MDB_get_lane_cons_from_restriction(&mWa.nod, &r[2], out, 8, &cnt), 0u);
  ASSERT_EQ(cnt, 3u);
  EXPECT_EQ(out[0].to_lane, 2);
  EXPECT_EQ(out[1].from_lane, 2);
  EXPECT_EQ(out[1].to_lane, 3);
  // The third connection starts at lane 4 although attr gives three lanes, so the from-lane is
  // taken from the data and not from the index.
  EXPECT_EQ(out[2].from_lane, 4);

  // Result 3 means the record has no connections to give, for kind 3 as well as for another record
  // type. cnt still held 3 from r[2], so the 0 at the end shows that it is cleared on this path.
  EXPECT_EQ(MDB_get_lane_cons_from_restriction(&mWa.nod, &r[3], out, 8, &cnt), 3u);
  EXPECT_EQ(MDB_get_lane_cons_from_restriction(&mWa.nod, &r[4], out, 8, &cnt), 3u);
  EXPECT_EQ(cnt, 0u);
}

TEST_F(VehicleRestrictions_t, LaneMarkingsInTravelOrder) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    mb::road::Graph_t g = Row(3);
    g.trailingFlags = true;  // the marking byte follows the trailing flags
    // With 0x100 set in the node flags the same stored bytes must come out backwards, "ABC" as
    // "CBA".
    if (reverse) g.nodFlags = 0x100;
    mb::road::Restriction_t m = Step(0, 29);
    // The first byte gives the number of markings, here 3, and one byte for each lane follows.
    m.payload = {0x03, 'A', 'B', 'C'};
    g.restrictions = {m};
    Open(g);
    std::vector<MDB_rte_restriction_type> const r = Records(0);
    ASSERT_EQ(r.size(), 1u);
    uint8_t out[3] = {};
    ASSERT_EQ(MDB_get_lane_markings_from_restriction(&mWa.nod, &r[0], out, 3), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), reverse ? "CBA" : "ABC");
    // Room for two of three markings gives 2.
    EXPECT_EQ(MDB_get_lane_markings_from_restriction(&mWa.nod, &r[0], out, 2), 2u);
    MDB_rte_restriction_type none = r[0];
    // Absence is marked by 0xFFFFFFFF here, unlike lane_ofst and trans_info_ofst, where 0 means
    // that there is no data.
    none.t29_ofst = 0xFFFFFFFF;
    EXPECT_EQ(MDB_get_lane_markings_from_restriction(&mWa.nod, &none, out, 3), 1u);
    none = r[0];
    // 0x40 has none of the low bits that held the count of 3. The result is 1 even with no room in
    // the output, so the absence of markings is found before the room is checked.
    none.t29_byte = 0x40;
    EXPECT_EQ(MDB_get_lane_markings_from_restriction(&mWa.nod, &none, out, 0), 1u);
  }
}

// A transport restriction from node 0 with its information.
mb::road::Restriction_t Transport(mb::road::TransportInfo_t const& t) {
  mb::road::Restriction_t r = Step(0, 17);
  // The builder's attribute holds the type in its low bits and 0x10 for "has a value". The record
  // form built in Limit has both four bits higher: type << 4 and 0x100.
  r.attr = static_cast<uint16_t>(t.transType | (t.hasValue ? 0x10 : 0));
  r.payload = mb::road::EncodeTransportInfo(t);
  return r;
}

TEST_F(VehicleRestrictions_t, TransportInformation) {
  mb::road::Graph_t g = Row(3);
  mb::road::TransportInfo_t height{0, 0, 0x10000000, 0x08004000, true, true, 400};
  mb::road::TransportInfo_t hazard{5, 16, 0x10000100, 0x08000100, true, false, 8};  // value bits 0111
  mb::road::TransportInfo_t speed{9, 0, 0, 0, true, false, 40};
  // Without a value the metric flag is not kept: it is set here, yet the expected row has metric 0
  // and value 0. The latitude near the top of the signed range and the negative longitude check
  // that the sign and the high bits survive packing.
  mb::road::TransportInfo_t bare{1, 3, 0x7FFFFF00, -0x100, false, true, 0};
  mb::road::Restriction_t timed = Transport(height);
  // The modifier comes before the transport information, so this record must still give the same
  // result as the first one.
  timed.mods.push_back({});
  g.restrictions = {Transport(height), Transport(hazard), Transport(speed), Transport(bare), timed, Step(0, 3)};
  Open(g);
  std::vector<MDB_rte_restriction_type> const r = Records(0);
  ASSERT_EQ(r.size(), 6u);
  struct Case_t {
    uint8_t type, subtype, metric;
    uint32_t value;
    int32_t lat, lon;
  } const cases[] = {{0, 0, 1, 400, 0x10000000, 0x08004000},
                     {5, 16, 0, 8, 0x10000100, 0x08000100},
                     {9, 0, 0, 40, 0, 0},
                     {1, 3, 0, 0, 0x7FFFFF00, -0x100},
                     {0, 0, 1, 400, 0x10000000, 0x08004000}};
  // The sixth record is left out: it is a one-way rule without transport information and is
  // refused after the loop.
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    MDB_rte_transport_type t;
    uint32_t end = 0;
    ASSERT_EQ(mdb_rte_get_transport_info_with_end_location(mWa.nod.file, &r[i], &t, &end), 0u);
    EXPECT_EQ(t.trans_type, cases[i].type);
    EXPECT_EQ(t.trans_subtype, cases[i].subtype);
    EXPECT_EQ(t.trans_metric, cases[i].metric);
    EXPECT_EQ(t.trans_value, cases[i].value);
    EXPECT_EQ(t.trans_end.lat, cases[i].lat);
    EXPECT_EQ(t.trans_end.lon, cases[i].lon);
    // The data end where the record's payload ends.
    uint32_t const bytes = static_cast<uint32_t>(g.restrictions[i].payload.size());
    EXPECT_EQ(end, r[i].trans_info_ofst + bytes);
  }
  MDB_rte_transport_type t;
  EXPECT_EQ(MDB_rte_get_transport_info(mWa.nod.file, &r[5], &t), 3u);
  MDB_rte_restriction_type missing = r[0];
  // An offset of 0 means no information and gives the same result, 3, as a record of another type.
  missing.trans_info_ofst = 0;
  EXPECT_EQ(MDB_rte_get_transport_info(mWa.nod.file, &missing, &t), 3u);
}

TEST(VehicleChecks, TransportValueAccessors) {
  MDB_rte_transport_type t;
  struct Case_t {
    uint8_t type, subtype, kind;
  } const kinds[] = {{0, 0, 2}, {3, 0, 2}, {4, 0, 2}, {1, 0, 1}, {2, 0, 1}, {6, 0, 1}, {7, 0, 1}, {8, 0, 1},
                     {5, 16, 3}, {5, 8, 1}, {9, 0, 4}, {10, 17, 5}, {10, 18, 5}, {10, 3, 0}, {11, 0, 0}};
  // For types 5 and 10 the type alone is not enough: 5/8 is a weight but 5/16 a hazard code, and
  // 10/3 has no value kind while 10/17 and 10/18 are percentages.
  for (Case_t const& c : kinds) {
    t.trans_type = c.type;
    t.trans_subtype = c.subtype;
    EXPECT_EQ(MDB_get_transport_value_type(&t), c.kind) << int{c.type} << "/" << int{c.subtype};
  }
  // The high bits 0xC000 are not part of the number and must be masked off: 125 tenths give 12.5.
  t.trans_value = 0xC000 | 125;
  t.trans_metric = 1;
  EXPECT_FLOAT_EQ(MDB_get_transport_value_as_weight(&t), 12.5f);
  // 9 is no unit that the accessors are expected to give, so the checks on unit prove that it was
  // written.
  uint8_t unit = 9;
  t.trans_value = 0x8000 | 396;
  EXPECT_FLOAT_EQ(MDB_get_transport_value_as_length(&t, &unit), 3.96f);
  EXPECT_EQ(unit, 1);
  // One raw value read three ways: speed keeps the low seven bits, 0x75; the hazard code keeps
  // eight, 0xF5; percent takes those eight as signed, 245 - 256 = -11.
  t.trans_value = 0x1F5;
  t.trans_metric = 0;
  EXPECT_EQ(MDB_get_transport_value_as_speed(&t, &unit), 0x75);
  EXPECT_EQ(unit, 0);
  EXPECT_EQ(MDB_get_transport_value_as_packed_hazard(&t), 0xF5);
  EXPECT_EQ(MDB_get_transport_value_as_percent(&t), -11);
}

MDB_rte_cfg_type Truck() {
  MDB_rte_cfg_type cfg;
  // This must come before the assignments, since it sets up the whole configuration. Trailers,
  // hazmat and the tunnel fields keep their initial values, and the tests below count on a truck
  // without trailers or hazardous load.
  MDB_init_route_config(&cfg);
  cfg.is_truck = 1;
  cfg.vehicle_kind = 6;
  cfg.height_cm = 400;
  // The two weight fields add up in units of 10 kg: 120 x 10 + 0 = 1200, the figure the modifier
  // cases compare with.
  cfg.weight_100kg = 120;
  cfg.weight_10kg = 0;
  cfg.axle_weight_100kg = 80;
  cfg.length_cm = 1600;
  cfg.width_cm = 250;
  cfg.local_access_dist = 1000;
  return cfg;
}

TEST(VehicleChecks, TunnelLevels) {
  MDB_rte_cfg_type cfg = Truck();
  // The second subcategory decides for categories 2 and 6, the first for 3, 4, 7, 8 and 10.
  // Category 0 and the out-of-range 12 give level 0, meaning no tunnel restriction.
  struct Case_t {
    uint8_t cat, s1, s2, level;
  } const cases[] = {{0, 0, 0, 0},   {1, 0, 0, 12},  {2, 0, 1, 12},  {2, 0, 0, 13},  {3, 1, 0, 12}, {3, 0, 0, 14},
                     {4, 1, 0, 12},  {4, 2, 0, 15},  {5, 0, 0, 13},  {6, 0, 1, 13},  {6, 0, 0, 14}, {7, 1, 0, 13},
                     {7, 0, 0, 14},  {8, 1, 0, 13},  {8, 0, 0, 15},  {9, 0, 0, 14},  {10, 2, 0, 14}, {10, 1, 0, 14},
                     {10, 0, 0, 15}, {11, 0, 0, 15}, {12, 0, 0, 0}};
  for (Case_t const& c : cases) {
    cfg.tunnel_cat = c.cat;
    cfg.tunnel_sub1 = c.s1;
    cfg.tunnel_sub2 = c.s2;
    EXPECT_EQ(MDB_get_transport_tunnel_category_restriction_level(&cfg), c.level) << int{c.cat} << int{c.s1} << int{c.s2};
  }
}

TEST(VehicleChecks, TransportModifierCosts) {
  MDB_rte_cfg_type const truck = Truck();
  // The highest cost stands for "may not pass"; 0 means that the modifier costs nothing.
  constexpr uint32_t X = 0xFFFFFFFF;
  // Kind 5 is refused whatever its value, so a kind without a comparison blocks the truck. For
  // kind 2 the truck's trailer count of 0 must itself be below the limit, so a limit of 0 blocks
  // even a truck without trailers.
  struct Case_t {
    uint8_t kind;
    uint32_t value;
    bool imperial;
    uint32_t cost;
  } const cases[] = {
      {0, 401, false, 0}, {0, 400, false, X},  // passes only below the limit
      {0, 1316, true, 0}, {0, 1315, true, X},  // 1316 x 0.3048 = 401.1 -> 401; 1315 -> 400.8 -> 400
      {1, 121, false, 0}, {1, 120, false, X},  // weight 1200 against 1210 / 1200
      {1, 133, true, 0}, {1, 132, true, X},    // 1330 x 0.9072 = 1206; 1320 x 0.9072 = 1197
      {2, 1, false, 0}, {2, 0, false, X},      // no trailers
      {4, 1601, false, 0}, {4, 1600, false, X},
      {5, 9999, false, X},
  };
  for (Case_t const& c : cases) {
    mdb_rte_trans_mod_type_tag m;
    m.mod_kind = c.kind;
    m.mod_value = c.value;
    m.mod_flags = c.imperial ? 8 : 0;
    // 7 is neither outcome, so a call that left cost untouched would fail in both directions.
    uint32_t cost = 7;
    get_trans_mod_cost(&m, &truck, &cost);
    EXPECT_EQ(cost, c.cost) << int{c.kind} << " " << c.value;
  }
  // A vehicle value of 0 never passes.
  MDB_rte_cfg_type zero = truck;
  // By comparison alone 0 would be below 5000 and pass; an unset height has to be caught before
  // that.
  zero.height_cm = 0;
  mdb_rte_trans_mod_type_tag m;
  m.mod_kind = 0;
  m.mod_value = 5000;
  uint32_t cost = 0;
  get_trans_mod_cost(&m, &zero, &cost);
  EXPECT_EQ(cost, X);
  // Hazardous goods: value 1 restricts any load, another value only its class or "any".
  struct Hazard_t {
    // A hazmat of 1 is the "any" class and meets a value of 4 as well. ignore_hazmat lifts the
    // restriction even where the class would match.
    uint32_t value;
    uint8_t hazmat, ignore;
    uint32_t cost;
  } const hazards[] = {{1, 0, 0, 0}, {1, 3, 0, X}, {3, 3, 0, X}, {4, 3, 0, 0}, {4, 1, 0, X}, {1, 3, 1, 0}, {4, 1, 1, 0}};
  for (Hazard_t const& h : hazards) {
    MDB_rte_cfg_type cfg = truck;
    cfg.hazmat = h.hazmat;
    cfg.ignore_hazmat = h.ignore;
    m.mod_kind = 3;
    m.mod_value = h.value;
    get_trans_mod_cost(&m, &cfg, &cost);
    EXPECT_EQ(cost, h.cost) << h.value << " " << int{h.hazmat} << " " << int{h.ignore};
  }
}

// A type-17 record as the reader gives it, with its transport information.
struct Restr_t {
  MDB_rte_restriction_type r;
  MDB_rte_transport_type t;
};
Restr_t Limit(uint8_t type, uint8_t subtype, uint32_t value, bool metric = true, bool given = true) {
  Restr_t x;
  x.r.restr_type = 17;
  // This must match the reader's layout: type 5 with a value gives 0x150. The checks take "value
  // given" from this bit, so a record may carry a number that does not count.
  x.r.restr_attr = static_cast<uint16_t>(type << 4 | (given ? 0x100 : 0));
  x.t.trans_type = type;
  x.t.trans_subtype = subtype;
  x.t.trans_value = value;
  x.t.trans_metric = metric ? 1 : 0;
  x.t.trans_end = {0x10000000, 0x08000000};
  return x;
}

TEST(VehicleChecks, TransportRestrictionTest) {
  MDB_rte_cfg_type const truck = Truck();
  scposn_type const far{0x10000000, 0x09000000};
  // A limit equal to the vehicle's value is kept here, 400 within 400, whereas get_trans_mod_cost
  // refuses equality. A missing value also differs by type: a height record is then ignored, but a
  // weight record of type 6 applies.
  struct Case_t {
    char const* what;
    Restr_t x;
    uint8_t ignored;
  } const cases[] = {
      {"height 400 within 400", Limit(0, 0, 400), 1},
      {"height 399", Limit(0, 0, 399), 0},
      {"13 ft is 396 cm", Limit(0, 0, 1300, false), 0},
      {"14 ft is 426 cm", Limit(0, 0, 1400, false), 1},
      {"no limit value: height never concerns", Limit(0, 0, 100, true, false), 1},
      {"gross weight 120 x 100 kg", Limit(1, 0, 120), 1},
      {"gross weight 119", Limit(1, 0, 119), 0},
      {"imperial gross weight 132 -> 1197", Limit(1, 0, 132, false), 0},
      {"axle 80", Limit(2, 0, 80), 1},
      {"axle 79", Limit(2, 0, 79), 0},
      {"length", Limit(3, 0, 1599), 0},
      {"width", Limit(4, 0, 250), 1},
      {"weight limit without value applies", Limit(6, 0, 0, true, false), 0},
      {"weight limit with value", Limit(7, 0, 120), 1},
      {"trailer-only weight limit, no trailers", Limit(8, 8, 1, true, false), 1},
      {"type 5 subtype 8 without trailers", Limit(5, 8, 1), 1},
      {"hazardous goods, none loaded", Limit(5, 9, 0), 1},
      {"speed is not compared", Limit(9, 0, 30), 0},
      {"percent is not compared", Limit(10, 17, 5), 0},
  };
  for (Case_t const& c : cases) {
    EXPECT_EQ(rte_transport_restriction_ignored(&truck, &c.x.r, &c.x.t, &far), c.ignored) << c.what;
  }
  // With trailers, the trailer-only limits apply.
  MDB_rte_cfg_type trailer = truck;
  // The same two kinds of record were ignored in the table for want of trailers. The second also
  // needs its limit exceeded: 120 against 100.
  trailer.trailers = 1;
  Restr_t const trailerOnly = Limit(8, 8, 1, true, false), sub8 = Limit(5, 8, 100);
  EXPECT_EQ(rte_transport_restriction_ignored(&trailer, &trailerOnly.r, &trailerOnly.t, &far), 0);
  EXPECT_EQ(rte_transport_restriction_ignored(&trailer, &sub8.r, &sub8.t, &far), 0);
  // Non-trucks ignore every transport restriction; so does a truck without the information.
  MDB_rte_cfg_type car = truck;
  car.is_truck = 0;
  Restr_t const low = Limit(0, 0, 100);
  EXPECT_EQ(rte_transport_restriction_ignored(&car, &low.r, &low.t, &far), 1);
  EXPECT_EQ(rte_transport_restriction_ignored(&truck, &low.r, nullptr, &far), 1);
  // Tunnel category 13 by hazard code: a level-14 vehicle is ignored, level 12 applies, and
  // a vehicle without tunnel category ignores it.
  Restr_t const tunnel = Limit(5, 16, 13);
  MDB_rte_cfg_type cfg = truck;
  // By the table in TunnelLevels, category 10 with subcategory 2 is level 14, and category 1 is
  // level 12.
  cfg.tunnel_cat = 10;
  cfg.tunnel_sub1 = 2;
  EXPECT_EQ(rte_transport_restriction_ignored(&cfg, &tunnel.r, &tunnel.t, &far), 1);
  cfg.tunnel_cat = 1;
  EXPECT_EQ(rte_transport_restriction_ignored(&cfg, &tunnel.r, &tunnel.t, &far), 0);
  cfg.tunnel_cat = 0;
  EXPECT_EQ(rte_transport_restriction_ignored(&cfg, &tunnel.r, &tunnel.t, &far), 1);
  // A hazard class code applies only to its class.
  Restr_t const cls = Limit(5, 16, 3);
  cfg = truck;
  cfg.hazmat = 3;
  EXPECT_EQ(rte_transport_restriction_ignored(&cfg, &cls.r, &cls.t, &far), 0);
  cfg.hazmat = 4;
  EXPECT_EQ(rte_transport_restriction_ignored(&cfg, &cls.r, &cls.t, &far), 1);
  // Subtype 10: the hazardous-goods class decides.
  Restr_t const sub10 = Limit(6, 10, 0, true, false);
  // Class 1 does not count as "any" here, unlike in the modifier costs: classes 2, 4 and 5 are
  // restricted, and no load or another class is ignored.
  for (uint8_t h : {0, 1, 2, 3, 4, 5, 6}) {
    cfg.hazmat = h;
    EXPECT_EQ(rte_transport_restriction_ignored(&cfg, &sub10.r, &sub10.t, &far), (h == 2 || h == 4 || h == 5) ? 0 : 1)
        << int{h};
  }
  // Destination traffic near the end of the stretch: a timed over-limit record and a hazard
  // record are ignored there, an untimed over-limit record still applies.
  scposn_type const near{0x10000000, 0x08000100};
  Restr_t local = Limit(0, 0, 300);
  local.r.access = 0x100;
  EXPECT_EQ(rte_transport_restriction_ignored(&truck, &local.r, &local.t, &near), 0);
  // A non-zero offset marks the record as timed. With access 0x100 already set, this is the one
  // change that turns the result near the end from 0 to 1.
  local.r.dtm_ofst = 1234;
  EXPECT_EQ(rte_transport_restriction_ignored(&truck, &local.r, &local.t, &near), 1);
  EXPECT_EQ(rte_transport_restriction_ignored(&truck, &local.r, &local.t, &far), 0);
  // No dtm_ofst is set: for a hazard record, destination access near the end is enough without a
  // time.
  Restr_t hz = Limit(5, 9, 0);
  hz.r.access = 0x100;
  cfg = truck;
  cfg.hazmat = 2;
  EXPECT_EQ(rte_transport_restriction_ignored(&cfg, &hz.r, &hz.t, &far), 0);
  EXPECT_EQ(rte_transport_restriction_ignored(&cfg, &hz.r, &hz.t, &near), 1);
}

TEST(VehicleChecks, HazardousGoodsSwitch) {
  MDB_rte_cfg_type cfg = Truck();
  cfg.ignore_hazmat = 1;
  MDB_rte_restriction_type r;
  r.restr_type = 21;
  // These usage codes stay in force although hazardous goods are switched off; 21 below is
  // ignored.
  for (uint8_t u : {20, 27, 28, 29, 33, 42}) {
    r.usage_code = u;
    EXPECT_EQ(rte_hazmat_ignores_restriction(&cfg, &r, nullptr), 0) << int{u};
  }
  r.usage_code = 21;
  EXPECT_EQ(rte_hazmat_ignores_restriction(&cfg, &r, nullptr), 1);
  r.restr_type = 17;
  // 0x190 is 9 << 4 | 0x100, transport type 9 with a value. The information pointer is null, so
  // the type has to come from the attribute.
  r.restr_attr = 0x190;
  EXPECT_EQ(rte_hazmat_ignores_restriction(&cfg, &r, nullptr), 1);
  MDB_rte_transport_type t;
  r.restr_type = 10;
  r.restr_attr = 0;
  // For type 10 the tested subtypes 17, 21 and 23 stay in force and the others are ignored. Type 5
  // below works the other way round: 9, 10, 11 and 16 are ignored, 8 and 12 stay.
  for (uint8_t sub : {16, 17, 21, 22, 23, 24}) {
    t.trans_subtype = sub;
    EXPECT_EQ(rte_hazmat_ignores_restriction(&cfg, &r, &t), (sub >= 17 && sub <= 23 && sub != 22) ? 0 : 1) << int{sub};
  }
  r.restr_type = 5;
  for (uint8_t sub : {8, 9, 10, 11, 12, 16}) {
    t.trans_subtype = sub;
    EXPECT_EQ(rte_hazmat_ignores_restriction(&cfg, &r, &t), (sub >= 9 && sub <= 11) || sub == 16 ? 1 : 0) << int{sub};
  }
  // Type 5 with subtype 9 was ignored in the loop above; with the switch off the same record must
  // stay in force.
  cfg.ignore_hazmat = 0;
  t.trans_subtype = 9;
  EXPECT_EQ(rte_hazmat_ignores_restriction(&cfg, &r, &t), 0);
}

}  // namespace unt_vehicle_restrictions_test
