// Bytes as a junction-view file: opened, its map records read and looked up, each map's link
// records read and their path lists found (with and without second-kind paths), every path
// read, its steps walked over a small routing graph written by the test map builder, its
// image groups chosen and read with their level records, paths matched against a short
// route over that graph, resources read and unmasked, and the file chosen with and without
// an image size among an enumeration offering it twice. Only status codes may come out;
// counts stay inside their arrays and nothing reads past the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_HostPort.h"
#include "MDB_JunctionViewFile.h"
#include "MDB_JunctionViewPaths.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_JunctionViewFile.h"
#include "TLX_MapTileFolder.h"

namespace rte_jcv_file_fuzz {

namespace mb = tlx::mapbuild;

// Accepts the codes up to MDB_NONE. Path walks, route matching and file choice may also end with
// 2, which their checks allow separately.
bool Status(uint32_t s) { return s <= MDB_NONE; }

// The star graph, written once and kept open.
struct Graph_t {
  // The folder stays a member because the graph file is opened through its host and remains open
  // for later inputs.
  mb::TileFolder_t tiles;
  MDB_rte_nod_wa_type nod{};
  std::vector<uint32_t> ids;
  Graph_t() {
    mb::Tile_t tile;
    tile.name = "STAR";
    tile.roadGraph = mb::jcv::StarGraph();
    // Keeps the node ids so that Route can name nodes of the graph by index.
    ids = mb::road::BuildNod(*tile.roadGraph).nodeIds;
    mb::Built_t const built = mb::Build(tile);
    tiles.Place(built);
    // Route and the final find_jcv_map_wa call use the same map id, 100.
    nod.map_id = 100;
    MDB_open_nod_file(&nod.nod, built.Name().c_str(), tiles.Host(), nullptr, 0);
  }
  static Graph_t& Get() {
    static Graph_t graph;
    return graph;
  }
};

// Answers a request for any map with the one graph. The work area is shared, so a later request
// for another map also changes the id seen through pointers given out earlier.
uint32_t OpenNod(uint32_t map_id, MDB_rte_nod_wa_type** nod, void*) {
  Graph_t& g = Graph_t::Get();
  // Opening the graph file is not checked in the constructor; a failure there surfaces here.
  if (g.nod.nod.file == nullptr) return MDB_FAIL;
  g.nod.map_id = map_id;
  *nod = &g.nod;
  return MDB_OK;
}

struct Files_t {
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  uint32_t next = 0;
};

// Offers the same file twice: the first call sets next to 0, the second to 1, and the third
// reaches 2 and ends the enumeration.
uint32_t FileCb(uint8_t first, MDB_jcv_wa_type* wa, void* user) {
  auto* f = static_cast<Files_t*>(user);
  f->next = first ? 0 : f->next + 1;
  // Closing comes before the end test, so wa is left closed when the enumeration runs out. Callers
  // must look at wa->file before reading on.
  MDB_jcv_close_wa(wa);
  if (f->next >= 2) return MDB_NONE;
  if (standard_fopen(f->host.Get(), &wa->file, "FUZZ.JCV") != MDB_OK) return MDB_FAIL;
  return MDB_jcv_open_wa(wa);
}

void Images(MDB_jcv_wa_type const& wa, mdb_jcv_path_info_ws_tag_type* path) {
  MDB_jcv_img_cfg_tag_struct want;
  want.lang = 1;
  want.width = 400, want.height = 300;
  want.compare = MDB_jcv_img_cfg_compare_xaxis_stretch;
  mdb_jcv_img_lvl_info_tag_type out;
  uint32_t s = mdb_jcv_get_first_img_lvl_info(&wa, path, &want, &out);
  // The limit of 8 groups bounds the work, since the group count comes from the input.
  for (int group = 0; s == MDB_OK && group < 8; ++group) {
    // Subtracting avoids a sum that could wrap. With a file of 1000 bytes, position 900 and size
    // 200, the test is 200 <= 100 and fails. It also limits the buffer allocated next to the
    // file's size.
    tlx::fuzz::Check(out.res_pos <= wa.file_size && out.res_size <= wa.file_size - out.res_pos, "image in file");
    std::vector<uint8_t> buf(out.res_size);
    mdb_jcv_img_lvl_rec_type levels[16];
    out.res_buf = buf.data();
    // The array holds 16 records, so a larger level count is read without level records.
    out.lvl_recs = out.lvl_cnt <= 16 ? levels : nullptr;
    tlx::fuzz::Check(Status(mdb_jcv_get_img_lvl(&wa, &out)), "status code");
    s = mdb_jcv_get_next_img_lvl_info(&wa, path, nullptr, &out);
  }
  tlx::fuzz::Check(Status(s), "status code");
}

void Steps(MDB_jcv_wa_type const& wa, MDB_jcv_map_wa_type const& map, mdb_jcv_path_info_ws_tag_type const& path,
           mdb_jcv_path_adj_read_ws_tag_type* walk) {
  // Starts the caller's workspace afresh for this path, so one allocation serves all the walks.
  uint32_t s = mdb_jcv_path_adj_read_init(&wa, &map, &path, OpenNod, nullptr, walk);
  for (int i = 0; s == MDB_OK && i < 64; ++i) {
    tlx::fuzz::Check(walk->adj_cnt <= 30, "adjacencies");
    mdb_jcv_path_adj_info_tag_type step;
    s = mdb_jcv_path_adj_read_next(walk, &step);
  }
  tlx::fuzz::Check(s <= MDB_NONE || s == 2, "status code");
}

void Route(MDB_jcv_wa_type* wa, Files_t* files, uint32_t node, uint32_t in_lnk, uint8_t in_dir) {
  Graph_t& g = Graph_t::Get();
  // The entries form a chain: the fourth field of one is the third of the next, 0x120 and then
  // 0x150. The list below points into this vector, which must outlive the match.
  std::vector<mdb_jcv_rte_node_desc_type> const route = {
      {100, node, in_lnk, 0x120, in_dir, 1}, {100, g.ids[3], 0x120, 0x150, 1, 1}, {100, g.ids[6], 0x150, 0xFFFFFFFF, 1, 0}};
  mdb_jcv_route_list_type list{route.data(), static_cast<uint32_t>(route.size())};
  mdb_jcv_get_path_for_rte_node_wa_tag_type ws;
  ws.jcv = wa;
  ws.next_cb = mdb_jcv_route_list_next;
  ws.next_ud = &list;
  ws.node_cb = mdb_jcv_route_list_node;
  ws.node_ud = &list;
  ws.file_cb = FileCb;
  ws.file_ud = files;
  ws.open_nod_cb = OpenNod;
  uint32_t const s = mdb_jcv_get_path_for_rte_node(&ws);
  tlx::fuzz::Check(s <= MDB_NONE || s == 2, "status code");
  if (s == MDB_OK) {
    tlx::fuzz::Check(ws.match_len >= 1, "match length");
    // FileCb may have closed the file during the match, so images are read only if one is still
    // open.
    if (wa->file != nullptr) Images(*wa, &ws.path_out);
  }
}

}  // namespace rte_jcv_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace rj = rte_jcv_file_fuzz;
  rj::Graph_t::Get();
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "FUZZ.JCV", data, size);
  rj::Files_t files;
  files.host = glo::SmartPtr_t<MDB_user_hndl_type_struct>(new MDB_user_hndl_type_struct);
  files.host->folder = base::string::FromUtf8(scratch.Path().string() + "/");
  MDB_jcv_wa_type wa;
  if (standard_fopen(files.host.Get(), &wa.file, "FUZZ.JCV") != MDB_OK) return 0;
  uint32_t const s = MDB_jcv_open_wa(&wa);
  tlx::fuzz::Check(rj::Status(s), "status code");
  if (s != MDB_OK) {
    // The file was opened before the header was read, so it has to be closed on failure too.
    MDB_jcv_close_wa(&wa);
    return 0;
  }
  tlx::fuzz::Check(wa.res_bits >= 1 && wa.lnk_wid_bytes >= 1 && wa.lnk_wid_bytes <= 4, "widths");
  // Counts come from the input, so this loop and those over maps, links and paths have fixed
  // limits.
  for (uint32_t r = 0; r < wa.res_cnt && r < 8; ++r) {
    void* bytes = nullptr;
    uint32_t n = 0;
    uint32_t const rs = MDB_jcv_get_svg_external_resource_data(&wa, r, &bytes, &n, 0);
    tlx::fuzz::Check(rs <= 2, "status code");
    tlx::fuzz::Check((rs == MDB_OK) == (bytes != nullptr), "buffer only when read");
    if (rs == MDB_OK) tlx::fuzz::Check(n <= wa.file_size, "resource in file");
    // The caller owns the buffer. Freeing null does nothing, so this needs no test for a failed
    // read.
    std::free(bytes);
  }
  auto walk = std::make_unique<mdb_jcv_path_adj_read_ws_tag_type>();
  for (uint32_t m = 0; m < wa.map_cnt && m < 8; ++m) {
    MDB_jcv_map_wa_type map;
    if (rj::Status(mdb_jcv_read_map_rec(&wa, m, 0, 1, &map)) && find_map_rec(&wa, map.map_id, &map) == MDB_OK) {
      tlx::fuzz::Check(map.lnk_bits >= 9 && map.lnk_bits <= 24 && map.path_ofs_bits >= 1, "widths");
      for (uint32_t l = 0; l < map.lnk_cnt && l < 16; ++l) {
        mdb_fbitbuf_tag_type fb;
        mdb_mbitbuf_multi_read_user_type hndl;
        uint32_t lnk = 0, ofs = 0;
        if (mdb_jcv_read_lnk_loc_rec(&map, l, &fb, &hndl, &lnk, &ofs) != MDB_OK) continue;
        // Each link is looked up twice, without and then with second-kind paths. The switch lives
        // in wa, so it is set before each lookup.
        for (uint8_t kind2 = 0; kind2 < 2; ++kind2) {
          wa.use_kind2 = kind2;
          mdb_jcv_link_info_ws_tag_type info;
          if (mdb_jcv_find_info_for_link(&wa, &map, lnk, &info) != MDB_OK) continue;
          mdb_jcv_path_info_ws_tag_type path;
          uint32_t ps = mdb_jcv_get_first_path_for_link(&info, &path);
          for (int i = 0; ps == MDB_OK && i < 32; ++i) {
            rj::Steps(wa, map, path, walk.get());
            rj::Images(wa, &path);
            ps = mdb_jcv_get_next_path_for_link(&info, &path);
          }
          tlx::fuzz::Check(rj::Status(ps), "status code");
          // Only the first link of the first map is matched against a route, at most once for each
          // kind.
          if (m == 0 && l == 0) rj::Route(&wa, &files, path.start_node, lnk, path.path_flags & 1);
        }
      }
    }
  }
  MDB_jcv_map_wa_type map;
  MDB_jcv_img_cfg_tag_struct want;
  want.width = 400, want.height = 300;
  // wa is still open here; FileCb closes it before opening the first file offered.
  uint32_t const fs = find_jcv_map_wa(100, &want, &wa, &map, rj::FileCb, &files);
  tlx::fuzz::Check(rj::Status(fs) || fs == 2, "status code");
  // FileCb may already have closed wa at the end of its enumeration, so closing must work a second
  // time.
  MDB_jcv_close_wa(&wa);
  return 0;
}
