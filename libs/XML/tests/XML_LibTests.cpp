// The lease, the pooled memory manager, text conversion and the error converters.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/RuntimeException.hpp>

#include <utility>
#include <vector>

#include "XML_DomErrorHandler.h"
#include "XML_Exception.h"
#include "XML_Lib.h"
#include "XML_MemoryManager.h"
#include "XML_String.h"

namespace xml_libtests {

using xml::XercesString_t;

// What the outermost lease leaves behind depends on the manager's peak, so the closing brace of
// each block is the event under test and the blocks must stay in this order.
TEST(XmlLib, LeaseKeepsLibraryAfterSmallWorkAndTerminatesAfterLargePeak) {
  {
    xml::Lib_t lease;
    ASSERT_TRUE(xml::Lib_t::ParserLibWrapper());
    // Xerces allocates through this global pointer, so its memory is counted by the manager whose
    // peak decides about termination.
    EXPECT_EQ(xercesc::XMLPlatformUtils::fgMemoryManager,
              &xml::Lib_t::ParserLibWrapper()->Manager());
  }
  // Peak far below 10,000,000 bytes (the library was just initialised or reused).
  if (xml::Lib_t::ParserLibWrapper()->Manager().PeakBytes() <= xml::Lib_t::mcTerminatePeak) {
    EXPECT_TRUE(xml::Lib_t::ParserLibWrapper());
  }
  {
    xml::Lib_t lease;
    xml::MemoryManager_t& manager = xml::Lib_t::ParserLibWrapper()->Manager();
    // One byte above the threshold, and given back at once: the peak keeps the mark, so the
    // library goes at the end of the outer lease although little is in use by then.
    void* big = manager.allocate(xml::Lib_t::mcTerminatePeak + 1);
    EXPECT_GT(manager.PeakBytes(), xml::Lib_t::mcTerminatePeak);
    manager.deallocate(big);
    {
      xml::Lib_t inner;  // a nested lease going does not terminate
    }
    EXPECT_TRUE(xml::Lib_t::ParserLibWrapper());
  }
  EXPECT_FALSE(xml::Lib_t::ParserLibWrapper());
  EXPECT_EQ(xml::Lib_t::InstanceCount(), 0u);
  {
    xml::Lib_t lease;  // initialises again
    ASSERT_TRUE(xml::Lib_t::ParserLibWrapper());
    // The new start begins with a fresh peak. Had the old one been carried over, it would still
    // lie above the threshold.
    EXPECT_LE(xml::Lib_t::ParserLibWrapper()->Manager().PeakBytes(), xml::Lib_t::mcTerminatePeak);
  }
}

TEST(XmlMemoryManager, PoolsAndSystemBlocksAreCounted) {
  xml::MemoryManager_t manager;
  void* one = manager.allocate(1);
  // Small requests are counted by the chunk they occupy, not by the bytes asked for: 1 byte counts
  // as 16, while 256 fills its chunk exactly.
  EXPECT_EQ(manager.BytesInUse(), 16u);
  void* exact = manager.allocate(256);
  EXPECT_EQ(manager.BytesInUse(), 16u + 256u);
  void* large = manager.allocate(257);
  // 257 is the first size beyond the pools. Only a lower bound is checked, which leaves room for
  // bookkeeping bytes of the system block.
  EXPECT_GE(manager.BytesInUse(), 16u + 256u + 257u);
  EXPECT_EQ(manager.PeakBytes(), manager.BytesInUse());
  const uint64_t peak = manager.PeakBytes();
  manager.deallocate(large);
  manager.deallocate(exact);
  manager.deallocate(one);
  manager.deallocate(nullptr);
  EXPECT_EQ(manager.BytesInUse(), 0u);
  EXPECT_EQ(manager.PeakBytes(), peak);  // never lowered

  // Many small chunks: pools grow block by block and give every chunk back.
  std::vector<void*> chunks;
  // The sizes run from 1 to 256 and start again, so chunks of every pool are interleaved.
  for (int i = 0; i < 20000; ++i) chunks.push_back(manager.allocate(1 + i % 256));
  for (void* p : chunks) manager.deallocate(p);
  EXPECT_EQ(manager.BytesInUse(), 0u);
}

// Every pool grows to three blocks, between which the system allocator's blocks lie; each
// chunk, given back in an order unrelated to its pool, returns to its own pool: the pool's
// next chunk of that size is the one given back last.
TEST(XmlMemoryManager, ChunksReturnToTheirOwnPoolAcrossBlocks) {
  xml::MemoryManager_t manager;
  std::vector<std::pair<void*, size_t>> held;
  for (size_t i = 0; i < 16 * 14000; ++i) {
    // 7919 is odd, so 256 consecutive values of i give each size from 1 to 256 once. Over 224,000
    // rounds that makes 875 passes and 14,000 chunks for each of the 16 pools. For example, i = 1
    // gives 7919 % 256 = 239, size 240, pool 14.
    const size_t size = 1 + (i * 7919) % 256;
    held.emplace_back(manager.allocate(size), size);
    // Each 1000th round adds a block of 257, 1257, 2257, 3257 or 4257 bytes, too large for any
    // pool.
    if (i % 1000 == 0) held.emplace_back(manager.allocate(257 + i % 5000), 257 + i % 5000);
  }
  // Swapping only reorders, so each chunk is still given back exactly once, and its size travels
  // with it. The fixed multiplier makes the order the same on each run.
  for (size_t i = 0; i < held.size(); ++i) std::swap(held[i], held[(i * 104729) % held.size()]);
  std::vector<void*> lastOfPool(16, nullptr);
  for (const auto& [p, size] : held) {
    manager.deallocate(p);
    // Sizes 1 to 16 map to pool 0, 17 to 32 to pool 1, and 241 to 256 to pool 15. Later chunks
    // overwrite earlier ones, which leaves the last one returned.
    if (size <= 256) lastOfPool[(size - 1) / 16] = p;
  }
  EXPECT_EQ(manager.BytesInUse(), 0u);
  for (size_t pool = 0; pool < 16; ++pool) {
    // Asks for the largest size of each pool, from 16 up to 256 bytes. A chunk that had gone back
    // to a wrong pool would upset the match below.
    void* again = manager.allocate(16 * (pool + 1));
    EXPECT_EQ(again, lastOfPool[pool]) << "pool " << pool;
    manager.deallocate(again);
  }
  EXPECT_EQ(manager.BytesInUse(), 0u);
}

TEST(XmlMemoryManager, OutOfMemoryBeyondLimitWithHeadroomForUnwinding) {
  xml::MemoryManager_t manager;
  // Blocks from the system allocator are not touched, so this reserves address space only.
  std::vector<void*> blocks;
  // Four blocks make 999,996,000 bytes; the loop then goes on in small steps, so that the limit is
  // passed by little.
  for (int i = 0; i < 4; ++i) blocks.push_back(manager.allocate(249999000));
  while (manager.BytesInUse() <= xml::MemoryManager_t::mcLimit) {
    blocks.push_back(manager.allocate(1000));
  }
  // The allocation that crossed the limit still succeeded; the next one fails, however small, and
  // that failure opens the headroom.
  EXPECT_THROW(manager.allocate(16), xercesc::OutOfMemoryException);
  EXPECT_EQ(manager.Headroom(), xml::MemoryManager_t::mcHeadroom);
  // While unwinding, small allocations succeed up to the headroom.
  std::vector<void*> small;
  bool failed = false;
  while (!failed) {
    try {
      small.push_back(manager.allocate(100000));
    } catch (const xercesc::OutOfMemoryException&) {
      failed = true;
    }
  }
  // The last successful request may start just below the raised bound and end up to 100,000 bytes
  // plus overhead above it; 200,000 covers that.
  EXPECT_LE(manager.BytesInUse(), xml::MemoryManager_t::mcLimit +
                                      xml::MemoryManager_t::mcHeadroom + 200000);
  EXPECT_GT(manager.BytesInUse(), xml::MemoryManager_t::mcLimit + xml::MemoryManager_t::mcHeadroom);
  for (void* p : small) manager.deallocate(p);
  for (void* p : blocks) manager.deallocate(p);
  // With everything given back, an allocation succeeds again and the headroom is withdrawn, ready
  // for another failure.
  void* again = manager.allocate(16);
  EXPECT_EQ(manager.Headroom(), 0u);
  manager.deallocate(again);
}

TEST(XmlString, ConversionsAndOptional) {
  EXPECT_EQ(xml::XercesToWide(static_cast<const XMLCh*>(nullptr)), L"");
  EXPECT_EQ(xml::WideToXerces(static_cast<const wchar_t*>(nullptr)), XercesString_t());
  EXPECT_EQ(xml::WideToXerces(L"Gr\u00fc\u00dfe"), XercesString_t(u"Gr\u00fc\u00dfe"));
  // Characters above U+FFFF travel as surrogate pairs and come back whole.
  const std::wstring smiley = L"a\U0001F600b";
  const XercesString_t utf16 = xml::WideToXerces(smiley);
  EXPECT_EQ(utf16, XercesString_t(u"a\U0001F600b"));
  // Two plain letters and one surrogate pair: 1 + 2 + 1 units.
  EXPECT_EQ(utf16.size(), 4u);
  EXPECT_EQ(xml::XercesToWide(utf16), smiley);
  EXPECT_EQ(xml::XercesToWide(utf16.c_str()), smiley);

  // A null pointer means unknown, whereas an empty string is a known value; callers can tell the
  // two apart.
  EXPECT_FALSE(xml::OptXercesString_t(static_cast<const XMLCh*>(nullptr)).IsKnown());
  const xml::OptXercesString_t empty(u"");
  ASSERT_TRUE(empty.IsKnown());
  EXPECT_TRUE(empty.Value().empty());
}

TEST(XmlException, ConvertersComposeTheirTexts) {
  // The Xerces exceptions below need an initialised library, for their message texts and for the
  // global memory manager.
  xml::Lib_t lease;
  try {
    // The converters report by throwing, so FAIL is reached only if one returns.
    xml::ConvertDomException(xercesc::DOMException(xercesc::DOMException::NOT_FOUND_ERR),
                             std::wstring());
    FAIL();
  } catch (const xml::DomException_t& e) {
    EXPECT_EQ(e.Code(), xercesc::DOMException::NOT_FOUND_ERR);
    // rfind with position 0 tests for a prefix; the text that Xerces supplies after it is left
    // open.
    EXPECT_EQ(e.Message().rfind(L"Dom Exception code is: 8\nDom Exception Message is: ", 0), 0u)
        << std::string(e.what());
  }
  try {
    xml::ConvertDomException(xercesc::DOMException(xercesc::DOMException::NOT_FOUND_ERR),
                             L"doc.xml");
    FAIL();
  } catch (const xml::Exception_t& e) {
    // A document name that isn't empty puts one more line in front of the same text.
    EXPECT_EQ(e.Message().rfind(L"Dom Error in document: 'doc.xml'\nDom Exception code is: 8", 0),
              0u);
  }
  try {
    xml::ConvertDomLSException(xercesc::DOMLSException(xercesc::DOMLSException::PARSE_ERR, 0,
                                                        xercesc::XMLPlatformUtils::fgMemoryManager),
                               L"ctx");
    FAIL();
  } catch (const xml::DomLSException_t& e) {
    EXPECT_EQ(e.Code(), xercesc::DOMLSException::PARSE_ERR);
    EXPECT_EQ(e.Message().rfind(L"DomLSException code is: 81", 0), 0u);
    const std::wstring tail = L"DomLSException info from error handler: 'ctx'\n";
    // The context closes the message, after whatever text Xerces gave.
    EXPECT_EQ(e.Message().substr(e.Message().size() - tail.size()), tail);
  }
  try {
    xml::ConvertXmlException(
        xercesc::RuntimeException(__FILE__, __LINE__, xercesc::XMLExcepts::Gen_NoDTDValidator),
        std::wstring());
    FAIL();
  } catch (const xml::Exception_t& e) {
    EXPECT_EQ(e.Message().rfind(L"Exception message is: ", 0), 0u);
    // The prefix alone has 22 characters, so some text from Xerces must follow it.
    EXPECT_GT(e.Message().size(), 22u);
  }
  try {
    xml::ConvertSaxException(xercesc::SAXException(u"boom"), L"in");
    FAIL();
  } catch (const xml::SaxException_t& e) {
    EXPECT_EQ(e.Message(), L"Sax Error in document: 'in'\nSax Exception message is: boom");
  }
}

class FakeLocator_t : public xercesc::DOMLocator {
 public:
  XMLFileLoc getLineNumber() const override { return 7; }
  XMLFileLoc getColumnNumber() const override { return 12; }
  XMLFilePos getByteOffset() const override { return 0; }
  XMLFilePos getUtf16Offset() const override { return 0; }
  xercesc::DOMNode* getRelatedNode() const override { return nullptr; }
  const XMLCh* getURI() const override { return mUri; }
  const XMLCh* mUri = nullptr;
};

// A report whose severity, text and place the test sets between calls. It owns none of what its
// pointers refer to, so the locator must outlive its use.
class FakeError_t : public xercesc::DOMError {
 public:
  ErrorSeverity getSeverity() const override { return mSeverity; }
  const XMLCh* getMessage() const override { return mMessage; }
  xercesc::DOMLocator* getLocation() const override { return mLocator; }
  void* getRelatedException() const override { return nullptr; }
  const XMLCh* getType() const override { return u""; }
  void* getRelatedData() const override { return nullptr; }
  ErrorSeverity mSeverity = DOM_SEVERITY_ERROR;
  const XMLCh* mMessage = nullptr;
  FakeLocator_t* mLocator = nullptr;
};

TEST(XmlDomErrorHandler, ReportsBecomeOneMessage) {
  xml::DomErrorHandler_t handler;
  FakeLocator_t locator;
  FakeError_t error;
  error.mLocator = &locator;

  error.mSeverity = xercesc::DOMError::DOM_SEVERITY_WARNING;
  error.mMessage = u"just a warning";
  // True lets the parser go on, false asks it to stop. A warning leaves no trace in the handler.
  EXPECT_TRUE(handler.handleError(error));
  EXPECT_FALSE(handler.ErrorSeen());
  EXPECT_EQ(handler.Message(), L"");

  error.mSeverity = xercesc::DOMError::DOM_SEVERITY_ERROR;
  error.mMessage = nullptr;
  EXPECT_FALSE(handler.handleError(error));
  EXPECT_TRUE(handler.ErrorSeen());
  // Without message and URI only the severity remains; the locator's line and column are left out
  // too.
  EXPECT_EQ(handler.Message(), L"Error: ");

  locator.mUri = u"/tmp/a.xml";
  error.mMessage = u"invalid character";
  error.mSeverity = xercesc::DOMError::DOM_SEVERITY_FATAL_ERROR;
  EXPECT_FALSE(handler.handleError(error));
  // The handler is the same one, yet the earlier "Error: " is gone: the later report replaces the
  // text instead of adding to it.
  EXPECT_EQ(handler.Message(),
            L"Fatal Error: \nFile Path: /tmp/a.xml, line: 7, char: 12\nMessage: invalid character");
}

}  // namespace xml_libtests
