#include "XML_FileUtilities.h"

#include <memory>

#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "XML_FileInputSource.h"
#include "XML_LSParser.h"
#include "XML_Lib.h"
#include "XML_ParserLimits.h"

namespace xml {

namespace xml_fileutilities {

using xercesc::XMLUni;

// Stores the root element's namespace and stops at the first start tag.
class RootNamespaceHandler : public xercesc::DefaultHandler {
 public:
  void startElement(const XMLCh* const uri, const XMLCh* const, const XMLCh* const,
                    const xercesc::Attributes&) override {
    if (uri != nullptr && uri[0] != 0) mNamespace = OptXercesString_t(uri);
    mDone = true;
  }
  void endDocument() override { mDone = true; }

  // Every external entity or document type is answered with an empty input, so that
  // sniffing never opens a file or the network.
  xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override {
    return new EmptyInputSource_t();
  }

  bool Done() const { return mDone; }
  const OptXercesString_t& Namespace() const { return mNamespace; }

 private:
  OptXercesString_t mNamespace;
  bool mDone = false;
};

// The parser library's SAX2 reader with the events that the limits concern passed to the
// guard first, as in the layer's DOM parser.
class GuardedReader_t : public xercesc::SAX2XMLReaderImpl {
 public:
  explicit GuardedReader_t(ParserGuard_t& guard)
      : xercesc::SAX2XMLReaderImpl(xercesc::XMLPlatformUtils::fgMemoryManager, nullptr),
        mGuard(guard) {}

  void startElement(const xercesc::XMLElementDecl& element, const unsigned int urlId,
                    const XMLCh* const prefix, const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                    const XMLSize_t count, const bool isEmpty, const bool isRoot) override {
    mGuard.StartElement(element, attributes, count, isEmpty);
    SAX2XMLReaderImpl::startElement(element, urlId, prefix, attributes, count, isEmpty, isRoot);
  }
  void endElement(const xercesc::XMLElementDecl& element, const unsigned int urlId,
                  const bool isRoot, const XMLCh* const prefix) override {
    mGuard.EndElement();
    SAX2XMLReaderImpl::endElement(element, urlId, isRoot, prefix);
  }
  void docCharacters(const XMLCh* const chars, const XMLSize_t length,
                     const bool cdataSection) override {
    mGuard.Reported();
    SAX2XMLReaderImpl::docCharacters(chars, length, cdataSection);
  }
  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length,
                           const bool cdataSection) override {
    mGuard.Reported();
    SAX2XMLReaderImpl::ignorableWhitespace(chars, length, cdataSection);
  }
  void docComment(const XMLCh* const comment) override {
    mGuard.Reported();
    SAX2XMLReaderImpl::docComment(comment);
  }
  void docPI(const XMLCh* const target, const XMLCh* const data) override {
    mGuard.Reported();
    SAX2XMLReaderImpl::docPI(target, data);
  }
  void startEntityReference(const xercesc::XMLEntityDecl& entity) override {
    mGuard.Reported();
    SAX2XMLReaderImpl::startEntityReference(entity);
  }
  void entityDecl(const xercesc::DTDEntityDecl& entity, const bool isParameter,
                  const bool isIgnored) override {
    mGuard.EntityDecl(entity, isParameter, isIgnored);
    SAX2XMLReaderImpl::entityDecl(entity, isParameter, isIgnored);
  }
  void attDef(const xercesc::DTDElementDecl& element, const xercesc::DTDAttDef& attribute,
              const bool ignoring) override {
    mGuard.Reported();
    SAX2XMLReaderImpl::attDef(element, attribute, ignoring);
  }

 private:
  ParserGuard_t& mGuard;
};

}  // namespace xml_fileutilities

bool IsXmlFile(const std::wstring& path, OptXercesString_t& rootNamespace) {
  using xercesc::XMLUni;
  bool result = false;
  rootNamespace.MakeUnknown();
  Lib_t lease;
  try {
    // The same limits as every read: a small hostile file must not keep the sniffing
    // thread busy for hours.
    ParserGuard_t guard;
    guard.Reset(nullptr);
    auto reader = std::make_unique<xml_fileutilities::GuardedReader_t>(guard);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgXercesHandleMultipleImports, true);
    reader->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
    reader->setFeature(XMLUni::fgXercesIdentityConstraintChecking, true);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setProperty(XMLUni::fgXercesSecurityManager, guard.SecurityManager());
    xml_fileutilities::RootNamespaceHandler handler;
    reader->setContentHandler(&handler);
    reader->setEntityResolver(&handler);
    // With a lexical handler the reader passes the document type's declarations on, and
    // so to the guard.
    reader->setLexicalHandler(&handler);

    // Only a regular file is read (a named pipe would block), through the guard.
    FileInputSource_t file(path);
    const std::unique_ptr<xercesc::InputSource> input = guard.Input(file);
    xercesc::XMLPScanToken token;
    if (reader->parseFirst(*input, token)) {
      while (!handler.Done() && reader->parseNext(token)) {
      }
      if (handler.Done()) {
        reader->parseReset(token);
        result = true;
        rootNamespace = handler.Namespace();
      }
    }
  } catch (...) {
    result = false;
    rootNamespace.MakeUnknown();
  }
  return result;
}

bool IsXmlFile(const std::wstring& path) {
  OptXercesString_t rootNamespace;
  return IsXmlFile(path, rootNamespace);
}

OptXercesString_t RootNamespace(const std::wstring& path) {
  OptXercesString_t rootNamespace;
  IsXmlFile(path, rootNamespace);
  return rootNamespace;
}

}  // namespace xml
