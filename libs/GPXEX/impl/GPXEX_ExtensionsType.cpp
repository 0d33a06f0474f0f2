#include <vector>

// The generated header first: it sets up the binding runtime that the others need.
#include "GPX11/GPXv11.hxx"

#include <xsd/cxx/xml/dom/elements.hxx>
#include <xsd/cxx/xml/dom/wildcard-source.hxx>

namespace gpx11 {

namespace gpxex_extensionstype {

// The namespace of GPX 1.1 itself: its elements end the wildcard content.
const wchar_t* const kGpx11Namespace = L"http://www.topografix.com/GPX/1/1";

// The parsed document whose "extensions" elements share it, on this thread.
thread_local const std::shared_ptr<::xercesc::DOMDocument>* tSharedDocument = nullptr;

std::shared_ptr<::xercesc::DOMDocument> NewDocument() {
  ::xml_schema::dom::unique_ptr<::xercesc::DOMDocument> document(::xsd::cxx::xml::dom::create_document<wchar_t>());
  return std::shared_ptr<::xercesc::DOMDocument>(document.release(),
                                                 [](::xercesc::DOMDocument* d) { d->release(); });
}

// The shared parsed document when `e` belongs to it, else a new document of its own.
std::shared_ptr<::xercesc::DOMDocument> DocumentFor(const ::xercesc::DOMElement& e) {
  if (tSharedDocument != nullptr && tSharedDocument->get() == e.getOwnerDocument()) return *tSharedDocument;
  return NewDocument();
}

// The element children that form the wildcard content: from the first child element on,
// those in a namespace other than GPX 1.1's, up to the first one that is not.
std::vector<::xercesc::DOMElement*> WildcardContent(const ::xercesc::DOMElement& e) {
  std::vector<::xercesc::DOMElement*> content;
  for (::xercesc::DOMNode* n = e.getFirstChild(); n != nullptr; n = n->getNextSibling()) {
    if (n->getNodeType() != ::xercesc::DOMNode::ELEMENT_NODE) continue;
    auto* element = static_cast<::xercesc::DOMElement*>(n);
    const std::wstring ns = ::xsd::cxx::xml::dom::name<wchar_t>(*element).namespace_();
    if (ns.empty() || ns == kGpx11Namespace) break;
    content.push_back(element);
  }
  return content;
}

}  // namespace gpxex_extensionstype

extensionsType::SharedDocument_t::SharedDocument_t(std::shared_ptr<::xercesc::DOMDocument> document)
    : mDocument(std::move(document)), mOuter(gpxex_extensionstype::tSharedDocument) {
  gpxex_extensionstype::tSharedDocument = &mDocument;
}

extensionsType::SharedDocument_t::~SharedDocument_t() { gpxex_extensionstype::tSharedDocument = mOuter; }

extensionsType::extensionsType()
    : ::xml_schema::type(),
      dom_document_(gpxex_extensionstype::tSharedDocument != nullptr ? *gpxex_extensionstype::tSharedDocument
                                                                    : gpxex_extensionstype::NewDocument()),
      any_(*dom_document_) {}

extensionsType::extensionsType(const extensionsType& x, ::xml_schema::flags f, ::xml_schema::container* c)
    : ::xml_schema::type(x, f, c), dom_document_(gpxex_extensionstype::NewDocument()), any_(x.any_, *dom_document_) {}

extensionsType::extensionsType(const ::xercesc::DOMElement& e, ::xml_schema::flags f, ::xml_schema::container* c)
    : ::xml_schema::type(e, f | ::xml_schema::flags::base, c),
      dom_document_(gpxex_extensionstype::DocumentFor(e)),
      any_(*dom_document_) {
  if ((f & ::xml_schema::flags::base) != 0) return;
  const std::vector<::xercesc::DOMElement*> content = gpxex_extensionstype::WildcardContent(e);
  if (dom_document_.get() == e.getOwnerDocument()) {
    // The elements move out of the parsed document into the sequence, which owns them.
    auto& parent = const_cast<::xercesc::DOMElement&>(e);
    for (::xercesc::DOMElement* element : content) any_.push_back(static_cast<::xercesc::DOMElement*>(parent.removeChild(element)));
  } else {
    for (::xercesc::DOMElement* element : content) any_.push_back(*element);
  }
}

extensionsType* extensionsType::_clone(::xml_schema::flags f, ::xml_schema::container* c) const {
  return new extensionsType(*this, f, c);
}

extensionsType& extensionsType::operator=(const extensionsType& x) {
  if (this != &x) {
    static_cast<::xml_schema::type&>(*this) = x;
    any_ = x.any_;
  }
  return *this;
}

extensionsType::~extensionsType() = default;

void operator<<(::xercesc::DOMElement& e, const extensionsType& i) {
  e << static_cast<const ::xml_schema::type&>(i);
  for (const ::xercesc::DOMElement& element : i.any()) {
    e.appendChild(e.getOwnerDocument()->importNode(const_cast<::xercesc::DOMElement*>(&element), true));
  }
}

}  // namespace gpx11
