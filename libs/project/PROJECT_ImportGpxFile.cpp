#include "PROJECT_ImportGpxFile.h"

#include <exception>

#include "BASE_String.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "WIN_SystemInfo.h"

namespace app {

bool ImportGpxFileToDatabase(const std::wstring& path, gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  if (path.empty()) return false;
  try {
    gpxex::ReadDatabaseFromDocument(path, cancel, database);
    return true;
  } catch (const std::exception& e) {
    win::Log(L"Cannot read the GPX file " + path + L": " + base::string::WStringWithNSString(e.what()));
  } catch (...) {
    win::Log(L"Cannot read the GPX file " + path);
  }
  return false;
}

}  // namespace app
