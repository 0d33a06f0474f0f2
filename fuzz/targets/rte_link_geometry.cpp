// First byte even: the rest as the network sub-file of the test map builder's road tile,
// whose routing graph joins links to their geometry records below their network records;
// every link of the graph and a spread of offsets read forwards and reversed line by line
// (with and without node marks), by position, with their line positions, splits, levels,
// drawing cursor walks, node walks and activities, distances along them and the lines of
// a list of them. Odd: the rest as a Huffman-coded auxiliary geometry
// stream after the tile's geometry sub-file, decoded with and without header at precisions
// 0 to 8 (first byte's upper bits) and with merged values. Only status codes may come out;
// every walk ends and a line has no more points than its record has bits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_AuxGeometry.h"
#include "MDB_Geometry.h"
#include "MDB_LinkGeometry.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MDB_NetSpans.h"
#include "MDB_Sublinks.h"
#include "MDB_RoadLinks.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace rte_link_geometry_fuzz {

struct Base_t {
  tlx::mapbuild::Built_t built;
  std::vector<uint32_t> links;
};

Base_t const& Base() {
  static Base_t const base = [] {
    std::vector<tlx::mapbuild::road::Node_t> nodes;
    std::vector<tlx::mapbuild::linkgeo::Link_t> links;
    tlx::mapbuild::linkgeo::SampleRoad(&nodes, &links);
    tlx::mapbuild::linkgeo::RoadTile_t road = tlx::mapbuild::linkgeo::BuildRoadTile(nodes, links);
    road.tile.roadGraph->vehModKinds = 1u << 4;
    road.tile.roadGraph->vehMods[road.netIds[2]] = {5};
    // Two links (of one line and of three) read split lists below their records.
    for (auto& k : road.tile.roadGraph->links)
      if (k.netId == road.netIds[1] || k.netId == road.netIds[3]) k.splitInfo = true;
    Base_t b{tlx::mapbuild::Build(road.tile), road.netIds};
    b.built.Remove(".NET");
    return b;
  }();
  return base;
}

void Status(unsigned s, char const* what) { tlx::fuzz::Check(s <= MDB_STOPPED, what); }

