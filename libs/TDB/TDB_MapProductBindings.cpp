/*
 * Maps the MapProduct XML description to C++ objects and back, in two versions: mp1 and mp2, each
 * with its own namespace. Namespaces() gives the reader a table that leads from the namespace and
 * root name to the Family_t to build. The constructors taking a DOM node read child elements by
 * name, and the AttachChildNodes methods write them again in a fixed order. The two halves must
 * stay in step, or an element that is read would be missing from the written file. Elements under
 * Extensions are carried along as DOM copies without being interpreted.
 */
#include "TDB_MapProductBindings.h"

#include <xercesc/dom/DOM.hpp>

#include "XML_DomDocument.h"
#include "XML_DomElement.h"
#include "XML_Members.h"
#include "XML_Utilities.h"
#include "XML_WildcardFactory.h"

namespace tdb_mapproductbindings {

// The schema table keeps pointers to the names: they live as long as the process.
const wchar_t* Keep(const std::wstring& text) {
  // The list and its lock are shared by all callers. Each string has its own heap object, because
  // a short string may hold its characters inside itself: storing the strings directly in the
  // vector would move them when it grows and leave the returned pointers dangling. A text seen
  // before gives the old pointer, so repeated calls do not lengthen the list.
  static std::mutex lock;
  static std::vector<std::unique_ptr<std::wstring>> texts;
  std::lock_guard<std::mutex> guard(lock);
  for (const auto& kept : texts) {
    if (*kept == text) return kept->c_str();
  }
  texts.push_back(std::make_unique<std::wstring>(text));
  return texts.back()->c_str();
}

// Removes the text nodes that hold only white space: they are the layout of the file,
// which the writer makes anew.
void DropLayout(xercesc::DOMNode* node) {
  for (xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;) {
    // Fetched before the child is touched, since a removed and released node can no longer be
    // asked for its sibling.
    xercesc::DOMNode* next = child->getNextSibling();
    if (child->getNodeType() == xercesc::DOMNode::TEXT_NODE) {
      const XMLCh* text = child->getNodeValue();
      // A null or empty text counts as blank too. One other character keeps the whole node with
      // its spaces: " a " stays as it is. CDATA sections have a node type of their own and are not
      // looked at.
      bool blank = true;
      for (const XMLCh* c = text; c != nullptr && *c != 0; ++c) {
        if (*c != u' ' && *c != u'\t' && *c != u'\n' && *c != u'\r') blank = false;
      }
      // removeChild merely detaches the node and returns it; release() then frees its memory,
      // which the document would otherwise hold until its own end.
      if (blank) node->removeChild(child)->release();
    } else if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
      DropLayout(child);
    }
    child = next;
  }
}

// The elements both versions begin their root with.
template <class Family>
void AttachHead(xml::DomElement_t& element, const Family& family) {
  // The order of these calls is the order of the elements in the file. As a template it serves
  // both Family_t types, which need equally named members but no common base.
  xml::AttachMember(element, L"Name", family.Name);
  xml::AttachMember(element, L"InstallationID", family.InstallationID);
  xml::AttachMember(element, L"DataVersion", family.DataVersion);
  xml::AttachMember(element, L"DataFormat", family.DataFormat);
  xml::AttachMember(element, L"ID", family.ID);
}

// Builds a table with one namespace and one root element. Root is the class to create for
// "MapProduct", so that key must equal what Root's LocalName() returns. The pair holds the prefix
// first and the schema second; both go through Keep because the table stores bare pointers and the
// caller's strings may be gone before it is used.
template <class Root>
xml::NamespaceMap_t Table(const xml::XercesString_t& uri, const std::pair<std::wstring, std::wstring>& prefixAndSchema) {
  xml::NamespaceMap_t map;
  xml::Classes_t& classes = map[uri];
  classes.schema = xml::SchemaResource_t{Keep(prefixAndSchema.first), Keep(prefixAndSchema.second)};
  classes.factories[u"MapProduct"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<Root>());
  return map;
}

}  // namespace tdb_mapproductbindings

