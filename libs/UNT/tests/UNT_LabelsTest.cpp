// Labels of built tiles: references, the six encodings (the 6-bit and 8-bit cases as bytes
// assembled by hand from the alphabet and the escape layout), separators, short forms,
// shield codes, double-byte code pages, extra data, the word dictionary, buffer limits and
// damaged label data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>
#include <string>

#include "MDB_Geometry.h"
#include "MDB_Huffman.h"
#include "MDB_Labels.h"
#include "MDB_Text.h"
#include "MPL_LabelCallbacks.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"

namespace unt_labels_test {

using namespace tlx::mapbuild;

Tile_t LabelTile(uint8_t encoding, Bytes const& labels, uint16_t code_page = 1252) {
  Tile_t tile = FullTile("LABELS", {{0, false, 24, 1}});
  tile.mapNumber = 0x1357;
  tile.lblCoding = encoding;
  tile.codePage = code_page;
  tile.labelData = labels;
  return tile;
}

class UntLabels : public ::testing::Test {
 protected:
  // Opens a tile whose label section is a zero byte and then the given label bytes (whose
  // reference is 1).
  void OpenWith(uint8_t encoding, Bytes label, uint16_t code_page = 1252) {
    Bytes data{0};
    data.insert(data.end(), label.begin(), label.end());
    data.resize(data.size() + 8, 0);
    ASSERT_EQ(folder.Open(Build(LabelTile(encoding, data, code_page))), 0u);
  }
  void Open(Tile_t const& tile) { ASSERT_EQ(folder.Open(Build(tile)), 0u); }

  unsigned Read(uint32_t reference, std::string& text, uint32_t flags = 0, uint32_t size = 152,
                uint32_t* end = nullptr, MDB_lbl_extra_data_list_type* extra = nullptr) {
    std::string buffer(size, '\x55');
    unsigned const s = mdb_get_lbl_offset(&folder.Area(), reference, buffer.data(), size, flags, end, extra);
    text = buffer.c_str();
    EXPECT_LT(text.size(), size);
    return s;
  }
  std::string Text(uint32_t reference, uint32_t flags = 0) {
    std::string text;
    EXPECT_EQ(Read(reference, text, flags), 0u);
    return text;
  }
  uint32_t Start() const { return const_cast<TileFolder_t&>(folder).Area().lbl_data_ofs + 1; }

  TileFolder_t folder;
};

TEST_F(UntLabels, References) {
  OpenWith(9, {'A', 0});
  std::string text = "x";
  EXPECT_EQ(Read(0, text), 0u);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Read(0xFFFFFFFFu, text), 3u);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Read(1, text), 0u);
  EXPECT_EQ(text, "A");
  EXPECT_EQ(Read(10, text), 0u);  // the zero padding behind it: an empty label
  EXPECT_EQ(Read(11, text), 3u);  // at the section's end
  uint32_t looked_up = 0;
  EXPECT_EQ(mdb_pcode2lbl_id(&folder.Area(), 5, &looked_up), 3u);
  EXPECT_EQ(looked_up, 0xFFFFFFFFu);
  EXPECT_EQ(mdb_pcode2lbl_id(&folder.Area(), 0, &looked_up), 0u);
  EXPECT_EQ(looked_up, 0u);
  EXPECT_EQ(mdb_pinfo2lbl_id(&folder.Area(), 0xFFFFFFFFu, &looked_up), 3u);
}

// Offset multipliers come from the file: one that would shift a reference past 64 bits
// leaves every non-zero reference outside the section (a fuzz finding).
TEST_F(UntLabels, OffsetMultipliersBeyondThirtyTwoBits) {
  Tile_t tile = LabelTile(9, {0, 'A', 0, 0});
  tile.lblOffsetShift = 75;
  tile.lblTables[5] = {3, 0, 0, {7, 0, 0}};
  Open(tile);
  folder.Area().poi_ofs_mult = 108;
  std::string text;
  EXPECT_EQ(Read(1, text), 3u);
  EXPECT_EQ(Read(0, text), 0u);
  uint32_t label = 0;
  EXPECT_EQ(mdb_pinfo2lbl_id(&folder.Area(), 1, &label), 3u);
  EXPECT_EQ(mdb_pinfo2lbl_id(&folder.Area(), 0, &label), 0u);
  EXPECT_EQ(label, 7u);
  EXPECT_EQ(mdb_scaled_offset(1, 32), uint64_t{1} << 32);
  EXPECT_EQ(mdb_scaled_offset(1, 33), UINT64_MAX);
}

TEST_F(UntLabels, SixBitAlphabet) {
  struct Case {
    Bytes bytes;
    std::string text;
    uint32_t length;
  };
  // 0x04 0x2F 0xF0: codes 1, 2, 63. 0x6C 0x1F 0xC0: 27, 1, 63. 0x72 0x0F 0xC0: 28, 32, 63.
  // 0xFC: a first code of 63. 0x04 0x1F: code 1 and the end mark's top bits.
  for (Case const& c : {Case{{0x04, 0x2F, 0xF0}, "AB", 3}, Case{{0x6C, 0x1F, 0xC0}, "a", 3},
                        Case{{0x72, 0x0F, 0xC0}, "\xB0", 3}, Case{{0xFC}, "", 1}, Case{{0x07, 0xF0}, "A", 2}}) {
    OpenWith(6, c.bytes);
    std::string text;
    uint32_t end = 0;
    ASSERT_EQ(Read(1, text, MDB_LBL_BOTH_PARTS, 152, &end), 0u);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(end, Start() + c.length);
  }
  // The builder's encoder agrees with the hand-assembled bytes.
  EXPECT_EQ(EncodeLabel("AB", 6), (Bytes{0x04, 0x2F, 0xF0}));
  EXPECT_EQ(EncodeLabel("a", 6), (Bytes{0x6C, 0x1F, 0xF0}));
  EXPECT_EQ(EncodeLabel("\xB0", 6), (Bytes{0x72, 0x0F, 0xF0}));
  uint8_t byte = 0;
  EXPECT_FALSE(mdb_lbl_get_6bit_prim(33, &byte));
  EXPECT_EQ(byte, '1');
  EXPECT_TRUE(mdb_lbl_get_6bit_prim(64, &byte));
}

