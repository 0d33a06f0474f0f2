// The search index's names: plain and Huffman-coded index labels of the writer's sample
// product read back exactly, by label and through each record kind; control bytes made
// spaces; the Huffman read bound; street prefixes and markers; the delimiter string; the
// labels of a city with its state and country.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MDB_Labels.h"
#include "MDB_MdrFile.h"
#include "MDB_Text.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "TLX_SearchIndex.h"
#include "UNT_MdrFolder.h"

namespace unt_mdr_labels_test {

namespace mdr = tlx::mapbuild::mdr;

// Opens the product and loads its Huffman table as the product layer does.
class Opened_t {
 public:
  explicit Opened_t(mdr::Product_t const& p) : mHuffman(65536, 0) {
    status = mFolder.Open(mdr::Build(p));
    mFolder.Area().huff_buf = mHuffman.data();
    if (status == 0) status = MDB_mdr_init_huff_tbl(&mFolder.Area());
  }
  MDB_mdr_work_area_type* Wa() { return &mFolder.Area(); }
  std::string Text(void const* record, uint8_t kind, uint32_t options = 0, uint32_t size = 200, unsigned* s = nullptr) {
    std::vector<char> buffer(size, 'x');
    unsigned const st = MDB_mdr_get_lbl(Wa(), record, kind, buffer.data(), size, options | MDB_MDR_LBL_NO_CONVERSION);
    if (s != nullptr) *s = st;
    return st == 0 ? std::string(buffer.data()) : std::string("<" + std::to_string(st) + ">");
  }
  unsigned status = 1;

 private:
  unt_test::MdrFolder_t mFolder;
  std::vector<uint8_t> mHuffman;
};

TEST(MdbMdrLabels, EveryNameReadsBackPlainAndHuffmanCoded) {
  for (uint8_t coding : {0, 1}) {
    mdr::Product_t p = mdr::SampleProduct();
    p.labelCoding = coding;
    std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
    Opened_t index(p);
    ASSERT_EQ(0u, index.status);
    ASSERT_GE(p.names.size(), 50u);
    for (std::size_t i = 0; i < p.names.size(); ++i) {
      // The label options turn a short-form marker into a space.
      std::string expected = p.names[i];
      for (char& c : expected) c = c == '\x1E' ? ' ' : c;
      EXPECT_EQ(expected, index.Text(&offsets[i], 6)) << int{coding} << " " << p.names[i];
    }
  }
}

TEST(MdbMdrLabels, RecordKindsNameTheirIndexLabels) {
  mdr::Product_t const p = mdr::SampleProduct();
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  MDB_mdr_work_area_type* wa = index.Wa();
  MDB_mdr_ucity_type city;
  ASSERT_EQ(0u, MDB_mdr_get_city(wa, &city, 3));
  EXPECT_EQ("MUNICH", index.Text(&city, 1));
  MDB_mdr_ustreet_type street;
  ASSERT_EQ(0u, MDB_mdr_get_street(wa, &street, 5));
  EXPECT_EQ("LEOPOLDSTRASSE", index.Text(&street, 2));
  MDB_mdr_ucountry_type country;
  ASSERT_EQ(0u, MDB_mdr_get_country(wa, &country, 3));
  EXPECT_EQ("FRANCE", index.Text(&country, 4));
  MDB_mdr_ustate_type state;
  ASSERT_EQ(0u, MDB_mdr_get_state(wa, &state, 2));
  EXPECT_EQ("HESSE", index.Text(&state, 5));
  MDB_mdr_ucntry_alpha_spl_type cs;
  ASSERT_EQ(0u, MDB_mdr_get_cntry_alpha_spl(wa, &cs, 2));
  EXPECT_EQ("DEUTSCHLAND", index.Text(&cs, 10));
  MDB_mdr_ustate_alpha_spl_type ss;
  ASSERT_EQ(0u, MDB_mdr_get_state_alpha_spl(wa, &ss, 1));
  EXPECT_EQ("BAYERN", index.Text(&ss, 9));
  uint32_t const feature = 5;
  EXPECT_EQ("LOUVRE", index.Text(&feature, 0));
  MDB_mdr_upcode_type code;
  ASSERT_EQ(0u, MDB_mdr_get_pcode(wa, &code, 2));
  EXPECT_EQ("60311", index.Text(&code, 3));
  MDB_mdr_upcode_fndr_type finder;
  ASSERT_EQ(0u, MDB_mdr_get_pcode_fndr(wa, &finder, 3));
  EXPECT_EQ("75", index.Text(&finder, 16));
  // Wide text unless asked otherwise.
  wchar_t wide[32] = {};
  ASSERT_EQ(0u, MDB_mdr_get_lbl(wa, &country, 4, wide, sizeof(wide), 0));
  EXPECT_EQ(std::wstring(L"FRANCE"), wide);
  // No label, unknown kinds, offsets past the area.
  uint32_t const none = kMdbMdrNoLabel, past = wa->lbl.sz, last = wa->lbl.sz - 1;
  EXPECT_EQ("<3>", index.Text(&none, 6));
  EXPECT_EQ("<1>", index.Text(&past, 6));
  EXPECT_EQ("<1>", index.Text(&country, 11));
  // The area's last byte: a one-byte buffer, its terminator.
  EXPECT_EQ("", index.Text(&last, 6));
}

TEST(MdbMdrLabels, ControlBytesBecomeSpaces) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.names = {"A\x1A" "B\x7F" "C\x08" "D\x1B" "E\x1E" "F", std::string("G\x1A", 2)};
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
  // 0x1B and 0x1E are markers, which the label options then remove or make spaces.
  EXPECT_EQ("A B C DE F", index.Text(&offsets[0], 6));
  EXPECT_EQ("G ", index.Text(&offsets[1], 6));
}

