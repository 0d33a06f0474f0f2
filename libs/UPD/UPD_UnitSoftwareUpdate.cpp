#include "UPD_UnitSoftwareUpdate.h"

#include "XML_Utilities.h"
#include "XML_WildcardFactory.h"

namespace updunit3 {

const char16_t* const gXmlNamespace = u"http://www.talvex.com/xmlschemas/UnitSoftwareUpdate/v3";
const char16_t* const gXmlSchemaAddress = u"http://www.talvex.com/xmlschemas/UnitSoftwareUpdatev3.xsd";

Version_t::Version_t(uint16_t versionMajor_, uint16_t versionMinor_, const BuildType_t& buildType_)
    : versionMajor(versionMajor_), versionMinor(versionMinor_), buildType(buildType_) {}

Version_t::Version_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : versionMajor(xml::FindElementByName(node, L"VersionMajor"), stream),
      versionMinor(xml::FindElementByName(node, L"VersionMinor"), stream),
      buildType(xml::FindElementByName(node, L"BuildType"), stream) {}

void Version_t::AttachChildNodes(xml::DomElement_t& element) const {
  versionMajor.AttachNodeTree(element, L"VersionMajor");
  versionMinor.AttachNodeTree(element, L"VersionMinor");
  buildType.AttachNodeTree(element, L"BuildType");
}

Region_t::Region_t(const RegionId_t& regionId_, const Version_t& version_) : regionId(regionId_), version(version_) {}

Region_t::Region_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : regionId(xml::FindElementByName(node, L"RegionId"), stream),
      version(xml::FindElementByName(node, L"Version"), stream) {}

void Region_t::AttachChildNodes(xml::DomElement_t& element) const {
  regionId.AttachNodeTree(element, L"RegionId");
  version.AttachNodeTree(element, L"Version");
}

Request_t::Request_t(const PartNumber_t& partNumber_, const TransferType_t& transferType_,
                     const xml::Vector_t<Region_t>& regions_)
    : partNumber(partNumber_), transferType(transferType_), regions(regions_) {}

Request_t::Request_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : partNumber(xml::FindElementByName(node, L"PartNumber"), stream),
      transferType(xml::FindElementByName(node, L"TransferType"), stream),
      regions(xml::FindElementsByName(node, L"Region"), stream) {}

void Request_t::AttachChildNodes(xml::DomElement_t& element) const {
  partNumber.AttachNodeTree(element, L"PartNumber");
  transferType.AttachNodeTree(element, L"TransferType");
  for (const Region_t& region : regions) region.AttachNodeTree(element, L"Region");
}

Requests_t::Requests_t(const xml::Vector_t<Request_t>& requests_, const xml::OptXercesString_t& schemaLocation,
                       const xml::OptXercesString_t& prefix)
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), schemaLocation, prefix), requests(requests_) {}

Requests_t::Requests_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node), requests(xml::FindElementsByName(node, L"Request"), stream) {}

xml::XercesString_t Requests_t::LocalName() const { return u"Requests"; }

void Requests_t::AttachChildNodes(xml::DomElement_t& element) const {
  for (const Request_t& request : requests) request.AttachNodeTree(element, L"Request");
}

DownloadFile_t::DownloadFile_t(const std::wstring& location_, const KiloBytes_t& size_,
                               const xml::Optional_t<xml::String_t>& md5Sum_)
    : location(location_), size(size_), md5Sum(md5Sum_) {}

DownloadFile_t::DownloadFile_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : location(xml::FindElementByName(node, L"Location"), stream),
      size(xml::FindElementByName(node, L"Size"), stream),
      md5Sum(xml::FindElementByName(node, L"MD5Sum"), stream) {}

void DownloadFile_t::AttachChildNodes(xml::DomElement_t& element) const {
  location.AttachNodeTree(element, L"Location");
  size.AttachNodeTree(element, L"Size");
  if (md5Sum.IsKnown()) md5Sum.Value().AttachNodeTree(element, L"MD5Sum");
}

