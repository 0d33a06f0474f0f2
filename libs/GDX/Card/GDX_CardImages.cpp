#include "GDX_CardImages.h"

#include <map>
#include <set>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "FIL_Exception.h"
#include "impl/GDX_AsciiCase.h"
#include "GDX_CardInstallations.h"
#include "GDX_CardMapsDatabase.h"
#include "GDX_CardMedia.h"
#include "GDX_DeviceXferIntf.h"
#include "GDX_MtpReaders.h"
#include "GLO_Blackbox.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "THR_Cancel.h"
#include "WIN_SystemInfo.h"
#include "WIN_Thread.h"

namespace gdx_card_images {

// A cancel test that never fires.
class NeverCancel_t : public thr::CancelRequestedFunctor_t {};

// Whether the root directory of partition 0 holds the file.
bool RootHolds(const dsk::Disk_t& disk, const std::wstring& name) {
  return disk.GetPartition(0)->RootDirectory().FileExists(name);
}

}  // namespace gdx_card_images

namespace gdx::Card {

glo::SmartPtr_t<dsk::Media_t> CardMedium(const std::wstring& path, tdb::FileSystemType_t type) {
  if (type == tdb::eMtpFileSystem) return glo::SmartPtr_t<dsk::Media_t>(new mtp::CardMedia_t(path));
  if (type == tdb::eLocalFileSystem) return glo::SmartPtr_t<dsk::Media_t>(new Media_t(path));
  return glo::SmartPtr_t<dsk::Media_t>();
}

CardDisk_t CardDisk(const std::wstring& path, tdb::FileSystemType_t type, const thr::CancelRequested_t&) {
  CardDisk_t result;
  try {
    if (base::file::Path_t(detail::UpperAscii(path)).Extension() != L".IMG") return result;
    const glo::SmartPtr_t<dsk::Media_t> medium = CardMedium(path, type);
    if (medium.Get() == nullptr) return result;
    glo::SmartPtr_t<dsk::Disk_t> disk(new dsk::Disk_t(medium, 64));
    bool refused = false;
    if (disk->PartNumber() == gcRefusedPartNumber) {
      win::Log(L"Card Product BlackListed: " + disk->PartNumber() + L" Version :" + disk->Version());
      refused = true;
    } else if (!disk->IsPreprogrammed()) {
      win::Log(L"Card Product Not Preprogrammed : " + disk->PartNumber() + L" Version :" + disk->Version());
      refused = true;
    }
    if (refused) {
      win::Log(L"Card Product Rejected : " + path);
      return result;
    }
    result.disk = disk;
  } catch (const std::exception&) {
    result.disk = glo::SmartPtr_t<dsk::Disk_t>();
  }
  return result;
}

uint32_t CardProductId(const dsk::Disk_t& disk) {
  const std::wstring text = disk.Label() + disk.PartNumber() + disk.Version() + disk.Date() + disk.Time();
  uint32_t hash = 5381;
  for (const wchar_t c : text) hash = hash * 33u + static_cast<uint32_t>(c);
  return hash | 0xC0000000u;
}

glo::Optional_t<unsigned int> CardProductId(const std::wstring& path, tdb::FileSystemType_t type) {
  const gdx_card_images::NeverCancel_t never;
  const CardDisk_t card = CardDisk(path, type, never);
  if (card.disk.Get() == nullptr) return glo::Optional_t<unsigned int>();
  try {
    return glo::Optional_t<unsigned int>(CardProductId(*card.disk));
  } catch (const fil::MediaUnavailable_t&) {
    return glo::Optional_t<unsigned int>();
  }
}

bool IsBetterBaseMap(const mpl::Map_t& candidate, bool currentIsRouteable, unsigned char currentResolution) {
  const bool routable = candidate.IsRouteable();
  if (routable && !currentIsRouteable) return true;
  if (currentIsRouteable && !routable) return false;
  return candidate.MaxResolution() > currentResolution;
}

void ChooseBaseMap(const std::vector<std::wstring>& candidates, tdb::FileSystemType_t type,
                   glo::Optional_t<std::wstring>& mapName, uint8_t& resolution, geo::Box_t& extents, int& codePage,
                   std::wstring& imagePath, bool& routable, const thr::CancelRequested_t& cancel) {
  // The first candidate is examined: the images a card carries beside its map product
  // are offered first by the caller.
  if (candidates.empty()) return;
  const std::wstring& candidate = candidates.front();
  const CardDisk_t card = CardDisk(candidate, type, cancel);
  if (card.disk.Get() == nullptr) return;
  std::map<std::wstring, std::set<std::wstring>> maps;
  const dsk::Directory_t root = card.disk->GetPartition(0)->RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    if (cancel()) {
      glo::Blackbox().Add("CardInstallWorker calling ProductCancelled in response to IsCanceled check at line 1208\n");
      return;
    }
    if (it.IsDirectory()) continue;
    std::wstring baseName, extension;
    if (!SplitImageFileName(detail::UpperAscii(it.Name()), baseName, extension)) continue;
    maps[baseName].insert(extension);
  }
  for (const auto& [baseName, extensions] : maps) {
    if (cancel()) {
      glo::Blackbox().Add("CardInstallWorker calling ProductCancelled in response to IsCanceled check at line 1243\n");
      return;
    }
    if (extensions.count(L".TRE") == 0 && extensions.count(L".TMP") == 0) continue;
    const mpl::MapsDatabase_t database(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new MapsDatabase_t(card.disk, baseName, extensions)));
    const mpl::Map_t map(1, database, baseName, std::wstring());
    if (!map.IsBaseMap() || map.BackgroundType() == 0 || !IsBetterBaseMap(map, routable, resolution)) continue;
    mapName = baseName;
    resolution = map.MaxResolution();
    extents = map.Extents();
    codePage = map.WorkArea().code_page;
    imagePath = candidate;
    routable = map.IsRouteable();
  }
}

