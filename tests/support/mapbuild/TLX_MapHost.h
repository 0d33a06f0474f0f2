// The engine's host handle over a bundle maps database of a folder, for the engine's tests,
// fuzz targets and benchmarks (which link the map-product layer). Header-only.
#pragma once

#include <filesystem>
#include <string>

#include "BASE_Utf.h"
#include "GLO_SmartPtr.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"

namespace tlx::mapbuild {

// A host handle over a freshly listed bundle maps database of the folder.
inline glo::SmartPtr_t<MDB_user_hndl_type_struct> BundleHost(std::filesystem::path const& folder) {
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
  std::string const path = folder.string() + "/";
  host->database = mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(
      new mpl::MapsDatabaseBundle_t(base::string::FromUtf8(path))));
  return host;
}

}  // namespace tlx::mapbuild
