/*
 * Narrows a text key to a range of records through small tables of sorted prefixes, each entry
 * pairing a prefix with the record number where it starts. mdb_mdr_get_splfnd_tbl locates a table
 * and decodes its header word; the search calls then take that table and run a binary search that
 * reads entries from the file. A search within a state or country either uses a block of its own,
 * with its own header word and record base, or a slice of one shared table. Results are a first
 * record and a count.
 */
#include "MDB_MdrAccel.h"

#include <cstring>

#include "MDB_Collation.h"
#include "MDB_Geometry.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrRecords.h"
#include "MDB_Search.h"

namespace mdb_mdr_accel {

// Header bits 3 to 7, giving 2 to 33 bytes. For example 0x0323 describes 6-byte entries with a
// 4-character prefix and a 2-byte record number.
uint32_t EntrySize(uint16_t w) { return ((w >> 3) & 0x1Fu) + 2; }
// Header bits 8 to 11, giving 1 to 16, which sets the size of the key buffer in acc_bscf.
uint32_t PrefixLength(uint16_t w) { return ((w >> 8) & 0xFu) + 1; }
// Header bits 1 and 2, giving 1 to 4 bytes.
uint32_t NumberWidth(uint16_t w) { return ((w >> 1) & 3u) + 1; }

// Search context; status keeps the read error that the callback can report only as a failure.
struct Compare_t {
  MDB_mdr_work_area_type* wa;
  MDB_mdr_splfnd_tbl_type const* table;
  char const* key;
  uint32_t len;
  unsigned status;
};

// acc_bscf: the key against an entry's prefix over the shorter of the two, primary weights.
mdb_bscf_rslt_type acc_bscf(void* context, int32_t index) {
  auto* c = static_cast<Compare_t*>(context);
  MDB_mdr_splfnd_entry_type e;
  // The search counts entries from 0, the entry reader from 1.
  c->status = mdb_mdr_get_splfnd_entry(c->wa, c->table, &e, static_cast<uint32_t>(index) + 1);
  if (c->status != MDB_OK) return MDB_BSCF_FAIL;
  uint32_t const prefix = PrefixLength(c->table->hdr);
  uint32_t const n = c->len < prefix ? c->len : prefix;
  // The key's first n characters, terminated.
  char key[17] = {};
  // n counts characters, so the byte length is found by stepping through the key; the cap of 16
  // leaves the terminator in place.
  char const* end = mdb_skip_chars(&c->wa->srt, c->key, n);
  uint32_t const bytes = static_cast<uint32_t>(end - c->key) < 16 ? static_cast<uint32_t>(end - c->key) : 16;
  std::memcpy(key, c->key, bytes);
  int const r = mdb_chr_strncmp_lvls(&c->wa->srt, key, e.prefix, n, 0);
  if (r < 0) return MDB_BSCF_KEY_LESS;
  if (r > 0) return MDB_BSCF_KEY_GREATER;
  return MDB_BSCF_MATCH;
}

// Searches the 0-based entries lo to hi and turns the result into a record range: entry
// numbers are 1-based; base is added to every record number; the big table ends at
// total + 1. The range ends where the entry after the matches begins, when the table holds
// one (up to entry index table_hi); a region search (region) finds nothing without a match,
// a plain one only when the key sorts after every prefix does it reach the table's end.
// Without a match the first record is where the key would stand: for a region whose
// prefixes all sort before the key, the first record of the next region's entry, or one
// past the big table (past the block) when no entry follows.
unsigned Search(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, int64_t lo, int64_t hi,
                int64_t table_hi, bool region, uint32_t base, uint32_t* first, uint32_t* count, uint32_t* position,
                char const* key, uint32_t key_len, bool count_entries) {
  // The binary search works with signed 32-bit indexes, and the slice must lie within the table.
  if (hi < lo || hi > 0x7FFFFFFF || table_hi < hi) return MDB_FAIL;
  Compare_t c{wa, table, key, key_len, MDB_OK};
  int32_t m = 0;
  int32_t const matches = mdb_binary_search(&acc_bscf, &c, static_cast<int32_t>(lo), static_cast<int32_t>(hi), &m);
  if (c.status != MDB_OK) return c.status;
  // Noted before m is clamped, because afterwards a key past the table looks the same as one at
  // its last entry.
  bool const pastTable = m > table_hi;
  if (m < lo) m = static_cast<int32_t>(lo);
  if (m > table_hi) m = static_cast<int32_t>(table_hi);
  MDB_mdr_splfnd_entry_type e;
  if (unsigned const s = mdb_mdr_get_splfnd_entry(wa, table, &e, static_cast<uint32_t>(m) + 1)) return s;
  // In a block the numbers are relative: number 5 with base 200 is record 205. A shared table
  // passes base 0.
  uint32_t const start = e.rnum + base;
  *first = region && matches == 0 && pastTable ? static_cast<uint32_t>(uint64_t{table->total} + 1) : start;
  // The position is a 0-based entry index in the table searched, so for a block it counts from the
  // start of that block.
  if (position != nullptr) *position = static_cast<uint32_t>(m);
  if (count_entries) {
    *count = static_cast<uint32_t>(matches);
    return MDB_OK;
  }
  if (matches == 0 && (region || m != hi)) {
    *count = 0;
    return MDB_OK;
  }
  // With entries starting at records 1, 40 and 95 and a total of 120, a match on the second gives
  // 95 - 40 = 55 records, and one on the third 121 - 95 = 26.
  uint64_t end = uint64_t{table->total} + 1;
  // Tested against table_hi rather than hi, so that the last entry of a region's slice ends where
  // the next region's first entry begins.
  int64_t const next = int64_t{m} + matches;
  if (matches != 0 && next <= table_hi) {
    if (unsigned const s = mdb_mdr_get_splfnd_entry(wa, table, &e, static_cast<uint32_t>(next) + 1)) return s;
    end = uint64_t{e.rnum} + base;
  }
  *count = end > start ? static_cast<uint32_t>(end - start) : 0;
  return MDB_OK;
}

// The block of a state (country false) or country spelling.
unsigned BlockInfo(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t table_size, mdb_mdr_accel_blk_info_type* block,
                   bool country) {
  *block = mdb_mdr_accel_blk_info_type{};
  mdb_mdr_tbl_type const& spl = country ? wa->cntry_spl : wa->state_spl;
  // Spellings are numbered from 1 to cnt.
  if (n == 0 || n > spl.cnt) return MDB_FAIL;
  MDB_mdr_uspelling_type s;
  unsigned (*read)(MDB_mdr_work_area_type*, MDB_mdr_uspelling_type*, uint32_t) =
      country ? &MDB_mdr_get_cntry_alpha_spl : &MDB_mdr_get_state_alpha_spl;
  if (unsigned const st = read(wa, &s, n)) return st;
  block->ofs = s.acc_pos;
  block->hdr = s.acc_hdr;
  bool second = false;
  // The record base comes from lloc; a country with 0 there uses lloc2 instead, and second makes
  // the end of the range follow the same numbering.
  block->base = s.lloc;
  if (country && block->base == 0) {
    block->base = s.lloc2;
    second = true;
  }
  // Holds when no later base spelling supplies an end.
  uint32_t const defaultLast = country && second ? wa->lloc2_end : (country ? wa->cntry_lloc.cnt : wa->state_lloc.cnt);
  block->last = defaultLast;
  if (n == spl.cnt) {
    // The last spelling's block runs to the end of the table data, so its offset must not lie
    // beyond that.
    if (table_size < block->ofs) return MDB_FAIL;
    block->sz = table_size - block->ofs;
  } else {
    bool sized = false;
    for (uint32_t m = n + 1; m <= spl.cnt; ++m) {
      MDB_mdr_uspelling_type t;
      if (unsigned const st = read(wa, &t, m)) return st;
      if (country) {
        // Country spellings sharing this block's offset are passed over; the first larger offset
        // fixes the size.
        if (!sized && t.acc_pos > block->ofs) {
          block->sz = t.acc_pos - block->ofs;
          sized = true;
        }
      } else if (t.acc_pos >= block->ofs) {
        block->sz = t.acc_pos - block->ofs;
      }
      // The range ends just before the next base spelling that has a number: if that one starts at
      // 251, last is 250. Spellings that are not base or have number 0 do not end it.
      uint32_t const number = second ? t.lloc2 : t.lloc;
      if (t.is_base && number != 0) {
        block->last = number - 1;
        break;
      }
    }
    if (country && !sized && table_size > block->ofs) block->sz = table_size - block->ofs;
  }
  if (block->sz == 0) return MDB_FAIL;
  uint32_t const entry = EntrySize(block->hdr);
  // A block must hold whole entries: 30 bytes of 6-byte entries give 5, while 32 bytes are
  // refused.
  if (block->sz % entry != 0) return MDB_FAIL;
  block->cnt = block->sz / entry;
  return MDB_OK;
}

}  // namespace mdb_mdr_accel


