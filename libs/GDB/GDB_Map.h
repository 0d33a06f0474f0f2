// One map of an installed map product, as the geodata database keeps it: product id, map
// id, names and a list of further numbers. Maps order by product id, then by map id.
//
// Stream form (every data version): u32 product id, u32 map id, the product name, the
// name and the area name as String_t, then each number as a u32 and a u32 0 at the end.
// A record that ends right after the area name has no numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDB_Key.h"
#include "GDB_Name.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Map_t : public Key_t {
 public:
  Map_t() = default;
  Map_t(uint32_t mapId, Name_t const& name, uint32_t productId, std::wstring const& productName,
        std::wstring const& areaName);

  Name_t Name() const override { return mName; }
  // "Map: " and the name's text.
  std::wstring String() const override;

  uint32_t MapId() const { return mMapId; }
  uint32_t ProductId() const { return mProductId; }
  std::wstring const& ProductName() const { return mProductName; }
  std::wstring const& AreaName() const { return mAreaName; }
  // Further numbers of the map, filled by the subsystems that know their meaning. A 0
  // would end the list in the stream, so zeros are not written.
  std::vector<uint32_t> const& Numbers() const { return mNumbers; }
  std::vector<uint32_t>& Numbers() { return mNumbers; }

  // By product id, then by map id, both unsigned.
  bool LessThan(Map_t const& other) const {
    return mProductId != other.mProductId ? mProductId < other.mProductId : mMapId < other.mMapId;
  }
  bool operator<(Map_t const& other) const { return LessThan(other); }

  // Every field changes only when the stream is still good after the last one.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  uint32_t mMapId = 0;
  gdb::Name_t mName;
  uint32_t mProductId = 0;
  std::wstring mProductName;
  std::wstring mAreaName;
  std::vector<uint32_t> mNumbers;
};

}  // namespace gdb
