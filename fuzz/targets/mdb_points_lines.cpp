// Points, lines and areas read by the engine: the bytes as the RGN sub-file of the sample
// point tile, walked at every level with the point (extended points too), line and area
// queries over the whole tile, the embedded point information of extended points, the
// crossing nearest to the tile's centre, and points read directly by location. Only status
// codes may come out; a walk ends; the crossing search keeps the query settings.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GLO_SmartPtr.h"
#include "MDB_Areas.h"
#include "MDB_ExtPoints.h"
#include "MDB_Labels.h"
#include "MDB_LineCrossings.h"
#include "MDB_Lines.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "TLX_MapLabels.h"

namespace mdb_points_lines_fuzz {

constexpr int kMaxItems = 20000;

void Walk(MDB_work_area_tag_type& area) {
  area.srch_bbox = {0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000001u), static_cast<int32_t>(0x80000001u)};
  for (uint8_t level = 0; level < 3; ++level) {
    area.cur_lvl = level;
    MDB_upnt_type point;
    unsigned s = MDB_get_1st_pnt(&area, &point, nullptr);
    for (int n = 0; s == MDB_OK && n < kMaxItems; ++n) {
      if ((point.lctn & kMdbLctnExt) && point.pinfo != 0xFFFFFFFFu) {
        MDB_upinfo_tag_type info;
        tlx::fuzz::Check(mdb_get_embedded_epnt_info(&area, &point, &info, MDB_LBL_MAP_CODE_PAGE) <= 3,
                         "embedded information status code");
        tlx::fuzz::Check(std::memchr(info.street, 0, sizeof info.street) != nullptr, "street line ends inside");
      }
      s = MDB_get_nxt_pnt(&area, &point, nullptr);
    }
    tlx::fuzz::Check(s <= 4, "point status code");
    MDB_uline_type line;
    s = MDB_get_1st_line(&area, &line, 2, nullptr);
    for (int n = 0; s == MDB_OK && n < kMaxItems; ++n) s = MDB_get_nxt_line(&area, &line, 2, nullptr);
    tlx::fuzz::Check(s <= 4, "line status code");
    // The crossing nearest to the tile's centre in each mode: the nearest-line and the line
    // walks of the crossing search over the same records.
    for (uint8_t mode : {uint8_t{0}, kMdbXlinesRefine, kMdbXlinesSegments, kMdbXlinesGivenLine}) {
      MDB_uline_type nearest, other;
      MDB_nrst_xline_type through[3];
      MDB_nrst_xinfo_type crossing;
      crossing.lines = through;
      scposn_type const centre{0, 0};
      MDB_bbox_type const box = area.srch_bbox;
      if (mode == kMdbXlinesGivenLine) nearest = line;
      s = MDB_get_nrst_xlines(&area, &centre, &nearest, &other, 0x101, &crossing, 3, mode);
      tlx::fuzz::Check(s <= 4, "crossing status code");
      tlx::fuzz::Check(crossing.count <= 3 && (s == MDB_OK) == (crossing.count >= 2), "crossing line count");
      tlx::fuzz::Check(area.cur_lvl == level && std::memcmp(&box, &area.srch_bbox, sizeof box) == 0, "query settings kept");
    }
    mdb_ual_type_tag record;
    s = MDB_get_1st_area(&area, &record, 257, nullptr);
    for (int n = 0; s == MDB_OK && n < kMaxItems; ++n) s = MDB_get_nxt_area(&area, &record, 257, nullptr);
    tlx::fuzz::Check(s <= 4, "area status code");
  }
  for (uint32_t subdivision = 1; subdivision <= 4; ++subdivision) {
    for (uint32_t item : {1u, 2u, 3u, 4u, 0x8001u, 0x8003u, 0xFFFu}) {
      MDB_upnt_type point;
      MDB_init_pnt(&point, subdivision << 16 | item);
      tlx::fuzz::Check(MDB_get_pnt(&area, &point, nullptr) <= 4, "direct read status code");
    }
  }
}

}  // namespace mdb_points_lines_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_points_lines_fuzz;
  static tlx::mapbuild::Built_t const base = tlx::mapbuild::Build(tlx::mapbuild::SamplePointTile());
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = base;
  tile.Remove(".RGN");
  tile.Write(scratch.Path().string());
  tlx::fuzz::WriteFile(scratch / "SAMPLE.RGN", data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(tlx::fuzz::Scratch_t::Get().Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "SAMPLE", nullptr, host.Get()) == MDB_OK) Walk(area);
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
