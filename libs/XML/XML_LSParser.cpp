#include "XML_LSParser.h"

#include <vector>

#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/framework/Wrapper4DOMLSInput.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include "BASE_Exception.h"
#include "FND_Bundle.h"
#include "XML_Exception.h"
#include "XML_GrammarCache.h"
#include "XML_ParserLimits.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"

namespace xml {

using xercesc::XMLUni;

namespace xml_lsparser {

// The parser library's DOM LS parser with every event that the limits concern passed to
// the guard first; the guard throws when a limit is passed, which ends the parse. The
// elements that a taker picks go to the taker as events and never into the document: the
// DOM builder's state (its current parent and node stack) stays at the element they stand
// in, and validation, which the scanner does before any of these calls, is unchanged.
class GuardedParser_t : public xercesc::DOMLSParserImpl {
 public:
  GuardedParser_t(ParserGuard_t& guard, xercesc::XMLGrammarPool* pool)
      : xercesc::DOMLSParserImpl(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, pool),
        mGuard(guard) {}

  const xercesc::Locator* Locator() const { return getScanner()->getLocator(); }

  void startElement(const xercesc::XMLElementDecl& element, const unsigned int urlId,
                    const XMLCh* const prefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                    const XMLSize_t count, const bool isEmpty, const bool isRoot) override {
    mGuard.StartElement(element, attributes, count, isEmpty);
    if (mTakenDepth == 0) {
      if (mTaker == nullptr || isRoot || fDocument == nullptr || fDocument->getDoctype() != nullptr ||
          !mTaker->Takes(Namespace(urlId), element.getBaseName())) {
        // An empty element ends within this call.
        DOMLSParserImpl::startElement(element, urlId, prefix, attributes, count, isEmpty, isRoot);
        return;
      }
    }
    mAttributes.clear();
    for (XMLSize_t i = 0; i < count; ++i) {
      const xercesc::XMLAttr* attribute = attributes.elementAt(i);
      mAttributes.push_back({Namespace(attribute->getURIId()), attribute->getName(), attribute->getValue()});
    }
    mTaker->StartElement(mTakenDepth++, Namespace(urlId), element.getBaseName(), mAttributes);
    // As the DOM builder does, an empty element ends here.
    if (isEmpty) endElement(element, urlId, isRoot, prefix);
  }
  void endElement(const xercesc::XMLElementDecl& element, const unsigned int urlId,
                  const bool isRoot, const XMLCh* const prefix) override {
    mGuard.EndElement();
    if (mTakenDepth == 0) {
      DOMLSParserImpl::endElement(element, urlId, isRoot, prefix);
      return;
    }
    mTaker->EndElement(--mTakenDepth);
    if (mTakenDepth == 0) {
      // Text after the taken element is a node of its own, as if the element stood there.
      fCurrentNode = fCurrentParent;
      mTaker->Taken(*fCurrentParent);
    }
  }
  void error(const unsigned int code, const XMLCh* const domain, const xercesc::XMLErrorReporter::ErrTypes type,
             const XMLCh* const text, const XMLCh* const systemId, const XMLCh* const publicId,
             const XMLFileLoc line, const XMLFileLoc column) override {
    // An error ends the parse: nothing more goes to the taker.
    if (type != xercesc::XMLErrorReporter::ErrType_Warning) mTakenDepth = 0;
    DOMLSParserImpl::error(code, domain, type, text, systemId, publicId, line, column);
  }

  // Ends a parse: nothing stays taken.
  void FinishTaking() { mTakenDepth = 0; }

  xml::ElementTaker_t* mTaker = nullptr;

