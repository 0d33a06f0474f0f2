/*
 * Opens a group of points of interest stored in one record, hands out its points one at a time,
 * and decodes a point's attributes on request. Opening reads the record's head into the work area:
 * the group word, the record's end, and cursors for blocks, type bytes and position; each step
 * then moves those cursors. The attribute and information readers take the block position from the
 * point but the group word and record end from the work area, so they must run before another
 * group is opened there. Attribute bits come from an in-memory copy whose positions map back to
 * the file.
 */
#include "MDB_LinkPois.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "MDB_AuxGeometry.h"
#include "MDB_ExtPoints.h"
#include "MDB_FileBuffers.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_NearestAddress.h"
#include "MDB_NetLinks.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MDB_Text.h"

namespace mdb_link_pois {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kLabelBits = 22;
// The first point type of a group: a type byte's top 3 bits are added to it.
constexpr uint16_t kFirstType = 267;
// A name given by its block's position (flag bit 0) is a label in the geometry sub-file.
constexpr uint32_t kRgnLabel = 0x80000000u;

// The sum is taken in 64 bits, so a position near the top of the 32-bit range cannot wrap below
// the limit. The limit is the largest position that the file reader's signed 32-bit argument can
// carry.
unsigned ReadBytes(MDB_work_area_tag_type* area, uint64_t pos, uint8_t* out, uint32_t n) {
  if (pos + n > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fread(area->rgn_file, static_cast<int32_t>(pos), out, n, nullptr);
}

// One point block: its small length field's size and code (bits 0-1 the flags, the rest
// spare bits) and where its data lie.
struct Block_t {
  // Positions in the geometry sub-file: the block's length field, its first data byte, and the
  // byte after its last one, which is where the next block starts.
  uint32_t at = 0, data = 0, end = 0;
  uint8_t flags = 0;
  uint16_t spare = 0;
  uint8_t spare_bits = 0;
};

// Reads a block's head and refuses a block that starts or ends outside the open group's record, so
// lpl_end must be set first. A code of binary 10110 in 5 bits gives flags 2, spare value 5 and 3
// spare bits.
unsigned ReadBlock(MDB_work_area_tag_type* area, uint32_t pos, Block_t* b) {
  if (pos >= area->lpl_end) return MDB_FAIL;
  uint32_t p = pos;
  uint16_t size = 0, code = 0;
  uint8_t width = 0;
  if (unsigned const s = mdb_get_sm_var_sz_fld(area->rgn_file, &p, &size, &code, &width)) return s;
  b->at = pos;
  b->data = p;
  b->end = p + size;
  if (b->end > area->lpl_end) return MDB_FAIL;
  b->flags = static_cast<uint8_t>(code & 3);
  b->spare = static_cast<uint16_t>(code >> 2);
  b->spare_bits = static_cast<uint8_t>(width - 2);
  return MDB_OK;
}

// Bits appended least significant first.
class BitVec_t {
 public:
  // A new byte is started whenever the bit count reaches a multiple of 8. Pushing 5 in 3 bits and
  // then 1 in 2 bits gives the single byte 0x0D and a size of 5.
  void Push(uint32_t v, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i, ++mBits) {
      if (mBits % 8 == 0) mData.push_back(0);
      if ((v >> i) & 1) mData.back() = static_cast<uint8_t>(mData.back() | 1u << (mBits % 8));
    }
  }
  std::vector<uint8_t> const& Data() const { return mData; }
  uint32_t Size() const { return mBits; }

 private:
  std::vector<uint8_t> mData;
  uint32_t mBits = 0;
};

// Bits past the end of the data read as zero. From the bytes 0x80, 0x01, two bits at position 7
// give 3, since the value runs across the byte border.
uint32_t BitsAt(std::vector<uint8_t> const& d, uint32_t at, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i, ++at)
    if (at / 8 < d.size() && ((d[at / 8] >> (at % 8)) & 1)) v |= 1u << i;
  return v;
}

