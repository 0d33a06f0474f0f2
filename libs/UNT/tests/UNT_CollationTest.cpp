// The collation over sort files made by the test writer: byte behaviour without a table,
// levels, ignorable characters, accents, expansions, contractions, backward levels, UTF-8
// tables with computed ideograph weights, double-byte code pages with and without lead-byte
// tables, substring search, base characters and weight strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MDB_Collation.h"
#include "UNT_SortFolder.h"

namespace unt_collation_test {

using namespace tlx::mapbuild::srt;

// Checks how strings compare, measure and convert under sort tables with known weights. A test
// adjusts a table, opens it through a SortFolder_t, which supplies the work area, and passes that
// area to the collation calls; the first test only initialises an area, so no table is loaded.
// ExpectComparisons checks the order of string pairs, while Weights shows the numbers behind such
// an order. A table change takes effect only when the folder is opened again, so flags and
// characters are set before Open.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Copies the weights into vectors before the destroy call releases the structure. The requested
// capacity is 0, so making room is left to the library. The checks are EXPECT rather than ASSERT
// because a fatal gtest assertion needs a function returning void. When asked for, positions holds
// for each weight the index of the unit it came from, so it is as long as the result.
std::vector<uint16_t> Weights(MDB_srt_wa_tag_type* area, char const* s, uint8_t level,
                              std::vector<uint8_t>* positions = nullptr) {
  MDB_chr_weights_str_type w;
  EXPECT_EQ(0u, MDB_chr_weights_init(&w, 0));
  EXPECT_EQ(0u, MDB_chr_weights_fetch(area, s, level, &w));
  std::vector<uint16_t> out(w.weights, w.weights + w.count);
  if (positions) positions->assign(w.positions, w.positions + w.count);
  MDB_chr_weights_destroy(&w);
  return out;
}

// One comparison and its exact answer: -1, 0 or 1, not merely a sign.
struct Cmp_t {
  char const* a;
  char const* b;
  // Counts units of the text, not bytes or weights; kAll lets the strings' own ends decide.
  uint32_t n;
  // The last level consulted: lower levels decide first, and a higher one matters only on a tie.
  // 255 goes through the levels and then lets the raw bytes break a remaining tie.
  uint8_t level;
  int result;
};

void ExpectComparisons(MDB_srt_wa_tag_type* area, std::vector<Cmp_t> const& cases) {
  for (auto const& c : cases) {
    EXPECT_EQ(c.result, mdb_chr_strncmp_lvls(area, c.a, c.b, c.n, c.level))
        << "\"" << c.a << "\" / \"" << c.b << "\" n " << c.n << " level " << int(c.level);
  }
}

TEST(MdbCollation, WithoutATableBytesDecide) {
  MDB_srt_wa_tag_type area;
  MDB_init_srt_work_area(&area);
  // Bytes compare as unsigned: 0xE9 is 233 and sorts after e, 101, where a signed char would be
  // negative and sort before it. A null string sorts before a non-empty one.
  ExpectComparisons(&area, {{"abc", "abd", 2, 0, 0}, {"abc", "abd", 3, 0, -1}, {"abd", "abc", kAll, 0, 1},
                            {"ab", "abc", kAll, 0, -1}, {"\xE9", "e", kAll, 0, 1}, {"abc", nullptr, 3, 0, 1}});
  uint32_t elements = 0;
  EXPECT_EQ(4u, mdb_chr_strlen(&area, "chat", &elements));
  EXPECT_EQ(4u, elements);
  uint32_t position = 9, length = 9;
  char const* text = "Strasse";
  EXPECT_EQ(text + 4, mdb_chr_strstr(&area, text, "sse", &position, &length));
  EXPECT_EQ(4u, position);
  EXPECT_EQ(3u, length);
  // Without a table the search is case-sensitive, so the capital S prevents a match; the same
  // search succeeds once a Latin table is open.
  EXPECT_EQ(nullptr, mdb_chr_strstr(&area, text, "stras", &position, &length));
  EXPECT_EQ(0xE9, MDB_chr_get_base_char(&area, 0xE9));
  EXPECT_EQ(2u, mdb_chr_strbytes(&area, "chat", 2));
  EXPECT_EQ((std::vector<uint16_t>{'a', 'b'}), Weights(&area, "ab", 0));
}

TEST(MdbCollation, LevelsIgnorablesAndAccents) {
  unt_test::SortFolder_t folder;
  Table_t t = LatinTable();
  // Identical weights leave only the byte values to separate the two, which is what the level 255
  // case below needs: 0x65 is less than 0xEA, hence -1.
  t.chars[0xEA] = t.chars['e'];  // a second byte that weighs as e on every level
  ASSERT_EQ(0u, folder.Open(t));
  // An ignorable hyphen inside the text is skipped, yet one left over at the end makes that string
  // the greater. With n 2 the hyphen of "ab-" is not reached and the strings tie.
  ExpectComparisons(&folder.Area(), {
                                        {"ab", "abc", 3, 0, -1},
                                        {"abc", "ab", 3, 0, 1},
                                        {"a-b", "ab", 3, 0, 0},
                                        {"ab-", "ab", 3, 0, 1},  // trailing ignorables still count
                                        {"ab", "ab-", 3, 0, -1},
                                        {"ab-", "ab-", 3, 0, 0},
                                        {"ab-", "ab", 2, 0, 0},
                                        {"\xE9", "e", kAll, 0, 0},
                                        {"\xE9", "e", kAll, 1, 1},
                                        {"e", "\xE9", kAll, 1, -1},
                                        {"\xE8", "\xE9", kAll, 1, 1},  // grave after acute
                                        {"Abc", "abc", kAll, 1, 0},
                                        {"Abc", "abc", kAll, 2, 1},  // case on level 2
                                        {"abd", "Abc", kAll, 2, 1},  // level 0 decides first
                                        {"e", "\xEA", kAll, 2, 0},
                                        {"e", "\xEA", kAll, 255, -1},  // tie on every level: bytes
                                        {"a b", "ab", kAll, 0, -1},    // the blank weighs
                                        {"", "", kAll, 0, 0},
                                        {"", "a", kAll, 0, -1},
                                        {"abc", "abd", 0, 0, 0},
                                    });
}

TEST(MdbCollation, ExpansionsAndContractions) {
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(LatinTableWithExpansionsAndContractions()));
  MDB_srt_wa_tag_type* area = &folder.Area();
  ExpectComparisons(area, {
                              {"\xE6", "ae", kAll, 0, 0},
                              {"\xE6", "af", kAll, 0, -1},
                              {"b\xE6t", "baet", kAll, 0, 0},
                              {"\xC6", "\xE6", kAll, 2, 1},
                              {"cz", "chx", kAll, 0, -1},  // ch sorts after every c...
                              {"chx", "d", kAll, 0, -1},   // ... and before d
                              {"Chat", "chat", kAll, 0, 0},
                              {"Chat", "chat", kAll, 2, 1},
                              {"cia", "cha", kAll, 0, -1},
                          });
  uint32_t elements = 0;
  EXPECT_EQ(1u, mdb_chr_strlen(area, "\xE6", &elements));
  // Units and elements differ under an expansion: the single byte 0xE6 is one unit that weighs as
  // a and then e, so it gives two elements.
  EXPECT_EQ(2u, elements);
  // The contraction works the other way: ch is one unit with one element, so "chat" counts as ch,
  // a, t.
  EXPECT_EQ(3u, mdb_chr_strlen(area, "chat", &elements));
  EXPECT_EQ(3u, elements);
  EXPECT_EQ(2u, mdb_chr_strbytes(area, "chat", 1));
  EXPECT_EQ(3u, MDB_chr_coll_elem_cnt(area, "b\xE6"));
  // A c at the end has no second unit: no contraction.
  EXPECT_EQ(2u, mdb_chr_strlen(area, "ac", nullptr));
  char const* s = "achb";
  // Stepping back from b must land on the c at offset 1, not on the h at offset 2, since a pointer
  // into the middle of a contraction would split its unit.
  EXPECT_EQ(s + 1, mdb_move_prev_char(area, s + 3, s));
  EXPECT_EQ(s, mdb_move_prev_char(area, s + 1, s));
  // Substring search counts units of the text and gives the length in them.
  uint32_t position = 9, length = 9;
  char const* text = "xchat";
  EXPECT_EQ(text + 1, mdb_chr_strstr(area, text, "cha", &position, &length));
  EXPECT_EQ(1u, position);
  EXPECT_EQ(2u, length);
  char const* word = "b\xE6r";
  // A match may cover fewer units than the pattern has letters: "ae" is found in the single unit
  // 0xE6, so the length is 1.
  EXPECT_EQ(word + 1, mdb_chr_strstr(area, word, "ae", &position, &length));
  EXPECT_EQ(1u, length);
  EXPECT_EQ(nullptr, mdb_chr_strstr(area, "xcat", "cha", &position, &length));
}

