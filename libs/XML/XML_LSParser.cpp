#include "XML_LSParser.h"

#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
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
#include "XML_Exception.h"
#include "XML_ParserLimits.h"
#include "XML_SchemaList.h"

namespace xml {

using xercesc::XMLUni;

namespace xml_lsparser {

// The parser library's DOM LS parser with every event that the limits concern passed to
// the guard first; the guard throws when a limit is passed, which ends the parse.
class GuardedParser_t : public xercesc::DOMLSParserImpl {
 public:
  explicit GuardedParser_t(ParserGuard_t& guard)
      : xercesc::DOMLSParserImpl(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, nullptr),
        mGuard(guard) {}

  const xercesc::Locator* Locator() const { return getScanner()->getLocator(); }

  ~GuardedParser_t() override { ReleaseScratch(); }

  void startElement(const xercesc::XMLElementDecl& element, const unsigned int urlId,
                    const XMLCh* const prefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                    const XMLSize_t count, const bool isEmpty, const bool isRoot) override {
    mGuard.StartElement(element, attributes, count, isEmpty);
    if (mTakenDepth > 0) {
      ++mTakenDepth;
    } else if (mTakes && !isRoot && fDocument != nullptr && fDocument->getDoctype() == nullptr) {
      const XMLCh* const ns = urlId != getScanner()->getEmptyNamespaceId() ? getScanner()->getURIText(urlId) : nullptr;
      if (mTakes(ns, element.getBaseName())) BeginTaking();
    }
    // An empty element ends within this call.
    DOMLSParserImpl::startElement(element, urlId, prefix, attributes, count, isEmpty, isRoot);
  }
  void endElement(const xercesc::XMLElementDecl& element, const unsigned int urlId,
                  const bool isRoot, const XMLCh* const prefix) override {
    mGuard.EndElement();
    DOMLSParserImpl::endElement(element, urlId, isRoot, prefix);
    if (mTakenDepth > 0 && --mTakenDepth == 0) EndTaking();
  }
  void error(const unsigned int code, const XMLCh* const domain, const xercesc::XMLErrorReporter::ErrTypes type,
             const XMLCh* const text, const XMLCh* const systemId, const XMLCh* const publicId,
             const XMLFileLoc line, const XMLFileLoc column) override {
    // An error ends the parse: the document goes back in place before the parser hands
    // it over.
    if (type != xercesc::XMLErrorReporter::ErrType_Warning) AbandonTaking();
    DOMLSParserImpl::error(code, domain, type, text, systemId, publicId, line, column);
  }

  // Puts the document back in place when a parse ended inside a taken element.
  void AbandonTaking() {
    if (mTakenDepth == 0) return;
    mTakenDepth = 0;
    fDocument = mMainDocument;
    fCurrentParent = mMainParent;
    fCurrentNode = mMainParent;
  }
  // Ends a parse: nothing stays taken and the scratch document goes.
  void FinishTaking() {
    AbandonTaking();
    ReleaseScratch();
  }

  LSParser_t::Takes_t mTakes;
  LSParser_t::Take_t mTake;

