// Reading and writing the members of a typed element class: a required child, an
// optional one and a repeated one, found by name below the parent's node and written as
// children of the element in the parent's namespace and prefix.
#pragma once

#include <string>

#include "BASE_Exception.h"
#include "XML_Element.h"
#include "XML_Utilities.h"
#include "XML_XercesFwd.h"

namespace xml {

class DomElement_t;
class IStream_t;

// The first child element of that name (under the parent's prefix, as FindElementByName
// finds it). A missing one throws xml::Exception_t: the document comes from a file, and a
// file that its schema accepts may still write the element under another prefix.
const xercesc::DOMNode* RequiredElement(const xercesc::DOMNode* parent, const std::wstring& name);

template <class T>
T ReadRequired(const xercesc::DOMNode* parent, const std::wstring& name, IStream_t& stream) {
  return T(RequiredElement(parent, name), stream);
}
template <class T>
Optional_t<T> ReadOptional(const xercesc::DOMNode* parent, const std::wstring& name, IStream_t& stream) {
  return Optional_t<T>(FindElementByName(parent, name), stream);
}
template <class T>
Vector_t<T> ReadVector(const xercesc::DOMNode* parent, const std::wstring& name, IStream_t& stream) {
  return Vector_t<T>(FindElementsByName(parent, name), stream);
}

// Writes a member: a required one always, an optional one when set, a list one element
// per entry.
template <class T>
void AttachMember(DomElement_t& element, const std::wstring& name, const T& value) {
  value.AttachNodeTree(element, name);
}
template <class T>
void AttachMember(DomElement_t& element, const std::wstring& name, const Optional_t<T>& value) {
  if (value.IsKnown()) value.Value().AttachNodeTree(element, name);
}
template <class T>
void AttachMember(DomElement_t& element, const std::wstring& name, const Vector_t<T>& values) {
  for (const T& value : values) value.AttachNodeTree(element, name);
}

}  // namespace xml
