// Road-sign records and texts of road links: hand-assembled sign fields read field by field,
// fields written by the test map builder iterated over shape-point ranges, text records
// language-filtered, packed numbers printed and sign strings condensed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "MDB_HostPort.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadSigns.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"
#include "TLX_RoadSigns.h"

namespace unt_road_signs_test {

using namespace tlx::mapbuild;
using Bytes = std::vector<uint8_t>;

class UntRoadSigns : public ::testing::Test {
 protected:
  // Opens a tile whose network sub-file holds the F2 links; the routing graph is marked as
  // of the second format, where the sign blocks lie in the network sub-file. The last link's
  // blocks may end where the file does.
  MDB_work_area_tag_type& Open(std::vector<net::F2Link_t> const& links) {
    net::Net_t n;
    n.netFlags = 0x8000;
    n.f2 = links;
    net::NetFile_t const file = net::BuildNetFile(n);
    mOffsets = file.f2Offsets;
    EXPECT_EQ(MDB_OK, mFolder.Open(signs::NetTile(file.bytes)));
    mFolder.Area().nod.f2_node_len = 1;
    return mFolder.Area();
  }
  // The destination points of the signs in [lo, hi) of link i, or the status.
  std::vector<int> Iterate(uint32_t link, uint16_t lo, uint16_t hi, unsigned* status = nullptr) {
    MDB_rte_sign_sws_type sws;
    sws.lnk_id = mOffsets[link];
    sws.lo_pnt_idx = lo, sws.hi_pnt_idx = hi;
    std::vector<int> out;
    unsigned s = MDB_get_1st_road_sign(&mFolder.Area(), &sws);
    while (s == MDB_OK) {
      out.push_back(sws.loc.dest_pnt_idx);
      EXPECT_EQ(mOffsets[link], sws.loc.dest_lnk_id);
      s = MDB_get_nxt_road_sign(&mFolder.Area(), &sws);
    }
    if (status) *status = s;
    return out;
  }
  TileFolder_t mFolder;
  std::vector<uint32_t> mOffsets;
};

net::F2Link_t Link(std::optional<Bytes> records, std::optional<Bytes> texts = std::nullopt) {
  net::F2Link_t l;
  l.names = {{0x10, false}};
  l.signRecords = std::move(records);
  l.signTexts = std::move(texts);
  return l;
}

TEST_F(UntRoadSigns, GoldenRecords) {
  // Widths 16 + 16 + 2: header 0x1F, dest 0x0102, sign 0x0304, high text 3, then sign link
  // 0x12345 with low text 2: an 8-byte record and text index 14.
  Bytes const wide = {0x1F, 0x02, 0x01, 0x04, 0x03, 0x03, 0x45, 0x23, 0x81};
  // Widths 2 + 2 + 0: dest 1, sign 2 in one byte, then link 7 with low text 1: 4 bytes.
  Bytes const narrow = {0x00, 0x09, 0x07, 0x00, 0x40, 0xFF, 0xFF};  // two bytes of remainder
  // Explicit length 4 (bit 5; L1 = 4 << 1) in a field with a trailing byte.
  Bytes const expl = {0x20, 0x08, 0x09, 0x07, 0x00, 0x40, 0xEE};
  MDB_work_area_tag_type& wa = Open({Link(wide), Link(narrow), Link(expl)});
  struct Case_t {
    uint32_t link;
    uint8_t rec_size;
    uint16_t dest, sign;
    uint32_t sign_link;
    uint8_t txt;
  } const cases[] = {{0, 8, 0x102, 0x304, 0x12345, 14}, {1, 4, 1, 2, 7, 1}, {2, 4, 1, 2, 7, 1}};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.link);
    MDB_rte_sign_sws_type sws;
    sws.lnk_id = mOffsets[c.link];
    sws.hi_pnt_idx = 0xFFFF;
    ASSERT_EQ(MDB_OK, MDB_get_1st_road_sign(&wa, &sws));
    EXPECT_EQ(c.rec_size, sws.rec_size);
    EXPECT_EQ(1, sws.rec_cnt);
    EXPECT_EQ(c.dest, sws.loc.dest_pnt_idx);
    EXPECT_EQ(c.sign, sws.loc.sign_pnt_idx);
    EXPECT_EQ(c.sign_link, sws.loc.sign_lnk_id);
    EXPECT_EQ(c.txt, sws.loc.txt_ndx);
    EXPECT_EQ(MDB_NONE, MDB_get_nxt_road_sign(&wa, &sws));
    EXPECT_TRUE(MDB_is_link_road_sign_dest(&wa, mOffsets[c.link]));
  }
}

