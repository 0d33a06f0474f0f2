// The frame of the fuzz targets that read a routing graph file on its own: the bytes are
// written as "ROADS.NOD", opened into a routing node work area of map 1, and the target's
// reads run over it when the file opened. Map-layer exceptions end a run quietly; the files
// are closed afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_HostPort.h"
#include "MDB_RoadGraph.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"

namespace rte_nod_frame_fuzz {

template <typename Reads>
void WithNod(uint8_t const* data, std::size_t size, Reads&& reads) {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "ROADS.NOD", data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_rte_nod_wa_type wa;
  wa.map_id = 1;
  try {
    if (MDB_open_nod_file(&wa.nod, "ROADS", host.Get(), nullptr, 0) == MDB_OK) reads(wa);
  } catch (mpl::Exception_t const&) {
  }
  mdb_fclose(&wa.nod.file);
  mdb_fclose(&wa.nod.file2);
}

}  // namespace rte_nod_frame_fuzz
