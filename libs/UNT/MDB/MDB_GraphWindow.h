// A thread's windows onto second-format routing graphs' bytes: each one read of the node data
// around a node block (the block's nodes before its header, the header and the tables after
// it) from which the node-record, adjacency-list and link-record readers take their fields
// with a bit reader over memory, instead of setting up a file reader for every record and
// asking the file layer for each field. A thread keeps a few windows, the least recently used
// giving way to a new one. A window holds the file's bytes as read; it serves
// a reader only for the same file handle while the host port has opened and closed nothing
// since (a handle may then stand for another file). A read the window does not hold whole is
// done through the file as before, so every field comes out the same either way.
#pragma once

#include <cstdint>
#include <cstring>

#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"
#include "MDB_RoadGraph.h"

// What a reader over memory answers when the bytes it needs are not in the window: the caller
// then reads the record through the file (never returned to callers outside the readers).
constexpr unsigned kMdbGraphWindowMiss = 0x57494E;

// The thread's window: the bytes [start, start + len) of the graph file, with zero bytes
// after them so that a 64-bit load at any held byte stays inside.
struct mdb_graph_window_type {
  static constexpr uint32_t kCap = 2048;
  void const* file = nullptr;
  uint32_t generation = 0;
  uint64_t start = 0;
  uint32_t len = 0;
  alignas(8) uint8_t bytes[kCap + 8] = {};
};

// A window holding the byte at `at` and the tables of the block (through its access masks),
// loaded from the graph file into the least recently used window when none of the thread's
// windows holds them (and no pin holds them); nullptr when the windowed reads are off, the
// range does not fit or the read fails.
mdb_graph_window_type const* mdb_graph_window_for(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk,
                                                  uint64_t at);
// The bytes [at, at + n) of the graph file when the thread's window that answered last holds
// them (none is loaded here); nullptr otherwise.
uint8_t const* mdb_graph_window_bytes(MDB_nod_wa_type const* nod, uint64_t at, uint64_t n);
// While a reader walks a window's bytes, nothing may load another window under it: a pin
// makes mdb_graph_window_for answer only from the windows as they are.
struct mdb_graph_window_pin {
  mdb_graph_window_pin();
  ~mdb_graph_window_pin();
  mdb_graph_window_pin(mdb_graph_window_pin const&) = delete;
  mdb_graph_window_pin& operator=(mdb_graph_window_pin const&) = delete;
};
// The bytes [at, at + n) of the graph's block location table from the thread's copy of the
// whole table, read once per file handle and open-and-close count (tables up to 256 KiB);
// nullptr when the windowed reads are off, the range lies outside the table or the table
// cannot be read whole (the caller then reads through the file).
uint8_t const* mdb_graph_lctn_bytes(MDB_nod_wa_type const* nod, uint64_t at, uint32_t n);
// The block location finder's answer from the thread's copy of the table, when the table is
// held whole and its block ends (shifted) rise strictly: true with the index of the first
// entry whose end is at or above offset (the entry count when none is); false otherwise (the
// finder then searches the table).
bool mdb_graph_lctn_first_end(MDB_nod_wa_type const* nod, uint32_t offset, uint32_t* ndx);
// Turns this thread's windowed reads on or off (off: every record through its own file
// reader, the plain path that tests compare with); returns the previous setting.
bool mdb_graph_window_reads(bool on);

// A bit reader over held bytes, least significant bit first as the file bit reader reads:
// `data` is the byte at file bit position `origin`, `end` the number of bits held from there.
// A fetch past the held bits answers kMdbGraphWindowMiss.
struct mdb_graph_mem_bits {
  uint8_t const* data = nullptr;
  uint64_t origin = 0;
  uint64_t bit = 0;
  uint64_t end = 0;

  // n from 1 to 32 bits, as mdb_fbitbuf_fetch.
  unsigned Fetch(uint32_t* value, uint32_t n) {
    if (n == 0 || n > 32) return MDB_FAIL;
    if (bit + n > end) return kMdbGraphWindowMiss;
    uint64_t w;
    std::memcpy(&w, data + (bit >> 3), sizeof w);
    *value = static_cast<uint32_t>((w >> (bit & 7)) & ((uint64_t{1} << n) - 1));
    bit += n;
    return MDB_OK;
  }
  // n from 0 (value 0) to 64 bits of which the low 32 are kept, as mdb_nod_fetch_bits.
  unsigned FetchWide(uint32_t* value, uint32_t n) {
    *value = 0;
    if (n == 0) return MDB_OK;
    if (n <= 32) return Fetch(value, n);
    if (n > 64) return MDB_FAIL;
    uint32_t high = 0;
    if (unsigned const s = Fetch(value, 32)) return s;
    return Fetch(&high, n - 32);
  }
  // The file bit position of the next unread bit.
  uint64_t Pos() const { return origin + bit; }
  // Nothing moves the held bytes under the reader.
  unsigned Reseat() { return MDB_OK; }
};

// The same calls over the file bit reader, for readers written once for both.
struct mdb_graph_file_bits {
  mdb_fbitbuf_tag_type fb;
  unsigned Fetch(uint32_t* value, uint32_t n) { return mdb_fbitbuf_fetch(&fb, value, n); }
  unsigned FetchWide(uint32_t* value, uint32_t n) { return mdb_nod_fetch_bits(&fb, value, n); }
  uint64_t Pos() const { return mdb_nod_bit_pos(&fb); }
  unsigned Reseat() { return mdb_nod_reseat(&fb); }
};

// A reader over the window's bytes from file byte `at` with `bit_offset` bits skipped, when the
// window holds that byte (false otherwise).
inline bool mdb_graph_mem_bits_at(mdb_graph_window_type const* w, uint64_t at, uint32_t bit_offset,
                                  mdb_graph_mem_bits* bits) {
  if (w == nullptr || at < w->start || at >= w->start + w->len) return false;
  uint64_t const from = at - w->start;
  bits->data = w->bytes + from;
  bits->origin = at * 8;
  bits->bit = bit_offset;
  bits->end = (uint64_t{w->len} - from) * 8;
  return true;
}

// The thread's window that answered last when it holds file byte `at` of this graph (no load).
mdb_graph_window_type const* mdb_graph_window_holding(MDB_nod_wa_type const* nod, uint64_t at);
