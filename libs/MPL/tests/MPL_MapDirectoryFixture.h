// A map family with a search index and sort files in its search-index folder, in the
// product directory while it lives: what the directory tests share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MPL_ProductFixture.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "TLX_SearchIndex.h"
#include "TLX_SortFile.h"

namespace mpl_map_directory_fixture {

using Bytes = std::vector<uint8_t>;

// The sort file of one Latin table of the code page.
inline Bytes SortFile(uint16_t codePage = 1252) {
  tlx::mapbuild::srt::File_t file;
  tlx::mapbuild::srt::Table_t table = tlx::mapbuild::srt::LatinTable(1, 1);
  table.codePage = codePage;
  file.primary.push_back(table);
  return tlx::mapbuild::srt::Build(file);
}

// The index of a product, naming sort table 1.
inline Bytes IndexFile(tlx::mapbuild::mdr::Product_t const& product) {
  tlx::mapbuild::mdr::File_t file = tlx::mapbuild::mdr::Layout(product);
  file.sortId1 = 1;
  file.sortId2 = 1;
  return tlx::mapbuild::mdr::Build(file);
}

struct Family_t {
  // Index files ("<name>.MDR") and sort files ("<name>.SRT") of the search-index folder;
  // without index files the family names no search index at all.
  Family_t(uint16_t id, std::vector<std::pair<std::string, Bytes>> const& files, bool withIndexFolder = true)
      : familyId(id), productId(uint32_t{id} << 16 | 1u) {
    installed = std::make_unique<mpl_product_fixture::Installed_t>(productId, 1);
    for (auto const& [name, bytes] : files) folder.MakeFile(name, tlx::test::Bytes(bytes.begin(), bytes.end()));
    std::wstring const mapIndex = folder.MakeFile("FAMILY.MDX", tlx::test::Bytes(14, 0));
    tdb::Family_t::OptFile_t indexFolder;
    if (withIndexFolder) indexFolder = folder.PathOf("");
    tdb::Family_t const family(id, L"Directory Family", tdb::eBundle, tdb::eLocalFileSystem, indexFolder, mapIndex,
                               {}, {}, {});
    tdb::ProductDir().AddProduct(family, installed->product);
  }
  ~Family_t() {
    try {
      tdb::ProductDir().RemoveProduct(productId);
    } catch (...) {
      // The last product gone: the directory says so, nothing left to undo.
    }
  }

  uint16_t familyId;
  uint32_t productId;
  tlx::test::TempFolder_t folder{"mpl_mapdir_"};
  std::unique_ptr<mpl_product_fixture::Installed_t> installed;
};

}  // namespace mpl_map_directory_fixture
