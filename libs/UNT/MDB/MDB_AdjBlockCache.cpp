#include "MDB_AdjBlockCache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "MDB_FileGeneration.h"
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
  // kNodeWhole: the records lie in the whole array.
  uint8_t whole = 0;
};
constexpr uint8_t kNodeWhole = 1;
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

// Initial-exec for the two the combined read asks on every call: position-independent code
// otherwise reaches a thread-local through a call, around which the compiler keeps the
// read's arguments in saved registers. The libraries are linked into the programs, so these
// always have a place in the thread's static block.
[[gnu::tls_model("initial-exec")]] thread_local bool tUse = true;
// The most nodes the entries hold together (the tests make it small).
thread_local uint32_t tNodeTotal = kNodeTotal;
thread_local bool tPack = true;
thread_local uint64_t tHits = 0;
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

// The block entries emptied (the node layouts keep what they hold: they are copies of their
// own, and a table full of the entries of a large product would otherwise empty them with it,
// so that a long search read every node of its tiles from the file again each time).
void AdjBlockEmpty(Table_t& t) {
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

// The lists of the combined read laid out by node. For each graph (the bytes of its file and
// second file as the host names them, the graph's place in them, the map id and the graph
// header's fields the reads use, those of the block location table among them) a layout
// holds every node the combined read has read from the file itself: a record of 32 bytes
// (node id, position, flags, header length, list end, count, variant, where its block's
// header lies, the next node of its bucket) followed at once by its list, and each block's
// header once, all in one array of 16-byte units. The records are kept whole (48 bytes), so
// that serving a list is a copy of its bytes. A node is found from its id by arithmetic: its
// bucket (the id shifted right) in the layout's table of heads, then the bucket's chain,
// about one node long (a bucket covers 32 bytes of node data). A read's level filter and
// configuration are one of a few variants of the layout, named in the node's record. The
// check of file, open-and-close count and graph is one compare of the read's graph key
// (handles, count, map id, graph fields) with the layout's, made once a read; when the
// handles or the count moved (any file opened or closed anywhere), the layout is found again
// by the host's identities of the files' bytes, so that a graph closed and opened again
// unchanged, or read while other files open and close, keeps its layout. Layouts are
// replaced least recently used first, in the memory they hold; past the bound of their
// bytes the least recently used give their memory back.
constexpr uint32_t kLayouts = 32;
constexpr uint32_t kVariants = 15;
// Every layout's array and table of heads together, by default (a tile of 50,000 nodes takes
// about 11 MB; a search over a product of 16 tiles of 6,400 nodes, 100,000 nodes, keeps about
// 27 MB in 35 MB of arrays: under a smaller bound the least recently used tile gives its
// layout back at every change of tile and reads its nodes from the file again).
constexpr std::size_t kLayoutBytes = std::size_t{48} << 20;
constexpr uint32_t kHeadsMax = 1u << 20;

// What a node's reading depends on besides its filter and configuration, as words taken
// from the work area where its fields lie side by side (the first-format link record size
// comes along with the shifts; a change of it only empties the layout).
struct GraphKey_t {
  void const* file;
  void const* file2;
  uint64_t gen_map;    // open-and-close count, map id
  uint64_t flags;      // nod_flags, blk_shift, node_shift, f1_link_rec_size
  uint64_t node_span;  // f2_node_ofst, f2_node_len
  uint64_t tbl_span;   // blk_tbl_ofst, blk_tbl_len
  uint64_t tbl_more;   // f2_link_type_size, blk_tbl_rec_size, blk_tbl_flags
  bool operator==(GraphKey_t const&) const = default;
};
static_assert(offsetof(MDB_nod_wa_type, blk_shift) == offsetof(MDB_nod_wa_type, nod_flags) + 4 &&
              offsetof(MDB_nod_wa_type, node_shift) == offsetof(MDB_nod_wa_type, nod_flags) + 5 &&
              offsetof(MDB_nod_wa_type, f1_link_rec_size) == offsetof(MDB_nod_wa_type, nod_flags) + 6 &&
              offsetof(MDB_nod_wa_type, f2_node_len) == offsetof(MDB_nod_wa_type, f2_node_ofst) + 4 &&
              offsetof(MDB_nod_wa_type, blk_tbl_len) == offsetof(MDB_nod_wa_type, blk_tbl_ofst) + 4,
              "the key's words are read from these runs of fields");

// The graph key as the served path compares it with the work area: the bytes of the key's
// fields where they lie in the work area (the handles side by side, the graph fields in
// three runs of 16 bytes from nod_flags on, the bytes between them masked off), so that the
// compare is a few wide loads; and the open-and-close count with the map id.
constexpr std::size_t kFastFrom = offsetof(MDB_nod_wa_type, nod_flags);
constexpr std::size_t kFastLen = 48;
static_assert(offsetof(MDB_nod_wa_type, file2) == offsetof(MDB_nod_wa_type, file) + sizeof(void*) && sizeof(void*) == 8,
              "the handles are compared as one run of 16 bytes");
static_assert(offsetof(MDB_nod_wa_type, blk_tbl_flags) + sizeof(uint32_t) <= kFastFrom + kFastLen &&
                  offsetof(MDB_nod_wa_type, f2_link_type_size) > kFastFrom &&
                  offsetof(MDB_nod_wa_type, blk_tbl_rec_size) > kFastFrom &&
                  offsetof(MDB_nod_wa_type, f2_node_ofst) > kFastFrom && offsetof(MDB_nod_wa_type, blk_tbl_ofst) > kFastFrom,
              "the key's graph fields lie in the compared runs");
struct FastMask_t {
  alignas(16) unsigned char b[kFastLen] = {};
};
constexpr FastMask_t AdjNodesFastMask() {
  FastMask_t m;
  auto const mark = [&m](std::size_t ofs, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) m.b[ofs - kFastFrom + i] = 0xFF;
  };
  // The fields of GraphKey_t's flags, node_span, tbl_span and tbl_more.
  mark(offsetof(MDB_nod_wa_type, nod_flags), 8);
  mark(offsetof(MDB_nod_wa_type, f2_node_ofst), 8);
  mark(offsetof(MDB_nod_wa_type, blk_tbl_ofst), 8);
  mark(offsetof(MDB_nod_wa_type, f2_link_type_size), 2);
  mark(offsetof(MDB_nod_wa_type, blk_tbl_rec_size), 2);
  mark(offsetof(MDB_nod_wa_type, blk_tbl_flags), 4);
  return m;
}
constexpr FastMask_t kFastMask = AdjNodesFastMask();
struct FastKey_t {
  alignas(16) unsigned char files[16] = {};
  alignas(16) unsigned char graph[kFastLen] = {};
  uint64_t gen_map = 0;
};

