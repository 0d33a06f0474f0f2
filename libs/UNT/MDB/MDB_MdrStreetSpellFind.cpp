#include "MDB_MdrStreetSpellFind.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "MDB_Collation.h"
#include "MDB_MdrAccel.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_Search.h"

namespace mdb_mdr_street_spell_find {

constexpr uint32_t kBody = 0x800006;      // label kind 8: the body, index code page
constexpr uint32_t kFullName = 0x800004;  // the whole name, index code page
constexpr uint32_t kKeySize = 152;

mdb_bscf_rslt_type Body(void* context, int32_t i) { return static_cast<mdb_bscf_rslt_type>(street_body_bscf(context, i)); }
mdb_bscf_rslt_type Exact(void* context, int32_t i) {
  return static_cast<mdb_bscf_rslt_type>(mdb_mdr_exact_street_name_bscf(context, i));
}

unsigned ReadEntry(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type const* sws, MDB_mdr_ustreet_type* out,
                   uint32_t n) {
  return MDB_mdr_get_lloc_rec(wa, out, n, sws->list_kind, sws->block_form, sws->block_form ? &sws->block : nullptr);
}

uint32_t ListCount(MDB_mdr_work_area_type const* wa, MDB_mdr_street_sws_type const* sws) {
  if (sws->block_form) return sws->block.count;
  return mdb_mdr_lloc_count(wa, sws->list_kind);
}

// The bodies of the street table's entries, in table order, kept in the work area while the
// index is open: every k-th in a slot of its own, the others front-coded by group. A binary
// search over the slots narrows a search of the street table to fewer than k entries at each
// end of the matches, and one over the group's bodies finds the end, so that placing a search
// reads nothing from the file whatever the table's size (with only every k-th kept, the
// entries between are probed in the file). Each body is read as a probe of the search
// reads it (the same label options, into a buffer of the same size), so that comparing the
// typed text with it gives what a probe of its entry would.
//
// Each body has a slot of half a cache line: the body itself when it fits (most do), else its
// place in a side text, so that a comparison touches one line of memory. Over a large table
// the kept bodies are mostly outside the processor's caches, and a binary search over them
// waits for each line in turn; that wait grew with the table's size. So every 16th slot is
// also kept in a small top table (a sixteenth of the size, and read by every search, so it
// stays cached), a search is placed over it first, and the at most 15 slots that remain
// are fetched at once before they are compared.
struct alignas(32) StreetKeySlot_t {
  static constexpr uint32_t kInline = 31;  // a body of fewer bytes is held in the slot
  char text[kInline];
  uint8_t outside;  // 1: the body is at the side text's offset held in text
};

struct StreetKeys_t {
  uint32_t step = 0;              // k: the kept entries are 0, k, 2k, ...
  uint32_t count = 0;             // entries of the street table when built
  uint16_t name_size = 0;         // the search buffer size the bodies were read with
  uint8_t const* huff = nullptr;  // the Huffman table they were decoded with
  bool usable = false;            // false: a body could not be read, search the file alone
  std::vector<StreetKeySlot_t> slots;  // body j in slots[j]
  std::vector<StreetKeySlot_t> top;    // slots[kTopStep * t] in top[t]
  std::vector<char> side;              // the bodies too long for a slot, NUL-terminated
  // The body of the entry read last by a step (1-based, 0 none), which the next step of a
  // search of the names that begin with the text starts from.
  uint32_t last_entry = 0;
  std::vector<char> last_body;

  size_t size() const { return slots.size(); }
  char const* Body(StreetKeySlot_t const& s) const {
    if (s.outside == 0) return s.text;
    uint32_t at = 0;
    std::memcpy(&at, s.text, sizeof at);
    return side.data() + at;
  }
  void Add(char const* body, size_t len) {
    StreetKeySlot_t slot{};
    if (len < StreetKeySlot_t::kInline) {
      std::memcpy(slot.text, body, len);
    } else {
      auto const at = static_cast<uint32_t>(side.size());
      side.insert(side.end(), body, body + len);
      side.push_back(0);
      std::memcpy(slot.text, &at, sizeof at);
      slot.outside = 1;
    }
    if (slots.size() % kTopStep == 0) top.push_back(slot);
    slots.push_back(slot);
  }
  static constexpr int64_t kTopStep = 16;

  // Every other body as well (when rest_at is not empty): the bodies of the entries between
  // kept body j and the next, from rest[rest_at[j]] to rest[rest_at[j + 1]], each as the
  // number of leading bytes it shares with the body before it and the bytes after those
  // (two lengths of one byte each, 255 and two more bytes for a longer one). A search then
  // places both ends without reading the file: only the names it hands out are read.
  std::vector<uint32_t> rest_at;
  std::vector<uint8_t> rest;
  bool sampled_only = false;  // built with the bodies of every k-th entry only
  // The street table's records and the label area, read whole and held for the work area's
  // reads (mdb_mdr_pin), so that neither the ends of a search nor the records and names it
  // hands out wait for the file's pages. Each with 8 zero bytes after the file's.
  std::vector<uint8_t> table_bytes, label_bytes;
  void Unpin(MDB_mdr_work_area_type* wa) {
    if (!table_bytes.empty()) mdb_mdr_unpin(wa, table_bytes.data());
    if (!label_bytes.empty()) mdb_mdr_unpin(wa, label_bytes.data());
  }
  // Whether the regions this holds are still pinned (an index opened again clears them).
  bool PinsHeld(MDB_mdr_work_area_type const* wa) const {
    uint32_t held = 0;
    auto held_at = [&](std::vector<uint8_t> const& bytes, uint32_t offset) {
      return bytes.empty() || mdb_mdr_pinned(wa->read_buf, offset, &held) == bytes.data();
    };
    return held_at(table_bytes, table_at) && held_at(label_bytes, label_at);
  }
  uint32_t table_at = 0, label_at = 0;
  // One group's bodies as a search decodes them (the work area serves one thread).
  std::vector<char> group;
  std::vector<uint32_t> group_starts;

