#include "MDB_PostalFinder.h"

#include <cstdlib>
#include <cstring>

#include "MDB_HostPort.h"
#include "MDB_Huffman.h"
#include "MDB_Labels.h"
#include "MDB_Text.h"

namespace mdb_postal_finder {

constexpr uint32_t kMaxEntries = 256;
constexpr uint32_t kMaxSuffix = 7;

// A most-significant-bit-first reader over the rest of the section from the record's
// start, through a small window of the file. Bits beyond the end read as zeros and mark the
// stream overrun; a failed read keeps its status.
class Reader_t {
 public:
  Reader_t(mdb_file_type file, uint32_t start, uint32_t length) : mFile(file), mStart(start), mLength(length) {}

  uint32_t Get(uint32_t n) {
    uint32_t v = Peek(n);
    mPos += n;
    return v;
  }
  // The next n bits (n <= 32) without consuming them.
  uint32_t Peek(uint32_t n) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v = v << 1 | Bit(mPos + i);
    return v;
  }
  void Skip(uint64_t n) { mPos += n; }
  void Align() { mPos = (mPos + 7) / 8 * 8; }
  bool Overrun() const { return mPos > uint64_t{mLength} * 8; }
  uint64_t Position() const { return mPos; }
  unsigned Status() const { return mStatus; }

 private:
  uint32_t Bit(uint64_t at) {
    uint64_t const byte = at / 8;
    if (byte >= mLength || mStatus != MDB_OK) return 0;
    if (byte < mWindowAt || byte >= mWindowAt + mWindowLen) {
      uint32_t const n = static_cast<uint32_t>(mLength - byte < sizeof mWindow ? mLength - byte : sizeof mWindow);
      uint64_t const pos = uint64_t{mStart} + byte;
      if (pos + n > 0x7FFFFFFFu) {
        mStatus = MDB_FAIL;
        return 0;
      }
      mStatus = mdb_fread(mFile, static_cast<int32_t>(pos), mWindow, n, nullptr);
      if (mStatus != MDB_OK) return 0;
      mWindowAt = byte, mWindowLen = n;
    }
    return (mWindow[byte - mWindowAt] >> (7 - at % 8)) & 1u;
  }

  mdb_file_type mFile;
  uint32_t mStart, mLength;
  uint64_t mPos = 0;
  uint8_t mWindow[64] = {};
  uint64_t mWindowAt = 0;
  uint32_t mWindowLen = 0;
  unsigned mStatus = MDB_OK;
};

// One Huffman symbol: 0, or 1 when the table does not code the bits.
unsigned Symbol(Reader_t& in, MDB_huffman_tbl_type const& table, uint32_t* symbol) {
  uint8_t length = 0;
  if (mdb_get_huffman_sym(&table, in.Peek(32), symbol, &length) != MDB_OK || length == 0) return MDB_FAIL;
  in.Skip(length);
  return MDB_OK;
}

// A delta: its magnitude, then its own sign bit when the axis has no fixed sign and it is
// not 0.
unsigned Delta(Reader_t& in, MDB_huffman_tbl_type const& table, bool fixed, bool negative, int32_t* delta) {
  uint32_t magnitude = 0;
  if (unsigned const s = Symbol(in, table, &magnitude)) return s;
  bool neg = negative;
  if (!fixed && magnitude != 0) neg = in.Get(1) != 0;
  *delta = neg ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
  return MDB_OK;
}

// An extended item's size from its first byte's low bits.
uint32_t ItemSize(Reader_t& in) {
  uint32_t const b = in.Get(8);
  if (b & 1) return b >> 1;
  if (b & 2) return (b >> 2) | in.Get(8) << 6;
  if (b & 4) return (b >> 3) | in.Get(16) << 5;
  return (b >> 3) | in.Get(24) << 5;
}

// Owns the Huffman table's block when it was loaded for this call.
struct TableHold_t {
  MDB_huffman_tbl_type table;
  ~TableHold_t() {
    if (!table.cached) std::free(table.data);
  }
};

uint32_t BitsFor(uint32_t n) {
  uint32_t b = 1;
  while (b < 32 && (n >> b) != 0) ++b;
  return b;
}

}  // namespace mdb_postal_finder

