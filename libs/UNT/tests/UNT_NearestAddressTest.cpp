// The address at a position on a road: the number estimate against worked values, and a
// built street of 40 links with hand-chosen ranges, cities and postal codes, asked at each
// link's midpoint as a nearest query and as a search result against the model's
// interpolation, with the road's local name as the street; name masks that move the numbers
// to another name; a link split into two address segments by an address node.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "MDB_NearestAddress.h"
#include "MDB_NetLinks.h"
#include "TLX_AddressData.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"
#include "UNT_AddressBits.h"

namespace unt_nearest_address_test {

using namespace tlx::mapbuild;

TEST(UntNearestAddress, Estimates) {
  struct Case_t {
    int32_t first, last;
    uint8_t parity;
    uint32_t len, ofs;
    int32_t want;
  } const cases[] = {
      {2, 20, 1, 100, 50, 12},   // 2 + 2 x round(9 x 0.5)
      {21, 1, 2, 100, 25, 17},   // counted from the far end: 1 + 2 x round(10 x 0.75)
      {2, 20, 0, 100, 50, 0},    // no parity
      {20, 2, 1, 0, 30, 2},      // a segment of length 0: the low end
      {10, 30, 3, 100, 0, 10},   // all numbers, at the start
      {10, 30, 3, 100, 100, 30}, // at the end
      {30, 10, 3, 100, 100, 10}, // descending, at the end
      {5, 5, 2, 100, 60, 5},
  };
  for (Case_t const& c : cases) {
    EXPECT_EQ(c.want, est_adr(c.first, c.last, c.parity, c.len, c.ofs))
        << c.first << ".." << c.last << " p" << int(c.parity) << " " << c.ofs << "/" << c.len;
  }
}

struct LinkModel_t {
  adr::Range_t range;
  int32_t zip = 0;
  int32_t city[2] = {};
  uint8_t mask = 0xF;  // the fixed name mask (the link's flags byte high nibble)
  uint32_t names[2] = {};  // label references of the link's two names
  uint8_t local = 0;       // the slot of the road's local name
};

// The number the model expects at the middle of a range with an even count of steps.
int32_t Middle(int32_t first, int32_t last, uint8_t parity) {
  int32_t const step = parity == 3 ? 1 : 2;
  int32_t const lo = std::min(first, last), hi = std::max(first, last);
  return lo + step * ((hi - lo) / step / 2);
}

class UntNearestAddressStreet : public ::testing::Test {
 protected:
  static constexpr int kLinks = 40;
  void SetUp() override {
    Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
    t.mapNumber = 0x2468;  // a map id: line searches skip a tile without one
    Subdivision_t sub;
    sub.lat = 0x100000, sub.lon = 0x200000;
    sub.halfWidth = sub.halfHeight = 0x1000;  // around the whole street, for the line searches
    net::Net_t model;
    model.adrFormat = 20;
    LabelSection_t labels(9);
    for (int i = 0; i < kLinks; ++i) {
      Feature_t f;
      f.type = 0x01, f.label = 0;
      f.points = {{i * 40 - 800, 3 * i}, {i * 40 - 770 + i % 4, 3 * i + 10 + i % 5}};
      sub.lines.push_back(f);
      LinkModel_t m;
      int32_t const base = 100 * i;
      int32_t const na = 2 * (i % 5 + 1), nb = 2 * (i % 3 + 1);
      m.range.parity[0] = 2;
      m.range.first[0] = base + 1, m.range.last[0] = base + 1 + 2 * na;
      if (i % 3 == 0) std::swap(m.range.first[0], m.range.last[0]);
      m.range.parity[1] = i % 4 == 1 ? 3 : 1;
      int32_t const step_b = m.range.parity[1] == 3 ? 1 : 2;
      m.range.first[1] = base + 2, m.range.last[1] = base + 2 + step_b * nb;
      if (i % 5 == 2) std::swap(m.range.first[1], m.range.last[1]);
      m.zip = i % 7 + 1;
      m.city[0] = i + 1, m.city[1] = i % 2 == 0 ? i + 1 : i + 2;
      if (i == kLinks - 1) m.mask = 2;  // the numbers belong to the second name
      // Link 5's first name is a road shield: its local name is the second name.
      m.names[0] = labels.Add(i == 5 ? std::string("\x02") + "5" : "ST " + std::to_string(i));
      m.names[1] = labels.Add("AVE " + std::to_string(i));
      m.local = i == 5 ? 1 : 0;
      mModel.push_back(m);

      adr::Stream_t s;
      s.ranges = {m.range};
      adr::PlainHeader_t p;
      p.segments = 1;
      p.cityCount = 60, p.zipCount = 10;
      p.wholeZip = m.zip;
      p.cities = std::vector<adr::SideValues_t>{{m.city[0], m.city[1]}};
      p.numbers = adr::EncodeStream(s);
      net::F1Link_t l;
      l.names = {{m.names[0], {}}, {m.names[1], {}}};
      l.nameInfo = static_cast<uint8_t>(m.mask << 4);
      l.hasAdr = true;
      l.levels = {{{1, static_cast<uint8_t>(i + 1)}}};  // line indexes count from 1
      l.tail = adr::EncodePlainHeader(p);
      model.f1.push_back(l);
    }
    // A link of three points whose middle one is an address node: two segments.
    Feature_t f;
    f.type = 0x01, f.label = 3u << 22;
    f.points = {{0, 200}, {40, 200}, {40, 260}};
    f.stream.extraBits = 1;
    f.stream.extra = {0, 1, 0};
    sub.lines.push_back(f);
    adr::Stream_t s;
    adr::Range_t r1, r2;
    r1.first[0] = 1, r1.last[0] = 9, r1.first[1] = 2, r1.last[1] = 10;
    r2.first[0] = 11, r2.last[0] = 19, r2.first[1] = 12, r2.last[1] = 20;
    s.ranges = {r1, r2};
    adr::PlainHeader_t p;
    p.segments = 2;
    p.numbers = adr::EncodeStream(s);
    net::F1Link_t l;
    l.names = {{labels.Add("LONG RD"), {}}};
    l.hasAdr = true;
    l.levels = {{{1, static_cast<uint8_t>(kLinks + 1)}}};
    l.tail = adr::EncodePlainHeader(p);
    model.f1.push_back(l);
    // A link without address data on the same line.
    net::F1Link_t plain;
    mPlainName = labels.Add("SHORT RD");
    plain.names = {{mPlainName, {}}};
    plain.levels = {{{1, 1}}};
    model.f1.push_back(plain);
    mNet = net::BuildNetFile(model);
    // The street's lines refer to their links.
    for (int i = 0; i < kLinks; ++i) sub.lines[i].label = 0x800000u | mNet.f1Offsets[i];
    t.subdivisions = {sub};
    t.labelData = labels.Data();
    Built_t built = Build(t);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, mNet.bytes);
    ASSERT_EQ(MDB_OK, mFolder.Open(built));
    mFolder.Area().lbl_recs[2].cnt = 60, mFolder.Area().lbl_recs[6].cnt = 10;
  }
  // The points of the link's line (the i-th link has line i + 1).
  std::vector<scposn_type> Line(uint32_t link) { return unt_address_bits::LinePoints(mFolder.Area(), link); }
  TileFolder_t mFolder;
  net::NetFile_t mNet;
  std::vector<LinkModel_t> mModel;
  uint32_t mPlainName = 0;
};