  bool AllKept() const { return !rest_at.empty(); }
  void PutLength(size_t n) {
    if (n < 255) {
      rest.push_back(static_cast<uint8_t>(n));
    } else {
      rest.push_back(255);
      rest.push_back(static_cast<uint8_t>(n & 0xFF));
      rest.push_back(static_cast<uint8_t>(n >> 8));
    }
  }
  // Body `previous` (the kept one or the last in rest) is followed by body.
  void AddRest(char const* previous, size_t previous_len, char const* body, size_t len) {
    size_t shared = 0;
    size_t const most = std::min(previous_len, len);
    while (shared < most && previous[shared] == body[shared]) ++shared;
    PutLength(shared);
    PutLength(len - shared);
    rest.insert(rest.end(), body + shared, body + len);
  }
};

// The street table and the label area are held in memory up to this many bytes together
// (the street table alone when both are more).
constexpr uint64_t kMaxPinnedBytes = uint64_t{48} << 20;

// Reads count bytes at offset into bytes (with 8 zero bytes after them) and pins them.
void PinRegion(MDB_mdr_work_area_type* wa, uint32_t offset, uint32_t count, std::vector<uint8_t>* bytes) {
  if (count == 0) return;
  try {
    bytes->assign(size_t{count} + 8, 0);
  } catch (std::bad_alloc const&) {
    return;
  }
  if (mdb_mdr_read(wa, offset, bytes->data(), count) != MDB_OK || !mdb_mdr_pin(wa, offset, count, bytes->data()))
    std::vector<uint8_t>().swap(*bytes);
}

void PinTables(MDB_mdr_work_area_type* wa, StreetKeys_t* keys) {
  uint64_t const table = wa->street.sz, labels = wa->lbl.sz;
  if (table == 0 || table > kMaxPinnedBytes) return;
  keys->table_at = wa->street.ofs;
  PinRegion(wa, wa->street.ofs, wa->street.sz, &keys->table_bytes);
  if (table + labels > kMaxPinnedBytes || labels == 0) return;
  keys->label_at = wa->lbl.ofs;
  PinRegion(wa, wa->lbl.ofs, wa->lbl.sz, &keys->label_bytes);
}

// Bodies beyond the kept ones are not kept past this many bytes (the search then reads the
// entries between kept bodies from the file).
constexpr size_t kMaxRestBytes = size_t{32} << 20;

constexpr uint32_t kKeyStep = 16;
constexpr uint32_t kMaxKeys = 65536;  // the step doubles beyond this many kept bodies

void BuildKeys(MDB_mdr_work_area_type* wa, StreetKeys_t* keys) {
  uint32_t const n = keys->count;
  keys->step = kKeyStep;
  while ((uint64_t{n} + keys->step - 1) / keys->step > kMaxKeys) keys->step *= 2;
  uint32_t const kept = static_cast<uint32_t>((uint64_t{n} + keys->step - 1) / keys->step);
  if (!keys->sampled_only) PinTables(wa, keys);
  std::vector<char> body(keys->name_size), previous(keys->name_size);
  size_t previous_len = 0;
  bool all = !keys->sampled_only;
  auto read = [&](uint64_t p, size_t* len) {
    MDB_mdr_ustreet_type e;
    if (MDB_mdr_get_street(wa, &e, static_cast<uint32_t>(p) + 1) != MDB_OK) return false;
    body[0] = 0;
    unsigned const s = MDB_mdr_get_lbl(wa, &e, 8, body.data(), keys->name_size, kBody);
    if (s != MDB_OK && s != MDB_NONE) return false;  // an entry without name sorts first, as a probe has it
    *len = strnlen(body.data(), body.size());
    return true;
  };
  try {
    keys->slots.reserve(kept);
    keys->top.reserve(kept / StreetKeys_t::kTopStep + 1);
    if (all) keys->rest_at.reserve(kept + 1);
    size_t longest = 0;  // bytes of the largest group decoded
    for (uint64_t p = 0; p < n; p += keys->step) {
      size_t len = 0;
      if (!read(p, &len)) return;
      keys->Add(body.data(), len);
      if (!all) continue;
      keys->rest_at.push_back(static_cast<uint32_t>(keys->rest.size()));
      size_t group = 0;
      for (uint64_t q = p + 1; q < std::min<uint64_t>(p + keys->step, n) && all; ++q) {
        body.swap(previous), std::swap(len, previous_len);
        if (!read(q, &len)) {
          all = false;  // the file path reads this entry (and fails as it would)
          break;
        }
        keys->AddRest(previous.data(), previous_len, body.data(), len);
        group += len + 1;
        if (keys->rest.size() > kMaxRestBytes) all = false;
      }
      longest = std::max(longest, group);
    }
    if (all) {
      keys->rest_at.push_back(static_cast<uint32_t>(keys->rest.size()));
      keys->group.resize(longest + 1);
      keys->group_starts.resize(keys->step);
    } else {
      std::vector<uint32_t>().swap(keys->rest_at);
      std::vector<uint8_t>().swap(keys->rest);
    }
  } catch (std::bad_alloc const&) {
    if (keys->slots.size() < kept) return;
    std::vector<uint32_t>().swap(keys->rest_at);
    std::vector<uint8_t>().swap(keys->rest);
  }
  keys->usable = true;
}

// The kept bodies for a search of the street table with this buffer size, built on the first
// such search; nullptr: search the file alone (turned off, names from the maps' own labels,
// which a tile must be loaded for, a body that could not be read, another buffer size).
StreetKeys_t* KeysFor(street_ws_type const* ws) {
  MDB_mdr_work_area_type* wa = ws->wa;
  MDB_mdr_street_sws_type const* sws = ws->sws;
  if (wa->street_keys_off == 1 || ws->list_kind != MDB_MDR_LIST_STREETS || sws->block_form ||
      (wa->street.flags & 1) == 0 || wa->street.cnt == 0 || sws->name_size == 0)
    return nullptr;
  bool const sampled = wa->street_keys_off == 2;
  auto* keys = static_cast<StreetKeys_t*>(wa->street_keys);
  if (keys != nullptr && (keys->huff != wa->huff_buf || keys->count != wa->street.cnt ||
                          keys->sampled_only != sampled || !keys->PinsHeld(wa))) {
    mdb_mdr_street_keys_free(wa);
    keys = nullptr;
  }
  if (keys == nullptr) {
    keys = new (std::nothrow) StreetKeys_t;
    if (keys == nullptr) return nullptr;
    keys->count = wa->street.cnt, keys->name_size = sws->name_size, keys->huff = wa->huff_buf;
    keys->sampled_only = sampled;
    wa->street_keys = keys;
    BuildKeys(wa, keys);
  }
  return keys->usable && keys->name_size == sws->name_size ? keys : nullptr;
}

// The kept bodies when they exist for searches with this state's buffer size (never built).
StreetKeys_t* KeptFor(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type const* sws) {
  auto* keys = static_cast<StreetKeys_t*>(wa->street_keys);
  if (keys == nullptr || wa->street_keys_off == 1 || !keys->usable || keys->name_size != sws->name_size ||
      keys->huff != wa->huff_buf || keys->count != wa->street.cnt || sws->list_kind != MDB_MDR_LIST_STREETS ||
      sws->block_form)
    return nullptr;
  return keys;
}

// Remembers the body that the state's name buffer holds as that of entry n.
void KeepLastBody(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type const* sws, uint32_t n) {
  StreetKeys_t* keys = KeptFor(wa, sws);
  if (keys == nullptr) return;
  keys->last_entry = 0;
  size_t const len = strnlen(sws->name, sws->name_size);
  if (len >= sws->name_size) return;  // not terminated within the buffer: read it again
  try {
    keys->last_body.assign(sws->name, sws->name + len);
    keys->last_body.push_back(0);
  } catch (std::bad_alloc const&) {
    return;
  }
  keys->last_entry = n;
}

// The first kept body in [a, b] that the key is not greater than (upper: less than), b + 1
// if none: placed over the top table, then over the at most 15 slots left. With bounds, each
// comparison also narrows [*ua, *ub + 1], where the first body the key is less than lies.
int64_t KeptBound(StreetKeys_t const& keys, street_ws_type const* ws, int64_t a, int64_t b, bool upper, int64_t* ua,
                  int64_t* ub) {
  if (a > b) return a;
  int64_t const g = StreetKeys_t::kTopStep;
  auto compare = [&](StreetKeySlot_t const& slot, int64_t j) {
    int const r = mdb_chr_strncmp_lvls(&ws->wa->srt, ws->key, keys.Body(slot), ws->cmp_len, 0);
    if (ua != nullptr) {
      if (r < 0) *ub = std::min(*ub, j - 1); else *ua = std::max(*ua, j + 1);
    }
    return upper ? r < 0 : r <= 0;
  };
  int64_t const ta = (a + g - 1) / g, tb = std::min<int64_t>(b / g, static_cast<int64_t>(keys.top.size()) - 1);
  int64_t x = ta, y = tb;
  while (x <= y) {
    int64_t const m = x + (y - x) / 2;
    if (compare(keys.top[static_cast<size_t>(m)], m * g)) y = m - 1; else x = m + 1;
  }
  int64_t const from = x > ta ? (x - 1) * g + 1 : a, to = x <= tb ? x * g - 1 : b;
  if (from <= to) {
    // Two slots a line.
    for (int64_t j = from; j <= to; j += 2) __builtin_prefetch(&keys.slots[static_cast<size_t>(j)]);
    __builtin_prefetch(&keys.slots[static_cast<size_t>(to)]);
  }
  x = from, y = to;
  while (x <= y) {
    int64_t const m = x + (y - x) / 2;
    if (compare(keys.slots[static_cast<size_t>(m)], m)) y = m - 1; else x = m + 1;
  }
  return x;
}

// The matches of the key within [lo, hi] in a table sorted by body, as the binary search
// over its entries finds them: the first entry the key is not greater than, and the first
// the key is less than, each placed by the kept bodies to within k entries and then found by
// probes of the entries between them. The number of matches; first the first match or,
// without one, the insertion position.
//
// While the kept bodies place the first end, every body the key is less than bounds the
// second end from above and every body it is not less than bounds it from below, so that
// placing the second covers only what the first left open. For a table sorted by body the
// ends are those of two separate binary searches.
// The bodies of entries [from, to] of group g (all after its kept body g * k) decoded into
// the group scratch, entry e's from group[group_starts[e - g * k]]; false when the kept
// group ends before to.
bool DecodeGroup(StreetKeys_t& keys, int64_t g, int64_t to) {
  uint8_t const* at = keys.rest.data() + keys.rest_at[static_cast<size_t>(g)];
  uint8_t const* const end = keys.rest.data() + keys.rest_at[static_cast<size_t>(g) + 1];
  int64_t const base = g * keys.step;
  auto length = [&]() -> size_t {
    size_t n = *at++;
    if (n == 255) n = size_t{at[0]} | size_t{at[1]} << 8, at += 2;
    return n;
  };
  char const* previous = keys.Body(keys.slots[static_cast<size_t>(g)]);
  char* out = keys.group.data();
  for (int64_t e = base + 1; e <= to; ++e) {
    if (at >= end) return false;
    size_t const shared = length();
    size_t const more = length();
    keys.group_starts[static_cast<size_t>(e - base)] = static_cast<uint32_t>(out - keys.group.data());
    std::memmove(out, previous, shared);  // previous is the body just written (or the kept one)
    std::memcpy(out + shared, at, more);
    at += more;
    out[shared + more] = 0;
    previous = out;
    out += shared + more + 1;
  }
  return true;
}

int32_t KeyedSearch(StreetKeys_t& keys, street_ws_type* ws, int32_t lo, int32_t hi, int32_t* first) {
  *first = lo;
  if (hi < lo) return 0;
  int64_t const k = keys.step;
  int64_t const ja = (int64_t{lo} + k - 1) / k, jb = std::min<int64_t>(hi / k, static_cast<int64_t>(keys.size()) - 1);
  // The second end lies within [ua, ub + 1].
  int64_t ua = ja, ub = jb;
  int64_t const jl = KeptBound(keys, ws, ja, jb, false, &ua, &ub);
  int64_t const ju = KeptBound(keys, ws, std::max(jl, ua), ub, true, nullptr, nullptr);
  bool failed = false;
  // The same over the entries in [a, b], by probes; with every body kept, over the bodies
  // of the group that holds them, compared as the probes would compare them.
  auto firstProbe = [&](int64_t a, int64_t b, bool upper) {
    if (keys.AllKept() && a <= b && a > 0 && DecodeGroup(keys, (a - 1) / k, b)) {
      int64_t const base = (a - 1) / k * k;
      while (a <= b) {
        int64_t const m = a + (b - a) / 2;
        char const* body = keys.group.data() + keys.group_starts[static_cast<size_t>(m - base)];
        int const r = mdb_chr_strncmp_lvls(&ws->wa->srt, ws->key, body, ws->cmp_len, 0);
        if (upper ? r < 0 : r <= 0) b = m - 1; else a = m + 1;
      }
      return a;
    }
    while (a <= b && !failed) {
      int64_t const m = a + (b - a) / 2;
      uint8_t const r = street_body_bscf(ws, static_cast<int32_t>(m));
      if (r == MDB_BSCF_FAIL) failed = true;
      if (upper ? r == MDB_BSCF_KEY_LESS : r != MDB_BSCF_KEY_GREATER) b = m - 1; else a = m + 1;
    }
    return a;
  };
  int64_t const from = jl > ja ? (jl - 1) * k + 1 : lo;
  int64_t const l = firstProbe(from, jl <= jb ? jl * k - 1 : hi, false);
  if (failed) return 0;
  int64_t const after = std::max<int64_t>(l, ju > ja ? (ju - 1) * k + 1 : lo);
  int64_t const u = firstProbe(after, ju <= jb ? ju * k - 1 : hi, true);
  if (failed) return 0;
  *first = static_cast<int32_t>(l);
  return static_cast<int32_t>(u - l);
}

bool GoOn(MDB_mdr_work_area_type* wa) { return wa->srch_prg_cb == nullptr || wa->srch_prg_cb(0, 0, wa->srch_prg_ctx) != 0; }

// Collation elements of the first bytes of a text.
uint32_t ElementsUpTo(MDB_mdr_work_area_type* wa, char const* key, uint32_t bytes) {
  char part[kKeySize] = {};
  std::memcpy(part, key, std::min<uint32_t>(bytes, kKeySize - 1));
  return MDB_chr_coll_elem_cnt(&wa->srt, part);
}

struct Range_t { int32_t first, count; };

// The delimiter-tolerant search: every delimiter the user typed is tried as each of the
// delimiter characters in turn, word by word, each word narrowing the range of the next.
Range_t IgnoreDelims(street_ws_type* ws, char* key, uint32_t start, int32_t low, int32_t high, bool extend,
                     bool* done) {
  char const* delims = ws->sws->delimiters;
  uint32_t const len = static_cast<uint32_t>(std::strlen(key));
  // Trying the delimiters overwrites the key's delimiter positions; a search that found no
  // spelling ends with the key as it came.
  char given[kKeySize] = {};
  std::memcpy(given, key, std::min<uint32_t>(len, kKeySize - 1));
  auto plain = [&]() {
    std::memcpy(key, given, std::min<uint32_t>(len, kKeySize - 1));
    street_ws_type w = *ws;
    w.key = key;
    int32_t first = 0;
    int32_t const c = street_srch(&w, low, high, &first);
    return Range_t{first, c};
  };
  if (delims == nullptr || delims[0] == 0 || len <= 1) {
    *done = true;
    return plain();
  }
  bool outer = start == 0;
  for (uint32_t i = start + 1; i <= len; ++i) {
    bool const end = i == len;
    if (!end && std::strchr(delims, key[i]) == nullptr) continue;
    if (outer) {
      outer = false;
      start = i;
      continue;
    }
    street_ws_type w = *ws;
    w.key = key;
    w.cmp_len = ElementsUpTo(ws->wa, key, i) + (end && extend ? 1 : 0);
    for (char const* d = delims; *d != 0; ++d) {
      key[start] = *d;
      int32_t first = 0;
      int32_t const c = street_srch(&w, low, high, &first);
      if (*ws->status != MDB_OK) return {first, 0};
      if (c > 0) {
        if (end) {
          *done = true;
          return {first, c};
        }
        Range_t const r = IgnoreDelims(ws, key, i, first, first + c - 1, extend, done);
        if (*done || *ws->status != MDB_OK) return r;
      }
    }
    start = i;
  }
  return plain();
}

// A search of the key over cmp elements within [low, high], delimiter-tolerant on request.
Range_t Search(street_ws_type* ws, char const* key, uint32_t cmp, int32_t low, int32_t high, bool delims, bool extend) {
  street_ws_type w = *ws;
  w.cmp_len = cmp;
  if (!delims) {
    w.key = key;
    int32_t first = 0;
    int32_t const c = street_srch(&w, low, high, &first);
    return {first, c};
  }
  char copy[kKeySize] = {};
  std::strncpy(copy, key, kKeySize - 1);
  // Only the compared part of the key takes part.
  char const* stop = mdb_skip_chars(&ws->wa->srt, copy, cmp);
  copy[stop - copy] = 0;
  MDB_mdr_street_sws_type state = *ws->sws;
  state.flags = (state.flags & ~3u) | 3u;
  w.sws = &state;
  bool done = false;
  Range_t const r = IgnoreDelims(&w, copy, 0, low, high, extend, &done);
  ws->sws->current = state.current, ws->sws->map = state.map, ws->sws->label = state.label;
  return r;
}

int32_t Clamp(int32_t p, int32_t low, int32_t high, bool wrap) {
  if (p < low) return wrap ? high : low;
  if (p > high) return wrap ? low : high;
  return p;
}

// Loads entry p (0-based): current, map, label and the body in name.
unsigned Load(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, int32_t p) {
  unsigned status = MDB_OK;
  street_ws_type w;
  w.wa = wa, w.key = "", w.cmp_len = 0, w.sws = sws, w.status = &status, w.list_kind = sws->list_kind;
  street_body_bscf(&w, p);
  return status;
}

unsigned ReadName(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, uint32_t n, uint32_t options,
                  MDB_mdr_ustreet_type* entry) {
  if (unsigned const s = ReadEntry(wa, sws, entry, n)) return s;
  return MDB_mdr_get_lbl(wa, entry, 8, sws->name, sws->name_size, options);
}

// One step to the next or previous run of names.
unsigned Step(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, bool forward, bool wrap, int32_t low,
              int32_t high) {
  if (sws->current == 0 || sws->current == 0xFFFFFFFFu || high < low) return MDB_NONE;
  bool const unrestricted = sws->restriction == 0 || sws->restriction == 0xFFFFFFFFu;
  uint32_t const mode = sws->flags & 3;
  char startBody[kKeySize] = {};
  MDB_mdr_ustreet_type e;
  if (mode == 3) {
    // The body of the entry the search stands on, as the last step read it.
    StreetKeys_t const* keys = KeptFor(wa, sws);
    if (keys != nullptr && keys->last_entry == sws->current) {
      std::memcpy(sws->name, keys->last_body.data(), keys->last_body.size());
    } else if (unsigned const s = ReadName(wa, sws, sws->current, kBody, &e)) {
      return s;
    }
    std::strncpy(startBody, sws->name, kKeySize - 1);
  }
  int32_t const start = static_cast<int32_t>(sws->current) - 1;
  int64_t c = forward ? int64_t{start} + std::max<uint32_t>(sws->match_count, 1) : int64_t{start} - 1;
  for (;;) {
    if (c < low || c > high) {
      if (!wrap) return MDB_NONE;
      c = c < low ? high : low;
    }
    if (c == start) return MDB_NONE;
    sws->current = static_cast<uint32_t>(c) + 1;
    if (unsigned const s = ReadEntry(wa, sws, &e, sws->current)) return s;
    if (!unrestricted || mdb_mdr_street_map_kept(sws, e.map)) break;
    c += forward ? 1 : -1;
  }
  sws->map = e.map;
  if (unsigned const s = MDB_mdr_get_lbl(wa, &e, 8, sws->name, sws->name_size, kBody)) return s;
  KeepLastBody(wa, sws, sws->current);
  if (mode == 3 && sws->name_len != 0 &&
      mdb_chr_strncmp_lvls(&wa->srt, startBody, sws->name, sws->name_len, 0) != 0)
    return MDB_NONE;
  // Without a prefix the body is the whole name (the prefix cut is all that tells them apart).
  if (e.byte != 0) {
    if (unsigned const s = MDB_mdr_get_lbl(wa, &e, 2, sws->name, sws->name_size, kFullName)) return s;
  }
  uint32_t first = 0, count = 0;
  if (unsigned const s = mdb_mdr_street_run(wa, sws, sws->current, low, high, &first, &count)) return s;
  sws->current = first + 1;
  sws->match_count = count;
  if (sws->label == kMdbMdrNoLabel) sws->label = e.map_lbl;
  sws->nearest = static_cast<int32_t>(first);
  return MDB_OK;
}

unsigned NextPrev(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, bool forward) {
  if (wa == nullptr || sws == nullptr || sws->name == nullptr || sws->name_size == 0) return MDB_FAIL;
  bool const unrestricted = sws->restriction == 0 || sws->restriction == 0xFFFFFFFFu;
  int32_t low = sws->range_first, high = sws->range_last;
  if (unrestricted) low = 0, high = static_cast<int32_t>(wa->street.cnt) - 1;
  return Step(wa, sws, forward, false, low, high);
}

}  // namespace mdb_mdr_street_spell_find

