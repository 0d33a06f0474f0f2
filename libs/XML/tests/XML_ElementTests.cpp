// Typed elements over a small schema of the tests' own: optional and repeated elements,
// attributes, registered extension elements and the placeholder for unregistered ones.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <typeinfo>

#include "WIN_Encoding.h"
#include "XML_Document.h"
#include "XML_DomDocument.h"
#include "XML_DomElement.h"
#include "XML_Element.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "XML_Reader.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_TestSupport.h"
#include "XML_Utilities.h"
#include "XML_Wildcard.h"
#include "XML_WildcardPtr.h"
#include "XML_Wildcards.h"

namespace test {

// Used both by the value constructor and as the key of the factory map. The two must agree, or a
// document written here would come back as a placeholder.
const char16_t* const kLibraryNs = u"urn:talvex:test:library";
const char16_t* const kRatingNs = u"urn:talvex:test:rating";

// <Rating stars="..."><Comment>...</Comment></Rating>, a registered extension element.
class Rating_t : public xml::Wildcard_t {
 public:
  // The base takes namespace and prefix from the node. A finder that finds nothing gives null, and
  // an optional built from null stays unset.
  Rating_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
      : xml::Wildcard_t(node),
        stars(xml::FindAttributeByName(node, L"stars"), stream),
        comment(xml::FindElementByName(node, L"Comment"), stream) {}
  // Sets a schema location, which the constructor from a node does not. Only objects built this
  // way are therefore announced with a location on the root.
  Rating_t(uint8_t s, const std::wstring& text)
      : xml::Wildcard_t(xml::OptXercesString_t(kRatingNs),
                        xml::OptXercesString_t(u"rating.xsd"), xml::OptXercesString_t(u"r")),
        stars(s),
        comment(xml::String_t(text)) {}

  xml::XercesString_t LocalName() const override { return u"Rating"; }
  void AttachChildNodes(xml::DomElement_t& element) const override {
    // Written without asking whether it is set, so stars must have a value before the element is
    // written; the comment may be missing.
    stars.Value().MakeAttributeNode(element, L"stars");
    if (comment.IsKnown()) comment.Value().AttachNodeTree(element, L"Comment");
  }

  xml::Optional_t<xml::UnsignedByte_t> stars;
  xml::Optional_t<xml::String_t> comment;
};

class Book_t : public xml::Element_t {
 public:
  Book_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
      : isbn(xml::FindAttributeByName(node, L"isbn"), stream),
        available(xml::FindAttributeByName(node, L"available"), stream),
        title(xml::FindElementByName(node, L"Title"), stream),
        pages(xml::FindElementByName(node, L"Pages"), stream),
        price(xml::FindElementByName(node, L"Price"), stream) {}
  // Fills just the two values that AttachChildNodes writes unconditionally; the other three stay
  // unset and are left out.
  Book_t(const std::wstring& i, const std::wstring& t) : isbn(i), title(t) {}

  void AttachChildNodes(xml::DomElement_t& element) const override {
    isbn.Value().MakeAttributeNode(element, L"isbn");
    if (available.IsKnown()) available.Value().MakeAttributeNode(element, L"available");
    // The order of these calls is the order of the children in the document, which the round trip
    // test has checked against the schema.
    title.Value().AttachNodeTree(element, L"Title");
    if (pages.IsKnown()) pages.Value().AttachNodeTree(element, L"Pages");
    if (price.IsKnown()) price.Value().AttachNodeTree(element, L"Price");
  }

