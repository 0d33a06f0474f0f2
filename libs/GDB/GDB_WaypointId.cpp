#include "GDB_WaypointId.h"

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_waypoint_id {
constexpr unsigned short gcFirstVersion = 144;
}  // namespace gdb_waypoint_id

std::wstring WaypointId_t::String() const { return L"Waypoint: " + mName.Str(); }

void WaypointId_t::Read(doc::Input_t& in) {
  using namespace gdb_waypoint_id;
  if (DataVersion(in) < gcFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, DataVersion(in), gcFirstVersion,
               L"Waypoint keys of this form are stored from data version 1.44 on.");
  }
  WaypointId_t fresh;
  fresh.mName.Read(in);
  fresh.mType.Read(in);
  CommitIfGood(in, *this, std::move(fresh));
}

void WaypointId_t::Write(doc::Output_t& out) const {
  using namespace gdb_waypoint_id;
  BASE_ASSERT(DataVersion(out) >= gcFirstVersion);
  mName.Write(out);
  mType.Write(out);
}

}  // namespace gdb