void mdb_mdr_street_keys_free(MDB_mdr_work_area_type* wa) {
  if (wa == nullptr) return;
  auto* keys = static_cast<mdb_mdr_street_spell_find::StreetKeys_t*>(wa->street_keys);
  if (keys != nullptr) keys->Unpin(wa);
  delete keys;
  wa->street_keys = nullptr;
}

bool mdb_mdr_street_map_kept(MDB_mdr_street_sws_type const* sws, uint32_t map) {
  if (sws->map_count == 0 || sws->maps == nullptr) return true;
  return std::find(sws->maps, sws->maps + sws->map_count, map) != sws->maps + sws->map_count;
}

uint8_t street_body_bscf(void* context, int32_t i) {
  using namespace mdb_mdr_street_spell_find;
  auto* w = static_cast<street_ws_type*>(context);
  MDB_mdr_street_sws_type* sws = w->sws;
  sws->current = static_cast<uint32_t>(i) + 1;
  if ((*w->status = ReadEntry(w->wa, sws, &w->last, sws->current)) != MDB_OK) return MDB_BSCF_FAIL;
  sws->map = w->last.map;
  sws->label = w->last.lbl;
  if ((*w->status = MDB_mdr_get_lbl(w->wa, &w->last, 8, sws->name, sws->name_size, kBody)) != MDB_OK) {
    if (*w->status != MDB_NONE) return MDB_BSCF_FAIL;
    *w->status = MDB_OK;  // an entry without name sorts first
  }
  int const r = mdb_chr_strncmp_lvls(&w->wa->srt, w->key, sws->name, w->cmp_len, 0);
  if (r < 0) return MDB_BSCF_KEY_LESS;
  if (r > 0) return MDB_BSCF_KEY_GREATER;
  return MDB_BSCF_MATCH;
}

