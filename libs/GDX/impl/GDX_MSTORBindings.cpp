#include "impl/GDX_MSTORBindings.h"

#include "BASE_Exception.h"
#include "XML_DomElement.h"
#include "XML_Members.h"
#include "XML_Utilities.h"
#include "XML_WildcardFactory.h"

namespace mstor {

using xml::AttachMember;
using xml::ReadOptional;
using xml::ReadRequired;
using xml::ReadVector;

Extensions_t::Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : mElements(node, stream) {}

void Extensions_t::AttachChildNodes(xml::DomElement_t& element) const { mElements.MakeWildcardNodes(element); }

Version_t::Version_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Major(ReadRequired<xml::UnsignedShort_t>(node, L"Major", stream)),
      Minor(ReadRequired<xml::UnsignedShort_t>(node, L"Minor", stream)) {}

void Version_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Major", Major);
  AttachMember(element, L"Minor", Minor);
}

uint16_t Version_t::Number() const {
  return static_cast<uint16_t>(Major.Value() * 100u + Minor.Value());
}

FileFormat_t::FileFormat_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Identifier(ReadOptional<xml::String_t>(node, L"Identifier", stream)),
      Documentation(ReadOptional<xml::String_t>(node, L"Documentation", stream)) {
  BASE_ASSERT(node != nullptr);
}

void FileFormat_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Identifier", Identifier);
  AttachMember(element, L"Documentation", Documentation);
}

std::wstring FileFormat_t::IdentifierText() const {
  return Identifier.IsKnown() ? Identifier.Value().Value() : std::wstring();
}

Location_t::Location_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Path(ReadOptional<xml::String_t>(node, L"Path", stream)),
      BaseName(ReadOptional<xml::String_t>(node, L"BaseName", stream)),
      FileExtension(ReadRequired<xml::String_t>(node, L"FileExtension", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void Location_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Path", Path);
  AttachMember(element, L"BaseName", BaseName);
  AttachMember(element, L"FileExtension", FileExtension);
  AttachMember(element, L"Extensions", Extensions);
}

File_t::File_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Format(ReadRequired<FileFormat_t>(node, L"Specification", stream)),
      Location(ReadRequired<Location_t>(node, L"Location", stream)),
      TransferDirection(ReadRequired<xml::String_t>(node, L"TransferDirection", stream)) {}

void File_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Specification", Format);
  AttachMember(element, L"Location", Location);
  AttachMember(element, L"TransferDirection", TransferDirection);
}

DataType_t::DataType_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Name(ReadRequired<xml::String_t>(node, L"Name", stream)),
      File(ReadVector<File_t>(node, L"File", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void DataType_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Name", Name);
  AttachMember(element, L"File", File);
  AttachMember(element, L"Extensions", Extensions);
}

UpdateFile_t::UpdateFile_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : PartNumber(ReadRequired<xml::String_t>(node, L"PartNumber", stream)),
      Version(ReadRequired<Version_t>(node, L"Version", stream)),
      Description(ReadOptional<xml::String_t>(node, L"Description", stream)),
      Path(ReadOptional<xml::String_t>(node, L"Path", stream)),
      FileName(ReadOptional<xml::String_t>(node, L"FileName", stream)) {}

void UpdateFile_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"PartNumber", PartNumber);
  AttachMember(element, L"Version", Version);
  AttachMember(element, L"Description", Description);
  AttachMember(element, L"Path", Path);
  AttachMember(element, L"FileName", FileName);
}

MassStorageMode_t::MassStorageMode_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : DataType(ReadVector<DataType_t>(node, L"DataType", stream)),
      UpdateFile(ReadVector<UpdateFile_t>(node, L"UpdateFile", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void MassStorageMode_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"DataType", DataType);
  AttachMember(element, L"UpdateFile", UpdateFile);
  AttachMember(element, L"Extensions", Extensions);
}

Model_t::Model_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : PartNumber(ReadRequired<xml::String_t>(node, L"PartNumber", stream)),
      SoftwareVersion(ReadRequired<xml::UnsignedShort_t>(node, L"SoftwareVersion", stream)),
      Description(ReadRequired<xml::String_t>(node, L"Description", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void Model_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"PartNumber", PartNumber);
  AttachMember(element, L"SoftwareVersion", SoftwareVersion);
  AttachMember(element, L"Description", Description);
  AttachMember(element, L"Extensions", Extensions);
}

Protocol_t::Protocol_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Id(xml::FindAttributeByName(node, L"Id"), stream) {}

void Protocol_t::AttachChildNodes(xml::DomElement_t& element) const { Id.MakeAttributeNode(element, L"Id"); }

AppProtocol_t::AppProtocol_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Id(xml::FindAttributeByName(node, L"Id"), stream),
      DataType(ReadVector<xml::UnsignedShort_t>(node, L"DataType", stream)) {}

void AppProtocol_t::AttachChildNodes(xml::DomElement_t& element) const {
  Id.MakeAttributeNode(element, L"Id");
  AttachMember(element, L"DataType", DataType);
}

