#include "PROJECT_ImportGpxFile.h"

#include "impl/GPXEX_DocumentFactory.h"

namespace app {

bool ImportGpxFileToDatabase(const std::wstring& path, gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  if (path.empty()) return false;
  // Every error of the reader (another GPX version, a parse or I/O error) is the answer
  // false; what the reader had added to the database before it stays there.
  try {
    gpxex::ReadDatabaseFromDocument11(path, cancel, database);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace app
