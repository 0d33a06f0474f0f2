// The parser library's SAX2 reader kept within the layer's parser limits: the events that
// the limits concern go to a ParserGuard_t first. For the layer's own event readers only
// (it includes the parser library's headers); no header outside this library includes it.
#pragma once

#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "XML_ParserLimits.h"

namespace xml {

// The parser library's SAX2 reader with the events that the limits concern passed to the
// guard first, as in the layer's DOM parser.
class GuardedSaxReader_t : public xercesc::SAX2XMLReaderImpl {
 public:
  explicit GuardedSaxReader_t(ParserGuard_t& guard)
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


}  // namespace xml
