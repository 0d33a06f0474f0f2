/*
 * Converts a waypoint key to and from its stored form, the name first and then the type, once
 * through a document stream and once through plain bytes. Both readers check the data version
 * before touching the input and change the key only after both fields have proved readable. The
 * flag is not stored, so a key that has been read carries false.
 */
#include "GDB_WaypointId.h"

#include <utility>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_OldWaypoint.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_waypoint_id {
constexpr unsigned short gcFirstVersion = 144;
constexpr WaypointType_t::Type_t gcGeocacheType = WaypointType_t::Type_t(17);

// Keys of this form are read only from data versions that store them.
void RequireReadableVersion(unsigned short dataVersion) {
  // Version 143 throws here and 144 passes.
  if (dataVersion < gcFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, dataVersion, gcFirstVersion,
               L"Waypoint keys of this form are stored from data version 1.44 on.");
  }
}
}  // namespace gdb_waypoint_id

// Geocache data on the old waypoint outranks the type in its old key, so such a key gets type 17
// whatever the old key said.
WaypointId_t::WaypointId_t(WaypointId100to143_t const& oldKey, Waypoint100to143_t const& oldWaypoint)
    : mName(oldKey.name),
      mType(oldWaypoint.geocacheData.IsKnown() ? WaypointType_t(gdb_waypoint_id::gcGeocacheType) : oldKey.type),
      mFlag(false) {}

std::wstring WaypointId_t::String() const { return L"Waypoint: " + mName.Str(); }

void WaypointId_t::Read(doc::Input_t& in) {
  gdb_waypoint_id::RequireReadableVersion(DataVersion(in));
  WaypointId_t fresh;
  fresh.mName.Read(in);
  fresh.mType.Read(in);
  CommitIfGood(in, *this, std::move(fresh));
}

bool WaypointId_t::Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion) {
  gdb_waypoint_id::RequireReadableVersion(dataVersion);
  // Both fields are checked before the key changes; the name is then decoded into this
  // key's own storage.
  std::span<unsigned char const> rest = bytes;
  WaypointType_t type;
  if (!Name_t::Skip(rest) || !type.Decode(rest)) return false;
  // `rest` already stands behind the type, so the name needs its own view from the old front.
  std::span<unsigned char const> name = bytes;
  mName.Decode(name, dataVersion);
  mType = type;
  mFlag = false;
  // The caller's view moves last; each failing return above leaves it where it was.
  bytes = rest;
  return true;
}

void WaypointId_t::Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const {
  using namespace gdb_waypoint_id;
  BASE_ASSERT(dataVersion >= gcFirstVersion);
  mName.Encode(to, dataVersion);
  mType.Encode(to, dataVersion);
}

void WaypointId_t::Write(doc::Output_t& out) const {
  using namespace gdb_waypoint_id;
  BASE_ASSERT(DataVersion(out) >= gcFirstVersion);
  mName.Write(out);
  mType.Write(out);
}

}  // namespace gdb
