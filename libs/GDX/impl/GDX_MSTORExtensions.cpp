#include "impl/GDX_MSTORExtensions.h"

#include "XML_DomElement.h"
#include "XML_Members.h"
#include "XML_Utilities.h"
#include "XML_WildcardFactory.h"

namespace gdx_mstorextensions {

using xml::AttachMember;
using xml::ReadOptional;
using xml::ReadRequired;
using xml::ReadVector;

const xml::XercesString_t kHost = u"http://www.talvex.com/xmlschemas/TalvexDeviceExtensions";

template <class T>
xml::NamespaceMap_t OneNamespace(const xml::XercesString_t& uri, const xml::SchemaResource_t& schema,
                                 const char16_t* element) {
  xml::NamespaceMap_t map;
  xml::Classes_t& classes = map[uri];
  classes.schema = schema;
  classes.factories[element] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<T>());
  return map;
}

// A new extension element in its own namespace, written with the prefix "ext" so that
// it never takes over the default namespace of the document it is written into.
xml::OptXercesString_t Prefix() { return xml::OptXercesString_t(u"ext"); }

}  // namespace gdx_mstorextensions

namespace mstorcm1 {

using namespace gdx_mstorextensions;  // NOLINT: the file's own helpers

const xml::XercesString_t gXmlNamespace = kHost + u"/CustomMaps/v1";
const xml::SchemaResource_t gcSchema{L"gdx", L"MSTORCM1/CustomMapsExtension.xsd"};

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  return OneNamespace<CustomMapsExtension_t>(gXmlNamespace, schema, u"CustomMapsExtension");
}

CustomMapsExtension_t::CustomMapsExtension_t()
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), xml::OptXercesString_t(), Prefix()) {}

CustomMapsExtension_t::CustomMapsExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      MaxImageFileSize(ReadOptional<xml::UnsignedInt_t>(node, L"MaxImageFileSize", stream)),
      MaxImages(ReadOptional<xml::UnsignedInt_t>(node, L"MaxImages", stream)),
      MaxImageResolution(ReadOptional<xml::UnsignedInt_t>(node, L"MaxImageResolution", stream)),
      AllowedFileType(ReadVector<FileType_t>(node, L"AllowedFileType", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

xml::XercesString_t CustomMapsExtension_t::LocalName() const { return u"CustomMapsExtension"; }

void CustomMapsExtension_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"MaxImageFileSize", MaxImageFileSize);
  AttachMember(element, L"MaxImages", MaxImages);
  AttachMember(element, L"MaxImageResolution", MaxImageResolution);
  AttachMember(element, L"AllowedFileType", AllowedFileType);
  AttachMember(element, L"Extensions", Extensions);
}

}  // namespace mstorcm1

namespace mstordl1 {

using namespace gdx_mstorextensions;  // NOLINT: the file's own helpers

const xml::XercesString_t gXmlNamespace = kHost + u"/Limits/v1";
const xml::SchemaResource_t gcSchema{L"gdx", L"MSTORDL1/LimitExtension.xsd"};

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  return OneNamespace<LimitExtension_t>(gXmlNamespace, schema, u"LimitExtension");
}

LimitExtension_t::LimitExtension_t()
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), xml::OptXercesString_t(), Prefix()) {}

LimitExtension_t::LimitExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      MaxRoutes(ReadOptional<xml::UnsignedLong_t>(node, L"MaxRoutes", stream)),
      MaxRoutePts(ReadOptional<xml::UnsignedLong_t>(node, L"MaxRoutePts", stream)),
      MaxShapingPtsBetweenVias(ReadOptional<xml::UnsignedLong_t>(node, L"MaxShapingPtsBetweenVias", stream)),
      MaxRouteName(ReadOptional<xml::UnsignedLong_t>(node, L"MaxRouteName", stream)),
      MaxSysRtePts(ReadOptional<xml::UnsignedLong_t>(node, L"MaxSysRtePts", stream)),
      MaxWaypoints(ReadOptional<xml::UnsignedLong_t>(node, L"MaxWaypoints", stream)),
      MaxWptName(ReadOptional<xml::UnsignedLong_t>(node, L"MaxWptName", stream)),
      WptNameUnique(ReadOptional<xml::Boolean_t>(node, L"WptNameUnique", stream)),
      MaxTracks(ReadOptional<xml::UnsignedLong_t>(node, L"MaxTracks", stream)),
      MaxTrackPts(ReadOptional<xml::UnsignedLong_t>(node, L"MaxTrackPts", stream)),
      MaxTrackName(ReadOptional<xml::UnsignedLong_t>(node, L"MaxTrackName", stream)),
      MaxMapTilesPerFile(ReadOptional<xml::UnsignedLong_t>(node, L"MaxMapTilesPerFile", stream)),
      MaxImgFileMbSize(ReadOptional<xml::UnsignedLong_t>(node, L"MaxImgFileMbSize", stream)),
      MaxJnxFiles(ReadOptional<xml::UnsignedLong_t>(node, L"MaxJnxFiles", stream)),
      MaxJnxTiles(ReadOptional<xml::UnsignedLong_t>(node, L"MaxJnxTiles", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

xml::XercesString_t LimitExtension_t::LocalName() const { return u"LimitExtension"; }

void LimitExtension_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"MaxRoutes", MaxRoutes);
  AttachMember(element, L"MaxRoutePts", MaxRoutePts);
  AttachMember(element, L"MaxShapingPtsBetweenVias", MaxShapingPtsBetweenVias);
  AttachMember(element, L"MaxRouteName", MaxRouteName);
  AttachMember(element, L"MaxSysRtePts", MaxSysRtePts);
  AttachMember(element, L"MaxWaypoints", MaxWaypoints);
  AttachMember(element, L"MaxWptName", MaxWptName);
  AttachMember(element, L"WptNameUnique", WptNameUnique);
  AttachMember(element, L"MaxTracks", MaxTracks);
  AttachMember(element, L"MaxTrackPts", MaxTrackPts);
  AttachMember(element, L"MaxTrackName", MaxTrackName);
  AttachMember(element, L"MaxMapTilesPerFile", MaxMapTilesPerFile);
  AttachMember(element, L"MaxImgFileMbSize", MaxImgFileMbSize);
  AttachMember(element, L"MaxJnxFiles", MaxJnxFiles);
  AttachMember(element, L"MaxJnxTiles", MaxJnxTiles);
  AttachMember(element, L"Extensions", Extensions);
}

}  // namespace mstordl1