uint8_t mdb_mdr_exact_street_name_bscf(void* context, int32_t i) {
  using namespace mdb_mdr_street_spell_find;
  auto* w = static_cast<street_ws_type*>(context);
  MDB_mdr_street_sws_type* sws = w->sws;
  uint32_t const n = static_cast<uint32_t>(i) + 1;
  if (n > ListCount(w->wa, sws)) {
    *w->status = MDB_FAIL;
    return MDB_BSCF_FAIL;
  }
  MDB_mdr_ustreet_type e;
  if ((*w->status = ReadEntry(w->wa, sws, &e, n)) != MDB_OK) return MDB_BSCF_FAIL;
  uint8_t const byPosition = static_cast<uint8_t>(i < w->key_pos ? MDB_BSCF_KEY_GREATER : MDB_BSCF_KEY_LESS);
  if (e.lbl != kMdbMdrNoLabel) {
    return e.lbl == w->key_label && e.byte == w->key_prefix ? uint8_t{MDB_BSCF_MATCH} : byPosition;
  }
  char full[kKeySize] = {};
  if ((*w->status = MDB_mdr_get_lbl(w->wa, &e, 2, full, kKeySize, kFullName)) != MDB_OK) return MDB_BSCF_FAIL;
  uint32_t const n2 = std::max<uint32_t>(w->cmp_len, MDB_chr_coll_elem_cnt(&w->wa->srt, full));
  if (mdb_chr_strncmp_lvls(&w->wa->srt, w->key, full, n2, 255) == 0 && e.byte == w->key_prefix) return MDB_BSCF_MATCH;
  return byPosition;
}

