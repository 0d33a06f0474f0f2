/*
 * Moves the text of schema values between the typed templates and the DOM: out of an element or
 * attribute, or into a new child element or attribute. Only text is handled here; the templates'
 * converters turn it into typed values and back. DOM exceptions caught on the way pass through one
 * conversion function that does not return.
 */
#include "XML_SchemaBuiltIn.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "BASE_Exception.h"
#include "GLO_WString.h"
#include "XML_DomDocument.h"
#include "XML_DomElement.h"
#include "XML_Exception.h"
#include "XML_SchemaLocations.h"

namespace xml {

SchemaBuiltInBase_t::~SchemaBuiltInBase_t() = default;

void SchemaBuiltInBase_t::ConvertException(const xercesc::DOMException& e) {
  ConvertDomException(e, std::wstring());
}

bool SchemaBuiltInBase_t::ReadText(const xercesc::DOMNode* node, XercesString_t& text) {
  BASE_ASSERT(node != nullptr);
  try {
    const xercesc::DOMNode* child = node->getFirstChild();
    // A node without children leaves `text` untouched, which lets the caller keep its default
    // value.
    if (child == nullptr) return false;
    const auto type = child->getNodeType();
    if (type != xercesc::DOMNode::TEXT_NODE && type != xercesc::DOMNode::CDATA_SECTION_NODE) {
      BASE_THROW(Exception_t, L"Element '" + XercesToWide(node->getNodeName()) +
                                  L"' holds no text where a value is expected");
    }
    const XMLCh* value = child->getNodeValue();
    text = value != nullptr ? value : u"";
    // Text and CDATA sections that follow one another are one value: escaped text beside a
    // CDATA section, or a CDATA section set on lines of its own, is read whole.
    for (const xercesc::DOMNode* next = child->getNextSibling(); next != nullptr; next = next->getNextSibling()) {
      const auto nextType = next->getNodeType();
      // The first node of another kind ends the value: text "12", a comment and then text "34"
      // read as "12".
      if (nextType != xercesc::DOMNode::TEXT_NODE && nextType != xercesc::DOMNode::CDATA_SECTION_NODE) break;
      if (const XMLCh* more = next->getNodeValue()) text += more;
    }
    return true;
  } catch (const xercesc::DOMException& e) {
    ConvertException(e);
  }
}

void SchemaBuiltInBase_t::AttachText(DomElement_t& parent, const std::wstring& name,
                                     const XercesString_t& text) {
  DomDocument_t document(parent);
  DomElement_t element =
      document.CreateElementNS(parent.Namespace(), parent.Prefix(), WideToXerces(name));
  element.AppendChild(document.CreateTextNode(text));
  parent.AppendChild(element);
}

void SchemaBuiltInBase_t::MakeAttribute(DomElement_t& element, const std::wstring& name,
                                        const XercesString_t& text) {
  DomDocument_t document(element);
  xercesc::DOMAttr* attribute = document.CreateAttribute(WideToXerces(name));
  try {
    attribute->setValue(text.c_str());
  } catch (const xercesc::DOMException& e) {
    ConvertException(e);
  }
  element.SetAttributeNode(attribute);
  // Searching backwards from position 0 tests the prefix alone: "xsi:type" matches, "axsi:type"
  // does not. The declaration goes on the root so that the prefix is bound for elements throughout
  // the document.
  if (name.rfind(L"xsi:", 0) == 0) {
    DomElement_t root = document.RootElement();
    root.AddAttribute(L"xmlns:xsi", gXsiNamespace);
  }
}

std::string NString(const String_t& value, unsigned encoding) {
  // Passed as a null-terminated string, so the result ends at the first zero character of the
  // value.
  return glo::string(value.Value().c_str(), encoding);
}

}  // namespace xml
