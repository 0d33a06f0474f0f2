/*
 * Turns a location number into a decoded map object. The upper 16 bits of the location name a
 * subdivision and the rest an item in one of its sections, and both record readers load that
 * subdivision first, then its section bounds, then walk the section with a cursor up to the item.
 * Vertices come from a delta bitstream, and extra resolution is added afterwards when the level
 * has it. The work area carries the state between calls: current subdivision, section cursors,
 * location offsets and a per-tile store of decoded subdivision records. Its rgn_num and sect_rgn
 * are zero while a load is unfinished, so a failed load is never taken for a current one.
 */
#include "MDB_Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "GEO_Box.h"
#include "MDB_AuxGeometry.h"
#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MPL_Filter.h"

namespace mdb_geometry {
namespace {

// Base widths of the coordinate bitstream, by the nibble of its first byte.
constexpr uint8_t kWidths[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21, 23};
// Serves both as the failure value of mdb_fseek and as the "absent" mark for labels and field
// positions.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// The bytes an extended record's fields may take after its coordinate stream, read with it.
constexpr uint32_t kFieldsTail = 64;

// These helpers assemble values byte by byte, least significant first, so the source pointer needs
// no alignment.
inline uint16_t U16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t U24(uint8_t const* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }
inline uint32_t U32(uint8_t const* p) { return U24(p) | uint32_t{p[3]} << 24; }
// The 24-bit value lands in the top three bytes of the result, so its bit 23 becomes the sign and
// one unit becomes 256. The bytes 01 00 00 give 256, and FF FF FF gives -256.
inline int32_t S24(uint8_t const* p) { return static_cast<int32_t>(U24(p) << 8); }
inline int32_t S16(uint8_t const* p) { return static_cast<int16_t>(U16(p)); }
// The sum is taken unsigned so that a longitude passing 0x7FFFFFFF wraps round to the negative
// side. A signed addition would overflow there, which is undefined.
inline int32_t Add(int32_t a, uint32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + b); }
// A delta in units of 2^(32 - bits).
inline uint32_t Scale(int32_t delta, unsigned bits) { return static_cast<uint32_t>(delta) << (32 - bits); }

// Seeking to the end moves the file position, so a caller that relies on the position must seek
// again. A failed seek gives 0, which the callers treat as a file with no bytes and ask about
// again next time.
uint32_t FileSize(mdb_file_type file) {
  uint32_t const size = mdb_fseek(file, 0, 2);
  return size == kNone ? 0 : size;
}

// Reads exactly count bytes at an absolute position; 1 for a position outside the file.
unsigned Read(mdb_file_type file, uint64_t position, void* buffer, uint32_t count) {
  // The sum is made in 64 bits, so a large position cannot wrap past the check. The limit keeps
  // the position valid for mdb_fread, which takes it as a signed 32-bit number.
  if (!MDB_fopen_chk(file) || position + count > 0x7FFFFFFFu) return MDB_FAIL;
  // Bytes already held by an open read span are copied from it, without another file read.
  if (uint8_t const* held = mdb_read_span_scope::bytes(file, position, count)) {
    std::memcpy(buffer, held, count);
    return MDB_OK;
  }
  return mdb_fread(file, static_cast<int32_t>(position), buffer, count, nullptr);
}

// Reads up to count bytes at a position, as many as the file holds: the number read.
uint32_t ReadSome(MDB_work_area_tag_type* area, uint64_t position, uint8_t* buffer, uint32_t count) {
  // Zero means the size has not been found yet. It is asked once and then kept in the area for the
  // later reads.
  if (area->rgn_file_sz == 0) area->rgn_file_sz = FileSize(area->rgn_file);
  if (position >= area->rgn_file_sz) return 0;
  uint64_t const left = area->rgn_file_sz - position;
  uint32_t const n = left < count ? static_cast<uint32_t>(left) : count;
  // A failed read counts as no bytes at all, so callers need only compare the result with the
  // number of bytes they require.
  return Read(area->rgn_file, position, buffer, n) == MDB_OK ? n : 0;
}

// The bytes of a stream: straight from the host's window when it holds them all, else
// copied into the given storage. Null when no byte could be had.
uint8_t const* StreamBytes(MDB_work_area_tag_type* area, uint32_t position, uint32_t* count,
                           std::vector<uint8_t>& storage) {
  // The result may point into a read span, the host's window or the caller's storage, so it has to
  // be used before any of these changes. The count is an in-out value, cut to what the file holds
  // after the position.
  if (area == nullptr || *count == 0) return nullptr;
  if (area->rgn_file_sz == 0) area->rgn_file_sz = FileSize(area->rgn_file);
  if (position >= area->rgn_file_sz) return nullptr;
  if (area->rgn_file_sz - position < *count) *count = area->rgn_file_sz - position;
  if (uint8_t const* held = mdb_read_span_scope::bytes(area->rgn_file, position, *count)) return held;
  // The window is asked for only after a seek to the stream's first byte, and is taken only if it
  // covers the whole stream. A partial window falls through to the copy below.
  if (mdb_fseek(area->rgn_file, static_cast<int32_t>(position), 0) == position) {
    uint8_t const* window = nullptr;
    if (mdb_get_fbuf(area->rgn_file, &window, nullptr) >= *count && window != nullptr) return window;
  }
  storage.resize(*count);
  if (Read(area->rgn_file, position, storage.data(), *count) != MDB_OK) return nullptr;
  return storage.data();
}

// Bits of a byte string, least significant bit of each byte first.
class Bits_t {
 public:
  // The last eight bytes (all of a shorter string) are also kept zero-padded, so that every
  // read is one eight-byte load: short streams, the common case, would otherwise read most
  // of their fields byte by byte near their end. Bytes past the end read as 0.
  Bits_t(uint8_t const* data, uint32_t bytes)
      : mData(data), mBytes(bytes), mTotal(uint64_t{bytes} * 8), mTailStart(bytes >= 8 ? bytes - 8 : 0) {
    // With 20 bytes the tail starts at byte 12. A read at byte 15 then loads mTail[3] to
    // mTail[10]: five real bytes followed by three zeros. The array's 16 bytes leave room for an
    // eight-byte load from any index up to 8.
    if (bytes > 0) std::memcpy(mTail, data + mTailStart, bytes - mTailStart);
  }
  bool Get(uint32_t n, uint32_t* value) {
    // A request for more bits than are left fails whole and leaves the position where it was. No
    // field is ever returned partly filled. With n up to 32 and at most 7 bits of offset, one
    // 64-bit word is enough.
    if (mTotal - mPos < n) return false;
    uint64_t const at = mPos >> 3;
    uint64_t word = 0;
    if (at + 8 <= mBytes) {
      std::memcpy(&word, mData + at, 8);
    } else {
      std::memcpy(&word, mTail + (at - mTailStart), 8);
    }
    // Bytes in order, each from its least significant bit: on this little-endian host the
    // eight bytes read as one word hold the bits in stream order.
    *value = static_cast<uint32_t>((word >> (mPos & 7)) & ((uint64_t{1} << n) - 1));
    mPos += n;
    return true;
  }

