// The map of known format identifiers per data-type keyword that the device code passes to
// the description readers, for the reader tests and the fuzz target. Header-only.
#pragma once

#include "GDX_DeviceFiles.h"
#include "impl/GDX_MSTORIdentifiers.h"
#include "impl/GDX_MSTORKeywords.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx_known_identifiers {

inline gdx::KnownIdentifiers_t FullMap() { return gdx::KnownIdentifiers(); }

}  // namespace gdx_known_identifiers
