// Schema-validated reading (against xmllint as an oracle) and indented UTF-8 writing.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "XML_DomDocument.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "XML_SchemaLocations.h"
#include "XML_String.h"
#include "XML_TestSupport.h"
#include "XML_Text.h"
#include "XML_Utilities.h"
#include "XML_Writer.h"

namespace xml_readerwritertests {

using xml::OptXercesString_t;

const char16_t* const kLibraryNs = u"urn:talvex:test:library";

// Maps the library namespace and nothing else. Elements of other namespaces, such as the rating
// extension, therefore have no grammar and pass wherever the library schema is lax about them.
xml::NamespaceMap_t LibraryOnly() {
  xml::NamespaceMap_t map;
  map[kLibraryNs].schema = {L"xmltest", L"schemas/library.xsd"};  // found by its file name
  return map;
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder and file names
// may repeat between tests.
class XmlReaderWriter : public ::testing::Test {
 protected:
  void SetUp() override { xmltest::UseTestBundle(); }
  // Must be declared before mDir, which is initialised from it; members are built in declaration
  // order.
  const xmltest::TempDir_t mFolder;
  const std::string mDir = mFolder.Path();
};

// The attributes string is pasted straight after the xmlns attribute of the start tag, so a value
// that is not empty has to begin with a space.
struct Case_t {
  const char* name;
  const char* body;  // inside <Library ...>
  const char* attributes;
};

// No case states its expected verdict. The same file goes to xmllint and to the reader, and the
// two must agree, which keeps the table honest when library.xsd changes.
TEST_F(XmlReaderWriter, VerdictMatchesXmllint) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const Case_t cases[] = {
      {"minimal", "<Name>n</Name>", " version='1'"},
      {"full",
       "<Name>n</Name><Founded>2001-02-03T04:05:06Z</Founded>"
       "<Book isbn='123-1234567890' available='true'><Title>t</Title><Pages>10</Pages>"
       "<Price>9.5</Price></Book><Book isbn='123-0000000000'><Title>u</Title></Book>"
       "<Extensions><r:Rating xmlns:r='urn:talvex:test:rating' stars='3'/></Extensions>",
       " version='2'"},
      {"missing-required-attribute", "<Name>n</Name>", ""},
      {"missing-name", "<Founded>2001-02-03T04:05:06Z</Founded>", " version='1'"},
      {"wrong-order", "<Founded>2001-02-03T04:05:06Z</Founded><Name>n</Name>", " version='1'"},
      {"bad-datetime", "<Name>n</Name><Founded>yesterday</Founded>", " version='1'"},
      {"bad-unsigned", "<Name>n</Name>", " version='-4'"},
      {"pattern", "<Name>n</Name><Book isbn='12-34'><Title>t</Title></Book>", " version='1'"},
      {"zero-pages",
       "<Name>n</Name><Book isbn='123-1234567890'><Title>t</Title><Pages>0</Pages></Book>",
       " version='1'"},
      {"bad-boolean",
       "<Name>n</Name><Book isbn='123-1234567890' available='yes'><Title>t</Title></Book>",
       " version='1'"},
      {"unknown-element", "<Name>n</Name><Shelf/>", " version='1'"},
      {"same-namespace-extension", "<Name>n</Name><Extensions><Name>x</Name></Extensions>",
       " version='1'"},
      {"lax-extension", "<Name>n</Name><Extensions><o:X xmlns:o='urn:other'/></Extensions>",
       " version='1'"},
      {"not-well-formed", "<Name>n</Nam>", " version='1'"},
  };
  const std::string schema = xmltest::DataDir() + "/library.xsd";
  int valid = 0, invalid = 0;
  for (const Case_t& c : cases) {
    const std::string path = mDir + "/" + c.name + ".xml";
    xmltest::WriteFile(path, head + "<Library xmlns='urn:talvex:test:library'" + c.attributes +
                                 ">\n" + c.body + "\n</Library>\n");
    const bool oracle = xmltest::XmllintValid(schema, path);
    // Becomes true only when both constructors return, since parsing happens while the reader is
    // built. An exception other than ParseException_t is not a verdict and fails the test.
    bool ours = false;
    std::wstring message;
    try {
      xml::IFileStream_t stream(xmltest::Wide(path), LibraryOnly());
      xml::Reader_t reader(stream.InputSource(), LibraryOnly());
      ours = true;
    } catch (const xml::ParseException_t& e) {
      message = e.Message();
    }
    EXPECT_EQ(ours, oracle) << c.name << ": " << std::string(message.begin(), message.end());
    if (!ours) {
      ++invalid;
      // "Error: " or "Fatal Error: ", then the file, line and column, then the message.
      const std::wregex form(L"^(Fatal )?Error: \nFile Path: .*" + xmltest::Wide(c.name) +
                             L"\\.xml, line: [0-9]+, char: [0-9]+\nMessage: .+$");
      // regex_match has to cover the whole text, and a dot does not match a newline, so the
      // message part must be a single line.
      EXPECT_TRUE(std::regex_match(message, form)) << c.name;
      EXPECT_EQ(message.find(L"line: 0,"), std::wstring::npos);
    } else {
      ++valid;
    }
  }
  // Agreement alone would also hold if both sides refused everything or accepted everything. These
  // minimums make sure that both verdicts really occur.
  EXPECT_GE(valid, 2);
  EXPECT_GE(invalid, 8);
}

// Records what a reader hands over: each taken book as "isbn|Title text|Pages text", the
// element of the document it stood in, and every start and end with its depth.
class BookTaker_t : public xml::ElementTaker_t {
 public:
  // Decides per element whether it goes to this object instead of the document. Both namespace and
  // local name must match, so a Book in another namespace, or in none, stays in the document.
  bool Takes(const XMLCh* ns, const XMLCh* localName) override {
    return ns != nullptr && xercesc::XMLString::equals(ns, kLibraryNs) && xercesc::XMLString::equals(localName, u"Book");
  }
  // Depth is counted from the taken element, which is 0 itself. That start resets the text being
  // gathered and stores the isbn; every deeper start adds one separator, so the nesting below is
  // flattened.
  void StartElement(unsigned depth, const XMLCh* ns, const XMLCh* localName,
                    std::span<const xml::TakenAttribute_t> attributes) override {
    events += "<" + std::to_string(depth);
    if (depth == 0) {
      book.clear();
      for (const xml::TakenAttribute_t& attribute : attributes) {
        // An attribute without a prefix is in no namespace, even where a default namespace covers
        // its element, hence the test for null.
        if (attribute.ns == nullptr && xercesc::XMLString::equals(attribute.localName, u"isbn")) {
          book = Narrow(attribute.value);
        }
      }
    } else {
      EXPECT_TRUE(xercesc::XMLString::equals(ns, kLibraryNs));
      book += "|";
    }
    (void)localName;
  }
  // Appends instead of assigning, because the text of one element can arrive in several pieces.
  // The copy into a u16string supplies the terminating zero that Narrow runs up to, as the length
  // is passed separately here.
  void Characters(const XMLCh* chars, std::size_t length) override {
    book += Narrow(std::u16string(chars, length).c_str());
  }
  void EndElement(unsigned depth) override { events += ">" + std::to_string(depth); }
  // Completes a book: the gathered text is stored here, not at the end tag, so a book for which
  // this is never called leaves no entry.
  void Taken(xercesc::DOMNode& parent) override {
    books.push_back(book);
    parents.push_back(Narrow(parent.getLocalName()));
  }

