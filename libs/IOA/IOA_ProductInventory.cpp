#include "IOA_ProductInventory.h"

#include <cstring>

#include "BIN_Stream.h"
#include "WIN_Encoding.h"

namespace ioa {

RegionInfo_t::RegionInfo_t(uint8_t regionId, uint16_t productId, const std::vector<InventoryType_t>& inventoryTypes,
                           const std::wstring& textOne, const std::wstring& textTwo, const std::wstring& textThree)
    : mRegionId(regionId),
      mProductId(productId),
      mInventoryTypes(inventoryTypes),
      mTextOne(textOne),
      mTextTwo(textTwo),
      mTextThree(textThree) {}

namespace ioa_productinventory {

// A fixed 13-byte text: UTF-8 up to its first NUL, the last byte always taken as NUL.
std::wstring FixedText(const unsigned char* field) {
  const std::size_t length = strnlen(reinterpret_cast<const char*>(field), 12);
  return bin::DecodeText(std::string_view(reinterpret_cast<const char*>(field), length), win::gcEncodingUtf8);
}

}  // namespace ioa_productinventory

void ProductInventory_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t stream(frame);
  SetUtf8(stream);
  for (;;) {
    if (stream.RemainingSize() == 0) return;
    unsigned char regionId = 0, reserved = 0;
    uint16_t productId = 0;
    uint32_t flags = 0;
    unsigned char first[13] = {}, second[13] = {};
    std::wstring third;
    stream >> regionId >> reserved >> productId >> flags;
    stream.BinInput(first, sizeof first);
    stream.BinInput(second, sizeof second);
    stream >> third;
    if (!stream.good()) return;
    std::vector<RegionInfo_t::InventoryType_t> types;
    for (uint8_t bit = 0; bit <= 4; ++bit)
      if (flags & (1u << bit)) types.push_back(bit);
    mRegions.emplace_back(regionId, productId, types, ioa_productinventory::FixedText(second),
                          ioa_productinventory::FixedText(first), third);
  }
}

}  // namespace ioa