TEST_F(UntRoadSigns, RangesAndAbsentRecords) {
  signs::SignRecordField_t f;
  f.destCode = 1, f.signCode = 2;
  for (uint16_t d : {1, 3, 5, 7}) f.records.push_back({d, static_cast<uint16_t>(d + 10), 0, 100u + d});
  signs::SignRecordField_t over = f;
  over.explicitLength = true;
  over.lengthOverride = 64;  // past the field
  MDB_work_area_tag_type& wa =
      Open({Link(signs::EncodeSignRecords(f)), Link(std::nullopt, Bytes{0x00, 0x00}), Link(Bytes{0x00}),
            Link(signs::EncodeSignRecords(over)), Link(std::nullopt)});
  EXPECT_EQ((std::vector<int>{3, 5}), Iterate(0, 2, 6));
  EXPECT_EQ((std::vector<int>{3, 5}), Iterate(0, 6, 2));  // high to low is swapped
  EXPECT_EQ((std::vector<int>{1, 3, 5, 7}), Iterate(0, 0, 8));
  unsigned s = 0;
  EXPECT_TRUE(Iterate(0, 4, 4, &s).empty());
  EXPECT_EQ(MDB_NONE, s);
  // Only a sign-text field, a record field of the header alone, none at all.
  for (uint32_t link : {1u, 2u, 4u}) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(Iterate(link, 0, 100, &s).empty());
    EXPECT_EQ(MDB_NONE, s);
  }
  EXPECT_FALSE(MDB_is_link_road_sign_dest(&wa, mOffsets[1]));
  EXPECT_FALSE(MDB_is_link_road_sign_dest(&wa, mOffsets[4]));
  // An explicit length beyond its field is refused.
  EXPECT_TRUE(Iterate(3, 0, 100, &s).empty());
  EXPECT_EQ(MDB_FAIL, s);
  MDB_rte_sign_sws_type sws;
  EXPECT_EQ(MDB_FAIL, MDB_get_1st_road_sign(&wa, &sws));  // link all ones
  EXPECT_EQ(MDB_FAIL, MDB_get_1st_road_sign(nullptr, &sws));
}

