// The next road sign along the road (MDB_NextRoadSign.h).
#include "MDB_NextRoadSign.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>

#include "MDB_Labels.h"
#include "MDB_LinkRouting.h"
#include "MDB_MapInfo.h"
#include "MDB_NearestNodes.h"
#include "MDB_NodeAccess.h"
#include "MDB_StraightAdj.h"
#include "MDB_Text.h"
#include "MDB_Tile.h"

namespace mdb_next_road_sign {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kStrBytes = 151;
constexpr uint16_t kReadOpts = 0x101;
constexpr uint8_t kRampUsage = 3;

struct NodeIndexCtx_t {
  MDB_rte_nxt_sign_sws_type* s;
};

// Adapts get_node_index to the callback form that mdb_find_sign_at_junction takes, with the
// search's work space behind ctx. All calls share s->lnk_hdr, so asking again about the same link
// does not read its header a second time.
unsigned NodeIndex(void* ctx, uint32_t node, uint32_t link, uint16_t* idx) {
  auto* c = static_cast<NodeIndexCtx_t*>(ctx);
  return get_node_index(c->s->wa, &c->s->nod_wa, node, link, &c->s->lnk_hdr, idx);
}

// Closes the routing node work area on every way out of the search.
struct NodeAreaGuard_t {
  // Stays null unless the open succeeded, since the guard is built only after that. The area is
  // opened on the map's own graph files, so closing it clears its flags and leaves those files
  // open for the map.
  MDB_rte_nod_wa_type* nod = nullptr;
  ~NodeAreaGuard_t() {
    if (nod != nullptr) MDB_close_rte_nod_work_area(nod);
  }
};

}  // namespace mdb_next_road_sign

unsigned get_node_index(MDB_work_area_tag_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node, uint32_t link,
                        MDB_ulnk_hdr_type* hdr, uint16_t* idx) {
  if (wa == nullptr || nod_wa == nullptr || hdr == nullptr || idx == nullptr) return MDB_FAIL;
  if (wa->map_id != nod_wa->map_id) {
    // The node lies on the map the node work area reads: reopen the map there.
    MDB_close(wa);
    if (unsigned const s = MDB_open(wa, nod_wa->map_name, nullptr, nod_wa->user_hndl)) return s;
    (void)MDB_set_rsltn(wa, 24, 0);
  }
  // A matching lnk_ofs is taken as proof that the header is already read. That is why a failed
  // read stores kNone there: a half-filled header would otherwise pass for a good one on the next
  // call.
  if (hdr->lnk_ofs != link) {
    *hdr = MDB_ulnk_hdr_type{};
    hdr->lnk_ofs = link;
    if (unsigned const s = MDB_get_lnk_hdr(wa, hdr, 0, nullptr, 0)) {
      hdr->lnk_ofs = mdb_next_road_sign::kNone;
      return s;
    }
  }
  return MDB_get_node_segpoint_idx(wa, node, hdr, idx, nullptr);
}

bool mdb_get_all_road_sign_strs(MDB_rte_nxt_sign_sws_type* s, uint32_t n, mdb_road_sign_str_data_type* recs) {
  // 20 is the size of s->txt, so a larger n would read past it.
  if (s == nullptr || recs == nullptr || n == 0 || n > 20) return false;
  for (uint32_t i = 0; i < n; ++i) {
    MDB_lbl_extra_data_list_type xtra;
    if (MDB_get_road_sign_label_ex(s->wa, s->txt[i], recs[i].txt, mdb_next_road_sign::kStrBytes, 0, 0, &xtra) !=
        MDB_OK)
      return false;
    // One empty text rejects the whole sign; the records before it are already filled, so recs is
    // of use only after true.
    if (recs[i].txt[0] == '\0') return false;
    recs[i].kind = mdb_sign_txt_kind(s->txt[i]);
  }
  return true;
}

