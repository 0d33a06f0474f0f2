// Road-sign records and texts of road links (MDB_RoadSigns.h).
#include "MDB_RoadSigns.h"

#include <cstring>
#include <memory>
#include <new>

#include "MDB_BitCursor.h"
#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_LinkRouting.h"
#include "MDB_Labels.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraph.h"
#include "MDB_Text.h"

namespace mdb_road_signs {

// Upper bound on the entries held for one text record. MDB_get_road_sign_text sizes its parallel
// arrays of entries and languages with it, so the two share one index.
constexpr uint32_t kMaxKept = 64;

// The special case is needed because shifting a 32-bit value by 32 is undefined. Zero bits give
// mask 0, so an absent txt_hi part reads as 0.
uint32_t Mask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// A failed seek counts as size 0, so the bounds tests in ReadLe and ReadField then refuse every
// read.
uint64_t FileSize(mdb_file_type file) {
  uint32_t const end = mdb_fseek(file, 0, 2);
  return end == 0xFFFFFFFFu ? 0 : end;
}

// n (at most 8) little-endian bytes at pos, all inside [pos, end).
unsigned ReadLe(mdb_file_type file, uint64_t pos, uint32_t n, uint64_t end, uint64_t* value) {
  *value = 0;
  // The sum is formed in 64 bits and cannot wrap for the 32-bit file offsets used here. The second
  // test keeps the later cast to int32_t in range.
  if (pos + n > end || pos > 0x7FFFFFFF) return MDB_FAIL;
  uint8_t b[8] = {};
  if (unsigned const s = mdb_fread(file, static_cast<int32_t>(pos), b, n, nullptr)) return s;
  for (uint32_t i = 0; i < n; ++i) *value |= uint64_t{b[i]} << (8 * i);
  return MDB_OK;
}

// A variable-size field at pos: its data position and length, the data wholly before end.
unsigned ReadField(mdb_file_type file, uint64_t pos, uint64_t end, uint64_t* data, uint32_t* len) {
  if (pos >= end || pos > 0x7FFFFFFF) return MDB_FAIL;
  mdb_bitcursor_type c;
  c.file = file;
  // The cursor counts in bits, hence the factor 8 here and the division by 8 when the data
  // position is taken back.
  mdb_bitcursor_seek(&c, pos * 8);
  if (unsigned const s = mdb_bitcursor_load(&c)) return s;
  if (unsigned const s = mdb_fbitbuf_get_var_sz(&c.fb, len)) return s;
  *data = mdb_bitcursor_tell(&c) / 8;
  // Testing *data first keeps end - *data from wrapping. An empty field ending exactly at end is
  // accepted.
  if (*data > end || *len > end - *data) return MDB_FAIL;
  return MDB_OK;
}

}  // namespace mdb_road_signs

// Finds the sign data of a first-format node record. Bit 7 of the record's first byte tells that
// there is any; bit 0 tells that a bit string of n bits lies in between and must be skipped. With
// node_pos 100 and n = 20, the string takes 3 bytes from 106, the flag byte is at 109 and *pos
// becomes 110. Without bit 0 the flag byte is at 101.
unsigned mdb_get_sign_block_frmt1(mdb_file_type file, uint32_t node_pos, uint32_t* pos, uint8_t* flags) {
  using namespace mdb_road_signs;
  *pos = 0, *flags = 0;
  uint64_t const end = FileSize(file);
  uint64_t b = 0;
  if (ReadLe(file, node_pos, 1, end, &b) != MDB_OK || (b & 0x80) == 0) return MDB_NONE;
  uint64_t at = uint64_t{node_pos} + 1;
  if (b & 1) {
    uint64_t n = 0;
    if (unsigned const s = ReadLe(file, uint64_t{node_pos} + 4, 2, end, &n)) return s;
    at = uint64_t{node_pos} + 6 + (n + 7) / 8;
  }
  uint64_t f = 0;
  if (unsigned const s = ReadLe(file, at, 1, end, &f)) return s;
  *flags = static_cast<uint8_t>(f & 3);
  *pos = static_cast<uint32_t>(at + 1);
  return MDB_OK;
}

