/*
 * Weighs new maps against the images already on a device and works out what to overwrite, send
 * again, describe or remove. Planning credits the bytes of replaced images to a shared free-space
 * map, and the transfer check then debits that same map piece by piece, so the plan has to run
 * first. The MapServicesIntf_t bodies here are neutral defaults, while the free functions go
 * through MapServices() for the map work itself. Preprogrammed images are kept out of replacement,
 * of the selection and of the recognized and unrecognized lists.
 */
#include "GDX_MapTransfer.h"

#include <set>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "DSK_Disk.h"
#include "GDX_DeviceServices.h"
#include "GDX_DeviceXferIntf.h"
#include "GDX_RemovableMedia.h"
#include "GDX_TalvexXmlDevice.h"
#include "GDB_Database.h"
#include "GLO_Exception.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "TDB_RegionDir.h"
#include "TDB_VersionedProduct.h"
#include "TUI_MessageBox.h"
#include "WIN_DebugServer.h"
#include "WIN_ResourceString.h"

namespace gdx_map_transfer {

// Yes/No, warning style, No the default.
constexpr unsigned int kOverwriteQuestionFlags = 0x134;
constexpr int kAnswerNo = 7;

bool IsInstalled(uint32_t productId) { return tdb::ProductDir().Products().count(productId) != 0; }

// The volume prefix of a described unit or a removable medium; empty for other devices.
std::wstring VolumePrefixOf(gdx::Device_t& device) {
  if (auto* described = dynamic_cast<gdx::TalvexXmlDevice_t*>(&device)) return described->VolumePrefix();
  if (auto* removable = dynamic_cast<gdx::RemovableMedia_t*>(&device)) return removable->VolumePrefix();
  return std::wstring();
}

// Adds the record's size to its volume's free bytes and lists it for replacement, unless it
// is preprogrammed or its volume is not among the free-space entries.
void Replace(const gdx::ImgFileInfo_t& info, gdx::FreeSpace_t& freeSpace, gdx::ImgFileInfos_t& replaced) {
  if (info.preprogrammed) return;
  const auto volume = freeSpace.find(info.device);
  if (volume == freeSpace.end()) return;
  // The credit happens here, before anything is deleted: a volume with 100 bytes free and a
  // replaced image of 40 counts as 140 from now on. Calling this twice for one record would count
  // its size twice.
  volume->second += info.size;
  replaced.push_back(info);
}

}  // namespace gdx_map_transfer