int32_t street_srch(street_ws_type* ws, int32_t low, int32_t high, int32_t* first) {
  using namespace mdb_mdr_street_spell_find;
  MDB_mdr_work_area_type* wa = ws->wa;
  MDB_mdr_street_sws_type* sws = ws->sws;
  *first = low;
  if (high < low) return 0;
  bool const unrestricted = sws->restriction == 0 || sws->restriction == 0xFFFFFFFFu;
  int32_t lo = low, hi = high;
  uint32_t const t = sws->block_form ? 0 : mdb_mdr_get_lloc_acc_tbl_num(wa, ws->list_kind);
  bool narrowed = false;
  if (t != 0) {
    uint32_t count = 0;
    uint8_t kind = 0;
    if (unrestricted) {
      count = wa->street.cnt;
    } else if (sws->restriction_kind == MDB_MDR_RESTRICT_COUNTRY) {
      count = wa->cntry_lloc.cnt, kind = 10;
    } else if (sws->restriction_kind == MDB_MDR_RESTRICT_STATE) {
      count = wa->state_lloc.cnt, kind = 9;
    } else if (sws->restriction_kind == MDB_MDR_RESTRICT_CITY) {
      count = wa->city_lloc.cnt, kind = 1;
    } else {
      *ws->status = MDB_FAIL;
      return 0;
    }
    MDB_mdr_splfnd_tbl_type table;
    uint32_t s = 0, c = 0;
    unsigned st = mdb_mdr_get_splfnd_tbl(wa, t, count, &table);
    if (st == MDB_OK) {
      st = kind == 0 ? mdb_mdr_accel_srch(wa, &table, &s, &c, nullptr, ws->key, ws->cmp_len, false)
                     : mdb_mdr_csc_accel_srch(wa, &table, &s, &c, nullptr, ws->key, ws->cmp_len, sws->restriction,
                                              kind, false);
    }
    if (st == MDB_OK && s != 0 && s != 0xFFFFFFFFu) {
      // The entry's block of records; the binary search below finds the matches in it, or
      // the insertion position at one of its ends for a key that no prefix matches.
      int32_t const a = static_cast<int32_t>(s) - 1;
      int32_t const b = a + static_cast<int32_t>(std::max<uint32_t>(c, 1)) - 1;
      lo = std::max(low, a), hi = std::min(high, b);
      if (lo > hi) {
        *first = std::min(std::max(a, low), high + 1);
        return 0;
      }
      narrowed = true;
    }
  }
  if (!narrowed && ws->list_kind == MDB_MDR_LIST_STREETS && !sws->block_form && wa->lloc_ndx.cnt != 0) {
    // The locality index: the blocks whose keys begin like the key, and the block before.
    struct Index_t { street_ws_type* ws; unsigned status; };
    Index_t x{ws, MDB_OK};
    int32_t p = 0;
    int32_t c = mdb_binary_search(
        [](void* context, int32_t i) {
          auto* ix = static_cast<Index_t*>(context);
          char key[kKeySize] = {};
          if ((ix->status = mdb_mdr_get_lloc_ndx_key(ix->ws->wa, static_cast<uint32_t>(i), key)) != MDB_OK)
            return MDB_BSCF_FAIL;
          int const r = mdb_chr_strncmp_lvls(&ix->ws->wa->srt, ix->ws->key, key, ix->ws->cmp_len, 0);
          return r < 0 ? MDB_BSCF_KEY_LESS : r > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH;
        },
        &x, 0, static_cast<int32_t>(wa->lloc_ndx.cnt) - 1, &p);
    if (x.status != MDB_OK) {
      *ws->status = x.status;
      return 0;
    }
    if (p > 0) --p, ++c;
    uint32_t f = 0, next = 0, f2 = 0, next2 = 0;
    if (c == 0) {
      // Before every key: the streets before the first key's block.
      if ((*ws->status = mdb_mdr_get_lloc_ndx_lloc_ids(wa, 0, &f, &next)) != MDB_OK) return 0;
      lo = low, hi = std::min<int32_t>(high, static_cast<int32_t>(f) - 1);
    } else {
      if ((*ws->status = mdb_mdr_get_lloc_ndx_lloc_ids(wa, static_cast<uint32_t>(p), &f, &next)) != MDB_OK) return 0;
      if ((*ws->status = mdb_mdr_get_lloc_ndx_lloc_ids(wa, static_cast<uint32_t>(p + c - 1), &f2, &next2)) != MDB_OK)
        return 0;
      lo = std::max<int32_t>(low, static_cast<int32_t>(f) - 1);
      hi = std::min<int32_t>(high, static_cast<int32_t>(next2) - 1);
    }
    if (lo > hi) {
      *first = std::min(std::max(lo, low), high + 1);
      return 0;
    }
  }
  int32_t c = 0;
  if (ws->compare != nullptr) {
    struct Call_t { street_ws_type* ws; };
    Call_t call{ws};
    c = mdb_binary_search(
        [](void* context, int32_t i) {
          street_ws_type* w = static_cast<Call_t*>(context)->ws;
          return static_cast<mdb_bscf_rslt_type>(w->compare(w, i));
        },
        &call, lo, hi, first);
  } else if (StreetKeys_t* keys = KeysFor(ws)) {
    c = KeyedSearch(*keys, ws, lo, hi, first);
  } else {
    c = mdb_binary_search(&Body, ws, lo, hi, first);
  }
  return *ws->status == MDB_OK ? c : 0;
}