// The 6-bit decoder over whole buffers (where it takes three bytes at a time) against the same
// bytes handed to it one at a time (where it cannot): the same text, state and bytes taken, for
// generated code streams with shifts into rows 1 and 2, every code of row 0, end marks and the
// room running out at every point.
TEST(UntSixBit, WholeBuffersDecodeAsBytesOneAtATime) {
  std::mt19937 random(6);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint32_t> codes;
    for (uint32_t n = random() % 40; n > 0; --n) {
      uint32_t const pick = random() % 16;
      if (pick == 0) codes.push_back(27 + random() % 2);  // a shift, then any code
      codes.push_back(pick == 1 ? 48 + random() % 16 : random() % 48);
    }
    codes.push_back(48 + random() % 16);
    Bytes bytes((codes.size() * 6 + 7) / 8 + random() % 3, 0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      for (uint32_t b = 0; b < 6; ++b) {
        if ((codes[i] >> (5 - b)) & 1) bytes[(i * 6 + b) / 8] |= static_cast<uint8_t>(0x80 >> ((i * 6 + b) % 8));
      }
    }
    if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));  // cut short
    uint32_t const room = random() % 3 == 0 ? 1 + random() % 10 : 200;
    uint8_t whole_out[256], single_out[256];
    std::memset(whole_out, 0xEE, sizeof whole_out);
    std::memset(single_out, 0xEE, sizeof single_out);
    mdb_lbl_6b_ws_type whole;
    whole.data = bytes.data();
    whole.avail = static_cast<uint32_t>(bytes.size());
    whole.out = whole_out;
    whole.room = room;
    bool const whole_done = mdb_unpack_6bit_lbl(&whole);
    mdb_lbl_6b_ws_type single;
    single.out = single_out;
    single.room = room;
    bool single_done = false;
    std::size_t taken = 0;
    while (!single_done && taken < bytes.size()) {
      single.data = bytes.data() + taken;
      single.avail = 1;
      single_done = mdb_unpack_6bit_lbl(&single);
      taken += 1 - single.avail;
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    ASSERT_EQ(whole_done, single_done);
    ASSERT_EQ(static_cast<std::size_t>(whole.data - bytes.data()), taken);
    ASSERT_EQ(whole.out - whole_out, single.out - single_out);
    ASSERT_EQ(0, std::memcmp(whole_out, single_out, sizeof whole_out));
    ASSERT_EQ(whole.room, single.room);
    ASSERT_EQ(whole.codes, single.codes);
    ASSERT_EQ(whole.carry, single.carry);
    ASSERT_EQ(whole.carry_bits, single.carry_bits);
    ASSERT_EQ(whole.row, single.row);
  }
}

TEST_F(UntLabels, EscapesAndExtraData) {
  OpenWith(9, {0x4D, 0x41, 0x49, 0x4E, 0x07, 0x45, 0x00, 0xAA});
  std::string text;
  uint32_t end = 0;
  MDB_lbl_extra_data_list_type extra;
  ASSERT_EQ(Read(1, text, 0, 152, &end, &extra), 0u);
  EXPECT_EQ(text, "MAIN");
  ASSERT_EQ(extra.count, 1);
  EXPECT_EQ(extra.items[0].tag, 0x45);
  EXPECT_EQ(extra.items[0].length, 1);
  EXPECT_EQ(extra.items[0].source, 1);
  EXPECT_EQ(extra.items[0].offset, Start() + 7);
  EXPECT_EQ(end, Start() + 8);
  // A tag below 64 brings its length byte; a third escape fails the label.
  OpenWith(9, {'A', 0x07, 0x05, 0x02, 'B', 0x07, 0x80, 0x00, 1, 2, 3, 4});
  ASSERT_EQ(Read(1, text, 0, 152, &end, &extra), 0u);
  EXPECT_EQ(text, "AB");
  ASSERT_EQ(extra.count, 2);
  EXPECT_EQ(extra.items[0].length, 2);
  EXPECT_EQ(extra.items[1].offset, Start() + 8 + 2);
  EXPECT_EQ(end, Start() + 8 + 2 + 2);
  OpenWith(9, {'A', 0x07, 0x45, 0x07, 0x45, 0x07, 0x45, 0x00});
  EXPECT_EQ(Read(1, text), 2u);
}

