/*
 * Opens a map index file, turns its header into table descriptors and serves the byte, text and
 * bit reads made on it. Opening runs in a fixed order: the common header, the gated descriptors,
 * values derived from them, the optional survey and delimiter data, then the sort file. Only after
 * that are the read blocks of the work area switched on, because some opening reads continue from
 * the file's own position. Later reads try the pinned regions first, then a small set of
 * least-recently-used blocks, then the host file. Pins, blocks and windows live in the read buffer
 * of the work area, so even a read through a const work area changes that state. Closing drops all
 * of it and also cleans up after an open that failed halfway.
 */
#include "MDB_MdrFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "MDB_HostPort.h"
#include "MDB_MdrFeatureFind.h"
#include "MDB_MdrStreetSpellFind.h"
#include "MDB_SortFile.h"

namespace mdb_mdr_file {

// A count of 0 is what marks a slot as free: the pin lookup can then never match it, and
// mdb_mdr_pin takes the first such slot.
void ClearPins(mdb_mdr_read_buf_type& b) {
  for (uint32_t i = 0; i < mdb_mdr_read_buf_type::kPins; ++i) b.pin_data[i] = nullptr, b.pin_start[i] = 0, b.pin_count[i] = 0;
}

// Bytes of a text's first read when the work area's blocks are not in use.
constexpr uint32_t kFirstTextPiece = 48;

// Compared as 10 bytes from header offset 2, without the terminator; the two-byte header length
// stands before it and a two-byte word that must be 1 follows it.
constexpr char kTag[] = "TALVEX MDR";
constexpr uint32_t kCommonHeader = 14;
// The end of the last field in kFields (764 + 8). It sizes the header buffer in Open, so a field
// added beyond it needs a larger value here.
constexpr uint32_t kLongestHeader = 772;
// A header of exactly this length is read only up to the field that ends at 620.
constexpr uint32_t kShortenedHeader = 700;
constexpr uint32_t kShortenedEnd = 620;
// The longest Bloom delimiter string taken, its terminator included.
constexpr uint32_t kMaxBloomDelims = 255;
// An exclusive limit: a table of exactly 65536 bytes is already refused.
constexpr uint64_t kMaxHuffmanTable = 65536;
constexpr uint32_t kSurveyDefault = 80;
constexpr uint32_t kSurveyDescriptor = 14;

// Numbers in the file are little-endian and may lie at odd offsets, so they are put together byte
// by byte: 0x34 0x12 gives 0x1234 on any host.
uint32_t U16(uint8_t const* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t U32(uint8_t const* p) { return U16(p) | (U16(p + 2) << 16); }

// The bytes needed for a value, 1 to 8 (1 for 0).
unsigned BytesFor(uint64_t value) {
  // One byte is the least, so a count of 0 still gets a usable field width. 255 gives 1, 256 gives
  // 2 and 65536 gives 3.
  unsigned n = 1;
  while (n < 8 && (value >> (8 * n)) != 0) ++n;
  return n;
}

// The kinds differ in layout after the common offset and size words. Table and Token have a 16-bit
// record size, Wide a 32-bit one, and Short has none, so its count must come from another table. A
// Word is a single number that ReadDescriptors handles by its offset.
enum class Kind_t { Table, FeatureGroup, LabelArea, Acceleration, Token, Wide, Short, Bloom, Word };

// One field of the header: its offset, kind and where its values go. A field is read when
// the header's readable length reaches offset + size.
struct Field_t {
  uint32_t ofs;
  Kind_t kind;
  // Null for a field whose value goes elsewhere; ReadDescriptors then stores it in the switch on
  // the field's offset.
  mdb_mdr_tbl_type MDB_mdr_work_area_type::*table;
};

// These sizes must agree with the bytes that ReadDescriptors takes for each kind, since they alone
// decide whether a field fits in the header. A Table is 4 + 4 + 2 + 4 = 14 bytes, and a Token adds
// two words to reach 22.
uint32_t SizeOf(Kind_t kind) {
  switch (kind) {
    case Kind_t::Table: return 14;
    case Kind_t::FeatureGroup: return 12;
    case Kind_t::LabelArea: return 9;
    case Kind_t::Acceleration: return 12;
    case Kind_t::Token: return 22;
    case Kind_t::Wide: return 16;
    case Kind_t::Short: return 8;
    case Kind_t::Bloom: return 12;
    case Kind_t::Word: return 4;
  }
  return 0;
}

using W = MDB_mdr_work_area_type;

// The descriptors from 29 to 659, in header order; the feature list tables (43, 57, 71, 470,
// 484) carry no table member and are kept in flist.
constexpr Field_t kFields[] = {
    {29, Kind_t::Table, &W::map},
    {43, Kind_t::Table, nullptr},
    {57, Kind_t::Table, nullptr},
    {71, Kind_t::Table, nullptr},
    {85, Kind_t::Table, &W::city},
    {99, Kind_t::Table, &W::pcode},
    {113, Kind_t::Table, &W::street},
    {127, Kind_t::Table, &W::lloc_ndx},
    {141, Kind_t::Table, &W::feat_hdr},
    {155, Kind_t::FeatureGroup, &W::feat_grp},
    {167, Kind_t::Table, &W::feat},
    {181, Kind_t::Table, &W::feat_ndx},
    {195, Kind_t::Table, &W::state},
    {209, Kind_t::Table, &W::cntry},
    {223, Kind_t::LabelArea, &W::lbl},
    {232, Kind_t::Table, &W::huff},
    {246, Kind_t::Acceleration, &W::acc},
    {258, Kind_t::Table, &W::ftype_ndx},
    {272, Kind_t::Table, &W::ftype_list},
    {286, Kind_t::Table, &W::city_lloc},
    {300, Kind_t::Table, &W::state_lloc},
    {314, Kind_t::Table, &W::cntry_lloc},
    {328, Kind_t::Table, &W::state_alpha},
    {342, Kind_t::Table, &W::cntry_alpha},
    {356, Kind_t::Table, &W::cntry_city},
    {370, Kind_t::Table, &W::cntry_state},
    {384, Kind_t::Table, &W::state_city},
    {398, Kind_t::Table, &W::state_spl},
    {412, Kind_t::Table, &W::cntry_spl},
    {426, Kind_t::Token, &W::prefix_tok},
    {448, Kind_t::Token, &W::suffix_tok},
    {470, Kind_t::Table, nullptr},
    {484, Kind_t::Table, nullptr},
    {498, Kind_t::Table, &W::feat_lbl},
    {512, Kind_t::Table, &W::pcode_fndr},
    {526, Kind_t::Table, &W::pcode_fndr_blk},
    {540, Kind_t::Table, &W::state_pcode_fndr},
    {554, Kind_t::Table, &W::cntry_pcode_fndr},
    {568, Kind_t::Wide, &W::phone1},
    {584, Kind_t::Wide, &W::phone2},
    {600, Kind_t::Wide, &W::japan},
    {616, Kind_t::Word, nullptr},
    {620, Kind_t::Word, nullptr},
    {624, Kind_t::Wide, &W::adr_fmt},
    {640, Kind_t::Word, nullptr},
    {644, Kind_t::Wide, &W::cntry_zone},
    {660, Kind_t::Short, &W::lsurvey_dir},
    {668, Kind_t::Bloom, nullptr},
    {680, Kind_t::Bloom, nullptr},
    {692, Kind_t::Bloom, nullptr},
    {704, Kind_t::Word, nullptr},
    {728, Kind_t::Word, nullptr},
    {732, Kind_t::Short, &W::phone_ndx1},
    {740, Kind_t::Short, &W::phone_ndx2},
    {748, Kind_t::Wide, &W::phone_area},
    {764, Kind_t::Short, &W::japan_poi},
};

// The number of header bytes that the gated fields read: the end of the last field that
// the length admits.
uint32_t ReadableEnd(uint32_t length) {
  // This one length stops at 620, so the word at 616 is still read while the one at 620 and
  // everything after it are left out.
  if (length == kShortenedHeader) return kShortenedEnd;
  // The fixed part up to 29 counts as a whole: a length of 20 gives 14, a length of 50 gives 43,
  // the end of the first table. A length above 772 gives 772, which keeps the read inside the
  // header buffer.
  uint32_t end = length >= 29 ? 29 : kCommonHeader;
  for (Field_t const& f : kFields) {
    uint32_t const e = f.ofs + SizeOf(f.kind);
    if (e <= length && e > end) end = e;
  }
  return end;
}

// The count of a table of records of a fixed size (bytes or bits alike).
uint32_t Count(uint32_t size, uint32_t record) { return record != 0 ? size / record : 0; }
// The count of a phone table or index: records of b bits over size bytes.
uint32_t BitCount(uint32_t size, uint32_t b) { return b != 0 ? (size / b) * 8 + ((size % b) * 8) / b : 0; }

// Walks kFields in header order, and that order matters: the group table's record size, the phone
// index counts and the added Japan count use descriptors read earlier in the same loop. Fields
// past end are skipped and their members keep the values they had.
unsigned ReadDescriptors(MDB_mdr_work_area_type* wa, uint8_t const* h, uint32_t end) {
  // Tested against the readable end and not the stated header length, so a header cut at 620
  // yields nothing from the bytes that were never read.
  auto present = [end](uint32_t ofs, Kind_t kind) { return ofs + SizeOf(kind) <= end; };
  unsigned flist = 0;
  unsigned bloom = 0;
  for (Field_t const& f : kFields) {
    if (!present(f.ofs, f.kind)) continue;
    uint8_t const* p = h + f.ofs;
    mdb_mdr_tbl_type t;
    switch (f.kind) {
      case Kind_t::Table:
        t.ofs = U32(p), t.sz = U32(p + 4), t.rec_sz = U16(p + 8), t.flags = U32(p + 10);
        t.cnt = Count(t.sz, t.rec_sz);
        break;
      case Kind_t::FeatureGroup:
      case Kind_t::Acceleration:
        // No record size is stored for the feature group table; its count stays open until the
        // feature table at 167 is known.
        t.ofs = U32(p), t.sz = U32(p + 4), t.extra[0] = U32(p + 8);
        break;
      case Kind_t::LabelArea:
        t.ofs = U32(p), t.sz = U32(p + 4), t.extra[0] = p[8];
        break;
      case Kind_t::Token:
        t.ofs = U32(p), t.sz = U32(p + 4), t.rec_sz = U16(p + 8), t.flags = U32(p + 10);
        t.extra[0] = U32(p + 14), t.extra[1] = U32(p + 18);
        t.cnt = Count(t.sz, t.rec_sz);
        break;
      case Kind_t::Wide:
        t.ofs = U32(p), t.sz = U32(p + 4), t.rec_sz = U32(p + 8), t.flags = U32(p + 12);
        t.cnt = Count(t.sz, t.rec_sz);
        break;
      case Kind_t::Short:
        t.ofs = U32(p), t.sz = U32(p + 4);
        break;
      case Kind_t::Bloom:
        t.ofs = U32(p), t.sz = U32(p + 4), t.extra[0] = U32(p + 8);
        break;
      case Kind_t::Word:
        break;
    }
    switch (f.ofs) {
      // The slot follows from the order of the fields: 43, 57, 71, 470 and 484 fill flist 0 to 4.
      // Moving one of them in kFields would shift the others.
      case 43: case 57: case 71: case 470: case 484:
        wa->flist[flist].ofs = t.ofs;
        wa->flist[flist].cnt = static_cast<uint16_t>(t.cnt);
        wa->flist[flist].rec_sz = static_cast<uint16_t>(t.rec_sz);
        ++flist;
        break;
      case 568: case 584:
        // The record size of a phone table is in bits, so the byte-based count made above is
        // replaced.
        t.cnt = BitCount(t.sz, t.rec_sz);
        break;
      case 616: wa->hdr_616 = U32(p); break;
      case 620: wa->delim_ofs = U32(p); break;
      case 640: wa->lloc2_end = U32(p); break;
      case 668: case 680: case 692: wa->bloom[bloom++] = t; break;
      case 728: {
        uint32_t const extra = U32(p);
        // Adds the records of an extra area to the table read at 600. This field has no table
        // member, so the assignment below the switch does not overwrite the sum; the zero test
        // guards the division when that table was empty or unset.
        if (extra != 0 && wa->japan.rec_sz != 0) wa->japan.cnt += extra / wa->japan.rec_sz;
        break;
      }
      // A Short descriptor has no record size, so the one read at 568 is used.
      case 732: t.cnt = BitCount(t.sz, wa->phone1.rec_sz); break;
      case 740: t.cnt = Count(t.sz, wa->phone2.rec_sz); break;
      default: break;
    }
    // Stored only after the switch above, so that the corrected counts are the ones kept.
    if (f.table != nullptr) wa->*(f.table) = t;
    if (f.ofs == 29) {
      mdb_mdr_get_rnum_fld_sz(wa->map.cnt, &wa->map_rnum_sz);
    } else if (f.ofs == 167) {
      // A record is one byte plus a number field wide enough for twice the feature count. With
      // 40000 features, 80000 needs 3 bytes and the record is 4 bytes long. A number wider than 4
      // bytes makes the open fail.
      unsigned const bytes = BytesFor(uint64_t{wa->feat.cnt} * 2);
      if (bytes > 4) return MDB_FAIL;
      wa->feat_grp.rec_sz = 1 + bytes;
      wa->feat_grp.cnt = Count(wa->feat_grp.sz, wa->feat_grp.rec_sz);
    } else if (f.ofs == 223) {
      // Label offsets take 3 bytes while the label area is smaller than 16 MiB, since 24 bits then
      // reach every byte of it.
      wa->lbl_sz = wa->lbl.sz < 0x1000000u ? 3 : 4;
    }
  }
  return MDB_OK;
}

// Clears bit 0x4000 of the street flags when a locality table flags bits 0x38.
void AdjustStreetFlags(MDB_mdr_work_area_type* wa) {
  // Has to run after all descriptors are read, because the three locality tables come later in the
  // header than the street table.
  if ((wa->street.flags & 0x4000) == 0) return;
  if (((wa->city_lloc.flags | wa->state_lloc.flags | wa->cntry_lloc.flags) & 0x38) != 0) wa->street.flags &= ~0x4000u;
}

unsigned ReadLandSurvey(MDB_mdr_work_area_type* wa) {
  if (wa->lsurvey_dir.sz == 0) return MDB_OK;
  uint8_t len[2];
  if (unsigned const s = mdb_mdr_read(wa, wa->lsurvey_dir.ofs, len, 2)) return s;
  uint32_t const l = U16(len);
  // The stored length counts its own two bytes. A length of 44 leaves 42 bytes, which is three
  // descriptors; a length below 2 is taken as the default of 80, and longer ones are cut to 80 to
  // fit the body buffer.
  uint32_t const n = l < 2 ? kSurveyDefault : (l - 2 < kSurveyDefault ? l - 2 : kSurveyDefault);
  uint8_t body[kSurveyDefault] = {};
  if (n != 0) {
    // The offset -1 continues at the file's current position, right behind the length just read.
    // This holds only because the blocks are still off and that read moved the file itself.
    if (unsigned const s = mdb_fread(wa->file, -1, body, n, nullptr)) return s;
  }
  for (uint32_t i = 0; i < 5; ++i) {
    // A descriptor that is only partly covered by the stored length is not taken, nor are those
    // behind it.
    if ((i + 1) * kSurveyDescriptor > n) break;
    uint8_t const* p = body + i * kSurveyDescriptor;
    mdb_mdr_tbl_type& t = wa->lsurvey[i];
    // Unlike the header descriptors, the second word here is the record count itself and no size
    // is stored.
    t.ofs = U32(p), t.cnt = U32(p + 4), t.rec_sz = U16(p + 8), t.flags = U32(p + 10);
  }
  return MDB_OK;
}

// The Bloom filter word delimiter string at ofs: byte after byte up to its terminator, at
// most 255 bytes and never past the file's end.
unsigned ReadBloomDelims(MDB_mdr_work_area_type* wa, uint32_t ofs) {
  // The string has no stored length, so it is gathered here first and then copied into memory of
  // its exact size, which MDB_mdr_close frees.
  char text[kMaxBloomDelims];
  uint32_t n = 0;
  for (;;) {
    // 254 characters and their terminator still fit; without a terminator in the first 255 bytes
    // the open fails.
    if (n == kMaxBloomDelims) return MDB_FAIL;
    uint8_t byte = 0;
    if (unsigned const s = mdb_mdr_read(wa, uint64_t{ofs} + n, &byte, 1)) return s;
    text[n++] = static_cast<char>(byte);
    if (byte == 0) break;
  }
  wa->bloom_delims = static_cast<char*>(std::malloc(n));
  if (wa->bloom_delims == nullptr) return MDB_NO_ROOM;
  std::memcpy(wa->bloom_delims, text, n);
  wa->bloom_delims_sz = n;
  return MDB_OK;
}

// Any failure returns at once and leaves what was opened or allocated in the work area;
// MDB_mdr_open then closes it.
unsigned Open(MDB_mdr_work_area_type* wa, char const* sort_name) {
  std::string const file = std::string(wa->name) + ".MDR";
  if (unsigned const s = mdb_fopen(wa->host, &wa->file, file.c_str())) return s;
  // Zeroed, so bytes that are not read count as 0.
  uint8_t h[kLongestHeader] = {};
  if (unsigned const s = mdb_fread(wa->file, 0, h, kCommonHeader, nullptr)) return s;
  if (std::memcmp(h + 2, kTag, 10) != 0 || U16(h + 12) != 1) return MDB_FAIL;
  // The length is a signed 16-bit number; a negative one is treated as a header with the common
  // part only.
  int32_t const signed_length = static_cast<int16_t>(U16(h));
  uint32_t const length = signed_length < 0 ? kCommonHeader : static_cast<uint32_t>(signed_length);
  uint32_t const end = ReadableEnd(length);
  if (end > kCommonHeader) {
    if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(kCommonHeader), h + kCommonHeader, end - kCommonHeader, nullptr)) {
      return s;
    }
  }
  if (end >= 29) {
    wa->code_page = static_cast<uint16_t>(U16(h + 21));
    wa->srt_id1 = static_cast<uint16_t>(U16(h + 23));
    wa->srt_id2 = static_cast<uint16_t>(U16(h + 25));
  }
  if (unsigned const s = ReadDescriptors(wa, h, end)) return s;
  // Done again for a header too short to hold the map descriptor, where the loop never set the
  // width.
  mdb_mdr_get_rnum_fld_sz(wa->map.cnt, &wa->map_rnum_sz);
  // Still 0 when the header has no label area descriptor; offsets then count as 3 bytes wide.
  if (wa->lbl_sz == 0) wa->lbl_sz = 3;
  AdjustStreetFlags(wa);
  // The index's Huffman table must fit the caller's 64 KiB buffer.
  if (uint64_t{wa->huff.cnt} * wa->huff.rec_sz >= kMaxHuffmanTable) return MDB_FAIL;
  // 668 is the end of the survey directory field, so a shorter header has nothing to look up.
  if (end >= 668) {
    if (unsigned const s = ReadLandSurvey(wa)) return s;
  }
  if (end >= 708) {
    uint32_t const delims = U32(h + 704);
    if (delims != 0) {
      if (unsigned const s = ReadBloomDelims(wa, delims)) return s;
    }
  }
  if (sort_name != nullptr && sort_name[0] != '\0') {
    // The argument only decides whether a sort file is wanted; the name opened is the copy in
    // name2, cut to 10 characters. The sort identifiers must have been read from the header by
    // now.
    if (unsigned const s = mdr_open_srt_file(wa, wa->name2)) return s;
  }
  // From here on reads may come from the work area's blocks (the opening above reads
  // relative to the file's position, which the blocks do not move).
  uint32_t const size = mdb_fseek(wa->file, 0, 2);
  // When the size cannot be had, the blocks stay off and every read goes to the host file.
  if (size != 0xFFFFFFFFu) {
    // Setting this handle is what switches the blocks on, as Buffered compares it with the open
    // file.
    wa->read_buf.file = wa->file;
    wa->read_buf.size = size;
    ClearPins(wa->read_buf);
    wa->read_buf.stream_count = 0, wa->read_buf.stream_next = 0xFFFFFFFFu;
    wa->read_buf.rec_count = 0, wa->read_buf.rec_next = 0xFFFFFFFFu;
  }
  return MDB_OK;
}

}  // namespace mdb_mdr_file

