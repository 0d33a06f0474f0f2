#include "GDB_TrackType.h"

#include <map>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "WIN_ResourceString.h"

namespace gdb {

namespace gdb_tracktype {

// The names of the two types, looked up on first use and kept.
std::map<int32_t, std::wstring> const& TypeNames() {
  static const std::map<int32_t, std::wstring> names = {
      {0, win::ResourceString(L"gdb", L"IDS_GDB_140", __FILE__, __LINE__)},
      {1, win::ResourceString(L"gdb", L"IDS_GDB_128", __FILE__, __LINE__)},
  };
  return names;
}

}  // namespace gdb_tracktype

std::wstring const& TrackType_t::String() const {
  auto const& names = gdb_tracktype::TypeNames();
  auto found = names.find(mType);
  // The source position of this error is fixed (the text and line that error reports
  // name), not where the throw stands in this file.
  if (found == names.end()) {
    throw base::except::OutOfRange_t("GDB_TrackType", 57, L"No display name for this track type.");
  }
  return found->second;
}

bool TrackType_t::Assign(int32_t value) {
  if (static_cast<uint32_t>(value) > 1) return false;
  mType = Type_t(value);
  return true;
}

void TrackType_t::Read(doc::Input_t& in) {
  if (!in.Stream().good()) return;
  int32_t value = 0;
  in.Stream() >> value;
  if (!in.Stream().good()) return;
  if (!Assign(value)) in.Stream().setstate(bin::ios::errorbit);
}

bool TrackType_t::Decode(std::span<unsigned char const>& bytes) {
  if (bytes.size() < sizeof(int32_t) || !Assign(bin::detail::FromLittleEndian<int32_t>(bytes.data()))) return false;
  bytes = bytes.subspan(sizeof(int32_t));
  return true;
}

void TrackType_t::Write(doc::Output_t& out) const { out.Stream() << static_cast<uint32_t>(mType); }

void TrackType_t::Encode(std::vector<unsigned char>& to) const {
  unsigned char bytes[sizeof(uint32_t)];
  bin::detail::ToLittleEndian(static_cast<uint32_t>(mType), bytes);
  to.insert(to.end(), bytes, bytes + sizeof bytes);
}

}  // namespace gdb
