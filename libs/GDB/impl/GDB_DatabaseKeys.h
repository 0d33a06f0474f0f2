// The numbered forms of item keys that the unique-key helpers try in turn.
#pragma once

#include <cstdio>
#include <string>

#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"

namespace gdb {

// The name, a blank and n; both flags kept.
inline RouteId_t NumberedRteKey(RouteId_t const& key, unsigned n) {
  return RouteId_t(Name_t(key.Name().Str() + L" " + std::to_wstring(n)), key.AutoNamed(), key.ReadOnly());
}

// The name, a blank and n with at least three digits; type and read-only mark kept.
inline TrackId_t NumberedTrkKey(TrackId_t const& key, unsigned n) {
  wchar_t digits[16];
  std::swprintf(digits, 16, L"%03u", n);
  TrackId_t numbered(Name_t(key.Name().Str() + L" " + digits), key.Type().Type());
  numbered.Flag(key.Flag());
  return numbered;
}

inline KmlOverlayDataId_t NumberedKovlKey(KmlOverlayDataId_t const& key, unsigned n) {
  return KmlOverlayDataId_t(Name_t(key.Name().Str() + L" " + std::to_wstring(n)));
}

inline JnxOverlayDataId_t NumberedJovlKey(JnxOverlayDataId_t const& key, unsigned n) {
  return JnxOverlayDataId_t(Name_t(key.Name().Str() + L" " + std::to_wstring(n)));
}

// The name cut so that n fits within the limit, then n without a separator; type and
// read-only mark kept.
inline WaypointId_t NumberedWptKey(WaypointId_t const& key, unsigned n, unsigned limit) {
  const std::wstring number = std::to_wstring(n);
  const std::size_t keep = limit > number.size() ? limit - number.size() : 0;
  return WaypointId_t(Name_t(key.Name().Str().substr(0, keep) + number), key.Type(), key.Flag());
}

}  // namespace gdb
