// The display-name keys of the waypoint symbols: for each built-in symbol (0 to 265) and
// each custom symbol (500 to 563) the key of its name in string table "gdb".
#pragma once

#include <map>
#include <string>

#include "GDB_Symbol.h"

namespace gdb {

using SymbolImageMap_t = std::map<Symbol_t, std::wstring>;

// The process-wide table, filled on the first call and read-only after it. The first
// call must not race another first call; afterwards any thread may read the table.
// A symbol without an entry has no display name.
const SymbolImageMap_t& SymbolImageMap();

}  // namespace gdb