Protocols_t::Protocols_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Link(ReadOptional<Protocol_t>(node, L"Link", stream)),
      Application(ReadVector<AppProtocol_t>(node, L"Application", stream)),
      Transport(ReadOptional<Protocol_t>(node, L"Transport", stream)) {}

void Protocols_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Link", Link);
  AttachMember(element, L"Application", Application);
  AttachMember(element, L"Transport", Transport);
}

MemoryRegion_t::MemoryRegion_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Id(ReadRequired<xml::UnsignedByte_t>(node, L"Id", stream)),
      Version(ReadOptional<Version_t>(node, L"Version", stream)),
      Description(ReadOptional<xml::String_t>(node, L"Description", stream)),
      PartNumber(ReadOptional<xml::String_t>(node, L"PartNumber", stream)),
      IsErased(ReadOptional<xml::Boolean_t>(node, L"IsErased", stream)),
      IsRemoved(ReadOptional<xml::Boolean_t>(node, L"IsRemoved", stream)),
      IsUserUpdateable(ReadOptional<xml::Boolean_t>(node, L"IsUserUpdateable", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void MemoryRegion_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Id", Id);
  AttachMember(element, L"Version", Version);
  AttachMember(element, L"Description", Description);
  AttachMember(element, L"PartNumber", PartNumber);
  AttachMember(element, L"IsErased", IsErased);
  AttachMember(element, L"IsRemoved", IsRemoved);
  AttachMember(element, L"IsUserUpdateable", IsUserUpdateable);
  AttachMember(element, L"Extensions", Extensions);
}

TalvexMode_t::TalvexMode_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : Protocols(ReadRequired<Protocols_t>(node, L"Protocols", stream)),
      MemoryRegion(ReadVector<MemoryRegion_t>(node, L"MemoryRegion", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

void TalvexMode_t::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Protocols", Protocols);
  AttachMember(element, L"MemoryRegion", MemoryRegion);
  AttachMember(element, L"Extensions", Extensions);
}

namespace gdx_mstorbindings {

template <int Version>
const xml::XercesString_t& NamespaceOf() {
  if constexpr (Version == 1) {
    return MSTOR1::gXmlNamespace;
  } else {
    return MSTOR2::gXmlNamespace;
  }
}

}  // namespace gdx_mstorbindings

template <int Version>
Device_t<Version>::Device_t(const Model_t& model, uint32_t id, const xml::OptXercesString_t& prefix)
    : xml::Wildcard_t(xml::OptXercesString_t(gdx_mstorbindings::NamespaceOf<Version>()), xml::OptXercesString_t(),
                      prefix),
      Model(model),
      Id(id) {}

template <int Version>
Device_t<Version>::Device_t(const xercesc::DOMNode* node, xml::IStream_t& stream)
    : xml::Wildcard_t(node),
      Model(ReadRequired<Model_t>(node, L"Model", stream)),
      Id(ReadRequired<xml::UnsignedInt_t>(node, L"Id", stream)),
      DisplayName(ReadOptional<xml::String_t>(node, L"DisplayName", stream)),
      MassStorageMode(ReadOptional<MassStorageMode_t>(node, L"MassStorageMode", stream)),
      TalvexMode(ReadOptional<TalvexMode_t>(node, L"TalvexMode", stream)),
      Extensions(ReadOptional<Extensions_t>(node, L"Extensions", stream)) {}

template <int Version>
Device_t<Version>::~Device_t() = default;

template <int Version>
xml::XercesString_t Device_t<Version>::LocalName() const {
  return u"Device";
}

template <int Version>
void Device_t<Version>::AttachChildNodes(xml::DomElement_t& element) const {
  AttachMember(element, L"Model", Model);
  AttachMember(element, L"Id", Id);
  AttachMember(element, L"DisplayName", DisplayName);
  AttachMember(element, L"MassStorageMode", MassStorageMode);
  AttachMember(element, L"TalvexMode", TalvexMode);
  AttachMember(element, L"Extensions", Extensions);
}

template class Device_t<1>;
template class Device_t<2>;

}  // namespace mstor

namespace MSTOR1 {

const xml::XercesString_t gXmlNamespace = u"http://www.talvex.com/xmlschemas/TalvexDevice/v1";
const xml::SchemaResource_t gcSchema{L"gdx", L"MSTOR1/TalvexDevicev1.xsd"};

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  xml::NamespaceMap_t map;
  xml::Classes_t& classes = map[gXmlNamespace];
  classes.schema = schema;
  classes.factories[u"Device"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<Device_t>());
  return map;
}

}  // namespace MSTOR1

namespace MSTOR2 {

const xml::XercesString_t gXmlNamespace = u"http://www.talvex.com/xmlschemas/TalvexDevice/v2";
const xml::SchemaResource_t gcSchema{L"gdx", L"MSTOR2/TalvexDevicev2.xsd"};

xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema) {
  xml::NamespaceMap_t map;
  xml::Classes_t& classes = map[gXmlNamespace];
  classes.schema = schema;
  classes.factories[u"Device"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<Device_t>());
  return map;
}

}  // namespace MSTOR2