TEST_F(UntRoadSigns, TextRecordsAndLanguages) {
  uint8_t const user = MDB_get_language();
  uint8_t const other = static_cast<uint8_t>((user + 1) & 0x3F), third = static_cast<uint8_t>((user + 2) & 0x3F);
  signs::SignTextField_t t;
  t.keyCode = 2, t.valueCode = 2;
  signs::SignTextRecord_t r0;
  r0.groups[0] = {{0x12A, false}, {0x55, true}};
  r0.groups[1] = {{0x20, false}};
  r0.groups[3] = {{0x30, false}, {0x31, true}};
  signs::SignTextRecord_t r1;  // languages: group 0 holds the user's, group 1 does not
  r1.groups[0] = {{1, false}, {2, false}, {3, false}};
  r1.groups[1] = {{4, false}, {5, false}, {6, false}};
  r1.languages = std::vector<uint8_t>{other, user, other, third, other, third};
  signs::SignTextRecord_t big;
  for (uint32_t i = 0; i < 70; ++i) big.groups[i < 40 ? 0 : 2].push_back({i, false});
  t.entries = {{4, {r0, r1}}, {9, {big}}};
  MDB_work_area_tag_type& wa = Open({Link(std::nullopt, signs::EncodeSignTexts(t))});
  auto read = [&](uint16_t point, uint8_t ndx, unsigned* s) {
    MDB_rte_sign_loc_type loc;
    loc.sign_lnk_id = mOffsets[0], loc.sign_pnt_idx = point, loc.txt_ndx = ndx;
    uint32_t out[80] = {};
    uint8_t cnt = 0xEE;
    *s = MDB_get_road_sign_text(&wa, &loc, out, 80, &cnt);
    return std::vector<uint32_t>(out, out + cnt);
  };
  unsigned s = 0;
  // Kinds: group g gives 2g + bit 22, group 3 gives 7 - bit 22.
  EXPECT_EQ((std::vector<uint32_t>{0x12A, 1u << 23 | 0x55, 2u << 23 | 0x20, 7u << 23 | 0x30, 6u << 23 | 0x31}),
            read(4, 0, &s));
  EXPECT_EQ(MDB_OK, s);
  EXPECT_EQ((std::vector<uint32_t>{2, 2u << 23 | 4, 2u << 23 | 6}), read(4, 1, &s));
  std::vector<uint32_t> const kept = read(9, 0, &s);
  ASSERT_EQ(64u, kept.size());
  EXPECT_EQ(4u << 23 | 63, kept.back());
  EXPECT_TRUE(read(5, 0, &s).empty());  // no such key
  EXPECT_EQ(MDB_NONE, s);
  EXPECT_TRUE(read(2, 0, &s).empty());  // below every key
  EXPECT_EQ(MDB_NONE, s);
  EXPECT_TRUE(read(4, 5, &s).empty());  // a text index past the entry's records
  EXPECT_EQ(MDB_FAIL, s);
}

// The sample of every record width and both text-table forms (the fuzz seed) reads back.
TEST_F(UntRoadSigns, SampleNetwork) {
  net::Net_t const sample = signs::SampleSignNet();
  std::vector<net::F2Link_t> links = sample.f2;
  links.pop_back();
  MDB_work_area_tag_type& wa = Open(links);
  ASSERT_EQ(0u, mOffsets[0]);
  for (uint32_t link = 0; link < 4; ++link) {
    SCOPED_TRACE(link);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Iterate(link, 0, 100));
    MDB_rte_sign_sws_type sws;
    sws.lnk_id = mOffsets[link], sws.lo_pnt_idx = 3, sws.hi_pnt_idx = 4;
    ASSERT_EQ(MDB_OK, MDB_get_1st_road_sign(&wa, &sws));
    EXPECT_EQ(1, sws.loc.sign_pnt_idx);
    EXPECT_EQ(0u, sws.loc.sign_lnk_id);
    uint32_t out[20];
    uint8_t cnt = 0;
    ASSERT_EQ(MDB_OK, MDB_get_road_sign_text(&wa, &sws.loc, out, 20, &cnt));
    EXPECT_EQ(5, cnt);
    EXPECT_EQ(0x12Au, out[0]);
    cnt = 9;
    EXPECT_EQ(MDB_OK, MDB_get_road_sign_text(&wa, &sws.loc, out, 2, &cnt));  // room for two
    EXPECT_EQ(2, cnt);
  }
}

// The first format's sign block behind a link's node-data byte: bit 7 marks sign data, bit 0
// a bit field of n bits (a u16 4 bytes after the byte) to skip before the flags byte.
TEST_F(UntRoadSigns, GoldenFirstFormatBlock) {
  Bytes const bytes = {0x80, 0x03,                                // plain: flags 3
                       0x81, 0xEE, 0xEE, 0xEE, 0x0A, 0x00, 0xFF, 0xFF, 0x01,  // 10 bits skipped: flags 1
                       0x7F, 0x03,                                // no sign data
                       0x81, 0x00, 0x00, 0x00, 0xFF};            // a bit count cut by the end
  net::Net_t n;
  Bytes file = net::BuildNetFile(n).bytes;
  uint32_t const at = static_cast<uint32_t>(file.size());
  file.insert(file.end(), bytes.begin(), bytes.end());
  ASSERT_EQ(MDB_OK, mFolder.Open(signs::NetTile(file)));
  mdb_file_type const f = mFolder.Area().net_file;
  struct Case_t {
    uint32_t node;
    unsigned status;
    uint32_t pos;
    uint8_t flags;
  } const cases[] = {{at, MDB_OK, at + 2, 3}, {at + 2, MDB_OK, at + 11, 1}, {at + 11, MDB_NONE, 0, 0},
                     {at + 13, MDB_FAIL, 0, 0}, {at + 100, MDB_NONE, 0, 0}};
  for (Case_t const& c : cases) {
    uint32_t pos = 7;
    uint8_t flags = 7;
    EXPECT_EQ(c.status, mdb_get_sign_block_frmt1(f, c.node, &pos, &flags)) << c.node - at;
    EXPECT_EQ(c.pos, pos);
    EXPECT_EQ(c.flags, flags);
  }
}

