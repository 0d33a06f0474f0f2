/*
 * Builds, describes and streams a map record. Read fills a separate Map_t and hands it to
 * CommitIfGood at the end. The stream has the product id before the map id, the reverse of the
 * constructor's parameter order.
 */
#include "GDB_Map.h"

#include "DOC_Document.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"

namespace gdb {

Map_t::Map_t(uint32_t mapId, Name_t const& name, uint32_t productId, std::wstring const& productName,
             std::wstring const& areaName)
    : mMapId(mapId), mName(name), mProductId(productId), mProductName(productName), mAreaName(areaName) {}

std::wstring Map_t::String() const { return L"Map: " + mName.Str(); }

void Map_t::Write(doc::Output_t& out) const {
  bin::ostream& s = out.Stream();
  s << mProductId << mMapId;
  String_t(mProductName).Write(out);
  String_t(mName.Str()).Write(out);
  String_t(mAreaName).Write(out);
  for (uint32_t number : mNumbers) {
    // The numbers 5, 0, 7 go out as 5, 7 and the closing 0, so they read back as 5, 7.
    if (number != 0) s << number;
  }
  s << uint32_t{0};
}

void Map_t::Read(doc::Input_t& in) {
  bin::istream& s = in.Stream();
  Map_t fresh;
  s >> fresh.mProductId >> fresh.mMapId;
  String_t productName;
  String_t name;
  String_t areaName;
  productName.Read(in);
  name.Read(in);
  areaName.Read(in);
  fresh.mProductName = productName.Str();
  fresh.mName = Name_t(name.Str());
  fresh.mAreaName = areaName.Str();
  if (s.good() && !s.eof()) {
    for (;;) {
      uint32_t number = 0;
      s >> number;
      // A failed read ends the list as the closing 0 does; the stream state then tells the two
      // apart for CommitIfGood.
      if (!s.good() || number == 0) break;
      fresh.mNumbers.push_back(number);
    }
  }
  CommitIfGood(in, *this, std::move(fresh));
}

}  // namespace gdb
