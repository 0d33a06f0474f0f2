/*
 * Decodes records of a multimodal transit file on request. Opening the work area copies section
 * offsets, record sizes and layout words out of the header, and the lookups depend on these, so it
 * has to come first. A lookup places a record reader at a section offset plus a record offset; the
 * reader takes bytes from a cached window while one covers them and otherwise from a bit buffer
 * refilled by mdb_mmr_rebuffer. With a record cache attached, decoded stop and access records are
 * also kept in its slots, and a missed stop brings in its neighbours. Map ownership comes from the
 * map table, whose first four records stay in the work area.
 */
#include "MDB_TransitFile.h"

#include <cstring>

#include "MDB_HostPort.h"
#include "MDB_Search.h"
#include "MDB_TransitRecordCache.h"

namespace mdb_transit_file {

// Little-endian, so the bytes 34 12 (hex) give 0x1234. Assembling single bytes also works at the
// odd and unaligned positions the header uses.
uint32_t U16(uint8_t const* h, unsigned at) { return uint32_t{h[at]} | uint32_t{h[at + 1]} << 8; }
uint32_t U32(uint8_t const* h, unsigned at) { return U16(h, at) | U16(h, at + 2) << 16; }

// Headers up to this length widen the bounds east and west by kBoundsWidening.
constexpr uint32_t kShortHeader = 150;
// In coordinate units of 2^32 to the circle, the scale rte_multi_straight_distance works with;
// there 1070000 units come to about 9984 metres along the equator.
constexpr int32_t kBoundsWidening = 1070000;
// The five 32-bit fields that are decoded. The step from one record to the next is the header's
// mapTableRecordSize, not this constant.
constexpr uint32_t kMapRecordBytes = 20;
constexpr uint32_t kMaxNames = 4;

// (code + 1) bytes for the 2-bit code at bit `shift` of a layout word.
uint32_t Width(uint32_t layout, unsigned shift) { return ((layout >> shift) & 3u) + 1; }

// The byte length of a variable-size field from its first byte.
uint32_t VarSizeBytes(uint32_t first) {
  // The count of trailing zero bits tells the length: a low bit of 1 means one byte, 10 two, 100
  // three and 000 four. For instance 0x0C ends in 100 and starts a three-byte field.
  if (first & 1) return 1;
  if ((first & 3) == 2) return 2;
  if ((first & 7) == 4) return 3;
  return 4;
}

// A list of (language, label reference) pairs behind its length field; 2 beyond four.
unsigned GetNames(mdb_mmr_record_reader& r, uint32_t width, MDB_multi_name_type* names) {
  uint32_t length = 0;
  if (unsigned const s = r.GetVarSize(&length)) return s;
  // A pair takes one language byte and `width` label bytes, so a length of 9 with width 2 gives
  // three pairs.
  uint32_t const count = length / (width + 1);
  // Tested before the first pair is stored, so names[] is not written past kMaxNames entries.
  if (count > kMaxNames) return MDB_NO_ROOM;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t language = 0;
    if (unsigned const s = r.Get(1, &language)) return s;
    if (unsigned const s = r.Get(width, &names[i].label)) return s;
    names[i].language = static_cast<uint8_t>(language);
  }
  return MDB_OK;
}

// A system or company record: its flags byte and names; 3 for a reference of all ones, a
// file without the section (offset 0) or a reference past it.
unsigned StartNamed(_MDB_multi_nod_wa_type const* wa, uint32_t offset, uint32_t size, uint32_t ref,
                    mdb_mmr_record_reader& r, uint32_t* flags, MDB_multi_name_type* names) {
  if (ref == 0xFFFFFFFFu || offset == 0 || ref >= size) return MDB_NONE;
  // The sum is formed in 64 bits, so an offset beyond 4 GiB fails the size test in Start instead
  // of wrapping to a position inside the file.
  if (unsigned const s = r.Start(wa, uint64_t{offset} + ref)) return s;
  if (unsigned const s = r.Get(1, flags)) return s;
  // The reader is left right behind the names, where the callers go on with the optional fields
  // their flags byte announces.
  return GetNames(r, Width(wa->nameLayout, 0), names);
}

// The first map table record with this map id: its index, or false.
bool FindMap(_MDB_multi_nod_wa_type const* wa, uint32_t map_id, _MDB_multi_map_table_type* record) {
  for (uint32_t i = 0; i < wa->mapTableCount; ++i) {
    // A record that cannot be read ends the walk with the same answer as a missing map. After
    // false, *record may hold some other map's data and must not be used.
    if (MDB_get_multimodal_map_info(wa, record, i) != MDB_OK) return false;
    if (record->mapId == map_id) return true;
  }
  return false;
}

// The first map table record whose range (offset, size of the stop or access section)
// holds the offset.
bool FindOwner(_MDB_multi_nod_wa_type const* wa, uint32_t offset, bool stops, _MDB_multi_map_table_type* record) {
  for (uint32_t i = 0; i < wa->mapTableCount; ++i) {
    if (MDB_get_multimodal_map_info(wa, record, i) != MDB_OK) return false;
    // Both ranges are relative to their section and half-open. With 64-bit values from + size
    // cannot wrap, and a map with size 0 owns nothing.
    uint64_t const from = stops ? record->mapStopOffset : record->mapAccessOffset;
    uint64_t const size = stops ? record->mapStopSize : record->mapAccessSize;
    if (offset >= from && offset < from + size) return true;
  }
  return false;
}