// A block's attribute stream: its spare bits, then, for a stored name, the two bits after
// the name's 22-bit label offset and the rest of the block; for a name given by the block's
// position, the bits after that name's label. The stream is read through an in-memory bit
// reader; file_bit maps a stream bit back to the file.
class Attrs_t {
 public:
  // Builds the stream in three parts: the spare bits, for a stored name the two bits that fill up
  // its third byte, and then the file bits from a byte border on. The in-memory reader is set up
  // on mMem, which points into mStore, so an opened object must not be copied while it is being
  // read.
  unsigned Open(MDB_work_area_tag_type* area, Block_t const& b) {
    std::vector<uint8_t> d(b.end - b.data);
    if (!d.empty())
      if (unsigned const s = ReadBytes(area, b.data, d.data(), static_cast<uint32_t>(d.size()))) return s;
    uint32_t rest = 0;
    mBits.Push(b.spare, b.spare_bits);
    if (b.flags & 1) {
      name = b.data | kRgnLabel;
      // The label is read for its end position, not for its text: the attributes start at the byte
      // after it. An end outside the block is refused, as the bit count below would otherwise be
      // wrong.
      char text[152] = {};
      uint32_t end = 0;
      if (unsigned const s = mdb_get_lbl_offset(area, name, text, sizeof text, MDB_LBL_MAP_CODE_PAGE | MDB_LBL_PHONETIC,
                                                &end, nullptr))
        return s;
      if (end < b.data || end > b.end) return MDB_FAIL;
      rest = 8 * (end - b.data);
    } else {
      if (d.size() * 8 < kLabelBits + 2) return MDB_FAIL;
      name = BitsAt(d, 0, kLabelBits);
      mBits.Push(BitsAt(d, kLabelBits, 2), 2);
      rest = kLabelBits + 2;
    }
    // From this stream bit on, the stream runs parallel to the file, and mFileBit is the file bit
    // that belongs to it. The prefix bits before it have no such simple mapping.
    mPrefix = mBits.Size();
    mFileBit = uint64_t{b.data} * 8 + rest;
    uint32_t const total = static_cast<uint32_t>(d.size() * 8);
    for (uint32_t at = rest; at < total; at += 8) mBits.Push(BitsAt(d, at, std::min<uint32_t>(8, total - at)), std::min<uint32_t>(8, total - at));
    mStore = mBits.Data();
    // Four zero bytes follow the stream in the buffer, but End() still counts just the bits
    // pushed, so Take refuses to hand the padding out as data.
    mStore.resize(mStore.size() + 4, 0);
    mMem.data = mStore.data();
    mMem.len = static_cast<uint32_t>(mStore.size());
    return mdb_fbitbuf_init_custom(nullptr, 0, 0, mdb_fbitbuf_in_mem_rebuf, &mMem, &fb);
  }
  // Bits loaded less bits still waiting in the reader: with 4 bytes loaded and 10 bits left, the
  // position is 22. Helpers that read fb directly are therefore accounted for as well.
  uint64_t Pos() const { return uint64_t{fb.pos} * 8 - fb.bits; }
  uint64_t End() const { return mBits.Size(); }
  bool Remain() const { return Pos() < End(); }
  unsigned Take(uint32_t n, uint32_t* v) {
    *v = 0;
    if (n == 0) return MDB_OK;
    if (Pos() + n > End()) return MDB_FAIL;
    return mdb_fbitbuf_fetch(&fb, v, n);
  }
  // The file position of a stream bit at or after the prefix.
  uint64_t FileBit(uint64_t bit) const { return mFileBit + (bit - mPrefix); }

  uint32_t name = kNone;
  mdb_fbitbuf_tag_type fb;

 private:
  BitVec_t mBits;
  std::vector<uint8_t> mStore;
  mdb_mbitbuf_mem_type mMem;
  uint32_t mPrefix = 0;
  uint64_t mFileBit = 0;
};

// The width of a segment number, chosen for the whole group by bits 17-18 of the group word: 4, 6,
// 8 or 10 bits.
uint32_t SegBits(uint32_t word) { return ((word >> 17) & 3) * 2 + 4; }

