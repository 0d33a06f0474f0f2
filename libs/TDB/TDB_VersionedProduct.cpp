/*
 * Groups product ids by version; lookups go back to the directory.
 */
#include "TDB_VersionedProduct.h"

#include "BASE_Exception.h"
#include "TDB_ProductDir.h"

namespace tdb {

void VersionedProduct_t::AddProduct(const Product_t& product) {
  mVersions.emplace(product.Version(), product.ProductId());
}

const Product_t& VersionedProduct_t::LatestVersionProduct() const {
  BASE_ASSERT(!mVersions.empty());
  // The map is ordered greatest first, so begin is the newest.
  return ProductDir().FindProduct(mVersions.begin()->second);
}

}  // namespace tdb
