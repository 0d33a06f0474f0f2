#include "MDB_Huffman.h"

#include <cstdlib>
#include <bit>
#include <cstring>
#include <vector>

#include "MDB_Geometry.h"
#include "MDB_HostPort.h"

namespace mdb_huffman {
// File-local, so that the decoding loop inlines them.
namespace {

inline uint32_t LittleEndian(uint8_t const* p, uint32_t bytes) {
  if (bytes == 1) return p[0];
  uint32_t v = 0;
  for (uint32_t i = 0; i < bytes; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

uint32_t Mask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// The symbol at index of the table's symbol table.
uint32_t SymbolAt(MDB_huffman_tbl_type const* t, uint32_t index) {
  if (t->sym_packing == 8) return LittleEndian(t->symbols + uint64_t{index} * t->sym_bytes, t->sym_bytes);
  uint64_t const first = uint64_t{index} * t->sym_bits;
  uint32_t v = 0;
  for (uint32_t i = 0; i < t->sym_bits; ++i) {
    uint64_t const bit = first + i;
    v |= uint32_t{(t->symbols[bit >> 3] >> (bit & 7)) & 1u} << i;
  }
  return v;
}

// The bits of a stream made of carried bits (left-aligned, count) and source bytes, read
// most significant first; bits past the end read as zero.
struct Stream_t {
  uint32_t carry;
  uint32_t carry_count;
  uint8_t const* source;
  uint32_t bytes;

  uint32_t SourceWindow(uint64_t bit) const {
    uint64_t const byte = bit >> 3;
    if (byte + 8 <= bytes) {
      // Eight whole bytes at hand: one load, most significant byte first.
      uint64_t word;
      std::memcpy(&word, source + byte, 8);
      return static_cast<uint32_t>((__builtin_bswap64(word) << (bit & 7)) >> 32);
    }
    uint64_t v = 0;
    for (uint64_t i = 0; i < 5; ++i) v = (v << 8) | (byte + i < bytes ? source[byte + i] : 0u);
    return static_cast<uint32_t>((v << (bit & 7)) >> 8);
  }
  uint32_t Window(uint64_t bit) const {
    if (bit >= carry_count) return SourceWindow(bit - carry_count);
    uint32_t const head = carry << bit;
    uint32_t const kept = carry_count - static_cast<uint32_t>(bit);
    return head | (kept >= 32 ? 0 : SourceWindow(0) >> kept);
  }
};

// One code from the window (mdb_get_huffman_sym).
inline unsigned Symbol(MDB_huffman_tbl_type const* t, uint32_t window, uint32_t* symbol, uint8_t* length) {
  if (t == nullptr || t->entries == nullptr) return MDB_FAIL;
  uint32_t first = 0, last = t->entry_cnt - 1u;
  if (t->direct_bits > 0) {
    uint8_t const* d = t->direct + (window >> (32 - t->direct_bits)) * t->direct_entry_sz;
    if (d[0] & 1) {
      uint8_t const len = (d[0] >> 1) & 0x1F;
      if (len < 1 || len > t->max_len) return MDB_FAIL;
      if (symbol) *symbol = LittleEndian(d + 1, t->sym_bytes);
      if (length) *length = len;
      return MDB_OK;
    }
    first = (d[0] >> 1) & 0x1F;
    last = d[1];
    if (first > last || last >= t->entry_cnt) return MDB_FAIL;
  }
  uint32_t const v = t->max_len == 32 ? window : window >> (32 - t->max_len);
  auto code = [t](uint32_t e) { return LittleEndian(t->entries + e * t->entry_sz, t->code_bytes) & Mask(t->max_len); };
  while (first < last) {
    uint32_t const mid = (first + last + 1) / 2;
    if (code(mid) <= v) {
      first = mid;
    } else {
      last = mid - 1;
    }
  }
  uint8_t const* entry = t->entries + first * t->entry_sz;
  uint32_t const c = code(first);
  uint8_t const len = entry[t->code_bytes];
  if (v < c || len < 1 || len > t->max_len) return MDB_FAIL;
  uint64_t const index = LittleEndian(entry + t->code_bytes + 1, t->base_bytes) + (uint64_t{v - c} >> (t->max_len - len));
  if (index >= t->sym_cnt) return MDB_FAIL;
  if (symbol) *symbol = SymbolAt(t, static_cast<uint32_t>(index));
  if (length) *length = len;
  return MDB_OK;
}

}  // namespace
}  // namespace mdb_huffman

unsigned mdb_get_huffman_rec_info(MDB_work_area_tag_type* area, uint32_t number, uint32_t* size, uint32_t* position) {
  if (area == nullptr) return MDB_FAIL;
  uint64_t const end = uint64_t{area->huff_tbl_ofs} + area->huff_tbl_sz;
  uint64_t pos = area->huff_tbl_ofs;
  for (uint32_t i = 0;; ++i) {
    if (pos >= end) return MDB_NONE;
    // The file's reads take signed offsets, a negative one reading on from the last read:
    // a record past 2^31 - 1 cannot be read where it lies.
    if (pos > 0x7FFFFFFFu) return MDB_FAIL;
    uint8_t head[4] = {};
    auto const avail = static_cast<uint32_t>(end - pos < 4 ? end - pos : 4);
    if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(pos), head, avail, nullptr)) return s;
    uint32_t body = 0;
    uint32_t const n = mdb_decode_var_fld_size(head, avail, &body);
    if (n == 0) return MDB_NONE;
    uint64_t const next = pos + n + body;
    if (next > end) return MDB_NONE;
    if (i == number) {
      if (position) *position = static_cast<uint32_t>(pos);
      if (size) *size = static_cast<uint32_t>(next - pos);
      return MDB_OK;
    }
    pos = next;
  }
}

