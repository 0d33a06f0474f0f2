// The area walk over damaged geometry: the first byte picks one of the test map builder's
// area sample tiles, the rest stands as that tile's RGN sub-file beside its own TRE and
// LBL. Every level is walked with the area filter empty, inclusive of the zone type and
// exclusive of another type, at a point and over the world, each three times (the later walks
// from the thread's kept records and kept steps). Only status codes 0 to 3 may
// come out, each walk ends, and every returned area has a vertex list within its request.
// Then the background query with a hint over a row of points gives the status of the query
// without at every point.
#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_Areas.h"
#include "MDB_Nearest.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace mdb_areas_fuzz {

void Walk(MDB_work_area_tag_type& area) {
  MDB_bbox_type const boxes[2] = {kMdbWorldBbox, {0x800 * 256, -0x1000 * 256, 0x800 * 256, -0x1000 * 256}};
  for (int level = area.min_lvl; level <= area.max_lvl; ++level) {
    for (int filter = 0; filter < 3; ++filter) {
      for (MDB_bbox_type const& box : boxes) {
        area.cur_lvl = static_cast<uint8_t>(level);
        area.srch_bbox = box;
        area.area_filter = mpl::Filter_t(filter == 1 ? mpl::Filter_t::Inclusive : mpl::Filter_t::Exclusive);
        if (filter == 1) area.area_filter.insert(0x8D, 0);
        if (filter == 2) area.area_filter.insert(0x9D, 3);
        uint16_t const request = filter == 2 ? 1 : 257;
        // Three times: the first walk decodes and keeps the records, the second is served from
        // them and keeps the steps between subdivisions, the third takes those steps.
        for (int round = 0; round < 3; ++round) {
          mdb_ual_type_tag record;
          MDB_aux_info_tag_type aux;
          unsigned status = MDB_get_1st_area(&area, &record, request, &aux);
          int count = 0;
          while (status == MDB_OK) {
            tlx::fuzz::Check(++count < 200000, "the walk ends");
            tlx::fuzz::Check(request != 1 || record.pnts.size() == 1, "a request of one vertex gives one");
            status = MDB_get_nxt_area(&area, &record, request, &aux);
          }
          tlx::fuzz::Check(status <= 3, "status code");
        }
      }
    }
  }
}

// The background query along a row of points with a hint, each answer against the query without.
void Background(MDB_work_area_tag_type& area) {
  mdb_clip_poly_hint_type* const hint = mdb_new_clip_poly_hint(0x400 * 256);
  for (int i = 0; i < 24; ++i) {
    scposn_type const p{(i % 5 - 2) * 0x300 * 256, (i - 12) * 0x100 * 256};
    mdb_ual_type_tag plain, hinted;
    unsigned const s = MDB_get_nrst_clip_poly(&area, &p, &plain, 257, nullptr);
    tlx::fuzz::Check(s == mdb_get_nrst_clip_poly_hinted(&area, &p, &hinted, 257, nullptr, hint),
                     "the hinted background query answers as the query without");
  }
  mdb_free_clip_poly_hint(hint);
}

}  // namespace mdb_areas_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_areas_fuzz;
  if (size == 0) return 0;
  static std::vector<tlx::mapbuild::Built_t> const tiles = [] {
    std::vector<tlx::mapbuild::Built_t> built;
    for (tlx::mapbuild::Tile_t const& tile : tlx::mapbuild::AreaSampleTiles()) built.push_back(tlx::mapbuild::Build(tile));
    return built;
  }();
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = tiles[data[0] % tiles.size()];
  tile.Remove(".RGN");
  tile.Write(scratch.Path().string());
  tlx::fuzz::WriteFile(scratch / "AREAS.RGN", data + 1, size - 1);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> const host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "AREAS", nullptr, host.Get()) == MDB_OK) {
      Walk(area);
      Background(area);
    }
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
