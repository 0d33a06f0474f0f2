// An owning or viewing wrapper of one parser document.
#pragma once

#include "GLO_AutoPtr.h"
#include "GLO_Optional.h"
#include "XML_DomElement.h"
#include "XML_Lib.h"
#include "XML_String.h"
#include "XML_XercesFwd.h"

namespace xml {

class DomDocument_t {
 public:
  // Empty, not owning.
  DomDocument_t();
  // A new document whose root element has the namespace (none when unset) and the
  // qualified name of prefix and local name; owning.
  DomDocument_t(const OptXercesString_t& namespaceUri, const OptXercesString_t& prefix,
                const XercesString_t& localName);
  // Takes the document out of the pointer (which is left empty); owning.
  explicit DomDocument_t(glo::AutoPtr<xercesc::DOMDocument> document);
  // Views the element's owner document; not owning.
  explicit DomDocument_t(DomElement_t& element);
  virtual ~DomDocument_t();
  DomDocument_t(const DomDocument_t&) = delete;
  DomDocument_t& operator=(const DomDocument_t&) = delete;

  bool IsInitialized() const { return mDocument != nullptr; }
  bool Owns() const { return mOwns; }
  xercesc::DOMDocument* Get() const;
  DomElement_t RootElement() const;

  xercesc::DOMNode* CreateTextNode(const XercesString_t& text);
  DomElement_t CreateElement(const OptXercesString_t& prefix, const XercesString_t& localName);
  DomElement_t CreateElementNS(const OptXercesString_t& namespaceUri,
                               const OptXercesString_t& prefix, const XercesString_t& localName);
  xercesc::DOMAttr* CreateAttribute(const XercesString_t& name);
  xercesc::DOMNode* ImportNode(const xercesc::DOMNode* node);
  // Makes a deep copy of the node the document element; creates the document first
  // when none is held.
  void ReplaceRoot(const xercesc::DOMNode* node);

  // Releases the held document when owned, then holds and owns the given one.
  void Reset(xercesc::DOMDocument* document);
  // When owning, hands the document over (holds nothing afterwards); when viewing,
  // returns null and keeps viewing.
  xercesc::DOMDocument* Release();

  // The string-encoding identifier (win::StringEncoding_t) of the encoding named in the
  // XML declaration; unset when none is named or the name is not known.
  glo::Optional_t<unsigned> Encoding() const;

 private:
  void Create(const OptXercesString_t& namespaceUri, const XercesString_t& qualifiedName);

  Lib_t mLib;
  xercesc::DOMDocument* mDocument = nullptr;
  bool mOwns = false;
};

}  // namespace xml