 private:
  uint8_t const* mData;
  uint64_t mBytes;
  uint64_t mTotal;
  uint64_t mTailStart;
  uint64_t mPos = 0;
  uint8_t mTail[16] = {};
};

// A delta format: bits 0-4 width, bit 6 one sign for all, bit 7 that sign is negative,
// bits 8 and up the magnitude one escape adds.
uint32_t Format(Bits_t& bits, uint8_t base, bool* ok) {
  // One bit says whether all deltas share a sign, and if so the next bit gives it. A base width of
  // 5 with a shared negative sign yields 0xC5.
  uint32_t same = 0, negative = 0;
  *ok = bits.Get(1, &same);
  if (*ok && same) *ok = bits.Get(1, &negative);
  if (same) return base | 0x40u | (negative << 7);
  uint32_t const width = base + 1u;
  // Without a shared sign each delta carries its own, so the width grows by one bit. Base 5 gives
  // width 6 and an escape magnitude of 31, packed as 0x1F06. The widest base, 23, gives 24, which
  // still fits the five width bits.
  return width | (((1u << (width - 1)) - 1) << 8);
}

// Inlined into the vertex loops, which call it twice a vertex.
[[gnu::always_inline]] inline bool Delta(Bits_t& bits, uint32_t format, int32_t* delta) {
  uint32_t const width = format & 0x1F;
  uint32_t v;
  if (format & 0x40) {
    if (!bits.Get(width, &v)) return false;
    *delta = (format & 0x80) ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
    return true;
  }
  // The most negative value of the width is no delta but an escape: it adds the format's magnitude
  // and another field follows. In width 4, the fields -8, 3 mean 7 + 3 = 10, and -8, -3 mean -10.
  // The escape itself has no sign; the last field decides it.
  int64_t const most_negative = -(int64_t{1} << (width - 1));
  int64_t magnitude = 0;
  for (;;) {
    // This also bounds the loop, since a run of escapes uses up the stream and then fails here.
    if (!bits.Get(width, &v)) return false;
    int64_t const value = (v >> (width - 1)) & 1 ? int64_t{v} - (int64_t{1} << width) : int64_t{v};
    if (value == most_negative) {
      magnitude += format >> 8;
      continue;
    }
    int64_t const total = value < 0 ? value - magnitude : value + magnitude;
    *delta = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(total)));
    return true;
  }
}

// The box of refined vertices: 0x80000000 is the most easterly longitude.
MDB_bbox_type RefinedBox(std::vector<scposn_type> const& pnts, uint32_t count) {
  // The fields are in the order north, east, south, west. The first vertex is read
  // unconditionally, so the count must be at least 1; both callers check this first.
  MDB_bbox_type box{pnts[0].lat, pnts[0].lon, pnts[0].lat, pnts[0].lon};
  for (uint32_t k = 1; k < count; ++k) {
    scposn_type const& p = pnts[k];
    box.north = std::max(box.north, p.lat);
    box.south = std::min(box.south, p.lat);
    // Read as a signed number this longitude would be the smallest and would pull the west edge
    // right round the globe. It sets only the east edge. Longitudes 0x7FFFFF00 and 0x80000000 thus
    // give west 0x7FFFFF00 and east 0x80000000.
    if (p.lon == INT32_MIN) {
      box.east = INT32_MIN;
      continue;
    }
    // Once the east edge is 0x80000000 no other longitude can lie beyond it, so it stays. A west
    // edge of 0x80000000 can come only from the first vertex and gives way to the next ordinary
    // longitude.
    if (box.east != INT32_MIN && p.lon > box.east) box.east = p.lon;
    if (box.west == INT32_MIN || p.lon < box.west) box.west = p.lon;
  }
  return box;
}

uint32_t ExtraResolutionArea(MDB_work_area_tag_type const* area) { return mdb_extra_resolution_ofs(area); }
// The low two bits of the word at byte 8 choose how refinement blocks are coded: 0 for a delta
// bitstream like that of the vertices, 1 for fixed-width corrections. Refine refuses 2 and 3.
uint32_t RefinementCoding(MDB_work_area_tag_type const* area) { return U32(area->rgn_ext.b2 + 8) & 3; }

// The refinement block at a position relative to the extra-resolution area: its length
// and where its data starts.
unsigned RefinementBlock(MDB_work_area_tag_type* area, uint32_t relative, uint32_t* length, uint32_t* data) {
  // Reading the length moves this local position past the length field, which leaves it on the
  // first data byte.
  uint32_t at = ExtraResolutionArea(area) + relative;
  if (unsigned const s = mdb_get_var_fld_size(area->rgn_file, &at, length)) return s;
  *data = at;
  return MDB_OK;
}

// Refines the vertices of a record from its refinement block; 2 when nothing was refined.
unsigned Refine(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint32_t count, uint32_t relative) {
  uint32_t length = 0, data = 0;
  if (unsigned const s = RefinementBlock(area, relative, &length, &data)) return s;
  uint32_t const coding = RefinementCoding(area);
  if (coding >= 2) return MDB_FAIL;
  uint32_t refined = 0;
  if (coding == 1) {
    MDB_unpck_er_dlts_ws_type ws;
    ws.nbits = area->refn_bits;
    ws.bytes_left = length;
    ws.wa = area;
    ws.file_pos = data;
    refined = mdb_unpck_nbit_er_dlts(&ws, &record->pnts);
  } else {
    // Refinement deltas count in finer units than the vertices do. With 22 subdivision bits and 2
    // refinement bits the unit drops from 2^10 to 2^8. A sum over 32 would need a negative shift,
    // so it is refused.
    if (uint32_t{area->rgn_bits} + area->refn_bits > 32) return MDB_FAIL;
    MDB_unpck_dlts_ws_type ws;
    ws.shift = static_cast<uint8_t>(area->rgn_bits + area->refn_bits);
    ws.bytes_left = length;
    ws.wa = area;
    ws.file_pos = data;
    refined = mdb_unpck_dlts(&ws, &record->pnts, count, 1);
  }
  if (refined == 0) return 2;
  // The earlier box came from the coarse vertices, so it is replaced. The new one covers just the
  // vertices that received a correction.
  record->bbox = RefinedBox(record->pnts, refined);
  // A single vertex left over at the end without a correction is dropped: of 10 vertices with 9
  // refined, 9 remain. If more than one is left over, the list keeps its length.
  if (record->pnts.size() == refined + 1) record->pnts.pop_back();
  return MDB_OK;
}

// ndx is the number, counted from 1, of the record that starts at cur. The two must change
// together, or an item number would be matched with another record's bytes.
void Rewind(MDB_finfo_type* cursor) {
  cursor->cur = cursor->start;
  cursor->ndx = 1;
}

bool Exhausted(MDB_finfo_type const* cursor) { return cursor->cur >= uint32_t{cursor->start} + cursor->len; }

// Unpacks a record's bitstream (count 2 or more) into its vertex list.
unsigned Unpack(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, scposn_type first, uint32_t position,
                uint32_t bytes, uint8_t flags, uint32_t count) {
  MDB_unpck_dlts_ws_type ws;
  ws.shift = area->rgn_bits;
  ws.flags = flags;
  ws.bytes_left = bytes;
  ws.start = first;
  ws.wa = area;
  ws.file_pos = position;
  // The unpacker appends to the vertex list, so the caller has to clear it first. The first vertex
  // comes from the record's header and is stored even if the bitstream ends at once; a result of 0
  // means the stream could not be used at all.
  if (mdb_unpck_dlts(&ws, &record->pnts, count, 0) == 0) return 2;
  record->bbox = {ws.north, ws.east, ws.south, ws.west};
  record->pnt_data = ws.pnt_data;
  return MDB_OK;
}

// Empties the location record by plain stores: the aggregate's value-initialisation compiled
// to `rep stos`, whose start-up cost was the largest single cost of reading a subdivision
// record in the subdivision walk.
inline void ClearLocations(MDB_work_area_tag_type* area) { std::memset(&area->xloc, 0, sizeof area->xloc); }

// Adds to the list without clearing it, as the caller has done that. The box shrinks to the point
// itself.
void SinglePoint(mdb_ual_type_tag* record, scposn_type first) {
  record->pnts.push_back(first);
  record->bbox = {first.lat, first.lon, first.lat, first.lon};
}

}  // namespace
}  // namespace mdb_geometry

uint32_t mdb_extra_resolution_ofs(MDB_work_area_tag_type const* area) { return mdb_geometry::U32(area->rgn_ext.b2); }

// The lowest set bit among the first three bits of byte 0 gives the size, and the rest is the
// value, low bits first. The sizes hold 7, 14, 21 and 29 bits. The bytes 0A 03 are a two-byte
// field of value 2 + (3 << 6) = 194. If fewer bytes are available than the field needs, the result
// is 0 and the value is left unset.
uint32_t mdb_decode_var_fld_size(uint8_t const* b, uint32_t available, uint32_t* value) {
  if (available == 0) return 0;
  if (b[0] & 1) {
    *value = b[0] >> 1;
    return 1;
  }
  if (b[0] & 2) {
    if (available < 2) return 0;
    *value = (uint32_t{b[0]} >> 2) + (uint32_t{b[1]} << 6);
    return 2;
  }
  if (b[0] & 4) {
    if (available < 3) return 0;
    *value = (uint32_t{b[0]} >> 3) + (uint32_t{b[1]} << 5) + (uint32_t{b[2]} << 13);
    return 3;
  }
  if (available < 4) return 0;
  *value = (uint32_t{b[0]} >> 3) + (uint32_t{b[1]} << 5) + (uint32_t{b[2]} << 13) + (uint32_t{b[3]} << 21);
  return 4;
}