TEST(MdbMdrLabels, HuffmanLabelReadsAtMost151Bytes) {
  // A name whose code takes well over 151 bytes: a reader bounded at 151 bytes decodes only
  // its first part, whatever room the caller gives.
  std::string name;
  for (int i = 0; i < 400; ++i) name.push_back(static_cast<char>('A' + (i * 7) % 26));
  mdr::Product_t p;
  p.mapIds = {1};
  p.labelCoding = 1;
  p.names = {name};
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  uint32_t const zero = 0;
  std::string const text = index.Text(&zero, 6, 0, 1000);
  EXPECT_LT(text.size(), name.size());
  EXPECT_GT(text.size(), 151u);  // about 4.7 bits a letter
  EXPECT_EQ(name.substr(0, text.size()), text);
  // A small buffer ends the text at its last byte.
  EXPECT_EQ(name.substr(0, 9), index.Text(&zero, 6, 0, 10));
}

TEST(MdbMdrLabels, StreetPrefixesAndMarkers) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.streetFlags = 0x1 | 0x20;
  p.names = {"RUE DE RIVOLI", std::string("BOULEVARD\x1E" "SAINT"), std::string("AM\x1B" "MARKT")};
  std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
  for (uint32_t i = 0; i < 3; ++i) {
    mdr::Street_t s;
    s.label = offsets[i], s.byte = static_cast<uint8_t>(i == 0 ? 4 : 0);
    p.streets.push_back(s);
  }
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  std::vector<MDB_mdr_ustreet_type> streets(3);
  for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(0u, MDB_mdr_get_street(index.Wa(), &streets[i], i + 1));
  struct Case_t { uint32_t street; uint8_t kind; uint32_t options; std::string text; };
  for (Case_t const& c : {Case_t{0, 8, MDB_MDR_LBL_DROP_PREFIX, "DE RIVOLI"}, {0, 2, MDB_MDR_LBL_DROP_PREFIX, "RUE DE RIVOLI"},
                          {0, 8, 0, "RUE DE RIVOLI"}, {0, 2, MDB_MDR_LBL_BEFORE_MARKER, ""},
                          {1, 2, MDB_MDR_LBL_BEFORE_MARKER, "BOULEVARD "}, {2, 2, MDB_MDR_LBL_BEFORE_MARKER, "AM"},
                          {0, 8, MDB_MDR_LBL_BEFORE_MARKER, "RUE "}, {1, 2, 0, "BOULEVARD SAINT"}}) {
    EXPECT_EQ(c.text, index.Text(&streets[c.street], c.kind, c.options)) << c.street << " " << int{c.kind};
  }
  // A prefix longer than the buffer.
  EXPECT_EQ("<1>", index.Text(&streets[0], 8, MDB_MDR_LBL_DROP_PREFIX, 3));
}

// Street names in wide form, with a prefix dropped or cut at a marker, fill the caller's
// whole buffer as the plain conversion of their text does (the zeros after the name
// included), in both code pages.
TEST(MdbMdrLabels, StreetNamesWidenAsTheirTextConverts) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.streetFlags = 0x1 | 0x20;
  p.names = {"RUE DE RIVOLI", std::string("BOULEVARD\x1E" "SAINT"), std::string("AM\x1B" "MARKT"), "CAF\xC9 ROYAL"};
  std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
  for (uint32_t i = 0; i < p.names.size(); ++i) {
    mdr::Street_t s;
    s.label = offsets[i], s.byte = static_cast<uint8_t>(i == 0 || i == 3 ? 4 : 0);
    p.streets.push_back(s);
  }
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  for (uint16_t code_page : {1252, 65001}) {
    index.Wa()->code_page = code_page;
    for (uint32_t i = 0; i < p.names.size(); ++i) {
      MDB_mdr_ustreet_type street;
      ASSERT_EQ(0u, MDB_mdr_get_street(index.Wa(), &street, i + 1));
      for (uint8_t kind : {uint8_t{2}, uint8_t{8}}) {
        for (uint32_t options : {0u, unsigned{MDB_MDR_LBL_DROP_PREFIX}, unsigned{MDB_MDR_LBL_BEFORE_MARKER}}) {
          for (uint32_t size : {40u, 256u, 400u}) {
            std::vector<char> expected(size, 'x');
            ASSERT_EQ(0u, MDB_mdr_get_lbl(index.Wa(), &street, kind, expected.data(), size,
                                          options | MDB_MDR_LBL_NO_CONVERSION));
            mdb_cnvt_str_to_sys_frmt(expected.data(), size, code_page);
            std::vector<char> got(size, 'x');
            ASSERT_EQ(0u, MDB_mdr_get_lbl(index.Wa(), &street, kind, got.data(), size, options));
            EXPECT_EQ(expected, got) << code_page << " " << i << " " << int{kind} << " " << options << " " << size;
          }
        }
      }
    }
  }
}

TEST(MdbMdrLabels, DelimiterString) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.delims = " -,./";
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  struct Case_t { uint32_t size; unsigned status; std::string text; };
  for (Case_t const& c : {Case_t{3, 2, " -,"}, {5, 2, " -,./"}, {6, 0, " -,./"}, {64, 0, " -,./"}}) {
    char text[64] = {};
    EXPECT_EQ(c.status, MDB_mdr_get_delims(index.Wa(), text, c.size)) << c.size;
    EXPECT_EQ(c.text, std::string(text, strnlen(text, c.size))) << c.size;
  }
  mdr::Product_t q;
  q.mapIds = {1};
  Opened_t without(q);
  char text[8];
  EXPECT_EQ(3u, MDB_mdr_get_delims(without.Wa(), text, sizeof(text)));
}

