// The process-wide record of map products that live on memory cards: every card product
// this process knows (the cache) and those whose card is present now (the active
// products). An active card product is entered into the directory of installed map
// products so that the map engine opens it like any other product. All operations are
// keyed by the card product id.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "MPL_SpatialIndex.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_Types.h"

namespace gdx::Card {

// One card product: its id, where its card image lives and its description.
class Product_t {
 public:
  // Id 0, file-system type 0, empty paths and no description.
  Product_t();
  Product_t(uint32_t cardProductId, tdb::FileSystemType_t fileSystemType, const std::wstring& mapDataPath);
  Product_t(const Product_t&) = delete;
  Product_t& operator=(const Product_t&) = delete;
  ~Product_t();

  // Takes over a new description: the family, the product, the base-map image path and one
  // bounding box per map id. The description may then be used.
  void UpdateProductInfo(const tdb::Family_t& family, std::unique_ptr<tdb::Product_t> product,
                         const std::wstring& baseMapImagePath, std::unique_ptr<mpl::SpatialBoxIndex_t> boundingBoxes);

  uint32_t CardProductId() const { return mCardProductId; }
  tdb::FileSystemType_t CardMediaType() const { return mFileSystemType; }
  const std::wstring& MapDataPath() const { return mMapDataPath; }
  const std::wstring& BaseMapImagePath() const { return mBaseMapImagePath; }
  // The description; using it before it was given, or while it is being rebuilt, is a
  // broken precondition.
  const tdb::Family_t& Family() const;
  const tdb::Product_t& Product() const;
  const mpl::SpatialBoxIndex_t& BoundingBoxes() const;

 private:
  void VerifyProductInfoLoaded() const;

  uint32_t mCardProductId = 0;
  tdb::FileSystemType_t mFileSystemType = tdb::FileSystemType_t(0);
  std::wstring mBaseMapImagePath;
  std::wstring mMapDataPath;
  tdb::Family_t mFamily;
  std::unique_ptr<tdb::Product_t> mProduct;
  std::unique_ptr<mpl::SpatialBoxIndex_t> mBoundingBoxes;
  // Whether the description must be rebuilt before it is used.
  bool mRebuildProductInfo = true;
};

class Installations_t {
 public:
  Installations_t() = default;
  Installations_t(const Installations_t&) = delete;
  Installations_t& operator=(const Installations_t&) = delete;
  ~Installations_t();

  // Keeps the product under its id; when the id is cached already the cached product stays
  // and the offered one is destroyed.
  void CacheCardProduct(std::unique_ptr<Product_t> product);
  // The cached product; an id that is not cached is a broken precondition.
  Product_t& GetCardProduct(uint32_t id) const;
  bool CardProductIsInCache(uint32_t id) const;
  bool CardProductIsActive(uint32_t id) const;
  // The card of a cached product is present: the product becomes active and is entered
  // into the directory of installed map products. An id already active changes nothing; an
  // id that is not cached throws tdb::ProductDir_t::ProductNotFound_t.
  void CardProductInserted(uint32_t id);
  // The card is gone: an active product leaves the directory of installed map products and
  // the active products, and stays cached. Other ids are ignored.
  void CardProductRemoved(uint32_t id);
  // The bounding boxes of an active product; other ids throw ProductNotFound_t.
  const mpl::SpatialBoxIndex_t& BoundingBoxes(uint32_t id) const;

 private:
  const Product_t& ActiveProduct(uint32_t id) const;

  std::map<uint32_t, Product_t*> mActiveProducts;
  std::map<uint32_t, std::unique_ptr<Product_t>> mCachedProducts;
};

// The record of this process, made on first use.
Installations_t& Installations();

}  // namespace gdx::Card
