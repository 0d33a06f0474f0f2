// Input ends of the XML layer: a parser input (a file, bytes in memory or a resource
// of the program) with the map that says, for each namespace the caller expects, which
// schema validates it and which factories type its elements.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "XML_Lib.h"
#include "XML_String.h"
#include "XML_WildcardFactory.h"
#include "XML_XercesFwd.h"

namespace xml {

class WildcardPtr_t;

// The library that owns a resource (such as "gpxex") and the resource name, a file name
// that may carry a folder (such as "GPX11/GPXv11.xsd"). Only the name finds the file.
using SchemaResource_t = std::pair<const wchar_t*, const wchar_t*>;

// Resource types: schemas and style sheets.
extern const wchar_t* const gXsdRsrcType;
extern const wchar_t* const gXslRsrcType;

// What the layer knows about one namespace.
struct Classes_t {
  SchemaResource_t schema{nullptr, nullptr};
  // Element local name -> factory of the typed object for a top-level element.
  std::map<XercesString_t, WildcardFactoryPtr_t> factories;
};

// Namespace URI -> classes; the empty URI stands for elements without namespace.
using NamespaceMap_t = std::map<XercesString_t, Classes_t>;

class IStream_t : private glo::NonCopyable_t {
 public:
  explicit IStream_t(const NamespaceMap_t& namespaces);
  virtual ~IStream_t();

  // The parser input of the stream; it stays owned by the stream.
  virtual xercesc::DOMLSInput& InputSource() = 0;

  // Adds the entries whose namespace is not yet present; present ones keep their classes.
  void AddNamespaces(const NamespaceMap_t& namespaces);
  const NamespaceMap_t& Namespaces() const { return mNamespaces; }

  // The typed object for an element node (an UnknownWildcard_t when no factory is
  // registered for its namespace and name). A null node is a failed assertion.
  WildcardPtr_t Wildcard(const xercesc::DOMNode* node);
  // Reads and validates the whole input with the schemas of every registered namespace,
  // reports the declared encoding and returns the typed root.
  WildcardPtr_t Wildcard(glo::Optional_t<unsigned>& encoding);

 protected:
  Lib_t mLib;
  NamespaceMap_t mNamespaces;
};

// A file; it is opened when the parser first reads, and only a regular file is read.
class IFileStream_t : public IStream_t {
 public:
  IFileStream_t(const std::wstring& path, const NamespaceMap_t& namespaces);
  ~IFileStream_t() override;
  xercesc::DOMLSInput& InputSource() override;

 private:
  struct Input_t;
  std::unique_ptr<Input_t> mInput;
};

// A private copy of the given bytes (the document in whatever encoding its declaration
// names), system identifier "String Stream".
class IStringStream_t : public IStream_t {
 public:
  IStringStream_t(const std::string& bytes, const NamespaceMap_t& namespaces);
  ~IStringStream_t() override;
  xercesc::DOMLSInput& InputSource() override;

 private:
  struct Input_t;
  std::unique_ptr<Input_t> mInput;
};

// The bytes of a resource file of the program (a schema or a style sheet), found by the
// last component of its name; the type is accepted and not consulted.
class IResourceStream_t : public IStringStream_t {
 public:
  IResourceStream_t(const SchemaResource_t& resource, const wchar_t* resourceType);
};

}  // namespace xml
