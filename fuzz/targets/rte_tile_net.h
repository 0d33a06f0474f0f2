// The frame of the fuzz targets that read a built tile's network sub-file: the bytes replace
// that sub-file of a built two-level road tile, the tile is opened and the target's reads
// run over its work area when the sub-file opened. Map-engine exceptions end a run quietly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MDB_Frame.h"
#include "TLX_MapBuilder.h"
#include "mdb_tile_lbl.h"

namespace rte_tile_net_fuzz {

// The bytes as the network sub-file of the caller's tile; the reads run only when that
// sub-file opened.
template <typename Reads>
void WithNet(tlx::mapbuild::Built_t const& base, uint8_t const* data, std::size_t size, Reads&& reads) {
  mdb_tile_lbl_fuzz::WithSubFile(base, ".NET", data, size, [&reads](MDB_work_area_tag_type& area) {
    if (area.net_file != nullptr) reads(area);
  });
}

// The same over a two-level road tile of the frame's own.
template <typename Reads>
void WithNet(uint8_t const* data, std::size_t size, Reads&& reads) {
  static tlx::mapbuild::Built_t const base = [] {
    tlx::mapbuild::Tile_t tile = tlx::mapbuild::FullTile("ROADS", {{0, false, 24, 1}, {1, false, 22, 1}});
    return tlx::mapbuild::Build(tile);
  }();
  WithNet(base, data, size, reads);
}

}  // namespace rte_tile_net_fuzz
