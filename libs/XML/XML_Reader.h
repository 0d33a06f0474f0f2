// Parses one input into a DOM document and, when the caller names schemas, validates it
// against exactly those schemas, loaded from the program's own resources.
#pragma once

#include <functional>
#include <memory>

#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "XML_DomDocument.h"
#include "XML_DomElement.h"
#include "XML_IStream.h"
#include "XML_XercesFwd.h"

namespace xml {

class ReaderImpl_t;
class SchemaList_t;

class Reader_t : private glo::NonCopyable_t {
 public:
  // Parse (and validate) at once; the result stays in the reader. An empty map or list
  // reads any well-formed document. Failures throw ParseException_t.
  Reader_t(xercesc::DOMLSInput& input, const NamespaceMap_t& namespaces);
  Reader_t(xercesc::DOMLSInput& input, const SchemaList_t& schemas);
  // As above, handing the elements that `takes` picks (by namespace, null for none, and
  // local name) to `take` as they end, complete and validated so far, with the element of
  // the document they belong in, instead of keeping them in the document; `take`
  // answering false keeps the element after all (see LSParser_t::SetElementTaker).
  Reader_t(xercesc::DOMLSInput& input, const SchemaList_t& schemas,
           const std::function<bool(const XMLCh* ns, const XMLCh* localName)>& takes,
           const std::function<bool(xercesc::DOMElement& element, xercesc::DOMNode& parent)>& take);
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
