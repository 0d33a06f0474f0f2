// Marine and free-text data for built tiles (test support): class fields with their class
// byte and size, marine lights with sector lists, flash phases and colour nibbles, a point's
// local navaid record with its lights and their sectors, text-entity lists and text lists
// of the LBL text table, and chart metadata records. Each encoder writes the bytes as the
// engine reads them; the tiles place them (RGN data after the built sub-file, LBL tables
// through the header's records 14 and 15).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TLX_MapBuilder.h"
#include "TLX_MapLabels.h"

namespace tlx::mapbuild {

// A class field: the class byte c, then for c >> 5 = 7 a variable-size length, then data
// (which must hold 1, 2 or 3 bytes for c >> 5 = 4, 5, 6 and none for c below 0x80).
Bytes ClassField(uint8_t c, Bytes const& data = {});

// A phase list: runs of equal values (0 to 190) as fields of up to four repeats.
Bytes EncodePhases(std::vector<uint16_t> const& values);

// One stored sector of a light: the angle where it starts (tenths of a degree), its colour
// code (0 to 7; not 0 writes the range byte) and range.
struct RawSector_t {
  uint16_t angle = 0;
  uint8_t colour = 0;
  uint8_t range = 0;
};
Bytes EncodeSectors(std::vector<RawSector_t> const& sectors);

// A marine light (class 7), written as a class field of variable size.
struct Light_t {
  uint8_t code = 0;          // 6 bits
  uint8_t a = 0, b = 0;      // 2 bits each
  uint8_t flag = 0;          // c bit 0
  uint32_t num1 = 0, num2 = 0;
  uint8_t num1Bytes = 0, num2Bytes = 0;  // 0 to 3
  std::optional<uint16_t> nine;          // below 0x200: one byte, else a u16
  std::optional<uint32_t> ref1, ref2, ref3;
  std::optional<uint16_t> angle;
  std::optional<uint8_t> nibble;
  uint8_t colour = 0, range = 0;         // without sectors; a range of 31 or more takes two bytes
  std::vector<RawSector_t> sectors;      // a sector list instead of colour and range
  // Flash phases: the flash count, and (when lists are written) both lists of that many values.
  std::optional<uint8_t> flashCount;
  std::vector<uint16_t> phases1, phases2;
  bool flashLists = true;
  std::optional<Bytes> colourNibbles;    // the colour nibble stream (two colours a byte)
};
Bytes EncodeLight(Light_t const& light);

// A navaid light's sector: colour (6 bits), a value of valueBytes bytes, the start angle
// (written only when the light has more than one sector) and the optional byte d with its
// 9-bit value (sector flag of the light).
struct NavaidSector_t {
  uint8_t colour = 0;
  uint32_t value = 0;
  uint8_t valueBytes = 0;
  uint16_t start = 0;
  uint8_t d = 0;
  uint16_t nine = 0;
};

struct NavaidLight_t {
  uint8_t code = 0;  // 6 bits
  uint8_t flag = 0;
  uint32_t value = 0;
  uint8_t valueBytes = 0;  // 0 to 3
  std::optional<uint16_t> nine;  // below 0x200: one byte, else a u16
  std::optional<uint8_t> h, hExtra;  // hExtra needs h bit 7
  bool sectorFlag = false;
  std::vector<NavaidSector_t> sectors;
  std::optional<uint8_t> sectorCount;  // written instead of the number of sectors
};

// A point's navaid record as a variable-size field.
struct Navaid_t {
  std::optional<uint8_t> buoyColour, byteB, byteC;
  std::optional<uint32_t> refA, refB, refC;
  std::optional<std::string> text;  // 7-bit characters
  uint8_t kind = 0;                 // 2 bits
  uint8_t flag = 0;
  std::vector<NavaidLight_t> lights;
  std::optional<uint8_t> lightCount;  // written instead of the number of lights
  std::optional<uint16_t> tail;
};
Bytes EncodeNavaid(Navaid_t const& navaid);

// A text entity: its kind, the text, and for Huffman-coded ones the coding (not 0), the code
// and optionally the table number written into the entity.
struct TextEntity_t {
  uint8_t kind = 0;
  std::string text;
  uint8_t coding = 0;
  Huffman_t const* huffman = nullptr;
  std::optional<uint8_t> table;
  std::optional<uint32_t> lengthOverride;  // written instead of the entity's length
};
// The list: count size byte, count (in countBytes bytes) and the entities.
Bytes EncodeTextEntities(std::vector<TextEntity_t> const& entities, uint8_t countBytes = 1,
                         std::optional<uint32_t> countOverride = std::nullopt);

struct TextVariant_t {
  uint8_t key = 0;
  uint16_t a = 0;
  uint32_t b = 0;
  uint16_t c = 0;
};
// A text list: length, variant count (as given, or the number of variants), flags (bit 0:
// every variant carries c) and the variants.
Bytes EncodeTextList(std::vector<TextVariant_t> const& variants, bool withC, std::optional<uint8_t> countOverride = {});

// A chart metadata record of recordSize bytes (only the first 46 carry fields).
struct ChartRecord_t {
  uint8_t kind = 0, depthCode = 0;
  uint32_t name = 0, labelB = 0, labelC = 0, labelD = 0;
  int32_t coords[6] = {};  // 24-bit values
  uint32_t value = 0;
  uint16_t date1 = 0, date2 = 0, date3 = 0;  // month << 12 | year
  uint8_t day3 = 0, byte = 0;
  uint32_t value2 = 0;
};
Bytes EncodeChartRecord(ChartRecord_t const& record, uint16_t recordSize);

// A built tile "MARINE" of one level with an LBL text table (record 15: offset shift and
// default table in its bytes 12 and 13) and a chart metadata table (record 14), and RGN
// bytes appended after the built sub-file: the positions where each piece starts.
struct MarineTile_t {
  Tile_t tile;
  Bytes rgnTail;                // appended to the RGN sub-file
  std::vector<uint32_t> rgnAt;  // offsets of the pieces within rgnTail
  std::vector<uint32_t> textOffsets;  // text offsets (before the shift) of the text pieces
  // The tile with rgnTail appended; rgnBase (when given) receives where the tail starts.
  Built_t Build(uint32_t* rgnBase = nullptr) const;
};
// Starts a marine tile: text table pieces (each padded to the shift), chart records.
MarineTile_t MarineTile(std::vector<Bytes> const& textPieces, uint8_t shift, uint8_t defaultTable,
                        std::vector<Bytes> const& chartRecords, uint16_t chartRecordSize,
                        std::vector<Bytes> const& rgnPieces, Bytes const& huffmanTables = {});

// The sample for seeds and fuzz targets: lights with sectors, flashes and colour nibbles, a
// buoy, a danger, depths and a range among the RGN pieces (class fields first, then a
// navaid record), plain and Huffman-coded text entities and a text list, three charts.
struct MarineSample_t {
  MarineTile_t tile;
  // Per class-field piece: kind code, type and subtype the class is read for.
  struct ClassPiece_t {
    uint8_t kind;
    uint16_t type;
    uint8_t subtype;
  };
  std::vector<ClassPiece_t> classPieces;  // the first pieces of rgnAt; the navaid follows
};
MarineSample_t SampleMarineTile();

}  // namespace tlx::mapbuild
