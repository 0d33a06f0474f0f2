/*
 * Copies the text directly inside a node and can add it to another element as new text nodes. Text
 * of nested elements is not collected: "x<b>y</b>z" gives "x" and "z".
 */
#include "XML_Text.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#include "BASE_Exception.h"
#include "XML_DomElement.h"
#include "XML_Exception.h"

namespace xml {

Text_t::Text_t(const xercesc::DOMNode* node) {
  BASE_ASSERT(node != nullptr);
  try {
    for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
      const auto type = child->getNodeType();
      if (type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE) {
        const XMLCh* value = child->getNodeValue();
        // A string must not be built from a null pointer, so a missing value counts as empty text.
        mTexts.emplace_back(value != nullptr ? value : u"");
      }
    }
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

void Text_t::MakeTextNodes(DomElement_t& element) const {
  try {
    xercesc::DOMDocument* document = element.GetOwnerDocument();
    for (const XercesString_t& text : mTexts) {
      // DOM refuses nodes of a foreign document, so the element's own document creates them.
      element.AppendChild(document->createTextNode(text.c_str()));
    }
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

}  // namespace xml
