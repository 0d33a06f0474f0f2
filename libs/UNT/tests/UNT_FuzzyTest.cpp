// Approximate name matching: the bounded edit distance against a plain Levenshtein model,
// stripping, the bit-parallel search, tokenizing and trimming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "MDB_Fuzzy.h"

namespace unt_fuzzy_test {

uint8_t Distance(char const* a, char const* b, uint8_t limit, bool strip = false) {
  // 99 is larger than any distance expected here, so a call that reports success without writing a
  // result is noticed.
  uint8_t d = 99;
  EXPECT_EQ(0u, mdb_fzy_get_edit_distance(a, strip, b, strip, limit, &d));
  return d;
}

TEST(MdbFuzzy, EditDistanceCases) {
  struct Case {
    char const* a;
    char const* b;
    uint8_t limit, distance;
    bool strip;
  };
  // A result above the limit only means too far: flaw and lawn are 2 apart, but with limit 0 the
  // answer is 1. With stripping, both spellings of the saint's name become StMarys and the
  // distance is 0.
  Case const cases[] = {
      {"flaw", "lawn", 5, 2, false},       {"flaw", "lawn", 0, 1, false},  // the first column already exceeds 0
      {"abc", "abcdef", 2, 3, false},      {"", "abc", 0, 3, false},       {"", "abc", 9, 3, false},
      {"abc", "", 1, 3, false},            {"kitten", "sitting", 9, 3, false},
      {"St. Mary's", "St Marys", 0, 0, true}, {"St. Mary's", "St Marys", 5, 2, false},
      {"same", "same", 0, 0, false},
  };
  for (auto const& c : cases) EXPECT_EQ(c.distance, Distance(c.a, c.b, c.limit, c.strip)) << c.a << " / " << c.b;
}

// The plain dynamic programme, unbounded.
unsigned Levenshtein(std::string const& a, std::string const& b) {
  // One row is enough: row[j] is the distance from the part of a read so far to the first j
  // characters of b, which for an empty a is j insertions.
  std::vector<unsigned> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<unsigned>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    unsigned diagonal = row[0];
    row[0] = static_cast<unsigned>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old value is saved before it is overwritten, because the next column needs it as its
      // diagonal.
      unsigned const up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1u : 0u)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

TEST(MdbFuzzy, EditDistanceIsExactUpToTheLimitAndAboveItOtherwise) {
  // The fixed seed makes a failing pair come back on every run.
  std::mt19937 rnd(112);
  for (int n = 0; n < 3000; ++n) {
    std::string a, b;
    std::size_t const la = rnd() % 12, lb = rnd() % 12;
    // Four letters and at most 11 characters make close pairs common, so both branches below are
    // exercised.
    for (std::size_t i = 0; i < la; ++i) a += static_cast<char>('a' + rnd() % 4);
    for (std::size_t i = 0; i < lb; ++i) b += static_cast<char>('a' + rnd() % 4);
    auto const limit = static_cast<uint8_t>(rnd() % 6);
    unsigned const exact = Levenshtein(a, b);
    uint8_t const d = Distance(a.c_str(), b.c_str(), limit);
    if (exact <= limit) {
      ASSERT_EQ(exact, d) << a << " / " << b << " limit " << int(limit);
    } else {
      // Only being above the limit is promised, since an early stop can report less than the exact
      // distance.
      ASSERT_GT(d, limit) << a << " / " << b << " limit " << int(limit);
    }
  }
}

TEST(MdbFuzzy, StripRemovesTheNineCharacters) {
  // An array, not a pointer to a literal, because the string is shortened in place.
  char s[] = "(A&B) #1";
  EXPECT_EQ(0u, mdb_fzy_strip_whitespace(s));
  EXPECT_STREQ("AB1", s);
  char t[] = " -.'\"()#&x,y";
  // All nine removed characters come first; the comma is not one of them and stays.
  mdb_fzy_strip_whitespace(t);
  EXPECT_STREQ("x,y", t);
}

TEST(MdbFuzzy, GrepFindsExactAndEmptyPatterns) {
  char const* text = "main street";
  uint32_t errors = 9;
  // The result points at the start of the match inside the text, and the 9 stored before shows
  // that the error count is really written.
  EXPECT_EQ(text + 1, mdb_fzy_grep(text, "ain", 0, &errors));
  EXPECT_EQ(0u, errors);
  EXPECT_EQ(text + 5, mdb_fzy_grep(text, "street", 0, nullptr));
  EXPECT_EQ(text, mdb_fzy_grep(text, "", 0, nullptr));
  EXPECT_EQ(nullptr, mdb_fzy_grep(text, "stret", 0, nullptr));
  // Blanks count here: nothing is stripped before the search.
  EXPECT_EQ(nullptr, mdb_fzy_grep(text, "mainstreet", 0, nullptr));
  // One substituted letter: none without errors, found with one.
  char const* typo = "mxin street";
  EXPECT_EQ(nullptr, mdb_fzy_grep(typo, "main", 0, nullptr));
  errors = 9;
  EXPECT_EQ(typo, mdb_fzy_grep(typo, "main", 1, &errors));
  EXPECT_EQ(1u, errors);
  EXPECT_EQ(nullptr, mdb_fzy_grep(text, "abcdefghijklmnopqrstuvwxyzabcdefg", 0, nullptr));
}

TEST(MdbFuzzy, TokenizeSplitsAtSeparatorRuns) {
  char s[] = " main ,,street;north";
  char** tokens = nullptr;
  void* buffer = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(0u, mdb_fzy_tokenize_string(s, &tokens, &buffer, &count));
  ASSERT_EQ(3u, count);
  EXPECT_STREQ("main", tokens[0]);
  EXPECT_STREQ("street", tokens[1]);
  EXPECT_STREQ("north", tokens[2]);
  EXPECT_EQ(nullptr, tokens[3]);  // room for the three separator runs plus one, cleared
  EXPECT_EQ(static_cast<void*>(tokens), buffer);
  // Tokens and buffer are one allocation owned by the caller, so it is freed once, and before the
  // next call overwrites both pointers.
  std::free(buffer);

  char empty[] = "";
  ASSERT_EQ(0u, mdb_fzy_tokenize_string(empty, &tokens, &buffer, &count));
  // An empty string succeeds without allocating, so there is nothing to free.
  EXPECT_EQ(0u, count);
  EXPECT_EQ(nullptr, tokens);
  EXPECT_EQ(nullptr, buffer);
  // Without a place for the buffer the call is refused with status 1.
  EXPECT_EQ(1u, mdb_fzy_tokenize_string(s, &tokens, nullptr, &count));
}

TEST(MdbFuzzy, TrimRemovesOuterBlanks) {
  uint32_t length = 99;
  char a[] = "  main  ";
  EXPECT_EQ(0u, mdb_fzy_trim_string(a, &length));
  EXPECT_STREQ("main", a);
  EXPECT_EQ(4u, length);
  char b[] = "   ";
  EXPECT_EQ(0u, mdb_fzy_trim_string(b, &length));
  // A string of blanks only becomes empty, with length 0, and is no error.
  EXPECT_STREQ("", b);
  EXPECT_EQ(0u, length);
  char c[] = " x ";
  // The length pointer is required: null is refused before the string is changed.
  EXPECT_EQ(1u, mdb_fzy_trim_string(c, nullptr));
  EXPECT_STREQ(" x ", c);
}

}  // namespace unt_fuzzy_test