  xml::Optional_t<xml::String_t> isbn;
  xml::Optional_t<xml::Boolean_t> available;
  xml::Optional_t<xml::String_t> title;
  xml::Optional_t<xml::PositiveInteger_t> pages;
  xml::Optional_t<xml::Decimal_t> price;
};

class Extensions_t : public xml::Element_t {
 public:
  Extensions_t() = default;
  // The list types each child element through the stream, so what an extension becomes depends on
  // the factories the stream was given.
  Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : wildcards(node, stream) {}
  void AttachChildNodes(xml::DomElement_t& element) const override {
    wildcards.MakeWildcardNodes(element);
  }
  xml::Wildcards_t wildcards;
};

class Library_t : public xml::Wildcard_t {
 public:
  // Version and name are plain values, not optionals. A String_t made from a null node is a failed
  // assertion, so the element needs a Name child; the optional parts may be missing and the list
  // of books may be empty.
  Library_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
      : xml::Wildcard_t(node),
        version(xml::FindAttributeByName(node, L"version"), stream),
        name(xml::FindElementByName(node, L"Name"), stream),
        founded(xml::FindElementByName(node, L"Founded"), stream),
        books(xml::FindElementsByName(node, L"Book"), stream),
        extensions(xml::FindElementByName(node, L"Extensions"), stream) {}
  // The prefix is unset, so the element is written without one and its namespace becomes the
  // default namespace. The name stays at its default until the caller sets it.
  explicit Library_t(unsigned v)
      : xml::Wildcard_t(xml::OptXercesString_t(kLibraryNs),
                        xml::OptXercesString_t(u"library.xsd"), xml::OptXercesString_t()),
        version(v) {}

  xml::XercesString_t LocalName() const override { return u"Library"; }
  void AttachChildNodes(xml::DomElement_t& element) const override {
    version.MakeAttributeNode(element, L"version");
    name.AttachNodeTree(element, L"Name");
    if (founded.IsKnown()) founded.Value().AttachNodeTree(element, L"Founded");
    for (const Book_t& book : books) book.AttachNodeTree(element, L"Book");
    if (extensions.IsKnown()) extensions.Value().AttachNodeTree(element, L"Extensions");
  }

  xml::UnsignedInt_t version;
  xml::String_t name;
  xml::Optional_t<xml::DateTime_t> founded;
  xml::Vector_t<Book_t> books;
  xml::Optional_t<Extensions_t> extensions;
};

xml::NamespaceMap_t LibraryNamespaces(const xml::SchemaResource_t& schema) {
  xml::NamespaceMap_t map;
  map[kLibraryNs].schema = schema;
  // The key has to equal what LocalName returns, so that an element written by the class is read
  // back as the same class.
  map[kLibraryNs].factories[u"Library"] = new xml::WildcardFactory_t<Library_t>();
  return map;
}

xml::NamespaceMap_t RatingNamespaces(const xml::SchemaResource_t& schema) {
  xml::NamespaceMap_t map;
  map[kRatingNs].schema = schema;
  map[kRatingNs].factories[u"Rating"] = new xml::WildcardFactory_t<Rating_t>();
  return map;
}

}  // namespace test

namespace xml_elementtests {

xml::NamespaceMap_t Registered(bool withRating) {
  xml::NamespaceMap_t map = test::LibraryNamespaces({L"xmltest", L"library.xsd"});
  if (withRating) {
    const xml::NamespaceMap_t rating = test::RatingNamespaces({L"xmltest", L"rating.xsd"});
    // The two maps have different namespaces as keys. An insert never replaces an entry that
    // exists, so a shared key would keep the library's entry.
    map.insert(rating.begin(), rating.end());
  }
  return map;
}

class XmlElements : public ::testing::Test {
 protected:
  void SetUp() override { xmltest::UseTestBundle(); }

