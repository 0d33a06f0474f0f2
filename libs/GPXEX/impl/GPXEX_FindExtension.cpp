#include "impl/GPXEX_FindExtension.h"

#include <sstream>
#include <string>

namespace gpxex {

bool ExtensionMatches(const xercesc::DOMElement& element, const xml::XercesString_t& ns,
                      const xml::XercesString_t& name) {
  const XMLCh* localName = element.getLocalName();
  if (localName == nullptr || name != localName) return false;
  const XMLCh* namespaceUri = element.getNamespaceURI();
  return namespaceUri != nullptr && ns == namespaceUri;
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