// Reads the stop record at this offset inside the stop section.
unsigned ReadStop(_MDB_multi_nod_wa_type const* wa, uint32_t offset, _MDB_multi_stop_node_type* stop) {
  *stop = _MDB_multi_stop_node_type();
  // The stop id below divides by the record size. The id counts records over the whole section
  // from 1, so offset 36 with 12-byte records is stop 4. The mapId is left to the caller.
  if (wa->stopRecordSize == 0) return MDB_FAIL;
  mdb_mmr_record_reader r;
  mdb_fbitbuf_tag_type* fb = nullptr;
  if (unsigned const s = r.Start(wa, uint64_t{wa->stopOffset} + offset)) return s;
  if (unsigned const s = r.Bits(&fb)) return s;
  uint32_t fwd = 0, rev = 0;
  if (unsigned const s = read_mmr_stop_record(fb, wa->stopLayout, stop, &fwd, &rev)) return s;
  stop->stopId = offset / wa->stopRecordSize + 1;
  // Segment indices are stored from 1, and 0 means no segment, which leaves the field at its
  // default. Index 5 with a unit of 8 becomes offset 32.
  if (fwd != 0) stop->fwdSegmentOffset = (fwd - 1) * uint32_t{wa->fwdSegmentUnit};
  if (rev != 0) stop->revSegmentOffset = (rev - 1) * uint32_t{wa->revSegmentUnit};
  return MDB_OK;
}

// Reads one access record, from its cache slot when possible. The accessId and mapId are not part
// of what is cached: both callers set them after this returns, on a hit as well as on a miss.
unsigned ReadAccess(_MDB_multi_nod_wa_type const* wa, uint32_t offset, RTE_multi_access_node_type* access,
                    uint32_t* stop_index) {
  MDB_multi_record_cache_type::Access_t* slot = nullptr;
  // A slot is chosen by record index, so only offsets that start a record use the cache. An offset
  // inside a record would share the index of the record around it.
  if (wa->recordCache != nullptr && wa->accessRecordSize != 0 && offset % wa->accessRecordSize == 0) {
    slot = &wa->recordCache->AccessSlot(offset / wa->accessRecordSize);
    // The slot remembers which offset it holds, and only an exact match counts as a hit.
    if (slot->offset == offset) {
      *access = slot->access;
      *stop_index = slot->stopIndex;
      return MDB_OK;
    }
  }
  *access = RTE_multi_access_node_type();
  mdb_mmr_record_reader r;
  mdb_fbitbuf_tag_type* fb = nullptr;
  if (unsigned const s = r.Start(wa, uint64_t{wa->accessOffset} + offset)) return s;
  if (unsigned const s = r.Bits(&fb)) return s;
  if (unsigned const s = read_mmr_access_record(fb, wa->accessLayout, access, stop_index)) return s;
  // The stop index counts from 1 like the segment indices. For 0 the stopOffset keeps its default,
  // and the raw index goes back to the caller so that it can tell the two apart.
  if (*stop_index != 0) access->stopOffset = (*stop_index - 1) * uint32_t{wa->stopRecordSize};
  // Written only after all fields were read, so a failed read leaves the slot's former record
  // intact.
  if (slot != nullptr) slot->offset = offset, slot->stopIndex = *stop_index, slot->access = *access;
  return MDB_OK;
}

// Stop records decoded together into the cache: the aligned group of records around a
// missed one, read by one reader, since the search asks for neighbouring stops in turn.
constexpr uint32_t kStopRun = 16;

// The bytes the fields of a stop record take with this layout.
uint32_t StopFieldBytes(uint32_t layout) {
  // Six bytes for the two 24-bit coordinates, then forward index, POI key and, with bit 4, a
  // reverse index as wide as the forward one. Layout 0x15 gives 6 + 2 + 2 + 2 = 12.
  return 6 + Width(layout, 0) + Width(layout, 2) + ((layout & 0x10u) ? Width(layout, 0) : 0);
}

// The owning maps of the n records from `first` (offsets inside the stop section, `size`
// apart): for each, the map of the first table record whose range holds it, as FindOwner
// gives; 0 for a record no range holds. One walk of the map table for the whole run.
bool RunOwners(_MDB_multi_nod_wa_type const* wa, uint32_t first, uint32_t n, uint32_t size, uint32_t* map_ids,
               bool* owned) {
  // Counts the records still without an owner, so the walk can stop as soon as the run is settled,
  // often before the table's end.
  uint32_t left = n;
  for (uint32_t i = 0; i < n; ++i) owned[i] = false;
  for (uint32_t t = 0; t < wa->mapTableCount && left > 0; ++t) {
    _MDB_multi_map_table_type record;
    if (MDB_get_multimodal_map_info(wa, &record, t) != MDB_OK) return false;
    uint64_t const from = record.mapStopOffset, to = from + record.mapStopSize;
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t const offset = first + uint64_t{i} * size;
      // Testing owned[i] first lets the earliest table record win where ranges overlap, which
      // keeps the result equal to FindOwner's.
      if (!owned[i] && offset >= from && offset < to) owned[i] = true, map_ids[i] = record.mapId, --left;
    }
  }
  return true;
}

