// The event reader that picks values out of a document at element paths.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "TLX_LoopbackServer.h"
#include "XML_TestSupport.h"
#include "XML_XmlParser.h"

namespace xml_xmlparsertest {

using Item_t = xml::XmlParser::Item_t;
using Dictionary_t = xml::XmlParser::Dictionary_t;

// Writes the document into a fresh folder and reads it capturing the paths.
struct Read_t {
  // The comma expression writes the file before the parser receives its path, and the parse is
  // finished when the constructor returns, so tests can query the parser at once.
  Read_t(const std::string& document, std::vector<std::wstring> paths)
      : path(folder.Path() + "/d.xml"), parser((xmltest::WriteFile(path, document), path), std::move(paths)) {
    parser.parse();
  }
  // The order of these members matters: path is built from folder, and parser from path.
  // Destruction runs backwards, so the parser is gone before the folder is removed.
  xmltest::TempDir_t folder;
  std::string path;
  xml::XmlParser parser;
};

TEST(XmlParser, CapturesTextsAndLeafDictionariesInDocumentOrder) {
  // The first B has child elements and becomes a dictionary keyed by their names; the second has
  // only text and becomes a string. The spaces around the 2 are trimmed.
  Read_t read("<A><B><P>1</P><Q>  2 </Q></B><B>x</B></A>", {L"A/B", L"A/C"});
  const std::vector<Item_t>* items = read.parser.itemsAtPath(L"A/B");
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ(std::get<Dictionary_t>((*items)[0]), (Dictionary_t{{L"P", L"1"}, {L"Q", L"2"}}));
  EXPECT_EQ(std::get<std::wstring>((*items)[1]), L"x");
  // A requested path that never occurs gives null, not an empty list, so callers must test the
  // pointer before using it.
  EXPECT_EQ(read.parser.itemsAtPath(L"A/C"), nullptr);
  EXPECT_EQ(read.parser.firstItemAtPath(L"A/C"), nullptr);
  EXPECT_EQ(read.parser.itemsAtPath(L"A"), nullptr);  // not captured
  ASSERT_NE(read.parser.firstItemAtPath(L"A/B"), nullptr);
  EXPECT_TRUE(std::holds_alternative<Dictionary_t>(*read.parser.firstItemAtPath(L"A/B")));
  // The current path is empty again once all elements have closed.
  EXPECT_EQ(read.parser.currentKeyPath(), L"");
}

TEST(XmlParser, NestedLeavesRepeatsPrefixesAndStrayText) {
  // The bytes c3 a9 are one character in UTF-8 and must arrive as one wide character.
  const std::string document =
      "<?xml version='1.0' encoding='UTF-8'?>\n"
      "<Device xmlns:k='urn:k'>\n"
      "  <MassStorageMode>\n"
      "    <DataType>between <Name>\n  Videos\n</Name> and\n"
      "      <File><Location><Path>DCIM/100</Path></Location></File>\n"
      "      <File><Location><Path>DCIM/200</Path></Location></File>\n"
      "      <k:Ext>  caf\xc3\xa9 </k:Ext><Empty/>\n"
      "    </DataType>\n"
      "  </MassStorageMode>\n"
      "</Device>\n";
  Read_t read(document, {L"Device/MassStorageMode/DataType"});
  // Dictionary keys are paths relative to the captured element, so both File branches share the
  // key File/Location/Path and the second replaces the first.
  const Item_t* type = read.parser.firstItemAtPath(L"Device/MassStorageMode/DataType");
  ASSERT_NE(type, nullptr);
  // Text between the child elements is not kept; a repeated leaf keeps the last value; a
  // prefixed name stays as written; an empty leaf stores the empty string.
  EXPECT_EQ(std::get<Dictionary_t>(*type), (Dictionary_t{{L"Name", L"Videos"},
                                                          {L"File/Location/Path", L"DCIM/200"},
                                                          {L"k:Ext", L"caf\u00e9"},
                                                          {L"Empty", L""}}));
  // Asking for the leaf itself gives a plain string instead of a dictionary entry, with the line
  // breaks around it trimmed in the same way.
  Read_t names(document, {L"Device/MassStorageMode/DataType/Name"});
  const Item_t* name = names.parser.firstItemAtPath(L"Device/MassStorageMode/DataType/Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::get<std::wstring>(*name), L"Videos");
}

TEST(XmlParser, BrokenDocumentKeepsWhatCameBefore) {
  // The third B never reaches its end tag, so its partial text "th" must not become an item. The
  // broken end raises no exception either.
  Read_t read("<A><B>one</B><B>two</B><B>th", {L"A/B"});
  const std::vector<Item_t>* items = read.parser.itemsAtPath(L"A/B");
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ(std::get<std::wstring>((*items)[1]), L"two");
  // A file that cannot be opened also passes without an exception; the caller sees only that
  // nothing was captured.
  xml::XmlParser missing("/nonexistent/folder/d.xml", {L"A/B"});
  missing.parse();
  EXPECT_EQ(missing.itemsAtPath(L"A/B"), nullptr);
}

// A document type, an external entity naming a local file or the loopback server, and
// nested entities: nothing is opened, nothing is fetched, nothing is expanded.
TEST(XmlParser, DocumentTypesFetchAndExpandNothing) {
  // The served text declares the entity leak, so a reader that loaded it as a DTD would put
  // FETCHED into the item.
  tlx::test::LoopbackServer_t server("<?xml version='1.0'?><!ENTITY leak 'FETCHED'>", "text/plain");
  const xmltest::TempDir_t folder;
  const std::string secret = folder.Path() + "/secret.txt";
  xmltest::WriteFile(secret, "SECRET");
  // The cases cover a file as URL and as plain path, then the server as general entity, external
  // subset and parameter entity. In the last, b would expand to ten letters a; the search for four
  // also catches a single level of expansion.
  const std::string documents[] = {
      "<!DOCTYPE A [<!ENTITY e SYSTEM 'file://" + secret + "'>]><A><B>&e;</B></A>",
      "<!DOCTYPE A [<!ENTITY e SYSTEM '" + secret + "'>]><A><B>&e;</B></A>",
      "<!DOCTYPE A [<!ENTITY e SYSTEM '" + server.Url("e.xml") + "'>]><A><B>&e;</B></A>",
      "<!DOCTYPE A SYSTEM '" + server.Url("a.dtd") + "'><A><B>&leak;</B></A>",
      "<!DOCTYPE A [<!ENTITY % p SYSTEM '" + server.Url("p.dtd") + "'> %p;]><A><B>&leak;</B></A>",
      "<!DOCTYPE A [<!ENTITY a 'aaaaa'><!ENTITY b '&a;&a;'>]><A><B>&b;</B></A>",
  };
  for (const std::string& document : documents) {
    const std::string path = folder.Path() + "/d.xml";
    // Each pass overwrites the same file, which works because WriteFile truncates it.
    xmltest::WriteFile(path, document);
    xml::XmlParser parser(path, {L"A/B"});
    parser.parse();
    const std::vector<Item_t>* items = parser.itemsAtPath(L"A/B");
    // Giving up at the document type and reading on without expansion are both accepted, so a
    // missing item is no failure.
    if (items == nullptr) continue;  // stopped at the document type
    for (const Item_t& item : *items) {
      const std::wstring* text = std::get_if<std::wstring>(&item);
      ASSERT_NE(text, nullptr) << document;
      EXPECT_EQ(text->find(L"SECRET"), std::wstring::npos) << document;
      EXPECT_EQ(text->find(L"FETCHED"), std::wstring::npos) << document;
      EXPECT_EQ(text->find(L"aaaa"), std::wstring::npos) << document;
    }
  }
  // Checked after all the documents, this also catches a fetch whose answer never reached an item.
  EXPECT_EQ(server.Requests(), 0);
}

}  // namespace xml_xmlparsertest
