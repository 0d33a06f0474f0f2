#include "mdb_ppd.h"

#include <cstdlib>
#include <cstring>

#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDB_Lines.h"
#include "MDB_Nearest.h"

namespace mdb_ppd {

// File-local, so that the estimate's partition search and row look-up take them in line (a
// global function of position-independent code stays a call).
namespace {

// Outside data is bounded: a tree of more nodes than this is refused as lacking memory.
constexpr uint32_t kMaxTreeNodes = 1u << 22;
constexpr uint32_t kMaxTreeBytes = 1u << 24;
constexpr uint32_t kMaxBlockBytes = 1u << 24;

struct Tree_t {
  MDB_bbox_type box;
  MDB_partition_tree_tag nodes[1];
};

Tree_t* TreeOf(MDB_ppd_wa_type const* wa) { return static_cast<Tree_t*>(wa->tree); }

uint32_t NodeCount(MDB_ppd_wa_type const* wa) { return wa->header.tree_node_count; }

bool SameBox(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.north == b.north && a.east == b.east && a.south == b.south && a.west == b.west;
}

uint32_t Diagonal(MDB_bbox_type const& box) {
  scposn_type const ne{box.north, box.east}, sw{box.south, box.west};
  return MDB_flat_dist(&ne, &sw);
}

void FreeTree(MDB_ppd_wa_type* wa) {
  std::free(wa->tree);
  wa->tree = nullptr;
}

uint32_t ValueWidth(MDB_ppd_header_type const& h) { return (h.value_format & 0xF) + 8; }
uint32_t BaseBytes(MDB_ppd_header_type const& h) { return ((h.value_format >> 4) & 3) + 1; }

// The block that holds (row, column) read into memory: into the record's own bytes when it
// fits there (the common block sizes), else into memory from malloc that the record frees.
struct Block_t {
  static constexpr uint32_t kLocal = 2048;
  uint8_t local[kLocal];
  uint8_t* heap = nullptr;
  uint8_t const* data = nullptr;
  uint32_t length = 0;
  Block_t() = default;
  Block_t(Block_t const&) = delete;
  Block_t& operator=(Block_t const&) = delete;
  ~Block_t() { std::free(heap); }
};

// False when the block lies outside what the header allows or cannot be read.
bool ReadBlock(MDB_ppd_header_type const& h, mdb_file_type file, uint32_t row, uint32_t column, Block_t* out) {
  uint32_t const b = h.block_side;
  if (b == 0 || row >= h.partition_count || column >= h.partition_count) return false;
  uint64_t const bits = uint64_t{4} * ((h.value_format >> 6) & 7) + uint64_t{b} * b * ValueWidth(h);
  uint64_t const bytes = BaseBytes(h) + (bits + 7) / 8;
  uint64_t const at = (uint64_t{h.partition_count / b} * (row / b) + column / b) * h.block_stride + h.block_table_offset;
  if (bytes > kMaxBlockBytes || at > 0x7FFFFFFFu) return false;
  uint8_t* into = out->local;
  if (bytes > Block_t::kLocal) {
    out->heap = static_cast<uint8_t*>(std::malloc(bytes));
    if (out->heap == nullptr) return false;
    into = out->heap;
  }
  if (mdb_fread(file, static_cast<int32_t>(at), into, static_cast<uint32_t>(bytes), nullptr) != MDB_OK) return false;
  out->data = into;
  out->length = static_cast<uint32_t>(bytes);
  return true;
}

// The w-bit field at bit position `bit` of the block (bits from the least significant
// upwards, little-endian); bytes past the block's end read as 0, as the bit reader has them.
// The caller makes sure the field's first byte lies inside the block and w is at most 24.
uint32_t Field(uint8_t const* block, uint32_t length, uint64_t bit, uint32_t w) {
  auto const at = static_cast<uint32_t>(bit / 8);
  uint32_t word = 0;
  uint32_t const n = length - at < 4 ? length - at : 4;
  for (uint32_t i = 0; i < n; ++i) word |= uint32_t{block[at + i]} << (8 * i);
  return (word >> (bit % 8)) & ((1u << w) - 1);
}

// The values of (r, c) within the block for each of `count` cells stepping by `step` cells,
// mapped: all ones is no connection, anything else value + base. False when a value lies
// past the block's end.
bool Decode(MDB_ppd_header_type const& h, uint8_t const* block, uint32_t length, uint32_t first_cell, uint32_t step,
            uint32_t count, uint32_t* out) {
  uint32_t const k = BaseBytes(h), w = ValueWidth(h);
  uint32_t base = 0;
  for (uint32_t i = 0; i < k; ++i) base |= uint32_t{block[i]} << (8 * i);
  uint32_t const none = (1u << w) - 1;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t const bit = uint64_t{k} * 8 + (uint64_t{first_cell} + uint64_t{i} * step) * w;
    if (bit / 8 >= length) return false;
    uint32_t const v = Field(block, length, bit, w);
    out[i] = v == none ? 0xFFFFFFFFu : v + base;
  }
  return true;
}

}  // namespace

}  // namespace mdb_ppd

