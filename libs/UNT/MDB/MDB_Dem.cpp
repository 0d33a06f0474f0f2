#include "MDB_Dem.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "MDB_DemDecoder.h"
#include "MDB_HostPort.h"
#include "MDB_MapInfo.h"
#include "MDB_Tile.h"

namespace mdb_dem {

inline uint16_t U16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t U32(uint8_t const* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline int32_t S32(uint8_t const* p) { return static_cast<int32_t>(U32(p)); }
inline int16_t S16(uint8_t const* p) { return static_cast<int16_t>(U16(p)); }
// Little-endian unsigned of 1 to 4 bytes.
inline uint32_t UN(uint8_t const* p, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

constexpr uint8_t kNoLevel = 9;
constexpr uint16_t kNoRow = 0xFFFF;
constexpr uint32_t kNoTile = 0x80000000u;
constexpr int32_t kLatLimit = 1 << 30;
constexpr uint32_t kLayerRecord = 60;  // the set byte and the 59-byte layer header
constexpr uint32_t kTileTableMax = 65535;

// Reads count bytes at an absolute position of the DEM file, nothing outside it.
unsigned ReadAt(MDB_dem_wa_type const* dem, uint64_t at, void* buffer, uint32_t count) {
  if (!MDB_fopen_chk(dem->file) || at + count > dem->dem_size || at > INT32_MAX) return MDB_FAIL;
  return mdb_fread(dem->file, static_cast<int32_t>(at), buffer, count, nullptr);
}

// The decoder's reader: at most the asked bytes at the position, never past the file's end.
unsigned read_dem_struct(uint8_t* buffer, uint32_t count, uint32_t* position, void* source) {
  auto const* dem = static_cast<MDB_dem_wa_type const*>(source);
  if (*position >= dem->dem_size) return MDB_NONE;
  uint32_t const left = dem->dem_size - *position;
  uint32_t const n = count < left ? count : left;
  if (ReadAt(dem, *position, buffer, n) != MDB_OK) return MDB_NONE;
  *position += n;
  return MDB_OK;
}

// Bytes of one tile record as its layout says: data offset, base height, maximum difference
// and the optional flags byte.
inline uint32_t TileRecordBytes(uint16_t layout) {
  return (layout & 3u) + 1 + ((layout & 4u) ? 2 : 1) + ((layout & 8u) ? 2 : 1) + ((layout & 16u) ? 1 : 0);
}

// Parses one layer header; false when it fails its checks.
bool ParseLayer(MDB_work_area_tag_type const* area, uint8_t const* h, MDB_dem_layer_info_t* out, uint8_t* level) {
  MDB_dem_layer_info_t info;
  *level = h[0];
  uint32_t const tile_w = U32(h + 1), tile_h = U32(h + 5);
  uint64_t const last_h = uint64_t{U32(h + 9)} + 1, last_w = uint64_t{U32(h + 13)} + 1;
  uint64_t const cols = uint64_t{U32(h + 19)} + 1, rows = uint64_t{U32(h + 23)} + 1;
  info.near = U16(h + 17);
  info.rec_flags = U16(h + 27);
  info.rec_size = U16(h + 29);
  info.tbl_off = U32(h + 31);
  info.data_off = U32(h + 35);
  info.west = S32(h + 39);
  info.north = S32(h + 43);
  info.lat_step = S32(h + 47);
  info.lon_step = S32(h + 51);
  info.min_hgt = S16(h + 55);
  info.max_hgt = S16(h + 57);
  if (*level < area->min_lvl || *level > area->max_lvl || *level >= kNoLevel) return false;
  if (info.lat_step <= 0 || info.lon_step <= 0) return false;
  if (info.north > kLatLimit || info.north < -kLatLimit) return false;
  // Tile sizes must fit the decoder's 16-bit widths, and the tile count the 31-bit tile
  // numbers; a tile record must hold the fields its layout names.
  if (tile_w == 0 || tile_h == 0 || tile_w > 0xFFFF || tile_h > 0xFFFF || last_w > 0xFFFF || last_h > 0xFFFF) return false;
  if (cols * rows >= kNoTile) return false;
  if (info.rec_size != 0 && info.rec_size < TileRecordBytes(info.rec_flags)) return false;
  info.tile_w = static_cast<uint16_t>(tile_w);
  info.tile_h = static_cast<uint16_t>(tile_h);
  info.last_w = static_cast<uint16_t>(last_w);
  info.last_h = static_cast<uint16_t>(last_h);
  info.cols = static_cast<uint32_t>(cols);
  info.rows = static_cast<uint32_t>(rows);
  uint64_t const width = (cols - 1) * tile_w + last_w;
  uint64_t const height = (rows - 1) * tile_h + last_h;
  // Spans of 2^33 or more pass any edge; below that the products fit 64 bits. An east edge
  // keeps the low 32 bits of its sum (it wraps), which unsigned arithmetic gives directly.
  constexpr uint64_t kHuge = uint64_t{1} << 33;
  if (height >= kHuge || static_cast<uint64_t>(info.lat_step) * height >= kHuge) return false;
  int64_t const south = int64_t{info.north} - static_cast<int64_t>(static_cast<uint64_t>(info.lat_step) * height);
  if (south < -kLatLimit) return false;
  info.south = static_cast<int32_t>(south);
  uint64_t const span = static_cast<uint64_t>(info.lon_step) * width;  // wraps for huge spans
  bool const passes = width >= kHuge || span >= kHuge || int64_t{info.west} + static_cast<int64_t>(span) > INT32_MAX;
  if (passes && info.west == INT32_MIN) {
    info.east = INT32_MAX;
  } else {
    info.east = static_cast<int32_t>(static_cast<uint32_t>(info.west) + static_cast<uint32_t>(span));
  }
  *out = info;
  return true;
}

inline MDB_dem_layer_info_t const* Layer(MDB_dem_wa_type const* dem) {
  return dem->cur_set != nullptr && dem->dem_lvl < kNoLevel ? &dem->cur_set[dem->dem_lvl] : nullptr;
}

inline bool SpansCircle(MDB_dem_layer_info_t const& l) { return l.west == INT32_MIN && l.east == INT32_MAX; }

// One tile record.
struct TileRecord_t {
  uint32_t data = 0;
  int16_t base = 0;
  uint16_t max_diff = 0;
  uint8_t flags = 0;
};

unsigned ReadTileRecord(MDB_dem_wa_type const* dem, MDB_dem_layer_info_t const& l, uint32_t tile, TileRecord_t* out) {
  if (uint64_t{tile} >= uint64_t{l.rows} * l.cols) return MDB_FAIL;
  uint32_t const bytes = TileRecordBytes(l.rec_flags);
  uint8_t raw[16] = {};
  uint64_t const at = uint64_t{tile} * l.rec_size;
  if (dem->tiles != nullptr) {
    std::memcpy(raw, dem->tiles + at, bytes);
  } else if (ReadAt(dem, l.tbl_off + at, raw, bytes) != MDB_OK) {
    return MDB_FAIL;
  }
  unsigned const off_bytes = (l.rec_flags & 3u) + 1;
  uint8_t const* p = raw;
  out->data = UN(p, off_bytes);
  p += off_bytes;
  if (l.rec_flags & 4u) {
    out->base = S16(p);
    p += 2;
  } else {
    out->base = static_cast<int8_t>(*p++);
  }
  if (l.rec_flags & 8u) {
    out->max_diff = U16(p);
    p += 2;
  } else {
    out->max_diff = *p++;
  }
  out->flags = (l.rec_flags & 16u) ? *p : 0;
  return MDB_OK;
}

inline uint32_t TileWidth(MDB_dem_layer_info_t const& l, uint32_t column) { return column + 1 == l.cols ? l.last_w : l.tile_w; }
inline uint32_t TileHeight(MDB_dem_layer_info_t const& l, uint32_t row) { return row + 1 == l.rows ? l.last_h : l.tile_h; }

// From which coded value the samples of a tile have no elevation: a flat tile codes only 0
// (threshold 0 when its flags mark it missing, else 1). Otherwise the threshold starts at
// maximum difference - near with flags bit 0 (a band of 2 x near + 1 values reserved above
// the heights), else at maximum difference + 1, and each of the flags bits 1-7 reserves one
// more band. The result lies within +-2^20.
int32_t NoDataFrom(uint16_t max_diff, uint8_t flags, uint16_t near_bound) {
  if (max_diff == 0) return flags != 0 ? 0 : 1;
  int32_t const near = near_bound;
  bool const band = (flags & 1) != 0;
  int32_t threshold = band ? int32_t{max_diff} - near : int32_t{max_diff} + 1;
  for (unsigned bit = 1; bit < 8; ++bit) {
    if (flags & (1u << bit)) threshold -= band ? 2 * near + 1 : near + 1;
  }
  return threshold;
}

// Forgets the held lines (a new tile, a failed read).
inline void DropLines(MDB_dem_wa_type* dem) {
  dem->cur_row = kNoRow;
  dem->held_row = UINT64_MAX;
}

// Makes the tile current for the decoder (calc_quad_addr).
unsigned calc_quad_addr(MDB_dem_wa_type* dem, MDB_dem_layer_info_t const& l, uint32_t tile) {
  dem->cur_tile = kNoTile;
  DropLines(dem);
  TileRecord_t rec;
  if (ReadTileRecord(dem, l, tile, &rec) != MDB_OK) return MDB_FAIL;
  uint64_t const data = uint64_t{l.data_off} + rec.data;
  if (data > UINT32_MAX) return MDB_FAIL;
  UTL_jls_expand_type* dec = dem->decoder;
  dec->data_pos = static_cast<uint32_t>(data);
  dec->maxval = rec.max_diff;
  dec->near = l.near;
  dec->width = static_cast<uint16_t>(TileWidth(l, tile % l.cols));
  dec->height = static_cast<uint16_t>(TileHeight(l, tile / l.cols));
  dec->line = 0xFFFF;
  dem->base = rec.base;
  dem->tile_flags = rec.flags;
  dem->flat = rec.max_diff == 0 ? 1 : 0;
  dem->no_data_from = NoDataFrom(rec.max_diff, rec.flags, l.near);
  dem->tile_row0 = tile / l.cols * l.tile_h;
  dem->tile_col0 = tile % l.cols * l.tile_w;
  dem->held_cols = dec->width - 1u;
  dem->cur_tile = tile;
  return MDB_OK;
}

// The coded value of sample (row, column) of a tile (mdb_dem_read_line and the sample
// lookup): 0, 3 for a row beyond the tile, 1 for a failed read.
[[gnu::always_inline]] inline unsigned Sample(MDB_dem_wa_type* dem, MDB_dem_layer_info_t const& l, uint32_t tile, uint32_t row, uint32_t column,
                uint32_t* value) {
  if (tile != dem->cur_tile) {
    if (calc_quad_addr(dem, l, tile) != MDB_OK) return MDB_FAIL;
  }
  UTL_jls_expand_type* dec = dem->decoder;
  if (row >= dec->height || column > dec->width) return MDB_NONE;
  if (dem->flat) {
    *value = 0;
    return MDB_OK;
  }
  uint16_t const* line;
  if (row == dem->cur_row) {
    line = dem->line_cur;
  } else if (dem->cur_row != kNoRow && dem->cur_row != 0 && row + 1 == dem->cur_row) {
    line = dem->line_prev;
  } else {
    unsigned const s = UTL_jls_read_to_line(&dem->line_prev, &dem->line_cur, dec, static_cast<uint16_t>(row));
    if (s != MDB_OK) {
      // The row lies inside the tile (checked above), so any status here, the reader's 3 for
      // coded data the file does not hold included, is a failed read.
      DropLines(dem);
      return MDB_FAIL;
    }
    dem->cur_row = static_cast<uint16_t>(row);
    dem->held_row = row == 0 ? UINT64_MAX : uint64_t{dem->tile_row0} + row - 1;
    dem->held_plain = 2;
    line = dem->line_cur;
  }
  *value = line[column + 1];
  return MDB_OK;
}

// A height of the tile unit in 1/256 metre: metres x 256; feet x 19975 / 256 rounded, as
// ((sign of h) + (h x 19975 >> 7)) >> 1 with arithmetic shifts.
inline int32_t ToElevation(bool metres, int32_t h) {
  if (metres) return h * 256;
  int64_t const sign = h < 0 ? -1 : 1;
  return static_cast<int32_t>((sign + ((int64_t{h} * 19975) >> 7)) >> 1);
}

// How the coded values of the current tile become elevations: values from the threshold on
// have none (NoDataFrom, worked out when the tile became current); the others add to the
// tile's base, held within the layer's height limits.
struct TileRule_t {
  int64_t threshold;
  int32_t base, lo, hi;
  bool flat, metres;
};

inline TileRule_t Rule(MDB_dem_wa_type const* dem, MDB_dem_layer_info_t const& l) {
  return {dem->no_data_from, dem->base, l.min_hgt, l.max_hgt, dem->flat != 0, dem->in_metres != 0};
}

inline int32_t Convert(TileRule_t const& r, uint32_t value) {
  if (int64_t{value} >= r.threshold) return kMdbNoElevation;
  int32_t h = r.base;
  if (!r.flat) {
    h += static_cast<int32_t>(value);
    if (h < r.lo) h = r.lo;
    if (h > r.hi) h = r.hi;
  }
  return ToElevation(r.metres, h);
}

// Whether the held lines' samples (entries 1 to width of both) all convert as
// (base + value) x 256: metres, no value at or above the no-data threshold, and base plus
// any value within the layer's height limits, so that neither the limits nor the no-data
// rule can change a sample.
inline uint8_t PlainLines(MDB_dem_wa_type const* dem, MDB_dem_layer_info_t const& l) {
  if (!dem->in_metres || dem->flat || dem->base < l.min_hgt) return 0;
  uint32_t const width = dem->decoder->width;
  uint32_t top = 0;
  for (uint32_t i = 1; i <= width; ++i) {
    uint32_t const a = dem->line_prev[i], b = dem->line_cur[i];
    top = a > top ? a : top;
    top = b > top ? b : top;
  }
  return int64_t{top} < dem->no_data_from && int32_t{dem->base} + int32_t(top) <= l.max_hgt ? 1 : 0;
}

// The fixed-point bilinear blend of four elevations with fractions of 65536, rounded.
[[gnu::always_inline]] inline int64_t Blend(int64_t s00, int64_t s01, int64_t s10, int64_t s11, uint32_t fy, uint32_t fx) {
  int64_t const left = s00 * 256 + ((s10 - s00) * fy >> 8);
  int64_t const right = s01 * 256 + ((s11 - s01) * fy >> 8);
  int64_t const value = left + ((right - left) * fx >> 16);
  return value >= 0 ? (value + 128) >> 8 : -((-value + 128) >> 8);
}

// The blend of four plain samples (1/256 metre): Bilinear without the no-data rule, which
// cannot apply, and without its range check, which such samples (at most 2^23 in size)
// cannot fail.
[[gnu::always_inline]] inline int32_t PlainBilinear(int64_t s00, int64_t s01, int64_t s10, int64_t s11, uint32_t fy, uint32_t fx) {
  return static_cast<int32_t>(Blend(s00, s01, s10, s11, fy, fx));
}

// Where a position lies in the prepared layer.
struct RasPos_t {
  uint64_t row = 0, column = 0;  // sample index in the whole raster
  uint32_t fy = 0, fx = 0;       // fractions of 65536 when interpolating
};

// mdb_dem_get_ras_pos: 3 outside the layer box.
[[gnu::always_inline]] inline unsigned RasterPosition(MDB_dem_layer_info_t const& l, scposn_type const* position, bool interpolate, RasPos_t* out) {
  // The point-in-box test (as MDB_pnt_in_bbx) measured from the north-west corner: the
  // longitude difference taken round the circle, so a layer across 180 degrees holds too.
  uint32_t const dlon = static_cast<uint32_t>(position->lon) - static_cast<uint32_t>(l.west);
  int64_t const dlat = int64_t{l.north} - position->lat;
  if (dlat < 0 || dlat > int64_t{l.north} - l.south || dlon > static_cast<uint32_t>(l.east) - static_cast<uint32_t>(l.west)) {
    return MDB_NONE;
  }
  uint64_t const cpos = (uint64_t{dlon} << 16) / static_cast<uint64_t>(l.lon_step);
  uint64_t const rpos = (static_cast<uint64_t>(dlat) << 16) / static_cast<uint64_t>(l.lat_step);
  if (interpolate) {
    out->column = cpos >> 16;
    out->row = rpos >> 16;
    out->fx = static_cast<uint32_t>(cpos & 0xFFFF);
    out->fy = static_cast<uint32_t>(rpos & 0xFFFF);
  } else {
    out->column = (cpos + 0x8000) >> 16;
    out->row = (rpos + 0x8000) >> 16;
    out->fx = out->fy = 0;
  }
  return MDB_OK;
}

// A sample of the whole raster by its indexes, as tile and sample within it. Indexes past
// the last row or column come from the raster's edge, except that in a layer spanning the
// whole circle a column past the east edge is column 0 of the first tile of the row.
struct Cell_t {
  uint32_t tile, row, column;
  uint32_t width, height;  // of the tile
};

[[gnu::always_inline]] inline Cell_t Locate(MDB_dem_layer_info_t const& l, uint64_t row, uint64_t column) {
  uint64_t const total_w = uint64_t{l.cols - 1} * l.tile_w + l.last_w;
  uint64_t const total_h = uint64_t{l.rows - 1} * l.tile_h + l.last_h;
  if (column >= total_w) column = SpansCircle(l) ? column - total_w : total_w - 1;
  if (column >= total_w) column = total_w - 1;
  if (row >= total_h) row = total_h - 1;
  // The indexes nearly always fit 32 bits, whose division is the cheaper one.
  uint64_t tc = column <= UINT32_MAX ? uint32_t(column) / l.tile_w : column / l.tile_w;
  uint64_t tr = row <= UINT32_MAX ? uint32_t(row) / l.tile_h : row / l.tile_h;
  if (tc >= l.cols) tc = l.cols - 1;
  if (tr >= l.rows) tr = l.rows - 1;
  return {static_cast<uint32_t>(tr * l.cols + tc), static_cast<uint32_t>(row - tr * l.tile_h),
          static_cast<uint32_t>(column - tc * l.tile_w), TileWidth(l, static_cast<uint32_t>(tc)),
          TileHeight(l, static_cast<uint32_t>(tr))};
}

// The elevation of one sample by its raster indexes: 0 with the elevation, or the failure.
unsigned SampleElevation(MDB_dem_wa_type* dem, MDB_dem_layer_info_t const& l, uint64_t row, uint64_t column, int32_t* out) {
  Cell_t const cell = Locate(l, row, column);
  uint32_t value = 0;
  if (unsigned const s = Sample(dem, l, cell.tile, cell.row, cell.column, &value)) return s;
  *out = Convert(Rule(dem, l), value);
  return MDB_OK;
}

void Forget(MDB_dem_wa_type* dem) {
  dem->dem_lvl = kNoLevel;
  DropLines(dem);
  dem->cur_tile = kNoTile;
  dem->decoder = nullptr;
  dem->line_prev = dem->line_cur = nullptr;
  dem->tiles = nullptr;
  dem->flat = 0;
  dem->tile_flags = 0;
  dem->base = 0;
}

inline uint32_t Align(uint32_t n) {
  constexpr uint32_t a = alignof(UTL_jls_expand_type);
  return (n + a - 1) / a * a;
}

inline uint32_t LineEntries(MDB_dem_layer_info_t const& l) { return (l.tile_w > l.last_w ? l.tile_w : l.last_w) + 3u; }

[[gnu::always_inline]] inline int32_t Bilinear(int32_t s00, int32_t s01, int32_t s10, int32_t s11, uint32_t fy, uint32_t fx) {
  // Scalars, not an array: the four values stay in registers.
  int32_t const nearest = fy >= 32768 ? (fx >= 32768 ? s11 : s10) : (fx >= 32768 ? s01 : s00);
  if (nearest == kMdbNoElevation) return kMdbNoElevation;
  if (s00 == kMdbNoElevation) s00 = nearest;
  if (s01 == kMdbNoElevation) s01 = nearest;
  if (s10 == kMdbNoElevation) s10 = nearest;
  if (s11 == kMdbNoElevation) s11 = nearest;
  int64_t const result = Blend(s00, s01, s10, s11, fy, fx);
  if (result > INT32_MAX || result < -int64_t{INT32_MAX}) return kMdbNoElevation;
  return static_cast<int32_t>(result);
}

}  // namespace mdb_dem

int32_t mdb_dem_to_elevation(MDB_dem_wa_type const* dem, int32_t h) { return mdb_dem::ToElevation(dem->in_metres != 0, h); }

unsigned mdb_dem_read_header(MDB_work_area_tag_type* area, uint8_t first_layer_only) {
  using namespace mdb_dem;
  MDB_dem_wa_type* dem = &area->dem;
  if (!MDB_fopen_chk(dem->file) || area->dem_hdr_ofs < 0) return MDB_FAIL;
  uint32_t const size = mdb_fseek(dem->file, 0, 2);
  dem->dem_size = size == 0xFFFFFFFFu ? 0 : size;
  uint32_t const at = static_cast<uint32_t>(area->dem_hdr_ofs);
  uint8_t head[14];
  if (ReadAt(dem, at, head, sizeof head) != MDB_OK) return MDB_FAIL;
  uint16_t const len = U16(head);
  if (len < 14 || std::memcmp(head + 2, "TALVEX DEM", 10) != 0) return MDB_FAIL;
  // A format this reader does not know carries no usable elevation data.
  if ((U16(head + 12) & 0x7FFF) != 1) return MDB_NONE;
  uint8_t f[20] = {};
  uint32_t const n = len <= 20 || len > 41 ? 20u : len - 21u;
  if (ReadAt(dem, uint64_t{at} + 21, f, n) != MDB_OK) return MDB_FAIL;
  switch (U32(f) & 3) {
    case 0: dem->in_metres = 1; break;
    case 1: dem->in_metres = 0; break;
    default: return MDB_NONE;
  }
  uint16_t const count = U16(f + 4);
  uint16_t const rec_size = U16(f + 10);
  uint32_t const table = U32(f + 12);
  dem->dem_flags = U32(f + 16);
  std::memset(dem->layers, 0, sizeof dem->layers);
  unsigned read = 0;
  uint32_t const records = first_layer_only && count > 0 ? 1u : count;
  for (uint32_t i = 0; i < records; ++i) {
    uint8_t rec[kLayerRecord];
    if (ReadAt(dem, uint64_t{table} + uint64_t{i} * rec_size, rec, sizeof rec) != MDB_OK) return MDB_FAIL;
    if (rec[0] > 1) continue;
    MDB_dem_layer_info_t info;
    uint8_t level = 0;
    if (!ParseLayer(area, rec + 1, &info, &level)) return MDB_FAIL;
    dem->layers[rec[0]][level] = info;
    ++read;
  }
  if (read == 0) return MDB_NONE;
  dem->cur_set = dem->layers[0];
  dem->set_no = 0;
  Forget(dem);
  return MDB_OK;
}

uint32_t MDB_dem_get_min_mem_size(MDB_work_area_tag_type const* area, uint8_t level) {
  using namespace mdb_dem;
  MDB_dem_wa_type const* dem = &area->dem;
  if (!MDB_fopen_chk(dem->file) || dem->cur_set == nullptr || level >= kNoLevel) return 0;
  MDB_dem_layer_info_t const& l = dem->cur_set[level];
  if (l.rec_size == 0) return 0;
  // Room to align the decoder state in any buffer, the state, and two line buffers.
  return alignof(UTL_jls_expand_type) - 1 + Align(sizeof(UTL_jls_expand_type)) + 2 * LineEntries(l) * 2;
}

unsigned MDB_dem_init_read(MDB_work_area_tag_type* area, uint8_t level, void* buffer, uint32_t length, uint32_t* used) {
  using namespace mdb_dem;
  MDB_dem_wa_type* dem = &area->dem;
  if (used != nullptr) *used = 0;
  uint32_t const need = MDB_dem_get_min_mem_size(area, level);
  if (need == 0) return MDB_NONE;
  if (buffer == nullptr || length < need) return MDB_NO_ROOM;
  Forget(dem);
  MDB_dem_layer_info_t const& l = dem->cur_set[level];
  std::memset(buffer, 0, need);
  auto* const bytes = static_cast<uint8_t*>(buffer);
  uintptr_t const start = reinterpret_cast<uintptr_t>(bytes);
  uint32_t const skip = static_cast<uint32_t>((alignof(UTL_jls_expand_type) - start % alignof(UTL_jls_expand_type)) %
                                              alignof(UTL_jls_expand_type));
  auto* const dec = new (bytes + skip) UTL_jls_expand_type{};
  auto* const lines = reinterpret_cast<uint16_t*>(bytes + skip + Align(sizeof(UTL_jls_expand_type)));
  dem->decoder = dec;
  dem->line_cur = lines;
  dem->line_prev = lines + LineEntries(l);
  uint32_t total = need;
  uint64_t const table = uint64_t{l.rows} * l.cols * l.rec_size;
  if (table <= kTileTableMax && length - need >= table &&
      ReadAt(dem, l.tbl_off, bytes + need, static_cast<uint32_t>(table)) == MDB_OK) {
    dem->tiles = bytes + need;
    total += static_cast<uint32_t>(table);
  }
  dec->reader = read_dem_struct;
  dec->source = dem;
  dec->near = l.near;
  dec->line = 0xFFFF;
  dem->dem_lvl = level;
  if (used != nullptr) *used = total;
  return MDB_OK;
}

int32_t mdb_dem_bilinear(int32_t s00, int32_t s01, int32_t s10, int32_t s11, uint32_t fy, uint32_t fx) {
  return mdb_dem::Bilinear(s00, s01, s10, s11, fy, fx);
}

unsigned MDB_dem_get_pnt(MDB_work_area_tag_type* area, scposn_type const* position, uint8_t interpolate, int32_t* elevation) {
  using namespace mdb_dem;
  MDB_dem_wa_type* dem = &area->dem;
  if (elevation != nullptr) *elevation = kMdbNoElevation;
  if (!MDB_fopen_chk(dem->file) || position == nullptr || elevation == nullptr) return MDB_NONE;
  MDB_dem_layer_info_t const* l = Layer(dem);
  if (l == nullptr || l->rec_size == 0) return MDB_NONE;
  if (dem->decoder == nullptr) return MDB_FAIL;
  RasPos_t ras;
  if (unsigned const s = RasterPosition(*l, position, interpolate != 0, &ras)) return s;
  if (!interpolate) return SampleElevation(dem, *l, ras.row, ras.column, elevation);
  // Walking along the rows: the four samples lie in the current tile, in the two lines held
  // (held_row is none for a flat tile, which decodes no lines, and after any tile change).
  if (ras.row == dem->held_row) {
    uint64_t const c = ras.column - dem->tile_col0;  // wraps, and fails the test, west of the tile
    if (c < dem->held_cols) {
      uint16_t const* const up = dem->line_prev + c + 1;
      uint16_t const* const down = dem->line_cur + c + 1;
      if (dem->held_plain == 2) dem->held_plain = PlainLines(dem, *l);
      if (dem->held_plain) {
        int64_t const base = int64_t{dem->base};
        *elevation = PlainBilinear((base + up[0]) * 256, (base + up[1]) * 256, (base + down[0]) * 256,
                                   (base + down[1]) * 256, ras.fy, ras.fx);
        return MDB_OK;
      }
      TileRule_t const rule = Rule(dem, *l);
      *elevation = Bilinear(Convert(rule, up[0]), Convert(rule, up[1]), Convert(rule, down[0]), Convert(rule, down[1]),
                            ras.fy, ras.fx);
      return MDB_OK;
    }
  }
  // Row r before row r + 1, so that a walk along the rows finds both lines decoded. When
  // all four samples lie in one tile they are read from it directly.
  Cell_t const cell = Locate(*l, ras.row, ras.column);
  bool const inside = cell.column + 1 < cell.width && cell.row + 1 < cell.height;
  int32_t s[4];
  if (inside) {
    uint32_t v[4];
    for (unsigned i = 0; i < 4; ++i) {
      if (unsigned const st = Sample(dem, *l, cell.tile, cell.row + i / 2, cell.column + i % 2, &v[i])) return st;
    }
    TileRule_t const rule = Rule(dem, *l);
    for (unsigned i = 0; i < 4; ++i) s[i] = Convert(rule, v[i]);
  } else {
    for (unsigned i = 0; i < 4; ++i) {
      if (unsigned const st = SampleElevation(dem, *l, ras.row + i / 2, ras.column + i % 2, &s[i])) return st;
    }
  }
  *elevation = Bilinear(s[0], s[1], s[2], s[3], ras.fy, ras.fx);
  return MDB_OK;
}

unsigned MDB_dem_get_area_elev_range(MDB_work_area_tag_type* area, MDB_bbox_type const* box, int32_t* highest,
                                     int32_t* lowest) {
  using namespace mdb_dem;
  if (area == nullptr || box == nullptr || highest == nullptr || lowest == nullptr) return MDB_FAIL;
  MDB_dem_wa_type* dem = &area->dem;
  MDB_dem_layer_info_t const* l = Layer(dem);
  if (!MDB_fopen_chk(dem->file) || l == nullptr || l->rec_size == 0) return MDB_NONE;
  MDB_bbox_type const layer{l->north, l->east, l->south, l->west};
  uint8_t overlap = 0;
  MDB_bbxs_ovrlp(box, &layer, &overlap);
  if (!overlap) return MDB_NONE;
  MDB_bbox_type cut;
  MDB_combine_bbxs(&cut, box, &layer);
  RasPos_t nw, se;
  scposn_type const a{cut.north, cut.west}, b{cut.south, cut.east};
  if (RasterPosition(*l, &a, true, &nw) != MDB_OK || RasterPosition(*l, &b, true, &se) != MDB_OK) return MDB_NONE;
  Cell_t const first = Locate(*l, nw.row, nw.column);
  Cell_t const last = Locate(*l, se.row, se.column);
  uint32_t const r0 = first.tile / l->cols, r1 = last.tile / l->cols;
  uint32_t const c0 = first.tile % l->cols, c1 = last.tile % l->cols;
  // Only the tiles whose records lie inside the file can be read: a damaged header may claim
  // billions of tiles in a small file, and the walk over them would not end in any useful time.
  uint64_t readable = uint64_t{l->rows} * l->cols;
  if (dem->tiles == nullptr) {
    uint64_t const first_end = uint64_t{l->tbl_off} + TileRecordBytes(l->rec_flags);
    readable = dem->dem_size < first_end ? 0 : std::min<uint64_t>(readable, (dem->dem_size - first_end) / l->rec_size + 1);
  }
  // Across the east edge of a layer spanning the circle the columns wrap: the columns from
  // c0 to the east edge, then from the west edge to c1.
  bool const wraps = c1 < c0;
  uint32_t const spans[2][2] = {{c0, wraps ? l->cols - 1 : c1}, {0, c1}};
  bool any = false;
  int32_t hi = 0, lo = 0;
  for (uint32_t r = r0; r <= r1; ++r) {
    uint64_t const row = uint64_t{r} * l->cols;
    if (row >= readable) break;
    uint64_t const in_row = readable - row;  // the readable columns of this row: below it
    for (int span = 0; span < (wraps ? 2 : 1); ++span) {
      uint64_t const end = std::min<uint64_t>(spans[span][1], in_row - 1);
      for (uint64_t c = spans[span][0]; c <= end; ++c) {
        TileRecord_t rec;
        if (ReadTileRecord(dem, *l, static_cast<uint32_t>(row + c), &rec) != MDB_OK) continue;
        int32_t const top = mdb_dem_to_elevation(dem, int32_t{rec.base} + rec.max_diff);
        int32_t const bottom = mdb_dem_to_elevation(dem, rec.base);
        if (!any || top > hi) hi = top;
        if (!any || bottom < lo) lo = bottom;
        any = true;
      }
    }
  }
  if (!any) return MDB_NONE;
  *highest = hi;
  *lowest = lo;
  return MDB_OK;
}

void MDB_dem_clr_read(MDB_work_area_tag_type* area) { mdb_dem::Forget(&area->dem); }

unsigned mdb_dem_switch_lyr_typ(MDB_work_area_tag_type* area, uint8_t set) {
  MDB_dem_wa_type* dem = &area->dem;
  if (set > 1) return MDB_FAIL;
  if (set == 1 && (dem->dem_flags & 1) == 0) return MDB_NONE;
  dem->cur_set = dem->layers[set];
  dem->set_no = set;
  mdb_dem::Forget(dem);
  return MDB_OK;
}

unsigned mdb_dem_raster_to_geo(MDB_work_area_tag_type const* area, uint32_t tile, uint32_t row, uint32_t column,
                               scposn_type* position) {
  using namespace mdb_dem;
  MDB_dem_layer_info_t const* l = Layer(&area->dem);
  if (l == nullptr || l->rec_size == 0 || position == nullptr) return MDB_NONE;
  if (uint64_t{tile} >= uint64_t{l->rows} * l->cols) return MDB_FAIL;
  uint64_t const r = uint64_t{tile / l->cols} * l->tile_h + row;
  uint64_t const c = uint64_t{tile % l->cols} * l->tile_w + column;
  position->lat = static_cast<int32_t>(int64_t{l->north} - static_cast<int64_t>(r * static_cast<uint64_t>(l->lat_step)));
  position->lon = static_cast<int32_t>(static_cast<uint32_t>(l->west) + static_cast<uint32_t>(c * static_cast<uint64_t>(l->lon_step)));
  return MDB_OK;
}
