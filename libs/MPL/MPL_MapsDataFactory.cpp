/*
 * Routes requests for map databases, product coverage and time-zone maps to registered strategies,
 * and adds context to some of the errors that come back. A database request picks its strategy by
 * install type, while a coverage request first resolves the product id where one is given and then
 * asks which strategy supports that product. Strategies must be registered before the first
 * request that needs them, and their order matters because the first match wins. The error type a
 * caller sees differs between the opening methods, so changing a handler changes what callers have
 * to catch.
 */
#include "MPL_MapsDataFactory.h"

#include <utility>

#include "BASE_Exception.h"
#include "DSK_Exception.h"
#include "DSK_Media.h"
#include "FIL_Exception.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"

namespace mpl {

namespace mpl_maps_data_factory {

// Ends with a line break so that further lines can be appended: product 12 gives "Product id: 12"
// and a new line.
std::wstring ProductLine(tdb::Product_t const& product) {
  return L"Product id: " + std::to_wstring(product.ProductId()) + L"\n";
}

// The family lines of the directory-database messages; reading the directory name of a
// family that has none is a broken precondition.
std::wstring FamilyLines(tdb::Family_t const& family) {
  return L"Family: " + std::to_wstring(family.Id()) + L"\nMdr file name: " + family.SearchIndexFolder().Value() +
         L"\n";
}

}  // namespace mpl_maps_data_factory

OpenMapsDbStrategyIntf_t::~OpenMapsDbStrategyIntf_t() = default;
LoadProductInfoStrategyIntf_t::~LoadProductInfoStrategyIntf_t() = default;
OpenTimeZoneMapStrategyIntf_t::~OpenTimeZoneMapStrategyIntf_t() = default;

MapsDataFactory_t::MapsDataFactory_t() = default;
MapsDataFactory_t::~MapsDataFactory_t() = default;

MapsDataFactory_t& MapsDataFactory() {
  // A function-local static is constructed on the first call, and the language makes that
  // construction safe when several threads arrive together. The strategy lists themselves have no
  // lock here.
  static MapsDataFactory_t sMapDbFactory;
  return sMapDbFactory;
}

void MapsDataFactory_t::AddOpenMapsDbStrategy(glo::AutoPtr<OpenMapsDbStrategyIntf_t>& strategy) {
  // Appending puts a new strategy behind the earlier ones, so it is reached only for install types
  // that those refuse.
  mMapsDbStrategies.push_back(strategy);
}

void MapsDataFactory_t::AddLoadProductInfoStrategy(glo::AutoPtr<LoadProductInfoStrategyIntf_t>& strategy) {
  mProductInfoStrategies.push_back(strategy);
}

void MapsDataFactory_t::AddOpenTimeZoneMapStrategy(glo::AutoPtr<OpenTimeZoneMapStrategyIntf_t>& strategy) {
  mTimeZoneMapStrategies.push_back(strategy);
}

Map_t MapsDataFactory_t::OpenTimeZoneMap(std::wstring const& imagePath) const {
  BASE_ASSERT(!mTimeZoneMapStrategies.empty());
  return (*mTimeZoneMapStrategies.begin())->OpenTimeZoneMap(imagePath);
}

// Returns a reference to an object the factory's list keeps, so the caller must not delete it.
OpenMapsDbStrategyIntf_t const& MapsDataFactory_t::MapsDbStrategy(tdb::InstallType_t type) const {
  for (OpenMapsDbStrategyIntf_t const* strategy : mMapsDbStrategies) {
    if (strategy->SupportsInstallType(type)) return *strategy;
  }
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

MapsDatabase_t MapsDataFactory_t::OpenMapsDatabase(unsigned int productId, std::wstring const& imageName,
                                                   std::wstring const& mediaName) {
  // The pointer carries the product out of the try block, which covers just the lookup; errors
  // from the opening below are left to the other overload.
  tdb::Product_t const* product = nullptr;
  try {
    product = &tdb::ProductDir().FindProduct(productId);
  } catch (tdb::ProductDir_t::ProductNotFound_t const& e) {
    BASE_THROW(MapException_t, e.Message() + L"Image: " + imageName + L"\n");
  }
  return OpenMapsDatabase(*product, imageName, mediaName);
}

MapsDatabase_t MapsDataFactory_t::OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                                   std::wstring const& mediaName) const {
  using namespace mpl_maps_data_factory;
  OpenMapsDbStrategyIntf_t const& strategy = MapsDbStrategy(product.InstallType());
  try {
    // Returning from inside the try block keeps the strategy's whole opening under the handlers. A
    // missing file is reported with the product's directory, because that is where the search
    // went; unavailable media is reported without it.
    return strategy.OpenMapsDatabase(product, imageName, mediaName);
  } catch (fil::FileNotFound_t const&) {
    BASE_THROW(MapException_t, L"File not found looking for image " + imageName + L"\n" + ProductLine(product) +
                                   L"Path: " + product.Directory() + L"\n");
  } catch (fil::MediaUnavailable_t const&) {
    BASE_THROW(MapException_t, L"File error when opening " + imageName + L"\n" + ProductLine(product));
  }
}

MapsDatabase_t MapsDataFactory_t::OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                                   std::wstring const& mediaName,
                                                   glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter,
                                                   thr::CancelRequested_t const& cancel) const {
  using namespace mpl_maps_data_factory;
  OpenMapsDbStrategyIntf_t const& strategy = MapsDbStrategy(product.InstallType());
  // Unlike the overload without a prompter, this one has no handler for fil::MediaUnavailable_t,
  // so callers must expect that type as well as MapException_t.
  try {
    return strategy.OpenMapsDatabase(product, imageName, mediaName, prompter, cancel);
  } catch (fil::FileNotFound_t const&) {
    BASE_THROW(MapException_t, L"File not found looking for image " + imageName + L"\n" + ProductLine(product) +
                                   L"Path: " + product.Directory() + L"\n");
  }
}

