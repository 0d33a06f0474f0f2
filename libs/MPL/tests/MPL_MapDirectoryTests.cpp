// The per-thread directories of a family's search index: the table that hands them out and
// drops them with their product, the choice of sort file and code page on opening, the map
// table's identifiers and the labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FIL_Exception.h"
#include "MPL_Exception.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapDirectoryFixture.h"
#include "MPL_MapFactory.h"
#include "MPL_MapSorting.h"
#include "WIN_Encoding.h"

namespace mpl_map_directory_tests {

using mpl_map_directory_fixture::Family_t;
using mpl_map_directory_fixture::IndexFile;
using mpl_map_directory_fixture::SortFile;
using tlx::mapbuild::mdr::SampleProduct;

TEST(MplMapDirectory, FamilyZeroAndUnknownFamiliesGetTheThreadsEmptyDirectory) {
  mpl_product_fixture::Products_t products{{}};
  mpl::MapDirectoryPtr_t const zero = mpl::MapDirectory(static_cast<unsigned short>(0));
  ASSERT_NE(zero, nullptr);
  EXPECT_FALSE(zero->IsOpen());
  EXPECT_EQ(mpl::MapDirectory(0x00000001u), zero) << "product id of family 0";
  EXPECT_EQ(mpl::MapDirectory(static_cast<unsigned short>(0x4321)), zero) << "unknown family";
  // An index that cannot be opened (not a search index) falls back too.
  Family_t broken(0x4322, {{"BROKEN.MDR", {1, 2, 3, 4}}});
  EXPECT_EQ(mpl::MapDirectory(broken.productId), zero);
  // A family listing no index files: the table's error, swallowed into the empty directory.
  Family_t none(0x4323, {{"ONLY.SRT", SortFile()}});
  EXPECT_EQ(mpl::MapDirectory(none.productId), zero);
}

TEST(MplMapDirectory, AFamilyWithoutSearchIndexKeepsItsClosedDirectory) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4324, {}, false);
  mpl::MapDirectoryPtr_t const first = mpl::MapDirectory(family.productId);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsOpen());
  EXPECT_NE(first, mpl::MapDirectory(static_cast<unsigned short>(0))) << "stored under the family";
  EXPECT_EQ(mpl::MapDirectory(family.productId), first);
  EXPECT_FALSE(mpl::MapDirectorySearchSupported(family.productId));
}

TEST(MplMapDirectory, EachThreadHasItsOwnOpenDirectory) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4325, {{"FAMILY.MDR", IndexFile(SampleProduct())}, {"FAMILY.SRT", SortFile()}});
  mpl::MapDirectoryPtr_t const mine = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(mine->IsOpen());
  EXPECT_EQ(mine->FamilyId(), 0x4325);
  EXPECT_EQ(mine->MapCount(), 3u);
  EXPECT_NE(mine->SortWorkArea().file, nullptr);
  EXPECT_NE(mine->SortWorkArea().mem_image, nullptr) << "the sort file is read into memory";
  EXPECT_EQ(mpl::MapDirectory(family.productId), mine);
  EXPECT_TRUE(mpl::MapDirectorySearchSupported(family.productId));
  mpl::MapDirectoryPtr_t theirs;
  std::thread([&] {
    theirs = mpl::MapDirectory(family.productId);
    EXPECT_TRUE(theirs->IsOpen());
  }).join();
  EXPECT_NE(theirs, mine);
  EXPECT_NE(&theirs->WorkArea(), &mine->WorkArea());
}

TEST(MplMapDirectory, RemovingAProductDropsItsFamilysDirectoriesOnEveryThread) {
  mpl_product_fixture::Products_t products{{}};
  Family_t gone(0x4326, {{"FAMILY.MDR", IndexFile(SampleProduct())}});
  Family_t kept(0x4327, {{"FAMILY.MDR", IndexFile(SampleProduct())}});
  std::weak_ptr<mpl::MapDirectory_t> const mine = mpl::MapDirectory(gone.productId);
  std::weak_ptr<mpl::MapDirectory_t> theirs;
  std::thread([&] { theirs = mpl::MapDirectory(gone.productId); }).join();
  mpl::MapDirectoryPtr_t const other = mpl::MapDirectory(kept.productId);
  ASSERT_FALSE(mine.expired());
  ASSERT_FALSE(theirs.expired());
  tdb::ProductDir().RemoveProduct(gone.productId);
  EXPECT_TRUE(mine.expired()) << "the table held the last reference";
  EXPECT_TRUE(theirs.expired());
  EXPECT_EQ(mpl::MapDirectory(kept.productId), other) << "other families keep theirs";
  EXPECT_TRUE(other->IsOpen());
}

