// The extension elements of one GPX item on their way into the item's "extensions"
// element: each element is serialised on its own into a DOM document with its namespace
// bound to its prefix, the documents are collected in a list that owns them, and the list
// becomes the item's "extensions" element in one step. Includes the binding runtime: for
// the GPX layer's own sources and tests.
#pragma once

#include <string>

#include <xercesc/dom/DOMDocument.hpp>

// The GPX 1.1 binding sets up the binding runtime, wildcard content included.
#include "GPX11/GPXv11.hxx"
#include "GLO_AutoPtr.h"
#include "GLO_PointerVector.h"
#include "impl/GPXEX_Document11.h"
#include "XML_String.h"

namespace gpx11 {
class extensionsType;
}

namespace gpxex {


// The namespace map with the one entry `prefix` -> `ns`, without schema location.
xsd::cxx::xml::dom::namespace_infomap<wchar_t> OneNamespace(const std::wstring& prefix, const xml::XercesString_t& ns);

// Serialises `value` with the binding's serialisation function for its element (called as
// serialize(value, map, flags) and returning the new document) under `prefix` bound to
// `ns`, and appends the document to the list.
template <class T, class Serialize>
void AppendExtension(ExtensionDocuments_t& documents, const T& value, const std::wstring& prefix,
                     const xml::XercesString_t& ns, Serialize serialize) {
  auto document = serialize(value, OneNamespace(prefix, ns), 0);
  documents.push_back(glo::AutoPtr<xercesc::DOMDocument>(document.release()));
}

// Fills `extensions` with copies of the documents' root elements, in list order, replacing
// what it held. The documents stay in the list unchanged. An empty list is a failed
// assertion that leaves `extensions` as it was.
void BuildExtensionsSequence(ExtensionDocuments_t& documents, gpx11::extensionsType& extensions);

}  // namespace gpxex
