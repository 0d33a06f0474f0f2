// Card products cached across runs: the cache files and their validity test, the record
// built from a cache folder, and the products coming and going with their cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "Card/GDX_CardCacheFiles.h"
#include "Card/GDX_CardInstallations.h"
#include "GDX_CardTestSupport.h"
#include "MPL_Exception.h"
#include "MPL_ProductFixture.h"
#include "TDB_ProductDir.h"
#include "TLX_TestFolder.h"
#include "WIN_Folders.h"

namespace gdx_card_products_test {

namespace fs = std::filesystem;
using gdx::Card::Installations_t;
using gdx::Card::Product_t;
using gdx_card_test::Bytes_t;

// Counts what the product directory tells its listeners.
class DirectoryListener_t : public tdb::ProductDirListener_t {
 public:
  void ProductDirUpdate() override { ++updates; }
  void ProductRemoved(const unsigned int& productId) override { removed.push_back(productId); }
  int updates = 0;
  std::vector<unsigned int> removed;
};

class GdxCardProducts : public ::testing::Test {
 protected:
  std::wstring Folder() const { return cache.PathOf(""); }
  std::string Name(uint32_t id, const std::wstring& extension) const {
    return base::string::ToUtf8(gdx::Card::CardCacheFilename(L"", id, extension));
  }
  bool Exists(uint32_t id, const std::wstring& extension) const { return fs::exists(cache.Path() / Name(id, extension)); }
  // A product described and written to the cache folder with all three files; its card's
  // map data at the path.
  void WriteProduct(uint32_t id, const std::wstring& dataPath = L"/media/CARD/Talvex/gmapsupp.img") {
    Product_t product(id, tdb::eLocalFileSystem, dataPath);
    product.Read(Folder() + base::string::FromUtf8(Name(id, L".card")));
    gdx_card_test::Describe(product, id, L"/media/CARD/Talvex/gmapsupp.img");
    product.CardExtentsList() = gdx_card_test::Extents();
    product.CardExtentsUpdateComplete();
    product.MapClipLayers() = gdx_card_test::ClipLayers();
    product.ClipRegionsUpdateComplete();
  }
  // A file with the version and the trailer around the body.
  void WriteRaw(uint32_t id, const std::wstring& extension, uint16_t version, bool trailer) {
    Bytes_t bytes = {static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8), 1, 2, 3};
    if (trailer) bytes.insert(bytes.end(), {'r', 'G', 'a', 'D'});
    cache.MakeFile(Name(id, extension), bytes);
  }

  tlx::test::TempFolder_t cache{"gdx_card_cache_"};
  mpl_product_fixture::Products_t installed{{tdb::Product_t(0x00400001)}};
};

TEST_F(GdxCardProducts, FileNamesAreEightLowerCaseHexadecimalDigits) {
  const std::wstring location = gdx::Card::CardProductCacheLocation();
  EXPECT_EQ(location.substr(location.size() - 18), L"/CardProductCache/");
  EXPECT_EQ(gdx::Card::CardProductFilename(1), location + L"00000001.card");
  EXPECT_EQ(gdx::Card::CardCacheFilename(L"/c/", 1, L".cext"), L"/c/00000001.cext");
  EXPECT_EQ(gdx::Card::CardCacheFilename(L"/c/", 1, L".clips"), L"/c/00000001.clips");
  EXPECT_EQ(gdx::Card::CardCacheFilename(L"/c/", 0xC0ABCDEF, L".card"), L"/c/c0abcdef.card");
  EXPECT_EQ(gdx::Card::CardProductTypFilename(0xFF), location + L"000000ff.typ");
  EXPECT_EQ(gdx::Card::CardProductMdxFilename(0xFF), location + L"000000ff.mdx");
  EXPECT_EQ(gdx::Card::CardProductTrailsFilename(0xFF), location + L"000000ff.db");
}

