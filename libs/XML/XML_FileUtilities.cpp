#include "XML_FileUtilities.h"

#include <memory>

#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "XML_LSParser.h"
#include "XML_Lib.h"

namespace xml {

namespace {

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

}  // namespace

bool IsXmlFile(const std::wstring& path, OptXercesString_t& rootNamespace) {
  bool result = false;
  rootNamespace.MakeUnknown();
  Lib_t lease;
  try {
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader(
        xercesc::XMLPlatformUtils::fgMemoryManager, nullptr));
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
    RootNamespaceHandler handler;
    reader->setContentHandler(&handler);
    reader->setEntityResolver(&handler);

    xercesc::XMLPScanToken token;
    const XercesString_t xpath = WideToXerces(path);
    if (reader->parseFirst(xpath.c_str(), token)) {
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
