// The Japanese address levels trimmed to the kept maps: levels written last to first with the
// directory in level order, children renumbered through the level files, a same-level
// reference patched once its record is written, a continuation whose head was dropped, and
// the level files named from the output path and removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "MDR_Trimmer.h"
#include "MdrTestSupport.h"
#include "TLX_SearchIndexJapanese.h"

namespace mdr_trimmer_japanese_test {

namespace mb = tlx::mapbuild::mdr;

// Level widths of the test: 3-bit map index, a 24-bit name, 8-bit number, count, type and
// byte fields, 16-bit extra field.
mb::JapanLevel_t Level(std::vector<mb::JapanAddress_t> records) {
  mb::JapanLevel_t l;
  l.records = std::move(records);
  return l;
}
mb::JapanAddress_t Addr(uint32_t map, uint32_t name, uint32_t parent, uint32_t link, uint32_t type, uint8_t ha1 = 0) {
  mb::JapanAddress_t a;
  a.map = map, a.nameLabel = name, a.parent = parent, a.link = link, a.type = type, a.ha1 = ha1;
  return a;
}

struct Record_t { uint32_t map, name, number, count, type, ha1; };

// The output records of a level table, read from the layout: map index hn bits, then the
// fields above.
std::vector<Record_t> ReadLevel(mdr_test_support::Bytes const& b, uint32_t ofs, uint32_t size, unsigned hn) {
  unsigned const bits = hn + 24 + 8 * 5 + 16;
  std::vector<Record_t> out;
  uint64_t at = uint64_t{ofs} * 8;
  auto get = [&](unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++at) v |= static_cast<uint32_t>((b.at(at / 8) >> (at % 8)) & 1) << i;
    return v;
  };
  for (uint32_t k = 0; k < size * 8 / bits; ++k) {
    Record_t r;
    r.map = get(hn), r.name = get(24), r.number = get(8), r.count = get(8), r.type = get(8), r.ha1 = get(8);
    get(8), get(16);
    out.push_back(r);
  }
  return out;
}

