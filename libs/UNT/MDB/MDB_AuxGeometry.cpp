/*
 * Turns Huffman-coded coordinate deltas into absolute positions. Bits_t hands out the stream's
 * bits, Table_t holds the Huffman table that rgn_flags picks, and both decoders pass these to
 * mdb_delta_value and add the results to a known position. mdb_fetch_aux_huff_geo_frmt2 decodes a
 * stream onto a record that already holds its start point, while mdb_fetch_aux_pnt_huff_frmt2
 * takes one step per call and keeps its place in the work area's lpl fields.
 */
#include "MDB_AuxGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MDB_DeltaCoding.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Huffman.h"

namespace mdb_aux_geometry {

// The most bytes one stream may hold.
constexpr uint32_t kMaxStream = 1u << 20;

// The stream's bits, most significant first within each byte.
class Bits_t {
 public:
  explicit Bits_t(std::vector<uint8_t> const& data) : mData(data), mLeft(8ull * data.size()) {}
  uint64_t left() const { return mLeft; }
  unsigned Take(uint32_t n, uint32_t* v) {
    // A request for more bits than remain consumes nothing and leaves *v alone; MDB_NONE lets the
    // caller tell the end of the stream from bad data.
    if (n > mLeft) return MDB_NONE;
    uint32_t out = 0;
    for (uint32_t i = 0; i < n; ++i, ++mAt) out = out << 1 | ((mData[mAt / 8] >> (7 - mAt % 8)) & 1u);
    mLeft -= n;
    *v = out;
    return MDB_OK;
  }

 private:
  std::vector<uint8_t> const& mData;
  uint64_t mLeft;
  uint64_t mAt = 0;
};

struct Extra_t {
  bool on = false, always = false, huffman = false;
  uint32_t width = 0;
};

// One point's extra value; MDB_NONE when the stream ends inside it.
unsigned Value(Bits_t& in, MDB_huffman_tbl_type const* t, Extra_t const& x, uint32_t* v) {
  *v = 0;
  if (!x.always) {
    uint32_t present = 0;
    if (unsigned const s = in.Take(1, &present)) return s;
    // An absent value reads as 0, which changes nothing when merged.
    if (!present) return MDB_OK;
  }
  return x.huffman ? mdb_delta_code(in, t, v) : in.Take(x.width, v);
}

// Unsigned arithmetic makes the sum wrap instead of overflow: 0x7FFFFF00 + 0x200 gives 0x80000100,
// a negative longitude, so a line can cross 180 degrees.
int32_t Add(int32_t a, int64_t d) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(d)); }

// The table of the geometry sub-file's flags word, released when it goes.
class Table_t {
 public:
  ~Table_t() {
    // A table marked cached is not this object's to free.
    if (mTable.data != nullptr && !mTable.cached) std::free(mTable.data);
  }
  unsigned Load(MDB_work_area_tag_type* area) {
    // Bits 1 to 4 hold the table number plus one, with 0 for no table: flags of 0x06 give 3 and
    // load table 2.
    uint32_t const number = (area->rgn_flags >> 1) & 0xF;
    if (number == 0) return MDB_FAIL;
    return mdb_get_huffman_tbl(area, number - 1, &mTable);
  }
  MDB_huffman_tbl_type const* Get() const { return &mTable; }

 private:
  MDB_huffman_tbl_type mTable{};
};

// The bytes a delta pair can take at most: two codes of up to 32 bits and two sign bits.
constexpr uint32_t kPairBytes = 10;

}  // namespace mdb_aux_geometry

