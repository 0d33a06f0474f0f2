#include "MDB_AdjListCache.h"

#include <memory>
#include <type_traits>
#include <utility>

#include "MDB_AdjBlockCache.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_ThreadSlots.h"

namespace mdb_adj_list_cache {

// A direct-mapped table per thread, made on the first read: kSlots lists of up to kRecords
// records (about 1.9 MB). Nodes of more ways out are decoded every time.
constexpr uint32_t kSlots = 4096;
constexpr uint8_t kRecords = 8;

struct Slot_t {
  mdb_adj_list_key_type key;
  bool used = false;
  uint8_t count = 0;
  uint32_t end = 0;
  MDB_adj_node_info_type recs[kRecords];
};

thread_local uint64_t tHits = 0;
thread_local bool tSharedCfgOn = true;
thread_local bool tFromWholeOn = true;
thread_local uint64_t tFromWholeReads = 0;
// The most records a whole list is read with for a filtered read.
constexpr uint8_t kWholeRecords = 30;
constexpr uint32_t kAllOnes = 0xFFFFFFFF;

Slot_t& SlotFor(mdb_adj_list_key_type const& key) {
  // Every part of the key goes into the slot, so that reads of one node under several
  // filters and configurations do not push each other out.
  uint64_t h = reinterpret_cast<uintptr_t>(key.file) * 0x9E3779B97F4A7C15ull ^ key.node_id * 0xC2B2AE3Du;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
  mix(uint64_t{key.min_level} | uint64_t{key.all_levels} << 8 | uint64_t{key.given} << 16 |
      uint64_t{key.want_dir} << 24 | uint64_t{key.want_mark} << 32 | uint64_t{key.vehicle_kind} << 40 |
      uint64_t{key.vehicle_subkind} << 48 | uint64_t{key.rush_hour_mode} << 56);
  mix(uint64_t{key.want_node} | uint64_t{key.want_link} << 32);
  h ^= h >> 29;
  return mdb_thread_slot<Slot_t, kSlots>(h);
}

}  // namespace mdb_adj_list_cache

mdb_adj_list_key_type mdb_adj_list_key(MDB_nod_wa_type const* nod, MDB_rte_node_info_type const* node,
                                       MDB_rte_node_block_type const* blk, MDB_rte_adj_filter_type const* filter,
                                       MDB_rte_cfg_type const* cfg) {
  mdb_adj_list_key_type k;
  k.file = nod->file;
  k.file2 = nod->file2;
  k.generation = mdb_file_generation();
  k.node_id = node->node_id;
  k.blk_id = blk->blk_id;
  k.lat = node->posn.lat;
  k.lon = node->posn.lon;
  k.blk_lat = blk->posn.lat;
  k.blk_lon = blk->posn.lon;
  k.node_flags = node->node_flags;
  k.hdr_len = node->hdr_len;
  k.nod_flags = nod->nod_flags;
  k.f2_node_ofst = nod->f2_node_ofst;
  k.f2_node_len = nod->f2_node_len;
  k.f2_link_type_size = nod->f2_link_type_size;
  k.node_shift = nod->node_shift;
  k.blk_shift = nod->blk_shift;
  if (filter != nullptr) {
    k.min_level = filter->min_level;
    k.all_levels = filter->all_levels;
    if (filter->want_node) k.given |= 1, k.want_node = *filter->want_node;
    if (filter->want_link) k.given |= 2, k.want_link = *filter->want_link;
    if (filter->want_dir) k.given |= 4, k.want_dir = *filter->want_dir;
    if (filter->want_mark) k.given |= 8, k.want_mark = *filter->want_mark;
  }
  // The decoder reads the configuration only for the block's vehicle modifiers (a vehicle
  // subkind given and the block holding modifiers) and the rush-hour classes (a rush-hour mode
  // and a graph that has them): a configuration that asks for neither reads as none, so the
  // goal checks' reads with and without the route configuration share their lists.
  bool const veh_mods = cfg != nullptr && cfg->vehicle_subkind != 255 && blk->veh_mod_cnt != 0;
  bool const rush_hour = cfg != nullptr && cfg->rush_hour_mode != 0 && ((nod->nod_flags >> 14) & 1);
  if (veh_mods || rush_hour || (cfg != nullptr && !mdb_adj_list_cache::tSharedCfgOn)) {
    k.given |= 16;
    k.vehicle_kind = cfg->vehicle_kind;
    k.vehicle_subkind = cfg->vehicle_subkind;
    k.rush_hour_mode = cfg->rush_hour_mode;
  }
  return k;
}

