// The second layout's shared parts: the bit helpers, the ranges each kept state or country
// spelling takes from the kept lists, and the refusal of a source with both or neither of
// states and countries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDR_BitListBuffer.h"
#include "MDR_Trimmer.h"
#include "MdrMd2Test.h"
#include "MdrTestSupport.h"

namespace mdr_trimmer_v2_test {

TEST(MdrTrimmerV2, BitSizes) {
  struct Case_t { unsigned n; unsigned bits; };
  for (Case_t c : {Case_t{0, 32}, Case_t{1, 1}, Case_t{2, 1}, Case_t{3, 2}, Case_t{4, 2}, Case_t{5, 3},
                   Case_t{8, 3}, Case_t{9, 4}, Case_t{256, 8}, Case_t{257, 9}, Case_t{0xFFFFFFFF, 32}}) {
    EXPECT_EQ(mdr::Trimmer_t::get_bit_size(c.n), c.bits) << c.n;
  }
}

TEST(MdrTrimmerV2, BitPackBuffer) {
  unsigned char buf[8];
  std::fill(std::begin(buf), std::end(buf), 0xEE);  // stale bytes are cleared as they are reached
  unsigned idx = 0;
  unsigned char bit = 0;
  mdr::Trimmer_t::bit_pack_buffer(buf, &idx, &bit, 3, 5);
  mdr::Trimmer_t::bit_pack_buffer(buf, &idx, &bit, 7, 0x55);
  EXPECT_EQ(buf[0], 0xAD);
  EXPECT_EQ(buf[1], 0x02);
  EXPECT_EQ(idx, 1u);
  EXPECT_EQ(bit, 2);
  // Bits above nBits are not written; a value that ends on a byte boundary moves on.
  mdr::Trimmer_t::bit_pack_buffer(buf, &idx, &bit, 6, 0xFFFF);
  EXPECT_EQ(buf[1], 0xFE);
  EXPECT_EQ(idx, 2u);
  EXPECT_EQ(bit, 0);
  mdr::Trimmer_t::bit_pack_buffer(buf, &idx, &bit, 8, 0x3C);
  EXPECT_EQ(buf[2], 0x3C);
  EXPECT_EQ(idx, 3u);
  EXPECT_EQ(bit, 0);
  mdr::Trimmer_t::bit_pack_buffer(buf, &idx, &bit, 0, 1);
  EXPECT_EQ(buf[3], 0);  // cleared, nothing written
  EXPECT_EQ(idx, 3u);
  mdr::Trimmer_t::bit_pack_buffer(buf, &idx, &bit, 1, 1);
  mdr::Trimmer_t::bit_pack_buffer(buf, &idx, &bit, 32, 0x89ABCDEF);
  EXPECT_EQ(buf[3], 0xDF);  // 1, then the low 7 bits of 0xEF
  EXPECT_EQ(buf[4], 0x9B);
  EXPECT_EQ(buf[5], 0x57);
  EXPECT_EQ(buf[6], 0x13);
  EXPECT_EQ(buf[7], 0x01);
  EXPECT_EQ(idx, 7u);
  EXPECT_EQ(bit, 1);
}

// A trimmer over a small opened index; the ranges need no file access.
struct Fixture_t {
  Fixture_t() : index(Index()), trimmer(index.wa) {}
  static mdr_md2_test::Bytes Index() {
    mdr_md2_test::IndexSpec_t s;
    s.cities = {{"A", 1}};
    s.cityStreets = {"S"};
    return mdr_md2_test::MakeIndex(s);
  }
  static mdr::Trimmer_t::v2_sc_spell_type Spell(uint32_t rec, uint32_t main, uint32_t llocFirst, uint32_t llocCnt,
                                                uint32_t pfFirst = 0, uint32_t pfCnt = 0, uint32_t leadFirst = 0,
                                                uint32_t leadCnt = 0) {
    mdr::Trimmer_t::v2_sc_spell_type e;
    e.mSpellRec = rec, e.mMainSpellRec = main, e.mLlocFirstOld = llocFirst, e.mLlocCntOld = llocCnt;
    e.mPfFirstOld = pfFirst, e.mPfCntOld = pfCnt, e.mLeadFirstOld = leadFirst, e.mLeadCntOld = leadCnt;
    return e;
  }
  mdr_md2_test::OpenIndex_t index;
  mdr::Trimmer_t trimmer;
};

TEST(MdrTrimmerV2, CountryRanges) {
  Fixture_t f;
  auto& t = f.trimmer;
  // Kept lead records 2 and 3 (of 1 to 4), then the kept location records.
  t.mCntryLlocRnums = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{2, 3, 5, 7, 8, 9, 10, 11, 12, 13});
  t.mCntryPcodeFndrList = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{4, 6});
  using F = Fixture_t;
  t.mV2ScSpell = {F::Spell(1, 0, 5, 3, 3, 2, 1, 2),  // lead [2], location [5, 7], finder [4]
                  F::Spell(2, 9, 0, 0, 0, 0, 3, 2),  // an alias of a dropped spelling, lead [3]
                  F::Spell(3, 0, 8, 1, 5, 1),        // one kept location record; no kept finder
                  F::Spell(4, 0, 9, 10, 6, 1),       // five kept; finder [6]
                  F::Spell(5, 0, 20, 3),             // nothing kept
                  F::Spell(6, 1, 0, 0)};             // an alias of spelling 1
  t.mNewHdr.set_u32(640, 77);
  t.set_v2_cntry_ranges();
  auto const& v = t.mV2ScSpell;
  EXPECT_EQ(t.mNewHdr.u32(640), 2u);  // alias leads count too
  EXPECT_EQ(v[0].mLeadFirst, 1u);
  EXPECT_EQ(v[0].mLeadCnt, 1u);
  EXPECT_EQ(v[1].mLeadFirst, 2u);
  EXPECT_EQ(v[1].mLeadCnt, 1u);
  struct Want_t { uint32_t first, count; uint8_t bits; uint32_t pfFirst, pfCnt, mainIdx; };
  Want_t const want[] = {{3, 2, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0}, {5, 1, 1, 0, 0, 0},
                         {6, 5, 3, 2, 1, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].mLlocFirst, want[i].first) << i;
    EXPECT_EQ(v[i].mLlocCnt, want[i].count) << i;
    EXPECT_EQ(v[i].mLlocBits, want[i].bits) << i;
    EXPECT_EQ(v[i].mPfFirst, want[i].pfFirst) << i;
    EXPECT_EQ(v[i].mPfCnt, want[i].pfCnt) << i;
    EXPECT_EQ(v[i].mMainSpellIdx, want[i].mainIdx) << i;
  }
}

