// Installed products for the map drawing tests: a product file whose header carries the
// optional groups up to the screen limits (elevation-model flag, clip-from-minimum flag,
// largest screen width and height), and tiles side by side along the equator, each with an
// elevation model of its own heights and, where asked, a water-coverage area with its water
// level. Header-only test support over TLX_MapProduct.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "TDB_Product.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapDem.h"
#include "TLX_MapProduct.h"

namespace tlx::mapbuild {

// The header groups that a plain product file leaves out.
struct ProductHeader_t {
  bool hasDem = false;
  bool clipFromMinimum = false;
  uint32_t maxScreenWidth = 0;
  uint32_t maxScreenHeight = 0;
};

// The product file of ProductFileBytes with the header's groups B to J appended to its
// header record.
inline Bytes ProductFileBytes(uint32_t productId, std::string const& name, std::vector<ProductRegion_t> const& regions,
                              ProductHeader_t const& header) {
  using namespace tlx_map_product;
  Bytes const plain = ProductFileBytes(productId, name, regions);
  uint32_t const length = plain[1] | (uint32_t{plain[2]} << 8);
  Bytes body(plain.begin() + 3, plain.begin() + 3 + length);
  body.insert(body.end(), {0, 0, static_cast<uint8_t>(header.clipFromMinimum), 1, 1, 0});  // B: carried bytes, flags
  PutU32(body, 0);
  body.push_back(24);                                                 // C: node bits
  body.insert(body.end(), {0, 0, 0});                                 // D: display, series, image flags
  for (int i = 0; i < 4; ++i) PutU32(body, 0);                        //    no extents
  PutU32(body, 1252);                                                 // E: code page
  PutU32(body, 0);                                                    // F
  body.push_back(0);                                                  // G
  body.insert(body.end(), {static_cast<uint8_t>(header.hasDem), 0});  // H: elevation model, vector profiling
  PutU32(body, 0);                                                    // I
  PutU32(body, 0);
  body.push_back(0);  // J: screen flag, largest width and height
  PutU32(body, header.maxScreenWidth);
  PutU32(body, header.maxScreenHeight);
  Bytes file;
  PutRecord(file, 'P', body);
  file.insert(file.end(), plain.begin() + 3 + length, plain.end());
  return file;
}

// The installed product read again from a product file with the header's groups.
inline tdb::Product_t ProductWithHeader(InstalledProduct_t const& installed, uint32_t productId,
                                        std::vector<ProductRegion_t> const& regions, ProductHeader_t const& header,
                                        tdb::InstallType_t type = tdb::eBundle, std::string const& name = "Test Maps") {
  tdb::Product_t const plain = installed.Product(regions, name);
  Bytes const bytes = ProductFileBytes(productId, name, regions, header);
  {
    std::ofstream out(installed.Folder() / "product.tdb", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  tdb::Product_t product(base::string::FromUtf8(name), plain.Directory(), plain.BaseMapDirectory(),
                         plain.ProductFilePath(), {}, {}, {}, false, tdb::eDataFormatDefault, type, {}, false);
  bin::ifstream in(plain.ProductFilePath());
  product.Read(in);
  return product;
}

// Tiles side by side: tile n (from 1) covers longitudes (n - 1) * kDemTileWidth to
// n * kDemTileWidth and latitudes -kDemTileWidth / 2 to kDemTileWidth / 2 (32-bit semicircles),
// in one level of 24 bits.
inline constexpr int32_t kDemTileWidth = 0x100000;

struct DemTileSpec_t {
  uint32_t regionId = 1;
  // The heights of the elevation model in metres, row-major from the north-west corner
  // (kDemSamples x kDemSamples over the tile, edges included); none for a tile without one.
  std::optional<std::vector<int32_t>> heights;
  // A water-coverage area over the tile's western half, with this water level in metres.
  std::optional<uint8_t> waterLevel;
  // Adds features (and their labels) to the finished tile, whose one subdivision is
  // centred on the tile.
  std::function<void(Tile_t&)> customize = {};
};
inline constexpr uint32_t kDemSamples = 5;

inline ProductRegion_t DemTileRegion(uint32_t regionId) {
  int32_t const west = static_cast<int32_t>(regionId - 1) * kDemTileWidth;
  return {regionId, kDemTileWidth / 2, west + kDemTileWidth, -kDemTileWidth / 2, west};
}

inline Tile_t DemTile(DemTileSpec_t const& spec) {
  constexpr int32_t kUnit = 256;  // semicircles per unit of the 24-bit level
  ProductRegion_t const box = DemTileRegion(spec.regionId);
  Tile_t t = FullTile(ImageName(spec.regionId), {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = spec.regionId;
  t.north = box.north / kUnit, t.south = box.south / kUnit, t.east = box.east / kUnit, t.west = box.west / kUnit;
  Subdivision_t sub;
  sub.lat = 0;
  sub.lon = (box.west + kDemTileWidth / 2) / kUnit;
  sub.halfWidth = sub.halfHeight = kDemTileWidth / 2 / kUnit;
  if (spec.waterLevel) {
    // Extended area 0x86, subtype 0x14, with a local height record (area field 3, of
    // variable size) of a height in metres.
    t.extAreaTable[1] = (1u << 2) | (1u << 29);
    t.extAreaTable[2] = 3;
    Feature_t water;
    water.type = 0x06;
    water.subtype = 0x14;
    int32_t const h = sub.halfWidth - 1;
    water.points = {{-h, -h}, {0, -h}, {0, h}, {-h, h}};
    water.localFields = {0x03};
    Bytes const size = EncodeVarSize(2);
    water.localFields.insert(water.localFields.end(), size.begin(), size.end());
    water.localFields.push_back(0x01 | (2 << 1));
    water.localFields.push_back(*spec.waterLevel);
    sub.extAreas = {water};
  }
  t.subdivisions = {sub};
  if (spec.heights) {
    dem::Dem_t d;
    dem::Layer_t layer = dem::RasterLayer(*spec.heights, kDemSamples, kDemSamples, kDemSamples, kDemSamples, 0);
    layer.west = box.west;
    layer.north = box.north;
    layer.latStep = layer.lonStep = kDemTileWidth / static_cast<int32_t>(kDemSamples - 1);
    d.layers = {layer};
    t.dem = d;
  }
  if (spec.customize) spec.customize(t);
  return t;
}

}  // namespace tlx::mapbuild