TEST(MplMapDirectory, TheSortFileIsTheIndexsNameOrTheOnlyOne) {
  mpl_product_fixture::Products_t products{{}};
  struct Case_t {
    std::vector<std::string> sorts;
    bool sorted;
  } const cases[] = {{{"A", "B"}, true}, {{"B"}, true}, {{"B", "C"}, false}};
  uint16_t id = 0x4330;
  for (Case_t const& c : cases) {
    std::vector<std::pair<std::string, mpl_map_directory_fixture::Bytes>> files{{"A.MDR", IndexFile(SampleProduct())}};
    // Table A in 1250 tells A's sort file from the others (1252).
    for (std::string const& name : c.sorts) files.push_back({name + ".SRT", SortFile(name == "A" ? 1250 : 1252)});
    Family_t family(id++, files);
    mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
    ASSERT_TRUE(directory->IsOpen()) << c.sorts.size();
    EXPECT_EQ(directory->SortWorkArea().file != nullptr, c.sorted) << c.sorts.front();
    if (c.sorted) {
      EXPECT_EQ(directory->SortWorkArea().code_page, c.sorts.front() == "A" ? 1250 : 1252) << c.sorts.front();
    }
  }
}

// A product whose family's directory opens takes its sort order from the directory: the
// table the index names (its version without bit 15), the sort file the directory opened
// (here the only one, named unlike the index), the directory's encoding; the product's map
// factory then opens that sort file from the search-index folder.
TEST(MplMapDirectory, MapSortingTakesTheOpenDirectorysSortFile) {
  mpl_product_fixture::Products_t products{{}};
  tlx::mapbuild::mdr::File_t index = tlx::mapbuild::mdr::Layout(SampleProduct());
  index.sortId1 = 1;
  index.sortId2 = 0x8001;
  Family_t family(0x4350, {{"A.MDR", tlx::mapbuild::mdr::Build(index)}, {"B.SRT", SortFile(1250)}});
  mpl::MapSortInfo_t const info = mpl::MapSorting().Find(family.productId);
  EXPECT_EQ(info.fromDirectory, 1u);
  EXPECT_EQ(info.baseName, "B");
  EXPECT_EQ(info.codePage, 1);
  EXPECT_EQ(info.sortId, 1);
  EXPECT_EQ(info.encoding, win::EncodingFromWindowsCodePage(1250));
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  factory.ChangeProduct(family.productId);
  EXPECT_NE(factory.SortWorkArea().file, nullptr);
  EXPECT_EQ(factory.Encoding(), win::EncodingFromWindowsCodePage(1250));
  factory.ChangeProduct(0);
}

// The search-index folder gone (the medium that held the maps removed): switching a map
// factory to the product, which opens that folder for the sort order, raises the removed
// medium's error with the family's lines, and leaves the factory without a product; with the
// folder back the switch succeeds again.
TEST(MplMapDirectory, ASearchIndexFolderThatIsGoneIsAnUnavailableMedium) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4360, {{"A.MDR", IndexFile(SampleProduct())}, {"A.SRT", SortFile()}});
  ASSERT_EQ(mpl::MapSorting().Find(family.productId).fromDirectory, 1u);
  std::filesystem::path const folder = family.folder.Path();
  std::filesystem::path const away = folder.string() + ".removed";
  mpl::MapFactory_t factory = mpl::UniqueMapFactory();
  {
    std::filesystem::rename(folder, away);
    // The folder comes back however the switch ends, so that the fixture removes it.
    struct Away_t {
      std::filesystem::path const &folder, &away;
      ~Away_t() { std::filesystem::rename(away, folder); }
    } const gone{folder, away};
    try {
      factory.ChangeProduct(family.productId);
      ADD_FAILURE() << "switched to a product whose search index is gone";
    } catch (fil::MediaUnavailable_t const& e) {
      EXPECT_NE(e.Message().find(L"Error finding MDR image file.\nFamily: 17248\n"), std::wstring::npos)
          << e.Message();
    }
    EXPECT_EQ(factory.ProductId(), 0u);
  }
  factory.ChangeProduct(family.productId);
  EXPECT_NE(factory.SortWorkArea().file, nullptr);
  factory.ChangeProduct(0);
}