// The first byte is read alone because it tells how many follow. A short field in the last byte of
// a file can therefore still be read. The offset moves only on success, so a caller can tell where
// a failed field began.
unsigned mdb_get_var_fld_size(mdb_file_type file, uint32_t* offset, uint32_t* value) {
  using namespace mdb_geometry;
  if (offset == nullptr || value == nullptr) return MDB_FAIL;
  uint8_t b[4];
  if (unsigned const s = Read(file, *offset, b, 1)) return s;
  // This has to follow the same size rule as mdb_decode_var_fld_size, whose result is not checked
  // below.
  uint32_t const size = (b[0] & 1) ? 1 : (b[0] & 2) ? 2 : (b[0] & 4) ? 3 : 4;
  if (size > 1) {
    if (unsigned const s = Read(file, uint64_t{*offset} + 1, b + 1, size - 1)) return s;
  }
  mdb_decode_var_fld_size(b, size, value);
  *offset += size;
  return MDB_OK;
}

// Reads a pair of numbers packed in one to three bytes; any of the three outputs may be null. The
// width output is the bit count of the second number: 2, 6 or 10. The offset moves only when the
// whole field was read.
unsigned mdb_get_sm_var_sz_fld(mdb_file_type file, uint32_t* offset, uint16_t* first, uint16_t* second,
                               uint8_t* width) {
  using namespace mdb_geometry;
  if (offset == nullptr) return MDB_FAIL;
  uint8_t b[3] = {};
  if (unsigned const s = Read(file, *offset, b, 1)) return s;
  uint16_t f = 0, v = 0;
  uint8_t w = 0;
  uint32_t size = 1;
  // In the one-byte form 0x2C gives first 5 and second 2. In the three-byte form 07 35 12, the
  // second number is 1 + (5 << 6) = 321 and the first is 0x123.
  if ((b[0] & 1) == 0) {
    f = b[0] >> 3, v = (b[0] >> 1) & 3, w = 2;
  } else if ((b[0] & 2) == 0) {
    if (unsigned const s = Read(file, uint64_t{*offset} + 1, b + 1, 1)) return s;
    v = b[0] >> 2, f = b[1], w = 6, size = 2;
  } else {
    if (unsigned const s = Read(file, uint64_t{*offset} + 1, b + 1, 2)) return s;
    uint16_t const word = U16(b + 1);
    v = static_cast<uint16_t>((b[0] >> 2) + ((word & 0x0F) << 6)), f = word >> 4, w = 10, size = 3;
  }
  if (first) *first = f;
  if (second) *second = v;
  if (width) *width = w;
  *offset += size;
  return MDB_OK;
}

// Works in two ways. With refine set it adds deltas to vertices already in the list and returns
// how many it changed. Otherwise it appends the start vertex and each decoded one, sets the box in
// the work space and returns the number of vertices.
uint32_t mdb_unpck_dlts(MDB_unpck_dlts_ws_type* ws, std::vector<scposn_type>* pnts, uint32_t count, uint8_t refine) {
  using namespace mdb_geometry;
  // One buffer per thread keeps its capacity between calls. The next call on the same thread may
  // overwrite it, so ws->cur must not be kept for later use.
  thread_local std::vector<uint8_t> storage;
  uint32_t bytes = ws->bytes_left;
  uint8_t const* data = StreamBytes(ws->wa, ws->file_pos, &bytes, storage);
  // At least one byte is needed for the two width nibbles read below. The shift must be 1 to 32
  // because Scale shifts by 32 minus this number.
  if (data == nullptr || bytes == 0 || ws->shift == 0 || ws->shift > 32) return 0;
  ws->cur = data;
  // The first byte holds the widths, so the bits begin behind it. The low nibble is for longitude
  // and the high one for latitude: 0x52 gives base widths 4 and 7.
  Bits_t bits(data + 1, bytes - 1);
  bool ok = true, ok2 = true;
  ws->lon_fmt = Format(bits, kWidths[data[0] & 0x0F], &ok);
  ws->lat_fmt = ok ? Format(bits, kWidths[data[0] >> 4], &ok2) : 0;
  ok = ok && ok2;
  unsigned const shift = ws->shift;
  int32_t delta_lon = 0, delta_lat = 0;

  if (refine) {
    uint32_t k = 0;
    // Stops at the first of three limits: the requested count, the end of the list or the end of
    // the stream. A vertex whose second delta is missing stays as it was, because both are read
    // before either is added.
    while (ok && k < count && k < pnts->size()) {
      if (!Delta(bits, ws->lon_fmt, &delta_lon) || !Delta(bits, ws->lat_fmt, &delta_lat)) break;
      (*pnts)[k].lon = Add((*pnts)[k].lon, Scale(delta_lon, shift));
      (*pnts)[k].lat = Add((*pnts)[k].lat, Scale(delta_lat, shift));
      ++k;
    }
    return k;
  }

  ws->posn = ws->start;
  ws->pnt_data = 0;
  ws->north = ws->south = ws->start.lat;
  // During the walk these are offsets from the start longitude, not longitudes. They become
  // absolute at the end.
  ws->east = ws->west = 0;
  uint32_t extra = 0;
  bool presence = false;
  uint32_t header = 0;
  if (ok && (ws->flags & 4)) {
    ok = bits.Get(1, &header);
    if (ok && header) {
      // The lowest of the four bits says that each vertex has a presence bit, and the upper three
      // hold the number of extra bits less one. The value 5 means a presence bit and 3 extra bits.
      // The count is therefore 1 to 8.
      uint32_t four = 0;
      ok = bits.Get(4, &four);
      presence = four & 1;
      extra = ((four >> 1) & 7) + 1;
    }
  } else if (ws->flags & 1) {
    // This form has no header in the stream: the caller's flag alone says that each vertex carries
    // one extra bit.
    extra = 1;
  }
  if (extra) ws->pnt_data = 1;
  // Extra bits must be read whether or not they are kept, as they stand between the deltas. This
  // flag decides only whether they are put into the latitude.
  bool const keep = (ws->flags & 2) != 0;
  ws->xtra = static_cast<uint8_t>((presence ? 4 : 0) | (keep ? 8 : 0) | (extra << 4));
  // Reads one vertex's extra bits: false at the end of the stream.
  auto extras = [&bits, presence, extra](uint32_t* value) {
    *value = 0;
    uint32_t present = 1;
    if (presence && !bits.Get(1, &present)) return false;
    return present == 0 || bits.Get(extra, value);
  };
  // The start vertex has extra bits too, placed ahead of the first delta. If they are cut off, the
  // start vertex is still stored and the walk ends there.
  if (ok && extra) {
    uint32_t value = 0;
    ok = extras(&value);
    if (ok && keep) ws->posn.lat = Add(ws->posn.lat, value);
  }
  // The walk keeps its state in locals (the work space may alias the vertex list as far as
  // the compiler knows) and stores it back once.
  uint32_t const lon_fmt = ws->lon_fmt, lat_fmt = ws->lat_fmt;
  uint32_t const start_lon = static_cast<uint32_t>(ws->start.lon);
  scposn_type posn = ws->posn;
  int32_t north = ws->north, south = ws->south, east = 0, west = 0;
  uint32_t stored = 0;
  for (;;) {
    // A count of 0 makes this a dry run that counts vertices without storing them. Any other count
    // stores the whole line, since it is not used as a limit here.
    if (count != 0) pnts->push_back(posn);
    ++stored;
    if (!ok) break;
    if (!Delta(bits, lon_fmt, &delta_lon) || !Delta(bits, lat_fmt, &delta_lat)) break;
    scposn_type next{Add(posn.lat, Scale(delta_lat, shift)), Add(posn.lon, Scale(delta_lon, shift))};
    uint32_t value = 0;
    if (extra) {
      // A vertex whose extra bits are cut off is dropped, although its coordinates were decoded,
      // because the position has not moved yet.
      if (!extras(&value)) break;
      // The position still holds the previous vertex's extra bits in its low byte. With a latitude
      // of 0x10000003 and a delta of 0x200 the sum is 0x10000203, and the mask restores 0x10000200
      // before the new bits go in. At most 8 extra bits exist, so they fit the cleared byte.
      next.lat = static_cast<int32_t>(static_cast<uint32_t>(next.lat) & ~0xFFu);
    }
    posn = next;
    north = std::max(north, next.lat);
    south = std::min(south, next.lat);
    // Measuring from the start keeps a line across the 180 degree meridian in one piece. From
    // 0x7FFFFF00 to 0x80000100 the difference is 0x200, so the east edge grows by that much
    // instead of jumping to the other side.
    int32_t const relative = static_cast<int32_t>(static_cast<uint32_t>(next.lon) - start_lon);
    east = std::max(east, relative);
    west = std::min(west, relative);
    if (extra && keep) posn.lat = static_cast<int32_t>(static_cast<uint32_t>(posn.lat) | value);
  }
  ws->posn = posn;
  ws->north = north;
  ws->south = south;
  ws->east = Add(east, start_lon);
  ws->west = Add(west, start_lon);
  return stored;
}

