// Typed bindings of a map product bundle's description document, versions 1 ("Info.xml",
// namespace mp1) and 2 ("Info_v2.xml", namespace mp2). Each class reads itself from a node
// of a validated document (a missing required element is a failed assertion, which the
// schemas rule out), can be built and copied as a value, and writes itself back as child
// elements in the element order of the schema.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "XML_Element.h"
#include "XML_IStream.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_String.h"
#include "XML_Wildcard.h"
#include "XML_Wildcards.h"
#include "XML_XercesFwd.h"

namespace xml {
class DomDocument_t;
}

namespace mp1 {

extern const xml::XercesString_t gXmlNamespace;
// The namespace table for the XML layer: prefix and schema file name as given.
xml::NamespaceMap_t Namespaces(const std::pair<std::wstring, std::wstring>& prefixAndSchema);

class DataFormat_t : public xml::String_t {
 public:
  using xml::String_t::String_t;
};

class Product_t : public xml::Element_t {
 public:
  Product_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t Name;
  xml::PositiveInteger_t ID;
  xml::String_t BaseMap;
  xml::String_t TDB;
  xml::String_t Directory;
  xml::Optional_t<xml::String_t> Notice;
  xml::Vector_t<xml::String_t> StartupLogo;
  xml::Vector_t<xml::String_t> AboutLogo;
  xml::Optional_t<xml::String_t> MapLogosPath;
};

class Family_t : public xml::Wildcard_t {
 public:
  Family_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  ~Family_t() override;
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t Name;
  xml::Optional_t<xml::PositiveInteger_t> InstallationID;
  xml::Optional_t<xml::PositiveInteger_t> DataVersion;
  DataFormat_t DataFormat;
  xml::Optional_t<xml::PositiveInteger_t> ID;
  xml::Optional_t<xml::String_t> IDX;
  xml::Optional_t<xml::String_t> MDR;
  xml::Optional_t<xml::String_t> TRF;
  xml::Optional_t<xml::String_t> TYP;
  xml::Vector_t<Product_t> SubProduct;
};

}  // namespace mp1

namespace mp2 {

extern const xml::XercesString_t gXmlNamespace;
xml::NamespaceMap_t Namespaces(const std::pair<std::wstring, std::wstring>& prefixAndSchema);

class DataFormat_t : public xml::String_t {
 public:
  using xml::String_t::String_t;
};

// A file path (the element's text) tagged with its kind (the attribute "id").
class File_t : public xml::String_t {
 public:
  File_t(const std::wstring& path, const std::wstring& kind) : xml::String_t(path), id(kind) {}
  File_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachNodeTree(xml::DomElement_t& parent, const std::wstring& name) const override;

  xml::String_t id;
};

class Files_t : public xml::Element_t {
 public:
  Files_t() = default;
  Files_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<File_t> File;
};

// Any elements: the typed objects of registered namespaces, and a copy of every child as
// read, which is what is written back, unchanged.
class Extensions_t : public xml::Element_t {
 public:
  Extensions_t() = default;
  Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Wildcards_t Elements;
  std::vector<std::shared_ptr<const xml::DomDocument_t>> Kept;
};

class Product_t : public xml::Element_t {
 public:
  Product_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t Name;
  xml::PositiveInteger_t ID;
  xml::String_t BaseMap;
  xml::String_t Directory;
  Files_t Files;
  xml::Optional_t<xml::String_t> MapLogosPath;
  xml::Optional_t<Extensions_t> Extensions;
};

class Family_t : public xml::Wildcard_t {
 public:
  Family_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  // A new document (both base texts unset when the system builds one).
  Family_t(const std::wstring& name, const xml::Optional_t<xml::PositiveInteger_t>& installationId,
           const xml::Optional_t<xml::PositiveInteger_t>& dataVersion, const DataFormat_t& dataFormat,
           const xml::Optional_t<xml::PositiveInteger_t>& id, const xml::Optional_t<Files_t>& files,
           const xml::Vector_t<Product_t>& products, const xml::Optional_t<Extensions_t>& extensions,
           const xml::OptXercesString_t& schemaLocation = xml::OptXercesString_t(),
           const xml::OptXercesString_t& prefix = xml::OptXercesString_t());
  ~Family_t() override;
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::String_t Name;
  xml::Optional_t<xml::PositiveInteger_t> InstallationID;
  xml::Optional_t<xml::PositiveInteger_t> DataVersion;
  DataFormat_t DataFormat;
  xml::Optional_t<xml::PositiveInteger_t> ID;
  xml::Optional_t<Files_t> Files;
  xml::Vector_t<Product_t> SubProduct;
  xml::Optional_t<Extensions_t> Extensions;
};

}  // namespace mp2
