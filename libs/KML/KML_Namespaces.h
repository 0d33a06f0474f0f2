// The namespaces of KML 2.2 and of the two vocabularies it borrows (Atom, xAL), and the
// list of namespaces with their schemas against which KML documents are validated. The
// schemas are resources of the program; nothing is ever fetched from the published
// locations.
#pragma once

#include <string>
#include <utility>

#include "XML_String.h"

namespace xml {
class SchemaList_t;
}  // namespace xml

namespace kml {

// "http://www.opengis.net/kml/2.2"
extern const xml::XercesString_t gckml22Namespace;
// "http://schemas.opengis.net/kml/2.2.0/ogckml22.xsd"
extern const xml::XercesString_t gckml22Schema;
// "http://www.w3.org/2005/Atom"
extern const xml::XercesString_t gcAtomNamespace;
// "urn:oasis:names:tc:ciq:xsdschema:xAL:2.0"
extern const xml::XercesString_t gcXALNamespace;

// A schema resource: the owning library's table ("kml") and the schema's file name.
using SchemaReference_t = std::pair<const wchar_t*, const wchar_t*>;
using NamespaceEntry_t = std::pair<xml::XercesString_t, SchemaReference_t>;

NamespaceEntry_t kml22Namespaces(const SchemaReference_t& schema);
NamespaceEntry_t AtomNamespaces(const SchemaReference_t& schema);
NamespaceEntry_t XALNamespaces(const SchemaReference_t& schema);

// Atom with "ogckml/atom-author-link.xsd", xAL with "ogckml/xAL.xsd", KML 2.2 with
// "ogckml/ogckml22.xsd", in that order; made anew on each call.
xml::SchemaList_t SupportedNamespaces();

// Whether the namespace is the KML 2.2 one, code unit for code unit. An unset namespace is
// a failed precondition (base::except::Assert_t).
bool Verifykml22(const xml::OptXercesString_t& ns);

}  // namespace kml