TEST_F(UntNearestAddressStreet, MidpointsMatchTheModel) {
  MDB_work_area_tag_type& area = mFolder.Area();
  for (int i = 0; i < kLinks; ++i) {
    SCOPED_TRACE(i);
    LinkModel_t const& m = mModel[i];
    std::vector<scposn_type> const pts = Line(static_cast<uint32_t>(i));
    ASSERT_EQ(2u, pts.size());
    scposn_type const mid{(pts[0].lat + pts[1].lat) / 2, (pts[0].lon + pts[1].lon) / 2};
    double const len = std::hypot(double(pts[1].lat) - pts[0].lat,
                                  (double(pts[1].lon) - pts[0].lon) * std::cos(mid.lat * M_PI / 2147483648.0));
    MDB_uline_type scratch;
    mdb_extract_adr_type req;
    req.lnk = mNet.f1Offsets[i];
    req.posn = mid;
    MDB_nrst_adrs_type a;
    ASSERT_EQ(MDB_OK, mdb_extract_adr(&area, &scratch, 257, 1, &req, &a));
    EXPECT_EQ(0, a.seg);
    EXPECT_NEAR(len, a.seg_len, 2 + len / 1000);
    EXPECT_NEAR(len / 2, a.ofs, 2 + len / 1000);
    EXPECT_EQ(mid.lat, a.posn.lat);
    EXPECT_EQ(pts[0].lat, a.seg_start.lat);
    EXPECT_EQ(pts[1].lon, a.seg_next.lon);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side);
      EXPECT_EQ(Middle(m.range.first[side], m.range.last[side], m.range.parity[side]), a.side[side].nmbr);
      EXPECT_EQ(static_cast<uint32_t>(m.city[side]), a.side[side].city);
      EXPECT_EQ(static_cast<uint32_t>(m.zip), a.side[side].zip);
      // The street is the road's local name; the last link's numbers carry its second name
      // only.
      uint8_t const slot = m.mask == 2 ? 1 : m.local;
      EXPECT_EQ(slot, a.side[side].slot);
      EXPECT_EQ(m.names[slot], a.side[side].street);
    }
    // The heading: the link's bearing minus a quarter turn.
    double const bearing = std::atan2((double(pts[1].lon) - pts[0].lon) * std::cos(mid.lat * M_PI / 2147483648.0),
                                      double(pts[1].lat) - pts[0].lat);
    double const want = bearing / M_PI * 2147483648.0 - 1073741824.0;
    EXPECT_NEAR(want, a.heading, 2e6);

    // The same place as a search result at half the segment's length, name slot 0.
    mdb_extract_adr_type res;
    res.lnk = mNet.f1Offsets[i];
    res.ofs = static_cast<int32_t>(a.seg_len / 2);
    MDB_nrst_adrs_type b;
    ASSERT_EQ(MDB_OK, mdb_extract_adr(&area, &scratch, 257, 0, &res, &b));
    EXPECT_NEAR(mid.lat, b.posn.lat, 300);
    EXPECT_NEAR(mid.lon, b.posn.lon, 300);
    for (int side = 0; side < 2; ++side) {
      // A result for the first name finds no numbers on a link whose numbers carry the
      // second name only.
      int32_t const want_nmbr = m.mask == 2 ? 0 : Middle(m.range.first[side], m.range.last[side], m.range.parity[side]);
      EXPECT_EQ(want_nmbr, b.side[side].nmbr) << side;
      EXPECT_EQ(m.names[0], b.side[side].street);
    }

    // At the start of the link: the low end of each side.
    MDB_nrst_adrs_type c;
    ASSERT_EQ(MDB_OK, MDB_extract_nrst_adr(&area, mNet.f1Offsets[i], &c));
    for (int side = 0; side < 2; ++side)
      EXPECT_EQ(std::min(m.range.first[side], m.range.last[side]), c.side[side].nmbr) << side;
  }
}