void ltoh_ppd_header(void*, void*) {}

void MDB_init_ppd_wa(MDB_ppd_wa_type* wa) {
  *wa = MDB_ppd_wa_type();
  MDB_sid_init_wa(&wa->sid);
}

unsigned MDB_read_ppd_header(MDB_ppd_wa_type* wa, uint32_t index) {
  // Cleared but for what the search gave the work area (cache, far ends) and the tree,
  // which the load keeps when it came from the same file.
  wa->open = 0;
  wa->header = MDB_ppd_header_type();
  MDB_sid_init_wa(&wa->sid);
  if (unsigned const s = MDB_sid_open_wa(index, &wa->sid)) return s;
  wa->open = 1;
  uint32_t const start = wa->sid.hdr_24;
  uint8_t length[4];
  if (start > 0x7FFFFFFBu) return MDB_FAIL;
  mdb_ltoh_type const hook32{mdb_ltoh32, nullptr};
  if (unsigned const s = mdb_fread(wa->sid.file, static_cast<int32_t>(start), length, 4, &hook32)) return s;
  uint32_t const l = uint32_t{length[0]} | uint32_t{length[1]} << 8 | uint32_t{length[2]} << 16 |
                     uint32_t{length[3]} << 24;
  uint32_t const n = l < kMdbPpdHeaderSize ? l : kMdbPpdHeaderSize;
  uint8_t bytes[kMdbPpdHeaderSize] = {};
  mdb_ltoh_type const hook{ltoh_ppd_header, nullptr};
  if (n != 0) {
    if (unsigned const s = mdb_fread(wa->sid.file, static_cast<int32_t>(start + 4), bytes, n, &hook)) return s;
  }
  std::memcpy(&wa->header, bytes, sizeof bytes);
  wa->header.block_table_offset += start;
  wa->header.tree_offset += start;
  return MDB_OK;
}

unsigned MDB_close_ppd_wa(MDB_ppd_wa_type* wa) {
  unsigned const s = wa->open ? MDB_sid_close_wa(&wa->sid) : MDB_OK;
  mdb_ppd::FreeTree(wa);
  MDB_init_ppd_wa(wa);
  return s;
}

unsigned MDB_open_ppd_wa(MDB_ppd_wa_type* wa, scposn_type const* position) {
  return MDB_open_ppd_wa_with_family_id(wa, position, 0);
}

unsigned MDB_open_ppd_wa_with_family_id(MDB_ppd_wa_type* wa, scposn_type const* position, uint16_t family_id) {
  // The file this work area held gives way (the host hands one file to every opener of a
  // side file); its tree stays for the load to judge.
  if (wa->open) {
    MDB_sid_close_wa(&wa->sid);
    wa->open = 0;
  }
  MDB_ppd_wa_type kept, candidate;
  bool found = false;
  uint32_t kept_diagonal = 0;
  uint32_t handle = 0;
  MDB_sid_init_hndl(&handle);
  unsigned s = MDB_sid_iterate_first(kMdbPpdSideFileKind, &handle);
  while (s == MDB_OK) {
    MDB_init_ppd_wa(&candidate);
    uint8_t inside = 0;
    bool take = false;
    if (MDB_read_ppd_header(&candidate, handle) == MDB_OK &&
        (candidate.header.family_id == 0 || family_id == 0 || candidate.header.family_id == family_id)) {
      MDB_pnt_in_bbx(&candidate.header.box, position, &inside);
      uint32_t const diagonal = mdb_ppd::Diagonal(candidate.header.box);
      take = inside != 0 && (!found || diagonal < kept_diagonal);
      if (take) kept_diagonal = diagonal;
    }
    if (take) {
      if (found) MDB_close_ppd_wa(&kept);
      kept = candidate;
      found = true;
    } else {
      MDB_close_ppd_wa(&candidate);
    }
    s = MDB_sid_iterate_next(kMdbPpdSideFileKind, &handle);
  }
  if (s != MDB_NONE) {
    if (found) MDB_close_ppd_wa(&kept);
    return s;
  }
  if (!found) return MDB_NONE;
  wa->sid = kept.sid;
  wa->header = kept.header;
  wa->open = 1;
  return MDB_ppd_load_partition_tree(wa);
}