void Links(MDB_work_area_tag_type& area, std::size_t size) {
  std::vector<uint32_t> offsets = Base().links;
  for (uint32_t ofs : {0u, 1u, 2u, 5u, 9u, 40u, 200u, 0xFFFFFFu, 0xFFFFFFFFu}) offsets.push_back(ofs);
  area.cur_lvl = area.min_lvl;
  for (uint32_t ofs : offsets) {
    for (uint8_t rev : {uint8_t{0}, uint8_t{1}}) {
      for (uint16_t opts : {uint16_t{0x7FFF}, uint16_t{0x80FF}, uint16_t{1}}) {
        MDB_ulnk_hdr_type h;
        h.lnk_ofs = ofs;
        Status(MDB_get_lnk_hdr(&area, &h, rev, nullptr, 0), "header status");
        MDB_uline_type l;
        unsigned s = MDB_get_lnk_1st_line(&area, &h, &l, opts);
        // Header-only reads (opts 1) do not look at the line count: a forward walk of them
        // ends only at the counter's end, so it is cut short here.
        for (int n = 0; s == MDB_OK && !(opts == 1 && n == 2); ++n) {
          tlx::fuzz::Check(n < 300, "the lines of a link end");
          tlx::fuzz::Check(l.ual.pnts.size() <= 16u * size + 70000u, "points within the record's bits");
          MDB_2d_split_type splits[255];
          uint8_t cnt = 0;
          Status(MDB_get_2d_line_splits(&area, l.lnk_aux, splits, &cnt), "split status");
          s = MDB_get_lnk_next_line(&area, &h, &l, opts);
        }
        Status(s, "line status");
        uint16_t const cur = h.cur_line;
        Status(MDB_get_line_from_lnk_feat_ndx(&area, &h, 1, &l, opts), "line by position status");
        tlx::fuzz::Check(cur == h.cur_line, "the walk position stays");
      }
    }
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = ofs;
    if (MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0) != MDB_OK) continue;
    for (uint8_t lvl = area.min_lvl; lvl < area.min_lvl + 3 && lvl < 9; ++lvl) {
      area.cur_lvl = lvl;
      uint8_t answer = 0;
      Status(MDB_lnk_has_geo_at_lvl(&area, &h, &answer), "level status");
      tlx::fuzz::Check(answer <= 1, "an answer");
    }
    area.cur_lvl = area.min_lvl;
    uint32_t lbl[4] = {};
    uint16_t sel = 0;
    Status(mdb_lnk2lbl_id(&area, ofs, 0xFFFFFFFF, 4, lbl, &sel), "label status");
    MDB_rte_link_activity_info_type act;
    Status(MDB_rte_get_link_activities(&area, ofs, &act), "activity status");
    mdb_lnk_node_sws_type it;
    it.hdr = h;
    uint32_t node = 0;
    unsigned s = mdb_rte_get_1st_node_frmt2(&area, &it, &node);
    for (int n = 0; s == MDB_OK; ++n) {
      tlx::fuzz::Check(n < 300000, "the node walk ends");
      s = mdb_rte_get_nxt_node_frmt2(&area, &it, &node);
    }
    Status(s, "node walk status");
  }
  // The drawing cursor over the first links of the first blocks, and their lines above the
  // lowest level.
  for (uint32_t blk = 0; blk < 3; ++blk) {
    for (uint8_t ndx = 0; ndx < 12; ++ndx) {
      mdb_rte_adj_draw_wa_type d;
      if (mdb_init_lnk_draw_frmt2(&area, blk, ndx, &d) != MDB_OK) continue;
      int steps = 0;
      while (mdb_get_next_lnk_node_frmt2(&d) == MDB_OK && ++steps < 70000) {
      }
      for (uint8_t lvl : {uint8_t(area.min_lvl + 1), uint8_t(area.min_lvl + 2)}) {
        area.cur_lvl = lvl;
        area.draw_blk = blk, area.draw_lnk = ndx;
        for (uint8_t line = 0; line < 3; ++line) {
          area.draw_line = line;
          MDB_uline_type l;
          Status(mdb_fetch_link_geo_feature_frmt2(&area, &l, 0x7FFF, nullptr), "level line status");
        }
      }
      area.cur_lvl = area.min_lvl;
    }
  }
}

void Aux(MDB_work_area_tag_type& area, uint32_t at, uint32_t size, uint8_t choice) {
  uint8_t const p = static_cast<uint8_t>((choice >> 1) % 9);
  for (uint8_t no_header : {uint8_t{0}, uint8_t{1}}) {
    for (uint16_t opts : {uint16_t{0x7FFF}, uint16_t{0xFFFF}, uint16_t{3}}) {
      for (uint32_t table : {1u, 2u}) {
        area.rgn_flags = table << 1 | (uint32_t{choice} >> 5) << 5;
        mdb_ual_type_tag line;
        line.pnts = {scposn_type{0x10000000, 0x08000000}};
        unsigned const s = mdb_fetch_aux_huff_geo_frmt2(&area, at, 24, p, size, &line, opts, no_header);
        Status(s, "aux status");
        tlx::fuzz::Check(line.pnts.size() <= std::max<std::size_t>(opts & 0x7FFF, 1), "no more points than wanted");
      }
    }
  }
}

