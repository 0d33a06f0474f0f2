// Where a GPX 1.1 document fills the geodata database. The item readers are not part of
// this build yet, so reading raises an error that says so instead of doing nothing.
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Exception.h"

namespace gpxex {

namespace gpxex_document11database {
const wchar_t* const kUnavailable = L"GPX items to and from the geodata database are not available in this build";
}

void Document11_t::SendToDatabaseImpl(gdb::Database_t&, const thr::CancelRequested_t&) const {
  BASE_THROW(Exception_t, gpxex_document11database::kUnavailable);
}

}  // namespace gpxex