// Finds the n-th table, counted from 1, by stepping over the size-prefixed ones before it. total
// is stored as the last record number of the table the entries point into.
unsigned mdb_mdr_get_splfnd_tbl(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t total, MDB_mdr_splfnd_tbl_type* table) {
  using namespace mdb_mdr_accel;
  if (wa == nullptr || table == nullptr) return MDB_FAIL;
  *table = MDB_mdr_splfnd_tbl_type{};
  table->total = total;
  if (wa->acc.sz == 0 || n == 0) return MDB_FAIL;
  uint64_t const end = uint64_t{wa->acc.ofs} + wa->acc.sz;
  uint32_t pos = wa->acc.ofs;
  uint32_t size = 0;
  for (uint32_t i = 1;; ++i) {
    if (unsigned const s = mdb_get_var_fld_size(wa->file, &pos, &size)) return s;
    // Summed in 64 bits, so a large size cannot wrap round and pass the check.
    if (pos + uint64_t{size} > end) return MDB_FAIL;
    if (i == n) break;
    pos += size;
  }
  if (size < 2) return MDB_FAIL;
  uint8_t w[4] = {};
  if (unsigned const s = mdb_mdr_read(wa, pos, w, 2)) return s;
  table->hdr = static_cast<uint16_t>(w[0] | (w[1] << 8));
  // Bit 0 marks a table whose entries follow the header word directly, all in the layout that word
  // describes.
  if (table->hdr & 1) {
    table->ofs = pos + 2;
    table->data_sz = size - 2;
    table->cnt = table->data_sz / EntrySize(table->hdr);
    // An entry too short for its prefix and number would make the reader take bytes of the next
    // one, so such a table is refused.
    if (PrefixLength(table->hdr) + NumberWidth(table->hdr) > EntrySize(table->hdr)) table->cnt = 0;
    return table->cnt == 0 ? MDB_FAIL : MDB_OK;
  }
  // Bit 15 marks data divided into blocks. The count stays 0, since the entry layout comes from
  // each block's own header word.
  if (table->hdr & 0x8000) {
    if (size < 4) return MDB_FAIL;
    if (unsigned const s = mdb_mdr_read(wa, uint64_t{pos} + 2, w + 2, 2)) return s;
    table->word2 = static_cast<uint16_t>(w[2] | (w[3] << 8));
    table->ofs = pos + 4;
    table->data_sz = size - 4;
    return MDB_OK;
  }
  return MDB_FAIL;
}