namespace mstordx1 {

using namespace gdx_mstorextensions;  // NOLINT: the file's own helpers

const xml::XercesString_t gXmlNamespace = kHost + u"/v1";
const xml::SchemaResource_t gcSchema{L"gdx", L"MSTORDX1/TalvexDeviceExtensionv1.xsd"};

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  return OneNamespace<DeviceExtension_t>(gXmlNamespace, schema, u"DeviceExtension");
}

DeviceExtension_t::DeviceExtension_t()
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), xml::OptXercesString_t(), Prefix()) {}

DeviceExtension_t::DeviceExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node), Ifix(ReadOptional<xml::UnsignedInt_t>(node, L"Ifix", stream)) {}

xml::XercesString_t DeviceExtension_t::LocalName() const { return u"DeviceExtension"; }

void DeviceExtension_t::AttachChildNodes(xml::DomElement_t& element) const { AttachMember(element, L"Ifix", Ifix); }

}  // namespace mstordx1

namespace mstordx2 {

using namespace gdx_mstorextensions;  // NOLINT: the file's own helpers

const xml::XercesString_t gXmlNamespace = kHost + u"/v2";
const xml::SchemaResource_t gcSchema{L"gdx", L"MSTORDX2/TalvexDeviceExtensionv2.xsd"};

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  return OneNamespace<DeviceExtension_t>(gXmlNamespace, schema, u"DeviceExtension");
}

ActiveItem_t::ActiveItem_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Name(ReadRequired<xml::String_t>(node, L"Name", stream)),
      Location(ReadVector<Location_t>(node, L"Location", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void ActiveItem_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Name", Name);
  AttachMember(element, L"Location", Location);
  AttachMember(element, L"Extensions", Extensions);
}

DeviceExtension_t::DeviceExtension_t()
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), xml::OptXercesString_t(), Prefix()) {}

DeviceExtension_t::DeviceExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      Ifix(ReadOptional<xml::UnsignedInt_t>(node, L"Ifix", stream)),
      PhoneNumber(ReadOptional<PhoneNumber_t>(node, L"PhoneNumber", stream)),
      IMEI(ReadOptional<IMEI_t>(node, L"IMEI", stream)),
      IMSI(ReadOptional<IMSI_t>(node, L"IMSI", stream)),
      ActiveItem(ReadVector<ActiveItem_t>(node, L"ActiveItem", stream)) {}

xml::XercesString_t DeviceExtension_t::LocalName() const { return u"DeviceExtension"; }

void DeviceExtension_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Ifix", Ifix);
  AttachMember(element, L"PhoneNumber", PhoneNumber);
  AttachMember(element, L"IMEI", IMEI);
  AttachMember(element, L"IMSI", IMSI);
  AttachMember(element, L"ActiveItem", ActiveItem);
}

}  // namespace mstordx2

namespace dtlx1 {

using namespace gdx_mstorextensions;  // NOLINT: the file's own helpers

const xml::XercesString_t gXmlNamespace = kHost + u"/DataTypeLocation/v1";
const xml::SchemaResource_t gcSchema{L"gdx", L"DTLX1/DataTypeLocationExtension1.xsd"};

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  return OneNamespace<DataTypeLocationExtension_t>(gXmlNamespace, schema, u"DataTypeLocationExtension");
}

DataTypeLocationExtension_t::DataTypeLocationExtension_t(const std::wstring& externalPath)
    : xml::Wildcard_t(xml::OptXercesString_t(gXmlNamespace), xml::OptXercesString_t(), Prefix()),
      ExternalPath(externalPath) {}

DataTypeLocationExtension_t::DataTypeLocationExtension_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      ExternalPath(ReadRequired<xml::String_t>(node, L"ExternalPath", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

xml::XercesString_t DataTypeLocationExtension_t::LocalName() const { return u"DataTypeLocationExtension"; }

void DataTypeLocationExtension_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"ExternalPath", ExternalPath);
  AttachMember(element, L"Extensions", Extensions);
}

}  // namespace dtlx1
