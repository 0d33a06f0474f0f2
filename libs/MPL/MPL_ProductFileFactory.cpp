#include "MPL_ProductFileFactory.h"

#include <utility>

#include "BASE_Exception.h"
#include "FIL_CachedReadFile.h"
#include "WIN_FileOps.h"

namespace mpl {

OpenProductFileStrategyIntf_t::~OpenProductFileStrategyIntf_t() = default;

glo::AutoPtr<fil::FileIntf_t> MassStorageOpenProductFileStrategy_t::OpenProductFile(std::wstring const& path) const {
  if (!win::FileExists(path)) return glo::AutoPtr<fil::FileIntf_t>();
  return glo::AutoPtr<fil::FileIntf_t>(new fil::CachedReadFile_t(path, 12));
}

bool MassStorageOpenProductFileStrategy_t::SupportsFileSystemType(tdb::FileSystemType_t type) const {
  return type == tdb::eLocalFileSystem;
}

ProductFileFactory_t::ProductFileFactory_t() = default;
ProductFileFactory_t::~ProductFileFactory_t() = default;

ProductFileFactory_t& ProductFileFactory() {
  static ProductFileFactory_t sProductFile;
  return sProductFile;
}

void ProductFileFactory_t::AddOpenProductFileStrategy(glo::AutoPtr<OpenProductFileStrategyIntf_t>& strategy) {
  mStrategies.push_back(strategy);
}

glo::AutoPtr<fil::FileIntf_t> ProductFileFactory_t::OpenProductFile(tdb::FileSystemType_t type,
                                                                    std::wstring const& path) const {
  for (OpenProductFileStrategyIntf_t const* strategy : mStrategies) {
    if (strategy->SupportsFileSystemType(type)) return strategy->OpenProductFile(path);
  }
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

}  // namespace mpl