TEST(UntRoadSignText, PackedNumbers) {
  MDB_work_area_tag_type wa{};
  struct Case_t {
    uint32_t val;
    uint16_t len;
    unsigned status;
    char const* text;
  } const cases[] = {{0x12A, 8, MDB_OK, "12A"}, {0, 8, MDB_OK, "0"}, {0x123, 3, MDB_NO_ROOM, "12"},
                     {0x3FFFFF, 8, MDB_OK, "3FFFFF"}, {0x100, 4, MDB_OK, "100"}};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.val);
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(c.status, MDB_get_road_sign_label(&wa, c.val, buf, c.len, 0, 0));
    EXPECT_STREQ(c.text, buf);
  }
  char buf[8] = "abc";
  EXPECT_EQ(MDB_OK, MDB_get_road_sign_label(&wa, 0x12A, buf, 8, 0, 1));  // spoken: no number
  EXPECT_STREQ("", buf);
}

// Label entries: kind 1 as stored, kinds 2-7 through the title-case filter; converted on
// request to wide text.
TEST(UntRoadSignText, Labels) {
  Tile_t tile = FullTile("LABELS", {{0, false, 24, 1}});
  tile.lblCoding = 9;
  tile.codePage = 1252;
  Bytes data{0};
  Bytes const label = EncodeLabel("MAIN ST", 9);
  data.insert(data.end(), label.begin(), label.end());
  data.resize(data.size() + 8, 0);
  tile.labelData = data;
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(Build(tile)));
  MDB_work_area_tag_type& wa = folder.Area();
  char buf[64];
  ASSERT_EQ(MDB_OK, MDB_get_road_sign_label(&wa, 1u << 23 | 1, buf, sizeof buf, 0, 0));
  EXPECT_STREQ("MAIN ST", buf);
  ASSERT_EQ(MDB_OK, MDB_get_road_sign_label(&wa, 2u << 23 | 1, buf, sizeof buf, 0, 0));
  EXPECT_STREQ("Main St", buf);
  ASSERT_EQ(MDB_OK, MDB_get_road_sign_label(&wa, 7u << 23 | 1, buf, sizeof buf, 1, 0));
  EXPECT_EQ(std::wstring(L"Main St"), std::wstring(reinterpret_cast<wchar_t const*>(buf)));
  ASSERT_EQ(MDB_OK, MDB_get_road_sign_label(&wa, 0x12A, buf, sizeof buf, 1, 0));
  EXPECT_EQ(std::wstring(L"12A"), std::wstring(reinterpret_cast<wchar_t const*>(buf)));
}

