// DOM documents and elements: creation, finders, attributes, text, encodings.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "WIN_Encoding.h"
#include "XML_DomDocument.h"
#include "XML_DomElement.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_Reader.h"
#include "XML_Text.h"
#include "XML_Utilities.h"

namespace xml_domtests {

using xml::OptXercesString_t;
using xml::XercesString_t;

// Parses well-formed text without schemas.
struct Parsed_t {
  explicit Parsed_t(const std::string& text)
      : stream(text, xml::NamespaceMap_t()), reader(stream.InputSource(), xml::NamespaceMap_t()) {}
  // Declared before the reader because members are built in this order and the reader's
  // constructor takes the stream's input source.
  xml::IStringStream_t stream;
  xml::Reader_t reader;
};

TEST(XmlDom, CreateDocumentAndElements) {
  xml::DomDocument_t document(OptXercesString_t(u"urn:a"), OptXercesString_t(u"a"), u"root");
  EXPECT_TRUE(document.IsInitialized());
  xml::DomElement_t root = document.RootElement();
  EXPECT_EQ(root.NodeName(), u"a:root");
  EXPECT_EQ(root.Namespace().Value(), u"urn:a");
  EXPECT_EQ(root.Prefix().Value(), u"a");

  xml::DomElement_t child = document.CreateElementNS(root.Namespace(), root.Prefix(), u"child");
  root.AppendChild(child);
  xml::DomElement_t plain = document.CreateElement(OptXercesString_t(), u"plain");
  EXPECT_FALSE(plain.Namespace().IsKnown());
  EXPECT_FALSE(plain.Prefix().IsKnown());
  root.AppendChild(plain);
  // Unset namespace: the same as CreateElement.
  xml::DomElement_t alsoPlain = document.CreateElementNS(OptXercesString_t(), OptXercesString_t(), u"p2");
  EXPECT_FALSE(alsoPlain.Namespace().IsKnown());

  // The finder puts the parent's prefix before the name: root is a:root, so "child" is looked up
  // as a:child.
  EXPECT_EQ(xml::FindElementByName(root.Get(), L"child"), child.Get());
  // Written without the parent's prefix: not found.
  EXPECT_EQ(xml::FindElementByName(root.Get(), L"plain"), nullptr);

  // A set but empty prefix gives ":" + local name.
  EXPECT_EQ(xml::QualifiedName(OptXercesString_t(u""), u"x"), u":x");
  EXPECT_EQ(xml::QualifiedName(OptXercesString_t(), u"x"), u"x");

  // Viewing wrapper: Release returns null and keeps viewing.
  xml::DomDocument_t view(child);
  // A wrapper made from an element only views the document that element belongs to, so destroying
  // it leaves the document alone.
  EXPECT_FALSE(view.Owns());
  EXPECT_EQ(view.Release(), nullptr);
  EXPECT_EQ(view.Get(), document.Get());

  // Owning wrapper hands the document over.
  xercesc::DOMDocument* taken = document.Release();
  EXPECT_FALSE(document.IsInitialized());
  xml::DomDocument_t again;
  // The released pointer has no owner until this call; from here the second wrapper frees the
  // document.
  again.Reset(taken);
  EXPECT_TRUE(again.Owns());
}

TEST(XmlDom, FindersFollowTheParentsPrefix) {
  // Both p and q stand for urn:p, so leaving out q:a shows that the finder compares prefixes as
  // written, not namespaces. The unprefixed b is missed for the same reason.
  Parsed_t prefixed(
      "<p:r xmlns:p='urn:p' xmlns:q='urn:p'><p:a n='1'/><q:a/><p:a/><b/><!-- c --></p:r>");
  xml::DomElement_t root = prefixed.reader.Node();
  EXPECT_EQ(xml::FindElementsByName(root.Get(), L"a").size(), 2u);  // q:a is not found
  EXPECT_EQ(xml::FindElementByName(root.Get(), L"b"), nullptr);
  xercesc::DOMNode* first = xml::FindElementByName(root.Get(), L"a");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(xml::FindAttributeByName(first, L"n"), nullptr);
  EXPECT_EQ(xml::FindAttributeByName(first, L"m"), nullptr);

  // The reverse case: the parent has no prefix, so the two plain a elements match and p:a does
  // not, although all three are in urn:p.
  Parsed_t plain("<r xmlns='urn:p'><a/><p:a xmlns:p='urn:p'/><a/></r>");
  EXPECT_EQ(xml::FindElementsByName(plain.reader.Node().Get(), L"a").size(), 2u);
  // A node without attributes (the document) yields null.
  EXPECT_EQ(xml::FindAttributeByName(plain.reader.Document().Get(), L"a"), nullptr);
}

TEST(XmlDom, Attributes) {
  xml::DomDocument_t document(OptXercesString_t(), OptXercesString_t(), u"r");
  xml::DomElement_t root = document.RootElement();
  root.AddAttribute(L"k", L"v");
  root.AddAttribute(L"k", L"v");  // same value: harmless
  EXPECT_TRUE(root.HasAttributeWithName(L"k"));
  EXPECT_EQ(root.GetAttributeWithName(L"k"), L"v");
  EXPECT_EQ(root.Get()->getAttributes()->getLength(), 1u);
  // AddAttribute accepts a repeat of the same value but not a change: k already holds v, so
  // "other" ends the process. EXPECT_DEATH runs this in a child process, and k is still v
  // afterwards.
  EXPECT_DEATH(root.AddAttribute(L"k", L"other"), "");
  // A missing attribute is an error of the input, not the end of the program.
  EXPECT_THROW(root.GetAttributeWithName(L"missing"), xml::Exception_t);
  // Unlike AddAttribute, this replaces a value that is already there, v by w.
  root.SetAttribute(u"k", u"w");
  EXPECT_EQ(root.GetAttributeWithName(L"k"), L"w");

  int payload = 5;
  root.UserData(u"key", &payload);
  // The very address comes back, so only the pointer is kept and the object must outlive its use
  // through the element. A key that was never set gives null.
  EXPECT_EQ(root.UserData<int>(u"key"), &payload);
  EXPECT_EQ(root.UserData<int>(u"other"), nullptr);
}

TEST(XmlDom, TextAndCdata) {
  Parsed_t parsed("<r>one<![CDATA[<two>]]><x/>three</r>");
  xml::Text_t text(parsed.reader.Node().Get());
  // One entry for each text or CDATA node directly below r: "one", "<two>" and "three". The x
  // element between them adds none.
  ASSERT_EQ(text.Texts().size(), 3u);
  EXPECT_EQ(text.Texts()[1], u"<two>");

  xml::DomDocument_t document(OptXercesString_t(), OptXercesString_t(), u"out");
  xml::DomElement_t out = document.RootElement();
  text.MakeTextNodes(out);
  ASSERT_NE(out.Get()->getFirstChild(), nullptr);
  EXPECT_EQ(out.Get()->getChildNodes()->getLength(), 3u);
  // The CDATA section comes out as an ordinary text node; its characters stay the same, and the
  // markup characters are left for the serializer to escape.
  EXPECT_EQ(out.Get()->getChildNodes()->item(1)->getNodeType(), xercesc::DOMNode::TEXT_NODE);
  EXPECT_EQ(XercesString_t(out.Get()->getTextContent()), u"one<two>three");
}

TEST(XmlDom, ReplaceRootCopiesIntoANewDocument) {
  Parsed_t parsed("<p:r xmlns:p='urn:p' a='1'><p:c>t</p:c></p:r>");
  xml::DomDocument_t document;
  document.ReplaceRoot(parsed.reader.Node().Get());
  ASSERT_TRUE(document.IsInitialized());
  xml::DomElement_t root = document.RootElement();
  // A different address shows that the element was copied; the parsed document keeps its own root,
  // together with its attributes and children.
  EXPECT_NE(root.Get(), parsed.reader.Node().Get());
  EXPECT_EQ(root.NodeName(), u"p:r");
  EXPECT_EQ(root.GetAttributeWithName(L"a"), L"1");
  EXPECT_NE(xml::FindElementByName(root.Get(), L"c"), nullptr);
  // Replacing again swaps the element.
  Parsed_t other("<s/>");
  // The document already has a root this time, and a document can hold only one element at the
  // top, so p:r has to go before s comes in.
  document.ReplaceRoot(other.reader.Node().Get());
  EXPECT_EQ(document.RootElement().NodeName(), u"s");
}

TEST(XmlDom, DeclaredEncoding) {
  struct Case_t {
    const char* text;
    bool known;
    unsigned encoding;
  };
  // The names are compared with regard to case: UTF-8 is known and utf-8 is not. A missing
  // declaration or one without an encoding is unknown too, while ISO-8859-1 and LATIN1 give the
  // same code.
  const Case_t cases[] = {
      {"<?xml version='1.0' encoding='UTF-8'?><r/>", true, win::gcEncodingUtf8},
      {"<?xml version='1.0' encoding='utf-8'?><r/>", false, 0},
      {"<?xml version='1.0'?><r/>", false, 0},
      {"<r/>", false, 0},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><r/>", true, win::gcEncodingWindowsLatin1},
      {"<?xml version='1.0' encoding='LATIN1'?><r/>", true, win::gcEncodingWindowsLatin1},
      {"<?xml version='1.0' encoding='US-ASCII'?><r/>", true, win::gcEncodingAscii},
  };
  for (const Case_t& c : cases) {
    Parsed_t parsed(c.text);
    const auto encoding = parsed.reader.Encoding();
    EXPECT_EQ(encoding.IsKnown(), c.known) << c.text;
    // Value is read only when the encoding is known, so a wrong expectation fails the check above
    // and does not go on to read an unset value.
    if (c.known && encoding.IsKnown()) {
      EXPECT_EQ(encoding.Value(), c.encoding) << c.text;
    }
  }
}

TEST(XmlDom, MatchesPattern) {
  EXPECT_TRUE(xml::MatchesPattern(L"010-12345", L"\\d{3}-\\d+"));
  EXPECT_FALSE(xml::MatchesPattern(L"x010-12345", L"\\d{3}-\\d+"));  // anchored as in schemas
  // The schema escape for letters covers more than ASCII, so both accented letters match as well
  // as the t.
  EXPECT_TRUE(xml::MatchesPattern(L"\u00e9t\u00e9", L"\\p{L}+"));
}

}  // namespace xml_domtests
