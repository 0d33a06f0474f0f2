// Table packers of the search-index trimmer on indexes made for one case each: postal-code
// finder widths and their block flushing, phone references of dropped maps, feature group
// widths, and the country spelling whose main-spelling flag is clear.
#include <gtest/gtest.h>

#include <filesystem>

#include "MDB_MdrRecords.h"
#include "MDR_Trimmer.h"
#include "MdrTestSupport.h"

namespace {

using mdr_test_support::Bytes;
using mdr_test_support::Le;
using mdr_test_support::OpenMdr_t;
namespace mb = tlx::mapbuild::mdr;

void OpenOut(mdr::Trimmer_t& t, OpenMdr_t const& src) {
  t.mOut.open(std::filesystem::path(src.folder.Path()) / "OUT.MDR",
              std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(t.mOut.is_open());
  t.mEstimatedSize = 1u << 20;
}

// Maps 1 .. maps, one finder block per map (value width 4 bits), finders over the blocks.
mb::Product_t Finders(uint32_t maps, std::vector<uint32_t> const& finderBlocks) {
  mb::Product_t p;
  for (uint32_t m = 1; m <= maps; ++m) {
    p.mapIds.push_back(900 + m);
    p.finderBlocks.push_back({m, m, 0});
  }
  p.names = {"X"};
  p.stateSpellings.resize(1);  // one region bit in the block entries
  p.finderBlockFlags = 0x3;
  p.finderFlags = 0x2;
  for (uint32_t b : finderBlocks) p.finders.push_back({b, static_cast<uint8_t>(0x40 + b), 0xFFFFFFFF, b % 2 == 1});
  return p;
}

TEST(MdrTrimmerPcode, FinderBlockAndEntryWidths) {
  {
    // One map of one: one map bit in and out.
    OpenMdr_t src(mb::BuildWithRecordNumbers(Finders(1, {0, 0})));
    ASSERT_EQ(src.status, 0u);
    mdr::Trimmer_t t(src.wa);
    t.EstimateSize({901});
    OpenOut(t, src);
    EXPECT_EQ(t.pack_pcode_fndr_blk_tbl(0), 1u + 4u + 1u);
    EXPECT_EQ(t.mNewHdr.rec_sz(526), 6u);
    EXPECT_EQ(t.mPcodeRnumMap, (std::map<uint32_t, uint32_t>{{0, 0}}));
  }
  // Four maps, three kept: three block entries, so the finder's block index takes 2 bits.
  OpenMdr_t src(mb::BuildWithRecordNumbers(Finders(4, {0, 1, 2, 3, 3})));
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  t.EstimateSize({901, 903, 904});
  OpenOut(t, src);
  EXPECT_EQ(t.pack_pcode_fndr_blk_tbl(0), 3u * (2u + 4u + 1u));
  EXPECT_EQ(t.mPcodeRnumMap, (std::map<uint32_t, uint32_t>{{0, 0}, {2, 1}, {3, 2}}));
  t.mPcodeFndrRnums = std::make_unique<std::vector<uint32_t>>();
  uint32_t const at = 3;
  EXPECT_EQ(t.pack_pcode_fndr_tbl(at), 4u * (2u + 8u + 1u));
  EXPECT_EQ(*t.mPcodeFndrRnums, (std::vector<uint32_t>{1, 3, 4, 5}));
  EXPECT_EQ(t.mNewHdr.rec_sz(512), 11u);
  EXPECT_EQ(t.mNewHdr.flags(512), 0x2u);
  t.mOut.flush();
  Bytes const out = src.ReadFile("OUT.MDR");
  ASSERT_EQ(out.size(), at + 6u);
  // Entries: block 0, 1, 2, 2 (new numbering), value bytes and flag bits.
  uint64_t bits = 0;
  for (unsigned i = 0; i < 6; ++i) bits |= uint64_t{out[at + i]} << (8 * i);
  auto entry = [bits](unsigned k) { return (bits >> (11 * k)) & 0x7FF; };
  EXPECT_EQ(entry(0), 0u | (0x40u << 2) | (0u << 10));
  EXPECT_EQ(entry(1), 1u | (0x42u << 2) | (0u << 10));
  EXPECT_EQ(entry(2), 2u | (0x43u << 2) | (1u << 10));
  EXPECT_EQ(entry(3), 2u | (0x43u << 2) | (1u << 10));
}

TEST(MdrTrimmerPcode, StateFinderTableFlushesWholeBlocks) {
  // Five finder records kept; 2000 state entries refer to them: 3-bit entries, 6000 bits.
  mb::Product_t p = Finders(1, {0, 0, 0, 0, 0});
  p.stateFinderBits = 3;
  for (uint32_t i = 0; i < 2000; ++i) p.stateFinders.push_back(i % 5 + 1);
  OpenMdr_t src(mb::BuildWithRecordNumbers(p));
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  t.EstimateSize({901});
  OpenOut(t, src);
  t.mPcodeFndrRnums = std::make_unique<std::vector<uint32_t>>();
  t.fetch_rnums(*t.mPcodeFndrRnums, 8, 0);
  ASSERT_EQ(t.mPcodeFndrRnums->size(), 5u);
  t.mStatePcodeFndrList = std::make_unique<std::vector<uint32_t>>();
  EXPECT_EQ(t.pack_state_pcode_fndr_tbl(0), 6000u);
  EXPECT_EQ(t.mNewHdr.u16(548), 3u);
  EXPECT_EQ(t.mStatePcodeFndrList->size(), 2000u);
  t.mOut.flush();
  Bytes const out = src.ReadFile("OUT.MDR");
  ASSERT_EQ(out.size(), 512u + 238u);
  for (unsigned k : {0u, 1u, 1364u, 1365u, 1999u}) {  // entries on both sides of the flush
    uint32_t v = 0;
    for (unsigned b = 0; b < 3; ++b) v |= ((out[(3 * k + b) / 8] >> ((3 * k + b) % 8)) & 1u) << b;
    EXPECT_EQ(v, k % 5 + 1) << k;
  }
}

TEST(MdrTrimmerPhone, ReferencesOfDroppedMapsPointAtTheNextKeptRecord) {
  mb::Product_t p;
  p.mapIds = {801, 802, 803};
  p.names = {"X"};
  mb::File_t file = mb::Layout(p);
  // Phone records: an 8-bit number and a 2-bit map index; maps 1, 2, 1, 3, 2, 1.
  std::vector<uint32_t> const maps = {1, 2, 1, 3, 2, 1};
  std::vector<mb::BitFields_t> records;
  for (size_t i = 0; i < maps.size(); ++i) records.push_back({{0x10 + i, 8}, {maps[i], 2}});
  mb::Table_t recs;
  recs.data = mb::BitRecords(records, 10);
  recs.recSize = 10;
  recs.flags = (8u << 5) | (2u << 24);
  file.tables[568] = recs;
  mb::Table_t refs;
  refs.data = {1, 2, 5, 6, 0, 2};
  refs.recSize = 1;
  file.tables[584] = refs;
  mb::Product_t withBlocks = p;
  Bytes bytes = mb::BuildWithRecordNumbers(withBlocks);
  // Graft the phone tables of the hand-made layout onto the index with record-number blocks.
  Bytes const phones = mb::Build(file);
  auto const at = static_cast<uint32_t>(bytes.size());
  for (unsigned d : {568u, 584u}) {
    uint32_t const ofs = Le(phones, d, 4), size = Le(phones, d + 4, 4);
    uint32_t const here = static_cast<uint32_t>(bytes.size());
    bytes.insert(bytes.end(), phones.begin() + ofs, phones.begin() + ofs + size);
    for (unsigned i = 0; i < 16; ++i) bytes[d + i] = phones[d + i];
    for (unsigned i = 0; i < 4; ++i) bytes[d + i] = static_cast<uint8_t>(here >> (8 * i));
  }
  ASSERT_GT(bytes.size(), at);
  OpenMdr_t src(bytes);
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  t.EstimateSize({801, 803});
  OpenOut(t, src);
  uint32_t const written = t.pack_phone_num_tbls(0, false);
  t.mOut.flush();
  Bytes const out = src.ReadFile("OUT.MDR");
  // Four kept records of 8 + 2 bits (two map bits for two kept maps), then the references.
  EXPECT_EQ(t.mNewHdr.u32(576), 10u);
  EXPECT_EQ(t.mNewHdr.u32(572), 5u);
  EXPECT_EQ(written, 5u + 6u);
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(Bytes(out.begin() + 5, out.end()), (Bytes{1, 2, 4, 4, 0, 2}));
  uint64_t bits = 0;
  for (unsigned i = 0; i < 5; ++i) bits |= uint64_t{out[i]} << (8 * i);
  std::vector<std::pair<uint32_t, uint32_t>> kept;
  for (unsigned k = 0; k < 4; ++k) kept.emplace_back((bits >> (10 * k)) & 0xFF, (bits >> (10 * k + 8)) & 3);
  EXPECT_EQ(kept, (std::vector<std::pair<uint32_t, uint32_t>>{{0x10, 1}, {0x12, 1}, {0x13, 2}, {0x15, 1}}));
}

// Phone records without a map index field: every record is kept as it is, and the output
// header declares the same record layout (no map index bits added).
TEST(MdrTrimmerPhone, RecordsWithoutMapIndexKeepTheirLayout) {
  mb::Product_t p;
  p.mapIds = {801, 802, 803};
  p.names = {"X"};
  mb::File_t file = mb::Layout(p);
  std::vector<mb::BitFields_t> records;
  for (uint32_t i = 0; i < 3; ++i) records.push_back({{0x10 + i, 8}});
  mb::Table_t recs;
  recs.data = mb::BitRecords(records, 8);
  recs.recSize = 8;
  recs.flags = 8u << 5;
  file.tables[568] = recs;
  Bytes bytes = mb::BuildWithRecordNumbers(p);
  Bytes const phones = mb::Build(file);
  uint32_t const ofs = Le(phones, 568, 4), size = Le(phones, 572, 4);
  auto const here = static_cast<uint32_t>(bytes.size());
  bytes.insert(bytes.end(), phones.begin() + ofs, phones.begin() + ofs + size);
  for (unsigned i = 0; i < 16; ++i) bytes[568 + i] = phones[568 + i];
  for (unsigned i = 0; i < 4; ++i) bytes[568 + i] = static_cast<uint8_t>(here >> (8 * i));
  OpenMdr_t src(bytes);
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  t.EstimateSize({801, 803});
  OpenOut(t, src);
  EXPECT_EQ(t.pack_phone_num_tbls(0, false), 3u);
  t.mOut.flush();
  EXPECT_EQ(src.ReadFile("OUT.MDR"), (Bytes{0x10, 0x11, 0x12}));
  EXPECT_EQ(t.mNewHdr.u32(576), 8u);
  EXPECT_EQ(t.mNewHdr.u32(580), 8u << 5);
}

TEST(MdrTrimmerFeature, TwoHundredFeaturesTakeThreeByteGroupRecords) {
  mb::Product_t const p = mb::TrimSchema(27, 3);
  ASSERT_GE(p.features.size(), 200u);
  ASSERT_LT(p.features.size(), 256u);
  OpenMdr_t src(mb::BuildWithRecordNumbers(p));
  mdr::Trimmer_t t(src.wa);
  std::vector<uint32_t> ids(p.mapIds.begin(), p.mapIds.end());
  t.TrimMdr(src.PathOf("OUT.MDR"), ids, nullptr, nullptr);
  EXPECT_EQ(t.mNewHdr.rec_sz(141), 2u);
  EXPECT_EQ(t.mNewHdr.size(155), 3u * p.features.size());
  EXPECT_EQ(t.mNewHdr.size(141), 2u * 2u);
}

TEST(MdrTrimmerState, AliasCountrySpellingListsNoCities) {
  // Country spellings with the main-spelling flag in a byte field: the main one covers the
  // first two alpha records, an alias of the same label the last two.
  mb::Product_t p = mb::TrimSchema(4, 2);
  p.countrySpellingFlags |= 0x80;
  mb::Spelling_t alias = p.countrySpellings[0];
  alias.list = 3, alias.isBase = false, alias.base = 1, alias.cityFirst = 0, alias.stateFirst = 0;
  p.countrySpellings.push_back(alias);
  OpenMdr_t src(mb::BuildWithRecordNumbers(p));
  ASSERT_EQ(src.status, 0u);
  mdr::Trimmer_t t(src.wa);
  t.TrimMdr(src.PathOf("OUT.MDR"), {70001, 70002, 70003, 70004}, nullptr, nullptr);
  Bytes const out = src.ReadFile("OUT.MDR");
  // Each city group once in the country-city table, each state once in the country-state
  // table, and the alias's record with both fields 0.
  uint32_t const cityEntries = t.mNewHdr.size(356) / t.mNewHdr.rec_sz(356);
  EXPECT_EQ(cityEntries, 5u);
  EXPECT_EQ(t.mNewHdr.size(370) / t.mNewHdr.rec_sz(370), 2u);
  uint32_t const spl = t.mNewHdr.ofs(412), rs = t.mNewHdr.rec_sz(412);
  ASSERT_EQ(t.mNewHdr.size(412), 2 * rs);
  // Record: first alpha (1 byte), location (1), country-city (1), country-state (1), accelerator.
  EXPECT_EQ(out[spl + 2], 1u);
  EXPECT_EQ(out[spl + 3], 1u);
  EXPECT_EQ(out[spl + rs + 2], 0u);
  EXPECT_EQ(out[spl + rs + 3], 0u);
  // The city cut by the border of maps 1 and 2: two records, only the first marked as the
  // start of its group.
  OpenMdr_t trimmed(out, "OUT");
  ASSERT_EQ(trimmed.status, 0u);
  ASSERT_EQ(trimmed.wa.city.cnt, 6u);
  std::vector<bool> starts;
  for (uint32_t n = 1; n <= trimmed.wa.city.cnt; ++n) {
    MDB_mdr_ucity_type c;
    ASSERT_EQ(MDB_mdr_get_city(&trimmed.wa, &c, n), 0u);
    starts.push_back((c.map_lbl & 0x800000u) != 0);
  }
  EXPECT_EQ(starts, (std::vector<bool>{true, false, true, true, true, true}));
}

}  // namespace

namespace {

// Street names of the form prefix, 0x1E, base, 0x1F, suffix; the one-byte field counts the
// prefix bytes the base name skips. One base name has the prefixes, another the suffixes.
// (The engine's base-name option keeps the suffix on the base today, so every suffixed name
// is a base of its own and the suffix width stays 1 bit; a case that needs more suffix bits
// waits for the engine.)
TEST(MdrTrimmerCity, BodyFlagWidthsFromPrefixesAndSuffixes) {
  struct Case_t { unsigned prefixes, suffixes; uint32_t prefixBits, bytes; };
  for (Case_t const c : {Case_t{3, 5, 2, 1}, Case_t{0, 0, 0, 1}, Case_t{1, 1, 1, 1}, Case_t{5, 0, 3, 1}}) {
    mb::Product_t p;
    p.mapIds = {601};
    p.streetFlags = 0x1 | 0x20;
    auto street = [&p](std::string const& prefix, std::string const& base, std::string const& suffix) {
      std::string name = prefix.empty() ? base : prefix + "\x1E" + base;
      if (!suffix.empty()) name += "\x1F" + suffix;
      mb::Street_t s;
      s.map = 1, s.mapLabel = static_cast<uint32_t>(0x100 + p.streets.size());
      s.label = p.Label(p.names.size());
      s.byte = static_cast<uint8_t>(prefix.empty() ? 0 : prefix.size() + 1);
      p.names.push_back(name);
      p.streets.push_back(s);
    };
    street("", "ASH", "");
    for (unsigned k = 0; k < c.prefixes; ++k) street(std::string(1, static_cast<char>('A' + k)), "ELM", "");
    for (unsigned k = 0; k < c.suffixes; ++k) street("", "OAK", std::string("S").append(std::to_string(10 + k)));
    OpenMdr_t src(mb::BuildWithRecordNumbers(p));
    ASSERT_EQ(src.status, 0u);
    mdr::Trimmer_t t(src.wa);
    t.EstimateSize({601});
    uint32_t bytes = 0, prefixBits = 0, progress = 0;
    ASSERT_EQ(t.GetBodyFlagsFieldSize(bytes, prefixBits, progress), 0u);
    EXPECT_EQ(prefixBits, c.prefixBits) << c.prefixes << " prefixes";
    EXPECT_EQ(bytes, c.bytes) << c.suffixes << " suffixes";
  }
}

}  // namespace