// Adds fixed-width signed corrections, longitude first, to the vertices already in the list and
// returns how many were corrected. The box in the work space is set only if there was at least
// one.
uint32_t mdb_unpck_nbit_er_dlts(MDB_unpck_er_dlts_ws_type* ws, std::vector<scposn_type>* pnts) {
  using namespace mdb_geometry;
  thread_local std::vector<uint8_t> storage;
  uint32_t bytes = ws->bytes_left;
  uint8_t const* data = StreamBytes(ws->wa, ws->file_pos, &bytes, storage);
  if (data == nullptr || ws->nbits == 0 || ws->nbits > 7) return 0;
  ws->cur = data;
  Bits_t bits(data, bytes);
  uint32_t const width = ws->nbits + 1u;
  // This value marks the end of the corrections. With nbits of 2 each field has 3 bits, -4 ends
  // the stream and -3 to 3 are corrections. Shifted left by 6 they reach at most 192, so a
  // correction stays below 256.
  int32_t const most_negative = -(1 << ws->nbits);
  auto correction = [&bits, width, most_negative](int32_t* value) {
    uint32_t v;
    if (!bits.Get(width, &v)) return false;
    *value = (v >> (width - 1)) & 1 ? static_cast<int32_t>(v) - (1 << width) : static_cast<int32_t>(v);
    return *value != most_negative;
  };
  unsigned const shift = 8u - ws->nbits;
  uint32_t k = 0;
  while (k < pnts->size()) {
    int32_t dlon, dlat;
    // Both corrections are read before either is applied, so a vertex is never moved in one
    // direction only.
    if (!correction(&dlon) || !correction(&dlat)) break;
    (*pnts)[k].lon = Add((*pnts)[k].lon, static_cast<uint32_t>(dlon) << shift);
    (*pnts)[k].lat = Add((*pnts)[k].lat, static_cast<uint32_t>(dlat) << shift);
    ++k;
  }
  if (k > 0) {
    MDB_bbox_type const box = RefinedBox(*pnts, k);
    ws->north = box.north, ws->east = box.east, ws->south = box.south, ws->west = box.west;
  }
  return k;
}

// One subdivision record as mdb_get_rlrec decodes it.
struct mdb_subdiv_rec_type {
  uint32_t off;
  uint16_t len;
  uint16_t child;
  // held says that the decoded fields of this slot are filled in. It is separate from located,
  // because a location record can be read and kept before the subdivision itself has been decoded.
  uint8_t held, level, kinds, last;
  int32_t lat, lon;
  MDB_bbox_type bbox;
  // The extended-type location record as read, when located is set.
  uint8_t located;
  mdb_xloc_type xloc;
};

// A tile's decoded subdivision records, one slot per subdivision (slot 0 unused), with the
// tile fields they were decoded under: when the area's fields differ, every slot is emptied.
struct mdb_subdiv_recs_type {
  uint32_t subdiv_ofs;
  uint16_t count;
  uint8_t min_lvl;
  uint16_t lvl_first_subdiv[9];
  uint8_t lvl_bits[9];
  // The extended-type offsets table the location records were read from.
  uint32_t ext_ofs_ofs, ext_ofs_flags;
  uint16_t ext_ofs_rec_sz, ext_ofs_first_subdiv, ext_ofs_last;
  mdb_file_type tre_file;
  // Points just behind this struct within the same allocation, so the slots have no lifetime of
  // their own.
  mdb_subdiv_rec_type* slots;
};