bool MDB_get_nxt_road_sign_along_road(MDB_rte_nxt_sign_sws_type* s, char* s1, uint32_t l1, char* s2, uint32_t l2,
                                      char* s3, uint32_t l3, void const* sep, uint8_t* is_ramp) {
  namespace self = mdb_next_road_sign;
  if (s == nullptr || s->wa == nullptr || s1 == nullptr || s2 == nullptr || s3 == nullptr || is_ramp == nullptr)
    return false;
  // Cleared before the first search step, so the early false returns leave empty strings and not
  // the caller's old text.
  std::memset(s1, 0, l1);
  std::memset(s2, 0, l2);
  std::memset(s3, 0, l3);
  *is_ramp = 0;
  // The separator arrives in the system's form and is condensed in the map's code page.
  alignas(wchar_t) char sep_map[self::kStrBytes] = {};
  if (sep != nullptr) {
    auto const* wide = static_cast<wchar_t const*>(sep);
    // Cuts the separator so that a whole wide terminator from the zeroed buffer remains: with
    // 4-byte characters 151 / 4 - 1 = 36 are copied, 144 bytes of the 151.
    size_t const chars = std::min<size_t>(std::wcslen(wide), self::kStrBytes / sizeof(wchar_t) - 1);
    std::memcpy(sep_map, wide, chars * sizeof(wchar_t));
    mdb_cnvt_str_from_sys_frmt(sep_map, self::kStrBytes, s->wa->code_page);
  }

  if (MDB_get_nrst_nodes(s->wa, &s->start, &s->line, self::kReadOpts, &s->nrst_linfo, &s->nrst) != MDB_OK)
    return false;
  // Exactly one of the two bits must be set to give a direction: node_j becomes the junction ahead
  // and node_k the node behind.
  uint32_t const use = s->nrst.flags & (kMdbGoalUseA | kMdbGoalUseB);
  uint32_t node_j = self::kNone, node_k = self::kNone;
  if (use == kMdbGoalUseA) {
    node_j = s->nrst.node_a, node_k = s->nrst.node_b;
  } else if (use == kMdbGoalUseB) {
    node_j = s->nrst.node_b, node_k = s->nrst.node_a;
  } else {
    // Both ways open: the heading does not tell which end is ahead, so no sign is reported.
    return false;
  }
  if (node_j == self::kNone) return false;

  if (MDB_open_rte_nod_work_area(s->wa, &s->nod_wa, 0, 0) != MDB_OK) return false;
  self::NodeAreaGuard_t const guard{&s->nod_wa};
  uint8_t cnt = 0;
  if (MDB_get_node_adj_list(&s->nod_wa, node_j, s->adj, 6, &cnt, nullptr, nullptr, 0) != MDB_OK) return false;
  // With two adjacencies there is only the arriving road and its continuation, so nothing can turn
  // off.
  if (cnt < 3) return false;
  uint8_t arr = cnt;
  // cnt stands for "not found", and the loop ends at the first match. Node and link must both
  // agree, because two links can join the same pair of nodes.
  for (uint8_t i = 0; i < cnt && arr == cnt; ++i)
    if (s->adj[i].adj_node == node_k && s->adj[i].adj_link == s->nrst_linfo.lnk_ofs) arr = i;
  if (arr == cnt) return false;
  uint8_t straight = cnt;
  if (MDB_find_straight_adj(s->wa, s->adj, cnt, &s->lnk_hdr, arr, &straight, 0, nullptr) == 0) return false;
  // The straight-on search worked with this same header, so it is reset before get_node_index
  // starts to rely on its lnk_ofs.
  s->lnk_hdr = MDB_ulnk_hdr_type{};

  self::NodeIndexCtx_t ctx{s};
  MDB_rte_sign_loc_type loc;
  if (!mdb_find_sign_at_junction(s->wa, s->adj, cnt, arr, straight, node_j, &self::NodeIndex, &ctx, &loc))
    return false;
  s->sign.loc = loc;
  uint8_t n = 0;
  if (MDB_get_road_sign_text(s->wa, &loc, s->txt, 20, &n) != MDB_OK || n == 0) return false;

  // Whether the sign announces a ramp; a failed read leaves it unknown.
  MDB_ulnk_hdr_type dest;
  dest.lnk_ofs = loc.dest_lnk_id;
  uint8_t usage = 0;
  if (MDB_get_lnk_hdr(s->wa, &dest, 0, nullptr, 0) == MDB_OK &&
      MDB_get_lnk_rte_info(s->wa, &dest, nullptr, nullptr, &usage, nullptr, nullptr) == MDB_OK &&
      usage == self::kRampUsage)
    *is_ramp = 1;

  // A failed allocation gives null here and so a plain false, not an exception.
  std::unique_ptr<mdb_road_sign_str_data_type[]> const recs(new (std::nothrow) mdb_road_sign_str_data_type[n]);
  if (recs == nullptr || !mdb_get_all_road_sign_strs(s, n, recs.get())) return false;
  return mdb_get_road_sign_condensed_strs(s->wa, recs.get(), n, s1, l1, s2, l2, s3, l3, sep_map);
}
