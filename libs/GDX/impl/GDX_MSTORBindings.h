// Typed bindings of a unit's description file ("Talvex/TalvexDevice.xml"), schema
// versions 1 and 2. The two versions differ only by namespace: every element below the
// root is written in the namespace and with the prefix of its parent, so the element
// classes (namespace mstor) serve both, and only the root, Device_t, is a template over
// the version's namespace. MSTOR1 and MSTOR2 name the classes of each version.
//
// Each class reads itself from a DOM node of a validated document (a missing required
// element is a failed assertion), can be built and copied as a value, and writes itself
// back as child elements in the element order of the schema.
#pragma once

#include <cstdint>
#include <string>

#include "XML_Element.h"
#include "XML_IStream.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_String.h"
#include "XML_Wildcard.h"
#include "XML_Wildcards.h"
#include "XML_XercesFwd.h"

namespace mstor {

// Extension elements: a child whose namespace and name are registered for the read is
// its bound class, any other a placeholder that writes nothing.
class Extensions_t : public xml::Element_t {
 public:
  Extensions_t() = default;
  Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  // The first child of the bound class T, in document order; null when there is none.
  template <class T>
  const T* Find() const {
    for (const xml::WildcardPtr_t& element : mElements.Elements()) {
      if (const T* found = dynamic_cast<const T*>(element.Get())) return found;
    }
    return nullptr;
  }

  xml::Wildcards_t mElements;
};

class Version_t : public xml::Element_t {
 public:
  Version_t(uint16_t major, uint16_t minor) : Major(major), Minor(minor) {}
  Version_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;
  // Major × 100 + Minor in 16-bit arithmetic.
  uint16_t Number() const;

  xml::UnsignedShort_t Major;
  xml::UnsignedShort_t Minor;
};

class FileFormat_t : public xml::Element_t {
 public:
  FileFormat_t() = default;
  FileFormat_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;
  // The identifier, or the empty text when there is none.
  std::wstring IdentifierText() const;

  xml::Optional_t<xml::String_t> Identifier;
  xml::Optional_t<xml::String_t> Documentation;
};

class Location_t : public xml::Element_t {
 public:
  explicit Location_t(const std::wstring& fileExtension) : FileExtension(fileExtension) {}
  Location_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<xml::String_t> Path;
  xml::Optional_t<xml::String_t> BaseName;
  xml::String_t FileExtension;
  xml::Optional_t<Extensions_t> Extensions;
};

class File_t : public xml::Element_t {
 public:
  File_t(const FileFormat_t& format, const Location_t& location, const std::wstring& direction)
      : Format(format), Location(location), TransferDirection(direction) {}
  File_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  FileFormat_t Format;
  Location_t Location;
  xml::String_t TransferDirection;
};

class DataType_t : public xml::Element_t {
 public:
  explicit DataType_t(const std::wstring& name) : Name(name) {}
  DataType_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t Name;
  xml::Vector_t<File_t> File;
  xml::Optional_t<Extensions_t> Extensions;
};

class UpdateFile_t : public xml::Element_t {
 public:
  UpdateFile_t(const std::wstring& partNumber, const Version_t& version) : PartNumber(partNumber), Version(version) {}
  UpdateFile_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t PartNumber;
  Version_t Version;
  xml::Optional_t<xml::String_t> Description;
  xml::Optional_t<xml::String_t> Path;
  xml::Optional_t<xml::String_t> FileName;
};

class MassStorageMode_t : public xml::Element_t {
 public:
  MassStorageMode_t() = default;
  MassStorageMode_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<DataType_t> DataType;
  xml::Vector_t<UpdateFile_t> UpdateFile;
  xml::Optional_t<Extensions_t> Extensions;
};

class Model_t : public xml::Element_t {
 public:
  Model_t(const std::wstring& partNumber, uint16_t softwareVersion, const std::wstring& description)
      : PartNumber(partNumber), SoftwareVersion(softwareVersion), Description(description) {}
  Model_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t PartNumber;
  xml::UnsignedShort_t SoftwareVersion;
  xml::String_t Description;
  xml::Optional_t<Extensions_t> Extensions;
};

// A protocol number, the attribute "Id"; no child elements.
class Protocol_t : public xml::Element_t {
 public:
  explicit Protocol_t(uint16_t id) : Id(id) {}
  Protocol_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::UnsignedShort_t Id;
};

class AppProtocol_t : public xml::Element_t {
 public:
  explicit AppProtocol_t(uint16_t id) : Id(id) {}
  AppProtocol_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::UnsignedShort_t Id;
  xml::Vector_t<xml::UnsignedShort_t> DataType;
};

class Protocols_t : public xml::Element_t {
 public:
  Protocols_t() = default;
  Protocols_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<Protocol_t> Link;
  xml::Vector_t<AppProtocol_t> Application;
  xml::Optional_t<Protocol_t> Transport;
};

class MemoryRegion_t : public xml::Element_t {
 public:
  explicit MemoryRegion_t(uint8_t id) : Id(id) {}
  MemoryRegion_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::UnsignedByte_t Id;
  xml::Optional_t<Version_t> Version;
  xml::Optional_t<xml::String_t> Description;
  xml::Optional_t<xml::String_t> PartNumber;
  xml::Optional_t<xml::Boolean_t> IsErased;
  xml::Optional_t<xml::Boolean_t> IsRemoved;
  xml::Optional_t<xml::Boolean_t> IsUserUpdateable;
  xml::Optional_t<Extensions_t> Extensions;
};

class TalvexMode_t : public xml::Element_t {
 public:
  TalvexMode_t() = default;
  TalvexMode_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  Protocols_t Protocols;
  xml::Vector_t<MemoryRegion_t> MemoryRegion;
  xml::Optional_t<Extensions_t> Extensions;
};

// The root of a description file in the namespace of its schema version (1 or 2).
template <int Version>
class Device_t : public xml::Wildcard_t {
 public:
  // A new description in the version's namespace, written with the prefix when one is
  // given (else as the default namespace).
  Device_t(const Model_t& model, uint32_t id, const xml::OptXercesString_t& prefix = xml::OptXercesString_t());
  Device_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  ~Device_t() override;

  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  Model_t Model;
  xml::UnsignedInt_t Id;
  xml::Optional_t<xml::String_t> DisplayName;
  xml::Optional_t<MassStorageMode_t> MassStorageMode;
  xml::Optional_t<TalvexMode_t> TalvexMode;
  xml::Optional_t<Extensions_t> Extensions;
};

extern template class Device_t<1>;
extern template class Device_t<2>;

}  // namespace mstor