namespace mdb_geometry {
namespace {

// Compares the area fields that decoding depends on. A field newly used by the decoding must be
// added here and in NewSubdivRecs, or records of another tile could be returned as current.
inline bool SameTile(mdb_subdiv_recs_type const& t, MDB_work_area_tag_type const* area) {
  return t.subdiv_ofs == area->subdiv_ofs && t.count == area->subdiv_cnt && t.min_lvl == area->min_lvl &&
         std::memcmp(t.lvl_first_subdiv, area->lvl_first_subdiv, sizeof t.lvl_first_subdiv) == 0 &&
         std::memcmp(t.lvl_bits, area->lvl_bits, sizeof t.lvl_bits) == 0 && t.ext_ofs_ofs == area->ext_ofs_ofs &&
         t.ext_ofs_flags == area->ext_ofs_flags && t.ext_ofs_rec_sz == area->ext_ofs_rec_sz &&
         t.ext_ofs_first_subdiv == area->ext_ofs_first_subdiv && t.ext_ofs_last == area->ext_ofs_last &&
         t.tre_file == area->tre_file;
}

// Empty records for the area's tile, in place of any it held; null if the allocation fails.
mdb_subdiv_recs_type* NewSubdivRecs(MDB_work_area_tag_type* area) {
  mdb_free_subdiv_recs(area);
  size_t const count = size_t{area->subdiv_cnt} + 1;
  // The zero fill is what marks every slot as empty, as held and located both start at 0. The
  // extra slot allows indexing by subdivision number, which starts at 1.
  void* const block = std::calloc(1, sizeof(mdb_subdiv_recs_type) + count * sizeof(mdb_subdiv_rec_type));
  if (block == nullptr) return nullptr;
  auto* const t = static_cast<mdb_subdiv_recs_type*>(block);
  t->subdiv_ofs = area->subdiv_ofs;
  t->count = area->subdiv_cnt;
  t->min_lvl = area->min_lvl;
  std::memcpy(t->lvl_first_subdiv, area->lvl_first_subdiv, sizeof t->lvl_first_subdiv);
  std::memcpy(t->lvl_bits, area->lvl_bits, sizeof t->lvl_bits);
  t->ext_ofs_ofs = area->ext_ofs_ofs;
  t->ext_ofs_flags = area->ext_ofs_flags;
  t->ext_ofs_rec_sz = area->ext_ofs_rec_sz;
  t->ext_ofs_first_subdiv = area->ext_ofs_first_subdiv;
  t->ext_ofs_last = area->ext_ofs_last;
  t->tre_file = area->tre_file;
  t->slots = reinterpret_cast<mdb_subdiv_rec_type*>(static_cast<uint8_t*>(block) + sizeof(mdb_subdiv_recs_type));
  area->subdiv_recs = t;
  return t;
}

// The area's records, made on first use (null if the allocation fails: the records are
// then read from the file each time).
inline mdb_subdiv_recs_type* SubdivRecs(MDB_work_area_tag_type* area) {
  // The pointer may change with this call, since a tile with other fields gets a new block. Slots
  // must not be kept across it.
  mdb_subdiv_recs_type* const t = area->subdiv_recs;
  if (t != nullptr && SameTile(*t, area)) [[likely]] return t;
  return NewSubdivRecs(area);
}

unsigned DecodeSubdiv(MDB_work_area_tag_type* area, uint16_t n, int level, uint8_t bits, bool detailed);

unsigned ReadLocationFields(MDB_work_area_tag_type* area, uint16_t n);

// Reads subdivision n's extended-type location record into the area (mdb_get_aux_lctn_rec).
// Only a record read whole counts as loaded: after a failure the fields are cleared and the
// record is read again (and fails again) when next needed, rather than its cleared offsets
// standing for a subdivision without extended features.
unsigned ReadLocations(MDB_work_area_tag_type* area, uint16_t n) {
  ClearLocations(area);
  area->xloc_loaded = 0;
  unsigned const status = ReadLocationFields(area, n);
  if (status != MDB_OK) {
    ClearLocations(area);
    return status;
  }
  area->xloc_loaded = 1;
  return MDB_OK;
}

// The location fields of record n (and their lengths from record n + 1).
unsigned ReadLocationFields(MDB_work_area_tag_type* area, uint16_t n) {
  uint32_t const size = area->ext_ofs_rec_sz;
  // With no table, or for a subdivision before the table's first one, the cleared fields are the
  // correct answer: success with zero offsets and lengths.
  if (size == 0 || area->ext_ofs_ofs == 0 || n < area->ext_ofs_first_subdiv) return MDB_OK;
  // ext_ofs_last is used as a count from the first subdivision. With first 10 and count 4,
  // subdivisions 10 to 13 are accepted and 14 fails.
  if (uint32_t{n} >= uint32_t{area->ext_ofs_first_subdiv} + area->ext_ofs_last) return MDB_FAIL;
  thread_local std::vector<uint8_t> storage;
  // A record stores offsets only, so a length is the next record's offset less this one's. Two
  // neighbouring records are read together, which means the table must go on for one record past
  // the last accepted subdivision.
  storage.resize(2 * size);
  uint8_t const* records = storage.data();
  uint64_t const at = area->ext_ofs_ofs + (uint64_t{n} - area->ext_ofs_first_subdiv) * size;
  if (unsigned const s = Read(area->tre_file, at, storage.data(), 2 * size)) return s;
  uint32_t const flags = area->ext_ofs_flags;
  mdb_xloc_type& x = area->xloc;
  // Describes one optional field: whether the flags say it is there, its width in bytes and where
  // to put it. A null len marks a plain value, for which no difference is taken.
  struct Slot_t {
    bool present;
    uint32_t width;
    uint32_t* ofs;
    uint32_t* len;
  };
  bool const refinement = ((flags >> 11) & 7) != 0;
  // The order here is the order of the fields in the record. Absent fields take no bytes, so
  // moving an entry would shift every field after it.
  Slot_t const slots[] = {
      {(flags & 1) != 0, 4, &x.xarea_ofs, &x.xarea_len},
      {(flags & 2) != 0, 4, &x.xline_ofs, &x.xline_len},
      {(flags & 4) != 0, 4, &x.xpnt_ofs, &x.xpnt_len},
      {(flags & 0x400) != 0, ((flags >> 4) & 3) + 1, &x.rgn_cntnt, nullptr},
      {refinement && (flags & 1), 4, &x.xarea_refn_ofs, &x.xarea_refn_len},
      {refinement && (flags & 2), 4, &x.xline_refn_ofs, &x.xline_refn_len},
      {refinement && (flags & 4), 4, &x.xpnt_refn_ofs, &x.xpnt_refn_len},
      {refinement && (flags & 0x4000), 4, &x.area_refn_ofs, &x.area_refn_len},
      {refinement && (flags & 0x8000), 4, &x.line_refn_ofs, &x.line_refn_len},
      {refinement && (flags & 0x10000), 4, &x.pnt_refn_ofs, &x.pnt_refn_len},
      {(flags & 0x20000) != 0, 4, &x.pti_ofs, &x.pti_len},
  };
  uint32_t at_field = 0;
  // With flags 0x402 the line offset takes bytes 0 to 3 and the one-byte content value is at byte
  // 4, so the record must be at least 5 bytes long.
  for (Slot_t const& slot : slots) {
    if (!slot.present) continue;
    if (at_field + slot.width > size) return MDB_FAIL;
    uint32_t here = 0, next = 0;
    for (uint32_t i = 0; i < slot.width; ++i) {
      here |= uint32_t{records[at_field + i]} << (8 * i);
      next |= uint32_t{records[size + at_field + i]} << (8 * i);
    }
    *slot.ofs = here;
    if (slot.len != nullptr) {
      // Offsets must not decrease from one record to the next. The unsigned difference would
      // otherwise wrap to a length of almost 4 GB.
      if (next < here) return MDB_FAIL;
      *slot.len = next - here;
    }
    at_field += slot.width;
  }
  return MDB_OK;
}

}  // namespace
}  // namespace mdb_geometry

// A number outside 1 to subdiv_cnt has no slot and goes straight to the file. Failed reads are not
// kept, so a later call tries again.
unsigned mdb_get_aux_lctn_rec(MDB_work_area_tag_type* area, uint16_t n) {
  using namespace mdb_geometry;
  if (area == nullptr) return MDB_FAIL;
  // The walk reads the location record of every subdivision it enters: a record read once is
  // kept beside the subdivision's decoded record for as long as the tile is open.
  mdb_subdiv_recs_type* const recs = n != 0 && n <= area->subdiv_cnt ? SubdivRecs(area) : nullptr;
  mdb_subdiv_rec_type* const slot = recs != nullptr ? recs->slots + n : nullptr;
  if (slot != nullptr && slot->located) {
    area->xloc = slot->xloc;
    area->xloc_loaded = 1;
    return MDB_OK;
  }
  unsigned const status = ReadLocations(area, n);
  if (status == MDB_OK && slot != nullptr) {
    slot->xloc = area->xloc;
    slot->located = 1;
  }
  return status;
}

// Makes subdivision n current. Decoded fields come from its slot or from the file, and the
// location record is then loaded on request or whenever the level has extra resolution.
unsigned mdb_get_rlrec(MDB_work_area_tag_type* area, uint16_t n, uint8_t with_location) {
  using namespace mdb_geometry;
  if (area == nullptr || n == 0 || n > area->subdiv_cnt) return MDB_FAIL;
  // Zero means no current subdivision. The number is set again only at the very end, so after any
  // failure the record readers load the subdivision anew instead of using half-filled fields.
  area->rgn_num = 0;
  area->xloc_loaded = 0;
  // The walk passes the same upper subdivisions on every search: their decoded records are
  // kept for as long as the tile is open.
  mdb_subdiv_recs_type* const recs = SubdivRecs(area);
  mdb_subdiv_rec_type* const slot = recs != nullptr ? recs->slots + n : nullptr;
  if (slot != nullptr && slot->held) {
    bool const detailed = slot->level == area->min_lvl;
    area->rgn_lvl = slot->level;
    area->rgn_bits = area->lvl_bits[slot->level];
    // Refinement exists at the most detailed level alone, so the bits are worked out again from
    // the flags here, as DecodeSubdiv does.
    area->refn_bits = detailed ? static_cast<uint8_t>((area->ext_ofs_flags >> 11) & 7) : 0;
    area->rgn_off = slot->off;
    area->rgn_len = slot->len;
    area->rgn_kinds = slot->kinds;
    area->rgn_lon = slot->lon;
    area->rgn_lat = slot->lat;
    area->rgn_bbox = slot->bbox;
    area->rgn_last = slot->last;
    area->rgn_child = slot->child;
  } else {
    int level = -1;
    // More detailed levels have lower indexes and later subdivisions, so the first match is the
    // right one. If levels 0, 1 and 2 start at 20, 5 and 1, subdivision 7 belongs to level 1. A
    // start of 0 marks an unused level.
    for (int l = 0; l <= 8; ++l) {
      uint16_t const first = area->lvl_first_subdiv[l];
      if (first != 0 && first <= n) {
        level = l;
        break;
      }
    }
    if (level < 0) return MDB_FAIL;
    uint8_t const bits = area->lvl_bits[level];
    // Coordinates are shifted by 32 minus this value, so it has to lie between 1 and 32.
    if (bits == 0 || bits > 32) return MDB_FAIL;
    bool const detailed = level == area->min_lvl;
    if (unsigned const s = DecodeSubdiv(area, n, level, bits, detailed)) return s;
    if (slot != nullptr) {
      *slot = {area->rgn_off,   area->rgn_len,  area->rgn_child, 1, static_cast<uint8_t>(level),
               area->rgn_kinds, area->rgn_last, area->rgn_lat,   area->rgn_lon, area->rgn_bbox, 0, {}};
    }
  }
  if (with_location || area->refn_bits != 0) {
    if (unsigned const s = mdb_get_aux_lctn_rec(area, n)) return s;
  } else {
    // Without this the previous subdivision's offsets would remain and mdb_get_rrec would build
    // sections from them.
    ClearLocations(area);
  }
  area->rgn_num = n;
  return MDB_OK;
}

