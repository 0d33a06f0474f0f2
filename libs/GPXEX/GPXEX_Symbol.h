// The names that stand for waypoint symbols in the "sym" element of GPX waypoints and
// route points: one fixed table, built on first use and shared by every thread.
#pragma once

#include <map>
#include <string>

#include "GDB_Symbol.h"

namespace gpxex {

// Symbol number -> name, ascending: symbols 0 to 265 and 500 to 563, 330 entries.
using SymbolMap_t = std::map<gdb::Symbol_t, const wchar_t*>;

// The table; the first call builds it, every later call returns the same map.
const SymbolMap_t& Symbols();

// The GPX name of the symbol. A symbol without a name throws base::except::OutOfRange_t
// with an empty message.
std::wstring SymbolName(gdb::Symbol_t symbol);

// The symbol whose name equals the text without regard to case (the text is compared as
// it stands, blanks included); 18, the plain waypoint, when no name matches.
gdb::Symbol_t SymbolFromName(const std::wstring& name);

}  // namespace gpxex