TEST(MdrTrimmerV2, StateRangesHaveNoLeads) {
  Fixture_t f;
  auto& t = f.trimmer;
  t.mStateLlocRnums = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{1, 2, 4});
  t.mStatePcodeFndrList = std::make_unique<std::vector<uint32_t>>();
  using F = Fixture_t;
  t.mV2ScSpell = {F::Spell(2, 0, 1, 3, 1, 4, 1, 1), F::Spell(3, 2, 0, 0), F::Spell(4, 0, 4, 1)};
  t.mNewHdr.set_u32(640, 77);
  t.set_v2_state_ranges();
  auto const& v = t.mV2ScSpell;
  EXPECT_EQ(t.mNewHdr.u32(640), 77u);
  EXPECT_EQ(v[0].mLeadFirst, 0u);
  EXPECT_EQ(v[0].mLlocFirst, 1u);
  EXPECT_EQ(v[0].mLlocCnt, 2u);
  EXPECT_EQ(v[0].mPfFirst, 0u);  // nothing kept of its finders
  EXPECT_EQ(v[1].mMainSpellIdx, 1u);
  EXPECT_EQ(v[2].mLlocFirst, 3u);
  EXPECT_EQ(v[2].mLlocBits, 1u);
}

TEST(MdrTrimmerV2, BothOrNeitherOfStatesAndCountriesIsRefused) {
  for (bool both : {true, false}) {
    Fixture_t f;
    f.trimmer.mNoStates = both, f.trimmer.mNoCountries = both;
    unsigned pos = 772;
    EXPECT_THROW(f.trimmer.do_v2_packing(&pos), mdr::Exception_t);
    EXPECT_EQ(pos, 772u);
    EXPECT_EQ(f.trimmer.mLlocBlockStarts, nullptr);  // refused before anything
  }
}

}  // namespace mdr_trimmer_v2_test