// Hides the two graph formats from the callers: both yield a start position, the presence flags
// and the file to read. MDB_OK does not mean that there are signs, since the flags may be 0, so
// callers test them before using *pos.
unsigned get_dest_list_offset(MDB_work_area_tag_type* wa, uint32_t lnk_id, uint32_t* pos, uint8_t* flags,
                              mdb_file_type* file) {
  *pos = 0, *flags = 0, *file = nullptr;
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = lnk_id;
  if (unsigned const s = MDB_get_lnk_hdr(wa, &h, 0, nullptr, 0)) return s;
  if (!mdb_nod_is_frmt2(&wa->nod)) {
    // The first format keeps the block behind the link's node record in the routing graph;
    // a link without node data has no sign data.
    uint32_t node_pos = 0;
    uint8_t n = 0;
    if (unsigned const s = mdb_get_lnk_nodes_offset(wa, &h, &node_pos, &n)) return s;
    if (unsigned const s = mdb_get_sign_block_frmt1(wa->nod.file, node_pos, pos, flags)) return s;
    *file = wa->nod.file;
    return MDB_OK;
  }
  // With both parts present *pos is that of the records, and FindTextRecord steps over them to
  // reach the texts. With texts alone *pos points straight at them.
  if (h.sign_rec_ofs != 0) *flags |= MDB_SIGN_HAS_RECORDS;
  if (h.sign_txt_ofs != 0) *flags |= MDB_SIGN_HAS_TEXTS;
  *pos = h.sign_rec_ofs != 0 ? h.sign_rec_ofs : h.sign_txt_ofs;
  *file = wa->net_file;
  return MDB_OK;
}

// Starts a walk over the sign records of sws->lnk_id whose dest_pnt_idx lies in [lo_pnt_idx,
// hi_pnt_idx). The caller sets these three fields; the rest is reset and filled from the field's
// header. The first match comes from MDB_get_nxt_road_sign, which continues from the state left in
// sws.
unsigned MDB_get_1st_road_sign(MDB_work_area_tag_type* wa, MDB_rte_sign_sws_type* sws) {
  using namespace mdb_road_signs;
  if (sws == nullptr) return MDB_FAIL;
  sws->rec_cnt = 0, sws->rec_ndx = 0, sws->rec_size = 0;
  sws->dest_pnt_bits = 0, sws->sign_pnt_bits = 0, sws->txt_hi_bits = 0;
  sws->rec_offset = 0;
  sws->file = nullptr;
  // The bounds may come in either order, as from mdb_find_sign_at_junction, which passes the
  // indexes of a link's two nodes without comparing them.
  if (sws->lo_pnt_idx > sws->hi_pnt_idx) {
    uint16_t const t = sws->lo_pnt_idx;
    sws->lo_pnt_idx = sws->hi_pnt_idx;
    sws->hi_pnt_idx = t;
  }
  if (wa == nullptr || sws->lnk_id == 0xFFFFFFFF) return MDB_FAIL;
  uint32_t pos = 0;
  uint8_t flags = 0;
  mdb_file_type file = nullptr;
  if (unsigned const s = get_dest_list_offset(wa, sws->lnk_id, &pos, &flags, &file)) return s;
  if ((flags & MDB_SIGN_HAS_RECORDS) == 0) return MDB_NONE;
  uint64_t const end = FileSize(file);
  uint64_t p = 0;
  uint32_t flen = 0;
  if (unsigned const s = ReadField(file, pos, end, &p, &flen)) return s;
  if (flen == 0) return MDB_NONE;
  uint64_t const fend = p + flen;
  uint64_t h = 0;
  if (unsigned const s = ReadLe(file, p, 1, fend, &h)) return s;
  // Each 2-bit code selects a width of 2, 4, 8 or 16 bits. Header 0x16 gives 8 bits for the
  // destination index, 4 for the sign index and 2 for the high text bits: 14 bits, so 2 bytes,
  // plus the 3 fixed bytes makes rec_size 5.
  sws->dest_pnt_bits = static_cast<uint8_t>(2u << (h & 3));
  sws->sign_pnt_bits = static_cast<uint8_t>(2u << ((h >> 2) & 3));
  sws->txt_hi_bits = (h & 0x10) ? 2 : 0;
  uint32_t const bits = uint32_t{sws->dest_pnt_bits} + sws->sign_pnt_bits + sws->txt_hi_bits;
  sws->rec_size = static_cast<uint8_t>((bits + 7) / 8 + 3);
  // Unless bit 5 announces an explicit length, the records take up all of the field after the
  // header byte.
  uint64_t head = 1, length = flen - 1;
  if (h & 0x20) {
    uint64_t l1 = 0, l2 = 0;
    if (unsigned const s = ReadLe(file, p + 1, 1, fend, &l1)) return s;
    head = 2;
    // The length has 7 bits in the first byte and, if its low bit is set, 8 more in the second.
    // Bytes 0x15 and 0x01 give 10 + 128 = 138.
    length = l1 >> 1;
    if (l1 & 1) {
      if (unsigned const s = ReadLe(file, p + 2, 1, fend, &l2)) return s;
      head = 3;
      length += l2 << 7;
    }
    // The explicit length must stay inside the field.
    if (head + length > flen) return MDB_FAIL;
  }
  // rec_size is at least 4 here, so the division is defined. Leftover bytes too few for a whole
  // record are ignored.
  uint64_t const cnt = length / sws->rec_size;
  if (cnt > 0xFFFF) return MDB_FAIL;
  sws->rec_cnt = static_cast<uint16_t>(cnt);
  sws->rec_offset = static_cast<uint32_t>(p + head);
  sws->file = file;
  return MDB_get_nxt_road_sign(wa, sws);
}

