// First byte even: the rest as the first-format link data (link node records) of the test
// map builder's sample tile of first-format links, whose node pointers point into it; odd:
// the rest as the network sub-file of the builder's road tile of second-format links. Every
// link (and a spread of other offsets) goes through the routing readers: classes, usage,
// both ends, the extended set for several segments, guidance offsets and the attributes of
// the first segments, the sign records and their texts, rush-hour categories, the nodes
// along the link (the first format with an adjacency source that always leads on, then again
// with node access reading the tile's routing graph), the spans and node points, the
// cross-reference
// of positions, sublinks, node-point lines and places at positions and distances. Only
// status codes may come out; every walk ends, counts stay within their room, a point list
// holds what it says.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_LinkLines.h"
#include "MDB_LinkRouting.h"
#include "MDB_LinkXref.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MDB_RoadSigns.h"
#include "MDB_Sublinks.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_LinkAttributes.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace rte_link_attributes_fuzz {

constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Base_t {
  tlx::mapbuild::linkattr::SampleTile_t f1;
  tlx::mapbuild::Built_t f2;
  std::vector<uint32_t> f2_links;
};

Base_t const& Base() {
  static Base_t const base = [] {
    Base_t b;
    b.f1 = tlx::mapbuild::linkattr::SampleF1Tile();
    std::vector<tlx::mapbuild::road::Node_t> nodes;
    std::vector<tlx::mapbuild::linkgeo::Link_t> links;
    tlx::mapbuild::linkgeo::SampleRoad(&nodes, &links);
    tlx::mapbuild::linkgeo::RoadTile_t road = tlx::mapbuild::linkgeo::BuildRoadTile(nodes, links);
    road.tile.roadGraph->rushHour[road.netIds[1]] = {3, 5};
    b.f2 = tlx::mapbuild::Build(road.tile);
    b.f2.Remove(".NET");
    b.f2_links = road.netIds;
    return b;
  }();
  return base;
}

void Status(unsigned s, char const* what) { tlx::fuzz::Check(s <= MDB_STOPPED, what); }

// Every node leads on to the next id along any link.
unsigned LeadOn(MDB_work_area_tag_type*, uint32_t node, uint32_t, MDB_adj_node_info_type* out, uint8_t max,
                uint8_t* cnt) {
  *cnt = 0;
  if (max == 0) return MDB_NO_ROOM;
  out[0] = MDB_adj_node_info_type{};
  out[0].adj_node = node + 0x10;
  out[0].adj_flags = kMdbAdjForward | (node & 0x08000000u);
  *cnt = 1;
  return MDB_OK;
}
unsigned BlockOf(MDB_work_area_tag_type*, uint32_t, MDB_rte_node_block_type* blk) {
  *blk = MDB_rte_node_block_type{};
  blk->blk_id = 0;
  blk->link_cnt = 4;
  return MDB_OK;
}