TEST(MdbMdrLabels, CityStateAndCountryLabels) {
  mdr::Product_t const p = mdr::SampleProduct();
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  uint32_t city = 9, state = 9, country = 9;
  ASSERT_EQ(0u, MDB_mdr_get_city_st_cntry(index.Wa(), 0, 1, &city, &state, &country, true));
  EXPECT_EQ(p.cities[0].label, city);  // Frankfurt, in state 1 of map 2: Hesse, Germany
  EXPECT_EQ(p.states[1].label, state);
  EXPECT_EQ(p.countries[1].label, country);
  // A feature's city value: a map's state number, or a country number with bit 0x4000.
  ASSERT_EQ(0u, MDB_mdr_get_city_st_cntry(index.Wa(), 3, 1, &city, &state, &country, false));
  EXPECT_EQ(0u, city);
  EXPECT_EQ(p.states[2].label, state);
  EXPECT_EQ(p.countries[2].label, country);
  ASSERT_EQ(0u, MDB_mdr_get_city_st_cntry(index.Wa(), 1, 0x4001, &city, &state, &country, false));
  EXPECT_EQ(0u, state);
  EXPECT_EQ(p.countries[0].label, country);
  // The top bit of the 2-byte value names an index city.
  ASSERT_EQ(0u, MDB_mdr_get_city_st_cntry(index.Wa(), 0, 0x8000 | 8, &city, &state, &country, false));
  EXPECT_EQ(p.cities[7].label, city);
  EXPECT_EQ(p.states[2].label, state);
  EXPECT_EQ(3u, MDB_mdr_get_city_st_cntry(index.Wa(), 3, 7, &city, &state, &country, false));
}

TEST(MdbMdrLabels, FlaggedCityTakesItsStateThroughItsRegionSpelling) {
  // Without index city labels, a flagged city (record 5, Neustadt in map 1) names its map
  // label, and its region spelling (Bavaria) gives the state of map 1.
  mdr::Product_t p = mdr::SampleProduct();
  p.cityFlags &= ~0x8u;
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  uint32_t city = 9, state = 9, country = 9;
  ASSERT_EQ(0u, MDB_mdr_get_city_st_cntry(index.Wa(), 1, 5, &city, &state, &country, true));
  EXPECT_EQ(p.cities[4].mapLabel, city);
  EXPECT_EQ(p.states[0].label, state);
  EXPECT_EQ(p.countries[0].label, country);
  // A map that the spelling's state lists do not cover.
  EXPECT_EQ(3u, MDB_mdr_get_city_st_cntry(index.Wa(), 2, 5, &city, &state, &country, true));
  EXPECT_EQ(p.cities[4].mapLabel, city);
}

TEST(MdbMdrLabels, FlaggedCityWithoutStateSpellingsTakesItsCountry) {
  // An index without state spellings: the flagged city's region spelling is a country
  // spelling (Germany), whose country lists give the country of the city's map.
  mdr::Product_t p = mdr::SampleProduct();
  p.cityFlags &= ~0x8u;
  p.stateSpellings.clear();
  p.cities[4].regionSpelling = 4;
  // Germany is country 2 of map 2, under its own label there.
  p.countries[1].number = 2, p.countries[1].label = p.states[1].label;
  p.countryLists[2].number = 2;
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  ASSERT_EQ(0u, index.Wa()->state_spl.cnt);
  struct Case_t { uint32_t map; unsigned status; uint32_t country; };
  for (Case_t const& c : {Case_t{1, 0, p.countries[0].label}, {2, 0, p.countries[1].label}, {3, 3, 0}}) {
    uint32_t city = 9, state = 9, country = 9;
    EXPECT_EQ(c.status, MDB_mdr_get_city_st_cntry(index.Wa(), c.map, 5, &city, &state, &country, true)) << c.map;
    EXPECT_EQ(p.cities[4].mapLabel, city) << c.map;
    EXPECT_EQ(0u, state) << c.map;
    EXPECT_EQ(c.country, country) << c.map;
  }
}

// A name read as an index label (kind 6) gives what the full clean-up gives: control bytes
// made spaces, the label options, then (unless the code page is kept) the wide form in the
// whole buffer, for plain and marked names, Latin and longer names, in both code pages and
// buffers from a few characters up.
TEST(MdbMdrLabels, NamesReadAsTheFullCleanUpGivesThem) {
  std::vector<std::string> const names = {
      "PLAIN NAME", "A\x1D" "B", "C\x1E" "D", "E\x1B" "F", "G\x1C" "H\x1F" "I", "CAF\xC9 \xE9T\xC9",
      "A\x08" "B\x7F" "C", "\x02" "SHIELD", std::string(100, 'L'), std::string(90, 'M').append("\xE9\xE9"), "", "Z"};
  for (uint16_t code_page : {1252, 65001}) {
    mdr::Product_t p;
    p.mapIds = {1};
    p.names = names;
    Opened_t index(p);
    ASSERT_EQ(0u, index.status);
    index.Wa()->code_page = code_page;  // as a header of that code page gives it
    std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (uint32_t size : {8u, 13u, 40u, 256u, 300u, 600u}) {
        for (uint32_t options : {0u, unsigned{MDB_MDR_LBL_NO_CONVERSION}, unsigned{MDB_LBL_SECOND_ONLY}}) {
          // The full clean-up on the name's bytes as the label area holds them.
          std::vector<char> expected(size, 'x');
          std::string const raw = names[i].substr(0, size - 1);
          std::memcpy(expected.data(), raw.c_str(), raw.size() + 1);
          for (std::size_t k = 0; k < raw.size(); ++k) {
            auto const b = static_cast<uint8_t>(expected[k]);
            if ((b >= 8 && b <= 26) || b == 127) expected[k] = ' ';
          }
          mdb_lbl_apply_options(nullptr, expected.data(), size, options & ~MDB_MDR_LBL_NO_CONVERSION);
          std::vector<char> got(size, 'x');
          ASSERT_EQ(0u, MDB_mdr_get_lbl(index.Wa(), &offsets[i], 6, got.data(), size, options));
          if (options & MDB_MDR_LBL_NO_CONVERSION) {
            EXPECT_EQ(std::string(expected.data()), std::string(got.data())) << i << " " << size;
          } else {
            mdb_cnvt_str_to_sys_frmt(expected.data(), size, code_page);
            EXPECT_EQ(expected, got) << code_page << " " << i << " " << size << " " << options;
          }
        }
      }
    }
  }
}