namespace mdb_mdr_file {

using Buffer_t = mdb_mdr_read_buf_type;

// The block of the work area that holds the count bytes at at (at + count within the file),
// filled when none does: the least recently read block takes the aligned piece that holds
// them (a piece starting at them when they cross its end). kBlocks when the host cannot
// read the piece.
uint32_t BlockFor(Buffer_t& b, mdb_file_type file, uint32_t at, uint32_t count) {
  // The subtraction is unsigned: an offset below the block's start wraps to a huge value and fails
  // the test, and a block with count 0 holds nothing.
  auto holds = [&](uint32_t k) { return at - b.start[k] < b.count[k] && at + count <= b.start[k] + b.count[k]; };
  uint32_t i = b.last;
  if (!holds(i) && holds(b.previous)) i = b.previous;
  if (!holds(i)) {
    uint32_t oldest = 0;
    // One pass does two jobs: it stops at a block that holds the bytes, and meanwhile notes the
    // one with the lowest clock value as the victim. Reaching kBlocks means none held them.
    for (i = 0; i < Buffer_t::kBlocks && !holds(i); ++i) {
      if (b.used[i] < b.used[oldest]) oldest = i;
    }
    if (i == Buffer_t::kBlocks) {
      // The mask works only for a block size that is a power of two. Were it 4096, 10 bytes at
      // 4090 would cross the boundary at 4096, so the piece would start at 4090 instead. Callers
      // must not ask for more than one block.
      uint32_t start = at & ~(Buffer_t::kBlockSize - 1);
      if (at + count > start + Buffer_t::kBlockSize) start = at;
      uint32_t const n = b.size - start < Buffer_t::kBlockSize ? b.size - start : Buffer_t::kBlockSize;
      // Emptied before the read, so a failed or partial read cannot leave the old range attached
      // to changed bytes.
      b.count[oldest] = 0;
      if (mdb_fread(file, static_cast<int32_t>(start), b.data[oldest], n, nullptr) != MDB_OK) return Buffer_t::kBlocks;
      b.start[oldest] = start;
      b.count[oldest] = n;
      i = oldest;
    }
  }
  b.used[i] = ++b.clock;
  // Keeps last and previous as two different blocks, in the order of their use, for the quick test
  // in RecentBlockFor.
  if (i != b.last) b.previous = b.last, b.last = i;
  return i;
}

// False during opening and after closing, and also when the blocks belong to another file handle;
// reads then go straight to the host.
inline bool Buffered(MDB_mdr_work_area_type const* wa) {
  return wa->read_buf.file != nullptr && wa->read_buf.file == wa->file;
}


// The block read last, or the one read before it, when it holds the count bytes at at (a
// record and its name alternate between two blocks), marked as read; else the general
// lookup of BlockFor.
inline uint32_t RecentBlockFor(Buffer_t& b, mdb_file_type file, uint32_t at, uint32_t count) {
  uint32_t k = b.last;
  // Written with subtractions so that no sum can overflow; the first test makes the second one's
  // difference valid.
  if (at - b.start[k] >= b.count[k] || count > b.count[k] - (at - b.start[k])) {
    k = b.previous;
    if (at - b.start[k] >= b.count[k] || count > b.count[k] - (at - b.start[k])) return BlockFor(b, file, at, count);
    // Swapping the two keeps both at hand, so reads that alternate between two blocks never reach
    // the full search.
    b.previous = b.last, b.last = k;
  }
  b.used[k] = ++b.clock;
  return k;
}

}  // namespace mdb_mdr_file