MapsDatabase_t MapsDataFactory_t::OpenMapsDatabase(std::wstring const& path) const {
  // Built before the try block because both handlers append the same text.
  std::wstring const text = L"Error opening map bundle from directory: " + path + L".\n";
  OpenMapsDbStrategyIntf_t const& strategy = MapsDbStrategy(tdb::eBundle);
  try {
    return strategy.OpenMapsDatabase(path);
  } catch (fil::FileNotFound_t const&) {
    // A missing file is turned into fil::MediaUnavailable_t, so the caller handles one type for
    // both failures. An exception thrown inside a handler is not caught by the handlers beside it,
    // so the text is not appended twice.
    fil::MediaUnavailable_t error(__FILE__, static_cast<uint16_t>(__LINE__), path);
    error.AppendToWhat(text);
    throw error;
  } catch (fil::MediaUnavailable_t& e) {
    // The exception is caught by non-const reference and rethrown with a bare throw, which keeps
    // its dynamic type and the text just added.
    e.AppendToWhat(text);
    throw;
  }
}

MapsDatabase_t MapsDataFactory_t::OpenMdrDatabase(tdb::Family_t const& family,
                                                  thr::CancelRequested_t const& cancel) const {
  using namespace mpl_maps_data_factory;
  OpenMapsDbStrategyIntf_t const& strategy = MapsDbStrategy(family.InstallType());
  // Three failures leave in two types: a bad stream becomes MapException_t, while a missing file
  // and unavailable media both leave as fil::MediaUnavailable_t. The family text is built inside
  // the handlers, so a successful opening never reads the directory name for a message.
  try {
    return strategy.OpenMdrDatabase(family, cancel);
  } catch (dsk::BadStream_t const&) {
    BASE_THROW(MapException_t, L"DSK Error finding MDR image file.\n" + FamilyLines(family));
  } catch (fil::FileNotFound_t const&) {
    fil::MediaUnavailable_t error(__FILE__, static_cast<uint16_t>(__LINE__), std::wstring());
    error.AppendToWhat(L"Error finding MDR image file.\n" + FamilyLines(family));
    throw error;
  } catch (fil::MediaUnavailable_t& e) {
    e.AppendToWhat(L"Error opening map directory image.\n" + FamilyLines(family));
    throw;
  }
}

