/*
 * Reads a junction-view file through a work area that caches its header, and answers lookups by
 * map id, link record index and resource index. MDB_jcv_open_wa must fill the work area first,
 * since table offsets, field widths and counts used elsewhere all come from it. A map lookup then
 * derives the bit widths and counts with which that map's link records are decoded. When several
 * files may cover a map, find_jcv_map_wa walks the caller's enumeration, scores image dimensions
 * through a comparison callback and replays the enumeration to reopen the winner.
 */
#include "MDB_JunctionViewFile.h"

#include <cstdlib>
#include <cstring>

#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"

namespace mdb_junction_view_file {

constexpr uint32_t kHeaderMax = 108;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Assembles n little-endian bytes, so it works at unaligned positions and for 3-byte fields; n
// must not exceed 4, the width of the result.
uint32_t Le(uint8_t const* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

// Bytes of an offset field able to hold value.
uint32_t OffsetWidth(uint64_t value) {
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFF) return 3;
  return 4;
}

// Seeks to the end to learn the size and then restores the position. A failed seek yields 0, which
// makes mdb_jcv_locate_resource refuse every position.
uint32_t FileSize(mdb_file_type file) {
  uint32_t const at = mdb_ftell(file);
  uint32_t const size = mdb_fseek(file, 0, 2);
  mdb_fseek(file, static_cast<int32_t>(at), 0);
  return size == kNone ? 0 : size;
}

// A language mismatch weighs 2 and a lighting mismatch 1, so of two otherwise equal candidates the
// one in the right language scores lower.
uint32_t MismatchBits(MDB_jcv_img_cfg_tag_struct const* want, MDB_jcv_img_cfg_tag_struct const* cand) {
  return (want->day_night != cand->day_night ? 1u : 0u) | (want->lang != cand->lang ? 2u : 0u);
}

// Scales the candidate so that its a side equals the wanted one and measures how far its b side
// then misses. The miss is multiplied by 4 to leave the low two bits for m, so mismatches only
// break ties. Wanted 400 by 240 against 640 by 480: e = 480 * 400 / 640 = 300, d = 60, score 240
// plus m. Zero sides and huge misses share the worst band, from 0xFFFFFFFC up.
uint32_t Stretch(uint32_t want_a, uint32_t want_b, uint32_t cand_a, uint32_t cand_b, uint32_t m) {
  if (want_a == 0 || want_b == 0 || cand_a == 0 || cand_b == 0) return 0xFFFFFFFCu | m;
  uint32_t const e = cand_b * want_a / cand_a;
  uint32_t const d = want_b > e ? want_b - e : e - want_b;
  return (d < 0x3FFFFFFFu ? d * 4 : 0xFFFFFFFCu) | m;
}

// Looks the map up in the work area's current file.
uint32_t LookUp(uint32_t map_id, MDB_jcv_wa_type* wa, MDB_jcv_map_wa_type* map) {
  // Having no file open counts as not covering the map, so the caller moves on to its enumeration
  // instead of failing.
  if (wa->file == nullptr) return MDB_NONE;
  return find_map_rec(wa, map_id, map);
}

}  // namespace mdb_junction_view_file

void MDB_jcv_init_img_cfg(MDB_jcv_img_cfg_tag_struct* cfg) {
  uint8_t const variant = cfg->variant;
  *cfg = MDB_jcv_img_cfg_tag_struct{};
  cfg->variant = variant;
}

uint8_t mdb_jcv_bit_length(uint32_t value) {
  uint8_t n = 0;
  while (value != 0) ++n, value >>= 1;
  return n;
}

