// The test writer of custom drawing types files ("TALVEX TYP"): a header of any length from
// 91 bytes, the area, line, point and line variant indexes over their data sections (data
// offsets in as many bytes as the section's length needs), the draw order table, the brand
// index and brand data, the label pool and the brand name and identifier tables; and encoders
// of the records' parts: colours, variable-size counts, label blocks, image blocks (palette
// and true colour, day and night) and brand images (bitmap and svgz). Test support only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tlx::mapbuild::typ {

using Bytes = std::vector<uint8_t>;

// One style record of a kind, with the type it is indexed under.
struct Style_t {
  uint16_t type = 0;
  uint8_t subtype = 0;
  Bytes record;
};

struct LineVariant_t {
  uint16_t type = 0;
  uint8_t subtype = 0;
  uint8_t variant1 = 0, variant2 = 0;
  Bytes record;
};

struct DrawOrder_t {
  uint8_t type = 0;
  uint32_t mask = 0;
};

struct Brand_t {
  uint32_t id = 0;
  Bytes record;  // count byte and images (BrandRecord)
};

struct NameRecord_t {
  uint32_t label = 0;
  uint32_t id = 0;
  uint8_t extra = 0;
};

struct IdRecord_t {
  uint32_t id = 0;
  uint32_t label = 0;
  uint8_t variantByte = 0;  // bits 0-6 the variant, bit 7 the default mark
};

struct File_t {
  uint16_t headerLength = 174;
  uint16_t formatWord = 1;  // at offset 12
  uint16_t codePage = 1252;
  uint16_t family = 0;
  uint8_t product = 0;
  std::vector<Style_t> areas, lines, points;
  std::vector<LineVariant_t> lineVariants;
  // Bytes appended to each data section after its records (to set its length).
  uint32_t areaPadding = 0, linePadding = 0, pointPadding = 0;
  // Bytes after key and data offset in every index record.
  uint16_t indexSlack = 0;
  std::vector<DrawOrder_t> drawOrder;
  uint16_t drawOrderRecordSize = 5;
  std::vector<Brand_t> brands;
  uint8_t brandKeyBits = 15;
  uint32_t brandPadding = 0;
  Bytes labelPool;
  uint32_t labelPoolFormat = 0;
  uint32_t nameFormat = 0x1A;  // 2-byte label offset, 3-byte identifier
  uint32_t nameRecordSize = 0;  // 0: the fields' width
  std::vector<NameRecord_t> names;
  uint32_t idFormat = 0x51;  // 1-byte identifier, 2-byte label offset, variant byte
  uint32_t idRecordSize = 0;
  std::vector<IdRecord_t> ids;
  bool idTableAtAlternative = false;  // offset and size at 156 and 160, size at 150 zero
};

struct TypBuilt_t {
  Bytes bytes;
  // Absolute file offsets of the sections, for tests that look at the layout.
  uint32_t pointData = 0, lineData = 0, areaData = 0, brandData = 0;
  uint32_t areaIndex = 0, drawOrder = 0;
};

TypBuilt_t Build(File_t const& file);

// The index key of a feature type (kinds as the engine's: 0 area, 2 line, 4 point).
uint16_t Key(unsigned kind, uint16_t type, uint8_t subtype);

// Record parts.
void Colour(Bytes& out, uint32_t rgb);  // three bytes, blue first
Bytes VarCount(uint32_t n);
Bytes LabelBlock(std::vector<std::pair<uint8_t, std::string>> const& entries);

// An image block from its width byte: palette images give colours and one index per pixel;
// true-colour images (no colours) give pixels as colour values, with the key in mode 1.
struct Part_t {
  uint32_t mode = 0;              // colour mode 0..3
  std::vector<uint32_t> colours;  // stored colours (mode's width)
  std::vector<uint32_t> pixels;   // indices, or true colours; empty: no pixels of this part
  uint32_t key = 0;               // true colour in mode 1
};
struct Image_t {
  uint8_t width = 0, height = 0;
  Part_t day;
  bool night = false;  // night colour word and colours follow
  Part_t nightPart;    // nightPart.pixels non-empty (or no colours): a night image of its own
};
Bytes ImageBlock(Image_t const& image);

// Brand records: a count byte, then each image with its length count.
Bytes BrandBitmap(uint8_t flags, Image_t const& image);  // flags bits 0 and 1
Bytes BrandVector(uint8_t flags, uint8_t width, uint8_t height, Bytes const& day, Bytes const& night);
Bytes BrandRecord(uint8_t countByte, std::vector<Bytes> const& images);

// Sample files for the fuzz seeds: every kind of record, image and brand table.
std::vector<Bytes> SampleFiles();

}  // namespace tlx::mapbuild::typ
