#include "IOA_ProductInventory.h"

namespace ioa {

RegionInfo_t::RegionInfo_t(uint8_t regionId, uint16_t productId, const std::vector<InventoryType_t>& inventoryTypes,
                           const std::wstring& textOne, const std::wstring& textTwo, const std::wstring& textThree)
    : mRegionId(regionId),
      mProductId(productId),
      mInventoryTypes(inventoryTypes),
      mTextOne(textOne),
      mTextTwo(textTwo),
      mTextThree(textThree) {}

}  // namespace ioa
