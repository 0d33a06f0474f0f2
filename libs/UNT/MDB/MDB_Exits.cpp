/*
 * Decodes packed exit records and walks groups of entry points bit by bit. The exit functions turn
 * a record number into a position in one of the label file's tables and unpack the bytes by hand.
 * The entry-point walk lives in the caller's state: MDB_get_1st_entry_point opens a group through
 * reset_entry_point_sws, and MDB_get_nxt_entry_point yields one entry or one further link of it,
 * opening the next group when one is used up. Coordinates come from one stream, optional details
 * and further links from a second one after it, so the state keeps a position for each.
 */
#include "MDB_Exits.h"

#include "MDB_BitCursor.h"
#include "MDB_HostPort.h"
#include "MDB_PointInfo.h"

namespace mdb_exits {

// The label header's tables: highways, exit services, and the highway data whose count is
// the tile's number of exit entries.
constexpr unsigned kHighways = 7;
constexpr unsigned kExits = 8;
constexpr unsigned kExitEntries = 9;

unsigned ReadAt(mdb_file_type file, uint64_t pos, uint8_t* out, uint32_t n, mdb_ltoh_type const* hook) {
  // mdb_fread takes a signed 32-bit position, so a read ending past 0x7FFFFFFF fails here instead
  // of turning negative in the cast.
  if (pos + n > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fread(file, static_cast<int32_t>(pos), out, n, hook);
}

uint32_t U24(uint8_t const* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }

int32_t SignExtend(uint32_t v, uint32_t bits) {
  // The sign bit is flipped and then subtracted: with 23 bits, 0x7FFFFF becomes 0x3FFFFF -
  // 0x400000 = -1, while 5 stays 5.
  uint32_t const m = 1u << (bits - 1);
  return static_cast<int32_t>((v ^ m) - m);
}

mdb_file_type EntryFile(MDB_work_area_tag_type const* area, MDB_upinfo_tag_type const* info) {
  return (info->ep_bit & 8) ? area->rgn_file : area->lbl_file;
}

uint64_t At(uint32_t pos, uint32_t bit) { return uint64_t{pos} * 8 + bit; }
void Save(uint64_t at, uint32_t* pos, uint32_t* bit) {
  *pos = static_cast<uint32_t>(at / 8);
  *bit = static_cast<uint32_t>(at % 8);
}

void ClearEntry(MDB_entry_pnt_sws_type* s) {
  s->posn = scposn_type{};
  s->ep_ndx = 0, s->lnk_ofs = 0, s->val6 = 0, s->cval2 = 0, s->lat_flag = 0, s->lval2 = 0;
  s->val16 = 0, s->val8 = 0, s->val32 = 0;
}

void EntryDone(MDB_entry_pnt_sws_type* s) {
  // Runs once per entry, after its last link. Until then left and ndx stand still, so
  // MDB_get_nxt_entry_point does not leave the group in the middle of an entry.
  --s->left;
  ++s->ndx;
  s->full = 1;
}

// A full entry: coordinates, the link of a 9-byte entry, and its fields in the extra stream.
unsigned ReadFull(MDB_work_area_tag_type* area, mdb_file_type file, MDB_entry_pnt_sws_type* s) {
  ClearEntry(s);
  s->ep_ndx = static_cast<uint32_t>(s->ndx);
  mdb_bitcursor_type c;
  c.file = file;
  mdb_bitcursor_seek(&c, At(s->pos, s->bit));
  uint32_t lon = 0, lat = 0;
  if (unsigned const st = mdb_bitcursor_fetch(&c, &lon, 24)) return st;
  if (unsigned const st = mdb_bitcursor_fetch(&c, &lat, 24)) return st;
  bool linked = false;
  // The third 24-bit field exists only in 9-byte entries: 22 bits of link offset below a 2-bit
  // value, where 3 means that the entry has no link and lnk_ofs is 0.
  if (s->flags & 0x10) {
    uint32_t v = 0;
    if (unsigned const st = mdb_bitcursor_fetch(&c, &v, 24)) return st;
    s->lval2 = static_cast<uint8_t>(v >> 22);
    s->lnk_ofs = s->lval2 == 3 ? 0 : v & 0x3FFFFF;
    linked = s->lval2 != 3;
  }
  Save(mdb_bitcursor_tell(&c), &s->pos, &s->bit);
  // The 24-bit longitude moves to the top of a 32-bit value, which gives it its sign. The latitude
  // has only 23 bits, because bit 23 is a separate flag, stored inverted in lat_flag. Both end up
  // with their low 8 bits zero.
  int64_t lon_v = int64_t{static_cast<int32_t>(lon << 8)};
  int64_t lat_v = int64_t{SignExtend(lat & 0x7FFFFF, 23)} * 256;
  s->lat_flag = (lat >> 23) ? 0 : 1;
  bool cont = false;
  if (s->flags & 0x20) {
    mdb_bitcursor_seek(&c, At(s->xpos, s->xbit));
    uint32_t bits = 0;
    bool has16 = false, block = false;
    // A linked entry has nine leading bits: six for val6, one that announces further links, and
    // the two presence bits that an unlinked entry has alone. An unlinked entry therefore has no
    // continuation.
    if (linked) {
      if (unsigned const st = mdb_bitcursor_fetch(&c, &bits, 9)) return st;
      s->val6 = static_cast<uint8_t>(bits & 0x3F);
      cont = bits & 0x40, has16 = bits & 0x80, block = bits & 0x100;
    } else {
      if (unsigned const st = mdb_bitcursor_fetch(&c, &bits, 2)) return st;
      has16 = bits & 1, block = bits & 2;
    }
    if (has16) {
      uint32_t v = 0;
      if (unsigned const st = mdb_bitcursor_fetch(&c, &v, 16)) return st;
      s->val16 = static_cast<int16_t>(v);
    }
    if (block) {
      uint32_t len = 0, f = 0;
      if (unsigned const st = mdb_bitcursor_load(&c)) return st;
      if (unsigned const st = mdb_fbitbuf_get_var_sz(&c.fb, &len)) return st;
      // The end is taken right after the size, before a field is read, so that the seek below
      // lands behind the block whatever it holds besides the two fields known here.
      uint64_t const end = mdb_bitcursor_tell(&c) + uint64_t{len} * 8;
      if (unsigned const st = mdb_bitcursor_fetch(&c, &f, 8)) return st;
      if (f & 1) {
        uint32_t v = 0;
        if (unsigned const st = mdb_bitcursor_fetch(&c, &v, 8)) return st;
        s->val8 = static_cast<uint8_t>(v);
      }
      if (f & 2) {
        if (unsigned const st = mdb_bitcursor_fetch(&c, &s->val32, 32)) return st;
      }
      mdb_bitcursor_seek(&c, end);
    }
    // Extra coordinate bits below the stored 24.
    uint32_t const extra = (area->ext_ofs_flags >> 11) & 7;
    // These bits fill the zero bits from bit 7 down: with 3 extra bits, x = 5 is shifted by 5 and
    // adds 160 to the longitude.
    if (extra) {
      uint32_t x = 0, y = 0;
      if (unsigned const st = mdb_bitcursor_fetch(&c, &x, extra)) return st;
      if (unsigned const st = mdb_bitcursor_fetch(&c, &y, extra)) return st;
      lon_v |= int64_t{x} << (8 - extra);
      lat_v |= int64_t{y} << (8 - extra);
    }
    Save(mdb_bitcursor_tell(&c), &s->xpos, &s->xbit);
  }
  s->posn.lon = static_cast<int32_t>(lon_v);
  s->posn.lat = static_cast<int32_t>(lat_v);
  if (cont) {
    s->full = 0;
  } else {
    EntryDone(s);
  }
  return MDB_OK;
}

// A continuation entry: another link of the same entry point.
unsigned ReadContinuation(mdb_file_type file, MDB_entry_pnt_sws_type* s) {
  mdb_bitcursor_type c;
  c.file = file;
  mdb_bitcursor_seek(&c, At(s->xpos, s->xbit));
  uint32_t v = 0;
  if (unsigned const st = mdb_bitcursor_fetch(&c, &v, 32)) return st;
  s->lnk_ofs = v & 0x3FFFFF;
  s->cval2 = static_cast<uint8_t>((v >> 22) & 3);
  s->val6 = static_cast<uint8_t>((v >> 24) & 0x3F);
  Save(mdb_bitcursor_tell(&c), &s->xpos, &s->xbit);
  if (v >> 31) EntryDone(s);
  return MDB_OK;
}

}  // namespace mdb_exits

// These hooks leave the bytes as read, since the callers put each value together byte by byte,
// whatever the host's byte order.
void ltoh_pckd_ex_srvc_type(void*, void*) {}
void ltoh_pckd_ex_rd_type(void*, void*) {}

unsigned MDB_get_exit_srvc(MDB_work_area_tag_type* area, MDB_ex_srvc_type* srvc) {
  using namespace mdb_exits;
  if (area == nullptr || srvc == nullptr) return MDB_FAIL;
  uint32_t const ndx = srvc->ndx;
  *srvc = MDB_ex_srvc_type{};
  srvc->ndx = ndx;
  mdb_lbl_rec_type const& t = area->lbl_recs[kExits];
  if (ndx == 0 || ndx > t.cnt) return MDB_NONE;
  uint32_t const size = (t.flags & 2) ? 4 : 5;
  uint8_t b[5] = {};
  mdb_ltoh_type const hook{ltoh_pckd_ex_srvc_type, nullptr};
  if (unsigned const s = ReadAt(area->lbl_file, uint64_t{t.ofs} + uint64_t{ndx - 1} * t.rec_sz, b, size, &hook))
    return s;
  // Bytes 2 and 3 share fields: the low six bits complete the 22-bit ref_ofs, bits 8 to 12 are
  // fac_kind and bits 13 to 15 svc_kind. Bit 7 is the last-service mark that MDB_get_n_exit_srvcs
  // looks for.
  uint32_t const word = b[2] | uint32_t{b[3]} << 8;
  srvc->ref_ofs = b[0] | uint32_t{b[1]} << 8 | (word & 0x3F) << 16;
  srvc->fac_kind = static_cast<uint8_t>((word >> 8) & 0x1F);
  srvc->svc_kind = static_cast<uint8_t>(word >> 13);
  srvc->extra = size == 5 ? b[4] : 0;
  return MDB_OK;
}

unsigned MDB_get_n_exit_srvcs(MDB_work_area_tag_type* area, uint32_t first, uint16_t* count) {
  using namespace mdb_exits;
  if (area == nullptr || count == nullptr) return MDB_FAIL;
  *count = 0;
  mdb_lbl_rec_type const& t = area->lbl_recs[kExits];
  if (first == 0 || first > t.cnt) return MDB_NONE;
  for (uint32_t n = first;; ++n) {
    // The exit's services end with the record that carries the last-service mark; a table
    // that ends before it is broken.
    if (n > t.cnt || *count == 0xFFFF) return MDB_FAIL;
    uint8_t b[3] = {};
    if (unsigned const s = ReadAt(area->lbl_file, uint64_t{t.ofs} + uint64_t{n - 1} * t.rec_sz, b, 3, nullptr))
      return s;
    ++*count;
    if (b[2] & 0x80) return MDB_OK;
  }
}

unsigned MDB_get_road_exit_list(MDB_work_area_tag_type* area, MDB_ex_rd_type* road) {
  using namespace mdb_exits;
  if (area == nullptr || road == nullptr) return MDB_FAIL;
  int32_t const ndx = road->ndx;
  *road = MDB_ex_rd_type{};
  road->ndx = ndx;
  mdb_lbl_rec_type const& t = area->lbl_recs[kHighways];
  if (ndx <= 0 || static_cast<uint32_t>(ndx) > t.cnt) return MDB_NONE;
  uint64_t const pos = uint64_t{t.ofs} + uint64_t{static_cast<uint32_t>(ndx) - 1} * t.rec_sz;
  uint8_t b[6] = {};
  mdb_ltoh_type const hook{ltoh_pckd_ex_rd_type, nullptr};
  if (unsigned const s = ReadAt(area->lbl_file, pos, b, 6, &hook)) return s;
  uint32_t const lbl = U24(b) & 0x3FFFFF;
  uint32_t const first = U24(b + 3) & 0x3FFFFF;
  int64_t exits = 0;
  // A highway's exits run up to the first exit of the next one: 5 here and 9 there make 4. The
  // last highway has no successor, so its run ends with the entry table: first exit 9 of 12
  // entries makes 12 - 9 + 1 = 4.
  if (static_cast<uint32_t>(ndx) == t.cnt) {
    exits = int64_t{area->lbl_recs[kExitEntries].cnt} - first + 1;
  } else {
    if (unsigned const s = ReadAt(area->lbl_file, pos + t.rec_sz, b, 6, &hook)) return s;
    exits = int64_t{U24(b + 3) & 0x3FFFFF} - first;
  }
  road->lbl_ofs = lbl;
  road->first_exit = first;
  road->n_exits = static_cast<int16_t>(exits);
  return MDB_OK;
}

unsigned reset_entry_point_sws(mdb_file_type file, MDB_entry_pnt_sws_type* sws, uint8_t flags, uint32_t pos,
                               uint32_t bit, uint8_t first) {
  using namespace mdb_exits;
  if (sws == nullptr || bit > 7) return MDB_FAIL;
  sws->flags = flags;
  sws->pos = pos, sws->bit = bit;
  sws->left = flags & 0x0F;
  sws->full = 1;
  if (first) sws->ndx = 1;
  // The low four flag bits count the entries, so the group's length is known without reading them:
  // flags 0x33 mean three entries of 72 bits, 27 bytes, and then the extra stream's size.
  uint64_t next = At(pos, bit) + uint64_t{(flags & 0x10) ? 72u : 48u} * sws->left;
  if (flags & 0x20) {
    mdb_bitcursor_type c;
    c.file = file;
    uint32_t len = 0;
    if (unsigned const s = mdb_bitcursor_seek_now(&c, next)) return s;
    if (unsigned const s = mdb_fbitbuf_get_var_sz(&c.fb, &len)) return s;
    if (len == 0) return MDB_FAIL;
    uint64_t const start = mdb_bitcursor_tell(&c);
    Save(start, &sws->xpos, &sws->xbit);
    next = start + uint64_t{len} * 8;
  }
  if (next / 8 > 0xFFFFFFFFu) return MDB_FAIL;
  if (flags & 0x40) {
    Save(next, &sws->next_pos, &sws->next_bit);
  } else {
    // Both at zero is the mark for no further group, which MDB_get_nxt_entry_point tests.
    sws->next_pos = sws->next_bit = 0;
  }
  return MDB_OK;
}

unsigned MDB_get_1st_entry_point(MDB_work_area_tag_type* area, MDB_entry_pnt_sws_type* sws) {
  using namespace mdb_exits;
  if (area == nullptr || sws == nullptr || sws->info == nullptr) return MDB_FAIL;
  MDB_upinfo_tag_type const* info = sws->info;
  if (unsigned const s = reset_entry_point_sws(EntryFile(area, info), sws, info->ep_flags, info->ep_pos,
                                               info->ep_bit & 7, 1))
    return s;
  return MDB_get_nxt_entry_point(area, sws);
}

unsigned MDB_get_nxt_entry_point(MDB_work_area_tag_type* area, MDB_entry_pnt_sws_type* sws) {
  using namespace mdb_exits;
  if (area == nullptr || sws == nullptr || sws->info == nullptr) return MDB_FAIL;
  mdb_file_type const file = EntryFile(area, sws->info);
  // A loop, not a single test, because a group may announce no entries and still name a following
  // one.
  while (sws->left == 0) {
    if (sws->next_pos == 0 && sws->next_bit == 0) return MDB_NONE;
    // A later group: its flags byte, then its entries.
    mdb_bitcursor_type c;
    c.file = file;
    mdb_bitcursor_seek(&c, At(sws->next_pos, sws->next_bit));
    uint32_t f = 0;
    if (unsigned const s = mdb_bitcursor_fetch(&c, &f, 8)) return s;
    uint64_t const at = mdb_bitcursor_tell(&c);
    // The final 0 keeps ndx counting across groups, so ep_ndx numbers the entries of the whole
    // walk.
    if (unsigned const s = reset_entry_point_sws(file, sws, static_cast<uint8_t>(f), static_cast<uint32_t>(at / 8),
                                                 static_cast<uint32_t>(at % 8), 0))
      return s;
  }
  return sws->full ? ReadFull(area, file, sws) : ReadContinuation(file, sws);
}
