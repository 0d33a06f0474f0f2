#include "GDX_ImgFileInfo.h"

#include "GDX_RemovableMedia.h"
#include "GDX_TalvexXmlDevice.h"
#include "TDB_Product.h"
#include "TDB_RegionDir.h"
#include "WIN_FileOps.h"

namespace gdx {

bool ImgFilesAreFullInstallOfProduct(std::vector<ImgFileInfo_t> const& files, tdb::Product_t const& product) {
  std::set<uint32_t> held;
  for (ImgFileInfo_t const& file : files) {
    for (ImgFileInfo_t::UniqueMapRegionId_t const& map : file.mapIds) {
      if (map.productId == product.ProductId()) held.insert(map.mapId);
    }
  }
  return held.size() >= product.Regions().LeafRegionCount();
}

void AdditionalFilesForImg(Device_t const* device, ImgFileInfo_t const& file, std::vector<std::wstring>& paths) {
  if (device == nullptr || device->Capabilities().count(Capability_t::SendNamedTrails) == 0) return;
  std::wstring location;
  if (auto const* described = dynamic_cast<TalvexXmlDevice_t const*>(device)) {
    location = described->LocationForXfer(L"NamedTrails", L"NTRL", L"Talvex/SQL", L"Temp", Send);
  } else if (auto const* medium = dynamic_cast<RemovableMedia_t const*>(device)) {
    location = medium->LocationForXfer(L"db", L"Talvex/SQL", file.partNumber);
  }
  if (location.empty()) return;
  // The location's folder and extension around the image's part number. Both kinds of
  // device are mounted volumes, so the absolute path is asked of the file system.
  std::size_t const slash = location.find_last_of(L'/');
  std::wstring const folder = slash == std::wstring::npos ? std::wstring() : location.substr(0, slash + 1);
  std::wstring const name = location.substr(folder.size());
  std::size_t const dot = name.find_last_of(L'.');
  std::wstring const extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
  std::wstring const candidate = folder + file.partNumber + extension;
  if (win::FileExists(candidate)) paths.push_back(candidate);
}

}  // namespace gdx