namespace mdb_geometry {
namespace {

// Reads and decodes subdivision n's record into the area's current-subdivision fields.
unsigned DecodeSubdiv(MDB_work_area_tag_type* area, uint16_t n, int level, uint8_t bits, bool detailed) {
  // Records take 16 bytes, but only 14 at the most detailed level, which comes last. With F as
  // that level's first subdivision, 16(F - 1) + 14(n - F) equals 14n + 2F - 16. For F = 5 and n =
  // 7 both give 92.
  uint64_t const at = detailed ? uint64_t{area->subdiv_ofs} + 14u * uint64_t{n} +
                                     2u * uint64_t{area->lvl_first_subdiv[level]} - 16u
                               : uint64_t{area->subdiv_ofs} + 16u * (uint64_t{n} - 1u);
  uint8_t r[20];
  // Reads four bytes beyond the record. They hold the next record's data offset, which marks the
  // end of this subdivision's data.
  if (unsigned const s = Read(area->tre_file, at, r, detailed ? 18 : 20)) return s;
  area->rgn_lvl = static_cast<uint8_t>(level);
  area->rgn_bits = bits;
  area->refn_bits = detailed ? static_cast<uint8_t>((area->ext_ofs_flags >> 11) & 7) : 0;
  uint32_t const word = U32(r);
  uint32_t const offset = word & 0x0FFFFFFF;
  uint32_t const next = U32(r + (detailed ? 14 : 16)) & 0x0FFFFFFF;
  // A subdivision's data length is a 16-bit value: a longer or negative one is refused
  // rather than cut to another record's bytes.
  if (next < offset || next - offset > 0xFFFF) return MDB_FAIL;
  area->rgn_off = offset;
  area->rgn_len = static_cast<uint16_t>(next - offset);
  uint16_t const half_width = U16(r + 10), half_height = U16(r + 12);
  // The upper four bits of the first word give kinds 0 to 3, and the top bit of the half height
  // gives kind 4.
  area->rgn_kinds = static_cast<uint8_t>((word >> 28) | ((half_height >> 15) << 4));
  area->rgn_lon = S24(r + 4);
  area->rgn_lat = S24(r + 7);
  // A stored half width of 0 stands for 0x8000, a value that 15 bits cannot hold. At 16 bits per
  // coordinate it becomes 0x80000000, half the circle.
  uint32_t const hw = static_cast<uint32_t>(uint64_t{(half_width & 0x7FFF) ? half_width & 0x7FFFu : 0x8000u}
                                            << (32 - bits));
  uint32_t const hh = static_cast<uint32_t>(uint64_t{(half_height & 0x7FFF) ? half_height & 0x7FFFu : 0x8000u}
                                            << (32 - bits));
  area->rgn_bbox.north = Add(area->rgn_lat, hh);
  area->rgn_bbox.south = Add(area->rgn_lat, 0u - hh);
  // Adding and subtracting half the circle lead to the same longitude. One unit less on the east
  // side keeps a box round the whole globe from collapsing to zero width.
  area->rgn_bbox.east = Add(area->rgn_lon, hw == 0x80000000u ? hw - 1 : hw);
  area->rgn_bbox.west = Add(area->rgn_lon, 0u - hw);
  area->rgn_last = static_cast<uint8_t>(half_width >> 15);
  // The shorter records of the most detailed level end before this field, and the bytes there
  // already belong to the next record.
  area->rgn_child = detailed ? 0 : U16(r + 14);
  return MDB_OK;
}

}  // namespace
}  // namespace mdb_geometry

// Splits the current subdivision's data into sections and sets a cursor at the start of each. It
// needs a subdivision loaded by mdb_get_rlrec. A second call for the same one does nothing, which
// keeps the cursors where they are.
unsigned mdb_get_rrec(MDB_work_area_tag_type* area) {
  using namespace mdb_geometry;
  if (area == nullptr || area->rgn_num == 0) return MDB_FAIL;
  if (area->sect_rgn == area->rgn_num) return MDB_OK;
  area->sect_rgn = 0;
  if (area->rgn_file_sz == 0) area->rgn_file_sz = FileSize(area->rgn_file);
  uint8_t const kinds = area->rgn_kinds & 0x1F;
  uint32_t starts[5] = {}, lengths[5] = {};
  int present[5], count = 0;
  for (int k = 0; k < 5; ++k) {
    if (kinds & (1u << k)) present[count++] = k;
  }
  if (count > 0) {
    // The data opens with a two-byte pointer for each section except the first, which starts right
    // behind the pointers. With three kinds, pointers 30 and 70 and a length of 100, the sections
    // are 4 to 30, 30 to 70 and 70 to 100.
    uint32_t const pointers = 2u * static_cast<uint32_t>(count - 1);
    if (pointers > area->rgn_len) return MDB_FAIL;
    uint8_t table[8] = {};
    uint32_t const n = std::min<uint32_t>(area->rgn_len, 8);
    if (n > 0) {
      if (unsigned const s = Read(area->rgn_file, uint64_t{area->rgn_data_ofs} + area->rgn_off, table, n)) return s;
    }
    uint32_t begin = pointers;
    for (int i = 0; i < count; ++i) {
      uint32_t const end = i + 1 < count ? U16(table + 2 * i) : area->rgn_len;
      // Section ends must rise and stay within the subdivision's data; otherwise the unsigned
      // length below would wrap.
      if (end < begin || end > area->rgn_len) return MDB_FAIL;
      starts[present[i]] = begin;
      lengths[present[i]] = end - begin;
      begin = end;
    }
  }
  // The order matches the kind bits 0 to 3, because the index is used for both.
  MDB_finfo_type* const classic[4] = {&area->pnt_sect, &area->ipnt_sect, &area->line_sect, &area->area_sect};
  for (int k = 0; k < 4; ++k) {
    *classic[k] = {starts[k], starts[k], static_cast<uint16_t>(lengths[k]), 1};
  }
  area->rref_start = static_cast<uint16_t>(starts[4]);
  area->rref_len = static_cast<uint16_t>(lengths[4]);
  uint32_t const flags = area->ext_ofs_flags;
  if (!area->xloc_loaded && ((flags & 7) != 0 || area->refn_bits != 0 || (flags & 0x20000) != 0)) {
    if (unsigned const s = mdb_get_aux_lctn_rec(area, area->rgn_num)) return s;
  }
  mdb_xloc_type const& x = area->xloc;
  // The extended object cursors start at 0, as the reader adds the section's offset itself. The
  // refinement cursors start at their stored offset, which counts from the start of the
  // extra-resolution area.
  uint32_t const sections[9][2] = {{0, x.xarea_len},
                                   {0, x.xline_len},
                                   {0, x.xpnt_len},
                                   {x.xarea_refn_ofs, x.xarea_refn_len},
                                   {x.xline_refn_ofs, x.xline_refn_len},
                                   {x.xpnt_refn_ofs, x.xpnt_refn_len},
                                   {x.area_refn_ofs, x.area_refn_len},
                                   {x.line_refn_ofs, x.line_refn_len},
                                   {x.pnt_refn_ofs, x.pnt_refn_len}};
  MDB_finfo_type* const cursors[9] = {&area->xarea_sect, &area->xline_sect, &area->xpnt_sect,
                                      &area->xarea_refn, &area->xline_refn, &area->xpnt_refn,
                                      &area->area_refn,  &area->line_refn,  &area->pnt_refn};
  for (int k = 0; k < 9; ++k) {
    // Section lengths are 16-bit: a longer part of a section is refused.
    if (sections[k][1] > 0xFFFF) return MDB_FAIL;
    *cursors[k] = {sections[k][0], sections[k][0], static_cast<uint16_t>(sections[k][1]), 1};
  }
  area->sect_rgn = area->rgn_num;
  return MDB_OK;
}