// Needs an sws prepared by MDB_get_1st_road_sign. sws->loc is a result only when MDB_OK is
// returned: at the end of the range it holds the record that ended the walk.
unsigned MDB_get_nxt_road_sign(MDB_work_area_tag_type* wa, MDB_rte_sign_sws_type* sws) {
  using namespace mdb_road_signs;
  if (wa == nullptr || sws == nullptr) return MDB_FAIL;
  uint32_t const bits = uint32_t{sws->dest_pnt_bits} + sws->sign_pnt_bits + sws->txt_hi_bits;
  uint32_t const k = (bits + 7) / 8;
  // The records were counted inside their field: none reaches past it.
  uint64_t const end = uint64_t{sws->rec_offset} + uint64_t{sws->rec_cnt} * sws->rec_size;
  while (sws->rec_ndx < sws->rec_cnt) {
    uint64_t const at = uint64_t{sws->rec_offset} + uint64_t{sws->rec_ndx} * sws->rec_size;
    uint64_t v = 0;
    if (unsigned const s = ReadLe(sws->file, at, k, end, &v)) return s;
    // Advancing before the range tests lets the continue below, as well as the next call, go on
    // with the following record.
    ++sws->rec_ndx;
    MDB_rte_sign_loc_type& loc = sws->loc;
    loc = MDB_rte_sign_loc_type{};
    loc.dest_lnk_id = sws->lnk_id;
    loc.dest_pnt_idx = static_cast<uint16_t>(v & Mask(sws->dest_pnt_bits));
    loc.sign_pnt_idx = static_cast<uint16_t>((v >> sws->dest_pnt_bits) & Mask(sws->sign_pnt_bits));
    uint32_t const hi = static_cast<uint32_t>((v >> (sws->dest_pnt_bits + sws->sign_pnt_bits)) & Mask(sws->txt_hi_bits));
    // Relies on the records being in ascending order of dest_pnt_idx: the first one at or past the
    // upper bound ends the walk.
    if (loc.dest_pnt_idx >= sws->hi_pnt_idx) return MDB_NONE;
    if (loc.dest_pnt_idx < sws->lo_pnt_idx) continue;
    uint64_t w = 0;
    unsigned const s = ReadLe(sws->file, at + k, 3, end, &w);
    loc.sign_lnk_id = static_cast<uint32_t>(w & 0x3FFFFF);
    // The text number is split: its low 2 bits sit above the 22-bit link id, its high 2 bits in
    // the packed part. With w = 0xC00005 and hi = 1 the link id is 5 and txt_ndx is 4 + 3 = 7.
    loc.txt_ndx = static_cast<uint8_t>((hi << 2) + ((w >> 22) & 3));
    return s;
  }
  return MDB_NONE;
}