// Distances along the links and the lines of a list of them, alternately reversed, from
// the first link's first line to the last link's end.
void Spans(MDB_work_area_tag_type& area) {
  std::vector<uint32_t> const& ids = Base().links;
  auto dsc = std::make_unique<MDB_lnk_dscrptr_type>();
  dsc->list.kind = 0;
  MDB_uline_type line;
  for (uint32_t ofs : ids) {
    scposn_type const at{static_cast<int32_t>(ofs * 4099u), static_cast<int32_t>(ofs * 8191u)};
    uint32_t d = 0, total = 0;
    unsigned const s = mdb_get_distances(&area, ofs, &at, &line, 0x7FFF, &d, &total);
    Status(s, "distance status code");
    if (s == MDB_OK) tlx::fuzz::Check(d <= total, "a distance within the link");
    if (dsc->list.count < 6) {
      dsc->list.links[dsc->list.count] = ofs | (dsc->list.count % 2 ? kMdbLnkListRev : 0);
      ++dsc->list.count;
    }
  }
  dsc->list.start = {0, 0};
  dsc->list.end = {1 << 20, 1 << 20};
  dsc->list.start_ofs = 10, dsc->list.end_ofs = 1000;
  MDB_nrst_nlinfo_type info;
  Status(MDB_get_dist_along_net(&area, &dsc->list.end, &line, 0x7FFF, dsc.get(), &info), "distance along the list");
  MDB_netline_ws_type ws;
  unsigned s = MDB_get_1st_net_line(&area, &line, 0x7FFF, dsc.get(), &ws);
  for (int n = 0; s == MDB_OK; ++n) {
    tlx::fuzz::Check(n < 4096, "the span's lines end");
    tlx::fuzz::Check(!line.ual.pnts.empty(), "a line has points");
    s = MDB_get_nxt_net_line(&area, &line, 0x7FFF, dsc.get(), &ws);
  }
  Status(s, "span status code");
  tlx::fuzz::Check(ws.splits == nullptr, "no split buffer left");
  // Each link's stretch between two places as a sublink, with and without splits.
  for (size_t k = 0; k < ids.size() && k < 4; ++k) {
    scposn_type const places[2] = {{static_cast<int32_t>(ids[k] * 977u), 0}, {0, static_cast<int32_t>(ids[k] * 131u)}};
    MDB_sublink_type sub;
    uint32_t flags = 0;
    if (MDB_get_sublink(&area, &line, 0x7FFF, ids[k], places, &flags, &sub) != MDB_OK) continue;
    MDB_lnk_dscrptr_type stretch;
    stretch.sub.kind = 1;
    stretch.sub.start = places[0], stretch.sub.end = places[1];
    stretch.sub.lnk = ids[k];
    stretch.sub.span = &sub;
    for (uint16_t opts : {uint16_t{0x7FFF}, uint16_t{0xFFFF}}) {
      MDB_netline_ws_type sws;
      unsigned t = MDB_get_1st_net_line(&area, &line, opts, &stretch, &sws);
      for (int n = 0; t == MDB_OK; ++n) {
        tlx::fuzz::Check(n < 4096, "the stretch's lines end");
        t = MDB_get_nxt_net_line(&area, &line, opts, &stretch, &sws);
      }
      Status(t, "stretch status code");
      tlx::fuzz::Check(sws.splits == nullptr, "no split buffer left after a stretch");
    }
  }
}

}  // namespace rte_link_geometry_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_link_geometry_fuzz;
  if (size < 1 || size > (1u << 16)) return 0;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = Base().built;
  bool const aux = data[0] & 1;
  uint32_t at = 0;
  if (aux) {
    at = static_cast<uint32_t>(tile.SubFile(".RGN").size());
    tile.Patch(".RGN", at, tlx::mapbuild::Bytes(data + 1, data + size));
  }
  tile.Write(scratch.Path().string());
  if (!aux) tlx::fuzz::WriteFile(scratch / "ROADS.NET", data + 1, size - 1);
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "ROADS", nullptr, host.Get()) == MDB_OK) {
      if (aux) Aux(area, at + static_cast<uint32_t>(area.rgn_hdr_ofs), static_cast<uint32_t>(size - 1), data[0]);
      else if (area.net_file != nullptr) {
        Links(area, size);
        Spans(area);
      }
    }
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