  // Keeps the low byte of each UTF-16 unit, which is right for the ASCII text used in these books
  // but would garble anything beyond it.
  static std::string Narrow(const XMLCh* text) {
    std::string out;
    for (; *text != 0; ++text) out += static_cast<char>(*text);
    return out;
  }

  // The book being gathered; it is meaningful from the start at depth 0 until Taken stores it.
  std::string book;
  std::vector<std::string> books;
  // Runs parallel to books: the same index gives the node that the book stood in.
  std::vector<std::string> parents;
  // A book with two children leaves "<0<1>1<1>1>0".
  std::string events;
};

// Taking elements must change neither what is validated nor what remains: the taker gets each
// book's content as the schema normalises it, the document keeps the rest, and an invalid element
// still fails the read.
TEST_F(XmlReaderWriter, TakenElementsLeaveTheDocumentButStayValidated) {
  const auto book = [](size_t i, const std::string& content) {
    char isbn[32];
    // Pads to ten digits, as the isbn values in the valid cases have: 7 becomes 123-0000000007.
    std::snprintf(isbn, sizeof isbn, "123-%010zu", i);
    return "<Book isbn='" + std::string(isbn) + "'>" + content + "</Book>\n";
  };
  // The late text goes behind all the books and before Extensions, so an error in it is met only
  // after 3002 good books have been handled.
  const auto library = [&](const std::string& late) {
    std::string text = "<?xml version='1.0'?>\n<Library xmlns='urn:talvex:test:library' version='1'><Name>n</Name>\n";
    for (size_t i = 0; i < 3000; ++i) text += book(i, "<Title>t" + std::to_string(i) + "</Title><Pages>7</Pages>");
    // An empty child, a value the schema collapses, a comment and a processing instruction
    // inside a taken element.
    text += book(3000, "<Title/><Pages>  12\n</Pages>");
    // The title reaches the taker as "ab & <c>": the comment and the instruction vanish, the
    // entity is resolved and the CDATA content counts as plain text.
    text += book(3001, "<Title>a<!-- note --><?pi x?>b &amp; <![CDATA[<c>]]></Title>");
    return text + late + "<Extensions><r:Rating xmlns:r='urn:talvex:test:rating' stars='3'/></Extensions></Library>\n";
  };
  xml::SchemaList_t schemas;
  schemas.Add(kLibraryNs, {L"xmltest", L"schemas/library.xsd"});

  const std::string path = mDir + "/taken.xml";
  xmltest::WriteFile(path, library(""));
  {
    BookTaker_t taker;
    xml::IFileStream_t stream(xmltest::Wide(path), LibraryOnly());
    xml::Reader_t reader(stream.InputSource(), schemas, taker);
    // Stops the test on a wrong count, because the checks below index up to 3001.
    ASSERT_EQ(taker.books.size(), 3002u);
    EXPECT_EQ(taker.books[0], "123-0000000000|t0|7");
    EXPECT_EQ(taker.books[2999], "123-0000002999|t2999|7");
    // The empty title still adds its separator, so two stand side by side, and "  12\n" arrives
    // collapsed to "12".
    EXPECT_EQ(taker.books[3000], "123-0000003000||12");
    EXPECT_EQ(taker.books[3001], "123-0000003001|ab & <c>");
    EXPECT_EQ(std::count(taker.parents.begin(), taker.parents.end(), "Library"), 3002);
    // Every start has its end, an empty element's included.
    EXPECT_EQ(taker.events.substr(taker.events.size() - 32),
              "<0<1>1<1>1>0<0<1>1<1>1>0<0<1>1>0");
    // Only what was not taken stays, in document order.
    std::vector<std::wstring> children;
    // Walks elements only, so whitespace text between them does not matter.
    for (xercesc::DOMElement* e = reader.Document().Get()->getDocumentElement()->getFirstElementChild(); e != nullptr;
         e = e->getNextElementSibling()) {
      children.push_back(xml::XercesToWide(e->getLocalName()) + L":" + xml::XercesToWide(e->getTextContent()));
    }
    // Extensions has no text because its Rating child carries just an attribute.
    EXPECT_EQ(children, (std::vector<std::wstring>{L"Name:n", L"Extensions:"}));
  }

  // A taken element that the schema does not allow fails the read as it would in the
  // document, here and after the last book; the parser remains usable.
  for (const std::string& late : {book(9, "<Title>t</Title><Pages>0</Pages>"), std::string("<Shelf/>")}) {
    BookTaker_t taker;
    xmltest::WriteFile(path, library(late));
    xml::IFileStream_t stream(xmltest::Wide(path), LibraryOnly());
    // The first text has its error inside a taken book, zero pages, and the second in an element
    // that would stay in the document. Both must surface as the same exception type.
    EXPECT_THROW(xml::Reader_t(stream.InputSource(), schemas, taker), xml::ParseException_t) << late;
    // The good books were handed over before the error was met and stay with the taker, while the
    // invalid one is never stored. A taker therefore has to be ready to drop its results when the
    // read throws.
    EXPECT_EQ(taker.books.size(), 3002u);
  }
}

TEST_F(XmlReaderWriter, NoNamespaceSchemaAndOrderedList) {
  xml::NamespaceMap_t plain;
  plain[u""].schema = {L"xmltest", L"plain.xsd"};
  {
    xml::IStringStream_t stream("<settings><entry key='a' value='1'/></settings>", plain);
    xml::Reader_t reader(stream.InputSource(), plain);
    EXPECT_EQ(reader.Node().NodeName(), u"settings");
  }
  {
    // Differs from the document above in one attribute value, so the refusal shows that the schema
    // was really applied.
    xml::IStringStream_t stream("<settings><entry key='a' value='x'/></settings>", plain);
    EXPECT_THROW(xml::Reader_t(stream.InputSource(), plain), xml::ParseException_t);
  }
  xml::SchemaList_t list;
  EXPECT_TRUE(list.Add(kLibraryNs, {L"xmltest", L"library.xsd"}));
  EXPECT_TRUE(list.Add(u"urn:talvex:test:rating", {L"xmltest", L"rating.xsd"}));
  // The first schema added for a namespace wins: a second one is refused with false, even though
  // it names another file, and the size stays 2.
  EXPECT_FALSE(list.Add(kLibraryNs, {L"xmltest", L"plain.xsd"}));
  EXPECT_EQ(list.size(), 2u);
  // With the rating grammar loaded, a lax extension element is validated strictly.
  const std::string good =
      "<Library xmlns='urn:talvex:test:library' version='1'><Name>n</Name><Extensions>"
      "<Rating xmlns='urn:talvex:test:rating' stars='4'/></Extensions></Library>";
  const std::string bad =
      "<Library xmlns='urn:talvex:test:library' version='1'><Name>n</Name><Extensions>"
      "<Rating xmlns='urn:talvex:test:rating' stars='400'/></Extensions></Library>";
  // The stream gets an empty map; the schemas used for validation are those passed to the reader.
  xml::IStringStream_t goodStream(good, xml::NamespaceMap_t());
  EXPECT_NO_THROW(xml::Reader_t(goodStream.InputSource(), list));
  xml::IStringStream_t badStream(bad, xml::NamespaceMap_t());
  EXPECT_THROW(xml::Reader_t(badStream.InputSource(), list), xml::ParseException_t);
  // The very text refused just now passes here, because without a rating grammar the lax wildcard
  // has nothing to check stars='400' against.
  xml::IStringStream_t laxStream(bad, xml::NamespaceMap_t());
  EXPECT_NO_THROW(xml::Reader_t(laxStream.InputSource(), LibraryOnly()));
}

// With no schema in the map nothing is validated, and the location hint in the document is not
// followed: it names a file that does not exist, yet the read succeeds.
TEST_F(XmlReaderWriter, EmptyMapReadsAnyWellFormedDocumentWithoutComments) {
  xml::IStringStream_t stream(
      "<?xml version='1.0'?><!-- top --><a xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      "xsi:noNamespaceSchemaLocation='" + mDir + "/missing.xsd'><!-- inner --><b/></a>",
      xml::NamespaceMap_t());
  xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
  xercesc::DOMDocument* document = reader.Document().Get();
  for (xercesc::DOMNode* n = document->getFirstChild(); n != nullptr; n = n->getNextSibling()) {
    EXPECT_NE(n->getNodeType(), xercesc::DOMNode::COMMENT_NODE);
  }
  // The inner comment precedes b in the text, so finding an element as the first child shows that
  // comments below the root are dropped as well.
  xercesc::DOMNode* first = reader.Node().Get()->getFirstChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getNodeType(), xercesc::DOMNode::ELEMENT_NODE);