  void docCharacters(const XMLCh* const chars, const XMLSize_t length,
                     const bool cdataSection) override {
    mGuard.Reported();
    if (mTakenDepth > 0) {
      mTaker->Characters(chars, length);
      return;
    }
    DOMLSParserImpl::docCharacters(chars, length, cdataSection);
  }
  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length,
                           const bool cdataSection) override {
    mGuard.Reported();
    if (mTakenDepth > 0) return;
    AbstractDOMParser::ignorableWhitespace(chars, length, cdataSection);
  }
  // Comments and processing instructions inside a taken element are not its text: the
  // element's text in a document would not hold them either.
  void docComment(const XMLCh* const comment) override {
    mGuard.Reported();
    if (mTakenDepth > 0) return;
    DOMLSParserImpl::docComment(comment);
  }
  void docPI(const XMLCh* const target, const XMLCh* const data) override {
    mGuard.Reported();
    if (mTakenDepth > 0) return;
    DOMLSParserImpl::docPI(target, data);
  }
  void startEntityReference(const xercesc::XMLEntityDecl& entity) override {
    mGuard.Reported();
    if (mTakenDepth > 0) return;
    DOMLSParserImpl::startEntityReference(entity);
  }
  void endEntityReference(const xercesc::XMLEntityDecl& entity) override {
    if (mTakenDepth > 0) return;
    DOMLSParserImpl::endEntityReference(entity);
  }
  // Schema information belongs to the element being built, which a taken one is not.
  void handleElementPSVI(const XMLCh* const localName, const XMLCh* const uri,
                         xercesc::PSVIElement* elementInfo) override {
    if (mTakenDepth > 0) return;
    DOMLSParserImpl::handleElementPSVI(localName, uri, elementInfo);
  }
  void handlePartialElementPSVI(const XMLCh* const localName, const XMLCh* const uri,
                                xercesc::PSVIElement* elementInfo) override {
    if (mTakenDepth > 0) return;
    DOMLSParserImpl::handlePartialElementPSVI(localName, uri, elementInfo);
  }
  void handleAttributesPSVI(const XMLCh* const localName, const XMLCh* const uri,
                            xercesc::PSVIAttributeList* psviAttributes) override {
    if (mTakenDepth > 0) return;
    DOMLSParserImpl::handleAttributesPSVI(localName, uri, psviAttributes);
  }
  void entityDecl(const xercesc::DTDEntityDecl& entity, const bool isParameter,
                  const bool isIgnored) override {
    mGuard.EntityDecl(entity, isParameter, isIgnored);
    AbstractDOMParser::entityDecl(entity, isParameter, isIgnored);
  }
  void attDef(const xercesc::DTDElementDecl& element, const xercesc::DTDAttDef& attribute,
              const bool ignoring) override {
    mGuard.Reported();
    AbstractDOMParser::attDef(element, attribute, ignoring);
  }

 private:
  const XMLCh* Namespace(unsigned int urlId) const {
    return urlId != getScanner()->getEmptyNamespaceId() ? getScanner()->getURIText(urlId) : nullptr;
  }

  ParserGuard_t& mGuard;
  std::vector<xml::TakenAttribute_t> mAttributes;
  unsigned mTakenDepth = 0;
};

// What every parser of the layer is set to before anything else: errors to the layer's
// handler, every external resource answered with nothing, no comments in the document,
// which the caller adopts. Nothing outside the program is read: no external DTD, no
// schema named by a document, no fall-back to the library's own resolution of system
// identifiers; and the layer's limits, of which the security manager carries the one on
// entity expansions.
void ApplySafetySettings(xercesc::DOMLSParser& parser, DomErrorHandler_t& errorHandler,
                         LSResourceResolver_t& resolver, xercesc::SecurityManager* securityManager) {
  xercesc::DOMConfiguration* config = parser.getDomConfig();
  config->setParameter(XMLUni::fgDOMErrorHandler, &errorHandler);
  config->setParameter(XMLUni::fgDOMResourceResolver, &resolver);
  config->setParameter(XMLUni::fgDOMComments, false);
  config->setParameter(XMLUni::fgXercesUserAdoptsDOMDocument, true);
  config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
  config->setParameter(XMLUni::fgXercesLoadSchema, false);
  config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<const void*>(securityManager));
}

// Releases a parser whatever it throws.
void ReleaseParser(xercesc::DOMLSParser* parser) {
  if (parser == nullptr) return;
  try {
    parser->release();
  } catch (...) {
  }
}

// Loads the schemas, in order, into the pool with a parser of the layer's settings that
// caches what it loads; answers whether no error was reported.
bool LoadSchemas(xercesc::XMLGrammarPool& pool, const std::vector<std::pair<XercesString_t, SchemaResource_t>>& schemas,
                 DomErrorHandler_t& errorHandler, LSResourceResolver_t& resolver,
                 xercesc::SecurityManager* securityManager) {
  xercesc::DOMLSParser* loader = nullptr;
  struct Release_t {
    xercesc::DOMLSParser*& parser;
    ~Release_t() { ReleaseParser(parser); }
  } release{loader};
  try {
    loader = new xercesc::DOMLSParserImpl(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, &pool);
    ApplySafetySettings(*loader, errorHandler, resolver, securityManager);
    xercesc::DOMConfiguration* config = loader->getDomConfig();
    config->setParameter(XMLUni::fgDOMValidate, true);
    config->setParameter(XMLUni::fgXercesSchema, true);
    config->setParameter(XMLUni::fgXercesSchemaFullChecking, true);
    config->setParameter(XMLUni::fgDOMElementContentWhitespace, false);
    config->setParameter(XMLUni::fgXercesUseCachedGrammarInParse, true);
    config->setParameter(XMLUni::fgXercesCacheGrammarFromParse, true);
    config->setParameter(XMLUni::fgDOMDatatypeNormalization, true);
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
  const bool errorBefore = errorHandler.ErrorSeen();
  for (const auto& [namespaceUri, schema] : schemas) {
    IResourceStream_t stream(schema, gXsdRsrcType);
    try {
      loader->loadGrammar(&stream.InputSource(), xercesc::Grammar::SchemaGrammarType, true);
      if (namespaceUri.empty()) {
        loader->getDomConfig()->setParameter(XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation,
                                             static_cast<const void*>(u""));
      }
    } catch (const xercesc::XMLException& e) {
      ConvertXmlException(e, std::wstring());
    } catch (const xercesc::DOMException& e) {
      ConvertDomException(e, std::wstring());
    } catch (const xercesc::SAXException& e) {
      ConvertSaxException(e, std::wstring());
    }
  }
  return !errorBefore && !errorHandler.ErrorSeen();
}

}  // namespace xml_lsparser

