#include "GDX_ImgFileInfo.h"

#include "BASE_Exception.h"
#include "DSK_Disk.h"
#include "DSK_Media.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDB_Registry.h"
#include "GDX_DeviceFiles.h"
#include "GDX_Exception.h"
#include "GDX_RemovableMedia.h"
#include "GDX_TalvexXmlDevice.h"
#include "THR_Cancel.h"
#include "WIN_SystemInfo.h"
#include "WIN_TempFile.h"
#include "impl/GDX_AsciiCase.h"

namespace gdx_img_file_info {

// A medium that a transfer hands out shared, seen by the disk code through its own
// reference count: the disk's last reference releases this wrapper, not the medium.
class SharedMedia_t : public dsk::Media_t {
 public:
  explicit SharedMedia_t(std::shared_ptr<dsk::Media_t> media) : mMedia(std::move(media)) {}
  uint64_t Size() const override { return mMedia->Size(); }
  void Write(const void* data, unsigned long n) override { mMedia->Write(data, n); }
  uint64_t Read(void* data, unsigned long n) override { return mMedia->Read(data, n); }
  void Seek(unsigned long position) override { mMedia->Seek(position); }
  const std::wstring& Name() const override { return mMedia->Name(); }
  bool IsReadOnly() const override { return mMedia->IsReadOnly(); }
  bool IsBandwidthLimited() const override { return mMedia->IsBandwidthLimited(); }

 private:
  std::shared_ptr<dsk::Media_t> mMedia;
};

// Where a device keeps its maps and how they are reached; unset device kind: no transfer.
struct DeviceMaps_t {
  win::UniqueDeviceId_t identity;
  std::wstring prefix;
  std::vector<std::wstring> locations;
  gdx::DeviceXferIntf_t* transfer = nullptr;
  bool supported = false;
};

DeviceMaps_t DeviceMaps(gdx::Device_t& device) {
  DeviceMaps_t maps;
  if (auto* described = dynamic_cast<gdx::TalvexXmlDevice_t*>(&device)) {
    maps.prefix = described->VolumePrefix();
    maps.identity = win::UniqueDeviceId_t(described->ReceiveUnitId(), maps.prefix, glo::Optional_t<std::wstring>());
  } else if (auto* removable = dynamic_cast<gdx::RemovableMedia_t*>(&device)) {
    maps.prefix = removable->VolumePrefix();
    maps.identity =
        win::UniqueDeviceId_t(glo::Optional_t<unsigned int>(), maps.prefix, glo::Optional_t<std::wstring>());
  } else {
    win::Log(L"WARNING: GetInfoForImgFilesOnDevice() called on unsupported device.");
    return maps;
  }
  maps.supported = true;
  maps.locations = device.MapLocations();
  maps.transfer = device.GetFileXferIntf();
  BASE_ASSERT(maps.transfer != nullptr);
  return maps;
}

std::wstring RelativePathOf(const std::wstring& path, const std::wstring& prefix) {
  const std::wstring upper = gdx::detail::UpperAscii(path);
  const std::wstring upperPrefix = gdx::detail::UpperAscii(prefix);
  if (upper.rfind(upperPrefix, 0) != 0) return path;
  std::wstring below = upper.substr(upperPrefix.size());
  // A prefix given without its closing "/" (a mounted volume's path).
  if (!below.empty() && below.front() == L'/' && !upperPrefix.empty() && upperPrefix.back() != L'/') below.erase(0, 1);
  return below;
}

// Reads one image file that exists; whether it holds maps.
bool ReadImgFile(const DeviceMaps_t& maps, const std::wstring& location, gdx::ImgFileInfo_t& info) {
  gdx::DeviceXferIntf_t& transfer = *maps.transfer;
  const uint64_t size = transfer.FileSize(location);
  const std::wstring path = transfer.AbsolutePath(location);
  const thr::CancelRequestedFunctor_t never;
  const std::shared_ptr<dsk::Media_t> media = transfer.MediaPointer(location, true, std::wstring(), never);
  gdb::Database_t database(gdb::Name_t(L"Temp"), gdb::Registry().WaypointPreferences().WaypointNameLength().Get());
  bool preprogrammed = false;
  std::wstring partNumber;
  try {
    BASE_ASSERT(media != nullptr);
    glo::SmartPtr_t<dsk::Disk_t> disk(
        new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(new SharedMedia_t(media)), 8));
    preprogrammed = disk->IsPreprogrammed();
    partNumber = disk->PartNumber();
    win::SmartTempFile_t temporary(L"PVN", 0);
    gdx::ReceivePvnFile(media, temporary.Path());
    if (!gdx::ReadPvnFile(temporary.Path(), database)) database.map_clear();
  } catch (const glo::Exception_t&) {
    database.map_clear();
  }
  info = gdx::ImgFileInfo_t(maps.identity, path, RelativePathOf(path, maps.prefix), preprogrammed, size, database,
                            partNumber);
  return !database.Maps().empty();
}

}  // namespace gdx_img_file_info

