// Address data of road links for tests: house-number range streams (plain and extended form,
// every record kind), per-segment city and postal-code lists, name masks, extra city lists,
// the plain (first network format) and compact (second format) address headers, point-address
// blocks, and the address point table side file ("TALVEX SID" of kind 1) that holds
// point-address blocks of many maps.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild::adr {

// One range of a number stream as the reader gives it back: per side the parity (0 none,
// 1 even, 2 odd, 3 all) and the inclusive first and last numbers (first > last descends).
// An empty range (both parities 0) is written as an empty-range record.
struct Range_t {
  uint8_t parity[2] = {2, 1};
  int32_t first[2] = {};
  int32_t last[2] = {};
  uint8_t fmt[2] = {};  // extended form: the sides' format bytes (written with a parity record)
  bool itemEnd = true;  // extended form: the range ends its address segment
  std::optional<uint8_t> mask;  // extended form: a name mask written with the parity record
};

struct Stream_t {
  bool extended = false;
  // Field widths (without the sign bit; both fields are sign-extended) and whether the
  // first number is written in the long form (bit 12/14 set: house-number bits wide).
  uint8_t skipWidth = 12, spanWidth = 10;
  bool longFirst = false;
  uint8_t houseNumberBits = 20;  // the tile's value, needed by the long form
  uint8_t names = 1;             // the link's number of names: the width of a range's name mask
  std::vector<Range_t> ranges;
};

// The stream's bytes. Ranges whose sides both have numbers are written two-sided (every
// field explicit); a side with parity 0 makes a one-sided record; runs of empty ranges become
// empty-range records (up to 1024 each).
Bytes EncodeStream(Stream_t const& stream);

// A per-segment list of (first side, second side) values (-1 none) as byte items of the
// given value width, runs of equal segments merged.
using SideValues_t = std::pair<int32_t, int32_t>;
Bytes EncodeList(std::vector<SideValues_t> const& segments, uint16_t width);
// A name-mask stream: one mask byte per range, runs merged.
Bytes EncodeMasks(std::vector<uint8_t> const& masks);

// An extra city list as the header stores it: kind 0-3, flagged values (two low flag bits),
// and either one value for the whole link (a 1-based city number) or per-segment values.
struct CityList_t {
  uint8_t kind = 0;
  bool flagged = false;
  std::optional<uint32_t> whole;
  std::vector<SideValues_t> segments;
};

// The plain address header of a first-format link (the record's tail before the node
// pointer). Lists: none (no values), whole (one value pair for the whole link), else
// per-segment; cityCount and zipCount give the value widths as the reader derives them.
struct PlainHeader_t {
  uint16_t segments = 1;
  uint32_t cityCount = 0, zipCount = 0;
  std::optional<std::vector<SideValues_t>> zips, cities;
  std::optional<int32_t> wholeZip, wholeCity;
  std::optional<Bytes> numbers;  // the main number stream
  bool wideNumberSize = false;
  // Written only with the link's extra-byte (wide address) flag.
  bool extraByte = false;
  uint8_t skipBytes = 0;  // 0, or 2 to 4 bytes skipped
  std::vector<CityList_t> cityLists;  // up to 3
  std::optional<Bytes> secondary;     // the secondary (extended) stream
  std::optional<Bytes> masks;         // written when the link's fixed name mask is 0
  std::optional<uint32_t> pointRef;   // written when the link's flags byte has bit 3
};
Bytes EncodePlainHeader(PlainHeader_t const& h);

// A point-address block: the point-address stream (extended form), the geometry stream's
// bit data and the name-label entries' bits (with the K code's width bits).
struct PointBlock_t {
  std::optional<Bytes> stream;
  Bytes geometry;  // the geometry data after its length
  std::optional<Bytes> labels;  // the label block's bytes after its length (K and entries)
};
Bytes EncodePointBlock(PointBlock_t const& b);

// The compact address header of a second-format link: the address block after its length
// (the network writer puts the length in front).
// Lists carry a defaulted first item: mode 0 both sides the link's default, 3 the default and
// a value, 4 none; then the byte items of the remaining segments.
struct CompactList_t {
  uint8_t firstMode = 0;
  uint32_t firstRepeat = 1;
  uint32_t firstValue = 0;  // mode 3: the second side
  Bytes items;
};
struct CompactHeader_t {
  uint32_t cityCount = 0, zipCount = 0;
  std::optional<CompactList_t> zips, cities;
  std::optional<Bytes> numbers, secondary;
  std::vector<CityList_t> cityLists;  // up to 7
  std::optional<PointBlock_t> points;  // a point-address block in the network sub-file
  std::optional<uint32_t> tableId;     // or a link id of an address point table
  uint8_t tableIdBytes = 2;
};
Bytes EncodeCompactHeader(CompactHeader_t const& h);

// The address point table side file. Maps are written sorted by id; each link's block is
// written into the address data region and its table entry holds its offset minus added.
struct AptMap_t {
  uint32_t mapId = 0;
  bool usable = true;
  uint8_t width = 2;
  uint32_t added = 0;
  std::vector<Bytes> blocks;  // by link table id
};
struct Apt_t {
  uint16_t kind = 1;
  uint8_t version = 1;
  uint32_t headerLength = 32;
  std::vector<AptMap_t> maps;
};
Bytes BuildAddrPointTable(Apt_t const& apt);

}  // namespace tlx::mapbuild::adr

#include "TLX_RoadNetFile.h"

namespace tlx::mapbuild::adr {
// Small network sub-files for seeds: first-format links with plain address headers in
// every list mode, both streams, extra city lists and masks; second-format links with
// compact headers and point-address blocks, and their location table.
std::vector<net::Net_t> SampleAddressNets();
// Address point tables for seeds: two maps, entry widths 1 to 4, an unusable link table, a
// short header.
std::vector<Apt_t> SampleAddrPointTables();
}  // namespace tlx::mapbuild::adr