TEST(MdrTrimmerJapanese, ThreeLevelsKeptForOneMap) {
  mb::Product_t p;
  p.mapIds = {501, 502};
  p.names = {"A"};
  mb::JapanIndex_t j;
  // Level 1: a prefecture whose children are records 1 and 2 of level 2.
  // Level 2: record 1 of the dropped map 2; record 2 with child 1 of level 3; record 3
  // refers to record 4 of its own level further down; records 4 and 5 continue record 3
  // (bit 4), whose map is kept.
  // Level 3: one record.
  j.levels = {Level({Addr(1, 10, 1, 2, 2)}),
              Level({Addr(2, 20, 1, 1, 3), Addr(1, 21, 1, 1, 3), Addr(1, 22, 4, 0, 0, 7), Addr(1, 23, 0, 0, 0x10),
                     Addr(1, 24, 0, 0, 0x10)}),
              Level({Addr(1, 30, 0, 0, 0)})};
  j.levels[1].records[0].type = 3;
  mdr_test_support::Bytes const index = mb::BuildJapanese(p, j);
  mdr_test_support::OpenMdr_t src(index);
  ASSERT_EQ(src.status, 0u);
  std::filesystem::path const out = std::filesystem::path(src.folder.Path()) / "OUT.MDR";
  mdr_test_support::Bytes b;
  {
    mdr::Trimmer_t t(src.wa);
    t.InitHeaders();
    t.mOutPath = src.PathOf("OUT.MDR");
    t.mMapIdxMap = {{1, 1}};
  t.mEstimatedSize = 1u << 20;
    t.mEstimatedSize = 1u << 20;  // the progress reference
    t.mOut.open(out, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(t.mOut.is_open());
    uint32_t const total = t.pack_japan_addr_tbls(100);
    EXPECT_TRUE(std::filesystem::exists(src.folder.Path() / "OUT0_ja_rnum.tmp"));
    EXPECT_TRUE(std::filesystem::exists(src.folder.Path() / "OUT2_ja_rnum.tmp"));
    t.mOut.close();
    b = src.ReadFile("OUT.MDR");
    uint32_t const dir = t.mNewHdr.u32(600), entry = t.mNewHdr.u32(608);
    EXPECT_EQ(entry, t.mOldHdr.u32(608));
    EXPECT_EQ(t.mNewHdr.u32(604), 3 * entry);
    EXPECT_EQ(dir + 3 * entry, 100 + total);
    ASSERT_EQ(b.size(), 100u + total);
    // Directory in level order; tables laid level 3, 2, 1.
    auto le = [&b](std::size_t at) { return mdr_test_support::Le(b, at, 4); };
    uint32_t const o1 = le(dir), o2 = le(dir + entry), o3 = le(dir + 2 * entry);
    EXPECT_EQ(o3, 100u);
    EXPECT_LT(o3, o2);
    EXPECT_LT(o2, o1);
    EXPECT_EQ(le(dir + 12) & 0x3F, 1u);  // one kept map: a 1-bit map index
    EXPECT_EQ(le(dir + 8), 1u + 24 + 40 + 16);
    auto const l3 = ReadLevel(b, o3, le(dir + 2 * entry + 4), 1);
    auto const l2 = ReadLevel(b, o2, le(dir + entry + 4), 1);
    auto const l1 = ReadLevel(b, o1, le(dir + 4), 1);
    ASSERT_EQ(l3.size(), 1u);
    ASSERT_EQ(l2.size(), 4u);
    ASSERT_EQ(l1.size(), 1u);
    // The prefecture's first child was dropped: it points at the second and counts one.
    EXPECT_EQ(l1[0].number, 1u);
    EXPECT_EQ(l1[0].count, 1u);
    EXPECT_EQ(l2[0].name, 21u);
    EXPECT_EQ(l2[0].number, 1u);
    EXPECT_EQ(l2[0].count, 1u);
    // The same-level reference is patched to the new number of record 4 (3).
    EXPECT_EQ(l2[1].name, 22u);
    EXPECT_EQ(l2[1].number, 3u);
    EXPECT_EQ(l2[1].ha1, 7u);
    // Continuations of a kept head keep bit 4.
    EXPECT_EQ(l2[2].type, 0x10u);
    EXPECT_EQ(l2[3].type, 0x10u);
    EXPECT_EQ(l3[0].name, 30u);
  }
  // The level files are gone once the trimmer is.
  EXPECT_FALSE(std::filesystem::exists(src.folder.Path() / "OUT0_ja_rnum.tmp"));
  EXPECT_FALSE(std::filesystem::exists(src.folder.Path() / "OUT1_ja_rnum.tmp"));
}

TEST(MdrTrimmerJapanese, ContinuationOfADroppedHeadLosesItsMark) {
  mb::Product_t p;
  p.mapIds = {501, 502};
  p.names = {"A"};
  mb::JapanIndex_t j;
  j.levels = {Level({Addr(2, 1, 0, 0, 0), Addr(1, 2, 0, 0, 0x10), Addr(1, 3, 0, 0, 0), Addr(1, 4, 0, 0, 0x10)})};
  mdr_test_support::OpenMdr_t src(mb::BuildJapanese(p, j));
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  t.InitHeaders();
  t.mOutPath = src.PathOf("X.mdr");
  t.mMapIdxMap = {{1, 1}};
  t.mEstimatedSize = 1u << 20;
  t.mOut.open(std::filesystem::path(src.folder.Path()) / "X.mdr", std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  t.pack_japan_addr_tbls(0);
  t.mOut.close();
  auto const b = src.ReadFile("X.mdr");
  auto const l = ReadLevel(b, 0, t.mNewHdr.u32(600), 1);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].type, 0u);  // head dropped: no longer a continuation
  EXPECT_EQ(l[1].type, 0u);
  EXPECT_EQ(l[2].type, 0x10u);
  EXPECT_TRUE(std::filesystem::exists(src.folder.Path() / "X0_ja_rnum.tmp"));
  // Without ".mdr" in the output path the tables cannot be packed.
  mdr::Trimmer_t bad(src.wa);
  bad.InitHeaders();
  bad.mOutPath = src.PathOf("Y.IDX");
  bad.mMapIdxMap = {{1, 1}};
  bad.mEstimatedSize = 1u << 20;
  EXPECT_THROW(bad.pack_japan_addr_tbls(0), mdr::Exception_t);
}

}  // namespace mdr_trimmer_japanese_test
