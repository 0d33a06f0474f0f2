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

#include "TLX_MapDem.h"
#include "TLX_RoadGraph.h"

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
  uint32_t flags = 0;  // record 15 (text table): byte 12 the offset shift, byte 13 the Huffman table
  Bytes data = {};  // the record's contents, written instead of zeros (a size of 0 takes theirs)
  // Long table records: bytes written after the table, whose offset and size go into the
  // record's two further values (the photo table's data base and data end).
  Bytes extraData = {};
};

// Options of the coordinate bitstream encoder. Widths are indexes into the width table 2,
// 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21, 23 (none: the smallest that holds every
// delta; deltas beyond a width are written with escapes in two's-complement mode).
struct Stream_t {
  enum Sign_t : uint8_t { kAuto, kTwos, kOneSign };
  std::optional<uint8_t> lonWidth, latWidth;
  Sign_t lonSign = kAuto, latSign = kAuto;
  // Extra bits per point (0 to 8; only in extended records, or 1 for classic lines whose
  // label has bits 22 and 23 set), with a presence bit before each point's extra data.
  uint8_t extraBits = 0;
  bool presenceBits = false;
  // Per vertex: the extra value, or nullopt for no extra data (with presence bits).
  std::vector<std::optional<uint32_t>> extra;
};

// A delta pair in level units: longitude, latitude.
struct Delta_t {
  int32_t lon = 0;
  int32_t lat = 0;
};

// The coordinate bitstream of the deltas, width byte first, padded with zero bits to a
// whole byte. An extended record's stream carries its extra-bits header. Widths are raised
// when the padding could be read as one more vertex.
Bytes EncodeBitstream(std::vector<Delta_t> const& deltas, Stream_t const& stream, bool extended);
// One group of a road-reference section: its length field, widths byte, base link (g bytes),
// counts and the one-byte, two-byte and ten-bit references (values as stored: the ten-bit
// ones 0 to 1023). Counts are written in the smallest width that holds them (0, 4, 8 or 10
// bits for 0, up to 16, 256 and 1024 references).
Bytes EncodeRoadRefGroup(uint32_t base, uint32_t baseBytes, std::vector<uint8_t> const& one,
                         std::vector<uint16_t> const& two, std::vector<uint16_t> const& ten);
// The width of a group's base for a road network of this many links (node blocks): 1 byte
// up to 256, 2 up to 65,536, else 3.
inline uint32_t RoadRefBaseBytes(uint32_t links) { return links <= 256 ? 1 : links <= 65536 ? 2 : 3; }
// A variable-size length field (values below 2^29).
Bytes EncodeVarSize(uint32_t value);
// Refinement blocks (without their length field): the full-delta coding (a bitstream of
// corrections), and the n-bit coding (signed nbits + 1 values, ended by the most negative).
Bytes EncodeRefinementFull(std::vector<Delta_t> const& corrections);
Bytes EncodeRefinementNbit(std::vector<Delta_t> const& corrections, uint8_t nbits);

// A line or an area of a subdivision. Vertices are level units relative to the
// subdivision's centre (longitude, latitude); the first is stored as the record's offset,
// the rest as deltas.
struct Feature_t {
  uint8_t type = 0;     // the type byte as stored (classic: 7 bits for areas, 6 for lines)
  uint8_t subtype = 0;  // extended records
  std::optional<uint32_t> label;  // classic: 0 when none; extended: written when set
  std::vector<Delta_t> points;
  Stream_t stream;
  std::optional<Bytes> rawStream;  // written instead of the encoded stream
  Bytes classFields, localFields, globalFields;  // extended records, written as given
  // An extended area's zone reference: local field 5 (with a local mask), 1 or 2 bytes as
  // RGN flags bits 8-9 say. Needs the area field table the builder sets by default.
  std::optional<uint16_t> zone;
  std::optional<uint8_t> contentBit;  // region content bit of the feature's type
  std::optional<Bytes> refinement;    // its refinement block (min level only; default empty)
};

// A point of a subdivision. field is the 24-bit field as stored: bits 0-21 the label offset
// (or, with bit 22, a point information offset); bit 23 (ordinary points only) writes the
// subtype byte. Offsets from the centre in level units.
struct Point_t {
  uint8_t type = 0;
  uint32_t field = 0;
  int16_t lon = 0, lat = 0;
  uint8_t subtype = 0;
};

// An extended point of a subdivision: its type byte (the point's type is 0x100 plus it;
// 10 marks a link point list), subtype, offsets from the centre in level units, label and
// fields as written (class fields first). replacement writes local field 6, the type that
// replaces the point's own (type byte in bits 0-7, subtype in bits 8-12), after a one-byte
// local mask; it needs the point field table the builder sets by default.
struct ExtPoint_t {
  uint8_t type = 0;
  uint8_t subtype = 0;
  int16_t lon = 0, lat = 0;
  std::optional<uint32_t> label;
  Bytes classFields, localFields, globalFields;
  std::optional<uint16_t> replacement;
};

