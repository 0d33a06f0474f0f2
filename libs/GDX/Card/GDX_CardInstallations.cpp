#include "GDX_CardInstallations.h"

#include <utility>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "DSK_Disk.h"
#include "GDX_CardCacheFiles.h"
#include "MPL_MapsDatabase.h"
#include "TDB_ProductDir.h"
#include "TDB_RegionDir.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_FoundFile.h"

namespace gdx::Card {

Product_t::Product_t() : mCacheFolder(CardProductCacheLocation()) {}

Product_t::Product_t(uint32_t cardProductId, tdb::FileSystemType_t fileSystemType, const std::wstring& mapDataPath)
    : mCardProductId(cardProductId),
      mFileSystemType(fileSystemType),
      mMapDataPath(mapDataPath),
      mCacheFolder(CardProductCacheLocation()) {}

Product_t::~Product_t() {
  win::SmartCriticalSection_t const hold(&mLock);
  mProduct.reset();
  mCardDisks.clear();
  mBaseMapDisks.clear();
}

void Product_t::UpdateProductInfo(const tdb::Family_t& family, std::unique_ptr<tdb::Product_t> product,
                                  const std::wstring& baseMapImagePath,
                                  std::unique_ptr<mpl::SpatialBoxIndex_t> boundingBoxes,
                                  std::unique_ptr<MapFiles_t> mapFiles, std::unique_ptr<MapNames_t> mapNames,
                                  const Features_t& pointFeatures, const Features_t& areaFeatures) {
  mFamily = family;
  mProduct = std::move(product);
  mBaseMapImagePath = baseMapImagePath;
  mBoundingBoxes = std::move(boundingBoxes);
  mMapFiles = std::move(mapFiles);
  mMapNames = std::move(mapNames);
  mPointFeatures = pointFeatures;
  mAreaFeatures = areaFeatures;
  mRebuildProductInfo = false;
  mProductInfoLoaded = mProduct != nullptr;
  WriteProductInfoFile();
}

void Product_t::VerifyProductInfoLoaded() const {
  BASE_ASSERT(!mRebuildProductInfo);
  if (mProductInfoLoaded) return;
  win::SmartCriticalSection_t const hold(&mLock);
  if (mProductInfoLoaded) return;
  // The lock guards the lazy load; the description is filled in place, as the cache
  // file's reader does for the record's other members.
  Product_t& self = const_cast<Product_t&>(*this);
  self.ReadProductInfoFile();
  mProductInfoLoaded = mProduct != nullptr;
}

const tdb::Family_t& Product_t::Family() const {
  VerifyProductInfoLoaded();
  return mFamily;
}

const tdb::Product_t& Product_t::Product() const {
  VerifyProductInfoLoaded();
  BASE_ASSERT(mProduct != nullptr);
  return *mProduct;
}

const mpl::SpatialBoxIndex_t& Product_t::BoundingBoxes() const {
  VerifyProductInfoLoaded();
  BASE_ASSERT(mBoundingBoxes != nullptr);
  return *mBoundingBoxes;
}

const MapFiles_t& Product_t::MapFiles() const {
  VerifyProductInfoLoaded();
  BASE_ASSERT(mMapFiles != nullptr);
  return *mMapFiles;
}

const MapNames_t& Product_t::MapNames() const {
  VerifyProductInfoLoaded();
  BASE_ASSERT(mMapNames != nullptr);
  return *mMapNames;
}

const Features_t& Product_t::SupportedPointFeatures() const {
  VerifyProductInfoLoaded();
  return mPointFeatures;
}

const Features_t& Product_t::SupportedAreaFeatures() const {
  VerifyProductInfoLoaded();
  return mAreaFeatures;
}

const std::wstring& Product_t::GetMapName(uint32_t mapId) const {
  const MapNames_t& names = MapNames();
  const auto found = names.find(mapId);
  if (found == names.end()) BASE_THROW(tdb::RegionDir_t::RegionNotFound_t, std::wstring());
  return found->second;
}

void Product_t::EmptyDisks() const {
  mCardDisks.clear();
  mBaseMapDisks.clear();
}

void Product_t::PrepareForRemoval() { EmptyDisks(); }

Installations_t::Installations_t() {
  try {
    // The older cache lay in the program's own application-data folder.
    const std::wstring older = win::AppDataPath(base::system::AppMetaData().ProductName()) + L"CardProductCache";
    if (win::DirectoryExists(older)) win::RemoveFolderAndContents(older);
  } catch (...) {
    // An older cache that cannot be removed is left where it is.
  }
  ReadCacheFolder(CardProductCacheLocation());
}

Installations_t::Installations_t(const std::wstring& cacheFolder) { ReadCacheFolder(cacheFolder); }

void Installations_t::ReadCacheFolder(const std::wstring& cacheFolder) {
  win::EnsureValidPath(cacheFolder);
  for (win::FoundFile_t found(cacheFolder + L"*" + CardProductExtension()); found.IsValid(); ++found) {
    auto product = std::make_unique<Product_t>();
    product->Read(cacheFolder + found.Name());
    if (!product->CanPreserveAnyIndexData()) continue;
    const uint32_t id = product->CardProductId();
    mCachedProducts.emplace(id, std::move(product));
  }
}

Installations_t::~Installations_t() {
  mActiveProducts.clear();
  mCachedProducts.clear();
}

void Installations_t::CacheCardProduct(std::unique_ptr<Product_t> product) {
  BASE_ASSERT(product != nullptr);
  const uint32_t id = product->CardProductId();
  mCachedProducts.emplace(id, std::move(product));
}

void Installations_t::RemoveCardProductFromCache(uint32_t id) {
  const auto found = mCachedProducts.find(id);
  if (found == mCachedProducts.end()) return;
  tdb::ProductDir_t& directory = tdb::ProductDir();
  if (directory.Products().count(id) != 0) directory.RemoveProduct(id);
  found->second->PrepareForRemoval();
  mActiveProducts.erase(id);
  mCachedProducts.erase(found);
}

Product_t& Installations_t::GetCardProduct(uint32_t id) const {
  const auto found = mCachedProducts.find(id);
  BASE_ASSERT(found != mCachedProducts.end());
  return *found->second;
}

bool Installations_t::CardProductIsInCache(uint32_t id) const { return mCachedProducts.count(id) != 0; }

bool Installations_t::CardProductNeedsReindex(uint32_t id) const {
  const auto found = mCachedProducts.find(id);
  return found == mCachedProducts.end() || found->second->NeedsReindex();
}

bool Installations_t::CardProductIsActive(uint32_t id) const { return mActiveProducts.count(id) != 0; }

void Installations_t::CardProductInserted(uint32_t id) {
  Product_t& product = CachedProduct(id);
  if (CardProductIsActive(id)) return;
  mActiveProducts.emplace(id, &product);
  try {
    tdb::ProductDir().AddProduct(product.Family(), product.Product());
  } catch (...) {
    // A description that cannot be loaded (a corrupt cache file) leaves the card inactive,
    // so that inserting it again once the description is rebuilt enters it.
    mActiveProducts.erase(id);
    throw;
  }
  if (!product.IsDelayProcessingClipLayers()) tdb::IndexedProducts().MarkAsIndexed(id);
}

void Installations_t::CardProductRemoved(uint32_t id) {
  const auto found = mActiveProducts.find(id);
  if (found == mActiveProducts.end()) return;
  tdb::ProductDir_t& directory = tdb::ProductDir();
  if (directory.Products().count(id) != 0) directory.RemoveProduct(id);
  found->second->PrepareForRemoval();
  mActiveProducts.erase(found);
}

bool Installations_t::DataPathChanged(uint32_t id, const std::wstring& mapDataPath,
                                      const std::vector<std::wstring>& baseMapCandidates,
                                      tdb::FileSystemType_t fileSystemType,
                                      const std::vector<std::wstring>& laneAssistFolders,
                                      const std::vector<std::wstring>& pointAddressingFolders,
                                      const DeviceXferIntf_t& transfer) {
  return CachedProduct(id).DataPathChanged(mapDataPath, baseMapCandidates, fileSystemType, laneAssistFolders,
                                           pointAddressingFolders, transfer);
}

bool Installations_t::IsDelayProcessingClipLayers(uint32_t id) const {
  return CachedProduct(id).IsDelayProcessingClipLayers();
}

Product_t& Installations_t::CachedProduct(uint32_t id) const {
  const auto found = mCachedProducts.find(id);
  if (found == mCachedProducts.end()) BASE_THROW(tdb::ProductDir_t::ProductNotFound_t, id);
  return *found->second;
}

const Product_t& Installations_t::ActiveProduct(uint32_t id) const {
  const auto found = mActiveProducts.find(id);
  if (found == mActiveProducts.end()) BASE_THROW(tdb::ProductDir_t::ProductNotFound_t, id);
  return *found->second;
}

MapsDatabasePtr_t Installations_t::MapDatabase(uint32_t id, uint32_t mapId,
                                               glo::AutoPtr<thr::CancelRequested_t>& cancel) const {
  return ActiveProduct(id).MapDatabase(mapId, cancel);
}

MapsDatabasePtr_t Installations_t::BaseMapDatabase(uint32_t id, const std::wstring& mapName,
                                                   glo::AutoPtr<thr::CancelRequested_t>& cancel) const {
  return ActiveProduct(id).BaseMapDatabase(mapName, cancel);
}

MapsDatabasePtr_t Installations_t::MdrDatabase(uint32_t id, const std::wstring& mapName,
                                               glo::AutoPtr<thr::CancelRequested_t>& cancel) const {
  return ActiveProduct(id).MdrDatabase(mapName, cancel);
}

const Features_t& Installations_t::SupportedPointFeatures(uint32_t id) const {
  return ActiveProduct(id).SupportedPointFeatures();
}

const Features_t& Installations_t::SupportedAreaFeatures(uint32_t id) const {
  return ActiveProduct(id).SupportedAreaFeatures();
}

const mpl::SpatialBoxIndex_t& Installations_t::BoundingBoxes(uint32_t id) const {
  return ActiveProduct(id).BoundingBoxes();
}

const ClipLayers_t& Installations_t::MapClipLayers(uint32_t id) const { return ActiveProduct(id).MapClipLayers(); }

const CardExtents_t& Installations_t::CardExtentsList(uint32_t id) const {
  return ActiveProduct(id).CardExtentsList();
}

const std::wstring& Installations_t::ProductName(uint32_t id) const { return ActiveProduct(id).Product().Name(); }

bool Installations_t::IsBandwidthLimited(uint32_t id, glo::AutoPtr<thr::CancelRequested_t>& cancel) const {
  return ActiveProduct(id).IsBandwidthLimited(cancel);
}

Installations_t& Installations() {
  static Installations_t installations;
  return installations;
}

}  // namespace gdx::Card
