// Road link headers, the link location table and the node-block index of the network
// sub-file: hand-assembled records of both formats read field by field, and links written by
// the test map builder's network writer read back against their model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"

namespace unt_net_links_test {

using namespace tlx::mapbuild;
using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, size_t at, uint32_t v, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 100-byte network header assembled by hand, tables empty.
Bytes Header() {
  Bytes h(100, 0);
  Put(h, 0, 100, 2);
  std::memcpy(h.data() + 2, "TALVEX NET", 10);
  Put(h, 12, 1, 2);
  return h;
}

class UntNetLinks : public ::testing::Test {
 protected:
  // Opens a two-level tile whose network sub-file is the bytes.
  MDB_work_area_tag_type& Open(Bytes const& net) {
    Tile_t t = FullTile("ROADS", {{0, false, 24, 1}, {1, false, 22, 1}});
    Built_t built = Build(t);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, net);
    EXPECT_EQ(MDB_OK, mFolder.Open(built));
    return mFolder.Area();
  }
  TileFolder_t mFolder;
};

TEST_F(UntNetLinks, GoldenF1Records) {
  Bytes net = Header();
  // Link A at 100: one name with bit 22 (label 0x123, net id 0x456789), no selector byte,
  // length 16 units, two lines at level index 0.
  Bytes const a = {0x23, 0x01, 0xC0, 0x89, 0x67, 0x45, 0x04, 0x10, 0x00, 0x00, 0x82,
                   0x01, 0x01, 0x00, 0x02, 0x01, 0x00};
  // Link B at 120: 16-bit counts, 1 line at index 0, 200 at index 1.
  Bytes b = {0x10, 0x00, 0x80, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0xC8, 0x80};
  b.resize(b.size() + 201 * 3, 0x01);
  // Link C at 140 + 603 = 743 + 6 prefix bytes (languages 5, 6, 7 of 4 bits; classes of names
  // 0/1 and 2/3; extension: classes, flag_a, width 4; selector 2) and three names.
  Bytes const c_prefix = {0x65, 0x07, 0x21, 0x0C, 0x0B, 0x02};
  Bytes const c = {0x11, 0x00, 0x00, 0x12, 0x00, 0x00, 0x13, 0x00, 0x80, 0xCA, 0x01, 0x00, 0x00, 0x80};
  net.insert(net.end(), a.begin(), a.end());
  net.resize(120, 0);
  net.insert(net.end(), b.begin(), b.end());
  uint32_t const c_pos = static_cast<uint32_t>(net.size() + c_prefix.size());
  net.insert(net.end(), c_prefix.begin(), c_prefix.end());
  net.insert(net.end(), c.begin(), c.end());
  Put(net, 21, 100, 4);
  Put(net, 25, static_cast<uint32_t>(net.size() - 100), 4);
  Put(net, 29, 0, 1);
  Put(net, 55, 2, 4);  // net flags bit 1: record flags bit 3 counts
  MDB_work_area_tag_type& area = Open(net);

  MDB_ulnk_hdr_type h;
  h.lnk_ofs = 0;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(0x123u, h.names[0].lbl_ofs);
  EXPECT_EQ(0x456789u, h.names[0].net_id);
  EXPECT_EQ(0xFFFFFFFFu, h.names[1].lbl_ofs);
  EXPECT_EQ(0xFFFFFFFFu, h.names[1].net_id);
  EXPECT_EQ(0xF0, h.name_info);
  EXPECT_EQ(0x1000u, h.rd_len);
  EXPECT_EQ(2, h.n_lines);
  EXPECT_EQ(0, h.cur_line);
  EXPECT_EQ(111u, h.lines_pos);
  EXPECT_EQ(117u, h.adr_pos);
  EXPECT_EQ(0, h.top_lvl);
  EXPECT_EQ(0, h.has_nodes);
  EXPECT_EQ(0x40000000, h.bbox.north);
  EXPECT_EQ(static_cast<int32_t>(0x80000000u), h.bbox.west);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 1, nullptr, 0));
  EXPECT_EQ(1, h.cur_line);

  h.lnk_ofs = 20;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(1, h.n_lines);
  EXPECT_EQ(1, h.top_lvl);
  area.cur_lvl = 1;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 1, nullptr, 0));
  EXPECT_EQ(200, h.n_lines);
  EXPECT_EQ(199, h.cur_line);
  EXPECT_EQ(131u + 3, h.lines_pos);
  EXPECT_EQ(131u + 603, h.adr_pos);
  // A level without an index.
  area.cur_lvl = 5;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 1, nullptr, 0));
  EXPECT_EQ(0, h.n_lines);
  EXPECT_EQ(0, h.cur_line);
  EXPECT_EQ(h.adr_pos, h.lines_pos);
  area.cur_lvl = 0;

  h.lnk_ofs = c_pos - 100;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(0x13u, h.names[2].lbl_ofs);
  EXPECT_EQ(0xFFFFFFFFu, h.names[3].lbl_ofs);
  EXPECT_EQ(2, h.name_info);
  EXPECT_EQ(1, h.flag_a);
  EXPECT_EQ(1, h.flag_b);
  EXPECT_EQ(1, h.flag_c);
  EXPECT_EQ(1, h.has_nodes);
  EXPECT_EQ(0, h.has_adr);  // no address format in the header
  EXPECT_EQ(256u, h.rd_len);
  uint8_t const cls[4] = {1, 2, 0xC, 0}, lang[4] = {5, 6, 7, 0};
  EXPECT_EQ(0, std::memcmp(cls, h.name_cls, 4));
  EXPECT_EQ(0, std::memcmp(lang, h.name_lang, 4));

  // No link, and a link beyond the section.
  for (uint32_t none : {0xFFFFFFFFu, static_cast<uint32_t>(net.size())}) {
    h.lnk_ofs = none;
    EXPECT_EQ(MDB_NONE, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
    EXPECT_EQ(0xFFFFFFFFu, h.names[0].lbl_ofs);
    EXPECT_EQ(0xF0, h.name_info);
  }
}

