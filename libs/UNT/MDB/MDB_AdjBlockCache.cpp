#include "MDB_AdjBlockCache.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <memory>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_ThreadSlots.h"

namespace mdb_adj_block_cache {
namespace {

// Sets of kWays blocks, kSets of them, made on a thread's first read. The kept lists of all
// entries lie in one array of packed records and one of whole records (for the lists that do
// not pack), together at most kRecordBytes (about 13 MB: 2^18 whole records, or half as many
// again packed); the entries hold at most kNodeTotal nodes together (about 3 MB). All of it
// is emptied at once when either is full. A block keeps at most kNodes nodes; the first
// kSlotNodes of them are found through the entry's own table of kSlots slots, the others by
// a search.
constexpr uint32_t kSets = 1024;
constexpr uint32_t kWays = 8;
constexpr std::size_t kRecordBytes = (std::size_t{1} << 18) * sizeof(MDB_adj_node_info_type);
constexpr uint32_t kNodeTotal = 1u << 17;
constexpr uint32_t kNodes = 256;
constexpr uint32_t kSlots = 64;
constexpr uint32_t kSlotNodes = 48;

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

// Every field of the block header, as the decoder may read any of them: compared as the
// runs of fields that lie next to one another without padding (the asserts below hold each
// run to its fields), which is a few wide compares instead of one per field.
#define MDB_ADJ_BLOCK_NEXT(a, b) \
  static_assert(offsetof(MDB_rte_node_block_type, b) == offsetof(MDB_rte_node_block_type, a) + sizeof(MDB_rte_node_block_type::a))
MDB_ADJ_BLOCK_NEXT(blk_id, map_id);
MDB_ADJ_BLOCK_NEXT(map_id, posn);
MDB_ADJ_BLOCK_NEXT(posn, restr_sect_len);
MDB_ADJ_BLOCK_NEXT(restr_sect_len, link_cnt);
MDB_ADJ_BLOCK_NEXT(link_cnt, ext_node_cnt);
MDB_ADJ_BLOCK_NEXT(ext_node_cnt, f1_tail);
MDB_ADJ_BLOCK_NEXT(f1_tail, access_mask_cnt);
MDB_ADJ_BLOCK_NEXT(access_mask_cnt, link_type_cnt);
MDB_ADJ_BLOCK_NEXT(link_type_cnt, opt_mask1);
MDB_ADJ_BLOCK_NEXT(opt_mask1, opt_mask2);
MDB_ADJ_BLOCK_NEXT(opt_mask2, opt_mask3);
MDB_ADJ_BLOCK_NEXT(opt_mask3, ext_bit1);
MDB_ADJ_BLOCK_NEXT(link_bits, hdr_flags);
MDB_ADJ_BLOCK_NEXT(blk_ndx, base_link_id);
MDB_ADJ_BLOCK_NEXT(base_link_id, prfrd_flags);
MDB_ADJ_BLOCK_NEXT(prfrd_flags, prfrd_cnt);
MDB_ADJ_BLOCK_NEXT(prfrd_cnt, prfrd_bits);
MDB_ADJ_BLOCK_NEXT(prfrd_map, sect_flags);
MDB_ADJ_BLOCK_NEXT(blk_restr_len, veh_mod_cnt);
MDB_ADJ_BLOCK_NEXT(veh_mod_cnt, veh_mod_bits);
MDB_ADJ_BLOCK_NEXT(veh_mod_bits, veh_mod_kinds);
MDB_ADJ_BLOCK_NEXT(veh_mod_kinds, veh_mod_ofst);
MDB_ADJ_BLOCK_NEXT(veh_mod_ofst, elev_base0);
MDB_ADJ_BLOCK_NEXT(elev_base0, elev_base1);
MDB_ADJ_BLOCK_NEXT(elev_base1, elev_base2);
MDB_ADJ_BLOCK_NEXT(elev_base2, act_cnt);
MDB_ADJ_BLOCK_NEXT(act_cnt, act_bits);
MDB_ADJ_BLOCK_NEXT(act_bits, act_kinds);
#undef MDB_ADJ_BLOCK_NEXT
static_assert(sizeof(scposn_type) == 8 && std::is_trivially_copyable_v<scposn_type>);
static_assert(offsetof(MDB_rte_node_block_type, act_ofst) + 4 == sizeof(MDB_rte_node_block_type));

template <std::size_t kFrom, std::size_t kTo>
bool AdjBlockRunSame(MDB_rte_node_block_type const& a, MDB_rte_node_block_type const& b) {
  return std::memcmp(reinterpret_cast<char const*>(&a) + kFrom, reinterpret_cast<char const*>(&b) + kFrom, kTo - kFrom) == 0;
}

bool AdjBlockSame(MDB_rte_node_block_type const& a, MDB_rte_node_block_type const& b) {
  using B = MDB_rte_node_block_type;
  return AdjBlockRunSame<offsetof(B, blk_id), offsetof(B, ext_bit1) + 1>(a, b) &&
         AdjBlockRunSame<offsetof(B, link_bits), offsetof(B, hdr_flags) + 2>(a, b) &&
         AdjBlockRunSame<offsetof(B, blk_ndx), offsetof(B, prfrd_bits) + 1>(a, b) &&
         AdjBlockRunSame<offsetof(B, prfrd_map), offsetof(B, sect_flags) + 1>(a, b) &&
         AdjBlockRunSame<offsetof(B, blk_restr_len), offsetof(B, act_kinds) + 2>(a, b) && a.act_ofst == b.act_ofst;
}

// A kept record in 32 bytes instead of 48: the metres are worked out from the distance again,
// the reserved fields are 0, adj_bits2 is one bit, the preferred mask is 0, and the primary
// node is coded in a byte (kPrimaryNone all ones, kPrimarySelf the record's own far node,
// else the far node of that record of the same list). A list with any record outside this
// form is kept whole. The bytes from adj_link_ndx to reserved1 are kept as they lie in the
// record, so that they are copied in one piece.
constexpr std::size_t kPackedMidFrom = offsetof(MDB_adj_node_info_type, adj_link_ndx);
constexpr std::size_t kPackedMidTo = offsetof(MDB_adj_node_info_type, reserved2);
static_assert(kPackedMidTo - kPackedMidFrom == 12);
static_assert(offsetof(MDB_adj_node_info_type, adj_primary_ordinal) == offsetof(MDB_adj_node_info_type, adj_ordinal) + 1);
struct Packed_t {
  uint32_t adj_node, adj_link, dist, adj_flags;
  uint8_t mid[12];
  uint8_t adj_ordinal, adj_primary_ordinal, adj_bits2, primary;
};
static_assert(sizeof(Packed_t) == 32);
constexpr uint8_t kPrimaryNone = 0xFF;
constexpr uint8_t kPrimarySelf = 0xFE;

// Distance units to metres, as mdb_rte_dist_to_m gives them (here where it inlines).
inline uint32_t AdjBlockMetres(uint32_t dist) {
  return static_cast<uint32_t>((uint64_t{dist} * 40076594u + (uint64_t{1} << 31)) >> 32);
}

// Packs a list into to (count records); false when a record does not take the packed form.
bool AdjBlockPack(MDB_adj_node_info_type const* from, uint8_t count, Packed_t* to) {
  for (uint8_t i = 0; i < count; ++i) {
    MDB_adj_node_info_type const& r = from[i];
    if (r.adj_prfrd_mask != 0 || r.reserved1 != 0 || r.reserved2 != 0 || r.reserved3 != 0 || r.adj_bits2 > 1 ||
        r.dist_m != mdb_rte_dist_to_m(r.dist))
      return false;
    uint8_t primary = kPrimaryNone;
    if (r.primary_node == r.adj_node) {
      primary = kPrimarySelf;
    } else if (r.primary_node != 0xFFFFFFFF) {
      uint8_t j = 0;
      while (j < count && from[j].adj_node != r.primary_node) ++j;
      if (j == count || j >= kPrimarySelf) return false;
      primary = j;
    }
    Packed_t& p = to[i];
    p.adj_node = r.adj_node;
    p.adj_link = r.adj_link;
    p.dist = r.dist;
    p.adj_flags = r.adj_flags;
    std::memcpy(p.mid, reinterpret_cast<char const*>(&r) + kPackedMidFrom, sizeof p.mid);
    p.adj_ordinal = r.adj_ordinal;
    p.adj_primary_ordinal = r.adj_primary_ordinal;
    p.adj_bits2 = static_cast<uint8_t>(r.adj_bits2);
    p.primary = primary;
  }
  return true;
}

// The record written in five stores of whole words: far node and link, metres, distance and
// flags, primary node with the zero preferred mask, the bytes from adj_link_ndx to reserved1,
// and the last eight bytes (reserved2, the ordinals, adj_bits2, reserved3) built as one word.
static_assert(offsetof(MDB_adj_node_info_type, adj_link) == 4 && offsetof(MDB_adj_node_info_type, dist_m) == 8 &&
              offsetof(MDB_adj_node_info_type, dist) == 12 && offsetof(MDB_adj_node_info_type, adj_flags) == 16 &&
              offsetof(MDB_adj_node_info_type, primary_node) == 20 && offsetof(MDB_adj_node_info_type, adj_prfrd_mask) == 24 &&
              kPackedMidFrom == 28 && offsetof(MDB_adj_node_info_type, reserved2) == 40 &&
              offsetof(MDB_adj_node_info_type, adj_ordinal) == 42 && offsetof(MDB_adj_node_info_type, adj_bits2) == 44 &&
              offsetof(MDB_adj_node_info_type, reserved3) == 46 && sizeof(MDB_adj_node_info_type) == 48);
static_assert(std::endian::native == std::endian::little, "the words are built low byte first");
static_assert(offsetof(Packed_t, dist) == 8 && offsetof(Packed_t, adj_flags) == 12 && offsetof(Packed_t, mid) == 16);
inline void AdjBlockUnpack(Packed_t const* from, uint8_t count, MDB_adj_node_info_type* to) {
  for (uint8_t i = 0; i < count; ++i) {
    Packed_t const& p = from[i];
    auto* r = reinterpret_cast<unsigned char*>(&to[i]);
    uint32_t const primary = p.primary == kPrimaryNone ? 0xFFFFFFFF
                             : p.primary == kPrimarySelf ? p.adj_node
                                                         : from[p.primary].adj_node;
    uint32_t const metres = AdjBlockMetres(p.dist);
    uint64_t const primary_mask = primary;
    uint64_t const tail = uint64_t{p.adj_ordinal} << 16 | uint64_t{p.adj_primary_ordinal} << 24 |
                          uint64_t{p.adj_bits2} << 32;
    std::memcpy(r, &p, 8);
    std::memcpy(r + 8, &metres, 4);
    std::memcpy(r + 12, &p.dist, 8);
    std::memcpy(r + 20, &primary_mask, 8);
    std::memcpy(r + 28, p.mid, 12);
    std::memcpy(r + 40, &tail, 8);
  }
}

// A node's list in the block entry: the node record's fields the decoder reads, and where
// its records lie (in the packed array, or in the whole one when it does not pack).
struct Node_t {
  uint32_t node_id = 0;
  int32_t lat = 0, lon = 0;
  uint32_t first = 0;
  uint32_t end = 0;
  uint8_t node_flags = 0, hdr_len = 0;
  uint8_t count = 0;
  // kNodeWhole: the records lie in the whole array. kNodeRead: the node record and the
  // entry's block header are those the combined reader read from the file under the key.
  uint8_t whole = 0;
};
constexpr uint8_t kNodeWhole = 1;
constexpr uint8_t kNodeRead = 2;
static_assert(sizeof(Node_t) == 24);

// The slot of a node id in an entry's table (the high bits of a multiplicative hash: the ids
// of one block lie close together).
uint32_t AdjBlockSlot(uint32_t node_id) { return (node_id * 0x9E3779B1u) >> 26; }
static_assert(kSlots == 64);

struct Block_t {
  Key_t key;
  MDB_rte_node_block_type blk;
  uint32_t epoch = 0;  // the arrays' epoch its records belong to; 0 unused
  // Open addressing over the first kSlotNodes nodes: 0 empty, else the node's place + 1.
  uint8_t slots[kSlots] = {};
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
  std::vector<Packed_t> recs;
  std::vector<MDB_adj_node_info_type> whole;
  // Room for one list as the decoder writes it, and for it packed.
  std::unique_ptr<MDB_adj_node_info_type[]> scratch = std::make_unique<MDB_adj_node_info_type[]>(255);
  std::unique_ptr<Packed_t[]> packed = std::make_unique<Packed_t[]>(255);
  // The nodes the entries of this epoch hold.
  uint32_t nodes = 0;
  // The entry that served or took the last read.
  Block_t* last = nullptr;
  // Raised whenever the arrays are emptied: a block of an older epoch holds nothing.
  uint32_t epoch = 1;
};

thread_local bool tUse = true;
thread_local bool tPack = true;
thread_local uint64_t tHits = 0;
thread_local uint64_t tNodeHits = 0;
thread_local std::unique_ptr<Table_t> tTable;
// The table as a plain pointer, which a read takes without the thread-local guard that the
// owner above needs.
thread_local Table_t* tTableAt = nullptr;

[[gnu::noinline]] Table_t& AdjBlockTableMade() {
  tTable = std::make_unique<Table_t>();
  tTableAt = tTable.get();
  return *tTableAt;
}

// The thread's table, made on its first read (the check inline, the making out of line).
inline Table_t& AdjBlockTable() {
  if (tTableAt == nullptr) [[unlikely]]
    return AdjBlockTableMade();
  return *tTableAt;
}

uint64_t AdjBlockTag(Key_t const& k, uint32_t blk_id) {
  uint64_t h = reinterpret_cast<uintptr_t>(k.file) * 0x9E3779B97F4A7C15ull ^ uint64_t{blk_id} * 0xC2B2AE3D27D4EB4Full;
  h ^= (uint64_t{k.generation} << 32 | k.map_id) * 0x165667B19E3779F9ull;
  h ^= (uint64_t{k.min_level} | uint64_t{k.all_levels} << 8 | uint64_t{k.given} << 16 |
        uint64_t{k.vehicle_kind} << 24 | uint64_t{k.vehicle_subkind} << 32 | uint64_t{k.rush_hour_mode} << 40) *
       0x100000001B3ull;
  // A full mix, so that the set (the low bits) depends on every bit of the inputs.
  h = mdb_slot_mix(h);
  return h | 1;  // never 0, the tag of an unused way
}

// A kept node's records written out.
inline void AdjBlockServe(Table_t const& t, Node_t const& n, MDB_adj_node_info_type* out) {
  if (n.whole & kNodeWhole)
    for (uint8_t i = 0; i < n.count; ++i) out[i] = t.whole[n.first + i];
  else
    AdjBlockUnpack(t.recs.data() + n.first, n.count, out);
}

}  // namespace
}  // namespace mdb_adj_block_cache