TEST_F(UntNearestAddressStreet, NearestLineCarriesItsAddress) {
  MDB_work_area_tag_type& area = mFolder.Area();
  for (int i : {3, 5, 7, 22}) {
    SCOPED_TRACE(i);
    LinkModel_t const& m = mModel[i];
    std::vector<scposn_type> const pts = Line(static_cast<uint32_t>(i));
    ASSERT_EQ(2u, pts.size());
    scposn_type const mid{(pts[0].lat + pts[1].lat) / 2, (pts[0].lon + pts[1].lon) / 2};
    area.srch_bbox = {mid.lat + 0x100000, mid.lon + 0x100000, mid.lat - 0x100000, mid.lon - 0x100000};
    MDB_uline_type line;
    MDB_nrst_linfo_type r[2];
    MDB_nrst_adrs_type a;
    a.side[0].nmbr = -5;
    ASSERT_EQ(MDB_OK, MDB_get_nrst_lines(&area, &mid, &line, 257, r, 2, &a));
    EXPECT_EQ(mNet.f1Offsets[i], r[0].lnk_ofs);
    EXPECT_EQ(r[0].line_id, line.ual.lctn) << "the first result's line read again";
    EXPECT_EQ(0, a.seg);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side);
      EXPECT_EQ(Middle(m.range.first[side], m.range.last[side], m.range.parity[side]), a.side[side].nmbr);
      EXPECT_EQ(static_cast<uint32_t>(m.city[side]), a.side[side].city);
      EXPECT_EQ(static_cast<uint32_t>(m.zip), a.side[side].zip);
      EXPECT_EQ(m.names[m.local], a.side[side].street);
    }
    // The same through the nearest-address step alone, from a copy of the result.
    MDB_nrst_linfo_type info = r[0];
    MDB_nrst_adrs_type b;
    ASSERT_EQ(MDB_OK, MDB_get_nrst_adr(&area, &line, 257, &info, &b));
    EXPECT_EQ(mNet.f1Offsets[i], info.lnk_ofs);
    EXPECT_EQ(0u, info.line_id) << "the line's place within its link";
    EXPECT_EQ(a.side[0].nmbr, b.side[0].nmbr);
    EXPECT_EQ(a.ofs, b.ofs);
  }
  // A result without a link: no address, the answer cleared.
  MDB_uline_type line;
  MDB_nrst_linfo_type info;
  info.posn = Line(0)[0];
  MDB_nrst_adrs_type c;
  c.side[1].nmbr = 9;
  EXPECT_EQ(MDB_NONE, MDB_get_nrst_adr(&area, &line, 257, &info, &c));
  EXPECT_EQ(0, c.side[1].nmbr);
  EXPECT_EQ(0xFFFFFFFFu, c.side[1].city);
}