// A control byte, 127 or a byte above 127 at any place of a name, within the first words
// of it or in its last bytes, is found: the name reads as the full clean-up gives it.
TEST(MdbMdrLabels, EveryPlaceOfASpecialByteIsSeen) {
  std::vector<std::string> names;
  for (std::size_t length : {7u, 8u, 9u, 16u, 23u, 24u, 31u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (unsigned char b : {0x01, 0x08, 0x1A, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xE9}) {
        std::string name(length, 'Q');
        name[at] = static_cast<char>(b);
        names.push_back(name);
      }
    }
  }
  mdr::Product_t p;
  p.mapIds = {1};
  p.names = names;
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  index.Wa()->code_page = 1252;
  std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
  constexpr uint32_t kSize = 160;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<char> expected(kSize, 'x');
    std::memcpy(expected.data(), names[i].c_str(), names[i].size() + 1);
    for (std::size_t k = 0; k < names[i].size(); ++k) {
      auto const b = static_cast<uint8_t>(expected[k]);
      if ((b >= 8 && b <= 26) || b == 127) expected[k] = ' ';
    }
    mdb_lbl_apply_options(nullptr, expected.data(), kSize, 0);
    mdb_cnvt_str_to_sys_frmt(expected.data(), kSize, 1252);
    std::vector<char> got(kSize, 'x');
    ASSERT_EQ(0u, MDB_mdr_get_lbl(index.Wa(), &offsets[i], 6, got.data(), kSize, 0));
    EXPECT_EQ(expected, got) << i;
  }
}

// Names without codes under every label option that can act on them (and some that
// cannot) read as the options applied to the name's text give them.
TEST(MdbMdrLabels, OptionsOnNamesWithoutCodes) {
  std::vector<std::string> const names = {"1234", "RUE DE LA PAIX", "12 M", "0"};
  mdr::Product_t p;
  p.mapIds = {1};
  p.names = names;
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  index.Wa()->code_page = 1252;
  std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
  constexpr uint32_t kSize = 120;
  uint32_t const options[] = {
      MDB_LBL_SHORT, MDB_LBL_SHIELD_TEXT, MDB_LBL_SHORT | MDB_LBL_SHIELD_TEXT, MDB_LBL_SECOND_ONLY,
      MDB_LBL_SECOND_ONLY | MDB_LBL_BOTH_PARTS, MDB_LBL_ELEVATION, MDB_LBL_ELEVATION | MDB_LBL_SHORT, MDB_LBL_DEPTH,
      MDB_LBL_DEPTH | MDB_LBL_SHORT, MDB_LBL_AFTER_SHORT, MDB_LBL_AFTER_SHORT | MDB_LBL_SHORT, MDB_LBL_TITLE_CASE};
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (uint32_t o : options) {
      std::vector<char> expected(kSize, 'x');
      std::memcpy(expected.data(), names[i].c_str(), names[i].size() + 1);
      // The index's own options (the prefix bit shares its value with the short form's) are
      // not label options.
      mdb_lbl_apply_options(nullptr, expected.data(), kSize, o & ~(MDB_MDR_LBL_DROP_PREFIX | MDB_MDR_LBL_BEFORE_MARKER));
      mdb_cnvt_str_to_sys_frmt(expected.data(), kSize, 1252);
      std::vector<char> got(kSize, 'x');
      ASSERT_EQ(0u, MDB_mdr_get_lbl(index.Wa(), &offsets[i], 6, got.data(), kSize, o));
      EXPECT_EQ(expected, got) << names[i] << " " << o;
    }
  }
}

}  // namespace unt_mdr_labels_test

namespace unt_mdr_labels_test {

// Names read from the work area's blocks (where printable names are widened straight from
// the block) give the same bytes as the plain read without the blocks, for random names of
// every length up to beyond the largest buffer (many crossing a block's end), printable or
// with control, marker and high bytes, through index labels and streets, under label
// options, in three code pages and buffers from one wide character up.
TEST(MdbMdrLabels, NamesFromTheBlocksReadAsThePlainRead) {
  std::mt19937 random(123);
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) {
    std::size_t const length = i % 7 == 0 ? random() % 320 : random() % 40;
    std::string name(length, ' ');
    for (char& c : name) c = static_cast<char>(0x20 + random() % 0x5F);
    if (i % 3 == 0 && length > 0) {
      unsigned char const special[] = {0x01, 0x1A, 0x1B, 0x1E, 0x7F, 0x80, 0xC3, 0xE9};
      name[random() % length] = static_cast<char>(special[random() % sizeof special]);
    }
    names.push_back(name);
  }
  mdr::Product_t p;
  p.mapIds = {1};
  p.streetFlags = 0x1 | 0x20;
  p.names = names;
  std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
  for (uint32_t offset : offsets) {
    mdr::Street_t s;
    s.label = offset;
    p.streets.push_back(s);
  }
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  MDB_mdr_work_area_type* wa = index.Wa();
  ASSERT_NE(nullptr, wa->read_buf.file);
  uint32_t const options[] = {0u,
                              unsigned{MDB_LBL_SHORT},
                              unsigned{MDB_LBL_SECOND_ONLY},
                              unsigned{MDB_LBL_TITLE_CASE},
                              unsigned{MDB_LBL_ELEVATION},
                              unsigned{MDB_MDR_LBL_BEFORE_MARKER},
                              unsigned{MDB_MDR_LBL_BASE_CHARS},
                              unsigned{MDB_MDR_LBL_NO_CONVERSION}};
  auto read = [&](bool blocks, void const* record, uint8_t kind, uint32_t size, uint32_t o, unsigned* status) {
    mdb_file_type const file = wa->read_buf.file;
    if (!blocks) wa->read_buf.file = nullptr;
    std::vector<char> buffer(size, 'x');
    *status = MDB_mdr_get_lbl(wa, record, kind, buffer.data(), size, o);
    wa->read_buf.file = file;
    return buffer;
  };
  for (uint16_t code_page : {1252, 65001, 1250}) {
    wa->code_page = code_page;
    for (uint32_t i = 0; i < names.size(); ++i) {
      MDB_mdr_ustreet_type street;
      ASSERT_EQ(0u, MDB_mdr_get_street(wa, &street, i + 1));
      for (uint32_t size : {4u, 7u, 40u, 256u, 300u, 1100u}) {
        for (uint32_t o : options) {
          for (uint8_t kind : {uint8_t{6}, uint8_t{2}}) {
            void const* record = kind == 6 ? static_cast<void const*>(&offsets[i]) : &street;
            unsigned plain_status = 0, block_status = 0;
            std::vector<char> const plain = read(false, record, kind, size, o, &plain_status);
            std::vector<char> const got = read(true, record, kind, size, o, &block_status);
            ASSERT_EQ(plain_status, block_status) << i;
            if (o & MDB_MDR_LBL_NO_CONVERSION) {
              // The index's own text: its bytes after the terminator are not part of it.
              EXPECT_EQ(std::string(plain.data()), std::string(got.data())) << code_page << " " << i << " " << size;
              continue;
            }
            EXPECT_EQ(plain, got) << code_page << " " << i << " " << size << " " << o << " " << int{kind};
          }
        }
      }
    }
  }
}

}  // namespace unt_mdr_labels_test

