// What the map disk images on a device hold: for every image file at the device's map
// locations, its map products and maps (from the image's map product list), whether it is
// a preprogrammed image, its part number and its size; read directly or through a
// process-wide cache that opens each unchanged file once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "GLO_Time.h"
#include "WIN_UniqueDeviceId.h"

namespace dsk {
class Disk_t;
class Media_t;
}  // namespace dsk
namespace gdb {
class Database_t;
}

namespace gdx {

class Device_t;
class DeviceXferIntf_t;

class ImgFileInfo_t {
 public:
  struct UniqueMapRegionId_t {
    uint32_t productId = 0;
    uint32_t mapId = 0;
    bool operator<(const UniqueMapRegionId_t& other) const {
      return productId != other.productId ? productId < other.productId : mapId < other.mapId;
    }
    bool operator==(const UniqueMapRegionId_t& other) const = default;
  };
  using ProductNames_t = std::map<uint32_t, std::wstring>;
  using MapIds_t = std::set<UniqueMapRegionId_t>;

  ImgFileInfo_t() = default;
  // The product names and map ids come from the database's map records: the first record
  // of a product gives its name (its series text), every record one map id.
  ImgFileInfo_t(const win::UniqueDeviceId_t& device, const std::wstring& path, const std::wstring& relativePath,
                bool preprogrammed, uint64_t size, const gdb::Database_t& database, const std::wstring& partNumber);

  win::UniqueDeviceId_t device;
  std::wstring path;
  std::wstring relativePath;
  bool preprogrammed = false;
  ProductNames_t productNames;
  MapIds_t mapIds;
  uint64_t size = 0;
  std::wstring partNumber;
};

using ImgFileInfos_t = std::vector<ImgFileInfo_t>;

// Appends the information of every map image file of the device that holds maps. A device
// that is neither described by its description file nor a removable medium gets a warning
// in the debug log and nothing.
void GetInfoForImgFilesOnDevice(Device_t& device, ImgFileInfos_t& infos);

class DeviceImgFileInfoCache_t {
 public:
  // A file as the cache knows it, without reading it.
  struct ImgFileKey_t {
    uint64_t size = 0;
    std::wstring path;
    glo::Optional_t<glo::Time_t> creationTime;

    // By size, then path, then (when both have one) creation time.
    bool operator<(const ImgFileKey_t& other) const;
    bool operator>(const ImgFileKey_t& other) const { return other < *this; }
    bool operator==(const ImgFileKey_t& other) const;
  };

  // As GetInfoForImgFilesOnDevice; a file whose key is cached is not opened again. A
  // communication failure on one file skips it without caching anything.
  void ImgFileInfo(Device_t& device, ImgFileInfos_t& infos);
  void Clear() { mEntries.clear(); }

 private:
  // A consistent order for the map: a key without a creation time comes before keys of the
  // same size and path with one.
  struct KeyOrder_t {
    bool operator()(const ImgFileKey_t& a, const ImgFileKey_t& b) const;
  };
  std::map<ImgFileKey_t, std::pair<ImgFileInfo_t, bool>, KeyOrder_t> mEntries;
};

DeviceImgFileInfoCache_t& DeviceImgFileInfoCache();

// The map image at the path on the device opened as a disk with a cache of that many
// blocks; the disk keeps the transfer's medium alive.
glo::SmartPtr_t<dsk::Disk_t> OpenDeviceImage(const DeviceXferIntf_t& transfer, const std::wstring& path,
                                             uint64_t cacheBlocks);

}  // namespace gdx
