// Finding one extension element among the content of a GPX "extensions" element, by its
// namespace and local name, and typing it by its schema binding. Includes the binding
// runtime: for the GPX layer's own sources and tests.
#pragma once

#include <string>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>

// The GPX 1.1 binding sets up the binding runtime, wildcard content included.
#include "GPX11/GPXv11.hxx"
#include "GLO_AutoPtr.h"
#include "GLO_Optional.h"
#include "XML_String.h"

namespace gpxex {

using ElementSequence_t = xsd::cxx::tree::element_sequence;

// Whether the element's local name equals the one given and its namespace is read as `ns`
// (see ReadAsNamespace: the track-point schemas under another host), unit by unit. An
// element without a namespace never matches.
bool ExtensionMatches(const xercesc::DOMElement& element, const xml::XercesString_t& ns,
                      const xml::XercesString_t& name);

// A matching element as the binding of `ns` reads it: the element itself when it is in
// `ns`, else a copy outside the tree in which it and its descendants of its namespace are
// in `ns` (the bindings know their children by our namespace), released with this.
class ExtensionInNamespace_t {
 public:
  ExtensionInNamespace_t(const xercesc::DOMElement& element, const xml::XercesString_t& ns);
  ~ExtensionInNamespace_t();
  ExtensionInNamespace_t(const ExtensionInNamespace_t&) = delete;
  ExtensionInNamespace_t& operator=(const ExtensionInNamespace_t&) = delete;
  const xercesc::DOMElement& Element() const { return mCopy != nullptr ? *mCopy : mElement; }

 private:
  const xercesc::DOMElement& mElement;
  xercesc::DOMElement* mCopy = nullptr;
};

// The first matching element that the binding type T parses, owned by the caller; empty
// when none does. An element that fails to parse is passed over, so a malformed first
// match does not hide a well-formed later one.
template <class T>
glo::AutoPtr<T> FindExtension(const ElementSequence_t& elements, const xml::XercesString_t& ns,
                              const xml::XercesString_t& name) {
  for (const xercesc::DOMElement& element : elements) {
    try {
      if (!ExtensionMatches(element, ns, name)) continue;
      const ExtensionInNamespace_t read(element, ns);
      return glo::AutoPtr<T>(new T(read.Element()));
    } catch (const xsd::cxx::tree::exception<wchar_t>&) {
    } catch (const xercesc::DOMException&) {
    }
  }
  return glo::AutoPtr<T>();
}

// A number held as the text of an extension element. Every matching element is read and
// the last one read wins. The text is read as a stream reads an unsigned 16-bit number:
// text that does not start with a number gives 0, a number above 65535 gives 65535.
template <class T>
glo::Optional_t<T> FindSimpleExtension(const ElementSequence_t& elements, const xml::XercesString_t& ns,
                                       const xml::XercesString_t& name);

template <>
glo::Optional_t<unsigned short> FindSimpleExtension<unsigned short>(const ElementSequence_t& elements,
                                                                    const xml::XercesString_t& ns,
                                                                    const xml::XercesString_t& name);

// The text of a simple extension element read as a stream reads an unsigned 16-bit
// number (see FindSimpleExtension).
unsigned short SimpleExtensionNumber(const std::wstring& text);

}  // namespace gpxex
