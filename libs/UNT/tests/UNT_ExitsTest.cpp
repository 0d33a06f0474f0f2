// Highway exits, exit services and entry points: records assembled by hand in the label
// sub-file's tables read field by field, and the exit writer's records and entry-point groups
// read back against their model.
#include <gtest/gtest.h>

#include "MDB_Exits.h"
#include "MDB_PointInfo.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadExits.h"

namespace unt_exits_test {

using namespace tlx::mapbuild;
using Bytes = std::vector<uint8_t>;

// The label tables of the exit readers: highways (8), exit services (9), highway data (10,
// whose count is the number of exit entries), and entry-point bytes in table 26.
struct Tables_t {
  Bytes highways;
  Bytes services;
  uint16_t serviceSize = 5;
  uint32_t serviceFlags = 0;
  uint32_t exitTotal = 0;
  Bytes entries;
};

class UntExits : public ::testing::Test {
 protected:
  MDB_work_area_tag_type& Open(Tables_t const& t, uint32_t extOffsetFlags = 0) {
    Tile_t tile = FullTile("EXITS", {{0, false, 24, 1}});
    tile.lblTables[8] = {0, 6, 0, t.highways};
    tile.lblTables[9] = {0, t.serviceSize, t.serviceFlags, t.services};
    tile.lblTables[10] = {t.exitTotal * 2, 2, 0, {}};
    if (!t.entries.empty()) tile.lblTables[26] = {0, 1, 0, t.entries};
    EXPECT_EQ(MDB_OK, mFolder.Open(Build(tile)));
    mFolder.Area().ext_ofs_flags = extOffsetFlags;
    return mFolder.Area();
  }
  TileFolder_t mFolder;
};

TEST_F(UntExits, GoldenServicesAndHighways) {
  Tables_t t;
  // Exit 1: one service (reference 0x12345, facility 3, service kind 5); exit 2: two, the
  // first with every bit of its fields set.
  t.services = {0x45, 0x23, 0x81, 0xA3, 0xFF, 0xFF, 0x3F, 0xFF, 0x10, 0x00, 0x80, 0x00};
  t.serviceSize = 4, t.serviceFlags = 2;
  // Roads with first exits 1, 3 and 4 of 6 exit entries.
  t.highways = {0x10, 0, 0, 1, 0, 0, 0x20, 0, 0, 3, 0, 0, 0x30, 0, 0, 4, 0, 0};
  t.exitTotal = 6;
  MDB_work_area_tag_type& area = Open(t);

  MDB_ex_srvc_type s;
  s.ndx = 1;
  ASSERT_EQ(MDB_OK, MDB_get_exit_srvc(&area, &s));
  EXPECT_EQ(0x12345u, s.ref_ofs);
  EXPECT_EQ(3, s.fac_kind);
  EXPECT_EQ(5, s.svc_kind);
  EXPECT_EQ(0, s.extra);
  s.ndx = 2;
  ASSERT_EQ(MDB_OK, MDB_get_exit_srvc(&area, &s));
  EXPECT_EQ(0x3FFFFFu, s.ref_ofs);
  EXPECT_EQ(31, s.fac_kind);
  EXPECT_EQ(7, s.svc_kind);
  for (uint32_t bad : {0u, 4u}) {
    s.ndx = bad;
    EXPECT_EQ(MDB_NONE, MDB_get_exit_srvc(&area, &s));
    EXPECT_EQ(0xFFFFFFFFu, s.ref_ofs);
  }
  struct Count_t {
    uint32_t first;
    unsigned status;
    uint16_t count;
  };
  for (Count_t const c : {Count_t{1, MDB_OK, 1}, Count_t{2, MDB_OK, 2}, Count_t{3, MDB_OK, 1},
                          Count_t{4, MDB_NONE, 0}, Count_t{0, MDB_NONE, 0}}) {
    uint16_t n = 99;
    EXPECT_EQ(c.status, MDB_get_n_exit_srvcs(&area, c.first, &n)) << c.first;
    EXPECT_EQ(c.count, n) << c.first;
  }

  struct Road_t {
    int32_t ndx;
    unsigned status;
    uint32_t label, first;
    int16_t exits;
  };
  for (Road_t const r : {Road_t{1, MDB_OK, 0x10, 1, 2}, Road_t{2, MDB_OK, 0x20, 3, 1}, Road_t{3, MDB_OK, 0x30, 4, 3},
                         Road_t{4, MDB_NONE, 0xFFFFFFFF, 0xFFFFFFFF, 0}, Road_t{0, MDB_NONE, 0xFFFFFFFF, 0xFFFFFFFF, 0}}) {
    MDB_ex_rd_type rd;
    rd.ndx = r.ndx;
    EXPECT_EQ(r.status, MDB_get_road_exit_list(&area, &rd)) << r.ndx;
    EXPECT_EQ(r.label, rd.lbl_ofs) << r.ndx;
    EXPECT_EQ(r.first, rd.first_exit) << r.ndx;
    EXPECT_EQ(r.exits, rd.n_exits) << r.ndx;
  }

  // Five-byte records carry the extra byte.
  Tables_t five;
  five.services = {0x45, 0x23, 0x81, 0xA3, 0x77};
  MDB_work_area_tag_type& a5 = Open(five);
  s.ndx = 1;
  ASSERT_EQ(MDB_OK, MDB_get_exit_srvc(&a5, &s));
  EXPECT_EQ(0x77, s.extra);
  EXPECT_EQ(0x12345u, s.ref_ofs);
}

TEST_F(UntExits, GoldenEntryPointGroup) {
  Tables_t t;
  // Flags 0x12: two 9-byte entries, no extra stream, no further group.
  t.entries = {0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x40,
               0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x07, 0x00, 0xC0};
  MDB_work_area_tag_type& area = Open(t);
  MDB_upinfo_tag_type info;
  info.ep_flags = 0x12;
  info.ep_pos = area.lbl_recs[25].ofs;
  MDB_entry_pnt_sws_type w;
  w.info = &info;
  ASSERT_EQ(MDB_OK, MDB_get_1st_entry_point(&area, &w));
  EXPECT_EQ(0x10000, w.posn.lon);
  EXPECT_EQ(-256, w.posn.lat);
  EXPECT_EQ(0, w.lat_flag);
  EXPECT_EQ(5u, w.lnk_ofs);
  EXPECT_EQ(1, w.lval2);
  EXPECT_EQ(1u, w.ep_ndx);
  ASSERT_EQ(MDB_OK, MDB_get_nxt_entry_point(&area, &w));
  EXPECT_EQ(-256, w.posn.lon);
  EXPECT_EQ(0x1000, w.posn.lat);
  EXPECT_EQ(1, w.lat_flag);
  EXPECT_EQ(0u, w.lnk_ofs);
  EXPECT_EQ(3, w.lval2);
  EXPECT_EQ(2u, w.ep_ndx);
  EXPECT_EQ(MDB_NONE, MDB_get_nxt_entry_point(&area, &w));
  // Without a point information, and with an extra stream of length 0.
  MDB_entry_pnt_sws_type none;
  EXPECT_EQ(MDB_FAIL, MDB_get_1st_entry_point(&area, &none));
  info.ep_flags = 0x21;
  Tables_t empty;
  empty.entries = {1, 2, 3, 4, 5, 6, 0x01};
  MDB_work_area_tag_type& a2 = Open(empty);
  info.ep_pos = a2.lbl_recs[25].ofs;
  EXPECT_EQ(MDB_FAIL, MDB_get_1st_entry_point(&a2, &w));
}

TEST_F(UntExits, WriterRoundTrip) {
  using exits::EntryPoint_t;
  using exits::Group_t;
  std::vector<std::vector<exits::Service_t>> services;
  for (uint32_t e = 0; e < 7; ++e) {
    services.emplace_back();
    for (uint32_t k = 0; k <= e % 3; ++k)
      services.back().push_back({0x1000 * e + k, static_cast<uint8_t>(e + k), static_cast<uint8_t>(k), static_cast<uint8_t>(e)});
  }
  std::vector<Group_t> groups(3);
  groups[0].linked = true, groups[0].extraStream = true;
  groups[1].extraStream = true;
  groups[2].linked = true;
  for (int32_t i = 0; i < 10; ++i) {
    EntryPoint_t e;
    e.lat = (i - 5) * 0x12345 * 32;
    e.lon = (i * 0x3456789) & ~31;
    e.latFlag = i % 2;
    e.link = 100 + i;
    e.linkValue2 = static_cast<uint8_t>(i % 4);
    e.value6 = static_cast<uint8_t>(i);
    if (i % 2) e.value16 = static_cast<int16_t>(-i);
    e.block = i % 3 == 0;
    if (i % 2 == 0) e.value8 = static_cast<uint8_t>(i + 1);
    if (i % 4 == 0) e.value32 = 0x10000000u + i;
    e.blockPadding = static_cast<uint8_t>(i % 2);
    if (e.linkValue2 != 3 && i % 3 == 0) e.continuations = {{7, 1, 2}, {8, 2, 3}};
    groups[i % 3].entries.push_back(e);
  }
  exits::EntryPoints_t const eps = exits::EncodeEntryPoints(groups, 5, 3);
  Tables_t t;
  t.services = exits::EncodeServices(services, false);
  t.highways = exits::EncodeHighways({{0x111, 1}, {0x222, 4}});
  t.exitTotal = 7;
  t.entries = eps.bytes;
  MDB_work_area_tag_type& area = Open(t, 3u << 11);

  uint32_t first = 1;
  for (auto const& exit : services) {
    uint16_t n = 0;
    ASSERT_EQ(MDB_OK, MDB_get_n_exit_srvcs(&area, first, &n));
    ASSERT_EQ(exit.size(), n);
    for (auto const& want : exit) {
      MDB_ex_srvc_type s;
      s.ndx = first++;
      ASSERT_EQ(MDB_OK, MDB_get_exit_srvc(&area, &s));
      EXPECT_EQ(want.reference, s.ref_ofs);
      EXPECT_EQ(want.facilityKind, s.fac_kind);
      EXPECT_EQ(want.serviceKind, s.svc_kind);
      EXPECT_EQ(want.extra, s.extra);
    }
  }
  MDB_ex_rd_type rd;
  rd.ndx = 2;
  ASSERT_EQ(MDB_OK, MDB_get_road_exit_list(&area, &rd));
  EXPECT_EQ(0x222u, rd.lbl_ofs);
  EXPECT_EQ(4, rd.n_exits);

  MDB_upinfo_tag_type info;
  info.ep_flags = eps.firstFlags;
  info.ep_pos = area.lbl_recs[25].ofs;
  info.ep_bit = 5;
  MDB_entry_pnt_sws_type w;
  w.info = &info;
  unsigned s = MDB_get_1st_entry_point(&area, &w);
  uint32_t index = 1;
  for (Group_t const& g : groups) {
    for (EntryPoint_t const& e : g.entries) {
      SCOPED_TRACE(index);
      ASSERT_EQ(MDB_OK, s);
      EXPECT_EQ(index, w.ep_ndx);
      // The extra coordinate bits live in the extra stream; without one, whole 256ths.
      int32_t const keep = g.extraStream ? ~31 : ~255;
      EXPECT_EQ(e.lat & keep, w.posn.lat);
      EXPECT_EQ(e.lon & keep, w.posn.lon);
      EXPECT_EQ(e.latFlag, w.lat_flag);
      bool const linked = g.linked && e.linkValue2 != 3;
      EXPECT_EQ(g.linked ? e.linkValue2 : 0, w.lval2);
      EXPECT_EQ(linked ? e.link : 0, w.lnk_ofs);
      EXPECT_EQ(g.extraStream && linked ? e.value6 : 0, w.val6);
      EXPECT_EQ(g.extraStream && e.value16 ? *e.value16 : 0, w.val16);
      EXPECT_EQ(g.extraStream && e.block && e.value8 ? *e.value8 : 0, w.val8);
      EXPECT_EQ(g.extraStream && e.block && e.value32 ? *e.value32 : 0, w.val32);
      if (g.extraStream) {
        for (auto const& c : e.continuations) {
          ASSERT_EQ(MDB_OK, MDB_get_nxt_entry_point(&area, &w));
          EXPECT_EQ(index, w.ep_ndx);
          EXPECT_EQ(c.link, w.lnk_ofs);
          EXPECT_EQ(c.value2, w.cval2);
          EXPECT_EQ(c.value6, w.val6);
        }
      }
      s = MDB_get_nxt_entry_point(&area, &w);
      ++index;
    }
  }
  EXPECT_EQ(MDB_NONE, s);
}

}  // namespace unt_exits_test
