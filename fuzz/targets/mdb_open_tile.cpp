// A map tile opened by the engine: the bytes as one ".TMP" container, then as each loose
// sub-file (".TRE", ".RGN", ".LBL", ".NET", ".NOD", ".DEM") of an otherwise whole tile
// built by the test map builder, each through MDB_open, MDB_get_map_info, the Huffman
// tables of the RGN table list (loaded, checked for duplicates and decoding a few fixed
// streams) and MDB_close; an opened tile's feature-type lists are read at every level into
// small and roomy arrays, and the area, line and point queries' first calls are made through
// filters that make them read the lists. Only status codes (or map-layer exceptions) may come
// out; a list holds no more than its room and, read whole, ascending types; a failed open
// leaves no file open, a closed work area holds no file. Inputs replayed one after the other
// in one process open their tiles one after the other in one thread, as a program reading
// several maps does: what the thread kept of one tile's areas must not answer another's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GLO_SmartPtr.h"
#include "MDB_Areas.h"
#include "MDB_FeatureLists.h"
#include "MDB_Huffman.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Points.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace mdb_open_tile_fuzz {

bool AllClosed(MDB_work_area_tag_type const& a) {
  return !a.tre_file && !a.rgn_file && !a.lbl_file && !a.net_file && !a.net_file2 && !a.nod.file && !a.nod.file2 &&
         !a.srt.file && !a.dem.file;
}

using FeatureList_t = unsigned (*)(MDB_work_area_tag_type*, uint16_t*, uint16_t, uint16_t*, uint32_t*,
                                   MDB_rgn_fltr_type*, uint16_t, uint16_t*);

// The feature-type lists of every level, and the first call of the area, line and point
// queries through an inclusive and an exclusive filter (which read the lists into the
// query's cache).
void Lists(MDB_work_area_tag_type& area) {
  for (int level = area.min_lvl; level <= area.max_lvl && level < 9; ++level) {
    area.cur_lvl = static_cast<uint8_t>(level);
    for (FeatureList_t list : {&MDB_get_area_flist, &MDB_get_line_flist, &MDB_get_pnt_flist}) {
      for (uint16_t room : {uint16_t{1}, uint16_t{64}}) {
        uint16_t types[64] = {}, count = 0, nfilters = 0;
        uint32_t masks[64] = {};
        MDB_rgn_fltr_type filters[64] = {};
        unsigned const status = list(&area, types, room, &count, masks, filters, room, &nfilters);
        tlx::fuzz::Check(status <= 3, "list status code");
        tlx::fuzz::Check(count <= room && nfilters <= room, "no more list entries than room");
        if (status == MDB_OK || status == MDB_NONE) {
          for (uint16_t k = 1; k < count; ++k) tlx::fuzz::Check(types[k - 1] < types[k], "listed types ascend");
        }
      }
    }
    for (auto clusivity : {mpl::Filter_t::Inclusive, mpl::Filter_t::Exclusive}) {
      area.area_filter = mpl::Filter_t(clusivity);
      area.area_filter.insert(0x8D, 0);
      area.area_filter.insert(0x0E);
      mdb_ual_type_tag record;
      tlx::fuzz::Check(MDB_get_1st_area(&area, &record, 1, nullptr) <= 4, "area status code");
      area.line_filter = mpl::Filter_t(clusivity);
      area.line_filter.insert(0x01);
      area.line_filter.insert(0x45, 2);
      MDB_uline_type line;
      tlx::fuzz::Check(MDB_get_1st_line(&area, &line, 2, nullptr) <= 4, "line status code");
      area.point_filter = mpl::Filter_t(clusivity);
      area.point_filter.insert(0x2A);
      area.point_filter.insert(0x10D, 25);
      MDB_upnt_type point;
      tlx::fuzz::Check(MDB_get_1st_pnt(&area, &point, nullptr) <= 4, "point status code");
      for (MDB_flist_cache_type const* cache : {&area.area_flist, &area.line_flist, &area.pnt_flist}) {
        tlx::fuzz::Check(cache->count <= cache->capacity && cache->nfilters <= cache->fltr_capacity,
                         "a cached list holds no more than its room");
      }
    }
  }
}

// The first tables of the RGN list: each loaded (twice for the cached numbers), checked for
// duplicates and decoding fixed streams, whole and with carried bits, into small outputs.
void ReadHuffmanTables(MDB_work_area_tag_type* area) {
  static uint8_t const kStreams[3][9] = {{0, 0, 0, 0, 0, 0, 0, 0, 0},
                                         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                         {0x5A, 0xC3, 0x0F, 0x96, 0x3C, 0xA5, 0x69, 0x18, 0xE7}};
  for (uint32_t number = 0; number < 6; ++number) {
    for (int round = 0; round < (number < 4 ? 2 : 1); ++round) {
      MDB_huffman_tbl_type table;
      unsigned const status = mdb_get_huffman_tbl(area, number, &table);
      tlx::fuzz::Check(status <= 4, "status code");
      if (status != MDB_OK) continue;
      uint8_t duplicates = 0;
      mdb_check_huffman_duplicates(&table, &duplicates);
      for (auto const& stream : kStreams) {
        uint8_t out[40];
        int32_t const n = mdb_unpack_huffman(out, -static_cast<int32_t>(sizeof out), &table, stream, sizeof stream,
                                             nullptr, nullptr, nullptr);
        tlx::fuzz::Check(n >= 0 && n <= static_cast<int32_t>(sizeof out), "decoded within the output");
        uint32_t carry = 0, used = 0;
        uint8_t carried = 0;
        int32_t const m = mdb_unpack_huffman(out, 7, &table, stream, 3, &carry, &carried, &used);
        tlx::fuzz::Check(m >= 0 && m <= 7 && carried <= 32, "decoded within the output");
        mdb_unpack_huffman(out, 7, &table, stream + 3, 6, &carry, &carried, &used);
      }
      if (!table.cached) std::free(table.data);
    }
  }
}

// Opens the tile "SAMPLE" of the scratch folder as it stands.
void OpenFolder() {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  glo::SmartPtr_t<MDB_user_hndl_type_struct> const host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    unsigned const status = MDB_open(&area, "SAMPLE", nullptr, host.Get());
    tlx::fuzz::Check(status <= 4, "status code");
    if (status == MDB_OK) {
      MDB_map_info_tag_type info;
      uint32_t copyrights[8];
      MDB_get_map_info(&area, &info, 8, copyrights);
      Lists(area);
      MDB_set_rsltn(&area, 24, 1);
      ReadHuffmanTables(&area);
    } else {
      tlx::fuzz::Check(AllClosed(area), "a failed open leaves no file open");
    }
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  tlx::fuzz::Check(AllClosed(area), "a closed work area holds no file");
  MDB_destroy_work_area(&area);
}

}  // namespace mdb_open_tile_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_open_tile_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  static tlx::mapbuild::Built_t const base = tlx::mapbuild::Build(tlx::mapbuild::SampleTiles().front());
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "SAMPLE.TMP", data, size);
  OpenFolder();
  for (auto const& [extension, bytes] : base.SubFiles()) {
    scratch.Clear();
    tlx::mapbuild::Built_t tile = base;
    tile.Remove(extension);
    tile.Write(scratch.Path().string());
    tlx::fuzz::WriteFile(scratch / ("SAMPLE" + extension), data, size);
    OpenFolder();
  }
  return 0;
}
