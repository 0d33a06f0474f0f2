// The product file factory: opens the single side files of a map family (junction views,
// copyright files) through the first registered strategy that accepts the family's file-
// system type. Start-up registers the mass-storage strategy.
#pragma once

#include <string>

#include "GLO_AutoPtr.h"
#include "GLO_PointerVector.h"
#include "TDB_Types.h"

namespace fil {
class FileIntf_t;
}

namespace mpl {

class OpenProductFileStrategyIntf_t {
 public:
  virtual ~OpenProductFileStrategyIntf_t();
  // Empty when there is nothing to open.
  virtual glo::AutoPtr<fil::FileIntf_t> OpenProductFile(std::wstring const& path) const = 0;
  virtual bool SupportsFileSystemType(tdb::FileSystemType_t type) const = 0;
};

// Files on a mass-storage file system (type 1), read through a cache of 12 pages of 4 KB.
class MassStorageOpenProductFileStrategy_t : public OpenProductFileStrategyIntf_t {
 public:
  // Empty when no file is at the path.
  glo::AutoPtr<fil::FileIntf_t> OpenProductFile(std::wstring const& path) const override;
  bool SupportsFileSystemType(tdb::FileSystemType_t type) const override;
};

class ProductFileFactory_t {
 public:
  ProductFileFactory_t();
  ~ProductFileFactory_t();
  ProductFileFactory_t(ProductFileFactory_t const&) = delete;
  ProductFileFactory_t& operator=(ProductFileFactory_t const&) = delete;

  // Takes the strategy out of the pointer and appends it.
  void AddOpenProductFileStrategy(glo::AutoPtr<OpenProductFileStrategyIntf_t>& strategy);
  // Through the first strategy that accepts the type; a failed assertion when none does.
  glo::AutoPtr<fil::FileIntf_t> OpenProductFile(tdb::FileSystemType_t type, std::wstring const& path) const;

 private:
  glo::PointerVector_t<OpenProductFileStrategyIntf_t> mStrategies;
};

// The process-wide factory, created empty on first use.
ProductFileFactory_t& ProductFileFactory();

}  // namespace mpl
