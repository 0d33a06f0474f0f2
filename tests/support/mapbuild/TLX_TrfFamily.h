// The test writer of a map family's whole traffic file: labels with languages, the map table,
// countries with their 4-, 6- and 8-bit codes, point, road and area locations that refer to
// each other, their info records and the map-info lists (with and without map indices, in
// either size coding). MakeFamily makes one from counts. Test support only; written apart
// from the library's own traffic writer so that the two check each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlx::mapbuild::trf {

using FamilyBytes = std::vector<uint8_t>;

struct FamilyText_t {
  std::string first;
  bool two = false;  // stored as two strings (a road main label in a file whose labels may be pairs)
  std::string second;
};

struct FamilyLabel_t {
  uint8_t lang = 0;
  uint32_t text = 0;  // index into Family_t::texts
};

struct FamilyLabels_t {
  bool present = false;
  uint8_t code = 0;  // languages take 2 * code bits
  std::vector<FamilyLabel_t> entries;
};

struct FamilyMapInfo_t {
  uint32_t map = 0;  // index into Family_t::mapIds
  uint8_t direction = 0;
  uint32_t link = 0;
  uint32_t startAseg = 0, endAseg = 0;
  uint32_t box[4] = {};  // in file order
};

struct FamilyPoint_t {
  uint16_t id = 0;
  uint32_t coord[2] = {};
  uint8_t highFlags = 0;  // flags bits 6 and 7, kept as they are
  int32_t area = -1, road = -1, pos = -1, neg = -1;
  FamilyLabels_t labels;
  std::vector<FamilyMapInfo_t> maps;  // on the maps in ascending order; empty: no list
  bool explicitIndex = false;
  uint16_t flag15 = 0;   // bit 15 of the map-info flags word
  uint32_t padding = 0;  // bytes after each map info's fields (explicit size coding)
};

struct FamilyRoad_t {
  uint16_t id = 0;
  int32_t pos = -1, neg = -1, loc = -1;
  FamilyLabels_t main, second, third;
  bool ext = false;  // flags bit 6: the extension flags
  int32_t parent = -1;
  FamilyLabels_t fourth, fifth;
  bool ex2 = false;  // flags bit 7
  uint32_t ex2Flags = 0;  // bit 0: the main labels are pairs
};

struct FamilyArea_t {
  uint16_t id = 0;
  uint32_t corner[4] = {};
  FamilyLabels_t labels;
  int32_t parent = -1;
};

struct FamilyCountry_t {
  uint8_t code4 = 0, code6 = 0, code8 = 0;
  uint8_t coordBits = 24;
  uint32_t box[4] = {};  // the stored top bits, bboxBits wide
  std::vector<FamilyPoint_t> points;
  std::vector<FamilyRoad_t> roads;
  std::vector<FamilyArea_t> areas;
};

struct Family_t {
  uint16_t version = 2;
  uint32_t flags = 3 | 3u << 2;  // plain road references, explicit size coding, 3 bits of ex2 flags
  uint8_t bboxBits = 20;
  uint8_t linkIdBits = 12;
  uint8_t header14[7] = {1, 2, 3, 4, 5, 6, 7};
  uint8_t header39[2] = {0x39, 0x40};
  uint8_t asegBits = 6;  // aseg indices of map infos (A + 1)
  uint8_t boxBits = 10;  // box values of map infos (B + 1)
  bool zeroMapFirst = false;  // the map table begins with map id 0 (records on no map)
  std::vector<uint32_t> mapIds;  // ascending
  std::vector<FamilyText_t> texts;
  std::vector<FamilyCountry_t> countries;
};

struct FamilyCounts_t {
  uint32_t countries = 2;
  uint32_t locations = 40;  // over all countries
  uint32_t maps = 6;
  uint32_t seed = 141;
  uint32_t roads = 0;  // per country; 0: a quarter of its locations
  uint32_t areas = 0;  // per country (at least 2); 0: a fifth of its locations
  uint32_t secondMapEvery = 3;  // every so many locations also lie on the next map (0: none)
};

FamilyBytes BuildFamily(Family_t const& family);
Family_t MakeFamily(FamilyCounts_t const& counts);

// The bytes of a hex file such as the golden traffic file: pairs of hex digits, "#" to the
// end of a line is a comment.
FamilyBytes ReadHexFile(std::string const& path);

// Small families of several shapes, for seeds: the default family, one with road references
// as index + 2 and old map-info sizes, one whose map table begins with map id 0.
std::vector<FamilyBytes> SampleFamilies();

}  // namespace tlx::mapbuild::trf
