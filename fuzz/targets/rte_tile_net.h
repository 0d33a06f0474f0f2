// The frame of the fuzz targets that read a built tile's network sub-file: the bytes replace
// that sub-file of a built two-level road tile, the tile is opened and the target's reads
// run over its work area when the sub-file opened. Map-engine exceptions end a run quietly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace rte_tile_net_fuzz {

// The same over a tile of the caller's (named "ROADS"), whose network sub-file is replaced.
template <typename Reads>
void WithNet(tlx::mapbuild::Built_t const& base, uint8_t const* data, std::size_t size, Reads&& reads) {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = base;
  tile.Remove(".NET");
  tile.Write(scratch.Path().string());
  tlx::fuzz::WriteFile(scratch / "ROADS.NET", data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "ROADS", nullptr, host.Get()) == MDB_OK && area.net_file != nullptr) reads(area);
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
}

template <typename Reads>
void WithNet(uint8_t const* data, std::size_t size, Reads&& reads) {
  static tlx::mapbuild::Built_t const base = [] {
    tlx::mapbuild::Tile_t tile = tlx::mapbuild::FullTile("ROADS", {{0, false, 24, 1}, {1, false, 22, 1}});
    return tlx::mapbuild::Build(tile);
  }();
  WithNet(base, data, size, reads);
}

}  // namespace rte_tile_net_fuzz
