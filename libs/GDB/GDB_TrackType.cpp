#include "GDB_TrackType.h"

#include <map>

#include "BASE_Exception.h"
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

void TrackType_t::Read(doc::Input_t& in) {
  if (!in.Stream().good()) return;
  int32_t value = 0;
  in.Stream() >> value;
  if (!in.Stream().good()) return;
  if (static_cast<uint32_t>(value) > 1) {
    in.Stream().setstate(bin::ios::errorbit);
    return;
  }
  mType = Type_t(value);
}

void TrackType_t::Write(doc::Output_t& out) const { out.Stream() << static_cast<uint32_t>(mType); }

}  // namespace gdb
