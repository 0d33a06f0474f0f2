// The quick scan of plain GPX track points against the full read: a GPX file from outside is
// imported into a geodata database both with the scan (ReadDatabaseFromDocument) and without
// it (every point validated and converted from the parser's events). Both must store the
// same items, field by field, or fail with the same error line and message; any difference
// is a finding. The scan of the same bytes held in memory must give what the file's scan
// gives. The schemas are the program's resources below $TLX_SOURCE_DIR.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDB_Database.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbFakeProfileManager.h"
#include "THR_Cancel.h"
#include "WIN_TempFile.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_TrackPointScan.h"

namespace gpx_scan {

gdbtest::FakeProfileManager_t& Profiles() {
  static gdbtest::FakeProfileManager_t manager;
  return manager;
}

// What one import left: the items and the error (its class, line and message).
struct Outcome_t {
  std::string items;
  std::string error;
  bool operator==(const Outcome_t&) const = default;
};

template <class Read>
Outcome_t Import(Read read, const std::wstring& path) {
  Outcome_t outcome;
  gdb::Database_t database(gdb::Name_t(L"Fuzz"), 20);
  const thr::CancelRequestedFunctor_t cancel;
  try {
    read(path, cancel, database);
  } catch (const base::except::Exception_t& e) {
    // The parser's message without the place it names: a clean copy of the file is a
    // temporary file of a new name on each read.
    const std::string message = base::string::ToUtf8(e.Message());
    const std::size_t at = message.find("\nMessage: ");
    outcome.error = e.ExceptionName() + " " + std::to_string(e.Line()) + " " +
                    (at == std::string::npos ? message : message.substr(at));
  }
  outcome.items = gdbtest::Dump(database);
  return outcome;
}

bool SameScan(const std::optional<gpxex::TrackPointScan_t>& a, const std::optional<gpxex::TrackPointScan_t>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->rest != b->rest || a->taken != b->taken || a->points->segments.size() != b->points->segments.size()) {
    return false;
  }
  for (std::size_t s = 0; s < a->points->segments.size(); ++s) {
    if (a->points->segments[s] != b->points->segments[s]) return false;
  }
  return true;
}

}  // namespace gpx_scan

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  if (char const* source = std::getenv("TLX_SOURCE_DIR"); source != nullptr && *source != '\0') {
    fnd::Bundle_t::ResetMainForTesting(std::string(source) + "/resources");
  }
  gpx_scan::Profiles().CurrentProfile(1);
  pro::InstallProfileManager(&gpx_scan::Profiles());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<char const*>(data), size);
  win::SmartTempFile_t file(L"fuzzgpxscan", L".gpx", 0);
  {
    std::ofstream out(base::string::ToUtf8(file.Path()), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (!gpx_scan::SameScan(gpxex::ScanTrackPoints(bytes), gpxex::ScanTrackPointFile(file.Path()))) std::abort();
  // A waypoint without a time of its own is stamped with the time of reading: a pair read
  // across a second boundary is read again (a real difference shows every time).
  for (int round = 0; round < 3; ++round) {
    const gpx_scan::Outcome_t scanned = gpx_scan::Import(gpxex::ReadDatabaseFromDocument, file.Path());
    const gpx_scan::Outcome_t full = gpx_scan::Import(gpxex::ReadDatabaseFromDocumentUnscanned, file.Path());
    if (scanned == full) return 0;
    if (round == 2) {
      std::fprintf(stderr, "scanned: %s\n%s\nfull: %s\n%s\n", scanned.error.c_str(), scanned.items.c_str(),
                   full.error.c_str(), full.items.c_str());
    }
  }
  std::abort();
}