// n is 1-based. The record number is little-endian after the prefix, and entry->prefix needs room
// for 16 bytes and a terminator.
unsigned mdb_mdr_get_splfnd_entry(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table,
                                  MDB_mdr_splfnd_entry_type* entry, uint32_t n) {
  using namespace mdb_mdr_accel;
  if (wa == nullptr || table == nullptr || entry == nullptr) return MDB_FAIL;
  *entry = MDB_mdr_splfnd_entry_type{};
  if (n == 0 || n > table->cnt) return MDB_FAIL;
  uint32_t const size = EntrySize(table->hdr), prefix = PrefixLength(table->hdr), width = NumberWidth(table->hdr);
  if (prefix + width > size) return MDB_FAIL;
  uint8_t bytes[40] = {};
  // Reads just the prefix and number; bytes left over in a longer entry are ignored, though the
  // stride still includes them.
  if (unsigned const s = mdb_mdr_read(wa, uint64_t{table->ofs} + uint64_t{n - 1} * size, bytes, prefix + width)) return s;
  std::memcpy(entry->prefix, bytes, prefix);
  entry->prefix[prefix] = 0;
  for (uint32_t i = 0; i < width; ++i) entry->rnum |= uint32_t{bytes[prefix + i]} << (8 * i);
  return MDB_OK;
}