// Fills cache slots as far as it can and reports nothing: any failure just ends the run, and slots
// filled by then stay valid. The caller must look at its slot again and read the record singly if
// it is not there. Needs a record cache and a record size other than 0, both tested by
// RTE_get_stop_info_by_offset.
void FillStopRun(_MDB_multi_nod_wa_type const* wa, uint32_t index) {
  uint32_t const size = wa->stopRecordSize;
  uint32_t const fields = StopFieldBytes(wa->stopLayout);
  // The reader only moves forward, so it cannot step through records whose fields reach into the
  // next record.
  if (fields > size) return;
  uint32_t const count = wa->stopSize / size;
  uint32_t const first = index - index % kStopRun;
  // Clips the group to the section: with 40 records, index 37 gives first 32 and n 8. A group
  // starting past the last record gives 0.
  uint32_t const n = count > first ? (count - first < kStopRun ? count - first : kStopRun) : 0;
  if (n == 0) return;
  uint32_t map_ids[kStopRun] = {};
  bool owned[kStopRun] = {};
  // Ownership is settled before any slot is written, because a cached stop must carry its mapId.
  if (!RunOwners(wa, first * size, n, size, map_ids, owned)) return;
  mdb_mmr_record_reader r;
  if (r.Start(wa, uint64_t{wa->stopOffset} + uint64_t{first} * size) != MDB_OK) return;
  uint32_t const index_width = Width(wa->stopLayout, 0), key_width = Width(wa->stopLayout, 2);
  for (uint32_t i = 0; i < n; ++i) {
    // The fields of read_mmr_stop_record, in its order and widths.
    _MDB_multi_stop_node_type stop;
    uint32_t lat = 0, lon = 0, fwd = 0, rev = 0;
    if (r.Get(3, &lat) != MDB_OK || r.Get(3, &lon) != MDB_OK || r.Get(index_width, &fwd) != MDB_OK ||
        r.Get(key_width, &stop.poiKey) != MDB_OK) {
      return;
    }
    if ((wa->stopLayout & 0x10u) && r.Get(index_width, &rev) != MDB_OK) return;
    // The 24 stored bits become the top bits of the 32-bit coordinate, so the sign is right and
    // the low eight bits are 0.
    stop.lat = static_cast<int32_t>(lat << 8);
    stop.lon = static_cast<int32_t>(lon << 8);
    // Near the file's end a reader started at the record itself may see other bytes.
    if (uint64_t{wa->stopOffset} + uint64_t{first + i} * size + fields > wa->fileSize) return;
    // A stop without an owning map is not cached; the single read then reports the failure. Its
    // bytes are still consumed, as the next record is reached only by reading on.
    if (owned[i]) {
      stop.stopId = first + i + 1;
      stop.mapId = map_ids[i];
      if (fwd != 0) stop.fwdSegmentOffset = (fwd - 1) * uint32_t{wa->fwdSegmentUnit};
      if (rev != 0) stop.revSegmentOffset = (rev - 1) * uint32_t{wa->revSegmentUnit};
      MDB_multi_record_cache_type::Stop_t& slot = wa->recordCache->StopSlot(first + i);
      slot.offset = (first + i) * size;
      slot.stop = stop;
    }
    // The record's padding up to the next record.
    for (uint32_t pad = size - fields; pad > 0;) {
      // A fetched value holds 32 bits, so the padding is skipped at most four bytes at a time: 10
      // bytes go as 4, 4 and 2.
      uint32_t const take = pad < 4 ? pad : 4;
      uint32_t unused = 0;
      if (r.Get(take, &unused) != MDB_OK) return;
      pad -= take;
    }
  }
}

// What the comparison callback of the POI search needs. The callback can only answer that a probe
// failed, so the reader's code travels back in status.
struct PoiSearch_t {
  _MDB_multi_nod_wa_type const* wa;
  uint32_t base;  // the map's first stop record, inside the stop section
  uint32_t key;
  _MDB_multi_stop_node_type* stop;
  unsigned status = MDB_OK;
};

}  // namespace mdb_transit_file

namespace mtrans = mdb_transit_file;

// Places the reader at a file position and clears what an earlier record left behind, so one
// reader can serve several records. Comparing with fileSize also makes the narrowing to 32 bits
// lossless.
unsigned mdb_mmr_record_reader::Start(_MDB_multi_nod_wa_type const* wa, uint64_t at) {
  bytes = 0;
  consumed_ = 0;
  direct_ = nullptr;
  bits_ = false;
  if (wa == nullptr || wa->file == nullptr || at >= wa->fileSize) return MDB_FAIL;
  wa_ = wa;
  start_ = static_cast<uint32_t>(at);
  if (wa->recordCache != nullptr) {
    uint32_t limit = 0;
    direct_ = mdb_mmr_cached_window(wa->recordCache, wa->file, wa->fileSize, start_, &limit);
    if (direct_ != nullptr) {
      // The limit is a file position, not a length: a start of 1000 and a limit of 4096 leave 3096
      // bytes to take directly.
      directLeft_ = limit - start_;
      return MDB_OK;
    }
  }
  return OpenBits();
}

// Switches the reader from the cached window to the bit buffer. The switch holds until the next
// Start, since bits_ is set here and cleared only there.
unsigned mdb_mmr_record_reader::OpenBits() {
  bits_ = true;
  mdb_mmr_init_bitbuf_user_hndl(wa_, &user);
  if (unsigned const s = mdb_fbitbuf_init_custom(wa_->file, start_, 0, mdb_mmr_rebuffer, &user, &fb)) return s;
  // What was taken from the window is taken again, so that the buffer stands where a reader
  // started at the record would.
  for (uint32_t left = consumed_; left > 0;) {
    // After five bytes taken from the window this discards 4 and then 1.
    uint32_t const n = left < 4 ? left : 4;
    uint32_t unused = 0;
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &unused, 8 * n)) return s;
    left -= n;
  }
  return MDB_OK;
}

// Takes one little-endian value of up to four bytes without counting it in `bytes`; Get and
// GetVarSize do that counting.
unsigned mdb_mmr_record_reader::Take(uint32_t width, uint32_t* value) {
  // A value has to lie wholly inside the window. With one byte left and a width of 3 nothing is
  // taken here; the bit buffer is opened at the same place and delivers all three bytes.
  if (!bits_ && width <= directLeft_) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v |= uint32_t{direct_[i]} << (8 * i);
    *value = v;
    direct_ += width;
    directLeft_ -= width;
    consumed_ += width;
    return MDB_OK;
  }
  if (!bits_) {
    if (unsigned const s = OpenBits()) return s;
  }
  // Must stay behind OpenBits, which discards consumed_ bytes: counted earlier, this value would
  // be skipped before it is fetched.
  consumed_ += width;
  return mdb_fbitbuf_fetch(&fb, value, 8 * width);
}

// Hands out the bit buffer for the decoders that fetch fields themselves. What they fetch is not
// added to `bytes` or consumed_, so a record read this way has no usable byte count.
unsigned mdb_mmr_record_reader::Bits(mdb_fbitbuf_tag_type** out) {
  *out = &fb;
  if (bits_) return MDB_OK;
  return OpenBits();
}

