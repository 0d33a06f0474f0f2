// The side files of the calling thread's map factory for tests and fuzz targets: files on
// disk listed as a product family's side files, opened through the mass-storage strategy of
// the product file factory (registered once per process). Header-only: for programs that
// link the map-product layer.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "GLO_AutoPtr.h"
#include "MPL_MapFactory.h"
#include "MPL_ProductFileFactory.h"
#include "MPL_SidFiles.h"
#include "TDB_Family.h"

namespace tlx::mapbuild {

inline void RegisterMassStorageOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    glo::AutoPtr<mpl::OpenProductFileStrategyIntf_t> strategy(new mpl::MassStorageOpenProductFileStrategy_t);
    mpl::ProductFileFactory().AddOpenProductFileStrategy(strategy);
  });
}

// A family whose only files are the side files named.
inline tdb::Family_t SideFileFamily(std::vector<std::wstring> const& files) {
  return tdb::Family_t(0x12, L"Family", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {}, {}, {}, {}, {}, files);
}

// Files listed as the side files of the calling thread's map factory while it lives (the
// handle keeps the factory); the list is emptied again at the end.
class SideFileList_t {
 public:
  explicit SideFileList_t(std::vector<std::wstring> const& files = {}) {
    RegisterMassStorageOnce();
    List(files);
  }
  ~SideFileList_t() { List({}); }
  SideFileList_t(SideFileList_t const&) = delete;
  SideFileList_t& operator=(SideFileList_t const&) = delete;
  void List(std::vector<std::wstring> const& files) { Manager().LoadFileList(SideFileFamily(files)); }
  mpl::SidFileManager_t& Manager() { return mpl::MapFactoryImpl(mFactory).SideFiles(); }

 private:
  mpl::MapFactory_t mFactory = mpl::MapFactory();
};

}  // namespace tlx::mapbuild
