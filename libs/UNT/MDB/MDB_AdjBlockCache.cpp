#include "MDB_AdjBlockCache.h"

#include <memory>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_RouteConfig.h"

namespace mdb_adj_block_cache {

// Sets of kWays blocks, kSets of them, made on a thread's first read; the records of all
// entries share one array of at most kRecords records (about 13 MB), and the entries hold at
// most kNodeTotal nodes together (about 3 MB), all emptied at once when either is full. A
// block keeps at most kNodes nodes.
constexpr uint32_t kSets = 1024;
constexpr uint32_t kWays = 8;
constexpr uint32_t kRecords = 1u << 18;
constexpr uint32_t kNodeTotal = 1u << 17;
constexpr uint32_t kNodes = 256;

// What a block's lists depend on besides the block header and the node records.
struct Key_t {
  void const* file = nullptr;
  void const* file2 = nullptr;
  uint32_t generation = 0;
  uint32_t map_id = 0;
  uint32_t nod_flags = 0, f2_node_ofst = 0, f2_node_len = 0;
  uint16_t f2_link_type_size = 0;
  uint8_t node_shift = 0, blk_shift = 0;
  uint8_t min_level = 0, all_levels = 0;
  // Bit 0: a configuration given.
  uint8_t given = 0;
  uint8_t vehicle_kind = 0, vehicle_subkind = 0, rush_hour_mode = 0;
  bool operator==(Key_t const&) const = default;
};

// Every field of the block header, as the decoder may read any of them.
bool AdjBlockSame(MDB_rte_node_block_type const& a, MDB_rte_node_block_type const& b) {
  return a.blk_id == b.blk_id && a.map_id == b.map_id && a.posn.lat == b.posn.lat && a.posn.lon == b.posn.lon &&
         a.restr_sect_len == b.restr_sect_len && a.link_cnt == b.link_cnt && a.ext_node_cnt == b.ext_node_cnt &&
         a.f1_tail == b.f1_tail && a.access_mask_cnt == b.access_mask_cnt && a.link_type_cnt == b.link_type_cnt &&
         a.opt_mask1 == b.opt_mask1 && a.opt_mask2 == b.opt_mask2 && a.opt_mask3 == b.opt_mask3 &&
         a.ext_bit1 == b.ext_bit1 && a.link_bits == b.link_bits && a.hdr_flags == b.hdr_flags &&
         a.blk_ndx == b.blk_ndx && a.base_link_id == b.base_link_id && a.prfrd_flags == b.prfrd_flags &&
         a.prfrd_cnt == b.prfrd_cnt && a.prfrd_bits == b.prfrd_bits && a.prfrd_map == b.prfrd_map &&
         a.sect_flags == b.sect_flags && a.blk_restr_len == b.blk_restr_len && a.veh_mod_cnt == b.veh_mod_cnt &&
         a.veh_mod_bits == b.veh_mod_bits && a.veh_mod_kinds == b.veh_mod_kinds && a.veh_mod_ofst == b.veh_mod_ofst &&
         a.elev_base0 == b.elev_base0 && a.elev_base1 == b.elev_base1 && a.elev_base2 == b.elev_base2 &&
         a.act_cnt == b.act_cnt && a.act_bits == b.act_bits && a.act_kinds == b.act_kinds && a.act_ofst == b.act_ofst;
}

// A node's list in the block entry: the node record's fields the decoder reads, and where
// its records lie in the shared array.
struct Node_t {
  uint32_t node_id = 0;
  int32_t lat = 0, lon = 0;
  uint8_t node_flags = 0, hdr_len = 0;
  uint8_t count = 0;
  uint32_t first = 0;
  uint32_t end = 0;
};

struct Block_t {
  Key_t key;
  MDB_rte_node_block_type blk;
  uint32_t epoch = 0;  // the shared array's epoch its records belong to; 0 unused
  std::vector<Node_t> nodes;
};

// A set's tags (one cache line for all its ways), apart from its entries so that the tags
// of all sets stay in the processor's cache.
struct alignas(64) Tags_t {
  uint64_t tags[kWays] = {};
};

struct Set_t {
  uint8_t next = 0;  // the way the next new block takes when all are used
  Block_t ways[kWays];
};

struct Table_t {
  std::unique_ptr<Tags_t[]> tags = std::make_unique<Tags_t[]>(kSets);
  std::unique_ptr<Set_t[]> sets = std::make_unique<Set_t[]>(kSets);
  std::vector<MDB_adj_node_info_type> recs;
  // Room for one list as the decoder writes it.
  std::unique_ptr<MDB_adj_node_info_type[]> scratch = std::make_unique<MDB_adj_node_info_type[]>(255);
  // The nodes the entries of this epoch hold.
  uint32_t nodes = 0;
  // The entry that served or took the last read.
  Block_t* last = nullptr;
  // Raised whenever the shared array is emptied: a block of an older epoch holds nothing.
  uint32_t epoch = 1;
};

thread_local bool tUse = true;
thread_local uint64_t tHits = 0;
thread_local std::unique_ptr<Table_t> tTable;

Table_t& AdjBlockTable() {
  if (!tTable) tTable = std::make_unique<Table_t>();
  return *tTable;
}

uint64_t AdjBlockTag(Key_t const& k, uint32_t blk_id) {
  uint64_t h = reinterpret_cast<uintptr_t>(k.file) * 0x9E3779B97F4A7C15ull ^ uint64_t{blk_id} * 0xC2B2AE3D27D4EB4Full;
  h ^= (uint64_t{k.generation} << 32 | k.map_id) * 0x165667B19E3779F9ull;
  h ^= (uint64_t{k.min_level} | uint64_t{k.all_levels} << 8 | uint64_t{k.given} << 16 |
        uint64_t{k.vehicle_kind} << 24 | uint64_t{k.vehicle_subkind} << 32 | uint64_t{k.rush_hour_mode} << 40) *
       0x100000001B3ull;
  // A full mix, so that the set (the low bits) depends on every bit of the inputs.
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h | 1;  // never 0, the tag of an unused way
}

}  // namespace mdb_adj_block_cache

