// The device software update document classes (namespace updunit3): a Requests document
// names each device by part number with its transfer type and its regions of software;
// the service answers with a Responses document that offers one update per region.
// Children are written in schema order; reading finds them by name.
#pragma once

#include <cstdint>
#include <string>

#include "UPD_XmlValues.h"
#include "XML_Element.h"
#include "XML_IStream.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_String.h"
#include "XML_Wildcard.h"

namespace updunit3 {

// "http://www.talvex.com/xmlschemas/UnitSoftwareUpdate/v3".
extern const char16_t* const gXmlNamespace;
// The address of the schema file on the maker's schema site, named as the schema
// location of a Responses document written for local use.
extern const char16_t* const gXmlSchemaAddress;

using PartNumber_t = upd::CheckedText_t<upd::PartNumberConverter_t>;
using BuildType_t = upd::CheckedText_t<upd::BuildTypeConverter_t>;
using TransferType_t = upd::CheckedText_t<upd::TransferTypeConverter_t>;
using NonEmptyString_t = upd::CheckedText_t<upd::NonEmptyStringConverter_t>;
using RegionId_t = xml::Byte_t;
using KiloBytes_t = xml::UnsignedInt_t;

class Version_t : public xml::Element_t {
 public:
  Version_t(uint16_t versionMajor, uint16_t versionMinor, const BuildType_t& buildType);
  Version_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::UnsignedShort_t versionMajor;
  xml::UnsignedShort_t versionMinor;
  BuildType_t buildType;
};

class Region_t : public xml::Element_t {
 public:
  Region_t(const RegionId_t& regionId, const Version_t& version);
  Region_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  RegionId_t regionId;
  Version_t version;
};

class Request_t : public xml::Element_t {
 public:
  Request_t(const PartNumber_t& partNumber, const TransferType_t& transferType, const xml::Vector_t<Region_t>& regions);
  Request_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  PartNumber_t partNumber;
  TransferType_t transferType;
  xml::Vector_t<Region_t> regions;
};

class Requests_t : public xml::Wildcard_t {
 public:
  explicit Requests_t(const xml::Vector_t<Request_t>& requests,
                      const xml::OptXercesString_t& schemaLocation = xml::OptXercesString_t(),
                      const xml::OptXercesString_t& prefix = xml::OptXercesString_t());
  Requests_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<Request_t> requests;
};

class DownloadFile_t : public xml::Element_t {
 public:
  DownloadFile_t(const std::wstring& location, const KiloBytes_t& size,
                 const xml::Optional_t<xml::String_t>& md5Sum = xml::Optional_t<xml::String_t>());
  DownloadFile_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t location;
  KiloBytes_t size;
  xml::Optional_t<xml::String_t> md5Sum;
};

class Update_t : public xml::Element_t {
 public:
  Update_t(const NonEmptyString_t& description, const RegionId_t& requestedRegionId,
           const xml::Optional_t<xml::String_t>& additionalInfo, const Version_t& version,
           const xml::Optional_t<NonEmptyString_t>& changeDescription, const xml::Optional_t<NonEmptyString_t>& notes,
           const DownloadFile_t& updateFile);
  Update_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  NonEmptyString_t description;
  RegionId_t requestedRegionId;
  xml::Optional_t<xml::String_t> additionalInfo;
  Version_t version;
  xml::Optional_t<NonEmptyString_t> changeDescription;
  xml::Optional_t<NonEmptyString_t> notes;
  DownloadFile_t updateFile;
};

class Response_t : public xml::Element_t {
 public:
  Response_t(const PartNumber_t& requestedPartNumber, const std::wstring& licenseLocation,
             const xml::Optional_t<xml::String_t>& additionalInfo, const xml::Vector_t<Update_t>& updates);
  Response_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  PartNumber_t requestedPartNumber;
  xml::String_t licenseLocation;
  xml::Optional_t<xml::String_t> additionalInfo;
  xml::Vector_t<Update_t> updates;
};

class Responses_t : public xml::Wildcard_t {
 public:
  explicit Responses_t(const xml::Vector_t<Response_t>& responses,
                       const xml::OptXercesString_t& schemaLocation = xml::OptXercesString_t(),
                       const xml::OptXercesString_t& prefix = xml::OptXercesString_t());
  Responses_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<Response_t> responses;
};

// The reader map of the device software update namespace: the schema pair and the
// factories of the two roots.
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

}  // namespace updunit3