unsigned ppd_load_partition_tree_node(mdb_fbitbuf_tag_type* fb, uint32_t tree_format, uint32_t index, uint32_t depth,
                                      MDB_partition_tree_tag* nodes, uint32_t node_count) {
  if (index >= node_count || depth > 31) return MDB_FAIL;
  uint32_t const header_width = (tree_format & 7) + 1;
  uint32_t header = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &header, header_width)) return s;
  uint8_t const kind = header & 3;
  MDB_partition_tree_tag& node = nodes[index];
  node.kind = kind;
  if (kind == 3) return MDB_FAIL;
  if (kind == 0) {
    uint32_t const id_width = 4 * ((tree_format >> 3) & 7);
    uint32_t id = 0;
    if (id_width == 0) {
      id = index - ((1u << depth) - 1);
    } else if (unsigned const s = mdb_fbitbuf_fetch(fb, &id, id_width)) {
      return s;
    }
    node.value = static_cast<int32_t>(id);
    return MDB_OK;
  }
  uint32_t const width = 4 * ((header >> 2) & 7) + 4;
  uint32_t raw = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &raw, width)) return s;
  if (width < 32 && (raw >> (width - 1)) & 1) raw |= ~0u << width;
  if (header & 0x20) {
    uint32_t skip = 0;
    if (unsigned const s = mdb_fbitbuf_get_var_sz(fb, &skip)) return s;
    for (; skip >= 4; skip -= 4) {
      uint32_t ignored;
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &ignored, 32)) return s;
    }
    if (skip != 0) {
      uint32_t ignored;
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &ignored, 8 * skip)) return s;
    }
  }
  // Below the root a split value is a delta on the nearest ancestor of the same kind.
  uint32_t base = 0;
  for (uint32_t up = index; up != 0;) {
    up = (up - 1) / 2;
    if (nodes[up].kind == kind) {
      base = static_cast<uint32_t>(nodes[up].value);
      break;
    }
  }
  node.value = static_cast<int32_t>(raw + base);
  if (unsigned const s = ppd_load_partition_tree_node(fb, tree_format, 2 * index + 1, depth + 1, nodes, node_count))
    return s;
  return ppd_load_partition_tree_node(fb, tree_format, 2 * index + 2, depth + 1, nodes, node_count);
}

unsigned MDB_ppd_load_partition_tree(MDB_ppd_wa_type* wa) {
  if (wa->tree != nullptr && mdb_ppd::SameBox(mdb_ppd::TreeOf(wa)->box, wa->header.box)) return MDB_OK;
  mdb_ppd::FreeTree(wa);
  uint32_t const count = mdb_ppd::NodeCount(wa);
  uint32_t const size = wa->header.tree_size;
  if (count == 0 || count > mdb_ppd::kMaxTreeNodes || size == 0 || size > mdb_ppd::kMaxTreeBytes) return MDB_FAIL;
  auto* tree = static_cast<mdb_ppd::Tree_t*>(
      std::calloc(1, sizeof(mdb_ppd::Tree_t) + (count - 1) * sizeof(MDB_partition_tree_tag)));
  auto* bytes = static_cast<uint8_t*>(std::malloc(size));
  unsigned s = tree == nullptr || bytes == nullptr ? MDB_FAIL : MDB_OK;
  if (s == MDB_OK && wa->header.tree_offset > 0x7FFFFFFFu) s = MDB_FAIL;
  if (s == MDB_OK) s = mdb_fread(wa->sid.file, static_cast<int32_t>(wa->header.tree_offset), bytes, size, nullptr);
  if (s == MDB_OK) {
    for (uint32_t i = 0; i < count; ++i) tree->nodes[i].kind = 3;
    mdb_mbitbuf_mem_type mem{bytes, size};
    mdb_fbitbuf_tag_type fb;
    s = mdb_fbitbuf_init_custom(nullptr, 0, 0, mdb_fbitbuf_in_mem_rebuf, &mem, &fb);
    if (s == MDB_OK) s = ppd_load_partition_tree_node(&fb, wa->header.tree_format, 0, 0, tree->nodes, count);
    if (s != MDB_OK) s = MDB_FAIL;
  }
  std::free(bytes);
  if (s != MDB_OK) {
    std::free(tree);
    return s;
  }
  tree->box = wa->header.box;
  wa->tree = tree;
  return MDB_OK;
}