// Answers from the presence flags without reading a record. A failed lookup also gives false.
bool MDB_is_link_road_sign_dest(MDB_work_area_tag_type* wa, uint32_t lnk_id) {
  if (wa == nullptr || lnk_id == 0xFFFFFFFF) return false;
  uint32_t pos = 0;
  uint8_t flags = 0;
  mdb_file_type file = nullptr;
  return get_dest_list_offset(wa, lnk_id, &pos, &flags, &file) == MDB_OK && (flags & MDB_SIGN_HAS_RECORDS) != 0;
}

namespace mdb_road_signs {

// The text record that field txt_ndx of the entry's data holds: its data and end.
unsigned FindTextRecord(mdb_file_type file, uint64_t pos, uint8_t has_records, MDB_rte_sign_loc_type const* loc,
                        uint64_t* rec, uint64_t* rec_end) {
  uint64_t const end = FileSize(file);
  uint64_t p = 0;
  uint32_t flen = 0;
  // The text field directly follows the records field, so the end of the one is the start of the
  // other.
  if (has_records) {
    if (unsigned const s = ReadField(file, pos, end, &p, &flen)) return s;
    pos = p + flen;
  }
  if (unsigned const s = ReadField(file, pos, end, &p, &flen)) return s;
  uint64_t const fend = p + flen;
  uint64_t t = 0;
  if (flen == 0) return MDB_NONE;
  if (unsigned const s = ReadLe(file, p, 1, fend, &t)) return s;
  // Widths are coded as in the records' header. With t = 0x06 the key has 8 bits and the offset 4,
  // so an entry takes 2 bytes; the count is one byte, and for 3 entries the data starts at p + 8.
  uint32_t const kw = 2u << (t & 3), vw = 2u << ((t >> 2) & 3);
  uint32_t const cbytes = (t & 0x10) ? 2 : 1;
  uint64_t c = 0;
  if (unsigned const s = ReadLe(file, p + 1, cbytes, fend, &c)) return s;
  uint32_t const e = (kw + vw + 7) / 8;
  uint64_t const entries = p + 1 + cbytes;
  uint64_t const data = entries + c * e;
  if (data > fend) return MDB_FAIL;
  for (uint64_t i = 0; i < c; ++i) {
    uint64_t v = 0;
    if (unsigned const s = ReadLe(file, entries + i * e, e, fend, &v)) return s;
    uint64_t const key = v & Mask(kw);
    // Keys are taken to ascend, so a larger key means that this sign point has no texts.
    if (key > loc->sign_pnt_idx) return MDB_NONE;
    if (key < loc->sign_pnt_idx) continue;
    // The entry's offset counts from the end of the table, not from the start of the field.
    uint64_t at = data + ((v >> kw) & Mask(vw));
    // The records vary in size, so number txt_ndx is reached by stepping over those before it.
    // Running into the end of the field makes ReadField fail, which ends the loop.
    for (uint32_t n = 0;; ++n) {
      if (unsigned const s = ReadField(file, at, fend, &p, &flen)) return s;
      if (n == loc->txt_ndx) {
        *rec = p;
        *rec_end = p + flen;
        return MDB_OK;
      }
      at = p + flen;
    }
  }
  return MDB_NONE;
}

}  // namespace mdb_road_signs