  void docCharacters(const XMLCh* const chars, const XMLSize_t length,
                     const bool cdataSection) override {
    mGuard.Reported();
    DOMLSParserImpl::docCharacters(chars, length, cdataSection);
  }
  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length,
                           const bool cdataSection) override {
    mGuard.Reported();
    AbstractDOMParser::ignorableWhitespace(chars, length, cdataSection);
  }
  void docComment(const XMLCh* const comment) override {
    mGuard.Reported();
    DOMLSParserImpl::docComment(comment);
  }
  void docPI(const XMLCh* const target, const XMLCh* const data) override {
    mGuard.Reported();
    DOMLSParserImpl::docPI(target, data);
  }
  void startEntityReference(const xercesc::XMLEntityDecl& entity) override {
    mGuard.Reported();
    DOMLSParserImpl::startEntityReference(entity);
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
  // Elements built apart per scratch document before it is renewed.
  static constexpr unsigned kTakenPerScratch = 2048;

  void BeginTaking() {
    if (mScratch == nullptr) {
      mScratch = xercesc::DOMImplementation::getImplementation()->createDocument(getMemoryManager());
      mHolder = mScratch->createElement(u"taken");
      mScratch->appendChild(mHolder);
    }
    mMainDocument = fDocument;
    mMainParent = fCurrentParent;
    fDocument = static_cast<xercesc::DOMDocumentImpl*>(mScratch);
    fCurrentParent = mHolder;
    fCurrentNode = mHolder;
    mTakenDepth = 1;
  }

  void EndTaking() {
    xercesc::DOMNode* taken = fCurrentNode;
    const bool dropped = mTake(*static_cast<xercesc::DOMElement*>(taken), *mMainParent);
    fDocument = mMainDocument;
    fCurrentParent = mMainParent;
    fCurrentNode = mMainParent;
    if (!dropped) {
      xercesc::DOMNode* copy = fDocument->importNode(taken, true);
      mMainParent->appendChild(copy);
      fCurrentNode = copy;
    }
    mHolder->removeChild(taken)->release();
    if (++mTakenCount % kTakenPerScratch == 0) ReleaseScratch();
  }

  void ReleaseScratch() {
    if (mScratch != nullptr) mScratch->release();
    mScratch = nullptr;
    mHolder = nullptr;
  }

  ParserGuard_t& mGuard;
  xercesc::DOMDocument* mScratch = nullptr;
  xercesc::DOMElement* mHolder = nullptr;
  xercesc::DOMDocumentImpl* mMainDocument = nullptr;
  xercesc::DOMNode* mMainParent = nullptr;
  unsigned mTakenDepth = 0;
  unsigned mTakenCount = 0;
};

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

LSParser_t::LSParser_t() : mGuard(std::make_unique<ParserGuard_t>()) {
  try {
    mParser = new xml_lsparser::GuardedParser_t(*mGuard);
    xercesc::DOMConfiguration* config = mParser->getDomConfig();
    config->setParameter(XMLUni::fgDOMErrorHandler, &mErrorHandler);
    config->setParameter(XMLUni::fgDOMResourceResolver, &mResolver);
  } catch (const xercesc::DOMException& e) {
    if (mParser != nullptr) mParser->release();
    mParser = nullptr;
    ConvertDomException(e, std::wstring());
  }
  SetFeature(XMLUni::fgDOMComments, false);
  SetFeature(XMLUni::fgXercesUserAdoptsDOMDocument, true);
  // Nothing outside the program is read: no external DTD, no schema named by a
  // document, no fall-back to the library's own resolution of system identifiers; and the
  // layer's limits, of which the security manager carries the one on entity expansions.
  SetFeature(XMLUni::fgXercesLoadExternalDTD, false);
  SetFeature(XMLUni::fgXercesLoadSchema, false);
  SetFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  SetProperty(XMLUni::fgXercesSecurityManager, mGuard->SecurityManager());
}

LSParser_t::~LSParser_t() {
  if (mParser != nullptr) {
    try {
      mParser->release();
    } catch (...) {
    }
  }
}

void LSParser_t::SetFeature(const XMLCh* name, bool value) {
  try {
    mParser->getDomConfig()->setParameter(name, value);
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
}

void LSParser_t::SetProperty(const XMLCh* name, void* value) {
  try {
    mParser->getDomConfig()->setParameter(name, static_cast<const void*>(value));
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  }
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
  SetFeature(XMLUni::fgXercesCacheGrammarFromParse, true);
  SetFeature(XMLUni::fgDOMDatatypeNormalization, true);
  mParser->resetCachedGrammarPool();
}

void LSParser_t::LoadSchema(const XercesString_t& namespaceUri, const SchemaResource_t& schema) {
  IResourceStream_t stream(schema, gXsdRsrcType);
  try {
    mParser->loadGrammar(&stream.InputSource(), xercesc::Grammar::SchemaGrammarType, true);
  } catch (const xercesc::XMLException& e) {
    ConvertXmlException(e, std::wstring());
  } catch (const xercesc::DOMException& e) {
    ConvertDomException(e, std::wstring());
  } catch (const xercesc::SAXException& e) {
    ConvertSaxException(e, std::wstring());
  }
  if (namespaceUri.empty()) {
    SetProperty(XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation,
                const_cast<XMLCh*>(u""));
  }
}

void LSParser_t::SetSchemaValidation(const NamespaceMap_t& namespaces) {
  BeginSchemaValidation();
  for (const auto& [namespaceUri, classes] : namespaces) LoadSchema(namespaceUri, classes.schema);
}

void LSParser_t::SetSchemaValidation(const SchemaList_t& schemas) {
  BeginSchemaValidation();
  for (const SchemaEntry_t& entry : schemas) LoadSchema(entry.namespaceUri, entry.schema);
}

void LSParser_t::Reset() { mParser->resetDocumentPool(); }

void LSParser_t::SetElementTaker(Takes_t takes, Take_t take) {
  auto* parser = static_cast<xml_lsparser::GuardedParser_t*>(mParser);
  parser->mTakes = takes && take ? std::move(takes) : Takes_t();
  parser->mTake = std::move(take);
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
  // However the parse ends, the parser keeps (and later releases) its own document, never
  // the scratch one of taken elements.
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