namespace mp1 {

using xml::AttachMember;
using xml::ReadOptional;
using xml::ReadRequired;
using xml::ReadVector;

// Namespaces are compared as plain text, so a change of even one character here would stop
// existing files from matching. The ending tells this version from the one in mp2.
const xml::XercesString_t gXmlNamespace = u"http://www.talvex.com/xmlschemas/MapProduct/v1";

xml::NamespaceMap_t Namespaces(const std::pair<std::wstring, std::wstring>& prefixAndSchema) {
  return tdb_mapproductbindings::Table<Family_t>(gXmlNamespace, prefixAndSchema);
}

Product_t::Product_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Name(ReadRequired<xml::String_t>(node, L"Name", stream)),
      ID(ReadRequired<xml::PositiveInteger_t>(node, L"ID", stream)),
      BaseMap(ReadRequired<xml::String_t>(node, L"BaseMap", stream)),
      TDB(ReadRequired<xml::String_t>(node, L"TDB", stream)),
      Directory(ReadRequired<xml::String_t>(node, L"Directory", stream)),
      Notice(ReadOptional<xml::String_t>(node, L"Notice", stream)),
      StartupLogo(ReadVector<xml::String_t>(node, L"StartupLogo", stream)),
      AboutLogo(ReadVector<xml::String_t>(node, L"AboutLogo", stream)),
      MapLogosPath(ReadOptional<xml::String_t>(node, L"MapLogosPath", stream)) {}

// Keeps the order of the constructor above. An element added to one has to be added to the other.
void Product_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Name", Name);
  AttachMember(element, L"ID", ID);
  AttachMember(element, L"BaseMap", BaseMap);
  AttachMember(element, L"TDB", TDB);
  AttachMember(element, L"Directory", Directory);
  AttachMember(element, L"Notice", Notice);
  AttachMember(element, L"StartupLogo", StartupLogo);
  AttachMember(element, L"AboutLogo", AboutLogo);
  AttachMember(element, L"MapLogosPath", MapLogosPath);
}

Family_t::Family_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      Name(ReadRequired<xml::String_t>(node, L"Name", stream)),
      InstallationID(ReadOptional<xml::PositiveInteger_t>(node, L"InstallationID", stream)),
      DataVersion(ReadOptional<xml::PositiveInteger_t>(node, L"DataVersion", stream)),
      DataFormat(ReadRequired<DataFormat_t>(node, L"DataFormat", stream)),
      ID(ReadOptional<xml::PositiveInteger_t>(node, L"ID", stream)),
      IDX(ReadOptional<xml::String_t>(node, L"IDX", stream)),
      MDR(ReadOptional<xml::String_t>(node, L"MDR", stream)),
      TRF(ReadOptional<xml::String_t>(node, L"TRF", stream)),
      TYP(ReadOptional<xml::String_t>(node, L"TYP", stream)),
      SubProduct(ReadVector<Product_t>(node, L"SubProduct", stream)) {}

Family_t::~Family_t() = default;

// The same name as the factory key in Table, so that a written root is recognised when it is read
// again.
xml::XercesString_t Family_t::LocalName() const { return u"MapProduct"; }

// The common head comes first, then the side files as one element each; mp2 groups them in a Files
// element instead.
void Family_t::AttachChildNodes(xml::DomElement_t& element) const {
  tdb_mapproductbindings::AttachHead(element, *this);
  AttachMember(element, L"IDX", IDX);
  AttachMember(element, L"MDR", MDR);
  AttachMember(element, L"TRF", TRF);
  AttachMember(element, L"TYP", TYP);
  AttachMember(element, L"SubProduct", SubProduct);
}

}  // namespace mp1

namespace mp2 {

using xml::AttachMember;
using xml::ReadOptional;
using xml::ReadRequired;
using xml::ReadVector;

const xml::XercesString_t gXmlNamespace = u"http://www.talvex.com/xmlschemas/MapProduct/v2";

xml::NamespaceMap_t Namespaces(const std::pair<std::wstring, std::wstring>& prefixAndSchema) {
  return tdb_mapproductbindings::Table<Family_t>(gXmlNamespace, prefixAndSchema);
}

// The element's text becomes the string value of the base class, and the attribute is looked up
// separately, so one File carries both a path and its id.
File_t::File_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::String_t(node, stream), id(xml::FindAttributeByName(node, L"id"), stream) {}

// Builds the element by hand because it holds text and an attribute rather than child elements. It
// takes namespace and prefix from the parent, which keeps it in the vocabulary of the surrounding
// file. For the value "a.img" with id "X", the parent gains a File element with the text "a.img"
// and the attribute id set to "X".
void File_t::AttachNodeTree(xml::DomElement_t& parent, const std::wstring& name) const {
  xml::DomDocument_t document(parent);
  xml::DomElement_t element = document.CreateElementNS(parent.Namespace(), parent.Prefix(), xml::WideToXerces(name));
  element.AppendChild(document.CreateTextNode(xml::WideToXerces(Value())));
  id.MakeAttributeNode(element, L"id");
  parent.AppendChild(element);
}

Files_t::Files_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : File(ReadVector<File_t>(node, L"File", stream)) {}

void Files_t::AttachChildNodes(xml::DomElement_t& element) const { AttachMember(element, L"File", File); }

// Each child element moves into a small document of its own, so it can be kept without knowing its
// meaning. Comments and text directly between the children are not kept. The documents are held by
// shared pointers, so the layout is dropped here, once, before anyone else can hold them.
Extensions_t::Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : Elements(node, stream) {
  for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
    auto copy = std::make_shared<xml::DomDocument_t>();
    copy->ReplaceRoot(child);
    tdb_mapproductbindings::DropLayout(copy->RootElement().Get());
    Kept.push_back(std::move(copy));
  }
}