EmptyInputSource_t::EmptyInputSource_t()
    : xercesc::InputSource(xercesc::XMLPlatformUtils::fgMemoryManager) {}

xercesc::BinInputStream* EmptyInputSource_t::makeStream() const { return nullptr; }

LSResourceResolver_t::~LSResourceResolver_t() = default;

xercesc::DOMLSInput* LSResourceResolver_t::resolveResource(const XMLCh*, const XMLCh*,
                                                           const XMLCh*, const XMLCh*,
                                                           const XMLCh*) {
  // The parser owns and releases the returned input, which owns the empty source.
  return new xercesc::Wrapper4InputSource(new EmptyInputSource_t(), true,
                                          xercesc::XMLPlatformUtils::fgMemoryManager);
}

LSParser_t::LSParser_t() : mGuard(std::make_unique<ParserGuard_t>()) { CreateParser(nullptr); }

LSParser_t::~LSParser_t() { xml_lsparser::ReleaseParser(mParser); }

void LSParser_t::CreateParser(xercesc::XMLGrammarPool* pool) {
  xml_lsparser::GuardedParser_t* parser = nullptr;
  try {
    parser = new xml_lsparser::GuardedParser_t(*mGuard, pool);
    xml_lsparser::ApplySafetySettings(*parser, mErrorHandler, mResolver, mGuard->SecurityManager());
    xercesc::DOMConfiguration* config = parser->getDomConfig();
    for (const Setting_t& setting : mSettings) {
      if (setting.isFeature) {
        config->setParameter(setting.name.c_str(), setting.feature);
      } else {
        config->setParameter(setting.name.c_str(), static_cast<const void*>(setting.property));
      }
    }
  } catch (const xercesc::DOMException& e) {
    xml_lsparser::ReleaseParser(parser);
    ConvertDomException(e, std::wstring());
  }
  if (mParser != nullptr) {
    auto* old = static_cast<xml_lsparser::GuardedParser_t*>(mParser);
    parser->mTaker = old->mTaker;
    xml_lsparser::ReleaseParser(mParser);
  }
  mParser = parser;
}

void LSParser_t::Remember(Setting_t setting) {
  // One entry a name, the latest last: applied in order, they leave a new parser as the
  // calls so far left this one.
  for (auto it = mSettings.begin(); it != mSettings.end(); ++it) {
    if (it->name == setting.name) {
      mSettings.erase(it);
      break;
    }
  }
  mSettings.push_back(std::move(setting));
}