TEST_F(UntNetLinks, GoldenF2Records) {
  Bytes net = Header();
  Bytes const records[] = {
      {0x00},                                                       // at 100: R = 0
      {0x01, 0x21, 0x00, 0x40, 0x22, 0x00, 0x40, 0x23, 0x00, 0x80},  // at 101: selector 3
      {0x01, 0x21, 0x00, 0x40, 0x22, 0x00, 0xC0},                    // at 111: selector 5
      // At 118: one name, an address block (2 bytes), direction bit; second flags 0x5B:
      // classes, language width 2, more link, sign records, guidance kind 1.
      {0x63, 0x31, 0x00, 0x80, 0x05, 0xAA, 0xBB, 0x5B, 0x07, 0x03, 0x02, 0x01, 0x00, 0x03, 0xCC, 0xEE},
  };
  for (Bytes const& r : records) net.insert(net.end(), r.begin(), r.end());
  Put(net, 67, 100, 4);
  Put(net, 71, static_cast<uint32_t>(net.size() - 100), 4);
  Put(net, 75, 0, 1);
  Put(net, 55, 0x8000, 4);
  MDB_work_area_tag_type& area = Open(net);

  MDB_ulnk_hdr_type h;
  h.lnk_ofs = 0;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(0u, h.names[0].lbl_ofs);
  EXPECT_EQ(0xFFFFFFFFu, h.names[1].lbl_ofs);
  EXPECT_EQ(0xF0, h.name_info);
  EXPECT_EQ(1, h.has_nodes);
  EXPECT_EQ(0xFFFF, h.n_lines);
  EXPECT_EQ(2, h.dir_code);
  EXPECT_EQ(area.bounds.north, h.bbox.north);
  EXPECT_EQ(area.bounds.west, h.bbox.west);
  EXPECT_EQ(area.min_lvl, h.top_lvl);

  h.lnk_ofs = 1;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(0x23u, h.names[2].lbl_ofs);
  EXPECT_EQ(0xFFFFFFFFu, h.names[0].net_id);
  EXPECT_EQ(3, h.name_info & 7);
  h.lnk_ofs = 11;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(5, h.name_info & 7);
  EXPECT_EQ(0x22u, h.names[1].lbl_ofs);

  h.lnk_ofs = 18;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(0x31u, h.names[0].lbl_ofs);
  EXPECT_EQ(0, h.name_info & 7);
  EXPECT_EQ(8, h.name_info & 8);
  EXPECT_EQ(1, h.has_adr);
  EXPECT_EQ(122u, h.adr_pos);
  EXPECT_EQ(7, h.name_cls[0]);
  EXPECT_EQ(3, h.name_lang[0]);
  EXPECT_EQ(0x102u, h.more_lnk);
  EXPECT_EQ(131u, h.sign_rec_ofs);
  EXPECT_EQ(0u, h.sign_txt_ofs);
  EXPECT_EQ(1, h.gdn_kind);
  EXPECT_EQ(133u, h.gdn_pos);
  EXPECT_EQ(1, h.dir_code);

  h.lnk_ofs = static_cast<uint32_t>(net.size() - 100);
  EXPECT_EQ(MDB_FAIL, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(area.bounds.north, h.bbox.north);
  // An address block whose end lies past the file.
  Bytes cut = net;
  cut.resize(100);
  cut.insert(cut.end(), {0x02, 0x41});
  Put(cut, 71, 2, 4);
  MDB_work_area_tag_type& area2 = Open(cut);
  h.lnk_ofs = 0;
  EXPECT_EQ(MDB_FAIL, MDB_get_lnk_hdr(&area2, &h, 0, nullptr, 0));
}

TEST_F(UntNetLinks, GoldenLocationsAndBlockIndex) {
  Bytes net = Header();
  // F2 section of one byte (so a 1-bit link field), F2 location records of 5 bits: name 2,
  // link 1, city 2 (three cities, no postal codes).
  net.push_back(0x00);
  net.insert(net.end(), {0x91, 0x00});
  // Node-block keys 5, 5, 9, 20 (3 bytes in 4-byte records).
  net.insert(net.end(), {5, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 20, 0, 0, 0});
  Put(net, 67, 100, 4), Put(net, 71, 1, 4);
  Put(net, 76, 101, 4), Put(net, 80, 2, 4), Put(net, 84, 5, 2);
  Put(net, 86, 103, 4), Put(net, 90, 16, 4), Put(net, 94, 4, 2), Put(net, 96, 2, 4);
  MDB_work_area_tag_type& area = Open(net);
  area.lbl_recs[2].cnt = 3;  // the tile's city count
  mdb_lnk_loc_type loc;
  ASSERT_EQ(MDB_OK, mdb_get_lnk_loc(&area, &area.net_file2, 0, &loc));
  EXPECT_EQ(1u, loc.name_ndx);
  EXPECT_EQ(0u, loc.lnk_ofs);
  EXPECT_EQ(2u, loc.city_ndx);
  EXPECT_EQ(0xFFFFFFFFu, loc.zip_ndx);
  ASSERT_EQ(MDB_OK, mdb_get_lnk_loc(&area, &area.net_file2, 1, &loc));
  EXPECT_EQ(0u, loc.name_ndx);
  EXPECT_EQ(1u, loc.lnk_ofs);
  EXPECT_EQ(0xFFFFFFFFu, loc.city_ndx);
  EXPECT_EQ(MDB_FAIL, mdb_get_lnk_loc(&area, &area.net_file2, 3, &loc));

  struct Case_t {
    uint32_t link;
    unsigned status;
    uint32_t block;
  };
  Case_t const cases[] = {{4, MDB_OK, 0}, {6, MDB_OK, 0}, {8, MDB_OK, 2}, {10, MDB_OK, 2},
                          {19, MDB_OK, 3}, {500, MDB_OK, 3}, {3, MDB_FAIL, 0xFFFFFFFF},
                          {0xFFFFFFFF, MDB_FAIL, 0xFFFFFFFF}};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.link);
    uint32_t block = 77;
    EXPECT_EQ(c.status, mdb_find_link_node_block_ndx(&area, c.link, &block));
    EXPECT_EQ(c.block, block);
  }

  // A byte table that names a record size but holds no record is empty: the bit-packed
  // table is still the one read.
  Bytes sized = net;
  Put(sized, 47, 3, 2);
  MDB_work_area_tag_type& area_sized = Open(sized);
  area_sized.lbl_recs[2].cnt = 3;
  ASSERT_EQ(MDB_OK, mdb_get_lnk_loc(&area_sized, &area_sized.net_file2, 1, &loc));
  EXPECT_EQ(0u, loc.name_ndx);
  EXPECT_EQ(1u, loc.lnk_ofs);

  // An F1 byte table: 22 bits link 0x123, 2 bits name 2.
  Bytes f1 = Header();
  f1.insert(f1.end(), {0x23, 0x01, 0x80});
  Put(f1, 39, 100, 4), Put(f1, 43, 3, 4), Put(f1, 47, 3, 2);
  MDB_work_area_tag_type& area1 = Open(f1);
  ASSERT_EQ(MDB_OK, mdb_get_lnk_loc(&area1, &area1.net_file2, 0, &loc));
  EXPECT_EQ(0x123u, loc.lnk_ofs);
  EXPECT_EQ(2u, loc.name_ndx);
  EXPECT_EQ(0xFFFFFFFFu, loc.city_ndx);
  EXPECT_EQ(MDB_FAIL, mdb_get_lnk_loc(&area1, &area1.net_file2, 1, &loc));
  uint32_t block = 0;
  EXPECT_EQ(MDB_FAIL, mdb_find_link_node_block_ndx(&area1, 1, &block));
}