unsigned get_huff_buff(MDB_work_area_tag_type* area, uint32_t number, void** buffer) {
  if (buffer == nullptr) return MDB_FAIL;
  *buffer = nullptr;
  uint32_t size = 0, position = 0;
  if (unsigned const s = mdb_get_huffman_rec_info(area, number, &size, &position)) return s;
  void* block = std::malloc(size);
  if (block == nullptr) return MDB_FAIL;
  if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(position), block, size, nullptr)) {
    std::free(block);
    return s;
  }
  *buffer = block;
  return MDB_OK;
}

unsigned mdb_get_huffman_buffer(MDB_work_area_tag_type* area, uint32_t number, uint8_t* cached, void** buffer) {
  if (area == nullptr || buffer == nullptr) return MDB_FAIL;
  if (number > 3) {
    if (cached) *cached = 0;
    return get_huff_buff(area, number, buffer);
  }
  if (cached) *cached = 1;
  if (area->dcd_buf_used[number]) {
    // A load that did not finish: whatever the slot holds is no table.
    std::free(area->dcd_buf[number]);
    area->dcd_buf[number] = nullptr;
  }
  if (area->dcd_buf[number] != nullptr) {
    *buffer = area->dcd_buf[number];
    return MDB_OK;
  }
  area->dcd_buf_used[number] = 1;
  void* block = nullptr;
  unsigned const s = get_huff_buff(area, number, &block);
  *buffer = block;
  if (s != MDB_OK) return s;
  area->dcd_buf[number] = block;
  area->dcd_buf_used[number] = 0;
  return MDB_OK;
}

