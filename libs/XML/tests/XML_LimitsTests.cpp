// Hostile documents are refused quickly by every parser of the layer (the reader and the
// sniffing), legitimate ones near the limits still read, and a named pipe never blocks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "XML_Exception.h"
#include "XML_FileUtilities.h"
#include "XML_IStream.h"
#include "XML_ParserLimits.h"
#include "XML_Reader.h"
#include "XML_TestSupport.h"

namespace xml_limitstests {

using Limits = xml::ParserLimits_t;

// More than the parser reads ahead of what it has reported.
constexpr size_t kReadAhead = 1 << 17;

// The reader's verdict: empty when the document was read, else the error's message.
std::string ReadText(const std::string& text) {
  try {
    xml::IStringStream_t stream(text, xml::NamespaceMap_t());
    xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
    return std::string();
  } catch (const xml::ParseException_t& e) {
    const std::wstring message = e.Message();
    return message.empty() ? std::string("(no message)") : base::string::ToUtf8(message);
  }
}

std::string Repeat(const std::string& text, size_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (size_t i = 0; i < count; ++i) result += text;
  return result;
}

// Ten levels of ten references each: 10^10 copies of "lol" when expanded.
std::string NestedEntities() {
  std::string declarations = "<!ENTITY l0 'lol'>";
  for (int level = 1; level <= 10; ++level) {
    declarations += "<!ENTITY l" + std::to_string(level) + " '" +
                    Repeat("&l" + std::to_string(level - 1) + ";", 10) + "'>";
  }
  return declarations;
}

struct Hostile_t {
  const char* name;
  std::string text;
  const char* reason;  // a part of the refusal's message
  bool beforeRootContent;  // the harm lies in the document type or the root's start tag
};

std::vector<Hostile_t> HostileDocuments() {
  const std::string big(100000, 'x');
  std::string forward;  // declared last-first, expanded by an attribute default
  for (int level = 10; level >= 1; --level) {
    forward += "<!ENTITY l" + std::to_string(level) + " '" +
               Repeat("&l" + std::to_string(level - 1) + ";", 10) + "'>";
  }
  forward += "<!ENTITY l0 'lol'>";
  const std::string defaultValue(100, 'd');
  return {
      {"nested entities in content", "<!DOCTYPE r [" + NestedEntities() + "]><r>&l10;</r>",
       "expands to more than 1000 characters", true},
      {"nested entities in the root's attribute",
       "<!DOCTYPE r [" + NestedEntities() + "]><r a='&l10;'/>",
       "expands to more than 1000 characters", true},
      {"one big entity referenced 2000 times",
       "<!DOCTYPE r [<!ENTITY b '" + big + "'>]><r>" + Repeat("&b;", 2000) + "</r>",
       "expands to more than 1000 characters", true},
      {"one big entity referenced 2000 times in an attribute",
       "<!DOCTYPE r [<!ENTITY b '" + big + "'>]><r a='" + Repeat("&b;", 2000) + "'/>",
       "expands to more than 1000 characters", true},
      {"forward references expanded by an attribute default",
       "<!DOCTYPE r [" + forward + "<!ATTLIST r a CDATA '&l10;'>]><r/>",
       "which is not declared before it", true},
      {"nested parameter entities",
       "<!DOCTYPE r [<!ENTITY % p0 '<!-- -->'>" +
           [] {
             std::string text;
             for (int level = 1; level <= 5; ++level) {
               text += "<!ENTITY % p" + std::to_string(level) + " '" +
                       Repeat("&#37;p" + std::to_string(level - 1) + ";", 10) + "'>";
             }
             return text;
           }() + "%p5;]><r/>",
       "expands to more than 1000 characters", true},
      {"a recursive entity", "<!DOCTYPE r [<!ENTITY a 'x&a;'>]><r>&a;</r>",
       "which is not declared before it", true},
      {"many small expansions",
       "<!DOCTYPE r [<!ENTITY s 'x'>]><r a='" + Repeat("&s;", Limits::mcMaxEntityExpansions + 1) + "'/>",
       "entity expansions", true},
      {"a long attribute default on many empty elements",
       "<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT e EMPTY><!ATTLIST e a CDATA '" + defaultValue +
           "'>]><r>" + Repeat("<e/>", 20000) +
           "</r>",
       "attribute defaults add more than", false},
      {"100,000 nested elements", Repeat("<a>", 100000) + Repeat("</a>", 100000),
       "nested deeper than 256 levels", false},
  };
}

class XmlLimits : public ::testing::Test {
 protected:
  const xmltest::TempDir_t mFolder;
  const std::string mDir = mFolder.Path();
};

TEST_F(XmlLimits, HostileDocumentsAreRefusedByTheReaderAndTheSniffing) {
  int index = 0;
  for (const Hostile_t& hostile : HostileDocuments()) {
    SCOPED_TRACE(hostile.name);
    const std::string message = ReadText("<?xml version='1.0'?>\n" + hostile.text);
    EXPECT_NE(message.find(hostile.reason), std::string::npos) << message.substr(0, 300);

    // Sniffing reads up to the root's start tag: the documents whose harm lies in the
    // document type or the root's attributes are refused there too.
    const std::string path = mDir + "/hostile" + std::to_string(index++) + ".xml";
    xmltest::WriteFile(path, "<?xml version='1.0'?>\n" + hostile.text);
    xml::OptXercesString_t rootNamespace;
    EXPECT_EQ(xml::IsXmlFile(xmltest::Wide(path), rootNamespace), !hostile.beforeRootContent);
  }
}

TEST_F(XmlLimits, LegitimateDocumentsNearTheLimitsAreRead) {
  const std::string head = "<?xml version='1.0'?>\n";
  // Elements as deep as allowed.
  EXPECT_EQ(ReadText(head + Repeat("<a>", Limits::mcMaxElementDepth) +
                     Repeat("</a>", Limits::mcMaxElementDepth)),
            "");
  // An entity of the largest size, built from others, used as often as allowed.
  // ("&#38;#60;" is declared, "&#60;" stored, "<" expanded.)
  const std::string entities = "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY p '" +
                               std::string(110, 'p') + "'><!ENTITY e '" + Repeat("&p;", 9) + "&#38;#60;&amp;" +
                               std::string(8, 'e') + "'><!ENTITY f '&e;'>]>";
  const size_t uses = Limits::mcMaxEntityExpansions / 11;  // each use expands f, e and 9 times p
  EXPECT_EQ(ReadText(head + entities + "<r a='&p;'>" + Repeat("&f;", uses - 1) + "</r>"), "");
  {
    xml::IStringStream_t stream(head + entities + "<r>&f;&f;</r>", xml::NamespaceMap_t());
    xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
    EXPECT_EQ(xml::XercesToWide(reader.Node().Get()->getTextContent()),
              std::wstring(990, L'p') + L"<&eeeeeeee" + std::wstring(990, L'p') + L"<&eeeeeeee");
  }
  // Defaults that add less than the allowance.
  EXPECT_EQ(ReadText(head + "<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT e EMPTY><!ATTLIST e a CDATA '" +
                     std::string(40, 'd') + "'>]><r>" + Repeat("<e/>", 20000) + "</r>"),
            "");
}

TEST_F(XmlLimits, OverlongMarkupIsRefusedAndLongTextIsNot) {
  const std::string head = "<?xml version='1.0'?>\n";
  const std::string attribute = head + "<r a='" + std::string(Limits::mcMaxUnreportedBytes + kReadAhead, 'v') + "'/>";
  EXPECT_NE(ReadText(attribute).find("bytes of input without content"), std::string::npos);
  const std::string path = mDir + "/attribute.xml";
  xmltest::WriteFile(path, attribute);
  EXPECT_FALSE(xml::IsXmlFile(xmltest::Wide(path)));

  // Text is reported in pieces of at most 2^20 characters: even four-byte characters
  // stay below the bound.
  std::string text = head + "<r>";
  for (size_t i = 0; i < (1u << 20) + kReadAhead; ++i) text += "\xF0\x9F\x98\x80";
  EXPECT_EQ(ReadText(text + "</r>"), "");
}

// Runs the work on another thread; if it has not ended in time, writers open the pipe until
// every reader blocked on it has come free, and the test fails.
template <class Work>
void WithinTime(const std::string& fifo, Work work) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on the named pipe";
    // Every reader that blocks on the pipe comes free when a writer opens it.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
    }
  }
  done.get();
}

TEST_F(XmlLimits, NamedPipesAndFoldersAreRefusedWithoutBlocking) {
  const std::string fifo = mDir + "/pipe.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, mDir}) {
    SCOPED_TRACE(path);
    WithinTime(fifo, [&] {
      xml::OptXercesString_t rootNamespace;
      EXPECT_FALSE(xml::IsXmlFile(xmltest::Wide(path), rootNamespace));
      EXPECT_FALSE(rootNamespace.IsKnown());
    });
    WithinTime(fifo, [&] {
      try {
        xml::IFileStream_t stream(xmltest::Wide(path), xml::NamespaceMap_t());
        xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
        ADD_FAILURE() << "read";
      } catch (const xml::ParseException_t& e) {
        EXPECT_NE(e.Message().find(L"not a regular file"), std::wstring::npos);
      }
    });
  }
  // A regular file is still read.
  const std::string file = mDir + "/file.xml";
  xmltest::WriteFile(file, "<r xmlns='urn:r'/>");
  xml::OptXercesString_t rootNamespace;
  EXPECT_TRUE(xml::IsXmlFile(xmltest::Wide(file), rootNamespace));
  EXPECT_EQ(rootNamespace.Value(), u"urn:r");
}

}  // namespace xml_limitstests