unsigned mdb_mdr_street_run(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, uint32_t current, int32_t low,
                            int32_t high, uint32_t* first, uint32_t* count) {
  using namespace mdb_mdr_street_spell_find;
  if (sws->block_form) {
    *first = current - 1, *count = 1;
    return MDB_OK;
  }
  if (mdb_mdr_lloc_flags(wa, sws->list_kind) & 0x2) {
    return mdb_mdr_find_exact_strt_mtch_msb(wa, current, sws->list_kind, first, count);
  }
  MDB_mdr_ustreet_type e;
  char full[kKeySize] = {};
  if (unsigned const s = ReadEntry(wa, sws, &e, current)) return s;
  if (unsigned const s = MDB_mdr_get_lbl(wa, &e, 2, full, kKeySize, kFullName)) return s;
  unsigned status = MDB_OK;
  MDB_mdr_street_sws_type copy = *sws;
  street_ws_type w;
  w.wa = wa, w.key = full, w.sws = &copy, w.status = &status, w.list_kind = sws->list_kind;
  w.cmp_len = MDB_chr_coll_elem_cnt(&wa->srt, full) + 1;
  w.key_label = e.lbl, w.key_pos = static_cast<int32_t>(current) - 1, w.key_prefix = e.byte;
  int32_t at = 0;
  int32_t const c = mdb_binary_search(&Exact, &w, low, high, &at);
  if (status != MDB_OK) return status;
  if (c <= 0) {
    *first = current - 1, *count = 1;
  } else {
    *first = static_cast<uint32_t>(at), *count = static_cast<uint32_t>(c);
  }
  return MDB_OK;
}