// The block's name reference and segment number, and where the next block starts.
unsigned NameAndSegment(MDB_work_area_tag_type* area, uint32_t pos, uint32_t* name, uint16_t* seg, uint32_t* next) {
  // Flag bit 1 says that the block holds a segment number. Without it the name is found from the
  // block's head or its first three bytes, and the attribute stream need not be built; the segment
  // is then 0.
  Block_t b;
  if (unsigned const s = ReadBlock(area, pos, &b)) return s;
  *next = b.end;
  *seg = 0;
  if ((b.flags & 2) == 0) {
    if (b.flags & 1) {
      *name = b.data | kRgnLabel;
      return MDB_OK;
    }
    uint8_t raw[3] = {};
    if (b.end - b.data < 3) return MDB_FAIL;
    if (unsigned const s = ReadBytes(area, b.data, raw, 3)) return s;
    *name = (raw[0] | uint32_t{raw[1]} << 8 | uint32_t{raw[2]} << 16) & 0x3FFFFF;
    return MDB_OK;
  }
  Attrs_t a;
  if (unsigned const s = a.Open(area, b)) return s;
  *name = a.name;
  uint32_t v = 0;
  if (unsigned const s = a.Take(SegBits(area->lpl_word), &v)) return s;
  *seg = static_cast<uint16_t>(v);
  return MDB_OK;
}

// The top 3 bits choose the type and the low 5 the subtype: 0x45 gives type 269 and subtype 5.
void SetType(MDB_upnt_type* pnt, uint8_t byte) {
  pnt->type = static_cast<uint16_t>(kFirstType + (byte >> 5));
  pnt->subtype = static_cast<uint8_t>(byte & 0x1F);
}

}  // namespace mdb_link_pois

// Reads the record strictly in file order, since each part's place depends on the sizes before it.
// The announced count is the subtype's low 5 bits plus 1, and 32 means that a count byte in the
// record gives the real number.
unsigned mdb_init_or_skip_lpl_traversal(MDB_work_area_tag_type* area, MDB_upnt_type* pnt, MDB_aux_info_tag_type* aux,
                                        uint32_t pos) {
  using namespace mdb_link_pois;
  (void)aux;
  if (area == nullptr || pnt == nullptr) return MDB_FAIL;
  uint32_t count = (pnt->subtype & 0x1Fu) + 1;
  uint32_t const wanted = pnt->lctn & kMdbLctnItem;
  area->lpl_active = 0;
  area->lpl_cnt = count;
  // With the first item at 10 and 4 points, item 14 lies beyond the group and item 13 within it. A
  // count of 32 cannot be judged yet, so the test is repeated once the count byte is known.
  // lpl_cnt is set by then in both cases, so a caller can step over the group.
  if (count != 32 && wanted >= uint32_t{area->lpl_ndx} + count) return MDB_OK;
  // Zero here makes mdb_get_nxt_lpl_pnt report the end. It is replaced just when the whole head
  // has been read and more than one point exists, so a failed opening cannot be stepped through.
  area->lpl_types_at = 0;
  area->lpl_word = 0;
  uint8_t m = 0;
  if (unsigned const s = ReadBytes(area, pos, &m, 1)) return s;
  if ((m & 0xE0) != 0xE0) return MDB_FAIL;
  uint32_t at = pos + 1;
  uint32_t len = 0;
  if (unsigned const s = mdb_get_var_fld_size(area->rgn_file, &at, &len)) return s;
  if (uint64_t{at} + len > 0x7FFFFFFFu) return MDB_FAIL;
  area->lpl_end = at + len;
  uint8_t b[2] = {};
  uint32_t const ref_bytes = (m & 2) ? 2 : 1;
  if (at + ref_bytes > area->lpl_end) return MDB_FAIL;
  if (unsigned const s = ReadBytes(area, at, b, ref_bytes)) return s;
  at += ref_bytes;
  // The stored reference plus 1 needs 17 bits, because 0xFFFF becomes 0x10000. A one-byte
  // reference leaves b[1] at 0. The bytes 0x34, 0x02 give 0x235.
  area->lpl_word = ((b[0] | uint32_t{b[1]} << 8) + 1) & 0x1FFFF;
  if (count == 32) {
    if (at + 1 > area->lpl_end) return MDB_FAIL;
    if (unsigned const s = ReadBytes(area, at++, b, 1)) return s;
    count = b[0] + 1u;
    area->lpl_cnt = count;
    if (wanted >= uint32_t{area->lpl_ndx} + count) return MDB_OK;
  }
  // The extension must be in the word before the first block is read, as its two lowest bits set
  // the width of the segment number there.
  if (m & 4) {
    if (at + 1 > area->lpl_end) return MDB_FAIL;
    if (unsigned const s = ReadBytes(area, at++, b, 1)) return s;
    area->lpl_word |= uint32_t{b[0]} << 17;
  }
  // The running position starts at the announcing point. Each later point takes its position from
  // here after the coordinate step has moved it.
  area->lpl_posn = pnt->posn;
  area->lpl_sign1 = area->lpl_sign2 = 0;
  area->lpl_bits = 0;
  area->lpl_seg = 0;
  // A count byte allows up to 256 points, so the number still to come is at most 255 and fits one
  // byte.
  area->lpl_count = static_cast<uint8_t>(count - 1);
  // The announcing point's block, then the others stepped over to the type bytes.
  uint32_t name = kNone, next = 0;
  uint16_t seg = 0;
  if (unsigned const s = NameAndSegment(area, at, &name, &seg, &next)) return s;
  pnt->lbl = name;
  pnt->lpl_pos = at;
  pnt->lpl_seg = static_cast<int16_t>(seg);
  area->lpl_seg = seg;
  area->lpl_blk_pos = next;
  uint32_t types = next;
  // Blocks have no table of positions, so the type bytes are found by walking over every block
  // once. This also proves that each block ends inside the record.
  for (uint32_t i = 1; i < count; ++i) {
    mdb_link_pois::Block_t blk;
    if (unsigned const s = ReadBlock(area, types, &blk)) return s;
    types = blk.end;
  }
  if (uint64_t{types} + count > area->lpl_end) return MDB_FAIL;
  uint8_t t = 0;
  if (unsigned const s = ReadBytes(area, types, &t, 1)) return s;
  SetType(pnt, t);
  area->lpl_type_pos = types + 1;
  area->lpl_base = types + count;
  if (count > 1) {
    // The fixed signs: a presence bit, then the sign (1 minus), for each coordinate.
    if (area->lpl_base >= area->lpl_end) return MDB_FAIL;
    uint8_t sb = 0;
    if (unsigned const s = ReadBytes(area, area->lpl_base, &sb, 1)) return s;
    uint32_t bit = 0;
    // Bits are taken from the top of the byte. 0xB0 (1011 0000) gives the first sign as 1, the
    // second as -1, and 4 bits used; 0x00 leaves both signs at 0, meaning not fixed, and uses 2
    // bits.
    auto take = [&]() { return (sb >> (7 - bit++)) & 1; };
    if (take()) area->lpl_sign1 = take() ? -1 : 1;
    if (take()) area->lpl_sign2 = take() ? -1 : 1;
    area->lpl_bits = bit;
    area->lpl_types_at = types;
    area->lpl_active = 1;
  }
  return MDB_OK;
}

