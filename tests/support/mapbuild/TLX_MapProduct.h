// An installed map product for tests and benchmarks: a product folder of map images (each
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
    std::wstring const path = base::string::FromUtf8(file.string());
    tdb::Product_t product(base::string::FromUtf8(name), folder, folder, path, {}, {}, {}, false,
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
