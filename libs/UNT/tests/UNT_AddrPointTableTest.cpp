// The address point table side file: a table assembled by hand from the layout and tables
// written by the test map builder, listed as the product family's side files; finding the
// table that covers a map, link block offsets, short headers, unusable link tables; and a
// compact link whose point-address block lives in the table.
#include <gtest/gtest.h>

#include <cstring>

#include "MDB_AddrPointTable.h"
#include "MDB_AddressData.h"
#include "MDB_NetLinks.h"
#include "TLX_AddressData.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"
#include "TLX_SideFileList.h"
#include "TLX_SideFiles.h"
#include "TLX_TestFolder.h"

namespace unt_addr_point_table_test {

using namespace tlx::mapbuild;

void PutLe(Bytes& b, uint32_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The files written and listed as the side files of the calling thread's map factory.
struct Listed_t {
  tlx::test::TempFolder_t folder{"unt_apt_"};
  SideFileList_t list;
  explicit Listed_t(std::vector<Bytes> const& files) {
    std::vector<std::wstring> names;
    for (size_t i = 0; i < files.size(); ++i)
      names.push_back(folder.MakeFile(std::string("F").append(std::to_string(i)).append(".SID"), files[i]));
    list.List(names);
  }
  mpl::SidFileManager_t& Manager() { return list.Manager(); }
};

// A table assembled by hand: map 7 only, entry width 3, added value 100, six entries of
// which entry 5 is 0x10 0x00 0x01; header length L.
Bytes HandTable(uint32_t header_length) {
  SideFile_t sid;
  sid.value12 = 1;
  uint32_t const data = static_cast<uint32_t>(BuildSideFile(sid).size());
  sid.value17 = data;
  Bytes b = BuildSideFile(sid);
  uint32_t const map_tbl = data + 4 + header_length, base = map_tbl + 12;
  Bytes h;
  for (uint32_t v : {0u, 1u, 0u, map_tbl, 0u, base, 0x20000u, 0u}) PutLe(h, v, 4);
  h.resize(header_length, 0);
  PutLe(b, header_length, 4);
  b.insert(b.end(), h.begin(), h.end());
  for (uint32_t v : {7u, 0u, 0u}) PutLe(b, v, 4);
  for (uint32_t v : {12u, 1u | 3u << 1, 0u, 100u}) PutLe(b, v, 4);
  Bytes const entries = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 0x10, 0x00, 0x01};
  b.insert(b.end(), entries.begin(), entries.end());
  return b;
}

TEST(UntAddrPointTable, HandAssembledTable) {
  Listed_t listed({HandTable(32)});
  mdb_apt_adr_srch_wa_type wa;
  mdb_apt_init_adr_srch_wa(&wa);
  EXPECT_EQ(0xFFFFFFFFu, wa.map_id);
  ASSERT_EQ(MDB_OK, mdb_apt_open_adr_srch_wa(7, &wa));
  EXPECT_EQ(3, wa.width);
  EXPECT_EQ(100u, wa.added);
  EXPECT_EQ(16u, wa.lnk_tbl_hdr_sz);
  uint32_t ofs = 0;
  ASSERT_EQ(MDB_OK, mdb_apt_get_link_address_data_offset(&wa, 5, &ofs));
  EXPECT_EQ(0x010010u + 100, ofs);
  ASSERT_EQ(MDB_OK, mdb_apt_get_link_address_data_offset(&wa, 1, &ofs));
  EXPECT_EQ(102u, ofs);
  EXPECT_EQ(0x20000u, wa.wa.hdr.region_sz);
  EXPECT_EQ(MDB_OK, mdb_apt_close_adr_srch_wa(&wa));
  EXPECT_EQ(0u, wa.map_id);
  EXPECT_EQ(nullptr, wa.wa.sid.file);
  // A map the table does not list.
  EXPECT_EQ(MDB_NONE, mdb_apt_open_adr_srch_wa(8, &wa));
  EXPECT_EQ(nullptr, wa.wa.sid.file);
}

TEST(UntAddrPointTable, ShortHeaderLeavesTheLaterFieldsZero) {
  Listed_t listed({HandTable(20)});
  mdb_apt_wa_type wa;
  mdb_apt_init_wa(&wa);
  ASSERT_EQ(MDB_OK, mdb_apt_open_wa(0, &wa));
  EXPECT_EQ(1u, wa.hdr.map_cnt);
  EXPECT_NE(0u, wa.hdr.map_tbl_ofs);
  EXPECT_EQ(0u, wa.hdr.lnk_tbl_base);
  EXPECT_EQ(0u, wa.hdr.region_sz);
  EXPECT_EQ(0u, wa.hdr.region_ofs);
  uint32_t ofs = 1;
  EXPECT_EQ(MDB_OK, mdb_apt_get_link_offset_table_offset(&wa, 7, &ofs));
  EXPECT_EQ(0u, ofs);
  EXPECT_EQ(MDB_NONE, mdb_apt_get_link_offset_table_offset(&wa, 6, &ofs));
  EXPECT_EQ(MDB_OK, mdb_apt_close_wa(&wa));
}

TEST(UntAddrPointTable, TheTableThatListsTheMapStaysOpen) {
  adr::Apt_t first, wrong_version, second, unusable;
  first.maps = {{3, true, 2, 0, {{1}}}, {9, true, 2, 0, {{2}}}};
  wrong_version.version = 2;
  wrong_version.maps = {{5, true, 2, 0, {{3}}}};
  second.maps = {{1, true, 1, 0, {{4}}}, {5, true, 4, 7, {{0xAA, 0xBB}, {0xCC}}}, {6, true, 2, 0, {{5}}}};
  unusable.maps = {{11, false, 2, 0, {{6}}}};
  Listed_t listed({BuildAddrPointTable(first), BuildSideFile(SideFile_t{}), BuildAddrPointTable(wrong_version),
                   BuildAddrPointTable(second), BuildAddrPointTable(unusable)});
  mdb_apt_adr_srch_wa_type wa;
  mdb_apt_init_adr_srch_wa(&wa);
  ASSERT_EQ(MDB_OK, mdb_apt_open_adr_srch_wa(5, &wa));
  EXPECT_EQ(3u, wa.wa.sid.hndl);
  EXPECT_EQ(4, wa.width);
  uint32_t ofs = 0;
  ASSERT_EQ(MDB_OK, mdb_apt_get_link_address_data_offset(&wa, 1, &ofs));
  uint8_t b = 0;
  mdb_file_type const file = wa.wa.sid.file;
  ASSERT_EQ(MDB_OK, mdb_fread(file, static_cast<int32_t>(wa.wa.hdr.region_ofs + ofs), &b, 1, nullptr));
  EXPECT_EQ(0xCC, b);
  EXPECT_TRUE(listed.Manager().IsOpen(file));
  EXPECT_EQ(MDB_OK, mdb_apt_close_adr_srch_wa(&wa));
  EXPECT_FALSE(listed.Manager().IsOpen(file));
  ASSERT_EQ(MDB_OK, mdb_apt_open_adr_srch_wa(9, &wa));
  EXPECT_EQ(0u, wa.wa.sid.hndl);
  EXPECT_EQ(MDB_OK, mdb_apt_close_adr_srch_wa(&wa));
  // A link table whose usable flag is clear, and a map no table lists.
  EXPECT_EQ(MDB_NONE, mdb_apt_open_adr_srch_wa(11, &wa));
  EXPECT_EQ(nullptr, wa.wa.sid.file);
  EXPECT_EQ(0u, wa.width);
  EXPECT_EQ(MDB_NONE, mdb_apt_open_adr_srch_wa(12, &wa));
}

TEST(UntAddrPointTable, CompactLinkReadsItsPointBlockFromTheTable) {
  adr::PointBlock_t pb;
  adr::Stream_t s;
  s.extended = true;
  adr::Range_t r;
  r.first[0] = 3, r.last[0] = 9, r.first[1] = 4, r.last[1] = 8;
  s.ranges = {r};
  pb.stream = adr::EncodeStream(s);
  pb.geometry = {0x12};
  Bytes const block = adr::EncodePointBlock(pb);
  Listed_t listed({});

  TileFolder_t folder;
  Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
  Built_t built = Build(t);
  net::Net_t model;
  net::F2Link_t l;
  l.names = {{0x40, false}};
  adr::CompactHeader_t c;
  c.tableId = 1;
  l.address = adr::EncodeCompactHeader(c);
  net::F2Link_t after;  // the sections of a tile go on after its last link
  model.f2 = {l, after};
  net::NetFile_t const file = net::BuildNetFile(model);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, file.bytes);
  ASSERT_EQ(MDB_OK, folder.Open(built));
  MDB_work_area_tag_type& area = folder.Area();
  adr::Apt_t apt;
  apt.maps = {{area.map_id, true, 2, 0, {{0x55}, block}}};
  listed.list.List({listed.folder.MakeFile("T.SID", BuildAddrPointTable(apt))});

  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = file.f2Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &lnk, 0, nullptr, 0));
  mdb_lnk_loc_type loc;
  mdb_uadr_hdr_type h;
  // Without the table the link has no point addresses.
  ASSERT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &lnk, &h, &loc, nullptr));
  EXPECT_EQ(0u, h.pa.left);
  mdb_apt_adr_srch_wa_type wa;
  mdb_apt_init_adr_srch_wa(&wa);
  ASSERT_EQ(MDB_OK, mdb_apt_open_adr_srch_wa(area.map_id, &wa));
  ASSERT_EQ(MDB_OK, mdb_get_adr_hdr(&area, &lnk, &h, &loc, &wa));
  EXPECT_EQ(wa.wa.sid.file, h.pa_file);
  EXPECT_EQ(pb.stream->size(), h.pa.left);
  mdb_fbuf_type fb;
  uint8_t buf[16];
  ASSERT_EQ(MDB_OK, mdb_fbuf_init(&fb, h.pa_file, static_cast<int32_t>(h.pa.ofs), buf, 16));
  ASSERT_EQ(MDB_OK, mdb_get_nxt_anum_rng(&area, &h.pa, &fb, 1));
  EXPECT_EQ(3, h.pa.start[0]);
  EXPECT_EQ(8, h.pa.end[1]);
  EXPECT_EQ(MDB_OK, mdb_apt_close_adr_srch_wa(&wa));
}

}  // namespace unt_addr_point_table_test
