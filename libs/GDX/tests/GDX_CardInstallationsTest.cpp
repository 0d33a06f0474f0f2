// The record of map products on memory cards, and the card product recommended for
// recalculating routes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Card/GDX_CardInstallations.h"
#include "Card/GDX_CardCacheFiles.h"
#include "GDX_CardTestSupport.h"
#include "GDX_DeviceFiles.h"
#include "MPL_ProductFixture.h"
#include "TDB_ProductDir.h"
#include "TLX_TestFolder.h"

namespace {

using mpl_product_fixture::Products_t;

// A card product with a described product of the same id and `boxes` bounding boxes; its
// product information file goes to the folder.
std::unique_ptr<gdx::Card::Product_t> CardProduct(const tlx::test::TempFolder_t& folder, uint32_t id, int boxes) {
  auto product = std::make_unique<gdx::Card::Product_t>(id, tdb::eLocalFileSystem, L"/Volumes/CARD/");
  // This is where the product learns of the test's folder, so it comes before UpdateProductInfo,
  // which supplies the description.
  product->Read(gdx::Card::CardCacheFilename(folder.PathOf(""), id, L".card"));
  auto index = std::make_unique<mpl::SpatialBoxIndex_t>();
  for (int i = 0; i < boxes; ++i) {
    MDB_bbox_type box{};
    // The boxes are nested around the origin and differ in size: the first reaches 1000 units each
    // way, the third 3000. With a count of 0 the index stays empty.
    box.north = 1000 * (i + 1);
    box.east = 1000 * (i + 1);
    box.south = -1000 * (i + 1);
    box.west = -1000 * (i + 1);
    index->insert({static_cast<unsigned int>(i + 1), box});
  }
  // The family number is the upper half of the id: 0x00410001 gives 0x41.
  tdb::Family_t const family(static_cast<uint16_t>(id >> 16), L"Card Family", tdb::eLegacy, tdb::eLocalFileSystem, {},
                             {}, {}, {}, {});
  auto description = std::make_unique<tdb::Product_t>(
      L"Card", id, id, tdb::Version_t(100), tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2,
      gdx_card_test::SmallBox(), gdx_card_test::SmallBox(), false, false, false, 1252, L"/Volumes/CARD/gmapsupp.img",
      L"", 0, tdb::Copyright_t(), nullptr);
  // Description, index, map files and map names are handed over to the product. The last two are
  // empty because these tests look at bounding boxes and not at maps.
  product->UpdateProductInfo(family, std::move(description), L"/Volumes/CARD/gmapsupp.img", std::move(index),
                             std::make_unique<gdx::Card::MapFiles_t>(), std::make_unique<gdx::Card::MapNames_t>(), {},
                             {});
  return product;
}

class GdxCardInstallations : public ::testing::Test {
 protected:
  // The record outlives a single test, so products left active would show up in the next one.
  // Removing an id that is no longer active is ignored. The products stay in the cache even so,
  // which is why the tests use different ids.
  ~GdxCardInstallations() override {
    for (uint32_t id : inserted) gdx::Card::Installations().CardProductRemoved(id);
  }
  // Caches and inserts the products.
  void Insert(std::vector<std::pair<uint32_t, int>> const& products) {
    for (auto const& [id, boxes] : products) {
      // Caching has to come first: inserting an id that is not in the cache throws
      // ProductNotFound_t.
      gdx::Card::Installations().CacheCardProduct(CardProduct(folder, id, boxes));
      gdx::Card::Installations().CardProductInserted(id);
      inserted.push_back(id);
    }
  }

  // An ordinary product beside the cards, used to check that removing a card leaves other entries
  // of the product directory alone.
  Products_t installed{{tdb::Product_t(0x00400001)}};
  std::vector<uint32_t> inserted;
  tlx::test::TempFolder_t folder{"gdx_card_installations_"};
};

TEST_F(GdxCardInstallations, InsertedProductsAreActiveAndInTheProductDirectory) {
  gdx::Card::Installations_t& record = gdx::Card::Installations();
  uint32_t const id = 0x00410001;
  EXPECT_FALSE(record.CardProductIsInCache(id));
  EXPECT_THROW(record.CardProductInserted(id), tdb::ProductDir_t::ProductNotFound_t);
  record.CacheCardProduct(CardProduct(folder, id, 2));
  // The cached product stays when the id is offered again.
  record.CacheCardProduct(CardProduct(folder, id, 7));
  EXPECT_TRUE(record.CardProductIsInCache(id));
  // Still two boxes, not the seven of the second offer.
  EXPECT_EQ(record.GetCardProduct(id).BoundingBoxes().size(), 2u);
  EXPECT_EQ(record.GetCardProduct(id).MapDataPath(), L"/Volumes/CARD/");
  EXPECT_FALSE(record.CardProductIsActive(id));
  // The cached product can give its boxes itself, but the record answers for active products only.
  EXPECT_THROW((void)record.BoundingBoxes(id), tdb::ProductDir_t::ProductNotFound_t);

  record.CardProductInserted(id);
  record.CardProductInserted(id);  // active already: nothing
  EXPECT_TRUE(record.CardProductIsActive(id));
  EXPECT_EQ(record.BoundingBoxes(id).size(), 2u);
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 1u);

