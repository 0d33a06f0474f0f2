/*
 * Decodes records of a packed map index in which tables share no fixed record format: the table's
 * flags and the sizes of other tables decide which fields a record has and how wide they are. A
 * typical getter clears its output, checks the 1-based record number, lists the field widths in a
 * Fields_t, reads the record's bytes once and takes the values by field handle. Bit-packed tables
 * go through mdb_mdr_read_bits instead, and city and street records can also be read through
 * layouts that the work area keeps. On top of the getters sit lookups that run a binary search
 * with a getter inside the comparison callback, so they depend on the table being sorted by the
 * compared value. Shared state is the work area; results come back as MDB_OK, MDB_NONE for nothing
 * found, or an error.
 */
#include "MDB_MdrRecords.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "MDB_HostPort.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrRecordLayout.h"
#include "MDB_Search.h"

namespace mdb_mdr_records {

// A record's fields: their widths are listed first, then the record's bytes that they
// cover are read at once and the values taken in order.
class Fields_t {
 public:
  // Adds a field of width bytes (0 for an absent field); false when the width is above 8
  // bytes, which no field of the index has.
  int Add(unsigned width) {
    // The error is only remembered here: the caller gets handle 0 and goes on adding, and Read
    // then refuses the whole record. Callers therefore need no check after each Add, but they must
    // not use Get unless Read succeeded.
    if (width > 8 || mCount == kMax) {
      mBad = true;
      return 0;
    }
    mWidth[mCount] = static_cast<uint8_t>(width);
    // A start is at most 15 * 8 = 120, so it fits a byte. Fields have no padding between them:
    // widths 2, 3 and 1 start at 0, 2 and 5.
    mStart[mCount] = static_cast<uint8_t>(mSize);
    mSize += width;
    return mCount++;
  }
  unsigned Read(MDB_mdr_work_area_type const* wa, uint64_t offset) {
    // A latched Add error surfaces here, before a byte is read.
    if (mBad || mSize > sizeof(mBytes)) return MDB_FAIL;
    // With every field absent there is nothing to fetch, and Get answers 0 for each of them.
    if (mSize == 0) return MDB_OK;
    return mdb_mdr_read(wa, offset, mBytes, mSize);
  }
  uint64_t Get(int field) const {
    unsigned const width = mWidth[field];
    // An absent field reads as 0, which lets callers copy optional fields without testing the
    // flags again.
    if (width == 0) return 0;
    // Eight bytes from the field's start (the bytes after the record are zeros or other
    // fields), little-endian, cut to the field's width.
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, mBytes + mStart[field], sizeof v);
    } else {
      for (unsigned i = 0; i < 8; ++i) v |= uint64_t{mBytes[mStart[field] + i]} << (8 * i);
    }
    // Width 8 is split off because shifting a 64-bit value by 64 is undefined. For width 3 the
    // mask is 0xFFFFFF, which drops the neighbouring field's bytes that the load picked up.
    return width == 8 ? v : v & ((uint64_t{1} << (8 * width)) - 1);
  }
  unsigned Width(int field) const { return mWidth[field]; }

 private:
  static constexpr int kMax = 16;
  uint8_t mWidth[kMax] = {};
  uint8_t mStart[kMax] = {};
  // The 8 bytes beyond the largest possible record keep the fixed eight-byte load in Get inside
  // the array, even for a one-byte field at the very end.
  uint8_t mBytes[kMax * 8 + 8] = {};  // the first mSize filled by Read
  unsigned mSize = 0;
  int mCount = 0;
  bool mBad = false;
};

// The byte width of a record number in a table of count records. Fields that refer to another
// table take their width from that table's count, so a wrong count shifts every field after them.
unsigned Rnum(uint32_t count) {
  uint8_t w = 1;
  mdb_mdr_get_rnum_fld_sz(count, &w);
  return w;
}

// A record-number field whose width is a table's record size: 1 to 4 bytes, else a format
// the reader refuses.
unsigned IdWidth(uint32_t rec_sz, bool* bad) {
  // The width falls back to 0 so that the caller can finish listing its fields; it has to test bad
  // before it reads.
  if (rec_sz > 4) *bad = true;
  return rec_sz > 4 ? 0 : rec_sz;
}

// The number of bits needed to hold v: 0 gives 0, 255 gives 8 and 256 gives 9.
unsigned BitLength(uint64_t v) {
  unsigned n = 0;
  while (v != 0) ++n, v >>= 1;
  return n;
}

// The fields of a country (country true) or state spelling record by the table's flags.
unsigned ReadSpelling(MDB_mdr_work_area_type* wa, MDB_mdr_uspelling_type* out, uint32_t n, bool country) {
  *out = MDB_mdr_uspelling_type{};
  // Both kinds share one field order, but the country flags have an extra bit (8, for the state
  // field), so from there on each state flag sits one bit lower than its country twin. The address
  // format bit 0x100 is tested for states only; for countries the same bit announces the finder
  // field.
  mdb_mdr_tbl_type const& t = country ? wa->cntry_spl : wa->state_spl;
  if (!InRange(t, n)) return MDB_FAIL;
  uint32_t const f = t.flags;
  mdb_mdr_tbl_type const& list = country ? wa->cntry_alpha : wa->state_alpha;
  mdb_mdr_tbl_type const& lloc = country ? wa->cntry_lloc : wa->state_lloc;
  uint32_t const byteBit = country ? 0x80 : 0x40;
  bool bad = false;
  Fields_t x;
  int const fList = x.Add(Rnum(list.cnt));
  int const fLabel = x.Add((f & 1) ? wa->lbl_sz : 0);
  // One field serves two purposes: a locality record number in a base spelling, or the number of
  // the base spelling in an alias. Aliases exist only when the byteBit field is present, and then
  // the width must suit the larger of the two counts. With 300 spellings and 200 localities it is
  // the width for 300.
  int const fRef = x.Add((f & 2) ? Rnum((f & byteBit) && t.cnt > lloc.cnt ? t.cnt : lloc.cnt) : 0);
  int const fCity = x.Add((f & 4) ? IdWidth(country ? wa->cntry_city.rec_sz : wa->state_city.rec_sz, &bad) : 0);
  int const fState = x.Add(country && (f & 8) ? IdWidth(wa->cntry_state.rec_sz, &bad) : 0);
  // The two flag bits are themselves the width, 0 to 3 bytes.
  int const fAccPos = x.Add(country ? (f >> 4) & 3 : (f >> 3) & 3);
  int const fAccHdr = x.Add((f & (country ? 0x40u : 0x20u)) ? 2 : 0);
  int const fByte = x.Add((f & byteBit) ? 1 : 0);
  int const fFinder = x.Add((f & (country ? 0x100u : 0x80u)) ? Rnum(wa->pcode_fndr.cnt) : 0);
  int const fLloc2 = x.Add(country && (f & 0x200) ? Rnum(wa->cntry_lloc.cnt) : 0);
  int const fAdrFmt = x.Add(!country && (f & 0x100) && wa->adr_fmt.cnt > 1 ? Rnum(wa->adr_fmt.cnt) : 0);
  unsigned const contentBytes = country ? (f >> 10) & 7 : (f >> 9) & 7;
  int const fContent = x.Add(contentBytes);
  // Tested before the read, since a refused width was entered as 0 and would have shifted the
  // fields after it.
  if (bad) return MDB_FAIL;
  if (unsigned const s = x.Read(wa, RecordAt(t, n))) return s;
  out->list = static_cast<uint32_t>(x.Get(fList));
  out->lbl = static_cast<uint32_t>(x.Get(fLabel));
  out->lloc = static_cast<uint32_t>(x.Get(fRef));
  out->city_first = static_cast<uint32_t>(x.Get(fCity));
  out->state_first = static_cast<uint32_t>(x.Get(fState));
  out->acc_pos = static_cast<uint32_t>(x.Get(fAccPos));
  out->acc_hdr = static_cast<uint16_t>(x.Get(fAccHdr));
  out->pcode_fndr = static_cast<uint32_t>(x.Get(fFinder));
  out->lloc2 = static_cast<uint32_t>(x.Get(fLloc2));
  // With a single address format the record stores no number for it, and the answer is 1 by
  // implication. With several, the stored field is used.
  if (!country && (f & 0x100)) out->adr_fmt = wa->adr_fmt.cnt == 1 ? 1 : static_cast<uint32_t>(x.Get(fAdrFmt));
  // Only the first four content bytes are kept.
  out->content = static_cast<uint32_t>(x.Get(fContent) & 0xFFFFFFFFu);
  // Without the byte there are no aliases in the table, so the record counts as a base spelling
  // valid for every language.
  if ((f & byteBit) == 0) {
    out->is_base = 1, out->every_lang = 1, out->lang = 0;
  } else {
    // Bit 7 marks a base spelling, bit 6 one for every language, and the low six bits are the
    // language: 0xC5 gives is_base 1, every_lang 1, lang 5.
    uint8_t const b = static_cast<uint8_t>(x.Get(fByte));
    out->is_base = (b & 0x80) ? 1 : 0;
    out->every_lang = (b & 0x40) ? 1 : 0;
    out->lang = b & 0x3F;
    // In an alias the shared field held the base's record number, so it moves to base, and lloc is
    // cleared lest a caller take it for a locality record.
    if (!out->is_base) {
      out->base = out->lloc;
      out->lloc = 0;
    }
  }
  return MDB_OK;
}

