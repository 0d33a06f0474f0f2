#include "GDX_ImgFileInfo.h"

#include "TDB_Product.h"
#include "TDB_RegionDir.h"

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

}  // namespace gdx
