// Parses one input into a DOM document and, when the caller names schemas, validates it
// against exactly those schemas, loaded from the program's own resources.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "XML_DomDocument.h"
#include "XML_DomElement.h"
#include "XML_IStream.h"
#include "XML_XercesFwd.h"

namespace xml {

class ReaderImpl_t;
class SchemaList_t;

// An attribute of an element that a taker receives: its namespace (null for none), local
// name and value as the document would hold it (normalised, defaults included).
struct TakenAttribute_t {
  const XMLCh* ns = nullptr;
  const XMLCh* localName = nullptr;
  const XMLCh* value = nullptr;
};

// Takes large repeated content over while a document is parsed: an element it picks is
// validated as part of the document but never built into it; the taker receives its events
// instead, so that a long input costs no memory for that content.
class ElementTaker_t {
 public:
  virtual ~ElementTaker_t() = default;
  // Whether the element (never the root, and only in a document without a document type)
  // is taken, given its namespace (null for none) and local name. An element inside a
  // taken one is not asked about.
  virtual bool Takes(const XMLCh* ns, const XMLCh* localName) = 0;
  // The start of the taken element (depth 0) or of an element inside it (1 and on).
  virtual void StartElement(unsigned depth, const XMLCh* ns, const XMLCh* localName,
                            std::span<const TakenAttribute_t> attributes) = 0;
  // Character data of the innermost open element, as the document's text would hold it.
  virtual void Characters(const XMLCh* chars, std::size_t length) = 0;
  // The end of an element started at `depth`.
  virtual void EndElement(unsigned depth) = 0;
  // The taken element is complete and valid so far; `parent` is the element of the
  // document it stood in.
  virtual void Taken(xercesc::DOMNode& parent) = 0;
};

class Reader_t : private glo::NonCopyable_t {
 public:
  // Parse (and validate) at once; the result stays in the reader. An empty map or list
  // reads any well-formed document. Failures throw ParseException_t.
  Reader_t(xercesc::DOMLSInput& input, const NamespaceMap_t& namespaces);
  Reader_t(xercesc::DOMLSInput& input, const SchemaList_t& schemas);
  // As above, with the elements that the taker picks handed to it as events instead of
  // being kept in the document (see ElementTaker_t).
  Reader_t(xercesc::DOMLSInput& input, const SchemaList_t& schemas, ElementTaker_t& taker);
  virtual ~Reader_t();

  // Parses another input with the same parser, replacing the held document. After a
  // failed read, every later read fails too: make a new reader.
  void Read(xercesc::DOMLSInput& input, const NamespaceMap_t& namespaces);
  // The root element of the held document (a failed assertion when none is held).
  DomElement_t Node() const;
  // The held document; callers take it over with Document().Release().
  DomDocument_t& Document();
  glo::Optional_t<unsigned> Encoding() const;
  // Resets the parser's document pool; the held wrapper gives up its document without
  // releasing it (take it with Document().Release() first).
  void Reset();

 private:
  std::unique_ptr<ReaderImpl_t> mImpl;
};

}  // namespace xml
