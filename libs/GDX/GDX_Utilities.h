// Helpers of the device library: the identity of a stored device record, making the links
// of received waypoints absolute, and cleaning up a unit's model description.
#pragma once

#include <string>

#include "WIN_UniqueDeviceId.h"

namespace gdb {
class Database_t;
}

namespace gdx {

class DeviceDb_t;

// A volume-based record (connection kind 1) is known by its volume path, which it must
// have; any other by its numeric unit id. The text unit id is never set.
win::UniqueDeviceId_t UniqueIdForDeviceDb(const DeviceDb_t& record);

// Writes every waypoint of the database back; on the way a link L that holds no "http:"
// and names a file inside the folder (folder + L, joined as they are) becomes folder + L,
// except on photo waypoints (type 14). A link that would lead out of the folder stays as
// it is.
void FixReceivedWptLinks(gdb::Database_t& database, const std::wstring& folder);

// The model name without its software version: cut at the first "Software" (else
// "software"), then at "Beta" (else "beta"), then at "(", and trimmed.
std::wstring CleanupModelDescription(const std::wstring& text);

}  // namespace gdx