// Replaces an alias by the spelling it refers to, in the same output. Only one step is taken: the
// record reached is returned as it is, and an alias with base 0 is returned unchanged.
unsigned BaseSpelling(MDB_mdr_work_area_type* wa, MDB_mdr_uspelling_type* out, uint32_t n, bool country) {
  if (unsigned const s = ReadSpelling(wa, out, n, country)) return s;
  if (out->is_base || out->base == 0) return MDB_OK;
  return ReadSpelling(wa, out, out->base, country);
}

unsigned HasContent(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag, bool country, unsigned bit) {
  if (wa == nullptr || flag == nullptr) return MDB_FAIL;
  *flag = 0;
  // A table without content bytes answers 0 for any n, before the record number is checked.
  // Otherwise the bit comes from the base spelling, so an alias reports what its base has.
  uint32_t const f = country ? wa->cntry_spl.flags : wa->state_spl.flags;
  if ((country ? (f >> 10) & 7 : (f >> 9) & 7) == 0) return MDB_OK;
  MDB_mdr_uspelling_type s;
  if (unsigned const st = BaseSpelling(wa, &s, n, country)) return st;
  *flag = (s.content >> bit) & 1;
  return MDB_OK;
}

// Reads a table whose whole record is one number. A record size above 4 is refused, and on failure
// *id stays 0.
unsigned Id(MDB_mdr_work_area_type* wa, mdb_mdr_tbl_type const& t, uint32_t n, uint32_t* id) {
  *id = 0;
  if (!InRange(t, n)) return MDB_FAIL;
  bool bad = false;
  Fields_t x;
  int const f = x.Add(IdWidth(t.rec_sz, &bad));
  if (bad) return MDB_FAIL;
  if (unsigned const s = x.Read(wa, RecordAt(t, n))) return s;
  *id = static_cast<uint32_t>(x.Get(f));
  return MDB_OK;
}

unsigned BitId(MDB_mdr_work_area_type* wa, mdb_mdr_tbl_type const& t, uint32_t n, uint32_t* id) {
  *id = 0;
  // In these tables rec_sz counts bits, not bytes: with rec_sz 5, record 4 starts 15 bits after
  // the table's offset. The product is formed in 64 bits because a bit position can exceed 32 bits
  // where the byte position does not.
  if (!InRange(t, n) || t.rec_sz > 32) return MDB_FAIL;
  uint64_t v = 0;
  if (unsigned const s = mdb_mdr_read_bits(wa, t.ofs, uint64_t{n - 1} * t.rec_sz, t.rec_sz, &v)) return s;
  *id = static_cast<uint32_t>(v);
  return MDB_OK;
}

// Reads the street form (street true) or a full locality form of a record.
unsigned ReadStreetForm(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint64_t at, uint32_t f, bool street) {
  // The output is not cleared here, and optional fields are written only when the flags announce
  // them, so callers pass a zeroed structure. The two forms have the same field order and differ
  // in where the flags keep the byte bit, the combined field's width and the split k.
  Fields_t x;
  int const fMap = x.Add(wa->map_rnum_sz);
  int const fMapLbl = x.Add(3);
  int const fLbl = x.Add((f & 1) ? wa->lbl_sz : 0);
  int const fByte = x.Add((f & (street ? 0x20u : 0x4u)) ? 1 : 0);
  unsigned const bytes = street ? (f >> 6) & 7 : (f >> 3) & 7;
  unsigned const k = street ? (f >> 9) & 0x1F : (f >> 6) & 0x1F;
  int const fComb = x.Add(bytes);
  if (unsigned const s = x.Read(wa, at)) return s;
  out->map = static_cast<uint32_t>(x.Get(fMap));
  out->map_lbl = static_cast<uint32_t>(x.Get(fMapLbl));
  if (f & 1) out->lbl = static_cast<uint32_t>(x.Get(fLbl));
  out->byte = static_cast<uint8_t>(x.Get(fByte));
  if (bytes != 0) {
    // The combined field packs three values: bit 0 is the flag, the next k bits are low and the
    // rest is high. With v = 45 and k = 3 the flag is 1, the rest is 22, low is 22 & 7 = 6 and
    // high is 22 >> 3 = 2.
    uint64_t const v = x.Get(fComb);
    out->flag = v & 1;
    uint64_t const rest = v >> 1;
    if (k == 0) {
      out->low = 0;
      out->high = static_cast<uint32_t>(rest);
    } else {
      out->low = static_cast<uint32_t>(rest & ((uint64_t{1} << k) - 1));
      out->high = static_cast<uint32_t>(rest >> k);
    }
  }
  return MDB_OK;
}

unsigned ReadCompact(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint64_t at, uint32_t rec_sz, bool flag1,
                     bool flag2) {
  // The whole record is one little-endian number, so its size is limited to what a 64-bit value
  // holds.
  if (rec_sz == 0 || rec_sz > 8) return MDB_FAIL;
  Fields_t x;
  int const f = x.Add(rec_sz);
  if (unsigned const s = x.Read(wa, at)) return s;
  uint64_t v = x.Get(f);
  // The flags occupy the lowest bits and are present only if the table says so; each one taken
  // shifts the remainder down. With both present, v = 43 gives flags 3 and street 10. With only
  // the second present it is bit 0 of the record, yet it still lands in bit 1 of flags.
  if (flag1) {
    out->flags = static_cast<uint8_t>(out->flags | (v & 1));
    v >>= 1;
  }
  if (flag2) {
    out->flags = static_cast<uint8_t>(out->flags | ((v & 1) << 1));
    v >>= 1;
  }
  out->street = static_cast<uint32_t>(v);
  return MDB_OK;
}

// A country or state locality record of a described table.
unsigned StateCountryLocality(MDB_mdr_work_area_type* wa, uint32_t ofs, uint32_t rec_sz, uint32_t count,
                              uint32_t flags, MDB_mdr_ustreet_type* out, uint32_t n) {
  *out = MDB_mdr_ustreet_type{};
  // The table is given by loose values rather than a table structure, so the range is checked here
  // directly. Record numbers start at 1.
  if (n == 0 || n > count) return MDB_FAIL;
  uint64_t const at = uint64_t{ofs} + uint64_t{n - 1} * rec_sz;
  // Bit 0x1000 selects the compact record, whose two optional flag bits are announced by 0x10000
  // and 0x20000. Without it the record has the full locality form.
  if (flags & 0x1000) return ReadCompact(wa, out, at, rec_sz, (flags & 0x10000) != 0, (flags & 0x20000) != 0);
  return ReadStreetForm(wa, out, at, flags, false);
}

