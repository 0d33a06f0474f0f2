#include "MDB_JunctionViewPaths.h"

#include <cstring>
#include <memory>

#include "MDB_HostPort.h"
#include "MDB_RoadGraph.h"
#include "MDB_RoadLinks.h"

namespace mdb_junction_view_paths {

constexpr uint32_t kNone = 0xFFFFFFFFu;

uint64_t BitPos(mdb_fbitbuf_tag_type const* fb) { return uint64_t{fb->pos} * 8 - fb->bits; }

uint32_t Seek(mdb_file_type file, uint64_t bit, mdb_fbitbuf_tag_type* fb, mdb_mbitbuf_multi_read_user_type* hndl) {
  if (bit / 8 > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_jcv_init_bitbuf_user_hndl(file, static_cast<uint32_t>(bit / 8), static_cast<uint32_t>(bit % 8), fb, hndl);
}

uint32_t Fetch(mdb_fbitbuf_tag_type* fb, uint32_t* v, uint32_t n) {
  if (n == 0) {
    *v = 0;
    return MDB_OK;
  }
  if (n <= 32) return mdb_fbitbuf_fetch(fb, v, n);
  // Wider fields keep their low 32 bits.
  if (uint32_t const s = mdb_fbitbuf_fetch(fb, v, 32)) return s;
  for (uint32_t left = n - 32; left > 0;) {
    uint32_t const k = left > 32 ? 32 : left;
    uint32_t skip;
    if (uint32_t const s = mdb_fbitbuf_fetch(fb, &skip, k)) return s;
    left -= k;
  }
  return MDB_OK;
}

uint32_t FetchLe(mdb_fbitbuf_tag_type* fb, uint32_t bytes, uint32_t* v) { return Fetch(fb, v, 8 * bytes); }

// The node's record, block and adjacency list (unless it lies on the map's edge).
uint32_t ReadNode(mdb_jcv_path_adj_read_ws_tag_type* ws, uint32_t node_id) {
  MDB_rte_nod_wa_type* const nod = ws->nod_wa;
  if (nod == nullptr) return MDB_FAIL;
  ws->blk = MDB_rte_node_block_type{};
  ws->blk.blk_id = MDB_rte_get_node_blk_id(nod, node_id, 0);
  if (uint32_t const s = mdb_get_node_block_header_cached_frmt2(&nod->nod, &ws->blk)) return s;
  ws->node_info = MDB_rte_node_info_type{};
  ws->node_info.node_id = node_id;
  if (uint32_t const s = mdb_rte_get_node_info_frmt2(&nod->nod, &ws->blk, &ws->node_info, 0)) return s;
  ws->adj_cnt = 0;
  ws->at_edge = (ws->node_info.node_flags >> 3) & 1;
  return MDB_OK;
}

uint32_t ReadAdjacencies(mdb_jcv_path_adj_read_ws_tag_type* ws) {
  MDB_rte_adj_wa_type req;
  req.aw_nod = &ws->nod_wa->nod;
  req.aw_node = &ws->node_info;
  req.aw_blk = &ws->blk;
  req.aw_cnt_out = &ws->adj_cnt;
  req.aw_out = ws->adj;
  req.aw_max_cnt = 30;
  uint32_t const s = MDB_rte_get_node_adj_list_frmt2(ws->nod_wa, &req, nullptr);
  return s == MDB_NONE ? MDB_OK : s;
}

uint32_t OpenMap(mdb_jcv_path_adj_read_ws_tag_type* ws, uint32_t map_id) {
  ws->nod_wa = nullptr;
  if (uint32_t const s = ws->open_nod_cb(map_id, &ws->nod_wa, ws->user)) return s;
  if (ws->nod_wa == nullptr) return MDB_FAIL;
  ws->map_id = map_id;
  return MDB_OK;
}

uint32_t Fail(mdb_jcv_path_info_ws_tag_type* path, uint32_t s) {
  path->img_started = 0;
  return s;
}

uint32_t VarSize(mdb_fbitbuf_tag_type* fb, uint32_t* v) { return mdb_fbitbuf_get_var_sz(fb, v); }

}  // namespace mdb_junction_view_paths

uint32_t mdb_jcv_route_list_next(uint32_t* rte_pos, void* user) {
  auto const* list = static_cast<mdb_jcv_route_list_type const*>(user);
  if (*rte_pos + 1 >= list->cnt) return MDB_NONE;
  ++*rte_pos;
  return MDB_OK;
}

uint32_t mdb_jcv_route_list_node(uint32_t rte_pos, mdb_jcv_rte_node_desc_type* desc, void* user) {
  auto const* list = static_cast<mdb_jcv_route_list_type const*>(user);
  if (rte_pos >= list->cnt) return MDB_NONE;
  *desc = list->nodes[rte_pos];
  return MDB_OK;
}

uint32_t mdb_jcv_find_info_for_link(MDB_jcv_wa_type const* wa, MDB_jcv_map_wa_type const* map, uint32_t lnk,
                                    mdb_jcv_link_info_ws_tag_type* info) {
  uint32_t lo = 0, hi = map->lnk_cnt;
  uint32_t path_ofs = 0;
  bool found = false;
  while (lo < hi) {
    uint32_t const mid = lo + (hi - lo) / 2;
    uint32_t id;
    if (uint32_t const s = mdb_jcv_read_lnk_loc_rec(map, mid, &info->fb, &info->hndl, &id, &path_ofs)) return s;
    if (id == lnk) {
      found = true;
      break;
    }
    if (id < lnk) lo = mid + 1;
    else hi = mid;
  }
  if (!found) return MDB_NONE;
  info->jcv = wa;
  info->lnk_id = lnk;
  info->path_ofs = path_ofs;
  info->path_state = 0;
  uint8_t const hdr_bytes = static_cast<uint8_t>((wa->jcv_flags & 3) + 1);
  uint8_t h[4] = {};
  if (uint32_t const s = mdb_fread(wa->file, static_cast<int32_t>(path_ofs & 0x7FFFFFFFu), h, hdr_bytes, nullptr)) {
    return s;
  }
  uint32_t const v = uint32_t{h[0]} | uint32_t{h[1]} << 8 | uint32_t{h[2]} << 16 | uint32_t{h[3]} << 24;
  info->next_pos = path_ofs + hdr_bytes;
  info->path_hdr_bytes = static_cast<uint8_t>(((v >> 1) & 3) + 1);
  info->has_kind1 = v & 1;
  info->has_kind2 = wa->use_kind2 ? (v >> 3) & 1 : 0;
  if (!info->has_kind1 && !info->has_kind2) return MDB_NONE;
  if (!info->has_kind1) info->path_state = 2;
  return MDB_OK;
}

uint32_t mdb_jcv_get_first_path_for_link(mdb_jcv_link_info_ws_tag_type* info, mdb_jcv_path_info_ws_tag_type* path) {
  namespace jp = mdb_junction_view_paths;
  if (info->jcv == nullptr) return MDB_FAIL;
  if (uint32_t const s = jp::Seek(info->jcv->file, uint64_t{info->next_pos} * 8, &info->fb, &info->hndl)) return s;
  if (info->has_kind1) info->path_state = 1;
  else if (info->has_kind2) info->path_state = 2;
  else return MDB_NONE;
  uint32_t const s = mdb_jcv_get_next_path_for_link(info, path);
  path->path_no = 0;
  return s;
}

uint32_t mdb_jcv_get_next_path_for_link(mdb_jcv_link_info_ws_tag_type* info, mdb_jcv_path_info_ws_tag_type* path) {
  namespace jp = mdb_junction_view_paths;
  if (info->path_state == 0) return MDB_NONE;
  if (info->path_state != 1 && info->path_state != 2) return MDB_FAIL;
  MDB_jcv_wa_type const* const wa = info->jcv;
  mdb_fbitbuf_tag_type* const fb = &info->fb;
  path->path_kind = static_cast<uint8_t>(info->path_state - 1);
  uint32_t len;
  if (uint32_t const s = jp::VarSize(fb, &len)) return s;
  uint64_t const body = jp::BitPos(fb);
  uint64_t const end = body + uint64_t{len} * 8;
  // A record never reaches past the file.
  if (end > uint64_t{wa->file_size} * 8) return MDB_FAIL;
  uint32_t d;
  if (uint32_t const s = jp::FetchLe(fb, info->path_hdr_bytes, &d)) return s;
  path->step_cnt = static_cast<uint8_t>((d >> 2) & 0x1F);
  path->lvl_wid = static_cast<uint8_t>((d >> 8) & 0x1F);
  uint32_t v;
  if (uint32_t const s = jp::Fetch(fb, &v, 24)) return s;
  path->start_node = v;
  uint32_t dir;
  if (uint32_t const s = jp::Fetch(fb, &dir, 1)) return s;
  path->path_flags = static_cast<uint8_t>(dir | (d & 1) << 1 | ((d >> 1) & 1) << 2 | ((d >> 7) & 1) << 3 |
                                          ((d >> 13) & 1) << 4 | ((d >> 14) & 1) << 5);
  path->lat = path->lon = 0;
  if (d & 1) {
    if (uint32_t const s = jp::Fetch(fb, &v, 28)) return s;
    path->lat = static_cast<int32_t>(v << 4);
    if (uint32_t const s = jp::Fetch(fb, &v, 28)) return s;
    path->lon = static_cast<int32_t>(v << 4);
  }
  uint64_t at = jp::BitPos(fb);
  path->bit_phase = static_cast<uint8_t>(at % 8);
  path->steps_pos = path->steps_end = static_cast<uint32_t>(at / 8);
  if (path->step_cnt > 0) {
    uint32_t s_len;
    if (uint32_t const s = jp::VarSize(fb, &s_len)) return s;
    at = jp::BitPos(fb);
    path->steps_pos = static_cast<uint32_t>(at / 8);
    if (uint64_t{path->steps_pos} + s_len > 0x7FFFFFFFu) return MDB_FAIL;
    path->steps_end = path->steps_pos + s_len;
    at = uint64_t{path->steps_end} * 8 + path->bit_phase;
    if (at > end) return MDB_FAIL;
    if (uint32_t const s = jp::Seek(wa->file, at, fb, &info->hndl)) return s;
  }
  uint32_t i_len;
  if (uint32_t const s = jp::VarSize(fb, &i_len)) return s;
  at = jp::BitPos(fb);
  path->img_pos = static_cast<uint32_t>(at / 8);
  if (end / 8 < path->img_pos) return MDB_FAIL;
  if (uint64_t{path->img_pos} + i_len > 0x7FFFFFFFu) return MDB_FAIL;
  path->img_end = path->img_pos + i_len;
  path->img_started = 0;
  path->img_has_dim = 0;
  path->variant_bits = 0;
  path->attr_bits = 0;
  path->attr_pos = path->attr_end = 0;
  path->dim_cache.ndx = jp::kNone;
  if (path->path_flags & 0x10) {
    at = uint64_t{path->img_end} * 8 + path->bit_phase;
    if (at >= end) return MDB_FAIL;
    if (uint32_t const s = jp::Seek(wa->file, at, fb, &info->hndl)) return s;
    uint32_t a_len, desc;
    if (uint32_t const s = jp::VarSize(fb, &a_len)) return s;
    uint64_t const a_start = jp::BitPos(fb);
    if (uint32_t const s = jp::Fetch(fb, &desc, 16)) return s;
    at = jp::BitPos(fb);
    if (at > end) return MDB_FAIL;
    path->attr_pos = static_cast<uint32_t>(at / 8);
    path->attr_end = static_cast<uint32_t>(a_start / 8 + a_len);
    path->img_has_dim = (desc >> 8) & 1;
    path->variant_bits = static_cast<uint8_t>((desc >> 9) & 3);
    path->attr_bits = static_cast<uint8_t>(desc & 0xFF);
  }
  ++path->path_no;
  info->rec_end = end;
  if (path->path_flags & 0x08) {
    if (info->has_kind2 && info->path_state == 1) {
      info->path_state = 2;
      if (jp::Seek(wa->file, end, fb, &info->hndl) != MDB_OK) info->path_state = 0xFF;
      return MDB_OK;
    }
    info->path_state = 0;
    return MDB_OK;
  }
  // The next record must be there to read; a list that ends without its last record is
  // found out when that record is asked for.
  if (jp::Seek(wa->file, end, fb, &info->hndl) != MDB_OK) info->path_state = 0xFF;
  return MDB_OK;
}

uint32_t mdb_jcv_path_adj_read_init(MDB_jcv_wa_type const* wa, MDB_jcv_map_wa_type const* map,
                                    mdb_jcv_path_info_ws_tag_type const* path, mdb_jcv_open_nod_cb_type open_nod_cb,
                                    void* user, mdb_jcv_path_adj_read_ws_tag_type* ws) {
  namespace jp = mdb_junction_view_paths;
  if (path->step_cnt == 0) return MDB_NONE;
  if (open_nod_cb == nullptr) return MDB_FAIL;
  ws->path = path;
  ws->steps_left = path->step_cnt;
  ws->adj_cnt = 0;
  ws->at_edge = 0;
  ws->open_nod_cb = open_nod_cb;
  ws->user = user;
  if (uint32_t const s = jp::Seek(wa->file, uint64_t{path->steps_pos} * 8 + path->bit_phase, &ws->fb, &ws->hndl)) {
    return s;
  }
  if (uint32_t const s = jp::OpenMap(ws, map->map_id)) return s;
  if (uint32_t const s = jp::ReadNode(ws, path->start_node)) return s;
  if (ws->at_edge) return MDB_OK;
  return jp::ReadAdjacencies(ws);
}

uint32_t mdb_jcv_path_adj_read_next(mdb_jcv_path_adj_read_ws_tag_type* ws, mdb_jcv_path_adj_info_tag_type* step) {
  namespace jp = mdb_junction_view_paths;
  mdb_jcv_path_info_ws_tag_type const* const path = ws->path;
  uint64_t const steps_end = uint64_t{path->steps_end} * 8 + path->bit_phase;
  for (;;) {
    *step = mdb_jcv_path_adj_info_tag_type{};
    step->map_id = ws->map_id;
    if (ws->steps_left == 0) return MDB_NONE;
    bool const crossing = ws->at_edge != 0;
    if (!crossing) {
      --ws->steps_left;
      if (ws->steps_left == 0 && (path->path_flags & 0x04)) {
        uint32_t v;
        if (uint32_t const s = jp::Fetch(&ws->fb, &v, 9)) return s;
        step->dir = static_cast<uint8_t>((v >> 8) & 1);
        MDB_rte_link_info_frmt2_type rec;
        rec.li_blk_id = ws->blk.blk_id;
        rec.li_link_ndx = static_cast<uint8_t>(v & 0xFF);
        if (uint32_t const s = MDB_rte_get_link_info_by_index(ws->nod_wa, &rec, &ws->blk, nullptr, 1)) return s;
        step->lnk_id = rec.li_link_id;
      } else {
        if (ws->adj_cnt == 0) return MDB_FAIL;
        uint32_t ndx = 0;
        if (uint32_t const s = jp::Fetch(&ws->fb, &ndx, mdb_jcv_bit_length(ws->adj_cnt - 1u))) return s;
        if (ndx >= ws->adj_cnt) return MDB_FAIL;
        step->node_id = ws->adj[ndx].adj_node;
        step->lnk_id = ws->adj[ndx].adj_link;
        step->dir = static_cast<uint8_t>((ws->adj[ndx].adj_flags >> 2) & 1);
      }
    } else {
      uint32_t map_id, node_id;
      if (uint32_t const s = jp::Fetch(&ws->fb, &map_id, 32)) return s;
      if (uint32_t const s = jp::Fetch(&ws->fb, &node_id, 24)) return s;
      step->map_id = map_id;
      step->node_id = node_id;
    }
    if (jp::BitPos(&ws->fb) > steps_end) return MDB_FAIL;
    bool const same_map = step->map_id == ws->map_id;
    if (ws->steps_left > 0 && step->node_id != jp::kNone) {
      if (crossing && !same_map) {
        if (uint32_t const s = jp::OpenMap(ws, step->map_id)) return s;
      }
      if (uint32_t const s = jp::ReadNode(ws, step->node_id)) return s;
      if (crossing) ws->at_edge = 0;
      if (!ws->at_edge) {
        if (uint32_t const s = jp::ReadAdjacencies(ws)) return s;
      }
    }
    if (crossing && same_map) continue;
    return MDB_OK;
  }
}

uint32_t mdb_jcv_path_route_match(MDB_jcv_wa_type const* jcv, MDB_jcv_map_wa_type const* map,
                                  mdb_jcv_path_info_ws_tag_type const* path, mdb_jcv_open_nod_cb_type open_nod_cb,
                                  void* open_nod_ud, mdb_jcv_path_adj_read_ws_tag_type* walk,
                                  mdb_jcv_rte_node_desc_type const* d, uint32_t rte_pos, mdb_jcv_rte_next_cb_type next_cb,
                                  void* next_ud, mdb_jcv_rte_node_cb_type node_cb, void* node_ud, uint32_t* len) {
  namespace jp = mdb_junction_view_paths;
  *len = 0;
  if (path->start_node != d->node_id || (path->path_flags & 1) != d->in_dir || (path->path_flags & 2)) return MDB_OK;
  if (path->step_cnt == 0) {
    *len = 1;
    return MDB_OK;
  }
  if (uint32_t const is = mdb_jcv_path_adj_read_init(jcv, map, path, open_nod_cb, open_nod_ud, walk)) return is;
  uint32_t i = 1;
  uint32_t exp_lnk = d->out_lnk;
  uint8_t exp_dir = d->out_dir;
  uint32_t p = rte_pos;
  for (;;) {
    mdb_jcv_path_adj_info_tag_type step;
    uint32_t const rs = mdb_jcv_path_adj_read_next(walk, &step);
    if (rs == MDB_NONE) {
      *len = i;
      return MDB_OK;
    }
    if (rs != MDB_OK) return rs;
    if (step.lnk_id != exp_lnk || (exp_lnk != jp::kNone && step.dir != exp_dir)) return MDB_OK;
    uint32_t q = p;
    uint32_t const ns = next_cb(&q, next_ud);
    if (ns == MDB_NONE) {
      // The route ends here: the path must end too.
      mdb_jcv_path_adj_info_tag_type more;
      uint32_t const ms = mdb_jcv_path_adj_read_next(walk, &more);
      if (ms == MDB_NONE) *len = i + 1;
      return ms == MDB_NONE || ms == MDB_OK ? MDB_OK : ms;
    }
    if (ns != MDB_OK) return ns;
    mdb_jcv_rte_node_desc_type e;
    uint32_t const ds = node_cb(q, &e, node_ud);
    if (ds == MDB_NONE) return MDB_OK;
    if (ds != MDB_OK) return ds;
    if (e.node_id == step.node_id) {
      p = q;
      exp_lnk = e.out_lnk;
      exp_dir = e.out_dir;
    }
    ++i;
  }
}

uint32_t mdb_jcv_get_path_for_rte_node(mdb_jcv_get_path_for_rte_node_wa_tag_type* ws) {
  if (ws->jcv == nullptr || ws->node_cb == nullptr || ws->next_cb == nullptr) return MDB_FAIL;
  MDB_jcv_wa_type jcv = *ws->jcv;
  mdb_jcv_rte_node_desc_type d;
  if (uint32_t const s = ws->node_cb(ws->rte_pos, &d, ws->node_ud)) return s;
  // The file callback may have closed the caller's file and opened another into the copy:
  // every outcome from here on hands the copy back.
  auto const finish = [&](uint32_t s) {
    *ws->jcv = jcv;
    return s;
  };
  MDB_jcv_map_wa_type map;
  if (uint32_t const s = find_jcv_map_wa(d.map_id, ws->want, &jcv, &map, ws->file_cb, ws->file_ud)) return finish(s);
  mdb_jcv_link_info_ws_tag_type info;
  if (uint32_t const s = mdb_jcv_find_info_for_link(&jcv, &map, d.in_lnk, &info)) return finish(s);
  uint32_t best = 0;
  mdb_jcv_path_info_ws_tag_type path;
  auto walk = std::make_unique<mdb_jcv_path_adj_read_ws_tag_type>();
  for (uint32_t s = mdb_jcv_get_first_path_for_link(&info, &path); s != MDB_NONE;
       s = mdb_jcv_get_next_path_for_link(&info, &path)) {
    if (s != MDB_OK) return finish(s);
    uint32_t len = 0;
    if (uint32_t const ms = mdb_jcv_path_route_match(&jcv, &map, &path, ws->open_nod_cb, ws->open_nod_ud, walk.get(), &d,
                                                     ws->rte_pos, ws->next_cb, ws->next_ud, ws->node_cb, ws->node_ud,
                                                     &len))
      return finish(ms);
    if (len > best) {
      best = len;
      ws->path_out = path;
      ws->map_out = map;
    }
  }
  ws->match_len = best;
  return finish(best != 0 ? MDB_OK : MDB_NONE);
}

uint32_t mdb_jcv_get_first_img_lvl_info(MDB_jcv_wa_type const* wa, mdb_jcv_path_info_ws_tag_type* path,
                                        MDB_jcv_img_cfg_tag_struct const* want, mdb_jcv_img_lvl_info_tag_type* out) {
  namespace jp = mdb_junction_view_paths;
  path->img_started = 0;
  if (path->img_end > path->img_pos) {
    if (uint32_t const s = jp::Seek(wa->file, uint64_t{path->img_pos} * 8 + path->bit_phase, &path->img_fb,
                                    &path->img_hndl)) {
      return s;
    }
  }
  if (path->path_flags & 0x10) {
    if (uint32_t const s = jp::Seek(wa->file, uint64_t{path->attr_pos} * 8 + path->bit_phase, &path->attr_fb,
                                    &path->attr_hndl)) {
      return s;
    }
  }
  path->img_started = 1;
  return mdb_jcv_get_next_img_lvl_info(wa, path, want, out);
}

uint32_t mdb_jcv_get_next_img_lvl_info(MDB_jcv_wa_type const* wa, mdb_jcv_path_info_ws_tag_type* path,
                                       MDB_jcv_img_cfg_tag_struct const* want, mdb_jcv_img_lvl_info_tag_type* out) {
  namespace jp = mdb_junction_view_paths;
  MDB_jcv_img_cfg_tag_struct w;
  if (want != nullptr) w = *want;
  if (w.lang == 0) w.lang = MDB_get_language();
  bool const plain = w.compare == nullptr || w.compare == MDB_jcv_img_cfg_compare_day_night_lang;
  if (w.compare == nullptr) w.compare = MDB_jcv_img_cfg_compare_day_night_lang;
  if (!path->img_started) return MDB_NONE;
  uint64_t const img_end = uint64_t{path->img_end} * 8 + path->bit_phase;
  if (path->img_end <= path->img_pos) return jp::Fail(path, MDB_NONE);
  if (jp::BitPos(&path->img_fb) > img_end) return jp::Fail(path, MDB_FAIL);
  bool const with_attrs = (path->path_flags & 0x10) && ((wa->dim_cnt != 0 && !plain) || path->variant_bits != 0);
  uint32_t const file_lvl_w = (wa->jcv_flags >> 2) & 0x1F;
  bool chosen = false;
  uint32_t best_score = 0;
  uint32_t best_lvl = 0;
  while (jp::BitPos(&path->img_fb) + 9 <= img_end) {
    uint32_t res, attr, lvl;
    if (uint32_t const s = jp::Fetch(&path->img_fb, &res, wa->res_bits)) return jp::Fail(path, s);
    if (uint32_t const s = jp::Fetch(&path->img_fb, &attr, 8)) return jp::Fail(path, s);
    if (uint32_t const s = jp::Fetch(&path->img_fb, &lvl, path->lvl_wid)) return jp::Fail(path, s);
    MDB_jcv_img_cfg_tag_struct cand;
    cand.day_night = (attr & 1) ? 0 : 1;
    cand.lang = static_cast<uint8_t>((attr >> 1) & 0x3F);
    cand.variant = path->path_kind;
    if (with_attrs) {
      uint32_t dim = 0, variant = 0, skip;
      if (path->img_has_dim) {
        if (uint32_t const s = jp::Fetch(&path->attr_fb, &dim, wa->dim_bits)) return jp::Fail(path, s);
      }
      if (uint32_t const s = jp::Fetch(&path->attr_fb, &variant, path->variant_bits)) return jp::Fail(path, s);
      uint32_t const rest = path->attr_bits > path->variant_bits ? path->attr_bits - path->variant_bits : 0;
      if (uint32_t const s = jp::Fetch(&path->attr_fb, &skip, rest)) return jp::Fail(path, s);
      if (path->variant_bits != 0) cand.variant = static_cast<uint8_t>(variant);
      if (wa->dim_cnt != 0) {
        if (path->dim_cache.ndx != dim) {
          mdb_jcv_img_dim_type d;
          d.ndx = dim;
          if (uint32_t const s = mdb_jcv_read_img_dim(wa, &d)) return jp::Fail(path, s);
          path->dim_cache = d;
        }
        cand.width = path->dim_cache.width;
        cand.height = path->dim_cache.height;
      }
    }
    uint32_t const score = w.compare(&w, &cand, w.user);
    if (!chosen || score < best_score) {
      chosen = true;
      best_score = score;
      out->cfg = cand;
      out->res_ndx = res;
      best_lvl = file_lvl_w != 0 && file_lvl_w <= path->lvl_wid ? lvl & ((1u << file_lvl_w) - 1u) : 0;
    }
    if (attr & 0x80) break;
  }
  if (!chosen) return jp::Fail(path, MDB_NONE);
  if (uint32_t const s = mdb_jcv_locate_resource(wa, out->res_ndx, &out->res_pos, &out->res_size)) {
    return jp::Fail(path, s);
  }
  out->lvl_pos = jp::kNone;
  out->lvl_cnt = 0;
  if (best_lvl != 0) {
    uint32_t const ofs = best_lvl - 1;
    uint32_t const g = wa->lvl_fmt;
    uint32_t const r = g & 0x1F, l = (g >> 10) & 0x1F, cw = (g >> 15) & 0xF;
    if (ofs >= wa->lvl_sect_len || cw == 0) return jp::Fail(path, MDB_FAIL);
    uint64_t const pos = uint64_t{wa->lvl_sect_ofs} + ofs;
    if (r * 8 < l + cw || pos + r > wa->file_size) return jp::Fail(path, MDB_FAIL);
    mdb_fbitbuf_tag_type fb;
    mdb_mbitbuf_multi_read_user_type hndl;
    uint32_t skip, cnt;
    if (uint32_t const s = jp::Seek(wa->file, pos * 8, &fb, &hndl)) return jp::Fail(path, s);
    if (uint32_t const s = jp::Fetch(&fb, &skip, l)) return jp::Fail(path, s);
    if (uint32_t const s = jp::Fetch(&fb, &cnt, cw)) return jp::Fail(path, s);
    out->lvl_cnt = cnt + 1;
    out->lvl_pos = static_cast<uint32_t>(pos + r);
  }
  return MDB_OK;
}

uint32_t mdb_jcv_get_img_lvl(MDB_jcv_wa_type const* wa, mdb_jcv_img_lvl_info_tag_type const* out) {
  namespace jp = mdb_junction_view_paths;
  if (out->res_size != 0) {
    if (out->res_buf == nullptr) return MDB_FAIL;
    if (uint32_t const s = mdb_fread(wa->file, static_cast<int32_t>(out->res_pos), out->res_buf, out->res_size,
                                     nullptr)) {
      return s;
    }
    if (wa->res_mask != 0) {
      for (uint32_t i = 0; i < out->res_size; ++i) out->res_buf[i] ^= wa->res_mask;
    }
  }
  if (out->lvl_pos == jp::kNone) return MDB_OK;
  uint32_t const g = wa->lvl_fmt;
  uint32_t const size = (g >> 5) & 0x1F, a = (g >> 19) & 0xF, b = (g >> 23) & 0xF, fw = (g >> 27) & 0x1F;
  if (a == 0 || b == 0 || fw != 1 || size < (a + b + 1 + 7) / 8) return MDB_FAIL;
  if (out->lvl_recs == nullptr || out->lvl_cnt == 0) return MDB_NONE;
  for (uint32_t i = 0; i < out->lvl_cnt; ++i) {
    mdb_fbitbuf_tag_type fb;
    mdb_mbitbuf_multi_read_user_type hndl;
    uint32_t v1, v2, f;
    if (uint32_t const s = jp::Seek(wa->file, (uint64_t{out->lvl_pos} + uint64_t{i} * size) * 8, &fb, &hndl)) return s;
    if (uint32_t const s = jp::Fetch(&fb, &v1, a)) return s;
    if (uint32_t const s = jp::Fetch(&fb, &v2, b)) return s;
    if (uint32_t const s = jp::Fetch(&fb, &f, 1)) return s;
    out->lvl_recs[i] = {static_cast<uint16_t>(v1), static_cast<uint16_t>(v2), static_cast<uint8_t>(f)};
  }
  return MDB_OK;
}