namespace mdb_mdr_file {

// Fills a window of the buffer with up to `capacity` bytes of the file from offset on: the
// bytes read, 0 (the window empty) past the file's end, without a buffer or on a failed read.
uint32_t FillWindow(MDB_mdr_work_area_type const* wa, uint32_t offset, uint8_t* window, uint32_t capacity,
                    uint32_t& start, uint32_t& count) {
  Buffer_t const& b = wa->read_buf;
  // Emptied first, so that every early return leaves a window that matches nothing; start and
  // count are set only once the bytes are in.
  count = 0;
  if (!Buffered(wa) || offset >= b.size || offset > 0x7FFFFFFFu) return 0;
  uint32_t const n = b.size - offset < capacity ? b.size - offset : capacity;
  if (mdb_fread(wa->file, static_cast<int32_t>(offset), window, n, nullptr) != MDB_OK) return 0;
  start = offset;
  count = n;
  return n;
}

}  // namespace mdb_mdr_file

// Overwrites the stream window, so pointers into its earlier contents no longer show the same
// bytes. The record window is separate, which lets a sequential scan and record reads go on
// without displacing each other.
uint32_t mdb_mdr_stream_fill(MDB_mdr_work_area_type const* wa, uint32_t offset) {
  using namespace mdb_mdr_file;
  Buffer_t& b = wa->read_buf;
  return FillWindow(wa, offset, b.stream, Buffer_t::kStreamSize, b.stream_start, b.stream_count);
}