glo::SmartPtr_t<dsk::Media_t> Product_t::OpenMedium(const std::wstring& path) const {
  glo::SmartPtr_t<dsk::Media_t> medium = CardMedium(path, mFileSystemType);
  if (medium.Get() == nullptr) BASE_THROW(mpl::MapException_t, std::wstring());
  return medium;
}

glo::SmartPtr_t<dsk::Disk_t> Product_t::ThreadDisk(std::map<uint32_t, glo::SmartPtr_t<dsk::Disk_t>>& disks,
                                                   const std::wstring& path) const {
  win::SmartCriticalSection_t const hold(&mLock);
  const uint32_t thread = win::GetThreadId();
  const auto found = disks.find(thread);
  if (found != disks.end()) return found->second;
  glo::SmartPtr_t<dsk::Disk_t> disk;
  try {
    const glo::SmartPtr_t<dsk::Media_t> medium = OpenMedium(path);
    // A later thread copies the parsed layout of the first thread's disk.
    disk = disks.empty() ? glo::SmartPtr_t<dsk::Disk_t>(new dsk::Disk_t(medium, 64))
                         : glo::SmartPtr_t<dsk::Disk_t>(new dsk::Disk_t(*disks.begin()->second, medium));
    (void)disk->GetPartition(0);
  } catch (const fil::FileInUse_t&) {
    BASE_THROW(fil::MediaUnavailable_t, path);
  } catch (const fil::FileNotFound_t&) {
    BASE_THROW(fil::MediaUnavailable_t, path);
  }
  disks.emplace(thread, disk);
  return disk;
}

glo::SmartPtr_t<dsk::Disk_t> Product_t::Disk(glo::AutoPtr<thr::CancelRequested_t>&) const {
  const std::wstring path = Product().Directory();
  return ThreadDisk(mCardDisks, path);
}

glo::SmartPtr_t<dsk::Disk_t> Product_t::BaseMapDisk(glo::AutoPtr<thr::CancelRequested_t>&) const {
  BASE_ASSERT(Product().InstallType() != tdb::eCardWithoutBaseMap);
  return ThreadDisk(mBaseMapDisks, mBaseMapImagePath);
}

MapsDatabasePtr_t Product_t::MapDatabase(uint32_t mapId, glo::AutoPtr<thr::CancelRequested_t>& cancel) const {
  const std::wstring& mapName = GetMapName(mapId);
  const MapFiles_t& files = MapFiles();
  const auto found = files.find(mapName);
  if (found == files.end()) BASE_THROW(glo::Exception_t, std::wstring());
  return MapsDatabasePtr_t(new MapsDatabase_t(Disk(cancel), mapName, found->second));
}

