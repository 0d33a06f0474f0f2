// What is known of one map image file on a device: the device that holds it, its paths,
// whether it is a preprogrammed image, the products and maps it holds, its size and its
// part number. The record only; reading it from a device's image files is the job of the
// device's image-file cache.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "WIN_UniqueDeviceId.h"

namespace tdb {
class Product_t;
}

namespace gdx {

class Device_t;

struct ImgFileInfo_t {
  // A map of the image: product id, then map (region) id.
  struct UniqueMapRegionId_t {
    uint32_t productId = 0;
    uint32_t mapId = 0;
    bool operator<(UniqueMapRegionId_t const& other) const {
      return productId != other.productId ? productId < other.productId : mapId < other.mapId;
    }
  };

  win::UniqueDeviceId_t deviceId;
  std::wstring path;
  // Below the device's volume prefix, in upper case.
  std::wstring relativePath;
  bool preprogrammed = false;
  std::map<uint32_t, std::wstring> productNames;
  std::set<UniqueMapRegionId_t> mapIds;
  uint64_t size = 0;
  std::wstring partNumber;
};

// Whether the files together hold, for the product's id, at least as many distinct map
// ids as the product has leaf regions.
bool ImgFilesAreFullInstallOfProduct(std::vector<ImgFileInfo_t> const& files, tdb::Product_t const& product);

// Appends the extra files on the device that go with the image: for a removable medium or
// a described device that takes named trails, the named-trails database named after the
// image's part number, when that file exists. No device, or any other device: nothing.
void AdditionalFilesForImg(Device_t const* device, ImgFileInfo_t const& file, std::vector<std::wstring>& paths);

}  // namespace gdx
