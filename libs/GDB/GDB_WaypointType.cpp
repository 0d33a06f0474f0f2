/*
 * Names, classifies and stores the number that tells a waypoint's kind. Both readers pass the
 * number through one range check, and both writers through one step that lowers types the target
 * version does not know to 0. The stream and byte forms therefore follow the same rules.
 */
#include "GDB_WaypointType.h"

#include <vector>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_Versioned.h"
#include "WIN_ResourceString.h"

namespace gdb {

namespace gdb_waypointtype {

// The display names of types 0 to 13, looked up once.
std::vector<std::wstring> const& TypeNames() {
  // The position in this list is the type number, so the order of the keys matters.
  static const std::vector<std::wstring> names = [] {
    static wchar_t const* const keys[] = {L"IDS_GDB_140", L"IDS_GDB_128", L"IDS_GDB_141", L"IDS_GDB_142",
                                          L"IDS_GDB_143", L"IDS_GDB_144", L"IDS_GDB_145", L"IDS_GDB_146",
                                          L"IDS_GDB_147", L"IDS_GDB_148", L"IDS_GDB_149", L"IDS_GDB_150",
                                          L"IDS_GDB_151", L"IDS_GDB_542"};
    std::vector<std::wstring> texts;
    for (wchar_t const* key : keys) texts.push_back(win::ResourceString(L"gdb", key, __FILE__, __LINE__));
    return texts;
  }();
  return names;
}

// The highest type a document of the data version stores.
int32_t HighestStoredType(unsigned short version) {
  if (version <= 108) return 12;
  if (version <= 154) return 14;
  return WaypointType_t::mcHighestType;
}

}  // namespace gdb_waypointtype

std::wstring const& WaypointType_t::String() const {
  using namespace gdb_waypointtype;
  auto const& names = TypeNames();
  // Types 14 to 20 are valid but have no name here, so they throw too.
  if (mType < 0 || static_cast<std::size_t>(mType) >= names.size()) {
    BASE_THROW(base::except::OutOfRange_t, L"No display name for this waypoint type.");
  }
  return names[static_cast<std::size_t>(mType)];
}

bool WaypointType_t::IsUser() const {
  switch (mType) {
    case 0:
    case 14:
    case 15:
    case 16:
    case 17:
    case 19:
    case 20:
      return true;
    default:
      return false;
  }
}

bool WaypointType_t::Assign(int32_t value) {
  if (value < 0 || value > mcHighestType) return false;
  mType = Type_t(value);
  return true;
}

void WaypointType_t::Read(doc::Input_t& in) {
  int32_t value = 0;
  in.Stream() >> value;
  // After a failed read `value` says nothing about the document, so it must not be assigned.
  if (!in.Stream().good()) return;
  if (!Assign(value)) in.Stream().setstate(bin::ios::errorbit);
}

bool WaypointType_t::Decode(std::span<unsigned char const>& bytes) {
  // The length is tested first, so no byte is read past the end of a short span.
  if (bytes.size() < sizeof(int32_t) || !Assign(bin::detail::FromLittleEndian<int32_t>(bytes.data()))) return false;
  bytes = bytes.subspan(sizeof(int32_t));
  return true;
}

int32_t WaypointType_t::Stored(unsigned short dataVersion) const {
  using namespace gdb_waypointtype;
  int32_t const value = mType;
  return value < 0 || value > HighestStoredType(dataVersion) ? 0 : value;
}

void WaypointType_t::Write(doc::Output_t& out) const { out.Stream() << Stored(DataVersion(out)); }

void WaypointType_t::Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const {
  unsigned char bytes[sizeof(int32_t)];
  // The low byte comes first: type 17 is stored as 11 00 00 00 in hexadecimal.
  bin::detail::ToLittleEndian(Stored(dataVersion), bytes);
  to.insert(to.end(), bytes, bytes + sizeof bytes);
}

}  // namespace gdb
