// The layer's DOM LS parser: validates only against grammars loaded from the program's
// own resources and never fetches anything a document or a schema names. Includes the
// parser library's headers: for the layer's reader, not for wide use.
#pragma once

#include <memory>
#include <vector>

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
class XMLGrammarPool;
XERCES_CPP_NAMESPACE_END

namespace xml {

class ElementTaker_t;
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
  // in the map's namespace order, or in the list's insertion order. The grammars of a list
  // are loaded once per process and shared, read-only, by every parser that validates
  // against the same list (XML_GrammarCache.h).
  void SetSchemaValidation(const NamespaceMap_t& namespaces);
  void SetSchemaValidation(const SchemaList_t& schemas);
  // Resets the parser's document pool.
  void Reset();
  // The parsed document, owned by the caller. A document that is not well formed, not
  // valid or beyond the layer's limits (XML_ParserLimits.h) throws ParseException_t with
  // the error's message.
  glo::AutoPtr<xercesc::DOMDocument> Parse(xercesc::DOMLSInput& input);

  const DomErrorHandler_t& ErrorHandler() const { return mErrorHandler; }

  // Lets a reader take large repeated content over while the document is parsed: the
  // elements the taker picks are validated as part of the document but handed to it as
  // events instead of being built (see ElementTaker_t in XML_Reader.h). Null takes
  // nothing; the taker outlives the parses.
  void SetElementTaker(ElementTaker_t* taker);

 private:
  // A feature or property that the caller set, applied again to a parser made anew.
  struct Setting_t {
    XercesString_t name;
    bool isFeature = true;
    bool feature = false;
    void* property = nullptr;
  };
  using Schemas_t = std::vector<std::pair<XercesString_t, SchemaResource_t>>;

  // Makes the parser, over the given pool of grammars (its own when null), with the
  // layer's safety settings and then the caller's settings so far.
  void CreateParser(xercesc::XMLGrammarPool* pool);
  void Remember(Setting_t setting);
  void BeginSchemaValidation();
  void UseSchemas(const Schemas_t& schemas);

  Lib_t mLib;
  DomErrorHandler_t mErrorHandler;
  LSResourceResolver_t mResolver;
  std::unique_ptr<ParserGuard_t> mGuard;
  std::vector<Setting_t> mSettings;
  // The shared grammars the parser validates with; it outlives the parser.
  std::shared_ptr<xercesc::XMLGrammarPool> mPool;
  xercesc::DOMLSParser* mParser = nullptr;
};

}  // namespace xml