TEST_F(UntLabels, Options) {
  struct Case {
    std::string stored;
    uint32_t flags;
    std::string text;
  };
  std::string const two = "FIRST\x1dSECOND";
  std::string const route = "\x1e" "I 5\x1f" "WORD";
  for (Case const& c : {Case{two, 0, "FIRST"}, Case{two, MDB_LBL_SECOND_OR_WHOLE, "SECOND"},
                        Case{two, MDB_LBL_SECOND_ONLY, "SECOND"}, Case{two, MDB_LBL_BOTH_PARTS, two},
                        Case{"ONE", MDB_LBL_SECOND_ONLY, ""}, Case{"ONE", MDB_LBL_SECOND_OR_WHOLE, "ONE"},
                        Case{route, 0, " I 5 WORD"}, Case{route, MDB_LBL_SHORT, "I 5"},
                        Case{route, MDB_LBL_AFTER_SHORT, " WORD"}, Case{"A\x1b" "B\x1c" "C", 0, "ABC"},
                        Case{"A\x1b" "B\x1c" "C", MDB_LBL_SHORT, "B"}, Case{"TAB\tHERE\x7f", 0, "TAB HERE "},
                        Case{"MAIN ST", MDB_LBL_TITLE_CASE, "MAIN ST"},
                        // A text without codes under every form.
                        Case{"ONE", MDB_LBL_SECOND_ONLY | MDB_LBL_BOTH_PARTS, "ONE"}, Case{"ONE", MDB_LBL_SHORT, "ONE"},
                        Case{"ONE", MDB_LBL_AFTER_SHORT, ""}, Case{"ONE", MDB_LBL_SHORT | MDB_LBL_AFTER_SHORT, "ONE"},
                        Case{"ONE", MDB_LBL_SHIELD_TEXT, "ONE"}, Case{"ONE", MDB_LBL_SHIELD_MARKER, "ONE"},
                        Case{"ONE", MDB_LBL_EMBEDDED_ELEVATIONS, "ONE"}, Case{"ONE", MDB_LBL_EMBEDDED_DEPTHS, "ONE"},
                        Case{"ONE", MDB_LBL_ELEVATION | MDB_LBL_AFTER_SHORT, "ONE"},
                        Case{"ONE", MDB_LBL_DEPTH | MDB_LBL_SECOND_ONLY, ""}, Case{"\x80\xff ONE", 0, "\x80\xff ONE"},
                        Case{"ONE\x1d", MDB_LBL_SECOND_ONLY, ""}, Case{"ONE\x1d", 0, "ONE"}, Case{"A\x1f" "B", MDB_LBL_EMBEDDED_ELEVATIONS, "A\x1f" "B"},
                        Case{"A\x1e" "B", MDB_LBL_EMBEDDED_DEPTHS, "A B"}, Case{"A\x01" "B", 0, "A\x01" "B"}}) {
    OpenWith(9, EncodeLabel(c.stored, 9));
    EXPECT_EQ(Text(1, c.flags), c.text) << c.flags;
  }
}

TEST_F(UntLabels, ShieldCodes) {
  OpenWith(9, EncodeLabel("\x01" "95", 9));
  std::string const shield = mdb_get_icon_txt(1, 1);
  EXPECT_EQ(Text(1, 0), "\x01" "95");
  EXPECT_EQ(Text(1, MDB_LBL_SHIELD_TEXT), shield + "95");
  EXPECT_EQ(Text(1, MDB_LBL_SHIELD_TEXT | MDB_LBL_SHIELD_MARKER), shield + "\x1b" "95");
  // A short form without a marker: the blank that stands for the shield becomes the start
  // of the short form, which is the route number.
  EXPECT_EQ(Text(1, MDB_LBL_SHIELD_TEXT | MDB_LBL_SHORT), "95");
  EXPECT_EQ(Text(1, MDB_LBL_SHIELD_TEXT | MDB_LBL_SHORT | MDB_LBL_BOTH_PARTS), "95");
}

TEST_F(UntLabels, DoubleBytePairsKeepTheirTrailByte) {
  // In code page 932 0x82 leads a pair: the 0x07 after it is its trail byte, no escape.
  OpenWith(10, {0x82, 0x07, 'A', 0x00}, 932);
  MDB_lbl_extra_data_list_type extra;
  std::string text;
  uint32_t end = 0;
  ASSERT_EQ(Read(1, text, 0, 152, &end, &extra), 0u);
  EXPECT_EQ(text, "\x82\x07" "A");
  EXPECT_EQ(extra.count, 0);
  EXPECT_EQ(end, Start() + 4);
  // Not a lead byte in code page 1252: an escape.
  OpenWith(10, {0x82, 0x07, 'A', 0x00}, 1252);
  ASSERT_EQ(Read(1, text), 0u);
  EXPECT_EQ(text, "\x82");
}

TEST_F(UntLabels, BufferLimits) {
  OpenWith(9, EncodeLabel("ABCDEFGHIJKLMNOP", 9));
  std::string text;
  EXPECT_EQ(Read(1, text, 0, 10), 0u);
  EXPECT_EQ(text, "ABCDEFGHI");
  char buffer[10];
  std::memset(buffer, 0x55, sizeof buffer);
  uint32_t reference = 1;
  ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &reference, 5, buffer, 10, MDB_LBL_MAP_CODE_PAGE, nullptr), 0u);
  EXPECT_STREQ(buffer, "ABCDEFGHI");
  // The wide form: a 24-byte buffer holds five characters and the terminator.
  wchar_t wide[8];
  std::wmemset(wide, L'#', 8);
  ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &reference, 5, wide, 24, 0, nullptr), 0u);
  EXPECT_EQ(std::wstring(wide), L"ABCDE");
  EXPECT_EQ(wide[6], L'#');
  // Phonetic requests give no text.
  wide[0] = L'Z';
  EXPECT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &reference, 5, wide, 24, MDB_LBL_PHONETIC, nullptr), 0u);
  EXPECT_EQ(wide[0], 0);
  // Six-bit and seven-bit labels are cut alike.
  OpenWith(6, EncodeLabel("ABCDEFGHIJKLMNOP", 6));
  EXPECT_EQ(Read(1, text, 0, 10), 0u);
  EXPECT_EQ(text, "ABCDEFGHI");
  OpenWith(7, EncodeLabel("ABCDEFGHIJKLMNOP", 7));
  EXPECT_EQ(Read(1, text, 0, 10), 0u);
  EXPECT_EQ(text, "ABCDEFGHI");
  OpenWith(7, EncodeLabel("ON\x07" "E", 7));
  EXPECT_EQ(Text(1), "ON E");
}