TEST_F(UntNetLinks, WriterRoundTrip) {
  // F1 links of every prefix shape, with shift 2; the reader gives back the model.
  net::Net_t model;
  model.f1Shift = 2;
  model.netFlags = 2;
  model.adrFormat = 7;
  for (uint32_t i = 0; i < 24; ++i) {
    net::F1Link_t l;
    uint32_t const names = 1 + i % 4;
    l.names.clear();
    for (uint32_t n = 0; n < names; ++n) {
      net::F1Name_t name{0x100 + i * 8 + n, {}};
      if ((i + n) % 3 == 0) name.netId = 0xABC000 + i;
      l.names.push_back(name);
    }
    if (i % 2) l.nameInfo = static_cast<uint8_t>(i);
    l.flagA = i % 5 == 1;
    if (i % 3 == 1) l.classes = std::vector<uint8_t>{1, 2, 3, 4};
    l.langWidth = static_cast<uint8_t>(2 * (i % 4));
    l.langs = {3, 2, 1, 0};
    l.flagB = i % 2, l.flagC = i % 3 == 0, l.hasAdr = i % 4 == 0, l.wideAdr = i % 7 == 0, l.hasNodes = i % 2 == 0;
    l.wideCounts = i % 6 == 0;
    l.roadLength = 1000 * i;
    l.levels.assign(1 + i % 2, {});
    for (uint32_t k = 0; k < i % 5; ++k) l.levels[0].push_back({1, static_cast<uint8_t>(k)});
    if (l.levels.size() > 1) l.levels[1].push_back({1, 9});
    l.tail = {0xDE, 0xAD};
    model.f1.push_back(l);
  }
  net::NetFile_t const file = net::BuildNetFile(model);
  MDB_work_area_tag_type& area = Open(file.bytes);
  for (size_t i = 0; i < model.f1.size(); ++i) {
    SCOPED_TRACE(i);
    net::F1Link_t const& l = model.f1[i];
    for (uint8_t rev : {0, 1}) {
      MDB_ulnk_hdr_type h;
      h.lnk_ofs = file.f1Offsets[i];
      ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, rev, nullptr, 0));
      uint32_t named = 0;
      for (size_t n = 0; n < 4; ++n) {
        bool const has = n < l.names.size();
        EXPECT_EQ(has ? l.names[n].label : 0xFFFFFFFFu, h.names[n].lbl_ofs);
        EXPECT_EQ(has && l.names[n].netId ? *l.names[n].netId : 0xFFFFFFFFu, h.names[n].net_id);
        if (has) ++named;
      }
      EXPECT_EQ(l.nameInfo ? *l.nameInfo : 0xF0, h.name_info);
      EXPECT_EQ(l.flagA, h.flag_a);
      EXPECT_EQ(l.flagB, h.flag_b);
      EXPECT_EQ(l.flagC, h.flag_c);
      EXPECT_EQ(l.hasAdr, h.has_adr);
      EXPECT_EQ(l.wideAdr, h.wide_adr);
      EXPECT_EQ(l.hasNodes, h.has_nodes);
      EXPECT_EQ(l.roadLength * 256, h.rd_len);
      for (size_t n = 0; n < 4; ++n) {
        // A class byte holds two names: names 0 and 1, or with three or more names all four.
        EXPECT_EQ(l.classes && n < (named <= 2 ? 2u : 4u) ? (*l.classes)[n] : 0, h.name_cls[n]);
        EXPECT_EQ(l.langWidth && n < named ? l.langs[n] : 0, h.name_lang[n]);
      }
      uint16_t const lines = static_cast<uint16_t>(l.levels[0].size());
      EXPECT_EQ(lines, h.n_lines);
      EXPECT_EQ(rev && lines ? lines - 1 : 0, h.cur_line);
      EXPECT_EQ(l.levels.size() - 1, h.top_lvl);
      // The tail follows the line references.
      uint8_t tail[2] = {};
      ASSERT_EQ(MDB_OK, mdb_fread(area.net_file, static_cast<int32_t>(h.adr_pos), tail, 2, nullptr));
      EXPECT_EQ(0xDE, tail[0]);
    }
  }

  // F2 links with every optional block, shift 1, and a location table of both widths.
  net::Net_t f2;
  f2.f2Shift = 1;
  f2.netFlags = 0x8000;
  f2.cityCount = 5, f2.zipCount = 2;
  for (uint32_t i = 0; i < 20; ++i) {
    net::F2Link_t l;
    for (uint32_t n = 0; n < i % 5; ++n) l.names.push_back({0x200 + i * 8 + n, (i + n) % 2 == 1});
    l.flagD = i % 2, l.flagA = i % 3 == 0, l.wideAdr = i % 4 == 1, l.dirBit = i % 3 == 1;
    if (i % 4 == 2) l.address = net::Bytes(i, 0x11);
    if (i % 3 == 2) l.classes = std::vector<uint8_t>{9, 8, 7, 6};
    l.langWidth = static_cast<uint8_t>(2 * (i % 4));
    l.langs = {1, 2, 3, 0};
    if (i % 5 == 3) l.moreLink = 0x10000 + i;
    if (i % 6 == 4) l.signRecords = net::Bytes(3, 0x22);
    if (i % 7 == 5) l.signTexts = net::Bytes(200, 0x33);
    l.guidanceKind = static_cast<uint8_t>(i % 4);
    l.guidance = {0x44};
    f2.f2.push_back(l);
    f2.f2Locations.push_back({static_cast<uint8_t>(i % 4), i * 3 % 50, i % 3, i % 6});
  }
  f2.blockKeys = {3, 40, 40, 90};
  net::NetFile_t const file2 = net::BuildNetFile(f2);
  MDB_work_area_tag_type& a2 = Open(file2.bytes);
  a2.lbl_recs[2].cnt = f2.cityCount, a2.lbl_recs[6].cnt = f2.zipCount;
  for (size_t i = 0; i < f2.f2.size(); ++i) {
    SCOPED_TRACE(i);
    net::F2Link_t const& l = f2.f2[i];
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = file2.f2Offsets[i];
    ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&a2, &h, 0, nullptr, 0));
    size_t const entries = l.names.empty() ? 1 : l.names.size();
    int first_plain = -1;
    for (size_t n = 0; n < l.names.size(); ++n) {
      if (first_plain < 0 && !l.names[n].bit22) first_plain = static_cast<int>(n);
    }
    for (size_t n = 0; n < 4; ++n) {
      uint32_t const label = n < l.names.size() ? l.names[n].label : l.names.empty() && n == 0 ? 0 : 0xFFFFFFFFu;
      EXPECT_EQ(label, h.names[n].lbl_ofs);
      EXPECT_EQ(l.classes && n < entries ? (*l.classes)[n] : 0, h.name_cls[n]);
      EXPECT_EQ(l.langWidth && n < entries ? l.langs[n] : 0, h.name_lang[n]);
    }
    uint8_t selector = 0;
    if (!l.names.empty()) selector = first_plain < 0 ? 5 : first_plain > 0 ? first_plain + 1 : 0;
    EXPECT_EQ(selector, h.name_info & 7);
    EXPECT_EQ(l.moreLink.has_value(), (h.name_info & 8) != 0);
    EXPECT_EQ(l.moreLink ? *l.moreLink : 0xFFFFFFFFu, h.more_lnk);
    EXPECT_EQ(l.flagD, h.flag_d);
    EXPECT_EQ(l.flagA, h.flag_a);
    EXPECT_EQ(l.wideAdr, h.wide_adr);
    EXPECT_EQ(l.address.has_value(), h.has_adr);
    EXPECT_EQ(l.dirBit ? 1 : 2, h.dir_code);
    EXPECT_EQ(l.guidanceKind, h.gdn_kind);
    EXPECT_EQ(l.signRecords.has_value(), h.sign_rec_ofs != 0);
    EXPECT_EQ(l.signTexts.has_value(), h.sign_txt_ofs != 0);
    if (l.guidanceKind) {
      uint8_t g = 0;
      ASSERT_EQ(MDB_OK, mdb_fread(a2.net_file, static_cast<int32_t>(h.gdn_pos), &g, 1, nullptr));
      EXPECT_EQ(0x44, g);
    }
    if (l.signTexts) {
      uint8_t len[2] = {};
      ASSERT_EQ(MDB_OK, mdb_fread(a2.net_file, static_cast<int32_t>(h.sign_txt_ofs), len, 2, nullptr));
      EXPECT_EQ(200u, static_cast<uint32_t>(len[0] | len[1] << 8) >> 2);
    }
    mdb_lnk_loc_type loc;
    ASSERT_EQ(MDB_OK, mdb_get_lnk_loc(&a2, &a2.net_file2, static_cast<uint32_t>(i), &loc));
    net::F2Location_t const& want = f2.f2Locations[i];
    EXPECT_EQ(want.name, loc.name_ndx);
    EXPECT_EQ(want.link, loc.lnk_ofs);
    EXPECT_EQ(want.zip ? want.zip : 0xFFFFFFFFu, loc.zip_ndx);
    EXPECT_EQ(want.city ? want.city : 0xFFFFFFFFu, loc.city_ndx);
  }
  uint32_t block = 0;
  ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&a2, 50, &block));
  EXPECT_EQ(1u, block);
}

