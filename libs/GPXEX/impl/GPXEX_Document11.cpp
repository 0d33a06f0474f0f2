#include "impl/GPXEX_Document11.h"

#include <ostream>
#include <sstream>

#include "BASE_Exception.h"
#include "GPX11/GPXv11.hxx"
#include "WIN_Encoding.h"
#include "XML_String.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

DocumentIntf_t::~DocumentIntf_t() = default;

void Document_t::SendToDatabase(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const {
  SendToDatabaseImpl(database, cancel);
}

Document11_t::Document11_t(WriteExtensionMode_t mode) : mEncoding(win::Utf8Encoding()), mMode(mode) {}

Document11_t::Document11_t(glo::AutoPtr<gpx11::gpxType>& tree)
    : mGpx(tree.release()), mEncoding(win::Utf8Encoding()), mMode(eWriteBothExtensions) {}

Document11_t::~Document11_t() = default;

uint32_t Document11_t::Encoding() const { return mEncoding; }

void Document11_t::WriteFile(std::ostream& out) const {
  if (mGpx.get() == nullptr) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", 2518);
  // One entry, for the default prefix: the root carries "xmlns" and "xsi:schemaLocation"
  // of GPX 1.1. Extension elements declare their own namespaces.
  xml_schema::namespace_infomap map;
  map[L""].name = xml::XercesToWide(gcGpx11Namespace);
  map[L""].schema = xml::XercesToWide(gcGpx11Schema);
  try {
    gpx11::gpx(out, *mGpx, map, L"UTF-8", xml_schema::flags::dont_initialize);
  } catch (const xml_schema::exception& e) {
    std::wostringstream text;
    text << e;
    BASE_THROW(Exception_t, text.str());
  }
}

}  // namespace gpxex