// Block, type byte and coordinate step are all read before the block and type cursors or the point
// change. Any failure, a read error included, closes the group and gives 1.
unsigned mdb_get_nxt_lpl_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* pnt, MDB_aux_info_tag_type* aux) {
  using namespace mdb_link_pois;
  (void)aux;
  if (area == nullptr || pnt == nullptr) return MDB_FAIL;
  auto finish = [area]() {
    area->lpl_active = 0;
    return MDB_FAIL;
  };
  if (area->lpl_types_at == 0 || area->lpl_blk_pos >= area->lpl_types_at || area->lpl_type_pos >= area->lpl_end)
    return finish();
  uint32_t name = kNone, next = 0;
  uint16_t seg = 0;
  uint32_t const at = area->lpl_blk_pos;
  if (NameAndSegment(area, at, &name, &seg, &next) != MDB_OK) return finish();
  uint8_t t = 0;
  if (ReadBytes(area, area->lpl_type_pos, &t, 1) != MDB_OK) return finish();
  // Moves the shared running position by one point, so it must run exactly once per point and
  // before lpl_posn is copied to the point.
  if (mdb_fetch_aux_pnt_huff_frmt2(area) != MDB_OK) return finish();
  area->lpl_blk_pos = next;
  ++area->lpl_type_pos;
  area->lpl_seg = seg;
  SetType(pnt, t);
  pnt->lbl = name;
  pnt->lpl_pos = at;
  pnt->lpl_seg = static_cast<int16_t>(seg);
  pnt->posn = area->lpl_posn;
  // Cleared together with the last point, so a caller sees the end from lpl_active without asking
  // for one point more.
  if (area->lpl_blk_pos >= area->lpl_types_at) area->lpl_active = 0;
  return MDB_OK;
}

