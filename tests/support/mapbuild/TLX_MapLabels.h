// Label data for built tiles: canonical Huffman tables as the RGN table list holds them,
// the label encodings of the LBL label section (6-bit alphabet, 7-bit, zero-terminated
// bytes, Huffman with an optional word dictionary) and a label section that hands out the
// references of the labels added to it. Test support only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

// A canonical code over symbols of W bits, built from symbol weights (a Huffman tree), or
// from code lengths given outright.
class Huffman_t {
 public:
  struct Options_t {
    uint8_t symbolBits = 8;   // W
    uint8_t directBits = 0;   // k, 0 for no direct-lookup table
    bool packed = false;      // bit-packed symbol table
    bool duplicatesFlag = false;
  };
  Huffman_t(std::map<uint32_t, uint64_t> const& weights, Options_t options);
  static Huffman_t FromLengths(std::map<uint32_t, uint8_t> const& lengths, Options_t options);

  // The table record: the body length as a variable-size number, then the body.
  Bytes Record() const;
  // The symbols' codes, most significant bit first, padded with zero bits to whole bytes;
  // bits (when given) receives the number of code bits.
  Bytes Encode(std::vector<uint32_t> const& symbols, uint32_t* bits = nullptr) const;
  uint8_t CodeLength(uint32_t symbol) const { return mCodes.at(symbol).length; }
  uint32_t Code(uint32_t symbol) const { return mCodes.at(symbol).code; }
  uint8_t MaxLength() const { return mMaxLength; }

 private:
  struct Code_t {
    uint32_t code;
    uint8_t length;
  };
  Huffman_t() = default;
  void Assign(std::map<uint32_t, uint8_t> const& lengths);
  Options_t mOptions;
  std::map<uint32_t, Code_t> mCodes;
  std::vector<uint32_t> mOrder;  // symbols in code order
  uint8_t mMaxLength = 0;
};

// A Huffman table over the bytes of the texts (with their terminating zero byte) and the
// given extra bytes, for encodings 11 and 12.
Huffman_t ByteHuffman(std::vector<std::string> const& texts, Huffman_t::Options_t options = {});

// One label's bytes in an encoding (6, 7, 9 or 10; the terminator or end mark included).
// Encoding 6 takes the characters of its alphabet only (upper-case letters, digits, space,
// shield codes 1-6, 0x1D-0x1F and, through the shift rows, lower case and punctuation).
Bytes EncodeLabel(std::string const& text, uint8_t encoding);
// The Huffman form (encodings 11 and 12): the text and its zero byte, coded.
Bytes EncodeHuffmanLabel(std::string const& text, Huffman_t const& table);

// A label section: labels appended in one encoding, each at an offset that the reference
// shift can address (padded with zero bytes), the first byte of the section a zero byte so
// that no label has reference 0.
class LabelSection_t {
 public:
  explicit LabelSection_t(uint8_t encoding, uint8_t shift = 0, Huffman_t const* table = nullptr);
  // Appends the text (or its Huffman form) and returns its reference; extra bytes follow it.
  uint32_t Add(std::string const& text, Bytes const& extra = {});
  // Appends bytes as they are and returns their reference.
  uint32_t AddRaw(Bytes const& bytes);
  Bytes const& Data() const { return mData; }

 private:
  uint32_t Align();
  uint8_t mEncoding;
  uint8_t mShift;
  Huffman_t const* mTable;
  Bytes mData;
};

// A word dictionary (LBL record 20) of the given entry size: entry b is the reference of
// the word for byte b (bit 23 set for a word separated by spaces), 0 for a literal byte.
Bytes EncodeDictionary(std::map<uint8_t, uint32_t> const& words, uint8_t entrySize);

}  // namespace tlx::mapbuild

namespace tlx::mapbuild {

// A tile "SAMPLE" whose LBL label section holds a few labels in the encoding (shield codes,
// separators, short forms, escapes with extra data; for 11 and 12 Huffman-coded with a word
// dictionary, table 0 in the RGN sub-file; double-byte text in code page 932 for 10 and 12),
// country, region and city tables naming its first labels and a photo table, and the
// references of its labels. For seeds and fuzz targets.
struct LabelSample_t {
  Tile_t tile;
  std::vector<uint32_t> references;
};
LabelSample_t SampleLabelTile(uint8_t encoding);

// A tile "SAMPLE" of two levels whose subdivisions hold indexed and ordinary points (with
// subtypes and point information offsets), extended points, lines and areas. For seeds and
// fuzz targets.
Tile_t SamplePointTile();

}  // namespace tlx::mapbuild
