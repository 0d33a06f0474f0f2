// The process-wide record of map products that live on memory cards: every card product
// this process knows (the cache, kept across runs in the card cache files) and those whose
// card is present now (the active products). An active card product is entered into the
// directory of installed map products so that the map engine opens it like any other
// product. All operations are keyed by the card product id.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"
#include "MPL_ItemComponent.h"
#include "MPL_SpatialIndex.h"
#include "TDB_Family.h"
#include "TDB_Product.h"
#include "TDB_Types.h"
#include "WIN_Lock.h"

namespace bin {
class istream;
}
namespace dsk {
class Disk_t;
class Media_t;
}  // namespace dsk
namespace mpl {
class MapsDatabaseIntf_t;
}
namespace thr {
class CancelRequested_t;
}

namespace gdx {
class DeviceXferIntf_t;
}

namespace gdx::Card {

// Map name -> the extensions of its sub-files on the card image (upper case, with the dot).
using MapFiles_t = std::map<std::wstring, std::set<std::wstring>>;
// Map id -> map name.
using MapNames_t = std::map<uint32_t, std::wstring>;
using Features_t = std::set<mpl::Items_t>;
// The coverage outline of a card.
using CardExtents_t = std::vector<mdb_ual_type_tag>;
// Map id -> layer -> the clip regions of that layer.
using ClipLayers_t = std::map<uint32_t, std::map<uint8_t, std::vector<mdb_ual_type_tag>>>;
using MapsDatabasePtr_t = glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>;

// One card product: its id, where its card image lives, its lazily loaded description, its
// cached derived data and its open disks (one per thread).
class Product_t {
 public:
  // Id 0, file-system type 0, empty paths, nothing cached yet.
  Product_t();
  Product_t(uint32_t cardProductId, tdb::FileSystemType_t fileSystemType, const std::wstring& mapDataPath);
  Product_t(const Product_t&) = delete;
  Product_t& operator=(const Product_t&) = delete;
  ~Product_t();

  // Prepares a cached product from the path of its product information file: the id from
  // the file name, the rebuild flags from the validity of the three cache files. The
  // description is loaded on first use.
  void Read(const std::wstring& path);
  // Takes over a new description and writes the product information file.
  void UpdateProductInfo(const tdb::Family_t& family, std::unique_ptr<tdb::Product_t> product,
                         const std::wstring& baseMapImagePath, std::unique_ptr<mpl::SpatialBoxIndex_t> boundingBoxes,
                         std::unique_ptr<MapFiles_t> mapFiles, std::unique_ptr<MapNames_t> mapNames,
                         const Features_t& pointFeatures, const Features_t& areaFeatures);
  // End of a rebuild of the extents or of the clip regions: the file is written.
  void CardExtentsUpdateComplete();
  void ClipRegionsUpdateComplete();

  uint32_t CardProductId() const { return mCardProductId; }
  tdb::FileSystemType_t CardMediaType() const { return mFileSystemType; }
  const std::wstring& MapDataPath() const { return mMapDataPath; }
  const std::wstring& BaseMapImagePath() const { return mBaseMapImagePath; }
  // The description, loaded first when needed; using it while it must be rebuilt, or when
  // it could not be read, is a broken precondition.
  const tdb::Family_t& Family() const;
  const tdb::Product_t& Product() const;
  const mpl::SpatialBoxIndex_t& BoundingBoxes() const;
  const MapFiles_t& MapFiles() const;
  const MapNames_t& MapNames() const;
  const Features_t& SupportedPointFeatures() const;
  const Features_t& SupportedAreaFeatures() const;
  // The map name of a map id; tdb::RegionDir_t::RegionNotFound_t for an unknown id.
  const std::wstring& GetMapName(uint32_t mapId) const;

  // The card extents, read from their cache file on first use (the extents must not be
  // due for a rebuild); empty when the file cannot be read.
  const CardExtents_t& CardExtentsList() const;
  // The list to fill while the extents are rebuilt; mpl::MapCardExtentsException_t when
  // no rebuild is due and the file cannot be read.
  CardExtents_t& CardExtentsList();
  // The clip regions, read from their cache file on first use; mpl::MapClipLayersException_t
  // when that fails.
  const ClipLayers_t& MapClipLayers() const;
  // The clip regions to fill; a failed read leaves them empty.
  ClipLayers_t& MapClipLayers();

