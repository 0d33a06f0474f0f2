/*
 * Finds a sort table by identifier and minimum version, or by index, and loads its header into a
 * work area. A file header names a primary and a secondary directory; each directory record gives
 * the position of a table header, whose offsets become absolute file positions in the area. The
 * file must already be in the area when a table is chosen. Later reads through fread_srt_wa come
 * from a memory image if one is set and otherwise from that file, and choosing a table drops any
 * earlier image.
 */
#include "MDB_SortFile.h"

#include <cstring>
#include <string>

#include "MDB_HostPort.h"

namespace mdb_sort_file {

constexpr uint32_t kFileHeader = 37;
constexpr uint32_t kDirRecord = 16;
constexpr uint32_t kTableHeader = 92;
constexpr char kTag[] = "TALVEX SRT";

uint16_t U16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before the shift, since shifting it as an int could reach
// the sign bit.
uint32_t U32(uint8_t const* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

struct Directory_t {
  uint16_t count = 0;
  uint32_t position = 0;
  uint16_t record_size = 0;
};

struct Header_t {
  Directory_t primary, secondary;
};

// Reads count bytes at an absolute file position; positions beyond what the host's 32-bit
// signed offsets reach are not there.
unsigned ReadFile(mdb_file_type file, uint32_t position, void* buffer, uint32_t count, mdb_ltoh_type const* hook) {
  if (position > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fread(file, static_cast<int32_t>(position), buffer, count, hook);
}

unsigned ReadHeader(mdb_file_type file, Header_t* header) {
  mdb_ltoh_type const length_hook{mdb_ltoh16, nullptr};
  mdb_ltoh_type const header_hook{ltoh_pckd_srt_hdr_type, nullptr};
  uint8_t length[2];
  if (unsigned const s = ReadFile(file, 0, length, 2, &length_hook)) return s;
  uint8_t raw[kFileHeader] = {};
  // The stored length counts its own two bytes, which is why the second read starts at 0 again. A
  // header shorter than 37 bytes leaves the remaining fields zero, so a directory it does not
  // reach has count 0 and is simply empty.
  uint32_t const n = U16(length) < kFileHeader ? U16(length) : kFileHeader;
  if (unsigned const s = ReadFile(file, 0, raw, n, &header_hook)) return s;
  if (std::memcmp(raw + 2, kTag, 10) != 0 || U16(raw + 12) != 1) return MDB_FAIL;
  header->primary = {U16(raw + 21), U32(raw + 23), U16(raw + 27)};
  header->secondary = {U16(raw + 29), U32(raw + 31), U16(raw + 35)};
  return MDB_OK;
}

// Directory record i: its two kept words and the position of its table header.
struct DirRecord_t {
  uint32_t words[2] = {0, 0};
  uint32_t table = 0;
};

unsigned ReadDirRecord(mdb_file_type file, Directory_t const& dir, uint32_t i, DirRecord_t* out) {
  mdb_ltoh_type const hook{ltoh_pckd_srt_dir_rec_type, nullptr};
  // The sum is formed in 64 bits so that a large index or record size cannot wrap to a low
  // position that looks valid. With position 37 and record size 16, record 2 is at 69.
  uint64_t const at = dir.position + uint64_t{i} * dir.record_size;
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t raw[kDirRecord] = {};
  // Records are stepped by their stored size but at most 16 bytes are read, so longer records
  // still line up and shorter ones end in zeros.
  uint32_t const n = dir.record_size < kDirRecord ? dir.record_size : kDirRecord;
  if (unsigned const s = ReadFile(file, static_cast<uint32_t>(at), raw, n, &hook)) return s;
  *out = {{U32(raw), U32(raw + 4)}, U32(raw + 8)};
  return MDB_OK;
}

// The table header at position, up to its stored length or 92 bytes, the rest zero.
unsigned ReadTableHeader(mdb_file_type file, uint32_t position, uint8_t (&raw)[kTableHeader], uint32_t limit) {
  mdb_ltoh_type const length_hook{mdb_ltoh16, nullptr};
  mdb_ltoh_type const hook{ltoh_pckd_srt_tbl_hdr_type, nullptr};
  std::memset(raw, 0, sizeof raw);
  uint8_t length[2];
  if (unsigned const s = ReadFile(file, position, length, 2, &length_hook)) return s;
  // The limit lets a caller that needs only the leading fields read less; the rest of raw stays
  // zero.
  uint32_t n = U16(length) < limit ? U16(length) : limit;
  return ReadFile(file, position, raw, n, &hook);
}

// Fills the work area from the chosen table; the code page as stored or, for a primary
// table, 0 read as 1252.
void Fill(MDB_srt_wa_tag_type* area, DirRecord_t const& dir, uint8_t const (&h)[kTableHeader], bool primary) {
  // Offsets in the table header count from the header's own start: a table at 1000 with a stored
  // offset of 92 gives 1092. Lengths and record sizes are taken unchanged.
  uint32_t const base = dir.table;
  area->tbl_pos = base;
  area->code_page = U16(h + 6);
  if (primary && area->code_page == 0) area->code_page = 1252;
  area->tbl_flags = U32(h + 8);
  area->ndx_pos = base + U32(h + 12);
  area->ndx_len = U32(h + 16);
  area->ndx_rec_sz = U32(h + 20);
  area->exp_pos = base + U32(h + 28);
  area->exp_len = static_cast<int32_t>(U32(h + 32));
  area->exp_rec_sz = U32(h + 36);
  area->exp_kept = U32(h + 40);
  area->cnt_pos = base + U32(h + 44);
  area->cnt_len = static_cast<int32_t>(U32(h + 48));
  area->dir_words[0] = dir.words[0];
  area->dir_words[1] = dir.words[1];
  area->first_page = U32(h + 52);
  area->last_page = U32(h + 56);
  area->page_pos = base + U32(h + 60);
  area->page_len = U32(h + 64);
  area->page_rec_sz = U32(h + 68);
  area->page_kept = U32(h + 72);
  area->ext_pos = base + U32(h + 76);
  area->ext_len = U32(h + 80);
  area->ext_rec_sz = U32(h + 84);
  area->ext_kept = U32(h + 88);
}

// Looks for the first table of the directory that matches identifier and version.
unsigned Choose(MDB_srt_wa_tag_type* area, Directory_t const& dir, uint16_t id, uint16_t version, bool primary) {
  for (uint32_t i = 0; i < dir.count; ++i) {
    DirRecord_t record;
    if (unsigned const s = ReadDirRecord(area->file, dir, i, &record)) return s;
    uint8_t h[kTableHeader];
    if (unsigned const s = ReadTableHeader(area->file, record.table, h, kTableHeader)) return s;
    // The version is a minimum, and directory order decides between several candidates: asking for
    // 3 accepts a 5 that comes before an exact 3. A failed read ends the search instead of moving
    // on to the next record.
    if (U16(h + 2) == id && U16(h + 4) >= version) {
      Fill(area, record, h, primary);
      return MDB_OK;
    }
  }
  return MDB_NONE;
}

// What every opening does first: no memory image (table reads go to the file until the
// owner sets one again), a file, and its header checked.
unsigned Begin(MDB_srt_wa_tag_type* area, Header_t* header) {
  area->mem_image = nullptr;
  area->mem_image_sz = 0;
  if (area->file == nullptr) return MDB_FAIL;
  return ReadHeader(area->file, header);
}

}  // namespace mdb_sort_file

// These hooks leave the buffer as it was read, because U16 and U32 take the fields apart in
// little-endian order themselves. Swapping bytes here as well would spoil the values on a
// big-endian machine.
void ltoh_pckd_srt_hdr_type(void*, void*) {}
void ltoh_pckd_srt_dir_rec_type(void*, void*) {}
void ltoh_pckd_srt_tbl_hdr_type(void*, void*) {}
void ltoh_pckd_srt_tbl_hdr_info_type(void*, void*) {}

unsigned fread_srt_wa(MDB_srt_wa_tag_type const* area, uint32_t position, void* buffer, uint32_t count) {
  if (area->mem_image != nullptr) {
    // Positions in the image are the same absolute positions as in the file. The 64-bit sum cannot
    // wrap; in a 100-byte image, 4 bytes at 96 are accepted and 5 are refused.
    if (uint64_t{position} + count > area->mem_image_sz) return MDB_FAIL;
    std::memcpy(buffer, area->mem_image + position, count);
    return MDB_OK;
  }
  if (area->file == nullptr) return MDB_FAIL;
  return mdb_sort_file::ReadFile(area->file, position, buffer, count, nullptr);
}

unsigned MDB_open_srt_work_area(MDB_srt_wa_tag_type* area, uint16_t id, uint16_t version) {
  using namespace mdb_sort_file;
  Header_t header;
  if (unsigned const s = Begin(area, &header)) return s;
  unsigned const s = Choose(area, header.primary, id, version, true);
  // Only MDB_NONE leads on to the secondary directory; a match or a read failure in the primary
  // one is final.
  if (s != MDB_NONE) return s;
  return Choose(area, header.secondary, id, version, false);
}

unsigned mdb_open_srt_file(MDB_work_area_tag_type* tile, char const* path) {
  // The area is initialised before the open stores the file in it. On success the file stays open
  // in the tile for later table reads; if no table can be chosen, it is closed again here.
  MDB_init_srt_work_area(&tile->srt);
  if (unsigned const s = mdb_fopen(tile->host, &tile->srt.file, path)) return s;
  // The language record of the label header: code page, sort identifier, sort version (its
  // bit 15 a flag of the tile).
  uint8_t const* language = tile->lbl_recs[10].raw;
  uint16_t const id = mdb_sort_file::U16(language + 2);
  // Without the mask, a stored 0x8002 would ask for version 32770 or higher instead of 2.
  auto const version = static_cast<uint16_t>(mdb_sort_file::U16(language + 4) & 0x7FFFu);
  unsigned const s = MDB_open_srt_work_area(&tile->srt, id, version);
  if (s != MDB_OK) mdb_fclose(&tile->srt.file);
  return s;
}

unsigned mdb_open_srt_wa_by_ndx(MDB_srt_wa_tag_type* area, uint32_t n, uint8_t secondary) {
  using namespace mdb_sort_file;
  Header_t header;
  if (unsigned const s = Begin(area, &header)) return s;
  Directory_t const& dir = secondary ? header.secondary : header.primary;
  if (n >= dir.count) return MDB_NONE;
  DirRecord_t record;
  if (unsigned const s = ReadDirRecord(area->file, dir, n, &record)) return s;
  uint8_t h[kTableHeader];
  if (unsigned const s = ReadTableHeader(area->file, record.table, h, kTableHeader)) return s;
  // Passing false keeps a code page of 0 as stored, even for a table of the primary directory,
  // unlike the search by identifier.
  Fill(area, record, h, false);
  return MDB_OK;
}

unsigned mdb_get_srt_file_info(mdb_file_type file, mdb_srt_info_type* entries, uint16_t capacity, uint16_t* count) {
  using namespace mdb_sort_file;
  // Clearing comes before any check, so unused entries are blank on failure too.
  for (uint16_t i = 0; i < capacity; ++i) entries[i] = mdb_srt_info_type{};
  if (file == nullptr) return MDB_FAIL;
  Header_t header;
  if (unsigned const s = ReadHeader(file, &header)) return s;
  uint16_t filled = 0;
  auto list = [&](Directory_t const& dir) -> unsigned {
    // Both passes share filled, so secondary tables follow the primary ones and capacity bounds
    // their sum. A full array ends the listing without an error, so a count equal to capacity does
    // not show that the list is complete.
    for (uint32_t i = 0; i < dir.count && filled < capacity; ++i) {
      DirRecord_t record;
      if (unsigned const s = ReadDirRecord(file, dir, i, &record)) return s;
      uint8_t h[kTableHeader];
      // Six bytes cover the length, the identifier and the version, which is all an entry holds.
      if (unsigned const s = ReadTableHeader(file, record.table, h, 6)) return s;
      entries[filled++] = {U16(h + 2), U16(h + 4)};
    }
    return MDB_OK;
  };
  if (unsigned const s = list(header.primary)) return s;
  unsigned const s = list(header.secondary);
  // The count is written even when the secondary pass fails and then covers the entries filled up
  // to that point. An earlier failure returns before this and leaves the caller's count untouched.
  if (count != nullptr) *count = filled;
  return s;
}
