/*
 * Picks elements out of a GPX item's wildcard content by local name and namespace and turns their
 * content into values. A namespace only has to read as the wanted one, so a match may carry
 * another URI; ExtensionInNamespace_t then gives the binding a renamed copy and leaves the tree
 * itself untouched. Simple numbers need no binding and are read straight from the element's text.
 */
#include "impl/GPXEX_FindExtension.h"

#include <sstream>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>

#include "impl/GPXEX_Utilities.h"

namespace gpxex {

bool ExtensionMatches(const xercesc::DOMElement& element, const xml::XercesString_t& ns,
                      const xml::XercesString_t& name) {
  const XMLCh* localName = element.getLocalName();
  if (localName == nullptr || name != localName) return false;
  const XMLCh* namespaceUri = element.getNamespaceURI();
  return namespaceUri != nullptr && ReadsAs(namespaceUri, ns);
}

namespace gpxex_findextension {

// Moves the element and its descendants in namespace `from` to namespace `to`; the element
// that stands in its place afterwards (the DOM may replace a node it renames).
xercesc::DOMElement* Rename(xercesc::DOMDocument& document, xercesc::DOMElement& element,
                            const xml::XercesString_t& from, const xml::XercesString_t& to) {
  // The next sibling is fetched before the call, because renaming may put another node in the
  // child's place and the old pointer would no longer lead on. Children go first, so the element
  // itself is renamed with its subtree already done.
  for (xercesc::DOMElement* child = element.getFirstElementChild(); child != nullptr;) {
    xercesc::DOMElement* next = child->getNextElementSibling();
    Rename(document, *child, from, to);
    child = next;
  }
  const XMLCh* uri = element.getNamespaceURI();
  if (uri == nullptr || from != uri) return &element;
  return static_cast<xercesc::DOMElement*>(document.renameNode(&element, to.c_str(), element.getNodeName()));
}

}  // namespace gpxex_findextension

ExtensionInNamespace_t::ExtensionInNamespace_t(const xercesc::DOMElement& element, const xml::XercesString_t& ns)
    : mElement(element) {
  const XMLCh* uri = element.getNamespaceURI();
  if (uri == nullptr || ns == uri) return;
  const xml::XercesString_t from(uri);
  mCopy = static_cast<xercesc::DOMElement*>(element.cloneNode(true));
  try {
    mCopy = gpxex_findextension::Rename(*mCopy->getOwnerDocument(), *mCopy, from, ns);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the copy has to be
    // released here.
    mCopy->release();
    throw;
  }
}

ExtensionInNamespace_t::~ExtensionInNamespace_t() {
  if (mCopy != nullptr) mCopy->release();
}

unsigned short SimpleExtensionNumber(const std::wstring& text) {
  // A failed extraction leaves 0, an overflow the largest value: set either way.
  std::wistringstream stream(text);
  unsigned short value = 0;
  stream >> value;
  return value;
}

template <>
glo::Optional_t<unsigned short> FindSimpleExtension<unsigned short>(const ElementSequence_t& elements,
                                                                    const xml::XercesString_t& ns,
                                                                    const xml::XercesString_t& name) {
  glo::Optional_t<unsigned short> result;
  // There is no early exit: with the texts "12" and then "abc" the result is 0, not 12. An element
  // whose reading throws a DOM exception leaves the earlier result standing.
  for (const xercesc::DOMElement& element : elements) {
    try {
      if (!ExtensionMatches(element, ns, name)) continue;
      result = SimpleExtensionNumber(xml::XercesToWide(element.getTextContent()));
    } catch (const xercesc::DOMException&) {
    }
  }
  return result;
}

}  // namespace gpxex