namespace mdr_trimmer_v2_test {

// The fast name-lookup file takes its path from the index path and its date from the index
// header of the same run; a path without a lower-case ".mdr" writes nothing.
TEST(MdrTrimmerFbn, PathAndHeaderDate) {
  {
    Fixture_t f;
    auto& t = f.trimmer;
    t.mOutPath = f.index.folder.PathOf("a.mdr.tmp.mdr");
    uint8_t const date[7] = {0xEA, 0x07, 12, 20, 7, 45, 33};
    std::memcpy(t.mNewHdr.bytes + 14, date, 7);
    try {
      t.pack_fbn_file();
    } catch (mdr::Exception_t const&) {
      // The feature packers may refuse this bare trimmer; the header is written first.
    }
    if (t.mFbnOut.is_open()) t.mFbnOut.close();
    auto const path = f.index.folder.Path() / "a.fbn.tmp.mdr";
    ASSERT_TRUE(std::filesystem::exists(path));
    mdr_md2_test::Bytes b;
    {
      std::ifstream in(path, std::ios::binary);
      b.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GE(b.size(), 177u);
    EXPECT_EQ(b[0] | b[1] << 8, 177);
    EXPECT_TRUE(std::equal(date, date + 7, b.begin() + 4));
    EXPECT_EQ(std::string(b.begin() + 11, b.begin() + 23), "000-00000-00");
    EXPECT_EQ(b[23], 2);
  }
  {
    Fixture_t f;
    f.trimmer.mOutPath = f.index.folder.PathOf("B.MDR");
    EXPECT_THROW(f.trimmer.pack_fbn_file(), mdr::Exception_t);
    EXPECT_FALSE(f.trimmer.mWritingFbn);
    for (auto const& e : std::filesystem::directory_iterator(f.index.folder.Path()))
      EXPECT_TRUE(e.path().extension() == ".MDR" || e.path().extension() == ".SRT") << e.path();
  }
}

}  // namespace mdr_trimmer_v2_test

namespace mdr_trimmer_v2_test {

// Five maps, postal codes spread over them, in the second layout (map-id flag bit 1).
mdr_test_support::Bytes SecondLayout(bool noStates) {
  namespace mb = tlx::mapbuild::mdr;
  mb::Product_t p;
  p.mapIds = {501, 502, 503, 504, 505};
  p.names = {"A", "B"};
  for (uint32_t m = 1; m <= 5; ++m)
    for (uint32_t k = 0; k < 2; ++k) p.postalCodes.push_back({m, 2 * m - 1 + k, 0});
  mdr_test_support::Bytes b = mb::BuildWithRecordNumbers(p);
  b[39] |= 0x2;
  if (noStates) b[311] |= 0x08;  // state location flags 0x800: no states
  return b;
}

TEST(MdrTrimmerV2Estimate, MarginAndFloor) {
  mdr_test_support::OpenMdr_t withStates(SecondLayout(false)), noStates(SecondLayout(true));
  ASSERT_EQ(withStates.status, 0u);
  ASSERT_EQ(noStates.status, 0u);
  for (std::vector<uint32_t> const& ids : {std::vector<uint32_t>{502}, std::vector<uint32_t>{501, 502, 503, 504, 505}}) {
    mdr::Trimmer_t a(withStates.wa), b(noStates.wa);
    ASSERT_TRUE(a.mIsV2);
    ASSERT_TRUE(b.mNoStates);
    uint32_t const ea = a.EstimateSize(ids), eb = b.EstimateSize(ids);
    EXPECT_GE(ea, 0x400000u);
    EXPECT_GE(eb, 0x400000u);
    EXPECT_EQ(ea - eb, 0x10000u);
    EXPECT_DOUBLE_EQ(a.mKeptMapRatio, ids.size() / 5.0);
  }
}

}  // namespace mdr_trimmer_v2_test

namespace mdr_trimmer_v2_test {

// The list buffer holds at most 8192 bits: a value that would pass them flushes the whole
// bytes first, keeping the partial byte; exactly 8192 bits are still held.
TEST(MdrBitListBuffer, FlushesBeforePassing8192Bits) {
  std::vector<unsigned char> out;
  std::vector<unsigned> flushes;
  mdr::BitListBuffer_t b([&](unsigned char const* d, unsigned n) {
    out.insert(out.end(), d, d + n);
    flushes.push_back(n);
  });
  for (unsigned i = 0; i < 8191; ++i) b.append(i & 1, 1);
  EXPECT_EQ(b.held(), 8191u);
  b.append(1, 1);  // 8191 + 1: no flush
  EXPECT_TRUE(flushes.empty());
  EXPECT_EQ(b.held(), 8192u);
  b.append(0x5, 3);  // 8192 + 3: flush first
  ASSERT_EQ(flushes.size(), 1u);
  EXPECT_EQ(flushes[0], 1024u);
  EXPECT_EQ(b.held(), 3u);
  for (unsigned i = 0; i < 1023; ++i) EXPECT_EQ(out[i], 0xAA) << i;
  EXPECT_EQ(out[1023], 0xAA);
  b.append(0x1F, 6);  // a partial byte moves to the front when flushed with it
  b.finish();
  ASSERT_EQ(out.size(), 1026u);
  EXPECT_EQ(out[1024], 0x5 | (0x1F << 3 & 0xFF));
  EXPECT_EQ(out[1025], 0x1F >> 5);
  EXPECT_EQ(b.written(), 1026u);
  // A flush that leaves a partial byte carries it on.
  std::vector<unsigned char> out2;
  mdr::BitListBuffer_t c([&](unsigned char const* d, unsigned n) { out2.insert(out2.end(), d, d + n); });
  for (unsigned i = 0; i < 2730; ++i) c.append(i % 8, 3);  // 8190 bits
  c.append(0x7F, 7);  // 8197 would pass: 1023 whole bytes go, 6 bits stay and 7 join them
  EXPECT_EQ(out2.size(), 1023u);
  EXPECT_EQ(c.held(), 13u);
  c.finish();
  ASSERT_EQ(out2.size(), 1025u);
  // Read the whole stream back as 3-bit values then the 7-bit one.
  auto bit = [&](uint64_t k) { return (out2[k / 8] >> (k % 8)) & 1; };
  for (unsigned i = 0; i < 2730; ++i) {
    unsigned v = bit(3 * i) | bit(3 * i + 1) << 1 | bit(3 * i + 2) << 2;
    ASSERT_EQ(v, i % 8) << i;
  }
  unsigned last = 0;
  for (unsigned k = 0; k < 7; ++k) last |= bit(8190 + k) << k;
  EXPECT_EQ(last, 0x7Fu);
}

}  // namespace mdr_trimmer_v2_test

namespace mdr_trimmer_v2_test {

// Zones: Europe (spelling 5) collects Germany (4) and France (3); with Germany dropped only
// France's zone record is written, its fields in the source's order: the member's entry in
// the first field, the zone's in the second (the field the engine's zone search keys on).
TEST(MdrTrimmerV2Spell, ZoneTableKeepsZonesWhoseSpellingsAreKept) {
  mdr_test_support::OpenMdr_t src(tlx::mapbuild::mdr::Build(tlx::mapbuild::mdr::SampleProduct()));
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  t.InitHeaders();
  auto const path = std::filesystem::path(src.folder.Path()) / "OUT.MDR";
  t.mOut.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(t.mOut.is_open());
  t.mV2ScSpell = {Fixture_t::Spell(3, 0, 0, 0), Fixture_t::Spell(5, 0, 0, 0)};
  EXPECT_EQ(t.pack_cntry_zone_tbl(10), 2u);
  EXPECT_EQ(t.mNewHdr.u32(652), 2u);
  EXPECT_EQ(t.mNewHdr.u32(656), 3u);
  t.mOut.close();
  auto const b = src.ReadFile("OUT.MDR");
  ASSERT_EQ(b.size(), 12u);
  uint32_t source[2] = {};
  ASSERT_EQ(MDB_mdr_get_cntry_zone(&src.wa, 2, source), 0u);
  ASSERT_EQ(source[1], 3u);  // first field: France
  ASSERT_EQ(source[0], 5u);  // second field: Europe
  EXPECT_EQ(b[10], 1);
  EXPECT_EQ(b[11], 2);
  // Everything kept: both zones.
  mdr::Trimmer_t all(src.wa);
  all.InitHeaders();
  all.mOut.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  all.mV2ScSpell = {Fixture_t::Spell(3, 0, 0, 0), Fixture_t::Spell(4, 0, 0, 0), Fixture_t::Spell(5, 0, 0, 0)};
  EXPECT_EQ(all.pack_cntry_zone_tbl(0), 4u);
}

}  // namespace mdr_trimmer_v2_test

namespace mdr_trimmer_v2_test {

// The blocked spelling accelerator: a block per spelling over its kept locations' street
// names, one entry per change of the first K letters; a spelling without locations takes
// its lead range (countries).
TEST(MdrTrimmerV2Spell, BlockedAcceleratorBlocks) {
  tlx::mapbuild::mdr::Product_t p = tlx::mapbuild::mdr::SampleProduct();
  for (auto& s : p.streets) s.low = 0, s.byte = 0;  // no prefix code or skip: names read whole
  // Country localities in the compact form of the second layout: streets 9 to 12.
  p.countryLocalityFlags = 0x1000;
  p.countryLocalities.clear();
  p.compactCountryLocalities = {{9, 0}, {10, 0}, {11, 0}, {12, 0}};
  mdr_test_support::OpenMdr_t src(tlx::mapbuild::mdr::Build(p));
  ASSERT_EQ(src.status, 0u);
  {  // states: localities 1 to 3 stand for streets 1 to 3 (BAHNHOFSTRASSE twice, HAUPTSTRASSE)
    mdr::Trimmer_t t(src.wa);
    t.InitHeaders();
    t.mNoStates = false, t.mNoCountries = true;
    t.mStateLlocRnums = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{1, 2, 3});
    auto a = Fixture_t::Spell(1, 0, 0, 0), b = Fixture_t::Spell(2, 0, 0, 0), c = Fixture_t::Spell(3, 0, 0, 0);
    a.mLlocFirst = 1, a.mLlocCnt = 1;
    b.mLlocFirst = 1, b.mLlocCnt = 3;
    t.mV2ScSpell = {a, b, c};
    uint32_t const bytes = t.create_blocked_sc_accel_tbl();
    auto const& v = t.mV2ScSpell;
    EXPECT_EQ(v[0].mAccIdxSz, 1u);  // one kept location: a one-byte index
    EXPECT_EQ(v[0].mAccKeyLen, 2u);
    EXPECT_EQ(v[0].mAccCnt, 1u);
    EXPECT_EQ(v[1].mAccOffset, 3u);
    EXPECT_EQ(v[1].mAccCnt, 2u);  // BAHNHOFSTRASSE twice gives one entry
    EXPECT_EQ(v[2].mAccKeyLen, 0u);
    EXPECT_EQ(v[2].mAccOffset, 9u);
    EXPECT_EQ(bytes, 9u);
    ASSERT_EQ(t.mAccTbls.size(), 1u);
    EXPECT_EQ(t.mAccTbls[0].mFlags, 0x8000);
    EXPECT_EQ(t.mAccTbls[0].mWord2, 1);
    EXPECT_EQ(t.mAccTbls[0].mKind, 6);
    ASSERT_EQ(t.mAccTbls[0].mEntries.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(t.mAccTbls[0].mEntries[2].mKey), 2), "HA");
    EXPECT_EQ(t.mAccTbls[0].mEntries[2].mRnum, 2u);
    EXPECT_EQ((t.mNewHdr.u32(310) >> 13) & 7, 1u);
  }
  {  // countries: no location range, a lead range over AVENUE FOCH and RUE DU BAC
    mdr::Trimmer_t t(src.wa);
    t.InitHeaders();
    t.mNoStates = true, t.mNoCountries = false;
    t.mCntryLlocRnums = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{1, 3});
    auto a = Fixture_t::Spell(1, 0, 0, 0);
    a.mLeadFirst = 1, a.mLeadCnt = 2;
    t.mV2ScSpell = {a};
    EXPECT_EQ(t.create_blocked_sc_accel_tbl(), 2u * 3u);
    EXPECT_EQ(t.mV2ScSpell[0].mAccCnt, 2u);
    ASSERT_EQ(t.mAccTbls.size(), 1u);
    EXPECT_EQ(t.mAccTbls[0].mKind, 7);
    EXPECT_EQ((t.mNewHdr.u32(324) >> 18) & 7, 1u);
  }
}

}  // namespace mdr_trimmer_v2_test

