/*
 * Makes the key from an older record's name and gives its readable text.
 */
#include "GDB_JnxOverlayDataId.h"

#include "GDB_OldOverlay.h"

namespace gdb {

JnxOverlayDataId_t::JnxOverlayDataId_t(OldOverlayDataId_t const& old) : mName(old.Name()) {}

std::wstring JnxOverlayDataId_t::String() const { return L"JNX overlay: " + mName.Str(); }

}  // namespace gdb