  // The stream and the document end with this function while the caller goes on using the result.
  // The typed objects must therefore hold their own values and not refer to DOM nodes.
  static xml::WildcardPtr_t ReadText(const std::string& text, const xml::NamespaceMap_t& map,
                                     glo::Optional_t<unsigned>* encoding = nullptr) {
    xml::IStringStream_t stream(text, map);
    xml::Document_t document;
    document.Read(stream);
    if (encoding != nullptr) *encoding = document.Encoding();
    return document.Root();
  }
  static std::string Write(const xml::Wildcard_t& root) {
    xml::OStringStream_t out;
    root.Write(out);
    return out.Str();
  }
};

TEST_F(XmlElements, OptionalRepeatedAndExtensionElementsRoundTrip) {
  test::Library_t library(3);
  library.name = xml::String_t(L"Stadtb\u00fccherei");
  library.founded.Value(xml::DateTime_t(glo::Time_t(981173106)));  // 2001-02-03T04:05:06Z
  test::Book_t first(L"123-1234567890", L"Erste");
  first.pages.Value(xml::PositiveInteger_t(412u));
  first.available.Value(xml::Boolean_t(true));
  first.price.Value(xml::Decimal_t(19.5));
  library.books.push_back(first);
  // Has no pages, availability or price, so that the checks after reading can tell an element left
  // out from one with a default value.
  library.books.push_back(test::Book_t(L"123-0000000001", L"Zweite"));
  test::Extensions_t extensions;
  // The pointer takes over the new object, which is counted by reference; copies of the list share
  // the one Rating_t.
  extensions.wildcards.Elements({xml::WildcardPtr_t(new test::Rating_t(4, L"gut"))});
  library.extensions.Value(extensions);

  const std::string text = Write(library);
  // The attribute holds pairs of namespace and location, the root's pair first. The rating lies
  // two levels down in the tree, yet its pair is announced on the root too.
  EXPECT_NE(text.find("xsi:schemaLocation=\"urn:talvex:test:library library.xsd "
                      "urn:talvex:test:rating rating.xsd\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<Pages>412</Pages>"), std::string::npos) << text;
  // Decimals are written with seven places, so 19.5 gets six zeros after the 5.
  EXPECT_NE(text.find("<Price>19.5000000</Price>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Founded>2001-02-03T04:05:06Z</Founded>"), std::string::npos) << text;

  // xmllint agrees that the written document is valid.
  const xmltest::TempDir_t folder;
  const std::string& dir = folder.Path();
  xmltest::WriteFile(dir + "/library.xml", text);
  EXPECT_TRUE(xmltest::XmllintValid(xmltest::DataDir() + "/library.xsd", dir + "/library.xml"));

  glo::Optional_t<unsigned> encoding;
  xml::WildcardPtr_t root = ReadText(text, Registered(true), &encoding);
  ASSERT_TRUE(encoding.IsKnown());
  const test::Library_t& read = root.Make<test::Library_t>();
  EXPECT_EQ(read.version.Value(), 3u);
  EXPECT_EQ(read.name.Value(), L"Stadtb\u00fccherei");
  ASSERT_TRUE(read.founded.IsKnown());
  EXPECT_EQ(read.founded.Value().Value().Seconds(), 981173106);
  ASSERT_EQ(read.books.size(), 2u);
  EXPECT_EQ(read.books[0].isbn.Value().Value(), L"123-1234567890");
  EXPECT_EQ(read.books[0].pages.Value().Value(), 412u);
  EXPECT_TRUE(read.books[0].available.Value().Value());
  EXPECT_DOUBLE_EQ(read.books[0].price.Value().Value(), 19.5);
  EXPECT_FALSE(read.books[1].pages.IsKnown());
  EXPECT_FALSE(read.books[1].available.IsKnown());
  ASSERT_TRUE(read.extensions.IsKnown());
  ASSERT_EQ(read.extensions.Value().wildcards.Elements().size(), 1u);
  const test::Rating_t& rating =
      read.extensions.Value().wildcards.Elements()[0].Make<test::Rating_t>();
  EXPECT_EQ(rating.stars.Value().Value(), 4);
  EXPECT_EQ(rating.comment.Value().Value(), L"gut");
  // The prefix was chosen by the value constructor and comes back from the node, so a second write
  // uses the same one.
  EXPECT_EQ(rating.Prefix().Value(), u"r");

  // Written again, the document is the same, except that objects read from a file carry
  // no schema location to announce.
  std::string announced = text;
  const size_t from = announced.find(" xmlns:xsi=");
  // Cuts from the xsi declaration up to, but not including, the bracket that closes the root's
  // start tag. That takes out the declaration and the schema location, which stand last in the
  // tag; an attribute after them would be lost as well and the comparison would fail.
  announced.erase(from, announced.find('>', from) - from);
  EXPECT_EQ(Write(read), announced);
}

TEST_F(XmlElements, UnregisteredExtensionIsDroppedOnWrite) {
  const std::string text =
      "<?xml version='1.0' encoding='UTF-8'?>"
      "<Library xmlns='urn:talvex:test:library' version='1'><Name>n</Name><Extensions>"
      "<o:Other xmlns:o='urn:talvex:test:other'><o:x/></o:Other>"
      "<r:Rating xmlns:r='urn:talvex:test:rating' stars='5'/>"
      "<r:Unnamed xmlns:r='urn:talvex:test:rating'/>"
      "</Extensions></Library>";
  // The lax wildcard accepts elements without declaration.
  xml::WildcardPtr_t root = ReadText(text, Registered(true));
  const test::Library_t& library = root.Make<test::Library_t>();
  const auto& elements = library.extensions.Value().wildcards.Elements();
  // Every child element gives an entry, registered or not, so the positions in the list match the
  // document.
  ASSERT_EQ(elements.size(), 3u);
  const auto& other = elements[0].Make<xml::UnknownWildcard_t>();
  EXPECT_EQ(other.Namespace().Value(), u"urn:talvex:test:other");
  EXPECT_EQ(other.Prefix().Value(), u"o");
  // The placeholder keeps the namespace and the prefix but not the name "Other", which is why it
  // could not be written back.
  EXPECT_TRUE(other.LocalName().empty());
  EXPECT_EQ(elements[1].Make<test::Rating_t>().stars.Value().Value(), 5);
  // Here the namespace is registered and only the name has no factory; that gives a placeholder
  // just as an unknown namespace does.
  EXPECT_NO_THROW(elements[2].Make<xml::UnknownWildcard_t>());

  const std::string written = Write(library);
  EXPECT_EQ(written.find("Other"), std::string::npos) << written;
  EXPECT_EQ(written.find("Unnamed"), std::string::npos) << written;
  EXPECT_NE(written.find("<r:Rating xmlns:r=\"urn:talvex:test:rating\" stars=\"5\"/>"), std::string::npos) << written;
  // The namespace of a dropped element must not remain as a declaration either.
  EXPECT_EQ(written.find("urn:talvex:test:other"), std::string::npos) << written;
}

TEST_F(XmlElements, UnregisteredRootAndEmptyMap) {
  const std::string text = "<Library xmlns='urn:talvex:test:library' version='1'><Name>n</Name></Library>";
  // An empty map types every element as a placeholder (no validation either).
  xml::WildcardPtr_t root = ReadText(text, xml::NamespaceMap_t());
  EXPECT_NO_THROW(root.Make<xml::UnknownWildcard_t>());
  // The root is a placeholder, so the cast to a reference throws std::bad_cast and leaves the held
  // object as it was.
  EXPECT_THROW(root.Make<test::Library_t>(), std::bad_cast);
  xml::OStringStream_t out;
  root->Write(out);
  // Not even an XML declaration is written for a placeholder root.
  EXPECT_EQ(out.Str(), "");

  // A validated root whose name no factory is registered for.
  xml::NamespaceMap_t schemaOnly = Registered(false);
  // Only the factories go and the schema stays in the entry, so the document is still validated
  // but its root finds no factory.
  schemaOnly[test::kLibraryNs].factories.clear();
  xml::WildcardPtr_t untyped = ReadText(text, schemaOnly);
  EXPECT_THROW(untyped.Make<test::Library_t>(), std::bad_cast);
  EXPECT_EQ(untyped->Namespace().Value(), test::kLibraryNs);

  xml::WildcardPtr_t empty;
  // Holding nothing is a failed assertion that ends the process, while holding another class is an
  // exception the caller can catch.
  EXPECT_DEATH(empty.Make<test::Library_t>(), "");
}

TEST_F(XmlElements, BuiltInValuesFromNodes) {
  xml::IStringStream_t stream(
      "<r><empty/><n> 42</n><c><![CDATA[7]]></c><t>a<!-- x -->b</t><k><x/></k></r>",
      xml::NamespaceMap_t());
  xml::Reader_t reader(stream.InputSource(), xml::NamespaceMap_t());
  const xercesc::DOMNode* root = reader.Node().Get();
  // An element without text is no error for a number: it reads as 0, as it reads as an empty
  // string below.
  EXPECT_EQ(xml::UnsignedInt_t(xml::FindElementByName(root, L"empty"), stream).Value(), 0u);
  EXPECT_EQ(xml::String_t(xml::FindElementByName(root, L"empty"), stream).Value(), L"");
  // The space before the digits is skipped, so " 42" gives 42.
  EXPECT_EQ(xml::UnsignedInt_t(xml::FindElementByName(root, L"n"), stream).Value(), 42u);
  EXPECT_EQ(xml::UnsignedInt_t(xml::FindElementByName(root, L"c"), stream).Value(), 7u);
  // Comments are dropped by the parser, so the text is whole.
  EXPECT_EQ(xml::String_t(xml::FindElementByName(root, L"t"), stream).Value(), L"ab");
  // An element where a value is expected: an error of the input.
  EXPECT_THROW(xml::String_t(xml::FindElementByName(root, L"k"), stream), xml::Exception_t);
  EXPECT_DEATH(xml::String_t(static_cast<const xercesc::DOMNode*>(nullptr), stream), "");

  // Too large a number wraps to eight bits without an error: 300 - 256 = 44.
  EXPECT_EQ(xml::Byte_t(L"300").Value(), 44);
  // Zero is outside the range of a positive integer, and here the constructor throws where the
  // byte above wraps.
  EXPECT_THROW(xml::PositiveInteger_t(0u), base::except::OutOfRange_t);
  EXPECT_TRUE(xml::String_t(L"ab").LessThan(xml::String_t(L"abc")));
  // The first differing character decides, not the length: b comes after a, although "b" is the
  // shorter text. When one text begins the other, as above, the shorter one is less.
  EXPECT_FALSE(xml::String_t(L"b").LessThan(xml::String_t(L"abc")));
  // The target encoding has one byte for each character, so the o with diaeresis becomes the
  // single byte F6 and not the two bytes of UTF-8.
  EXPECT_EQ(xml::NString(xml::String_t(L"K\u00f6ln"), win::gcEncodingWindowsLatin1), "K\xf6ln");
}

// An element with several "xsi:" attributes declares the namespace on the root once.
class Typed_t : public xml::Wildcard_t {
 public:
  // With no schema location there is nothing to announce, so the xsi declaration in the output can
  // come only from the attributes made below.
  Typed_t()
      : xml::Wildcard_t(xml::OptXercesString_t(u"urn:typed"), xml::OptXercesString_t(),
                        xml::OptXercesString_t()) {}
  xml::XercesString_t LocalName() const override { return u"Typed"; }
  void AttachChildNodes(xml::DomElement_t& element) const override {
    xml::String_t(L"true").MakeAttributeNode(element, L"xsi:nil");
    // Only a view of the document the element is in, needed to create the child there; its end
    // does not free the document.
    xml::DomDocument_t document(element);
    xml::DomElement_t child = document.CreateElementNS(element.Namespace(), element.Prefix(), u"c");
    element.AppendChild(child);
    // The second xsi attribute sits on the child and has to use the declaration on the root,
    // without adding one of its own.
    xml::String_t(L"t:x").MakeAttributeNode(child, L"xsi:type");
  }
};

TEST_F(XmlElements, XsiAttributesDeclareTheNamespaceOnce) {
  const std::string text = Write(Typed_t());
  size_t count = 0;
  // Each search starts one character after the last hit, so every declaration is counted once and
  // the loop ends at npos.
  for (size_t at = text.find("xmlns:xsi="); at != std::string::npos;
       at = text.find("xmlns:xsi=", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << text;
  // Shows that the one declaration stands on the root, right after the default namespace, where it
  // also covers the child's xsi:type.
  EXPECT_NE(text.find("<Typed xmlns=\"urn:typed\" xmlns:xsi="), std::string::npos) << text;
  EXPECT_NE(text.find("xsi:type=\"t:x\""), std::string::npos) << text;
}

}  // namespace xml_elementtests
