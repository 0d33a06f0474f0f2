/*
 * Keeps running totals for one parse and throws as soon as a total passes its bound. Input bytes
 * are counted by a wrapper around the source's stream, while parser events set the count of
 * unreported bytes back to zero. Entities are measured when they are declared, so one that would
 * grow too long is refused at its declaration. The totals and the declared entities carry over
 * until Reset(), which therefore has to come before each parse.
 */
#include "XML_ParserLimits.h"

#include <sstream>

#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/RefVectorOf.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include "BASE_Exception.h"
#include "XML_Exception.h"

namespace xml {

namespace xml_parserlimits {

// Reads the wrapped stream and tells the guard how much came.
class CountingStream_t : public xercesc::BinInputStream {
 public:
  CountingStream_t(xercesc::BinInputStream* stream, ParserGuard_t& guard)
      : mStream(stream), mGuard(guard) {}
  XMLFilePos curPos() const override { return mStream->curPos(); }
  XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
    const XMLSize_t count = mStream->readBytes(toFill, maxToRead);
    // Counts what came, not what was asked for. The guard may throw here, which ends the parse
    // from inside the parser's own read.
    mGuard.BytesRead(count);
    return count;
  }
  const XMLCh* getContentType() const override { return mStream->getContentType(); }
  const XMLCh* getEncoding() const override { return mStream->getEncoding(); }

 private:
  std::unique_ptr<xercesc::BinInputStream> mStream;
  ParserGuard_t& mGuard;
};

// The wrapped source with its identifiers and encoding, read through a CountingStream_t.
class CountingSource_t : public xercesc::InputSource {
 public:
  CountingSource_t(xercesc::InputSource& source, ParserGuard_t& guard)
      : xercesc::InputSource(xercesc::XMLPlatformUtils::fgMemoryManager),
        mSource(source),
        mGuard(guard) {
    // The parser asks this wrapper, not the source behind it, for identifiers and encoding.
    // Without the copies, error positions would lose their path and an encoding set on the source
    // would be ignored.
    if (source.getSystemId() != nullptr) setSystemId(source.getSystemId());
    if (source.getPublicId() != nullptr) setPublicId(source.getPublicId());
    if (source.getEncoding() != nullptr) setEncoding(source.getEncoding());
    setIssueFatalErrorIfNotFound(source.getIssueFatalErrorIfNotFound());
  }
  xercesc::BinInputStream* makeStream() const override {
    xercesc::BinInputStream* stream = mSource.makeStream();
    // Null is passed on, so that the parser sees a source that cannot be opened as such and no
    // wrapper is built around nothing.
    if (stream == nullptr) return nullptr;
    return new CountingStream_t(stream, mGuard);
  }

 private:
  xercesc::InputSource& mSource;
  ParserGuard_t& mGuard;
};

// The five entities that XML defines without a declaration; names are case-sensitive, so "LT" is
// not one of them.
bool IsPredefined(const XercesString_t& name) {
  return name == u"lt" || name == u"gt" || name == u"amp" || name == u"apos" || name == u"quot";
}

}  // namespace xml_parserlimits

ParserGuard_t::ParserGuard_t() : mSecurityManager(std::make_unique<xercesc::SecurityManager>()) {
  mSecurityManager->setEntityExpansionLimit(ParserLimits_t::mcMaxEntityExpansions);
}

ParserGuard_t::~ParserGuard_t() = default;

void ParserGuard_t::Reset(const xercesc::Locator* locator) {
  // Kept as a plain pointer: the locator must stay valid for as long as the guard may still refuse
  // something.
  mLocator = locator;
  mDepth = 0;
  mUnreported = 0;
  mBytes = 0;
  mDefaulted = 0;
  mGeneral.clear();
  mParameter.clear();
}

std::unique_ptr<xercesc::InputSource> ParserGuard_t::Input(xercesc::InputSource& source) {
  return std::make_unique<xml_parserlimits::CountingSource_t>(source, *this);
}

void ParserGuard_t::Refuse(const std::wstring& reason) const {
  // The same form as the parser's own errors.
  std::wostringstream message;
  message << L"Fatal Error: ";
  // Without a locator, or with one whose system identifier is null or empty, the position is left
  // out and the reason follows directly.
  if (mLocator != nullptr && mLocator->getSystemId() != nullptr && mLocator->getSystemId()[0] != 0) {
    message << L"\nFile Path: " << XercesToWide(mLocator->getSystemId())
            << L", line: " << mLocator->getLineNumber()
            << L", char: " << mLocator->getColumnNumber();
  }
  message << L"\nMessage: " << reason;
  BASE_THROW(ParseException_t, message.str());
}