uint32_t MDB_jcv_open_wa(MDB_jcv_wa_type* wa) {
  namespace jv = mdb_junction_view_file;
  if (wa->file == nullptr) return MDB_FAIL;
  // The zero fill matters: the first two bytes give the header's length, and fields beyond a
  // shorter header then read as 0, giving empty tables.
  uint8_t h[jv::kHeaderMax] = {};
  if (uint32_t const s = mdb_fread(wa->file, 0, h, 2, nullptr)) return s;
  uint32_t n = jv::Le(h, 2);
  if (n > jv::kHeaderMax) n = jv::kHeaderMax;
  if (n > 2) {
    if (uint32_t const s = mdb_fread(wa->file, 2, h + 2, n - 2, nullptr)) return s;
  }
  if (std::memcmp(h + 2, "TALVEX JCV", 10) != 0 || jv::Le(h + 12, 2) != 1) return MDB_FAIL;
  std::memcpy(wa->file_id, h + 21, sizeof wa->file_id);
  wa->map_tbl_ofs = jv::Le(h + 33, 4);
  wa->map_rec_size = static_cast<uint16_t>(jv::Le(h + 37, 2));
  wa->map_tbl_len = jv::Le(h + 39, 4);
  wa->map_cnt = wa->map_rec_size != 0 ? wa->map_tbl_len / wa->map_rec_size : 0;
  // The low two bits hold the width less one, which keeps it within 1 to 4 and within the record
  // buffer of mdb_jcv_read_map_rec.
  wa->lnk_wid_bytes = static_cast<uint8_t>((jv::Le(h + 43, 4) & 3) + 1);
  wa->res_base = jv::Le(h + 47, 4);
  wa->res_shift = static_cast<uint8_t>(h[51] & 3);
  wa->res_cnt = jv::Le(h + 55, 4);
  wa->res_mask = h[59];
  wa->lnk_sect_ofs = jv::Le(h + 60, 4);
  wa->lnk_sect_len = jv::Le(h + 64, 4);
  wa->path_sect_ofs = jv::Le(h + 68, 4);
  wa->path_sect_len = jv::Le(h + 72, 4);
  wa->jcv_flags = jv::Le(h + 76, 4);
  wa->lvl_sect_ofs = jv::Le(h + 82, 4);
  wa->lvl_sect_len = jv::Le(h + 86, 4);
  wa->lvl_fmt = jv::Le(h + 90, 4);
  wa->dim_tbl_ofs = jv::Le(h + 94, 4);
  wa->dim_rec_size = static_cast<uint16_t>(jv::Le(h + 98, 2));
  uint32_t const dim_len = jv::Le(h + 100, 4);
  wa->dim_cnt = wa->dim_rec_size != 0 ? dim_len / wa->dim_rec_size : 0;
  // Wide enough for the highest index: 5 dimensions give index 4 and so 3 bits. res_bits below is
  // sized for the count itself, so 4 resources also take 3 bits.
  wa->dim_bits = wa->dim_cnt != 0 ? mdb_jcv_bit_length(wa->dim_cnt - 1) : 0;
  wa->res_bits = wa->res_cnt != 0 ? mdb_jcv_bit_length(wa->res_cnt) : 1;
  // Opening forgets any earlier size choice; find_jcv_map_wa therefore records its choice only
  // after the winning file has been reopened.
  wa->chosen_width = 0;
  wa->chosen_height = 0;
  wa->file_size = jv::FileSize(wa->file);
  // Keeps resource start positions within the signed 32-bit offset that mdb_fread is given.
  if ((uint64_t{wa->res_cnt} << wa->res_shift) + wa->res_base > 0x7FFFFFFFu) return MDB_FAIL;
  return MDB_OK;
}

uint32_t MDB_jcv_close_wa(MDB_jcv_wa_type* wa) {
  if (wa->file != nullptr) mdb_fclose(&wa->file);
  return MDB_OK;
}