unsigned mdb_huffman_tbl_from_record(uint8_t const* record, uint32_t size, MDB_huffman_tbl_type* t) {
  using namespace mdb_huffman;
  if (record == nullptr || t == nullptr) return MDB_FAIL;
  uint32_t body_len = 0;
  uint32_t const head = mdb_decode_var_fld_size(record, size, &body_len);
  if (head == 0 || uint64_t{head} + body_len > size || body_len < 5) return MDB_FAIL;
  uint8_t const* body = record + head;
  uint8_t const flags = body[0];
  uint8_t const k = flags & 0x0F;
  uint8_t const L = body[1], E = body[2], W = body[3];
  if (L < 1 || L > 32 || W < 1 || W > 32 || E < 1) return MDB_FAIL;
  uint32_t n = 0;
  uint32_t const m = mdb_decode_var_fld_size(body + 4, body_len - 4, &n);
  if (m == 0 || n == 0) return MDB_FAIL;
  MDB_huffman_tbl_type r;
  r.direct_bits = k;
  r.max_len = L;
  r.code_bytes = static_cast<uint8_t>((L + 7) / 8);
  r.sym_bits = W;
  r.sym_bytes = static_cast<uint8_t>((W + 7) / 8);
  r.direct_entry_sz = static_cast<uint8_t>(r.sym_bytes + 1);
  r.base_bytes = static_cast<uint16_t>(m);
  r.entry_sz = static_cast<uint8_t>(r.code_bytes + 1 + m);
  r.entry_cnt = E;
  r.sym_packing = (flags & 0x10) ? 1 : 8;
  r.sym_cnt = n;
  uint64_t at = 4 + m;
  r.entries_pos = static_cast<uint32_t>(head + at);
  r.entries = body + at;
  at += uint64_t{E} * r.entry_sz;
  if (k > 0) {
    r.direct = body + (at <= body_len ? at : body_len);
    at += (uint64_t{1} << k) * r.direct_entry_sz;
  }
  uint64_t const sym_size = r.sym_packing == 8 ? uint64_t{n} * r.sym_bytes : (uint64_t{n} * W + 7) / 8;
  if (at + sym_size > body_len) return MDB_FAIL;
  r.symbols = body + at;
  // Every run's code length must lie in 1 to L and its first code within L bits.
  for (uint32_t e = 0; e < E; ++e) {
    uint8_t const* entry = r.entries + e * r.entry_sz;
    uint8_t const len = entry[r.code_bytes];
    if (len < 1 || len > L) return MDB_FAIL;
  }
  r.data = const_cast<uint8_t*>(record);
  r.size = size;
  r.cached = t->cached;
  *t = r;
  return MDB_OK;
}

unsigned mdb_get_huffman_tbl(MDB_work_area_tag_type* area, uint32_t number, MDB_huffman_tbl_type* table) {
  if (area == nullptr || table == nullptr) return MDB_FAIL;
  uint8_t cached = 0;
  void* block = nullptr;
  if (mdb_get_huffman_buffer(area, number, &cached, &block) != MDB_OK || block == nullptr) return MDB_FAIL;
  auto const* record = static_cast<uint8_t const*>(block);
  uint8_t head[4] = {};
  // The record's own length number bounds it.
  std::memcpy(head, record, 1);
  uint32_t const n = (head[0] & 1) ? 1 : (head[0] & 2) ? 2 : (head[0] & 4) ? 3 : 4;
  std::memcpy(head, record, n);
  uint32_t body = 0;
  mdb_decode_var_fld_size(head, n, &body);
  table->cached = cached;
  unsigned const s = mdb_huffman_tbl_from_record(record, n + body, table);
  if (s != MDB_OK && !cached) std::free(block);
  return s;
}

unsigned mdb_get_huffman_sym(MDB_huffman_tbl_type const* t, uint32_t window, uint32_t* symbol, uint8_t* length) {
  return mdb_huffman::Symbol(t, window, symbol, length);
}