  record.CardProductRemoved(id);
  EXPECT_FALSE(record.CardProductIsActive(id));
  EXPECT_TRUE(record.CardProductIsInCache(id));
  EXPECT_EQ(tdb::ProductDir().Products().count(id), 0u);
  EXPECT_EQ(tdb::ProductDir().Products().count(0x00400001u), 1u);
  record.CardProductRemoved(id);  // not active: ignored
  // Back in without anything read again.
  record.CardProductInserted(id);
  EXPECT_EQ(record.BoundingBoxes(id).size(), 2u);
  // This test inserts without the fixture's Insert, so the destructor does not know the id and the
  // test has to remove it.
  record.CardProductRemoved(id);
}

TEST_F(GdxCardInstallations, AProductWithoutDescriptionCannotBeUsed) {
  // Constructed but neither read nor described: the media type is known from the constructor,
  // while asking for the boxes ends the process.
  gdx::Card::Product_t const bare(0x00420001, tdb::eMtpFileSystem, L"");
  EXPECT_EQ(bare.CardMediaType(), tdb::eMtpFileSystem);
  EXPECT_DEATH((void)bare.BoundingBoxes(), "");
  // An id that was never cached also ends the process here, where CardProductInserted throws.
  // Callers can ask CardProductIsInCache first.
  EXPECT_DEATH((void)gdx::Card::Installations().GetCardProduct(0x0042FFFF), "");
}

TEST_F(GdxCardInstallations, TheProductWithTheMostBoundingBoxesIsRecommended) {
  struct Case_t {
    std::vector<int> boxes;
    int recommended;  // index into the products, -1 for none
  };
  std::vector<Case_t> const cases = {
      {{3, 5, 5}, 1},  // equal counts: the earlier
      {{5, 3}, 0},
      {{0, 4}, 1},
      {{0, 0}, -1},  // no product with boxes
      {{2}, 0},
  };
  // Runs on across the cases so that no id repeats. A repeated id would keep its cached product
  // and ignore the new number of boxes.
  uint32_t family = 0x0050;
  for (Case_t const& c : cases) {
    std::vector<std::pair<uint32_t, int>> products;
    std::vector<uint32_t> ids;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      // Family 0x50 gives the id 0x00500001, the next one 0x00510001. The ten products end at
      // family 0x59, below the ids of the next test.
      ids.push_back((family++ << 16) | 1u);
      products.emplace_back(ids.back(), c.boxes[i]);
    }
    Insert(products);
    // The return value 0 means that no product is recommended. For {3, 5, 5} the index 1 stands
    // for 0x00510001.
    uint32_t const expected = c.recommended < 0 ? 0u : ids[static_cast<std::size_t>(c.recommended)];
    // Products of earlier cases are still active at this point, but the choice is made among the
    // ids passed in: {2} is recommended although a product with five boxes is active.
    EXPECT_EQ(gdx::RecommendedDeviceMapForRouteRecalc(ids), expected) << ::testing::PrintToString(c.boxes);
  }
}

TEST_F(GdxCardInstallations, RecommendationNeedsActiveProducts) {
  Insert({{0x00600001, 3}});
  // Cached but not inserted, and with more boxes than the active product.
  gdx::Card::Installations().CacheCardProduct(CardProduct(folder, 0x00610001, 9));
  EXPECT_DEATH((void)gdx::RecommendedDeviceMapForRouteRecalc({}), "");
  // One inactive id in the list ends the process; it is not skipped in favour of the active one.
  // An empty list is refused in the same way.
  EXPECT_DEATH((void)gdx::RecommendedDeviceMapForRouteRecalc({0x00600001, 0x00610001}), "");
  EXPECT_EQ(gdx::RecommendedDeviceMapForRouteRecalc({0x00600001}), 0x00600001u);
}

}  // namespace
