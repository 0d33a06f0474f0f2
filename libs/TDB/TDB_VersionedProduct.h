// Installed products that are versions of one product, under their common name; the
// newest version first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "TDB_Types.h"

namespace tdb {

class Product_t;

class VersionedProduct_t {
 public:
  using Versions_t = std::map<Version_t, uint32_t, std::greater<Version_t>>;

  explicit VersionedProduct_t(const std::wstring& name = std::wstring()) : mName(name) {}

  // Records the product's version; the first product of a version stays.
  void AddProduct(const Product_t& product);
  // The product of the greatest version, from the directory.
  const Product_t& LatestVersionProduct() const;

  const std::wstring& Name() const { return mName; }
  const Versions_t& Versions() const { return mVersions; }

 private:
  std::wstring mName;
  Versions_t mVersions;
};

}  // namespace tdb
