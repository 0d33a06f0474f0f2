#include "XML_LSParser.h"

#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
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

  void startElement(const xercesc::XMLElementDecl& element, const unsigned int urlId,
                    const XMLCh* const prefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                    const XMLSize_t count, const bool isEmpty, const bool isRoot) override {
    mGuard.StartElement(element, attributes, count, isEmpty);
    DOMLSParserImpl::startElement(element, urlId, prefix, attributes, count, isEmpty, isRoot);
  }
  void endElement(const xercesc::XMLElementDecl& element, const unsigned int urlId,
                  const bool isRoot, const XMLCh* const prefix) override {
    mGuard.EndElement();
    DOMLSParserImpl::endElement(element, urlId, isRoot, prefix);
    if (!mElementEnd || isRoot) return;
    // The element just ended is the current node; its parent takes the next content.
    xercesc::DOMNode* node = getCurrentNode();
    if (node == nullptr || node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) return;
    if (!mElementEnd(*static_cast<xercesc::DOMElement*>(node))) return;
    xercesc::DOMNode* parent = node->getParentNode();
    parent->removeChild(node);
    node->release();
    setCurrentNode(parent);
  }

  LSParser_t::ElementEnd_t mElementEnd;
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
  ParserGuard_t& mGuard;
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

void LSParser_t::SetElementEnd(ElementEnd_t elementEnd) {
  static_cast<xml_lsparser::GuardedParser_t*>(mParser)->mElementEnd = std::move(elementEnd);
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
