/*
 * Opens the sub-files of a map tile, fills a work area from their headers, and takes that state
 * down again. MDB_open starts with TRE, whose levels, year and family later steps use, then goes
 * through RGN, LBL, NET, NOD, the sort file and DEM. mdb_open_db_file yields a handle and a header
 * position for each sub-file, whether it stands alone or lies within a combined .TMP file. Headers
 * vary in length, so most fields are taken only when the stated length reaches them. A failure in
 * a mandatory part goes through MDB_close, while NET, NOD and DEM may be absent.
 */
#include "MDB_Tile.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "MDB_HostPort.h"
#include "MDB_RoadGraph.h"
#include "MDB_SortFile.h"
#include "MDB_TypFile.h"

namespace mdb_tile {

// Values are put together byte by byte, low byte first, so neither the host's byte order nor the
// alignment of p matters.
inline uint16_t U16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t U32(uint8_t const* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
// A signed 24-bit semicircle as a 32-bit one.
inline int32_t S24(uint8_t const* p) {
  // The three bytes go into the top 24 bits so that their sign bit lands on bit 31: FF FF FF
  // becomes 0xFFFFFF00, which is -256.
  return static_cast<int32_t>((uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16) << 8);
}

// These limits are both the buffer sizes and the most bytes read of a header or its extension;
// whatever a longer one holds beyond them is ignored.
constexpr uint32_t kTreHdrMax = 293;
constexpr uint32_t kRgnHdrMax = 125;
constexpr uint32_t kRgnExtMax = 130;
constexpr uint32_t kNetHdrMax = 128;
constexpr uint32_t kNodHdrMax = 127;
constexpr uint32_t kNodExtMax = 38;
// The level table is read into nine records, one per level number.
constexpr uint32_t kLevelTableMax = 9 * 4;

uint32_t FileSize(mdb_file_type file) {
  // Seeks to the end of the file to learn its size, so the read position is lost. A failed seek
  // gives 0, which makes ReadAt refuse any read of at least one byte.
  uint32_t const size = mdb_fseek(file, 0, 2);
  return size == 0xFFFFFFFFu ? 0 : size;
}

// Reads count bytes at an absolute position, refusing what lies outside the file before
// the host is asked, so that a position taken from a header never becomes a seek past the end.
unsigned ReadAt(mdb_file_type file, int64_t offset, void* buffer, uint32_t count, mdb_ltoh_type const* hook) {
  if (!MDB_fopen_chk(file)) return MDB_FAIL;
  // The 64-bit offset keeps the sum with count from wrapping. In a file of 100 bytes, 4 bytes at
  // 96 pass and 5 are refused.
  if (offset < 0 || offset + count > FileSize(file) || offset > INT32_MAX) return MDB_FAIL;
  return mdb_fread(file, static_cast<int32_t>(offset), buffer, count, hook);
}

// Reads a sub-file header: its u16 length, then min(length, max) bytes into a zeroed buffer.
// A header shorter than the common 14 bytes, or without the tag and format, gives 1.
unsigned ReadHeader(mdb_file_type file, int32_t at, uint8_t* buffer, uint32_t max, char const* tag,
                    mdb_ltoh_type const* hook, uint16_t* length) {
  std::memset(buffer, 0, max);
  uint8_t raw[2];
  if (unsigned const s = ReadAt(file, at, raw, 2, nullptr)) return s;
  *length = U16(raw);
  if (*length < 14) return MDB_FAIL;
  // A header longer than max is cut, and a shorter one leaves zeros behind it, so a field the file
  // does not have reads as 0. The caller still gets the full stated length to decide which fields
  // exist.
  uint32_t const n = *length < max ? *length : max;
  if (unsigned const s = ReadAt(file, at, buffer, n, hook)) return s;
  // Only the ten tag bytes are compared here; each caller tests the format word at offset 12
  // itself, since TRE allows more values than the others.
  if (std::memcmp(buffer + 2, tag, 10) != 0) return MDB_FAIL;
  return MDB_OK;
}

void CopyName(char* out, char const* in) {
  // out must hold 11 bytes. All are cleared and at most 10 copied, so the name is always
  // terminated; a longer name is cut and a null one becomes empty.
  std::memset(out, 0, 11);
  if (in == nullptr) return;
  std::strncpy(out, in, 10);
}

inline unsigned Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned>(c - 'a' + 'A') : static_cast<unsigned char>(c); }

// The map id of a tile whose TRE header does not carry one: from the name, else from the
// creation time stamp.
uint32_t MapIdFromName(char const* name, uint8_t const* tre) {
  uint8_t const month = tre[16];
  // With a colon in the name only the part after it counts, less a leading 'I'.
  char const* colon = std::strchr(name, ':');
  char const* digits = colon ? colon + 1 : name;
  if (colon && *digits == 'I') ++digits;
  // An empty name without a colon goes to the time stamp, but an empty part after a colon counts
  // as the number 0.
  bool numeric = *digits != '\0' || colon != nullptr;
  // One letter from A to F anywhere makes the entire text hexadecimal, so the base is known only
  // after this first pass; the digits are added up in a second one.
  bool decimal = true;
  for (char const* p = digits; *p && numeric; ++p) {
    if (*p >= '0' && *p <= '9') continue;
    if ((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F')) {
      decimal = false;
      continue;
    }
    numeric = false;
  }
  if (numeric) {
    uint64_t number = 0;
    for (char const* p = digits; *p; ++p) {
      unsigned const c = Upper(*p);
      unsigned const digit = c <= '9' ? c - '0' : c - 'A' + 10;
      number = number * (decimal ? 10 : 16) + digit;
    }
    // Bits 18 and 19 come from the low two bits of the month, the rest from the low 18 bits of the
    // number. Name 12345678 (0xBC614E) and month 5 give 0x40000 + 0x0614E = 0x4614E.
    return ((uint32_t{month} * 262144u) & 0xC0000u) | static_cast<uint32_t>(number & 0x3FFFFu);
  }
  uint32_t const day = tre[17], hour = tre[18], minute = tre[19];
  // Counts minutes with 31 days to each month; the 768 hours taken off are month 1, day 1 (32 *
  // 24), which so becomes the zero point. Month 1, day 2, 03:04 gives 27 * 60 + 4 = 1624. Only 16
  // bits are kept, and a result of 0 is replaced by 0xFFFF.
  uint32_t const id = (((uint32_t{month} * 31 + day) * 24 + hour - 768) * 60 + minute) & 0xFFFFu;
  return id == 0 ? 0xFFFF : id;
}

MDB_flist_info_type TypeList(uint8_t const* tre, uint32_t at) {
  MDB_flist_info_type list;
  list.ofs = U32(tre + at);
  list.rec_sz = U16(tre + at + 8);
  // The header gives the list's size in bytes, so 30 bytes of 3-byte records make 10 entries. A
  // record size of 0 means an empty list and must not reach the division.
  list.cnt = list.rec_sz ? static_cast<uint16_t>(U32(tre + at + 4) / list.rec_sz) : 0;
  return list;
}

mdb_tre_tbl_type TreTable(uint8_t const* tre, uint32_t at) {
  mdb_tre_tbl_type table;
  table.ofs = U32(tre + at);
  table.rec_sz = U16(tre + at + 8);
  table.flags = U32(tre + at + 10);
  table.cnt = table.rec_sz ? U32(tre + at + 4) / table.rec_sz : 0;
  return table;
}

// The kinds of LBL header records and their sizes, in header order from offset 31.
enum LblKind_t : uint8_t { kTable, kShort, kLong, kPoi, kLanguage, kWord, kRaw, kMetrics };
// The kind selects how ParseLblRecord reads the bytes, and the size how far OpenLbl moves on in
// the header.
struct LblRecord_t {
  LblKind_t kind;
  uint8_t bytes;
};
// Order and sizes must match the header exactly, because a record's place is the sum of those
// before it: the first four take 56 bytes, so record 4 covers header bytes 87 to 99. One wrong
// size would shift every later record.
constexpr LblRecord_t kLblRecords[kMdbLblRecCount] = {
    {kTable, 14}, {kTable, 14}, {kTable, 14}, {kTable, 14}, {kPoi, 13},      {kTable, 14},  {kTable, 14},
    {kTable, 14}, {kTable, 14}, {kTable, 14}, {kLanguage, 22}, {kWord, 4},  {kRaw, 12},    {kTable, 14},
    {kRaw, 14},   {kTable, 14}, {kTable, 14}, {kTable, 14}, {kTable, 14},   {kTable, 14},  {kTable, 14},
    {kTable, 14}, {kRaw, 12},   {kTable, 14}, {kTable, 14}, {kTable, 14},   {kLong, 22},   {kShort, 12},
    {kShort, 12}, {kShort, 12}, {kShort, 12}, {kTable, 14}, {kTable, 14},   {kShort, 12},  {kTable, 14},
    {kMetrics, 16}, {kTable, 14}, {kTable, 14}, {kTable, 14}, {kShort, 12}, {kTable, 14},  {kLong, 22},
    {kTable, 14}, {kRaw, 16},   {kShort, 12}};

void ParseLblRecord(MDB_work_area_tag_type* area, unsigned index, mdb_lbl_rec_type& rec) {
  // The raw bytes stay in the record after parsing, so fields that a kind does not decode can
  // still be read from there later.
  uint8_t const* r = rec.raw;
  switch (kLblRecords[index].kind) {
    case kTable:
    case kLong:
      rec.ofs = U32(r), rec.sz = U32(r + 4), rec.rec_sz = U16(r + 8), rec.flags = U32(r + 10);
      rec.cnt = rec.rec_sz ? rec.sz / rec.rec_sz : 0;
      if (kLblRecords[index].kind == kLong) rec.extra[0] = U32(r + 14), rec.extra[1] = U32(r + 18);
      break;
    case kShort:
      rec.ofs = U32(r), rec.sz = U32(r + 4), rec.flags = U32(r + 8);
      break;
    case kPoi:
      // Byte 8 holds the offset multiplier, which is why the flags start at 9 here and not at 8 as
      // in the short records.
      rec.ofs = U32(r), rec.sz = U32(r + 4), rec.flags = U32(r + 9);
      area->poi_ofs_mult = r[8];
      break;
    case kLanguage:
      // A code page of 0 stands for 1252, the same default OpenLbl sets for headers that end
      // before this record.
      area->code_page = U16(r) == 0 ? 1252 : U16(r);
      break;
    case kWord:
      rec.flags = U32(r);
      break;
    case kRaw:
      rec.ofs = U32(r), rec.sz = U32(r + 4);
      break;
    case kMetrics:
      rec.ofs = U32(r), rec.sz = U32(r + 4), rec.rec_sz = U32(r + 8), rec.flags = U32(r + 12);
      rec.cnt = rec.sz && rec.rec_sz ? rec.sz / rec.rec_sz : 0;
      break;
  }
  // Gathers flag bits of the first three records into lbl_flags: record 0 gives bits 3 and 4,
  // record 1 bit 2, record 2 bits 0 and 5. Bit 1 is inverted, being set when the top bit of record
  // 2's flags is clear; flags of 3 there add 0x23. The bits are only ever added, so lbl_flags has
  // to start out clear.
  switch (index) {
    case 0: area->lbl_flags |= static_cast<uint8_t>((rec.flags & 3) << 3); break;
    case 1: area->lbl_flags |= static_cast<uint8_t>((rec.flags & 1) << 2); break;
    case 2:
      area->lbl_flags |= static_cast<uint8_t>((rec.flags & 1) | ((rec.flags & 2) << 4));
      if ((rec.flags & 0x80000000u) == 0) area->lbl_flags |= 2;
      break;
    default: break;
  }
}

unsigned OpenTre(MDB_work_area_tag_type* area, uint8_t* tre, uint16_t* len) {
  if (unsigned const s = mdb_open_db_file(&area->tre_file, area->map_name, ".TRE", area->host, &area->tre_hdr_ofs))
    return s;
  mdb_ltoh_type const hook{mdb_ltoh_mdb_pckd_tre_hdr_type, nullptr};
  if (unsigned const s = ReadHeader(area->tre_file, area->tre_hdr_ofs, tre, kTreHdrMax, "TALVEX TRE", &hook, len))
    return s;
  // The top bit of the format word is ignored and both 1 and 2 are accepted; RGN, LBL, NET and NOD
  // must carry exactly 1.
  unsigned const format = U16(tre + 12) & 0x7FFF;
  if (format != 1 && format != 2) return MDB_FAIL;
  area->tre_hdr_len = *len;
  return MDB_OK;
}

unsigned ReadLevels(MDB_work_area_tag_type* area, uint8_t const* tre) {
  uint32_t const size = U32(tre + 37) & 0xFFFF;
  // The size counts as a signed 16-bit value; a negative one or one larger than the nine
  // level records cannot be a level table.
  if (static_cast<int16_t>(size) < 0 || size > kLevelTableMax) return MDB_FAIL;
  uint8_t table[kLevelTableMax] = {};
  if (size > 0) {
    if (unsigned const s = ReadAt(area->tre_file, U32(tre + 33), table, size, nullptr))
      return s;
  }
  area->subdiv_cnt = 0;
  area->inherited_lvls = 0xFFFF;
  std::memset(area->lvl_first_subdiv, 0, sizeof area->lvl_first_subdiv);
  // The limits start crossed over, so an empty level table leaves min_lvl above max_lvl, a state
  // ReadResolutions tests for.
  area->min_lvl = 8;
  area->max_lvl = 0;
  uint32_t total = 0;
  for (uint32_t i = 0; i + 4 <= size; i += 4) {
    // An entry has four bytes: the level number with a flag in bit 7, the coordinate bits, and a
    // 16-bit subdivision count.
    unsigned const level = table[i] & 0x7F;
    if (level > 8) return MDB_FAIL;
    uint16_t const count = U16(table + i + 2);
    total += count;
    // Holds the level's count for now; the loop at the end turns the counts into first subdivision
    // numbers.
    area->lvl_first_subdiv[level] = count;
    area->lvl_bits[level] = table[i + 1];
    area->lvl_use_bits[level] = table[i + 1];
    // The mask starts with all bits set and loses a bit for each listed level without the flag, so
    // levels missing from the table stay marked as inherited.
    if ((table[i] & 0x80) == 0) area->inherited_lvls = static_cast<uint16_t>(area->inherited_lvls & ~(1u << level));
    if (level < area->min_lvl) area->min_lvl = static_cast<uint8_t>(level);
    if (level > area->max_lvl) area->max_lvl = static_cast<uint8_t>(level);
  }
  // Subdivision numbers are 16-bit.
  if (total > 0xFFFF) return MDB_FAIL;
  area->subdiv_cnt = static_cast<uint16_t>(total);
  // Subdivisions are numbered from 1, starting at the highest level. Counts of 1, 4 and 20 for
  // levels 2, 1 and 0 give the first numbers 1, 2 and 6. A level without subdivisions keeps 0,
  // which OpenNet later reads as unused.
  uint32_t running = 1;
  for (int level = 8; level >= 0; --level) {
    uint16_t const count = area->lvl_first_subdiv[level];
    if (count == 0) continue;
    area->lvl_first_subdiv[level] = static_cast<uint16_t>(running);
    running += count;
  }
  return MDB_OK;
}

unsigned ReadFamily(MDB_work_area_tag_type* area, uint8_t const* tre, uint16_t len) {
  // A header too short for the table, or an empty table, is no error; map_family just keeps its
  // earlier value.
  if (len <= 187) return MDB_OK;
  uint32_t const ofs = U32(tre + 174), size = U32(tre + 178), rec = U16(tre + 182);
  if (size == 0 || rec == 0) return MDB_OK;
  // Checking the entire table up front also bounds the loop below by the size of the file.
  if (uint64_t{ofs} + size > FileSize(area->tre_file)) return MDB_FAIL;
  // At most five bytes of a record are read, but the step from one to the next stays the full
  // record size, so larger records work too.
  uint32_t const take = rec < 5 ? rec : 5;
  for (uint32_t i = 0; i < size / rec; ++i) {
    uint8_t record[5] = {};
    if (unsigned const s = ReadAt(area->tre_file, int64_t{ofs} + int64_t{i} * rec, record, take, nullptr)) return s;
    uint16_t const family = take >= 2 ? U16(record) : record[0];
    // The first family that is not 0 wins, and records with 0 are passed over.
    if (family != 0) {
      area->map_family = family;
      break;
    }
  }
  return MDB_OK;
}

void CopyTreFields(MDB_work_area_tag_type* area, uint8_t const* tre, uint16_t len, uint16_t year) {
  // Each group is taken only when the header is long enough, so fields of a shorter header keep
  // the values the work area started with.
  if (len >= 64) {
    area->disp_flags = U32(tre + 63);
    area->disp_class = static_cast<uint8_t>((area->disp_flags >> 13) & 0x1F);
    // Bits 18 to 25 hold the priority, and bit 26 adds 64: flags of 0x04040000 give 1 + 64 = 65.
    area->disp_prio = static_cast<uint16_t>(((area->disp_flags >> 18) & 0xFF) + ((area->disp_flags >> 26) & 1 ? 64 : 0));
  }
  if (len >= 75) area->line_types = TypeList(tre, 74), area->line_types_flags = tre[84] & 0x3F;
  if (len >= 89) area->area_types = TypeList(tre, 88), area->area_types_flags = tre[98] & 0x3F;
  if (len >= 113) area->point_types = TypeList(tre, 102), area->point_types_flags = tre[112] & 0x3F;
  if (year >= 2001 && len >= 135) {
    area->ext_ofs_ofs = U32(tre + 124);
    area->ext_ofs_rec_sz = U16(tre + 132);
    area->ext_ofs_flags = U32(tre + 134);
    if (area->ext_ofs_rec_sz != 0) {
      // The table covers the last subdivisions of the tile, so its start is counted back from
      // subdiv_cnt, which ReadLevels must have set. With 25 subdivisions and 21 records the last
      // index is 20 and the first subdivision 25 + 1 - 20 = 6.
      area->ext_ofs_last = static_cast<uint16_t>(U32(tre + 128) / area->ext_ofs_rec_sz - 1);
      area->ext_ofs_first_subdiv = static_cast<uint16_t>(area->subdiv_cnt + 1 - area->ext_ofs_last);
    }
  }
  if (year >= 2001 && len >= 149) {
    uint32_t const ofs = U32(tre + 138);
    uint16_t const rec = U16(tre + 146);
    uint16_t const lines = U16(tre + 148) & 0xFFF, areas = U16(tre + 150) & 0xFFF, points = U16(tre + 152) & 0xFFF;
    // The three lists lie back to back in one table and share a record size. At offset 1000 with
    // 4-byte records, 10 lines and 5 areas, the areas start at 1040 and the points at 1060.
    area->ext_line_types = {ofs, lines, rec};
    area->ext_area_types = {ofs + uint32_t{lines} * rec, areas, rec};
    area->ext_point_types = {ofs + (uint32_t{lines} + areas) * rec, points, rec};
  }
  if (len >= 207) area->tre_hdr_206 = tre[206];
  if (len >= 208) area->map_rev = U32(tre + 207);
  if (len >= 212) area->tre_hdr_211 = U16(tre + 211);
  if (len >= 224) area->tre_tbl_a = TreTable(tre, 213);
  if (len >= 238) area->tre_tbl_b = TreTable(tre, 227);
  if (len >= 282) area->tre_hdr_273 = U32(tre + 273), area->tre_hdr_277 = U32(tre + 277), area->tre_hdr_281 = U32(tre + 281);
  if (len >= 286) area->tre_hdr_285 = uint64_t{U32(tre + 285)} | uint64_t{U32(tre + 289)} << 32;
}

unsigned ReadResolutions(MDB_work_area_tag_type* area, uint8_t const* tre, uint16_t len) {
  if (len < 199) return MDB_OK;
  uint32_t const ofs = U32(tre + 188), size = U32(tre + 192), rec = U16(tre + 196);
  // ReadLevels must have run, since its level range decides where the records go.
  if (rec == 0 || area->min_lvl > area->max_lvl) return MDB_OK;
  uint32_t count = size / rec;
  uint32_t const levels = uint32_t{area->max_lvl} - area->min_lvl + 1;
  // Capping the count keeps the index within max_lvl: for levels 0 to 3 and six records, only four
  // are read.
  if (count > levels) count = levels;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t bits;
    if (unsigned const s = ReadAt(area->tre_file, int64_t{ofs} + int64_t{i} * rec, &bits, 1, nullptr)) return s;
    // Replaces only the bits in use; lvl_bits keeps the value from the level table. A 0 leaves the
    // level as it is.
    if (bits != 0) area->lvl_use_bits[area->min_lvl + i] = bits;
  }
  return MDB_OK;
}

unsigned OpenRgn(MDB_work_area_tag_type* area) {
  if (unsigned const s = mdb_open_db_file(&area->rgn_file, area->map_name, ".RGN", area->host, &area->rgn_hdr_ofs))
    return s;
  uint8_t rgn[kRgnHdrMax];
  uint16_t len;
  mdb_ltoh_type const hook{ltoh_mdb_pckd_rgn_hdr_type, nullptr};
  if (unsigned const s = ReadHeader(area->rgn_file, area->rgn_hdr_ofs, rgn, kRgnHdrMax, "TALVEX RGN", &hook, &len))
    return s;
  if (U16(rgn + 12) != 1) return MDB_FAIL;
  area->rgn_data_ofs = U32(rgn + 21);
  area->rgn_data_sz = U32(rgn + 25);
  for (auto& used : area->dcd_buf_used) used = 0;
  area->huff_tbl[0] = area->huff_tbl[1] = MDB_huffman_tbl_type{};
  area->lbl_huff_tbl = MDB_huffman_tbl_type{};
  if (len >= 105) {
    // Three runs of seven 32-bit values, 28 bytes each, start at 29, 57 and 85.
    for (int i = 0; i < 7; ++i) {
      area->ext_area_blk[i] = U32(rgn + 29 + 4 * i);
      area->ext_line_blk[i] = U32(rgn + 57 + 4 * i);
      area->ext_point_blk[i] = U32(rgn + 85 + 4 * i);
    }
  }
  if (len >= 113) {
    area->huff_tbl_ofs = U32(rgn + 113);
    area->huff_tbl_sz = U32(rgn + 117);
    area->rgn_flags = U32(rgn + 121);
  }
  // Bit 0 of the flags announces an extension, which begins right after the header's stated length
  // and not at a fixed offset.
  if ((area->rgn_flags & 1) == 0) return MDB_OK;
  if (len > kRgnHdrMax) return MDB_FAIL;
  int64_t const at = int64_t{area->rgn_hdr_ofs} + len;
  uint8_t ext[kRgnExtMax] = {};
  uint8_t raw[2];
  if (unsigned const s = ReadAt(area->rgn_file, at, raw, 2, nullptr)) return s;
  uint16_t const ext_len = U16(raw);
  // Reads again from the length word, so the offsets into ext count from there. A short extension
  // leaves zeros in the fields it lacks, while e.len keeps the stated length even above the 130
  // bytes read.
  if (unsigned const s = ReadAt(area->rgn_file, at, ext, ext_len < kRgnExtMax ? ext_len : kRgnExtMax, nullptr)) return s;
  mdb_rgn_ext_hdr_type& e = area->rgn_ext;
  e.len = ext_len;
  std::memcpy(e.b2, ext + 2, 16);
  e.v18 = U32(ext + 18), e.v22 = U32(ext + 22), e.v26 = U32(ext + 26);
  e.v30 = U16(ext + 30);
  e.v32 = U32(ext + 32), e.v36 = U32(ext + 36), e.v40 = U32(ext + 40);
  // The count is stored less one in five bits, which gives 1 to 32.
  e.cnt44 = static_cast<uint8_t>((ext[44] & 0x1F) + 1);
  e.v48 = U32(ext + 48), e.v52 = U32(ext + 52), e.v56 = U32(ext + 56), e.v60 = U32(ext + 60), e.v64 = U32(ext + 64);
  e.v68 = U16(ext + 68);
  e.v70 = U32(ext + 70);
  std::memcpy(e.b74, ext + 74, 16);
  std::memcpy(e.b90, ext + 90, 16);
  std::memcpy(e.b106, ext + 106, 16);
  e.v122 = U32(ext + 122), e.v126 = U32(ext + 126);
  return MDB_OK;
}

unsigned OpenLbl(MDB_work_area_tag_type* area) {
  if (unsigned const s = mdb_open_db_file(&area->lbl_file, area->map_name, ".LBL", area->host, &area->lbl_hdr_ofs))
    return s;
  uint8_t common[14];
  mdb_ltoh_type const hook{ltoh_lbl_type, nullptr};
  if (unsigned const s = ReadAt(area->lbl_file, area->lbl_hdr_ofs, common, 14, &hook)) return s;
  if (std::memcmp(common + 2, "TALVEX LBL", 10) != 0 || U16(common + 12) != 1) return MDB_FAIL;
  uint16_t const len = U16(common);
  // Set before the short-header return, so that a header without a language record still leaves a
  // usable code page.
  area->code_page = 1252;
  if (len <= 30) return MDB_OK;
  uint8_t data[10];
  // These ten bytes end at header offset 31, just where the first record begins; the loop below
  // reads on from there.
  if (unsigned const s = ReadAt(area->lbl_file, int64_t{area->lbl_hdr_ofs} + 21, data, 10, &hook)) return s;
  area->lbl_data_ofs = U32(data);
  area->lbl_data_sz = U32(data + 4);
  area->lbl_ofs_mult = data[8];
  area->lbl_coding = data[9];
  mdb_ltoh_type const table_hook{ltoh_tbl_info_type, nullptr};
  uint32_t end = 31;
  for (unsigned i = 0; i < kMdbLblRecCount; ++i) {
    end += kLblRecords[i].bytes;
    // A record that would cross the end of the header stops the walk, and it and all later ones
    // stay as they were.
    if (end > len) break;
    mdb_lbl_rec_type& rec = area->lbl_recs[i];
    // Position -1 continues at the current file position. ReadAt must not be used within this
    // loop, because its size check seeks to the end of the file.
    if (unsigned const s = mdb_fread(area->lbl_file, -1, rec.raw, kLblRecords[i].bytes, &table_hook)) return s;
    ParseLblRecord(area, i, rec);
  }
  return MDB_OK;
}

void OpenNet(MDB_work_area_tag_type* area) {
  // NET is optional, so a failure just returns without a status; a handle opened by then stays in
  // the area until MDB_close.
  if (mdb_open_db_file(&area->net_file, area->map_name, ".NET", area->host, &area->net_hdr_ofs) != MDB_OK) return;
  // The second handle is opened on the same file, so its header position equals the first and is
  // dropped.
  int32_t second_ofs;
  if (mdb_open_db_file(&area->net_file2, area->map_name, ".NET", area->host, &second_ofs) != MDB_OK) return;
  uint8_t h[kNetHdrMax];
  uint16_t len;
  mdb_ltoh_type const hook{ltoh_mdb_pckd_net_hdr_type, nullptr};
  if (ReadHeader(area->net_file, area->net_hdr_ofs, h, kNetHdrMax, "TALVEX NET", &hook, &len) != MDB_OK) return;
  if (U16(h + 12) != 1) return;
  mdb_net_hdr_type& n = area->net;
  n.hdr_len = len;
  if (len >= 30) n.lnk_ofs = U32(h + 21), n.lnk_sz = U32(h + 25), n.lnk_mult = h[29];
  if (len >= 39) n.nwk_ofs = U32(h + 30), n.nwk_sz = U32(h + 34), n.nwk_mult = h[38];
  if (len >= 55) {
    n.lctn_ofs = U32(h + 39), n.lctn_sz = U32(h + 43), n.lctn_rec_sz = U16(h + 47);
    n.lctn_cnt = n.lctn_rec_sz ? n.lctn_sz / n.lctn_rec_sz : 0;
    if (h[53] == 1) n.rd_ref_width = static_cast<uint8_t>(h[54] + 5);
  }
  if (len >= 56) n.v55 = U32(h + 55);
  // A header too short to carry the feature word counts as having feature bit 0 alone.
  n.features = len >= 60 ? U32(h + 59) : 1;
  if (len >= 60) n.flags = U32(h + 63);
  if (len >= 68) {
    n.blk_ofs = U32(h + 67), n.blk_sz = U32(h + 71), n.blk_mult = h[75];
    n.bit_lctn_ofs = U32(h + 76), n.bit_lctn_sz = U32(h + 80), n.bit_lctn_rec_bits = U16(h + 84);
    // These records are measured in bits: 100 bytes of 13-bit records hold 800 / 13 = 61. The
    // product is formed in 64 bits, since eight times a large size would overflow 32.
    n.bit_lctn_cnt = n.bit_lctn_rec_bits ? static_cast<uint32_t>(uint64_t{n.bit_lctn_sz} * 8 / n.bit_lctn_rec_bits) : 0;
    n.tbl86.ofs = U32(h + 86), n.tbl86_sz = U32(h + 90), n.tbl86.rec_sz = U16(h + 94), n.tbl86.flags = U32(h + 96);
    n.tbl86.cnt = n.tbl86.rec_sz ? n.tbl86_sz / n.tbl86.rec_sz : 0;
  }
  // Feature bits 5 to 13 switch on flags besides those stored in the header: bit 6 one set, bits 5
  // and 7 to 10 another, bits 11 to 13 a third. Flags are only added, so several features combine.
  for (unsigned k = 5; k <= 13; ++k) {
    if (((n.features >> k) & 1) == 0) continue;
    if (k == 6) {
      n.flags |= 0x00400010u;
    } else if (k <= 10) {
      n.flags |= 0x00442010u;
    } else {
      n.flags |= 0x04000000u;
    }
  }
  uint8_t index = 0;
  // Numbers the levels that have subdivisions without gaps, from level 0 up: if 0, 1 and 3 are
  // used, they map to 0, 1 and 2, and level 2 to 255. This needs the first subdivision numbers
  // from ReadLevels.
  for (unsigned level = 0; level < 9; ++level) n.lvl_map[level] = area->lvl_first_subdiv[level] ? index++ : 255;
}

// Taking the pointer by reference lets it be cleared along with the release, so closing a work
// area twice does not free a block twice.
void FreeBuffer(void*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

}  // namespace mdb_tile

// The read hooks leave the bytes untouched because U16 and U32 decode the stored order afterwards;
// a hook that swapped bytes would upset every field.
void mdb_ltoh_mdb_pckd_tre_hdr_type(void*, void*) {}
void ltoh_mdb_pckd_rgn_hdr_type(void*, void*) {}
void ltoh_hdr_type(void*, void*) {}
void ltoh_lbl_type(void*, void*) {}
void ltoh_tbl_info_type(void*, void*) {}
void ltoh_mdb_pckd_net_hdr_type(void*, void*) {}
void ltoh_mdb_pckd_nod_hdr_type(void*, void*) {}

unsigned mdb_open_db_file(mdb_file_type* slot, char const* base_name, char const* extension,
                          MDB_user_hndl_type_struct* host, int32_t* header_position) {
  using namespace mdb_tile;
  *header_position = 0;
  // A sub-file in a file of its own has its header at position 0, already set above. Otherwise the
  // combined file is opened and its header searched for the position.
  if (!mdb_is_tmp_file(base_name, extension, host)) {
    std::string const name = std::string(base_name) + extension;
    return mdb_fopen(host, slot, name.c_str());
  }
  std::string const name = std::string(base_name) + ".TMP";
  if (unsigned const s = mdb_fopen(host, slot, name.c_str())) return s;
  uint32_t field = 0;
  // The extension's first letter selects the header field that holds the sub-file's position; for
  // N the second letter separates NOD (41) from NET (37). An unknown extension leaves 0, which
  // fails below.
  switch (extension[0] == '.' ? Upper(extension[1]) : 0) {
    case 'T': field = 25; break;
    case 'R': field = 29; break;
    case 'L': field = 33; break;
    case 'N': field = Upper(extension[2]) == 'O' ? 41 : 37; break;
    case 'D': field = 45; break;
    case 'M': field = 49; break;
    default: break;
  }
  uint8_t header[53] = {};
  unsigned status = field == 0 ? MDB_FAIL : ReadAt(*slot, 0, header, 2, nullptr);
  uint16_t const len = U16(header);
  // The length is read first, then no more than 53 bytes, where the last known field (49 + 4)
  // ends.
  if (status == MDB_OK) status = len < 14 ? MDB_FAIL : ReadAt(*slot, 0, header, len < 53 ? len : 53, nullptr);
  if (status == MDB_OK) {
    uint32_t const flags = U32(header + 21);
    // A field beyond the end of the header counts as position 0, meaning the sub-file is absent: a
    // header of 45 bytes reaches the field at 41 but not the one at 45.
    uint32_t const position = field + 4 <= len ? U32(header + field) : 0;
    if ((U16(header + 12) & 0x7FFF) != 1 || (flags & 6) != 0 || position == 0 || position >= FileSize(*slot) ||
        position > INT32_MAX) {
      status = MDB_FAIL;
    } else {
      *header_position = static_cast<int32_t>(position);
    }
  }
  // Closing on failure means that after an error from the checks above the caller has no handle to
  // release.
  if (status != MDB_OK) mdb_fclose(slot);
  return status;
}

unsigned MDB_open_nod_file(MDB_nod_wa_type* nod, char const* base_name, MDB_user_hndl_type_struct* host,
                           uint32_t* class_table, uint8_t class_count) {
  using namespace mdb_tile;
  // Both handles are closed before the reset, which would otherwise lose them while the files are
  // still open.
  if (MDB_fopen_chk(nod->file) || MDB_fopen_chk(nod->file2)) {
    mdb_fclose(&nod->file);
    mdb_fclose(&nod->file2);
  }
  MDB_init_node_work_area(nod);
  unsigned status = mdb_open_db_file(&nod->file, base_name, ".NOD", host, &nod->hdr_ofs);
  int32_t second_ofs;
  if (status == MDB_OK) status = mdb_open_db_file(&nod->file2, base_name, ".NOD", host, &second_ofs);
  mdb_ltoh_type const hook{ltoh_mdb_pckd_nod_hdr_type, nullptr};
  if (status == MDB_OK) status = ReadHeader(nod->file, nod->hdr_ofs, nod->hdr, kNodHdrMax, "TALVEX NOD", &hook, &nod->hdr_len);
  if (status == MDB_OK && U16(nod->hdr + 12) != 1) status = MDB_FAIL;
  if (status == MDB_OK) {
    nod->ext_len = U16(nod->hdr + 47);
    if (nod->ext_len != 0) {
      status = ReadAt(nod->file, int64_t{nod->hdr_ofs} + 127, nod->ext, nod->ext_len < kNodExtMax ? nod->ext_len : kNodExtMax, nullptr);
    }
  }
  // Undoes everything, so that MDB_open can carry on without NOD and find no half-filled node
  // area.
  if (status != MDB_OK) {
    mdb_fclose(&nod->file);
    mdb_fclose(&nod->file2);
    MDB_init_node_work_area(nod);
    return status;
  }
  uint8_t const* h = nod->hdr;
  mdb_nod_take_graph_fields(nod);
  if (nod->hdr_len >= 49) nod->rte_flags = U32(h + 29);
  if (class_table != nullptr) {
    // The caller's table is cleared to its full length first, as the header has only eight
    // entries: with class_count 10, entries 8 and 9 remain 0.
    for (unsigned i = 0; i < class_count; ++i) class_table[i] = 0;
    if (nod->hdr_len >= 68) {
      for (unsigned i = 0; i < class_count && i < 8; ++i) class_table[i] = U32(h + 71 + 4 * i);
    }
  }
  if (nod->hdr_len >= 68) {
    for (unsigned i = 0; i < 8; ++i) nod->class_tbl[i] = U32(h + 71 + 4 * i);
  }
  if (nod->hdr_len < 104) return MDB_OK;
  uint8_t const* e = nod->ext;
  // When the extension is too short for a field a default takes its place: 1023 here, 0 for the
  // three below.
  nod->ext_26 = nod->ext_len >= 27 ? U16(e + 26) : 1023;
  nod->ext_28 = nod->ext_len >= 29 ? uint32_t{U16(e + 28)} * 107 : 0;
  nod->ext_30 = nod->ext_len >= 31 ? U32(e + 30) : 0;
  nod->ext_34 = nod->ext_len >= 35 ? U32(e + 34) : 0;
  nod->cache_cnt = 0;
  std::memset(nod->cached_ids, 0xFF, sizeof nod->cached_ids);
  std::memset(nod->cached_entries, 0xFF, sizeof nod->cached_entries);
  nod->cache_flags = 0;
  return MDB_OK;
}

unsigned MDB_open(MDB_work_area_tag_type* area, char const* base_name, char const* srt_name,
                  MDB_user_hndl_type_struct* host) {
  using namespace mdb_tile;
  // Any open handle means that a tile is still loaded. It is closed first, because the reset that
  // follows would drop its handles and buffers.
  if (MDB_fopen_chk(area->tre_file) || MDB_fopen_chk(area->rgn_file) || MDB_fopen_chk(area->lbl_file) ||
      MDB_fopen_chk(area->net_file) || MDB_fopen_chk(area->net_file2) || MDB_fopen_chk(area->nod.file) ||
      MDB_fopen_chk(area->nod.file2) || MDB_fopen_chk(area->srt.file) || MDB_fopen_chk(area->dem.file)) {
    MDB_close(area);
  }
  MDB_init_work_area(area);
  CopyName(area->map_name, base_name);
  CopyName(area->srt_name, srt_name);
  area->host = host;

  uint8_t tre[kTreHdrMax];
  uint16_t len = 0;
  // Every failure from here on leaves through this, so the caller gets the first error's status
  // and a closed work area.
  auto fail = [area](unsigned status) {
    MDB_close(area);
    return status;
  };
  if (unsigned const s = OpenTre(area, tre, &len)) return fail(s);
  if (unsigned const s = ReadLevels(area, tre)) return fail(s);
  if (unsigned const s = ReadFamily(area, tre, len)) return fail(s);
  area->bounds = {S24(tre + 21), S24(tre + 24), S24(tre + 27), S24(tre + 30)};
  // A box round the full circle has the same value on both sides, as 180 degrees east and west
  // coincide. Taking one off makes east the larger: 0x80000000 becomes 0x7FFFFFFF. The unsigned
  // detour keeps that wrap well defined.
  if (area->bounds.east == area->bounds.west) area->bounds.east = static_cast<int32_t>(static_cast<uint32_t>(area->bounds.east) - 1);
  // Held in a local and stored as the last step, so map_id is set only for a tile that opened
  // completely.
  uint32_t const map_id = len >= 117 ? U32(tre + 116) & 0x0FFFFFFF : MapIdFromName(area->map_name, tre);
  area->subdiv_ofs = U32(tre + 41);
  uint16_t const year = U16(tre + 14);
  CopyTreFields(area, tre, len, year);
  if (unsigned const s = ReadResolutions(area, tre, len)) return fail(s);
  if (year >= 2001 && len < 171) return fail(MDB_FAIL);
  // Headers with exactly these values get a fixed priority and class. This has to follow
  // CopyTreFields, which would overwrite them.
  if (tre[16] == 2 && tre[17] == 2 && year == 2001 && U32(tre + 116) != 2125566 && U16(tre + 69) == 11) {
    area->disp_prio = 71;
    area->disp_class = 6;
  }
  if (unsigned const s = OpenRgn(area)) return fail(s);
  if (unsigned const s = OpenLbl(area)) return fail(s);
  OpenNet(area);
  // A tile without a usable NOD goes on without it. Once NOD is there, a TRE header under 171
  // bytes is an error, and bit 8 of the routing flags is copied to bit 5 of disp_flags.
  if (MDB_open_nod_file(&area->nod, area->map_name, host, nullptr, 0) == MDB_OK) {
    if (len < 171) return fail(MDB_FAIL);
    area->disp_flags = (area->disp_flags & ~0x20u) | (((area->nod.rte_flags >> 8) & 1) << 5);
    // Families whose maps do not mark their restrictions get the two flag bits that say so.
    if ((area->nod.restr_flags & 1) == 0 && mdb_is_unmarked_abe_map(area->map_family)) area->nod.restr_flags |= 0x06;
  }
  // An empty name means that no sort file is wanted; one that is named must open, or the entire
  // tile is refused.
  if (area->srt_name[0] != '\0') {
    std::string const srt_file = std::string(area->srt_name) + ".SRT";
    if (unsigned const s = mdb_open_srt_file(area, srt_file.c_str())) return fail(s);
  }
  MDB_init_dem_work_area(&area->dem);
  if (mdb_open_db_file(&area->dem.file, area->map_name, ".DEM", host, &area->dem_hdr_ofs) == MDB_OK) {
    unsigned const s = mdb_dem_read_header(area, 0);
    // A DEM header that reports MDB_NONE only drops the elevation data, while any other error
    // fails the open.
    if (s != MDB_OK) {
      mdb_fclose(&area->dem.file);
      MDB_init_dem_work_area(&area->dem);
      if (s != MDB_NONE) return fail(s);
    }
  }
  area->srch_bbox = kMdbWorldBbox;
  area->excl_bbox = kMdbEmptyBbox;
  area->cur_lvl = area->min_lvl;
  area->active_filter = nullptr;
  area->map_id = map_id;
  return MDB_OK;
}

unsigned MDB_close(MDB_work_area_tag_type* area) {
  using namespace mdb_tile;
  // Only the status of closing TRE is returned; the results of the other closes are dropped.
  unsigned const status = mdb_fclose(&area->tre_file);
  area->map_id = 0;
  mdb_cleanup_flist_cache(&area->area_flist);
  mdb_cleanup_flist_cache(&area->line_flist);
  mdb_cleanup_flist_cache(&area->pnt_flist);
  for (mdb_file_type* slot : {&area->rgn_file, &area->lbl_file, &area->net_file, &area->net_file2, &area->nod.file,
                              &area->nod.file2, &area->srt.file, &area->dem.file}) {
    // Handles that are not open are passed over, so this also works on a work area that MDB_open
    // filled only in part.
    if (MDB_fopen_chk(*slot)) mdb_fclose(slot);
  }
  for (int i = 0; i < 4; ++i) {
    FreeBuffer(area->dcd_buf[i]);
    area->dcd_buf_used[i] = 0;
  }
  area->lbl_huff_tbl = MDB_huffman_tbl_type{};  // pointed into slot 0
  FreeBuffer(area->lbl_buf[0]);
  FreeBuffer(area->lbl_buf[1]);
  FreeBuffer(area->lbl_buf[2]);
  FreeBuffer(area->net_buf);
  for (auto& table : area->huff_tbl) {
    // A table over a decoding slot points into a block freed above.
    if (table.cached) table.data = nullptr;
    FreeBuffer(table.data);
    table.cached = 0;
    table.size = 0;
  }
  // The pointer is only dropped here, not freed.
  area->nod.cache = nullptr;
  mdb_free_subdiv_recs(area);
  return status;
}