unsigned mdb_mmr_record_reader::Get(uint32_t width, uint32_t* value) {
  bytes += width;
  return Take(width, value);
}

unsigned mdb_mmr_record_reader::GetVarSize(uint32_t* value) {
  uint32_t first = 0;
  // Uses Take rather than Get because the field's length is known only after its first byte; the
  // whole length is added to `bytes` at once below.
  if (unsigned const s = Take(1, &first)) return s;
  uint32_t const n = mtrans::VarSizeBytes(first);
  uint32_t follow = 0;
  for (uint32_t i = 1; i < n; ++i) {
    uint32_t b = 0;
    if (unsigned const s = Take(1, &b)) return s;
    follow |= b << (8 * (i - 1));
  }
  bytes += n;
  // The number of value bits in the first byte once its length tag is removed; the following bytes
  // go above them. The bytes 06 03 form a two-byte field: 06 >> 2 is 1, 3 << 6 is 192, and the
  // value is 193.
  uint32_t const shift = n == 1 ? 7 : n == 2 ? 6 : 5;
  *value = n == 1 ? first >> 1 : (first >> (8 - shift)) | (follow << shift);
  return MDB_OK;
}

uint32_t rte_multi_straight_distance(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2, uint32_t cosine) {
  int64_t const dlat = int64_t{lat1} - lat2;
  int64_t const dlon = int64_t{lon1} - lon2;
  uint64_t const dy = static_cast<uint64_t>(dlat < 0 ? -dlat : dlat);
  // East-west distance shrinks with latitude; the cosine is a Q31 fraction, hence the shift by 31.
  uint64_t const dx = (static_cast<uint64_t>(dlon < 0 ? -dlon : dlon) * cosine) >> 31;
  uint64_t const a = dx > dy ? dx : dy;
  uint64_t const b = dx > dy ? dy : dx;
  // Estimates the hypotenuse without a square root as 7/8 of the longer side plus half the
  // shorter. Sides 4000 and 3000 give (7000 + 3000) / 2 = 5000. For a very short second side this
  // falls below the longer one, so the larger of the two is used.
  uint64_t const o = (((7 * a) >> 2) + b) >> 1;
  uint64_t const d = o > a ? o : a;
  // A full circle of 2^32 units is 40076594 metres. Shifting by 31 leaves half metres, which are
  // then rounded: 5000 units give 93 half metres and so 47 metres.
  return static_cast<uint32_t>(((d * 40076594u >> 31) + 1) / 2);
}

void mdb_mmr_init_bitbuf_user_hndl(_MDB_multi_nod_wa_type const* wa, mdb_mmr_bitbuf_user_type* user) {
  user->file = wa->file;
  user->fileSize = wa->fileSize;
  user->cache = wa->recordCache;
}

// Sets the buffer's window to the bytes at fb->pos, from the record cache if it has them, else
// read into the user's own buffer. The limit is an absolute file position in both cases.
unsigned mdb_mmr_rebuffer(mdb_fbitbuf_tag_type* fb) {
  auto* user = static_cast<mdb_mmr_bitbuf_user_type*>(fb->user);
  // The window is made empty first, so the end of the file and a failed read both come back as
  // MDB_OK with no bytes behind pos.
  fb->cur = nullptr;
  fb->limit = fb->pos;
  if (fb->pos >= user->fileSize) return MDB_OK;
  if (user->cache != nullptr) {
    uint32_t limit = 0;
    if (uint8_t const* bytes = mdb_mmr_cached_window(user->cache, user->file, user->fileSize, fb->pos, &limit)) {
      fb->cur = bytes;
      fb->limit = limit;
      return MDB_OK;
    }
  }
  // Clipped to the file's end, so the limit does not promise bytes the file does not have.
  uint32_t n = user->fileSize - fb->pos;
  if (n > mdb_mmr_bitbuf_user_type::kWindow) n = mdb_mmr_bitbuf_user_type::kWindow;
  if (mdb_fread(user->file, static_cast<int32_t>(fb->pos), user->buf, n, nullptr) != MDB_OK) return MDB_OK;
  fb->cur = user->buf;
  fb->limit = fb->pos + n;
  return MDB_OK;
}

unsigned mdb_mmr_read_pckd_hdr(mdb_file_type file, mdb_pckd_mmr_hdr_tag_type* header) {
  *header = mdb_pckd_mmr_hdr_tag_type();
  uint8_t len[2] = {};
  if (unsigned const s = mdb_fread(file, 0, len, 2, nullptr)) return s;
  // The length is needed to size the second read, which starts at 0 again so that positions in
  // header.bytes equal file positions. A longer header is cut at kMaxBytes; behind a shorter one
  // the bytes stay as in a fresh header.
  header->length = static_cast<uint16_t>(mtrans::U16(len, 0));
  uint32_t const n = header->length < header->kMaxBytes ? header->length : header->kMaxBytes;
  if (n > 0) {
    if (unsigned const s = mdb_fread(file, 0, header->bytes, n, nullptr)) return s;
  }
  return MDB_OK;
}

unsigned mdb_mmr_read_pckd_map_table(mdb_file_type file, uint32_t offset, _MDB_multi_map_table_type* record) {
  *record = _MDB_multi_map_table_type();
  uint8_t b[mtrans::kMapRecordBytes] = {};
  // File positions are passed as signed 32-bit values, so anything above 0x7FFFFFFF would turn
  // negative.
  if (offset > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fread(file, static_cast<int32_t>(offset), b, sizeof b, nullptr)) return s;
  record->mapId = mtrans::U32(b, 0);
  record->mapStopOffset = mtrans::U32(b, 4), record->mapStopSize = mtrans::U32(b, 8);
  record->mapAccessOffset = mtrans::U32(b, 12), record->mapAccessSize = mtrans::U32(b, 16);
  return MDB_OK;
}