// The point id: 3 bytes b0 b1 b2 as b0 + (b1 << 16) + (b2 << 24); 4 bytes with a 12-bit
// point index, the subdivision from bits 12 to 27 and bit 31 moved to bit 15.
uint32_t UnpackPoint(uint64_t v, unsigned width) {
  // Bytes 05 02 01 arrive as v = 0x010205 and become 0x01020005.
  if (width == 3) return static_cast<uint32_t>((v & 0xFF) | (((v >> 8) & 0xFFFF) << 16));
  uint32_t const u = static_cast<uint32_t>(v);
  // The three parts land on separate bits, so adding them cannot carry: 0x80012003 gives 0x003 +
  // 0x00120000 + 0x8000 = 0x00128003. Bits 28 to 30 of the input are dropped.
  return (u & 0xFFFu) + ((u << 4) & 0xFFFF0000u) + ((u >> 16) & 0x8000u);
}
// The 3-byte label field keeps its bit 23 as bit 31.
uint32_t UnpackLabel(uint64_t v, unsigned width) {
  uint32_t u = static_cast<uint32_t>(v);
  // 0x800012 becomes 0x80000012, so the mark is in the same place for both widths. A 4-byte label
  // already has it there.
  if (width == 3 && (u & 0x800000u)) u = (u & ~0x800000u) | 0x80000000u;
  return u;
}
void UnpackFeatureByte(uint8_t b, MDB_mdr_ufeat_type* out) {
  out->flag7 = (b >> 7) & 1;
  out->flag6 = (b >> 6) & 1;
  out->value = b & 0x3F;
}

unsigned ReadFeature(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, uint32_t n) {
  *out = MDB_mdr_ufeat_type{};
  mdb_mdr_tbl_type const& t = wa->feat;
  if (!InRange(t, n)) return MDB_FAIL;
  uint32_t const f = t.flags;
  // The widths of point and label are kept, because unpacking and the position of the indirect bit
  // depend on them as well as the record layout does.
  unsigned const pointBytes = (f & 0x100) ? 4 : 3;
  unsigned const labelBytes = (f & 0x200) ? 4 : 3;
  Fields_t x;
  int const fMap = x.Add(wa->map_rnum_sz);
  int const fPoint = x.Add(pointBytes);
  int const fLabel = x.Add(labelBytes);
  // When present, this field is 2 to 5 bytes wide; the result keeps the low 32 bits.
  int const fCity = x.Add((f & 1) ? ((f >> 2) & 3) + 2 : 0);
  int const fLbl = x.Add((f & 2) ? wa->lbl_sz : 0);
  int const fByte = x.Add((f & 0x400) ? 1 : 0);
  int const fNext = x.Add((f >> 14) & 7);
  int const fFurther = x.Add((f >> 17) & 7);
  if (unsigned const s = x.Read(wa, RecordAt(t, n))) return s;
  out->map = static_cast<uint32_t>(x.Get(fMap));
  out->point = UnpackPoint(x.Get(fPoint), pointBytes);
  uint64_t const rawLabel = x.Get(fLabel);
  out->map_lbl = UnpackLabel(rawLabel, labelBytes);
  out->city = static_cast<uint32_t>(x.Get(fCity));
  if (f & 2) out->lbl = static_cast<uint32_t>(x.Get(fLbl));
  if (f & 0x400) {
    UnpackFeatureByte(static_cast<uint8_t>(x.Get(fByte)), out);
  } else {
    // A table without the feature byte is read as if both flags were set, with value left at 0.
    out->flag7 = 1, out->flag6 = 1;
  }
  // The second highest bit of the stored label: bit 22 for 3 bytes, bit 30 for 4. It must be
  // tested on the raw value, before UnpackLabel moves the top bit.
  uint64_t const indirectBit = uint64_t{1} << (8 * labelBytes - 2);
  if ((f & 0x800) && (rawLabel & indirectBit)) {
    // An indirect label says nothing itself, so the label and the byte's values taken above are
    // discarded and come from the feature label table instead, whose record is a label of the same
    // width followed by the feature byte.
    out->map_lbl = 0;
    out->flag7 = 0, out->flag6 = 0, out->value = 0;
    uint64_t const low = rawLabel & (indirectBit - 1);
    // The bits below the indirect bit, minus 1, index the feature label table from 0.
    if (low == 0 || low - 1 >= wa->feat_lbl.cnt) return MDB_FAIL;
    Fields_t y;
    int const gLabel = y.Add(labelBytes);
    int const gByte = y.Add(1);
    if (unsigned const s = y.Read(wa, uint64_t{wa->feat_lbl.ofs} + (low - 1) * wa->feat_lbl.rec_sz)) return s;
    out->map_lbl = UnpackLabel(y.Get(gLabel), labelBytes);
    UnpackFeatureByte(static_cast<uint8_t>(y.Get(gByte)), out);
  }
  out->next = static_cast<uint32_t>(x.Get(fNext));
  // Unlike the other fields this one is kept in 64 bits, as it can be up to 7 bytes wide.
  out->further = x.Get(fFurther);
  return MDB_OK;
}

// The answer of a comparison callback for a key against an entry's value.
mdb_bscf_rslt_type Order(uint32_t key, uint32_t value) {
  if (key < value) return MDB_BSCF_KEY_LESS;
  if (key > value) return MDB_BSCF_KEY_GREATER;
  return MDB_BSCF_MATCH;
}

// The context of the searches for one key: the work area, the key, the status of the last
// read.
struct KeySearch_t {
  MDB_mdr_work_area_type* wa;
  uint32_t key;
  unsigned status;
};

// The search counts from 0 and records from 1, hence the + 1. A comparison can only answer with an
// order or a failure, so the reason for a failure is left in status, and the caller has to look
// there before it trusts the match count.
mdb_bscf_rslt_type GroupCompare(void* context, int32_t index) {
  auto* g = static_cast<KeySearch_t*>(context);
  MDB_mdr_feat_grp_type rec;
  g->status = MDB_mdr_get_feat_grp_rec(g->wa, &rec, static_cast<uint32_t>(index) + 1);
  return g->status != MDB_OK ? MDB_BSCF_FAIL : Order(g->key, rec.feature);
}

mdb_bscf_rslt_type MapCompare(void* context, int32_t index) {
  auto* m = static_cast<KeySearch_t*>(context);
  uint32_t id = 0;
  m->status = MDB_mdr_map_rnum_to_id(m->wa, static_cast<uint32_t>(index) + 1, &id);
  return m->status != MDB_OK ? MDB_BSCF_FAIL : Order(m->key, id);
}

// The count of records from first that a spelling's list field spans: up to the next
// spelling's list record, or for the last spelling to the list table's end.
unsigned ListSpan(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t first, bool country, uint32_t* count) {
  mdb_mdr_tbl_type const& spl = country ? wa->cntry_spl : wa->state_spl;
  mdb_mdr_tbl_type const& list = country ? wa->cntry_alpha : wa->state_alpha;
  *count = 0;
  if (n >= spl.cnt) {
    // For the last spelling the end of the table is the limit: first 8 in a table of 10 gives
    // records 8, 9 and 10. The test on first keeps the unsigned subtraction from wrapping; first =
    // cnt + 1 gives 0.
    if (first != 0 && first <= list.cnt + 1) *count = list.cnt - first + 1;
    return MDB_OK;
  }
  MDB_mdr_uspelling_type next;
  if (unsigned const s = ReadSpelling(wa, &next, n + 1, country)) return s;
  // A next list that does not lie after this one leaves the count at 0, and the caller decides
  // what an empty span means.
  if (next.list > first) *count = next.list - first;
  return MDB_OK;
}