uint32_t mdb_mdr_record_fill(MDB_mdr_work_area_type const* wa, uint32_t offset) {
  using namespace mdb_mdr_file;
  Buffer_t& b = wa->read_buf;
  return FillWindow(wa, offset, b.rec, Buffer_t::kRecordWindowSize, b.rec_start, b.rec_count);
}

// Returns the first region that holds the offset, and in held the bytes from there to its end,
// which may be fewer than the caller needs. For a region of 200 bytes at 1000, offset 1150 gives
// held 50. When nothing matches, held is left as it was.
uint8_t const* mdb_mdr_pinned(mdb_mdr_read_buf_type const& b, uint64_t offset, uint32_t* held) {
  for (uint32_t i = 0; i < mdb_mdr_read_buf_type::kPins; ++i) {
    if (offset - b.pin_start[i] < b.pin_count[i]) {
      auto const in = static_cast<uint32_t>(offset - b.pin_start[i]);
      *held = b.pin_count[i] - in;
      return b.pin_data[i] + in;
    }
  }
  return nullptr;
}

// Keeps the pointer and copies nothing: the bytes must equal the file's from that offset on, and
// must stay alive and unchanged until they are unpinned or the index is closed. False means
// nothing was registered, also when all slots are taken, and reads simply go on through the
// blocks.
bool mdb_mdr_pin(MDB_mdr_work_area_type* wa, uint32_t offset, uint32_t count, uint8_t const* bytes) {
  using namespace mdb_mdr_file;
  if (wa == nullptr || !Buffered(wa) || bytes == nullptr || count == 0 || offset > wa->read_buf.size ||
      count > wa->read_buf.size - offset)
    return false;
  Buffer_t& b = wa->read_buf;
  for (uint32_t i = 0; i < Buffer_t::kPins; ++i) {
    if (b.pin_count[i] == 0) {
      b.pin_data[i] = bytes, b.pin_start[i] = offset, b.pin_count[i] = count;
      return true;
    }
  }
  return false;
}

