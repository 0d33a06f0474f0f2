/*
 * Wraps one parser element so that callers work with this layer's strings and exceptions. The
 * element is borrowed and never freed here, so its document must outlive the wrapper. The
 * AppendChild and SetAttribute methods catch the parser's DOMException and pass it to
 * ConvertDomException, which does not return. Attribute lookups go by qualified name, without
 * regard to namespaces.
 */
#include "XML_DomElement.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>

#include "BASE_Exception.h"
#include "XML_Exception.h"

namespace xml {

DomElement_t::DomElement_t(xercesc::DOMElement* element) : mElement(element) {
  BASE_ASSERT(element != nullptr);
}

xercesc::DOMDocument* DomElement_t::GetOwnerDocument() const {
  return mElement->getOwnerDocument();
}

XercesString_t DomElement_t::NodeName() const {
  const XMLCh* name = mElement->getNodeName();
  return name != nullptr ? XercesString_t(name) : XercesString_t();
}

OptXercesString_t DomElement_t::Namespace() const {
  return OptXercesString_t(mElement->getNamespaceURI());
}

OptXercesString_t DomElement_t::Prefix() const {
  return OptXercesString_t(mElement->getPrefix());
}

void DomElement_t::AppendChild(DomElement_t& child) { AppendChild(child.Get()); }

void DomElement_t::AppendChild(xercesc::DOMNode* child) {
  try {
    // The DOM moves a node that already has a parent, and refuses one from another document; the
    // refusal reaches the caller as DomException_t.
    mElement->appendChild(child);
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

void DomElement_t::SetAttribute(const XercesString_t& name, const XercesString_t& value) {
  try {
    mElement->setAttribute(name.c_str(), value.c_str());
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

void DomElement_t::SetAttributeNode(xercesc::DOMAttr* attribute) {
  try {
    mElement->setAttributeNode(attribute);
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

bool DomElement_t::HasAttributeWithName(const std::wstring& name) const {
  // Testing the node rather than its value makes an attribute with an empty value count as
  // present.
  return mElement->getAttributeNode(WideToXerces(name).c_str()) != nullptr;
}

std::wstring DomElement_t::GetAttributeWithName(const std::wstring& name) const {
  const xercesc::DOMAttr* attribute = mElement->getAttributeNode(WideToXerces(name).c_str());
  if (attribute == nullptr) {
    BASE_THROW(Exception_t, L"Missing attribute '" + name + L"' on element '" +
                                XercesToWide(mElement->getNodeName()) + L"'");
  }
  return XercesToWide(attribute->getValue());
}

void DomElement_t::AddAttribute(const std::wstring& name, const std::wstring& value) {
  const XercesString_t xname = WideToXerces(name);
  const XercesString_t xvalue = WideToXerces(value);
  const xercesc::DOMAttr* existing = mElement->getAttributeNode(xname.c_str());
  if (existing != nullptr) {
    // With a="1" on the element, adding a="1" changes nothing, while adding a="2" fails the
    // assertion.
    BASE_ASSERT(xvalue == XercesString_t(existing->getValue()));
    return;
  }
  SetAttribute(xname, xvalue);
}

void DomElement_t::SetUserDataPointer(const XMLCh* key, void* object) {
  // No handler is registered, so the object's owner is not told when the element is cloned or
  // deleted. A second call under the same key replaces the pointer.
  mElement->setUserData(key, object, nullptr);
}

void* DomElement_t::GetUserDataPointer(const XMLCh* key) const {
  return mElement->getUserData(key);
}

}  // namespace xml
