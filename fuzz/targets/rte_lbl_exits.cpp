// Bytes as the label sub-file of a built tile: every exit service, the service count of every
// exit and every road exit list of its tables read, and entry points walked from the start of
// table 26 (the first group's flags from that table's flags, at each bit offset, with 0 and 3
// extra coordinate bits). Only status codes may come out, and every walk ends.
#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_Exits.h"
#include "MDB_PointInfo.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace rte_lbl_exits_fuzz {

void Walk(MDB_work_area_tag_type& area) {
  uint32_t const services = area.lbl_recs[8].cnt < 512 ? area.lbl_recs[8].cnt : 512;
  for (uint32_t n = 0; n <= services + 1; ++n) {
    MDB_ex_srvc_type s;
    s.ndx = n;
    unsigned const st = MDB_get_exit_srvc(&area, &s);
    tlx::fuzz::Check(st == MDB_OK || st == MDB_FAIL || st == MDB_NONE, "service status code");
    if (st == MDB_OK) tlx::fuzz::Check(s.ref_ofs <= 0x3FFFFF && s.fac_kind < 32 && s.svc_kind < 8, "field widths");
    uint16_t count = 0;
    unsigned const c = MDB_get_n_exit_srvcs(&area, n, &count);
    tlx::fuzz::Check(c == MDB_OK || c == MDB_FAIL || c == MDB_NONE, "count status code");
    if (c == MDB_OK) tlx::fuzz::Check(count >= 1 && count <= area.lbl_recs[8].cnt - n + 1, "services of the table");
  }
  uint32_t const roads = area.lbl_recs[7].cnt < 512 ? area.lbl_recs[7].cnt : 512;
  for (uint32_t n = 0; n <= roads + 1; ++n) {
    MDB_ex_rd_type r;
    r.ndx = static_cast<int32_t>(n);
    unsigned const st = MDB_get_road_exit_list(&area, &r);
    tlx::fuzz::Check(st == MDB_OK || st == MDB_FAIL || st == MDB_NONE, "road status code");
    if (st != MDB_OK) tlx::fuzz::Check(r.lbl_ofs == 0xFFFFFFFFu && r.n_exits == 0, "cleared on failure");
  }
  for (uint32_t extra : {0u, 3u}) {
    area.ext_ofs_flags = extra << 11;
    for (uint8_t bit = 0; bit < 8; ++bit) {
      MDB_upinfo_tag_type info;
      info.ep_flags = static_cast<uint8_t>(area.lbl_recs[25].flags);
      info.ep_pos = area.lbl_recs[25].ofs;
      info.ep_bit = bit;
      MDB_entry_pnt_sws_type w;
      w.info = &info;
      unsigned st = MDB_get_1st_entry_point(&area, &w);
      for (int steps = 0; st == MDB_OK; ++steps) {
        tlx::fuzz::Check(steps < 100000, "the walk ends");
        st = MDB_get_nxt_entry_point(&area, &w);
      }
      tlx::fuzz::Check(st == MDB_FAIL || st == MDB_NONE, "entry status code");
    }
  }
}

}  // namespace rte_lbl_exits_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_lbl_exits_fuzz;
  if (size > (1u << 20)) return 0;
  static tlx::mapbuild::Built_t const base = tlx::mapbuild::Build(tlx::mapbuild::FullTile("EXITS", {{0, false, 24, 1}}));
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = base;
  tile.Remove(".LBL");
  tile.Write(scratch.Path().string());
  tlx::fuzz::WriteFile(scratch / "EXITS.LBL", data, size);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "EXITS", nullptr, host.Get()) == MDB_OK && area.lbl_file != nullptr) Walk(area);
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
