// The frame of the fuzz targets that read one sub-file of a built tile (the LBL sub-file
// mostly): the bytes replace that sub-file of a built tile, the tile is opened and the
// target's reads run over its work area. Map-engine exceptions end a run quietly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "GLO_SmartPtr.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace mdb_tile_lbl_fuzz {

// The bytes as the sub-file of the extension (".LBL", ".NET", ...) of a built tile.
template <typename Reads>
void WithSubFile(tlx::mapbuild::Built_t const& base, std::string const& extension, uint8_t const* data,
                 std::size_t size, Reads&& reads) {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = base;
  tile.Remove(extension);
  tile.Write(scratch.Path().string());
  tlx::fuzz::WriteFile(scratch / (base.Name() + extension), data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, base.Name().c_str(), nullptr, host.Get()) == MDB_OK) reads(area);
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
}

template <typename Reads>
void WithLbl(tlx::mapbuild::Built_t const& base, uint8_t const* data, std::size_t size, Reads&& reads) {
  WithSubFile(base, ".LBL", data, size, reads);
}

}  // namespace mdb_tile_lbl_fuzz
