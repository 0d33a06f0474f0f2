// Point addresses of road links: point counts and numbers of ranges, the point-address and
// trail readers over a built extended stream, name-label groups and position records
// assembled bit by bit from the layouts (with the builder's Huffman tables).
#include <gtest/gtest.h>

#include <cstring>

#include "MDB_AddressData.h"
#include "MDB_Lines.h"
#include "MDB_PointAddresses.h"
#include "TLX_AddressData.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"
#include "UNT_AddressBits.h"

namespace unt_point_addresses_test {

using namespace tlx::mapbuild;
using unt_address_bits::NetWith;
using unt_address_bits::Pack;

TEST(UntPointAddresses, CountsAndNumbers) {
  struct Case_t {
    int32_t start, end;
    uint8_t parity;
    uint32_t count;
  } const cases[] = {{2, 10, 1, 5}, {10, 2, 2, 5}, {2, 10, 3, 9}, {2, 10, 0, 0}, {7, 7, 2, 1}, {2, 10, 5, 42}};
  for (Case_t const& c : cases) {
    uint32_t n = 42;
    mdb_get_point_addr_rng_cnt(c.start, c.end, c.parity, &n);
    EXPECT_EQ(c.count, n) << c.start << " " << c.end << " " << int(c.parity);
  }
  int32_t const down[] = {10, 8, 6, 4, 2};
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(down[k], mdb_point_addr_nmbr(10, 2, 1, k)) << k;
  EXPECT_EQ(7, mdb_point_addr_nmbr(3, 9, 3, 4));
}

class UntPointAddressFile : public ::testing::Test {
 protected:
  MDB_work_area_tag_type& Open(Bytes const& net, Bytes const& tables = {}) {
    EXPECT_EQ(MDB_OK, unt_address_bits::OpenWithNet(mFolder, net, {{0, false, 24, 1}}, tables));
    return mFolder.Area();
  }
  TileFolder_t mFolder;
};

TEST_F(UntPointAddressFile, PointAndTrailReaders) {
  adr::Stream_t s;
  s.extended = true;
  adr::Range_t points, trail, more;
  points.fmt[0] = 0x11;  // point addresses with second numbers
  points.first[0] = 1, points.last[0] = 5, points.first[1] = 2, points.last[1] = 6;
  points.itemEnd = true;
  trail = points;
  trail.fmt[1] = 0x31;  // format 17, class 1: a trail range
  trail.first[0] = 101, trail.last[0] = 101, trail.first[1] = 7, trail.last[1] = 7;
  trail.itemEnd = false;
  more = points;
  more.fmt[1] = 0;
  more.first[0] = 11, more.last[0] = 15, more.first[1] = 12, more.last[1] = 12;
  s.ranges = {points, trail, more};
  Bytes const bytes = adr::EncodeStream(s);
  MDB_work_area_tag_type& area = Open(NetWith(bytes));
  mdb_strm_state_type st;
  st.cur_par[0] = 2, st.cur_par[1] = 1;
  st.ofs = 100;
  st.left = static_cast<uint16_t>(bytes.size());
  mdb_strm_state_type tr = st;
  mdb_fbuf_type fb, tb;
  uint8_t buf[16], tbuf[16];
  ASSERT_EQ(MDB_OK, mdb_adr_open_rdr(&area, st.ofs, &fb, buf));
  ASSERT_EQ(MDB_OK, mdb_adr_open_rdr(&area, tr.ofs, &tb, tbuf));
  uint8_t ta = 9, tbf = 9, trng = 9;
  ASSERT_EQ(MDB_OK, mdb_get_next_point_addr(&area, &fb, &st, &ta, &tbf, &trng));
  EXPECT_EQ(0u, st.pnt_before);
  EXPECT_EQ(3u, st.pnt_a);
  EXPECT_EQ(3u, st.pnt_b);
  EXPECT_EQ(1, ta);
  EXPECT_EQ(0, tbf);
  EXPECT_EQ(0, trng);
  // The trail range is skipped: the running total counts the first range's points only.
  ASSERT_EQ(MDB_OK, mdb_get_next_point_addr(&area, &fb, &st, &ta, &tbf, &trng));
  EXPECT_EQ(6u, st.pnt_before);
  EXPECT_EQ(3u, st.pnt_a);
  EXPECT_EQ(1u, st.pnt_b);
  EXPECT_EQ(11, st.start[0]);
  EXPECT_EQ(0, trng);
  // The trail reader stops at the trail range: the second number of side A's point.
  ASSERT_EQ(MDB_OK, mdb_get_next_point_addr_trail(&area, &tb, &tr));
  EXPECT_TRUE(mdb_is_point_addr_trail(&tr));
  EXPECT_EQ(101, tr.start[0]);
  EXPECT_EQ(0x31, tr.fmt[1]);
  ASSERT_EQ(MDB_OK, mdb_get_next_point_addr_trail(&area, &tb, &tr));
  EXPECT_EQ(1, tr.eos);
}

TEST_F(UntPointAddressFile, LabelGroups) {
  // Label ids of 10 bits with 6-bit language codes: (1, 10), (2, 20), (3, 30, last); then a
  // group of one entry (0, 40, last).
  Bytes const bits = Pack({{0, 1}, {1, 6}, {10, 10}, {0, 1}, {2, 6}, {20, 10}, {1, 1}, {3, 6}, {30, 10},
                           {1, 1}, {0, 6}, {40, 10}},
                          false);
  MDB_work_area_tag_type& area = Open(NetWith(bits));
  mdb_addr_pnt_lbl_state_type st;
  st.start_ofs = 100, st.start_bit = 0, st.id_bits = 10, st.lang_bits = 6;
  st.end_ofs = 100 + static_cast<uint32_t>(bits.size());
  struct Case_t {
    uint8_t lang;
    int32_t lbl;
    uint8_t code;
  } const cases[] = {{2, 20, 2}, {5, 10, 1}, {0, 10, 1}, {3, 30, 3}};
  for (Case_t const& c : cases) {
    mdb_addr_pnt_lbl_strm_state_type rdr;
    ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(area.net_file, st.start_ofs, st.start_bit, &rdr.rdr));
    ASSERT_EQ(MDB_OK, mdb_get_point_addr_lbl(&st, c.lang, &rdr));
    EXPECT_EQ(c.lbl, rdr.lbl) << int(c.lang);
    EXPECT_EQ(c.code, rdr.lang) << int(c.lang);
  }
  mdb_addr_pnt_lbl_strm_state_type rdr;
  ASSERT_EQ(MDB_OK, mdb_fbitbuf_init(area.net_file, st.start_ofs, st.start_bit, &rdr.rdr));
  int32_t lbl = 0;
  uint8_t code = 9;
  ASSERT_EQ(MDB_OK, mdb_get_point_addr_lbl_ex(&st, 0, 1, 2, &rdr, &lbl, &code));
  EXPECT_EQ(40, lbl);
  EXPECT_EQ(0, code);
  // After the end of the stream a group has no label.
  ASSERT_EQ(MDB_OK, mdb_get_point_addr_lbl(&st, 0, &rdr));
  EXPECT_EQ(-1, rdr.lbl);
}

