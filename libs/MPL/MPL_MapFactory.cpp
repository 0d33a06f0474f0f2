#include "MPL_MapFactory.h"

#include <algorithm>
#include <cwchar>
#include <exception>

#include "GEO_Position.h"
#include "GLO_Singleton.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_TimeZoneMapStrategy.h"

namespace mpl {

MapFactoryImpl_t::MapFactoryImpl_t() = default;

MapFactoryImpl_t::~MapFactoryImpl_t() {
  try {
    Close();
  } catch (...) {
    std::terminate();
  }
}

void MapFactoryImpl_t::RemoveRef() {
  if (mRefCount > 0) --mRefCount;
  if (mRefCount == 0) ThreadsCache().Delete(*this);
}

void MapFactoryImpl_t::ChangeProduct(unsigned int productId) {
  if (productId == mProductId) return;
  Close();
  mProductId = productId;
}

void MapFactoryImpl_t::ProductRemoved(unsigned int const& productId) {
  if (productId == mProductId) Close();
}

void MapFactoryImpl_t::Close() {
  mBaseMap.Close();
  mProductId = 0;
  mProductBoxes.clear();
  mLoadedBoxes.clear();
  mSearchBox = geo::Box_t();
}

std::unique_ptr<TimeZoneMap_t> MapFactoryImpl_t::OpenTimeZoneMap(std::wstring const& path) const {
  return MapsDataFactory().OpenTimeZoneMap(path);
}

Map_t MapFactoryImpl_t::OpenMapAt(std::wstring const& imageName, geo::Position_t const& position,
                                  std::wstring const& mediaName, unsigned char resolution) const {
  MapsDatabase_t const database = MapsDataFactory().OpenMapsDatabase(mProductId, imageName, mediaName);
  return Map_t(mProductId, database, database.FindBestMap(mProductId, position, resolution), std::wstring());
}

void MapFactoryImpl_t::InitBoundingBoxes(geo::Box_t const& box) {
  mSearchBox = box;
  FindBoundingBoxes(box, mLoadedBoxes);
}

void MapFactoryImpl_t::ClearBoundingBoxes() {
  mLoadedBoxes.clear();
  mSearchBox = geo::Box_t();
}

void MapFactoryImpl_t::FindBoundingBoxes(geo::Box_t const& box, SpatialBoxIndex_t& index) const {
  index.clear();
  if (!HasBaseMap() || box.IsEmpty()) return;
  for (auto const& entry : *mProductBoxes.find(box)) index.insert(*entry);
}

void MapFactoryImpl_t::FindBoundingBoxes(geo::Box_t const& box, geo::Box_t const& excluded,
                                         SpatialBoxIndex_t& index) const {
  FindBoundingBoxes(box, index);
  SpatialBoxIndex_t inner;
  FindBoundingBoxes(excluded, inner);
  for (auto const& [regionId, mapBox] : inner) {
    if (excluded.Contains(static_cast<geo::Box_t>(mapBox))) index.erase(regionId);
  }
}

MapFactory_t::MapFactory_t(MapFactoryImpl_t& impl) : mImpl(&impl) { mImpl->AddRef(); }
MapFactory_t::MapFactory_t(MapFactory_t const& other) : mImpl(other.mImpl) { mImpl->AddRef(); }

MapFactory_t::~MapFactory_t() {
  try {
    mImpl->RemoveRef();
  } catch (...) {
  }
}

std::unique_ptr<TimeZoneMap_t> MapFactory_t::OpenTimeZoneMap(std::wstring const& path) const {
  return mImpl->OpenTimeZoneMap(path);
}

MapFactoryImpl_t& MapFactoryImpl(MapFactory_t const& handle) { return *handle.mImpl; }

MapFactory_t ThreadsCache_t::Shared() { return MapFactory_t(mFactories.GetInstance()); }

MapFactory_t ThreadsCache_t::Unique() { return MapFactory_t(*new MapFactoryImpl_t); }

void ThreadsCache_t::Delete(MapFactoryImpl_t const& factory) {
  if (!mFactories.DeleteInstance(factory)) delete &factory;
}

ThreadsCache_t& ThreadsCache() { return glo::Singleton<ThreadsCache_t>(); }

MapFactory_t MapFactory() { return ThreadsCache().Shared(); }
MapFactory_t UniqueMapFactory() { return ThreadsCache().Unique(); }

unsigned long TileFileHandleEstimate(MapFactory_t& factory, geo::Box_t const& box) {
  SpatialBoxIndex_t index;
  factory.FindBoundingBoxes(box, index);
  return 8 * index.size();
}

geo::Box_t ExpandByResolution(geo::Box_t const& box, unsigned int maxResolution) {
  int64_t const d = int64_t{1} << ((32 - maxResolution) % 32);
  int32_t const east = box.East(), west = box.West();
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  int32_t newEast = wrap(int64_t{east} + d), newWest = wrap(int64_t{west} - d);
  if (east != west && (newEast < newWest) != (east < west)) newEast = east, newWest = west;
  int64_t const north = std::min<int64_t>(int64_t{box.North()} + d, int64_t{1} << 30);
  int64_t const south = std::max<int64_t>(int64_t{box.South()} - d, -(int64_t{1} << 30));
  return geo::Box_t(geo::Position_t(static_cast<int32_t>(north), newEast),
                    geo::Position_t(static_cast<int32_t>(south), newWest));
}

std::wstring ImageFileBaseName(unsigned int regionId) {
  // A name holds eight characters: a larger id keeps its first eight digits.
  wchar_t name[16] = {};
  std::swprintf(name, 16, L"%08u", regionId);
  return std::wstring(name).substr(0, 8);
}

}  // namespace mpl