MapsDatabase_t MapsDataFactory_t::OpenBaseMapDatabase(tdb::Product_t const& product,
                                                      std::wstring const& mediaName) const {
  using namespace mpl_maps_data_factory;
  OpenMapsDbStrategyIntf_t const& strategy = MapsDbStrategy(product.InstallType());
  // Here a bad stream and unavailable media both become MapException_t, in contrast to the
  // directory database above, which keeps the media error's own type.
  try {
    return strategy.OpenBaseMapDatabase(product, mediaName);
  } catch (dsk::BadStream_t const&) {
    BASE_THROW(MapException_t,
               L"DSK File error when opening  " + product.BaseMapDirectory() + L"\n" + ProductLine(product));
  } catch (fil::MediaUnavailable_t const&) {
    BASE_THROW(MapException_t, L"File error when opening " + product.BaseMapDirectory() + L"\n" + ProductLine(product));
  }
}

// Works like MapsDbStrategy but shows the strategy the whole product, so the choice can depend on
// more than the install type.
LoadProductInfoStrategyIntf_t const& MapsDataFactory_t::ProductInfoStrategy(tdb::Product_t const& product) const {
  for (LoadProductInfoStrategyIntf_t const* strategy : mProductInfoStrategies) {
    if (strategy->SupportsProduct(product)) return *strategy;
  }
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

// Translates the failed lookup alone; whatever a strategy throws later reaches the caller of the
// Load methods unchanged.
tdb::Product_t const& MapsDataFactory_t::ProductOf(unsigned int productId) {
  try {
    return tdb::ProductDir().FindProduct(productId);
  } catch (tdb::ProductDir_t::ProductNotFound_t const& e) {
    BASE_THROW(MapException_t, e.Message() + L"Product Id: " + std::to_wstring(productId) + L"\n");
  }
}

void MapsDataFactory_t::LoadProductBoundingPolys(unsigned int productId, Map_t const& map,
                                                 BoundingPolys_t& polys) const {
  // The id is resolved first, so an unknown product fails before a strategy is chosen and leaves
  // the polygons untouched.
  tdb::Product_t const& product = ProductOf(productId);
  ProductInfoStrategy(product).LoadProductBoundingPolys(product, map, polys);
}

void MapsDataFactory_t::LoadMapBoundingPoly(unsigned int productId, Map_t const& map, geo::Box_t const& box,
                                            unsigned int regionId, mdb_ual_type_tag& area) const {
  tdb::Product_t const& product = ProductOf(productId);
  ProductInfoStrategy(product).LoadMapBoundingPoly(product, map, box, regionId, area);
}

void MapsDataFactory_t::LoadProductClipRegion(unsigned int productId, unsigned char resolution, Map_t const& map,
                                              unsigned int regionId, SpatialAreaIndex_t& index) const {
  tdb::Product_t const& product = ProductOf(productId);
  ProductInfoStrategy(product).LoadProductClipRegions(product, resolution, map, regionId, index);
}

// Takes the product itself, so there is no lookup and no translated not-found error on this path.
void MapsDataFactory_t::LoadProductBoundingBoxes(tdb::Product_t const& product, SpatialBoxIndex_t& index) const {
  ProductInfoStrategy(product).LoadProductBoundingBoxes(product, index);
}

geo::Box_t MapsDataFactory_t::ProductExtents(unsigned int productId) const {
  tdb::Product_t const& product = ProductOf(productId);
  return ProductInfoStrategy(product).ProductExtents(product);
}

}  // namespace mpl
