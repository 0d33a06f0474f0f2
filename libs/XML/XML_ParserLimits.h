// The bounds that every parse of a document from outside keeps, whichever parser of the
// layer runs it (the reader's DOM parser or the sniffing parser): how deep elements nest,
// how often and how far entity references expand, and how much input may pass without
// anything being reported (one huge attribute, comment or CDATA section). A document that
// passes a bound is refused with ParseException_t long before it costs much time or memory.
// Includes no header of the parser library: for the layer's parsers, not for wide use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "XML_String.h"
#include "XML_XercesFwd.h"

XERCES_CPP_NAMESPACE_BEGIN
class BinInputStream;
class DTDEntityDecl;
class InputSource;
class Locator;
class SecurityManager;
class XMLAttr;
class XMLElementDecl;
template <class TElem>
class RefVectorOf;
XERCES_CPP_NAMESPACE_END

namespace xml {

struct ParserLimits_t {
  // Elements open at once. Track, route and gauge files nest a few dozen levels at most;
  // the XSLT engine refuses deeper documents by default as well.
  static constexpr unsigned mcMaxElementDepth = 256;
  // Entity expansions in one document, nested ones and those in attribute values included
  // (the parser library counts them and stops at the limit). The predefined entities
  // ("&amp;" ...) and character references are not expansions. Each expansion costs the
  // parser library a new reader with buffers of some 100 KB.
  static constexpr uint64_t mcMaxEntityExpansions = 1000;
  // Characters that entity references may add to one document in all.
  static constexpr uint64_t mcMaxExpandedCharacters = 1000000;
  // Attribute defaults of a document type are copied into every element that omits the
  // attribute. Beyond mcMaxExpandedCharacters they may add at most this many characters
  // per byte of input (so a big document may at most double): short defaults on many
  // elements are fine, long ones on many empty tags are not.
  static constexpr uint64_t mcMaxDefaultsPerInputByte = 1;
  // Characters one entity may expand to, nested references included. The parser library
  // expands references in attribute values without telling anyone, so this bound times
  // the number of expansions is what keeps those within mcMaxExpandedCharacters.
  static constexpr uint64_t mcMaxEntityCharacters = mcMaxExpandedCharacters / mcMaxEntityExpansions;
  // Input bytes the parser may read without reporting anything: the size of the largest
  // single start tag, comment, processing instruction, CDATA section or declaration (the
  // parser reads ahead up to 48 KB more). Text is reported in pieces of at most 2^20
  // characters, four bytes each at worst, so it never comes near.
  static constexpr uint64_t mcMaxUnreportedBytes = 8u << 20;
};

// Keeps one parse within ParserLimits_t. The parser that owns it forwards its events and
// reads its input through Input(); each method throws ParseException_t when a bound is
// passed. Reset() before every parse.
class ParserGuard_t {
 public:
  ParserGuard_t();
  ~ParserGuard_t();
  ParserGuard_t(const ParserGuard_t&) = delete;
  ParserGuard_t& operator=(const ParserGuard_t&) = delete;

  // The position that error messages name (none when null).
  void Reset(const xercesc::Locator* locator);

  // The security manager to give the parser: it carries the expansion limit.
  xercesc::SecurityManager* SecurityManager() { return mSecurityManager.get(); }

  // An input source that reads the given one and counts what the parser reads. It refers
  // to `source` and to the guard, which must outlive it.
  std::unique_ptr<xercesc::InputSource> Input(xercesc::InputSource& source);

  void StartElement(const xercesc::XMLElementDecl& element,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, XMLSize_t count,
                    bool isEmpty);
  void EndElement();
  void EntityDecl(const xercesc::DTDEntityDecl& entity, bool isParameter, bool isIgnored);
  // Anything else the parser reported (text, a comment, a declaration ...).
  void Reported();
  // The input gave the parser `count` more bytes.
  void BytesRead(uint64_t count);

 private:
  [[noreturn]] void Refuse(const std::wstring& reason) const;
  uint64_t ExpandedLength(const XercesString_t& name, const XMLCh* value, bool isParameter) const;

  std::unique_ptr<xercesc::SecurityManager> mSecurityManager;
  const xercesc::Locator* mLocator = nullptr;
  unsigned mDepth = 0;
  uint64_t mUnreported = 0;
  uint64_t mBytes = 0;
  uint64_t mDefaulted = 0;
  // Declared entities and the number of characters each expands to.
  std::map<XercesString_t, uint64_t> mGeneral;
  std::map<XercesString_t, uint64_t> mParameter;
};

}  // namespace xml
