// The namespaces and schema locations that a written document announces in its root.
#pragma once

#include <map>
#include <string>

#include "XML_String.h"

namespace xml {

class DomElement_t;

// The XML Schema instance namespace.
extern const wchar_t* const gXsiNamespace;

class SchemaLocations_t {
 public:
  // Nothing when the location is unset; with the namespace set, the location of that
  // namespace; with it unset, the no-namespace location (each replacing an earlier one).
  void Add(const OptXercesString_t& namespaceUri, const OptXercesString_t& location);
  // Writes "xsi:schemaLocation" (namespaces in ascending order) and
  // "xsi:noNamespaceSchemaLocation" with "xmlns:xsi" onto the element.
  void AddLocationsToElement(DomElement_t& element) const;

  const std::map<std::wstring, std::wstring>& Locations() const { return mLocations; }
  const std::wstring& NoNamespaceLocation() const { return mNoNamespaceLocation; }

 private:
  std::map<std::wstring, std::wstring> mLocations;
  std::wstring mNoNamespaceLocation;
};

}  // namespace xml