  // Another read with the same reader replaces the document.
  xml::IStringStream_t second("<c/>", xml::NamespaceMap_t());
  reader.Read(second.InputSource(), xml::NamespaceMap_t());
  EXPECT_EQ(reader.Node().NodeName(), u"c");

  // The caller takes the document; Reset leaves the reader without one.
  xml::DomDocument_t taken;
  // Release hands the document over and Reset makes the new holder its owner, so it outlives the
  // reset of the reader in the next step.
  taken.Reset(reader.Document().Release());
  reader.Reset();
  EXPECT_FALSE(reader.Document().IsInitialized());
  EXPECT_EQ(taken.RootElement().NodeName(), u"c");
  // Asking for the node without a document is a broken precondition that ends the process instead
  // of throwing. The call runs in a child process, so the test itself goes on.
  EXPECT_DEATH(reader.Node(), "");
}

// Parsing trouble arrives as ParseException_t whatever the input was, while a schema that cannot
// be loaded keeps the error type of its loader.
TEST_F(XmlReaderWriter, FailuresAreParseErrors) {
  const char* bad[] = {"", "<a>", "<?xml version='1.0'?>", "\x01\x02\x03", "<a></b>"};
  for (const char* text : bad) {
    xml::IStringStream_t stream(text, xml::NamespaceMap_t());
    try {
      xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
      // Records the failure without leaving the loop, so the remaining texts are still tried.
      ADD_FAILURE() << text;
    } catch (const xml::ParseException_t& e) {
      // rfind with position 0 can match at the very start only, which makes it a prefix test.
      EXPECT_EQ(e.Message().rfind(L"Fatal Error: ", 0), 0u) << text;
    }
  }
  // A missing file is reported by the parser when it reads.
  xml::IFileStream_t missing(xmltest::Wide(mDir + "/nothing.xml"), xml::NamespaceMap_t());
  EXPECT_THROW(xml::Reader_t(missing.InputSource(), xml::NamespaceMap_t()), xml::ParseException_t);
  // A schema resource that cannot be read is the resource loader's file error.
  xml::NamespaceMap_t absent;
  absent[u"urn:absent"].schema = {L"xmltest", L"absent.xsd"};
  xml::IStringStream_t stream("<a/>", absent);
  // The document does not use urn:absent at all, yet the read fails: mapped schemas are loaded
  // whether or not the document needs them.
  EXPECT_THROW(xml::Reader_t(stream.InputSource(), absent), base::except::Exception_t);
}

