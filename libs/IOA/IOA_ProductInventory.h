// The product inventory of a unit (packet 247): the map regions (software parts) stored on
// it. A description file's update entries make one too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IOL_Packet.h"

namespace ioa {

class RegionInfo_t {
 public:
  // What kinds of data a region holds (values 0 to 4).
  using InventoryType_t = uint8_t;

  RegionInfo_t(uint8_t regionId, uint16_t productId, const std::vector<InventoryType_t>& inventoryTypes,
               const std::wstring& textOne, const std::wstring& textTwo, const std::wstring& textThree);

  uint8_t RegionId() const { return mRegionId; }
  uint16_t ProductId() const { return mProductId; }
  const std::vector<InventoryType_t>& InventoryTypes() const { return mInventoryTypes; }
  const std::wstring& TextOne() const { return mTextOne; }
  const std::wstring& TextTwo() const { return mTextTwo; }
  const std::wstring& TextThree() const { return mTextThree; }

  bool operator==(const RegionInfo_t&) const = default;

 private:
  uint8_t mRegionId;
  uint16_t mProductId;
  std::vector<InventoryType_t> mInventoryTypes;
  std::wstring mTextOne;
  std::wstring mTextTwo;
  std::wstring mTextThree;
};

class ProductInventory_t : public iol::Packet_t {
 public:
  ProductInventory_t() : iol::Packet_t(247) {}
  explicit ProductInventory_t(const std::vector<RegionInfo_t>& regions) : iol::Packet_t(247), mRegions(regions) {}

  // Appends each complete region of the frame; a partial last region is dropped.
  void AcceptFrame(const iol::Frame_t& frame) override;

  const std::vector<RegionInfo_t>& Regions() const { return mRegions; }
  std::vector<RegionInfo_t>& Regions() { return mRegions; }

 private:
  std::vector<RegionInfo_t> mRegions;
};

}  // namespace ioa
