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
#include "XML_GuardedSaxReader.h"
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
    auto reader = std::make_unique<GuardedSaxReader_t>(guard);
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