// Whether records first to first + count - 1 of the table lie inside the index file: the
// counts behind an allocation are taken from the file only as far as the file bears them.
bool RecordsInFile(MDB_mdr_work_area_type* wa, mdb_mdr_tbl_type const& t, uint32_t first, uint32_t count) {
  if (first == 0 || count == 0) return false;
  // Seeking to the end yields the file size, with 0xFFFFFFFF as the failure value.
  uint32_t const size = mdb_fseek(wa->file, 0, 2);
  if (size == 0xFFFFFFFF) return false;
  // Compares the end of the last record with the size, in 64 bits so that large counts cannot
  // wrap. Offset 100, record size 10, first 3 and count 2 end at 140.
  return uint64_t{t.ofs} + (uint64_t{first} - 1 + count) * t.rec_sz <= size;
}

// The country list records of a plain spelling appended to list.
unsigned AppendCountryLists(MDB_mdr_work_area_type* wa, uint32_t first, uint32_t count, MDB_mdr_ucntry_alpha_type* list) {
  // The caller provides room for count entries and keeps ownership: on failure the array is part
  // filled and the caller frees it.
  for (uint32_t i = 0; i < count; ++i) {
    if (unsigned const s = MDB_mdr_get_cntry_alpha(wa, &list[i], first + i)) return s;
  }
  return MDB_OK;
}

mdb_bscf_rslt_type ZoneCompare(void* context, int32_t index) {
  auto* z = static_cast<KeySearch_t*>(context);
  uint32_t pair[2] = {0, 0};
  z->status = MDB_mdr_get_cntry_zone(z->wa, static_cast<uint32_t>(index) + 1, pair);
  // The key is matched against pair[0], the zone's spelling, so the zone table must be sorted by
  // that number and the records of one zone lie together.
  return z->status != MDB_OK ? MDB_BSCF_FAIL : Order(z->key, pair[0]);
}

// The context of a search within part of a table: index 0 of the search is record first, and kind
// selects the table as in LocalityMap.
struct ListSearch_t {
  MDB_mdr_work_area_type* wa;
  uint8_t kind;
  uint32_t first;
  uint32_t map;
  unsigned status;
};

// The map number of a locality record of the kind.
unsigned LocalityMap(MDB_mdr_work_area_type* wa, uint8_t kind, uint32_t n, uint32_t* map, uint32_t* number,
                     uint8_t* flag) {
  // Gives the four locality tables one shape for ListCompare and mdb_mdr_get_tmap_id_for_map. Only
  // kind 1 writes flag, so callers set it beforehand; the default case is the country list,
  // reached with kind 10.
  switch (kind) {
    case 1: {
      MDB_mdr_ucity_type c;
      unsigned const s = MDB_mdr_get_city(wa, &c, n);
      *map = c.map, *number = c.number, *flag = c.flagged;
      return s;
    }
    case 3: {
      MDB_mdr_upcode_type p;
      unsigned const s = MDB_mdr_get_pcode(wa, &p, n);
      *map = p.map, *number = p.number;
      return s;
    }
    case 9: {
      MDB_mdr_ustate_alpha_type a;
      unsigned const s = MDB_mdr_get_state_alpha(wa, &a, n);
      *map = a.map, *number = a.number;
      return s;
    }
    default: {
      MDB_mdr_ucntry_alpha_type a;
      unsigned const s = MDB_mdr_get_cntry_alpha(wa, &a, n);
      *map = a.map, *number = a.number;
      return s;
    }
  }
}

mdb_bscf_rslt_type ListCompare(void* context, int32_t index) {
  auto* l = static_cast<ListSearch_t*>(context);
  uint32_t map = 0, number = 0;
  uint8_t flag = 0;
  l->status = LocalityMap(l->wa, l->kind, l->first + static_cast<uint32_t>(index), &map, &number, &flag);
  return l->status != MDB_OK ? MDB_BSCF_FAIL : Order(l->map, map);
}

// The context of a search in a list already in memory. No read can fail there, so it carries no
// status.
struct ArraySearch_t {
  MDB_mdr_ucntry_alpha_type const* list;
  uint32_t map;
};

mdb_bscf_rslt_type ArrayCompare(void* context, int32_t index) {
  auto* a = static_cast<ArraySearch_t*>(context);
  return Order(a->map, a->list[index].map);
}

// Searches indexes 0 to count - 1 (count above the binary search's reach is refused).
bool SearchableCount(uint64_t count) { return count <= 0x7FFFFFFFu; }

// The prepared layouts' workings-out (MDB_MdrRecordLayout.h holds the readers that use them).
void LayoutFields(Layout_t& l, unsigned const* widths, int count) {
  unsigned at = 0;
  l.bad = 0;
  // Runs over every slot, not just the given widths, so that slots past count get mask 0 and leave
  // nothing behind from an earlier layout.
  for (int i = 0; i < static_cast<int>(Layout_t::kFields); ++i) {
    unsigned const w = i < count ? widths[i] : 0;
    if (w > 8) l.bad = 1;
    // Widths 2, 3, 0 and 1 give starts 0, 2, 0 and 5 and a size of 6. An absent field has start 0
    // and mask 0, so whatever is loaded for it masks to 0.
    l.start[i] = static_cast<uint8_t>(w == 0 || w > 8 ? 0 : at);
    l.mask[i] = w == 0 || w > 8 ? 0 : w == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * w)) - 1;
    at += w <= 8 ? w : 0;
  }
  l.size = static_cast<uint8_t>(at);
  // Set after all slots and the size are filled in. A layout with bad set is also marked ready, so
  // the two have to be looked at separately.
  l.ready = 1;
}

[[gnu::noinline]] void BuildCityLayout(MDB_mdr_work_area_type* wa, uint32_t const key[9]) {
  Layout_t& l = wa->city_layout;
  // The key is stored beside the layout to tell which table state it was built for. The widths
  // below follow from nine values: the city flags and count, map_rnum_sz, lbl_sz, the count and sz
  // of city_lloc, the counts of the state and country spellings, and the count of address formats.
  std::memcpy(l.key, key, sizeof l.key);
  mdb_mdr_tbl_type const& t = wa->city;
  uint32_t const f = t.flags;
  // The same ten fields, with the same conditions and order, as in mdb_mdr_get_city_by_flags. A
  // change to one must be made in the other, or the two would take different bytes for the same
  // field.
  unsigned const w[] = {
      wa->map_rnum_sz,
      (f & 3) + 1,
      3,
      (f & 4) ? 2u : 0u,
      (f & 8) ? wa->lbl_sz : 0u,
      (f & 0x100) ? Rnum(std::max(t.cnt, wa->city_lloc.cnt)) : 0u,
      !(f & 0x100) && (f & 0x800) ? Rnum(wa->city_lloc.sz) : 0u,
      (f & 0x400) ? Rnum(wa->state_spl.cnt != 0 ? wa->state_spl.cnt : wa->cntry_spl.cnt) : 0u,
      (f & 0x1000) ? 1u : 0u,
      (f & 0x2000) && wa->adr_fmt.cnt > 1 ? Rnum(wa->adr_fmt.cnt) : 0u,
  };
  LayoutFields(l, w, 10);
}

[[gnu::noinline]] void BuildStreetLayout(MDB_mdr_work_area_type* wa) {
  Layout_t& l = wa->street_layout;
  // Three values decide the street widths; the other six words of the key are zero-initialised, so
  // a comparison over the whole key works.
  uint32_t const key[9] = {wa->street.flags, wa->map_rnum_sz, wa->lbl_sz};
  std::memcpy(l.key, key, sizeof key);
  uint32_t const f = wa->street.flags;
  // The order and conditions match the street form in ReadStreetForm: map, label of 3 bytes,
  // optional label, optional byte, combined field.
  unsigned const w[] = {wa->map_rnum_sz, 3, (f & 1) ? wa->lbl_sz : 0u, (f & 0x20) ? 1u : 0u, (f >> 6) & 7};
  LayoutFields(l, w, 5);
}

}  // namespace mdb_mdr_records