TEST_F(GdxCardProducts, StaleFilesAreDeletedAtStartAndAProductNeedsOneUsableFile) {
  // 1: every file stale (version 24, a matching version without trailer, none).
  WriteRaw(1, L".card", 24, true);
  WriteRaw(1, L".cext", 1, false);
  // 2: a stale ".card" but valid clip regions.
  WriteRaw(2, L".card", 24, true);
  WriteRaw(2, L".clips", 2, true);
  // 3: a ".cext" of another version, a short ".clips".
  WriteProduct(3);
  WriteRaw(3, L".cext", 2, true);
  cache.MakeFile(Name(3, L".clips"), {2, 0});
  // Not a product information file: ignored.
  WriteRaw(4, L".txt", 25, true);

  Installations_t record(Folder());
  EXPECT_FALSE(record.CardProductIsInCache(1));
  EXPECT_FALSE(Exists(1, L".card"));
  EXPECT_FALSE(Exists(1, L".cext"));
  ASSERT_TRUE(record.CardProductIsInCache(2));
  EXPECT_FALSE(Exists(2, L".card"));
  EXPECT_TRUE(Exists(2, L".clips"));
  EXPECT_TRUE(record.CardProductNeedsReindex(2));
  EXPECT_TRUE(record.GetCardProduct(2).CanPreserveAnyIndexData());
  ASSERT_TRUE(record.CardProductIsInCache(3));
  EXPECT_TRUE(record.CardProductNeedsReindex(3));
  EXPECT_TRUE(Exists(3, L".card"));
  EXPECT_FALSE(Exists(3, L".cext"));
  EXPECT_FALSE(Exists(3, L".clips"));
  EXPECT_TRUE(Exists(4, L".txt"));
  EXPECT_TRUE(record.CardProductNeedsReindex(0x12345678));  // unknown

  // The validity test on its own, the trailer at the very end.
  const std::wstring path = cache.PathOf("x.card");
  EXPECT_TRUE(gdx::Card::CheckFileNeedsReindex(path, 25));  // missing
  for (const Bytes_t& bytes : {Bytes_t{25, 0, 'r', 'G', 'a', 'D'}, Bytes_t{25, 0, 9, 'r', 'G', 'a', 'D'}}) {
    cache.MakeFile("x.card", bytes);
    EXPECT_FALSE(gdx::Card::CheckFileNeedsReindex(path, 25));
    EXPECT_TRUE(fs::exists(cache.Path() / "x.card"));
  }
  for (const Bytes_t& bytes : {Bytes_t{25, 0, 'r', 'G', 'a', 'D', 0}, Bytes_t{25}, Bytes_t{}, Bytes_t{25, 0, 'D', 'a', 'G', 'r'}}) {
    cache.MakeFile("x.card", bytes);
    EXPECT_TRUE(gdx::Card::CheckFileNeedsReindex(path, 25));
    EXPECT_FALSE(fs::exists(cache.Path() / "x.card"));
  }
}

TEST_F(GdxCardProducts, StartUpRemovesTheOlderCacheOfThisProgramOnly) {
  const std::wstring product = base::system::AppMetaData().ProductName();
  ASSERT_FALSE(product.empty());
  const fs::path own = fs::path(base::string::ToUtf8(win::AppDataPath(product))) / "CardProductCache";
  // A folder of that name beside the program's folders, not in it.
  const fs::path beside = fs::path(base::string::ToUtf8(win::AppDataPath(L"CardProductCache")));
  // Never touch a folder of that name that the test did not make.
  if (fs::exists(beside)) GTEST_SKIP() << "a folder " << beside << " exists already";
  for (const fs::path& folder : {own, beside}) {
    fs::create_directories(folder);
    std::ofstream(folder / "00000001.card") << "old";
  }
  { Installations_t record; }
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::exists(beside / "00000001.card"));
  std::error_code ignored;
  fs::remove_all(beside, ignored);
}

TEST_F(GdxCardProducts, AnEmptyCacheFolderGivesAnEmptyRecord) {
  Installations_t record(Folder());
  EXPECT_FALSE(record.CardProductIsInCache(0));
  EXPECT_TRUE(fs::is_empty(cache.Path()));
  // A missing folder is made.
  Installations_t made(cache.PathOf("sub/"));
  EXPECT_TRUE(fs::is_directory(cache.Path() / "sub"));
}