// Derives the record count and loads the first records into the work area. Needs the map table's
// offset, size and record size already set. A size of 120 with 20-byte records gives six maps:
// four are cached, and the last two are read from the file at every lookup.
unsigned mdb_mmr_read_map_tables(mdb_file_type file, mdb_pckd_mmr_hdr_tag_type const* header, _MDB_multi_nod_wa_type* wa) {
  (void)header;
  wa->mapTableCount = wa->mapTableRecordSize == 0 ? 0 : wa->mapTableSize / wa->mapTableRecordSize;
  uint32_t const cached = wa->mapTableCount < 4 ? wa->mapTableCount : 4;
  for (uint32_t i = 0; i < cached; ++i) {
    uint64_t const at = wa->mapTableOffset + uint64_t{i} * wa->mapTableRecordSize;
    if (at > 0x7FFFFFFFu) return MDB_FAIL;
    if (unsigned const s = mdb_mmr_read_pckd_map_table(file, static_cast<uint32_t>(at), &wa->mapTableCache[i])) return s;
  }
  return MDB_OK;
}

// Fills the work area from the file the caller has already opened in wa->file. On failure the file
// stays open and fields may be partly set; MDB_close_multimodal_wa cleans up both.
unsigned MDB_open_multimodal_wa(_MDB_multi_nod_wa_type* wa) {
  if (wa == nullptr || !MDB_fopen_chk(wa->file)) return MDB_FAIL;
  mdb_pckd_mmr_hdr_tag_type header;
  if (unsigned const s = mdb_mmr_read_pckd_hdr(wa->file, &header)) return s;
  uint8_t const* h = header.bytes;
  using mtrans::U16, mtrans::U32;
  // Accepts versions 0 and 1; MDB_get_multimodal_part_num returns the same two bytes as the
  // version.
  if (U16(h, 12) > 1) return MDB_FAIL;
  wa->headerLength = header.length;
  wa->productBytes[0] = h[33], wa->productBytes[1] = h[34];
  wa->labelMask = h[35];
  wa->headerWord36 = U32(h, 36);
  wa->bounds.north = static_cast<int32_t>(U32(h, 40));
  wa->bounds.east = static_cast<int32_t>(U32(h, 44));
  wa->bounds.south = static_cast<int32_t>(U32(h, 48));
  wa->bounds.west = static_cast<int32_t>(U32(h, 52));
  if (header.length <= mtrans::kShortHeader) {
    // Done on unsigned values because a bound near 180 degrees may wrap around, which would be
    // undefined for signed integers.
    wa->bounds.east = static_cast<int32_t>(static_cast<uint32_t>(wa->bounds.east) + mtrans::kBoundsWidening);
    wa->bounds.west = static_cast<int32_t>(static_cast<uint32_t>(wa->bounds.west) - mtrans::kBoundsWidening);
  }
  wa->section56Offset = U32(h, 56), wa->section56Size = U32(h, 60), wa->section56Word = static_cast<uint16_t>(U16(h, 64));
  wa->lineOffset = U32(h, 66), wa->lineSize = U32(h, 70);
  wa->stopLayout = static_cast<uint16_t>(U16(h, 74));
  wa->stopOffset = U32(h, 76), wa->stopSize = U32(h, 80), wa->stopRecordSize = static_cast<uint16_t>(U16(h, 84));
  wa->accessLayout = static_cast<uint16_t>(U16(h, 86));
  wa->accessOffset = U32(h, 88), wa->accessSize = U32(h, 92), wa->accessRecordSize = static_cast<uint16_t>(U16(h, 96));
  wa->strandLayout = static_cast<uint16_t>(U16(h, 98));
  wa->strandOffset = U32(h, 100), wa->strandSize = U32(h, 104);
  wa->scheduleOffset = U32(h, 108), wa->scheduleSize = U32(h, 112);
  wa->segmentLayout = static_cast<uint16_t>(U16(h, 116));
  wa->fwdSegmentOffset = U32(h, 118), wa->fwdSegmentSize = U32(h, 122);
  wa->fwdSegmentUnit = static_cast<uint16_t>(U16(h, 126));
  wa->mapTableOffset = U32(h, 128), wa->mapTableSize = U32(h, 132);
  wa->mapTableRecordSize = static_cast<uint16_t>(U16(h, 136));
  wa->nameLayout = static_cast<uint16_t>(U16(h, 138));
  wa->headerWord140 = static_cast<uint16_t>(U16(h, 140));
  wa->labelOffset = U32(h, 142), wa->labelSize = U32(h, 146);
  // From here on the fields lie beyond a header of kShortHeader bytes, so with such a file they
  // come from the untouched part of header.bytes.
  wa->layoutWord150 = static_cast<uint16_t>(U16(h, 150));
  wa->revSegmentOffset = U32(h, 152), wa->revSegmentSize = U32(h, 156);
  wa->revSegmentUnit = static_cast<uint16_t>(U16(h, 160));
  wa->systemRefLayout = static_cast<uint16_t>(U16(h, 162));
  wa->companyOffset = U32(h, 164), wa->companySize = U32(h, 168);
  wa->companyRefLayout = static_cast<uint16_t>(U16(h, 172));
  wa->systemOffset = U32(h, 174), wa->systemSize = U32(h, 178);
  // Has to follow the assignments above, which supply the table's offset, size and record size.
  if (unsigned const s = mdb_mmr_read_map_tables(wa->file, &header, wa)) return s;
  uint32_t const at = mdb_ftell(wa->file);
  // Seeking to the end yields the size, and the old position is restored afterwards. A failed seek
  // gives size 0, with which every Start fails instead of reading at unknown bounds.
  uint32_t const size = mdb_fseek(wa->file, 0, 2);
  mdb_fseek(wa->file, static_cast<int32_t>(at), 0);
  wa->fileSize = size == 0xFFFFFFFFu ? 0 : size;
  return MDB_OK;
}

unsigned MDB_close_multimodal_wa(_MDB_multi_nod_wa_type* wa) {
  if (wa == nullptr) return MDB_OK;
  // The file handle lives in the work area, so it must be closed before the reset below overwrites
  // it. The reset also detaches the record cache, which has to be attached again after the next
  // opening.
  if (MDB_fopen_chk(wa->file)) mdb_fclose(&wa->file);
  *wa = _MDB_multi_nod_wa_type();
  return MDB_OK;
}

