/*
 * Wraps a Xerces DOM document behind one pointer and an ownership flag, and builds, fills and
 * hands over that document. A document comes from the Xerces implementation, from a caller's
 * pointer or from an element's owner; it is released here only while the flag is set, and the flag
 * is set only together with a non-null pointer. Nodes are made by the held document and stay
 * outside its tree until someone inserts them. Xerces DOM exceptions are passed to
 * ConvertDomException, except in the destructor. Apart from ReplaceRoot and Reset, which also work
 * on an empty wrapper, building nodes or reading the content needs a held document.
 */
#include "XML_DomDocument.h"

#include <map>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "BASE_Exception.h"
#include "WIN_Encoding.h"
#include "XML_Exception.h"
#include "XML_Utilities.h"

namespace xml {

namespace xml_domdocument {

// Declared encoding names (exact, case-sensitive) and their Windows code pages.
const std::map<std::wstring, unsigned>& EncodingTable() {
  // Code page 1252 matches ISO-8859-1 except for bytes 0x80 to 0x9F, where it has mostly printable
  // characters instead of control codes. Plain "UTF-16" without a byte order has no entry.
  static const std::map<std::wstring, unsigned> table = {
      {L"US-ASCII", 20127},     {L"USASCII", 20127},    {L"ASCII", 20127},
      {L"US_ASCII", 20127},     {L"UTF8", 65001},       {L"UTF-8", 65001},
      {L"ISO8859-1", 1252},     {L"ISO-8859-1", 1252},  {L"ISO_8859-1", 1252},
      {L"IBM-819", 1252},       {L"IBM819", 1252},      {L"LATIN1", 1252},
      {L"LATIN-1", 1252},       {L"LATIN_1", 1252},     {L"CP819", 1252},
      {L"CSISOLATIN1", 1252},   {L"ISO-IR-100", 1252},  {L"L1", 1252},
      {L"WINDOWS-1252", 1252},  {L"UTF-16 (LE)", 1200}, {L"UTF-16LE", 1200},
      {L"IBM1200", 1200},       {L"IBM-1200", 1200},    {L"UCS-4 (LE)", 12000},
      {L"UCS-4LE", 12000},      {L"UTF-16 (BE)", 1201}, {L"UTF-16BE", 1201},
      {L"UCS-4 (BE)", 12001},   {L"UCS-4BE", 12001},
  };
  return table;
}

// The returned object belongs to Xerces, so callers must not release it.
xercesc::DOMImplementation* Implementation() {
  xercesc::DOMImplementation* impl = xercesc::DOMImplementationRegistry::getDOMImplementation(u"");
  BASE_ASSERT(impl != nullptr);
  return impl;
}

}  // namespace xml_domdocument

DomDocument_t::DomDocument_t() = default;

DomDocument_t::DomDocument_t(const OptXercesString_t& namespaceUri, const OptXercesString_t& prefix,
                             const XercesString_t& localName) {
  Create(namespaceUri, QualifiedName(prefix, localName));
}

// mOwns is computed from mDocument, which works because the class declares mDocument first;
// swapping the two members would read it uninitialized. A null pointer gives an empty wrapper that
// owns nothing.
DomDocument_t::DomDocument_t(glo::AutoPtr<xercesc::DOMDocument> document)
    : mDocument(document.release()), mOwns(mDocument != nullptr) {}

// The document must outlive this view, since nothing here keeps it alive.
DomDocument_t::DomDocument_t(DomElement_t& element)
    : mDocument(element.GetOwnerDocument()), mOwns(false) {}

DomDocument_t::~DomDocument_t() {
  if (mOwns && mDocument != nullptr) {
    // An exception leaving a destructor would end the program, so a failed release is swallowed.
    try {
      mDocument->release();
    } catch (...) {
    }
  }
}

// Overwrites mDocument without releasing it, so it may be called only while nothing is held.
// createDocument also makes the root element, so RootElement works straight afterwards.
void DomDocument_t::Create(const OptXercesString_t& namespaceUri,
                           const XercesString_t& qualifiedName) {
  xercesc::DOMDocument* document = nullptr;
  try {
    document = xml_domdocument::Implementation()->createDocument(
        namespaceUri.IsKnown() ? namespaceUri.Value().c_str() : nullptr, qualifiedName.c_str(),
        nullptr, xercesc::XMLPlatformUtils::fgMemoryManager);
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
  if (document == nullptr) BASE_THROW(ParseException_t, std::wstring());
  mDocument = document;
  mOwns = true;
}

xercesc::DOMDocument* DomDocument_t::Get() const {
  BASE_ASSERT(mDocument != nullptr);
  return mDocument;
}

DomElement_t DomDocument_t::RootElement() const {
  BASE_ASSERT(mDocument != nullptr);
  xercesc::DOMElement* root = mDocument->getDocumentElement();
  BASE_ASSERT(root != nullptr);
  return DomElement_t(root);
}

xercesc::DOMNode* DomDocument_t::CreateTextNode(const XercesString_t& text) {
  BASE_ASSERT(mDocument != nullptr);
  try {
    return mDocument->createTextNode(text.c_str());
  } catch (const xercesc::DOMException& e) {
    // No return follows, so this call has to leave by throwing; the other node-making methods rely
    // on the same.
    ConvertDomException(e, std::wstring());
  }
}

DomElement_t DomDocument_t::CreateElement(const OptXercesString_t& prefix,
                                          const XercesString_t& localName) {
  BASE_ASSERT(mDocument != nullptr);
  try {
    return DomElement_t(mDocument->createElement(QualifiedName(prefix, localName).c_str()));
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

DomElement_t DomDocument_t::CreateElementNS(const OptXercesString_t& namespaceUri,
                                            const OptXercesString_t& prefix,
                                            const XercesString_t& localName) {
  BASE_ASSERT(mDocument != nullptr);
  // An element made through CreateElement has no DOM local name, which is why ReplaceRoot can fall
  // back to the node name.
  if (!namespaceUri.IsKnown()) return CreateElement(prefix, localName);
  try {
    return DomElement_t(mDocument->createElementNS(namespaceUri.Value().c_str(),
                                                   QualifiedName(prefix, localName).c_str()));
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

xercesc::DOMAttr* DomDocument_t::CreateAttribute(const XercesString_t& name) {
  BASE_ASSERT(mDocument != nullptr);
  try {
    return mDocument->createAttribute(name.c_str());
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

xercesc::DOMNode* DomDocument_t::ImportNode(const xercesc::DOMNode* node) {
  BASE_ASSERT(mDocument != nullptr);
  try {
    return mDocument->importNode(node, true);
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

void DomDocument_t::ReplaceRoot(const xercesc::DOMNode* node) {
  BASE_ASSERT(node != nullptr);
  if (mDocument == nullptr) {
    Create(OptXercesString_t(node->getNamespaceURI()),
           QualifiedName(OptXercesString_t(node->getPrefix()),
                         XercesString_t(node->getLocalName() != nullptr ? node->getLocalName()
                                                                        : node->getNodeName())));
  }
  // A DOM node can't be inserted into another document, hence the copy. It is made before the tree
  // is touched, so a failed import leaves the present root in place.
  xercesc::DOMNode* copy = ImportNode(node);
  try {
    xercesc::DOMElement* old = mDocument->getDocumentElement();
    if (old != nullptr) {
      // A document may have only one root element, so the old one is swapped out, even the
      // placeholder Create has just made. It is then released, and wrappers of it must no longer
      // be used.
      mDocument->replaceChild(copy, old)->release();
    } else {
      mDocument->appendChild(copy);
    }
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

void DomDocument_t::Reset(xercesc::DOMDocument* document) {
  // Passing the document already held skips the release, which would otherwise leave mDocument
  // dangling; a viewed document passed again becomes owned.
  if (mOwns && mDocument != nullptr && mDocument != document) {
    xercesc::DOMDocument* old = mDocument;
    // Cleared before the release, so that if it throws, the destructor won't release the same
    // document twice. The new document is then not taken over.
    mDocument = nullptr;
    mOwns = false;
    try {
      old->release();
    } catch (const xercesc::DOMException& e) {
      ConvertDomException(e, std::wstring());
    }
  }
  mDocument = document;
  mOwns = document != nullptr;
}

xercesc::DOMDocument* DomDocument_t::Release() {
  if (!mOwns) return nullptr;
  xercesc::DOMDocument* document = mDocument;
  mDocument = nullptr;
  mOwns = false;
  return document;
}

glo::Optional_t<unsigned> DomDocument_t::Encoding() const {
  BASE_ASSERT(mDocument != nullptr);
  glo::Optional_t<unsigned> result;
  const XMLCh* declared = mDocument->getXmlEncoding();
  if (declared == nullptr) return result;
  const auto& table = xml_domdocument::EncodingTable();
  // "ISO-8859-1" finds 1252, which is then converted to the string encoding; "utf-8" in lower case
  // finds nothing and leaves the result unset.
  const auto found = table.find(XercesToWide(declared));
  if (found != table.end()) result.Value(win::EncodingFromWindowsCodePage(found->second));
  return result;
}

}  // namespace xml