bool mdb_adj_list_cache_find(mdb_adj_list_key_type const& key, MDB_adj_node_info_type* out, uint8_t max,
                             uint8_t* cnt, uint32_t* end_ofst) {
  using namespace mdb_adj_list_cache;
  if (key.file == nullptr) return false;
  Slot_t const& slot = SlotFor(key);
  // A list that fits in max reads the same whatever the room beyond it.
  if (!slot.used || slot.count > max || !(slot.key == key)) return false;
  for (uint8_t i = 0; i < slot.count; ++i) out[i] = slot.recs[i];
  *cnt = slot.count;
  if (end_ofst != nullptr) *end_ofst = slot.end;
  ++tHits;
  return true;
}

void mdb_adj_list_cache_keep(mdb_adj_list_key_type const& key, MDB_adj_node_info_type const* recs, uint8_t cnt,
                             uint32_t end_ofst) {
  using namespace mdb_adj_list_cache;
  if (key.file == nullptr || cnt > kRecords) return;
  Slot_t& slot = SlotFor(key);
  slot.key = key;
  slot.used = true;
  slot.count = cnt;
  slot.end = end_ofst;
  for (uint8_t i = 0; i < cnt; ++i) slot.recs[i] = recs[i];
}

bool mdb_set_adj_list_cfg_shared(bool on) { return std::exchange(mdb_adj_list_cache::tSharedCfgOn, on); }

uint64_t mdb_adj_list_cache_hits() { return mdb_adj_list_cache::tHits + mdb_adj_block_cache_hits(); }

bool mdb_adj_list_from_whole(MDB_rte_nod_wa_type* nod_wa, MDB_rte_cfg_type const* cfg,
                             MDB_rte_node_info_type const* node, MDB_rte_node_block_type* blk,
                             MDB_rte_adj_filter_type const& filter, MDB_adj_node_info_type* out, uint8_t max,
                             uint8_t* cnt, uint32_t* end_ofst, unsigned* status) {
  using namespace mdb_adj_list_cache;
  if (!tFromWholeOn || filter.all_levels == 0 || filter.min_level != 0 || filter.want_dir != nullptr ||
      filter.want_mark != nullptr || (filter.want_node == nullptr && filter.want_link == nullptr))
    return false;
  if ((filter.want_node != nullptr && *filter.want_node == kAllOnes) ||
      (filter.want_link != nullptr && *filter.want_link == kAllOnes))
    return false;
  // The decoder reads the configuration only for these two (see mdb_adj_list_key).
  bool const veh_mods = cfg != nullptr && cfg->vehicle_subkind != 255 && blk->veh_mod_cnt != 0;
  bool const rush_hour = cfg != nullptr && cfg->rush_hour_mode != 0 && ((nod_wa->nod.nod_flags >> 14) & 1);
  MDB_rte_cfg_type const* const whole_cfg = veh_mods || rush_hour ? cfg : nullptr;
  MDB_rte_adj_filter_type levels;
  levels.all_levels = filter.all_levels;
  // Raw room: every reader writes each record it hands out whole, and only the records below
  // the count are read (thirty records constructed at every read cost more than the filter).
  static_assert(std::is_trivially_copyable_v<MDB_adj_node_info_type> &&
                std::is_trivially_destructible_v<MDB_adj_node_info_type>);
  alignas(MDB_adj_node_info_type) unsigned char room[kWholeRecords * sizeof(MDB_adj_node_info_type)];
  auto* const whole = reinterpret_cast<MDB_adj_node_info_type*>(room);
  uint8_t n = 0;
  uint32_t end = 0;
  if (MDB_rte_get_node_adj_list(nod_wa, nullptr, whole_cfg, node, blk, whole, kWholeRecords, &n, &end, &levels) !=
      MDB_OK)
    return false;
  ++tFromWholeReads;
  uint8_t kept = 0;
  for (uint8_t i = 0; i < n; ++i) {
    MDB_adj_node_info_type const& r = whole[i];
    if (filter.want_node != nullptr && r.adj_node != *filter.want_node) continue;
    if (filter.want_link != nullptr && r.adj_link != *filter.want_link) continue;
    if (kept >= max) {
      *cnt = kept;
      *status = MDB_NO_ROOM;
      return true;
    }
    out[kept++] = r;
  }
  *cnt = kept;
  if (end_ofst != nullptr) *end_ofst = end;
  *status = MDB_OK;
  return true;
}

bool mdb_set_adj_list_from_whole(bool on) { return std::exchange(mdb_adj_list_cache::tFromWholeOn, on); }

uint64_t mdb_adj_list_from_whole_reads() { return mdb_adj_list_cache::tFromWholeReads; }
