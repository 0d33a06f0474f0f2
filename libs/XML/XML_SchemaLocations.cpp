/*
 * Gathers schema locations while a document is written, then announces them as attributes on an
 * element. Add calls must come before AddLocationsToElement, which asserts that the attribute it
 * writes is not there yet.
 */
#include "XML_SchemaLocations.h"

#include "BASE_Exception.h"
#include "XML_DomElement.h"

namespace xml {

const wchar_t* const gXsiNamespace = L"http://www.w3.org/2001/XMLSchema-instance";

void SchemaLocations_t::Add(const OptXercesString_t& namespaceUri,
                            const OptXercesString_t& location) {
  if (!location.IsKnown()) return;
  if (namespaceUri.IsKnown()) {
    mLocations[XercesToWide(namespaceUri.Value())] = XercesToWide(location.Value());
  } else {
    // Empty text doubles as "no location" when the attributes are written.
    mNoNamespaceLocation = XercesToWide(location.Value());
  }
}

void SchemaLocations_t::AddLocationsToElement(DomElement_t& element) const {
  std::wstring joined;
  for (const auto& [namespaceUri, location] : mLocations) {
    // urn:a with a.xsd and urn:b with b.xsd join to "urn:a a.xsd urn:b b.xsd".
    if (!joined.empty()) joined += L' ';
    joined += namespaceUri + L' ' + location;
  }
  if (!joined.empty()) {
    element.AddAttribute(L"xmlns:xsi", gXsiNamespace);
    BASE_ASSERT(!element.HasAttributeWithName(L"xsi:schemaLocation"));
    element.AddAttribute(L"xsi:schemaLocation", joined);
  }
  if (!mNoNamespaceLocation.empty()) {
    // Declared here too, since this branch may run alone.
    element.AddAttribute(L"xmlns:xsi", gXsiNamespace);
    BASE_ASSERT(!element.HasAttributeWithName(L"xsi:noNamespaceSchemaLocation"));
    element.AddAttribute(L"xsi:noNamespaceSchemaLocation", mNoNamespaceLocation);
  }
}

}  // namespace xml
