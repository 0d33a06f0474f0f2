// Side files of a product family as the map layer lists them, for tests and fuzz targets:
// the mass-storage way of opening product files registered once, and a family whose side
// files are the given paths (loaded into the thread's map factory by its side-file
// manager's LoadFileList). Header-only test support.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "GLO_AutoPtr.h"
#include "MPL_MapFactory.h"
#include "MPL_ProductFileFactory.h"
#include "TDB_Family.h"

namespace tlx::mapbuild {

inline void RegisterMassStorage() {
  static std::once_flag once;
  std::call_once(once, [] {
    glo::AutoPtr<mpl::OpenProductFileStrategyIntf_t> strategy(new mpl::MassStorageOpenProductFileStrategy_t);
    mpl::ProductFileFactory().AddOpenProductFileStrategy(strategy);
  });
}

inline tdb::Family_t SideFileFamily(std::vector<std::wstring> const& files, uint16_t id = 0x12,
                                    std::wstring const& name = L"Family") {
  return tdb::Family_t(id, name, tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {}, {}, {}, {}, {}, files);
}

}  // namespace tlx::mapbuild