// Decodes one map record, whose link and path offsets have widths that depend on the section
// lengths. With id_only the other fields of map keep whatever they held, apart from jcv.
uint32_t mdb_jcv_read_map_rec(MDB_jcv_wa_type const* wa, uint32_t ndx, uint8_t id_only, uint8_t with_counts,
                              MDB_jcv_map_wa_type* map) {
  namespace jv = mdb_junction_view_file;
  if (ndx >= wa->map_cnt) return MDB_FAIL;
  uint64_t const at = uint64_t{wa->map_tbl_ofs} + uint64_t{ndx} * wa->map_rec_size;
  if (at >= uint64_t{wa->map_tbl_ofs} + wa->map_tbl_len || at > 0x7FFFFFFFu) return MDB_FAIL;
  map->jcv = wa;
  uint8_t r[4 + 3 + 4 + 2 + 4 + 4] = {};
  // Link starts count bits, hence the factor 8: a section of 8192 bytes spans 65536 bits and needs
  // 3-byte offsets, while a path section of that length needs only 2.
  uint32_t const lnk_w = jv::OffsetWidth(uint64_t{wa->lnk_sect_len} * 8);
  uint32_t const path_w = jv::OffsetWidth(wa->path_sect_len);
  uint32_t const len = id_only ? 4 : 4 + 3 + wa->lnk_wid_bytes + 2 + lnk_w + path_w;
  if (uint32_t const s = mdb_fread(wa->file, static_cast<int32_t>(at), r, len, nullptr)) return s;
  map->map_id = jv::Le(r, 4);
  if (id_only) return MDB_OK;
  uint8_t const* p = r + 4;
  map->lnk_base = jv::Le(p, 3);
  p += 3;
  map->lnk_bits = static_cast<uint8_t>((jv::Le(p, wa->lnk_wid_bytes) & 0xF) + 9);
  p += wa->lnk_wid_bytes;
  map->lnk_rec_bits = static_cast<uint16_t>(jv::Le(p, 2));
  p += 2;
  map->lnk_start = jv::Le(p, lnk_w);
  p += lnk_w;
  map->path_start = jv::Le(p, path_w);
  // Splits the bit offset into a byte and a remainder: a start of 77 gives byte 9 of the section
  // and bit 5.
  map->lnk_byte = static_cast<uint32_t>(wa->lnk_sect_ofs + map->lnk_start / 8);
  map->lnk_bit = static_cast<uint8_t>(map->lnk_start % 8);
  map->path_base = wa->path_sect_ofs + map->path_start;
  if (!with_counts) return MDB_OK;
  uint64_t lnk_end = uint64_t{wa->lnk_sect_len} * 8;
  uint64_t path_end = wa->path_sect_len;
  // A record stores no end of its own, so the next record's starts serve as ends, and the last
  // record runs to the section ends. The neighbour is read without counts, which stops the
  // recursion after one step.
  if (ndx + 1 < wa->map_cnt) {
    MDB_jcv_map_wa_type next;
    if (uint32_t const s = mdb_jcv_read_map_rec(wa, ndx + 1, 0, 0, &next)) return s;
    lnk_end = next.lnk_start;
    path_end = next.path_start;
  }
  // A record whose link records or path lists run backwards, or whose records have no
  // width, is damaged.
  if (map->lnk_rec_bits == 0 || lnk_end < map->lnk_start || path_end < map->path_start) return MDB_FAIL;
  // Left-over bits too few for a record are dropped: starts 100 and 165 with 20-bit records give 3
  // links.
  map->lnk_cnt = static_cast<uint32_t>((lnk_end - map->lnk_start) / map->lnk_rec_bits);
  // Path offsets are relative to the map's own lists, so their width follows from the span of
  // those lists: 300 bytes need 9 bits.
  uint8_t const bits = mdb_jcv_bit_length(static_cast<uint32_t>(path_end - map->path_start));
  map->path_ofs_bits = bits != 0 ? bits : 1;
  return MDB_OK;
}