// Reads the block's fields in their stored order. Nothing marks where a field starts, so each one
// present must be consumed even if its value is not wanted, or all later ones would be read from
// wrong bits.
unsigned get_name_attr(MDB_work_area_tag_type* area, MDB_upnt_type const* pnt, lpl_name_attr_t* attr) {
  using namespace mdb_link_pois;
  if (area == nullptr || pnt == nullptr || attr == nullptr) return MDB_FAIL;
  *attr = lpl_name_attr_t{};
  Block_t b;
  if (unsigned const s = ReadBlock(area, pnt->lpl_pos, &b)) return s;
  Attrs_t a;
  if (unsigned const s = a.Open(area, b)) return s;
  attr->name = a.name;
  uint32_t const word = area->lpl_word;
  uint32_t v = 0;
  // Each call overwrites v, so a value has to be stored before the next field is taken.
  auto take = [&](uint32_t n) { return a.Take(n, &v); };
  if (b.flags & 2) {
    if (unsigned const s = take(SegBits(word))) return s;
    attr->seg = static_cast<uint16_t>(v);
  }
  if (unsigned const s = take(1)) return s;
  attr->odd = static_cast<uint8_t>(v);
  // A class of 0 to 2 holds for the whole group; 3 means that each block brings its own two bits.
  attr->cls = static_cast<uint8_t>((word >> 19) & 3);
  if (attr->cls == 3) {
    if (unsigned const s = take(2)) return s;
    attr->cls = static_cast<uint8_t>(v);
  }
  if ((word >> 21) & 1) {
    if (unsigned const s = take(3)) return s;
    attr->n_more = static_cast<uint8_t>(v);
  }
  // The house number: a unary prefix of up to four one-bits.
  uint32_t ones = 0;
  for (; ones < 4; ++ones) {
    if (unsigned const s = take(1)) return s;
    if (v == 0) break;
  }
  // The count of one-bits before the first zero picks the width: bits 1, 0 announce a 12-bit
  // number, and 1, 1, 1, 0 a 22-bit label offset with no_num left at 1. Four ones mean that
  // nothing is stored, so num stays all ones.
  static constexpr uint32_t kNumberBits[4] = {8, 12, 16, kLabelBits};
  if (ones < 4) {
    if (unsigned const s = take(kNumberBits[ones])) return s;
    attr->num = v;
    attr->no_num = ones == 3 ? 1 : 0;
  }
  if ((word >> 22) & 1) {
    if (unsigned const s = take(1)) return s;
    if (v) {
      if (unsigned const s = take(kLabelBits)) return s;
      attr->lbl2 = v;
    }
  }
  if (unsigned const s = take(1)) return s;
  if (v) {
    uint32_t bits = 0;
    if (unsigned const s = mdb_get_phone_num(area, &a.fb, attr->phone, sizeof attr->phone, &bits)) return s;
  }
  // The remaining fields depend largely on these map-wide flags, and a block may end before them,
  // hence the tests for remaining bits. The brand's width comes from here too: a field value of 9
  // means 10 bits.
  uint32_t const poi = area->lbl_recs[4].flags;
  if (a.Remain()) {
    if (unsigned const s = take(1)) return s;
    if (v) {
      if (unsigned const s = take(((poi >> 14) & 0x1F) + 1)) return s;
      attr->brand = v;
    }
  }
  if (((poi >> 13) & 1) && a.Remain()) {
    if (unsigned const s = take(1)) return s;
    if (v) {
      if (unsigned const s = take(kLabelBits)) return s;
      attr->lbl3 = v;
    }
  }
  // The phone format can stand at one of two places in the stream, each with its own flag. The
  // first one read wins, and the second place is then not looked at.
  bool formatted = false;
  if (a.Remain() && ((poi >> 22) & 1)) {
    if (unsigned const s = mdb_get_phone_format(area, &a.fb, attr->phone, attr->phone_fmt)) return s;
    formatted = true;
  }
  if (((poi >> 8) & 1) && a.Remain()) {
    if (unsigned const s = take(1)) return s;
    if (v) {
      uint32_t length = 0;
      if (unsigned const s = mdb_fbitbuf_get_var_sz(&a.fb, &length)) return s;
      // The position is taken before the byte is consumed. File bit 8005 becomes byte 1000 and bit
      // 5; the added 8 in xbits marks the block as present even when the bit offset is 0, giving
      // 13 here.
      uint64_t const here = a.FileBit(a.Pos());
      if (unsigned const s = take(8)) return s;
      attr->xbyte = static_cast<uint8_t>(v);
      attr->xpos = static_cast<uint32_t>(here / 8);
      attr->xbits = static_cast<uint8_t>((here % 8) | 8);
      // The block's length counts its bytes after the length field; the byte was its first.
      for (uint64_t left = length > 0 ? uint64_t{length - 1} * 8 : 0; left > 0;) {
        auto const n = static_cast<uint32_t>(std::min<uint64_t>(left, 32));
        if (unsigned const s = take(n)) return s;
        left -= n;
      }
    }
  }
  if (!formatted && a.Remain() && ((poi >> 23) & 1)) {
    if (unsigned const s = mdb_get_phone_format(area, &a.fb, attr->phone, attr->phone_fmt)) return s;
    formatted = true;
  }
  if (((poi >> 24) & 1) && a.Remain()) {
    if (unsigned const s = take(1)) return s;
    if (v) {
      if (unsigned const s = take(24)) return s;
      attr->val24 = v;
    }
  }
  // The helper answers in stream positions, which are worthless to a caller holding just the file,
  // so they are turned into a file byte and bit.
  uint32_t dtm_pos = kNone, dtm_bit = kNone;
  if (unsigned const s = mdb_read_opening_dtm_offsets(&a.fb, a.End(), poi, &dtm_pos, &dtm_bit)) return s;
  if (dtm_pos != kNone) {
    uint64_t const at = a.FileBit(uint64_t{dtm_pos} * 8 + dtm_bit);
    attr->open_dtm = static_cast<uint32_t>(at / 8);
    attr->open_dtm2 = static_cast<uint32_t>(at % 8);
  }
  if (unsigned const s = mdb_read_pinfo_ext_flags(&a.fb, a.End(), poi, &attr->ext_flags)) return s;
  if (!formatted) {
    // The phone number stands as its own format, in the host's text form.
    std::memcpy(attr->phone_fmt, attr->phone, sizeof attr->phone);
    mdb_cnvt_str_to_sys_frmt(attr->phone_fmt, sizeof attr->phone_fmt, area->code_page);
  }
  return MDB_OK;
}

