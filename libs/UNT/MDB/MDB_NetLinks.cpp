/*
 * Decodes link records of the work area's net file into a link header, turns location records into
 * link offsets, and finds the node block record that covers a link. MDB_get_lnk_hdr resets the
 * header around the caller's link offset, then picks one of two record formats: ReadF2 when the
 * area has a block section, else ReadF1, which can go on to LinkBox to bound the link by its
 * lines. Node block lookups pass through a per-thread table, so a repeated link can skip the
 * binary search over the file.
 */
#include "MDB_NetLinks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "FIL_FileIntf.h"
#include "MDB_BitCursor.h"
#include "MDB_HostPort.h"
#include "MDB_Lines.h"
#include "MDB_Search.h"
#include "MDB_ThreadSlots.h"

namespace mdb_net_links {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// The most an F1 link record takes before its line references.
constexpr uint32_t kF1RecordMax = 46;

// Clears what an earlier call left but carries lnk_ofs over, since that is the caller's input
// naming the link. The world box stands until a closer one replaces it.
void Init(MDB_work_area_tag_type const* area, MDB_ulnk_hdr_type* hdr, uint8_t rev) {
  uint32_t const lnk_ofs = hdr->lnk_ofs;
  *hdr = MDB_ulnk_hdr_type{};
  hdr->lnk_ofs = lnk_ofs;
  hdr->top_lvl = area->min_lvl;
  hdr->rev = rev;
  hdr->bbox = mdb_lnk_world_bbox();
}

unsigned ReadByte(mdb_file_type file, uint64_t pos, uint8_t* value) {
  // mdb_fread takes a signed 32-bit position, so a larger one must fail before the cast.
  if (pos > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fread(file, static_cast<int32_t>(pos), value, 1, nullptr);
}

uint32_t U24(uint8_t const* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }

// The number of leading names that carry a label.
uint32_t NamedCount(MDB_ulnk_hdr_type const* hdr) {
  // Counting stops at the first gap: label offsets 5, 9, 0, 7 count as 2.
  uint32_t n = 0;
  while (n < 4 && hdr->names[n].lbl_ofs != 0 && hdr->names[n].lbl_ofs != kNone) ++n;
  return n;
}

// The prefix bytes below an F1 record: name selector, extension, name classes, languages.
unsigned ReadF1Prefix(MDB_work_area_tag_type* area, uint64_t record, uint8_t flags, MDB_ulnk_hdr_type* hdr) {
  // These bytes are read backwards from the record, so the order of the reads is the layout: one
  // skipped or read out of turn shifts those after it. hdr->names must be filled already, because
  // the number of names decides how many class and language bytes there are.
  mdb_file_type const file = area->net_file;
  uint64_t below = record;  // the lowest byte read so far
  auto next = [&](uint8_t* value) -> unsigned {
    if (below == 0) return MDB_FAIL;
    return ReadByte(file, --below, value);
  };
  if ((flags & 0x04) == 0) {
    if (unsigned const s = next(&hdr->name_info)) return s;
  }
  if ((flags & 0x80) == 0) return MDB_OK;
  uint8_t ext = 0;
  if (unsigned const s = next(&ext)) return s;
  hdr->flag_a = (ext >> 1) & 1;
  uint32_t const names = NamedCount(hdr);
  if (ext & 1) {
    uint8_t b = 0;
    if (unsigned const s = next(&b)) return s;
    // The byte nearer the record holds the last pair of names: names 0 and 1 when there are at
    // most two, else 2 and 3, with 0 and 1 in the byte below. The low four bits belong to the
    // first name of the pair.
    uint32_t const first = names <= 2 ? 0 : 2;
    hdr->name_cls[first] = b & 0x0F;
    hdr->name_cls[first + 1] = b >> 4;
    if (names >= 3) {
      if (unsigned const s = next(&b)) return s;
      hdr->name_cls[0] = b & 0x0F;
      hdr->name_cls[1] = b >> 4;
    }
  }
  uint32_t const width = ((ext >> 2) & 3) * 2;
  if (width == 0 || names == 0) return MDB_OK;
  // Languages take 2, 4 or 6 bits per name, rounded up to whole bytes: three names of 6 bits are
  // 18 bits, so 3 bytes. This group is read upwards, hence the step down by its full size first.
  uint32_t const bytes = (width * names + 7) / 8;
  if (below < bytes) return MDB_FAIL;
  below -= bytes;
  mdb_bitcursor_type c;
  c.file = file;
  mdb_bitcursor_seek(&c, below * 8);
  for (uint32_t i = 0; i < names; ++i) {
    uint32_t v = 0;
    if (unsigned const s = mdb_bitcursor_fetch(&c, &v, width)) return s;
    hdr->name_lang[i] = static_cast<uint8_t>(v);
  }
  return MDB_OK;
}

unsigned LinkBox(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint64_t refs, uint32_t lowest,
                 MDB_uline_type* line, uint16_t line_opts);

// Decodes the front of the record from one buffered read, then turns the level counts into file
// positions. An offset outside the section gives MDB_NONE, where ReadF2 gives MDB_FAIL.
unsigned ReadF1(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line, uint16_t line_opts) {
  mdb_net_hdr_type const& net = area->net;
  if (hdr->lnk_ofs == kNone || net.lnk_mult > 31) return MDB_NONE;
  uint64_t const rel = uint64_t{hdr->lnk_ofs} << net.lnk_mult;
  if (rel >= net.lnk_sz) return MDB_NONE;
  uint64_t const record = uint64_t{net.lnk_ofs} + rel;
  if (record + kF1RecordMax > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t buf[kF1RecordMax];
  // Near the end of the section fewer bytes remain. Reading only those stays inside it, and need()
  // then rejects a record that would run past them.
  uint32_t const avail = static_cast<uint32_t>(net.lnk_sz - rel < kF1RecordMax ? net.lnk_sz - rel : kF1RecordMax);
  if (unsigned const s = mdb_fread(area->net_file, static_cast<int32_t>(record), buf, avail, nullptr)) return s;
  uint32_t at = 0;
  auto need = [&](uint32_t n) { return at + n <= avail; };
  for (uint32_t i = 0; i < 4; ++i) {
    if (!need(3)) return MDB_FAIL;
    // The low 22 bits are the label offset, bit 22 announces a 3-byte net id right behind, and bit
    // 23 ends the list.
    uint32_t const v = U24(buf + at);
    at += 3;
    hdr->names[i].lbl_ofs = v & 0x3FFFFF;
    if (v & 0x400000) {
      if (!need(3)) return MDB_FAIL;
      hdr->names[i].net_id = U24(buf + at);
      at += 3;
    }
    if (v & 0x800000) break;
  }
  // Covers the flags byte and the 3-byte length together, as both are taken before the next check.
  if (!need(4)) return MDB_FAIL;
  uint8_t const flags = buf[at++];
  hdr->flag_c = (flags >> 1) & 1;
  // Bit 3 counts only when bit 1 of v55 is set, and bit 4 only when rd_ref_width is nonzero;
  // otherwise they read as 0.
  hdr->flag_b = (net.v55 & 2) ? (flags >> 3) & 1 : 0;
  hdr->has_adr = net.rd_ref_width != 0 ? (flags >> 4) & 1 : 0;
  hdr->wide_adr = (flags >> 5) & 1;
  hdr->has_nodes = (flags >> 6) & 1;
  if (unsigned const s = ReadF1Prefix(area, record, flags, hdr)) return s;
  hdr->rd_len = U24(buf + at) * 256u;
  at += 3;
  // The level counts: entry e belongs to level index e.
  uint8_t const k = area->cur_lvl < 9 ? area->net.lvl_map[area->cur_lvl] : 0xFF;
  // The line references of the levels lie one after another, 3 bytes each, so the counts alone
  // locate a level. Counts 5, 2, 1 with k = 1 give n_lines 2, below 5 and total 8: the lines start
  // at refs + 15 and adr_pos is refs + 24. With k = 0xFF no entry matches and n_lines keeps its
  // initial value.
  uint32_t entries = 0, below = 0, total = 0, lowest = 0;
  bool const wide = flags & 1;
  // The top bit of a count marks the last entry, leaving 15 or 7 bits for the number. Without that
  // mark the loop ends in need() failing.
  for (bool last = false; !last;) {
    uint32_t count = 0;
    if (wide) {
      if (!need(2)) return MDB_FAIL;
      uint32_t const v = buf[at] | uint32_t{buf[at + 1]} << 8;
      at += 2;
      count = v & 0x7FFF, last = v & 0x8000;
    } else {
      if (!need(1)) return MDB_FAIL;
      count = buf[at] & 0x7F, last = buf[at] & 0x80;
      at += 1;
    }
    if (entries == k) hdr->n_lines = static_cast<uint16_t>(count);
    if (entries == 0) lowest = count;
    if (entries < k) below += count;
    total += count;
    ++entries;
  }
  uint64_t const refs = record + at;
  hdr->lines_pos = static_cast<uint32_t>(refs + 3ull * below);
  hdr->adr_pos = static_cast<uint32_t>(refs + 3ull * total);
  // The highest level with lines: one coded level up per further count entry.
  uint8_t lvl = area->min_lvl;
  // Levels without coordinate bits are passed without using up an entry: three entries from level
  // 0, with lvl_bits[1] zero and levels 2 and 3 in use, give level 3.
  for (uint32_t passed = 0; passed + 1 < entries && lvl < 8;) {
    ++lvl;
    if (area->lvl_bits[lvl] != 0) ++passed;
  }
  hdr->top_lvl = lvl;
  // A reversed link starts at its last line; the n_lines test keeps 0 - 1 from becoming 65535.
  hdr->cur_line = hdr->rev && hdr->n_lines > 0 ? static_cast<uint16_t>(hdr->n_lines - 1) : 0;
  if (line != nullptr && line_opts != 0) return LinkBox(area, hdr, refs, lowest, line, line_opts);
  return MDB_OK;
}

// The line id of the 3-byte line reference at pos: (subdivision << 16) | line index.
unsigned LineRef(mdb_file_type file, uint64_t pos, uint32_t* id) {
  // The first byte is the line index, the other two the subdivision: 05 34 12 gives 0x12340005.
  uint8_t b[3] = {};
  if (pos + 3 > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fread(file, static_cast<int32_t>(pos), b, 3, nullptr)) return s;
  *id = (uint32_t{b[1]} | uint32_t{b[2]} << 8) << 16 | b[0];
  return MDB_OK;
}

// Saturates, so a box edge pushed past the int32_t range stays at the limit instead of wrapping to
// the other side.
int32_t Clamp(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// v rounded down to a multiple of u (u a power of two).
int64_t FloorTo(int64_t v, int64_t u) { return v >= 0 ? v / u * u : -((-v + u - 1) / u) * u; }

// The F1 link's box from its lines at the tile's lowest level, widened by one coordinate
// unit of the current level.
unsigned LinkBox(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint64_t refs, uint32_t lowest,
                 MDB_uline_type* line, uint16_t line_opts) {
  // A single line gives its own box. Of several, only the first and the last are read, and the box
  // is estimated from the two outer points and the road length. The caller's line serves as the
  // working buffer and ends up holding the last line read.
  if (lowest == 0) return MDB_FAIL;
  uint32_t id = 0;
  if (unsigned const s = LineRef(area->net_file, refs, &id)) return s;
  MDB_bbox_type box;
  if (lowest == 1) {
    MDB_init_line(line, id);
    if (unsigned const s = MDB_get_line(area, line, line_opts, nullptr)) return s;
    box = line->ual.bbox;
  } else {
    MDB_init_line(line, id);
    if (unsigned const s = MDB_get_line(area, line, 1, nullptr)) return s;
    if (line->ual.pnts.empty()) return MDB_FAIL;
    scposn_type const first = line->ual.pnts.front();
    if (unsigned const s = LineRef(area->net_file, refs + 3ull * (lowest - 1), &id)) return s;
    MDB_init_line(line, id);
    if (unsigned const s = MDB_get_line(area, line, line_opts, nullptr)) return s;
    if (line->ual.pnts.empty()) return MDB_FAIL;
    scposn_type const last = line->ual.pnts.back();
    MDB_calc_rough_bbox(&first, &last, hdr->rd_len, &box);
  }
  uint8_t const bits = area->cur_lvl < 9 ? area->lvl_bits[area->cur_lvl] : 0;
  // With 24 bits, u is 256: a north edge of 1000 becomes 1024 and a south edge of 1000 becomes
  // 512, both on the level's grid and outside the old box. The sums are 64-bit because an edge
  // near the limit would overflow int32_t.
  int64_t const u = int64_t{1} << (32 - (bits == 0 || bits > 32 ? 32 : bits));
  hdr->bbox.north = Clamp(FloorTo(int64_t{box.north} + u, u));
  hdr->bbox.east = Clamp(FloorTo(int64_t{box.east} + u, u));
  hdr->bbox.south = Clamp(FloorTo(int64_t{box.south} - u, u));
  hdr->bbox.west = Clamp(FloorTo(int64_t{box.west} - u, u));
  return MDB_OK;
}

// A block of a variable-size length and that many bytes: *pos receives the position of its
// length field, and the cursor moves past it (1 when the block runs past the end of the
// file). A block may end exactly at the end of the file: the cursor then stands there and only
// a later read fails.
unsigned SkipBlock(mdb_bitcursor_type* c, uint32_t* pos) {
  *pos = static_cast<uint32_t>(mdb_bitcursor_tell(c) / 8);
  uint32_t len = 0;
  if (unsigned const s = mdb_bitcursor_load(c)) return s;
  if (unsigned const s = mdb_fbitbuf_get_var_sz(&c->fb, &len)) return s;
  // The length excludes its own field, so the end is measured from the cursor after decoding it.
  uint64_t const end = mdb_bitcursor_tell(c) + uint64_t{len} * 8;
  if (c->file == nullptr || end > uint64_t{c->file->Size()} * 8) return MDB_FAIL;
  mdb_bitcursor_seek(c, end);
  return MDB_OK;
}

// Walks the record front to back with one cursor. Optional parts follow each other without an
// index, so each one present must be consumed, even where only its position is kept.
unsigned ReadF2(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr) {
  mdb_net_hdr_type const& net = area->net;
  if (hdr->lnk_ofs == kNone || net.blk_mult > 31) return MDB_FAIL;
  uint64_t const rel = uint64_t{hdr->lnk_ofs} << net.blk_mult;
  if (rel >= net.blk_sz) return MDB_FAIL;
  mdb_bitcursor_type c;
  c.file = area->net_file;
  mdb_bitcursor_seek(&c, (uint64_t{net.blk_ofs} + rel) * 8);
  uint32_t r = 0;
  if (unsigned const s = mdb_bitcursor_fetch(&c, &r, 8)) return s;
  if (net.v55 & 0x8000) hdr->dir_code = (r & 0x40) ? 1 : 2;
  hdr->flag_d = (r >> 2) & 1;
  hdr->flag_a = (r >> 3) & 1;
  hdr->wide_adr = (r >> 4) & 1;
  hdr->has_adr = (r >> 1) & 1;
  // Stays 1 when the record has no names, so one class and one language are still consumed if
  // announced below.
  uint32_t entries = 1;
  if (r & 1) {
    entries = 0;
    int first_plain = -1;
    for (uint32_t i = 0; i < 4; ++i) {
      uint32_t v = 0;
      if (unsigned const s = mdb_bitcursor_fetch(&c, &v, 24)) return s;
      hdr->names[i].lbl_ofs = v & 0x3FFFFF;
      ++entries;
      if (first_plain < 0 && (v & 0x400000) == 0) first_plain = static_cast<int>(i);
      if (v & 0x800000) break;
    }
    // Records the first name whose bit 22 is clear: index 0 gives 0, index 2 gives 3, none gives
    // 5. Only the low three bits are replaced; the bit of value 8 is set further down.
    uint8_t const selector = first_plain < 0 ? 5 : first_plain > 0 ? static_cast<uint8_t>(first_plain + 1) : 0;
    hdr->name_info = static_cast<uint8_t>((hdr->name_info & ~7u) | selector);
  } else {
    hdr->names[0].lbl_ofs = 0;
  }
  if (r & 2) {
    if (unsigned const s = SkipBlock(&c, &hdr->adr_pos)) return s;
  }
  if ((r & 0x20) == 0) return MDB_OK;
  uint32_t sflags = 0;
  if (unsigned const s = mdb_bitcursor_fetch(&c, &sflags, 8)) return s;
  if (sflags & 1) {
    for (uint32_t i = 0; i < entries; ++i) {
      uint32_t v = 0;
      if (unsigned const s = mdb_bitcursor_fetch(&c, &v, 4)) return s;
      hdr->name_cls[i] = static_cast<uint8_t>(v);
    }
    // Three classes fill only 12 bits; the next part starts on a whole byte.
    mdb_bitcursor_align(&c);
  }
  // The masked bits are the width itself: 2, 4 or 6 bits per name.
  if (uint32_t const width = sflags & 6) {
    for (uint32_t i = 0; i < entries; ++i) {
      uint32_t v = 0;
      if (unsigned const s = mdb_bitcursor_fetch(&c, &v, width)) return s;
      hdr->name_lang[i] = static_cast<uint8_t>(v);
    }
    mdb_bitcursor_align(&c);
  }
  if (sflags & 8) {
    if (unsigned const s = mdb_bitcursor_fetch(&c, &hdr->more_lnk, 24)) return s;
    hdr->name_info |= 8;
  }
  if (sflags & 0x10) {
    if (unsigned const s = SkipBlock(&c, &hdr->sign_rec_ofs)) return s;
  }
  if (sflags & 0x20) {
    if (unsigned const s = SkipBlock(&c, &hdr->sign_txt_ofs)) return s;
  }
  // This part comes last, so its position is noted and nothing needs to be skipped.
  if (sflags >> 6) {
    hdr->gdn_kind = static_cast<uint8_t>(sflags >> 6);
    hdr->gdn_pos = static_cast<uint32_t>(mdb_bitcursor_tell(&c) / 8);
  }
  return MDB_OK;
}

// The bit length of a count (0 for 0).
uint32_t BitLength(uint32_t n) { return n == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(n)); }

// An index as stored: 0 reads as none.
uint32_t Index(uint32_t v) { return v == 0 ? kNone : v; }

// Context of one binary search. The compare callback can only say that it failed, so status
// carries the read error out to the caller.
struct KeySearch_t {
  mdb_file_type file;
  uint32_t ofs, rec_sz, key_bytes, key;
  unsigned status;
};

unsigned RecordKey(KeySearch_t* k, int32_t index, uint32_t* key) {
  // Bytes not read stay zero, so a 2-byte key 34 12 compares as 0x1234. key_bytes must be 1 to 4.
  uint8_t b[4] = {};
  uint64_t const pos = uint64_t{k->ofs} + uint64_t{k->rec_sz} * static_cast<uint32_t>(index);
  if (pos + k->key_bytes > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fread(k->file, static_cast<int32_t>(pos), b, k->key_bytes, nullptr)) return s;
  *key = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return MDB_OK;
}

mdb_bscf_rslt_type CompareKey(void* context, int32_t index) {
  auto* k = static_cast<KeySearch_t*>(context);
  uint32_t key = 0;
  if ((k->status = RecordKey(k, index, &key)) != MDB_OK) return MDB_BSCF_FAIL;
  // The result places the searched key relative to the record's key, not the other way round.
  return k->key == key ? MDB_BSCF_MATCH : k->key < key ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
}

}  // namespace mdb_net_links

// In semicircles 2^31 is 180 degrees, so latitude ends at 0x40000000, 90 degrees, while longitude
// fills the int32_t range.
MDB_bbox_type mdb_lnk_world_bbox() {
  MDB_bbox_type box;
  box.north = 0x40000000;
  box.east = 0x7FFFFFFF;
  box.south = static_cast<int32_t>(0xC0000000u);
  box.west = static_cast<int32_t>(0x80000000u);
  return box;
}

// Bounds a road known only by its ends and length. Ends at longitude 0 and 1000 on latitude 0 with
// length 3000 give half = 2012, so latitude runs from -2012 to 2012 and longitude from -1512 to
// 2512.
void MDB_calc_rough_bbox(scposn_type const* a, scposn_type const* b, uint32_t len, MDB_bbox_type* box) {
  box->north = std::max(a->lat, b->lat);
  box->south = std::min(a->lat, b->lat);
  box->east = std::max(a->lon, b->lon);
  box->west = std::min(a->lon, b->lon);
  double const dlat = static_cast<double>(a->lat) - b->lat, dlon = static_cast<double>(a->lon) - b->lon;
  // A length no greater than the straight distance leaves no room for a detour, so the box of the
  // two ends stands.
  if (len <= std::sqrt(dlat * dlat + dlon * dlon)) return;
  // Every point of a road of length len from a to b lies within len / 2 of the midpoint.
  int64_t const half = len / 2 + 512;
  int64_t const mlat = (int64_t{a->lat} + b->lat) / 2, mlon = (int64_t{a->lon} + b->lon) / 2;
  box->north = std::max(box->north, mdb_net_links::Clamp(mlat + half));
  box->south = std::min(box->south, mdb_net_links::Clamp(mlat - half));
  box->east = std::max(box->east, mdb_net_links::Clamp(mlon + half));
  box->west = std::min(box->west, mdb_net_links::Clamp(mlon - half));
}

// The caller sets hdr->lnk_ofs beforehand. An F1 link keeps the world box unless both line and
// line_opts are given; an F2 link gets the area's bounds, even when reading fails, and ignores
// line.
unsigned MDB_get_lnk_hdr(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint8_t rev, MDB_uline_type* line,
                         uint16_t line_opts) {
  using namespace mdb_net_links;
  if (area == nullptr || hdr == nullptr) return MDB_FAIL;
  Init(area, hdr, rev);
  if (!MDB_fopen_chk(area->net_file)) return MDB_FAIL;
  if (area->net.blk_sz != 0) {
    // ReadF2 sets neither of these fields, so they get fixed values here, after Init has cleared
    // the header.
    hdr->n_lines = 0xFFFF;
    hdr->has_nodes = 1;
    unsigned const s = ReadF2(area, hdr);
    hdr->bbox = area->bounds;
    return s;
  }
  return ReadF1(area, hdr, line, line_opts);
}

// Reads through the caller's file handle but takes offsets and widths from area->net, so the two
// must belong together.
unsigned mdb_get_lnk_loc(MDB_work_area_tag_type* area, mdb_file_type const* file, uint32_t rec_no,
                         mdb_lnk_loc_type* loc) {
  using namespace mdb_net_links;
  if (area == nullptr || file == nullptr || loc == nullptr) return MDB_FAIL;
  mdb_net_hdr_type const& net = area->net;
  loc->city_ndx = kNone;
  mdb_bitcursor_type c;
  c.file = *file;
  // The bit-packed table stands in for the byte table only when the byte table has no records.
  if (net.lctn_cnt != 0) {
    if (rec_no >= net.lctn_cnt) return MDB_FAIL;
    mdb_bitcursor_seek(&c, (uint64_t{net.lctn_ofs} + uint64_t{rec_no} * net.lctn_rec_sz) * 8);
    // 22 and 2 bits fill 3 bytes; the bit-packed table stores the same two fields in the opposite
    // order.
    if (unsigned const s = mdb_bitcursor_fetch(&c, &loc->lnk_ofs, 22)) return s;
    return mdb_bitcursor_fetch(&c, &loc->name_ndx, 2);
  }
  if (net.bit_lctn_rec_bits == 0 || rec_no >= net.bit_lctn_cnt) return MDB_FAIL;
  mdb_bitcursor_seek(&c, uint64_t{net.bit_lctn_ofs} * 8 + uint64_t{rec_no} * net.bit_lctn_rec_bits);
  if (unsigned const s = mdb_bitcursor_fetch(&c, &loc->name_ndx, 2)) return s;
  // Fields are only as wide as their largest value needs: blk_sz 1000 with blk_mult 1 gives 500
  // units, so 9 bits. A wrong width would shift the fields after it. The test avoids a shift by 32
  // or more, which is undefined.
  uint32_t const units = net.blk_mult < 32 ? net.blk_sz >> net.blk_mult : 0;
  uint32_t const link_bits = units < 2 ? 1 : BitLength(units);
  if (unsigned const s = mdb_bitcursor_fetch(&c, &loc->lnk_ofs, link_bits)) return s;
  uint32_t v = 0;
  // With a count of 0 the field takes no bits in the record and reads as none.
  if (uint32_t const bits = BitLength(area->lbl_recs[6].cnt)) {
    if (unsigned const s = mdb_bitcursor_fetch(&c, &v, bits)) return s;
    loc->zip_ndx = Index(v);
  } else {
    loc->zip_ndx = kNone;
  }
  if (uint32_t const bits = BitLength(area->lbl_recs[2].cnt)) {
    if (unsigned const s = mdb_bitcursor_fetch(&c, &v, bits)) return s;
    loc->city_ndx = Index(v);
  }
  return MDB_OK;
}

namespace mdb_net_links {

// The node blocks found for links, kept per thread: a direct-mapped table, made on first use.
struct BlockKey_t {
  // The file handle and generation are compared too, so an entry stored under another file or
  // generation misses.
  void const* area = nullptr;
  void const* net_file = nullptr;
  uint32_t generation = 0;
  uint32_t link = 0;
  bool operator==(BlockKey_t const&) const = default;
};

struct BlockSlot_t {
  BlockKey_t key;
  bool used = false;
  uint32_t blk = 0;
};

constexpr uint32_t kBlockSlots = 4096;
thread_local bool tBlocksOn = true;
thread_local uint64_t tBlockHits = 0;

// Keys that fall on the same slot replace each other. That costs a new search but gives no wrong
// block, since the caller compares the whole key.
BlockSlot_t& BlockSlot(BlockKey_t const& key) {
  uint64_t h = uint64_t{key.link} ^ (reinterpret_cast<uintptr_t>(key.area) << 28);
  h = mdb_slot_mix(h);
  return mdb_thread_slot<BlockSlot_t, kBlockSlots>(h);
}

unsigned FindBlock(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t* blk_ndx);

}  // namespace mdb_net_links

// Returns the previous setting so that a caller can restore it. It applies to the calling thread
// only, and filled slots survive being switched off.
bool mdb_set_link_block_memo(bool on) { return std::exchange(mdb_net_links::tBlocksOn, on); }
uint64_t mdb_link_block_memo_hits() { return mdb_net_links::tBlockHits; }

// Only successful searches are stored; a link that fails is searched again each time.
unsigned mdb_find_link_node_block_ndx(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t* blk_ndx) {
  using namespace mdb_net_links;
  if (area == nullptr || blk_ndx == nullptr) return MDB_FAIL;
  if (!tBlocksOn) return FindBlock(area, lnk_ofs, blk_ndx);
  BlockKey_t const key{area, area->net_file, mdb_file_generation(), lnk_ofs};
  BlockSlot_t& slot = BlockSlot(key);
  if (slot.used && slot.key == key) {
    ++tBlockHits;
    *blk_ndx = slot.blk;
    return MDB_OK;
  }
  unsigned const s = FindBlock(area, lnk_ofs, blk_ndx);
  if (s == MDB_OK) {
    slot.key = key;
    slot.used = true;
    slot.blk = *blk_ndx;
  }
  return s;
}

// Finds the record with the greatest key not above lnk_ofs + 1, in a table sorted by key. With
// keys 1, 10, 10, 20 and lnk_ofs 14 it looks for 15: index 3 steps back to 2, and the run of equal
// keys leads to 1.
unsigned mdb_net_links::FindBlock(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t* blk_ndx) {
  *blk_ndx = kNone;
  mdb_tre_tbl_type const& t = area->net.tbl86;
  uint32_t const key_bytes = (t.flags & 3) + 1;
  // Refusing kNone also keeps lnk_ofs + 1 from wrapping to 0, and the count limit keeps indexes
  // within int32_t.
  if (t.rec_sz == 0 || lnk_ofs == kNone || t.cnt == 0 || key_bytes > t.rec_sz || t.cnt > 0x7FFFFFFFu) return MDB_FAIL;
  KeySearch_t k{area->net_file, t.ofs, t.rec_sz, key_bytes, lnk_ofs + 1, MDB_OK};
  int32_t index = 0;
  int32_t const matches = mdb_binary_search(CompareKey, &k, 0, static_cast<int32_t>(t.cnt - 1), &index);
  // Checked before matches, since a failed read could otherwise pass for a missing key.
  if (k.status != MDB_OK) return k.status;
  if (matches == 0) {
    // The key lies before the first record, so no block covers the link.
    if (index == 0) return MDB_FAIL;
    --index;
  }
  // The first of the records that hold the chosen key.
  uint32_t key = 0;
  if (unsigned const s = RecordKey(&k, index, &key)) return s;
  while (index > 0) {
    uint32_t prev = 0;
    if (unsigned const s = RecordKey(&k, index - 1, &prev)) return s;
    if (prev != key) break;
    --index;
  }
  *blk_ndx = static_cast<uint32_t>(index);
  return MDB_OK;
}