unsigned mdb_mdr_street_choose_list(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, bool widen) {
  sws->block_form = 0;
  sws->list_kind = MDB_MDR_LIST_STREETS;
  if (sws->restriction == 0 || sws->restriction == 0xFFFFFFFFu) {
    sws->restriction = 0xFFFFFFFFu;
    return MDB_OK;
  }
  auto regional = [&](mdb_mdr_tbl_type const& spl, mdb_mdr_tbl_type const& lloc, uint8_t kind) -> unsigned {
    if ((spl.flags & 0x2) && lloc.cnt != 0) {
      sws->list_kind = kind;
      return MDB_OK;
    }
    if (!widen) return MDB_FAIL;
    sws->restriction = 0xFFFFFFFFu;
    return MDB_OK;
  };
  switch (sws->restriction_kind) {
    case MDB_MDR_RESTRICT_COUNTRY: return regional(wa->cntry_spl, wa->cntry_lloc, MDB_MDR_LIST_COUNTRY);
    case MDB_MDR_RESTRICT_STATE: return regional(wa->state_spl, wa->state_lloc, MDB_MDR_LIST_STATE);
    case MDB_MDR_RESTRICT_CITY:
      sws->list_kind = MDB_MDR_LIST_CITY;
      if ((wa->city_lloc.flags & 0x20000) && (wa->city_lloc.flags & 0x40000)) {
        sws->block_form = 1;
        return MDB_mdr_get_city_lloc_blk_info(wa, sws->restriction, &sws->block);
      }
      return MDB_OK;
    default: return MDB_FAIL;
  }
}

