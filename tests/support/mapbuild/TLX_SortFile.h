// The test writer of sort files ("TALVEX SRT"): a header, a primary and a secondary
// directory and sort tables with their character index, expansion and contraction areas,
// and for UTF-8 tables the page table and the extended character index, all little-endian
// and laid out as the collation reads them. Test support only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tlx::mapbuild::srt {

using Bytes = std::vector<uint8_t>;

// The weights of one collation element at levels 0 to 4.
using Element_t = std::array<uint16_t, 5>;

// One unit of the character index: a byte value (1 to 255), or in a UTF-8 table a code
// point (1 to 254 in the character index, above 254 in the extended index).
struct Char_t {
  std::vector<Element_t> elements;  // one: its weights; more: an expansion
  int leadTable = -1;               // encoding 2: the secondary table of this lead byte
  bool second = false;              // may be the second unit of a contraction (set for every
                                    // contraction's second byte automatically as well)
};

struct Contraction_t {
  std::string key;  // 2 to 9 bytes, beginning with the bytes of its first unit
  std::vector<Element_t> elements;
};

// Table flags.
constexpr uint32_t kLevels(unsigned count) { return count - 1; }
constexpr uint32_t kBackward(unsigned level) { return 1u << (3 + level); }
constexpr uint32_t kWidePrimary = 1u << 8;
constexpr uint32_t kWideSecondary = 1u << 9;
constexpr uint32_t kEncodingDbcs = 1u << 10;
constexpr uint32_t kEncodingLeadTables = 2u << 10;
constexpr uint32_t kEncodingUtf8 = 3u << 10;
constexpr uint32_t kWidths16_10_6 = 1u << 14;

struct Table_t {
  uint16_t headerLength = 92;
  uint16_t id = 1;
  uint16_t version = 1;
  uint16_t codePage = 1252;
  uint32_t flags = 0;
  std::map<uint32_t, Char_t> chars;  // characters not listed get an all-zero record
  std::vector<Contraction_t> contractions;
  uint32_t contractionPadding = 0;   // zero bytes after the last contraction record
  uint32_t extraIndexRecordBytes = 0;  // unused bytes at the end of every index record
  // Bytes of a contraction's first unit: 2 in a lead-byte table, whose index is that of the
  // trail byte (the contraction then belongs to the trail byte's record).
  unsigned firstUnitBytes = 1;
};

struct File_t {
  uint16_t headerLength = 37;
  std::string tag = "TALVEX SRT";
  uint16_t format = 1;
  uint16_t primaryRecordSize = 16;
  uint16_t secondaryRecordSize = 16;
  std::vector<Table_t> primary;
  std::vector<Table_t> secondary;
};

// The bit widths of levels 0 to 4 for the table flags.
std::array<unsigned, 5> Widths(uint32_t flags);
// The bytes of one weight record.
Bytes WeightRecord(uint32_t flags, Element_t const& element);

Bytes Build(File_t const& file);

// A single-byte Latin table of three levels: letters by their letter at level 0, accents at
// level 1 (e acute 0xE9 after e), case at level 2; digits and blanks at level 0 too; the
// hyphen ignorable at level 0 (it weighs only at level 1), the other bytes distinct.
Table_t LatinTable(uint16_t id = 1, uint16_t version = 1);
// The Latin table with an expansion (0xE6, ae, weighing as a then e) and a contraction
// "ch" that sorts after c as a letter of its own.
Table_t LatinTableWithExpansionsAndContractions(uint16_t id = 1, uint16_t version = 1);

// Code page 936 with lead-byte tables (primary table identifier 8, version 1): the lead
// byte 0x81 has its own table (secondary table 0), whose trail bytes 0x40 to 0xFE weigh
// 0x3000 plus the byte and whose contraction 0x81 0x50 a weighs 0x2FFF; other lead bytes
// weigh by their code value.
File_t LeadByteFile();

// A few sort files that exercise the format's optional parts, for seeds and benchmarks.
std::vector<Bytes> SampleFiles();

}  // namespace tlx::mapbuild::srt