unsigned MDB_mdr_get_country(MDB_mdr_work_area_type* wa, MDB_mdr_ucountry_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_ucountry_type{};
  if (!InRange(wa->cntry, n)) return MDB_FAIL;
  Fields_t x;
  int const a = x.Add(wa->map_rnum_sz), b = x.Add(2), c = x.Add(wa->lbl_sz);
  if (unsigned const s = x.Read(wa, RecordAt(wa->cntry, n))) return s;
  out->map = static_cast<uint32_t>(x.Get(a)), out->number = static_cast<uint32_t>(x.Get(b));
  out->lbl = static_cast<uint32_t>(x.Get(c));
  return MDB_OK;
}

unsigned MDB_mdr_get_state(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_ustate_type{};
  if (!InRange(wa->state, n)) return MDB_FAIL;
  Fields_t x;
  int const a = x.Add(wa->map_rnum_sz), b = x.Add(2), c = x.Add(2), d = x.Add(wa->lbl_sz);
  if (unsigned const s = x.Read(wa, RecordAt(wa->state, n))) return s;
  out->map = static_cast<uint32_t>(x.Get(a)), out->number = static_cast<uint32_t>(x.Get(b));
  out->country = static_cast<uint32_t>(x.Get(c)), out->lbl = static_cast<uint32_t>(x.Get(d));
  return MDB_OK;
}

unsigned MDB_mdr_get_cntry_alpha(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_ucntry_alpha_type{};
  if (!InRange(wa->cntry_alpha, n)) return MDB_FAIL;
  Fields_t x;
  int const a = x.Add(wa->map_rnum_sz), b = x.Add(2), c = x.Add(3);
  if (unsigned const s = x.Read(wa, RecordAt(wa->cntry_alpha, n))) return s;
  out->map = static_cast<uint32_t>(x.Get(a)), out->number = static_cast<uint32_t>(x.Get(b));
  out->map_lbl = static_cast<uint32_t>(x.Get(c));
  return MDB_OK;
}

unsigned MDB_mdr_get_state_alpha(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_ustate_alpha_type{};
  if (!InRange(wa->state_alpha, n)) return MDB_FAIL;
  Fields_t x;
  int const a = x.Add(wa->map_rnum_sz), b = x.Add(2), c = x.Add(2), d = x.Add(3);
  if (unsigned const s = x.Read(wa, RecordAt(wa->state_alpha, n))) return s;
  out->map = static_cast<uint32_t>(x.Get(a)), out->number = static_cast<uint32_t>(x.Get(b));
  out->country = static_cast<uint32_t>(x.Get(c)), out->map_lbl = static_cast<uint32_t>(x.Get(d));
  return MDB_OK;
}

unsigned MDB_mdr_get_cntry_alpha_spl(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_spl_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  // Returns the record as stored, so an alias stays an alias with base set; mdb_mdr_get_base_cntry
  // resolves it.
  return ReadSpelling(wa, out, n, true);
}
unsigned MDB_mdr_get_state_alpha_spl(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_spl_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  return ReadSpelling(wa, out, n, false);
}
unsigned mdb_mdr_get_base_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_ucntry_alpha_spl_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  return BaseSpelling(wa, out, n, true);
}
unsigned mdb_mdr_get_base_state(MDB_mdr_work_area_type* wa, MDB_mdr_ustate_alpha_spl_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  return BaseSpelling(wa, out, n, false);
}
unsigned MDB_mdr_cntry_has_city(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag) {
  using namespace mdb_mdr_records;
  return HasContent(wa, n, flag, true, 0);
}
unsigned MDB_mdr_cntry_has_pcode(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag) {
  using namespace mdb_mdr_records;
  return HasContent(wa, n, flag, true, 1);
}
unsigned MDB_mdr_state_has_city(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag) {
  using namespace mdb_mdr_records;
  return HasContent(wa, n, flag, false, 0);
}
unsigned MDB_mdr_state_has_pcode(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t* flag) {
  using namespace mdb_mdr_records;
  return HasContent(wa, n, flag, false, 1);
}
unsigned MDB_mdr_get_cntry_city_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id) {
  using namespace mdb_mdr_records;
  return Id(wa, wa->cntry_city, n, id);
}
unsigned MDB_mdr_get_cntry_state_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id) {
  using namespace mdb_mdr_records;
  return Id(wa, wa->cntry_state, n, id);
}
unsigned MDB_mdr_get_state_city_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id) {
  using namespace mdb_mdr_records;
  return Id(wa, wa->state_city, n, id);
}
unsigned MDB_mdr_get_cntry_pcode_fndr_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id) {
  using namespace mdb_mdr_records;
  return BitId(wa, wa->cntry_pcode_fndr, n, id);
}
unsigned MDB_mdr_get_state_pcode_fndr_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id) {
  using namespace mdb_mdr_records;
  return BitId(wa, wa->state_pcode_fndr, n, id);
}

unsigned MDB_mdr_get_cntry_zone(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t out[2]) {
  using namespace mdb_mdr_records;
  out[0] = out[1] = 0;
  // A record number outside the table is answered with MDB_NONE, not with the MDB_FAIL that most
  // getters give.
  if (!InRange(wa->cntry_zone, n)) return MDB_NONE;
  uint32_t const z = wa->cntry_zone.flags;
  unsigned const w = Rnum(wa->cntry_spl.cnt);
  Fields_t x;
  int const first = x.Add((z & 1) ? w : 0), second = x.Add((z & 2) ? w : 0);
  if (unsigned const s = x.Read(wa, RecordAt(wa->cntry_zone, n))) return s;
  // The output is in the opposite order to the record: out[0] is the second stored number, the
  // zone that ZoneCompare searches for, and out[1] is the first, the country spelling belonging to
  // it. An absent one is 0.
  out[0] = static_cast<uint32_t>(x.Get(second));
  out[1] = static_cast<uint32_t>(x.Get(first));
  return MDB_OK;
}

unsigned mdb_mdr_get_cntry_state_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_records;
  if (wa == nullptr || first == nullptr || last == nullptr) return MDB_FAIL;
  *first = *last = 0xFFFFFFFF;
  // The value 0xFFFFFFFF stands for no spelling and is answered with MDB_OK and both ends still at
  // 0xFFFFFFFF.
  if (n == 0xFFFFFFFF) return MDB_OK;
  MDB_mdr_uspelling_type s;
  if (unsigned const st = ReadSpelling(wa, &s, n, true)) return st;
  // First record 0 means that the country has no states; both ends keep the value 0xFFFFFFFF.
  if (s.state_first == 0) return MDB_NONE;
  *first = s.state_first;
  // The range ends where the next base spelling's begins: an alias carries its base's first
  // record, which begins no range after this one.
  for (uint32_t m = n + 1;; ++m) {
    MDB_mdr_uspelling_type next;
    // Past the last spelling the read fails, which ends the loop: the range then runs to the end
    // of the state table.
    if (ReadSpelling(wa, &next, m, true) != MDB_OK) {
      *last = wa->cntry_state.cnt;
      return MDB_OK;
    }
    // Base spellings without states are passed over as well, since their 0 marks no boundary. If
    // this range starts at 5 and the next at 9, it is 5 to 8.
    if (next.is_base && next.state_first != 0) {
      *last = next.state_first - 1;
      return MDB_OK;
    }
  }
}

unsigned mdb_mdr_get_state_spell_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* count) {
  using namespace mdb_mdr_records;
  *first = *count = 0;
  MDB_mdr_uspelling_type s;
  if (unsigned const st = ReadSpelling(wa, &s, n, false)) return st;
  *first = s.list;
  if (unsigned const st = ListSpan(wa, n, s.list, false, count)) return st;
  // An empty span counts as a failure here, though *first has been set by then.
  return *count == 0 ? MDB_FAIL : MDB_OK;
}