// The open-and-close count with the map id, as the fast key holds them.
inline uint64_t AdjNodesGenMap(MDB_rte_nod_wa_type const* wa) {
  return uint64_t{mdb_file_generation_count.load(std::memory_order_relaxed)} << 32 | wa->map_id;
}

inline uint64_t AdjNodesWord(void const* at) {
  uint64_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

struct alignas(16) Unit_t {
  unsigned char b[16];
};

// A node's record: next is the next record of its bucket's chain, follow the record of the
// node kept right after it in the layout (0: none yet), which is where a reader walking the
// nodes in the order they were kept asks next.
struct NodeRec_t {
  uint32_t node_id, next;
  int32_t lat, lon;
  uint32_t end, block;
  uint8_t node_flags, hdr_len, count, variant;
  uint32_t follow;
};
static_assert(sizeof(NodeRec_t) == 32 && sizeof(MDB_adj_node_info_type) == 48);
static_assert(std::is_trivially_copyable_v<MDB_adj_node_info_type>);
constexpr uint32_t kRecUnits = 2, kAdjUnits = 3;

// A field of the record at unit at, read where it lies (one load, no copy of the record).
template <typename T, std::size_t kOfs>
inline T AdjNodesField(Unit_t const* arena, uint32_t at) {
  T v;
  std::memcpy(&v, reinterpret_cast<unsigned char const*>(arena + at) + kOfs, sizeof v);
  return v;
}
#define MDB_ADJ_NODES_FIELD(f) AdjNodesField<decltype(NodeRec_t::f), offsetof(NodeRec_t, f)>
constexpr uint32_t kBlockUnits = (sizeof(MDB_rte_node_block_type) + 15) / 16;
static_assert(std::is_trivially_copyable_v<MDB_rte_node_block_type>);

struct Layout_t {
  // Under which handles and open-and-close count the layout was last found to be this
  // graph's: the check every read makes.
  GraphKey_t key{};
  // The same key as the served path compares it (AdjNodesSetKey keeps the two alike).
  FastKey_t fast{};
  // What the layout's readings were read from: the host's identities of both files' bytes
  // and the graph's place in them. A read under other handles or after the count moved
  // finds the layout again when these are the same (the same unchanged file reopened).
  mdb_file_identity_type bytes1, bytes2;
  int32_t hdr_ofs = 0;
  bool live = false;
  uint64_t stamp = 0;
  uint64_t variants[kVariants] = {};
  uint32_t nvariants = 0;
  // The variant of the last read served (0: none) and its place among the variants.
  uint64_t last_variant = 0;
  uint32_t last_v = 0;
  uint8_t shift = 0;
  // The most bits a position is rounded to (from the graph's flags).
  uint8_t round_bits = 24;
  uint32_t nheads = 0;
  // The record of the node kept right after the one served last (0: unknown), tested before
  // the node's bucket; and the record kept last, whose follow the next node kept sets.
  uint32_t follow = 0;
  uint32_t tail = 0;
  // Heads of the buckets' chains (0: none). The table and the array keep their memory when
  // the layout is emptied or taken by another graph, so that a layout built again reuses it.
  std::vector<uint32_t> heads;
  // Unit 0 unused, so that 0 names no node.
  std::vector<Unit_t> arena;
  // Where the header of a block id is kept.
  std::unordered_map<uint32_t, uint32_t> block_at;
};

struct Nodes_t {
  Layout_t layouts[kLayouts];
  Layout_t* last = nullptr;
  uint64_t clock = 0;
  // The reads served whole.
  uint64_t hits = 0;
  // The layouts found again by the files' identities after the handles or the count moved,
  // and the layouts started (or started again) for a graph.
  uint64_t found_again = 0, started = 0;
  // The reads that looked their node up in its bucket, not finding it where the last read
  // of its layout left off.
  uint64_t lookups = 0;
  // The records mdb_adj_block_node_prefetch asked for.
  uint64_t prefetched = 0;
  // The positions mdb_adj_block_node_posn found.
  uint64_t posns = 0;
  // The identities of the last handles asked for (file, second file, count), so that a graph
  // the layouts cannot hold does not ask the host on every read.
  void const* id_file = nullptr;
  void const* id_file2 = nullptr;
  uint32_t id_generation = 0;
  bool id_known = false;
  mdb_file_identity_type id1, id2;
  std::unique_ptr<MDB_adj_node_info_type[]> scratch = std::make_unique<MDB_adj_node_info_type[]>(255);
};

thread_local std::size_t tLayoutBytes = kLayoutBytes;
thread_local std::unique_ptr<Nodes_t> tNodes;
[[gnu::tls_model("initial-exec")]] thread_local Nodes_t* tNodesAt = nullptr;

[[gnu::noinline]] Nodes_t& AdjNodesMade() {
  tNodes = std::make_unique<Nodes_t>();
  tNodesAt = tNodes.get();
  return *tNodesAt;
}

inline Nodes_t& AdjNodes() {
  if (tNodesAt == nullptr) [[unlikely]]
    return AdjNodesMade();
  return *tNodesAt;
}

// The bytes a layout holds (its array's and table's capacity), and all of them together.
std::size_t AdjNodesHeld(Layout_t const& l) {
  return l.arena.capacity() * sizeof(Unit_t) + l.heads.capacity() * sizeof(uint32_t);
}

std::size_t AdjNodesHeld(Nodes_t const& t) {
  std::size_t bytes = 0;
  for (Layout_t const& l : t.layouts) bytes += AdjNodesHeld(l);
  return bytes;
}

// A layout emptied, its memory kept for the next graph it takes.
void AdjNodesEmpty(Nodes_t& t, Layout_t& l) {
  l.live = false;
  l.nvariants = 0;
  l.last_variant = 0;
  l.nheads = 0;
  l.follow = 0;
  l.tail = 0;
  l.arena.clear();
  l.block_at.clear();
  if (t.last == &l) t.last = nullptr;
}

// A layout emptied and its memory given back.
void AdjNodesRelease(Nodes_t& t, Layout_t& l) {
  AdjNodesEmpty(t, l);
  std::vector<uint32_t>().swap(l.heads);
  std::vector<Unit_t>().swap(l.arena);
  std::unordered_map<uint32_t, uint32_t>().swap(l.block_at);
}

void AdjNodesClear() {
  if (tNodesAt == nullptr) return;
  for (Layout_t& l : tNodesAt->layouts) AdjNodesRelease(*tNodesAt, l);
  tNodesAt->id_known = false;
}

// Room for more bytes beside what every layout holds: the memory of the least recently used
// other layouts given back until they fit. False when they do not fit even then.
bool AdjNodesMakeRoom(Nodes_t& t, Layout_t const& keep, std::size_t more) {
  for (;;) {
    std::size_t const held = AdjNodesHeld(t);
    if (held + more <= tLayoutBytes) return true;
    Layout_t* oldest = nullptr;
    for (Layout_t& o : t.layouts)
      if (&o != &keep && AdjNodesHeld(o) != 0 && (oldest == nullptr || (o.live ? o.stamp + 1 : 0) < (oldest->live ? oldest->stamp + 1 : 0)))
        oldest = &o;
    if (oldest == nullptr) return false;
    AdjNodesRelease(t, *oldest);
  }
}

inline GraphKey_t AdjNodesKey(MDB_rte_nod_wa_type const* wa, uint32_t generation) {
  MDB_nod_wa_type const* nod = &wa->nod;
  GraphKey_t k;
  k.file = nod->file;
  k.file2 = nod->file2;
  k.gen_map = uint64_t{generation} << 32 | wa->map_id;
  k.flags = AdjNodesWord(&nod->nod_flags);
  k.node_span = AdjNodesWord(&nod->f2_node_ofst);
  k.tbl_span = AdjNodesWord(&nod->blk_tbl_ofst);
  k.tbl_more = uint64_t{nod->f2_link_type_size} | uint64_t{nod->blk_tbl_rec_size} << 16 | uint64_t{nod->blk_tbl_flags} << 32;
  return k;
}

// Layout l bound to key k: the key, and the same as the served path compares it.
void AdjNodesSetKey(Layout_t& l, GraphKey_t const& k) {
  l.key = k;
  FastKey_t f;
  std::memcpy(f.files, &k.file, sizeof k.file);
  std::memcpy(f.files + 8, &k.file2, sizeof k.file2);
  auto const put = [&f](std::size_t ofs, void const* from, std::size_t n) {
    std::memcpy(f.graph + (ofs - kFastFrom), from, n);
  };
  uint16_t const link_type_size = static_cast<uint16_t>(k.tbl_more);
  uint16_t const rec_size = static_cast<uint16_t>(k.tbl_more >> 16);
  uint32_t const tbl_flags = static_cast<uint32_t>(k.tbl_more >> 32);
  put(offsetof(MDB_nod_wa_type, nod_flags), &k.flags, 8);
  put(offsetof(MDB_nod_wa_type, f2_node_ofst), &k.node_span, 8);
  put(offsetof(MDB_nod_wa_type, blk_tbl_ofst), &k.tbl_span, 8);
  put(offsetof(MDB_nod_wa_type, f2_link_type_size), &link_type_size, 2);
  put(offsetof(MDB_nod_wa_type, blk_tbl_rec_size), &rec_size, 2);
  put(offsetof(MDB_nod_wa_type, blk_tbl_flags), &tbl_flags, 4);
  f.gen_map = k.gen_map;
  l.fast = f;
}

// The filter and configuration of a read as one word (never 0).
inline uint64_t AdjNodesVariant(MDB_rte_cfg_type const* cfg, uint8_t min_level, uint8_t all_levels) {
  uint64_t v = uint64_t{1} << 48 | min_level | uint64_t{all_levels} << 8;
  if (cfg != nullptr)
    v |= uint64_t{1} << 16 | uint64_t{cfg->vehicle_kind} << 24 | uint64_t{cfg->vehicle_subkind} << 32 |
         uint64_t{cfg->rush_hour_mode} << 40;
  return v;
}

inline Layout_t* AdjNodesFind(Nodes_t& t, GraphKey_t const& k) {
  if (t.last != nullptr && t.last->key == k) return t.last;
  for (Layout_t& l : t.layouts)
    if (l.live && l.key == k) return t.last = &l;
  return nullptr;
}

// The host's identities of the key's files, asked once for each handles and count.
void AdjNodesIdentities(Nodes_t& t, GraphKey_t const& k) {
  uint32_t const generation = static_cast<uint32_t>(k.gen_map >> 32);
  if (t.id_known && t.id_file == k.file && t.id_file2 == k.file2 && t.id_generation == generation) return;
  t.id1 = mdb_file_identity(static_cast<mdb_file_type>(const_cast<void*>(k.file)));
  t.id2 = mdb_file_identity(static_cast<mdb_file_type>(const_cast<void*>(k.file2)));
  t.id_file = k.file;
  t.id_file2 = k.file2;
  t.id_generation = generation;
  t.id_known = true;
}

// The layout of key k's graph found by what its readings were read from, when its handles
// or the count moved: the same files' bytes (the host's identities), the same place of the
// graph in them and the same map id and graph fields. Bound to k when found.
Layout_t* AdjNodesFindAgain(Nodes_t& t, MDB_rte_nod_wa_type const* wa, GraphKey_t const& k) {
  AdjNodesIdentities(t, k);
  if (t.id1.kind == mdb_file_identity_type::kNone) return nullptr;
  uint32_t const map_id = static_cast<uint32_t>(k.gen_map);
  for (Layout_t& l : t.layouts)
    if (l.live && static_cast<uint32_t>(l.key.gen_map) == map_id && l.key.flags == k.flags &&
        l.key.node_span == k.node_span && l.key.tbl_span == k.tbl_span && l.key.tbl_more == k.tbl_more &&
        l.hdr_ofs == wa->nod.hdr_ofs && l.bytes1 == t.id1 && l.bytes2 == t.id2) {
      AdjNodesSetKey(l, k);
      ++t.found_again;
      return t.last = &l;
    }
  return nullptr;
}

// Whether the read's work area and open-and-close count (with the map id: gen_map) are
// those of key k, compared word by word where the fields lie.
inline bool AdjNodesIsKey(GraphKey_t const& k, MDB_rte_nod_wa_type const* wa, uint64_t gen_map) {
  MDB_nod_wa_type const* nod = &wa->nod;
  uint64_t diff = (reinterpret_cast<uintptr_t>(k.file) ^ reinterpret_cast<uintptr_t>(nod->file)) |
                  (reinterpret_cast<uintptr_t>(k.file2) ^ reinterpret_cast<uintptr_t>(nod->file2));
  diff |= k.gen_map ^ gen_map;
  diff |= k.flags ^ AdjNodesWord(&nod->nod_flags);
  diff |= k.node_span ^ AdjNodesWord(&nod->f2_node_ofst);
  diff |= k.tbl_span ^ AdjNodesWord(&nod->blk_tbl_ofst);
  diff |= k.tbl_more ^ (uint64_t{nod->f2_link_type_size} | uint64_t{nod->blk_tbl_rec_size} << 16 |
                        uint64_t{nod->blk_tbl_flags} << 32);
  return diff == 0;
}

// count records copied out from the layout's array (48 bytes each, three 16-byte moves),
// one a turn: fewer registers and set-up than two a turn.
inline void AdjNodesCopy(Unit_t const* from, uint32_t count, MDB_adj_node_info_type* out) {
  static_assert(sizeof(MDB_adj_node_info_type) == kAdjUnits * sizeof(Unit_t));
  // The caller's records need not lie on 16 bytes: they are written as bytes.
  auto* to = reinterpret_cast<unsigned char*>(out);
  Unit_t const* const end = from + std::size_t{count} * kAdjUnits;
#pragma GCC unroll 1
  for (; from != end; from += kAdjUnits, to += sizeof(MDB_adj_node_info_type)) {
    Unit_t const a = from[0], b = from[1], c = from[2];
    std::memcpy(to, &a, sizeof a);
    std::memcpy(to + 16, &b, sizeof b);
    std::memcpy(to + 32, &c, sizeof c);
  }
}

// The position rounded to n bits, as mdb_rte_round_posn gives it (here where it inlines).
inline scposn_type AdjNodesRound(scposn_type posn, uint8_t n, uint8_t max_bits) {
  if (n < 1 || n > max_bits || n > 31) return posn;
  auto round = [n](int32_t c) {
    auto const sum = static_cast<int32_t>(static_cast<uint32_t>(c) + (1u << (31 - n)));
    return static_cast<int32_t>(static_cast<uint32_t>(sum >> (32 - n)) << (32 - n));
  };
  return {round(posn.lat), round(posn.lon)};
}

// Room for units more units in the layout's array, within the bytes of every layout (the
// least recently used other layouts give theirs back first); false when there is none. The
// array doubles, or takes what room is left under the bound: never a growth by a node at a
// time, each of which would copy the whole array.
bool AdjNodesRoom(Nodes_t& t, Layout_t& l, std::size_t units) {
  std::size_t const want = l.arena.size() + units;
  std::size_t const have = l.arena.capacity();
  if (want <= have) return true;
  std::size_t cap = std::max({want, 2 * have, std::size_t{256}});
  if (!AdjNodesMakeRoom(t, l, (cap - have) * sizeof(Unit_t))) {
    // What the bound leaves once every other layout has given its memory back.
    std::size_t const held = AdjNodesHeld(t);
    std::size_t const room = held < tLayoutBytes ? (tLayoutBytes - held) / sizeof(Unit_t) : 0;
    if (have + room < want) return false;
    cap = have + room;
  }
  l.arena.reserve(cap);
  return true;
}

// AdjNodesIsKey over the layout's key as the served path holds it: the same answer in a few
// wide compares.
inline bool AdjNodesIsFastKey(FastKey_t const& k, MDB_rte_nod_wa_type const* wa, uint64_t gen_map) {
#if defined(__SSE2__)
  auto const* nod = reinterpret_cast<unsigned char const*>(&wa->nod);
  auto const at = [](void const* p) { return _mm_loadu_si128(static_cast<__m128i const*>(p)); };
  auto const in = [](void const* p) { return _mm_load_si128(static_cast<__m128i const*>(p)); };
  __m128i diff = _mm_xor_si128(at(nod + offsetof(MDB_nod_wa_type, file)), in(k.files));
  for (std::size_t i = 0; i < kFastLen; i += 16)
    diff = _mm_or_si128(diff, _mm_and_si128(_mm_xor_si128(at(nod + kFastFrom + i), in(k.graph + i)), in(kFastMask.b + i)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) == 0xFFFF && k.gen_map == gen_map;
#else
  GraphKey_t g;
  std::memcpy(&g.file, k.files, sizeof g.file);
  std::memcpy(&g.file2, k.files + 8, sizeof g.file2);
  g.gen_map = k.gen_map;
  auto const get = [&k](std::size_t ofs, void* to, std::size_t n) { std::memcpy(to, k.graph + (ofs - kFastFrom), n); };
  uint16_t link_type_size = 0, rec_size = 0;
  uint32_t tbl_flags = 0;
  get(offsetof(MDB_nod_wa_type, nod_flags), &g.flags, 8);
  get(offsetof(MDB_nod_wa_type, f2_node_ofst), &g.node_span, 8);
  get(offsetof(MDB_nod_wa_type, blk_tbl_ofst), &g.tbl_span, 8);
  get(offsetof(MDB_nod_wa_type, f2_link_type_size), &link_type_size, 2);
  get(offsetof(MDB_nod_wa_type, blk_tbl_rec_size), &rec_size, 2);
  get(offsetof(MDB_nod_wa_type, blk_tbl_flags), &tbl_flags, 4);
  g.tbl_more = uint64_t{link_type_size} | uint64_t{rec_size} << 16 | uint64_t{tbl_flags} << 32;
  return AdjNodesIsKey(g, wa, gen_map);
#endif
}

// Layout l made the empty layout of key k's graph, read from files of the identities the
// thread asked for last (t.id1, t.id2), in the memory it already holds where that suffices.
bool AdjNodesStart(Nodes_t& t, Layout_t& l, MDB_rte_nod_wa_type const* wa, GraphKey_t const& k) {
  AdjNodesEmpty(t, l);
  uint8_t const node_shift = static_cast<uint8_t>(k.flags >> 40);
  uint8_t shift = node_shift >= 5 ? 0 : static_cast<uint8_t>(5 - node_shift);
  uint64_t const ids = ((k.node_span >> 32) >> node_shift) + 1;
  while ((ids >> shift) + 1 > kHeadsMax) ++shift;
  uint32_t const nheads = static_cast<uint32_t>((ids >> shift) + 1);
  if (nheads > l.heads.capacity()) {
    if (!AdjNodesMakeRoom(t, l, (nheads - l.heads.capacity()) * sizeof(uint32_t))) return false;
    std::vector<uint32_t>().swap(l.heads);
  }
  l.heads.assign(nheads, 0);
  if (l.arena.capacity() == 0 && !AdjNodesMakeRoom(t, l, 256 * sizeof(Unit_t))) return false;
  l.arena.resize(1);
  l.nheads = nheads;
  l.shift = shift;
  AdjNodesSetKey(l, k);
  l.bytes1 = t.id1;
  l.bytes2 = t.id2;
  l.hdr_ofs = wa->nod.hdr_ofs;
  l.round_bits = static_cast<uint8_t>(24 + ((k.flags >> 10) & 7));
  l.live = true;
  ++t.started;
  t.last = &l;
  return true;
}

// A node read from the file under key k kept in its layout: its record, its list and, when
// the layout holds no header of its block yet, the block header. A graph without a layout
// takes the least recently used one.
void AdjNodesKeep(Nodes_t& t, MDB_rte_nod_wa_type const* wa, GraphKey_t const& k, uint64_t variant,
                  MDB_rte_node_info_type const& node, MDB_rte_node_block_type const& blk,
                  MDB_adj_node_info_type const* recs, uint8_t count, uint32_t end) {
  std::size_t const units = kRecUnits + kBlockUnits + std::size_t{count} * kAdjUnits;
  Layout_t* l = AdjNodesFind(t, k);
  if (l == nullptr) l = AdjNodesFindAgain(t, wa, k);
  if (l == nullptr) {
    auto const age = [](Layout_t const& o) { return o.live ? o.stamp + 1 : 0; };
    l = &t.layouts[0];
    for (Layout_t& o : t.layouts)
      if (age(o) < age(*l)) l = &o;
    AdjNodesIdentities(t, k);
    if (!AdjNodesStart(t, *l, wa, k)) return;
  }
  l->stamp = ++t.clock;
  uint32_t const bucket = node.node_id >> l->shift;
  if (bucket >= l->nheads) return;
  uint32_t v = 0;
  while (v < l->nvariants && l->variants[v] != variant) ++v;
  if (v == kVariants) {
    // More variants than a layout names: the layout started again for this graph (in its
    // own memory), then this node kept.
    t.id1 = l->bytes1, t.id2 = l->bytes2;
    t.id_known = false;
    if (!AdjNodesStart(t, *l, wa, k)) return;
    v = 0;
  }
  if (!AdjNodesRoom(t, *l, units) || l->arena.size() + units > 0xFFFFFFFFu) return;
  if (v == l->nvariants) l->variants[l->nvariants++] = variant;
  // A block's header as read under the key is the file's (read without a cache), so the
  // one kept first serves every node of the block.
  uint32_t block = 0;
  if (auto const it = l->block_at.find(blk.blk_id); it != l->block_at.end()) block = it->second;
  if (block == 0) {
    block = static_cast<uint32_t>(l->arena.size());
    l->arena.resize(l->arena.size() + kBlockUnits);
    std::memcpy(l->arena.data() + block, &blk, sizeof blk);
    l->block_at[blk.blk_id] = block;
  }
  uint32_t const at = static_cast<uint32_t>(l->arena.size());
  NodeRec_t r;
  r.node_id = node.node_id;
  r.next = l->heads[bucket];
  r.lat = node.posn.lat;
  r.lon = node.posn.lon;
  r.end = end;
  r.block = block;
  r.node_flags = node.node_flags;
  r.hdr_len = node.hdr_len;
  r.count = count;
  r.variant = static_cast<uint8_t>(v);
  r.follow = 0;
  l->arena.resize(l->arena.size() + kRecUnits + std::size_t{count} * kAdjUnits);
  Unit_t* const p = l->arena.data() + at;
  std::memcpy(p, &r, sizeof r);
  std::memcpy(p + kRecUnits, static_cast<void const*>(recs), std::size_t{count} * sizeof(MDB_adj_node_info_type));
  l->heads[bucket] = at;
  // Linked after the node kept before it, so that a later walk in this order finds each
  // node where the last one's record points.
  if (l->tail != 0)
    std::memcpy(reinterpret_cast<unsigned char*>(l->arena.data() + l->tail) + offsetof(NodeRec_t, follow), &at, sizeof at);
  l->tail = at;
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
  AdjNodesClear();
  if (tTableAt != nullptr) AdjBlockEmpty(*tTableAt);
}

uint32_t mdb_adj_block_entries_bound(uint32_t nodes) {
  uint32_t const was = mdb_adj_block_cache::tNodeTotal;
  mdb_adj_block_cache_clear();
  mdb_adj_block_cache::tNodeTotal = nodes == 0 ? 1 : nodes < mdb_adj_block_cache::kNodeTotal ? nodes : mdb_adj_block_cache::kNodeTotal;
  return was;
}

std::size_t mdb_adj_block_cache_bound(std::size_t bytes) {
  std::size_t const was = mdb_adj_block_cache::tLayoutBytes;
  mdb_adj_block_cache::AdjNodesClear();
  mdb_adj_block_cache::tLayoutBytes = bytes;
  return was;
}

uint64_t mdb_adj_block_node_hits() {
  return mdb_adj_block_cache::tNodesAt != nullptr ? mdb_adj_block_cache::tNodesAt->hits : 0;
}

uint64_t mdb_adj_block_cache_hits() { return mdb_adj_block_cache::tHits + mdb_adj_block_node_hits(); }

uint64_t mdb_adj_block_node_lookups() {
  return mdb_adj_block_cache::tNodesAt != nullptr ? mdb_adj_block_cache::tNodesAt->lookups : 0;
}

void mdb_adj_block_node_layouts(uint64_t* started, uint64_t* found_again) {
  auto const* t = mdb_adj_block_cache::tNodesAt;
  *started = t != nullptr ? t->started : 0;
  *found_again = t != nullptr ? t->found_again : 0;
}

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
// else decoded and kept. True with the records written as mdb_adj_block_list says.
bool AdjBlockRead(Table_t& t, Key_t const& k, MDB_rte_nod_wa_type* wa, MDB_rte_cfg_type const* cfg,
                  MDB_rte_node_info_type const* node, MDB_rte_node_block_type const* blk, uint8_t min_level,
                  uint8_t all_levels, MDB_adj_node_info_type* out, uint8_t max, uint8_t* cnt, uint32_t* end_ofst) {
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
  if (bytes > kRecordBytes || t.nodes >= tNodeTotal) AdjBlockEmpty(t);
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
  return AdjBlockRead(AdjBlockTable(), k, wa, cfg, node, blk, min_level, all_levels, out, max, cnt, end_ofst);
}

namespace mdb_adj_block_cache {
namespace {

// The combined read of a node not served from its layout: the block header, the node record
// and the list read from the file as the separate reads read them, and kept when nothing was
// opened or closed meanwhile.
[[gnu::noinline]] bool AdjNodesReadAndKeep(Nodes_t& t, MDB_rte_nod_wa_type* wa, MDB_adj_node_read_type const& rd,
                                           uint32_t generation, uint64_t variant) {
  MDB_rte_cfg_type const* const cfg = rd.cfg;
  uint8_t const min_level = rd.min_level, all_levels = rd.all_levels;
  MDB_rte_node_block_type* const blk = rd.blk;
  MDB_rte_node_info_type* const node = rd.node;
  MDB_nod_wa_type* nod = &wa->nod;
  MDB_rte_node_block_type rb;
  rb.blk_ndx = blk->blk_ndx;
  rb.blk_id = MDB_rte_get_node_blk_id(wa, node->node_id, 0);
  if (MDB_rte_get_node_block_header(wa, &rb, nullptr) != MDB_OK) return false;
  MDB_rte_node_info_type rn = *node;
  rn.map_id = wa->map_id;
  if (mdb_rte_get_node_info_frmt2(nod, &rb, &rn, wa->rsltn_bits) != MDB_OK) return false;
  rn.blk_id = rb.blk_id;
  // The list through the block entries (served from them when they hold it, as when a
  // layout could not keep the node), with room for any list: a list that fits in max reads
  // the same whatever the room beyond it (the decoder reaches the room's end only when one
  // more record comes).
  MDB_adj_node_info_type* const recs = t.scratch.get();
  uint8_t got = 0;
  uint32_t end = 0;
  if (!AdjBlockRead(AdjBlockTable(), AdjBlockKey(wa, cfg, min_level, all_levels), wa, cfg, &rn, &rb, min_level,
                    all_levels, recs, 255, &got, &end))
    return false;
  if (generation == mdb_file_generation()) AdjNodesKeep(t, wa, AdjNodesKey(wa, generation), variant, rn, rb, recs, got, end);
  if (got > rd.max) return false;
  std::memcpy(static_cast<void*>(rd.out), recs, std::size_t{got} * sizeof(MDB_adj_node_info_type));
  *rd.cnt = got;
  if (rd.end_ofst != nullptr) *rd.end_ofst = end;
  *blk = rb;
  *node = rn;
  return true;
}

// The layout of the read's graph when the last one used is not: by its handles and count, else
// by its files' identities.
[[gnu::noinline]] Layout_t* AdjNodesFindFor(Nodes_t& t, MDB_rte_nod_wa_type const* wa, uint32_t generation) {
  GraphKey_t const k = AdjNodesKey(wa, generation);
  if (Layout_t* l = AdjNodesFind(t, k)) return l;
  return AdjNodesFindAgain(t, wa, k);
}

// The node served from layout l when l holds it under the read's variant: true with
// everything written; false with nothing written (not held, or more records than max).
// Where the last read of l left off is tested first, then the node's bucket.
inline bool AdjNodesServe(Nodes_t& t, Layout_t& l, MDB_rte_nod_wa_type const* wa, uint64_t variant,
                          MDB_adj_node_read_type const& rd, bool* held) {
  uint32_t v = l.last_v;
  if (variant != l.last_variant) {
    v = 0;
    while (v < l.nvariants && l.variants[v] != variant) ++v;
    if (v == l.nvariants) return false;
    l.last_variant = variant;
    l.last_v = v;
  }
  MDB_rte_node_info_type* const node = rd.node;
  uint32_t const id = node->node_id;
  Unit_t const* const arena = l.arena.data();
  auto const is = [&](uint32_t at) {
    return MDB_ADJ_NODES_FIELD(node_id)(arena, at) == id && MDB_ADJ_NODES_FIELD(variant)(arena, at) == v;
  };
  uint32_t at = l.follow;
  if (at == 0 || !is(at)) {
    ++t.lookups;
    uint32_t const bucket = id >> l.shift;
    if (bucket >= l.nheads) return false;
    at = l.heads[bucket];
    while (at != 0 && !is(at)) at = MDB_ADJ_NODES_FIELD(next)(arena, at);
    if (at == 0) return false;
  }
  *held = true;
  uint8_t const count = MDB_ADJ_NODES_FIELD(count)(arena, at);
  if (count > rd.max) return false;
  Unit_t const* const header = arena + MDB_ADJ_NODES_FIELD(block)(arena, at);
  MDB_rte_node_block_type* const blk = rd.blk;
  uint32_t const blk_ndx = blk->blk_ndx;
  std::memcpy(static_cast<void*>(blk), header, sizeof *blk);
  blk->blk_ndx = blk_ndx;
  scposn_type const posn{MDB_ADJ_NODES_FIELD(lat)(arena, at), MDB_ADJ_NODES_FIELD(lon)(arena, at)};
  node->map_id = wa->map_id;
  node->posn = posn;
  node->hdr_len = MDB_ADJ_NODES_FIELD(hdr_len)(arena, at);
  node->node_flags = MDB_ADJ_NODES_FIELD(node_flags)(arena, at);
  node->blk_id = AdjNodesField<uint32_t, offsetof(MDB_rte_node_block_type, blk_id)>(header, 0);
  node->rnd_posn = AdjNodesRound(posn, wa->rsltn_bits, l.round_bits);
  // The records copied, one a turn.
  AdjNodesCopy(arena + at + kRecUnits, count, rd.out);
  *rd.cnt = count;
  if (rd.end_ofst != nullptr) *rd.end_ofst = MDB_ADJ_NODES_FIELD(end)(arena, at);
  l.follow = MDB_ADJ_NODES_FIELD(follow)(arena, at);
  ++t.hits;
  return true;
}

// A read the last layout used does not serve at once: the layout of the read's graph found
// (again), the node served from it, or read from the file and kept.
[[gnu::noinline]] bool AdjNodesNotAtOnce(MDB_rte_nod_wa_type* wa, MDB_adj_node_read_type const& rd) {
  MDB_nod_wa_type const* nod = &wa->nod;
  if (!tUse || nod->file == nullptr || !mdb_nod_is_frmt2(nod)) return false;
  uint32_t const generation = mdb_file_generation_count.load(std::memory_order_relaxed);
  uint64_t const variant = AdjNodesVariant(rd.cfg, rd.min_level, rd.all_levels);
  Nodes_t& t = AdjNodes();
  Layout_t* l = t.last;
  if (l == nullptr || !AdjNodesIsKey(l->key, wa, uint64_t{generation} << 32 | wa->map_id))
    l = AdjNodesFindFor(t, wa, generation);
  if (l != nullptr) {
    bool held = false;
    if (AdjNodesServe(t, *l, wa, variant, rd, &held)) return true;
    // Held with more records than max: not served, as the separate reads would not be.
    if (held) return false;
  }
  return AdjNodesReadAndKeep(t, wa, rd, generation, variant);
}

}  // namespace
}  // namespace mdb_adj_block_cache

bool mdb_adj_block_node_read(MDB_rte_nod_wa_type* wa, MDB_adj_node_read_type const* rd) {
  using namespace mdb_adj_block_cache;
  // The one check: the layout last used is this graph key's (file, second file,
  // open-and-close count, map, graph fields), the read's variant is in it and the node is
  // held under that variant. Anything else (another layout, the first read of a node, a
  // list longer than max) goes the long way, which starts again from the check. The
  // entries switched off, no file and a first-format graph need no test here: no layout is
  // last used while the entries are off (switching them off empties every layout), and a
  // layout's key holds a second-format graph's file.
  Nodes_t* const t = tNodesAt;
  if (t != nullptr && t->last != nullptr) [[likely]] {
    Layout_t& l = *t->last;
    uint64_t const gen_map = AdjNodesGenMap(wa);
    bool held = false;
    if (AdjNodesIsFastKey(l.fast, wa, gen_map) &&
        AdjNodesServe(*t, l, wa, AdjNodesVariant(rd->cfg, rd->min_level, rd->all_levels), *rd, &held))
      return true;
  }
  return AdjNodesNotAtOnce(wa, *rd);
}

namespace mdb_adj_block_cache {
namespace {
// Off: the prefetches below ask for nothing (the tests compare both settings).
bool gNodePrefetchOff = false;

// The layout last used when it is wa's graph's under the current open-and-close count, else
// null: the layout a read of wa's nodes would be served from at once.
inline Layout_t const* AdjNodesPrefetchLayout(MDB_rte_nod_wa_type const* wa) {
  Nodes_t* const t = tNodesAt;
  if (gNodePrefetchOff || t == nullptr || t->last == nullptr) return nullptr;
  Layout_t const& l = *t->last;
  uint64_t const gen_map = AdjNodesGenMap(wa);
  return AdjNodesIsFastKey(l.fast, wa, gen_map) ? &l : nullptr;
}
}  // namespace
}  // namespace mdb_adj_block_cache

void mdb_adj_block_node_prefetch_heads(MDB_rte_nod_wa_type const* wa, uint32_t const* node_ids, unsigned cnt) {
  using namespace mdb_adj_block_cache;
  Layout_t const* const l = AdjNodesPrefetchLayout(wa);
  if (l == nullptr) return;
  // The heads' table is small enough to stay near (a few bytes a node): its words are read,
  // and the records they name, which lie far apart in the layout, are asked for.
  uint32_t const* const heads = l->heads.data();
  Unit_t const* const arena = l->arena.data();
  for (unsigned i = 0; i < cnt; ++i)
    if (uint32_t const bucket = node_ids[i] >> l->shift; bucket < l->nheads)
      if (uint32_t const at = heads[bucket]; at != 0) __builtin_prefetch(arena + at);
}

void mdb_adj_block_node_prefetch(MDB_rte_nod_wa_type const* wa, uint32_t node_id) {
  using namespace mdb_adj_block_cache;
  Layout_t const* const l = AdjNodesPrefetchLayout(wa);
  if (l == nullptr) return;
  // The read tests first the record after the last one served (asked for without reading it),
  // then walks the node's bucket: the chain's records, whose heads the node's arrival asked
  // for, are walked here for a few steps and the node's record with its list's start asked for.
  Unit_t const* const arena = l->arena.data();
  if (l->follow != 0) __builtin_prefetch(arena + l->follow);
  uint32_t const bucket = node_id >> l->shift;
  if (bucket >= l->nheads) return;
  uint32_t at = l->heads[bucket];
  for (unsigned step = 0; at != 0 && step < 4; ++step) {
    if (MDB_ADJ_NODES_FIELD(node_id)(arena, at) == node_id) {
      // The record and the first records of its list (three of them fill the next 144 bytes).
      auto const* const rec = reinterpret_cast<unsigned char const*>(arena + at);
      __builtin_prefetch(rec);
      __builtin_prefetch(rec + 64);
      __builtin_prefetch(rec + 128);
      ++tNodesAt->prefetched;
      return;
    }
    at = MDB_ADJ_NODES_FIELD(next)(arena, at);
    if (at != 0) __builtin_prefetch(arena + at);
  }
}

bool mdb_adj_block_node_posn(MDB_rte_nod_wa_type const* wa, uint32_t node_id, scposn_type* posn) {
  using namespace mdb_adj_block_cache;
  Nodes_t* const t = tNodesAt;
  MDB_nod_wa_type const* nod = &wa->nod;
  if (!tUse || t == nullptr || nod->file == nullptr || !mdb_nod_is_frmt2(nod)) return false;
  uint32_t const generation = mdb_file_generation_count.load(std::memory_order_relaxed);
  Layout_t* l = t->last;
  if (l == nullptr || !AdjNodesIsFastKey(l->fast, wa, uint64_t{generation} << 32 | wa->map_id))
    l = AdjNodesFindFor(*t, wa, generation);
  if (l == nullptr) return false;
  // Any variant's record: the position is the node record's, whatever filter read the list.
  uint32_t const bucket = node_id >> l->shift;
  if (bucket >= l->nheads) return false;
  Unit_t const* const arena = l->arena.data();
  for (uint32_t at = l->heads[bucket]; at != 0; at = MDB_ADJ_NODES_FIELD(next)(arena, at))
    if (MDB_ADJ_NODES_FIELD(node_id)(arena, at) == node_id) {
      *posn = scposn_type{MDB_ADJ_NODES_FIELD(lat)(arena, at), MDB_ADJ_NODES_FIELD(lon)(arena, at)};
      ++t->posns;
      return true;
    }
  return false;
}

uint64_t mdb_adj_block_node_posns() { return mdb_adj_block_cache::tNodesAt != nullptr ? mdb_adj_block_cache::tNodesAt->posns : 0; }

uint64_t mdb_adj_block_node_prefetches() { return mdb_adj_block_cache::tNodesAt != nullptr ? mdb_adj_block_cache::tNodesAt->prefetched : 0; }

bool mdb_adj_block_node_prefetch_enable(bool on) {
  bool const was = !mdb_adj_block_cache::gNodePrefetchOff;
  mdb_adj_block_cache::gNodePrefetchOff = !on;
  return was;
}

#undef MDB_ADJ_NODES_FIELD