TEST(MdbCollation, SubstringSearchIsCaseBlind) {
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(LatinTable()));
  uint32_t position = 9, length = 9;
  char const* text = "Strasse";
  EXPECT_EQ(text, mdb_chr_strstr(&folder.Area(), text, "stras", &position, &length));
  EXPECT_EQ(0u, position);
  EXPECT_EQ(5u, length);
  EXPECT_EQ(text + 3, mdb_chr_strstr(&folder.Area(), text, "ASS", &position, &length));
  EXPECT_EQ(3u, position);
  // A failed search also writes its outputs: position held 3 from the match before and must come
  // back as 0, so a caller cannot tell a miss from a match at the start by position alone.
  EXPECT_EQ(nullptr, mdb_chr_strstr(&folder.Area(), text, "strassen", &position, &length));
  EXPECT_EQ(0u, position);
  EXPECT_EQ(0u, length);
}

TEST(MdbCollation, BackwardLevelComparesFromTheEnd) {
  unt_test::SortFolder_t folder;
  Table_t t = LatinTable();
  ASSERT_EQ(0u, folder.Open(t));
  // Forwards, the first pair decides: e has accent weight 1 against 2, giving -1. The literal is
  // split because a hex escape would otherwise take the following e as another digit.
  EXPECT_EQ(-1, mdb_chr_strncmp_lvls(&folder.Area(), "e\xE9", "\xE9" "e", kAll, 1));
  t.flags |= kBackward(1);
  ASSERT_EQ(0u, folder.Open(t));
  // Backwards, the last pair is compared first, 2 against 1, so the same strings now give 1. Level
  // 0 is not marked backward and still ties.
  EXPECT_EQ(1, mdb_chr_strncmp_lvls(&folder.Area(), "e\xE9", "\xE9" "e", kAll, 1));
  EXPECT_EQ(0, mdb_chr_strncmp_lvls(&folder.Area(), "e\xE9", "\xE9" "e", kAll, 0));
  // Only the first n units take part: "ee" against "e\xE9" with n 1 ties.
  EXPECT_EQ(0, mdb_chr_strncmp_lvls(&folder.Area(), "ee", "e\xE9", 1, 1));
  EXPECT_EQ(-1, mdb_chr_strncmp_lvls(&folder.Area(), "ee", "e\xE9", 2, 1));
  // A weight string keeps its units in order; on a backward level each unit's own weights
  // come last first.
  EXPECT_EQ((std::vector<uint16_t>{1, 2}), Weights(&folder.Area(), "e\xE9", 1));
  Table_t expanding = LatinTableWithExpansionsAndContractions();
  expanding.flags |= kBackward(0);
  ASSERT_EQ(0u, folder.Open(expanding));
  EXPECT_EQ((std::vector<uint16_t>{0x22, 0x28, 0x20}), Weights(&folder.Area(), "b\xE6", 0));
  EXPECT_EQ(1, mdb_chr_strncmp_lvls(&folder.Area(), "ab", "ba", kAll, 0));  // compared from the end
}