uint32_t MDB_ppd_find_partition(MDB_ppd_wa_type const* wa, scposn_type const* position) {
  mdb_ppd::Tree_t const* tree = mdb_ppd::TreeOf(wa);
  if (tree == nullptr) return 0;
  uint32_t i = 0;
  uint32_t const count = mdb_ppd::NodeCount(wa);
  while (i < count && tree->nodes[i].kind != 0) {
    MDB_partition_tree_tag const& n = tree->nodes[i];
    int32_t const at = n.kind == 1 ? position->lat >> 4 : position->lon >> 4;
    i = at >= n.value ? 2 * i + 2 : 2 * i + 1;
  }
  return i < count ? static_cast<uint32_t>(tree->nodes[i].value) : 0;
}

uint32_t MDB_get_ppd_block_table_offset(uint32_t row, uint32_t column, MDB_ppd_header_type const* header) {
  uint32_t const b = header->block_side;
  if (b == 0) return header->block_table_offset;
  return ((header->partition_count / b) * (row / b) + column / b) * header->block_stride + header->block_table_offset;
}

uint32_t MDB_ppd_heuristic_wo_cache(uint32_t row, uint32_t column, MDB_ppd_header_type const* header,
                                    mdb_file_type file) {
  if (row == column) return 0;
  mdb_ppd::Block_t block;
  if (!mdb_ppd::ReadBlock(*header, file, row, column, &block)) return 0;
  uint32_t const b = header->block_side;
  uint32_t value = 0;
  if (!mdb_ppd::Decode(*header, block.data, block.length, (row % b) * b + column % b, 1, 1, &value)) value = 0;
  return value;
}

uint32_t MDB_ppd_heuristic(scposn_type const* position, uint8_t direction, MDB_ppd_wa_type* wa,
                           MDB_ppd_stats_type* stats) {
  if (direction > 1) return 0;
  uint32_t const p = MDB_ppd_find_partition(wa, position);
  uint32_t const row = direction == 0 ? wa->far_end[0] : p;
  uint32_t const column = direction == 0 ? p : wa->far_end[1];
  if (row == column) return 0;
  uint32_t const b = wa->header.block_side;
  if (b == 0) return 0;
  MDB_ppd_cache_type& cache = wa->cache[direction];
  for (uint32_t i = 0; i < cache.count; ++i) {
    MDB_ppd_row_type const& r = cache.rows[i];
    if (r.first <= p && p - r.first < b) {
      if (stats) ++stats->cache_hits;
      return r.values[p - r.first];
    }
  }
  if (stats) ++stats->cache_misses;
  if (cache.rows == nullptr || wa->capacity == 0) return MDB_ppd_heuristic_wo_cache(row, column, &wa->header, wa->sid.file);
  mdb_ppd::Block_t block;
  if (!mdb_ppd::ReadBlock(wa->header, wa->sid.file, row, column, &block)) return 0;
  // The slot the new row takes: a free one while the cache grows, else the last.
  if (cache.count < wa->capacity) ++cache.count;
  MDB_ppd_row_type const reused = cache.rows[cache.count - 1];
  for (uint32_t i = cache.count - 1; i > 0; --i) cache.rows[i] = cache.rows[i - 1];
  cache.rows[0] = reused;
  MDB_ppd_row_type& r = cache.rows[0];
  r.first = p - p % b;
  // Direction 0: the far end's row across the block's columns; 1: its column down the rows.
  bool const ok = direction == 0 ? mdb_ppd::Decode(wa->header, block.data, block.length, (row % b) * b, 1, b, r.values)
                                 : mdb_ppd::Decode(wa->header, block.data, block.length, column % b, b, b, r.values);
  if (!ok) {
    // A row that could not be read is not kept.
    for (uint32_t i = 0; i + 1 < cache.count; ++i) cache.rows[i] = cache.rows[i + 1];
    cache.rows[cache.count - 1] = reused;
    --cache.count;
    return 0;
  }
  return r.values[p - r.first];
}
