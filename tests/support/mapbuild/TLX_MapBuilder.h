// The test map builder: writes map tiles byte for byte as the engine reads them, either as
// loose sub-files (base name plus ".TRE", ".RGN", ".LBL", ".NET", ".NOD", ".DEM") or packed
// into one ".TMP" container. All numbers are little-endian. Test support only: linked by
// tests, by the fuzz seed writer and by the map generators in tools/.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tlx::mapbuild {

using Bytes = std::vector<uint8_t>;

struct Level_t {
  uint8_t number = 0;         // 0 to 8 (larger numbers may be written to test refusal)
  bool inherited = false;
  uint8_t bits = 24;          // bits per coordinate
  uint16_t subdivisions = 1;  // count
};

// A table of the LBL header: its records are written after the label data, zero-filled,
// or as the given bytes when data is not empty (the size then is data's size).
struct LblTable_t {
  uint32_t size = 0;
  uint16_t recordSize = 0;
  uint32_t flags = 0;
  Bytes data = {};
};

struct Tile_t {
  std::string name = "TILE";  // base name; kept to 10 characters, as the engine stores it
  // Creation date and time.
  uint16_t year = 2000;
  uint8_t month = 1, day = 1, hour = 0, minute = 0;
  // Outline, 24-bit semicircles.
  int32_t north = 0x100000, east = 0x100000, south = -0x100000, west = -0x100000;
  std::vector<Level_t> levels = {{0, false, 24, 1}};

  // TRE header.
  uint16_t treHeaderLength = 188;
  uint16_t treFormat = 1;
  uint32_t displayWord = 0;
  uint32_t mapFlags = 0;
  uint32_t mapNumber = 0;  // at offset 116 (headers of 120 bytes or more)
  uint32_t scale = 0;      // at offset 120
  uint16_t lineTypes = 0, areaTypes = 0, pointTypes = 0, typeRecordSize = 3;
  // Extended-type offsets table and lists (read for tiles of 2001 or later).
  uint16_t extOffsetRecords = 0, extOffsetRecordSize = 0;
  uint32_t extOffsetFlags = 0;
  uint16_t extLineTypes = 0, extAreaTypes = 0, extPointTypes = 0, extTypeRecordSize = 0;
  std::optional<uint16_t> family;         // family table of one record
  std::vector<uint8_t> resolutions;       // level resolution table, one byte per record
  std::vector<uint32_t> copyrights;       // copyright table, 3-byte records
  uint32_t mapRevision = 0;               // at offset 207

  // RGN header: 29, 105 or 125 bytes; bit 0 of the flags adds the extended header.
  uint16_t rgnHeaderLength = 29;
  uint32_t rgnFlags = 0;
  uint16_t rgnExtHeaderLength = 130;
  uint32_t rgnExtValue48 = 0;

  // LBL header up to the given length, with the label data and table records 1 to 36.
  uint16_t lblHeaderLength = 434;
  uint8_t lblCoding = 9;
  uint16_t codePage = 1252;
  Bytes labelData = {0};
  std::map<int, LblTable_t> lblTables;  // by record number (1 to 36)

  // Optional sub-files written as headers of the given length (0: absent).
  uint16_t netHeaderLength = 0;
  uint16_t nodHeaderLength = 0;
  uint16_t demHeaderLength = 0;
  uint32_t demFlags = 0;  // at offset 21: bits 0-1 the sample unit
};

// The ".TMP" container's header.
struct Container_t {
  uint16_t headerLength = 53;  // may stop before a position field
  uint16_t format = 1;
  uint32_t flags = 0;
};

// One field as written, for the annotated listing.
struct Field_t {
  std::string subFile;
  uint32_t offset;
  std::string name;
  uint64_t value;
};

class Built_t {
 public:
  // Sub-files by extension (".TRE", ...), each starting at its own header.
  std::map<std::string, Bytes> const& SubFiles() const { return mSubFiles; }
  Bytes const& SubFile(std::string const& extension) const { return mSubFiles.at(extension); }
  std::string const& Name() const { return mName; }
  bool IsContainer() const { return mContainer.has_value(); }

  // Raw control: bytes written over a sub-file at an offset from its start (the sub-file
  // grows when they reach past its end); a sub-file cut to a size; one removed.
  void Patch(std::string const& extension, uint32_t offset, Bytes const& bytes);
  void Truncate(std::string const& extension, uint32_t size);
  void Remove(std::string const& extension);

  // The container (header and every sub-file at its position); only for a container build.
  Bytes ContainerBytes() const;
  // Writes the loose sub-files (or the container) into the folder; the folder must exist.
  void Write(std::string const& folder) const;
  // Offset, field and value of everything written, one line each.
  std::string Listing() const;
  std::vector<Field_t> const& Fields() const { return mFields; }

 private:
  friend Built_t Build(Tile_t const& tile, std::optional<Container_t> const& container);
  std::string mName;
  std::optional<Container_t> mContainer;
  std::map<std::string, Bytes> mSubFiles;
  std::map<std::string, uint32_t> mPositions;  // of each sub-file in the container
  std::vector<Field_t> mFields;
};

// Loose sub-files, or with a container header one ".TMP" file. Inside a container the
// sub-files follow the header in the order TRE, RGN, LBL, NET, NOD, DEM, and every section
// offset counts from the container's start.
Built_t Build(Tile_t const& tile, std::optional<Container_t> const& container = std::nullopt);

// A tile of the given levels with a TRE header of at least 171 bytes and every sub-file.
Tile_t FullTile(std::string const& name, std::vector<Level_t> const& levels);

// A few tiles that exercise the headers' optional parts (family, resolution and copyright
// tables, extended types, the RGN extended header, label tables, NET, NOD and DEM), for
// seeds and benchmarks; all named "SAMPLE".
std::vector<Tile_t> SampleTiles();

}  // namespace tlx::mapbuild