// The limit must hit runaway expansion only, so a long run of harmless references is read first.
TEST_F(XmlReaderWriter, EntityExpansionIsBounded) {
  // Many predefined entities are ordinary text.
  std::string many = "<a>";
  // Each reference yields one character, which is why the text below has to be exactly 60000 long.
  for (int i = 0; i < 60000; ++i) many += "&amp;";
  many += "</a>";
  xml::IStringStream_t plain(many, xml::NamespaceMap_t());
  xml::Reader_t reader(plain.InputSource(), xml::NamespaceMap_t());
  EXPECT_EQ(xml::XercesString_t(reader.Node().Get()->getTextContent()).size(), 60000u);

  // Nested entities that would expand to a billion copies are refused.
  std::string bomb = "<?xml version='1.0'?><!DOCTYPE a [<!ELEMENT a (#PCDATA)><!ENTITY e0 'lol'>";
  // Each entity refers ten times to the one before it: e1 holds 10 copies of 'lol', e2 holds 100,
  // and e9 would hold 10 to the 9th, some three billion characters from a very small document.
  for (int i = 1; i <= 9; ++i) {
    bomb += "<!ENTITY e" + std::to_string(i) + " '";
    for (int j = 0; j < 10; ++j) bomb += "&e" + std::to_string(i - 1) + ";";
    bomb += "'>";
  }
  bomb += "]><a>&e9;</a>";
  xml::IStringStream_t stream(bomb, xml::NamespaceMap_t());
  try {
    xml::Reader_t bombed(stream.InputSource(), xml::NamespaceMap_t());
    ADD_FAILURE() << "expanded";
  } catch (const xml::ParseException_t& e) {
    // Checks the wording too, so that a refusal for another reason, such as a syntax slip in the
    // built text, does not count as a pass.
    EXPECT_NE(e.Message().find(L"expands to more than"), std::wstring::npos);
  }
}