unsigned mdb_mdr_get_cntry_alpha_range(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_ucntry_alpha_type** list,
                                       uint32_t* count) {
  using namespace mdb_mdr_records;
  *list = nullptr;
  *count = 0;
  MDB_mdr_uspelling_type s;
  if (unsigned const st = ReadSpelling(wa, &s, n, true)) return st;
  // A spelling with its own locality record, or without the second one, is a plain country whose
  // list records are consecutive. The other case is a zone, which has to be collected from its
  // members.
  if (s.lloc != 0 || s.lloc2 == 0) {
    uint32_t span = 0;
    if (unsigned const st = ListSpan(wa, n, s.list, true, &span)) return st;
    // Checked before the allocation, since span comes from the file and sets the size. ListSpan
    // can succeed with 0, which is refused here.
    if (span == 0 || !RecordsInFile(wa, wa->cntry_alpha, s.list, span)) return MDB_FAIL;
    auto* out = static_cast<MDB_mdr_ucntry_alpha_type*>(std::malloc(sizeof(MDB_mdr_ucntry_alpha_type) * span));
    if (out == nullptr) return MDB_NO_ROOM;
    if (unsigned const st = AppendCountryLists(wa, s.list, span, out)) {
      std::free(out);
      return st;
    }
    *list = out;
    *count = span;
    return MDB_OK;
  }
  // A zone: the zone records whose second spelling is n, each contributing the list
  // records of its first spelling.
  if (!SearchableCount(wa->cntry_zone.cnt)) return MDB_FAIL;
  KeySearch_t z{wa, n, MDB_OK};
  int32_t index = 0;
  // Returns how many zone records match and puts the first of them in index, so the zone's members
  // are index to index + matches - 1, counted from 0.
  int32_t const matches =
      mdb_binary_search(&ZoneCompare, &z, 0, static_cast<int32_t>(wa->cntry_zone.cnt) - 1, &index);
  if (z.status != MDB_OK) return z.status;
  if (matches <= 0) return MDB_NONE;
  struct Part_t { uint32_t first, span; };
  uint64_t total = 0;
  // Two passes are needed: the first records where each member's list starts and how long it is,
  // and only then is the size of the result known.
  auto* parts = static_cast<Part_t*>(std::malloc(sizeof(Part_t) * static_cast<uint32_t>(matches)));
  if (parts == nullptr) return MDB_NO_ROOM;
  unsigned status = MDB_OK;
  for (int32_t i = 0; i < matches && status == MDB_OK; ++i) {
    uint32_t pair[2];
    status = MDB_mdr_get_cntry_zone(wa, static_cast<uint32_t>(index + i) + 1, pair);
    if (status != MDB_OK) break;
    MDB_mdr_uspelling_type m;
    status = ReadSpelling(wa, &m, pair[1], true);
    if (status != MDB_OK) break;
    parts[i].first = m.list;
    status = ListSpan(wa, pair[1], m.list, true, &parts[i].span);
    // A member with no list records is allowed and skips the check, because RecordsInFile refuses
    // a count of 0.
    if (status == MDB_OK && parts[i].span != 0 && !RecordsInFile(wa, wa->cntry_alpha, m.list, parts[i].span)) {
      status = MDB_FAIL;
    }
    // Also reached when ListSpan failed; it sets the span to 0 before it can fail, so the value
    // added is defined.
    total += parts[i].span;
  }
  if (status == MDB_OK && total == 0) status = MDB_NONE;
  // A zone holds each country once: never more records than the list table has.
  if (status == MDB_OK && total > wa->cntry_alpha.cnt) status = MDB_FAIL;
  MDB_mdr_ucntry_alpha_type* out = nullptr;
  if (status == MDB_OK) {
    out = static_cast<MDB_mdr_ucntry_alpha_type*>(std::malloc(sizeof(MDB_mdr_ucntry_alpha_type) * total));
    if (out == nullptr) status = MDB_NO_ROOM;
  }
  uint32_t at = 0;
  // Each member's records are placed behind the previous ones. With spans 2 and 3 they start at
  // out + 0 and out + 2, and total is 5.
  for (int32_t i = 0; i < matches && status == MDB_OK; ++i) {
    status = AppendCountryLists(wa, parts[i].first, parts[i].span, out + at);
    at += parts[i].span;
  }
  std::free(parts);
  if (status != MDB_OK) {
    // out may still be null here, which std::free accepts.
    std::free(out);
    return status;
  }
  // The members' lists are joined in zone order, so their map numbers interleave. Sorting by map
  // makes the result fit for mdb_mdr_get_tmap_cntry_ids_for_maps, which searches by that value.
  std::qsort(out, total, sizeof(MDB_mdr_ucntry_alpha_type), &cntry_alpha_qsort_compare);
  *list = out;
  *count = static_cast<uint32_t>(total);
  return MDB_OK;
}

int cntry_alpha_qsort_compare(void const* a, void const* b) {
  using namespace mdb_mdr_records;
  uint32_t const x = static_cast<MDB_mdr_ucntry_alpha_type const*>(a)->map;
  uint32_t const y = static_cast<MDB_mdr_ucntry_alpha_type const*>(b)->map;
  // Compares instead of subtracting, because the difference of two unsigned 32-bit numbers does
  // not fit the int result.
  return x < y ? -1 : (x > y ? 1 : 0);
}

unsigned mdb_mdr_get_tmap_cntry_ids_for_maps(MDB_mdr_work_area_type*, uint32_t map, MDB_mdr_ucntry_alpha_type const* list,
                                             uint32_t count, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_records;
  // The list must be sorted by map. On MDB_NONE neither first nor last is written.
  if (list == nullptr || count == 0 || !SearchableCount(count)) return MDB_NONE;
  ArraySearch_t a{list, map};
  int32_t index = 0;
  int32_t const matches = mdb_binary_search(&ArrayCompare, &a, 0, static_cast<int32_t>(count) - 1, &index);
  if (matches <= 0) return MDB_NONE;
  *first = static_cast<uint32_t>(index);
  *last = static_cast<uint32_t>(index + matches - 1);
  return MDB_OK;
}

unsigned mdb_mdr_get_city_by_flags(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_ucity_type{};
  mdb_mdr_tbl_type const& t = wa->city;
  if (!InRange(t, n)) return MDB_FAIL;
  uint32_t const f = t.flags;
  // The number field is 1 to 4 bytes wide, so unlike the optional fields it is always present.
  unsigned const numberBytes = (f & 3) + 1;
  Fields_t x;
  int const fMap = x.Add(wa->map_rnum_sz);
  int const fNumber = x.Add(numberBytes);
  int const fMapLbl = x.Add(3);
  int const fRegion = x.Add((f & 4) ? 2 : 0);
  int const fLbl = x.Add((f & 8) ? wa->lbl_sz : 0);
  // The field can refer to the city table or to its locality table, so its width suits the larger
  // count. The field after it appears only when this one is absent.
  int const fLloc = x.Add((f & 0x100) ? Rnum(std::max(t.cnt, wa->city_lloc.cnt)) : 0);
  int const fPos = x.Add(!(f & 0x100) && (f & 0x800) ? Rnum(wa->city_lloc.sz) : 0);
  // Cities refer to state spellings if the index has any, otherwise to country spellings, and the
  // width follows the table in use.
  int const fSpl = x.Add((f & 0x400) ? Rnum(wa->state_spl.cnt != 0 ? wa->state_spl.cnt : wa->cntry_spl.cnt) : 0);
  int const fByte = x.Add((f & 0x1000) ? 1 : 0);
  int const fAdr = x.Add((f & 0x2000) && wa->adr_fmt.cnt > 1 ? Rnum(wa->adr_fmt.cnt) : 0);
  if (unsigned const s = x.Read(wa, RecordAt(t, n))) return s;
  // CityFromFields asks for fields by position, so this list fixes the numbering and has to stay
  // in the order in which the fields were added.
  int const ids[] = {fMap, fNumber, fMapLbl, fRegion, fLbl, fLloc, fPos, fSpl, fByte, fAdr};
  CityFromFields(wa, f, [&](int k) { return x.Get(ids[k]); }, out);
  return MDB_OK;
}

unsigned mdb_mdr_get_street_by_flags(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_ustreet_type{};
  if (!InRange(wa->street, n)) return MDB_FAIL;
  // Works out the field widths on every call, whereas MDB_mdr_get_street goes through the reader
  // for prepared layouts.
  return ReadStreetForm(wa, out, RecordAt(wa->street, n), wa->street.flags, true);
}

