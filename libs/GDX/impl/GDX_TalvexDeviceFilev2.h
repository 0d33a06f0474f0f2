// The reader of a description file of schema version 2.
#pragma once

#include <string>

#include "XML_Document.h"
#include "XML_IStream.h"
#include "impl/GDX_TalvexDeviceFileImpl.h"

namespace gdx {

class TalvexDeviceFilev2_t : public TalvexDeviceFileImpl_t<2> {
 public:
  // Shares the root of a document already read; reads nothing.
  TalvexDeviceFilev2_t(const xml::Document_t& document, const std::wstring& path);
  // Reads the file (see Read) with the extra namespaces registered besides the built-in
  // ones; a file that even the base schema refuses, or whose root is not a version 2
  // Device, throws glo::CommunicationsError_t.
  TalvexDeviceFilev2_t(const std::wstring& path, const xml::NamespaceMap_t& extraNamespaces);
  ~TalvexDeviceFilev2_t() override;

  void Read(const xml::NamespaceMap_t& extraNamespaces);
  // Reads with the version 2 schema and every extension schema, then the extra
  // namespaces; false on an XML error.
  bool ReadWithExtensions(const xml::NamespaceMap_t& extraNamespaces);
  // Reads with the version 2 schema only; an XML error is thrown.
  void ReadWithBaseSchema();
};

}  // namespace gdx