int32_t mdb_unpack_huffman(uint8_t* out, int32_t out_size, MDB_huffman_tbl_type const* table, uint8_t const* source,
                           uint32_t source_bytes, uint32_t* carry_bits, uint8_t* carry_count, uint32_t* used_bits) {
  using namespace mdb_huffman;
  bool const carry = carry_bits != nullptr && carry_count != nullptr;
  Stream_t stream{carry ? *carry_bits : 0u, carry ? *carry_count : 0u, source, source ? source_bytes : 0u};
  if (stream.carry_count > 32) stream.carry_count = 0;
  if (carry) *carry_count = 0;
  bool const stop_at_zero = out_size < 0;
  uint64_t const capacity = stop_at_zero ? uint64_t{0} - static_cast<int64_t>(out_size) : static_cast<uint64_t>(out_size);
  uint64_t const total = stream.carry_count + uint64_t{stream.bytes} * 8;
  uint64_t pos = 0;
  uint64_t written = 0;  // bytes, or bits for packed symbols
  bool const whole = table != nullptr && table->sym_bits % 8 == 0;
  if (out != nullptr && table != nullptr) {
    for (;;) {
      uint64_t const remaining = total - pos;
      if (remaining == 0) break;
      if (whole ? written >= capacity : written + table->sym_bits > capacity * 8) break;
      if (remaining < table->max_len && carry) {
        *carry_bits = stream.Window(pos) & ~Mask(32 - static_cast<uint32_t>(remaining));
        *carry_count = static_cast<uint8_t>(remaining);
        pos = total;
        break;
      }
      uint32_t symbol = 0;
      uint8_t len = 0;
      if (Symbol(table, stream.Window(pos), &symbol, &len) != MDB_OK || len > remaining) break;
      pos += len;
      if (whole) {
        bool done = false;
        for (uint32_t i = 0; i < table->sym_bits / 8u; ++i) {
          if (written >= capacity) {
            done = true;
            break;
          }
          auto const byte = static_cast<uint8_t>(symbol >> (8 * i));
          out[written++] = byte;
          if (stop_at_zero && byte == 0) {
            done = true;
            break;
          }
        }
        if (done) break;
      } else {
        for (uint32_t i = 0; i < table->sym_bits; ++i, ++written) {
          uint8_t const bit = 1u << (written & 7);
          if ((written & 7) == 0) out[written >> 3] = 0;
          if ((symbol >> i) & 1) out[written >> 3] |= bit;
        }
      }
    }
  }
  if (used_bits) *used_bits = static_cast<uint32_t>(pos >= stream.carry_count ? pos - stream.carry_count : 0);
  return static_cast<int32_t>(whole ? written : (written + 7) / 8);
}