bool mdb_adj_block_cache_use(bool on) {
  bool const was = mdb_adj_block_cache::tUse;
  mdb_adj_block_cache::tUse = on;
  if (!on) mdb_adj_block_cache_clear();
  return was;
}

bool mdb_adj_block_cache_pack(bool on) {
  bool const was = mdb_adj_block_cache::tPack;
  mdb_adj_block_cache::tPack = on;
  mdb_adj_block_cache_clear();
  return was;
}

void mdb_adj_block_cache_clear() {
  using namespace mdb_adj_block_cache;
  if (tTableAt == nullptr) return;
  Table_t& t = *tTableAt;
  t.recs.clear();
  t.whole.clear();
  // The entries' node lists freed, so that what the table holds stays within its bounds.
  if (t.nodes != 0)
    for (uint32_t i = 0; i < kSets; ++i)
      for (Block_t& b : t.sets[i].ways) std::vector<Node_t>().swap(b.nodes);
  t.nodes = 0;
  t.last = nullptr;
  ++t.epoch;
}

uint64_t mdb_adj_block_cache_hits() { return mdb_adj_block_cache::tHits; }

uint64_t mdb_adj_block_node_hits() { return mdb_adj_block_cache::tNodeHits; }

namespace mdb_adj_block_cache {
namespace {

// What a read's lists depend on besides the block header and the node record.
Key_t AdjBlockKey(MDB_rte_nod_wa_type const* wa, MDB_rte_cfg_type const* cfg, uint8_t min_level, uint8_t all_levels) {
  MDB_nod_wa_type const* nod = &wa->nod;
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
  return k;
}

// The node's list read through the entry of (k, blk): from the entry when it holds the node,
// else decoded and kept. True with the records written as mdb_adj_block_list says; at is
// then the entry's node (nullptr when the entry had no room for it).
bool AdjBlockRead(Table_t& t, Key_t const& k, MDB_rte_nod_wa_type* wa, MDB_rte_cfg_type const* cfg,
                  MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* blk, uint8_t min_level,
                  uint8_t all_levels, MDB_adj_node_info_type* out, uint8_t max, uint8_t* cnt, uint32_t* end_ofst,
                  Block_t** way, Node_t** at) {
  *way = nullptr;
  *at = nullptr;
  // The block of the last read first (a search reads the nodes of one block in runs).
  Block_t* b = t.last;
  uint64_t tag = 0;
  if (b == nullptr || b->epoch != t.epoch || !(b->key == k) || !AdjBlockSame(b->blk, *blk)) {
    b = nullptr;
    tag = AdjBlockTag(k, blk->blk_id);
    uint32_t const set_at = static_cast<uint32_t>((tag >> 1) % kSets);
    Tags_t const& tags = t.tags[set_at];
    Set_t& set = t.sets[set_at];
    for (uint32_t w = 0; w < kWays; ++w)
      if (tags.tags[w] == tag && set.ways[w].epoch == t.epoch && set.ways[w].key == k &&
          AdjBlockSame(set.ways[w].blk, *blk)) {
        b = &set.ways[w];
        break;
      }
    if (b != nullptr) t.last = b;
  }
  auto same_node = [&](Node_t const& n) {
    return n.node_id == node->node_id && n.lat == node->posn.lat && n.lon == node->posn.lon &&
           n.node_flags == node->node_flags && n.hdr_len == node->hdr_len;
  };
  uint32_t const slot = AdjBlockSlot(node->node_id);
  if (b != nullptr) {
    // The node through the entry's table, then among the nodes beyond the table.
    Node_t* found = nullptr;
    for (uint32_t i = slot; b->slots[i] != 0; i = (i + 1) % kSlots) {
      Node_t& n = b->nodes[b->slots[i] - 1u];
      if (same_node(n)) {
        found = &n;
        break;
      }
    }
    for (std::size_t i = kSlotNodes; found == nullptr && i < b->nodes.size(); ++i)
      if (same_node(b->nodes[i])) found = &b->nodes[i];
    if (found != nullptr) {
      Node_t const& n = *found;
      if (n.count > max) return false;
      AdjBlockServe(t, n, out);
      *cnt = n.count;
      if (end_ofst != nullptr) *end_ofst = n.end;
      ++tHits;
      *way = b;
      *at = found;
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
  bool const packs = tPack && AdjBlockPack(recs, got, t.packed.get());
  std::size_t const bytes = (t.recs.size() + (packs ? got : 0)) * sizeof(Packed_t) +
                            (t.whole.size() + (packs ? 0 : got)) * sizeof(MDB_adj_node_info_type);
  if (bytes > kRecordBytes || t.nodes >= kNodeTotal) mdb_adj_block_cache_clear();
  if (b == nullptr || b->epoch != t.epoch) {
    if (tag == 0) tag = AdjBlockTag(k, blk->blk_id);
    uint32_t const set_at = static_cast<uint32_t>((tag >> 1) % kSets);
    Tags_t& tags = t.tags[set_at];
    Set_t& set = t.sets[set_at];
    uint32_t w = 0;
    while (w < kWays && tags.tags[w] != 0 && set.ways[w].epoch == t.epoch) ++w;
    if (w == kWays) w = set.next, set.next = static_cast<uint8_t>((set.next + 1) % kWays);
    b = &set.ways[w];
    tags.tags[w] = tag;
    b->key = k;
    b->blk = *blk;
    if (b->epoch == t.epoch) t.nodes -= static_cast<uint32_t>(b->nodes.size());
    b->nodes.clear();
    std::fill(b->slots, b->slots + kSlots, uint8_t{0});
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
    n.end = end;
    n.whole = packs ? 0 : kNodeWhole;
    if (packs) {
      n.first = static_cast<uint32_t>(t.recs.size());
      t.recs.insert(t.recs.end(), t.packed.get(), t.packed.get() + got);
    } else {
      n.first = static_cast<uint32_t>(t.whole.size());
      t.whole.insert(t.whole.end(), recs, recs + got);
    }
    // A node of the same id kept before under another node record stays where it is: the
    // table finds whichever matches.
    if (b->nodes.size() < kSlotNodes) {
      uint32_t i = slot;
      while (b->slots[i] != 0) i = (i + 1) % kSlots;
      b->slots[i] = static_cast<uint8_t>(b->nodes.size() + 1);
    }
    b->nodes.push_back(n);
    ++t.nodes;
    *way = b;
    *at = &b->nodes.back();
  }
  if (got > max) return false;
  for (uint8_t i = 0; i < got; ++i) out[i] = recs[i];
  *cnt = got;
  if (end_ofst != nullptr) *end_ofst = end;
  return true;
}

}  // namespace
}  // namespace mdb_adj_block_cache

bool mdb_adj_block_list(MDB_rte_nod_wa_type* wa, MDB_rte_cfg_type const* cfg, MDB_rte_node_info_type const* node,
                        MDB_rte_node_block_type const* blk, uint8_t min_level, uint8_t all_levels,
                        MDB_adj_node_info_type* out, uint8_t max, uint8_t* cnt, uint32_t* end_ofst) {
  using namespace mdb_adj_block_cache;
  if (!tUse || wa->nod.file == nullptr) return false;
  Key_t const k = AdjBlockKey(wa, cfg, min_level, all_levels);
  Block_t* way = nullptr;
  Node_t* at = nullptr;
  return AdjBlockRead(AdjBlockTable(), k, wa, cfg, node, blk, min_level, all_levels, out, max, cnt, end_ofst, &way, &at);
}

bool mdb_adj_block_node(MDB_rte_nod_wa_type* wa, MDB_rte_cfg_type const* cfg, uint8_t min_level, uint8_t all_levels,
                        MDB_rte_node_block_type* blk, MDB_rte_node_info_type* node, MDB_adj_node_info_type* out,
                        uint8_t max, uint8_t* cnt, uint32_t* end_ofst) {
  using namespace mdb_adj_block_cache;
  MDB_nod_wa_type* nod = &wa->nod;
  if (!tUse || nod->file == nullptr || !mdb_nod_is_frmt2(nod)) return false;
  Key_t const k = AdjBlockKey(wa, cfg, min_level, all_levels);
  Table_t& t = AdjBlockTable();
  uint32_t const id = node->node_id;
  // The one check: the node's block as the location table gives it, its entry of this epoch
  // under this read's key (file, second file, open-and-close count, map, graph fields,
  // filter, configuration), holding the node as this reader read it from the file.
  uint32_t const blk_id = MDB_rte_get_node_blk_id(wa, id, 0);
  auto held = [&](Block_t const& b) -> Node_t const* {
    if (b.epoch != t.epoch || b.blk.blk_id != blk_id || !(b.key == k)) return nullptr;
    for (uint32_t i = AdjBlockSlot(id); b.slots[i] != 0; i = (i + 1) % kSlots) {
      Node_t const& n = b.nodes[b.slots[i] - 1u];
      if (n.node_id == id && (n.whole & kNodeRead)) return &n;
    }
    for (std::size_t i = kSlotNodes; i < b.nodes.size(); ++i)
      if (b.nodes[i].node_id == id && (b.nodes[i].whole & kNodeRead)) return &b.nodes[i];
    return nullptr;
  };
  Block_t* b = t.last;
  Node_t const* n = b != nullptr ? held(*b) : nullptr;
  if (n == nullptr && blk_id != 0xFFFFFFFF) {
    uint64_t const tag = AdjBlockTag(k, blk_id);
    uint32_t const set_at = static_cast<uint32_t>((tag >> 1) % kSets);
    Tags_t const& tags = t.tags[set_at];
    Set_t& set = t.sets[set_at];
    for (uint32_t w = 0; w < kWays && n == nullptr; ++w)
      if (tags.tags[w] == tag && (n = held(set.ways[w])) != nullptr) b = &set.ways[w];
  }
  if (n != nullptr && n->count <= max) {
    uint32_t const blk_ndx = blk->blk_ndx;
    *blk = b->blk;
    blk->blk_ndx = blk_ndx;
    node->map_id = wa->map_id;
    node->posn.lat = n->lat;
    node->posn.lon = n->lon;
    node->hdr_len = n->hdr_len;
    node->node_flags = n->node_flags;
    node->blk_id = blk_id;
    node->rnd_posn = mdb_rte_round_posn(node->posn, wa->rsltn_bits, static_cast<uint8_t>(24 + ((nod->nod_flags >> 10) & 7)));
    AdjBlockServe(t, *n, out);
    *cnt = n->count;
    if (end_ofst != nullptr) *end_ofst = n->end;
    t.last = b;
    ++tHits;
    ++tNodeHits;
    return true;
  }
  // Not held: the block header and the node record read from the file as the node reader
  // reads them, the list through the entry, and the node marked as read here.
  MDB_rte_node_block_type rb;
  rb.blk_ndx = blk->blk_ndx;
  rb.blk_id = blk_id;
  if (MDB_rte_get_node_block_header(wa, &rb, nullptr) != MDB_OK) return false;
  MDB_rte_node_info_type rn = *node;
  rn.map_id = wa->map_id;
  if (mdb_rte_get_node_info_frmt2(nod, &rb, &rn, wa->rsltn_bits) != MDB_OK) return false;
  rn.blk_id = rb.blk_id;
  Block_t* way = nullptr;
  Node_t* at = nullptr;
  if (!AdjBlockRead(t, k, wa, cfg, &rn, &rb, min_level, all_levels, out, max, cnt, end_ofst, &way, &at)) return false;
  // Vouched for only while nothing was opened or closed during the reads.
  if (at != nullptr && k.generation == mdb_file_generation() && way->epoch == t.epoch) at->whole |= kNodeRead;
  *blk = rb;
  *node = rn;
  return true;
}