// Halves the range [lo, hi) reading only the 4-byte id at each probe, and decodes the full record
// once on a match. It relies on ascending ids. After a miss, map still holds the id of the last
// probe.
uint32_t find_map_rec(MDB_jcv_wa_type const* wa, uint32_t map_id, MDB_jcv_map_wa_type* map) {
  uint32_t lo = 0, hi = wa->map_cnt;
  while (lo < hi) {
    uint32_t const mid = lo + (hi - lo) / 2;
    if (uint32_t const s = mdb_jcv_read_map_rec(wa, mid, 1, 0, map)) return s;
    if (map->map_id == map_id) {
      if (uint32_t const s = mdb_jcv_read_map_rec(wa, mid, 0, 1, map)) return s;
      return map->map_id == map_id ? MDB_OK : MDB_FAIL;
    }
    if (map->map_id < map_id) lo = mid + 1;
    else hi = mid;
  }
  return MDB_NONE;
}

uint32_t find_jcv_map_wa(uint32_t map_id, MDB_jcv_img_cfg_tag_struct const* want, MDB_jcv_wa_type* wa,
                         MDB_jcv_map_wa_type* map, MDB_jcv_file_cb_type file_cb, void* user) {
  namespace jv = mdb_junction_view_file;
  bool const sized = want != nullptr && want->width != 0 && want->height != 0;
  uint8_t skip_id[12];
  bool skip = false;
  // The file already open is tried first, but with a wanted size only if it was chosen for that
  // same size; otherwise a better fitting file might be overlooked.
  if (wa->file != nullptr &&
      (!sized || (wa->chosen_width == want->width && wa->chosen_height == want->height))) {
    uint32_t const s = jv::LookUp(map_id, wa, map);
    if (s != MDB_NONE) return s;
    // The callback overwrites wa, so the id of the file just searched is copied out to recognise
    // it during the enumeration.
    std::memcpy(skip_id, wa->file_id, sizeof skip_id);
    skip = true;
  }
  if (file_cb == nullptr) return MDB_NONE;
  uint32_t s = file_cb(1, wa, user);
  map->map_id = 0;
  uint32_t n = 0;
  uint32_t best = jv::kNone;
  uint32_t score = 0xFFFFFFFFu;
  MDB_jcv_img_cfg_compare_type const compare =
      sized && want->compare != nullptr ? want->compare : MDB_jcv_img_cfg_compare_day_night_lang;
  // n counts every file enumerated, including those skipped by continue, because best is later
  // used as a number of steps from the first file.
  for (; s == MDB_OK; s = file_cb(0, wa, user), ++n) {
    if (skip && std::memcmp(skip_id, wa->file_id, sizeof skip_id) == 0) continue;
    if (jv::LookUp(map_id, wa, map) != MDB_OK) continue;
    if (!sized) return MDB_OK;
    // A file without dimensions cannot be scored. The first one is kept as a fallback while score
    // stays at its maximum, so a later file with a lower score replaces it.
    if (wa->dim_cnt == 0) {
      if (best == jv::kNone) best = n;
      continue;
    }
    for (uint32_t d = 0; d < wa->dim_cnt; ++d) {
      mdb_jcv_img_dim_type dim;
      dim.ndx = d;
      if (uint32_t const ds = mdb_jcv_read_img_dim(wa, &dim)) return ds;
      MDB_jcv_img_cfg_tag_struct cand;
      cand.width = dim.width;
      cand.height = dim.height;
      // Only width and height are filled in, so day_night and lang of the candidate stay 0 and a
      // comparison by those alone gives every candidate the same score; the strict less-than then
      // keeps the earlier file.
      uint32_t const sc = compare(want, &cand, want->user);
      if (best == jv::kNone || sc < score) best = n, score = sc;
    }
  }
  // MDB_NONE is the normal end of the enumeration; any other status is an error from the callback.
  if (s != MDB_NONE) return s;
  if (best == jv::kNone) return MDB_NONE;
  // wa now holds whatever the enumeration ended on, so the winner is reached again from the start.
  // This needs a callback that yields the files in the same order both times.
  if (uint32_t const fs = file_cb(1, wa, user)) return fs;
  for (uint32_t i = 0; i < best; ++i) {
    if (uint32_t const fs = file_cb(0, wa, user)) return fs;
  }
  if (uint32_t const ls = jv::LookUp(map_id, wa, map)) return ls;
  wa->chosen_width = want->width;
  wa->chosen_height = want->height;
  return MDB_OK;
}

