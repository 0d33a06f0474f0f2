// An installed map product for tests and benchmarks: tiles with labelled areas (bounding
// polygons, clip regions) at three levels, a product folder of map images (each
// a folder of a built tile's files for a bundle product, or a map disk image file
// "<image>.img" for a legacy product), a product file with one leaf region per map, and the
// product as the product directory holds it. Header-only test support; the user links TDB,
// DSK and MPL.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "TDB_Product.h"
#include "TDB_Types.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapImage.h"
#include "TLX_MapLabels.h"

namespace tlx::mapbuild {

// A leaf region of the product file: its id and box (signed 32-bit semicircles).
struct ProductRegion_t {
  uint32_t id = 0;
  int32_t north = 0, east = 0, south = 0, west = 0;
};

namespace tlx_map_product {

inline void PutU16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(Bytes& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
inline void PutText(Bytes& out, std::string const& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}
// A record: its type letter, the 16-bit body length, the body.
inline void PutRecord(Bytes& out, char type, Bytes const& body) {
  out.push_back(static_cast<uint8_t>(type));
  PutU16(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace tlx_map_product

// The product file: the header record (id, format 100, name, version 300, family) and one leaf region record
// per region (no parent, one root file, no file sizes, disk 0).
inline Bytes ProductFileBytes(uint32_t productId, std::string const& name, std::vector<ProductRegion_t> const& regions) {
  using namespace tlx_map_product;
  Bytes file, header;
  PutU32(header, productId);
  PutU16(header, 100);
  PutText(header, name);
  PutU16(header, 300);
  PutText(header, "Test Family");
  PutRecord(file, 'P', header);
  for (ProductRegion_t const& region : regions) {
    Bytes leaf;
    PutU32(leaf, region.id);
    PutU32(leaf, 0);
    for (int32_t v : {region.north, region.east, region.south, region.west}) PutU32(leaf, static_cast<uint32_t>(v));
    PutText(leaf, "Map " + std::to_string(region.id));
    PutU16(leaf, 1);
    PutU16(leaf, 0);
    leaf.push_back(0);
    PutRecord(file, 'L', leaf);
  }
  return file;
}

// The eight-digit image name of a region.
inline std::string ImageName(uint32_t regionId) {
  std::string digits = std::to_string(regionId);
  return std::string(digits.size() < 8 ? 8 - digits.size() : 0, '0') + digits;
}

// An area of the tile: classic type, vertices in level units, label text ("" for none).
struct Area_t {
  uint8_t type = 0x4A;
  std::vector<Delta_t> points;
  std::string label;
};

// A map of three levels (26, 24 and 22 bits, one subdivision each) whose areas lie in the
// most detailed level (26 bits) or in the middle one (24 bits), the tile's map id being
// the region id.
inline Tile_t ProductTile(uint32_t regionId, std::vector<Area_t> const& detail, std::vector<Area_t> const& middle = {}) {
  Tile_t t = FullTile(ImageName(regionId), {{0, false, 26, 1}, {1, false, 24, 1}, {2, false, 22, 1}});
  t.year = 2005;
  t.mapNumber = regionId;
  t.lblCoding = 9;
  t.labelData = {0};
  auto features = [&t](std::vector<Area_t> const& areas) {
    std::vector<Feature_t> out;
    for (Area_t const& area : areas) {
      Feature_t f;
      f.type = area.type;
      f.points = area.points;
      if (!area.label.empty()) {
        f.label = static_cast<uint32_t>(t.labelData.size());
        Bytes const text = EncodeLabel(area.label, 9);
        t.labelData.insert(t.labelData.end(), text.begin(), text.end());
      } else {
        f.label = 0;
      }
      out.push_back(f);
    }
    return out;
  };
  Subdivision_t top, mid, child;
  mid.parent = 0;
  child.parent = 1;
  mid.areas = features(middle);
  child.areas = features(detail);
  t.subdivisions = {top, mid, child};
  return t;
}

// A polygon of n vertices around a corner at (x, y) level units.
inline std::vector<Delta_t> Polygon(int n, int32_t x = 0, int32_t y = 0) {
  std::vector<Delta_t> points;
  for (int i = 0; i < n; ++i) points.push_back({x + (i % 2) * 8 + i, y + (i / 2) * 8});
  return points;
}

class InstalledProduct_t {
 public:
  // The product folder is `folder`, which must exist.
  InstalledProduct_t(std::filesystem::path folder, uint32_t productId, tdb::InstallType_t type)
      : mFolder(std::move(folder)), mProductId(productId), mType(type) {}

  // Writes the tile as the map image of the region.
  void AddMap(uint32_t regionId, Built_t const& tile) {
    if (mType == tdb::eLegacy) {
      WriteMapImage((mFolder / (ImageName(regionId) + ".img")).string(), std::vector<Built_t>{tile});
    } else {
      std::filesystem::path const image = mFolder / ImageName(regionId);
      std::filesystem::create_directories(image);
      tile.Write(image.string());
    }
  }

  // Writes the product file with the regions and reads the product from it. The data
  // folder path of a bundle product ends in a slash (its images are joined to it), that of
  // a legacy product does not.
  tdb::Product_t Product(std::vector<ProductRegion_t> const& regions, std::string const& name = "Test Maps") const {
    std::filesystem::path const file = mFolder / "product.tdb";
    Bytes const bytes = ProductFileBytes(mProductId, name, regions);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::wstring folder = base::string::FromUtf8(mFolder.string());
    if (mType == tdb::eBundle) folder += L"/";
    // The first region's image serves as the product's base map (the map factory reads the
    // product's sort order from it).
    std::wstring baseMap;
    if (!regions.empty()) {
      std::string const image = ImageName(regions.front().id);
      baseMap = base::string::FromUtf8(
          (mType == tdb::eLegacy ? mFolder / (image + ".img") : mFolder / image).string());
      if (mType == tdb::eBundle) baseMap += L"/";
    }
    std::wstring const path = base::string::FromUtf8(file.string());
    tdb::Product_t product(base::string::FromUtf8(name), folder, baseMap, path, {}, {}, {}, false,
                           tdb::eDataFormatDefault, mType, {}, false);
    bin::ifstream in(path);
    product.Read(in);
    return product;
  }

  std::filesystem::path const& Folder() const { return mFolder; }

 private:
  std::filesystem::path mFolder;
  uint32_t mProductId;
  tdb::InstallType_t mType;
};

}  // namespace tlx::mapbuild
