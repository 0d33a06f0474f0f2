#include "MDB_GraphWindow.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "MDB_HostPort.h"
#include "MDB_RoadGraph.h"

namespace mdb_graph_window {
namespace {

thread_local bool tReads = true;
thread_local uint32_t tPins = 0;
// The thread's windows, the least recently used giving way to a new one: the two fronts of a
// route search and its continuations across tiles read blocks of several graphs in turn, and a
// few windows keep the blocks read a moment before (a third fewer loads than one window in the
// case of a product of many tiles, an eighth fewer on a single graph). `cur` is the one that
// answered last.
constexpr uint32_t kWindows = 8;
struct Windows_t {
  mdb_graph_window_type w[kWindows];
  uint64_t used[kWindows] = {};
  uint64_t clock = 0;
  uint32_t cur = 0;
};
thread_local Windows_t tWindows;

// Bytes read before a block's tables end, so that the block's nodes (which precede its header)
// are held as well when they are read in order.
constexpr uint64_t kBefore = 1536;

bool Current(mdb_graph_window_type const& w, MDB_nod_wa_type const* nod, uint32_t generation) {
  return w.len != 0 && w.file == nod->file && w.generation == generation;
}

bool HoldsByte(mdb_graph_window_type const& w, uint64_t at) { return at >= w.start && at < w.start + w.len; }

// The window that answers, made the current one (the recency of the others is when they were
// current last: the current one is never the one to give way).
mdb_graph_window_type* Use(Windows_t& all, uint32_t i) {
  if (i != all.cur) {
    all.used[all.cur] = ++all.clock;
    all.cur = i;
  }
  return &all.w[i];
}

// A window of this graph holding the byte and, when `tables` is not null, the bytes up to
// *tables as well: the last one that answered first, then the others; null when none does.
mdb_graph_window_type* Find(Windows_t& all, MDB_nod_wa_type const* nod, uint64_t at, uint64_t const* tables) {
  uint32_t const generation = mdb_file_generation();
  auto fits = [&](mdb_graph_window_type const& w) {
    return Current(w, nod, generation) && HoldsByte(w, at) && (tables == nullptr || *tables <= w.start + w.len);
  };
  if (fits(all.w[all.cur])) return Use(all, all.cur);
  for (uint32_t i = 0; i < kWindows; ++i)
    if (i != all.cur && fits(all.w[i])) return Use(all, i);
  return nullptr;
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

// The copies of the graphs a thread reads, one per graph file (handle, open-and-close count
// and table place), the least recently used making room for another: a search that goes back
// and forth between the tiles of several maps (its two fronts in different tiles, continuations
// across tile edges) finds each tile's table where it left it instead of reading it and making
// its ends again at every change of tile.
constexpr uint32_t kLctnSlots = 16;
struct LctnCopies_t {
  LctnCopy_t slot[kLctnSlots];
  uint64_t used[kLctnSlots] = {};
  uint64_t clock = 0;
  uint32_t last = 0;  // the slot that answered last
};
// Owned by tLctnStorage, reached through the plain pointer (a thread-local with a destructor
// is reached through a call that checks its initialisation).
thread_local std::unique_ptr<LctnCopies_t> tLctnStorage;
thread_local LctnCopies_t* tLctn = nullptr;

bool Holds(LctnCopy_t const& c, MDB_nod_wa_type const* nod, uint32_t generation) {
  return c.file == nod->file && c.generation == generation && c.ofst == nod->blk_tbl_ofst &&
         c.len == nod->blk_tbl_len;
}

// The thread's copy of the graph's table, read whole into the least recently used slot when no
// slot holds it; nullptr when the table cannot be held.
LctnCopy_t* LctnFor(MDB_nod_wa_type const* nod) {
  if (tLctn == nullptr) {
    tLctnStorage = std::make_unique<LctnCopies_t>();
    tLctn = tLctnStorage.get();
  }
  LctnCopies_t& all = *tLctn;
  uint32_t const generation = mdb_file_generation();
  uint32_t at = all.last;
  if (Holds(all.slot[at], nod, generation)) return all.slot[at].whole ? &all.slot[at] : nullptr;
  // The one that answered last is never the one to give way.
  uint32_t oldest = all.last == 0 ? 1 : 0;
  at = kLctnSlots;
  for (uint32_t i = 0; i < kLctnSlots; ++i) {
    if (Holds(all.slot[i], nod, generation)) {
      at = i;
      break;
    }
    if (i != all.last && all.used[i] < all.used[oldest]) oldest = i;
  }
  if (at == kLctnSlots) {
    at = oldest;
    LctnCopy_t& c = all.slot[at];
    c.file = nod->file;
    c.generation = generation;
    c.ofst = nod->blk_tbl_ofst;
    c.len = nod->blk_tbl_len;
    c.whole = false;
    c.ends_made = false;
    if (c.len != 0 && c.len <= kLctnCap && uint64_t{c.ofst} + c.len <= 0x7FFFFFFFu) {
      c.bytes.resize(c.len);
      c.whole = mdb_fread(nod->file, static_cast<int32_t>(c.ofst), c.bytes.data(), c.len, nullptr) == MDB_OK;
    }
  }
  // The one that answered before becomes the most recently used of the others.
  all.used[all.last] = ++all.clock;
  all.last = at;
  return all.slot[at].whole ? &all.slot[at] : nullptr;
}

}  // namespace
}  // namespace mdb_graph_window

mdb_graph_window_pin::mdb_graph_window_pin() { ++mdb_graph_window::tPins; }
mdb_graph_window_pin::~mdb_graph_window_pin() { --mdb_graph_window::tPins; }

bool mdb_graph_window_reads(bool on) {
  bool const was = mdb_graph_window::tReads;
  mdb_graph_window::tReads = on;
  if (!on)
    for (mdb_graph_window_type& w : mdb_graph_window::tWindows.w) w.len = 0;
  return was;
}

mdb_graph_window_type const* mdb_graph_window_holding(MDB_nod_wa_type const* nod, uint64_t at) {
  using namespace mdb_graph_window;
  Windows_t& all = tWindows;
  mdb_graph_window_type const& w = all.w[all.cur];
  if (!Current(w, nod, mdb_file_generation()) || !HoldsByte(w, at)) return nullptr;
  return &w;
}

uint8_t const* mdb_graph_window_bytes(MDB_nod_wa_type const* nod, uint64_t at, uint64_t n) {
  using namespace mdb_graph_window;
  Windows_t& all = tWindows;
  mdb_graph_window_type const& w = all.w[all.cur];
  if (!Current(w, nod, mdb_file_generation()) || at < w.start || n > w.len || at - w.start > w.len - n) return nullptr;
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
  Windows_t& all = tWindows;
  if (mdb_graph_window_type* const held = Find(all, nod, at, &tables_end)) return held;
  // Under a pin nothing is loaded: a window holding the byte serves, the tables then being
  // read through the file.
  if (tPins != 0) return Find(all, nod, at, nullptr);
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
  uint32_t oldest = all.cur == 0 ? 1 : 0;
  for (uint32_t i = 0; i < kWindows; ++i)
    if (i != all.cur && all.used[i] < all.used[oldest]) oldest = i;
  mdb_graph_window_type& w = all.w[oldest];
  uint32_t const generation = mdb_file_generation();
  w.len = 0;
  if (mdb_fread(nod->file, static_cast<int32_t>(lo), w.bytes, static_cast<uint32_t>(hi - lo), nullptr) != MDB_OK)
    return nullptr;
  std::memset(w.bytes + (hi - lo), 0, 8);
  w.file = nod->file;
  w.generation = generation;
  w.start = lo;
  w.len = static_cast<uint32_t>(hi - lo);
  return Use(all, oldest);
}

uint8_t const* mdb_graph_lctn_bytes(MDB_nod_wa_type const* nod, uint64_t at, uint32_t n) {
  using namespace mdb_graph_window;
  if (!tReads || nod->file == nullptr) return nullptr;
  LctnCopy_t const* const c = LctnFor(nod);
  if (c == nullptr || at < c->ofst || n > c->len || at - c->ofst > c->len - n) return nullptr;
  return c->bytes.data() + (at - c->ofst);
}

bool mdb_graph_lctn_first_end(MDB_nod_wa_type const* nod, uint32_t offset, uint32_t* ndx) {
  using namespace mdb_graph_window;
  uint32_t const rec = nod->blk_tbl_rec_size;
  if (rec == 0 || !tReads || nod->file == nullptr) return false;
  LctnCopy_t* const held = LctnFor(nod);
  if (held == nullptr) return false;
  LctnCopy_t& c = *held;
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