// A read that fails after the decoder wrote text (here an 8-bit label with a third escape)
// leaves a wide caller an empty wide text, not the narrow bytes.
TEST_F(UntLabels, FailedWideReadsGiveAnEmptyWideText) {
  OpenWith(9, Bytes{'A', 'B', 'C', 'D', 0x07, 0x45, 0x07, 0x46, 0x07, 0x47, 0x00});
  std::string text;
  ASSERT_NE(Read(1, text), 0u);
  for (uint32_t flags : {0u, uint32_t{MDB_LBL_TITLE_CASE}}) {
    wchar_t wide[40];
    std::wmemset(wide, L'#', 40);
    uint32_t reference = 1;
    EXPECT_NE(MDB_get_lbl_id_ex(&folder.Area(), &reference, 5, wide, sizeof wide, flags, nullptr), 0u);
    EXPECT_EQ(wide[0], 0) << flags;
  }
}

// Map 2097537 stores a time after five of its labels (1420 among them): the text ends
// before the "C" that has a ':' four bytes on, whatever object the label is read for.
TEST_F(UntLabels, TheTimesAfterFiveLabelsOfOneMap) {
  std::string const text = "MAIN C 10:00";
  Bytes data(1440, 0);
  std::copy(text.begin(), text.end(), data.begin() + 1420);
  std::copy(text.begin(), text.end(), data.begin() + 100);
  Tile_t tile = LabelTile(9, data);
  tile.mapNumber = 0x00200181;
  Open(tile);
  auto read = [this](void* object, uint8_t kind) {
    char buffer[152] = {};
    EXPECT_EQ(MDB_get_lbl_id_ex(&folder.Area(), object, kind, buffer, sizeof buffer, MDB_LBL_MAP_CODE_PAGE, nullptr),
              0u);
    return std::string(buffer);
  };
  uint32_t reference = 1420;
  EXPECT_EQ(read(&reference, 5), "MAIN");
  mdb_ual_type_tag polygon;
  polygon.lbl = 1420;
  EXPECT_EQ(read(&polygon, 0), "MAIN");
  reference = 100;
  EXPECT_EQ(read(&reference, 5), text);
}

TEST_F(UntLabels, GenericLabelsAndTitleCase) {
  OpenWith(9, EncodeLabel("MAIN ST", 9));
  uint32_t reference = 1;
  char buffer[152];
  ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &reference, 5, buffer, sizeof buffer,
                              MDB_LBL_MAP_CODE_PAGE | MDB_LBL_TITLE_CASE, nullptr), 0u);
  EXPECT_STREQ(buffer, "Main St");
}

class UntHuffmanLabels : public UntLabels {
 protected:
  // Labels of the texts Huffman-coded into a tile; the references in refs.
  void OpenHuffman(std::vector<std::string> const& texts, uint8_t encoding = 11, uint16_t code_page = 1252,
                   std::map<uint8_t, std::string> const& words = {}, std::set<uint8_t> spaced = {}) {
    std::vector<std::string> all = texts;
    for (auto const& [b, w] : words) all.push_back(w);
    Huffman_t::Options_t options;
    options.directBits = 3;
    Huffman_t const table = ByteHuffman(all, options);
    LabelSection_t section(encoding, 0, &table);
    refs.clear();
    for (std::string const& t : texts) refs.push_back(section.Add(t));
    std::map<uint8_t, uint32_t> entries;
    for (auto const& [b, w] : words) entries[b] = section.Add(w) | (spaced.count(b) ? 0x800000u : 0u);
    Tile_t tile = LabelTile(encoding, section.Data(), code_page);
    tile.huffmanTables = table.Record();
    if (!words.empty()) tile.lblTables[20] = {1024, 4, 0, EncodeDictionary(entries, 4)};
    Open(tile);
  }
  std::vector<uint32_t> refs;
};

TEST_F(UntHuffmanLabels, DecodeEveryLabel) {
  std::vector<std::string> const texts = {"MAIN", "OLD MILL ROAD", "A", "", "ROUTE\x1d" "66", "X\x07\x45" "Y"};
  OpenHuffman(texts);
  EXPECT_EQ(Text(refs[0]), "MAIN");
  EXPECT_EQ(Text(refs[1]), "OLD MILL ROAD");
  EXPECT_EQ(Text(refs[2]), "A");
  EXPECT_EQ(Text(refs[3]), "");
  EXPECT_EQ(Text(refs[4], MDB_LBL_SECOND_ONLY), "66");
  std::string text;
  uint32_t end = 0;
  MDB_lbl_extra_data_list_type extra;
  ASSERT_EQ(Read(refs[5], text, 0, 152, &end, &extra), 0u);
  EXPECT_EQ(text, "XY");
  ASSERT_EQ(extra.count, 1);
  EXPECT_EQ(extra.items[0].offset, end - 1);
  // Cut to the buffer.
  EXPECT_EQ(Read(refs[1], text, 0, 5), 0u);
  EXPECT_EQ(text, "OLD ");
}

