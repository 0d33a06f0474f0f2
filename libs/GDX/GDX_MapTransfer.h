// What happens to the map images on a device when maps are sent to it: whether an existing
// image may be overwritten (GDX_DeviceFiles.h: IsOkToOverwriteMapSet), whether the images
// already hold a complete map product, which products an update must send again, how the
// device's maps are described to the user, which images belong to installed products, and
// which files go with an image when it is removed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GDX_ImgFileInfo.h"
#include "TDB_ProductDir.h"
#include "TDB_VersionedProduct.h"

namespace tui {
class MessageBoxIntf_t;
}

namespace gdb {
class Database_t;
}

namespace gdx {

class Device_t;
class DeviceXferIntf_t;

// The overwrite question itself: true without asking when no file is at the path or the
// image there is not preprogrammed; otherwise the user is asked twice (No to either is
// false). An image that cannot be examined is asked about as a preprogrammed one.
bool AskToOverwriteMapSet(DeviceXferIntf_t& transfer, tui::MessageBoxIntf_t& messageBox, const std::wstring& path);

// Whether the records name at least as many distinct maps of the product as its region
// tree has leaf regions.
bool ImgFilesAreFullInstallOfProduct(const ImgFileInfos_t& infos, const tdb::Product_t& product);

// Which installed products must be sent again so that the device holds the latest version
// of each (the planning half of the update's transfer database): a product whose current
// images are not a full install of its latest version, and the device's images of older
// versions, which are replaced (their size counted as free on their volume).
struct LatestProductsPlan_t {
  std::vector<uint32_t> productIds;
  ImgFileInfos_t imagesToReplace;
};
using FreeSpace_t = std::map<win::UniqueDeviceId_t, uint64_t>;
LatestProductsPlan_t PlanLatestDeviceProducts(const ImgFileInfos_t& infos, const tdb::VersionedProducts_t& products,
                                              FreeSpace_t& freeSpace);

// The update's transfer database: which installed products the device must get again (the
// plan above) with all their maps in the selection, split over the device's storage spaces
// in their order (a space without a unit id, such as a card, before the unit's memory), each
// image's size taken from its space's free bytes (changed in place), then the additional
// files on the first space with room. True when everything fits.
bool BuildTransferDbForLatestDeviceProducts(uint32_t unitId, Device_t& device, const ImgFileInfos_t& infos,
                                            const tdb::VersionedProducts_t& products, FreeSpace_t& freeSpace,
                                            std::vector<uint32_t>& productIds, ImgFileInfos_t& imagesToReplace,
                                            gdb::Database_t& selection);
// The maps of the records that are not preprogrammed, product by product in id order, into
// the selection; the selection's change batch is completed in every case.
void AddImgFilesToDatabase(const ImgFileInfos_t& infos, gdb::Database_t& selection);

// One line per product of the records in product-id order, its name, with the partial mark
// for an installed product that the records do not hold whole.
std::vector<std::wstring> DescriptionForImgContents(const ImgFileInfos_t& infos);
// Those lines, each followed by "\n".
std::wstring DescriptionStringForImgContents(const ImgFileInfos_t& infos);

// The device's images (and the second device's, when given) that are not preprogrammed,
// sorted by whether all their products are installed; the size of the others is added up.
void GetRecognizedProductInfos(Device_t& device, Device_t* secondDevice, ImgFileInfos_t& recognized,
                               ImgFileInfos_t& unrecognized, uint64_t& unrecognizedSize);

// The image itself when it is on this device, and its additional files.
void FilesToRemoveForImg(Device_t* device, const ImgFileInfo_t& info, std::vector<std::wstring>& paths);
// The named-trails database of the image (named after its part number) when the device
// takes named trails and holds it.
void AdditionalFilesForImg(Device_t* device, const ImgFileInfo_t& info, std::vector<std::wstring>& paths);

}  // namespace gdx