TEST(MdbCollation, Utf8TableWithComputedIdeographWeights) {
  Table_t t = LatinTable(9, 1);
  t.codePage = 65001;
  // Assigned rather than added, so the encoding and level flags that came with the Latin table are
  // replaced.
  t.flags = kEncodingUtf8 | kLevels(3) | kWidePrimary;
  t.chars[0x101] = {{{0x20, 2, 1, 0, 0}}};  // a with macron: a at level 0
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(t));
  MDB_srt_wa_tag_type* area = &folder.Area();
  // The ideographs have no entries in the table; their two weights are computed. The first is a
  // base plus the code point shifted right by 15, the second its low 15 bits with 0x8000 set. For
  // U+4E00 the shift gives 0, so 0xFB40 and 0xCE00. The two extension ideographs below use base
  // 0xFB80: U+20000 shifts to 4, giving 0xFB84 and 0x8000.
  EXPECT_EQ((std::vector<uint16_t>{0xFB40, 0xCE00}), Weights(area, "\xE4\xB8\x80", 0));      // U+4E00
  EXPECT_EQ((std::vector<uint16_t>{0xFB84, 0x8000}), Weights(area, "\xF0\xA0\x80\x80", 0));  // U+20000
  EXPECT_EQ((std::vector<uint16_t>{0xFB80, 0xB400}), Weights(area, "\xE3\x90\x80", 0));      // U+3400
  // Both computed elements carry the same plain weights on the higher levels, so ideographs are
  // told apart on level 0.
  EXPECT_EQ((std::vector<uint16_t>{0x20, 0x20}), Weights(area, "\xE4\xB8\x80", 1));
  EXPECT_EQ((std::vector<uint16_t>{2, 2}), Weights(area, "\xE4\xB8\x80", 2));
  uint32_t elements = 0;
  EXPECT_EQ(2u, mdb_chr_strlen(area, "\xE4\xB8\x80" "a", &elements));
  // Two elements for the ideograph and one for the a.
  EXPECT_EQ(3u, elements);
  ExpectComparisons(area, {
                              {"\xC4\x81", "a", kAll, 0, 0},      // U+0101 from the extended index
                              {"\xC4\x81", "a", kAll, 1, 1},
                              {"\xE4\xB8\x80", "\xE4\xB8\x81", kAll, 0, -1},
                              {"z", "\xE4\xB8\x80", kAll, 0, -1},
                              {"ab\xFF" "c", "ab", kAll, 0, 0},  // an invalid sequence ends the string
                          });
  EXPECT_EQ(2u, mdb_chr_strbytes(area, "\xC4\x81x", 1));
}