// Searches the whole table. Until it succeeds the outputs say nothing found: first all ones and
// count 0.
unsigned mdb_mdr_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, uint32_t* first,
                            uint32_t* count, uint32_t* position, char const* key, uint32_t key_len, bool count_entries) {
  using namespace mdb_mdr_accel;
  if (wa == nullptr || table == nullptr || first == nullptr || count == nullptr || key == nullptr) return MDB_FAIL;
  *first = 0xFFFFFFFF;
  *count = 0;
  // Also turns away tables divided into blocks, which can be searched only through
  // mdb_mdr_csc_accel_srch.
  if (table->cnt == 0) return MDB_FAIL;
  uint32_t f = 0, c = 0;
  unsigned const s =
      Search(wa, table, 0, int64_t{table->cnt} - 1, int64_t{table->cnt} - 1, false, 0, &f, &c, position, key, key_len,
             count_entries);
  if (s == MDB_OK) *first = f, *count = c;
  return s;
}

// region is a spelling number, of a state for kind 9 and of a country for kind 10. last is written
// only when blocks are used, so the caller must set it beforehand if it reads it in both cases.
unsigned mdb_mdr_csc_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, uint32_t* first,
                                uint32_t* count, uint32_t* position, char const* key, uint32_t key_len,
                                uint32_t region, uint8_t kind, bool count_entries, uint32_t* last) {
  using namespace mdb_mdr_accel;
  if (wa == nullptr || table == nullptr || first == nullptr || count == nullptr || key == nullptr) return MDB_FAIL;
  *first = 0xFFFFFFFF;
  *count = 0;
  // The flags of the spelling table, not the header of the accelerator table, decide between
  // blocks and a shared table.
  bool const blocks = (kind == 10 && (wa->cntry_spl.flags & 0x40)) || (kind == 9 && (wa->state_spl.flags & 0x20));
  uint32_t f = 0, c = 0;
  unsigned s = MDB_OK;
  if (blocks) {
    mdb_mdr_accel_blk_info_type block;
    s = kind == 10 ? mdb_mdr_get_cntry_lloc_accel_block_info(wa, region, table->data_sz, &block)
                   : mdb_mdr_get_state_lloc_accel_block_info(wa, region, table->data_sz, &block);
    if (s != MDB_OK) return s;
    // A copy is narrowed to the block, leaving the caller's table fit for searches in other
    // regions. The block's header must replace the table's, as entry sizes may differ.
    MDB_mdr_splfnd_tbl_type t = *table;
    t.hdr = block.hdr;
    t.ofs = table->ofs + block.ofs;
    t.cnt = block.cnt;
    t.total = block.last;
    uint32_t const prefix = PrefixLength(block.hdr);
    s = Search(wa, &t, 0, int64_t{t.cnt} - 1, int64_t{t.cnt} - 1, true, block.base, &f, &c, position, key,
               key_len < prefix ? key_len : prefix, count_entries);
    if (last != nullptr) *last = block.last;
  } else {
    uint32_t lo = 0, hi = 0;
    s = mdb_mdr_get_csc_acc_tbl_range(wa, table->cnt, region, kind, &lo, &hi);
    if (s != MDB_OK) return s;
    // The range is 1-based, so a first entry of 0 means the region has none and would give index
    // -1 below.
    if (lo == 0 || hi > table->cnt) return MDB_FAIL;
    s = Search(wa, table, int64_t{lo} - 1, int64_t{hi} - 1, int64_t{table->cnt} - 1, true, 0, &f, &c, position, key,
               key_len, count_entries);
  }
  if (s == MDB_OK) *first = f, *count = c;
  return s;
}

