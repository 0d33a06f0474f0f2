#include "MDB_GraphWindow.h"

#include <algorithm>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_RoadGraph.h"

namespace mdb_graph_window {
namespace {

thread_local bool tReads = true;
thread_local uint32_t tPins = 0;
thread_local mdb_graph_window_type tWindow;

// Bytes read before a block's tables end, so that the block's nodes (which precede its header)
// are held as well when they are read in order.
constexpr uint64_t kBefore = 1536;

bool Current(mdb_graph_window_type const& w, MDB_nod_wa_type const* nod) {
  return w.len != 0 && w.file == nod->file && w.generation == mdb_file_generation();
}

// The thread's copy of a graph's block location table, as its reader reads it.
struct LctnCopy_t {
  void const* file = nullptr;
  uint32_t generation = 0;
  uint32_t ofst = 0, len = 0;
  bool whole = false;  // read whole (else the table is read through the file)
  std::vector<uint8_t> bytes;
  // Each entry's block end (the value shifted as the finder shifts it), made on the first
  // search after the copy was read, for the entry size, width and shift it was made for;
  // `rising` when the ends rise strictly, the one shape in which the first entry whose range
  // holds an offset is the first end at or above it.
  bool ends_made = false, rising = false;
  uint32_t ends_rec_size = 0, ends_width = 0, ends_shift = 0;
  std::vector<uint32_t> ends;
};
constexpr uint32_t kLctnCap = 256 * 1024;
thread_local LctnCopy_t tLctn;

}  // namespace
}  // namespace mdb_graph_window

mdb_graph_window_pin::mdb_graph_window_pin() { ++mdb_graph_window::tPins; }
mdb_graph_window_pin::~mdb_graph_window_pin() { --mdb_graph_window::tPins; }

bool mdb_graph_window_reads(bool on) {
  bool const was = mdb_graph_window::tReads;
  mdb_graph_window::tReads = on;
  if (!on) mdb_graph_window::tWindow.len = 0;
  return was;
}

mdb_graph_window_type const* mdb_graph_window_holding(MDB_nod_wa_type const* nod, uint64_t at) {
  using namespace mdb_graph_window;
  mdb_graph_window_type const& w = tWindow;
  if (!Current(w, nod) || at < w.start || at >= w.start + w.len) return nullptr;
  return &w;
}

uint8_t const* mdb_graph_window_bytes(MDB_nod_wa_type const* nod, uint64_t at, uint64_t n) {
  using namespace mdb_graph_window;
  mdb_graph_window_type const& w = tWindow;
  if (!Current(w, nod) || at < w.start || n > w.len || at - w.start > w.len - n) return nullptr;
  return w.bytes + (at - w.start);
}

mdb_graph_window_type const* mdb_graph_window_for(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk,
                                                  uint64_t at) {
  using namespace mdb_graph_window;
  if (!tReads || nod->file == nullptr || !mdb_nod_is_frmt2(nod)) return nullptr;
  // The block's tables end after its access masks; the node data bound every read.
  uint64_t const tables_end = mdb_nod_blk_access_masks_frmt2(nod, blk) + 2u * blk->access_mask_cnt;
  uint64_t const data_start = nod->f2_node_ofst;
  uint64_t const data_end = data_start + nod->f2_node_len;
  mdb_graph_window_type& w = tWindow;
  uint32_t const generation = mdb_file_generation();
  bool const same_file = w.len != 0 && w.file == nod->file && w.generation == generation;
  if (same_file && at >= w.start && tables_end <= w.start + w.len && at < w.start + w.len) return &w;
  if (tPins != 0) return same_file && at >= w.start && at < w.start + w.len ? &w : nullptr;
  if (at < data_start || at >= data_end) return nullptr;
  uint64_t hi = tables_end > at ? tables_end : at + 1;
  if (hi > data_end) hi = data_end;
  uint64_t lo = hi > kBefore ? hi - kBefore : 0;
  if (lo > at) lo = at;
  if (lo < data_start) lo = data_start;
  if (hi - lo > mdb_graph_window_type::kCap) {
    // The block's tables lie too far behind the byte: the window holds the bytes from it on,
    // and the tables are read through the file.
    lo = at;
    hi = data_end - at > mdb_graph_window_type::kCap ? at + mdb_graph_window_type::kCap : data_end;
  }
  if (hi > 0x7FFFFFFFu) return nullptr;
  w.len = 0;
  if (mdb_fread(nod->file, static_cast<int32_t>(lo), w.bytes, static_cast<uint32_t>(hi - lo), nullptr) != MDB_OK)
    return nullptr;
  std::memset(w.bytes + (hi - lo), 0, 8);
  w.file = nod->file;
  w.generation = generation;
  w.start = lo;
  w.len = static_cast<uint32_t>(hi - lo);
  return &w;
}

