// A whole geodata record file (header and body) loaded into a database that already holds
// a waypoint, as the data store opens its file. A refused file must leave that database
// exactly as it was; a loaded one is written back and its body read again into an empty
// database without being refused. Routes read through an activity-profile manager holding
// the fourteen built-in profiles.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_Name.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RecordFile.h"
#include "GDB_RoutePreferences.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "TLX_FuzzGdbProfiles.h"
#include "TLX_FuzzSupport.h"

namespace gdb_record_file_fuzz {

using tlx::fuzz::gdb_profiles::InstallProfiles;

// The database's body as bytes, the measure of "unchanged".
std::vector<unsigned char> Body(gdb::Database_t const& db) {
  bin::stringstream stream;
  doc::Output_t out(stream, gdb::DatabaseInfo(), L"");
  db.write(out);
  return stream.Buffer();
}

}  // namespace gdb_record_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace gdb_record_file_fuzz;
  InstallProfiles();
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  std::string const path = (scratch / "data.gdb").string();
  tlx::fuzz::WriteFile(path, data, size);
  gdb::Database_t db(gdb::Name_t(L"Fuzz"), 10);
  db.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Kept")), gdb::Waypoint_t(geo::Position_t(1, 2)));
  db.transaction_complete();
  std::vector<unsigned char> const before = Body(db);
  bool loaded = false;
  try {
    gdb::LoadRecordFile(db, base::string::FromUtf8(path));
    loaded = true;
  } catch (base::except::Exception_t const&) {
    if (Body(db) != before) __builtin_trap();
  }
  if (loaded) {
    std::vector<unsigned char> body;
    try {
      body = Body(db);
    } catch (base::except::Exception_t const&) {
      // An item that cannot be written (a time out of range, say) refuses the save.
    }
    if (!body.empty()) {
      bin::stringstream stream{std::vector<unsigned char>(body)};
      doc::Input_t in(stream, gdb::DatabaseInfo(), false, L"");
      gdb::Database_t again(gdb::Name_t(L"Fuzz"), 10);
      again.read(in);
    }
  }
  scratch.Clear();
  return 0;
}