TEST(MdbCollation, DoubleByteCodePageWeighsByCodeValue) {
  Table_t t = LatinTable(7, 1);
  t.codePage = 932;
  t.flags |= kEncodingDbcs;
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(t));
  MDB_srt_wa_tag_type* area = &folder.Area();
  // The weight is the lead byte times 256 plus the trail byte, 0x82 and 0xA0 giving 0x82A0, and it
  // is the same on level 1.
  EXPECT_EQ((std::vector<uint16_t>{0x82A0}), Weights(area, "\x82\xA0", 0));
  EXPECT_EQ((std::vector<uint16_t>{0x82A0}), Weights(area, "\x82\xA0", 1));
  EXPECT_EQ((std::vector<uint16_t>{0x82A0, 0x22}), Weights(area, "\x82\xA0" "b", 0));
  EXPECT_EQ(2u, mdb_chr_strlen(area, "\x82\xA0" "b", nullptr));
  EXPECT_EQ(2u, mdb_chr_strbytes(area, "\x82\xA0" "b", 1));
  EXPECT_EQ(-1, mdb_chr_strncmp_lvls(area, "\x82\xA0", "\x82\xA1", kAll, 0));
  char const* s = "a\x82\xA0" "b";
  // The step back from b passes both bytes of the character and stops on its lead byte.
  EXPECT_EQ(s + 1, mdb_move_prev_char(area, s + 3, s));
  EXPECT_EQ(0x61, MDB_chr_get_base_char(area, 0x61));  // no base characters in a double-byte table
}

TEST(MdbCollation, LeadByteTablesWithTheirOwnContractions) {
  File_t const file = LeadByteFile();
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(Build(file), 8, 1));
  MDB_srt_wa_tag_type* area = &folder.Area();
  EXPECT_EQ((std::vector<uint16_t>{0x3051}), Weights(area, "\x81\x51", 0));
  // The contraction joins a double-byte character with a following single byte: 0x8150 and a
  // become the one weight 0x2FFF. Before b there is no contraction, so 0x8150 keeps 0x3050 and b
  // adds its own 0x22.
  EXPECT_EQ((std::vector<uint16_t>{0x2FFF}), Weights(area, "\x81\x50" "a", 0));
  EXPECT_EQ((std::vector<uint16_t>{0x3050, 0x22}), Weights(area, "\x81\x50" "b", 0));
  // Lead byte 0x82 falls back to the code value as weight.
  EXPECT_EQ((std::vector<uint16_t>{0x8250}), Weights(area, "\x82\x50", 0));  // no table of its own
  EXPECT_EQ(1u, mdb_chr_strlen(area, "\x81\x50" "a", nullptr));
  EXPECT_EQ(2u, mdb_chr_strlen(area, "\x81\x50" "b", nullptr));
  // The longer string sorts first, because the contraction's 0x2FFF is below the 0x3050 of the
  // character alone.
  EXPECT_EQ(-1, mdb_chr_strncmp_lvls(area, "\x81\x50" "a", "\x81\x50", kAll, 0));
}