unsigned MDB_mdr_splfnd_nrst_street(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_street_sws_type* sws,
                                    uint32_t options) {
  using namespace mdb_mdr_street_spell_find;
  if (wa == nullptr || sws == nullptr || text == nullptr || sws->name == nullptr || sws->name_size == 0)
    return MDB_FAIL;
  sws->current = 0xFFFFFFFFu;
  sws->block_form = 0;
  uint32_t const mode = sws->flags & 3;
  bool const wrap = (sws->flags & MDB_MDR_STREET_WRAP) != 0;
  bool const delims = (options & MDB_MDR_STREET_OPT_DELIMS) != 0;
  bool const extend = delims && MDB_chr_coll_elem_cnt(&wa->srt, text) < sws->name_len;
  if (unsigned const s = mdb_mdr_street_choose_list(wa, sws, true)) return s;
  char key[kKeySize] = {};
  std::strncpy(key, text, kKeySize - 1);
  uint32_t lowU = 0, highU = 0;
  if (sws->list_kind == MDB_MDR_LIST_STREETS) {
    sws->street_count = wa->street.cnt;
    if (wa->street.cnt == 0) return MDB_NONE;
    highU = wa->street.cnt - 1;
  } else if (sws->block_form) {
    if (sws->block.count == 0) return MDB_NONE;
    highU = sws->block.count - 1;
  } else if (unsigned const s = MDB_mdr_get_csc_lloc_range(wa, sws->restriction, sws->list_kind, &lowU, &highU)) {
    return s;
  }
  int32_t low = static_cast<int32_t>(lowU), high = static_cast<int32_t>(highU);
  unsigned status = MDB_OK;
  street_ws_type ws;
  ws.wa = wa, ws.sws = sws, ws.status = &status, ws.list_kind = sws->list_kind;
  uint32_t const len = sws->name_len;
  if (len != 0 && mode != 0 && !(len == 1 && mode != 3)) {
    Range_t const r = Search(&ws, key, mode == 3 ? len : len - 1, low, high, delims, extend);
    if (status != MDB_OK) return status;
    if (r.count <= 0) return MDB_NONE;
    low = r.first, high = r.first + r.count - 1;
  }
  size_t const keyLen = std::strlen(key);
  if (keyLen != 0 && key[keyLen - 1] == 1) key[keyLen - 1] = 0;
  Range_t const r = Search(&ws, key, len, low, high, delims, extend);
  if (status != MDB_OK) return status;
  if (r.count <= 0 && mode != 0) return MDB_NONE;
  int32_t p = Clamp(r.first, low, high, wrap);
  if (!GoOn(wa)) return MDB_STOPPED;
  if (mode == 1) p = Clamp(r.first + r.count, low, high, wrap);
  if (mode == 2) p = Clamp(r.first - 1, low, high, wrap);
  sws->nearest = p;
  if (unsigned const s = Load(wa, sws, p)) return s;
  bool retried = false, filtered = false;
  if (sws->restriction == 0xFFFFFFFFu && !mdb_mdr_street_map_kept(sws, sws->map)) {
    filtered = true;
    sws->match_count = 1;
    unsigned s = Step(wa, sws, mode != 2, wrap, low, high);
    if (s == MDB_NONE && !wrap) {
      retried = true;
      sws->current = static_cast<uint32_t>(p) + 1;
      sws->match_count = 1;
      s = Step(wa, sws, mode == 2, false, low, high);
    }
    if (s != MDB_OK) return s;
    sws->nearest = static_cast<int32_t>(sws->current) - 1;
  }
  MDB_mdr_ustreet_type e;
  if (!filtered) {
    if (unsigned const s = ReadName(wa, sws, sws->current, kFullName, &e)) return s;
    uint32_t first = 0, count = 0;
    if (unsigned const s = mdb_mdr_street_run(wa, sws, sws->current, low, high, &first, &count)) return s;
    sws->match_count = count;
    sws->nearest = static_cast<int32_t>(first);
    sws->current = first + 1;
  }
  bool const last = (sws->flags & MDB_MDR_STREET_LAST) != 0;
  if (!retried && ((sws->flags & 7) == 2 || (mode != 2 && last))) {
    int32_t q = sws->nearest;
    if (last) q = static_cast<int32_t>(sws->current) - 1 + static_cast<int32_t>(sws->match_count) - 1;
    sws->nearest = q;
    if (unsigned const s = Load(wa, sws, q)) return s;
  }
  if (unsigned const s = ReadEntry(wa, sws, &e, sws->current)) return s;
  sws->map = e.map;
  sws->label = e.lbl != kMdbMdrNoLabel ? e.lbl : e.map_lbl;
  uint32_t const nameOptions = kFullName | ((options & MDB_MDR_STREET_OPT_NO_PREFIX) ? uint32_t{MDB_MDR_LBL_DROP_PREFIX} : 0u);
  if (unsigned const s = MDB_mdr_get_lbl(wa, &e, 8, sws->name, sws->name_size, nameOptions)) return s;
  sws->range_first = sws->search_first = low;
  sws->range_last = sws->search_last = high;
  return MDB_OK;
}

unsigned MDB_mdr_splfnd_nxt_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws) {
  return mdb_mdr_street_spell_find::NextPrev(wa, sws, true);
}

unsigned MDB_mdr_splfnd_prev_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws) {
  return mdb_mdr_street_spell_find::NextPrev(wa, sws, false);
}