void LSParser_t::SetFeature(const XMLCh* name, bool value) {
  try {
    mParser->getDomConfig()->setParameter(name, value);
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
  Remember(Setting_t{name, true, value, nullptr});
}

void LSParser_t::SetProperty(const XMLCh* name, void* value) {
  try {
    mParser->getDomConfig()->setParameter(name, static_cast<const void*>(value));
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
  Remember(Setting_t{name, false, false, value});
}

void LSParser_t::SetDoNamespaces(bool value) { SetFeature(XMLUni::fgDOMNamespaces, value); }

void LSParser_t::SetValidationScheme(const xercesc::AbstractDOMParser::ValSchemes& scheme) {
  switch (scheme) {
    case xercesc::AbstractDOMParser::Val_Never:
      SetFeature(XMLUni::fgDOMValidate, false);
      break;
    case xercesc::AbstractDOMParser::Val_Always:
      SetFeature(XMLUni::fgDOMValidate, true);
      break;
    case xercesc::AbstractDOMParser::Val_Auto:
      SetFeature(XMLUni::fgDOMValidateIfSchema, true);
      break;
    default:
      break;
  }
}

void LSParser_t::BeginSchemaValidation() {
  SetValidationScheme(xercesc::AbstractDOMParser::Val_Always);
  SetFeature(XMLUni::fgXercesSchema, true);
  SetFeature(XMLUni::fgXercesSchemaFullChecking, true);
  SetFeature(XMLUni::fgDOMElementContentWhitespace, false);
  SetFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
  // A document never adds grammars to the shared pool (a locked pool refuses them anyway).
  SetFeature(XMLUni::fgXercesCacheGrammarFromParse, false);
  SetFeature(XMLUni::fgDOMDatatypeNormalization, true);
}

void LSParser_t::UseSchemas(const Schemas_t& schemas) {
  BeginSchemaValidation();
  // The same names read from another resource folder are other schemas.
  const std::string& folder = fnd::Bundle_t::Main().ResourcePath();
  GrammarCache_t::Key_t key{XercesString_t(folder.begin(), folder.end())};
  for (const auto& [namespaceUri, schema] : schemas) {
    key.push_back(namespaceUri);
    key.push_back(schema.second != nullptr ? WideToXerces(schema.second) : XercesString_t());
  }
  std::shared_ptr<xercesc::XMLGrammarPool> pool = Lib_t::ParserLibWrapper()->Grammars().Pool(
      key, [&](xercesc::XMLGrammarPool& fresh) {
        return xml_lsparser::LoadSchemas(fresh, schemas, mErrorHandler, mResolver, mGuard->SecurityManager());
      });
  if (pool != mPool) {
    CreateParser(pool.get());
    mPool = std::move(pool);
  }
  for (const auto& entry : schemas) {
    if (entry.first.empty()) {
      SetProperty(XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation, const_cast<XMLCh*>(u""));
    }
  }
}

void LSParser_t::SetSchemaValidation(const NamespaceMap_t& namespaces) {
  Schemas_t schemas;
  for (const auto& [namespaceUri, classes] : namespaces) schemas.emplace_back(namespaceUri, classes.schema);
  UseSchemas(schemas);
}

void LSParser_t::SetSchemaValidation(const SchemaList_t& schemas) {
  Schemas_t list;
  for (const SchemaEntry_t& entry : schemas) list.emplace_back(entry.namespaceUri, entry.schema);
  UseSchemas(list);
}

void LSParser_t::Reset() { mParser->resetDocumentPool(); }

void LSParser_t::SetElementTaker(ElementTaker_t* taker) {
  static_cast<xml_lsparser::GuardedParser_t*>(mParser)->mTaker = taker;
}

glo::AutoPtr<xercesc::DOMDocument> LSParser_t::Parse(xercesc::DOMLSInput& input) {
  glo::AutoPtr<xercesc::DOMDocument> document;
  // The parser reads the input through the guard, which counts the bytes.
  mGuard->Reset(static_cast<xml_lsparser::GuardedParser_t*>(mParser)->Locator());
  xercesc::Wrapper4DOMLSInput source(&input, nullptr, false,
                                     xercesc::XMLPlatformUtils::fgMemoryManager);
  const std::unique_ptr<xercesc::InputSource> counted = mGuard->Input(source);
  xercesc::Wrapper4InputSource guardedInput(counted.get(), false,
                                            xercesc::XMLPlatformUtils::fgMemoryManager);
  // However the parse ends, the next one starts outside any taken element.
  struct FinishTaking_t {
    xml_lsparser::GuardedParser_t* parser;
    ~FinishTaking_t() { parser->FinishTaking(); }
  } finishTaking{static_cast<xml_lsparser::GuardedParser_t*>(mParser)};
  try {
    document.reset(mParser->parse(&guardedInput));
  } catch (const xercesc::DOMLSException& e) {
    ConvertDomLSException(e, mErrorHandler.Message());
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  } catch (const xercesc::XMLException& e) {
    ConvertXmlException(e, std::wstring());
  } catch (const xercesc::OutOfMemoryException&) {
    BASE_THROW(ParseException_t, L"Out of memory while parsing");
  }
  if (mErrorHandler.ErrorSeen()) {
    if (document.get() != nullptr) document.release()->release();
    BASE_THROW(ParseException_t, mErrorHandler.Message());
  }
  // A file, not the program, decides this: report it instead of ending the process.
  if (document.get() == nullptr || document->getDocumentElement() == nullptr) {
    if (document.get() != nullptr) document.release()->release();
    BASE_THROW(ParseException_t, L"Error: the input holds no document element");
  }
  return document;
}

}  // namespace xml