unsigned mdb_fetch_aux_huff_geo_frmt2(MDB_work_area_tag_type* area, uint32_t pos, uint8_t b, uint8_t p, uint32_t size,
                                      mdb_ual_type_tag* line, uint16_t opts, uint8_t no_header) {
  using namespace mdb_aux_geometry;
  // With b at least 1 and b + p at most 32, the shifts below stay within 0 to 31.
  if (area == nullptr || line == nullptr || line->pnts.empty() || p > 8 || b == 0 || b + p > 32) return MDB_FAIL;
  if (size > kMaxStream || uint64_t{pos} + size > 0x7FFFFFFFu) return MDB_FAIL;
  if (((area->rgn_flags >> 1) & 0xF) == 0) return MDB_FAIL;
  std::vector<uint8_t> data(size);
  if (size != 0)
    if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(pos), data.data(), size, nullptr)) return s;
  Table_t loaded;
  if (unsigned const s = loaded.Load(area)) return s;
  MDB_huffman_tbl_type const& table = *loaded.Get();
  Bits_t in(data);
  int lon_mode = 0, lat_mode = 0;
  Extra_t x;
  // Without a header both sign modes stay 0 and no extra values are read.
  if (!no_header) {
    uint32_t ext = 0;
    if (mdb_delta_sign_mode(in, &lon_mode) != MDB_OK || mdb_delta_sign_mode(in, &lat_mode) != MDB_OK ||
        in.Take(1, &ext) != MDB_OK)
      return MDB_FAIL;
    if (ext) {
      uint32_t always = 0, custom = 0;
      if (in.Take(1, &always) != MDB_OK || in.Take(1, &custom) != MDB_OK) return MDB_FAIL;
      x.on = true;
      x.always = always != 0;
      // The default width is bits 5 to 7 plus one: 2 means three raw bits, while 7 gives 8 and
      // selects Huffman codes. A custom width of 8 stays raw, since the custom header states the
      // coding itself.
      x.width = ((area->rgn_flags >> 5) & 7) + 1;
      x.huffman = x.width == 8;
      if (custom) {
        uint32_t huff = 0, w = 0;
        if (in.Take(1, &huff) != MDB_OK) return MDB_FAIL;
        x.huffman = huff != 0;
        if (!huff) {
          if (in.Take(3, &w) != MDB_OK) return MDB_FAIL;
          x.width = w + 1;
        }
      }
    }
  }
  uint32_t const shift = 32u - b - p;
  std::vector<scposn_type>& pts = line->pnts;
  auto merge = [&](scposn_type* pt, uint32_t v) -> unsigned {
    // Without bit 15 the value is dropped only after it was read, because the next delta starts
    // behind it.
    if (!(opts & 0x8000)) return MDB_OK;
    // The value must fit in p bits: p = 3 accepts 0 to 7.
    if (p < 32 && v >= (1u << p)) return MDB_FAIL;
    pt->lat = static_cast<int32_t>(static_cast<uint32_t>(pt->lat) | v);
    return MDB_OK;
  };
  // The start point arrives with b bits per coordinate, and two unsigned codes supply the p bits
  // just below them. With b = 16 and p = 4 a code of 5 is merged as 5 << 12. The OR relies on
  // those bits being clear.
  if (p > 0) {
    uint32_t q1 = 0, q2 = 0;
    if (mdb_delta_code(in, &table, &q1) != MDB_OK || mdb_delta_code(in, &table, &q2) != MDB_OK) return MDB_FAIL;
    uint32_t const refine = 32u - b - p;
    pts.back().lon = static_cast<int32_t>(static_cast<uint32_t>(pts.back().lon) | q1 << refine);
    pts.back().lat = static_cast<int32_t>(static_cast<uint32_t>(pts.back().lat) | q2 << refine);
  }
  if (x.on) {
    uint32_t v = 0;
    unsigned const s = Value(in, &table, x, &v);
    // A stream that ends here is no error; the start point then simply gets no extra value.
    if (s == MDB_FAIL) return s;
    if (s == MDB_OK)
      if (unsigned const m = merge(&pts.back(), v)) return m;
  }
  // The count includes the points already in the record: 5 wanted with only the start point
  // present means at most 4 deltas.
  uint32_t const wanted = opts & 0x7FFF;
  if (wanted < 2) return MDB_OK;
  while (pts.size() < wanted) {
    int64_t dlon = 0, dlat = 0;
    unsigned s = mdb_delta_value(in, &table, lon_mode, shift, &dlon);
    if (s == MDB_OK) s = mdb_delta_value(in, &table, lat_mode, shift, &dlat);
    if (s == MDB_FAIL) return s;
    // The end of the stream finishes the line normally. A pair cut in half adds no point, as the
    // point is built only after both deltas.
    if (s != MDB_OK) break;
    // A zero pair ends the line, but not too early: right after a lone start point it is appended
    // as a duplicate, and without a header so is one after two points.
    if (dlon == 0 && dlat == 0 && (pts.size() > 2 || (pts.size() > 1 && !no_header))) break;
    scposn_type pt{Add(pts.back().lat, dlat), Add(pts.back().lon, dlon)};
    if (x.on) {
      uint32_t v = 0;
      unsigned const sv = Value(in, &table, x, &v);
      if (sv == MDB_FAIL) return sv;
      if (sv == MDB_OK)
        if (unsigned const m = merge(&pt, v)) return m;
    }
    pts.push_back(pt);
    MDB_bbox_type& box = line->bbox;
    box.north = std::max(box.north, pt.lat);
    box.south = std::min(box.south, pt.lat);
    box.east = std::max(box.east, pt.lon);
    box.west = std::min(box.west, pt.lon);
  }
  return MDB_OK;
}

unsigned mdb_fetch_aux_pnt_huff_frmt2(MDB_work_area_tag_type* area) {
  using namespace mdb_aux_geometry;
  if (area == nullptr) return MDB_FAIL;
  uint64_t const at = uint64_t{area->lpl_base} * 8 + area->lpl_bits;
  uint64_t const end = uint64_t{area->lpl_end} * 8;
  if (at >= end || end > 0x7FFFFFFFull * 8) return MDB_FAIL;
  uint32_t const bits = area->rgn_bits;
  if (bits == 0 || bits + area->lpl_shift > 32) return MDB_FAIL;
  auto const first = static_cast<uint32_t>(at / 8);
  // Up to 7 bits before the start plus 66 for the pair make 73, which fit in kPairBytes.
  uint32_t const size = std::min<uint32_t>(area->lpl_end - first, kPairBytes);
  std::vector<uint8_t> data(size);
  if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(first), data.data(), size, nullptr)) return s;
  Table_t table;
  if (unsigned const s = table.Load(area)) return s;
  Bits_t in(data);
  uint32_t skip = 0;
  // The walk can stop inside a byte: lpl_base 100 and lpl_bits 13 give bit 813, so byte 101 is
  // read first and 5 bits are skipped.
  if (at % 8 != 0 && in.Take(static_cast<uint32_t>(at % 8), &skip) != MDB_OK) return MDB_FAIL;
  uint64_t const left0 = in.left();
  uint32_t const shift = 32u - bits - area->lpl_shift;
  int64_t dlon = 0, dlat = 0;
  if (mdb_delta_value(in, table.Get(), area->lpl_sign1, shift, &dlon) != MDB_OK ||
      mdb_delta_value(in, table.Get(), area->lpl_sign2, shift, &dlat) != MDB_OK)
    return MDB_FAIL;
  uint64_t const used = left0 - in.left();
  if (at + used > end) return MDB_FAIL;
  // Position and bit count change only once the pair has decoded fully, so a failed call leaves
  // the walk where it was.
  area->lpl_posn.lon = Add(area->lpl_posn.lon, dlon);
  area->lpl_posn.lat = Add(area->lpl_posn.lat, dlat);
  area->lpl_bits = static_cast<uint32_t>(area->lpl_bits + used);
  return MDB_OK;
}