// Collects the text entries of one sign from up to four groups, narrows each group to one language
// if the record lists languages, and copies at most max of them. More entries than max is not an
// error. out may be null when max is 0.
unsigned MDB_get_road_sign_text(MDB_work_area_tag_type* wa, MDB_rte_sign_loc_type const* loc, uint32_t* out,
                                uint8_t max, uint8_t* cnt) {
  using namespace mdb_road_signs;
  if (cnt != nullptr) *cnt = 0;
  if (wa == nullptr || loc == nullptr || cnt == nullptr || (out == nullptr && max != 0)) return MDB_FAIL;
  std::unique_ptr<uint32_t[]> kept(new (std::nothrow) uint32_t[kMaxKept]);
  std::unique_ptr<uint8_t[]> lang(new (std::nothrow) uint8_t[kMaxKept]);
  if (!kept || !lang) return MDB_NO_ROOM;
  uint32_t pos = 0;
  uint8_t flags = 0;
  mdb_file_type file = nullptr;
  if (unsigned const s = get_dest_list_offset(wa, loc->sign_lnk_id, &pos, &flags, &file)) return s;
  if ((flags & MDB_SIGN_HAS_TEXTS) == 0) return MDB_NONE;
  uint64_t at = 0, end = 0;
  if (unsigned const s = FindTextRecord(file, pos, flags & MDB_SIGN_HAS_RECORDS, loc, &at, &end)) return s;
  uint64_t f = 0;
  // Bits 0-3 of this byte tell which groups follow, bit 4 whether a language list comes after
  // them. The increment leaves at on the first group.
  if (unsigned const s = ReadLe(file, at++, 1, end, &f)) return s;
  uint32_t n = 0;
  uint32_t group_cnt[4] = {};
  for (uint32_t g = 0; g < 4; ++g) {
    if ((f & (1u << g)) == 0) continue;
    for (;;) {
      uint64_t v = 0;
      if (unsigned const s = ReadLe(file, at, 3, end, &v)) return s;
      at += 3;
      // Entries past the limit are dropped but still read, because at must pass the whole group to
      // reach the next one and the language list. group_cnt counts kept entries, so its sum stays
      // equal to n.
      if (n < kMaxKept) {
        // Repacks an entry as value in bits 0-21, flag in bit 23 and group from bit 24. The flag
        // is inverted for group 3: v = 0x400010 there becomes 0x03000010.
        uint32_t e = static_cast<uint32_t>(v & 0x3FFFFF) | static_cast<uint32_t>((v >> 22) & 1) << 23 | g << 24;
        if (g == 3) e ^= 1u << 23;
        kept[n++] = e;
        ++group_cnt[g];
      }
      // The top bit of the 3 bytes marks the last entry of its group.
      if (v & 0x800000) break;
    }
  }
  std::memset(lang.get(), 0, kMaxKept);
  if (f & 0x10) {
    // One language byte per kept entry; entries past a short list (or past the record) keep
    // language 0.
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t b = 0;
      if (ReadLe(file, at + i, 1, end, &b) != MDB_OK) break;
      lang[i] = static_cast<uint8_t>(b & 0x3F);
      if (b & 0x40) break;
    }
    uint8_t const user = MDB_get_language();
    uint32_t w = 0, first = 0;
    for (uint32_t g = 0; g < 4; ++g) {
      uint32_t const count = group_cnt[g];
      if (count == 0) continue;
      // The user's language wins if any entry of the group has it, otherwise that of the group's
      // first entry. For languages 3, 5, 3, user 5 keeps the second entry, while user 7 keeps the
      // first and third.
      uint8_t want = lang[first];
      for (uint32_t i = first; i < first + count; ++i) {
        if (lang[i] == user) want = user;
      }
      for (uint32_t i = first; i < first + count; ++i) {
        // Compacts in place: w never passes i, so no entry is overwritten before it has been read.
        if (lang[i] == want) kept[w++] = kept[i];
      }
      first += count;
    }
    n = w;
  }
  uint32_t const copy = n < max ? n : max;
  for (uint32_t i = 0; i < copy; ++i) out[i] = kept[i];
  *cnt = static_cast<uint8_t>(copy);
  return MDB_OK;
}

