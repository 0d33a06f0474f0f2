// Installed map products for the tests of map image creation: several families, each with
// its products (product ids with the family in the high 16 bits), a family map index file,
// maps of plain or compressed tiles with optional ".DEM", ".NOD" and "desktop.ini" files
// beside them, leaf regions below parent regions, and per family an optional search index
// (with its sort file), traffic file and type file. The products and families are in the
// product directory while the object lives. Family ids are handed out fresh by each object,
// so that process-wide caches keyed by family or product (the family map index, the size
// estimate cache) never see two test setups under one id. Header-only test support; the
// user links TDB, MPL and DSK.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "MPL_MapsDataFactory.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_MapIndexFile.h"
#include "TLX_MapProduct.h"
#include "TLX_SearchIndex.h"
#include "TLX_SortFile.h"
#include "TLX_TestFolder.h"
#include "TLX_TrfFamily.h"
#include "TLX_TypFile.h"

namespace tlx::mapbuild::image {

// A map of a product: its region (map id), its parent region (0: none), its map number in
// the family index, whether it is one ".TMP" container and which side files it has.
struct MapSpec_t {
  uint32_t regionId = 1;
  uint32_t parentId = 0;
  uint32_t mapNumber = 0;  // 0: 70000 + the map's position in the family (from 1)
  bool compressed = false;
  bool dem = false;
  bool nod = false;
  bool desktopIni = false;
  // Further maps in the same maps database, after the first (numbers 900000 + k).
  uint32_t extraMaps = 0;
};

struct ProductSpec_t {
  uint16_t low = 1;  // the product within the family
  std::string name = "Test Maps";
  std::string secondName = "Test Family";
  uint16_t number = 0;  // the product's 16-bit number (0: none)
  std::vector<uint32_t> parents;  // inner regions, before the maps
  std::vector<MapSpec_t> maps;
};

struct FamilySpec_t {
  std::vector<ProductSpec_t> products;
  bool searchIndex = false;
  // The search index in the second layout's source form (state form) instead of the first.
  bool secondLayout = false;
  bool sortFile = false;
  bool traffic = false;
  bool type = false;
  // Traffic locations lie on maps 70001 to 70000 + this (0: every map of the family).
  uint32_t trafficMaps = 0;
};

namespace tlx_image_products {

inline uint16_t NextFamilyId() {
  static uint16_t next = 0x0400;
  return next++;
}

inline void WriteBytes(std::filesystem::path const& path, Bytes const& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tlx_image_products

// A region of the product file: inner ('B') or leaf ('L') with its files (size, name).
struct RegionRecord_t {
  uint32_t id = 0;
  uint32_t parentId = 0;
  bool leaf = true;
  std::string name;
  std::vector<std::pair<uint32_t, std::string>> files;
};

// The product file: the header record (id, format 100, name, version 300, second name,
// groups B to L with code page 1252 and the product number) and the region records.
inline Bytes ImageProductFileBytes(uint32_t productId, ProductSpec_t const& spec,
                                   std::vector<RegionRecord_t> const& regions) {
  using namespace tlx_map_product;
  Bytes body;
  PutU32(body, productId);
  PutU16(body, 100);
  PutText(body, spec.name);
  PutU16(body, 300);
  PutText(body, spec.secondName);
  body.insert(body.end(), {0, 0, 0, 1, 1, 0});  // B: carried bytes, flags
  PutU32(body, 0);
  body.push_back(24);                  // C: node bits
  body.insert(body.end(), {0, 0, 0});  // D: display, series, image flags
  for (int i = 0; i < 4; ++i) PutU32(body, 0);
  PutU32(body, 1252);                  // E: code page
  PutU32(body, 0);                     // F
  body.push_back(0);                   // G
  body.insert(body.end(), {0, 0});     // H
  PutU32(body, 0);                     // I
  PutU32(body, 0);
  body.push_back(0);                   // J
  PutU32(body, 0);
  PutU32(body, 0);
  PutU16(body, spec.number);           // K: product number
  body.push_back(0);                   // L: ".NOD" files go onto images
  Bytes file;
  PutRecord(file, 'P', body);
  for (RegionRecord_t const& region : regions) {
    Bytes record;
    PutU32(record, region.id);
    PutU32(record, region.parentId);
    for (int i = 0; i < 4; ++i) PutU32(record, 0);
    PutText(record, region.name);
    if (region.leaf) {
      PutU16(record, 1);
      PutU16(record, static_cast<uint32_t>(region.files.size()));
      for (auto const& [size, name] : region.files) PutU32(record, size);
      record.push_back(0);  // disk
      record.insert(record.end(), {0, 0});
      PutU32(record, 0);  // search-index size
      for (auto const& [size, name] : region.files) PutText(record, name);
    }
    PutRecord(file, region.leaf ? 'L' : 'B', record);
  }
  return file;
}

// The families and products, written into a folder of their own and installed.
class ImageProducts_t {
 public:
  struct Family_t {
    uint16_t id = 0;
    std::vector<uint32_t> productIds;
    // (map number, product id, map id) of the family index, in map-number order.
    std::vector<MapIndexRecord_t> index;
    std::wstring searchIndexFolder, trafficFile, typeFile;
    Bytes searchIndex, sortFile, traffic, type;
  };
  struct Map_t {
    uint32_t productId = 0;
    uint32_t regionId = 0;
    uint32_t mapNumber = 0;
    std::vector<ImageFile_t> files;  // as in the map's folder
  };

  explicit ImageProducts_t(std::vector<FamilySpec_t> const& families) {
    using namespace tlx_image_products;
    // The bundle strategy, registered once as start-up registers it.
    drawfixture::RegisterProductStrategies();
    tdb::ProductDir_t::AllowNoMap(true);
    // Map installation is allowed: the product files' regions keep their file lists.
    tdb::ProductDir_t::AllowMapInstallation(true);
    tdb::SetProductReader([] { return std::vector<tdb::Product_t>(); });
    for (FamilySpec_t const& spec : families) AddFamily(spec);
  }
  ~ImageProducts_t() {
    tdb::SetProductReader(nullptr);
    tdb::ProductDir_t::AllowNoMap(mAllowNoMap);
    tdb::ProductDir_t::AllowMapInstallation(mAllowMapInstallation);
  }
  ImageProducts_t(ImageProducts_t const&) = delete;
  ImageProducts_t& operator=(ImageProducts_t const&) = delete;

  std::vector<Family_t> const& Families() const { return mFamilies; }
  tdb::Product_t const& Product(uint32_t productId) const { return tdb::ProductDir().FindProduct(productId); }
  // The maps by (product id, region id).
  std::map<std::pair<uint32_t, uint32_t>, Map_t> const& Maps() const { return mMaps; }
  std::filesystem::path const& Folder() const { return mFolder.Path(); }

 private:
  void AddFamily(FamilySpec_t const& spec) {
    using namespace tlx_image_products;
    Family_t family;
    family.id = NextFamilyId();
    std::filesystem::path const root = mFolder.Path() / std::to_string(family.id);
    std::filesystem::create_directories(root);
    uint32_t position = 0;
    std::vector<std::pair<tdb::Product_t, uint32_t>> made;
    for (ProductSpec_t const& product : spec.products) {
      uint32_t const productId = uint32_t{family.id} << 16 | product.low;
      family.productIds.push_back(productId);
      std::filesystem::path const folder = root / ("p" + std::to_string(product.low));
      std::filesystem::create_directories(folder);
      std::vector<RegionRecord_t> regions;
      for (uint32_t parent : product.parents) regions.push_back({parent, 0, false, "Area " + std::to_string(parent), {}});
      for (MapSpec_t const& map : product.maps) {
        Map_t built;
        built.productId = productId;
        built.regionId = map.regionId;
        built.mapNumber = map.mapNumber != 0 ? map.mapNumber : 70000 + ++position;
        Tile_t tile = ProductTile(map.regionId, {{0x4B, Polygon(4), "Lake"}});
        tile.mapNumber = built.mapNumber;
        // The trimmed search index names its streets by their labels in the maps.
        if (spec.searchIndex) {
          for (uint32_t k = 0; k < mdr::kTrimSchemaStreets; ++k) {
            tile.labelData.resize(mdr::TrimSchemaMapLabel(k), 0);
            Bytes const text = EncodeLabel(mdr::TrimSchemaStreetName(k), tile.lblCoding);
            tile.labelData.insert(tile.labelData.end(), text.begin(), text.end());
          }
        }
        // Bare elevation and routing sub-files: the engine opens them with the tile.
        if (map.dem) tile.demHeaderLength = 41;
        if (map.nod) tile.nodHeaderLength = 127;
        Built_t const tileBuilt = map.compressed ? Build(tile, Container_t{}) : Build(tile);
        built.files = ImageFilesOf(tileBuilt);
        std::string const name = ImageName(map.regionId);
        for (uint32_t k = 1; k <= map.extraMaps; ++k) {
          Tile_t extra = ProductTile(map.regionId * 1000 + k, {{0x4B, Polygon(4), "Lake"}});
          extra.mapNumber = 900000 + k;
          for (ImageFile_t& file : ImageFilesOf(map.compressed ? Build(extra, Container_t{}) : Build(extra)))
            built.files.push_back(std::move(file));
        }
        if (map.desktopIni) built.files.push_back({"desktop.ini", Bytes(40, 0x20)});
        std::filesystem::path const mapFolder = folder / name;
        std::filesystem::create_directories(mapFolder);
        RegionRecord_t region{map.regionId, map.parentId, true, "Map " + std::to_string(map.regionId), {}};
        for (ImageFile_t const& file : built.files) {
          WriteBytes(mapFolder / file.name, file.bytes);
          region.files.emplace_back(static_cast<uint32_t>(file.bytes.size()), file.name);
        }
        regions.push_back(region);
        family.index.push_back({built.mapNumber, productId, map.regionId});
        mMaps[{productId, map.regionId}] = built;
      }
      WriteBytes(folder / "product.tdb", ImageProductFileBytes(productId, product, regions));
      std::wstring const path = base::string::FromUtf8((folder / "product.tdb").string());
      tdb::Product_t read(base::string::FromUtf8(product.name), base::string::FromUtf8(folder.string()) + L"/",
                          std::wstring(), path, {}, {}, {}, false, tdb::eDataFormatDefault, tdb::eBundle, {}, false);
      bin::ifstream in(path);
      read.Read(in);
      made.emplace_back(read, productId);
    }
    std::sort(family.index.begin(), family.index.end(),
              [](MapIndexRecord_t const& a, MapIndexRecord_t const& b) { return a.familyMapId < b.familyMapId; });
    MapIndexFile_t indexFile;
    indexFile.records = family.index;
    std::filesystem::path const indexPath = root / "family.mdx";
    WriteBytes(indexPath, BuildMapIndexFile(indexFile));
    tdb::Family_t::OptFile_t searchFolder, traffic, type;
    if (spec.searchIndex) {
      std::filesystem::path const folder = root / "search";
      std::filesystem::create_directories(folder);
      // The trimming schema over the family's maps (ids 70001 ...), with record-number blocks.
      uint32_t const maps = std::max<uint32_t>(position, 1);
      uint32_t const states = std::min<uint32_t>(maps, 2);
      family.searchIndex = spec.secondLayout ? mdr::BuildSecondLayout(mdr::SecondLayoutSchema(maps, states, false))
                                             : mdr::BuildWithRecordNumbers(mdr::TrimSchema(maps, states));
      // The header names sort table 1 (u16 at 23), the Latin table of the sort file.
      family.searchIndex[23] = 1;
      family.searchIndex[24] = 0;
      WriteBytes(folder / "INDEX.MDR", family.searchIndex);
      if (spec.sortFile) {
        srt::File_t sort;
        sort.primary.push_back(srt::LatinTable(1));
        family.sortFile = srt::Build(sort);
        WriteBytes(folder / "INDEX.SRT", family.sortFile);
      }
      family.searchIndexFolder = base::string::FromUtf8(folder.string()) + L"/";
      searchFolder = family.searchIndexFolder;
    }
    if (spec.traffic) {
      trf::FamilyCounts_t counts;
      counts.maps = spec.trafficMaps != 0 ? spec.trafficMaps : position;
      trf::Family_t trafficFamily = trf::MakeFamily(counts);
      for (uint32_t i = 0; i < trafficFamily.mapIds.size(); ++i) trafficFamily.mapIds[i] = 70001 + i;
      trf::FamilyBytes const bytes = trf::BuildFamily(trafficFamily);
      family.traffic.assign(bytes.begin(), bytes.end());
      WriteBytes(root / "family.trf", family.traffic);
      family.trafficFile = base::string::FromUtf8((root / "family.trf").string());
      traffic = family.trafficFile;
    }
    if (spec.type) {
      typ::File_t file;
      file.family = family.id;
      typ::TypBuilt_t const built = typ::Build(file);
      family.type.assign(built.bytes.begin(), built.bytes.end());
      WriteBytes(root / "family.typ", family.type);
      family.typeFile = base::string::FromUtf8((root / "family.typ").string());
      type = family.typeFile;
    }
    tdb::Family_t const installed(family.id, L"Family " + std::to_wstring(family.id), tdb::eBundle,
                                  tdb::eLocalFileSystem, searchFolder,
                                  base::string::FromUtf8(indexPath.string()), traffic, type, {});
    for (auto const& [product, productId] : made) tdb::ProductDir().AddProduct(installed, product);
    mFamilies.push_back(std::move(family));
  }

  tlx::test::TempFolder_t mFolder{"mic_products_"};
  bool const mAllowNoMap = tdb::ProductDir_t::AllowNoMap();
  bool const mAllowMapInstallation = tdb::ProductDir_t::AllowMapInstallation();
  std::vector<Family_t> mFamilies;
  std::map<std::pair<uint32_t, uint32_t>, Map_t> mMaps;
};

}  // namespace tlx::mapbuild::image