namespace gdx {

ImgFileInfo_t::ImgFileInfo_t(const win::UniqueDeviceId_t& deviceId, const std::wstring& filePath,
                             const std::wstring& relative, bool isPreprogrammed, uint64_t fileSize,
                             const gdb::Database_t& database, const std::wstring& part)
    : device(deviceId),
      path(filePath),
      relativePath(relative),
      preprogrammed(isPreprogrammed),
      size(fileSize),
      partNumber(part) {
  for (const gdb::Map_t& map : database.Maps()) {
    productNames.emplace(map.ProductId(), map.ProductName());
    mapIds.insert(UniqueMapRegionId_t{map.ProductId(), map.MapId()});
  }
}

void GetInfoForImgFilesOnDevice(Device_t& device, ImgFileInfos_t& infos) {
  const gdx_img_file_info::DeviceMaps_t maps = gdx_img_file_info::DeviceMaps(device);
  if (!maps.supported) return;
  for (const std::wstring& location : maps.locations) {
    if (!maps.transfer->FileExists(location)) continue;
    ImgFileInfo_t info;
    if (gdx_img_file_info::ReadImgFile(maps, location, info)) infos.push_back(std::move(info));
  }
}

bool DeviceImgFileInfoCache_t::ImgFileKey_t::operator<(const ImgFileKey_t& other) const {
  if (size != other.size) return size < other.size;
  if (path != other.path) return path < other.path;
  if (creationTime.IsKnown() && other.creationTime.IsKnown()) return creationTime.Value() < other.creationTime.Value();
  return false;
}

bool DeviceImgFileInfoCache_t::ImgFileKey_t::operator==(const ImgFileKey_t& other) const {
  if (size != other.size || path != other.path) return false;
  return !(creationTime.IsKnown() && other.creationTime.IsKnown()) || creationTime.Value() == other.creationTime.Value();
}

bool DeviceImgFileInfoCache_t::KeyOrder_t::operator()(const ImgFileKey_t& a, const ImgFileKey_t& b) const {
  if (a < b) return true;
  if (b < a) return false;
  return !a.creationTime.IsKnown() && b.creationTime.IsKnown();
}

void DeviceImgFileInfoCache_t::ImgFileInfo(Device_t& device, ImgFileInfos_t& infos) {
  const gdx_img_file_info::DeviceMaps_t maps = gdx_img_file_info::DeviceMaps(device);
  if (!maps.supported) return;
  for (const std::wstring& location : maps.locations) {
    try {
      if (!maps.transfer->FileExists(location)) continue;
      ImgFileKey_t key;
      key.size = maps.transfer->FileSize(location);
      key.path = maps.transfer->AbsolutePath(location);
      try {
        key.creationTime = maps.transfer->CreationDate(location);
      } catch (const base::except::OutOfRange_t&) {
        key.creationTime.MakeUnknown();
      }
      const auto found = mEntries.find(key);
      if (found != mEntries.end()) {
        if (found->second.second) infos.push_back(found->second.first);
        continue;
      }
      ImgFileInfo_t info;
      const bool holdsMaps = gdx_img_file_info::ReadImgFile(maps, location, info);
      mEntries.emplace(key, std::make_pair(info, holdsMaps));
      if (holdsMaps) infos.push_back(std::move(info));
    } catch (const CommunicationsError_t&) {
      // Tried again next time.
    }
  }
}

DeviceImgFileInfoCache_t& DeviceImgFileInfoCache() {
  static DeviceImgFileInfoCache_t cache;
  return cache;
}

glo::SmartPtr_t<dsk::Disk_t> OpenDeviceImage(const DeviceXferIntf_t& transfer, const std::wstring& path,
                                             uint64_t cacheBlocks) {
  const thr::CancelRequestedFunctor_t never;
  const std::shared_ptr<dsk::Media_t> media = transfer.MediaPointer(path, true, std::wstring(), never);
  BASE_ASSERT(media != nullptr);
  return glo::SmartPtr_t<dsk::Disk_t>(
      new dsk::Disk_t(glo::SmartPtr_t<dsk::Media_t>(new gdx_img_file_info::SharedMedia_t(media)), cacheBlocks));
}

}  // namespace gdx
