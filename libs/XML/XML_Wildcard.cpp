/*
 * Reads XML elements into wildcard objects and writes them back through a DOM tree. On reading,
 * IStream_t::Wildcard picks a factory by namespace and local name, and Wildcards_t does this for
 * the child elements of a node. On writing, Write creates the root, and nested wildcards join it
 * through AttachNodeTree. Their schema locations meet in one record that hangs on the root as user
 * data while the children are attached.
 */
#include "XML_Wildcard.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "BASE_Exception.h"
#include "XML_Document.h"
#include "XML_DomDocument.h"
#include "XML_DomElement.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "XML_Reader.h"
#include "XML_SchemaLocations.h"
#include "XML_WildcardPtr.h"
#include "XML_Wildcards.h"
#include "XML_Writer.h"

namespace xml {

namespace xml_wildcard {

const XMLCh* const kSchemaLocationsKey = u"SchemaLocations";

// Clears the user data that points at a record on the stack when the write ends.
class SchemaLocationsScope_t {
 public:
  SchemaLocationsScope_t(DomElement_t& root, SchemaLocations_t& locations) : mRoot(root) {
    mRoot.UserData(kSchemaLocationsKey, &locations);
  }
  // As a destructor this also runs when attaching the children throws.
  ~SchemaLocationsScope_t() { mRoot.UserData<SchemaLocations_t>(kSchemaLocationsKey, nullptr); }

 private:
  DomElement_t& mRoot;
};

}  // namespace xml_wildcard

// Sets no schema location; while it is unset, SchemaLocations_t::Add skips this wildcard.
Wildcard_t::Wildcard_t(const xercesc::DOMNode* node) {
  BASE_ASSERT(node != nullptr);
  mNamespace = OptXercesString_t(node->getNamespaceURI());
  mPrefix = OptXercesString_t(node->getPrefix());
}

Wildcard_t::Wildcard_t(const OptXercesString_t& namespaceUri,
                       const OptXercesString_t& schemaLocation, const OptXercesString_t& prefix,
                       bool)
    : mNamespace(namespaceUri), mSchemaLocation(schemaLocation), mPrefix(prefix) {}

Wildcard_t::~Wildcard_t() = default;

void Wildcard_t::Write(OStream_t& stream) const {
  DomDocument_t document(mNamespace, mPrefix, LocalName());
  DomElement_t root = document.RootElement();
  SchemaLocations_t locations;
  locations.Add(mNamespace, mSchemaLocation);
  {
    xml_wildcard::SchemaLocationsScope_t scope(root, locations);
    AttachChildNodes(root);
  }
  // Must follow AttachChildNodes, during which nested wildcards add their locations; the
  // attributes are written once, from the finished list.
  locations.AddLocationsToElement(root);
  Writer_t writer;
  writer.Write(stream, document);
}

void Wildcard_t::AttachNodeTree(DomElement_t& parent) const {
  DomDocument_t document(parent);
  DomElement_t element = document.CreateElementNS(mNamespace, mPrefix, LocalName());
  // Documents written by Write carry the record; into any other document the element is
  // written without announcing its schema location.
  if (auto* locations = document.RootElement().UserData<SchemaLocations_t>(xml_wildcard::kSchemaLocationsKey)) {
    // A namespace met repeatedly keeps one entry, with the location added last.
    locations->Add(mNamespace, mSchemaLocation);
  }
  parent.AppendChild(element);
  AttachChildNodes(element);
}

// Takes the place of an element that has no matching factory. Its overrides do nothing, so the
// element is left out when the tree is written.
UnknownWildcard_t::UnknownWildcard_t(const xercesc::DOMNode* node) : Wildcard_t(node) {}

XercesString_t UnknownWildcard_t::LocalName() const { return XercesString_t(); }
void UnknownWildcard_t::Write(OStream_t&) const {}
void UnknownWildcard_t::AttachNodeTree(DomElement_t&) const {}
void UnknownWildcard_t::AttachChildNodes(DomElement_t&) const {}

Wildcards_t::Wildcards_t(const xercesc::DOMNode* node, IStream_t& stream) {
  BASE_ASSERT(node != nullptr);
  const xercesc::DOMNodeList* children = node->getChildNodes();
  if (children == nullptr) return;
  for (XMLSize_t i = 0; i < children->getLength(); ++i) {
    const xercesc::DOMNode* child = children->item(i);
    BASE_ASSERT(child != nullptr);
    if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
    // Elements without a factory get an entry too, so the list keeps one per child element, in
    // document order.
    mElements.push_back(stream.Wildcard(child));
  }
}

void Wildcards_t::MakeWildcardNodes(DomElement_t& element) const {
  for (const WildcardPtr_t& wildcard : mElements) {
    if (wildcard) wildcard->AttachNodeTree(element);
  }
}

WildcardPtr_t IStream_t::Wildcard(const xercesc::DOMNode* node) {
  BASE_ASSERT(node != nullptr);
  if (mNamespaces.empty()) return WildcardPtr_t(new UnknownWildcard_t(node));
  const XMLCh* uri = node->getNamespaceURI();
  // A node without a namespace is looked up under an empty key.
  const auto space = mNamespaces.find(uri != nullptr ? XercesString_t(uri) : XercesString_t());
  if (space == mNamespaces.end()) return WildcardPtr_t(new UnknownWildcard_t(node));
  const XMLCh* localName = node->getLocalName();
  if (localName == nullptr) return WildcardPtr_t(new UnknownWildcard_t(node));
  const auto factory = space->second.factories.find(XercesString_t(localName));
  // A null factory counts as no match.
  if (factory == space->second.factories.end() || !factory->second) {
    return WildcardPtr_t(new UnknownWildcard_t(node));
  }
  return WildcardPtr_t(factory->second->Make(node, *this));
}

// The encoding is stored before the wildcard is built, so the caller has it even if building
// throws. The node comes from a local reader, so a wildcard should copy what it needs during
// construction.
WildcardPtr_t IStream_t::Wildcard(glo::Optional_t<unsigned>& encoding) {
  Reader_t reader(InputSource(), mNamespaces);
  encoding = reader.Encoding();
  return Wildcard(reader.Node().Get());
}

// If reading throws, mRoot keeps its old value, though mEncoding may already have changed.
void Document_t::Read(IStream_t& stream) { mRoot = stream.Wildcard(mEncoding); }

}  // namespace xml