namespace unt_mdr_labels_test {

// What the fast path decides once about names (the label area's coding, the code page, the
// options) is kept under those values: reads on one work area whose settings change from
// one read to the next (each value changing alone somewhere), give what the plain read
// without the blocks gives (a Huffman coding without a table fails as it does; a two-byte
// code page reads the bytes in pairs).
TEST(MdbMdrLabels, NameChecksFollowTheValuesTheyDependOn) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.streetFlags = 0x1 | 0x20;
  p.names = {"RUE DE LA PAIX", "C:\\PATH~1 12", "AM MARKT 7", "SAINT-\\~-TROPEZ"};
  std::vector<uint32_t> const offsets = mdr::LabelOffsets(p);
  for (uint32_t offset : offsets) {
    mdr::Street_t s;
    s.label = offset;
    p.streets.push_back(s);
  }
  Opened_t index(p);
  ASSERT_EQ(0u, index.status);
  MDB_mdr_work_area_type* wa = index.Wa();
  struct Setting_t {
    uint16_t code_page;
    uint32_t coding, options;
  };
  Setting_t const settings[] = {{1252, 0, 0},     {1252, 1, 0},  {1252, 0, 0},   {932, 0, 0},
                                {1252, 0, 0},     {1252, 0, MDB_LBL_SECOND_ONLY}, {1252, 0, 0},
                                {65001, 0, 0},    {65001, 1, 0}, {65001, 0, MDB_MDR_LBL_BASE_CHARS},
                                {65001, 0, 0},    {950, 0, 0},   {65001, 0, 0},  {1200, 0, 0},
                                {1252, 0, 0},     {1200, 0, 0},  {1251, 0, 0}};
  constexpr uint32_t kSize = 120;
  for (int round = 0; round < 3; ++round) {
    for (Setting_t const& s : settings) {
      wa->code_page = s.code_page;
      wa->lbl.extra[0] = s.coding;
      for (uint32_t i = 0; i < p.names.size(); ++i) {
        MDB_mdr_ustreet_type street;
        ASSERT_EQ(0u, MDB_mdr_get_street(wa, &street, i + 1));
        for (uint8_t kind : {uint8_t{6}, uint8_t{2}}) {
          void const* record = kind == 6 ? static_cast<void const*>(&offsets[i]) : &street;
          std::vector<char> got(kSize, 'x'), plain(kSize, 'x');
          unsigned const block_status = MDB_mdr_get_lbl(wa, record, kind, got.data(), kSize, s.options);
          mdb_file_type const file = wa->read_buf.file;
          wa->read_buf.file = nullptr;
          unsigned const plain_status = MDB_mdr_get_lbl(wa, record, kind, plain.data(), kSize, s.options);
          wa->read_buf.file = file;
          ASSERT_EQ(plain_status, block_status) << s.code_page << " " << s.coding << " " << i;
          if (plain_status == 0) {
            EXPECT_EQ(plain, got) << s.code_page << " " << s.options << " " << i;
          }
        }
      }
    }
  }
  wa->lbl.extra[0] = 0;
}

// A printable name that runs on to the file's end, in a label area that a header makes
// longer than the file, reads as the plain read without the blocks reads it (which cannot
// read past the end) and not as the bytes up to the end; a name that ends before the file
// does reads whole.
TEST(MdbMdrLabels, NameRunningPastTheFileEnd) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.names = {"ANY NAME"};
  std::vector<uint8_t> bytes = mdr::Build(p);
  // Printable bytes without a terminator at the end, the last block holding 100 of them.
  std::size_t extra = (100 + 512 - bytes.size() % 512) % 512;
  if (extra < 20) extra += 512;
  bytes.insert(bytes.end(), extra, 'Q');
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(bytes));
  MDB_mdr_work_area_type* wa = &folder.Area();
  wa->code_page = 1252;
  ASSERT_NE(nullptr, wa->read_buf.file);
  ASSERT_LE(wa->lbl.ofs, bytes.size() - 30);
  uint32_t const size = static_cast<uint32_t>(bytes.size());
  for (uint32_t beyond : {0u, 1u, 40u}) {
    wa->lbl.sz = size - wa->lbl.ofs + beyond;
    for (uint32_t back : {10u, 30u}) {
      uint32_t const offset = size - back - wa->lbl.ofs;
      std::vector<char> got(120, 'x'), plain(120, 'x');
      unsigned const block_status = MDB_mdr_get_lbl(wa, &offset, 6, got.data(), 120, 0);
      mdb_file_type const file = wa->read_buf.file;
      wa->read_buf.file = nullptr;
      unsigned const plain_status = MDB_mdr_get_lbl(wa, &offset, 6, plain.data(), 120, 0);
      wa->read_buf.file = file;
      EXPECT_EQ(plain_status, block_status) << beyond << " " << back;
      if (plain_status == 0) {
        EXPECT_EQ(plain, got) << beyond << " " << back;
      }
      // Within the label area the name ends at its last byte.
      if (beyond == 0) {
        EXPECT_EQ(0u, block_status) << back;
      }
    }
  }
}

}  // namespace unt_mdr_labels_test