TEST_F(UntPointAddressFile, PositionRecords) {
  Huffman_t::Options_t o;
  Huffman_t const h = Huffman_t::FromLengths({{0, 1}, {5, 2}, {9, 2}}, o);
  Bytes tables = h.Record();
  Bytes const second = h.Record();
  tables.insert(tables.end(), second.begin(), second.end());
  auto code = [&](uint32_t sym) { return std::pair<uint32_t, uint32_t>{h.Code(sym), h.CodeLength(sym)}; };
  Bytes const bits = Pack({// Record 0: width code 3 (11 bits), delta 0x400; no offset parts.
                           {1, 1}, {3, 3}, {0x400, 11}, {0, 1}, {0, 1},
                           // Record 1: same width, delta 1; part 1 negative with bearing 64,
                           // across 5 and along 9; part 2 across 0 only.
                           {0, 1}, {1, 11}, {1, 1}, {1, 1}, {1, 1}, {64, 8}, code(5), {1, 1}, code(9),
                           {1, 1}, {0, 1}, {0, 1}, code(0), {0, 1}},
                          true);
  Bytes geo = EncodeVarSize(static_cast<uint32_t>(bits.size()));
  geo.insert(geo.end(), bits.begin(), bits.end());
  MDB_work_area_tag_type& area = Open(NetWith(geo), tables);
  area.net.v55 = 0u << 6 | 1u << 10;
  mdb_addr_pnt_geo_stream_state_type st;
  ASSERT_EQ(MDB_OK, mdb_init_point_address_geo_stream(&area, 100, &st, nullptr));
  EXPECT_EQ(8, st.shift);
  mdb_addr_pnt_geo_info_type g;
  ASSERT_EQ(MDB_OK, mdb_get_nxt_point_address_geo(&st, &g));
  EXPECT_EQ(-0x100000, g.dist);
  EXPECT_EQ(0, g.across1);
  EXPECT_EQ(0, g.angle1_set);
  ASSERT_EQ(MDB_OK, mdb_get_nxt_point_address_geo(&st, &g));
  EXPECT_EQ(0x400, g.dist);
  EXPECT_EQ(-5 * 256, g.across1);
  EXPECT_EQ(9 * 256, g.along1);
  EXPECT_EQ(1, g.angle1_set);
  EXPECT_EQ(1 << 29, g.angle1);  // 45 degrees
  EXPECT_EQ(0, g.across2);
  EXPECT_EQ(0, g.along2);
  EXPECT_EQ(0, st.end);
  // Past the stream: zeros and the end flag.
  ASSERT_EQ(MDB_OK, mdb_get_nxt_point_address_geo(&st, &g));
  EXPECT_EQ(1, st.end);
  EXPECT_EQ(0, g.across1);
  mdb_destroy_point_address_geo_stream(&st);
}