unsigned MDB_get_multimodal_map_info(_MDB_multi_nod_wa_type const* wa, _MDB_multi_map_table_type* record, uint32_t index) {
  if (index >= wa->mapTableCount) return MDB_NONE;
  // These come from memory, filled by mdb_mmr_read_map_tables. The loops over the map table run
  // through here, so the early maps cost no file access.
  if (index < 4) {
    *record = wa->mapTableCache[index];
    return MDB_OK;
  }
  uint64_t const at = wa->mapTableOffset + uint64_t{index} * wa->mapTableRecordSize;
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_mmr_read_pckd_map_table(wa->file, static_cast<uint32_t>(at), record);
}

unsigned MDB_is_multi_rte_map(_MDB_multi_nod_wa_type const* wa, uint32_t map_id, uint8_t* found) {
  _MDB_multi_map_table_type record;
  // Only ever sets *found to 1. The caller has to clear it beforehand, since a missing map also
  // returns MDB_OK.
  if (mtrans::FindMap(wa, map_id, &record)) *found = 1;
  return MDB_OK;
}

// Reads its data straight from the header and so needs no opened work area, only an open file.
unsigned MDB_get_multimodal_part_num(mdb_file_type file, MDB_multi_part_num_type* record) {
  *record = MDB_multi_part_num_type();
  mdb_pckd_mmr_hdr_tag_type header;
  if (unsigned const s = mdb_mmr_read_pckd_hdr(file, &header)) return s;
  uint8_t const* h = header.bytes;
  std::memcpy(record->tag, h + 2, sizeof record->tag);
  record->version = static_cast<uint16_t>(mtrans::U16(h, 12));
  record->year = static_cast<uint16_t>(mtrans::U16(h, 14));
  record->month = h[16], record->day = h[17], record->hour = h[18], record->minute = h[19], record->second = h[20];
  std::memcpy(record->partNumber, h + 21, 12);
  // The file stores twelve characters without a terminator; this one closes the string.
  record->partNumber[12] = 0;
  record->productBytes[0] = h[33], record->productBytes[1] = h[34];
  return MDB_OK;
}

// Decodes the fields in file order and returns the two segment indices raw, since the units that
// turn them into offsets are in the work area. FillStopRun decodes the same fields by itself, so a
// change in order or width must be made in both places.
unsigned read_mmr_stop_record(mdb_fbitbuf_tag_type* fb, uint16_t layout, _MDB_multi_stop_node_type* stop,
                              uint32_t* fwd_index, uint32_t* rev_index) {
  uint32_t lat = 0, lon = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &lat, 24)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &lon, 24)) return s;
  stop->lat = static_cast<int32_t>(lat << 8);
  stop->lon = static_cast<int32_t>(lon << 8);
  uint32_t const index_bits = 8 * mtrans::Width(layout, 0);
  if (unsigned const s = mdb_fbitbuf_fetch(fb, fwd_index, index_bits)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &stop->poiKey, 8 * mtrans::Width(layout, 2))) return s;
  *rev_index = 0;
  if (layout & 0x10u) return mdb_fbitbuf_fetch(fb, rev_index, index_bits);
  return MDB_OK;
}

// The three widths come from bit pairs 0, 2 and 4 of the layout, and the coordinates stand behind
// them, so their place depends on all three. Layout 0x19 gives 2 + 2 + 3 + 2 + 6 = 15 bytes.
unsigned read_mmr_access_record(mdb_fbitbuf_tag_type* fb, uint16_t layout, RTE_multi_access_node_type* access,
                                uint32_t* stop_index) {
  uint32_t flags = 0, lat = 0, lon = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &flags, 16)) return s;
  access->accessFlags = static_cast<uint16_t>(flags);
  if (unsigned const s = mdb_fbitbuf_fetch(fb, stop_index, 8 * mtrans::Width(layout, 0))) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &access->accessCost, 8 * mtrans::Width(layout, 2))) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &access->accessExtra, 8 * mtrans::Width(layout, 4))) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &lat, 24)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &lon, 24)) return s;
  access->lat = static_cast<int32_t>(lat << 8);
  access->lon = static_cast<int32_t>(lon << 8);
  return MDB_OK;
}

unsigned RTE_get_stop_info(_MDB_multi_nod_wa_type const* wa, uint32_t stop_id, uint32_t map_id,
                           _MDB_multi_stop_node_type* stop) {
  (void)map_id;
  // Stop ids run from 1 over the whole stop section, not per map, which is why map_id is not
  // needed. With id 0 the subtraction below would wrap.
  if (stop_id == 0 || wa->stopRecordSize == 0) return MDB_FAIL;
  uint64_t const offset = uint64_t{stop_id - 1} * wa->stopRecordSize;
  if (offset > 0xFFFFFFFFu) return MDB_FAIL;
  return RTE_get_stop_info_by_offset(wa, static_cast<uint32_t>(offset), stop);
}

unsigned RTE_get_stop_info_by_offset(_MDB_multi_nod_wa_type const* wa, uint32_t offset, _MDB_multi_stop_node_type* stop) {
  MDB_multi_record_cache_type::Stop_t* slot = nullptr;
  if (wa->recordCache != nullptr && wa->stopRecordSize != 0) {
    uint32_t const index = offset / wa->stopRecordSize;
    slot = &wa->recordCache->StopSlot(index);
    // Decoding the group may or may not fill this slot, so the offset is compared again
    // afterwards, and a miss goes on to the single read.
    if (slot->offset != offset && offset % wa->stopRecordSize == 0) mtrans::FillStopRun(wa, index);
    if (slot->offset == offset) {
      *stop = slot->stop;
      return MDB_OK;
    }
  }
  if (unsigned const s = mtrans::ReadStop(wa, offset, stop)) return s;
  _MDB_multi_map_table_type owner;
  // The ownership test comes after the read, so *stop is already filled when this fails; callers
  // must go by the code returned.
  if (!mtrans::FindOwner(wa, offset, true, &owner)) return MDB_FAIL;
  stop->mapId = owner.mapId;
  // Stored with its mapId, so a later hit returns the complete stop without a walk of the map
  // table.
  if (slot != nullptr) slot->offset = offset, slot->stop = *stop;
  return MDB_OK;
}

