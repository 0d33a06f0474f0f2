// The process-wide cache of schema grammars: a list's schemas are loaded once, later
// parsers share the locked pool and judge exactly as a parser that loaded them itself.
#include <gtest/gtest.h>

#include <string>

#include "XML_Exception.h"
#include "XML_GrammarCache.h"
#include "XML_IStream.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "XML_TestSupport.h"

namespace xml_grammarcachetests {

const char16_t* const kLibraryNs = u"urn:talvex:test:library";
const char16_t* const kRatingNs = u"urn:talvex:test:rating";

std::string Library(const std::string& stars, const std::string& declarations = std::string()) {
  return "<?xml version='1.0'?>\n<Library xmlns='urn:talvex:test:library' version='1'" + declarations +
         ">\n<Name>n</Name>\n<Extensions><Rating xmlns='urn:talvex:test:rating' stars='" + stars +
         "'/></Extensions></Library>\n";
}

// The message of the read's failure; empty when the document is valid.
template <class Schemas>
std::wstring Verdict(const std::string& text, const Schemas& schemas) {
  xml::IStringStream_t stream(text, xml::NamespaceMap_t());
  try {
    xml::Reader_t reader(stream.InputSource(), schemas);
  } catch (const xml::ParseException_t& e) {
    return e.Message().empty() ? L"(no message)" : e.Message();
  }
  return std::wstring();
}

class XmlGrammarCache : public ::testing::Test {
 protected:
  // The test schemas in a folder of the test's own, so that no other test has loaded
  // these lists before.
  void SetUp() override {
    for (const char* name : {"library.xsd", "rating.xsd", "plain.xsd"}) {
      xmltest::WriteFile(mFolder.Path() + "/" + name, xmltest::ReadFile(xmltest::DataDir() + "/" + name));
    }
    xmltest::UseTestBundle(mFolder.Path());
    mList.Add(kRatingNs, {L"xmltest", L"rating.xsd"});
    mList.Add(kLibraryNs, {L"xmltest", L"library.xsd"});
  }
  void TearDown() override { xmltest::UseTestBundle(); }

  const xmltest::TempDir_t mFolder;
  xml::Lib_t mLease;  // keeps the library, and with it the cache, for the whole test
  xml::SchemaList_t mList;
};

TEST_F(XmlGrammarCache, ListIsLoadedOnceAndCachedPoolJudgesAlike) {
  const uint64_t before = xml::GrammarCache_t::BuildCount();
  const std::wstring firstBad = Verdict(Library("400"), mList);
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 1);
  ASSERT_NE(firstBad.find(L"line: 4, char: 65\nMessage: value '400' must be less"), std::wstring::npos) << firstBad.size();
  // Same verdicts and the same message, line and column from the shared pool.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Verdict(Library("4"), mList), L"");
    EXPECT_EQ(Verdict(Library("400"), mList), firstBad);
  }
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 1);

  // Another list, or the same schemas in another order, is another pool; a map lists its
  // namespaces in their order.
  xml::NamespaceMap_t map;
  map[kLibraryNs].schema = {L"xmltest", L"library.xsd"};
  map[kRatingNs].schema = {L"xmltest", L"rating.xsd"};
  EXPECT_EQ(Verdict(Library("400"), map), firstBad);
  EXPECT_EQ(Verdict(Library("5"), map), L"");
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 2);

  // The schemas without namespace, through a map, validate as before.
  xml::NamespaceMap_t plain;
  plain[u""].schema = {L"xmltest", L"plain.xsd"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Verdict("<settings><entry key='a' value='1'/></settings>", plain), L"");
    EXPECT_NE(Verdict("<settings><entry key='a' value='x'/></settings>", plain), L"");
  }
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 3);

  // One reader reading again with the same schemas keeps its parser and the pool.
  xml::IStringStream_t first(Library("1"), xml::NamespaceMap_t());
  xml::Reader_t reader(first.InputSource(), map);
  xml::IStringStream_t second(Library("2"), xml::NamespaceMap_t());
  reader.Read(second.InputSource(), map);
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 3);
}

TEST_F(XmlGrammarCache, MissingSchemaIsNotCached) {
  xml::SchemaList_t absent;
  absent.Add(kLibraryNs, {L"xmltest", L"no-such-schema.xsd"});
  const uint64_t before = xml::GrammarCache_t::BuildCount();
  for (int i = 0; i < 2; ++i) {
    xml::IStringStream_t stream(Library("4"), xml::NamespaceMap_t());
    EXPECT_ANY_THROW(xml::Reader_t(stream.InputSource(), absent));
  }
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 2);
}

TEST_F(XmlGrammarCache, PoolGrownByDocumentsIsRebuilt) {
  // Documents add the namespace names they declare to the shared pool's name table; one
  // that declares more than the bound makes the next parser build a fresh pool.
  EXPECT_EQ(Verdict(Library("4"), mList), L"");
  std::string declarations;
  for (unsigned i = 0; i <= xml::GrammarCache_t::mcMaxAddedNamespaces; ++i) {
    declarations += " xmlns:p" + std::to_string(i) + "='urn:p:" + std::to_string(i) + "'";
  }
  const uint64_t before = xml::GrammarCache_t::BuildCount();
  EXPECT_EQ(Verdict(Library("4", declarations), mList), L"");
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before);
  EXPECT_EQ(Verdict(Library("4"), mList), L"");
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 1);
  EXPECT_NE(Verdict(Library("400"), mList), L"");
  EXPECT_EQ(xml::GrammarCache_t::BuildCount(), before + 1);
}

}  // namespace xml_grammarcachetests