TEST_F(UntNetLinks, BoxFromTheLinksLines) {
  Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
  Subdivision_t sub;
  sub.lat = 0x1000, sub.lon = 0x2000;
  Feature_t a, b;
  a.type = 0x01, a.label = 0, a.points = {{0, 0}, {10, 12}};
  b.type = 0x01, b.label = 0, b.points = {{10, 12}, {40, -6}};
  sub.lines = {a, b};
  t.subdivisions = {sub};
  net::Net_t model;
  net::F1Link_t one, two;
  one.levels = {{{1, 1}}};
  two.levels = {{{1, 1}, {1, 2}}};
  two.roadLength = 200;  // 51,200 semicircles: longer than the straight line
  model.f1 = {one, two};
  net::NetFile_t const file = net::BuildNetFile(model);
  Built_t built = Build(t);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, file.bytes);
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  MDB_work_area_tag_type& area = mFolder.Area();

  // The lines as the line reader gives them.
  MDB_uline_type la, lb;
  MDB_init_line(&la, 0x10001);
  MDB_init_line(&lb, 0x10002);
  // The low 15 bits of a line request are the most points to read.
  ASSERT_EQ(MDB_OK, MDB_get_line(&area, &la, 0x7FFF, nullptr));
  ASSERT_EQ(MDB_OK, MDB_get_line(&area, &lb, 0x7FFF, nullptr));
  ASSERT_EQ(2u, la.ual.pnts.size());
  // One unit of the 24-bit level is 256: north and east go up to the next multiple past the
  // edge, south and west down to the one below.
  auto up = [](int32_t v) { return (v + 256) / 256 * 256; };
  auto down = [](int32_t v) { return (v - 256) / 256 * 256 - ((v - 256) % 256 < 0 ? 256 : 0); };
  MDB_uline_type scratch;
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = file.f1Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, &scratch, 0x7FFF));
  EXPECT_EQ(up(la.ual.bbox.north), h.bbox.north);
  EXPECT_EQ(up(la.ual.bbox.east), h.bbox.east);
  EXPECT_EQ(down(la.ual.bbox.south), h.bbox.south);
  EXPECT_EQ(down(la.ual.bbox.west), h.bbox.west);
  // Without a line record the box is the whole world.
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0x7FFF));
  EXPECT_EQ(0x40000000, h.bbox.north);

  // Two lines: the rough box of the first line's first point and the last line's last
  // point for a road of 51,200 semicircles, then widened.
  h.lnk_ofs = file.f1Offsets[1];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, &scratch, 0x7FFF));
  scposn_type const p = la.ual.pnts.front(), q = lb.ual.pnts.back();
  int32_t const mlat = (p.lat + q.lat) / 2, mlon = (p.lon + q.lon) / 2, half = 51200 / 2 + 512;
  EXPECT_EQ(up(std::max({p.lat, q.lat, mlat + half})), h.bbox.north);
  EXPECT_EQ(up(std::max({p.lon, q.lon, mlon + half})), h.bbox.east);
  EXPECT_EQ(down(std::min({p.lat, q.lat, mlat - half})), h.bbox.south);
  EXPECT_EQ(down(std::min({p.lon, q.lon, mlon - half})), h.bbox.west);
  // A short road: the box of the two points only.
  MDB_bbox_type box;
  MDB_calc_rough_bbox(&p, &q, 1, &box);
  EXPECT_EQ(std::max(p.lat, q.lat), box.north);
  EXPECT_EQ(std::min(p.lon, q.lon), box.west);
}

}  // namespace unt_net_links_test
