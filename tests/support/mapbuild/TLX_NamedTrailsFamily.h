// A family's keyed files that make a named-trail database (TLX_NamedTrails.h) the family's
// named-trails file. Header-only test support; the user links TDB.
#pragma once

#include <string>

#include "TDB_Family.h"

namespace tlx::mapbuild {

inline tdb::Family_t::KeyedFiles_t NamedTrailsFamilyFiles(std::wstring const& path) {
  return {{tdb::gcTrailsKey, path}};
}

}  // namespace tlx::mapbuild