uint32_t MDB_jcv_find_jcv_map_wa(uint32_t map_id, MDB_jcv_wa_type* wa, MDB_jcv_map_wa_type* map,
                                 MDB_jcv_file_cb_type file_cb, void* user) {
  return find_jcv_map_wa(map_id, nullptr, wa, map, file_cb, user);
}

uint32_t mdb_jcv_init_bitbuf_user_hndl(mdb_file_type file, uint32_t byte_position, uint32_t bit_offset,
                                       mdb_fbitbuf_tag_type* fb, mdb_mbitbuf_multi_read_user_type* hndl) {
  mdb_init_multi_read_bitbuf_user_hndl(file, hndl);
  // Must follow the handle's initialisation, which supplies file_size.
  if (byte_position >= hndl->file_size) return MDB_FAIL;
  return mdb_fbitbuf_init_custom(file, byte_position, bit_offset, mdb_fbitbuf_in_mem_mutli_read_rebuf, hndl, fb);
}

uint32_t mdb_jcv_read_lnk_loc_rec(MDB_jcv_map_wa_type const* map, uint32_t ndx, mdb_fbitbuf_tag_type* fb,
                                  mdb_mbitbuf_multi_read_user_type* hndl, uint32_t* lnk, uint32_t* path_ofs) {
  if (ndx >= map->lnk_cnt || map->jcv == nullptr) return MDB_FAIL;
  // Records are packed without byte alignment: with lnk_bit 5 and 20-bit records, record 3 starts
  // at bit 65, that is 8 bytes on at bit 1.
  uint64_t const bit = map->lnk_bit + uint64_t{ndx} * map->lnk_rec_bits;
  uint64_t const byte = map->lnk_byte + bit / 8;
  if (byte > 0x7FFFFFFFu) return MDB_FAIL;
  if (uint32_t const s = mdb_jcv_init_bitbuf_user_hndl(map->jcv->file, static_cast<uint32_t>(byte),
                                                       static_cast<uint32_t>(bit % 8), fb, hndl)) {
    return s;
  }
  uint32_t v;
  if (uint32_t const s = mdb_fbitbuf_fetch(fb, &v, map->lnk_bits)) return s;
  *lnk = v + map->lnk_base;
  if (uint32_t const s = mdb_fbitbuf_fetch(fb, &v, map->path_ofs_bits)) return s;
  *path_ofs = v + map->path_base;
  return MDB_OK;
}

uint32_t mdb_jcv_read_img_dim(MDB_jcv_wa_type const* wa, mdb_jcv_img_dim_type* dim) {
  namespace jv = mdb_junction_view_file;
  if (dim->ndx >= wa->dim_cnt) return MDB_FAIL;
  uint64_t const at = uint64_t{wa->dim_tbl_ofs} + uint64_t{dim->ndx} * wa->dim_rec_size;
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t b[8] = {};
  // Bytes past the eighth are ignored, and a shorter record leaves the missing part 0; a zero side
  // puts the candidate in the worst band of the stretch comparisons.
  uint32_t const n = wa->dim_rec_size < 8 ? wa->dim_rec_size : 8;
  if (uint32_t const s = mdb_fread(wa->file, static_cast<int32_t>(at), b, n, nullptr)) return s;
  dim->width = jv::Le(b, 4);
  dim->height = jv::Le(b + 4, 4);
  return MDB_OK;
}