TEST(MdbCollation, BaseCharactersAndStrings) {
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(LatinTableWithExpansionsAndContractions()));
  MDB_srt_wa_tag_type* area = &folder.Area();
  struct Case {
    uint8_t byte, base;
  };
  // Control bytes come back unchanged, and so does 0xE6: it expands to two letters, which a single
  // returned character cannot hold.
  Case const cases[] = {{0x05, 0x05}, {0x1F, 0x1F}, {'A', 'A'}, {'Z', 'Z'}, {0x20, 0x20}, {'e', 'E'},
                        {0xE9, 'E'},  {0xC9, 'E'},  {'z', 'Z'}, {0xE6, 0xE6}, {'~', '~'}};
  for (auto const& c : cases) EXPECT_EQ(c.base, MDB_chr_get_base_char(area, c.byte)) << int(c.byte);
  char out[16];
  // The string form can write expansions out, so 0xE6 becomes AE here and three input bytes give
  // four letters.
  MDB_chr_get_base_str(area, "\xE9t\xE6", out, sizeof out);
  EXPECT_STREQ("ETAE", out);
  // The size includes the terminator: 4 leaves room for three letters, and the cut may fall inside
  // an expansion, keeping its A and dropping its E.
  MDB_chr_get_base_str(area, "\xE9t\xE6", out, 4);
  EXPECT_STREQ("ETA", out);
  out[0] = 'q';
  // With size 0 nothing is written, not even a terminator, so the marker survives.
  MDB_chr_get_base_str(area, "abc", out, 0);
  EXPECT_EQ('q', out[0]);
}

TEST(MdbCollation, WeightStringsSkipIgnorableUnits) {
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(LatinTableWithExpansionsAndContractions()));
  std::vector<uint8_t> positions;
  EXPECT_EQ((std::vector<uint16_t>{0x20, 0x22}), Weights(&folder.Area(), "-ab", 0, &positions));
  // The skipped hyphen still takes up position 0, so positions index units of the text and not the
  // weights kept.
  EXPECT_EQ((std::vector<uint8_t>{1, 2}), positions);
  EXPECT_EQ((std::vector<uint16_t>{0x20, 0x28, 0x25}), Weights(&folder.Area(), "\xE6" "ch", 0, &positions));
  // Both weights of the expansion point to unit 0, and ch is unit 1 although it starts a two-byte
  // sequence.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 1}), positions);
  EXPECT_TRUE(Weights(&folder.Area(), "--", 0).empty());
  MDB_chr_weights_str_type w;
  EXPECT_EQ(1u, MDB_chr_weights_init(nullptr, 3));
  EXPECT_EQ(0u, MDB_chr_weights_init(&w, 3));
  EXPECT_EQ(3u, w.capacity);
  EXPECT_EQ(1u, MDB_chr_weights_fetch(&folder.Area(), nullptr, 0, &w));
  MDB_chr_weights_destroy(&w);
}

TEST(MdbCollation, MemoryImageAnswersAsTheFile) {
  unt_test::SortFolder_t folder;
  ASSERT_EQ(0u, folder.Open(LatinTableWithExpansionsAndContractions()));
  std::vector<Cmp_t> const cases = {{"\xE6", "ae", kAll, 0, 0}, {"Chat", "chat", kAll, 2, 1}, {"cz", "chx", kAll, 0, -1}};
  // From here reads are served from memory; the expected answers match those the same table gives
  // from its file in the earlier tests.
  folder.UseMemoryImage();
  ExpectComparisons(&folder.Area(), cases);
  EXPECT_EQ(3u, mdb_chr_strlen(&folder.Area(), "chat", nullptr));
  // An image cut short: its reads fail, and a failed level ends as far as it got.
  folder.Area().mem_image_sz = folder.Area().ndx_pos + 10;
  // The comparison has no error result: a and b, which differ on level 0, are reported as equal
  // when their weights cannot be read, and the length below likewise comes back as 0.
  EXPECT_EQ(0, mdb_chr_strncmp_lvls(&folder.Area(), "a", "b", kAll, 0));
  EXPECT_EQ(0u, mdb_chr_strlen(&folder.Area(), "chat", nullptr));
}

}  // namespace unt_collation_test
