// The names of the display colours of routes and tracks, as the "DisplayColor" element of
// their GpxExtensions v3 extension writes them.
#pragma once

#include <string>

#include "GDB_Color.h"
#include "GLO_LookupTables.h"

namespace gpxex {

using DisplayColorTable_t = glo::TwoWayLookupTable_t<gdb::Color_t, std::wstring>;

// The 17 colours 1 ("Black") to 17 ("Transparent") with their names, built on the first
// call. Look up by colour with FindByFirst, by name (exact, case-sensitive) with
// FindBySecond; a miss gives end().
const DisplayColorTable_t& DisplayColorTable();

}  // namespace gpxex
