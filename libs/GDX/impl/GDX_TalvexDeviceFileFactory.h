// Opens a unit's description file and makes the reader of its schema version.
#pragma once

#include <string>

#include "GLO_AutoPtr.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx {

class TalvexDeviceFileFactoryIntf_t {
 public:
  virtual ~TalvexDeviceFileFactoryIntf_t();
  virtual glo::AutoPtr<TalvexDeviceFileIntf_t> GetDeviceFile(const std::wstring& path) const = 0;
};

class TalvexDeviceFileFactory_t : public TalvexDeviceFileFactoryIntf_t {
 public:
  // The largest description file read. A unit's description lists its data types with
  // their file kinds, its update files and memory regions: a few kilobytes, some tens of
  // kilobytes for the largest units. A megabyte leaves room for every real one and bounds
  // the time and memory of the validating parse.
  static constexpr long kMaxDescriptionFileBytes = 1L << 20;

  // Reads the file at the full path with every description and extension schema (again
  // with only the two description schemas when that fails, dropping the extensions) and
  // returns the version 1 or version 2 reader of its root. A file that cannot be read or
  // validated, is larger than kMaxDescriptionFileBytes, or whose root is not a Device of
  // either version, throws InvalidTalvexDeviceFile_t; a schema resource that cannot be
  // loaded throws fil::FileNotFound_t.
  glo::AutoPtr<TalvexDeviceFileIntf_t> GetDeviceFile(const std::wstring& path) const override;
};

}  // namespace gdx