unsigned mdb_get_lpl_brand_id(MDB_work_area_tag_type* area, MDB_upnt_type const* pnt, uint32_t* brand) {
  if (brand == nullptr) return MDB_FAIL;
  lpl_name_attr_t attr;
  if (unsigned const s = get_name_attr(area, pnt, &attr)) return s;
  *brand = attr.brand;
  return MDB_OK;
}

// Decodes the block, finds the road line and its link, counts the node points before that line,
// follows the name to a further link if asked, and then forms the address. The record is reset
// after the attributes are read, so later failures leave it partly filled.
unsigned mdb_get_lpl_epnt_info(MDB_work_area_tag_type* area, MDB_upnt_type const* pnt, MDB_upinfo_tag_type* info,
                               uint32_t flags) {
  if (area == nullptr || pnt == nullptr || info == nullptr) return MDB_FAIL;
  lpl_name_attr_t attr;
  if (unsigned const s = get_name_attr(area, pnt, &attr)) return s;
  *info = MDB_upinfo_tag_type{};
  info->lbl_id = attr.name;
  info->poi_class = 6;
  std::memcpy(info->phone, attr.phone, sizeof attr.phone);
  std::memcpy(info->phone_fmt, attr.phone_fmt, sizeof attr.phone_fmt);
  info->brand_id = attr.brand;
  info->alt_lbl_id = attr.lbl3;
  info->ext_val24 = attr.val24;
  info->hours_pos = attr.open_dtm, info->hours_bit = attr.open_dtm2;
  info->hours_flag = attr.open_dtm != 0xFFFFFFFFu ? 1 : 0;
  info->pinfo_xflags = attr.ext_flags;
  if (attr.xbits != 0) info->tail_byte = attr.xbyte, info->tail_flags = attr.xbits, info->tail_pos = attr.xpos;
  // The road: the group's road reference in the point's subdivision, its link and the node
  // points of the link's lines before it.
  uint32_t const line_id = (pnt->lctn & 0xFFFF0000u) | (area->lpl_word & 0xFFFu) | kMdbLctnRoadRef;
  MDB_uline_type line;
  // The id joins the subdivision in the upper half of the point's location with the low 12 bits of
  // the group word: 0x00050000 and 0x235 give 0x00050235 before the road flag is added.
  MDB_init_line(&line, line_id);
  if (unsigned const s = MDB_get_line(area, &line, 0x8101, nullptr)) return s;
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = line.net_off;
  if (unsigned const s = MDB_get_lnk_hdr(area, &h, 0, nullptr, 0)) return s;
  uint32_t index = 0;
  if (unsigned const s = MDB_line_2_lnk_feat_ndx(area, &h, line_id, &index)) return s;
  uint32_t node_points = 0;
  if (index > 0) {
    // The walk uses its own copy of the header, because the line readers move cur_line and h is
    // still needed unchanged. Node points are recognised by the low bit of the latitude.
    MDB_ulnk_hdr_type walk = h;
    MDB_uline_type before;
    unsigned s = MDB_get_lnk_1st_line(area, &walk, &before, 0x8101);
    for (uint32_t i = 0; s == MDB_OK && i < index; ++i) {
      for (scposn_type const& q : before.ual.pnts) node_points += (q.lat & 1) != 0 ? 1 : 0;
      if (i + 1 < index) s = MDB_get_lnk_next_line(area, &walk, &before, 0x8101);
    }
    if (s != MDB_OK) return s;
  }
  // The names that go on in further links of the same road.
  for (uint8_t k = 0; k < attr.n_more && h.more_lnk != 0xFFFFFFFFu; ++k) {
    uint32_t const next = h.more_lnk;
    h = MDB_ulnk_hdr_type{};
    h.lnk_ofs = next;
    if (unsigned const s = MDB_get_lnk_hdr(area, &h, 0, nullptr, 0)) return s;
  }
  char number[152] = {};
  if (attr.no_num == 0) {
    if (!h.has_adr) return MDB_FAIL;
    int32_t first = 0, last = 0;
    uint8_t const side = attr.odd ? 1 : 0;
    uint32_t const entry = uint32_t{attr.seg} + node_points;
    if (unsigned const s = mdb_get_adr_seg_side(area, &h, entry, side, &first, &last, &info->city_idx, &info->zip_idx))
      return s;
    // The stored number is a distance from the start of the range, in the direction the range
    // runs: 24 on 101-199 gives 125, and on 198-100 gives 174. The 64-bit sum cannot overflow, and
    // a negative result becomes 0.
    int64_t const n = first < last ? int64_t{first} + attr.num : int64_t{first} - attr.num;
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(n < 0 ? 0 : n));
  } else if (attr.num != 0xFFFFFFFFu) {
    if (unsigned const s = mdb_get_lbl_offset(area, attr.num, number, sizeof number, MDB_LBL_MAP_CODE_PAGE, nullptr,
                                              nullptr))
      return s;
  }
  info->street_lbl_id = h.names[0].lbl_ofs;
  if (unsigned const s = mdb_compose_epnt_street(area, number, info)) return s;
  // The street is converted unless flag bit 21 asks to leave it, while the two phone texts follow
  // the code page flag alone.
  if ((flags & MDB_LBL_MAP_CODE_PAGE) == 0) {
    if ((flags & (1u << 21)) == 0) mdb_cnvt_str_to_sys_frmt(info->street, sizeof info->street, area->code_page);
    mdb_cnvt_str_to_sys_frmt(info->phone, sizeof info->phone, area->code_page);
    mdb_cnvt_str_to_sys_frmt(info->phone_fmt, sizeof info->phone_fmt, area->code_page);
  }
  return MDB_OK;
}