  // The card image and the base-map image open for the calling thread.
  glo::SmartPtr_t<dsk::Disk_t> Disk(glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  glo::SmartPtr_t<dsk::Disk_t> BaseMapDisk(glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  // The maps database of one map of the card, of a base map, and of the search index.
  MapsDatabasePtr_t MapDatabase(uint32_t mapId, glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  MapsDatabasePtr_t BaseMapDatabase(const std::wstring& mapName, glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  MapsDatabasePtr_t MdrDatabase(const std::wstring& mapName, glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  bool IsBandwidthLimited(glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  // The card's map data moved: the family's side files are looked for in the search
  // folders on the device, the base map is chosen again, and every image is reopened at
  // its new place on next use. False when the path did not change.
  bool DataPathChanged(const std::wstring& mapDataPath, const std::vector<std::wstring>& baseMapCandidates,
                       tdb::FileSystemType_t fileSystemType, const std::vector<std::wstring>& laneAssistFolders,
                       const std::vector<std::wstring>& pointAddressingFolders, const DeviceXferIntf_t& transfer);
  // Closes the disks of every thread (once nobody holds them); the caller makes sure no
  // other thread uses the product.
  void PrepareForRemoval();

  bool NeedsReindex() const { return mRebuildProductInfo || mRebuildExtents || mRebuildClipRegions; }
  // False only when none of the three cache files can be used.
  bool CanPreserveAnyIndexData() const { return !(mRebuildProductInfo && mRebuildExtents && mRebuildClipRegions); }
  bool IsDelayProcessingClipLayers() const { return mDelayClipLayers; }

  // The cache files of this product, each replaced whole.
  void WriteProductInfoFile() const;
  void WriteCardExtentsFile() const;
  void WriteClipRegionsFile() const;
  // Reads the product information file (gdx::Card::FileReadErrorException_t "Card file is
  // corrupted." for a file that does not read whole or describes another product); the
  // other two report success.
  void ReadProductInfoFile();
  bool ReadCardExtentsFile();
  bool ReadClipRegionsFile();

 private:
  void VerifyProductInfoLoaded() const;
  // Fields 4 to 11 of the product information file; whether they read whole.
  bool ReadProductInfoBody(bin::istream& in, int32_t& fileSystemType);
  glo::SmartPtr_t<dsk::Media_t> OpenMedium(const std::wstring& path) const;
  glo::SmartPtr_t<dsk::Disk_t> ThreadDisk(std::map<uint32_t, glo::SmartPtr_t<dsk::Disk_t>>& disks,
                                          const std::wstring& path) const;
  void EmptyDisks() const;

  uint32_t mCardProductId = 0;
  tdb::Family_t mFamily;
  std::unique_ptr<tdb::Product_t> mProduct;
  tdb::FileSystemType_t mFileSystemType = tdb::eNoFileSystem;
  std::wstring mBaseMapImagePath;
  std::wstring mMapDataPath;
  std::unique_ptr<mpl::SpatialBoxIndex_t> mBoundingBoxes;
  std::unique_ptr<MapFiles_t> mMapFiles;
  std::unique_ptr<MapNames_t> mMapNames;
  Features_t mPointFeatures;
  Features_t mAreaFeatures;
  std::unique_ptr<CardExtents_t> mCardExtents = std::make_unique<CardExtents_t>();
  std::unique_ptr<ClipLayers_t> mClipLayers = std::make_unique<ClipLayers_t>();
  // (1) clip-layer processing is delayed; (2)-(4) the product information, the card
  // extents and the clip regions must be rebuilt.
  bool mDelayClipLayers = false;
  bool mRebuildProductInfo = true;
  bool mRebuildExtents = true;
  bool mRebuildClipRegions = true;
  // Set once the description is in place, so that readers on other threads need no lock.
  mutable std::atomic<bool> mProductInfoLoaded{false};
  mutable std::atomic<bool> mExtentsRead{false};
  mutable std::atomic<bool> mClipsRead{false};
  // Where the cache files of this product are: the caches folder, or the folder its
  // product information file was read from.
  std::wstring mCacheFolder;
  mutable std::map<uint32_t, glo::SmartPtr_t<dsk::Disk_t>> mCardDisks;
  mutable std::map<uint32_t, glo::SmartPtr_t<dsk::Disk_t>> mBaseMapDisks;
  mutable win::CriticalSection_t mLock;
};

class Installations_t {
 public:
  // The record of the program: removes the cache folder of older versions, then reads the
  // cache folder (CardProductCacheLocation()).
  Installations_t();
  // A record over the given cache folder (ending in "/"): every product with at least one
  // usable cache file is cached; none is active.
  explicit Installations_t(const std::wstring& cacheFolder);
  Installations_t(const Installations_t&) = delete;
  Installations_t& operator=(const Installations_t&) = delete;
  ~Installations_t();

  // Keeps the product under its id; when the id is cached already the cached product stays
  // and the offered one is destroyed.
  void CacheCardProduct(std::unique_ptr<Product_t> product);
  // A cached product leaves the product directory, the active products and the cache.
  void RemoveCardProductFromCache(uint32_t id);
  // The cached product; an id that is not cached is a broken precondition.
  Product_t& GetCardProduct(uint32_t id) const;
  bool CardProductIsInCache(uint32_t id) const;
  // True for an id that is not cached.
  bool CardProductNeedsReindex(uint32_t id) const;
  bool CardProductIsActive(uint32_t id) const;
  // The card of a cached product is present: the product becomes active and is entered
  // into the directory of installed map products. An id already active changes nothing; an
  // id that is not cached throws tdb::ProductDir_t::ProductNotFound_t.
  void CardProductInserted(uint32_t id);
  // The card is gone: an active product leaves the directory of installed map products and
  // the active products, and stays cached. Other ids are ignored.
  void CardProductRemoved(uint32_t id);
  // Forwarded to the cached product; ProductNotFound_t for an id that is not cached.
  bool DataPathChanged(uint32_t id, const std::wstring& mapDataPath, const std::vector<std::wstring>& baseMapCandidates,
                       tdb::FileSystemType_t fileSystemType, const std::vector<std::wstring>& laneAssistFolders,
                       const std::vector<std::wstring>& pointAddressingFolders, const DeviceXferIntf_t& transfer);
  bool IsDelayProcessingClipLayers(uint32_t id) const;

  // Forwarded to the active product; ProductNotFound_t for an id that is not active.
  MapsDatabasePtr_t MapDatabase(uint32_t id, uint32_t mapId, glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  MapsDatabasePtr_t BaseMapDatabase(uint32_t id, const std::wstring& mapName,
                                    glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  MapsDatabasePtr_t MdrDatabase(uint32_t id, const std::wstring& mapName,
                                glo::AutoPtr<thr::CancelRequested_t>& cancel) const;
  const Features_t& SupportedPointFeatures(uint32_t id) const;
  const Features_t& SupportedAreaFeatures(uint32_t id) const;
  const mpl::SpatialBoxIndex_t& BoundingBoxes(uint32_t id) const;
  const ClipLayers_t& MapClipLayers(uint32_t id) const;
  const CardExtents_t& CardExtentsList(uint32_t id) const;
  const std::wstring& ProductName(uint32_t id) const;
  bool IsBandwidthLimited(uint32_t id, glo::AutoPtr<thr::CancelRequested_t>& cancel) const;

 private:
  void ReadCacheFolder(const std::wstring& cacheFolder);
  const Product_t& ActiveProduct(uint32_t id) const;
  Product_t& CachedProduct(uint32_t id) const;

  std::map<uint32_t, Product_t*> mActiveProducts;
  std::map<uint32_t, std::unique_ptr<Product_t>> mCachedProducts;
};

// The record of this process, made on first use.
Installations_t& Installations();

}  // namespace gdx::Card