uint32_t mdb_jcv_locate_resource(MDB_jcv_wa_type const* wa, uint32_t res_ndx, uint32_t* pos, uint32_t* size) {
  if (res_ndx >= wa->res_cnt) return MDB_FAIL;
  // Resources start at multiples of 1 << res_shift from res_base: index 10 with shift 2 and base
  // 1000 lies at 1040.
  uint64_t const at = (uint64_t{res_ndx} << wa->res_shift) + wa->res_base;
  if (at >= wa->file_size) return MDB_FAIL;
  mdb_fbitbuf_tag_type fb;
  mdb_mbitbuf_multi_read_user_type hndl;
  if (uint32_t const s = mdb_jcv_init_bitbuf_user_hndl(wa->file, static_cast<uint32_t>(at), 0, &fb, &hndl)) return s;
  uint32_t len;
  if (uint32_t const s = mdb_fbitbuf_get_var_sz(&fb, &len)) return s;
  // The bit buffer reads ahead, so whole bytes still unread in it are taken off its file position:
  // pos 1056 with 120 bits left gives 1041.
  uint32_t const start = fb.pos - fb.bits / 8;
  // The length field can claim up to 2^29 bytes: a resource never reaches past the file.
  if (start > wa->file_size || len > wa->file_size - start) return MDB_FAIL;
  *pos = start;
  *size = len;
  return MDB_OK;
}

// The length is checked against the file size before anything is allocated, and data and size are
// set only once the whole resource has been read and unmasked.
uint32_t MDB_jcv_get_svg_external_resource_data(MDB_jcv_wa_type const* wa, uint32_t res_ndx, void** data,
                                                uint32_t* size, uint8_t) {
  MDB_utl_assert_impl(data != nullptr, "libs/UNT/mdb_pub_lib_eplt", 185);
  *data = nullptr;
  uint32_t pos, len;
  if (uint32_t const s = mdb_jcv_locate_resource(wa, res_ndx, &pos, &len)) return s;
  // An empty resource still gets one byte, so success always hands back a non-null buffer to free.
  auto* buf = static_cast<uint8_t*>(std::malloc(len != 0 ? len : 1));
  if (buf == nullptr) return 2;
  if (len != 0) {
    if (uint32_t const s = mdb_fread(wa->file, static_cast<int32_t>(pos), buf, len, nullptr)) {
      std::free(buf);
      return s;
    }
  }
  if (wa->res_mask != 0) {
    for (uint32_t i = 0; i < len; ++i) buf[i] ^= wa->res_mask;
  }
  *data = buf;
  if (size != nullptr) *size = len;
  return MDB_OK;
}

uint32_t MDB_jcv_img_cfg_compare_day_night_lang(MDB_jcv_img_cfg_tag_struct const* want,
                                                MDB_jcv_img_cfg_tag_struct const* cand, void*) {
  // Sizes play no part: every score lies in the worst band of the stretch comparisons, from
  // 0xFFFFFFFC for a full match to 0xFFFFFFFF.
  return 0xFFFFFFFCu | mdb_junction_view_file::MismatchBits(want, cand);
}

uint32_t MDB_jcv_img_cfg_compare_xaxis_stretch(MDB_jcv_img_cfg_tag_struct const* want,
                                               MDB_jcv_img_cfg_tag_struct const* cand, void*) {
  namespace jv = mdb_junction_view_file;
  // Fits the widths and scores the difference in height.
  return jv::Stretch(want->width, want->height, cand->width, cand->height, jv::MismatchBits(want, cand));
}

uint32_t MDB_jcv_img_cfg_compare_yaxis_stretch(MDB_jcv_img_cfg_tag_struct const* want,
                                               MDB_jcv_img_cfg_tag_struct const* cand, void*) {
  namespace jv = mdb_junction_view_file;
  // The same measure with the sides swapped: heights are fitted and the difference in width is
  // scored.
  return jv::Stretch(want->height, want->width, cand->height, cand->width, jv::MismatchBits(want, cand));
}
