// The host handle of the map engine's fuzz targets: a bundle maps database over the scratch
// folder, where each input's tile is written.
#pragma once

#include <string>

#include "GLO_SmartPtr.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_FuzzSupport.h"

namespace mdb_scratch_tile {

inline glo::SmartPtr_t<MDB_user_hndl_type_struct> ScratchHost() {
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
  std::string const folder = tlx::fuzz::Scratch_t::Get().Path().string() + "/";
  host->database = mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(
      new mpl::MapsDatabaseBundle_t(std::wstring(folder.begin(), folder.end()))));
  return host;
}

}  // namespace mdb_scratch_tile
