// Point addresses of road links: point counts and numbers of ranges, the point-address and
// trail readers over a built extended stream, name-label groups and position records
// assembled bit by bit from the layouts (with the builder's Huffman tables).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MDB_AddressData.h"
#include "MDB_Lines.h"
#include "MDB_NearestAddress.h"
#include "MDB_NetLinks.h"
#include "MDB_PointAddresses.h"
#include "TLX_AddressData.h"
#include "TLX_AddressStreets.h"
#include "TLX_LinkGeometry.h"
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

// A search result that is a point address, answered from the stored point: the third link
// of the sample road (three address segments, one line each) with the points 1, 3, 5 on
// side A of segment 0 and 101, 103 (side A) and 102, 104 (side B) of segment 1. Their
// records place them at fractions of their segment (distances summed from the segment's
// first point); the last one's road-side position stands 10 units (10 << 8 semicircles)
// left of the road.
TEST(UntPointAddresses, SearchResultAtTheStoredPoint) {
  std::vector<road::Node_t> nodes;
  std::vector<linkgeo::Link_t> links;
  linkgeo::SampleRoad(&nodes, &links);
  LabelSection_t labels(9);
  links[2].names = {{labels.Add("MAIN ST"), false}};
  adr::CompactHeader_t c;
  c.cityCount = 20, c.zipCount = 20;
  adr::Stream_t numbers;
  numbers.ranges = {adr::OddEven(1, 9, 2, 10), adr::OddEven(101, 109, 102, 110), adr::OddEven(201, 209, 202, 210)};
  c.numbers = adr::EncodeStream(numbers);
  adr::Stream_t pts;
  pts.extended = true;
  adr::Range_t r0, r1, r2;
  r0.parity[0] = 2, r0.first[0] = 1, r0.last[0] = 5, r0.fmt[0] = 0xB1, r0.parity[1] = 0;
  r1.parity[0] = 2, r1.first[0] = 101, r1.last[0] = 103, r1.fmt[0] = 0xB1;
  r1.parity[1] = 1, r1.first[1] = 102, r1.last[1] = 104, r1.fmt[1] = 0xB1;
  r2.parity[0] = 0, r2.parity[1] = 0;
  pts.ranges = {r0, r1, r2};
  Huffman_t const table = linkgeo::DeltaTable();
  std::pair<uint32_t, uint32_t> const across{table.Code(10), table.CodeLength(10)};
  // Widths of 19 bits: a delta is D << 2. Segment 0: 1/4 each; segment 1: 1/8 each, then 1/4.
  std::vector<std::pair<uint32_t, uint32_t>> bits = {{1, 1}, {7, 3}, {0x10000, 19}, {0, 1}, {0, 1}};
  for (int i = 0; i < 2; ++i) bits.insert(bits.end(), {{0, 1}, {0x10000, 19}, {0, 1}, {0, 1}});
  for (int i = 0; i < 3; ++i) bits.insert(bits.end(), {{0, 1}, {0x8000, 19}, {0, 1}, {0, 1}});
  bits.insert(bits.end(), {{0, 1}, {0x10000, 19}, {1, 1}, {0, 1}, {0, 1}, across, {0, 1}, {0, 1}});
  adr::PointBlock_t pb;
  pb.stream = adr::EncodeStream(pts);
  pb.geometry = Pack(bits, true);
  c.points = pb;
  links[2].address = adr::EncodeCompactHeader(c);
  linkgeo::RoadTile_t road = linkgeo::BuildRoadTile(nodes, links, 8, {{2, 0}});
  road.tile.labelData = labels.Data();
  Built_t built = Build(road.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, road.net);
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(built));
  MDB_work_area_tag_type& area = folder.Area();
  area.cur_lvl = area.min_lvl;
  area.net.v55 &= ~(0xFFu << 6);  // both point-address tables: the tile's delta table

  struct Case_t {
    int32_t index;
    uint16_t seg;
    int side;
    int32_t nmbr;
    uint32_t dist;  // of 2^20
    double across;
  } const cases[] = {{1, 0, 0, 3, 0x80000, 0}, {3, 1, 0, 101, 0x20000, 0}, {6, 1, 1, 104, 0xA0000, 2560}};
  for (Case_t const& k : cases) {
    SCOPED_TRACE(k.index);
    mdb_extract_adr_type req;
    req.lnk = road.netIds[2];
    req.pnt_ndx = k.index;
    req.ofs = k.index;  // as the map-product layer passes it
    req.seg = k.seg;
    MDB_uline_type line;
    MDB_nrst_adrs_type a;
    ASSERT_EQ(MDB_OK, mdb_extract_adr(&area, &line, 257, 0, &req, &a));
    EXPECT_EQ(k.seg, a.seg);
    MDB_nrst_adr_side_type const& side = a.side[k.side];
    EXPECT_EQ(k.nmbr, side.nmbr);
    EXPECT_EQ(0xB1, side.fmt);
    // The segment's line, walked by hand to the point's distance.
    std::vector<linkgeo::Point_t> const seg = linkgeo::ExpectedLine(links[2], nodes, k.seg);
    ASSERT_GE(seg.size(), 2u);
    auto cosine = [](double lat) { return std::cos(lat * M_PI / 2147483648.0); };
    double total = 0;
    for (size_t i = 0; i + 1 < seg.size(); ++i) {
      double const c0 = cosine((seg[i].lat + seg[i + 1].lat) / 2.0);
      total += std::hypot(double(seg[i + 1].lat) - seg[i].lat, (double(seg[i + 1].lon) - seg[i].lon) * c0);
    }
    EXPECT_NEAR(total, a.seg_len, 2 + total / 1000);
    double rest = a.seg_len * double(k.dist) / 1048576.0;
    bool placed = false;
    for (size_t i = 0; i + 1 < seg.size() && !placed; ++i) {
      double const c0 = cosine((seg[i].lat + seg[i + 1].lat) / 2.0);
      double const n = double(seg[i + 1].lat) - seg[i].lat, e = (double(seg[i + 1].lon) - seg[i].lon) * c0;
      double const len = std::hypot(n, e);
      if (rest >= len) {
        rest -= len;
        continue;
      }
      placed = true;
      double const lat = seg[i].lat + n * rest / len, lon = seg[i].lon + (e / c0) * rest / len;
      // Offset part 1 (across to the left of the direction) places the road-side position;
      // without part 2 the address position is the same.
      double const want_lat = lat + k.across * e / len, want_lon = lon - k.across * n / len / cosine(lat);
      EXPECT_NEAR(want_lat, side.road_posn.lat, 3);
      EXPECT_NEAR(want_lon, side.road_posn.lon, 3);
      EXPECT_EQ(side.road_posn.lat, side.adr_posn.lat);
      EXPECT_EQ(side.road_posn.lon, side.adr_posn.lon);
    }
    EXPECT_TRUE(placed);
  }
  // An index past the link's points has no point to answer with.
  mdb_extract_adr_type req;
  req.lnk = road.netIds[2];
  req.pnt_ndx = 7;
  MDB_uline_type line;
  MDB_nrst_adrs_type a;
  EXPECT_EQ(MDB_FAIL, mdb_extract_adr(&area, &line, 257, 0, &req, &a));

  // The nearest points of segment 1 to the address of 104: 103 on side A (the later of
  // 101 and 103), 104 itself on side B.
  req.pnt_ndx = 6;
  MDB_nrst_adrs_type by_index;
  ASSERT_EQ(MDB_OK, mdb_extract_adr(&area, &line, 257, 0, &req, &by_index));
  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = road.netIds[2];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &lnk, 0, nullptr, 0));
  mdb_uadr_hdr_type h;
  ASSERT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &lnk, &h, nullptr, nullptr));
  mdb_extract_adr_type near;
  near.lnk = road.netIds[2];
  near.posn = by_index.side[1].adr_posn;
  MDB_nrst_adrs_type n;
  n.seg = 1;
  ASSERT_EQ(MDB_OK, mdb_extract_point_addr(&area, &h, &line, 257, 1, &near, &n, nullptr));
  EXPECT_EQ(1, n.seg);
  EXPECT_EQ(by_index.seg_len, n.seg_len);
  EXPECT_EQ(103, n.side[0].nmbr);
  EXPECT_EQ(104, n.side[1].nmbr);
  EXPECT_EQ(0xB1, n.side[1].fmt);
  EXPECT_EQ(by_index.side[1].adr_posn.lat, n.side[1].adr_posn.lat);
  EXPECT_EQ(by_index.side[1].adr_posn.lon, n.side[1].adr_posn.lon);
  // No segment: no target.
  n.seg = 0xFFFF;
  EXPECT_EQ(MDB_FAIL, mdb_extract_point_addr(&area, &h, &line, 257, 1, &near, &n, nullptr));
}

}  // namespace unt_point_addresses_test
