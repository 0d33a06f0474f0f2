// A GPX file from outside read into a geodata database, as the editor imports GPX files:
// waypoints with their extensions and geocache data, routes (with an in-memory profile
// manager of the built-in profiles), tracks under the segment handling the input's size
// picks, the sail-race starting lines. Errors the database raises end the read; a broken
// precondition aborts. Afterwards every route's via points name stored waypoints and every
// stored track has points. Whatever was read is then written as GPX 1.1 again and that
// file must read back without error, with as many tracks. The schemas and style sheets are
// the program's resources below $TLX_SOURCE_DIR.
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

// Writes the database as the editor writes a GPX file beside a movie and reads it back: the
// written file must read without error, with every track.
void RoundTrip(const gdb::Database_t& database) {
  win::SmartTempFile_t file(L"fuzzgpxexport", L".gpx", 0);
  const thr::CancelRequestedFunctor_t cancel;
  gpxex::WriteDocument(file.Path(), database, cancel, gpxex::eWriteBothExtensions, false, false);
  gdb::Database_t back(gdb::Name_t(L"Back"), 20);
  gpxex::ReadDatabaseFromDocument(file.Path(), cancel, back);
  std::size_t written = 0;
  std::size_t read = 0;
  for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) ++written;
  for (gdb::trk_iterator it = back.trk_begin(); it != back.trk_end(); ++it) ++read;
  if (written != read) std::abort();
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
  // What the program wrote itself must read back: any error here is a finding.
  try {
    gpx_import::RoundTrip(database);
  } catch (...) {
    std::abort();
  }
  return 0;
}