unsigned MDB_get_pcode_fndr_info(MDB_work_area_tag_type* area, uint32_t record, uint16_t entry, scposn_type* position,
                                 uint32_t* pcode, uint8_t* flag, void* text, uint32_t size, uint32_t options,
                                 MDB_pcode_fndr_ext_info_type* ext) {
  using namespace mdb_postal_finder;
  if (pcode) *pcode = 0;
  if (flag) *flag = 0;
  if (ext) *ext = MDB_pcode_fndr_ext_info_type{};
  if (text && size) static_cast<char*>(text)[0] = 0;
  if (text && size >= 4) std::memset(text, 0, 4);
  if (area == nullptr) return MDB_FAIL;
  mdb_lbl_rec_type const& section = area->lbl_recs[22];
  uint32_t const flags = section.raw[8] | uint32_t{section.raw[9]} << 8 | uint32_t{section.raw[10]} << 16 |
                         uint32_t{section.raw[11]} << 24;
  uint32_t const codes = area->lbl_recs[6].cnt;
  if ((flags & 0xC0) != 0 || codes == 0) return MDB_FAIL;
  if (record >= section.sz) return MDB_FAIL;
  TableHold_t hold;
  if (unsigned const s = mdb_get_huffman_tbl(area, flags & 7, &hold.table)) return s;
  uint32_t const k = (flags >> 3) & 7;
  Reader_t in(area->lbl_file, section.ofs + record, section.sz - record);
  uint8_t const f = static_cast<uint8_t>(in.Get(1));
  uint32_t count = 0;
  if (unsigned const s = Symbol(in, hold.table, &count)) return s;
  uint32_t const n = count + 1;
  uint32_t const number = in.Get(BitsFor(codes - 1));
  if (pcode) *pcode = number;
  if (flag) *flag = f;
  if (n > kMaxEntries || entry >= n) return MDB_FAIL;
  // The trailing characters of every entry; the wanted entry's are its suffix.
  uint8_t suffix[kMaxSuffix] = {};
  for (uint32_t e = 0; e < n; ++e) {
    for (uint32_t c = 0; c < k; ++c) {
      uint32_t const code = in.Get(6);
      if (e == entry) mdb_lbl_get_6bit_prim(static_cast<uint8_t>(code), &suffix[c]);
    }
  }
  in.Align();
  int32_t lon = static_cast<int32_t>(in.Get(24));
  int32_t lat = static_cast<int32_t>(in.Get(24));
  bool const lon_fixed = in.Get(1) != 0;
  bool const lon_negative = lon_fixed && in.Get(1) != 0;
  bool const lat_fixed = in.Get(1) != 0;
  bool const lat_negative = lat_fixed && in.Get(1) != 0;
  // The deltas are walked when a position (or, needing it, extended data) is asked for.
  bool const walk = position != nullptr || ext != nullptr;
  unsigned status = MDB_OK;
  if (walk) {
    for (uint32_t e = 1; e < n; ++e) {
      int32_t dlon = 0, dlat = 0;
      if (unsigned const s = Delta(in, hold.table, lon_fixed, lon_negative, &dlon)) {
        status = s;
        break;
      }
      if (unsigned const s = Delta(in, hold.table, lat_fixed, lat_negative, &dlat)) {
        status = s;
        break;
      }
      if (in.Overrun()) {
        status = MDB_FAIL;
        break;
      }
      if (e <= entry) lon += dlon, lat += dlat;
    }
  }
  in.Align();
  scposn_type here;
  here.lat = static_cast<int32_t>(static_cast<uint32_t>(lat) << 8);
  here.lon = static_cast<int32_t>(static_cast<uint32_t>(lon) << 8);
  if (position) *position = here;
  if (status != MDB_OK) return status;
  if (in.Status() != MDB_OK) return in.Status();
  if (ext && (flags & 0x100)) {
    ext->ofs = static_cast<uint32_t>(in.Position() / 8);
    ext->lat = here.lat, ext->lon = here.lon;
    in.Skip(24);
    uint32_t width = 0;
    bool const counts = (flags & 0x1000) != 0;
    if (counts) width = in.Get((flags & 0x2000) ? 8 : 4);
    // A failed read ends the walk: past it every bit reads as zero, and a count of up to
    // 2^32 items of zero size would be walked one by one to the end of a section whose
    // size reaches past the file.
    for (uint32_t e = 0; e <= entry && !in.Overrun() && in.Status() == MDB_OK; ++e) {
      uint32_t const items = counts ? (width ? in.Get(width > 32 ? 32 : width) : 0) : 1;
      if (e < entry) {
        for (uint32_t i = 0; i < items && !in.Overrun() && in.Status() == MDB_OK; ++i)
          in.Skip(uint64_t{ItemSize(in)} * 8);
        continue;
      }
      ext->item_cnt = items;
      if (items == 0) break;
      ItemSize(in);
      if (flags & 0x200) ext->value_a = in.Get(22);
      if (flags & 0x400) ext->value_b = in.Get(22);
      if (flags & 0x800) {
        int32_t dlon = 0, dlat = 0;
        if (unsigned const s = Delta(in, hold.table, false, false, &dlon)) return s;
        if (unsigned const s = Delta(in, hold.table, false, false, &dlat)) return s;
        ext->lon = static_cast<int32_t>(static_cast<uint32_t>(lon + dlon) << 8);
        ext->lat = static_cast<int32_t>(static_cast<uint32_t>(lat + dlat) << 8);
      }
    }
    if (in.Status() != MDB_OK) return in.Status();
  }
  if (text && size > 0) {
    char* out = static_cast<char*>(text);
    uint32_t index = number + 1;
    if (unsigned const s = MDB_get_lbl_id_ex(area, &index, 6, out, size, options | MDB_LBL_MAP_CODE_PAGE, nullptr)) {
      out[0] = 0;
      return s;
    }
    uint32_t len = static_cast<uint32_t>(strnlen(out, size));
    for (uint32_t c = 0; c < k && len + 1 < size; ++c) out[len++] = static_cast<char>(suffix[c]);
    if (len >= size) len = size - 1;
    out[len] = 0;
    if ((options & MDB_LBL_MAP_CODE_PAGE) == 0) mdb_cnvt_str_to_sys_frmt(out, size, area->code_page);
  }
  return MDB_OK;
}