TEST_F(GdxCardProducts, TheCachedDescriptionReadsBackWhole) {
  const uint32_t id = 0xC0000101;
  WriteProduct(id);
  // An empty extents list is the version, a zero count and the trailer.
  const Bytes_t clips = cache.ReadFile(Name(id, L".clips"));
  ASSERT_GE(clips.size(), 10u);
  EXPECT_EQ(Bytes_t(clips.end() - 4, clips.end()), (Bytes_t{'r', 'G', 'a', 'D'}));
  Product_t empty;
  empty.Read(Folder() + base::string::FromUtf8(Name(0xC0000102, L".card")));
  empty.CardExtentsUpdateComplete();
  EXPECT_EQ(cache.ReadFile(Name(0xC0000102, L".cext")), (Bytes_t{1, 0, 0, 0, 0, 0, 'r', 'G', 'a', 'D'}));

  Installations_t record(Folder());
  ASSERT_TRUE(record.CardProductIsInCache(id));
  EXPECT_FALSE(record.CardProductNeedsReindex(id));
  const Product_t& product = record.GetCardProduct(id);
  EXPECT_EQ(product.CardProductId(), id);
  EXPECT_EQ(product.Product().Name(), L"Card Topo");
  EXPECT_EQ(product.Product().ProductId(), id);
  EXPECT_TRUE(product.Product().IsCardProduct());
  EXPECT_EQ(product.Product().Directory(), L"/media/CARD/Talvex/gmapsupp.img");
  EXPECT_EQ(product.Family().Id(), 0xC000);
  EXPECT_EQ(product.Family().Name(), L"Card Family \u00e9");
  EXPECT_EQ(product.Family().PointAddressingFiles(), (std::vector<std::wstring>{L"/media/CARD/sid1.gsf"}));
  EXPECT_FALSE(product.Family().DrawingTypesFile().IsKnown());  // no such file here
  EXPECT_EQ(product.CardMediaType(), tdb::eLocalFileSystem);
  EXPECT_EQ(product.MapDataPath(), L"/media/CARD/Talvex/gmapsupp.img");
  EXPECT_EQ(product.BaseMapImagePath(), L"/media/CARD/Talvex/gmapbmap.img");
  EXPECT_EQ(product.MapFiles(), gdx_card_test::MapFiles());
  EXPECT_EQ(product.MapNames(), gdx_card_test::MapNames());
  EXPECT_EQ(product.GetMapName(0x100), L"00000100");
  EXPECT_THROW((void)product.GetMapName(7), tdb::RegionDir_t::RegionNotFound_t);
  ASSERT_EQ(product.BoundingBoxes().size(), 2u);
  EXPECT_EQ(product.BoundingBoxes().find(0x200)->second.west, -400);
  EXPECT_EQ(product.SupportedPointFeatures(), (gdx::Card::Features_t{mpl::Items_t(3), mpl::Items_t(9)}));
  EXPECT_EQ(product.SupportedAreaFeatures(), (gdx::Card::Features_t{mpl::Items_t(-1)}));
  const gdx::Card::CardExtents_t& extents = product.CardExtentsList();
  ASSERT_EQ(extents.size(), 2u);
  EXPECT_EQ(extents[1].pnts.size(), 3u);
  EXPECT_EQ(extents[1].pnts[2].lon, -30);
  EXPECT_EQ(extents[0].type, 0x4b);
  const gdx::Card::ClipLayers_t& clips2 = product.MapClipLayers();
  ASSERT_EQ(clips2.size(), 1u);
  EXPECT_EQ(clips2.at(0x100).at(2).front().lctn, 77u);
}

TEST_F(GdxCardProducts, ABodyThatDoesNotReadWholeIsCorrupt) {
  WriteProduct(0xC0000201, L"");  // no map data path
  Installations_t record(Folder());
  ASSERT_TRUE(record.CardProductIsInCache(0xC0000201));
  try {
    (void)record.GetCardProduct(0xC0000201).MapNames();
    ADD_FAILURE() << "read";
  } catch (const gdx::Card::FileReadErrorException_t& error) {
    EXPECT_NE(std::string(error.what()).find("Card file is corrupted."), std::string::npos);
  }
  EXPECT_EQ(record.GetCardProduct(0xC0000201).BaseMapImagePath(), L"");

  // A box beyond the poles in the product record (a fuzzing finding): corrupt as well.
  WriteProduct(0xC0000203);
  Bytes_t card = cache.ReadFile(Name(0xC0000203, L".card"));
  const Bytes_t box = {0xE8, 0x03, 0, 0, 0xE8, 0x03, 0, 0, 0x18, 0xFC, 0xFF, 0xFF, 0x18, 0xFC, 0xFF, 0xFF};
  const auto at = std::search(card.begin(), card.end(), box.begin(), box.end());
  ASSERT_NE(at, card.end());
  *(at + 3) = 0x7F;  // north 2^31 - 2^24 + 1000 semicircles
  cache.MakeFile(Name(0xC0000203, L".card"), card);
  Product_t beyond;
  beyond.Read(Folder() + base::string::FromUtf8(Name(0xC0000203, L".card")));
  EXPECT_THROW(beyond.ReadProductInfoFile(), gdx::Card::FileReadErrorException_t);

  // An extents file of version 2 reads as a failure and marks the extents for a rebuild.
  WriteProduct(0xC0000202);
  WriteRaw(0xC0000202, L".cext", 2, true);
  Product_t product;
  product.Read(Folder() + base::string::FromUtf8(Name(0xC0000202, L".card")));
  EXPECT_FALSE(product.ReadCardExtentsFile());
  EXPECT_TRUE(product.NeedsReindex());
}