TEST_F(UntHuffmanLabels, WordDictionary) {
  OpenHuffman({"MAIN\x80", "\x81\x80", "\x80" "5"}, 11, 1252, {{0x80, "STREET"}, {0x81, "OLD"}}, {0x80, 0x81});
  EXPECT_EQ(Text(refs[0]), "MAIN STREET");
  EXPECT_EQ(Text(refs[1]), "OLD STREET");
  EXPECT_EQ(Text(refs[2]), "STREET 5");
  std::string text;
  EXPECT_EQ(Read(refs[0], text, 0, 8), 0u);
  EXPECT_EQ(text, "MAIN ST");
}

// Word bytes anywhere in texts of up to 60 bytes: every one expanded (words without the space
// flag replace their byte as they are), with every word byte high (where texts without high
// bytes are passed eight bytes at a time) and with a low one among them.
TEST_F(UntHuffmanLabels, WordBytesAnywhereInLongTexts) {
  std::mt19937 random(1140);
  for (std::map<uint8_t, std::string> const& words :
       {std::map<uint8_t, std::string>{{0x80, "STREET"}, {0x85, "OLD"}, {0xF0, "X"}},
        std::map<uint8_t, std::string>{{0x23, "LANE"}, {0x80, "STREET"}}}) {
    std::vector<uint8_t> bytes;
    for (auto const& [b, w] : words) bytes.push_back(b);
    std::vector<std::string> texts, expanded;
    for (int i = 0; i < 300; ++i) {
      std::string t, e;
      for (uint32_t n = random() % 60; n > 0; --n) {
        if (random() % 12 == 0) {
          uint8_t const b = bytes[random() % bytes.size()];
          t.push_back(static_cast<char>(b));
          e += words.at(b);
        } else {
          char const c = static_cast<char>(random() % 3 ? 'A' + random() % 26 : ' ');
          t.push_back(c);
          e.push_back(c);
        }
      }
      texts.push_back(t);
      expanded.push_back(e);
    }
    OpenHuffman(texts, 11, 1252, words);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (uint32_t size : {152u, 20u}) {
        std::string text;
        ASSERT_EQ(Read(refs[i], text, 0, size), 0u) << i;
        ASSERT_EQ(text, expanded[i].substr(0, size - 1)) << i << " in " << size;
      }
    }
  }
}

// The label decoder keeps the described table between labels; a tile opened after another
// in the same work area, with a table of other codes and size, decodes with its own.
TEST_F(UntHuffmanLabels, EachTileDecodesWithItsOwnTable) {
  for (int round = 0; round < 3; ++round) {
    OpenHuffman({"AAAAAAAAAAAAB", "BCDEFGHIJK"});
    EXPECT_EQ(Text(refs[0]), "AAAAAAAAAAAAB");
    EXPECT_EQ(Text(refs[1]), "BCDEFGHIJK");
    OpenHuffman({"THE QUICK BROWN FOX", "JUMPS OVER 12 LAZY DOGS", "ZZZ"});
    EXPECT_EQ(Text(refs[0]), "THE QUICK BROWN FOX");
    EXPECT_EQ(Text(refs[1]), "JUMPS OVER 12 LAZY DOGS");
    EXPECT_EQ(Text(refs[2]), "ZZZ");
  }
}

TEST_F(UntHuffmanLabels, DoubleByteCodePage) {
  // Big5 "Chinese text" (trail bytes in the lead range) and a text cut after a lead byte.
  OpenHuffman({"\xa4\xa4\xa4\xe5 5", "AB\xa4"}, 12, 950);
  EXPECT_EQ(Text(refs[0]), "\xa4\xa4\xa4\xe5 5");
  uint32_t reference = refs[0];
  wchar_t wide[16] = {};
  ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &reference, 5, wide, sizeof wide, 0, nullptr), 0u);
  EXPECT_EQ(std::wstring(wide), L"\x4E2D\x6587 5");
  std::string text;
  EXPECT_EQ(Read(refs[1], text), 1u);
}

TEST_F(UntHuffmanLabels, DamagedTablesAndOffsets) {
  std::vector<std::string> const texts = {"MAIN", "STREET"};
  Huffman_t const table = ByteHuffman(texts);
  LabelSection_t section(11, 0, &table);
  uint32_t const ref = section.Add("MAIN");
  Tile_t tile = LabelTile(11, section.Data());
  Bytes record = table.Record();
  record[7] = 0;  // a run of code length 0
  tile.huffmanTables = record;
  Open(tile);
  std::string text;
  EXPECT_EQ(Read(ref, text), 1u);
  EXPECT_EQ(text, "");
  // No Huffman table at all.
  tile.huffmanTables.clear();
  Open(tile);
  EXPECT_EQ(Read(ref, text), 1u);
  // A dictionary of entry size 5.
  tile.huffmanTables = table.Record();
  tile.lblTables[20] = {1280, 5, 0, Bytes(1280, 0)};
  Open(tile);
  EXPECT_EQ(Read(ref, text), 1u);
  // A label reference far past the section, and one whose stored bytes run off the file.
  tile.lblTables.erase(20);
  Open(tile);
  EXPECT_EQ(Read(0x3FFFFF, text), 3u);
  EXPECT_EQ(Read(0x80000000u | 0x7FFFFFF0u, text), 1u);
}

