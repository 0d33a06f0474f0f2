// The layer's DOM LS parser: validates only against grammars loaded from the program's
// own resources and never fetches anything a document or a schema names. Includes the
// parser library's headers: for the layer's reader, not for wide use.
#pragma once

#include <functional>
#include <memory>

#include <xercesc/dom/DOMLSResourceResolver.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>
#include <xercesc/sax/InputSource.hpp>

#include "GLO_AutoPtr.h"
#include "GLO_NonCopyable.h"
#include "XML_DomErrorHandler.h"
#include "XML_IStream.h"
#include "XML_Lib.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMLSParser;
XERCES_CPP_NAMESPACE_END

namespace xml {

class ParserGuard_t;
class SchemaList_t;

// An input source that yields no stream.
class EmptyInputSource_t : public xercesc::InputSource {
 public:
  EmptyInputSource_t();
  xercesc::BinInputStream* makeStream() const override;
};

// Answers every request for an external resource (schema location, imported or
// included schema, external entity, document type) with an empty input.
class LSResourceResolver_t : public xercesc::DOMLSResourceResolver {
 public:
  ~LSResourceResolver_t() override;
  xercesc::DOMLSInput* resolveResource(const XMLCh* resourceType, const XMLCh* namespaceUri,
                                       const XMLCh* publicId, const XMLCh* systemId,
                                       const XMLCh* baseURI) override;
};

class LSParser_t : private glo::NonCopyable_t {
 public:
  LSParser_t();
  virtual ~LSParser_t();

  void SetFeature(const XMLCh* name, bool value);
  void SetProperty(const XMLCh* name, void* value);
  void SetDoNamespaces(bool value);
  void SetValidationScheme(const xercesc::AbstractDOMParser::ValSchemes& scheme);
  // Validation against exactly the named schemas, loaded from the program's resources:
  // in the map's namespace order, or in the list's insertion order.
  void SetSchemaValidation(const NamespaceMap_t& namespaces);
  void SetSchemaValidation(const SchemaList_t& schemas);
  // Resets the parser's document pool.
  void Reset();
  // The parsed document, owned by the caller. A document that is not well formed, not
  // valid or beyond the layer's limits (XML_ParserLimits.h) throws ParseException_t with
  // the error's message.
  glo::AutoPtr<xercesc::DOMDocument> Parse(xercesc::DOMLSInput& input);

  const DomErrorHandler_t& ErrorHandler() const { return mErrorHandler; }

  // Called with every element other than the root as it ends, complete with its content
  // and checked by the validator so far; when it answers true the element leaves the
  // document and is released at once, so that a reader can take large repeated content
  // over while the document is built (the rest of the document is still validated). An
  // empty function keeps every element.
  using ElementEnd_t = std::function<bool(xercesc::DOMElement&)>;
  void SetElementEnd(ElementEnd_t elementEnd);

 private:
  void BeginSchemaValidation();
  void LoadSchema(const XercesString_t& namespaceUri, const SchemaResource_t& schema);

  Lib_t mLib;
  DomErrorHandler_t mErrorHandler;
  LSResourceResolver_t mResolver;
  std::unique_ptr<ParserGuard_t> mGuard;
  xercesc::DOMLSParser* mParser = nullptr;
};

}  // namespace xml
