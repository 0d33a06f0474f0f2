/*
 * Fills a manoeuvre's four landmark slots from two sources that share the record's ng_cnt.
 * Junction landmarks are derived from facts about the node and appended at once. Stored landmarks
 * wait in a candidate list while lm_pending tracks how far their restriction reaches; attaching
 * then filters and sorts them and copies them behind what the record already holds, so they get
 * only the slots left over.
 */
#include "RTE_GuidanceLandmarks.h"

#include <algorithm>
#include <cstdlib>

#include "MDB_Landmarks.h"
#include "MDB_RouteConfig.h"

namespace rte_guidance_landmarks {

void Add(MDB_rte_natural_guidance_route_info_type* rec, rte_jlm_input_type const* in, uint8_t kind, uint32_t id,
         uint16_t pos) {
  if (rec->ng_cnt >= 4) return;
  MDB_rte_natural_guidance_node_type& s = rec->ng_slots[rec->ng_cnt++];
  s = MDB_rte_natural_guidance_node_type{};
  s.ng_id = id;
  s.ng_node = in->node;
  // The position sits from bit 9 upwards: 4 becomes 0x800, and the low bits that compare_landmarks
  // reads stay 0.
  s.ng_attrs = static_cast<uint16_t>(pos << 9);
  s.ng_kind = kind;
  s.ng_valid = 1;
  rec->ng_entry = in->entry;
}

}  // namespace rte_guidance_landmarks

void rte_add_junction_landmarks(MDB_rte_natural_guidance_route_info_type* rec, rte_jlm_input_type const* in) {
  using rte_guidance_landmarks::Add;
  constexpr uint32_t kNone = 0xFFFFFFFF;
  constexpr uint32_t kSideBits = 3u << 3;
  if (in->node_kind >= 1 && in->node_kind <= 3) {
    Add(rec, in, static_cast<uint8_t>(in->node_kind + 2), kNone, 1);
  } else if (in->in_w_b12 || in->out_w_b12) {
    uint16_t const pos = in->in_w_b12 && in->out_w_b12 ? 4 : (in->in_w_b12 ? 3 : 5);
    Add(rec, in, 7, in->in_w_b12 ? in->in_link : in->out_link, pos);
  } else if (!(in->in_class == 9 || (in->in_flags & kSideBits)) && (in->out_class == 9 || (in->out_flags & kSideBits))) {
    Add(rec, in, 13, in->out_link, 7);
  }
  if ((in->choice_cnt == 2 || in->dual_t) && !in->ramp_others && !in->no_mnvr_restr && !(in->in_attr & 0x10) &&
      !(in->out_attr & 0x10) && !in->in_ring && !in->out_ring && in->ahead_far_cnt == 2) {
    // Returning here means one call never adds both kind 8 and kind 6.
    Add(rec, in, 8, kNone, 1);
    return;
  }
  bool const a6 = in->in_attr & 0x40, b6 = in->out_attr & 0x40;
  // Kind 6 goes in last, which lets rte_attach_landmarks find it by looking at the final slot
  // alone.
  if (a6 || b6) Add(rec, in, 6, a6 ? in->in_link : in->out_link, a6 && b6 ? 6 : (a6 ? 3 : 7));
}

int compare_landmarks(MDB_rte_natural_guidance_node_type const* a, MDB_rte_natural_guidance_node_type const* b) {
  if (a->ng_poi != 0 && b->ng_poi != 0) return a->ng_poi < b->ng_poi ? -1 : (a->ng_poi > b->ng_poi ? 1 : 0);
  return static_cast<int>(a->ng_attrs & 0xF) - static_cast<int>(b->ng_attrs & 0xF);
}

uint8_t compare_elevations(int16_t a, int16_t b, MDB_rte_cfg_type const* cfg) {
  constexpr int16_t kUnknown = -32768;
  if (a == kUnknown && b == kUnknown) return 0;
  if (a == kUnknown || b == kUnknown) return 1;
  return std::abs(int{a} - int{b}) >= cfg->elev_step ? 1 : 0;
}

unsigned rte_gather_landmark(rte_lm_cand_list_type* list, unsigned status,
                             MDB_rte_natural_guidance_info_type const* info, uint32_t node, uint8_t kind,
                             uint32_t further) {
  if (list->lm_cand_cnt < kRteLandmarkCandMax) {
    if (status == 3) return 0;
    if (status != 0) return status;
    MDB_rte_natural_guidance_node_type& c = list->lm_cand[list->lm_cand_cnt++];
    c = MDB_rte_natural_guidance_node_type{};
    c.ng_id = info->lm_label;
    c.ng_node = node;
    c.ng_poi = info->lm_poi;
    // 0x1000 is position 8 in the field that Add fills with pos << 9.
    c.ng_attrs = static_cast<uint16_t>((info->lm_attrs & 0x7F) | 0x1000);
    c.ng_kind = kind;
  }
  // The extra one keeps 0 free for "nothing pending": further 2 stores 3, and three type 0 calls
  // bring it to 0, after which lm_entry no longer moves.
  if (further != 0) list->lm_pending = further + 1;
  return 0;
}

uint8_t rte_attach_landmarks(rte_lm_cand_list_type* list, MDB_rte_natural_guidance_route_info_type* rec,
                             uint16_t entry, uint8_t type) {
  if (type == 0) {
    if (list->lm_pending) --list->lm_pending;
    return 1;
  }
  if (list->lm_pending) {
    list->lm_pending = 0;
    list->lm_entry = entry;
  }
  bool const fast = list->hist_speed ? list->hist_speed > 30 : (list->road_class == 8 || list->road_class > 2);
  uint8_t n = 0;
  for (uint8_t i = 0; i < list->lm_cand_cnt; ++i) {
    MDB_rte_natural_guidance_node_type const& c = list->lm_cand[i];
    // A candidate with value 50 survives at speed 30 but is dropped at 31; a value of 0 is exempt
    // from this limit.
    bool const drop = (c.ng_attrs & 0x40) || (c.ng_attrs & 0x30) == 0x30 ||
                      (c.ng_poi != 0 && c.ng_poi < (fast ? 66u : 36u));
    // n never passes i, so packing in place overwrites no candidate still to be tested.
    if (!drop) list->lm_cand[n++] = c;
  }
  list->lm_cand_cnt = n;
  if (n >= 2)
    std::stable_sort(list->lm_cand, list->lm_cand + n,
                     [](MDB_rte_natural_guidance_node_type const& a, MDB_rte_natural_guidance_node_type const& b) {
                       return compare_landmarks(&a, &b) < 0;
                     });
  if (rec->ng_cnt > 0 && rec->ng_slots[rec->ng_cnt - 1].ng_kind == 6) --rec->ng_cnt;
  // Walking down from the end takes the highest ranked first: six candidates and one used slot
  // copy indices 5, 4 and 3.
  for (int i = n - 1; i >= 0 && rec->ng_cnt < 4; --i) {
    rec->ng_slots[rec->ng_cnt++] = list->lm_cand[i];
    rec->ng_entry = list->lm_entry;
  }
  return rec->ng_cnt == 0 ? 1 : 0;
}
