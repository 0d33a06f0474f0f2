// Where a GPX 1.1 document meets the geodata database: filling the document from a
// database. The item writers are not part of this build yet, so it raises an error that
// says so instead of doing nothing. Reading into a database is in
// GPXEX_Document11Import.cpp.
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Exception.h"

namespace gpxex {

namespace gpxex_document11database {
const wchar_t* const kUnavailable = L"GPX items to and from the geodata database are not available in this build";
}

void Document11_t::GetFromDatabase(const gdb::Database_t&, const thr::CancelRequested_t&) {
  BASE_THROW(Exception_t, gpxex_document11database::kUnavailable);
}

bool HoldsGeocacheWaypoint(const gdb::Database_t&) {
  BASE_THROW(Exception_t, gpxex_document11database::kUnavailable);
}

}  // namespace gpxex
