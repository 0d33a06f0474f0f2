// The mark that keeps a waypoint out of written GPX files: a stored boolean extension of
// the waypoint under index 1 whose value is true. Nothing in the program sets it; it
// arrives only with stored waypoint records.
#pragma once

#include <memory>

#include "BASE_Extensions.h"
#include "GDB_Waypoint.h"

template <>
struct base::containers::ExtensionTraits_t<base::containers::ValueExtension_t<bool>> {
  static const char* Id() { return "5B1E4C07-2D7A-4E41-9F0B-6A3C8D2E7F14"; }
};

namespace gpxex {

inline constexpr uint64_t gcExportExclusionIndex = 1;

inline bool IsExcludedFromExport(const gdb::Waypoint_t& waypoint) {
  const std::shared_ptr<base::containers::ValueExtension_t<bool>> mark =
      waypoint.Extensions().GetExtension<base::containers::ValueExtension_t<bool>>(gcExportExclusionIndex);
  return mark && mark->value;
}

}  // namespace gpxex
