// Seeds of the map engine's targets: the test map builder's sample tiles, each as a ".TMP"
// container (with a full and a short container header) and as each of its sub-files; the
// test writer's sample sort files, whole and cut; the polygons of the point-in-polygon tests.
#include <cstring>
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapLabels.h"
#include "TLX_PointTypeIndex.h"
#include "TLX_SortFile.h"

namespace tlx::fuzz {

// Each tile is built twice with a container and once without one. The three results go under names
// sharing the tile's number, so a seed's name leads back to its tile and form.
Seeds_t MdbOpenTileSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::Tile_t> const tiles = mapbuild::SampleTiles();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    std::string const tile = "tile" + std::to_string(i);
    for (uint16_t length : {uint16_t{53}, uint16_t{41}}) {
      mapbuild::Built_t const packed = mapbuild::Build(tiles[i], mapbuild::Container_t{length, 1, 0});
      mapbuild::Bytes const bytes = packed.ContainerBytes();
      seeds.emplace_back(tile + "-container" + std::to_string(length), SeedBytes_t(bytes.begin(), bytes.end()));
    }
    mapbuild::Built_t const loose = mapbuild::Build(tiles[i]);
    for (auto const& [extension, bytes] : loose.SubFiles()) {
      // The substr call drops the first character, the dot, so the ".RGN" sub-file of tile 0
      // becomes "tile0-RGN".
      seeds.emplace_back(tile + "-" + extension.substr(1), SeedBytes_t(bytes.begin(), bytes.end()));
    }
  }
  // An RGN sub-file with a table list: a byte table with a direct lookup and a bit-packed
  // 5-bit one.
  mapbuild::Tile_t tables = tiles.front();
  tables.rgnHeaderLength = 125;
  tables.huffmanTables = mapbuild::ByteHuffman({"SAMPLE TABLE", "ROUTE 66"}, {8, 4, false, false}).Record();
  // The code lengths 1, 2, 3 and 3 form a complete prefix code, since 1/2 + 1/4 + 1/8 + 1/8 = 1.
  // The largest symbol, 30, still fits in 5 bits.
  mapbuild::Bytes const packed =
      mapbuild::Huffman_t::FromLengths({{1, 1}, {2, 2}, {17, 3}, {30, 3}}, {5, 0, true, true}).Record();
  // The second record follows the first directly in one byte run, so the order of the two tables
  // here is their order in the list.
  tables.huffmanTables.insert(tables.huffmanTables.end(), packed.begin(), packed.end());
  mapbuild::Built_t const built = mapbuild::Build(tables);
  mapbuild::Bytes const& rgn = built.SubFile(".RGN");
  seeds.emplace_back("tile-huffman-RGN", SeedBytes_t(rgn.begin(), rgn.end()));
  return seeds;
}

Seeds_t MdbAreasSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::Tile_t> const tiles = mapbuild::AreaSampleTiles();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    mapbuild::Built_t const built = mapbuild::Build(tiles[i]);
    mapbuild::Bytes const& rgn = built.SubFile(".RGN");
    // The leading byte carries the tile's index, so a seed tells which sample tile its RGN bytes
    // belong to. One byte holds indexes up to 255.
    SeedBytes_t bytes = tlx::fuzz::Prefixed({static_cast<uint8_t>(i)}, rgn);
    seeds.emplace_back("areas" + std::to_string(i), bytes);
    // Cut inside the feature data.
    bytes.resize(bytes.size() * 2 / 3);
    // The whole seed has to be stored before the resize, as both share one buffer. The leading
    // index byte counts in the two thirds: 301 bytes become 200, the index and 199 of RGN.
    seeds.emplace_back("areas" + std::to_string(i) + "-cut", bytes);
  }
  return seeds;
}

Seeds_t MdbSrtFileSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::srt::Bytes> const files = mapbuild::srt::SampleFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    seeds.emplace_back("srt" + std::to_string(i), SeedBytes_t(files[i].begin(), files[i].end()));
    // An odd size rounds down, so 101 bytes leave 50, and an empty file gives an empty cut.
    SeedBytes_t cut(files[i].begin(), files[i].begin() + static_cast<std::ptrdiff_t>(files[i].size() / 2));
    seeds.emplace_back("srt" + std::to_string(i) + "-cut", cut);
  }
  return seeds;
}

