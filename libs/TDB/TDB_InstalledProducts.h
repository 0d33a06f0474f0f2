// The map products installed on this computer: the scan of the bundle folders ("*.tmap")
// in the program's resources and in the "Maps" folder of every application-support
// location, and the list of those places.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TDB_ProductInfo.h"

namespace tdb {

class InstalledProductsImpl_t {
 public:
  // Scans the program's resources and the application-support "Maps" folders.
  InstalledProductsImpl_t();
  // Scans the given folders, in order.
  explicit InstalledProductsImpl_t(const std::vector<std::wstring>& folders);

  const Families_t& Families() const { return mFamilies; }
  const ProductInfos_t& Products() const { return mProducts; }

 private:
  Families_t mFamilies;
  ProductInfos_t mProducts;
};

class InstalledProducts_t {
 public:
  InstalledProducts_t() : mImpl(std::make_unique<InstalledProductsImpl_t>()) {}
  explicit InstalledProducts_t(const std::vector<std::wstring>& folders)
      : mImpl(std::make_unique<InstalledProductsImpl_t>(folders)) {}

  const Families_t& FamilyInfo() const { return mImpl->Families(); }
  const ProductInfos_t& ProductInfo() const { return mImpl->Products(); }

 private:
  std::unique_ptr<InstalledProductsImpl_t> mImpl;
};

// The scan, run on the first call; a bundle that is bad or carries an id out of range is
// skipped, any other error propagates and the next call scans again.
const InstalledProducts_t& InstalledProducts();

// Kinds of bundle locations.
enum LocationType_t {
  eUsersAppSupport = 0,
  eLocalAppSupport = 1,
  eAppResources = 2,
  eOtherAppSupport = 3,
};

class BundleLocations_t {
 public:
  using Location_t = std::pair<LocationType_t, std::wstring>;

  BundleLocations_t();
  explicit BundleLocations_t(const std::vector<Location_t>& locations) : mLocations(locations) {}

  const std::vector<Location_t>& Locations() const { return mLocations; }
  // The base-map folder of the first bundle product inside the program's own resources;
  // ProductDir_t::ProductNotFound_t with id 0 when there is none.
  std::wstring DefaultApplicationProduct() const;

 private:
  std::vector<Location_t> mLocations;
};

const BundleLocations_t& BundleLocations();

// The folders the scan searches, in order: the program's resources, then every
// application-support "Maps" folder.
std::vector<std::wstring> BundleFolders();

}  // namespace tdb