uint8_t const* mdb_graph_lctn_bytes(MDB_nod_wa_type const* nod, uint64_t at, uint32_t n) {
  using namespace mdb_graph_window;
  if (!tReads || nod->file == nullptr) return nullptr;
  LctnCopy_t& c = tLctn;
  uint32_t const generation = mdb_file_generation();
  if (c.file != nod->file || c.generation != generation || c.ofst != nod->blk_tbl_ofst || c.len != nod->blk_tbl_len) {
    c.file = nod->file;
    c.generation = generation;
    c.ofst = nod->blk_tbl_ofst;
    c.len = nod->blk_tbl_len;
    c.whole = false;
    if (c.len == 0 || c.len > kLctnCap || uint64_t{c.ofst} + c.len > 0x7FFFFFFFu) return nullptr;
    c.bytes.resize(c.len);
    c.ends_made = false;
    c.whole = mdb_fread(nod->file, static_cast<int32_t>(c.ofst), c.bytes.data(), c.len, nullptr) == MDB_OK;
  }
  if (!c.whole || at < c.ofst || n > c.len || at - c.ofst > c.len - n) return nullptr;
  return c.bytes.data() + (at - c.ofst);
}

bool mdb_graph_lctn_first_end(MDB_nod_wa_type const* nod, uint32_t offset, uint32_t* ndx) {
  using namespace mdb_graph_window;
  uint32_t const rec = nod->blk_tbl_rec_size;
  if (rec == 0 || mdb_graph_lctn_bytes(nod, nod->blk_tbl_ofst, nod->blk_tbl_len) == nullptr) return false;
  LctnCopy_t& c = tLctn;
  uint32_t const width = (nod->blk_tbl_flags & 3) + 1;
  uint32_t const shift = nod->blk_shift;
  if (!c.ends_made || c.ends_rec_size != rec || c.ends_width != width || c.ends_shift != shift) {
    c.ends_made = true;
    c.ends_rec_size = rec;
    c.ends_width = width;
    c.ends_shift = shift;
    c.rising = true;
    uint32_t const count = c.len / rec;
    c.ends.resize(count);
    for (uint32_t i = 0; i < count && c.rising; ++i) {
      // An entry the table does not hold whole fails its read in the finder.
      if (uint64_t{i} * rec + width > c.len) {
        c.rising = false;
        break;
      }
      uint8_t const* p = c.bytes.data() + uint64_t{i} * rec;
      uint32_t v = 0;
      for (uint32_t b = 0; b < width; ++b) v |= uint32_t{p[b]} << (8 * b);
      c.ends[i] = static_cast<uint32_t>(uint64_t{v} << shift);
      if (i > 0 && c.ends[i] <= c.ends[i - 1]) c.rising = false;
    }
  }
  if (!c.rising) return false;
  *ndx = static_cast<uint32_t>(std::lower_bound(c.ends.begin(), c.ends.end(), offset) - c.ends.begin());
  return true;
}