namespace mdb_huffman {
namespace {

// A group entry: the symbols in bits 0-23 (the first in the low byte, unused bytes zero), their
// count in bits 24-25 (0: the entry decides nothing), bit 26 set when the last symbol is a zero
// byte, and the bits of all its codes in bits 27-31.
constexpr uint32_t kGroupZeroEnd = 1u << 26;
constexpr uint32_t kGroupMaxLooked = 14;
constexpr uint32_t kGroupStage = 512;

uint32_t GroupCount(uint32_t entry) { return (entry >> 24) & 3u; }
uint32_t GroupBits(uint32_t entry) { return entry >> 27; }

// One code of the stream at *pos into *to, the code's bits added to *pos: false when the table
// does not code the window or the code is longer than the bits left.
__attribute__((noinline)) bool GroupOneCode(MDB_huffman_tbl_type const* table, uint8_t const* bytes, uint32_t n,
                                            uint64_t* pos, uint8_t* to) {
  Stream_t const stream{0, 0, bytes, n};
  uint32_t symbol = 0;
  uint8_t len = 0;
  if (Symbol(table, stream.Window(*pos), &symbol, &len) != MDB_OK || len > uint64_t{n} * 8 - *pos) return false;
  *pos += len;
  *to = static_cast<uint8_t>(symbol);
  return true;
}

// How the decoding loop stores a group's symbols: all four bytes of the entry into a buffer of
// its own (copied out at the end, so that nothing past the result is touched), a byte at a time
// into out, or all four bytes into out (where the bytes past the result may be overwritten).
enum class GroupStore_t { kStaged, kBytes, kSpare };

template <GroupStore_t Store>
int32_t UnpackGrouped(uint32_t const* groups, MDB_huffman_tbl_type const* table, uint8_t* out, uint32_t capacity,
                      uint8_t const* bytes, uint32_t n, uint32_t* used) {
  constexpr bool Staged = Store == GroupStore_t::kStaged;
  // The room a group needs: its symbols, or the four bytes stored at once into out.
  constexpr uint32_t kRoom = Store == GroupStore_t::kSpare ? 4 : 3;
  uint8_t stage[Staged ? kGroupStage + 4 : 1];
  uint8_t* const to = Staged ? stage : out;
  uint64_t const total = uint64_t{n} * 8;
  // Up to this bit eight whole bytes follow the byte the next code starts in: at least 57
  // bits, more than any group takes.
  uint64_t const fast_end = n >= 8 ? (uint64_t{n} - 8) * 8 + 8 : 0;
  uint64_t pos = 0;
  uint32_t written = 0;
  for (;;) {
    // Whole groups while their symbols fit (each of their codes then passes the checks of the
    // one-code step below). The stream's bits from pos are loaded where eight whole bytes
    // follow (at least 57 bits) and kept in a register while 32 or more of them are left (a
    // group takes at most 31), so that a group's lookup waits only for the one before it.
    while (pos < fast_end && written + kRoom <= capacity) {
      uint64_t word;
      std::memcpy(&word, bytes + (pos >> 3), 8);
      uint64_t bits = __builtin_bswap64(word) << (pos & 7);
      // The bits taken from this load, and how many it gave.
      uint32_t taken = 0;
      uint32_t const loaded = 64 - static_cast<uint32_t>(pos & 7);
      uint32_t entry = 0;
      do {
        entry = groups[bits >> (64 - kMdbHuffGroupBits)];
        uint32_t const count = GroupCount(entry);
        if (count == 0) break;
        if constexpr (Store != GroupStore_t::kBytes) {
          // Four bytes at once (the unused symbol bytes and the count land past the result).
          if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(to + written, &entry, 4);
          } else {
            to[written] = static_cast<uint8_t>(entry), to[written + 1] = static_cast<uint8_t>(entry >> 8);
            to[written + 2] = static_cast<uint8_t>(entry >> 16), to[written + 3] = static_cast<uint8_t>(entry >> 24);
          }
        } else {
          to[written] = static_cast<uint8_t>(entry);
          if (count > 1) to[written + 1] = static_cast<uint8_t>(entry >> 8);
          if (count > 2) to[written + 2] = static_cast<uint8_t>(entry >> 16);
        }
        written += count;
        uint32_t const len = GroupBits(entry);
        taken += len;
        bits <<= len;
      } while ((entry & kGroupZeroEnd) == 0 && taken + 32 <= loaded && written + kRoom <= capacity);
      pos += taken;
      if (GroupCount(entry) == 0) break;
      if (entry & kGroupZeroEnd) goto done;
    }
    // One code, as mdb_unpack_huffman takes it (out of line: the loop above keeps its
    // registers).
    if (pos >= total || written >= capacity || !GroupOneCode(table, bytes, n, &pos, to + written)) break;
    if (to[written++] == 0) break;
  }
done:
  if constexpr (Staged) std::memcpy(out, stage, written);
  *used = static_cast<uint32_t>(pos);
  return static_cast<int32_t>(written);
}

}  // namespace
}  // namespace mdb_huffman

void mdb_huffman_make_groups(MDB_huffman_tbl_type const* table, uint32_t* groups) {
  using namespace mdb_huffman;
  std::memset(groups, 0, kMdbHuffGroupCount * sizeof(uint32_t));
  if (table == nullptr || table->entries == nullptr || table->sym_bits != 8) return;
  uint32_t const looked = table->direct_bits > table->max_len ? table->direct_bits : table->max_len;
  if (looked > kGroupMaxLooked) return;
  // What the table decodes from a known prefix of c bits of value v, as a tree in heap order
  // (node (1 << c) + v, its children the prefixes one bit longer): the code of every window
  // with that prefix when they all decode the same, kUndecided where they differ, kNoCode
  // where none decodes. The table decodes a window by its first `looked` bits alone, so the
  // leaves (every prefix of `depth` bits) are each looked up once.
  constexpr uint32_t kUndecided = 0, kNoCode = 0xFFFFFFFFu;
  uint32_t const depth = looked > kMdbHuffGroupBits ? looked : kMdbHuffGroupBits;
  std::vector<uint32_t> tree(std::size_t{2} << depth);
  for (uint32_t v = 0; v < (1u << depth); ++v) {
    uint32_t symbol = 0;
    uint8_t len = 0;
    tree[(1u << depth) + v] = Symbol(table, v << (32 - depth), &symbol, &len) == MDB_OK
                                  ? 1u + (uint32_t{len} << 8 | (symbol & 0xFFu))
                                  : kNoCode;
  }
  for (uint32_t node = (1u << depth) - 1; node >= 1; --node) {
    tree[node] = tree[2 * node] == tree[2 * node + 1] ? tree[2 * node] : kUndecided;
  }
  for (uint32_t prefix = 0; prefix < kMdbHuffGroupCount; ++prefix) {
    uint32_t entry = 0, count = 0, bits = 0;
    while (count < 3 && bits < kMdbHuffGroupBits) {
      uint32_t const known = kMdbHuffGroupBits - bits;
      uint32_t const code = tree[(1u << known) + (prefix & Mask(known))];
      if (code == kUndecided || code == kNoCode) break;
      uint32_t const len = (code - 1) >> 8;
      auto const symbol = static_cast<uint8_t>(code - 1);
      if (bits + len > 31) break;
      entry |= uint32_t{symbol} << (8 * count);
      ++count;
      bits += len;
      if (symbol == 0) {
        entry |= kGroupZeroEnd;
        break;
      }
    }
    groups[prefix] = count == 0 ? 0 : entry | count << 24 | bits << 27;
  }
}