// Generated labels of every encoding read through the label path against their own texts,
// and the Huffman ones also against the plain string decoder (mdb_unpack_huffman) over the
// label's bytes: whole and cut to small buffers, in tables whose codes are decided by the
// first ten bits, by up to fourteen, and longer (each with and without a direct table), so
// that every way of the label decoder's code lookup is taken. Texts long enough that labels
// lie across the file layer's pages; the wide form is the text widened with the rest of the
// buffer cleared.
// Texts of every byte value but the zero and the escape byte, in the 8-bit and the Huffman
// encoding: each byte as it is, the hidden ones (0x08 to 0x1A, 0x7F) as spaces, whole and cut
// to the buffer; in runs of plain bytes of every length, so that the decoders' and the
// options' eight-byte steps meet every kind of byte at every place. Read without the options'
// changes, and with the default options (the first part before a 0x1D, 0x1B and 0x1C
// dropped, 0x1E and 0x1F as spaces).
TEST_F(UntHuffmanLabels, TextsOfEveryByteValue) {
  std::mt19937 random(1114);
  std::vector<std::string> texts;
  for (int i = 0; i < 800; ++i) {
    std::string t;
    for (uint32_t n = random() % 50; n > 0; --n) {
      uint32_t const pick = random() % 4;
      char c = static_cast<char>(pick == 0 ? 1 + random() % 255 : pick == 1 ? 'A' + random() % 26 : ' ' + random() % 95);
      if (c == 0x07) c = 0x08;
      t.push_back(c);
    }
    texts.push_back(t);
  }
  auto const expected = [](std::string t, uint32_t size) {
    for (char& c : t) {
      auto const b = static_cast<uint8_t>(c);
      if ((b >= 0x08 && b <= 0x1A) || b == 0x7F) c = ' ';
    }
    return t.substr(0, size - 1);
  };
  auto const with_options = [&expected](std::string const& t, uint32_t size) {
    std::string cut = expected(t, size);
    cut = cut.substr(0, cut.find('\x1D'));
    std::string out;
    for (char c : cut) {
      if (c == 0x1B || c == 0x1C) continue;
      out.push_back(c == 0x1E || c == 0x1F ? ' ' : c);
    }
    return out;
  };
  for (uint8_t encoding : {9, 11}) {
    SCOPED_TRACE(int(encoding));
    if (encoding == 9) {
      LabelSection_t section(encoding);
      refs.clear();
      for (std::string const& t : texts) refs.push_back(section.Add(t));
      Open(LabelTile(encoding, section.Data()));
    } else {
      OpenHuffman(texts, encoding);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (uint32_t size : {152u, 33u, 17u, 9u, 8u, 2u}) {
        for (uint32_t flags : {MDB_LBL_BOTH_PARTS | MDB_LBL_SHIELD_MARKER, 0u}) {
          // A buffer of exactly size bytes, so that a write past it shows under the sanitizer.
          std::vector<char> buffer(size, '\x55');
          ASSERT_EQ(mdb_get_lbl_offset(&folder.Area(), refs[i], buffer.data(), size, flags, nullptr, nullptr), 0u)
              << i << " in " << size;
          ASSERT_EQ(std::string(buffer.data(), strnlen(buffer.data(), size)),
                    flags == 0 ? with_options(texts[i], size) : expected(texts[i], size))
              << i << " in " << size << " with " << flags;
        }
      }
    }
  }
}

