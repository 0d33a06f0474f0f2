#include "RTE_GuidanceLandmarks.h"

#include <algorithm>
#include <cstdlib>

#include "MDB_Landmarks.h"
#include "MDB_RouteConfig.h"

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
    c.ng_attrs = static_cast<uint16_t>((info->lm_attrs & 0x7F) | 0x1000);
    c.ng_kind = kind;
  }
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
    bool const drop = (c.ng_attrs & 0x40) || (c.ng_attrs & 0x30) == 0x30 ||
                      (c.ng_poi != 0 && c.ng_poi < (fast ? 66u : 36u));
    if (!drop) list->lm_cand[n++] = c;
  }
  list->lm_cand_cnt = n;
  if (n >= 2)
    std::stable_sort(list->lm_cand, list->lm_cand + n,
                     [](MDB_rte_natural_guidance_node_type const& a, MDB_rte_natural_guidance_node_type const& b) {
                       return compare_landmarks(&a, &b) < 0;
                     });
  if (rec->ng_cnt > 0 && rec->ng_slots[rec->ng_cnt - 1].ng_kind == 6) --rec->ng_cnt;
  for (int i = n - 1; i >= 0 && rec->ng_cnt < 4; --i) {
    rec->ng_slots[rec->ng_cnt++] = list->lm_cand[i];
    rec->ng_entry = list->lm_entry;
  }
  return rec->ng_cnt == 0 ? 1 : 0;
}
