// A family of one installed product whose tiles (map ids 1, 2, ...) each carry a list of
// named areas, its map index, and a search index of the family given as bytes: the setting
// in which the search index reads the names and positions it leaves in the tiles. Shared by
// the tests of names and searches that go through the tiles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MDB_MdrFile.h"
#include "MPL_MapIndex.h"
#include "MPL_MdrMapCache.h"
#include "MPL_ProductFixture.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "TLX_MapHost.h"
#include "TLX_MapIndexFile.h"
#include "TLX_MapLabels.h"

namespace mpl_mdr_family_fixture {

using namespace tlx::mapbuild;

constexpr uint16_t kFamily = 0x76;
constexpr uint32_t kProduct = 0x00760001;

// The label reference of each name of a tile built with named areas: the label data starts
// with one empty byte and the names follow in order.
inline std::vector<uint32_t> References(std::vector<std::string> const& names) {
  std::vector<uint32_t> refs;
  uint32_t at = 1;
  for (std::string const& name : names) {
    refs.push_back(at);
    at += static_cast<uint32_t>(EncodeLabel(name, 9).size());
  }
  return refs;
}

struct MdrFamily_t {
  tlx::test::TempFolder_t folder{"mpl_mdrfamily_"};
  mpl_product_fixture::Products_t products{{}};
  std::unique_ptr<InstalledProduct_t> installed;
  std::vector<std::vector<std::string>> const names;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_mdr_work_area_type index;

  // Tile r gets the areas named names[r - 1]; adjust (when given) changes a tile before it
  // is written; the family's search index is "FAMILY.MDR" with the given bytes.
  // With make, tile r is the one make builds instead (named ImageName(r)). With
  // withIndexFolder the family names the folder as its search-index folder, so that the
  // thread's map directory of the family opens "FAMILY.MDR".
  MdrFamily_t(std::vector<std::vector<std::string>> tileNames, std::vector<uint8_t> const& indexBytes,
              std::function<void(uint32_t, Tile_t&)> const& adjust = {},
              std::function<Built_t(uint32_t)> const& make = {}, bool withIndexFolder = false)
      : names(std::move(tileNames)) {
    mpl::MapIndex(0);
    std::filesystem::create_directories(folder.Path() / "maps");
    installed = std::make_unique<InstalledProduct_t>(folder.Path() / "maps", kProduct, tdb::eBundle);
    std::vector<ProductRegion_t> regions;
    MapIndexFile_t mapIndex;
    for (uint32_t r = 1; r <= names.size(); ++r) {
      std::vector<Area_t> areas;
      int32_t x = 0;
      for (std::string const& name : names[r - 1]) areas.push_back({0x4A, Polygon(4, x += 20, 0), name});
      Tile_t tile = ProductTile(r, areas);
      if (adjust) adjust(r, tile);
      installed->AddMap(r, make ? make(r) : Build(tile));
      regions.push_back({r, 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)});
      mapIndex.records.push_back({r, kProduct, r});
    }
    std::wstring const path = folder.MakeFile("FAMILY.MDX", BuildMapIndexFile(mapIndex));
    tdb::Family_t::OptFile_t indexFolder;
    if (withIndexFolder) indexFolder = folder.PathOf("");
    tdb::Family_t const family(kFamily, L"Label Family", tdb::eBundle, tdb::eLocalFileSystem, indexFolder, path, {},
                               {}, {});
    tdb::ProductDir().AddProduct(family, installed->Product(regions, "Label Maps"));
    mpl::MdrMapCacheShutdown();
    folder.MakeFile("FAMILY.MDR", tlx::test::Bytes(indexBytes.begin(), indexBytes.end()));
    host = BundleHost(folder.Path());
    host->family_id = kFamily;
    MDB_init_mdr_work_area(&index);
  }
  ~MdrFamily_t() {
    MDB_mdr_close(&index);
    mpl::MdrMapCacheShutdown();
    mpl::MapFactory().ChangeProduct(0);
    mpl::MapIndex(0);
  }
  MdrFamily_t(MdrFamily_t const&) = delete;
  MdrFamily_t& operator=(MdrFamily_t const&) = delete;
};

}  // namespace mpl_mdr_family_fixture
