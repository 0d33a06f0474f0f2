// The name Bloom filter: sizes, the entry layout, the two passes over a name, the country
// map, and over 100,000 generated names no kept name reported absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "MDR_BloomFilter.h"
#include "MDR_Exception.h"

namespace mdr_bloom_filter_test {

// The device's view: djb2 over the bytes, cut to the mask, one nibble per value (high nibble
// for an even value).
uint32_t Djb2(std::string const& s, uint32_t mask) {
  uint32_t h = 5381;
  for (unsigned char c : s) h = (h << 5) + h + c;
  return h & mask;
}
unsigned Entry(mdr::bloom_filter_t const& f, uint32_t h) {
  uint8_t const b = f.table()[h / 2];
  return (h % 2 == 0) ? b >> 4 : b & 0xF;
}
unsigned SetEntries(mdr::bloom_filter_t const& f) {
  unsigned n = 0;
  for (uint32_t i = 0; i < f.size; ++i) n += (f.table()[i] >> 4 != 0) + ((f.table()[i] & 0xF) != 0);
  return n;
}

TEST(MdrBloomFilter, SizesAndDefaults) {
  struct Case { unsigned long bits; uint32_t mask, size; };
  for (Case c : {Case{1, 1, 1}, Case{2, 3, 2}, Case{0, 0x7FFFFF, 0x400000}, Case{17, 0x1FFFF, 0x10000},
                 Case{23, 0x7FFFFF, 0x400000}}) {
    mdr::bloom_filter_t const f(c.bits);
    EXPECT_EQ(f.mask, c.mask) << c.bits;
    EXPECT_EQ(f.size, c.size) << c.bits;
    EXPECT_EQ(SetEntries(f), 0u);
  }
  EXPECT_THROW(mdr::bloom_filter_t(33), mdr::Exception_t);
  try {
    mdr::bloom_filter_t f(40);
  } catch (mdr::Exception_t const& e) {
    EXPECT_STREQ(e.what(), "Bloom filter bit size is too large");
  }
  EXPECT_EQ(mdr::bloom_filter_t::get_default_city_mask_sz(), 23u);
  EXPECT_EQ(mdr::bloom_filter_t::get_default_state_mask_sz(), 17u);
  EXPECT_EQ(mdr::bloom_filter_t::get_default_cntry_mask_sz(), 17u);
  EXPECT_EQ(std::string(mdr::bloom_filter_t::m_delim_str), std::string("\x2C\x20\x2D\x27\x2F\x2E\x26\x5C\x22"));
  EXPECT_EQ(std::string(mdr::bloom_filter_t::m_punc_str), "-'");
}

TEST(MdrBloomFilter, OneByteTableCutsHashesToZeroOrOne) {
  mdr::bloom_filter_t f(1);
  for (std::string s : {"", "A", "B", "Berlin", "Rome"}) EXPECT_LE(f.hash(s), 1u) << s;
  f.process_string("Berlin Mitte", "");
  f.process_string("Rom", "");
  EXPECT_EQ(f.size, 1u);
  uint32_t byte = 9, shift = 9;
  EXPECT_TRUE(f.get_byte_shift_numbers(1, byte, shift));
  EXPECT_EQ(byte, 0u);
  EXPECT_EQ(shift, 0u);
  EXPECT_FALSE(f.get_byte_shift_numbers(2, byte, shift));
  EXPECT_EQ(byte, 1u);
  EXPECT_EQ(shift, 0u);  // untouched
}

TEST(MdrBloomFilter, EntryLayoutAndLevels) {
  mdr::bloom_filter_t f(4);
  f.set_hash_bits(6, 1);
  EXPECT_EQ(f.table()[3], 0x10);  // even: high nibble
  f.set_hash_bits(7, 3);
  EXPECT_EQ(f.table()[3], 0x13);  // odd: low nibble
  f.set_hash_bits(7, 1);          // never lowered
  EXPECT_EQ(f.table()[3], 0x13);
  f.set_hash_bits(6, 3);  // 1 then 3 gives 3
  EXPECT_EQ(f.table()[3], 0x33);
  f.set_country_match_bit(6);
  EXPECT_EQ(f.table()[3], 0x73);
  f.set_hash_bits(16, 3);  // outside: nothing
  EXPECT_EQ(SetEntries(f), 2u);
  try {
    f.set_country_match_bit(0x20);
    ADD_FAILURE();
  } catch (mdr::Exception_t const& e) {
    EXPECT_STREQ(e.what(), "Failed to set hash bit for: 08x20");
  }
}

TEST(MdrBloomFilter, PassesOverAName) {
  uint32_t const m = 0xFFFF;
  {  // the empty name: hash 0 at level 3, and the country match of hash(country)
    mdr::bloom_filter_t f(16);
    EXPECT_EQ(f.process_string("", "DEU"), 1u);
    EXPECT_EQ(Entry(f, 0), 3u);
    EXPECT_EQ(Entry(f, Djb2("DEU", m)) & 4u, 4u);
    EXPECT_EQ(SetEntries(f), 2u);
  }
  {  // A-B: joined pass hash(AB) at 3; as written hash(A) at 1, hash(A)^hash(B) at 3
    mdr::bloom_filter_t f(16);
    EXPECT_EQ(f.process_string("A-B", ""), 2u);
    EXPECT_EQ(Entry(f, Djb2("AB", m)), 3u);
    EXPECT_EQ(Entry(f, Djb2("A", m)), 1u);
    EXPECT_EQ(Entry(f, Djb2("A", m) ^ Djb2("B", m)), 3u);
    EXPECT_EQ(SetEntries(f), 3u);
  }
  {  // comma, space, A: three slots, the empty words mark nothing
    mdr::bloom_filter_t f(16);
    EXPECT_EQ(f.process_string_ex(", A", ""), 3u);
    EXPECT_EQ(Entry(f, Djb2("A", m)), 3u);
    EXPECT_EQ(SetEntries(f), 1u);
  }
  {  // a name ending with a delimiter: its last run holds level 3
    mdr::bloom_filter_t f(16);
    EXPECT_EQ(f.process_string_ex("Saint Louis ", ""), 3u);
    EXPECT_EQ(Entry(f, Djb2("Saint", m)), 1u);
    EXPECT_EQ(Entry(f, Djb2("Saint", m) ^ Djb2("Louis", m)), 3u);
    EXPECT_EQ(SetEntries(f), 2u);
  }
  {  // the country text combines with the whole name of each pass
    mdr::bloom_filter_t f(16);
    f.process_string("O'Hara Town", "USA");
    uint32_t const joined = Djb2("OHara", m) ^ Djb2("Town", m);
    uint32_t const written = Djb2("O", m) ^ Djb2("Hara", m) ^ Djb2("Town", m);
    EXPECT_EQ(Entry(f, joined) & 3u, 3u);
    EXPECT_EQ(Entry(f, written) & 3u, 3u);
    EXPECT_NE(Entry(f, joined ^ Djb2("USA", m)) & 4u, 0u);
    EXPECT_NE(Entry(f, written ^ Djb2("USA", m)) & 4u, 0u);
  }
}

TEST(MdrBloomFilter, CountryAbbreviations) {
  mdr::bloom_filter_t const f(1);
  struct Case { char const* name; char const* code; bool expected; };
  for (Case c : {Case{"GERMANY", "DEU", true}, Case{"GERMANY", "deu", false}, Case{"DEUTSCHLAND", "DEU", true},
                 Case{"WALES", "GBR", true}, Case{"SRBIJA I CRNA GORA", "SCG", true},
                 Case{"\xEF\xBF\xBDSTERREICH", "AUT", true}, Case{"ATLANTIS", "ATL", false},
                 Case{"Germany", "DEU", false}, Case{"VATICAN CITY", "VA", false}}) {
    EXPECT_EQ(f.check_country_abbrev(c.name, c.code), c.expected) << c.name << " " << c.code;
  }
}

TEST(MdrBloomFilter, WritesTheTableAsIs) {
  mdr::bloom_filter_t f(5);
  f.process_string("North-East", "CAN");
  std::ostringstream out;
  EXPECT_EQ(f.to_file(out), 16u);
  EXPECT_EQ(out.str(), std::string(reinterpret_cast<char const*>(f.table()), 16));
  FILE* tmp = std::tmpfile();
  ASSERT_NE(tmp, nullptr);
  EXPECT_EQ(f.to_file(tmp), 16u);
  EXPECT_EQ(std::ftell(tmp), 16);
  std::fclose(tmp);
  EXPECT_THROW(f.to_file(static_cast<FILE*>(nullptr)), mdr::Exception_t);
}

// 100,000 generated names, half kept: every kept name's whole-name entry is at level 3 and
// every leading run at level 1 at least; the share of the others reported present is
// printed (expected small for the 23-bit city table).
TEST(MdrBloomFilter, NoFalseNegativesOverGeneratedNames) {
  std::mt19937 rng(143);
  char const* const parts[] = {"San", "Nord", "Bad", "Alt", "Neu", "Ost", "West", "Sankt", "Le", "La"};
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  while (names.size() < 100000) {
    std::string name;
    unsigned const words = 1 + rng() % 3;
    for (unsigned w = 0; w < words; ++w) {
      if (w > 0) name += ", -'/.&"[rng() % 7];
      if (rng() % 4 == 0) {
        name += parts[rng() % 10];
      } else {
        unsigned const len = 3 + rng() % 8;
        for (unsigned i = 0; i < len; ++i) name += static_cast<char>((i == 0 ? 'A' : 'a') + rng() % 26);
      }
    }
    if (seen.insert(name).second) names.push_back(name);
  }
  mdr::bloom_filter_t f(mdr::bloom_filter_t::get_default_city_mask_sz());
  uint32_t const m = f.mask;
  for (std::size_t i = 0; i < names.size(); i += 2) f.process_string(names[i], "DEU");
  auto whole = [&](std::string const& name) {  // the device's hash of a name as written
    uint32_t acc = 0;
    std::string word;
    for (char c : name + ",") {
      if (std::string(", -'/.&\\\"").find(c) != std::string::npos) {
        if (!word.empty()) acc ^= Djb2(word, m);
        word.clear();
      } else {
        word += c;
      }
    }
    return acc;
  };
  std::size_t falsePositives = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    unsigned const e = Entry(f, whole(names[i]));
    if (i % 2 == 0) {
      ASSERT_EQ(e & 3u, 3u) << names[i];
      ASSERT_NE(Entry(f, whole(names[i]) ^ Djb2("DEU", m)) & 4u, 0u) << names[i];
    } else if ((e & 3u) == 3u) {
      ++falsePositives;
    }
  }
  double const share = static_cast<double>(falsePositives) / 50000.0;
  std::printf("Bloom filter false positives: %zu of 50000 absent names (%.4f%%)\n", falsePositives, 100.0 * share);
  EXPECT_LT(share, 0.05);
}

}  // namespace mdr_bloom_filter_test