unsigned MDB_mdr_get_city(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* out, uint32_t n) {
  return mdb_mdr_records::CityByLayout(wa, out, n);
}

unsigned MDB_mdr_get_street(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n) {
  return mdb_mdr_records::StreetByLayout(wa, out, n);
}

unsigned MDB_mdr_get_city_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_ustreet_type{};
  mdb_mdr_tbl_type const& t = wa->city_lloc;
  uint32_t const l = t.flags;
  // Bits 0x20000 and 0x40000 together mean a bit-packed table, which has no records of whole
  // bytes; MDB_mdr_get_bit_pckd_city_lloc_sc_ndx reads that one.
  if (!InRange(t, n) || ((l & 0x20000) && (l & 0x40000))) return MDB_FAIL;
  if ((l & 0x800) || (l & 0x20000)) {
    // Here the record's own flag bits are announced by 0x8000 and 0x10000, one bit lower than in
    // the state and country tables.
    return ReadCompact(wa, out, RecordAt(t, n), t.rec_sz, (l & 0x8000) != 0, (l & 0x10000) != 0);
  }
  return ReadStreetForm(wa, out, RecordAt(t, n), l, false);
}

unsigned MDB_mdr_get_state_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  mdb_mdr_tbl_type const& t = wa->state_lloc;
  return StateCountryLocality(wa, t.ofs, t.rec_sz, t.cnt, t.flags, out, n);
}

unsigned MDB_mdr_get_cntry_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  mdb_mdr_tbl_type const& t = wa->cntry_lloc;
  return StateCountryLocality(wa, t.ofs, t.rec_sz, t.cnt, t.flags, out, n);
}

unsigned MDB_mdr_get_cntrystate_lloc(MDB_mdr_work_area_type* wa, uint32_t ofs, uint32_t rec_sz, uint32_t count,
                                     uint32_t flags, MDB_mdr_ustreet_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  return StateCountryLocality(wa, ofs, rec_sz, count, flags, out, n);
}

unsigned MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(MDB_mdr_work_area_type* wa, uint32_t* value, uint32_t p, uint32_t b,
                                               uint32_t i) {
  using namespace mdb_mdr_records;
  *value = 0;
  uint32_t const l = wa->city_lloc.flags;
  // The counterpart of the test in MDB_mdr_get_city_lloc: both bits must be set. The width b has
  // to be 1 to 32 so that the value fits the result.
  if (!(l & 0x20000) || !(l & 0x40000) || b == 0 || b > 32) return MDB_FAIL;
  uint64_t v = 0;
  // p is a byte offset inside the table and i counts from 0: with b = 5 and i = 3 the value starts
  // 15 bits after p.
  if (unsigned const s = mdb_mdr_read_bits(wa, uint64_t{wa->city_lloc.ofs} + p, uint64_t{b} * i, b, &v)) return s;
  *value = static_cast<uint32_t>(v);
  return MDB_OK;
}

unsigned MDB_mdr_get_feat_ex(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, uint32_t n, bool follow) {
  using namespace mdb_mdr_records;
  // A chain visits no record twice: it is never longer than the number of feature records
  // the file holds, and a longer one (a cycle) is a damaged table.
  uint64_t limit = 0;
  for (uint64_t visits = 0;; ++visits) {
    if (unsigned const s = ReadFeature(wa, out, n)) return s;
    // out is overwritten at each step, so with follow set the caller receives the last record of
    // the chain, the one whose next is 0.
    if (!follow || out->next == 0) return MDB_OK;
    // The limit is worked out only when a chain is actually followed, so a record without a
    // successor costs no seek.
    if (visits == 0) {
      uint32_t const size = mdb_fseek(wa->file, 0, 2);
      // A record size of 0 is replaced by 1 only to keep the division below defined.
      uint32_t const rec = wa->feat.rec_sz != 0 ? wa->feat.rec_sz : 1;
      // The whole records between the table's start and the file's end, then capped by the
      // declared count: size 1000, offset 400 and record size 20 allow 30. An unknown size gives
      // 0, which makes the first step along the chain fail.
      limit = size == 0xFFFFFFFF || size < wa->feat.ofs ? 0 : (size - wa->feat.ofs) / rec;
      if (limit > wa->feat.cnt) limit = wa->feat.cnt;
    }
    if (visits >= limit) return MDB_FAIL;
    n = out->next;
  }
}

unsigned MDB_mdr_get_feat(MDB_mdr_work_area_type* wa, MDB_mdr_ufeat_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  return MDB_mdr_get_feat_ex(wa, out, n, true);
}

unsigned MDB_mdr_get_feat_hdr_rec(MDB_mdr_work_area_type* wa, MDB_mdr_feat_hdr_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_feat_hdr_type{};
  mdb_mdr_tbl_type const& t = wa->feat_hdr;
  // One byte of type plus at most four of group number. With record size 1 the number field is
  // absent and first_grp is 0.
  if (!InRange(t, n) || t.rec_sz == 0 || t.rec_sz > 5) return MDB_FAIL;
  Fields_t x;
  int const a = x.Add(1), b = x.Add(t.rec_sz - 1);
  if (unsigned const s = x.Read(wa, RecordAt(t, n))) return s;
  out->type = static_cast<uint8_t>(x.Get(a));
  out->first_grp = static_cast<uint32_t>(x.Get(b));
  return MDB_OK;
}

unsigned MDB_mdr_get_feat_grp_rec(MDB_mdr_work_area_type* wa, MDB_mdr_feat_grp_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_feat_grp_type{};
  mdb_mdr_tbl_type const& t = wa->feat_grp;
  // The bound is the feature count, not this table's own count, matching
  // MDB_mdr_get_grp_stype_for_feat_id, whose last run also ends at the feature count. Two bytes
  // are the least that hold a subtype and a feature number, and they keep the shift below from
  // going negative.
  if (n == 0 || n > wa->feat.cnt || t.rec_sz < 2) return MDB_FAIL;
  Fields_t x;
  int const a = x.Add(1), b = x.Add(t.rec_sz - 1);
  if (unsigned const s = x.Read(wa, RecordAt(t, n))) return s;
  out->subtype = static_cast<uint8_t>(x.Get(a));
  // The highest bit of the number field is a flag, not part of the number. With record size 4 the
  // field has 3 bytes and top is bit 23, so 0x800007 gives flag 1 and feature 7.
  uint64_t const top = uint64_t{1} << (8 * (t.rec_sz - 1) - 1);
  uint64_t const v = x.Get(b);
  out->flag = (v & top) ? 1 : 0;
  out->feature = static_cast<uint32_t>(v & (top - 1));
  return MDB_OK;
}

unsigned MDB_mdr_get_grp_stype_for_feat_id(MDB_mdr_work_area_type* wa, uint32_t feature, uint8_t* type,
                                           uint8_t* subtype, uint32_t* group) {
  using namespace mdb_mdr_records;
  if (feature == 0 || feature > wa->feat.cnt || !SearchableCount(wa->feat.cnt)) return MDB_FAIL;
  uint32_t const headers = wa->feat_hdr.cnt;
  if (headers == 0) return MDB_NONE;
  // Each header owns a run of group records. Feature numbers ascend only within a run, so each run
  // is searched on its own until one holds the feature.
  for (uint32_t i = 1; i <= headers; ++i) {
    MDB_mdr_feat_hdr_type h;
    if (unsigned const s = MDB_mdr_get_feat_hdr_rec(wa, &h, i)) return s;
    // The limits are 0-based and inclusive, while first_grp counts from 1: with first_grp 5 here
    // and 9 in the next header they are 4 and 7, which are records 5 to 8. Signed 64-bit
    // arithmetic lets a first_grp of 0 become -1 instead of wrapping.
    int64_t const lo = int64_t{h.first_grp} - 1;
    int64_t hi = int64_t{wa->feat.cnt} - 1;
    if (i < headers) {
      MDB_mdr_feat_hdr_type next;
      if (unsigned const s = MDB_mdr_get_feat_hdr_rec(wa, &next, i + 1)) return s;
      hi = int64_t{next.first_grp} - 2;
    }
    // Skips a header with no valid start or an empty run, and goes on with the next.
    if (lo < 0 || hi < lo) continue;
    KeySearch_t g{wa, feature, MDB_OK};
    int32_t index = 0;
    int32_t const matches =
        mdb_binary_search(&GroupCompare, &g, static_cast<int32_t>(lo), static_cast<int32_t>(hi), &index);
    if (g.status != MDB_OK) return g.status;
    if (matches > 0) {
      MDB_mdr_feat_grp_type rec;
      // The comparison callback keeps no record, so the match is read again for its subtype. The
      // outputs are written only once this has succeeded.
      if (unsigned const s = MDB_mdr_get_feat_grp_rec(wa, &rec, static_cast<uint32_t>(index) + 1)) return s;
      *type = h.type;
      *subtype = rec.subtype;
      *group = static_cast<uint32_t>(index) + 1;
      return MDB_OK;
    }
  }
  return MDB_NONE;
}