TEST(UntPointAddresses, PositionsAlongTheRoad) {
  // A road north from the equator, then east: 1000 semicircles each.
  MDB_uline_type line;
  line.ual.pnts = {{0, 0}, {1000, 0}, {1000, 1000}};
  mdb_addr_pnt_geo_info_type g;
  g.dist = 1 << 18;  // a quarter of the section of 2000: 500 north
  g.across1 = 100;   // to the left: west
  g.angle2_set = 1, g.angle2 = 1 << 29;  // then 200 along a bearing of 45 degrees
  g.along2 = 200;
  scposn_type road, adr;
  ASSERT_EQ(MDB_OK, mdb_convert_point_address_geo_pnt(nullptr, nullptr, &line, 257, 2000, &g, &road, &adr));
  EXPECT_NEAR(500, road.lat, 1);
  EXPECT_NEAR(-100, road.lon, 1);
  EXPECT_NEAR(500 + 141, adr.lat, 2);
  EXPECT_NEAR(-100 + 141, adr.lon, 2);
  // Half: the start of the second stretch, whose direction is east; three quarters: 500
  // east, across to its left is north.
  g = mdb_addr_pnt_geo_info_type{};
  g.dist = 1 << 19;
  g.across1 = 100;
  ASSERT_EQ(MDB_OK, mdb_convert_point_address_geo_pnt(nullptr, nullptr, &line, 257, 2000, &g, &road, &adr));
  EXPECT_NEAR(1100, road.lat, 1);
  EXPECT_NEAR(0, road.lon, 1);
  g = mdb_addr_pnt_geo_info_type{};
  g.dist = 3 << 18;
  g.across2 = 50;
  ASSERT_EQ(MDB_OK, mdb_convert_point_address_geo_pnt(nullptr, nullptr, &line, 257, 2000, &g, &road, &adr));
  EXPECT_NEAR(1000, road.lat, 1);
  EXPECT_NEAR(500, road.lon, 1);
  EXPECT_NEAR(1050, adr.lat, 1);
  EXPECT_NEAR(500, adr.lon, 1);
  // A negative distance lies beyond the section; so does its very end; a line of one point.
  g.dist = -0x100000;
  EXPECT_EQ(MDB_FAIL, mdb_convert_point_address_geo_pnt(nullptr, nullptr, &line, 257, 2000, &g, &road, &adr));
  g.dist = 1 << 20;
  EXPECT_EQ(MDB_FAIL, mdb_convert_point_address_geo_pnt(nullptr, nullptr, &line, 257, 2000, &g, &road, &adr));
  line.ual.pnts = {{0, 0}};
  g.dist = 0;
  EXPECT_EQ(MDB_FAIL, mdb_convert_point_address_geo_pnt(nullptr, nullptr, &line, 257, 2000, &g, &road, &adr));
}

}  // namespace unt_point_addresses_test
