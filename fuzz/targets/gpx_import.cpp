// A GPX file from outside read into a geodata database, as the editor imports GPX files:
// waypoints with their extensions and geocache data, routes (with an in-memory profile
// manager of the built-in profiles), tracks under the segment handling the input's size
// picks, the sail-race starting lines. Errors the database raises end the read; a broken
// precondition aborts. Afterwards every route's via points name stored waypoints and every
// stored track has points. The schemas and style sheets are the program's resources below
// $TLX_SOURCE_DIR.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDB_Database.h"
#include "GDB_Registry.h"
#include "GDB_Route.h"
#include "GDB_Track.h"
#include "GdbFakeProfileManager.h"
#include "THR_Cancel.h"
#include "WIN_TempFile.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace gpx_import {

gdbtest::FakeProfileManager_t& Profiles() {
  static gdbtest::FakeProfileManager_t manager;
  return manager;
}

void Check(const gdb::Database_t& database) {
  for (gdb::rte_iterator it = database.rte_begin(); it != database.rte_end(); ++it) {
    for (const gdb::Route_t::Segment_t& segment : (*it).second.Segments()) {
      if (database.wpt_find(segment.via.WaypointId()) == database.wpt_end()) std::abort();
    }
  }
  for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) {
    if ((*it).second.empty()) std::abort();
  }
}

}  // namespace gpx_import

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  if (char const* source = std::getenv("TLX_SOURCE_DIR"); source != nullptr && *source != '\0') {
    fnd::Bundle_t::ResetMainForTesting(std::string(source) + "/resources");
  }
  gpx_import::Profiles().CurrentProfile(1);
  pro::InstallProfileManager(&gpx_import::Profiles());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const auto handling = static_cast<gdb::SegmentHandling_t>(size % 3);
  if (gdb::Registry().SegmentHandling().TryGet(gdb::SegmentHandling_t(0)) != handling) {
    gdb::Registry().SegmentHandling().Set(handling);
  }
  win::SmartTempFile_t file(L"fuzzgpximport", L".gpx", 0);
  {
    std::ofstream out(base::string::ToUtf8(file.Path()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
  }
  gdb::Database_t database(gdb::Name_t(L"Fuzz"), 20);
  const thr::CancelRequestedFunctor_t cancel;
  try {
    gpxex::ReadDatabaseFromDocument(file.Path(), cancel, database);
  } catch (const base::except::Exception_t&) {
  }
  gpx_import::Check(database);
  return 0;
}