void mdb_init_ual(mdb_ual_type_tag* record, uint32_t location, uint8_t mode) {
  MDB_utl_assert_impl(mode == 0 || mode == 2, "libs/UNT/MDB/mdb_get_cmn", __LINE__);
  record->type = 0;
  record->subtype = 0;
  record->lctn = location;
  record->lbl = mdb_geometry::kNone;
  // The same box is returned by the record readers when no vertices are requested.
  record->bbox = {static_cast<int32_t>(0xBFFFFFFFu), 0, static_cast<int32_t>(0xBFFFFFFFu), 0};
  mdb_init_lcl_flds(&record->lcl_flds, mode);
  record->tz_ref = mdb_geometry::kNone;
  record->pnt_data = 0;
  record->pnts.clear();
}

// Reads the item named by record->lctn, which the caller must set first. The low 15 bits of the
// request choose the geometry: 0 for none, 1 for the first vertex, more for the whole line.
// MDB_NONE means that the section has ended or the filter left the object out.
unsigned mdb_get_common(MDB_work_area_tag_type* area, MDB_finfo_type* section, mdb_ual_type_tag* record,
                        uint16_t request, MDB_finfo_type* refinement) {
  using namespace mdb_geometry;
  if (area == nullptr || section == nullptr || record == nullptr || refinement == nullptr) return MDB_FAIL;
  // Lines are told from other objects by the address of the section, so the caller has to pass the
  // area's own cursor and not a copy.
  bool const line = section == &area->line_sect;
  uint8_t const mode = line ? 2 : 0;
  record->subtype = 0;
  auto const subdivision = static_cast<uint16_t>(record->lctn >> 16);
  uint32_t const item = record->lctn & kMdbLctnItem;
  unsigned status = MDB_OK;
  if (area->rgn_num != subdivision) status = mdb_get_rlrec(area, subdivision, 0);
  if (status == MDB_OK && area->sect_rgn != area->rgn_num) status = mdb_get_rrec(area);
  if (status != MDB_OK) {
    mdb_init_lcl_flds(&record->lcl_flds, mode);
    return status;
  }
  if (section->len == 0) return MDB_NONE;
  if (item == 0) return MDB_FAIL;
  // Records have no index and can be walked only forwards. Asking for the item the cursor stands
  // at goes on from there; any other item, earlier or later, starts again from record 1. Both
  // cursors go back together to stay in step.
  if (item != section->ndx) {
    Rewind(section);
    Rewind(refinement);
  }
  uint8_t header[10] = {};
  uint32_t header_size = 0, stream = 0, block = 0;
  uint64_t const data = uint64_t{area->rgn_data_ofs} + area->rgn_off;
  while (item >= section->ndx) {
    if (Exhausted(section)) return MDB_NONE;
    // Each record has one refinement block, so the second cursor moves by one block for each
    // record passed. After the loop, block holds the start of the wanted record's block.
    if (area->refn_bits != 0) {
      block = refinement->cur;
      uint32_t at = ExtraResolutionArea(area) + refinement->cur, length = 0;
      uint32_t const field = at;
      if (unsigned const s = mdb_get_var_fld_size(area->rgn_file, &at, &length)) return s;
      refinement->cur += (at - field) + length;
      ++refinement->ndx;
    }
    std::memset(header, 0, sizeof header);
    // A header has 9 or 10 bytes. Ten are requested, but 9 are enough, so that a record at the end
    // of the file can still be read.
    if (ReadSome(area, data + section->cur, header, 10) < 9) return MDB_FAIL;
    header_size = (header[0] & 0x80) ? 10 : 9;
    // The stored length leaves out the byte with the two widths, hence the 1. A one-byte length of
    // 12 means a 13-byte stream and a record of 22 bytes.
    stream = (header_size == 10 ? U16(header + 8) : header[8]) + 1u;
    uint32_t const next = section->cur + header_size + stream;
    if (next > uint32_t{section->start} + section->len) return MDB_FAIL;
    section->cur = next;
    ++section->ndx;
  }
  record->pnts.clear();
  record->type = header[0] & 0x7F;
  record->lbl = U24(header + 1);
  // The header gives the first vertex as signed 16-bit offsets from the subdivision's centre, in
  // units set by the subdivision's bits.
  scposn_type const first{Add(area->rgn_lat, Scale(S16(header + 6), area->rgn_bits)),
                          Add(area->rgn_lon, Scale(S16(header + 4), area->rgn_bits))};
  mdb_init_lcl_flds(&record->lcl_flds, mode);
  record->pnt_data = 0;
  // The filter is asked only after both cursors have passed the record, so an object left out does
  // not upset the reading of the next item.
  if (area->active_filter != nullptr &&
      !area->active_filter->has(static_cast<uint16_t>(line ? record->type & 0x3F : record->type & 0x7F), 0)) {
    return MDB_NONE;
  }
  uint32_t const count = request & 0x7FFF;
  if (count == 0) {
    record->bbox = {static_cast<int32_t>(0xBFFFFFFFu), 0, static_cast<int32_t>(0xBFFFFFFFu), 0};
    return MDB_OK;
  }
  if (count == 1) {
    SinglePoint(record, first);
  } else {
    uint8_t flags = 0;
    // When the top two bits of the 24-bit label are both set, each vertex of the line has one
    // extra bit. Flag 1 makes the unpacker step over it, and 3 also keeps it in the latitude.
    if (line && ((record->lbl >> 22) & 3) == 3) flags = (request & kMdbKeepExtraBits) ? 3 : 1;
    // The cursor already stands behind the record, so the stream start is found by going back over
    // its length.
    uint32_t const stream_at = static_cast<uint32_t>(data + section->cur - stream);
    if (unsigned const s = Unpack(area, record, first, stream_at, stream, flags, count)) return s;
  }
  if (area->refn_bits != 0) return Refine(area, record, count, block);
  return MDB_OK;
}

