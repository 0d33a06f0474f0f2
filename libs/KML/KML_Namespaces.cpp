/*
 * Pairs each namespace name with the schema resource it is validated against. The reader passes
 * the list from SupportedNamespaces to its parser, then asks Verifykml22 whether the parsed root
 * belongs to KML 2.2.
 */
#include "KML_Namespaces.h"

#include "XML_SchemaList.h"

namespace kml {

const xml::XercesString_t gckml22Namespace = u"http://www.opengis.net/kml/2.2";
const xml::XercesString_t gckml22Schema = u"http://schemas.opengis.net/kml/2.2.0/ogckml22.xsd";
const xml::XercesString_t gcAtomNamespace = u"http://www.w3.org/2005/Atom";
const xml::XercesString_t gcXALNamespace = u"urn:oasis:names:tc:ciq:xsdschema:xAL:2.0";

NamespaceEntry_t kml22Namespaces(const SchemaReference_t& schema) { return {gckml22Namespace, schema}; }
NamespaceEntry_t AtomNamespaces(const SchemaReference_t& schema) { return {gcAtomNamespace, schema}; }
NamespaceEntry_t XALNamespaces(const SchemaReference_t& schema) { return {gcXALNamespace, schema}; }

xml::SchemaList_t SupportedNamespaces() {
  xml::SchemaList_t list;
  for (const NamespaceEntry_t& entry : {AtomNamespaces({L"kml", L"ogckml/atom-author-link.xsd"}),
                                        XALNamespaces({L"kml", L"ogckml/xAL.xsd"}),
                                        kml22Namespaces({L"kml", L"ogckml/ogckml22.xsd"})}) {
    list.Add(entry.first, entry.second);
  }
  return list;
}

// The whole name must match, so the namespace of an older KML version gives false; ReadDocument
// upgrades a file before this test is made.
bool Verifykml22(const xml::OptXercesString_t& ns) { return ns.Value() == gckml22Namespace; }

}  // namespace kml