namespace gdx {

bool MapServicesIntf_t::IsOkToOverwriteMapSet(DeviceXferIntf_t& transfer, tui::MessageBoxIntf_t& messageBox,
                                              const std::wstring& path) {
  return AskToOverwriteMapSet(transfer, messageBox, path);
}

bool AskToOverwriteMapSet(DeviceXferIntf_t& transfer, tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  using namespace gdx_map_transfer;
  if (!transfer.FileExists(path)) return true;
  // Opening and checking share one try block, so a failure in either falls through to the
  // questions instead of refusing or allowing the overwrite by itself.
  try {
    const glo::SmartPtr_t<dsk::Disk_t> disk = OpenDeviceImage(transfer, path, 8);
    if (!disk->IsPreprogrammed()) return true;
  } catch (const glo::Exception_t&) {
    // An image that cannot be examined may be a factory image: the user decides.
  }
  // Only the No answer stops the overwrite, and it does so before the second question is shown.
  if (messageBox.Ask(win::ResourceString(L"gdx", L"IDS_GDX_43", __FILE__, __LINE__), kOverwriteQuestionFlags) ==
      kAnswerNo) {
    return false;
  }
  return messageBox.Ask(win::ResourceString(L"gdx", L"IDS_GDX_42", __FILE__, __LINE__), kOverwriteQuestionFlags) !=
         kAnswerNo;
}

// Compares counts, not ids. The set makes a map found in two images count once: images holding
// maps 1, 2 and 2, 3 give three distinct maps, which is full for a product with three leaf
// regions. With no leaf regions, even an empty list counts as full.
bool ImgFilesAreFullInstallOfProduct(const ImgFileInfos_t& infos, const tdb::Product_t& product) {
  const uint32_t productId = product.ProductId();
  std::set<uint32_t> mapIds;
  for (const ImgFileInfo_t& info : infos) {
    if (info.productNames.count(productId) == 0) continue;
    for (const ImgFileInfo_t::UniqueMapRegionId_t& id : info.mapIds) {
      if (id.productId == productId) mapIds.insert(id.mapId);
    }
  }
  return mapIds.size() >= product.Regions().LeafRegionCount();
}

// Works in two passes: the device's images are first filed under their versioned product name,
// then each product is compared with what was filed. A product with no image on the device has
// nothing current, so it is planned for sending unless its region tree has no leaves.
LatestProductsPlan_t PlanLatestDeviceProducts(const ImgFileInfos_t& infos, const tdb::VersionedProducts_t& products,
                                              FreeSpace_t& freeSpace) {
  // The device's images by versioned product name and version.
  std::map<std::wstring, std::vector<std::pair<uint16_t, const ImgFileInfo_t*>>> filed;
  const tdb::ProductDir_t& directory = tdb::ProductDir();
  for (const ImgFileInfo_t& info : infos) {
    // An image holding several products, or none, is not filed. It is therefore neither replaced
    // nor counted towards a full install.
    if (info.productNames.size() != 1) continue;
    const auto installed = directory.Products().find(info.productNames.begin()->first);
    if (installed == directory.Products().end()) continue;
    // The version comes from the installed product with the image's product id, not from the image
    // record. The stored pointers refer to the caller's records, so infos must stay unchanged
    // until the plan is returned.
    filed[tdb::GetVersionedProductName(installed->second)].emplace_back(installed->second.Version().Value(), &info);
  }
  LatestProductsPlan_t plan;
  for (const auto& [name, versioned] : products) {
    if (versioned.Versions().empty()) continue;
    const tdb::Product_t& latest = versioned.LatestVersionProduct();
    const uint16_t latestVersion = latest.Version().Value();
    ImgFileInfos_t current;
    const auto images = filed.find(versioned.Name());
    if (images != filed.end()) {
      for (const auto& [version, info] : images->second) {
        // With 300 as the latest version, an image of version 200 is listed for replacement at
        // once, one of 300 is held back for the completeness check, and one of 310 is left alone.
        if (version < latestVersion) {
          gdx_map_transfer::Replace(*info, freeSpace, plan.imagesToReplace);
        } else if (version == latestVersion) {
          current.push_back(*info);
        }
      }
    }
    // Older images are already listed by now, so they are replaced even when the latest version is
    // complete and the product itself is not sent again.
    if (ImgFilesAreFullInstallOfProduct(current, latest)) continue;
    // An incomplete set of current images is replaced as a whole, because the product is sent
    // again with all its maps and the old images' space is needed for it.
    for (const ImgFileInfo_t& info : current) gdx_map_transfer::Replace(info, freeSpace, plan.imagesToReplace);
    plan.productIds.push_back(latest.ProductId());
  }
  return plan;
}

void MapServicesIntf_t::AddMapsInProductToDb(const tdb::Product_t&, gdb::Database_t&) {}

void MapServicesIntf_t::AddMapsInPartialProductToDb(const tdb::Product_t&, const std::set<unsigned int>&,
                                                    gdb::Database_t&) {}

// The default reports failure with no pieces, which makes BuildTransferDbForLatestDeviceProducts
// return false after it has already filled in its product and image lists.
bool MapServicesIntf_t::SplitNMapDatabase(const gdb::Database_t&, const std::vector<unsigned long long>&,
                                          std::vector<MapImagePiece_t>& pieces) {
  pieces.clear();
  return false;
}

unsigned long long MapServicesIntf_t::AdditionalFilesSizeEstimate(const gdb::Database_t&, Device_t&) { return 0; }

// A false result does not undo anything: the product list, the images to replace, the selection
// and the changed free bytes all stay with the caller.
bool BuildTransferDbForLatestDeviceProducts(uint32_t /*unitId*/, Device_t& device, const ImgFileInfos_t& infos,
                                            const tdb::VersionedProducts_t& products, FreeSpace_t& freeSpace,
                                            std::vector<uint32_t>& productIds, ImgFileInfos_t& imagesToReplace,
                                            gdb::Database_t& selection) {
  MapServicesIntf_t& services = MapServices();
  LatestProductsPlan_t plan = PlanLatestDeviceProducts(infos, products, freeSpace);
  const tdb::ProductDir_t& directory = tdb::ProductDir();
  for (uint32_t productId : plan.productIds) {
    const auto installed = directory.Products().find(productId);
    if (installed != directory.Products().end()) services.AddMapsInProductToDb(installed->second, selection);
  }
  // The product ids overwrite the caller's list, whereas the images to replace are appended to
  // whatever the caller's list already holds.
  productIds = std::move(plan.productIds);
  imagesToReplace.insert(imagesToReplace.end(), plan.imagesToReplace.begin(), plan.imagesToReplace.end());
  if (freeSpace.size() > 2) {
    win::DebugServer().PrintStr(
        L"WARNING: more than two device spaces passed in, ordering of volume spaces may be arbitrary.");
  }
  // The spaces in the order they fill: one without a unit id (a card) that comes after the
  // first goes in front, the one that was in front moves to the end.
  std::vector<std::pair<win::UniqueDeviceId_t, unsigned long long>> spaces;
  // For a unit U followed by cards C1 and C2 the order becomes U, then C1 U, then C2 U C1. The
  // front entry has to be copied to the end before it is overwritten.
  for (const auto& [id, bytes] : freeSpace) {
    if (spaces.empty() || id.UnitId().IsKnown()) {
      spaces.emplace_back(id, bytes);
    } else {
      spaces.emplace_back(spaces.front());
      spaces.front() = {id, bytes};
    }
  }
  std::vector<unsigned long long> limits;
  // Limits and spaces run in parallel: a piece's space index, chosen against the limits, is later
  // used to look up the volume in spaces.
  for (const auto& space : spaces) limits.push_back(space.second);
  std::vector<MapServicesIntf_t::MapImagePiece_t> pieces;
  if (!services.SplitNMapDatabase(selection, limits, pieces)) {
    win::DebugServer().PrintStr(
        L"WARNING: failure inside map database split when checking transfer DB size, ignoring results.");
    return false;
  }
  bool fits = true;
  for (const MapServicesIntf_t::MapImagePiece_t& piece : pieces) {
    // A piece without a space means the maps do not fit, but the loop goes on so that the
    // remaining pieces are still taken from their volumes.
    if (!piece.spaceIndex.IsKnown()) {
      fits = false;
      continue;
    }
    if (piece.spaceIndex.Value() >= spaces.size()) continue;
    const auto free = freeSpace.find(spaces[piece.spaceIndex.Value()].first);
    if (free == freeSpace.end()) continue;
    // Compared before subtracting because the sizes are unsigned and would wrap. With 100 bytes
    // free and a piece of 150, the volume drops to 0 and the result is false.
    if (free->second < piece.size) {
      free->second = 0;
      win::DebugServer().PrintStr(
          L"WARNING: IMG sizes are bigger than the device they're supposed to fit on.  Makes no sense.");
      fits = false;
    } else {
      free->second -= piece.size;
    }
  }
  if (!fits) return false;
  const unsigned long long additional = services.AdditionalFilesSizeEstimate(selection, device);
  if (additional == 0) return true;
  // The additional files must fit whole on one volume: 40 bytes do not fit on two volumes with 30
  // each. This walks the map's own key order, not the card-first order built above.
  for (auto& [id, bytes] : freeSpace) {
    if (bytes >= additional) {
      bytes -= additional;
      return true;
    }
  }
  return false;
}

void AddImgFilesToDatabase(const ImgFileInfos_t& infos, gdb::Database_t& selection) {
  const tdb::ProductDir_t& directory = tdb::ProductDir();
  // Gathering the ids first merges a product's maps from several images, so each product is handed
  // over in one call and a repeated map only once.
  std::map<uint32_t, std::set<unsigned int>> maps;
  for (const ImgFileInfo_t& info : infos) {
    if (info.preprogrammed) continue;
    for (const ImgFileInfo_t::UniqueMapRegionId_t& id : info.mapIds) {
      // Dropping products that are not installed here is what allows the lookup in the next loop
      // to be dereferenced without a check.
      if (directory.Products().count(id.productId) != 0) maps[id.productId].insert(id.mapId);
    }
  }
  for (const auto& [productId, regionIds] : maps) {
    MapServices().AddMapsInPartialProductToDb(directory.Products().find(productId)->second, regionIds, selection);
  }
  selection.transaction_complete();
}

std::vector<std::wstring> DescriptionForImgContents(const ImgFileInfos_t& infos) {
  std::map<uint32_t, std::wstring> names;
  // Inserting keeps the first name met for a product id, so later records with another name for it
  // do not change the line.
  for (const ImgFileInfo_t& info : infos) names.insert(info.productNames.begin(), info.productNames.end());
  std::vector<std::wstring> lines;
  if (names.empty()) return lines;
  const tdb::ProductDir_t& directory = tdb::ProductDir();
  for (const auto& [productId, name] : names) {
    std::wstring line = name;
    const auto installed = directory.Products().find(productId);
    // Completeness is measured over all the records passed in, so a product spread over two images
    // can still be whole. A product that is not installed has no region tree to compare with and
    // keeps its plain name.
    if (installed != directory.Products().end() && !ImgFilesAreFullInstallOfProduct(infos, installed->second)) {
      line += win::ResourceString(L"mic", L"IDS_MIC_PARTIALLABEL", __FILE__, __LINE__);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::wstring DescriptionStringForImgContents(const ImgFileInfos_t& infos) {
  std::wstring text;
  for (const std::wstring& line : DescriptionForImgContents(infos)) text += line + L"\n";
  return text;
}

void GetRecognizedProductInfos(Device_t& device, Device_t* secondDevice, ImgFileInfos_t& recognized,
                               ImgFileInfos_t& unrecognized, uint64_t& unrecognizedSize) {
  recognized.clear();
  unrecognized.clear();
  ImgFileInfos_t infos;
  DeviceImgFileInfoCache().ImgFileInfo(device, infos);
  if (secondDevice != nullptr) DeviceImgFileInfoCache().ImgFileInfo(*secondDevice, infos);
  unrecognizedSize = 0;
  for (const ImgFileInfo_t& info : infos) {
    if (info.preprogrammed) continue;
    // One missing product is enough to make the image unrecognized. An image that names no
    // products stays recognized, since nothing contradicts the initial true.
    bool allInstalled = true;
    for (const auto& product : info.productNames) allInstalled = allInstalled && gdx_map_transfer::IsInstalled(product.first);
    if (allInstalled) {
      recognized.push_back(info);
    } else {
      unrecognized.push_back(info);
      unrecognizedSize += info.size;
    }
  }
}

void FilesToRemoveForImg(Device_t* device, const ImgFileInfo_t& info, std::vector<std::wstring>& paths) {
  BASE_ASSERT(device != nullptr && device->SupportsFileIntf());
  const std::wstring prefix = gdx_map_transfer::VolumePrefixOf(*device);
  DeviceXferIntf_t* transfer = device->GetFileXferIntf();
  // The same path can exist on several volumes, so the record's volume must match this device's
  // prefix before the file is looked up.
  if (info.device.VolumePath().IsKnown() && info.device.VolumePath().Value() == prefix && transfer != nullptr &&
      transfer->FileExists(info.path)) {
    paths.push_back(info.path);
  }
  // Runs even when the image itself was not listed, so its additional files can be found on a
  // device that does not hold the image.
  AdditionalFilesForImg(device, info, paths);
}

void AdditionalFilesForImg(Device_t* device, const ImgFileInfo_t& info, std::vector<std::wstring>& paths) {
  if (device == nullptr) return;
  std::wstring location;
  if (auto* described = dynamic_cast<TalvexXmlDevice_t*>(device)) {
    if (described->Capabilities().count(Capability_t::SendNamedTrails) == 0) return;
    location = described->LocationForXfer(L"NamedTrails", L"NTRL", L"Talvex/SQL", L"Temp", Send);
  } else if (auto* removable = dynamic_cast<RemovableMedia_t*>(device)) {
    if (removable->Capabilities().count(Capability_t::SendNamedTrails) == 0) return;
    location = removable->LocationForXfer(L"db", L"Talvex/SQL", info.partNumber);
  } else {
    return;
  }
  if (location.empty()) return;
  const base::file::Path_t split(location);
  // Only the folder and extension of the transfer location are kept; its file name gives way to
  // the part number, so a location ending in a.db leads to the part number followed by .db.
  const std::wstring candidate = split.Prefix() + split.Folder() + info.partNumber + split.Extension();
  DeviceXferIntf_t* transfer = device->GetFileXferIntf();
  if (transfer != nullptr && transfer->FileExists(candidate)) paths.push_back(candidate);
}

}  // namespace gdx
