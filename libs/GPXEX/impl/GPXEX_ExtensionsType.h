// The GPX 1.1 "extensions" element of the generated binding, written by hand: its content
// (elements of other namespaces) is kept as DOM elements, as the generated class keeps it,
// but the elements need not live in a DOM document of their own.
//
// The generated class makes a new DOM document for every "extensions" element and copies
// the content into it, so a track log with one extension element per point held as many
// DOM documents as points beside the parsed one. While a SharedDocument_t names the parsed
// document on the reading thread, every "extensions" element built from it takes its
// content out of that document instead (no copy), and all of them share it: the parsed
// document lives as long as the last of them. Elements made empty in code on that thread
// in the meantime share it too, so that a written track log does not hold a document per
// point. Copied or parsed from another document, the element has a document of its own.
//
// Included at the end of the generated GPX 1.1 header, which declares the class.
#pragma once

#include <memory>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace gpx11 {

class extensionsType : public ::xml_schema::type {
 public:
  typedef ::xsd::cxx::tree::element_sequence any_sequence;
  typedef any_sequence::iterator any_iterator;
  typedef any_sequence::const_iterator any_const_iterator;

  // The content, in document order.
  const any_sequence& any() const { return any_; }
  any_sequence& any() { return any_; }
  // Replaces the content with copies of the elements in this element's document.
  void any(const any_sequence& s) { any_ = s; }

  // The document that holds the content; new elements for any() are made in it.
  const ::xercesc::DOMDocument& dom_document() const { return *dom_document_; }
  ::xercesc::DOMDocument& dom_document() { return *dom_document_; }

  extensionsType();
  extensionsType(const ::xercesc::DOMElement& e, ::xml_schema::flags f = 0, ::xml_schema::container* c = 0);
  extensionsType(const extensionsType& x, ::xml_schema::flags f = 0, ::xml_schema::container* c = 0);
  extensionsType* _clone(::xml_schema::flags f = 0, ::xml_schema::container* c = 0) const override;
  extensionsType& operator=(const extensionsType& x);
  ~extensionsType() override;

  // For its lifetime, "extensions" elements parsed on this thread from elements of
  // `document` share it and take their content out of it (the parsed DOM loses those
  // elements), and those made empty on this thread make their content in it. An inner
  // scope hides the outer one until it ends.
  class SharedDocument_t {
   public:
    explicit SharedDocument_t(std::shared_ptr<::xercesc::DOMDocument> document);
    ~SharedDocument_t();
    SharedDocument_t(const SharedDocument_t&) = delete;
    SharedDocument_t& operator=(const SharedDocument_t&) = delete;

   private:
    std::shared_ptr<::xercesc::DOMDocument> mDocument;
    const std::shared_ptr<::xercesc::DOMDocument>* mOuter;
  };

 private:
  // Declared before the content, so that the elements are released first.
  std::shared_ptr<::xercesc::DOMDocument> dom_document_;
  any_sequence any_;
};

void operator<<(::xercesc::DOMElement& e, const extensionsType& i);

}  // namespace gpx11