TEST_F(GdxCardProducts, RecordsThatDoNotReadOrNameAnotherProductAreCorrupt) {
  // The file of one product under the name of another, and a file cut short inside its
  // records that still ends in the trailer: neither enters the product directory.
  const uint32_t id = 0xC0000501;
  const uint32_t other = 0xC0000502;
  const uint32_t cut = 0xC0000503;
  WriteProduct(id);
  const Bytes_t card = cache.ReadFile(Name(id, L".card"));
  cache.MakeFile(Name(other, L".card"), card);
  WriteProduct(cut);
  Bytes_t shortened = cache.ReadFile(Name(cut, L".card"));
  shortened.resize(shortened.size() / 3);
  shortened.insert(shortened.end(), {'r', 'G', 'a', 'D'});
  cache.MakeFile(Name(cut, L".card"), shortened);
  fs::remove(cache.Path() / Name(id, L".card"));
  Installations_t record(Folder());
  for (const uint32_t damaged : {other, cut}) {
    SCOPED_TRACE(damaged);
    ASSERT_TRUE(record.CardProductIsInCache(damaged));
    EXPECT_THROW(record.CardProductInserted(damaged), gdx::Card::FileReadErrorException_t);
    EXPECT_FALSE(record.CardProductIsActive(damaged));
    EXPECT_EQ(record.GetCardProduct(damaged).MapDataPath(), L"");
  }
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 0u);
  EXPECT_EQ(tdb::ProductDir().Products().count(cut), 0u);
}

TEST_F(GdxCardProducts, ACardWhoseCacheFileIsCorruptIsNotLeftActive) {
  const uint32_t id = 0xC0000401;
  WriteProduct(id, L"");  // no map data path: corrupt
  Installations_t record(Folder());
  EXPECT_THROW(record.CardProductInserted(id), gdx::Card::FileReadErrorException_t);
  EXPECT_FALSE(record.CardProductIsActive(id));
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 0u);
  // Once the description is rebuilt the card goes into the product directory.
  gdx_card_test::Describe(record.GetCardProduct(id), id, L"/media/CARD/Talvex/gmapsupp.img");
  record.CardProductInserted(id);
  EXPECT_TRUE(record.CardProductIsActive(id));
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 1u);
  record.CardProductRemoved(id);
}

TEST_F(GdxCardProducts, CardsComeAndGo) {
  const uint32_t id = 0xC0000301;
  WriteProduct(id);
  Installations_t record(Folder());
  DirectoryListener_t listener;
  tdb::ProductDir().AddListener(&listener);
  try {
    record.CardProductInserted(0xC0000399);
    ADD_FAILURE() << "inserted";
  } catch (const tdb::ProductDir_t::ProductNotFound_t& error) {
    EXPECT_NE(std::string(error.what()).find(std::to_string(0xC0000399u)), std::string::npos);
  }
  EXPECT_THROW((void)record.BoundingBoxes(id), tdb::ProductDir_t::ProductNotFound_t);  // cached, not active
  record.CardProductInserted(id);
  EXPECT_TRUE(record.CardProductIsActive(id));
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 1u);
  const int updates = listener.updates;
  EXPECT_GT(updates, 0);
  record.CardProductInserted(id);  // active already: nothing
  EXPECT_EQ(listener.updates, updates);
  EXPECT_EQ(record.ProductName(id), L"Card Topo");
  EXPECT_EQ(record.BoundingBoxes(id).size(), 2u);
  EXPECT_EQ(record.CardExtentsList(id).size(), 2u);

  record.CardProductRemoved(id);
  EXPECT_EQ(listener.removed, (std::vector<unsigned int>{id}));
  EXPECT_FALSE(record.CardProductIsActive(id));
  EXPECT_TRUE(record.CardProductIsInCache(id));
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 0u);
  // Back in without reading anything: the cache files are gone.
  fs::remove(cache.Path() / Name(id, L".card"));
  fs::remove(cache.Path() / Name(id, L".cext"));
  record.CardProductInserted(id);
  EXPECT_EQ(record.CardExtentsList(id).size(), 2u);
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 1u);
  // Leaving the cache deactivates it too.
  record.RemoveCardProductFromCache(id);
  EXPECT_FALSE(record.CardProductIsActive(id));
  EXPECT_FALSE(record.CardProductIsInCache(id));
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 0u);
  record.RemoveCardProductFromCache(id);  // unknown: ignored
  tdb::ProductDir().RemoveListener(&listener);
}

}  // namespace gdx_card_products_test