// Schema version 1 of the description file.
namespace MSTOR1 {
// The namespace URI.
extern const xml::XercesString_t gXmlNamespace;
// The schema resource ("MSTOR1/TalvexDevicev1.xsd").
extern const xml::SchemaResource_t gcSchema;
// The one-entry namespace map that validates with the schema and binds "Device".
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

using Device_t = mstor::Device_t<1>;
using Model_t = mstor::Model_t;
using MassStorageMode_t = mstor::MassStorageMode_t;
using DataType_t = mstor::DataType_t;
using File_t = mstor::File_t;
using FileFormat_t = mstor::FileFormat_t;
using Location_t = mstor::Location_t;
using UpdateFile_t = mstor::UpdateFile_t;
using Version_t = mstor::Version_t;
using TalvexMode_t = mstor::TalvexMode_t;
using Protocols_t = mstor::Protocols_t;
using Protocol_t = mstor::Protocol_t;
using AppProtocol_t = mstor::AppProtocol_t;
using MemoryRegion_t = mstor::MemoryRegion_t;
using Extensions_t = mstor::Extensions_t;
}  // namespace MSTOR1

// Schema version 2 of the description file.
namespace MSTOR2 {
extern const xml::XercesString_t gXmlNamespace;
extern const xml::SchemaResource_t gcSchema;  // "MSTOR2/TalvexDevicev2.xsd"
xml::NamespaceMap_t Namespaces(const xml::SchemaResource_t& schema);

using Device_t = mstor::Device_t<2>;
using Model_t = mstor::Model_t;
using MassStorageMode_t = mstor::MassStorageMode_t;
using DataType_t = mstor::DataType_t;
using File_t = mstor::File_t;
using FileFormat_t = mstor::FileFormat_t;
using Location_t = mstor::Location_t;
using UpdateFile_t = mstor::UpdateFile_t;
using Version_t = mstor::Version_t;
using TalvexMode_t = mstor::TalvexMode_t;
using Protocols_t = mstor::Protocols_t;
using Protocol_t = mstor::Protocol_t;
using AppProtocol_t = mstor::AppProtocol_t;
using MemoryRegion_t = mstor::MemoryRegion_t;
using Extensions_t = mstor::Extensions_t;
}  // namespace MSTOR2