TEST_F(UntHuffmanLabels, GeneratedLabelsOfEveryEncodingMatchThePlainDecoders) {
  std::string const alphabet = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint32_t state = 2026;
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  std::vector<std::string> texts;
  for (int i = 0; i < 1500; ++i) {
    std::string t;
    for (uint32_t n = next() % 40; n > 0; --n) t.push_back(alphabet[next() % alphabet.size()]);
    texts.push_back(t);
  }
  for (uint8_t encoding : {6, 7, 9, 10}) {
    SCOPED_TRACE(int(encoding));
    LabelSection_t section(encoding);
    refs.clear();
    for (std::string const& t : texts) refs.push_back(section.Add(t));
    Open(LabelTile(encoding, section.Data()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The whole text, and for the byte encodings where the label's bytes end: where the
      // next label starts (the 6-bit end counts the codes read, the end mark among them).
      std::string whole;
      uint32_t end = 0;
      ASSERT_EQ(Read(refs[i], whole, 0, 152, &end), 0u) << i;
      ASSERT_EQ(whole, texts[i]) << i;
      uint32_t const next = i + 1 < texts.size() ? refs[i + 1] : static_cast<uint32_t>(section.Data().size());
      if (encoding != 6) { ASSERT_EQ(end, Start() - 1 + next) << i; }
      // Cut to the buffer: the text's first size - 1 bytes.
      for (uint32_t size : {7u, 2u}) {
        std::string text;
        ASSERT_EQ(Read(refs[i], text, 0, size, nullptr), 0u) << i << " in " << size;
        ASSERT_EQ(text, texts[i].substr(0, size - 1)) << i << " in " << size;
      }
    }
  }
  // Complete codes: a chain of 1 to d bits, the other R symbols (the zero byte last) at
  // d + e - 1 and d + e bits, 2^e the least power of two not below R.
  struct Table_t {
    uint8_t chain;
    uint8_t direct;
  };
  for (Table_t const shape : {Table_t{3, 0}, Table_t{3, 9}, Table_t{5, 9}, Table_t{7, 4}, Table_t{14, 4}, Table_t{14, 0}}) {
    SCOPED_TRACE(testing::Message() << "chain " << int(shape.chain) << ", direct " << int(shape.direct));
    std::string symbols = alphabet;
    symbols.push_back('\0');
    uint32_t const rest = static_cast<uint32_t>(symbols.size()) - shape.chain;
    uint32_t e = 0;
    while ((1u << e) < rest) ++e;
    uint32_t const shorter = (1u << e) - rest;
    std::map<uint32_t, uint8_t> lengths;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      uint32_t const length = i < shape.chain ? i + 1 : i < shape.chain + shorter ? shape.chain + e - 1 : shape.chain + e;
      lengths[static_cast<uint8_t>(symbols[i])] = static_cast<uint8_t>(length);
    }
    Huffman_t::Options_t options;
    options.directBits = shape.direct;
    Huffman_t const table = Huffman_t::FromLengths(lengths, options);
    Bytes const record = table.Record();
    MDB_huffman_tbl_type plain{};
    ASSERT_EQ(mdb_huffman_tbl_from_record(record.data(), static_cast<uint32_t>(record.size()), &plain), 0u);
    for (uint8_t encoding : {11, 12}) {
      LabelSection_t section(encoding, 0, &table);
      refs.clear();
      for (std::string const& t : texts) refs.push_back(section.Add(t));
      Tile_t tile = LabelTile(encoding, section.Data());
      tile.huffmanTables = record;
      Open(tile);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        Bytes const coded = EncodeHuffmanLabel(texts[i], table);
        for (uint32_t size : {152u, 7u, 2u}) {
          uint8_t expected[152] = {};
          uint32_t used = 0;
          mdb_unpack_huffman(expected, -static_cast<int32_t>(size - 1), &plain, coded.data(),
                             static_cast<uint32_t>(coded.size()), nullptr, nullptr, &used);
          std::string text;
          uint32_t end = 0;
          ASSERT_EQ(Read(refs[i], text, 0, size, &end), 0u) << i << " in " << size;
          ASSERT_EQ(text, std::string(reinterpret_cast<char const*>(expected))) << i << " in " << size;
          if (size == 152) {
            ASSERT_EQ(text, texts[i]) << i;
            ASSERT_EQ(end, Start() - 1 + refs[i] + (used + 7) / 8) << i;
          }
        }
      }
    }
  }
  // The wide form.
  std::size_t const longest =
      std::max_element(texts.begin(), texts.end(), [](auto const& a, auto const& b) { return a.size() < b.size(); }) -
      texts.begin();
  uint32_t reference = refs[longest];
  wchar_t wide[152];
  std::memset(wide, 0x55, sizeof wide);
  ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &reference, 5, wide, sizeof wide, 0, nullptr), 0u);
  std::wstring const expected(texts[longest].begin(), texts[longest].end());
  EXPECT_EQ(std::wstring(wide), expected);
  for (std::size_t i = expected.size(); i < 152; ++i) ASSERT_EQ(wide[i], 0) << i;
}

// Wide labels, as the map layer reads them, come out as the steps one by one give them (the
// label in its code page, title case, conversion to wide text): the whole buffer the same byte
// for byte, whatever it held before, for names of plain ASCII (which take the quicker way) and
// names with codes, high bytes, hidden bytes and dictionary words (which do not), with and
// without title case and options that empty a name, in the 6-bit, 8-bit and Huffman encodings
// of two code pages and in buffers of several sizes; and narrow, in the map's code page.
TEST_F(UntHuffmanLabels, WideLabelsMatchTheStepsOneByOne) {
  char const* const pieces[] = {"MAIN", " ", "ST", "OF", "THE", "MCDONALD", "O'NEIL", "1ST", "NE", "USA", "7",
                                "RD",   "-", "A",  "\x1D", "\x1E", "\x1F", "\xC9", "\x7F", "\x10", "\x80", "\x81"};
  uint32_t state = 1114;
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
  std::vector<std::string> texts;
  for (int i = 0; i < 600; ++i) {
    std::string t;
    // Mostly plain words (some long enough to be cut to the wide buffer), now and then another byte.
    uint32_t const kinds = i % 3 == 0 ? 22 : 13;
    for (uint32_t n = next() % (i % 25 == 0 ? 60 : 8); n > 0; --n) t += pieces[next() % kinds];
    texts.push_back(t);
  }
  std::map<uint8_t, std::string> const words = {{0x80, "STREET"}, {0x81, "OLD"}};
  struct Tile_s {
    uint8_t encoding;
    uint16_t code_page;
    bool dictionary;
  };
  for (Tile_s const tile : {Tile_s{6, 1252, false}, Tile_s{9, 1252, false}, Tile_s{9, 65001, false},
                            Tile_s{11, 1252, true}, Tile_s{11, 65001, false}}) {
    SCOPED_TRACE(testing::Message() << "encoding " << int(tile.encoding) << ", code page " << tile.code_page);
    std::vector<std::string> coded = texts;
    if (tile.encoding == 6) {
      // The 6-bit alphabet has upper case, digits and a few codes only.
      for (std::string& t : coded) {
        std::string kept;
        for (char c : t) {
          if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '\x1D' || c == '\x1E')
            kept.push_back(c);
        }
        t = kept;
      }
    }
    if (tile.encoding == 11) {
      OpenHuffman(coded, 11, tile.code_page, tile.dictionary ? words : std::map<uint8_t, std::string>{});
    } else {
      LabelSection_t section(tile.encoding);
      refs.clear();
      for (std::string const& t : coded) refs.push_back(section.Add(t));
      Open(LabelTile(tile.encoding, section.Data(), tile.code_page));
    }
    for (std::size_t i = 0; i < coded.size(); ++i) {
      for (uint32_t size : {152u, 155u, 200u, 608u}) {
        for (uint32_t flags : {uint32_t{MDB_LBL_TITLE_CASE}, 0u, uint32_t{MDB_LBL_TITLE_CASE | MDB_LBL_SECOND_OR_WHOLE},
                               uint32_t{MDB_LBL_TITLE_CASE | MDB_LBL_AFTER_SHORT}, uint32_t{MDB_LBL_TITLE_CASE | MDB_LBL_MAP_CODE_PAGE}}) {
          for (char fill : {'\x55', 'A', '\0'}) {
            std::vector<char> expected(size, fill);
            // The label call clears the first eight bytes before it reads.
            std::memset(expected.data(), 0, 8);
            ASSERT_EQ(mdb_get_lbl_offset(&folder.Area(), refs[i], expected.data(), size, flags | MDB_LBL_MAP_CODE_PAGE,
                                         nullptr, nullptr),
                      0u);
            if (flags & MDB_LBL_TITLE_CASE) mdb_case_fltr(tile.code_page, expected.data(), size);
            if ((flags & MDB_LBL_MAP_CODE_PAGE) == 0) mdb_cnvt_str_to_sys_frmt(expected.data(), size, tile.code_page);
            std::vector<char> label(size, fill);
            uint32_t reference = refs[i];
            ASSERT_EQ(MDB_get_lbl_id_ex(&folder.Area(), &reference, 5, label.data(), size, flags, nullptr), 0u);
            ASSERT_EQ(std::memcmp(label.data(), expected.data(), size), 0)
                << i << " \"" << coded[i] << "\" in " << size << " with " << flags << ", filled with " << int(fill);
          }
        }
      }
    }
  }
}

