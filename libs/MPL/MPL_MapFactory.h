// The per-thread map factory: through it one thread opens the maps of one installed map
// product and keeps, for that product, the base map, the sort work area, the product's
// map boxes in a spatial index and the bounding polygons of its maps. Callers hold
// mpl::MapFactory_t handles, which count references on the factory; the threads cache gives
// every thread one shared factory and deletes a factory when its last handle goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GEO_Box.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "MDB_Frame.h"
#include "MPL_Map.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_SidFiles.h"
#include "MPL_SpatialIndex.h"
#include "THR_ThreadLocalCache.h"
#include "WIN_Encoding.h"

namespace geo {
class Position_t;
}

namespace mpl {

class MapFactoryImpl_t {
 public:
  MapFactoryImpl_t();
  // Closes first; an error of the closing ends the process.
  ~MapFactoryImpl_t();
  MapFactoryImpl_t(MapFactoryImpl_t const&) = delete;
  MapFactoryImpl_t& operator=(MapFactoryImpl_t const&) = delete;

  void AddRef() { ++mRefCount; }
  // The last reference has the threads cache delete the factory: not to be used after it.
  void RemoveRef();

  unsigned int ProductId() const { return mProductId; }
  // Nothing for the current product. Otherwise everything of the old product is closed and,
  // for a product other than 0, its sort work area and side files are opened; when that
  // fails the factory is closed again (no product) and the error goes on.
  void ChangeProduct(unsigned int productId);
  void ProductRemoved(unsigned int const& productId);
  // Returns the factory to the state without a product; the side files and the text
  // encoding stay until the next product replaces them.
  void Close();

  // Nothing when the base map is open or the product has no base map; otherwise the best
  // base map for the position and resolution, and the product's map boxes. When the boxes
  // fail to load, the base map is closed again and the error passes on.
  void OpenBaseMap(geo::Position_t const& position, unsigned char resolution, std::wstring const& mediaName);
  // Reopens the base map on the best one for the position when that is another map, and
  // loads the map boxes again (a broken precondition with the base map closed).
  void VerifyBaseMap(geo::Position_t const& position, unsigned char resolution);
  Map_t const& BaseMap() const { return mBaseMap; }
  bool HasBaseMap() const { return mBaseMap.IsOpen(); }

  // The map of the region: the first of its image, or the first whose id is mapId;
  // mpl::MapException_t "Failed to find map in " with the image's map names otherwise.
  Map_t OpenMap(unsigned int regionId, glo::Optional_t<unsigned int> const& mapId, std::wstring const& mediaName) const;
  // The best map of the product's image for the position and resolution.
  Map_t OpenMapAt(std::wstring const& imageName, geo::Position_t const& position, std::wstring const& mediaName,
                  unsigned char resolution) const;
  // The detailed map whose extents hold the position, of the maps whose boxes meet it (the
  // lower region id first); needs the base map.
  Map_t OpenMapAt(geo::Position_t const& position, std::wstring const& mediaName, unsigned char resolution) const;
  // Through the maps data factory; the factory's own state takes no part.
  Map_t OpenTimeZoneMap(std::wstring const& path) const;

  MDB_srt_wa_tag_type const& SortWorkArea() const { return mSortWorkArea; }
  win::StringEncoding_t Encoding() const { return mEncoding; }

  void InitBoundingBoxes(geo::Box_t const& box);
  void ClearBoundingBoxes();
  SpatialBoxIndex_t const& BoundingBoxes() const { return mLoadedBoxes; }
  geo::Box_t const& BoundingBoxesSearchBox() const { return mSearchBox; }
  // The product's maps whose boxes meet the box widened by the base map's margin; empty
  // with the base map closed or for an empty box.
  void FindBoundingBoxes(geo::Box_t const& box, SpatialBoxIndex_t& index) const;
  // As above, less the maps whose boxes lie wholly inside the excluded box.
  void FindBoundingBoxes(geo::Box_t const& box, geo::Box_t const& excluded, SpatialBoxIndex_t& index) const;
  // Loaded from the maps data factory for the product and the base map while empty.
  BoundingPolys_t const& BoundingPolys() const;
  // The current family's side files, which the engine's side-file host functions use.
  SidFileManager_t& SideFiles() { return mSideFiles; }

 private:
  void OpenSortWorkArea();
  void InitializeSideFiles();
  void LoadProductBoxes(tdb::Product_t const& product);
  Map_t OpenMapOf(MapsDatabase_t const& database, std::wstring const& name) const;

  int mRefCount = 0;
  unsigned int mProductId = 0;
  MDB_srt_wa_tag_type mSortWorkArea;
  // The product's sort file, read whole; the sort work area takes its tables from it. Maps
  // opened with the sort work area share it: it lives as long as the last of them.
  std::shared_ptr<std::vector<uint8_t>> mSortFile;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mUserHandle;
  win::StringEncoding_t mEncoding;
  Map_t mBaseMap;
  geo::Box_t mSearchBox;
  SpatialBoxIndex_t mLoadedBoxes;
  SpatialBoxIndex_t mProductBoxes;
  mutable BoundingPolys_t mPolys;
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
  Map_t OpenMap(unsigned int regionId, glo::Optional_t<unsigned int> const& mapId, std::wstring const& name) const {
    return mImpl->OpenMap(regionId, mapId, name);
  }
  Map_t OpenMapAt(std::wstring const& name, geo::Position_t const& position, std::wstring const& name2,
                  unsigned char resolution) const {
    return mImpl->OpenMapAt(name, position, name2, resolution);
  }
  Map_t OpenMapAt(geo::Position_t const& position, std::wstring const& name, unsigned char resolution) const {
    return mImpl->OpenMapAt(position, name, resolution);
  }
  void OpenBaseMap(geo::Position_t const& position, unsigned char resolution, std::wstring const& name) {
    mImpl->OpenBaseMap(position, resolution, name);
  }
  void VerifyBaseMap(geo::Position_t const& position, unsigned char resolution) {
    mImpl->VerifyBaseMap(position, resolution);
  }
  Map_t const& BaseMap() const { return mImpl->BaseMap(); }
  bool HasBaseMap() const { return mImpl->HasBaseMap(); }
  // The map "TIMEZONE" of the image at the path (MPL_TimeZoneMapStrategy.h).
  Map_t OpenTimeZoneMap(std::wstring const& path) const { return mImpl->OpenTimeZoneMap(path); }
  MDB_srt_wa_tag_type const& SortWorkArea() const { return mImpl->SortWorkArea(); }
  win::StringEncoding_t Encoding() const { return mImpl->Encoding(); }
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
  BoundingPolys_t const& BoundingPolys() const { return mImpl->BoundingPolys(); }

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
geo::Box_t ExpandByBasemapResolution(geo::Box_t const& box, Map_t const& baseMap);

// A region id as an image name: eight decimal digits with leading zeros.
std::wstring ImageFileBaseName(unsigned int regionId);

}  // namespace mpl