unsigned RTE_get_stop_info_by_poi(_MDB_multi_nod_wa_type const* wa, uint32_t poi_key, uint32_t map_id,
                                  _MDB_multi_stop_node_type* stop) {
  _MDB_multi_map_table_type map;
  if (wa->stopRecordSize == 0 || !mtrans::FindMap(wa, map_id, &map)) return MDB_NONE;
  mtrans::PoiSearch_t search{wa, map.mapStopOffset, poi_key, stop};
  // The binary search relies on the map's stop records being in ascending order of poiKey. A probe
  // decodes the record directly into the caller's *stop, which therefore holds some other stop
  // when nothing matches.
  auto const compare_stop_records_by_poi = [](void* context, int32_t index) -> mdb_bscf_rslt_type {
    auto* q = static_cast<mtrans::PoiSearch_t*>(context);
    uint64_t const offset = q->base + uint64_t(index) * q->wa->stopRecordSize;
    if (offset > 0xFFFFFFFFu || (q->status = mtrans::ReadStop(q->wa, static_cast<uint32_t>(offset), q->stop)) != MDB_OK) {
      return MDB_BSCF_FAIL;
    }
    if (q->key == q->stop->poiKey) return MDB_BSCF_MATCH;
    return q->key < q->stop->poiKey ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
  };
  // A map without stops gives -1, an empty range for the search.
  int32_t const last = static_cast<int32_t>(map.mapStopSize / wa->stopRecordSize) - 1;
  int32_t index = 0;
  int32_t const found = mdb_binary_search(compare_stop_records_by_poi, &search, 0, last, &index);
  // Tested before the result, so that a failed read is reported as such and not as a missing POI.
  if (search.status != MDB_OK) return search.status;
  if (found == 0) return MDB_NONE;
  // The last probe need not be the first match: read the matching record again.
  uint32_t const offset = map.mapStopOffset + static_cast<uint32_t>(index) * wa->stopRecordSize;
  if (unsigned const s = mtrans::ReadStop(wa, offset, stop)) return s;
  stop->mapId = map.mapId;
  return MDB_OK;
}

unsigned RTE_get_access_info(_MDB_multi_nod_wa_type const* wa, uint32_t access_id, uint32_t map_id,
                             RTE_multi_access_node_type* access) {
  if (access_id == 0) return MDB_FAIL;
  _MDB_multi_map_table_type map;
  if (wa->mapTableCount == 0 || !mtrans::FindMap(wa, map_id, &map)) return MDB_NONE;
  // An id beyond the map's access range names no access of the map.
  if (uint64_t{access_id} * wa->accessRecordSize > map.mapAccessSize) return MDB_NONE;
  // Access ids count from 1 within their map, unlike stop ids. Id 3 in a map starting at 400 with
  // 20-byte records lies at 400 + 2 * 20 = 440.
  uint64_t const offset = map.mapAccessOffset + uint64_t{access_id - 1} * wa->accessRecordSize;
  if (offset > 0xFFFFFFFFu) return MDB_FAIL;
  uint32_t stop_index = 0;
  if (unsigned const s = mtrans::ReadAccess(wa, static_cast<uint32_t>(offset), access, &stop_index)) return s;
  access->accessId = access_id;
  access->mapId = map.mapId;
  // An access record that names no stop counts as a failure here, although *access has been
  // filled.
  return stop_index == 0 ? MDB_FAIL : MDB_OK;
}

unsigned rte_get_access_info_by_offset(_MDB_multi_nod_wa_type const* wa, uint32_t offset, RTE_multi_access_node_type* access) {
  uint32_t stop_index = 0;
  if (unsigned const s = mtrans::ReadAccess(wa, offset, access, &stop_index)) return s;
  _MDB_multi_map_table_type owner;
  if (wa->accessRecordSize == 0 || !mtrans::FindOwner(wa, offset, false, &owner)) return MDB_FAIL;
  // The reverse of the calculation in RTE_get_access_info: offset 440 in a map starting at 400
  // with 20-byte records is (440 - 400) / 20 + 1 = 3.
  access->accessId = (offset - owner.mapAccessOffset) / wa->accessRecordSize + 1;
  access->mapId = owner.mapId;
  return MDB_OK;
}

// A strand id is the byte offset of its record in the strand section. This reads just far enough
// to get the line and spares the stop list that RTE_get_strand_info decodes.
unsigned rte_get_strand_line(uint32_t strand_id, _MDB_multi_nod_wa_type const* wa, uint32_t* line_id) {
  *line_id = 0;
  if (strand_id >= wa->strandSize) return MDB_NONE;
  mdb_mmr_record_reader r;
  if (unsigned const s = r.Start(wa, uint64_t{wa->strandOffset} + strand_id)) return s;
  uint32_t unused = 0;
  if (unsigned const s = r.Get(1, &unused)) return s;
  return r.Get(mtrans::Width(wa->strandLayout, 0), line_id);
}

