// The per-thread map factory: through it one thread opens the maps of one installed map
// product and keeps, for that product, the base map, the sort work area and the product's
// map boxes in a spatial index. Callers hold mpl::MapFactory_t handles, which count
// references on the factory; the threads cache gives every thread one shared factory and
// deletes a factory when its last handle goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GEO_Box.h"
#include "MPL_Map.h"
#include "MPL_SidFiles.h"
#include "MPL_SpatialIndex.h"
#include "THR_ThreadLocalCache.h"

namespace mpl {

class TimeZoneMap_t;

class MapFactoryImpl_t {
 public:
  MapFactoryImpl_t();
  ~MapFactoryImpl_t();
  MapFactoryImpl_t(MapFactoryImpl_t const&) = delete;
  MapFactoryImpl_t& operator=(MapFactoryImpl_t const&) = delete;

  void AddRef() { ++mRefCount; }
  // The last reference has the threads cache delete the factory: not to be used after it.
  void RemoveRef();

  unsigned int ProductId() const { return mProductId; }
  // Nothing for the current product; otherwise everything of the old product is closed.
  void ChangeProduct(unsigned int productId);
  void ProductRemoved(unsigned int const& productId);
  // Returns the factory to the state without a product.
  void Close();
  // Whether the base map is open.
  bool HasBaseMap() const { return false; }
  // The product's base map (closed until it is opened).
  Map_t const& BaseMap() const { return mBaseMap; }
  // The best map of the product's image for the position and resolution.
  Map_t OpenMapAt(std::wstring const& imageName, geo::Position_t const& position, std::wstring const& mediaName,
                  unsigned char resolution) const;
  // Through the maps data factory; the factory's own state takes no part.
  std::unique_ptr<TimeZoneMap_t> OpenTimeZoneMap(std::wstring const& path) const;

  void InitBoundingBoxes(geo::Box_t const& box);
  void ClearBoundingBoxes();
  SpatialBoxIndex_t const& BoundingBoxes() const { return mLoadedBoxes; }
  geo::Box_t const& BoundingBoxesSearchBox() const { return mSearchBox; }
  // The product's maps whose boxes meet the box widened by the base map's margin; empty
  // with the base map closed or for an empty box.
  void FindBoundingBoxes(geo::Box_t const& box, SpatialBoxIndex_t& index) const;
  // As above, less the maps whose boxes lie wholly inside the excluded box.
  void FindBoundingBoxes(geo::Box_t const& box, geo::Box_t const& excluded, SpatialBoxIndex_t& index) const;
  // The current family's side files, which the engine's side-file host functions use.
  SidFileManager_t& SideFiles() { return mSideFiles; }

 private:
  int mRefCount = 0;
  unsigned int mProductId = 0;
  Map_t mBaseMap;
  geo::Box_t mSearchBox;
  SpatialBoxIndex_t mLoadedBoxes;
  SpatialBoxIndex_t mProductBoxes;
  SidFileManager_t mSideFiles;
};

// A handle on a factory; copies count once each. No assignment.
class MapFactory_t {
 public:
  explicit MapFactory_t(MapFactoryImpl_t& impl);
  MapFactory_t(MapFactory_t const& other);
  MapFactory_t& operator=(MapFactory_t const&) = delete;
  // Releases its reference; an error of the release is swallowed.
  ~MapFactory_t();
  // One more reference on the held factory.
  void Init() { mImpl->AddRef(); }

  unsigned int ProductId() const { return mImpl->ProductId(); }
  void ChangeProduct(unsigned int productId) { mImpl->ChangeProduct(productId); }
  void ProductRemoved(unsigned int const& productId) { mImpl->ProductRemoved(productId); }
  bool HasBaseMap() const { return mImpl->HasBaseMap(); }
  Map_t const& BaseMap() const { return mImpl->BaseMap(); }
  Map_t OpenMapAt(std::wstring const& imageName, geo::Position_t const& position, std::wstring const& mediaName,
                  unsigned char resolution) const {
    return mImpl->OpenMapAt(imageName, position, mediaName, resolution);
  }
  // The map "TIMEZONE" of the image at the path (MPL_TimeZoneMapStrategy.h).
  std::unique_ptr<TimeZoneMap_t> OpenTimeZoneMap(std::wstring const& path) const;
  void InitBoundingBoxes(geo::Box_t const& box) { mImpl->InitBoundingBoxes(box); }
  void ClearBoundingBoxes() { mImpl->ClearBoundingBoxes(); }
  SpatialBoxIndex_t const& BoundingBoxes() const { return mImpl->BoundingBoxes(); }
  geo::Box_t const& BoundingBoxesSearchBox() const { return mImpl->BoundingBoxesSearchBox(); }
  void FindBoundingBoxes(geo::Box_t const& box, SpatialBoxIndex_t& result) const {
    mImpl->FindBoundingBoxes(box, result);
  }
  void FindBoundingBoxes(geo::Box_t const& box, geo::Box_t const& inner, SpatialBoxIndex_t& result) const {
    mImpl->FindBoundingBoxes(box, inner, result);
  }

 private:
  friend MapFactoryImpl_t& MapFactoryImpl(MapFactory_t const& handle);
  MapFactoryImpl_t* mImpl;
};

// The calling thread's shared factory, and a factory no other caller shares.
MapFactory_t MapFactory();
MapFactory_t UniqueMapFactory();
MapFactoryImpl_t& MapFactoryImpl(MapFactory_t const& handle);

// The threads cache: one shared factory per thread, created on that thread's first request.
class ThreadsCache_t {
 public:
  MapFactory_t Shared();
  MapFactory_t Unique();
  // Destroys the factory, and unfiles it when it is a thread's shared one.
  void Delete(MapFactoryImpl_t const& factory);

 private:
  thr::ThreadLocalCache_t<MapFactoryImpl_t> mFactories;
};

ThreadsCache_t& ThreadsCache();

// The number of file handles that reading every map whose box meets the box may need: 8 per
// map.
unsigned long TileFileHandleEstimate(MapFactory_t& factory, geo::Box_t const& box);

// The box widened on every side by one unit of a base map's most detailed level (maximum
// resolution r: 2^(32 - r) semicircles), north and south kept to the poles, east and west
// kept as they were where the widening would wrap past 180 degrees.
geo::Box_t ExpandByResolution(geo::Box_t const& box, unsigned int maxResolution);

// A region id as an image name: eight decimal digits with leading zeros.
std::wstring ImageFileBaseName(unsigned int regionId);

}  // namespace mpl