bool mdb_adj_block_cache_use(bool on) {
  bool const was = mdb_adj_block_cache::tUse;
  mdb_adj_block_cache::tUse = on;
  if (!on) mdb_adj_block_cache_clear();
  return was;
}

void mdb_adj_block_cache_clear() {
  using namespace mdb_adj_block_cache;
  if (!tTable) return;
  Table_t& t = *tTable;
  t.recs.clear();
  // The entries' node lists freed, so that what the table holds stays within its bounds.
  if (t.nodes != 0)
    for (uint32_t i = 0; i < kSets; ++i)
      for (Block_t& b : t.sets[i].ways) std::vector<Node_t>().swap(b.nodes);
  t.nodes = 0;
  t.last = nullptr;
  ++t.epoch;
}

uint64_t mdb_adj_block_cache_hits() { return mdb_adj_block_cache::tHits; }

bool mdb_adj_block_list(MDB_rte_nod_wa_type* wa, MDB_rte_cfg_type const* cfg, MDB_rte_node_info_type const* node,
                        MDB_rte_node_block_type const* blk, uint8_t min_level, uint8_t all_levels,
                        MDB_adj_node_info_type* out, uint8_t max, uint8_t* cnt, uint32_t* end_ofst) {
  using namespace mdb_adj_block_cache;
  MDB_nod_wa_type const* nod = &wa->nod;
  if (!tUse || nod->file == nullptr) return false;
  Key_t k;
  k.file = nod->file;
  k.file2 = nod->file2;
  k.generation = mdb_file_generation();
  k.map_id = wa->map_id;
  k.nod_flags = nod->nod_flags;
  k.f2_node_ofst = nod->f2_node_ofst;
  k.f2_node_len = nod->f2_node_len;
  k.f2_link_type_size = nod->f2_link_type_size;
  k.node_shift = nod->node_shift;
  k.blk_shift = nod->blk_shift;
  k.min_level = min_level;
  k.all_levels = all_levels;
  if (cfg != nullptr) {
    k.given = 1;
    k.vehicle_kind = cfg->vehicle_kind;
    k.vehicle_subkind = cfg->vehicle_subkind;
    k.rush_hour_mode = cfg->rush_hour_mode;
  }
  Table_t& t = AdjBlockTable();
  // The block of the last read first (a search reads the nodes of one block in runs).
  Block_t* b = t.last;
  if (b == nullptr || b->epoch != t.epoch || !(b->key == k) || !AdjBlockSame(b->blk, *blk)) {
    b = nullptr;
    uint64_t const tag = AdjBlockTag(k, blk->blk_id);
    uint32_t const at = static_cast<uint32_t>((tag >> 1) % kSets);
    Tags_t const& tags = t.tags[at];
    Set_t& set = t.sets[at];
    for (uint32_t w = 0; w < kWays; ++w)
      if (tags.tags[w] == tag && set.ways[w].epoch == t.epoch && set.ways[w].key == k &&
          AdjBlockSame(set.ways[w].blk, *blk)) {
        b = &set.ways[w];
        break;
      }
    if (b != nullptr) t.last = b;
  }
  auto serve = [&](Node_t const& n) {
    if (n.count > max) return false;
    MDB_adj_node_info_type const* from = t.recs.data() + n.first;
    for (uint8_t i = 0; i < n.count; ++i) out[i] = from[i];
    *cnt = n.count;
    if (end_ofst != nullptr) *end_ofst = n.end;
    return true;
  };
  if (b != nullptr) {
    for (Node_t const& n : b->nodes)
      if (n.node_id == node->node_id && n.lat == node->posn.lat && n.lon == node->posn.lon &&
          n.node_flags == node->node_flags && n.hdr_len == node->hdr_len) {
        if (!serve(n)) return false;
        ++tHits;
        return true;
      }
  }
  // Decoded with room for any list: a list that fits in max reads the same whatever the
  // room beyond it (the decoder reaches the room's end only when one more record comes).
  MDB_adj_node_info_type* const recs = t.scratch.get();
  uint8_t got = 0;
  uint32_t end = 0;
  MDB_rte_adj_wa_type req;
  req.aw_nod = &wa->nod;
  req.aw_node = node;
  req.aw_blk = blk;
  req.aw_cnt_out = &got;
  req.aw_out = recs;
  req.aw_min_lvl = min_level;
  req.aw_max_cnt = 255;
  req.aw_end_out = &end;
  req.aw_keep_all = all_levels;
  if (MDB_rte_get_node_adj_list_frmt2(wa, &req, nullptr, cfg) != MDB_OK) return false;
  // Kept under the open-and-close count the decoding began with (a decoding that opened or
  // closed a file leaves an entry that no later read matches).
  if (t.recs.size() + got > kRecords || t.nodes >= kNodeTotal) mdb_adj_block_cache_clear();
  if (b == nullptr || b->epoch != t.epoch) {
    uint64_t const tag = AdjBlockTag(k, blk->blk_id);
    uint32_t const at = static_cast<uint32_t>((tag >> 1) % kSets);
    Tags_t& tags = t.tags[at];
    Set_t& set = t.sets[at];
    uint32_t w = 0;
    while (w < kWays && tags.tags[w] != 0 && set.ways[w].epoch == t.epoch) ++w;
    if (w == kWays) w = set.next, set.next = static_cast<uint8_t>((set.next + 1) % kWays);
    b = &set.ways[w];
    tags.tags[w] = tag;
    b->key = k;
    b->blk = *blk;
    if (b->epoch == t.epoch) t.nodes -= static_cast<uint32_t>(b->nodes.size());
    b->nodes.clear();
    b->epoch = t.epoch;
    t.last = b;
  }
  if (b->nodes.size() < kNodes) {
    Node_t n;
    n.node_id = node->node_id;
    n.lat = node->posn.lat;
    n.lon = node->posn.lon;
    n.node_flags = node->node_flags;
    n.hdr_len = node->hdr_len;
    n.count = got;
    n.first = static_cast<uint32_t>(t.recs.size());
    n.end = end;
    t.recs.insert(t.recs.end(), recs, recs + got);
    b->nodes.push_back(n);
    ++t.nodes;
  }
  if (got > max) return false;
  for (uint8_t i = 0; i < got; ++i) out[i] = recs[i];
  *cnt = got;
  if (end_ofst != nullptr) *end_ofst = end;
  return true;
}