// Goes by the pointer and clears every slot that has it. It has to be called before the memory is
// freed, or later reads would copy from freed memory.
void mdb_mdr_unpin(MDB_mdr_work_area_type* wa, uint8_t const* bytes) {
  if (wa == nullptr || bytes == nullptr) return;
  mdb_mdr_read_buf_type& b = wa->read_buf;
  for (uint32_t i = 0; i < mdb_mdr_read_buf_type::kPins; ++i) {
    if (b.pin_data[i] == bytes) b.pin_data[i] = nullptr, b.pin_start[i] = 0, b.pin_count[i] = 0;
  }
}

unsigned mdb_mdr_read(MDB_mdr_work_area_type const* wa, uint64_t offset, void* buffer, uint32_t count) {
  using namespace mdb_mdr_file;
  // The host read takes a signed 32-bit offset in which -1 has a meaning of its own, so larger
  // offsets are refused before the cast.
  if (wa == nullptr || offset > 0x7FFFFFFFu) return MDB_FAIL;
  Buffer_t& b = wa->read_buf;
  uint32_t held = 0;
  if (Buffered(wa) && count != 0) {
    if (uint8_t const* p = mdb_mdr_pinned(b, offset, &held); p != nullptr && count <= held) {
      std::memcpy(buffer, p, count);
      return MDB_OK;
    }
  }
  // Requests that a block cannot serve, being empty, larger than a block or past the file's end,
  // go to the host, whose status is returned.
  if (!Buffered(wa) || count == 0 || count > Buffer_t::kBlockSize || offset + count > b.size) {
    return mdb_fread(wa->file, static_cast<int32_t>(offset), buffer, count, nullptr);
  }
  auto const at = static_cast<uint32_t>(offset);
  uint32_t const k = RecentBlockFor(b, wa->file, at, count);
  // Filling a whole block may fail where the few bytes asked for can still be read, so the plain
  // read decides.
  if (k == Buffer_t::kBlocks) return mdb_fread(wa->file, static_cast<int32_t>(offset), buffer, count, nullptr);
  std::memcpy(buffer, b.data[k] + (at - b.start[k]), count);
  return MDB_OK;
}

