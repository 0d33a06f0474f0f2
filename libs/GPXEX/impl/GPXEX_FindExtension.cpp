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

template <>
glo::Optional_t<unsigned short> FindSimpleExtension<unsigned short>(const ElementSequence_t& elements,
                                                                    const xml::XercesString_t& ns,
                                                                    const xml::XercesString_t& name) {
  glo::Optional_t<unsigned short> result;
  for (const xercesc::DOMElement& element : elements) {
    try {
      if (!ExtensionMatches(element, ns, name)) continue;
      // A failed extraction leaves 0, an overflow the largest value: set either way.
      std::wistringstream text(xml::XercesToWide(element.getTextContent()));
      unsigned short value = 0;
      text >> value;
      result = value;
    } catch (const xercesc::DOMException&) {
    }
  }
  return result;
}

}  // namespace gpxex