unsigned RTE_get_strand_info(uint32_t strand_id, _MDB_multi_nod_wa_type const* wa, RTE_multi_strand_type* strand,
                             uint32_t* next) {
  if (strand_id >= wa->strandSize) return MDB_NONE;
  strand->strandId = strand_id;
  // Cleared before the first read, and stopCount is set only once the list is complete, so a
  // failure on the way leaves a strand with no stops.
  strand->lineId = 0;
  strand->stopCount = 0;
  mdb_mmr_record_reader r;
  if (unsigned const s = r.Start(wa, uint64_t{wa->strandOffset} + strand_id)) return s;
  uint32_t unused = 0, length = 0;
  if (unsigned const s = r.Get(1, &unused)) return s;
  if (unsigned const s = r.Get(mtrans::Width(wa->strandLayout, 0), &strand->lineId)) return s;
  if (unsigned const s = r.GetVarSize(&length)) return s;
  uint32_t const width = mtrans::Width(wa->strandLayout, 2);
  // With width 2 a length of 9 gives four stops and one byte over. For a strand at 100 with a
  // two-byte line and a one-byte length, 12 bytes are read and *next becomes 100 + 12 + 1 = 113.
  uint32_t const count = length / width;
  if (count > RTE_multi_strand_type::kMaxStops) return MDB_NO_ROOM;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = 0;
    if (unsigned const s = r.Get(width, &index)) return s;
    // Turns the index, counted from 1, into an offset inside the stop section, the form
    // RTE_get_stop_info_by_offset takes.
    strand->stops[i] = (index - 1) * uint32_t{wa->stopRecordSize};
  }
  strand->stopCount = static_cast<uint16_t>(count);
  // The stop list's length counts, not the whole indices read from it.
  if (next != nullptr) *next = strand_id + r.bytes + (length - count * width);
  return MDB_OK;
}

// Decodes a line record, whose id is its byte offset in the line section. The parts behind the
// names have no positions of their own: a flag bit says whether a part is there, so they must be
// read in exactly this order to find the later ones.
unsigned MDB_get_multi_line_info(uint32_t line_id, _MDB_multi_nod_wa_type const* wa, MDB_multi_line_info_type* line) {
  *line = MDB_multi_line_info_type();
  line->lineId = line_id;
  if (line_id >= wa->lineSize) return MDB_NONE;
  mdb_mmr_record_reader r;
  if (unsigned const s = r.Start(wa, uint64_t{wa->lineOffset} + line_id)) return s;
  uint32_t flags = 0, type = 0;
  if (unsigned const s = r.Get(1, &flags)) return s;
  if (unsigned const s = r.Get(1, &type)) return s;
  line->lineFlags = static_cast<uint8_t>(flags);
  line->lineType = static_cast<uint8_t>(type);
  uint32_t const width = mtrans::Width(wa->nameLayout, 0);
  if (unsigned const s = mtrans::GetNames(r, width, line->names)) return s;
  if (flags & 1u) {
    uint32_t language = 0;
    if (unsigned const s = r.Get(1, &language)) return s;
    if (unsigned const s = r.Get(width, &line->shortName.label)) return s;
    line->shortName.language = static_cast<uint8_t>(language);
  }
  if (flags & 2u) {
    for (uint8_t& c : line->colour) {
      uint32_t v = 0;
      if (unsigned const s = r.Get(1, &v)) return s;
      c = static_cast<uint8_t>(v);
    }
  }
  if (flags & 4u) {
    if (unsigned const s = r.Get(mtrans::Width(wa->systemRefLayout, 0), &line->systemRef)) return s;
  }
  if (flags & 8u) return r.Get(mtrans::Width(wa->companyRefLayout, 0), &line->companyRef);
  return MDB_OK;
}

unsigned MDB_get_multi_system_info(uint32_t ref, _MDB_multi_nod_wa_type const* wa, MDB_multi_system_info_type* system) {
  *system = MDB_multi_system_info_type();
  mdb_mmr_record_reader r;
  uint32_t flags = 0;
  if (unsigned const s = mtrans::StartNamed(wa, wa->systemOffset, wa->systemSize, ref, r, &flags, system->names)) {
    return s;
  }
  system->systemFlags = static_cast<uint8_t>(flags);
  // The extra reference has the width of the system references in line records and directly
  // follows the names.
  if (flags & 1u) return r.Get(mtrans::Width(wa->systemRefLayout, 0), &system->extraRef);
  return MDB_OK;
}

unsigned MDB_get_multi_company_info(uint32_t ref, _MDB_multi_nod_wa_type const* wa, MDB_multi_company_info_type* company) {
  *company = MDB_multi_company_info_type();
  mdb_mmr_record_reader r;
  uint32_t flags = 0;
  if (unsigned const s = mtrans::StartNamed(wa, wa->companyOffset, wa->companySize, ref, r, &flags, company->names)) {
    return s;
  }
  company->companyFlags = static_cast<uint8_t>(flags);
  uint32_t const width = mtrans::Width(wa->nameLayout, 0);
  // A second list with its own length field, read from where StartNamed left the reader.
  if (flags & 1u) return mtrans::GetNames(r, width, company->moreNames);
  return MDB_OK;
}

unsigned MDB_get_multi_lbl(uint32_t ref, _MDB_multi_nod_wa_type const* wa, uint8_t* buffer, uint32_t room) {
  if (buffer == nullptr) return MDB_FAIL;
  // The text gets no terminator of its own: it ends at the first zero left from here, and a label
  // exactly as long as the buffer has none.
  std::memset(buffer, 0, room);
  if (ref >= wa->labelSize) return MDB_NONE;
  mdb_mmr_record_reader r;
  if (unsigned const s = r.Start(wa, uint64_t{wa->labelOffset} + ref)) return s;
  uint32_t length = 0;
  // The length's width comes from bits 2-3 of the name layout, while bits 0-1 give the width of
  // label references.
  if (unsigned const s = r.Get(mtrans::Width(wa->nameLayout, 2), &length)) return s;
  if (length > room) return MDB_NO_ROOM;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t b = 0;
    if (unsigned const s = r.Get(1, &b)) {
      // Clears the characters stored so far, so a failed read does not leave half a label behind.
      std::memset(buffer, 0, room);
      return s;
    }
    // Label bytes are stored XORed with the mask from the header; a mask of 0 leaves them as they
    // are. The length in front of them is not masked.
    buffer[i] = static_cast<uint8_t>(b ^ wa->labelMask);
  }
  return MDB_OK;
}