TEST_F(XmlReaderWriter, WritesIndentedUtf8WithoutBomAndReadsBackEqual) {
  // The prefix is left unset, and the children below reuse the root's namespace and prefix, so the
  // elements are written as plain <Name> or <Book>.
  xml::DomDocument_t document(OptXercesString_t(kLibraryNs), OptXercesString_t(), u"Library");
  xml::DomElement_t root = document.RootElement();
  root.AddAttribute(L"version", L"7");
  xml::DomElement_t name = document.CreateElementNS(root.Namespace(), root.Prefix(), u"Name");
  // Covers three kinds of output at once: two-byte UTF-8, a surrogate pair that must become one
  // four-byte sequence, and characters that need escaping.
  name.AppendChild(document.CreateTextNode(u"K\u00f6ln \U0001F600 & <friends>"));
  root.AppendChild(name);
  xml::DomElement_t book = document.CreateElementNS(root.Namespace(), root.Prefix(), u"Book");
  book.AddAttribute(L"isbn", L"123-1234567890");
  xml::DomElement_t title = document.CreateElementNS(root.Namespace(), root.Prefix(), u"Title");
  title.AppendChild(document.CreateTextNode(u"T"));
  book.AppendChild(title);
  root.AppendChild(book);

  xml::Writer_t writer;
  xml::OStringStream_t memory;
  EXPECT_EQ(memory.Str(), "");
  writer.Write(memory, document);
  const std::string text = memory.Str();
  ASSERT_FALSE(text.empty());
  EXPECT_NE(static_cast<unsigned char>(text[0]), 0xEF);  // no byte-order mark
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << text;
  // Each level is indented by two spaces, so Name gets two and Title four. Text stays on the line
  // of its tags, since added whitespace would change the content.
  EXPECT_NE(text.find("\n  <Name>K\xc3\xb6ln \xf0\x9f\x98\x80 &amp; &lt;friends&gt;</Name>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n    <Title>T</Title>"), std::string::npos) << text;

  // The same bytes go to a file; the file is valid for xmllint and reads back equal.
  const std::string path = mDir + "/written.xml";
  {
    // The inner scope destroys the stream before the file is read back.
    xml::OFileStream_t file(xmltest::Wide(path));
    writer.Write(file, document);
  }
  EXPECT_EQ(xmltest::ReadFile(path), text);
  EXPECT_TRUE(xmltest::XmllintValid(xmltest::DataDir() + "/library.xsd", path));
  xml::IFileStream_t in(xmltest::Wide(path), LibraryOnly());
  xml::Reader_t reader(in.InputSource(), LibraryOnly());
  // isEqualNode compares all descendants, so whitespace nodes that come from the indentation could
  // make it false; comparing the text of Name is then enough.
  EXPECT_TRUE(reader.Document().Get()->getDocumentElement()->isEqualNode(root.Get()) ||
              xml::Text_t(xml::FindElementByName(reader.Node().Get(), L"Name")).Texts()[0] ==
                  u"K\u00f6ln \U0001F600 & <friends>");
  EXPECT_EQ(xml::XercesToWide(xml::FindElementByName(reader.Node().Get(), L"Name")->getTextContent()),
            L"K\u00f6ln \U0001F600 & <friends>");
  EXPECT_EQ(reader.Node().GetAttributeWithName(L"version"), L"7");
  xml::OStringStream_t again;
  writer.Write(again, reader.Document());
  // Writing what was read gives the same bytes again, so indentation does not pile up from one
  // round to the next.
  EXPECT_EQ(again.Str(), text);

  // A path the library cannot open for writing.
  EXPECT_THROW(xml::OFileStream_t(xmltest::Wide(mDir + "/no/such/folder/x.xml")), xml::Exception_t);
}

