// Typed bindings of the extension elements of a description file, each in its own
// namespace with its own schema: limits for custom maps (mstorcm1), limits for user data
// and maps (mstordl1), unit properties in versions 1 and 2 (mstordx1, mstordx2) and a
// location outside the unit's volume (dtlx1). Each namespace offers Namespaces(schema),
// the one-entry namespace map that validates with its schema and binds its element.
#pragma once

#include <cstdint>
#include <string>

#include "XML_Element.h"
#include "XML_IStream.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_String.h"
#include "XML_Wildcard.h"
#include "impl/GDX_MSTORBindings.h"

namespace mstorcm1 {

extern const xml::XercesString_t gXmlNamespace;
extern const xml::SchemaResource_t gcSchema;  // "MSTORCM1/CustomMapsExtension.xsd"
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

using FileType_t = xml::String_t;
using Extensions_t = mstor::Extensions_t;

class CustomMapsExtension_t : public xml::Wildcard_t {
 public:
  CustomMapsExtension_t();
  CustomMapsExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<xml::UnsignedInt_t> MaxImageFileSize;
  xml::Optional_t<xml::UnsignedInt_t> MaxImages;
  xml::Optional_t<xml::UnsignedInt_t> MaxImageResolution;
  xml::Vector_t<FileType_t> AllowedFileType;
  xml::Optional_t<Extensions_t> Extensions;
};

}  // namespace mstorcm1

namespace mstordl1 {

extern const xml::XercesString_t gXmlNamespace;
extern const xml::SchemaResource_t gcSchema;  // "MSTORDL1/LimitExtension.xsd"
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

using Extensions_t = mstor::Extensions_t;

class LimitExtension_t : public xml::Wildcard_t {
 public:
  LimitExtension_t();
  LimitExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<xml::UnsignedLong_t> MaxRoutes;
  xml::Optional_t<xml::UnsignedLong_t> MaxRoutePts;
  xml::Optional_t<xml::UnsignedLong_t> MaxShapingPtsBetweenVias;
  xml::Optional_t<xml::UnsignedLong_t> MaxRouteName;
  xml::Optional_t<xml::UnsignedLong_t> MaxSysRtePts;
  xml::Optional_t<xml::UnsignedLong_t> MaxWaypoints;
  xml::Optional_t<xml::UnsignedLong_t> MaxWptName;
  xml::Optional_t<xml::Boolean_t> WptNameUnique;
  xml::Optional_t<xml::UnsignedLong_t> MaxTracks;
  xml::Optional_t<xml::UnsignedLong_t> MaxTrackPts;
  xml::Optional_t<xml::UnsignedLong_t> MaxTrackName;
  xml::Optional_t<xml::UnsignedLong_t> MaxMapTilesPerFile;
  xml::Optional_t<xml::UnsignedLong_t> MaxImgFileMbSize;
  xml::Optional_t<xml::UnsignedLong_t> MaxJnxFiles;
  xml::Optional_t<xml::UnsignedLong_t> MaxJnxTiles;
  xml::Optional_t<Extensions_t> Extensions;
};

}  // namespace mstordl1

namespace mstordx1 {

extern const xml::XercesString_t gXmlNamespace;
extern const xml::SchemaResource_t gcSchema;  // "MSTORDX1/TalvexDeviceExtensionv1.xsd"
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

class DeviceExtension_t : public xml::Wildcard_t {
 public:
  DeviceExtension_t();
  DeviceExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<xml::UnsignedInt_t> Ifix;
};

}  // namespace mstordx1

namespace mstordx2 {

extern const xml::XercesString_t gXmlNamespace;
extern const xml::SchemaResource_t gcSchema;  // "MSTORDX2/TalvexDeviceExtensionv2.xsd"
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

using PhoneNumber_t = xml::String_t;
using IMEI_t = xml::String_t;
using IMSI_t = xml::String_t;
using Location_t = mstor::Location_t;
using Extensions_t = mstor::Extensions_t;

class ActiveItem_t : public xml::Element_t {
 public:
  explicit ActiveItem_t(const std::wstring& name) : Name(name) {}
  ActiveItem_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t Name;
  xml::Vector_t<Location_t> Location;
  xml::Optional_t<Extensions_t> Extensions;
};

class DeviceExtension_t : public xml::Wildcard_t {
 public:
  DeviceExtension_t();
  DeviceExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<xml::UnsignedInt_t> Ifix;
  xml::Optional_t<PhoneNumber_t> PhoneNumber;
  xml::Optional_t<IMEI_t> IMEI;
  xml::Optional_t<IMSI_t> IMSI;
  xml::Vector_t<ActiveItem_t> ActiveItem;
};

}  // namespace mstordx2

namespace dtlx1 {

extern const xml::XercesString_t gXmlNamespace;
extern const xml::SchemaResource_t gcSchema;  // "DTLX1/DataTypeLocationExtension1.xsd"
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

using Extensions_t = mstor::Extensions_t;

class DataTypeLocationExtension_t : public xml::Wildcard_t {
 public:
  explicit DataTypeLocationExtension_t(const std::wstring& externalPath);
  DataTypeLocationExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t ExternalPath;
  xml::Optional_t<Extensions_t> Extensions;
};

}  // namespace dtlx1
