// Helpers the transfers of the user-data channel share: device names in wide text and keys
// renamed after them.
#pragma once

#include <string>

#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace iog::channel {

// A device name (8-bit text as the unit sent it) in wide text, by the system encoding.
inline std::wstring Wide(const std::string& deviceName) { return glo::wstring(deviceName, win::SystemEncoding()); }

inline gdb::WaypointId_t Named(const gdb::WaypointId_t& key, const std::wstring& name) {
  return gdb::WaypointId_t(gdb::Name_t(name), key.Type(), key.Flag());
}

inline gdb::TrackId_t Named(const gdb::TrackId_t& key, const std::wstring& name) {
  return gdb::TrackId_t(gdb::Name_t(name), key.Type().Type());
}

}  // namespace iog::channel
