/*
 * Looks up child elements and attributes by the name written in the document, and tests text
 * against a schema pattern. The child searches share ForEachNamedChild, whose visitor decides
 * whether to go on. The nodes returned still belong to the parser's document and must not be used
 * after it is gone.
 */
#include "XML_Utilities.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/regx/RegularExpression.hpp>

#include "BASE_Exception.h"
#include "XML_Exception.h"
#include "XML_Lib.h"
#include "XML_Members.h"
#include "XML_String.h"

namespace xml {

XercesString_t QualifiedName(const OptXercesString_t& prefix, const XercesString_t& localName) {
  if (!prefix.IsKnown()) return localName;
  return prefix.Value() + u":" + localName;
}

namespace xml_utilities {

// Visits the child elements of the parent whose name as written equals the parent's
// prefix with the local name; stops when the visitor returns false.
template <class Visit>
void ForEachNamedChild(const xercesc::DOMNode* parent, const std::wstring& localName,
                       Visit visit) {
  BASE_ASSERT(parent != nullptr);
  // Prefixes are compared as text and namespaces play no part: under "a:order" a search for "item"
  // finds "a:item" but not "b:item", even if both prefixes stand for one namespace.
  const XercesString_t wanted =
      QualifiedName(OptXercesString_t(parent->getPrefix()), WideToXerces(localName));
  for (xercesc::DOMNode* child = parent->getFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
    const XMLCh* name = child->getNodeName();
    if (name != nullptr && wanted == name) {
      if (!visit(child)) return;
    }
  }
}

}  // namespace xml_utilities

xercesc::DOMNode* FindElementByName(const xercesc::DOMNode* parent, const std::wstring& localName) {
  xercesc::DOMNode* found = nullptr;
  // Returning false ends the walk at the first match.
  xml_utilities::ForEachNamedChild(parent, localName, [&](xercesc::DOMNode* child) {
    found = child;
    return false;
  });
  return found;
}

std::vector<xercesc::DOMNode*> FindElementsByName(const xercesc::DOMNode* parent,
                                                  const std::wstring& localName) {
  std::vector<xercesc::DOMNode*> found;
  xml_utilities::ForEachNamedChild(parent, localName, [&](xercesc::DOMNode* child) {
    found.push_back(child);
    return true;
  });
  return found;
}

// The search asserts that the parent is not null, so the error text can use it. The name is built
// again as the search built it, to show exactly what was looked for.
const xercesc::DOMNode* RequiredElement(const xercesc::DOMNode* parent, const std::wstring& name) {
  const xercesc::DOMNode* node = FindElementByName(parent, name);
  if (node == nullptr) {
    const XercesString_t wanted = QualifiedName(OptXercesString_t(parent->getPrefix()), WideToXerces(name));
    BASE_THROW(Exception_t, L"Element '" + XercesToWide(parent->getNodeName()) + L"' holds no element '" +
                                XercesToWide(wanted) + L"'");
  }
  return node;
}

xercesc::DOMNode* FindAttributeByName(const xercesc::DOMNode* node, const std::wstring& name) {
  BASE_ASSERT(node != nullptr);
  const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
  // In DOM only elements have an attribute map.
  if (attributes == nullptr) return nullptr;
  // No prefix is added here, unlike for child elements: the caller passes the whole name, such as
  // "xsi:type".
  const XercesString_t wanted = WideToXerces(name);
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    xercesc::DOMNode* attribute = attributes->item(i);
    if (attribute != nullptr && attribute->getNodeName() != nullptr &&
        wanted == attribute->getNodeName()) {
      return attribute;
    }
  }
  return nullptr;
}

bool MatchesPattern(const std::wstring& text, const std::wstring& pattern) {
  // Declared before the try so that it outlives the expression and the handler.
  Lib_t lease;
  try {
    // Option X selects XML Schema syntax, where the pattern must cover the whole text: "ab" does
    // not match "a". An invalid pattern throws and ends in the handler.
    xercesc::RegularExpression expression(WideToXerces(pattern).c_str(), u"X",
                                          xercesc::XMLPlatformUtils::fgMemoryManager);
    return expression.matches(WideToXerces(text).c_str(),
                              xercesc::XMLPlatformUtils::fgMemoryManager);
  } catch (const xercesc::XMLException& e) {
    ConvertXmlException(e, std::wstring());
  }
}

}  // namespace xml
