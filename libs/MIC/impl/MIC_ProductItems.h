// The map products of the map transfer page: one item per product (or per image file on
// the device that no installed product claims), with what is on the device, what will be
// sent or removed, and the item's HTML fragment, in which the page's script finds the item
// by its index. Names and texts in the fragment are HTML-escaped: they come from product
// files and from image files on a connected device.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GDX_ImgFileInfo.h"
#include "GLO_Optional.h"

namespace gdx {
class Device_t;
class RemovableMedia_t;
}  // namespace gdx
namespace tdb {
class Product_t;
class VersionedProduct_t;
}  // namespace tdb

namespace mic {

// The user's choice for a product that is partly on the device.
enum PartialInstallState_t : int32_t { Remove = 0, LeaveAsIs = 1, FullInstall = 2 };

class MapProductItem_t {
 public:
  // An installed product not yet on the device (tdb::BadProductInstallation_t when its
  // size cannot be estimated).
  MapProductItem_t(tdb::Product_t const& product, gdx::Device_t const& device);
  // An image file on the device (a file without products is a broken precondition).
  explicit MapProductItem_t(gdx::ImgFileInfo_t const& file);

  // Adds an image file of the item's product; false, unchanged, for a file of another
  // product or a preprogrammed file that does not hold the whole product.
  bool AddInstallForImgInfo(gdx::ImgFileInfo_t const& file, gdx::Device_t& device, gdx::RemovableMedia_t* card);
  // Takes every entry of the same device and path out; whether one was there.
  bool RemoveImgInfo(gdx::ImgFileInfo_t const& file);
  void UpdateSingleProductDeviceInstallNameToolTip();
  std::wstring InstallDescString(bool ticked, bool partial, PartialInstallState_t const& choice) const;
  // The fragment for list index n.
  std::wstring Html(unsigned short n) const;
  bool WillInstallNewFiles() const;

  glo::Optional_t<unsigned int> mProductId;
  std::wstring mName;
  std::wstring mToolTip;
  bool mSelected = false;
  bool mPartial = false;
  bool mUneditable = false;
  PartialInstallState_t mPartialState = LeaveAsIs;
  bool mOnDevice = false;
  std::wstring mSizeText;
  std::wstring mInstalledSizeText;
  uint64_t mInstalledBytes = 0;
  uint64_t mAdditionalBytes = 0;
  std::vector<gdx::ImgFileInfo_t> mImgFiles;
  bool mAdditionalCounted = false;
};

using MapProductItems_t = std::vector<MapProductItem_t>;

// Fills the list: the products that may be sent, then the image files of the device and
// of the card (imgFiles, as the device's image-file cache lists them: the device's first,
// then the card's), sorted with the items on the device first, then by name.
void CreateMapProductItemList(std::map<std::wstring, tdb::VersionedProduct_t> const& versionedProducts,
                              gdx::Device_t& device, gdx::RemovableMedia_t* card,
                              std::vector<gdx::ImgFileInfo_t> const& imgFiles, MapProductItems_t& items);

}  // namespace mic
