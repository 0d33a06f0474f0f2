/*
 * Tracks card products in two maps keyed by product id: the cache owns the products, and the
 * active map holds plain pointers into it. A product starts without a description and must be
 * cached and given one through UpdateProductInfo before CardProductInserted can enter it into the
 * directory of installed products. Removal reverses only the insertion, so the same card can be
 * inserted again without being described anew.
 */
#include "GDX_CardInstallations.h"

#include <utility>

#include "BASE_Exception.h"
#include "TDB_ProductDir.h"

namespace gdx::Card {

Product_t::Product_t() = default;

Product_t::Product_t(uint32_t cardProductId, tdb::FileSystemType_t fileSystemType, const std::wstring& mapDataPath)
    : mCardProductId(cardProductId), mFileSystemType(fileSystemType), mMapDataPath(mapDataPath) {}

Product_t::~Product_t() = default;

// Replaces the earlier product and bounding boxes, which are destroyed here; references obtained
// from Product() or BoundingBoxes() before the call are no longer valid.
void Product_t::UpdateProductInfo(const tdb::Family_t& family, std::unique_ptr<tdb::Product_t> product,
                                  const std::wstring& baseMapImagePath,
                                  std::unique_ptr<mpl::SpatialBoxIndex_t> boundingBoxes) {
  mFamily = family;
  mProduct = std::move(product);
  mBaseMapImagePath = baseMapImagePath;
  mBoundingBoxes = std::move(boundingBoxes);
  mRebuildProductInfo = false;
}

void Product_t::VerifyProductInfoLoaded() const {
  BASE_ASSERT(!mRebuildProductInfo);
  // The flag alone is not enough, since an update that passes a null product clears it too.
  BASE_ASSERT(mProduct != nullptr);
}

const tdb::Family_t& Product_t::Family() const {
  VerifyProductInfoLoaded();
  return mFamily;
}

const tdb::Product_t& Product_t::Product() const {
  VerifyProductInfoLoaded();
  return *mProduct;
}

const mpl::SpatialBoxIndex_t& Product_t::BoundingBoxes() const {
  VerifyProductInfoLoaded();
  // The boxes have their own check because an update may supply a product without them.
  BASE_ASSERT(mBoundingBoxes != nullptr);
  return *mBoundingBoxes;
}

Installations_t::~Installations_t() {
  // The active entries point into the cache, so they go first and never refer to destroyed
  // products.
  mActiveProducts.clear();
  mCachedProducts.clear();
}

void Installations_t::CacheCardProduct(std::unique_ptr<Product_t> product) {
  BASE_ASSERT(product != nullptr);
  const uint32_t id = product->CardProductId();
  mCachedProducts.emplace(id, std::move(product));
}

Product_t& Installations_t::GetCardProduct(uint32_t id) const {
  const auto found = mCachedProducts.find(id);
  BASE_ASSERT(found != mCachedProducts.end());
  return *found->second;
}

bool Installations_t::CardProductIsInCache(uint32_t id) const { return mCachedProducts.count(id) != 0; }

bool Installations_t::CardProductIsActive(uint32_t id) const { return mActiveProducts.count(id) != 0; }

void Installations_t::CardProductInserted(uint32_t id) {
  const auto found = mCachedProducts.find(id);
  if (found == mCachedProducts.end()) BASE_THROW(tdb::ProductDir_t::ProductNotFound_t, id);
  // A repeated insertion stops here, so the directory is not given the same product twice.
  if (CardProductIsActive(id)) return;
  Product_t& product = *found->second;
  mActiveProducts.emplace(id, &product);
  tdb::ProductDir().AddProduct(product.Family(), product.Product());
}

void Installations_t::CardProductRemoved(uint32_t id) {
  if (!CardProductIsActive(id)) return;
  mActiveProducts.erase(id);
  tdb::ProductDir_t& directory = tdb::ProductDir();
  // The directory is asked first because the product may already have left it by another way;
  // RemoveProduct is called only for an id it lists.
  if (directory.Products().count(id) != 0) directory.RemoveProduct(id);
}

const Product_t& Installations_t::ActiveProduct(uint32_t id) const {
  const auto found = mActiveProducts.find(id);
  // A product that is cached but whose card is absent counts as not found here, unlike in
  // GetCardProduct.
  if (found == mActiveProducts.end()) BASE_THROW(tdb::ProductDir_t::ProductNotFound_t, id);
  return *found->second;
}

const mpl::SpatialBoxIndex_t& Installations_t::BoundingBoxes(uint32_t id) const {
  return ActiveProduct(id).BoundingBoxes();
}

Installations_t& Installations() {
  static Installations_t installations;
  return installations;
}

}  // namespace gdx::Card