// Reads up to count bytes and stops at the terminator. When there is none within count the result
// is still MDB_OK and the text is not terminated, so the caller must allow for that.
unsigned mdb_mdr_read_text(MDB_mdr_work_area_type const* wa, uint64_t offset, char* text, uint32_t count) {
  using namespace mdb_mdr_file;
  if (wa == nullptr || offset > 0x7FFFFFFFu) return MDB_FAIL;
  if (count == 0) return MDB_OK;
  if (!Buffered(wa)) {
    // Most texts are short: a first piece usually holds the terminator.
    uint32_t const first = count < kFirstTextPiece ? count : kFirstTextPiece;
    if (mdb_mdr_read(wa, offset, text, first) == MDB_OK) {
      if (first == count || std::memchr(text, 0, first) != nullptr) return MDB_OK;
      // The rest is read in one go up to count, so bytes behind the terminator may be written to
      // the text buffer as well.
      if (mdb_mdr_read(wa, offset + first, text + first, count - first) == MDB_OK) return MDB_OK;
    }
    // A piece that passes the file's end (a text near it): byte by byte up to the
    // terminator, as the blocks read it, failing only where a byte is missing.
    for (uint32_t i = 0; i < count; ++i) {
      if (unsigned const s = mdb_mdr_read(wa, offset + i, text + i, 1)) return s;
      if (text[i] == 0) return MDB_OK;
    }
    return MDB_OK;
  }
  Buffer_t& b = wa->read_buf;
  uint32_t held = 0;
  // Only a text that ends inside the region, or a full count inside it, is answered here.
  if (uint8_t const* p = mdb_mdr_pinned(b, offset, &held)) {
    uint32_t const take = held < count ? held : count;
    if (void const* end = std::memchr(p, 0, take)) {
      std::memcpy(text, p, static_cast<uint32_t>(static_cast<uint8_t const*>(end) - p) + 1);
      return MDB_OK;
    }
    if (take == count) {
      std::memcpy(text, p, count);
      return MDB_OK;
    }
    // A text running past the region's end: read from the blocks as any other.
  }
  // A text may run over several blocks: each round copies what the current block has and goes on
  // at the next offset. Asking BlockFor for a single byte keeps the pieces aligned.
  uint32_t copied = 0;
  while (copied < count) {
    uint64_t const at = offset + copied;
    // The file ended before a terminator or the full count was found.
    if (at >= b.size) return MDB_FAIL;
    uint32_t const k = BlockFor(b, wa->file, static_cast<uint32_t>(at), 1);
    if (k == Buffer_t::kBlocks) return MDB_FAIL;
    uint32_t const in = static_cast<uint32_t>(at) - b.start[k];
    uint32_t const take = b.count[k] - in < count - copied ? b.count[k] - in : count - copied;
    uint8_t const* from = b.data[k] + in;
    if (void const* end = std::memchr(from, 0, take)) {
      std::memcpy(text + copied, from, static_cast<uint32_t>(static_cast<uint8_t const*>(end) - from) + 1);
      return MDB_OK;
    }
    std::memcpy(text + copied, from, take);
    copied += take;
  }
  return MDB_OK;
}

