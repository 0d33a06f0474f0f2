/*
 * Maps the PC software update messages between C++ objects and XML, for requests and for
 * responses. Each type has one constructor that takes values, one that reads a DOM node, and a
 * method that attaches its members as child elements. Containers hand the work down to their
 * parts, so a whole document is read or written from its root type. The two root types derive from
 * the wildcard base and are registered with their factories under the shared namespace. Element
 * names are written out in both directions and must be changed together.
 */
#include "UPD_PcSoftwareUpdate.h"

#include "XML_Utilities.h"
#include "XML_WildcardFactory.h"

namespace updpc2 {

// Both root types pass this namespace to their base and Namespaces uses it as the map key, so all
// three must stay the same.
const char16_t* const gXmlNamespace = u"http://www.talvex.com/xmlschemas/PcSoftwareUpdate/v2";
const char16_t* const gXmlSchemaAddress = u"http://www.talvex.com/xmlschemas/PcSoftwareUpdatev2.xsd";

Version_t::Version_t(uint16_t versionMajor_, uint16_t versionMinor_, uint16_t buildMajor_, uint16_t buildMinor_,
                     const BuildType_t& buildType_)
    : versionMajor(versionMajor_),
      versionMinor(versionMinor_),
      buildMajor(buildMajor_),
      buildMinor(buildMinor_),
      buildType(buildType_) {}

// Children are looked up by name, so each name here must equal the one AttachChildNodes writes or
// a written version would not read back.
Version_t::Version_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : versionMajor(xml::FindElementByName(node, L"VersionMajor"), stream),
      versionMinor(xml::FindElementByName(node, L"VersionMinor"), stream),
      buildMajor(xml::FindElementByName(node, L"BuildMajor"), stream),
      buildMinor(xml::FindElementByName(node, L"BuildMinor"), stream),
      buildType(xml::FindElementByName(node, L"BuildType"), stream) {}

// Attaches the children in the same order as the reading constructor lists them; keep the two in
// step when a field is added.
void Version_t::AttachChildNodes(xml::DomElement_t& element) const {
  versionMajor.AttachNodeTree(element, L"VersionMajor");
  versionMinor.AttachNodeTree(element, L"VersionMinor");
  buildMajor.AttachNodeTree(element, L"BuildMajor");
  buildMinor.AttachNodeTree(element, L"BuildMinor");
  buildType.AttachNodeTree(element, L"BuildType");
}

Request_t::Request_t(const PartNumber_t& partNumber_, const Version_t& version_, uint16_t languageId_)
    : partNumber(partNumber_), version(version_), languageId(languageId_) {}

Request_t::Request_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : partNumber(xml::FindElementByName(node, L"PartNumber"), stream),
      version(xml::FindElementByName(node, L"Version"), stream),
      languageId(xml::FindElementByName(node, L"LanguageID"), stream) {}

// The version is a nested element that attaches its own five children, while the part number and
// language are attached directly.
void Request_t::AttachChildNodes(xml::DomElement_t& element) const {
  partNumber.AttachNodeTree(element, L"PartNumber");
  version.AttachNodeTree(element, L"Version");
  languageId.AttachNodeTree(element, L"LanguageID");
}

// The namespace is fixed here, and the caller chooses only the schema location and the prefix.
Requests_t::Requests_t(const xml::Vector_t<Request_t>& requests_, const xml::OptXercesString_t& schemaLocation,
                       const xml::OptXercesString_t& prefix)
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), schemaLocation, prefix), requests(requests_) {}

// Unlike the constructor above, this one gives the base the node itself instead of a namespace,
// location and prefix.
Requests_t::Requests_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node), requests(xml::FindElementsByName(node, L"Request"), stream) {}

// This name must match the key under which Namespaces registers the type's factory.
xml::XercesString_t Requests_t::LocalName() const { return u"Requests"; }

// Each request becomes its own Request element directly under the root, in vector order, with no
// element around the list; an empty vector adds none.
void Requests_t::AttachChildNodes(xml::DomElement_t& element) const {
  for (const Request_t& request : requests) request.AttachNodeTree(element, L"Request");
}

DownloadFile_t::DownloadFile_t(const std::wstring& location_, const KiloBytes_t& size_)
    : location(location_), size(size_) {}

