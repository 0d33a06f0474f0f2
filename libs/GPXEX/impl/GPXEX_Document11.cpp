#include "impl/GPXEX_Document11.h"

#include <ostream>
#include <sstream>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "BASE_Exception.h"
#include "GPX11/GPXv11.hxx"
#include "WIN_Encoding.h"
#include "XML_String.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_ExtensionDocuments.h"
#include "impl/GPXEX_StreamedTrackPoints.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex {

namespace gpxex_document11 {

// Moves the documents filed under the key's name to the list, in map order; each entry
// keeps an empty pointer, so a document is handed over at most once.
template <class Map>
void TakeDocuments(Map& map, const typename Map::key_type& key, ExtensionDocuments_t& documents) {
  const auto range = map.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == nullptr) continue;
    // The entry lets go first: should the list fail to grow, it releases the document.
    glo::AutoPtr<xercesc::DOMDocument> document(it->second);
    it->second = nullptr;
    documents.push_back(document);
  }
}

template <class Map>
void ReleaseDocuments(Map& map) {
  for (auto& entry : map) {
    if (entry.second != nullptr) entry.second->release();
    entry.second = nullptr;
  }
}

}  // namespace gpxex_document11

Document11_t::Document11_t(WriteExtensionMode_t mode) : mEncoding(win::Utf8Encoding()), mMode(mode) {}

Document11_t::Document11_t(const SuppliedWaypointDocuments_t& waypoints, const SuppliedRouteDocuments_t& routes,
                           const SuppliedTrackDocuments_t& tracks, WriteExtensionMode_t mode)
    : mEncoding(win::Utf8Encoding()),
      mWaypointDocuments(waypoints),
      mRouteDocuments(routes),
      mTrackDocuments(tracks),
      mMode(mode) {}

Document11_t::Document11_t(glo::AutoPtr<gpx11::gpxType>& tree)
    : mGpx(tree.release()), mEncoding(win::Utf8Encoding()), mMode(eWriteBothExtensions) {}

Document11_t::Document11_t(glo::AutoPtr<gpx11::gpxType>& tree, std::unique_ptr<StreamedTrackPoints_t> points)
    : mGpx(tree.release()),
      mEncoding(win::Utf8Encoding()),
      mMode(eWriteBothExtensions),
      mStreamedPoints(std::move(points)) {}

Document11_t::~Document11_t() {
  // The supplied documents belong to the document until an item takes them: those that no
  // written item took (a write cancelled part-way, a name that no item has) go here.
  gpxex_document11::ReleaseDocuments(mTrackDocuments);
  gpxex_document11::ReleaseDocuments(mRouteDocuments);
  gpxex_document11::ReleaseDocuments(mWaypointDocuments);
}

void Document11_t::TakeSuppliedDocuments(const gdb::WaypointId_t& key, ExtensionDocuments_t& documents) {
  gpxex_document11::TakeDocuments(mWaypointDocuments, key, documents);
}

void Document11_t::TakeSuppliedDocuments(const gdb::RouteId_t& key, ExtensionDocuments_t& documents) {
  gpxex_document11::TakeDocuments(mRouteDocuments, key, documents);
}

void Document11_t::TakeSuppliedDocuments(const gdb::TrackId_t& key, ExtensionDocuments_t& documents) {
  gpxex_document11::TakeDocuments(mTrackDocuments, key, documents);
}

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
  } catch (const xercesc::OutOfMemoryException&) {
    BASE_THROW(Exception_t, L"Out of memory while writing the GPX document");
  }
}

}  // namespace gpxex
