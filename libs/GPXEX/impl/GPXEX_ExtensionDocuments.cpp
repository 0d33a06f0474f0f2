#include "impl/GPXEX_ExtensionDocuments.h"

#include "BASE_Exception.h"
#include "GPX11/GPXv11.hxx"

namespace gpxex {

xsd::cxx::xml::dom::namespace_infomap<wchar_t> OneNamespace(const std::wstring& prefix,
                                                             const xml::XercesString_t& ns) {
  xsd::cxx::xml::dom::namespace_infomap<wchar_t> map;
  map[prefix].name = xml::XercesToWide(ns);
  return map;
}

void BuildExtensionsSequence(ExtensionDocuments_t& documents, gpx11::extensionsType& extensions) {
  if (documents.empty()) ::base::except::Assert_t("libs/GPXEX/impl/GPXEX_ExtensionDocuments", __LINE__);
  // The copies are made in the extensions element's own document and swapped in at the
  // end, so a failure on the way leaves the element as it was.
  gpx11::extensionsType::any_sequence content(extensions.dom_document());
  for (xercesc::DOMDocument* document : documents) {
    if (document == nullptr || document->getDocumentElement() == nullptr) continue;
    content.push_back(*document->getDocumentElement());
  }
  extensions.any().swap(content);
}

}  // namespace gpxex
