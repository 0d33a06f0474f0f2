// Input and output streams, and sniffing the root namespace of a file.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMElement.hpp>

#include <atomic>
#include <thread>
#include <vector>

#include "XML_Exception.h"
#include "XML_FileUtilities.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "XML_Reader.h"
#include "XML_TestSupport.h"

namespace xml_streamtests {

// Entries that the stream already has win over added ones: urn:a keeps a.xsd, while the new urn:b
// is taken over.
TEST(XmlStreams, AddNamespacesKeepsPresentEntries) {
  xml::NamespaceMap_t first;
  first[u"urn:a"].schema = {L"lib", L"a.xsd"};
  xml::IStringStream_t stream("<a/>", first);
  xml::NamespaceMap_t more;
  more[u"urn:a"].schema = {L"lib", L"other.xsd"};
  more[u"urn:b"].schema = {L"lib", L"b.xsd"};
  stream.AddNamespaces(more);
  ASSERT_EQ(stream.Namespaces().size(), 2u);
  // The schema names are C strings, so the text has to be compared, not the pointers.
  EXPECT_STREQ(stream.Namespaces().at(u"urn:a").schema.second, L"a.xsd");
  EXPECT_STREQ(stream.Namespaces().at(u"urn:b").schema.second, L"b.xsd");
}

TEST(XmlStreams, MemoryInputFromEmptyBytesFailsOnlyWhenParsed) {
  // Braces are needed here: with parentheses this line would declare a function instead of
  // creating a stream.
  xml::IStringStream_t stream{std::string(), xml::NamespaceMap_t()};
  EXPECT_THROW(xml::Reader_t(stream.InputSource(), xml::NamespaceMap_t()), xml::ParseException_t);
  // The bytes are a private copy in the encoding the declaration names.
  std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><a>K\xf6ln</a>";
  xml::IStringStream_t copy(latin1, xml::NamespaceMap_t());
  // Overwrites the source at the same length, so a stream that merely pointed at these bytes would
  // now read only x characters.
  latin1.assign(latin1.size(), 'x');
  xml::Reader_t reader(copy.InputSource(), xml::NamespaceMap_t());
  EXPECT_EQ(xml::XercesToWide(reader.Node().Get()->getTextContent()), L"K\u00f6ln");
}

TEST(XmlStreams, ResourceIsFoundByItsFileName) {
  xmltest::UseTestBundle();
  // The folder part of the name does not take part in the lookup; rating.xsd alone is matched.
  xml::IResourceStream_t stream({L"xmltest", L"deep/folder/rating.xsd"}, xml::gXsdRsrcType);
  EXPECT_TRUE(stream.Namespaces().empty());
  // The empty map makes the reader treat the schema as an ordinary XML document.
  xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
  EXPECT_EQ(reader.Node().GetAttributeWithName(L"targetNamespace"), L"urn:talvex:test:rating");
  // A missing resource already fails when the stream is created, whereas a missing file fails only
  // when it is parsed.
  EXPECT_THROW(xml::IResourceStream_t({L"xmltest", L"nowhere.xsd"}, xml::gXsdRsrcType),
               base::except::Exception_t);
}

// Sniffing needs no more than the root's start tag: damage behind it does not matter, damage
// before it makes the answer false.
TEST(XmlSniffing, RootNamespaceFromTheStartOfTheFile) {
  const xmltest::TempDir_t folder;
  const std::string& dir = folder.Path();
  struct Case_t {
    const char* name;
    std::string bytes;
    bool xml;
    const char16_t* ns;  // null: unset
  };
  std::string binary(300, '\0');
  // Steps through the byte values, giving 1, 38, 75 and so on, and reaches zero at index 83; the
  // string's own length keeps what follows.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37 + 1);
  const Case_t cases[] = {
      {"ns", "<?xml version='1.0' encoding='UTF-8'?>\n<gpx xmlns='urn:gpx:1.1' version='1.1'/>",
       true, u"urn:gpx:1.1"},
      {"plain", "<?xml version='1.0'?><settings><a/></settings>", true, nullptr},
      {"prefixed", "<g:gpx xmlns:g='urn:gpx:1.0'><g:trk/></g:gpx>", true, u"urn:gpx:1.0"},
      {"broken-after-start", "<r xmlns='urn:r'><a></b>&undefined; <<<< \x01\x02", true, u"urn:r"},
      {"comment-first", "<!-- hello --><r xmlns='urn:c'/>", true, u"urn:c"},
      {"empty", "", false, nullptr},
      {"declaration-only", "<?xml version='1.0' encoding='UTF-8'?>\n", false, nullptr},
      {"binary", binary, false, nullptr},
      {"text", "just some words\n", false, nullptr},
      {"broken-before-start", "<?xml version='1.0'?><!-- x -- y --><r/>", false, nullptr},
  };
  for (const Case_t& c : cases) {
    const std::string path = dir + "/" + c.name;
    xmltest::WriteFile(path, c.bytes);
    // Starts with a value, so the checks also show that a file without a root namespace clears
    // what the caller passed in.
    xml::OptXercesString_t ns(u"stale");
    EXPECT_EQ(xml::IsXmlFile(xmltest::Wide(path), ns), c.xml) << c.name;
    EXPECT_EQ(xml::IsXmlFile(xmltest::Wide(path)), c.xml) << c.name;
    const xml::OptXercesString_t root = xml::RootNamespace(xmltest::Wide(path));
    EXPECT_EQ(ns.IsKnown(), c.ns != nullptr) << c.name;
    EXPECT_EQ(root.IsKnown(), c.ns != nullptr) << c.name;
    // A failed EXPECT does not stop the test, so this keeps Value() from being called on an unset
    // string.
    if (c.ns != nullptr && ns.IsKnown() && root.IsKnown()) {
      EXPECT_EQ(ns.Value(), c.ns) << c.name;
      EXPECT_EQ(root.Value(), c.ns) << c.name;
    }
  }
  xml::OptXercesString_t ns;
  // A file that is not there counts as not being XML; no exception comes out.
  EXPECT_FALSE(xml::IsXmlFile(xmltest::Wide(dir + "/missing"), ns));
  EXPECT_FALSE(ns.IsKnown());
}

}  // namespace xml_streamtests

namespace xml_streamtests {

// Leases and the memory manager serve several threads at once.
TEST(XmlStreams, ReadersOnSeveralThreads) {
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it, while good is shared and
    // outlives the threads, which are joined below.
    threads.emplace_back([&good, t] {
      for (int i = 0; i < 25; ++i) {
        // The number is unique across threads, for instance 207 for thread 2 and round 7, so a
        // document mixed up between threads would be noticed.
        std::string text = "<r n='" + std::to_string(t * 100 + i) + "'>";
        for (int j = 0; j < 50; ++j) text += "<c>" + std::to_string(j) + "</c>";
        text += "</r>";
        xml::IStringStream_t stream(text, xml::NamespaceMap_t());
        xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
        if (reader.Node().GetAttributeWithName(L"n") == std::to_wstring(t * 100 + i)) ++good;
      }
    });
  }
  // Joining first makes the count final: 4 threads with 25 rounds each have to give 100.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good.load(), 100);
}

}  // namespace xml_streamtests