TEST(UntRoadSignText, Condensing) {
  MDB_work_area_tag_type wa{};
  wa.code_page = 1252;
  auto run = [&](std::vector<mdb_road_sign_str_data_type> const& recs, char const* sep) {
    char s[3][64 * 4] = {};
    EXPECT_TRUE(mdb_get_road_sign_condensed_strs(&wa, recs.data(), static_cast<uint32_t>(recs.size()), s[0],
                                                 sizeof s[0], s[1], sizeof s[1], s[2], sizeof s[2], sep));
    std::wstring out;
    for (auto& x : s) out += std::wstring(reinterpret_cast<wchar_t const*>(x)) + L"|";
    return out;
  };
  auto rec = [](char const* t, uint8_t kind) {
    mdb_road_sign_str_data_type r;
    std::strncpy(r.txt, t, sizeof r.txt - 1);
    r.kind = kind;
    return r;
  };
  struct Case_t {
    std::vector<mdb_road_sign_str_data_type> recs;
    char const* sep;
    wchar_t const* want;
  } const cases[] = {
      {{rec("12", 0), rec("A1", 1)}, "/", L"12/A1|||"},
      {{rec("N", 2), rec("S", 3), rec("O1", 6), rec("O2", 6), rec("E", 2), rec("X", 7)}, "/", L"|O1/O2||"},
      {{rec("N", 2), rec("X", 7), rec("O1", 6), rec("Y", 7)}, "/", L"|X/Y||"},
      {{rec("1", 0), rec("2", 1), rec("N", 2), rec("S", 2), rec("T", 4), rec("U", 5)}, "", L"1|N|T|"},
      {{rec("1", 0), rec("2", 1)}, nullptr, L"1|||"},
  };
  for (Case_t const& c : cases) EXPECT_EQ(std::wstring(c.want), run(c.recs, c.sep));
}

TEST(UntRoadSignText, AppendStr) {
  struct Case_t {
    char const* dst;
    uint32_t cap;
    char const* txt;
    char const* sep;
    char const* want;
  } const cases[] = {
      {"", 4, "abcdef", "/", "abc"}, {"ab", 8, "cd", "; ", "ab; cd"}, {"ab", 5, "cd", "; ", "ab; "},
      {"ab", 4, "cd", "; ", "ab"},   {"ab", 8, "cd", "", "ab"},       {"ab", 6, "cdef", "/", "ab/cd"},
  };
  for (Case_t const& c : cases) {
    char buf[16] = {};
    std::strcpy(buf, c.dst);
    append_str(nullptr, buf, c.cap, c.txt, c.sep);
    EXPECT_STREQ(c.want, buf) << c.dst << " + " << c.txt;
  }
}

// The side of the junction a sign stands on; a failed index lookup never takes the sign.
TEST(UntRoadSignText, ArrivingSide) {
  EXPECT_TRUE(mdb_sign_on_arriving_side(MDB_OK, 5, MDB_OK, 9, 5));
  EXPECT_FALSE(mdb_sign_on_arriving_side(MDB_OK, 5, MDB_OK, 9, 4));
  EXPECT_TRUE(mdb_sign_on_arriving_side(MDB_OK, 5, MDB_OK, 2, 4));
  EXPECT_FALSE(mdb_sign_on_arriving_side(MDB_OK, 5, MDB_OK, 2, 5));
  EXPECT_FALSE(mdb_sign_on_arriving_side(MDB_FAIL, 0, MDB_OK, 9, 5));
  EXPECT_FALSE(mdb_sign_on_arriving_side(MDB_OK, 5, MDB_NONE, 0, 7));
}

// Node indexes on links as the search asks for them: a missing pair is a failed lookup.
struct NodeIndexes_t {
  std::map<std::pair<uint32_t, uint32_t>, uint16_t> idx;
  static unsigned Get(void* ctx, uint32_t node, uint32_t link, uint16_t* out) {
    auto const& m = static_cast<NodeIndexes_t*>(ctx)->idx;
    auto const it = m.find({node, link});
    if (it == m.end()) return MDB_FAIL;
    *out = it->second;
    return MDB_OK;
  }
};