// table_size is the byte length of the table data after its header words, the data_sz of the
// table, as block offsets count from there.
unsigned mdb_mdr_get_state_lloc_accel_block_info(MDB_mdr_work_area_type* wa, uint32_t spelling, uint32_t table_size,
                                                 mdb_mdr_accel_blk_info_type* block) {
  using namespace mdb_mdr_accel;
  if (wa == nullptr || block == nullptr) return MDB_FAIL;
  return BlockInfo(wa, spelling, table_size, block, false);
}

unsigned mdb_mdr_get_cntry_lloc_accel_block_info(MDB_mdr_work_area_type* wa, uint32_t spelling, uint32_t table_size,
                                                 mdb_mdr_accel_blk_info_type* block) {
  using namespace mdb_mdr_accel;
  if (wa == nullptr || block == nullptr) return MDB_FAIL;
  return BlockInfo(wa, spelling, table_size, block, true);
}

// Gives the 1-based slice of a shared table that belongs to one region; count is the table's entry
// count.
unsigned mdb_mdr_get_csc_acc_tbl_range(MDB_mdr_work_area_type* wa, uint32_t count, uint32_t region, uint8_t kind,
                                       uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_accel;
  if (wa == nullptr || first == nullptr || last == nullptr || region == 0 || region == 0xFFFFFFFF) return MDB_FAIL;
  if (kind != 9 && kind != 10) return MDB_FAIL;
  bool const country = kind == 10;
  mdb_mdr_tbl_type const& spl = country ? wa->cntry_spl : wa->state_spl;
  if (spl.cnt == 0) return MDB_FAIL;
  unsigned (*read)(MDB_mdr_work_area_type*, MDB_mdr_uspelling_type*, uint32_t) =
      country ? &MDB_mdr_get_cntry_alpha_spl : &MDB_mdr_get_state_alpha_spl;
  // With these flags acc_pos of a spelling is the number of its first entry.
  if (spl.flags & (country ? 0x30u : 0x18u)) {
    MDB_mdr_uspelling_type s;
    if (unsigned const st = read(wa, &s, region)) return st;
    *first = s.acc_pos;
    *last = count;
    // The slice ends before the next spelling that has entries: with acc_pos 1, 0 and 41, region 1
    // gets entries 1 to 40.
    for (uint32_t m = region + 1; m <= spl.cnt; ++m) {
      MDB_mdr_uspelling_type t;
      if (unsigned const st = read(wa, &t, m)) return st;
      if (t.acc_pos != 0) {
        *last = t.acc_pos - 1;
        break;
      }
    }
    return MDB_OK;
  }
  // Without stored positions the regions cannot be told apart, so the whole table is given only
  // when there is a single spelling.
  if (spl.cnt != 1) return MDB_FAIL;
  *first = 1;
  *last = count;
  return MDB_OK;
}

// Fails for any input and leaves the table unwritten, so callers must not use it afterwards.
unsigned mdb_fbn_get_splfnd_tbl(MDB_mdr_work_area_type*, uint32_t, uint32_t, MDB_mdr_splfnd_tbl_type*) {
  using namespace mdb_mdr_accel;
  return MDB_FAIL;
}
unsigned mdb_fbn_get_splfnd_entry(MDB_mdr_work_area_type*, MDB_mdr_splfnd_tbl_type const*, MDB_mdr_splfnd_entry_type*,
                                  uint32_t) {
  using namespace mdb_mdr_accel;
  return MDB_FAIL;
}
// Fails like the other two, but first sets the outputs to the same nothing-found values as the mdr
// searches; null outputs are accepted.
unsigned mdb_fbn_accel_srch(MDB_mdr_work_area_type*, MDB_mdr_splfnd_tbl_type const*, uint32_t* first, uint32_t* count,
                            uint32_t*, char const*, uint32_t, bool) {
  using namespace mdb_mdr_accel;
  if (first != nullptr) *first = 0xFFFFFFFF;
  if (count != nullptr) *count = 0;
  return MDB_FAIL;
}