MapsDatabasePtr_t Product_t::BaseMapDatabase(const std::wstring& mapName,
                                             glo::AutoPtr<thr::CancelRequested_t>& cancel) const {
  const MapFiles_t& files = MapFiles();
  const auto found = files.find(mapName);
  if (mBaseMapImagePath == Product().Directory() && found != files.end()) {
    const glo::SmartPtr_t<dsk::Disk_t> disk = BaseMapDisk(cancel);
    std::set<std::wstring> extensions = found->second;
    if (gdx_card_images::RootHolds(*disk, mapName + L".SRT")) extensions.insert(L".SRT");
    return MapsDatabasePtr_t(new MapsDatabase_t(disk, mapName, extensions));
  }
  return MapsDatabasePtr_t(new MapsDatabase_t(BaseMapDisk(cancel), mapName));
}

MapsDatabasePtr_t Product_t::MdrDatabase(const std::wstring& mapName, glo::AutoPtr<thr::CancelRequested_t>& cancel) const {
  const glo::SmartPtr_t<dsk::Disk_t> disk = Disk(cancel);
  std::set<std::wstring> extensions;
  if (gdx_card_images::RootHolds(*disk, mapName + L".MDR")) extensions.insert(L".MDR");
  if (gdx_card_images::RootHolds(*disk, mapName + L".SRT")) extensions.insert(L".SRT");
  return MapsDatabasePtr_t(new MapsDatabase_t(disk, mapName, extensions));
}

bool Product_t::IsBandwidthLimited(glo::AutoPtr<thr::CancelRequested_t>&) const {
  {
    win::SmartCriticalSection_t const hold(&mLock);
    if (!mCardDisks.empty()) return mCardDisks.begin()->second->Media()->IsBandwidthLimited();
  }
  BASE_ASSERT(mFileSystemType == tdb::eLocalFileSystem || mFileSystemType == tdb::eMtpFileSystem);
  try {
    return OpenMedium(Product().Directory())->IsBandwidthLimited();
  } catch (const fil::FileInUse_t&) {
    return false;
  } catch (const fil::FileNotFound_t&) {
    return false;
  } catch (const fil::MediaUnavailable_t&) {
    return false;
  }
}

bool Product_t::DataPathChanged(const std::wstring& mapDataPath, const std::vector<std::wstring>& baseMapCandidates,
                                tdb::FileSystemType_t fileSystemType, const std::vector<std::wstring>& laneAssistFolders,
                                const std::vector<std::wstring>& pointAddressingFolders,
                                const DeviceXferIntf_t& transfer) {
  VerifyProductInfoLoaded();
  if (mapDataPath == mMapDataPath) return false;
  BASE_ASSERT(mProduct != nullptr && mProduct->IsCardProduct());
  mProduct->Directory(mapDataPath);
  // The first search folder that holds the file on the device.
  auto findOnDevice = [&](const std::wstring& current, const std::vector<std::wstring>& folders) {
    const std::wstring name = base::file::Path_t(current).BaseExtension();
    for (const std::wstring& folder : folders) {
      const std::wstring candidate = folder + L"/" + name;
      if (transfer.FileExists(transfer.RelativePath(candidate))) return glo::Optional_t<std::wstring>(candidate);
    }
    return glo::Optional_t<std::wstring>();
  };
  if (mFamily.LaneAssistFile().IsKnown()) {
    const glo::Optional_t<std::wstring> found = findOnDevice(mFamily.LaneAssistFile().Value(), laneAssistFolders);
    if (found.IsKnown()) mFamily.LaneAssistFile(found);
  }
  if (!mFamily.PointAddressingFiles().empty()) {
    std::vector<std::wstring> files = mFamily.PointAddressingFiles();
    for (std::wstring& file : files) {
      const glo::Optional_t<std::wstring> found = findOnDevice(file, pointAddressingFolders);
      if (found.IsKnown()) file = found.Value();
    }
    mFamily.PointAddressingFiles(files);
  }
  mFamily.FileSystemType(fileSystemType);
  if (!baseMapCandidates.empty() && mProduct->InstallType() != tdb::eCardWithoutBaseMap) {
    glo::Optional_t<std::wstring> mapName;
    uint8_t resolution = 0;
    geo::Box_t extents;
    int codePage = 1252;
    std::wstring imagePath;
    bool routable = false;
    const gdx_card_images::NeverCancel_t never;
    ChooseBaseMap(baseMapCandidates, fileSystemType, mapName, resolution, extents, codePage, imagePath, routable,
                  never);
    mBaseMapImagePath = imagePath;
  }
  if (fileSystemType != mFileSystemType) mFileSystemType = fileSystemType;
  mMapDataPath = mapDataPath;
  win::SmartCriticalSection_t const hold(&mLock);
  EmptyDisks();
  return true;
}

}  // namespace gdx::Card
