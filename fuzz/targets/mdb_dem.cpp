// Elevations read by the engine: the bytes as the DEM sub-file of a built tile of two levels,
// each layer of both sets prepared (with the tile table in the buffer and without) and its
// elevation asked, nearest and interpolated, over a grid of positions across the layer and
// its edges, with elevation ranges of boxes over it. Only status codes may come out, and an
// elevation is a height in 1/256 metre or none.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_Dem.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace mdb_dem_fuzz {

constexpr int kGrid = 9;

void Walk(MDB_work_area_tag_type& area) {
  std::vector<uint8_t> buffer;
  for (uint8_t set = 0; set < 2; ++set) {
    if (mdb_dem_switch_lyr_typ(&area, set) != MDB_OK) continue;
    for (uint8_t level = 0; level < 9; ++level) {
      uint32_t const need = MDB_dem_get_min_mem_size(&area, level);
      if (need == 0) continue;
      for (uint32_t extra : {0u, 65536u}) {
        buffer.assign(std::size_t{need} + extra, 0);
        uint32_t used = 0;
        unsigned const s = MDB_dem_init_read(&area, level, buffer.data(), static_cast<uint32_t>(buffer.size()), &used);
        tlx::fuzz::Check(s == MDB_OK, "a layer with a size prepares");
        tlx::fuzz::Check(used <= buffer.size(), "bytes used inside the buffer");
        MDB_dem_layer_info_t const l = area.dem.layers[set][level];
        int64_t const height = int64_t{l.north} - l.south;
        int64_t const width = static_cast<uint32_t>(l.east) - static_cast<uint32_t>(l.west);
        for (int i = -1; i <= kGrid + 1; ++i) {
          for (int j = -1; j <= kGrid + 1; ++j) {
            scposn_type const p{static_cast<int32_t>(l.north - height * i / kGrid),
                                static_cast<int32_t>(static_cast<uint32_t>(l.west) + static_cast<uint32_t>(width * j / kGrid))};
            for (uint8_t interpolate : {uint8_t{0}, uint8_t{1}}) {
              int32_t e = 0;
              unsigned const st = MDB_dem_get_pnt(&area, &p, interpolate, &e);
              tlx::fuzz::Check(st == MDB_OK || st == MDB_FAIL || st == MDB_NONE, "elevation status code");
              if (st == MDB_OK && e != kMdbNoElevation) {
                tlx::fuzz::Check(e >= -(1 << 25) && e <= (1 << 25), "an elevation within the 16-bit heights");
              }
            }
          }
        }
        MDB_bbox_type const box{l.north, l.east, l.south, l.west};
        int32_t hi = 0, lo = 0;
        tlx::fuzz::Check(MDB_dem_get_area_elev_range(&area, &box, &hi, &lo) <= MDB_NONE, "range status code");
        scposn_type p;
        tlx::fuzz::Check(mdb_dem_raster_to_geo(&area, 0, 1, 1, &p) <= MDB_NONE, "raster position status code");
      }
    }
  }
  MDB_dem_clr_read(&area);
}

}  // namespace mdb_dem_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_dem_fuzz;
  static tlx::mapbuild::Built_t const base = [] {
    tlx::mapbuild::Tile_t tile;
    tile.name = "DEM";
    tile.levels = {{0, false, 24, 1}, {1, false, 22, 1}};
    tile.dem = tlx::mapbuild::dem::SampleDems().front();
    return tlx::mapbuild::Build(tile);
  }();
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = base;
  tile.Remove(".DEM");
  tile.Write(scratch.Path().string());
  tlx::fuzz::WriteFile(scratch / "DEM.DEM", data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "DEM", nullptr, host.Get()) == MDB_OK && area.dem.file != nullptr) Walk(area);
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
