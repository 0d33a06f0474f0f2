// A non-owning view of one element of a parser document.
#pragma once

#include <string>

#include "XML_String.h"
#include "XML_XercesFwd.h"

namespace xml {

class DomElement_t {
 public:
  // A null element is a failed assertion.
  explicit DomElement_t(xercesc::DOMElement* element);
  virtual ~DomElement_t() {}

  xercesc::DOMElement* Get() const { return mElement; }
  xercesc::DOMDocument* GetOwnerDocument() const;

  // The qualified name as written.
  XercesString_t NodeName() const;
  // Unset when the element has none.
  OptXercesString_t Namespace() const;
  OptXercesString_t Prefix() const;

  // Append as last child.
  void AppendChild(DomElement_t& child);
  void AppendChild(xercesc::DOMNode* child);

  // Set an attribute, replacing one of the same name.
  void SetAttribute(const XercesString_t& name, const XercesString_t& value);
  void SetAttributeNode(xercesc::DOMAttr* attribute);

  bool HasAttributeWithName(const std::wstring& name) const;
  // The attribute's value. An absent attribute throws xml::Exception_t: the element
  // usually comes from a file, and a file must never end the program.
  std::wstring GetAttributeWithName(const std::wstring& name) const;
  // Nothing when the attribute exists with the same value; a failed assertion when it
  // exists with a different one; otherwise sets it.
  void AddAttribute(const std::wstring& name, const std::wstring& value);

  // Attaches an object to the element under a key (the element does not own it), and
  // reads it back (null when nothing is attached).
  template <class T>
  void UserData(const XMLCh* key, T* object) {
    SetUserDataPointer(key, static_cast<void*>(object));
  }
  template <class T>
  T* UserData(const XMLCh* key) const {
    return static_cast<T*>(GetUserDataPointer(key));
  }

 private:
  void SetUserDataPointer(const XMLCh* key, void* object);
  void* GetUserDataPointer(const XMLCh* key) const;

  xercesc::DOMElement* mElement;
};

}  // namespace xml