// Labels read in any order: in file order, backwards and shuffled, across the section's
// pages (the label reads serve a label from the page the one before them lay in), in buffers
// that take the whole text and buffers that cut it, for the 6-bit, 8-bit and Huffman encodings
// (with dictionary words, which lie elsewhere in the section); then another tile of other
// texts at the same references through the same work area.
TEST_F(UntHuffmanLabels, LabelsReadInAnyOrderAcrossPages) {
  std::string const alphabet = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 random(1142);
  auto const texts_of = [&](std::size_t count) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
      std::string t;
      for (uint32_t n = random() % 48; n > 0; --n) t.push_back(alphabet[random() % alphabet.size()]);
      texts.push_back(t);
    }
    return texts;
  };
  std::map<uint8_t, std::string> const words = {{0x80, "STREET"}, {0x81, "NORTHWEST PASSAGE ROAD"}};
  for (uint8_t encoding : {6, 9, 11}) {
    SCOPED_TRACE(int(encoding));
    for (int round = 0; round < 2; ++round) {
      std::vector<std::string> texts = texts_of(900);
      std::vector<std::string> expected = texts;
      if (encoding == 11) {
        // Every third text names a word at its end.
        for (std::size_t i = 0; i < texts.size(); i += 3) {
          uint8_t const b = i % 2 ? 0x80 : 0x81;
          texts[i].push_back(static_cast<char>(b));
          expected[i] += words.at(b);
        }
        OpenHuffman(texts, 11, 1252, words);
      } else {
        LabelSection_t section(encoding);
        refs.clear();
        for (std::string const& t : texts) refs.push_back(section.Add(t));
        Open(LabelTile(encoding, section.Data()));
      }
      ASSERT_GT(refs.back(), 2u * 4096u);
      std::vector<std::size_t> order(texts.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::vector<std::size_t> backwards(order.rbegin(), order.rend());
      std::vector<std::size_t> shuffled = order;
      std::shuffle(shuffled.begin(), shuffled.end(), random);
      for (auto const* pass : {&order, &backwards, &shuffled}) {
        for (std::size_t k = 0; k < pass->size(); ++k) {
          std::size_t const i = (*pass)[k];
          uint32_t const size = k % 4 == 3 ? 9u : 152u;
          std::string text;
          ASSERT_EQ(Read(refs[i], text, 0, size), 0u) << i;
          ASSERT_EQ(text, expected[i].substr(0, size - 1)) << i << " in " << size;
        }
      }
    }
  }
  // References into the RGN file at the positions where labels of the LBL file lie, each read
  // right after that label: the RGN's bytes, as a work area of its own reads them first.
  std::vector<std::string> const texts = texts_of(300);
  LabelSection_t section(9);
  refs.clear();
  for (std::string const& t : texts) refs.push_back(section.Add(t));
  Built_t const built = Build(LabelTile(9, section.Data()));
  ASSERT_EQ(folder.Open(built), 0u);
  TileFolder_t fresh;
  ASSERT_EQ(fresh.Open(built), 0u);
  for (std::size_t i = 0; i < refs.size(); i += 7) {
    uint32_t const rgn = 0x80000000u | (Start() - 1 + refs[i]);
    char alone[40] = {};
    unsigned const alone_status = mdb_get_lbl_offset(&fresh.Area(), rgn, alone, sizeof alone, 0, nullptr, nullptr);
    std::string text;
    ASSERT_EQ(Read(refs[i], text, 0, 40), 0u);
    ASSERT_EQ(text, texts[i].substr(0, 39));
    EXPECT_EQ(Read(rgn, text, 0, 40), alone_status) << i;
    EXPECT_EQ(text, std::string(alone)) << i;
  }
}

}  // namespace unt_labels_test
