#include "GDB_JnxOverlayDataId.h"

namespace gdb {

std::wstring JnxOverlayDataId_t::String() const { return L"JNX overlay: " + mName.Str(); }

}  // namespace gdb