void Link(MDB_work_area_tag_type& area, uint32_t ofs) {
  area.cur_lvl = area.min_lvl;
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = ofs;
  if (MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0) != MDB_OK) return;
  uint8_t road = 0, speed = 0, usage = 0, ends = 0, cflag = 0;
  Status(MDB_get_lnk_rte_info(&area, &h, &road, &speed, &usage, &ends, &cflag), "route info status");
  tlx::fuzz::Check(road < 8 && speed < 8 && usage < 8 && ends <= 1 && cflag <= 1, "classes of three bits");
  Status(MDB_get_lnk_rte_info(&area, &h, nullptr, nullptr, nullptr, nullptr, nullptr), "bare route info status");
  for (uint16_t seg : {uint16_t{0}, uint16_t{1}, uint16_t{3}, uint16_t{9}}) {
    MDB_lnk_rte_info_ex_wa_t ex;
    ex.usage_out = &usage;
    ex.ends_out = &ends;
    Status(MDB_get_lnk_rte_info_ex2(&area, &h, seg, &ex), "extended info status");
  }
  uint32_t pos = 0;
  uint8_t kind = 0, signs = 0;
  if (MDB_get_seg_guidance_offset(&area, &h, &pos, &kind, &signs) == MDB_OK && kind != 0) {
    for (uint16_t seg = 0; seg < 20; ++seg) {
      uint8_t attrs = 0;
      Status(MDB_get_seg_guidance_attrs(&area, pos, kind, seg, &attrs), "guidance status");
    }
  }
  // The link's sign records (behind its node record in the first format) and their texts.
  (void)MDB_is_link_road_sign_dest(&area, ofs);
  MDB_rte_sign_sws_type sws;
  sws.lnk_id = ofs, sws.lo_pnt_idx = 0, sws.hi_pnt_idx = 0xFFFF;
  unsigned ss = MDB_get_1st_road_sign(&area, &sws);
  for (uint32_t n = 1; ss == MDB_OK; ++n, ss = MDB_get_nxt_road_sign(&area, &sws)) {
    tlx::fuzz::Check(n <= 0xFFFF && sws.loc.txt_ndx < 16 && sws.loc.sign_lnk_id < (1u << 22), "sign fields");
    if (n > 4) continue;
    uint32_t out[20] = {};
    uint8_t cnt = 0;
    Status(MDB_get_road_sign_text(&area, &sws.loc, out, 20, &cnt), "sign text status");
    tlx::fuzz::Check(cnt <= 20, "sign text count");
  }
  Status(ss, "sign status");
  uint8_t c1 = 0, c2 = 0;
  Status(MDB_get_lnk_rush_hour_info(&area, &h, &c1, &c2), "rush-hour status");
  tlx::fuzz::Check(c1 < 8 && c2 < 8, "categories of three bits");
  mdb_lnk_node_sws_type it;
  it.hdr = h;
  uint32_t node = 0;
  std::vector<uint32_t> values;
  unsigned s = mdb_get_1st_lnk_node(&area, &it, &node);
  for (; s == MDB_OK; s = mdb_get_nxt_lnk_node(&area, &it, &node)) {
    tlx::fuzz::Check(values.size() < 300000, "the node walk ends");
    values.push_back(node);
  }
  Status(s, "node walk status");
  uint32_t before = 0, after = 0;
  Status(MDB_get_lnk_seg_nodes(&area, &h, 1, 3, &before, &after), "span nodes status");
  uint32_t nodes[6] = {};
  uint32_t count = 0;
  for (uint8_t real : {uint8_t{0}, uint8_t{1}}) {
    for (uint32_t max : {1u, 6u}) {
      Status(MDB_lnk_all_seg_nodes(&area, ofs, 1, 4, nodes, &count, max, real), "all span nodes status");
      tlx::fuzz::Check(count <= max, "no more nodes than room");
    }
  }
  MDB_uline_type line;
  for (size_t i = 0; i < values.size() && i < 6; ++i) {
    if (values[i] == kNone) continue;
    uint16_t idx = 0, cnt = 0;
    Status(MDB_get_node_segpoint_idx(&area, values[i], &h, &idx, &cnt), "node position status");
    MDB_rte_aseg_info_tag_type rec;
    rec.link = ofs;
    rec.node = values[i];
    Status(MDB_get_node_segpoint(&area, &line, 0x7FFF, &rec), "node point status");
  }
  // Positions from the link's first line.
  std::vector<scposn_type> at;
  if (MDB_get_lnk_1st_line(&area, &h, &line, 0x7FFF) == MDB_OK) at = line.ual.pnts;
  if (at.empty()) at = {scposn_type{0x100000, 0x200000}};
  scposn_type const two[2] = {at.front(), at.back()};
  MDB_nrst_linfo_type info;
  info.lnk_ofs = ofs;
  Status(MDB_get_lnk_xref(&area, &two[1], &line, 0x7FFF, &info), "cross-reference status");
  MDB_nrst_aseg_type aseg;
  Status(MDB_get_lnk_xref_aseg(&area, &two[0], &line, 0x7FFF, &info, &aseg), "node cross-reference status");
  tlx::fuzz::Check(info.dir <= 10, "a sector or none");
  for (uint32_t flags : {0u, 0x80u, 0xC0u}) {
    MDB_sublink_type sub;
    Status(MDB_get_sublink(&area, &line, 0x7FFF, ofs, two, &flags, &sub), "sublink status");
  }
  uint32_t const ends2[2] = {values.empty() ? kNone : values.front(), values.empty() ? kNone : values.back()};
  MDB_sublink_type sub;
  Status(MDB_get_sublink_nodes(&area, &line, 0x7FFF, ofs, two, ends2, &sub), "node sublink status");
  uint16_t const ords[2] = {0, 2};
  scposn_type out[2];
  Status(MDB_get_sublink_aseg_idxs(&area, &line, 0x7FFF, ofs, ords, out, &sub), "ordinal sublink status");
  for (uint16_t b : {uint16_t{1}, uint16_t{3}}) {
    void* list = nullptr;
    Status(MDB_get_link_aseg_line(&area, ofs, 0, b, static_cast<uint8_t>(b & 1), &list), "node-point line status");
    if (list != nullptr) {
      auto const* l = static_cast<MDB_link_aseg_line_type*>(list);
      tlx::fuzz::Check(l->count == 0 || l->pnts != nullptr, "a list holds its points");
    }
    MDB_free_link_aseg_line(list);
  }
  uint32_t const targets[3] = {0, 5000, 0x7FFFFFFF};
  mdb_link_pnt_info_tag_type places[3];
  mdb_line_cache_type cache[300];
  uint16_t lines = 0;
  bool const cached = mdb_lnk_line_count(&area, &h, &lines) == MDB_OK && lines <= 300;
  Status(mdb_get_link_points(&area, &line, 0x7FFF, ofs, 3, targets, nullptr, nullptr, places, cached ? cache : nullptr),
         "places by distance status");
  Status(mdb_get_link_points(&area, &line, 0x8000, ofs, 2, targets, two, nullptr, places, nullptr), "places status");
  Status(mdb_get_link_points(&area, &line, 0x7FFF, ofs, 1, nullptr, two, nullptr, places, cached ? cache : nullptr),
         "cached places status");
}

}  // namespace rte_link_attributes_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_link_attributes_fuzz;
  if (size < 1 || size > (1u << 16)) return 0;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  bool const f2 = data[0] & 1;
  tlx::mapbuild::Bytes const rest(data + 1, data + size);
  tlx::mapbuild::Built_t const tile = f2 ? Base().f2 : tlx::mapbuild::linkattr::WithLinkData(Base().f1, rest);
  tile.Write(scratch.Path().string());
  if (f2) tlx::fuzz::WriteFile(scratch / "ROADS.NET", rest.data(), rest.size());
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_lnk_f1_adj_src_type src;
  src.adj_list = LeadOn;
  src.node_block = BlockOf;
  mdb_set_lnk_f1_adj_src(&src);
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "ROADS", nullptr, host.Get()) == MDB_OK && area.net_file != nullptr) {
      std::vector<uint32_t> offsets = f2 ? Base().f2_links : Base().f1.links;
      for (uint32_t ofs : {0u, 1u, 7u, 40u, 0xFFFFFFu, kNone}) offsets.push_back(ofs);
      for (uint32_t ofs : offsets) Link(area, ofs);
      if (!f2) {
        mdb_set_lnk_f1_adj_src(nullptr);
        for (uint32_t ofs : offsets) Link(area, ofs);
      }
    }
  } catch (mpl::Exception_t const&) {
  }
  mdb_set_lnk_f1_adj_src(nullptr);
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