// Reads an extended line or area in the same cursor-driven way as mdb_get_common. These records do
// not store their full length, so the optional fields of skipped records must be worked through
// too, just to find where the next one starts.
unsigned mdb_aux_get_common(MDB_work_area_tag_type* area, MDB_finfo_type* section, mdb_ual_type_tag* record,
                            uint16_t request, MDB_aux_info_tag_type* aux, MDB_finfo_type* refinement,
                            uint8_t is_area) {
  using namespace mdb_geometry;
  if (area == nullptr || section == nullptr || record == nullptr || refinement == nullptr) return MDB_FAIL;
  uint8_t const mode = is_area ? 0 : 2;
  uint8_t const flags = (request & kMdbKeepExtraBits) ? 6 : 4;
  auto const subdivision = static_cast<uint16_t>(record->lctn >> 16);
  uint32_t const item = record->lctn & kMdbLctnItem;
  unsigned status = MDB_OK;
  // The location record is requested here because it says where in the extended data this
  // subdivision's part begins.
  if (area->rgn_num != subdivision) {
    status = mdb_get_rlrec(area, subdivision, 1);
  } else if (!area->xloc_loaded) {
    status = mdb_get_aux_lctn_rec(area, subdivision);
  }
  if (status == MDB_OK && area->sect_rgn != area->rgn_num) status = mdb_get_rrec(area);
  if (status != MDB_OK) return status;
  if (section->len == 0) return MDB_NONE;
  if (item == 0) return MDB_FAIL;
  if (item != section->ndx) {
    Rewind(section);
    Rewind(refinement);
  }
  uint32_t const* table = is_area ? area->ext_area_blk : area->ext_line_blk;
  uint64_t const part = uint64_t{table[0]} + (is_area ? area->xloc.xarea_ofs : area->xloc.xline_ofs);
  uint32_t const count = request & 0x7FFF;
  while (item >= section->ndx) {
    if (Exhausted(section)) return MDB_NONE;
    bool const wanted = section->ndx == item;
    uint64_t const at = part + section->cur;
    uint8_t header[10] = {};
    uint32_t const got = ReadSome(area, at, header, 10);
    uint32_t geometry = 0;
    // Six fixed bytes are followed by the geometry length. For a record at 1000 with length byte
    // 0x29 the length is 20, so the geometry runs from 1007 to 1027 and the optional fields start
    // there.
    uint32_t const field = got > 6 ? mdb_decode_var_fld_size(header + 6, got - 6, &geometry) : 0;
    if (field == 0) return MDB_FAIL;
    uint64_t const geometry_at = at + 6 + field;
    uint64_t position = geometry_at + geometry;
    if (position > 0xFFFFFFFFu) return MDB_FAIL;
    // The coordinate stream and the fields behind it in one host read.
    mdb_read_span_scope const span(area->rgn_file, static_cast<uint32_t>(geometry_at), geometry + kFieldsTail,
                                   area->rgn_file_sz);
    auto const type = static_cast<uint16_t>((is_area ? 0x80 : 0x40) + header[0]);
    auto const subtype = static_cast<uint8_t>(header[1] & 0x1F);
    scposn_type const first{Add(area->rgn_lat, Scale(S16(header + 4), area->rgn_bits)),
                            Add(area->rgn_lon, Scale(S16(header + 2), area->rgn_bits))};
    mdb_init_lcl_flds(&record->lcl_flds, mode);
    record->pnt_data = 0;
    bool kept = false;
    if (wanted) {
      record->pnts.clear();
      record->type = type;
      record->subtype = subtype;
      record->lbl = 0;
      kept = area->active_filter == nullptr || area->active_filter->has(type, subtype);
    }
    auto pos = static_cast<uint32_t>(position);
    // The second header byte says which fields follow the geometry: bit 5 a label, bit 7 class
    // fields and bit 6 local fields. They must be taken in exactly this order, since each starts
    // where the one before it ended.
    if (header[1] & 0x20) {
      if (wanted && kept) {
        uint8_t label[3];
        if (unsigned const s = Read(area->rgn_file, pos, label, 3)) return s;
        // A label with either of its top two bits set is stored as 0.
        record->lbl = label[2] >= 0x40 ? 0 : U24(label);
      }
      pos += 3;
    }
    // The call is made for skipped records as well, with a null target, because the position has
    // to move past these fields.
    if (header[1] & 0x80) {
      uint8_t const kind = is_area ? kMdbClassKindArea : kMdbClassKindLine;
      if (unsigned const s = mdb_get_class_flds(area, kind, type, subtype, &pos, wanted && kept ? aux : nullptr))
        return s;
    }
    if (header[1] & 0x40) {
      if (unsigned const s = mdb_get_lcl_flds(area, table, &pos, wanted && kept ? &record->lcl_flds : nullptr))
        return s;
    }
    if (table[3] != 0) mdb_get_gbl_flds(area, table, &pos);
    if (wanted && kept && is_area) {
      record->tz_ref = record->lcl_flds.pos_c;
      // The height test uses positions found while reading the local fields, so it cannot run
      // before them. It can turn a wanted record into one that is left out, yet the cursors below
      // still move.
      if (area->bldg_fltr_on) {
        uint8_t keep = 1;
        if (unsigned const s = mdb_filter_building_by_height(area, record, &keep)) return s;
        kept = keep != 0;
      }
    }
    // Huffman-coded geometry (a table named by RGN flags bits 1-4) in place of the bitstream.
    bool const huffman = (area->rgn_flags & 0x1E) != 0;
    if (wanted && kept && huffman) {
      if (count == 0) {
        record->bbox = {static_cast<int32_t>(0xBFFFFFFFu), 0, static_cast<int32_t>(0xBFFFFFFFu), 0};
      } else {
        // The first vertex, then the stream's (which also refines the first at the most
        // detailed level); an area's stream has no header.
        SinglePoint(record, first);
        if (count != 1 || area->refn_bits != 0) {
          if (unsigned const s = mdb_fetch_aux_huff_geo_frmt2(area, static_cast<uint32_t>(geometry_at), area->rgn_bits,
                                                              area->refn_bits, geometry, record,
                                                              count == 1 ? uint16_t{1} : request, is_area))
            return s;
        }
      }
    } else if (wanted && kept) {
      if (count == 0) {
        record->bbox = {static_cast<int32_t>(0xBFFFFFFFu), 0, static_cast<int32_t>(0xBFFFFFFFu), 0};
      } else if (count == 1) {
        SinglePoint(record, first);
      } else if (unsigned const s = Unpack(area, record, first, static_cast<uint32_t>(geometry_at), geometry,
                                           flags, count)) {
        return s;
      }
    }
    // The refinement cursor steps past every record's block, whether or not its vertices
    // were asked, so that records read in any order and with any vertex request stay in step.
    // Huffman-coded geometry carries its own extra resolution and has no block.
    if (area->refn_bits != 0 && !huffman) {
      uint32_t const block = refinement->cur;
      uint32_t at_block = ExtraResolutionArea(area) + block, length = 0;
      uint32_t const start = at_block;
      if (unsigned const s = mdb_get_var_fld_size(area->rgn_file, &at_block, &length)) return s;
      if (wanted && kept && count != 0) {
        if (unsigned const s = Refine(area, record, count, block)) return s;
      }
      refinement->cur += (at_block - start) + length;
      ++refinement->ndx;
    }
    // The record's full size is the distance from its first byte to the end of its last field. The
    // sum is made in 64 bits and checked against the section before the cursor moves.
    uint64_t const next = uint64_t{section->cur} + (pos - at);
    if (next > uint64_t{section->start} + section->len) return MDB_FAIL;
    section->cur = static_cast<uint32_t>(next);
    ++section->ndx;
    // The cursor already points at the following record, so a caller can ask for the next item
    // without a rewind even when this one was filtered out.
    if (wanted) return kept ? MDB_OK : MDB_NONE;
  }
  return MDB_NONE;
}

// Leaves a building out only when its height is known and too low. With the filter off, no height
// field or an unreadable one, the answer is to keep it and the result is still MDB_OK.
unsigned mdb_filter_building_by_height(MDB_work_area_tag_type* area, mdb_ual_type_tag const* record, uint8_t* keep) {
  if (area == nullptr || record == nullptr || keep == nullptr) return MDB_FAIL;
  *keep = 1;
  MDB_lcl_field_type const& f = record->lcl_flds;
  if (!area->bldg_fltr_on || f.hgtdepth_pos == mdb_geometry::kNone || f.pos_c != mdb_geometry::kNone) return MDB_OK;
  MDB_lcl_hgtdepth_type value;
  if (MDB_get_lcl_hgtdepth(area, f.hgtdepth_pos, &value) != MDB_OK) return MDB_OK;
  if ((value.hd_flags & 1) == 0) return MDB_OK;
  // Bits 1 and 2 of the flags pick the factor for the value. Flags of 3 choose factor 3, so a
  // value of 100 counts as 300 and passes any minimum up to 300. The product is made in 64 bits so
  // that it cannot overflow.
  constexpr uint32_t kFactors[4] = {33, 3, 107, 11};
  *keep = uint64_t{value.hd_value} * kFactors[(value.hd_flags >> 1) & 3] >= area->bldg_min_hgt ? 1 : 0;
  return MDB_OK;
}

geo::Box_t mdb_ual_type_tag::BoundingBox() const { return bbox; }

void MDB_ual_copy(mdb_ual_type_tag* dst, mdb_ual_type_tag const* src) {
  // The assignment below copies the vertex list as well, so changing one record's vertices later
  // leaves the other's alone.
  if (dst == src) return;
  *dst = *src;
}
