// Junction-view files of a map product family for tests. The family only names the file and
// opens it for reading; its bytes pass to the reader as they are. BuildJunctionViewFile makes
// bytes that differ from page to page of the product file cache (4096 bytes), so a read from
// the wrong place shows; BuildJcv writes a real "TALVEX JCV" file: header, map records, link
// records, path lists, level records, dimension records and XOR-masked resources.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TLX_MapBuilder.h"
#include "TLX_RoadGraph.h"

namespace tlx::mapbuild {

// Bytes of a junction-view file of the given size: byte i is (i * 7 + i / 4096) & 0xFF.
Bytes BuildJunctionViewFile(std::size_t size);
// The sample: thirteen pages and a part, more than the product file cache holds.
Bytes SampleJunctionViewFile();

namespace jcv {

// A raw bit field of a path's step data.
struct Bits_t {
  uint32_t value = 0;
  uint32_t bits = 0;
};
// A step choosing adjacency ndx of a node with count adjacencies.
Bits_t StepIndex(uint32_t ndx, uint32_t count);
// The last step by link index within the node's block.
Bits_t StepLink(uint32_t ndx, bool forward);

struct Image_t {
  uint32_t res = 0;  // resource number (index into File_t::resources)
  uint8_t mode = 1;  // lighting mode 0 or 1
  uint8_t lang = 0;  // 0-63
  bool last = false;  // last of its group
  uint32_t level = 0;  // level field
  uint32_t dim = 0, variant = 0;  // attributes entry
};

struct Path_t {
  uint32_t startNode = 0;
  uint8_t dir = 0;
  std::optional<std::pair<uint32_t, uint32_t>> position;  // 28-bit latitude, longitude
  uint8_t stepCnt = 0;
  bool lastByLink = false;
  std::vector<Bits_t> steps;  // step data bit fields, in order (an edge crossing: 32 + 24 bits)
  uint8_t lvlWid = 0;
  std::vector<Image_t> images;
  bool attributes = false;
  bool attrHasDim = false;
  uint8_t variantBits = 0;
  uint8_t attrBits = 0;
  bool headerBit14 = false;
};

struct Link_t {
  uint32_t link = 0;  // link offset (lnk_base is subtracted)
  std::vector<Path_t> kind1, kind2;
};

struct Map_t {
  uint32_t mapId = 0;
  uint32_t lnkBase = 0;
  uint8_t lnkBits = 16;  // 9-24
  std::vector<Link_t> links;  // sorted by link
};

struct Level_t {
  uint32_t header = 0;  // the l-bit field not interpreted
  std::vector<std::array<uint32_t, 3>> entries;  // val1, val2, flag
};

struct File_t {
  uint16_t headerLength = 108;
  uint16_t version = 1;
  std::array<uint8_t, 12> fileId{};
  uint8_t lnkWidBytes = 1;
  uint8_t resShift = 0;
  uint8_t resMask = 0x5A;
  uint8_t pathHdrBytes = 2;  // path record header bytes (1-4)
  uint8_t lvlWidth = 0;      // level width of image entries (jcv_flags bits 2-6)
  // Level format: header bytes, entry bytes, l, count width, a, b.
  uint8_t lvlHdrBytes = 2, lvlEntryBytes = 3, lvlL = 3, lvlCntBits = 5, lvlA = 8, lvlB = 8;
  std::vector<Map_t> maps;  // sorted by map id
  std::vector<Bytes> resources;
  std::vector<std::pair<uint32_t, uint32_t>> dims;
  std::vector<Level_t> levels;
};

// The file; the byte offset of each level record within the level section is level + 1 of an
// image whose level field points at it (LevelField).
Bytes BuildJcv(File_t const& file);
// The level field (before the level width) that points at level record i of the file.
uint32_t LevelField(File_t const& file, std::size_t i);
// Variable-size length field bytes.
Bytes VarSize(uint32_t value);
// A small SVG image.
std::string SampleSvg(std::string const& label);
// A sample file with two maps, paths of both kinds, images, dimensions and levels.
File_t SampleFile();
// A routing graph for step walks: node 0 joined to nodes 1-5 by links 0x100, 0x110, ...,
// 0x140 (from node 0), node 3 on to node 6 by link 0x150.
road::Graph_t StarGraph();
// A file of map 100 whose link 0x100 holds the paths, with one resource.
File_t PathsFile(std::vector<Path_t> const& paths);
// A path starting at the node, arriving backwards, with the steps and one image of language
// lang.
Path_t StepsPath(uint32_t node, std::vector<Bits_t> steps, uint8_t lang = 0);
// The paths at node 0 of the star graph (its written node ids given) arriving on 0x100: none,
// a turn onto 0x110, one step onto 0x120, two steps onto 0x120 and 0x150, one arriving the
// other way.
File_t StarPathsFile(std::vector<uint32_t> const& nodeIds);

}  // namespace jcv
}  // namespace tlx::mapbuild
