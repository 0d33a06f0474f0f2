#include "XML_XmlParser.h"

#include <algorithm>
#include <cwctype>
#include <memory>

#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "BASE_String.h"
#include "XML_FileInputSource.h"
#include "XML_GuardedSaxReader.h"
#include "XML_LSParser.h"
#include "XML_Lib.h"
#include "XML_ParserLimits.h"
#include "XML_String.h"

namespace xml_xmlparser {

// White space and line breaks, as the description's values are trimmed of them.
bool IsBlank(wchar_t c) {
  return std::iswspace(static_cast<wint_t>(c)) != 0 || c == L'\u00a0' || c == L'\u0085' || c == L'\u2028' ||
         c == L'\u2029';
}

std::wstring Trimmed(const std::wstring& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// True when `text` begins with `prefix`, letters compared without regard to case.
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(prefix[i]))) return false;
  }
  return true;
}

// Thrown from the document type declaration: a description needs none, and reading one
// could expand entities or name outside files.
struct DocumentTypeRefused_t {};

// Hands the parser's events to the reader; answers every entity with an empty input so
// that nothing outside the document is ever opened.
class Handler_t : public xercesc::DefaultHandler {
 public:
  explicit Handler_t(xml::XmlParser& parser) : mParser(parser) {}
  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                    const xercesc::Attributes&) override {
    mParser.didStartElement(xml::XercesToWide(qname));
  }
  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override {
    mParser.didEndElement(xml::XercesToWide(qname));
  }
  void characters(const XMLCh* const chars, const XMLSize_t length) override {
    mParser.foundCharacters(xml::XercesToWide(xml::XercesString_t(chars, chars + length)));
  }
  void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override { throw DocumentTypeRefused_t(); }
  xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override {
    return new xml::EmptyInputSource_t();
  }

 private:
  xml::XmlParser& mParser;
};

}  // namespace xml_xmlparser

namespace xml {

XmlParser::XmlParser(std::string path, std::vector<std::wstring> pathsToCapture)
    : mXmlUrl(std::move(path)), mPathsToCapture(std::move(pathsToCapture)) {}

bool XmlParser::IsCapturePath(const std::wstring& path) const {
  return std::find(mPathsToCapture.begin(), mPathsToCapture.end(), path) != mPathsToCapture.end();
}

void XmlParser::parse() {
  using xercesc::XMLUni;
  Lib_t lease;
  try {
    ParserGuard_t guard;
    guard.Reset(nullptr);
    auto reader = std::make_unique<GuardedSaxReader_t>(guard);
    // Names as written: no namespace processing, so a prefix stays part of the name.
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setProperty(XMLUni::fgXercesSecurityManager, guard.SecurityManager());
    xml_xmlparser::Handler_t handler(*this);
    reader->setContentHandler(&handler);
    reader->setEntityResolver(&handler);
    reader->setLexicalHandler(&handler);
    FileInputSource_t file(base::string::WStringWithNSString(mXmlUrl));
    const std::unique_ptr<xercesc::InputSource> input = guard.Input(file);
    reader->parse(*input);
  } catch (...) {
    // A document that cannot be read ends the read; what was captured stays.
  }
}

const std::vector<XmlParser::Item_t>* XmlParser::itemsAtPath(const std::wstring& path) const {
  const auto found = mResults.find(path);
  return found == mResults.end() ? nullptr : &found->second;
}

const XmlParser::Item_t* XmlParser::firstItemAtPath(const std::wstring& path) const {
  const std::vector<Item_t>* items = itemsAtPath(path);
  return items == nullptr || items->empty() ? nullptr : &items->front();
}

void XmlParser::didStartElement(const std::wstring& name) {
  mCurrentKeyPath = mCurrentKeyPath.empty() ? name : mCurrentKeyPath + L"/" + name;
  if (IsCapturePath(mCurrentKeyPath)) {
    mCaptureInProgress = true;
    mBasePath = mCurrentKeyPath + L"/";
  }
  // Text collected for an enclosing element is dropped when a child starts.
  if (mCaptureInProgress) mCurrentValue = std::wstring();
}

void XmlParser::foundCharacters(const std::wstring& characters) {
  if (mCaptureInProgress && mCurrentValue) *mCurrentValue += characters;
}

void XmlParser::didEndElement(const std::wstring&) {
  if (IsCapturePath(mCurrentKeyPath)) {
    mCaptureInProgress = false;
    Item_t item = mCurrentCapture ? Item_t(std::move(*mCurrentCapture))
                                  : Item_t(xml_xmlparser::Trimmed(mCurrentValue.value_or(std::wstring())));
    mResults[mCurrentKeyPath].push_back(std::move(item));
    mCurrentCapture.reset();
    mBasePath.clear();
  } else if (mCaptureInProgress && mCurrentValue && xml_xmlparser::StartsWithIgnoringCase(mCurrentKeyPath, mBasePath)) {
    if (!mCurrentCapture) mCurrentCapture.emplace();
    (*mCurrentCapture)[mCurrentKeyPath.substr(mBasePath.size())] = xml_xmlparser::Trimmed(*mCurrentValue);
    mCurrentValue.reset();
  }
  const std::size_t slash = mCurrentKeyPath.rfind(L'/');
  mCurrentKeyPath.erase(slash == std::wstring::npos ? 0 : slash);
}

}  // namespace xml