namespace mdr_trimmer_v2_test {

// Second-layout city tables over the sample product (state form, every map kept): every
// city gets a record, the alias MUENCHEN points at MUNICH's new number, the city list bytes
// precede the records, and the city Bloom filter written after them marks every city name.
TEST(MdrTrimmerV2City, CityRecordsAliasAndBloomFilter) {
  namespace mb = tlx::mapbuild::mdr;
  mb::Product_t p = mb::SampleProduct();
  // City localities name state localities (1 to 6), as a second-layout source has them.
  p.cityLocalityFlags = 0x20000;
  p.cityLocalities.clear();
  p.compactCityLocalities.clear();
  for (uint32_t i = 0; i < 9; ++i) p.compactCityLocalities.push_back({i % 6 + 1, 0});
  for (auto& c : p.cities) c.mapLabel |= 0x800000;  // each record starts a city of its own
  mdr_test_support::OpenMdr_t src(mb::BuildWithRecordNumbers(p));
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  t.EstimateSize({1001, 1002, 1003});
  t.mNoStates = false, t.mNoCountries = true;
  t.mStateLlocRnums = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{1, 2, 3, 4, 5, 6});
  t.mStateSpellRnums = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{1, 2, 3, 4});
  t.mStateCityMap = std::make_unique<std::multimap<mdr::Trimmer_t::LabelPair_t, uint32_t>>();
  // One main spelling entry per state the cities name, each over all six locations.
  for (uint32_t n = 1; n <= src.wa.city.cnt; ++n) {
    MDB_mdr_ucity_type c;
    ASSERT_EQ(MDB_mdr_get_city(&src.wa, &c, n), 0u);
    uint32_t name = 0, state = 0, country = 0;
    ASSERT_EQ(MDB_mdr_get_city_st_cntry(&src.wa, c.map, n, &name, &state, &country, true), 0u);
    bool known = false;
    for (auto const& e : t.mV2ScSpell) known |= e.mStateLbl == state && e.mCntryLbl == country;
    if (known) continue;
    auto e = Fixture_t::Spell(static_cast<uint32_t>(t.mV2ScSpell.size() + 1), 0, 1, 6);
    e.mStateLbl = state, e.mCntryLbl = country, e.mSpellFlags = 0x80;
    e.mLlocFirst = 1, e.mLlocCnt = 6, e.mLlocBits = 3;
    t.mV2ScSpell.push_back(e);
  }
  auto const path = std::filesystem::path(src.folder.Path()) / "OUT.MDR";
  t.mOut.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(t.mOut.is_open());
  unsigned cityBytes = 0;
  uint32_t const lists = t.pack_v2_city_and_city_lloc_tbls(100, cityBytes);
  auto const end = static_cast<uint32_t>(t.mOut.tellp());
  t.mOut.close();
  auto const b = src.ReadFile("OUT.MDR");
  uint16_t const rec = t.mNewHdr.u16(93);
  ASSERT_NE(rec, 0u);
  EXPECT_EQ(cityBytes, rec * src.wa.city.cnt);
  EXPECT_EQ(t.mCityRnumMap.size(), src.wa.city.cnt);
  EXPECT_EQ(t.mNewHdr.u32(296), 0x60000u);
  EXPECT_EQ(t.mNewHdr.u32(95) & 0xC10u, 0xC10u);
  // Nine main cities with one location each: one byte of list each.
  EXPECT_EQ(lists, 9u);
  // Each list holds its location's index in its spelling's range: state localities 1 to 6.
  for (unsigned i = 0; i < 9; ++i) EXPECT_EQ(b.at(100 + i), i % 6) << i;
  // The alias (record 10, MUENCHEN) carries MUNICH's number (3) in its list-offset field.
  unsigned const offsetAt = 100 + lists + 9u * rec + t.mNewMapIdxSz + ((t.mOldHdr.u32(95) & 3) + 1) + 3;
  EXPECT_EQ(b.at(offsetAt), 3);
  // The filter and the delimiter string follow the records.
  uint32_t const at = t.mNewHdr.u32(668), size = t.mNewHdr.u32(672);
  EXPECT_EQ(at, 100 + lists + cityBytes);
  EXPECT_EQ(size, 0x400000u);
  EXPECT_EQ(t.mNewHdr.u32(676) & 0x1F, 22u);
  EXPECT_EQ(t.mNewHdr.u32(704), at + size);
  EXPECT_EQ(end, at + size + 10);
  EXPECT_EQ(std::string(b.begin() + at + size, b.begin() + at + size + 10), std::string(", -'/.&\\\"\0", 10));
  for (char const* name : {"FRANKFURT", "KASSEL", "MUNICH", "NEUSTADT", "NUREMBERG", "PARIS", "VERSAILLES"}) {
    uint32_t h = 5381;
    for (unsigned char ch : std::string(name)) h = h * 33 + ch;
    h &= 0x7FFFFF;
    uint8_t const e = b.at(at + h / 2);
    EXPECT_EQ(((h % 2 == 0) ? e >> 4 : e) & 3, 3) << name;
  }
}

}  // namespace mdr_trimmer_v2_test