// Gives a pointer instead of a copy, and the number of bytes valid there, which may be less than
// count at the end of a block or region. A pointer into a block lasts only until a later read
// refills that block. 0 means the caller has to use an ordinary read.
uint32_t mdb_mdr_peek(MDB_mdr_work_area_type const* wa, uint64_t offset, uint32_t count, uint8_t const** bytes) {
  using namespace mdb_mdr_file;
  if (wa == nullptr || !Buffered(wa) || count == 0 || offset > 0x7FFFFFFFu || offset >= wa->read_buf.size) return 0;
  Buffer_t& b = wa->read_buf;
  uint32_t held = 0;
  if (uint8_t const* p = mdb_mdr_pinned(b, offset, &held)) {
    *bytes = p;
    return held < count ? held : count;
  }
  auto const at = static_cast<uint32_t>(offset);
  uint32_t const k = RecentBlockFor(b, wa->file, at, 1);
  if (k == Buffer_t::kBlocks) return 0;
  uint32_t const in = at - b.start[k];
  *bytes = b.data[k] + in;
  return b.count[k] - in < count ? b.count[k] - in : count;
}

unsigned mdb_mdr_read_bits(MDB_mdr_work_area_type const* wa, uint64_t base, uint64_t bit, unsigned b, uint64_t* value) {
  *value = 0;
  if (b == 0) return MDB_OK;
  // The bits may start at up to 7 within a byte, and 7 + 57 = 64 just fills the eight-byte buffer;
  // 58 could need a ninth byte.
  if (b > 57) return MDB_FAIL;
  unsigned const shift = static_cast<unsigned>(bit % 8);
  // For 5 bits at bit 13 the shift is 5 and (5 + 5 + 7) / 8 = 2 bytes are read, from base + 1 on.
  // Bits count from the lowest of each byte.
  unsigned const bytes = (shift + b + 7) / 8;
  uint8_t buf[8] = {};
  if (unsigned const s = mdb_mdr_read(wa, base + bit / 8, buf, bytes)) return s;
  uint64_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) v |= uint64_t{buf[i]} << (8 * i);
  *value = (v >> shift) & ((uint64_t{1} << b) - 1);
  return MDB_OK;
}