DownloadFile_t::DownloadFile_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : location(xml::FindElementByName(node, L"Location"), stream),
      size(xml::FindElementByName(node, L"Size"), stream) {}

// Location is written as plain text; nothing here opens it or checks its form.
void DownloadFile_t::AttachChildNodes(xml::DomElement_t& element) const {
  location.AttachNodeTree(element, L"Location");
  size.AttachNodeTree(element, L"Size");
}

// The two files are described differently: the change description is a single text, while the
// update file is a DownloadFile_t with its own location and size.
Update_t::Update_t(const xml::Optional_t<xml::String_t>& additionalInfo_, const Version_t& version_,
                   const std::wstring& changeDescriptionFile_, const DownloadFile_t& updateFile_)
    : additionalInfo(additionalInfo_),
      version(version_),
      changeDescriptionFile(changeDescriptionFile_),
      updateFile(updateFile_) {}

Update_t::Update_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : additionalInfo(xml::FindElementByName(node, L"AdditionalInfo"), stream),
      version(xml::FindElementByName(node, L"Version"), stream),
      changeDescriptionFile(xml::FindElementByName(node, L"ChangeDescriptionFile"), stream),
      updateFile(xml::FindElementByName(node, L"UpdateFile"), stream) {}

void Update_t::AttachChildNodes(xml::DomElement_t& element) const {
  // Value is asked for only when the text is known; otherwise the element is left out, not written
  // empty.
  if (additionalInfo.IsKnown()) additionalInfo.Value().AttachNodeTree(element, L"AdditionalInfo");
  version.AttachNodeTree(element, L"Version");
  changeDescriptionFile.AttachNodeTree(element, L"ChangeDescriptionFile");
  updateFile.AttachNodeTree(element, L"UpdateFile");
}

Response_t::Response_t(const PartNumber_t& requestedPartNumber_, const xml::Optional_t<xml::String_t>& additionalInfo_,
                       const xml::Vector_t<Update_t>& updates_)
    : requestedPartNumber(requestedPartNumber_), additionalInfo(additionalInfo_), updates(updates_) {}

// One response belongs to one requested part number and can hold several updates, hence the search
// for all Update elements but only one of the others.
Response_t::Response_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : requestedPartNumber(xml::FindElementByName(node, L"RequestedPartNumber"), stream),
      additionalInfo(xml::FindElementByName(node, L"AdditionalInfo"), stream),
      updates(xml::FindElementsByName(node, L"Update"), stream) {}

void Response_t::AttachChildNodes(xml::DomElement_t& element) const {
  requestedPartNumber.AttachNodeTree(element, L"RequestedPartNumber");
  if (additionalInfo.IsKnown()) additionalInfo.Value().AttachNodeTree(element, L"AdditionalInfo");
  // With no updates the response still carries its part number, so an answer without an offer can
  // be expressed.
  for (const Update_t& update : updates) update.AttachNodeTree(element, L"Update");
}

Responses_t::Responses_t(const xml::Vector_t<Response_t>& responses_, const xml::OptXercesString_t& schemaLocation,
                         const xml::OptXercesString_t& prefix)
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), schemaLocation, prefix), responses(responses_) {}

// Reading starts here for an answer: each Response element found builds its own updates, and those
// build their versions and files.
Responses_t::Responses_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node), responses(xml::FindElementsByName(node, L"Response"), stream) {}

xml::XercesString_t Responses_t::LocalName() const { return u"Responses"; }

void Responses_t::AttachChildNodes(xml::DomElement_t& element) const {
  for (const Response_t& response : responses) response.AttachNodeTree(element, L"Response");
}

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  xml::NamespaceMap_t map;
  // The index operator creates the entry for the namespace, and the reference then fills it in
  // place; nothing else is inserted into the map while it is in use.
  xml::Classes_t& classes = map[gXmlNamespace];
  classes.schema = schema;
  // A new root type needs a line here, with its LocalName as the key, besides its own
  // constructors.
  classes.factories[u"Requests"] = new xml::WildcardFactory_t<Requests_t>();
  classes.factories[u"Responses"] = new xml::WildcardFactory_t<Responses_t>();
  return map;
}

}  // namespace updpc2
