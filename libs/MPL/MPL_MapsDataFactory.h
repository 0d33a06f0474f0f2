// The maps data factory: the one process-wide object through which the map library opens
// the maps databases of installed products. It holds an ordered list of strategies and hands
// each request to the first that accepts the product's install type; which strategies exist
// is decided once at start-up (InitializeLib). Errors of a strategy are translated into the
// library's map errors with what was asked for.
#pragma once

#include <memory>
#include <string>

#include "GEO_Box.h"
#include "GLO_AutoPtr.h"
#include "GLO_PointerVector.h"
#include "MPL_MapsDatabase.h"
#include "MPL_SpatialIndex.h"
#include "TDB_Types.h"

namespace dsk {
class MediaPrompterIntf_t;
}
namespace tdb {
class Family_t;
class Product_t;
}  // namespace tdb
namespace thr {
class CancelRequested_t;
}

namespace mpl {

class Map_t;

class OpenMapsDbStrategyIntf_t {
 public:
  virtual ~OpenMapsDbStrategyIntf_t();
  virtual MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                          std::wstring const& mediaName) const = 0;
  virtual MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                          std::wstring const& mediaName, glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter,
                                          thr::CancelRequested_t const& cancel) const = 0;
  // The folder of a map bundle.
  virtual MapsDatabase_t OpenMapsDatabase(std::wstring const& path) const = 0;
  virtual MapsDatabase_t OpenMdrDatabase(tdb::Family_t const& family, thr::CancelRequested_t const& cancel) const = 0;
  virtual MapsDatabase_t OpenBaseMapDatabase(tdb::Product_t const& product, std::wstring const& mediaName) const = 0;
  virtual bool SupportsInstallType(tdb::InstallType_t type) const = 0;
};

// Loads the coverage of installed products: map boxes, bounding polygons, clip regions.
class LoadProductInfoStrategyIntf_t {
 public:
  virtual ~LoadProductInfoStrategyIntf_t();
  virtual void LoadProductBoundingPolys(tdb::Product_t const& product, Map_t const& map,
                                        BoundingPolys_t& polys) const = 0;
  virtual void LoadMapBoundingPoly(tdb::Product_t const& product, Map_t const& map, geo::Box_t const& box,
                                   unsigned int regionId, mdb_ual_type_tag& area) const = 0;
  virtual void LoadProductClipRegions(tdb::Product_t const& product, unsigned char resolution, Map_t const& map,
                                      unsigned int regionId, SpatialAreaIndex_t& index) const = 0;
  virtual void LoadProductBoundingBoxes(tdb::Product_t const& product, SpatialBoxIndex_t& index) const = 0;
  virtual geo::Box_t ProductExtents(tdb::Product_t const& product) const = 0;
  virtual bool SupportsProduct(tdb::Product_t const& product) const = 0;
};

class OpenTimeZoneMapStrategyIntf_t {
 public:
  virtual ~OpenTimeZoneMapStrategyIntf_t();
  // The map "TIMEZONE" of the image at the full path.
  virtual Map_t OpenTimeZoneMap(std::wstring const& imagePath) const = 0;
};

class MapsDataFactory_t {
 public:
  MapsDataFactory_t();
  ~MapsDataFactory_t();
  MapsDataFactory_t(MapsDataFactory_t const&) = delete;
  MapsDataFactory_t& operator=(MapsDataFactory_t const&) = delete;

  // Takes the strategy out of the pointer and appends it to the list.
  void AddOpenMapsDbStrategy(glo::AutoPtr<OpenMapsDbStrategyIntf_t>& strategy);
  void AddLoadProductInfoStrategy(glo::AutoPtr<LoadProductInfoStrategyIntf_t>& strategy);
  void AddOpenTimeZoneMapStrategy(glo::AutoPtr<OpenTimeZoneMapStrategyIntf_t>& strategy);

  // Each asks exactly one strategy: the first that accepts the install type (a failed
  // assertion when none does).
  MapsDatabase_t OpenMapsDatabase(unsigned int productId, std::wstring const& imageName, std::wstring const& mediaName);
  MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                  std::wstring const& mediaName) const;
  MapsDatabase_t OpenMapsDatabase(tdb::Product_t const& product, std::wstring const& imageName,
                                  std::wstring const& mediaName, glo::AutoPtr<dsk::MediaPrompterIntf_t> prompter,
                                  thr::CancelRequested_t const& cancel) const;
  // Asks the first strategy that accepts bundles.
  MapsDatabase_t OpenMapsDatabase(std::wstring const& path) const;
  MapsDatabase_t OpenMdrDatabase(tdb::Family_t const& family, thr::CancelRequested_t const& cancel) const;
  MapsDatabase_t OpenBaseMapDatabase(tdb::Product_t const& product, std::wstring const& mediaName) const;

  // Each asks the first product-information strategy that supports the product (a failed
  // assertion when none does); a product id the product directory does not hold gives
  // mpl::MapException_t.
  void LoadProductBoundingPolys(unsigned int productId, Map_t const& map, BoundingPolys_t& polys) const;
  void LoadMapBoundingPoly(unsigned int productId, Map_t const& map, geo::Box_t const& box, unsigned int regionId,
                           mdb_ual_type_tag& area) const;
  void LoadProductClipRegion(unsigned int productId, unsigned char resolution, Map_t const& map,
                             unsigned int regionId, SpatialAreaIndex_t& index) const;
  void LoadProductBoundingBoxes(tdb::Product_t const& product, SpatialBoxIndex_t& index) const;
  geo::Box_t ProductExtents(unsigned int productId) const;

  // Asks the first time-zone-map strategy, without an acceptance test (a failed assertion
  // when there is none).
  Map_t OpenTimeZoneMap(std::wstring const& imagePath) const;
  // Whether start-up registered a time-zone-map strategy (the gauge designer and library
  // tests run without start-up; the time-zone lookup then answers without a map).
  bool HasTimeZoneMapStrategy() const { return !mTimeZoneMapStrategies.empty(); }

 private:
  OpenMapsDbStrategyIntf_t const& MapsDbStrategy(tdb::InstallType_t type) const;
  LoadProductInfoStrategyIntf_t const& ProductInfoStrategy(tdb::Product_t const& product) const;
  // The product of the id, for the product-information requests.
  static tdb::Product_t const& ProductOf(unsigned int productId);

  glo::PointerVector_t<OpenMapsDbStrategyIntf_t> mMapsDbStrategies;
  glo::PointerVector_t<LoadProductInfoStrategyIntf_t> mProductInfoStrategies;
  glo::PointerVector_t<OpenTimeZoneMapStrategyIntf_t> mTimeZoneMapStrategies;
};

// The process-wide factory, created empty on first use.
MapsDataFactory_t& MapsDataFactory();

}  // namespace mpl