// The width follows from the largest record number, which is the count itself: 255 records need 1
// byte, 256 need 2.
unsigned mdb_mdr_get_rnum_fld_sz(uint32_t count, uint8_t* width) {
  *width = static_cast<uint8_t>(mdb_mdr_file::BytesFor(count));
  return MDB_OK;
}

// The bits needed for the offsets 0 to n - 1: 5 gives 3, 8 gives 3 and 9 gives 4. The special
// cases are 0 bits for 0 and 1 bit for 1.
uint32_t mdb_mdr_get_offset_bit_sz(uint32_t n) {
  if (n <= 1) return n;
  uint32_t bits = 0;
  for (uint32_t v = n - 1; v != 0; v >>= 1) ++bits;
  return bits;
}

unsigned mdr_open_srt_file(MDB_mdr_work_area_type* wa, char const* name) {
  MDB_init_srt_work_area(&wa->srt);
  std::string const file = std::string(name) + ".SRT";
  if (unsigned const s = mdb_fopen(wa->host, &wa->srt.file, file.c_str())) return s;
  // The top bit of the second identifier is masked off, so only its low 15 bits select the sort
  // table.
  unsigned const s = MDB_open_srt_work_area(&wa->srt, wa->srt_id1, static_cast<uint16_t>(wa->srt_id2 & 0x7FFFu));
  // The sort file is closed here when its table cannot be opened, so a failed call leaves no
  // handle behind for direct callers.
  if (s != MDB_OK) mdb_fclose(&wa->srt.file);
  return s;
}

unsigned MDB_mdr_open(MDB_mdr_work_area_type* wa, char const* base_name, char const* sort_name,
                      MDB_user_hndl_type_struct* host) {
  if (wa == nullptr || base_name == nullptr) return MDB_FAIL;
  // The file member is read before the work area is initialised, so a new work area must come with
  // it null. An index still open is closed first, while its handle and memory can still be
  // reached.
  if (wa->file != nullptr) MDB_mdr_close(wa);
  MDB_init_mdr_work_area(wa);
  std::strncpy(wa->name, base_name, 10);
  if (sort_name != nullptr) std::strncpy(wa->name2, sort_name, 10);
  wa->host = host;
  unsigned const s = mdb_mdr_file::Open(wa, sort_name);
  // Releases whatever a partial open had acquired, so the caller has nothing to close after a
  // failure.
  if (s != MDB_OK) MDB_mdr_close(wa);
  return s;
}

// Must cope with a work area that was only partly opened: each handle is tested first, and freeing
// a null pointer does nothing.
void MDB_mdr_close(MDB_mdr_work_area_type* wa) {
  if (wa == nullptr) return;
  wa->city_cache.valid = 0;
  // The blocks are detached and emptied before the file is closed, so a file opened later under
  // the same handle value cannot be served old bytes.
  wa->read_buf.file = nullptr;
  for (uint32_t& n : wa->read_buf.count) n = 0;
  mdb_mdr_file::ClearPins(wa->read_buf);
  wa->read_buf.stream_count = 0, wa->read_buf.stream_next = 0xFFFFFFFFu;
  wa->read_buf.rec_count = 0, wa->read_buf.rec_next = 0xFFFFFFFFu;
  if (wa->file != nullptr) mdb_fclose(&wa->file);
  if (wa->srt.file != nullptr) mdb_fclose(&wa->srt.file);
  for (void*& image : wa->bloom_img) {
    std::free(image);
    image = nullptr;
  }
  std::free(wa->bloom_delims);
  wa->bloom_delims = nullptr;
  wa->bloom_delims_sz = 0;
  for (mdb_mdr_tbl_type& t : wa->bloom) t = mdb_mdr_tbl_type{};
  // What the feature spell-find remembered belongs to this index only.
  wa->feat_cache = MDB_mdr_feat_cache_type{};
  // Pointers are reset after being freed, so a second close does not free them again.
  std::free(wa->feat_names);
  wa->feat_names = nullptr;
  mdb_mdr_feat_mirror_free(wa);
  mdb_mdr_street_keys_free(wa);
}

unsigned MDB_mdr_init_huff_tbl(MDB_mdr_work_area_type* wa) {
  if (wa == nullptr) return MDB_FAIL;
  // An index without a Huffman table is no error, and the buffer may then be null.
  if (wa->huff.cnt == 0) return MDB_OK;
  uint64_t const bytes = uint64_t{wa->huff.cnt} * wa->huff.rec_sz;
  // The caller must have set huff_buf to a buffer of 64 KiB before this call; the size test is the
  // same as the one made while opening.
  if (bytes >= mdb_mdr_file::kMaxHuffmanTable || wa->huff_buf == nullptr) return MDB_FAIL;
  return mdb_mdr_read(wa, wa->huff.ofs, wa->huff_buf, static_cast<uint32_t>(bytes));
}

void MDB_mdr_set_srch_prg_cb(MDB_mdr_work_area_type* wa, uint8_t (*callback)(uint8_t, uint8_t, void*),
                             void* context) {
  // Only stores the two pointers; the context must stay alive for as long as the callback may be
  // called.
  wa->srch_prg_cb = callback;
  wa->srch_prg_ctx = context;
}