namespace unt_mdr_labels_test {

// Names read in the order they lie in the label area come from the work area's name window
// (filled from the first name that starts where the one before ended, again at each of its
// ends): 3,000 names of 0 to 330 bytes (some with control, marker and high bytes) read in
// order, backwards, in order with the options or the buffer size changing from one name to
// the next, in order after a read elsewhere, and after another index was opened in the same
// work area, each as the plain read without the blocks gives it, whole buffers compared.
TEST(MdbMdrLabels, NamesReadInOrderAsThePlainRead) {
  auto product = [](uint32_t seed, uint32_t count, std::vector<std::string>* names) {
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < count; ++i) {
      std::size_t const length = i % 11 == 0 ? random() % 330 : random() % 40;
      std::string name(length, ' ');
      for (char& c : name) c = static_cast<char>(0x20 + random() % 0x5F);
      if (i % 5 == 0 && length > 0) {
        unsigned char const special[] = {0x01, 0x1A, 0x1B, 0x1E, 0x7F, 0x80, 0xC3};
        name[random() % length] = static_cast<char>(special[random() % sizeof special]);
      }
      names->push_back(name);
    }
    mdr::Product_t p;
    p.mapIds = {1};
    p.streetFlags = 0x1 | 0x20;
    p.cityFlags = 0x1 | 0x8;
    p.names = *names;
    uint32_t k = 0;
    for (uint32_t offset : mdr::LabelOffsets(p)) {
      mdr::Street_t s;
      s.label = offset;
      s.mapLabel = k;
      p.streets.push_back(s);
      mdr::City_t c;
      c.map = 1, c.number = k % 200, c.mapLabel = k, c.label = offset;
      p.cities.push_back(c);
      ++k;
    }
    return p;
  };
  std::vector<std::string> names, other_names;
  mdr::Product_t const p = product(7, 3000, &names), other = product(8, 200, &other_names);
  std::vector<uint32_t> const offsets = mdr::LabelOffsets(p), other_offsets = mdr::LabelOffsets(other);
  unt_test::MdrFolder_t folder, other_folder;
  ASSERT_EQ(0u, folder.Open(mdr::Build(p)));
  std::vector<uint8_t> const other_bytes = mdr::Build(other);
  MDB_mdr_work_area_type* wa = &folder.Area();
  ASSERT_NE(nullptr, wa->read_buf.file);
  wa->code_page = 1252;
  uint32_t served = 0;  // names the window served
  auto same = [&](uint32_t i, uint8_t kind, uint32_t size, uint32_t options, std::string const& what) {
    MDB_mdr_ustreet_type street;
    ASSERT_EQ(0u, MDB_mdr_get_street(wa, &street, i + 1)) << what;
    uint32_t const offset = street.lbl;
    void const* record = kind == 6 ? static_cast<void const*>(&offset) : &street;
    std::vector<char> got(size, 'x'), plain(size, 'x');
    uint32_t const before = wa->read_buf.stream_next;
    unsigned const block_status = MDB_mdr_get_lbl(wa, record, kind, got.data(), size, options);
    if (before == wa->lbl.ofs + offset && wa->read_buf.stream_count != 0 &&
        wa->lbl.ofs + offset - wa->read_buf.stream_start < wa->read_buf.stream_count) {
      ++served;
    }
    mdb_file_type const file = wa->read_buf.file;
    wa->read_buf.file = nullptr;
    unsigned const plain_status = MDB_mdr_get_lbl(wa, record, kind, plain.data(), size, options);
    wa->read_buf.file = file;
    ASSERT_EQ(plain_status, block_status) << what << " " << i;
    if (options & MDB_MDR_LBL_NO_CONVERSION) {
      // The index's own text: its bytes after the terminator are not part of it (the plain
      // read leaves there what its first piece read).
      EXPECT_EQ(std::string(plain.data()), std::string(got.data())) << what << " " << i << " " << size;
      if (block_status == 0) {
        EXPECT_EQ(0, got[size - 1]) << what << " " << i;
      }
      return;
    }
    EXPECT_EQ(plain, got) << what << " " << i << " " << size << " " << options;
  };
  // A record and its name in one call (a city or a street) against the separate calls on the
  // plain read: the same record, statuses and name up to its terminator (the combined call
  // leaves the buffer after it).
  uint32_t served_named = 0;
  auto named = [&](uint32_t i, bool city, uint32_t size, uint32_t options, std::string const& what) {
    std::vector<char> got(size, 'x'), plain(size, 'x');
    uint32_t const before = wa->read_buf.stream_next;
    unsigned got_name = 99, plain_name = 99, got_status = 99, plain_status = 99;
    MDB_mdr_ucity_type got_city, plain_city;
    MDB_mdr_ustreet_type got_street, plain_street;
    got_status = city ? MDB_mdr_get_city_named(wa, &got_city, i + 1, got.data(), size, options, &got_name)
                      : MDB_mdr_get_street_named(wa, &got_street, i + 1, got.data(), size, options, &got_name);
    uint32_t const lbl = city ? got_city.lbl : got_street.lbl;
    if (got_status == 0 && before == wa->lbl.ofs + lbl && wa->read_buf.stream_count != 0 &&
        wa->lbl.ofs + lbl - wa->read_buf.stream_start < wa->read_buf.stream_count) {
      ++served_named;
    }
    mdb_file_type const file = wa->read_buf.file;
    wa->read_buf.file = nullptr;
    plain_status = city ? MDB_mdr_get_city(wa, &plain_city, i + 1) : MDB_mdr_get_street(wa, &plain_street, i + 1);
    if (plain_status == 0) {
      void const* record = city ? static_cast<void const*>(&plain_city) : &plain_street;
      plain_name = MDB_mdr_get_lbl(wa, record, city ? 1 : 2, plain.data(), size, options);
    }
    wa->read_buf.file = file;
    ASSERT_EQ(plain_status, got_status) << what << " " << i;
    if (plain_status != 0) return;
    ASSERT_EQ(plain_name, got_name) << what << " " << i;
    if (city) {
      auto fields = [](MDB_mdr_ucity_type const& c) {
        return std::vector<uint32_t>{c.map, c.number, c.map_lbl, c.region, c.lbl, c.flagged, c.lloc, c.lloc_pos,
                                     c.region_spl, c.base, c.is_base, c.flag6, c.value, c.adr_fmt};
      };
      EXPECT_EQ(fields(plain_city), fields(got_city)) << what << " " << i;
    } else {
      auto fields = [](MDB_mdr_ustreet_type const& t) {
        return std::vector<uint32_t>{t.map, t.map_lbl, t.lbl, t.byte, t.flag, t.low, t.high, t.flags, t.street};
      };
      EXPECT_EQ(fields(plain_street), fields(got_street)) << what << " " << i;
    }
    if (plain_name != 0) return;
    // The name and its terminator: whole wide characters up to the first zero one (or all
    // that fit), or the own text's bytes.
    std::size_t end = 0;
    if (options & MDB_MDR_LBL_NO_CONVERSION) {
      end = strnlen(plain.data(), size) + 1;
    } else {
      for (wchar_t c = 1; c != 0 && end + sizeof c <= size; end += sizeof c) std::memcpy(&c, &plain[end], sizeof c);
    }
    if (end > size) end = size;
    EXPECT_EQ(std::string(plain.data(), end), std::string(got.data(), end))
        << what << " " << i << " " << size << " " << options << (city ? " city" : " street");
  };
  uint32_t const n = static_cast<uint32_t>(names.size());
  for (uint32_t keep : {0u, unsigned{MDB_MDR_LBL_NO_CONVERSION}}) {
    for (bool city : {false, true}) {
      for (uint32_t i = 0; i < n; ++i) named(i, city, keep ? 151 : 256, keep, "named in order");
      for (uint32_t i = n; i-- > 0;) named(i, city, keep ? 151 : 256, keep, "named backwards");
      for (uint32_t i = 0; i < n; ++i) named(i, city, 64, keep, "named into a short buffer");
    }
  }
  uint32_t const named_sizes[] = {256u, 7u, 1100u, 40u, 4u, 300u, 64u, 1u, 2u, 0u};
  uint32_t const named_options[] = {0u, unsigned{MDB_LBL_SECOND_ONLY}, unsigned{MDB_MDR_LBL_BEFORE_MARKER},
                                    unsigned{MDB_MDR_LBL_BASE_CHARS}, unsigned{MDB_MDR_LBL_NO_CONVERSION},
                                    unsigned{MDB_LBL_TITLE_CASE}, 0u};
  for (uint32_t i = 0; i < n; ++i) named(i, i % 3 == 0, named_sizes[i % 10], named_options[i % 7], "named, changing");
  for (uint32_t i = 0; i < n; ++i) {
    if (i % 13 == 0) named((i * 7919) % n, false, 256, 0, "named elsewhere");
    if (i % 17 == 0) same((i * 104729) % n, 2, 256, 0, "separately elsewhere");
    named(i, i % 2 == 0, 256, 0, "named in order after reads elsewhere");
  }
  // Names cut by the label area's end (a header that ends it inside a name): the terminator
  // written where the cut falls, not the byte that follows in the file.
  uint32_t const area = wa->lbl.sz;
  uint32_t cut = 0;
  for (uint32_t i = 0; i < n && cut < 40; ++i) {
    std::string const& name = names[i];
    if (name.size() < 70 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
      continue;
    }
    for (uint32_t keep : {0u, unsigned{MDB_MDR_LBL_NO_CONVERSION}}) {
      wa->lbl.sz = offsets[i] + 1 + cut % 60;
      named(i, cut % 2 == 0, 256, keep, "cut by the label area's end");
      wa->lbl.sz = area;
      named(i + 1 < n ? i + 1 : 0, cut % 2 == 1, 256, keep, "after a cut");
    }
    ++cut;
  }
  EXPECT_EQ(40u, cut);
  // Short names (ending within the first 32 bytes that the in-order step tests in one go),
  // read in order right after the name before them, with the label area ending inside them:
  // ended at the cut as the full path ends them, never read on from the window.
  uint32_t short_cut = 0;
  for (uint32_t i = 1; i < n && short_cut < 40; ++i) {
    std::string const& name = names[i];
    if (name.size() < 2 || name.size() > 30 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
      continue;
    }
    for (uint32_t keep : {0u, unsigned{MDB_MDR_LBL_NO_CONVERSION}}) {
      named(i - 1, short_cut % 2 == 0, 256, keep, "before a short name's cut");
      wa->lbl.sz = offsets[i] + 1 + short_cut % static_cast<uint32_t>(name.size() - 1);
      named(i, short_cut % 2 == 0, 256, keep, "short name cut by the label area's end");
      wa->lbl.sz = area;
    }
    ++short_cut;
  }
  EXPECT_EQ(40u, short_cut);
  named(n, false, 256, 0, "named past the table");
  named(n, true, 256, 0, "named past the table");
  EXPECT_GT(served_named, 6 * n);  // the window took the in-order reads
  // Wide text, and the index's own text as the map directory reads it (the buffer's bytes
  // after the name left as they are).
  for (uint32_t keep : {0u, unsigned{MDB_MDR_LBL_NO_CONVERSION}}) {
    for (uint8_t kind : {uint8_t{2}, uint8_t{6}}) {
      for (uint32_t i = 0; i < n; ++i) same(i, kind, keep ? 151 : 256, keep, "in order");
      for (uint32_t i = n; i-- > 0;) same(i, kind, keep ? 151 : 256, keep, "backwards");
    }
  }
  uint32_t const options[] = {0u, unsigned{MDB_LBL_SECOND_ONLY}, 0u, unsigned{MDB_MDR_LBL_BASE_CHARS}, 0u,
                              unsigned{MDB_LBL_TITLE_CASE}, unsigned{MDB_MDR_LBL_NO_CONVERSION}, 0u,
                              unsigned{MDB_MDR_LBL_NO_CONVERSION} | unsigned{MDB_LBL_SECOND_ONLY}};
  uint32_t const sizes[] = {256u, 7u, 1100u, 40u, 4u, 300u, 64u, 1u, 2u};
  for (uint32_t i = 0; i < n; ++i) same(i, 2, 256, options[i % 9], "options changing");
  for (uint32_t i = 0; i < n; ++i) same(i, 2, sizes[i % 9], 0, "sizes changing");
  for (uint32_t i = 0; i < n; ++i) same(i, 6, sizes[i % 9], MDB_MDR_LBL_NO_CONVERSION, "sizes changing, own text");
  for (uint32_t i = 0; i < n; ++i) {
    if (i % 13 == 0) same((i * 7919) % n, 2, 256, 0, "elsewhere");
    same(i, 2, 256, 0, "in order after a read elsewhere");
  }
  EXPECT_GT(served, 4 * n);  // the window took the in-order reads
  // Another index in the same work area: its own names, never the window's bytes of the last.
  ASSERT_EQ(0u, folder.Open(other_bytes));
  wa = &folder.Area();
  wa->code_page = 1252;
  for (uint32_t i = 0; i < other_names.size(); ++i) same(i, 2, 256, 0, "another index");
  for (uint32_t i = 0; i < other_names.size(); ++i) named(i, i % 2 == 1, 256, 0, "named, another index");
  for (uint32_t i = 0; i < other_names.size(); ++i) {
    MDB_mdr_ustreet_type street;
    ASSERT_EQ(0u, MDB_mdr_get_street(wa, &street, i + 1));
    std::vector<char> text(400, 'x');
    ASSERT_EQ(0u, MDB_mdr_get_lbl(wa, &street, 2, text.data(), 400, MDB_MDR_LBL_NO_CONVERSION));
    std::string const& expected = other_names[i];
    if (std::all_of(expected.begin(), expected.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
      EXPECT_EQ(expected, std::string(text.data())) << i;
    }
  }
}

// Names read in order up to the file's end, in a label area that a header makes longer than
// the file: the window reaching the end gives a name running on to it as the plain read does
// (which cannot read past the end), not cut at the end.
TEST(MdbMdrLabels, NamesReadInOrderToTheFileEnd) {
  mdr::Product_t p;
  p.mapIds = {1};
  p.names = {"ANY NAME"};
  std::vector<uint8_t> bytes = mdr::Build(p);
  // After the file's last byte: printable names with terminators, then printable bytes
  // without one to the end.
  std::vector<uint32_t> starts;
  for (int i = 0; i < 300; ++i) {
    starts.push_back(static_cast<uint32_t>(bytes.size()));
    std::string const name = "NAME " + std::to_string(i * 37);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
  }
  starts.push_back(static_cast<uint32_t>(bytes.size()));
  bytes.insert(bytes.end(), 45, 'Q');
  unt_test::MdrFolder_t folder;
  ASSERT_EQ(0u, folder.Open(bytes));
  MDB_mdr_work_area_type* wa = &folder.Area();
  wa->code_page = 1252;
  ASSERT_NE(nullptr, wa->read_buf.file);
  uint32_t const size = static_cast<uint32_t>(bytes.size());
  for (uint32_t beyond : {0u, 1u, 40u}) {
    for (uint32_t first : {0u, 250u, 251u}) {
      wa->lbl.sz = size - wa->lbl.ofs + beyond;
      for (uint32_t i = first; i < starts.size(); ++i) {
        uint32_t const offset = starts[i] - wa->lbl.ofs;
        uint32_t const keep = first == 0 ? 0u : unsigned{MDB_MDR_LBL_NO_CONVERSION};
        std::vector<char> got(120, 'x'), plain(120, 'x');
        unsigned const block_status = MDB_mdr_get_lbl(wa, &offset, 6, got.data(), 120, keep);
        mdb_file_type const file = wa->read_buf.file;
        wa->read_buf.file = nullptr;
        unsigned const plain_status = MDB_mdr_get_lbl(wa, &offset, 6, plain.data(), 120, keep);
        wa->read_buf.file = file;
        ASSERT_EQ(plain_status, block_status) << beyond << " " << i;
        if (plain_status == 0 && keep != 0) {
          EXPECT_EQ(std::string(plain.data()), std::string(got.data())) << i;
        }
        if (plain_status == 0 && keep == 0) {
          EXPECT_EQ(plain, got) << beyond << " " << i;
        }
        if (i + 1 < starts.size()) {
          EXPECT_EQ(0u, block_status) << i;
        }
      }
    }
  }
}

}  // namespace unt_mdr_labels_test
