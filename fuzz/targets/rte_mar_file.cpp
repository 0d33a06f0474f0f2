// Bytes as the marine routing sub-file of a built container tile: the header read, every
// layer made current in turn and by depth, every node of the first ones read with its
// adjacencies (forwards and backwards, through the iteration), radii and bridge heights, and
// vertices by reference. Only status codes may come out, and every iteration ends.
#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_MarineRouting.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace rte_mar_file_fuzz {

bool Status(unsigned s) { return s == MDB_OK || s == MDB_FAIL || s == MDB_NONE; }

void WalkLayer(mdb_mar_wa_t& wa) {
  uint32_t const nodes = wa.lyr.node_cnt < 64 ? wa.lyr.node_cnt : 64;
  for (uint32_t n = 0; n < nodes; ++n) {
    mdb_mar_node_t node;
    node.mnode_ndx = n;
    unsigned const s = mdb_mar_read_node(&wa, &node);
    tlx::fuzz::Check(Status(s), "node status code");
    if (s != MDB_OK) continue;
    mdb_mar_adj_read_wa_t it;
    it.node = node;
    // Counts come from the file: bound the walk.
    if (uint64_t{node.adj_cnt} + node.badj_cnt > 256) it.node.adj_cnt = 128, it.node.badj_cnt = 128;
    mdb_mar_adj_t adj;
    unsigned st = mdb_mar_read_frst_adj(&wa, &it, &adj);
    for (int steps = 0; st == MDB_OK; ++steps) {
      tlx::fuzz::Check(steps <= 256, "the iteration ends");
      st = mdb_mar_read_nxt_adj(&wa, &it, &adj);
    }
    tlx::fuzz::Check(Status(st), "adjacency status code");
    for (uint32_t e : {0u, 1u, 5u, 0xFFFFFFFFu}) {
      uint8_t radius = 0;
      tlx::fuzz::Check(Status(mdb_mar_read_radius(&wa, &node, e, &radius)), "radius status code");
    }
    int32_t h = 0;
    tlx::fuzz::Check(Status(mdb_mar_read_bridge_height(&wa, n, &h)), "bridge status code");
  }
  for (uint32_t i = 0; i < 8; ++i) {
    mdb_mar_adj_t adj;
    tlx::fuzz::Check(Status(mdb_mar_read_adj(&wa, i, 0, &adj)), "adjacency status code");
    tlx::fuzz::Check(Status(mdb_mar_read_bk_adj(&wa, i, 1, &adj)), "back-adjacency status code");
    scposn_type p;
    uint8_t flag = 0;
    tlx::fuzz::Check(Status(mar_read_vtx(&wa, i * 37, &p, &flag)), "vertex status code");
  }
}

}  // namespace rte_mar_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_mar_file_fuzz;
  if (size > (1u << 20)) return 0;
  static tlx::mapbuild::Built_t const base =
      tlx::mapbuild::Build(tlx::mapbuild::FullTile("SEA", {{0, false, 24, 1}}), tlx::mapbuild::Container_t{});
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = base;
  tile.Append(".MAR", tlx::mapbuild::Bytes(data, data + size));
  tile.Write(scratch.Path().string());
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  mdb_mar_wa_t wa;
  try {
    unsigned const s = mdb_mar_read_header(&wa, "SEA", host.Get(), 0);
    tlx::fuzz::Check(Status(s), "header status code");
    if (s == MDB_OK) {
      uint32_t const layers = wa.lyr_cnt < 8 ? wa.lyr_cnt : 8;
      for (uint32_t i = 0; i < layers; ++i) {
        if (mdb_mar_read_layer_header(&wa, i, &wa.lyr) != MDB_OK) break;
        WalkLayer(wa);
      }
      for (uint32_t depth : {0u, 30u, 0xFFFFFFFFu}) {
        mdb_mar_lyr_info_t const before = wa.lyr;
        unsigned const st = mdb_mar_open_layer_at_depth(&wa, depth);
        tlx::fuzz::Check(Status(st), "depth status code");
        if (st == MDB_NONE) tlx::fuzz::Check(wa.lyr.lyr_ndx == before.lyr_ndx, "the layer stays");
      }
    }
  } catch (mpl::Exception_t const&) {
  }
  mdb_mar_close(&wa);
  return 0;
}