struct Subdivision_t {
  int parent = -1;            // index into Tile_t::subdivisions; -1 at the top level
  int32_t lat = 0, lon = 0;   // centre, 24-bit semicircles
  uint16_t halfWidth = 0x100, halfHeight = 0x100;  // level units; 0 stands for 0x8000
  std::vector<Feature_t> areas, lines, extAreas, extLines;
  std::vector<Point_t> points, indexedPoints;  // ordinary (8 or 9 bytes) and indexed (8 bytes)
  std::vector<ExtPoint_t> extPoints;
  Bytes roadRefs;  // the road-reference section as written (EncodeRoadRefGroup), last of the sections
  // The classic points' part of the refinement data as written (min level only, with
  // refinement bits set): the packed corrections of the indexed, then the ordinary points.
  Bytes pointRefinement;
  std::optional<uint32_t> contentMask;  // default: the content bits of its subtree
};

// One overview list record.
struct TypeRecord_t {
  uint8_t type = 0, level = 0, subtype = 0;
  uint8_t content = 0;  // content bit + 1, 0 for none
};

// The local mask of the default area field table: field 5 (the zone reference), each record
// starting with a local mask.
constexpr uint32_t kZoneFieldMask = (1u << 4) | (1u << 29);
// The local mask of the default point field table: field 6 (the replacement type, two
// bytes), each record with local fields starting with a local mask.
constexpr uint32_t kReplacementFieldMask = (1u << 5) | (1u << 29);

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
  // The Huffman table list (records as the label encoder writes them; RGN header of at
  // least 121 bytes), written after the feature data.
  Bytes huffmanTables;

  // LBL header up to the given length, with the label data and table records 1 to 37.
  uint16_t lblHeaderLength = 434;
  uint8_t lblCoding = 9;
  uint16_t codePage = 1252;
  Bytes labelData = {0};
  uint8_t lblOffsetShift = 0;  // label references count units of 2^shift bytes
  std::map<int, LblTable_t> lblTables;  // by record number (1 to 37)

  // Optional sub-files written as headers of the given length (0: absent).
  uint16_t netHeaderLength = 0;
  uint16_t nodHeaderLength = 0;
  // The NOD header's link table (offset 113: size at 117, record size at 121), whose record
  // count is the road network's link count.
  uint32_t nodLinkTableSize = 0;
  uint16_t nodLinkRecordSize = 0;
  uint16_t demHeaderLength = 0;
  uint32_t demFlags = 0;  // at offset 21: bits 0-1 the sample unit
  // A routing graph, written as the ".NOD" sub-file instead of the bare header.
  std::optional<road::Graph_t> roadGraph;
  // The road network's ".NET" sub-file as written whole (TLX_RoadNetFile.h), instead of the
  // bare header.
  std::optional<Bytes> netFile;
  // A DEM sub-file with layers and coded tiles, written instead of the bare header.
  std::optional<dem::Dem_t> dem;

  // Feature data. With subdivisions given, the level table's counts, the subdivision table
  // (child links and last-of-chain flags from the parents), the RGN data, the extended
  // sections, the extended-type offsets table and the refinement data are written from
  // them, in the order given within each level (children in their parents' order).
  // Levels are those of `levels` (least detailed last is not required); a subdivision's
  // level is its depth below the top.
  std::vector<Subdivision_t> subdivisions;
  // Field tables of the extended areas and lines (RGN header): global sizes, local mask,
  // two words of local size codes. The area default allows local field 5 with a local mask.
  uint32_t extAreaTable[4] = {0, kZoneFieldMask, 0, 0};
  uint32_t extLineTable[4] = {0, 0, 0, 0};
  uint32_t extPointTable[4] = {0, kReplacementFieldMask, 1, 0};
  // Overview lists; derived from the features when empty (the classic point list, from the
  // points, when pointTypes is 0).
  std::vector<TypeRecord_t> areaList, lineList, extAreaList, extLineList;
  // Extended point overview records (type, level, subtype, content); derived from the
  // extended points when empty.
  std::vector<TypeRecord_t> extPointList;
  // Extra-resolution data (RGN extended header offsets 2, 6, 10): the coding.
  uint32_t refinementCoding = 0;
  // With extOffsetFlags bit 0x20000: each subdivision's first point-type index record
  // (1-based, in numbering order), and one more for the end; the differences are the
  // subdivisions' record counts (TLX_PointTypeIndex.h writes the records).
  std::vector<uint32_t> pointTypeFirst;
  // Write past the limits the reader keeps (4,095 items per section, 65,535 bytes per
  // subdivision, extended areas only in tiles of 2001 or later with long headers).
  bool unchecked = false;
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
  // A further sub-file (".MAR"), placed after everything else in a container. Its offsets
  // count from the container's start: NextPosition tells where it will lie (0 loose).
  uint32_t NextPosition() const;
  void Append(std::string const& extension, Bytes const& bytes);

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

// Tiles with feature data, named "AREAS", for seeds, the area fuzz target and the area
// benchmark: three levels of classic and extended areas with zone references and content
// masks; the same with full-delta refinement; and with n-bit refinement and escapes.
std::vector<Tile_t> AreaSampleTiles();

// A tile of `count` extended areas (type 0x8D, squares with a fifth vertex, of random size
// and place around (0, 0) in cells of 2^15 24-bit units, zone
// references) over `levels` levels (at most 9; 24 bits, then 2 fewer a level), each subdivision of the most detailed level
// holding at most `perSubdivision` areas; the levels above hold coarse copies of a tenth of
// them. Reproducible from the seed.
Tile_t RandomAreaTile(uint32_t count, unsigned levels, uint32_t perSubdivision, uint32_t seed);

}  // namespace tlx::mapbuild
