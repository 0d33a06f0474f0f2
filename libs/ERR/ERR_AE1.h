// The element classes of the error report document: namespace ae1 (application errors,
// version 1) and bf1 (binary-file attachments, version 1). Children are held and written
// in schema order; an optional child is written only when set. Reading finds children by
// name, since the validating parse has already held the document to its schema.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UPD_XmlValues.h"
#include "XML_Element.h"
#include "XML_IStream.h"
#include "XML_SchemaBuiltIn.h"
#include "XML_String.h"
#include "XML_Wildcard.h"
#include "XML_Wildcards.h"

namespace ae1 {

// "http://www.talvex.com/xmlschemas/ApplicationErrors/v1".
extern const char16_t* const gXmlNamespace;

using Token_t = xml::String_t;
using PartNumber_t = upd::CheckedText_t<upd::PartNumberConverter_t>;
using BuildType_t = upd::CheckedText_t<upd::BuildTypeConverter_t>;
using KiloBytes_t = xml::UnsignedInt_t;
using ProgramAddress_t = xml::UnsignedLong_t;

class SourceCodeLocation_t : public xml::Element_t {
 public:
  SourceCodeLocation_t(const std::wstring& sourceFileName, uint16_t sourceFileLine);
  SourceCodeLocation_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  Token_t sourceFileName;
  xml::UnsignedShort_t sourceFileLine;
};

class StackTrace_t : public xml::Element_t {
 public:
  StackTrace_t() = default;
  StackTrace_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<ProgramAddress_t> returnAddresses;
};

// Mixed content: the text chunks first, then elements of other namespaces.
class Extra_t : public xml::Element_t {
 public:
  Extra_t() = default;
  Extra_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  std::vector<std::wstring> texts;
  xml::Wildcards_t elements;
};

class Exception_t : public xml::Element_t {
 public:
  explicit Exception_t(const SourceCodeLocation_t& sourceCodeLocation);
  Exception_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Optional_t<Token_t> subId;
  SourceCodeLocation_t sourceCodeLocation;
  xml::Optional_t<ProgramAddress_t> programAddress;
  xml::Optional_t<StackTrace_t> stackTrace;
  xml::Optional_t<Extra_t> extra;
};

class Version_t : public xml::Element_t {
 public:
  Version_t(uint16_t versionMajor, uint16_t versionMinor, uint16_t buildMajor, uint16_t buildMinor);
  Version_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::UnsignedShort_t versionMajor;
  xml::UnsignedShort_t versionMinor;
  xml::UnsignedShort_t buildMajor;
  xml::UnsignedShort_t buildMinor;
};

class Build_t : public xml::Element_t {
 public:
  Build_t(const Version_t& version, const BuildType_t& type, const std::wstring& time, const std::wstring& builder);
  Build_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  Version_t version;
  BuildType_t type;
  Token_t time;
  Token_t builder;
};

class Application_t : public xml::Element_t {
 public:
  Application_t(const std::wstring& name, const Build_t& build, uint16_t languageId, const PartNumber_t& partNumber);
  Application_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  Token_t name;
  Build_t build;
  xml::UnsignedShort_t languageId;
  PartNumber_t partNumber;
};

class Computer_t : public xml::Element_t {
 public:
  Computer_t(const std::wstring& operatingSystem, const std::wstring& processor, uint32_t ramSize);
  Computer_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  Token_t operatingSystem;
  Token_t processor;
  KiloBytes_t ramSize;
};

class Error_t : public xml::Element_t {
 public:
  Error_t(const Exception_t& exception, const Application_t& application, const Computer_t& computer,
          const glo::Time_t& time);
  Error_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  Exception_t exception;
  Application_t application;
  Computer_t computer;
  xml::DateTime_t time;
  xml::Optional_t<Token_t> userEmail;
  xml::Optional_t<xml::String_t> userDescription;
};

// The document element; declares the namespace as the default one.
class ErrorReport_t : public xml::Wildcard_t {
 public:
  explicit ErrorReport_t(const xml::Vector_t<Error_t>& errors,
                         const xml::OptXercesString_t& schemaLocation = xml::OptXercesString_t(),
                         const xml::OptXercesString_t& prefix = xml::OptXercesString_t());
  ErrorReport_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<Error_t> errors;
};

// The reader map of both report namespaces: the schema pairs and the factories of the
// error report and of the binary-file attachment.
xml::NamespaceMap_t Namespaces();

}  // namespace ae1

namespace bf1 {

// "http://www.talvex.com/xmlschemas/BinaryFile/v1".
extern const char16_t* const gXmlNamespace;

// Any elements; the programs never fill it.
class Extensions_t : public xml::Element_t {
 public:
  Extensions_t() = default;
  Extensions_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Wildcards_t elements;
};

class File_t : public xml::Element_t {
 public:
  explicit File_t(const std::vector<unsigned char>& binary);
  File_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Base64Binary_t binary;
  xml::Optional_t<xml::String_t> fileName;
  xml::Optional_t<xml::String_t> description;
  xml::Optional_t<Extensions_t> extensions;
};

// Declares its namespace as its own default namespace wherever it is written.
class BinaryFile_t : public xml::Wildcard_t {
 public:
  BinaryFile_t();
  BinaryFile_t(const xercesc::DOMNode* node, xml::IStream_t& stream);
  xml::XercesString_t LocalName() const override;
  void AttachChildNodes(xml::DomElement_t& element) const override;

  xml::Vector_t<File_t> files;
  xml::Optional_t<Extensions_t> extensions;
};

}  // namespace bf1