unsigned MDB_mdr_get_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_upcode_type{};
  mdb_mdr_tbl_type const& t = wa->pcode;
  if (!InRange(t, n)) return MDB_FAIL;
  Fields_t x;
  // The number takes 1 to 4 bytes from the low two flag bits, and the label is there only with bit
  // 4.
  int const a = x.Add(wa->map_rnum_sz), b = x.Add((t.flags & 3) + 1), c = x.Add((t.flags & 4) ? wa->lbl_sz : 0);
  if (unsigned const s = x.Read(wa, RecordAt(t, n))) return s;
  out->map = static_cast<uint32_t>(x.Get(a)), out->number = static_cast<uint32_t>(x.Get(b));
  if (t.flags & 4) out->lbl = static_cast<uint32_t>(x.Get(c));
  return MDB_OK;
}

unsigned MDB_mdr_get_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_fndr_type* out, uint32_t n) {
  using namespace mdb_mdr_records;
  *out = MDB_mdr_upcode_fndr_type{};
  mdb_mdr_tbl_type const& f = wa->pcode_fndr;
  mdb_mdr_tbl_type const& k = wa->pcode_fndr_blk;
  if (!InRange(f, n) || k.cnt == 0) return MDB_FAIL;
  // Both tables used here are packed in bits, and their rec_sz counts bits. The fields have no
  // fixed positions, so bit moves forward by each width just read, and the order of the reads is
  // the record's format.
  uint64_t bit = uint64_t{n - 1} * f.rec_sz;
  uint64_t v = 0;
  unsigned const blockBits = mdb_mdr_get_offset_bit_sz(k.cnt);
  if (unsigned const s = mdb_mdr_read_bits(wa, f.ofs, bit, blockBits, &v)) return s;
  out->block = static_cast<uint32_t>(v), bit += blockBits;
  if (unsigned const s = mdb_mdr_read_bits(wa, f.ofs, bit, 8, &v)) return s;
  out->value = static_cast<uint8_t>(v), bit += 8;
  if (f.flags & 1) {
    if (unsigned const s = mdb_mdr_read_bits(wa, f.ofs, bit, 8u * wa->lbl_sz, &v)) return s;
    out->lbl = static_cast<uint32_t>(v), bit += 8u * wa->lbl_sz;
  }
  if (f.flags & 2) {
    if (unsigned const s = mdb_mdr_read_bits(wa, f.ofs, bit, 1, &v)) return s;
    out->flag = static_cast<uint8_t>(v);
  }
  // Blocks are numbered from 0, so cnt itself is already outside. The number comes from the file
  // and has to be checked before it becomes a position in the block table.
  if (out->block >= k.cnt) return MDB_FAIL;
  uint64_t b = uint64_t{out->block} * k.rec_sz;
  // The map number takes as many bits as the map count needs: 300 maps give 9 bits.
  unsigned const mapBits = BitLength(wa->map.cnt);
  unsigned const valueBits = (k.flags & 0x1F) + 1;
  // Flag 0x20 says whether region_spl refers to a country or a state spelling, and the width
  // follows that table's count.
  unsigned const regionBits = BitLength((k.flags & 0x20) ? wa->cntry_spl.cnt : wa->state_spl.cnt);
  if (unsigned const s = mdb_mdr_read_bits(wa, k.ofs, b, mapBits, &v)) return s;
  out->map = static_cast<uint32_t>(v), b += mapBits;
  if (unsigned const s = mdb_mdr_read_bits(wa, k.ofs, b, valueBits, &v)) return s;
  out->blk_value = static_cast<uint32_t>(v), b += valueBits;
  if (unsigned const s = mdb_mdr_read_bits(wa, k.ofs, b, regionBits, &v)) return s;
  out->region_spl = static_cast<uint32_t>(v);
  return MDB_OK;
}

unsigned MDB_mdr_map_rnum_to_id(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* id) {
  using namespace mdb_mdr_records;
  *id = 0;
  if (!InRange(wa->map, n)) return MDB_FAIL;
  Fields_t x;
  // Only the first four bytes of a record, the map's id, are read, whatever the record size is.
  int const a = x.Add(4);
  if (unsigned const s = x.Read(wa, RecordAt(wa->map, n))) return s;
  *id = static_cast<uint32_t>(x.Get(a));
  return MDB_OK;
}

unsigned MDB_mdr_map_id_to_rnum(MDB_mdr_work_area_type* wa, uint32_t id, uint32_t* n) {
  using namespace mdb_mdr_records;
  *n = 0xFFFFFFFF;
  if (!SearchableCount(wa->map.cnt)) return MDB_FAIL;
  KeySearch_t m{wa, id, MDB_OK};
  int32_t index = 0;
  // Relies on the map table being sorted by id. A failed read inside the search is reported before
  // the match count is looked at; if the id is not there, *n stays 0xFFFFFFFF and the result is
  // MDB_NONE.
  int32_t const matches = mdb_binary_search(&MapCompare, &m, 0, static_cast<int32_t>(wa->map.cnt) - 1, &index);
  if (m.status != MDB_OK) return m.status;
  if (matches <= 0) return MDB_NONE;
  *n = static_cast<uint32_t>(index) + 1;
  return MDB_OK;
}

unsigned mdb_mdr_get_tmap_id_for_map(MDB_mdr_work_area_type* wa, uint32_t map, uint32_t first, uint32_t count,
                                     uint32_t* number, uint8_t kind, uint8_t* flag, uint32_t* first_city,
                                     uint32_t* city_count) {
  using namespace mdb_mdr_records;
  // The four kinds that LocalityMap can serve; without this test an unknown kind would silently be
  // read as a country list.
  if (kind != 1 && kind != 3 && kind != 9 && kind != 10) return MDB_FAIL;
  *number = 0xFFFFFFFF;
  // Not finding the map is no error in this function: the result is MDB_OK with *number still
  // 0xFFFFFFFF, so callers have to test the number as well as the status.
  if (count == 0 || first == 0 || !SearchableCount(count)) return MDB_OK;
  ListSearch_t l{wa, kind, first, map, MDB_OK};
  int32_t index = 0;
  int32_t const matches = mdb_binary_search(&ListCompare, &l, 0, static_cast<int32_t>(count) - 1, &index);
  if (l.status != MDB_OK) return l.status;
  if (matches <= 0) return MDB_OK;
  // The first of the map's records in the range.
  uint32_t const n = first + static_cast<uint32_t>(index);
  uint32_t m = 0, value = 0;
  uint8_t flagged = 0;
  if (unsigned const s = LocalityMap(wa, kind, n, &m, &value, &flagged)) return s;
  *number = value;
  // The city extras are optional and may be null. They are written only on a match, so otherwise
  // they keep what the caller put there.
  if (kind == 1) {
    if (flag != nullptr) *flag = flagged;
    if (first_city != nullptr) *first_city = n;
    if (city_count != nullptr) *city_count = static_cast<uint32_t>(matches);
  }
  return MDB_OK;
}
