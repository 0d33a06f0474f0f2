#include "MIC_ProductItems.h"

#include <algorithm>
#include <set>

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "GDX_Device.h"
#include "GDX_MapTransfer.h"
#include "GDX_RemovableMedia.h"
#include "MIC_SizeEstimateCache.h"
#include "TDB_Exception.h"
#include "TDB_ProductDir.h"
#include "TDB_VersionedProduct.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"

namespace mic {

namespace mic_product_items {

constexpr uint32_t kBaseMapProductId = 0x07F90001;

// The texts of the descriptions and options, looked up once per process.
struct Texts_t {
  std::wstring mixedMaps = win::ResourceString(L"mic", L"IDS_MIC_MIXEDMAPS", __FILE__, __LINE__);
  std::wstring partialInstall = win::ResourceString(L"mic", L"IDS_MIC_PARTIALINSTALL", __FILE__, __LINE__);
  std::wstring willInstall = win::ResourceString(L"mic", L"IDS_MIC_WILLINSTALL", __FILE__, __LINE__);
  std::wstring willUninstall = win::ResourceString(L"mic", L"IDS_MIC_WILLUNINSTALL", __FILE__, __LINE__);
  std::wstring alreadyInstall = win::ResourceString(L"mic", L"IDS_MIC_ALREADYINSTALL", __FILE__, __LINE__);
  std::wstring notInstall = win::ResourceString(L"mic", L"IDS_MIC_NOTINSTALL", __FILE__, __LINE__);
  std::wstring leaveAsIs = win::ResourceString(L"mic", L"IDS_MIC_LEAVEASIS", __FILE__, __LINE__);
  std::wstring fullInstall = win::ResourceString(L"mic", L"IDS_MIC_FULLINSTALL", __FILE__, __LINE__);
  std::wstring remove = win::ResourceString(L"crl", L"IDS_CRL_REMOVE", __FILE__, __LINE__);
};

Texts_t const& Texts() {
  static Texts_t const texts;
  return texts;
}

std::wstring FileName(gdx::ImgFileInfo_t const& file) {
  std::size_t const slash = file.relativePath.find_last_of(L"/\\");
  return slash == std::wstring::npos ? file.relativePath : file.relativePath.substr(slash + 1);
}

wchar_t const* ClassWord(PartialInstallState_t state) {
  switch (state) {
    case Remove:
      return L"unsent";
    case LeaveAsIs:
      return L"partialsent";
    case FullInstall:
      return L"sent";
  }
  return L"";
}

std::wstring DescriptionDiv(unsigned short n, std::wstring const& suffix, std::wstring const& classWord,
                            std::wstring const& text) {
  std::wstring out = L"    <div class='description'";
  if (suffix != classWord) out += L" style='display: none;'";
  out += L" id='map_" + std::to_wstring(n) + L"_" + suffix + L"'>" + base::string::HtmlEscape(text) + L"</div>\n";
  return out;
}

std::wstring Option(wchar_t const* value, bool selected, std::wstring const& text) {
  return std::wstring(L"        <option value='") + value + L"' " + (selected ? L"selected='selected'" : L"") + L">" +
         base::string::HtmlEscape(text) + L"</option>\n";
}

// On the device first; then by name, wide characters by value, a prefix first.
bool CompareMapProductItem(MapProductItem_t const& a, MapProductItem_t const& b) {
  if (a.mOnDevice != b.mOnDevice) return a.mOnDevice;
  return a.mName < b.mName;
}

}  // namespace mic_product_items

MapProductItem_t::MapProductItem_t(tdb::Product_t const& product, gdx::Device_t const& device)
    : mProductId(product.ProductId()), mName(product.Name()), mToolTip(product.Name()) {
  gdx::AdditionalFiles_t files;
  uint64_t extra = 0;
  device.AdditionalFilesInfo({product.ProductId()}, files, extra);
  uint64_t const full = ProductSizeEstimateCache().FullProductSizeEstimate(product);
  if (full == 0) {
    BASE_THROW(tdb::BadProductInstallation_t, product.Name(), L"Could not determine size estimate, map must be bad.",
               L"");
  }
  mSizeText = win::FileSizeString(full + extra, win::eFileSizeSystem);
}

MapProductItem_t::MapProductItem_t(gdx::ImgFileInfo_t const& file)
    : mSelected(true), mUneditable(file.preprogrammed), mOnDevice(true), mInstalledBytes(file.size) {
  if (file.productNames.empty()) BASE_THROW(base::except::Assert_t);
  mImgFiles.push_back(file);
  mSizeText = win::FileSizeString(file.size, win::eFileSizeSystem);
  if (file.productNames.size() == 1) {
    mName = file.productNames.begin()->second;
    UpdateSingleProductDeviceInstallNameToolTip();
    return;
  }
  mName = mic_product_items::Texts().mixedMaps + mic_product_items::FileName(file);
  mToolTip = mic_product_items::Texts().mixedMaps;
  for (auto const& [productId, name] : file.productNames) mToolTip += L"\n    " + name;
}

bool MapProductItem_t::AddInstallForImgInfo(gdx::ImgFileInfo_t const& file, gdx::Device_t& device,
                                            gdx::RemovableMedia_t* card) {
  if (!mProductId.IsKnown() || file.productNames.size() != 1 ||
      file.productNames.begin()->first != mProductId.Value()) {
    return false;
  }
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(mProductId.Value());
  if (file.preprogrammed) {
    if (!gdx::ImgFilesAreFullInstallOfProduct({file}, product)) return false;
    mUneditable = true;
  }
  if (!mAdditionalCounted) {
    mAdditionalCounted = true;
    mAdditionalBytes = 0;
    std::vector<std::wstring> extra;
    gdx::AdditionalFilesForImg(&device, file, extra);
    if (card != nullptr) gdx::AdditionalFilesForImg(card, file, extra);
    for (std::wstring const& path : extra) {
      if (win::FileExists(path)) mAdditionalBytes += win::FileSize(path);
    }
  }
  mOnDevice = true;
  mInstalledBytes += file.size;
  mInstalledSizeText = win::FileSizeString(mInstalledBytes + mAdditionalBytes, win::eFileSizeSystem);
  mImgFiles.push_back(file);
  if (gdx::ImgFilesAreFullInstallOfProduct(mImgFiles, product)) {
    mPartial = false;
    mSizeText = mInstalledSizeText;
    mSelected = mOnDevice;
  } else {
    mPartial = true;
  }
  UpdateSingleProductDeviceInstallNameToolTip();
  return true;
}

bool MapProductItem_t::RemoveImgInfo(gdx::ImgFileInfo_t const& file) {
  bool removed = false;
  for (auto it = mImgFiles.begin(); it != mImgFiles.end();) {
    if (it->device == file.device && it->path == file.path) {
      mInstalledBytes -= it->size;
      mInstalledSizeText = win::FileSizeString(mInstalledBytes, win::eFileSizeSystem);
      it = mImgFiles.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return removed;
}

void MapProductItem_t::UpdateSingleProductDeviceInstallNameToolTip() {
  mToolTip = mName + L":";
  for (gdx::ImgFileInfo_t const& file : mImgFiles) mToolTip += L"\n    " + mic_product_items::FileName(file);
}

std::wstring MapProductItem_t::InstallDescString(bool ticked, bool partial, PartialInstallState_t const& choice) const {
  mic_product_items::Texts_t const& texts = mic_product_items::Texts();
  if (partial) {
    switch (choice) {
      case Remove:
        return texts.willUninstall + mInstalledSizeText;
      case LeaveAsIs:
        return texts.partialInstall + mInstalledSizeText;
      case FullInstall:
        return texts.willInstall + mSizeText;
    }
    BASE_THROW(base::except::OutOfRange_t, L"Invalid enum value for PartialInstallState");
  }
  if (ticked) return (mOnDevice ? texts.alreadyInstall : texts.willInstall) + mSizeText;
  return (mOnDevice ? texts.willUninstall : texts.notInstall) + mSizeText;
}

std::wstring MapProductItem_t::Html(unsigned short n) const {
  using namespace mic_product_items;
  std::wstring const index = std::to_wstring(n);
  std::wstring classWord;
  if (mUneditable) {
    classWord = L"uneditable";
  } else if (mPartial) {
    classWord = ClassWord(mPartialState);
  } else {
    classWord = mSelected ? L"sent" : L"unsent";
  }
  std::wstring out;
  if (mUneditable || !mPartial) {
    out += L"<div id='map_" + index + L"' class='map_item " + classWord + L"'";
    if (!mUneditable) out += L" OnClick=\"ItemClicked( " + index + L" );\"";
    out += L" >\n";
    out += L"    <input type='checkbox' id='map_" + index + L"_check'";
    if (mSelected) out += L" checked='checked'";
    if (mUneditable) out += L" disabled='disabled'";
    out += L" />\n";
  } else {
    out += L"<div id='map_" + index + L"' class='map_item " + classWord + L"'>\n";
    out += L"    <select  id='map_" + index + L"_select'";
    out += L" OnChange=\"SelectionChanged( " + index + L" );\" />\n";
    out += Option(L"1", mPartialState == LeaveAsIs, Texts().leaveAsIs);
    out += Option(L"0", mPartialState == Remove, Texts().remove);
    out += Option(L"2", mPartialState == FullInstall, Texts().fullInstall);
    out += L"    </select>\n";
  }
  out += L"    <div class='name'>" + base::string::HtmlEscape(mName) + L"</div>\n";
  if (mUneditable) {
    out += L"    <div class='description'>" +
           base::string::HtmlEscape(InstallDescString(mSelected, mPartial, mPartialState)) + L"</div>\n";
  } else if (mPartial) {
    out += DescriptionDiv(n, L"sent", classWord, InstallDescString(true, true, FullInstall));
    out += DescriptionDiv(n, L"unsent", classWord, InstallDescString(false, true, Remove));
    out += DescriptionDiv(n, L"partialsent", classWord, InstallDescString(false, true, LeaveAsIs));
  } else {
    out += DescriptionDiv(n, L"sent", classWord, InstallDescString(true, false, FullInstall));
    out += DescriptionDiv(n, L"unsent", classWord, InstallDescString(false, false, Remove));
  }
  out += L"</div>\n";
  return out;
}

bool MapProductItem_t::WillInstallNewFiles() const {
  if (mPartial) return mPartialState == FullInstall;
  return mSelected && !mOnDevice;
}

void CreateMapProductItemList(std::map<std::wstring, tdb::VersionedProduct_t> const& versionedProducts,
                              gdx::Device_t& device, gdx::RemovableMedia_t* card,
                              std::vector<gdx::ImgFileInfo_t> const& imgFiles, MapProductItems_t& items) {
  using mic_product_items::kBaseMapProductId;
  items.clear();
  tdb::ProductDir_t const& products = tdb::ProductDir();
  if (device.Capabilities().count(gdx::Capability_t::UnitId) != 0) {
    for (auto const& [name, versioned] : versionedProducts) {
      if (versioned.Versions().empty()) continue;
      tdb::Product_t const& product = versioned.LatestVersionProduct();
      if (product.ProductId() == kBaseMapProductId) continue;
      try {
        items.emplace_back(product, device);
      } catch (tdb::BadProductInstallation_t const&) {
        // A product whose size cannot be estimated is not offered.
      }
    }
  } else {
    // The no-map placeholder (id 0) is no product that could be sent.
    for (auto const& [productId, product] : products) {
      if (productId != kBaseMapProductId && productId != 0) items.emplace_back(product, device);
    }
  }
  for (gdx::ImgFileInfo_t const& file : imgFiles) {
    if (file.productNames.empty()) continue;
    if (file.productNames.size() > 1) {
      items.emplace_back(file);
      continue;
    }
    uint32_t const productId = file.productNames.begin()->first;
    auto const owner = std::find_if(items.begin(), items.end(), [productId](MapProductItem_t const& item) {
      return item.mProductId.IsKnown() && item.mProductId.Value() == productId;
    });
    if (owner != items.end()) {
      if (!owner->AddInstallForImgInfo(file, device, card)) items.emplace_back(file);
    } else if (products.Products().count(productId) != 0) {
      MapProductItem_t item(products.FindProduct(productId), device);
      item.AddInstallForImgInfo(file, device, card);
      items.push_back(item);
    } else {
      items.emplace_back(file);
    }
  }
  std::sort(items.begin(), items.end(), mic_product_items::CompareMapProductItem);
}

}  // namespace mic
