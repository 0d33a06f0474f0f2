// The reader of a description file of schema version 1.
#pragma once

#include <string>

#include "XML_Document.h"
#include "impl/GDX_TalvexDeviceFileImpl.h"

namespace gdx {

class TalvexDeviceFilev1_t : public TalvexDeviceFileImpl_t<1> {
 public:
  // Shares the root of a document already read; reads nothing.
  TalvexDeviceFilev1_t(const xml::Document_t& document, const std::wstring& path);
  // Reads the file (see Read); a file that even the base schema refuses, or whose root is
  // not a version 1 Device, throws glo::CommunicationsError_t.
  explicit TalvexDeviceFilev1_t(const std::wstring& path);
  ~TalvexDeviceFilev1_t() override;

  // ReadWithExtensions, and when that fails ReadWithBaseSchema.
  void Read();
  // Reads with the version 1, custom-maps and limits schemas; false on an XML error.
  bool ReadWithExtensions();
  // Reads with the version 1 schema only; an XML error is thrown.
  void ReadWithBaseSchema();
};

}  // namespace gdx
