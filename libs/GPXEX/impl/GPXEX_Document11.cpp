#include "impl/GPXEX_Document11.h"

#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GDB_Track.h"
#include "GPX11/GPXv11.hxx"
// After the binding, which sets up its runtime.
#include <xsd/cxx/tree/error-handler.hxx>
#include <xsd/cxx/xml/dom/serialization-source.hxx>
#include "WIN_Encoding.h"
#include "XML_String.h"
#include "impl/GPXEX_Exception.h"
#include "impl/GPXEX_ExtensionDocuments.h"
#include "impl/GPXEX_StreamedTrackPoints.h"
#include "impl/GPXEX_TrackPointText.h"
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

// One entry, for the default prefix: the root carries "xmlns" and "xsi:schemaLocation" of
// GPX 1.1. Extension elements declare their own namespaces.
xml_schema::namespace_infomap RootNamespaces() {
  xml_schema::namespace_infomap map;
  map[L""].name = xml::XercesToWide(gcGpx11Namespace);
  map[L""].schema = xml::XercesToWide(gcGpx11Schema);
  return map;
}

// A name no document holds by chance: the attribute that marks the empty segments of the
// serialised tree where the streamed points go.
std::string MarkerName() {
  std::random_device random;
  std::ostringstream name;
  name << "streamed" << std::hex << random() << random() << random() << random();
  return name.str();
}

// The "trkseg" children of the "trk" children of the root, in document order.
std::vector<xercesc::DOMElement*> TrackSegments(xercesc::DOMDocument& dom) {
  const xml::XercesString_t ns = gcGpx11Namespace;
  const auto is = [&ns](const xercesc::DOMElement* e, std::u16string_view name) {
    return e->getNamespaceURI() != nullptr && ns == e->getNamespaceURI() && name == e->getLocalName();
  };
  std::vector<xercesc::DOMElement*> segments;
  for (xercesc::DOMElement* trk = dom.getDocumentElement()->getFirstElementChild(); trk != nullptr;
       trk = trk->getNextElementSibling()) {
    if (!is(trk, u"trk")) continue;
    for (xercesc::DOMElement* segment = trk->getFirstElementChild(); segment != nullptr;
         segment = segment->getNextElementSibling()) {
      if (is(segment, u"trkseg")) segments.push_back(segment);
    }
  }
  return segments;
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

void Document11_t::WriteStreamed(std::ostream& out) const {
  namespace d11 = gpxex_document11;
  // The tree without points, serialised as a whole; each empty segment carries a marker
  // attribute, and its text is replaced by the segment with its points.
  const xml_schema::dom::unique_ptr<xercesc::DOMDocument> dom(
      gpx11::gpx(*mGpx, d11::RootNamespaces(), xml_schema::flags::dont_initialize));
  const std::vector<xercesc::DOMElement*> segments = d11::TrackSegments(*dom);
  if (segments.size() != mStreamedSegments.size()) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);
  const std::string marker = d11::MarkerName();
  const xml::XercesString_t markerName = xml::WideToXerces(base::string::FromUtf8(marker).c_str());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    segments[i]->setAttribute(markerName.c_str(), xml::WideToXerces(std::to_wstring(i).c_str()).c_str());
  }
  std::string skeleton;
  {
    std::ostringstream text;
    xsd::cxx::tree::error_handler<wchar_t> errors;
    xsd::cxx::xml::dom::ostream_format_target target(text);
    if (!xsd::cxx::xml::dom::serialize(target, *dom, std::wstring(L"UTF-8"), errors, xml_schema::flags::dont_initialize))
      errors.throw_if_failed<xsd::cxx::tree::serialization<wchar_t>>();
    skeleton = text.str();
  }

  // The points go out in chunks of about this size.
  constexpr std::size_t kChunk = 1 << 16;
  std::string chunk;
  chunk.reserve(kChunk + 4096);
  const auto flush = [&] {
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    chunk.clear();
  };
  std::size_t from = 0;
  gdb::Track_t::const_iterator point;
  for (std::size_t i = 0; i < mStreamedSegments.size(); ++i) {
    const std::string tag = "<trkseg " + marker + "=\"" + std::to_string(i) + "\"/>";
    const std::size_t at = skeleton.find(tag, from);
    if (at == std::string::npos) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", __LINE__);
    const std::size_t lineStart = skeleton.rfind('\n', at) + 1;
    const std::size_t indent = at - lineStart;
    out.write(skeleton.data() + from, static_cast<std::streamsize>(at - from));
    from = at + tag.size();

    const StreamedSegment_t& segment = mStreamedSegments[i];
    if (segment.points == 0) {
      out << "<trkseg/>";
      continue;
    }
    chunk += "<trkseg>\n";
    if (segment.first) point = segment.track->begin();
    for (std::size_t n = 0; n < segment.points; ++n, ++point) {
      AppendTrackPointText(*point, mMode, indent + 2, chunk);
      if (chunk.size() >= kChunk) flush();
    }
    chunk.append(indent, ' ');
    chunk += "</trkseg>";
    flush();
  }
  out.write(skeleton.data() + from, static_cast<std::streamsize>(skeleton.size() - from));
  out.flush();
}

void Document11_t::WriteFile(std::ostream& out) const {
  if (mGpx.get() == nullptr) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_Document11", 2518);
  try {
    if (!mStreamedSegments.empty()) {
      WriteStreamed(out);
      return;
    }
    gpx11::gpx(out, *mGpx, gpxex_document11::RootNamespaces(), L"UTF-8", xml_schema::flags::dont_initialize);
  } catch (const xml_schema::exception& e) {
    std::wostringstream text;
    text << e;
    BASE_THROW(Exception_t, text.str());
  } catch (const xercesc::OutOfMemoryException&) {
    BASE_THROW(Exception_t, L"Out of memory while writing the GPX document");
  }
}

}  // namespace gpxex