TEST_F(UntRoadSigns, SignAtJunction) {
  // Links: 0 arriving (J = 100 at point 4, K = 101 at point 0: K's side lies below 4),
  // 1 straight on, 2 and 3 turns with signs, 4 without.
  auto field = [](std::vector<signs::SignRecord_t> recs) {
    signs::SignRecordField_t f;
    f.destCode = 1, f.signCode = 1;
    f.records = std::move(recs);
    return signs::EncodeSignRecords(f);
  };
  MDB_work_area_tag_type& wa = Open({Link(std::nullopt), Link(std::nullopt), Link(Bytes{}), Link(Bytes{}),
                                     Link(std::nullopt)});
  uint32_t const a = mOffsets[0], b = mOffsets[1];
  // Now the real sign fields, which name the links by their offsets.
  std::vector<net::F2Link_t> links = {Link(std::nullopt), Link(std::nullopt),
                                      Link(field({{0, 2, 0, b}, {1, 6, 0, a}, {2, 2, 3, a}})),
                                      Link(field({{0, 1, 1, a}})), Link(std::nullopt)};
  Open(links);
  ASSERT_EQ(a, mOffsets[0]);
  uint32_t const c = mOffsets[2], d = mOffsets[3], e = mOffsets[4];
  MDB_adj_node_info_type adjs[5];
  uint32_t const nodes[5] = {101, 102, 103, 104, 105};
  for (int i = 0; i < 5; ++i) adjs[i].adj_node = nodes[i], adjs[i].adj_link = mOffsets[i];
  NodeIndexes_t ix;
  ix.idx = {{{100, a}, 4}, {{101, a}, 0}, {{100, c}, 0}, {{103, c}, 5},
            {{100, d}, 0}, {{104, d}, 3}, {{100, e}, 0}, {{105, e}, 2}};
  MDB_rte_sign_loc_type loc;
  // The sign on link 0 beyond J is passed over; the next one, on K's side, is taken.
  ASSERT_TRUE(mdb_find_sign_at_junction(&wa, adjs, 5, 0, 1, 100, &NodeIndexes_t::Get, &ix, &loc));
  EXPECT_EQ(c, loc.dest_lnk_id);
  EXPECT_EQ(2, loc.dest_pnt_idx);
  EXPECT_EQ(3, loc.txt_ndx);
  // Link 2's range ends before that sign: link 3's sign is found.
  ix.idx[{103, c}] = 2;
  ASSERT_TRUE(mdb_find_sign_at_junction(&wa, adjs, 5, 0, 1, 100, &NodeIndexes_t::Get, &ix, &loc));
  EXPECT_EQ(d, loc.dest_lnk_id);
  // Arriving from the other end (K above J) the near side is at and above J.
  // (the sign at point 6 now counts, the one at point 1 of link 3 no longer).
  ix.idx[{101, a}] = 9;
  ASSERT_TRUE(mdb_find_sign_at_junction(&wa, adjs, 5, 0, 1, 100, &NodeIndexes_t::Get, &ix, &loc));
  EXPECT_EQ(c, loc.dest_lnk_id);
  EXPECT_EQ(1, loc.dest_pnt_idx);
  EXPECT_FALSE(mdb_find_sign_at_junction(&wa, adjs, 5, 0, 2, 100, &NodeIndexes_t::Get, &ix, &loc));
  ix.idx[{103, c}] = 5;
  // Without K's index the side cannot be told: no sign is taken.
  ix.idx.erase({101, a});
  EXPECT_FALSE(mdb_find_sign_at_junction(&wa, adjs, 5, 0, 1, 100, &NodeIndexes_t::Get, &ix, &loc));
  ix.idx[{101, a}] = 0;
  // A range that cannot be looked up, and a node of two links.
  ix.idx.erase({103, c});
  EXPECT_FALSE(mdb_find_sign_at_junction(&wa, adjs, 5, 0, 1, 100, &NodeIndexes_t::Get, &ix, &loc));
  ix.idx[{103, c}] = 5;
  EXPECT_FALSE(mdb_find_sign_at_junction(&wa, adjs, 2, 0, 1, 100, &NodeIndexes_t::Get, &ix, &loc));
  // The turn with signs being the straight-on entry leaves only link 3.
  ASSERT_TRUE(mdb_find_sign_at_junction(&wa, adjs, 5, 0, 2, 100, &NodeIndexes_t::Get, &ix, &loc));
  EXPECT_EQ(d, loc.dest_lnk_id);
}

}  // namespace unt_road_signs_test