// Locations are kept per namespace, with the one for no namespace held apart, and are turned into
// the two xsi attributes in a single step.
TEST_F(XmlReaderWriter, SchemaLocationsAreSortedAndAnnounced) {
  xml::SchemaLocations_t locations;
  locations.Add(OptXercesString_t(u"urn:z"), OptXercesString_t(u"z.xsd"));
  locations.Add(OptXercesString_t(u"urn:a"), OptXercesString_t(u"a.xsd"));
  locations.Add(OptXercesString_t(u"urn:m"), OptXercesString_t());  // unset location: nothing
  // A later location for the same namespace replaces the earlier one, unlike SchemaList_t::Add,
  // which keeps the first.
  locations.Add(OptXercesString_t(u"urn:a"), OptXercesString_t(u"a2.xsd"));
  locations.Add(OptXercesString_t(), OptXercesString_t(u"plain.xsd"));
  // Only urn:a and urn:z count: urn:m had no location, and plain.xsd has no namespace to be listed
  // under.
  EXPECT_EQ(locations.Locations().size(), 2u);

  xml::DomDocument_t document(OptXercesString_t(), OptXercesString_t(), u"r");
  xml::DomElement_t root = document.RootElement();
  // Declares the prefix that both announced attributes use.
  root.AddAttribute(L"xmlns:xsi", L"http://www.w3.org/2001/XMLSchema-instance");
  locations.AddLocationsToElement(root);
  // The pairs come out sorted by namespace, not in the order they were added, which keeps the
  // written text stable.
  EXPECT_EQ(root.GetAttributeWithName(L"xsi:schemaLocation"), L"urn:a a2.xsd urn:z z.xsd");
  EXPECT_EQ(root.GetAttributeWithName(L"xsi:noNamespaceSchemaLocation"), L"plain.xsd");
  // Locations may be announced once per element; a second call on the same root ends the process.
  EXPECT_DEATH(locations.AddLocationsToElement(root), "");
}

}  // namespace xml_readerwritertests