Update_t::Update_t(const NonEmptyString_t& description_, const RegionId_t& requestedRegionId_,
                   const xml::Optional_t<xml::String_t>& additionalInfo_, const Version_t& version_,
                   const xml::Optional_t<NonEmptyString_t>& changeDescription_,
                   const xml::Optional_t<NonEmptyString_t>& notes_, const DownloadFile_t& updateFile_)
    : description(description_),
      requestedRegionId(requestedRegionId_),
      additionalInfo(additionalInfo_),
      version(version_),
      changeDescription(changeDescription_),
      notes(notes_),
      updateFile(updateFile_) {}

Update_t::Update_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : description(xml::FindElementByName(node, L"Description"), stream),
      requestedRegionId(xml::FindElementByName(node, L"RequestedRegionId"), stream),
      additionalInfo(xml::FindElementByName(node, L"AdditionalInfo"), stream),
      version(xml::FindElementByName(node, L"Version"), stream),
      changeDescription(xml::FindElementByName(node, L"ChangeDescription"), stream),
      notes(xml::FindElementByName(node, L"Notes"), stream),
      updateFile(xml::FindElementByName(node, L"UpdateFile"), stream) {}

void Update_t::AttachChildNodes(xml::DomElement_t& element) const {
  description.AttachNodeTree(element, L"Description");
  requestedRegionId.AttachNodeTree(element, L"RequestedRegionId");
  if (additionalInfo.IsKnown()) additionalInfo.Value().AttachNodeTree(element, L"AdditionalInfo");
  version.AttachNodeTree(element, L"Version");
  if (changeDescription.IsKnown()) changeDescription.Value().AttachNodeTree(element, L"ChangeDescription");
  if (notes.IsKnown()) notes.Value().AttachNodeTree(element, L"Notes");
  updateFile.AttachNodeTree(element, L"UpdateFile");
}

Response_t::Response_t(const PartNumber_t& requestedPartNumber_, const std::wstring& licenseLocation_,
                       const xml::Optional_t<xml::String_t>& additionalInfo_, const xml::Vector_t<Update_t>& updates_)
    : requestedPartNumber(requestedPartNumber_),
      licenseLocation(licenseLocation_),
      additionalInfo(additionalInfo_),
      updates(updates_) {}

Response_t::Response_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : requestedPartNumber(xml::FindElementByName(node, L"RequestedPartNumber"), stream),
      licenseLocation(xml::FindElementByName(node, L"LicenseLocation"), stream),
      additionalInfo(xml::FindElementByName(node, L"AdditionalInfo"), stream),
      updates(xml::FindElementsByName(node, L"Update"), stream) {}

void Response_t::AttachChildNodes(xml::DomElement_t& element) const {
  requestedPartNumber.AttachNodeTree(element, L"RequestedPartNumber");
  licenseLocation.AttachNodeTree(element, L"LicenseLocation");
  if (additionalInfo.IsKnown()) additionalInfo.Value().AttachNodeTree(element, L"AdditionalInfo");
  for (const Update_t& update : updates) update.AttachNodeTree(element, L"Update");
}

Responses_t::Responses_t(const xml::Vector_t<Response_t>& responses_, const xml::OptXercesString_t& schemaLocation,
                         const xml::OptXercesString_t& prefix)
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), schemaLocation, prefix), responses(responses_) {}

Responses_t::Responses_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node), responses(xml::FindElementsByName(node, L"Response"), stream) {}

xml::XercesString_t Responses_t::LocalName() const { return u"Responses"; }

void Responses_t::AttachChildNodes(xml::DomElement_t& element) const {
  for (const Response_t& response : responses) response.AttachNodeTree(element, L"Response");
}

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  xml::NamespaceMap_t map;
  xml::Classes_t& classes = map[gXmlNamespace];
  classes.schema = schema;
  classes.factories[u"Requests"] = new xml::WildcardFactory_t<Requests_t>();
  classes.factories[u"Responses"] = new xml::WildcardFactory_t<Responses_t>();
  return map;
}

}  // namespace updunit3
