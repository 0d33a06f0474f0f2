// The program update document classes (namespace updpc2): a Requests document names the
// running program by part number with its version and language; the service answers with
// a Responses document that offers newer installers per part number. Children are
// written in schema order; reading finds them by name, so their order does not matter.
#pragma once

#include <cstdint>
#include <string>

#include "UPD_XmlValues.h"
#include "XML_Element.h"
#include "XML_IStream.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_String.h"
#include "XML_Wildcard.h"

namespace updpc2 {

// "http://www.talvex.com/xmlschemas/PcSoftwareUpdate/v2".
extern const char16_t* const gXmlNamespace;
// The address of the schema file on the maker's schema site.
extern const char16_t* const gXmlSchemaAddress;

using PartNumber_t = upd::CheckedText_t<upd::PartNumberConverter_t>;
using BuildType_t = upd::CheckedText_t<upd::BuildTypeConverter_t>;
using KiloBytes_t = xml::UnsignedInt_t;

class Version_t : public xml::Element_t {
 public:
  Version_t(uint16_t versionMajor, uint16_t versionMinor, uint16_t buildMajor, uint16_t buildMinor,
            const BuildType_t& buildType);
  Version_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::UnsignedShort_t versionMajor;
  xml::UnsignedShort_t versionMinor;
  xml::UnsignedShort_t buildMajor;
  xml::UnsignedShort_t buildMinor;
  BuildType_t buildType;
};

class Request_t : public xml::Element_t {
 public:
  Request_t(const PartNumber_t& partNumber, const Version_t& version, uint16_t languageId);
  Request_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  PartNumber_t partNumber;
  Version_t version;
  xml::UnsignedShort_t languageId;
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
  DownloadFile_t(const std::wstring& location, const KiloBytes_t& size);
  DownloadFile_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t location;
  KiloBytes_t size;
};

class Update_t : public xml::Element_t {
 public:
  Update_t(const xml::Optional_t<xml::String_t>& additionalInfo, const Version_t& version,
           const std::wstring& changeDescriptionFile, const DownloadFile_t& updateFile);
  Update_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<xml::String_t> additionalInfo;
  Version_t version;
  xml::String_t changeDescriptionFile;
  DownloadFile_t updateFile;
};

class Response_t : public xml::Element_t {
 public:
  Response_t(const PartNumber_t& requestedPartNumber, const xml::Optional_t<xml::String_t>& additionalInfo,
             const xml::Vector_t<Update_t>& updates);
  Response_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  PartNumber_t requestedPartNumber;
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

// The reader map of the program update namespace: the schema pair and the factories of
// the two roots.
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

}  // namespace updpc2