// Turns an entry from MDB_get_road_sign_text into a string. Kind 0 carries its text in the value
// itself as hexadecimal digits; the other kinds look the value up as a label.
unsigned MDB_get_road_sign_label_ex(MDB_work_area_tag_type* wa, uint32_t entry, char* buf, uint16_t len,
                                    uint8_t convert, uint32_t opts, MDB_lbl_extra_data_list_type* xtra) {
  if (wa == nullptr || buf == nullptr || len == 0) return MDB_FAIL;
  bool const phonetic = (opts & 1) != 0;
  // For phonetic output convert is expressed through the lookup flags; for plain text it is done
  // by the conversion at the end.
  uint32_t const flags = !phonetic ? 0x80004Cu : convert ? 0x20004Cu : 0xA0004Cu;
  std::memset(buf, 0, len);
  if (xtra != nullptr) *xtra = MDB_lbl_extra_data_list_type{};
  uint8_t const kind = mdb_sign_txt_kind(entry);
  uint32_t val = mdb_sign_txt_val(entry);
  unsigned status = MDB_OK;
  if (kind == 0) {
    // Kind 0 has no phonetic form: the call succeeds with an empty string.
    if (phonetic) return MDB_OK;
    uint32_t n = 0;
    for (int shift = 20; shift >= 0; shift -= 4) {
      uint32_t const d = (val >> shift) & 0xF;
      // Skips leading zeros but keeps the last digit, so 0 gives "0" and 0xA40 gives "A40".
      if (d == 0 && n == 0 && shift != 0) continue;
      // Leaves one byte for the terminator, which the memset has already put there. All six digits
      // need len 7.
      if (n + 1 >= len) return MDB_NO_ROOM;
      buf[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    }
  } else {
    status = MDB_get_lbl_id_ex(wa, &val, 5, buf, len, kind >= 2 ? flags | 0x800 : flags, xtra);
  }
  if (!phonetic && status == MDB_OK && convert) {
    if (mdb_cnvt_str_to_sys_frmt(buf, len, wa->code_page) == 0) return MDB_FAIL;
  }
  return status;
}

unsigned MDB_get_road_sign_label(MDB_work_area_tag_type* wa, uint32_t entry, char* buf, uint16_t len,
                                 uint8_t convert, uint32_t opts) {
  return MDB_get_road_sign_label_ex(wa, entry, buf, len, convert, opts, nullptr);
}

// Appends txt to the string in dst, whose whole size is cap, shortening txt where needed. Text
// already in dst is kept, and the separator goes in only between two strings.
void append_str(MDB_work_area_tag_type* wa, char* dst, uint32_t cap, char const* txt, char const* sep) {
  if (dst == nullptr || txt == nullptr || cap == 0) return;
  MDB_srt_wa_tag_type* srt = wa != nullptr ? &wa->srt : nullptr;
  uint32_t const used = static_cast<uint32_t>(strnlen(dst, cap));
  if (used >= cap) return;
  uint32_t room = cap - used;
  char* at = dst + used;
  if (used != 0) {
    uint32_t const sl = sep == nullptr ? 0 : static_cast<uint32_t>(std::strlen(sep));
    // Without a separator, or without room for it, dst stays as it was. Past this test room is at
    // least 1, so room - 1 below cannot wrap.
    if (sl == 0 || sl >= room) return;
    std::memcpy(at, sep, sl);
    at += sl, room -= sl;
    *at = 0;
  }
  // Whole characters of txt while they leave room for the terminator.
  char const* p = txt;
  uint32_t take = 0;
  while (*p != 0) {
    char const* next = srt != nullptr ? mdb_skip_chars(srt, p, 1) : p + 1;
    // Forces progress of at least one byte, otherwise a skip that does not move would loop
    // forever.
    if (next == p) next = p + 1;
    uint32_t const step = static_cast<uint32_t>(next - p);
    if (take + step > room - 1) break;
    take += step;
    p = next;
  }
  std::memcpy(at, txt, take);
  at[take] = 0;
}

// Sorts the texts by kind into three strings: 0 and 1 to s1, 4 and 5 to s3, and one of 2/3, 6 or 7
// to s2. The strings are appended to, so the caller must pass them terminated, normally empty.
bool mdb_get_road_sign_condensed_strs(MDB_work_area_tag_type* wa, mdb_road_sign_str_data_type const* recs, uint32_t n,
                                      char* s1, uint32_t l1, char* s2, uint32_t l2, char* s3, uint32_t l3,
                                      char const* sep) {
  if (wa == nullptr || s1 == nullptr || s2 == nullptr || s3 == nullptr || l1 == 0 || l2 == 0 || l3 == 0) return false;
  bool group1 = false, took6 = false, took7 = false;
  for (uint32_t i = 0; i < n; ++i) {
    char const* t = recs[i].txt;
    switch (recs[i].kind) {
      case 0:
      case 1: append_str(wa, s1, l1, t, sep); break;
      case 4:
      case 5: append_str(wa, s3, l3, t, sep); break;
      case 2:
      case 3:
        // Kinds 6 and 7 take precedence over 2 and 3, and whichever of 6 and 7 comes first shuts
        // out the other. For kinds 2, 6, 7, 3 in this order s2 ends up with the text of kind 6
        // alone.
        if (took6 || took7) break;
        append_str(wa, s2, l2, t, sep);
        group1 = true;
        break;
      case 6:
      case 7: {
        bool& mine = recs[i].kind == 6 ? took6 : took7;
        bool const other = recs[i].kind == 6 ? took7 : took6;
        if (other) break;
        // Drops the text of kinds 2 and 3 gathered so far. group1 is cleared below, so a further
        // text of the same kind is appended instead of replacing the first.
        if (group1) s2[0] = 0;
        append_str(wa, s2, l2, t, sep);
        mine = true;
        group1 = false;
        break;
      }
      default: break;
    }
  }
  // Conversion waits until all texts are joined, since append_str measures characters in the
  // unconverted text. The call stands before "&& ok" so that each string is converted even after
  // an earlier failure.
  bool ok = mdb_cnvt_str_to_sys_frmt(s3, l3, wa->code_page) != 0;
  ok = mdb_cnvt_str_to_sys_frmt(s2, l2, wa->code_page) != 0 && ok;
  ok = mdb_cnvt_str_to_sys_frmt(s1, l1, wa->code_page) != 0 && ok;
  return ok;
}

// Tells whether the sign lies on K's side of J along the arriving link. With i_j = 5 and i_k = 9,
// indexes from 5 up qualify; with i_k = 2, those below 5 do.
bool mdb_sign_on_arriving_side(unsigned j_status, uint16_t i_j, unsigned k_status, uint16_t i_k,
                               uint16_t sign_pnt_idx) {
  if (j_status != MDB_OK || k_status != MDB_OK) return false;
  return i_k >= i_j ? sign_pnt_idx >= i_j : sign_pnt_idx < i_j;
}

// Looks for a sign that stands on the arriving link, on the side one comes from, and refers to one
// of the other links at node J. The arriving and the straight link are not tried as destinations.
// The first match in the order of adjs wins, and *found is written only then.
bool mdb_find_sign_at_junction(MDB_work_area_tag_type* wa, MDB_adj_node_info_type const* adjs, uint8_t cnt,
                               uint8_t arr, uint8_t straight, uint32_t node_j, mdb_sign_node_index_fn node_index,
                               void* ctx, MDB_rte_sign_loc_type* found) {
  if (wa == nullptr || adjs == nullptr || node_index == nullptr || found == nullptr || cnt < 3 || arr >= cnt) {
    return false;
  }
  uint32_t const arr_link = adjs[arr].adj_link;
  uint32_t const node_k = adjs[arr].adj_node;
  // J's and K's indexes on the arriving link, looked up once when a sign first needs them.
  bool sides_read = false;
  unsigned j_status = MDB_FAIL, k_status = MDB_FAIL;
  uint16_t i_j = 0, i_k = 0;
  for (uint8_t j = 0; j < cnt; ++j) {
    if (j == arr || j == straight) continue;
    uint32_t const link = adjs[j].adj_link;
    if (!MDB_is_link_road_sign_dest(wa, link)) continue;
    MDB_rte_sign_sws_type sws;
    sws.lnk_id = link;
    // Limits the walk to the stretch of the link between J and its neighbour.
    if (node_index(ctx, node_j, link, &sws.lo_pnt_idx) != MDB_OK) return false;
    if (node_index(ctx, adjs[j].adj_node, link, &sws.hi_pnt_idx) != MDB_OK) return false;
    unsigned s = MDB_get_1st_road_sign(wa, &sws);
    for (; s == MDB_OK; s = MDB_get_nxt_road_sign(wa, &sws)) {
      if (sws.loc.sign_lnk_id != arr_link) continue;
      if (!sides_read) {
        j_status = node_index(ctx, node_j, arr_link, &i_j);
        k_status = node_index(ctx, node_k, arr_link, &i_k);
        sides_read = true;
      }
      if (mdb_sign_on_arriving_side(j_status, i_j, k_status, i_k, sws.loc.sign_pnt_idx)) {
        *found = sws.loc;
        return true;
      }
    }
    // MDB_NONE just means that this link has no match and the next is tried; any other status ends
    // the whole search.
    if (s != MDB_NONE) return false;
  }
  return false;
}