TEST(MplMapDirectory, ASortCodePageOfZeroReadsAs1252) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4340, {{"FAMILY.MDR", IndexFile(SampleProduct())}, {"FAMILY.SRT", SortFile(0)}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  EXPECT_EQ(directory->SortWorkArea().code_page, 1252);
  EXPECT_EQ(directory->Locale(), win::gcEncodingWindowsLatin1);
  EXPECT_EQ(directory->Encoding(), win::gcEncodingWindowsLatin1);
}

TEST(MplMapDirectory, MapRecordsAndIdsConvertBothWays) {
  mpl_product_fixture::Products_t products{{}};
  tlx::mapbuild::mdr::Product_t product = SampleProduct();
  product.mapIds = {0, 1002, 1003};
  Family_t family(0x4341, {{"FAMILY.MDR", IndexFile(product)}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  EXPECT_EQ(directory->ConvertMapRNumToId(2), 1002u);
  EXPECT_EQ(directory->ConvertMapIdToRNum(1003), 3u);
  try {
    directory->ConvertMapRNumToId(1);
    ADD_FAILURE() << "map id 0 converted";
  } catch (mpl::MdbException_t const&) {
    ADD_FAILURE() << "not an engine error";
  } catch (mpl::Exception_t const& error) {
    EXPECT_EQ(error.Message(), L"RecNum: 1\nBad map id result\n");
  }
  try {
    directory->ConvertMapRNumToId(4);
    ADD_FAILURE() << "record beyond the table converted";
  } catch (mpl::MdbException_t const& error) {
    EXPECT_EQ(error.Message().rfind(L"RecNum: 4\nBad record num\n", 0), 0u) << error.Message();
  }
  EXPECT_THROW(directory->ConvertMapIdToRNum(77), mpl::MdbException_t);
  std::set<unsigned int> ids;
  directory->GetMapIds(ids);
  EXPECT_EQ(ids, (std::set<unsigned int>{0, 1002, 1003}));
  // The map cache's view of the table.
  unsigned int mapId = 0;
  EXPECT_TRUE(directory->MapTable().MapIdOfRecord(3, mapId));
  EXPECT_EQ(mapId, 1003u);
  EXPECT_FALSE(directory->MapTable().MapIdOfRecord(4, mapId));
  EXPECT_FALSE(directory->MapTable().MapIdOfRecord(0, mapId));
  EXPECT_EQ(directory->MapTable().FamilyId(), 0x4341);
}

TEST(MplMapDirectory, LabelsAndRecords) {
  mpl_product_fixture::Products_t products{{}};
  tlx::mapbuild::mdr::Product_t product = SampleProduct();
  Family_t family(0x4342, {{"FAMILY.MDR", IndexFile(product)}, {"FAMILY.SRT", SortFile()}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  ASSERT_TRUE(directory->HasLabelTable());
  EXPECT_TRUE(directory->HasCountryTable());
  EXPECT_TRUE(directory->HasStateTable());
  MDB_mdr_ucountry_type country;
  directory->GetCountryOldInfo(3, country);
  EXPECT_EQ(directory->GetLabel(country.lbl, 0), L"FRANCE");
  EXPECT_EQ(directory->GetLabel(country.lbl, 0x800), L"France") << "title case";
  EXPECT_EQ(directory->GetLabelAbbrOrText(country.lbl), L"France") << "no abbreviation: the full text";
  EXPECT_THROW(directory->GetCountryOldInfo(directory->CountryOldCount() + 1, country), mpl::MdbException_t);
  // The sample's first feature type is no city group.
  EXPECT_FALSE(directory->HasFeatureCityTable());
  EXPECT_EQ(directory->CityFeatureCount(), 0u);
  // An index without label table answers empty without asking the engine.
  tlx::mapbuild::mdr::Product_t bare;
  bare.mapIds = {1};
  Family_t unlabelled(0x4343, {{"FAMILY.MDR", IndexFile(bare)}});
  mpl::MapDirectoryPtr_t const plain = mpl::MapDirectory(unlabelled.productId);
  ASSERT_TRUE(plain->IsOpen());
  EXPECT_FALSE(plain->HasLabelTable());
  EXPECT_EQ(plain->GetLabel(0, 0), L"");
  EXPECT_EQ(plain->CityFeatureCount(), 0u) << "no feature groups";
}

TEST(MplMapDirectory, TheCityGroupsFeatures) {
  mpl_product_fixture::Products_t products{{}};
  tlx::mapbuild::mdr::Product_t product = SampleProduct();
  product.featureTypes = {{1, 1}, {0x2F, 4}};
  Family_t family(0x4345, {{"FAMILY.MDR", IndexFile(product)}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  EXPECT_TRUE(directory->HasFeatureCityTable());
  EXPECT_EQ(directory->CityFeatureCount(), 3u) << "up to the second type's first group";
  EXPECT_EQ(directory->CityFeatureIndex(3), 5u) << "group 3's first feature";
  EXPECT_THROW(directory->CityFeatureIndex(99), mpl::MdbException_t);
}

// A damaged index whose map table claims far more records than the file holds: the ids are
// those of the records inside the file, and the walk stops at the file's end.
TEST(MplMapDirectory, AMapTableLargerThanItsFileEndsAtTheFilesEnd) {
  mpl_product_fixture::Products_t products{{}};
  std::vector<uint8_t> bytes = IndexFile(SampleProduct());
  // The map table's descriptor at offset 29: offset, size, record size.
  auto u32 = [&bytes](std::size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
  };
  uint32_t const table = u32(29);
  uint32_t const recordSize = uint32_t{bytes[37]} | uint32_t{bytes[38]} << 8;
  ASSERT_GT(recordSize, 0u);
  for (int k = 0; k < 4; ++k) bytes[33 + k] = 0xFF;  // about 2^32 bytes of records
  std::set<unsigned int> expected;
  for (uint64_t at = table; at + 4 <= bytes.size(); at += recordSize) expected.insert(u32(at));
  Family_t family(0x4345, {{"FAMILY.MDR", bytes}, {"FAMILY.SRT", SortFile()}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  ASSERT_GT(directory->MapCount(), 100000000u);
  std::set<unsigned int> ids;
  directory->GetMapIds(ids);
  EXPECT_EQ(ids, expected);
  for (unsigned int id : {1001u, 1002u, 1003u}) EXPECT_EQ(ids.count(id), 1u) << "the table's own record " << id;
}

TEST(MplMapDirectory, CloseKeepsFamilyAndReopens) {
  mpl_product_fixture::Products_t products{{}};
  Family_t family(0x4344, {{"FAMILY.MDR", IndexFile(SampleProduct())}, {"FAMILY.SRT", SortFile()}});
  mpl::MapDirectoryPtr_t const directory = mpl::MapDirectory(family.productId);
  ASSERT_TRUE(directory->IsOpen());
  mpl::MapsDatabase_t const database = directory->Database();
  directory->Close();
  EXPECT_FALSE(directory->IsOpen());
  EXPECT_EQ(directory->MapTable().FamilyId(), 0x4344);
  directory->Open(0x4344, database, L"FAMILY");
  EXPECT_TRUE(directory->IsOpen());
  EXPECT_EQ(directory->FamilyId(), 0x4344);
  EXPECT_THROW(directory->Open(0x4344, database, L"MISSING"), mpl::MdbException_t);
  EXPECT_FALSE(directory->IsOpen());
}

}  // namespace mpl_map_directory_tests