Seeds_t MdbPntInPolygonSeeds() {
  // Keeps the low 32 bits of the value and appends them in the host's byte order. A negative
  // number becomes its two's complement, so -20 is stored as 0xFFFFFFEC.
  auto put = [](SeedBytes_t& out, int64_t v) {
    auto const u = static_cast<uint32_t>(static_cast<uint64_t>(v));
    uint8_t raw[4];
    std::memcpy(raw, &u, 4);
    out.insert(out.end(), raw, raw + 4);
  };
  // The box holds the upper latitude and longitude, then the lower ones, compared as signed 32-bit
  // values after the wrap in put.
  struct Polygon_t {
    char const* name;
    int64_t box[4];
    int64_t position[2];
    std::vector<int64_t> vertices;  // latitude, longitude pairs
  };
  // 2^31 is one past the largest int32_t, hence the 64-bit type. In the meridian case half - 20
  // stays 2147483628 while half + 20 wraps to -2147483628, which makes the polygon cross the sign
  // change.
  int64_t const half = int64_t{1} << 31;
  std::vector<Polygon_t> const polygons = {
      {"square", {10, 10, 0, 0}, {5, 5}, {0, 0, 0, 10, 10, 10, 10, 0}},
      {"square-edge", {10, 10, 0, 0}, {10, 5}, {0, 0, 0, 10, 10, 10, 10, 0}},
      {"triangle", {10, 10, 0, 0}, {5, 5}, {0, 0, 0, 10, 10, 0}},
      {"meridian", {20, half - 20, -20, half + 20}, {10, half - 10},
       {-20, half - 20, -20, half + 20, 0, half + 20, 0, half, 20, half, 20, half - 20}},
      {"extreme", {5, 0x40000000, INT32_MIN, -0x40000000}, {0, 0}, {5, -0x40000000, INT32_MIN, 0x40000000, 5, 0x40000000}},
      {"empty", {0, 0, 0, 0}, {0, 0}, {}},
  };
  Seeds_t seeds;
  for (auto const& p : polygons) {
    SeedBytes_t bytes;
    for (int64_t v : p.box) put(bytes, v);
    for (int64_t v : p.position) put(bytes, v);
    // No vertex count is written, so it follows only from the seed's length. The square has 4 + 2
    // + 8 values, 56 bytes, and the empty polygon stops after 24.
    for (int64_t v : p.vertices) put(bytes, v);
    seeds.emplace_back(p.name, bytes);
  }
  return seeds;
}

Seeds_t MdbLabelsSeeds() {
  Seeds_t seeds;
  for (uint8_t encoding : {6, 7, 9, 10, 11, 12}) {
    mapbuild::Built_t const built = mapbuild::Build(mapbuild::SampleLabelTile(encoding).tile);
    mapbuild::Bytes const& lbl = built.SubFile(".LBL");
    seeds.emplace_back("labels" + std::to_string(encoding), SeedBytes_t(lbl.begin(), lbl.end()));
  }
  return seeds;
}

Seeds_t MdbPointsLinesSeeds() {
  mapbuild::Built_t const built = mapbuild::Build(mapbuild::SamplePointTile());
  mapbuild::Bytes const& rgn = built.SubFile(".RGN");
  return {{"points", SeedBytes_t(rgn.begin(), rgn.end())}};
}

// The point-type sample's index after its field-width word and record size, whole, cut in
// the middle of a record and in a wider record size.
Seeds_t MdbPointTypeIndexSeeds() {
  mapbuild::PointTypeSample_t const sample = mapbuild::SamplePointTypeIndex();
  Seeds_t seeds;
  for (uint16_t size : {sample.recordSize, uint16_t{12}}) {
    mapbuild::Bytes const index = mapbuild::PointTypeIndex(sample.records, sample.widths, size);
    // The widths go low byte first, then the low byte of the record size: widths 0x1234 and size
    // 12 give 34 12 0C in hex.
    SeedBytes_t bytes = tlx::fuzz::Prefixed(
        {static_cast<uint8_t>(sample.widths), static_cast<uint8_t>(sample.widths >> 8), static_cast<uint8_t>(size)},
        index);
    seeds.emplace_back("pti" + std::to_string(size), bytes);
    // The added 3 keeps the prefix whole. Three records of 12 bytes make 39 bytes with the prefix,
    // cut to 22, which leaves one record and 7 bytes of the next.
    bytes.resize(bytes.size() / 2 + 3);
    seeds.emplace_back("pti" + std::to_string(size) + "-cut", bytes);
  }
  return seeds;
}

}  // namespace tlx::fuzz