void ParserGuard_t::StartElement(const xercesc::XMLElementDecl& element,
                                 const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                                 XMLSize_t count, bool isEmpty) {
  Reported();
  // Tested before counting: with 256 elements open, the next one is refused even if it is empty.
  // An empty element within the bound is not counted, since nothing can nest in it.
  if (mDepth >= ParserLimits_t::mcMaxElementDepth) {
    Refuse(L"elements are nested deeper than " +
           std::to_wstring(ParserLimits_t::mcMaxElementDepth) + L" levels");
  }
  if (!isEmpty) ++mDepth;
  // Defaults of a document type are copied into every element that omits the attribute.
  if (element.getObjectType() != xercesc::XMLElementDecl::DTD) return;
  // The parser reuses the attribute vector, which may hold more entries than this tag has; `count`
  // tells how many are current.
  for (XMLSize_t i = 0; i < count && i < attributes.size(); ++i) {
    const xercesc::XMLAttr* attribute = attributes.elementAt(i);
    if (attribute == nullptr || attribute->getSpecified() || attribute->getValue() == nullptr) {
      continue;
    }
    mDefaulted += std::char_traits<XMLCh>::length(attribute->getValue());
  }
  // Both bounds must be passed. With 1500000 default characters, a document of which 2000000 bytes
  // have been read so far goes on, but one with 1200000 bytes read is refused.
  if (mDefaulted > ParserLimits_t::mcMaxExpandedCharacters &&
      mDefaulted > ParserLimits_t::mcMaxDefaultsPerInputByte * mBytes) {
    Refuse(L"attribute defaults add more than " +
           std::to_wstring(ParserLimits_t::mcMaxExpandedCharacters) +
           L" characters, and more than the document is long");
  }
}

void ParserGuard_t::EndElement() {
  Reported();
  // The depth is unsigned: going below zero would wrap to a huge value and refuse the next
  // element.
  if (mDepth > 0) --mDepth;
}

// Adds up the characters of the value, with each reference counted at its expanded length. If b
// expands to 10 characters, the general value "a&b;c" gives 1 + 10 + 1 = 12. A null value gives 0;
// `name` serves only the error message.
uint64_t ParserGuard_t::ExpandedLength(const XercesString_t& name, const XMLCh* value,
                                       bool isParameter) const {
  const std::map<XercesString_t, uint64_t>& declared = isParameter ? mParameter : mGeneral;
  const XMLCh introducer = isParameter ? u'%' : u'&';
  uint64_t length = 0;
  const XercesString_t text = value != nullptr ? XercesString_t(value) : XercesString_t();
  for (size_t i = 0; i < text.size(); ++i) {
    // An introducer with no semicolon after it counts as an ordinary character. In a parameter
    // entity only '%' introduces a reference, so "&lt;" counts as 4 there.
    const size_t end = text[i] == introducer ? text.find(u';', i + 1) : XercesString_t::npos;
    if (end == XercesString_t::npos) {
      ++length;
    } else if (!isParameter && i + 1 < text.size() && text[i + 1] == u'#') {
      // A character reference is one character.
      ++length;
      i = end;
    } else {
      // A reference to another entity expands to what that one expands to. It must be
      // declared before: so every length is final when it is computed, and no entity can
      // refer to itself.
      const XercesString_t referenced = text.substr(i + 1, end - i - 1);
      const auto found = declared.find(referenced);
      if (found != declared.end()) {
        length += found->second;
      } else if (!isParameter && xml_parserlimits::IsPredefined(referenced)) {
        ++length;
      } else {
        Refuse(L"the entity '" + XercesToWide(name) + L"' refers to '" + XercesToWide(referenced) +
               L"', which is not declared before it");
      }
      // Stands on the semicolon; the loop's increment then moves past the reference.
      i = end;
    }
    // Stored lengths are at most 1000, so the sum stops at 2000 or less and cannot overflow. The
    // caller refuses the result, so the rest of the value need not be looked at.
    if (length > ParserLimits_t::mcMaxEntityCharacters) break;
  }
  return length;
}

void ParserGuard_t::EntityDecl(const xercesc::DTDEntityDecl& entity, bool isParameter,
                               bool isIgnored) {
  Reported();
  if (isIgnored || entity.getName() == nullptr) return;
  const XercesString_t name(entity.getName());
  // Parameter and general entities have separate names: "%x;" and "&x;" may both be declared.
  std::map<XercesString_t, uint64_t>& declared = isParameter ? mParameter : mGeneral;
  // The first declaration of a name holds.
  if (declared.count(name) != 0) return;
  // An external entity reads nothing (every external resource is answered with an empty
  // input); an unparsed one is never expanded.
  uint64_t length = 0;
  if (!entity.isExternal() && !entity.isUnparsed()) {
    length = ExpandedLength(name, entity.getValue(), isParameter);
    if (length > ParserLimits_t::mcMaxEntityCharacters) {
      Refuse(L"the entity '" + XercesToWide(name) + L"' expands to more than " +
             std::to_wstring(ParserLimits_t::mcMaxEntityCharacters) + L" characters");
    }
  }
  // Entered only once its length is known and within the bound, so a reference to itself finds
  // nothing and is refused. External and unparsed entities are entered with 0, so that later
  // references to them are found and add nothing.
  declared.emplace(name, length);
}

void ParserGuard_t::Reported() { mUnreported = 0; }

void ParserGuard_t::BytesRead(uint64_t count) {
  mBytes += count;
  // Grows over successive reads until something is reported, while `mBytes` keeps the total for
  // the whole parse. Exactly 8388608 unreported bytes still pass; one more is refused.
  mUnreported += count;
  if (mUnreported > ParserLimits_t::mcMaxUnreportedBytes) {
    Refuse(L"more than " + std::to_wstring(ParserLimits_t::mcMaxUnreportedBytes) +
           L" bytes of input without content: a tag, comment, processing instruction, CDATA "
           L"section or declaration is too long");
  }
}

}  // namespace xml