TEST_F(UntNearestAddressStreet, AddressNodesSplitTheLink) {
  MDB_work_area_tag_type& area = mFolder.Area();
  std::vector<scposn_type> const pts = Line(kLinks);
  ASSERT_EQ(3u, pts.size());
  // Three quarters along the second stretch (from the node to the end).
  scposn_type const at{pts[1].lat + (pts[2].lat - pts[1].lat) * 3 / 4, pts[1].lon};
  MDB_uline_type scratch;
  mdb_extract_adr_type req;
  req.lnk = mNet.f1Offsets[kLinks];
  req.posn = at;
  req.seg_pnt = 1;
  MDB_nrst_adrs_type a;
  ASSERT_EQ(MDB_OK, mdb_extract_adr(&area, &scratch, 257, 1, &req, &a));
  EXPECT_EQ(1, a.seg);
  uint32_t const second = static_cast<uint32_t>(pts[2].lat - pts[1].lat);
  EXPECT_NEAR(second, a.seg_len, 2);
  EXPECT_NEAR(second * 3 / 4, a.ofs, 2);
  EXPECT_EQ(17, a.side[0].nmbr);  // 11 + 2 x round(4 x 0.75)
  EXPECT_EQ(18, a.side[1].nmbr);
  EXPECT_EQ(pts[1].lat, a.seg_start.lat);
  // A search result in the first segment.
  mdb_extract_adr_type res;
  res.lnk = mNet.f1Offsets[kLinks];
  res.seg = 0;
  res.ofs = 0;
  ASSERT_EQ(MDB_OK, mdb_extract_adr(&area, &scratch, 257, 0, &res, &a));
  EXPECT_EQ(1, a.side[0].nmbr);
  EXPECT_EQ(2, a.side[1].nmbr);
  EXPECT_EQ(pts[0].lat, a.posn.lat);
  EXPECT_EQ(pts[0].lon, a.posn.lon);
}

TEST_F(UntNearestAddressStreet, LinksWithoutAddressDataAndMissingLinks) {
  MDB_work_area_tag_type& area = mFolder.Area();
  std::vector<scposn_type> const pts = Line(0);
  MDB_uline_type scratch;
  mdb_extract_adr_type res;
  res.lnk = mNet.f1Offsets[kLinks + 1];
  res.ofs = 100;
  MDB_nrst_adrs_type a;
  ASSERT_EQ(MDB_OK, mdb_extract_adr(&area, &scratch, 257, 0, &res, &a));
  EXPECT_EQ(0, a.side[0].nmbr);
  EXPECT_EQ(0xFFFFFFFFu, a.side[0].city);
  EXPECT_EQ(mPlainName, a.side[0].street);
  EXPECT_NE(pts[0].lon, a.posn.lon);
  a.side[0].nmbr = 77;
  EXPECT_EQ(MDB_OK, MDB_extract_nrst_adr(&area, mNet.f1Offsets[kLinks + 1], &a));
  EXPECT_EQ(77, a.side[0].nmbr) << "left untouched";
  res.lnk = 0xFFFFFFFF;
  EXPECT_EQ(MDB_NONE, mdb_extract_adr(&area, &scratch, 257, 0, &res, &a));
  EXPECT_EQ(0, a.side[0].nmbr);
  EXPECT_EQ(0xFFFFFFFFu, a.side[0].street);
}

}  // namespace unt_nearest_address_test
