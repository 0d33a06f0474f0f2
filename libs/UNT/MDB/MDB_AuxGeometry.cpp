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
    if (!present) return MDB_OK;
  }
  return x.huffman ? mdb_delta_code(in, t, v) : in.Take(x.width, v);
}

int32_t Add(int32_t a, int64_t d) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(d)); }

}  // namespace mdb_aux_geometry

unsigned mdb_fetch_aux_huff_geo_frmt2(MDB_work_area_tag_type* area, uint32_t pos, uint8_t b, uint8_t p, uint32_t size,
                                      mdb_ual_type_tag* line, uint16_t opts, uint8_t no_header) {
  using namespace mdb_aux_geometry;
  if (area == nullptr || line == nullptr || line->pnts.empty() || p > 8 || b == 0 || b + p > 32) return MDB_FAIL;
  if (size > kMaxStream || uint64_t{pos} + size > 0x7FFFFFFFu) return MDB_FAIL;
  uint32_t const number = (area->rgn_flags >> 1) & 0xF;
  if (number == 0) return MDB_FAIL;
  std::vector<uint8_t> data(size);
  if (size != 0)
    if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(pos), data.data(), size, nullptr)) return s;
  MDB_huffman_tbl_type table{};
  if (unsigned const s = mdb_get_huffman_tbl(area, number - 1, &table)) return s;
  struct Release_t {
    MDB_huffman_tbl_type* t;
    ~Release_t() {
      if (t->data != nullptr && !t->cached) std::free(t->data);
    }
  } const release{&table};
  Bits_t in(data);
  int lon_mode = 0, lat_mode = 0;
  Extra_t x;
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
    if (!(opts & 0x8000)) return MDB_OK;
    if (p < 32 && v >= (1u << p)) return MDB_FAIL;
    pt->lat = static_cast<int32_t>(static_cast<uint32_t>(pt->lat) | v);
    return MDB_OK;
  };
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
    if (s == MDB_FAIL) return s;
    if (s == MDB_OK)
      if (unsigned const m = merge(&pts.back(), v)) return m;
  }
  uint32_t const wanted = opts & 0x7FFF;
  if (wanted < 2) return MDB_OK;
  while (pts.size() < wanted) {
    int64_t dlon = 0, dlat = 0;
    unsigned s = mdb_delta_value(in, &table, lon_mode, shift, &dlon);
    if (s == MDB_OK) s = mdb_delta_value(in, &table, lat_mode, shift, &dlat);
    if (s == MDB_FAIL) return s;
    if (s != MDB_OK) break;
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