int32_t mdb_unpack_huffman_grouped(uint32_t const* groups, MDB_huffman_tbl_type const* table, uint8_t* out,
                                   uint32_t capacity, uint8_t const* bytes, uint32_t n, uint32_t* used) {
  using namespace mdb_huffman;
  uint32_t ignored = 0;
  if (used == nullptr) used = &ignored;
  if (capacity <= kGroupStage) return UnpackGrouped<GroupStore_t::kStaged>(groups, table, out, capacity, bytes, n, used);
  return UnpackGrouped<GroupStore_t::kBytes>(groups, table, out, capacity, bytes, n, used);
}

int32_t mdb_unpack_huffman_grouped_spare(uint32_t const* groups, MDB_huffman_tbl_type const* table, uint8_t* out,
                                         uint32_t capacity, uint8_t const* bytes, uint32_t n, uint32_t* used) {
  using namespace mdb_huffman;
  uint32_t ignored = 0;
  if (used == nullptr) used = &ignored;
  return UnpackGrouped<GroupStore_t::kSpare>(groups, table, out, capacity, bytes, n, used);
}

unsigned mdb_check_huffman_duplicates(MDB_huffman_tbl_type const* t, uint8_t* result) {
  using namespace mdb_huffman;
  if (t == nullptr && result == nullptr) return 1;
  if (t == nullptr || result == nullptr || t->entries == nullptr) {
    if (result) *result = 0;
    return 0;
  }
  *result = 0;
  uint8_t const flags = static_cast<uint8_t const*>(t->data)[t->entries_pos - 4 - t->base_bytes];
  if (flags & 0x20) {
    *result = 1;
    return 0;
  }
  // The first 256 distinct symbols are remembered; then the record starts over.
  uint32_t seen[256];
  uint32_t count = 0;
  auto note = [&](uint32_t symbol) {
    for (uint32_t i = 0; i < count; ++i) {
      if (seen[i] == symbol) return true;
    }
    if (count == 256) count = 0;
    seen[count++] = symbol;
    return false;
  };
  if (t->direct_bits > 0) {
    for (uint32_t i = 0; i < (1u << t->direct_bits); ++i) {
      uint8_t const* d = t->direct + i * t->direct_entry_sz;
      // A short code fills every index that starts with it: one leaf of several entries.
      if ((d[0] & 1) == 0) continue;
      uint8_t const len = (d[0] >> 1) & 0x1F;
      if (len < t->direct_bits && (i & Mask(t->direct_bits - len)) != 0) continue;
      if (note(LittleEndian(d + 1, t->sym_bytes))) {
        *result = 1;
        return 0;
      }
    }
  }
  count = 0;
  for (uint32_t i = 0; i < t->sym_cnt; ++i) {
    if (note(SymbolAt(t, i))) {
      *result = 1;
      return 0;
    }
  }
  return 0;
}