void Extensions_t::AttachChildNodes(xml::DomElement_t& element) const {
  xml::DomDocument_t document(element);
  // A DOM node belongs to its document and cannot be appended to another, so each kept root is
  // imported first. The import is a copy: the kept tree stays whole and can be written again.
  for (const auto& kept : Kept) element.AppendChild(document.ImportNode(kept->RootElement().Get()));
}

// Here Files is required, while for the family below it is optional. Instead of the fixed TDB
// element of mp1, the files of a product are listed by id.
Product_t::Product_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Name(ReadRequired<xml::String_t>(node, L"Name", stream)),
      ID(ReadRequired<xml::PositiveInteger_t>(node, L"ID", stream)),
      BaseMap(ReadRequired<xml::String_t>(node, L"BaseMap", stream)),
      Directory(ReadRequired<xml::String_t>(node, L"Directory", stream)),
      Files(ReadRequired<Files_t>(node, L"Files", stream)),
      MapLogosPath(ReadOptional<xml::String_t>(node, L"MapLogosPath", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void Product_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Name", Name);
  AttachMember(element, L"ID", ID);
  AttachMember(element, L"BaseMap", BaseMap);
  AttachMember(element, L"Directory", Directory);
  AttachMember(element, L"Files", Files);
  AttachMember(element, L"MapLogosPath", MapLogosPath);
  AttachMember(element, L"Extensions", Extensions);
}

Family_t::Family_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      Name(ReadRequired<xml::String_t>(node, L"Name", stream)),
      InstallationID(ReadOptional<xml::PositiveInteger_t>(node, L"InstallationID", stream)),
      DataVersion(ReadOptional<xml::PositiveInteger_t>(node, L"DataVersion", stream)),
      DataFormat(ReadRequired<DataFormat_t>(node, L"DataFormat", stream)),
      ID(ReadOptional<xml::PositiveInteger_t>(node, L"ID", stream)),
      Files(ReadOptional<Files_t>(node, L"Files", stream)),
      SubProduct(ReadVector<Product_t>(node, L"SubProduct", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

// For a description made in memory instead of read from a node. The namespace is therefore set
// here to this version's own, where the reading constructor hands the node to Wildcard_t. Schema
// location and prefix are the caller's choice and may be unset.
Family_t::Family_t(const std::wstring& name, const xml::Optional_t<xml::PositiveInteger_t>& installationId,
                   const xml::Optional_t<xml::PositiveInteger_t>& dataVersion, const DataFormat_t& dataFormat,
                   const xml::Optional_t<xml::PositiveInteger_t>& id, const xml::Optional_t<Files_t>& files,
                   const xml::Vector_t<Product_t>& products, const xml::Optional_t<Extensions_t>& extensions,
                   const xml::OptXercesString_t& schemaLocation, const xml::OptXercesString_t& prefix)
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), schemaLocation, prefix),
      Name(name),
      InstallationID(installationId),
      DataVersion(dataVersion),
      DataFormat(dataFormat),
      ID(id),
      Files(files),
      SubProduct(products),
      Extensions(extensions) {}

Family_t::~Family_t() = default;

xml::XercesString_t Family_t::LocalName() const { return u"MapProduct"; }

// Family-wide files come before the products, and the extensions close the root. Each Product_t
// repeats this pattern with its own Files and Extensions.
void Family_t::AttachChildNodes(xml::DomElement_t& element) const {
  tdb_mapproductbindings::AttachHead(element, *this);
  AttachMember(element, L"Files", Files);
  AttachMember(element, L"SubProduct", SubProduct);
  AttachMember(element, L"Extensions", Extensions);
}

}  // namespace mp2
