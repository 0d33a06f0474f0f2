/*
 * Opens a traffic file, checks and decodes its header, loads the map table into memory, and reads
 * country records on demand. TRF_open must succeed before trf_get_cntry_rec is used, since the
 * record sizes, coordinate width and section sizes it decodes by come from the header. Offsets
 * inside a country record are as wide as the size of their section requires, so the header also
 * decides how many bytes each one takes. TRF_close frees the map table and resets the work area.
 */
#include "MDB_TrfFile.h"

#include <cstdlib>
#include <cstring>

#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"

namespace mdb_trf_file {

// The last header field read is the 32-bit word at 69, which ends at byte 73; a longer header is
// read only this far.
constexpr uint32_t kHeader = 73;

uint32_t U16(uint8_t const* h, unsigned at) { return uint32_t{h[at]} | uint32_t{h[at + 1]} << 8; }
uint32_t U32(uint8_t const* h, unsigned at) { return U16(h, at) | U16(h, at + 2) << 16; }

uint16_t Count(uint32_t size, uint32_t record_size) {
  return static_cast<uint16_t>(record_size == 0 ? 0 : size / record_size);
}

// Records between two offsets: a zero record size or offsets in the wrong order give 0 instead of
// a division by zero or a wrapped difference.
uint32_t Per(uint32_t from, uint32_t to, uint32_t record_size) {
  return record_size == 0 || to < from ? 0 : (to - from) / record_size;
}

}  // namespace mdb_trf_file

namespace mtr = mdb_trf_file;

uint32_t trf_offset_width(uint32_t measure) {
  if (measure < 0x100u) return 1;
  if (measure <= 0xFFFFu) return 2;
  if (measure <= 0xFFFFFFu) return 3;
  return 4;
}

// The width in bits follows the section size: a section of 300 bytes has 2-byte offsets, so 16
// bits are fetched.
unsigned read_table_offset(mdb_fbitbuf_tag_type* fb, uint32_t measure, uint32_t* out) {
  return mdb_fbitbuf_fetch(fb, out, 8 * trf_offset_width(measure));
}

unsigned read_table_offset_size(mdb_fbitbuf_tag_type* fb, uint32_t measure, uint32_t* offset, uint16_t* record_size) {
  if (unsigned const s = read_table_offset(fb, measure, offset)) return s;
  uint32_t size = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &size, 16)) return s;
  *record_size = static_cast<uint16_t>(size);
  return MDB_OK;
}

// The work area must be initialised before the first call, because a non-null file in it is closed
// here. After a failure past the file's opening, the file stays in the work area until TRF_close
// or another TRF_open.
unsigned TRF_open(TRF_wa_type* wa, char const* path, MDB_user_hndl_type_struct* host) {
  if (wa == nullptr || path == nullptr) return MDB_FAIL;
  if (wa->file != nullptr) TRF_close(wa);
  TRF_init_work_area(wa);
  if (unsigned const s = standard_fopen(host, &wa->file, path)) return s;
  uint8_t h[mtr::kHeader] = {};
  // The first two bytes give the header's length. The buffer starts zeroed, so fields beyond a
  // shorter header read as 0, which means no table or no records.
  if (unsigned const s = mdb_fread(wa->file, 0, h, 2, nullptr)) return s;
  uint32_t length = mtr::U16(h, 0);
  if (length > mtr::kHeader) length = mtr::kHeader;
  if (length > 2) {
    if (unsigned const s = mdb_fread(wa->file, 0, h, length, nullptr)) return s;
  }
  uint32_t const version = mtr::U16(h, 12);
  if (std::memcmp(h + 2, "TALVEX TRF", 10) != 0 || (version != 1 && version != 2)) return MDB_FAIL;
  using mtr::U16, mtr::U32;
  wa->version = static_cast<uint16_t>(version);
  wa->coordinate_bits = h[21];
  wa->record_bits = h[22];
  wa->location_data_offset = U32(h, 23), wa->location_data_size = U32(h, 27);
  wa->label_data_offset = U32(h, 31), wa->label_data_size = U32(h, 35);
  wa->header_word_39 = static_cast<uint16_t>(U16(h, 39));
  wa->info_data_offset = U32(h, 41), wa->info_data_size = U32(h, 45);
  wa->country_table_offset = U32(h, 49), wa->country_record_size = static_cast<uint16_t>(U16(h, 53));
  wa->country_count = mtr::Count(U32(h, 55), wa->country_record_size);
  wa->map_table_offset = U32(h, 59), wa->map_record_size = static_cast<uint16_t>(U16(h, 63));
  wa->map_count = mtr::Count(U32(h, 65), wa->map_record_size);
  wa->flags = U32(h, 69);
  if (wa->map_record_size == 0) return MDB_OK;
  uint32_t const bytes = uint32_t{wa->map_count} * wa->map_record_size;
  if (bytes == 0) return MDB_OK;
  // A table that does not lie inside the file cannot be read: refused before it is allocated,
  // so that a damaged header asks for no memory (up to 4 GB).
  uint32_t const at = mdb_ftell(wa->file);
  // The seek to the end is only to learn the size; the earlier file position is put back
  // afterwards.
  uint32_t const file_size = mdb_fseek(wa->file, 0, 2);
  mdb_fseek(wa->file, static_cast<int32_t>(at), 0);
  if (file_size == 0xFFFFFFFFu || uint64_t{wa->map_table_offset} + bytes > file_size) return MDB_FAIL;
  wa->map_table = static_cast<uint8_t*>(std::malloc(bytes));
  if (wa->map_table == nullptr) return MDB_FAIL;
  return mdb_fread(wa->file, static_cast<int32_t>(wa->map_table_offset), wa->map_table, bytes, nullptr);
}

// Without an open file this returns MDB_FAIL, yet still frees the table and resets the work area.
unsigned TRF_close(TRF_wa_type* wa) {
  std::free(wa->map_table);
  wa->map_table = nullptr;
  unsigned const s = wa->file != nullptr ? mdb_fclose(&wa->file) : MDB_FAIL;
  TRF_init_work_area(wa);
  return s;
}

// The caller sets only the index; the other fields are reset before reading. On return the point,
// road and area offsets are file positions, while the three info offsets stay as stored.
unsigned trf_get_cntry_rec(TRF_wa_type* wa, trf_cntry_tbl_rec_type* rec) {
  if (rec->index >= wa->country_count) return MDB_NONE;
  uint16_t const index = rec->index;
  *rec = trf_cntry_tbl_rec_type();
  rec->index = index;
  uint64_t const at = uint64_t{wa->country_table_offset} + uint64_t{index} * wa->country_record_size;
  if (at > 0x7FFFFFFFu || wa->file == nullptr) return MDB_FAIL;
  uint32_t const coordinate_bits = wa->coordinate_bits;
  unsigned status = MDB_OK;
  mdb_fbitbuf_tag_type fb;
  // The lambda lets a failed fetch leave the decoding early and still reach the steps below it,
  // with the reason kept in status.
  [&] {
    if ((status = mdb_fbitbuf_init(wa->file, static_cast<uint32_t>(at), 0, &fb)) != MDB_OK) return;
    uint32_t v = 0;
    if ((status = mdb_fbitbuf_fetch(&fb, &v, 24)) != MDB_OK) return;
    // Four fields share these 24 bits from the lowest up: 8, 6, 4 and 5 bits, the last stored one
    // less than its value. For example, 0x3C4512 gives 0x12, 5, 1 and 16.
    rec->extended_country_code = static_cast<uint8_t>(v);
    rec->location_table_number = static_cast<uint8_t>((v >> 8) & 0x3F);
    rec->country_code = static_cast<uint8_t>((v >> 14) & 0xF);
    rec->info_coordinate_bits = static_cast<uint8_t>(((v >> 18) & 0x1F) + 1);
    if (coordinate_bits > 32) {
      status = MDB_FAIL;
      return;
    }
    for (int32_t& e : rec->extent) {
      uint32_t c = 0;
      if (coordinate_bits > 0) {
        if ((status = mdb_fbitbuf_fetch(&fb, &c, coordinate_bits)) != MDB_OK) return;
        // Moving the value to the top of the word puts its highest bit in the sign: with 24 bits,
        // 0x800000 becomes the most negative 32-bit value.
        c <<= 32 - coordinate_bits;
      }
      e = static_cast<int32_t>(c);
    }
    // The extents can end inside a byte, as four values of 23 bits make 92; the offsets that
    // follow start at the next whole byte.
    uint32_t const extra = fb.bits % 8;
    if (extra != 0) {
      uint32_t dropped;
      mdb_fbitbuf_fetch(&fb, &dropped, extra);
    }
    uint32_t const measure = wa->location_data_size;
    if ((status = read_table_offset_size(&fb, measure, &rec->point_offset, &rec->point_record_size)) != MDB_OK) return;
    if ((status = read_table_offset_size(&fb, measure, &rec->road_offset, &rec->road_record_size)) != MDB_OK) return;
    if ((status = read_table_offset_size(&fb, measure, &rec->area_offset, &rec->area_record_size)) != MDB_OK) return;
    uint32_t widths = 0;
    if ((status = mdb_fbitbuf_fetch(&fb, &widths, 8)) != MDB_OK) return;
    rec->offset_widths = static_cast<uint8_t>(widths);
    if ((status = read_table_offset(&fb, wa->info_data_size, &rec->point_info_offset)) != MDB_OK) return;
    if ((status = read_table_offset(&fb, wa->info_data_size, &rec->road_info_offset)) != MDB_OK) return;
    status = read_table_offset(&fb, wa->info_data_size, &rec->area_info_offset);
  }();
  // The tables lie one behind the other, so a table's length is the distance to the next one's
  // start.
  rec->point_count = mtr::Per(rec->point_offset, rec->road_offset, rec->point_record_size);
  rec->road_count = mtr::Per(rec->road_offset, rec->area_offset, rec->road_record_size);
  if (status == MDB_OK && rec->area_record_size != 0) {
    if (index + 1u < wa->country_count) {
      // The areas end where the next country's points begin. That offset follows 3 bytes of packed
      // fields and the extents rounded up to bytes, so 15 bytes into the next record when
      // coordinates have 24 bits.
      uint64_t const next = at + wa->country_record_size + 3 + (4u * coordinate_bits + 7) / 8;
      uint32_t next_point = 0;
      uint8_t b[4] = {};
      uint32_t const width = trf_offset_width(wa->location_data_size);
      if (next > 0x7FFFFFFFu) {
        status = MDB_FAIL;
      } else if ((status = mdb_fread(wa->file, static_cast<int32_t>(next), b, width, nullptr)) == MDB_OK) {
        for (uint32_t i = 0; i < width; ++i) next_point |= uint32_t{b[i]} << (8 * i);
        rec->area_count = mtr::Per(rec->area_offset, next_point, rec->area_record_size);
      }
    } else {
      // The last country has no successor, so its areas run to the end of the location section.
      rec->area_count = mtr::Per(rec->area_offset, wa->location_data_size, rec->area_record_size);
    }
  }
  // The section's base is added last, because the area count above compares offsets that are still
  // relative to the section.
  rec->point_offset += wa->location_data_offset;
  rec->road_offset += wa->location_data_offset;
  rec->area_offset += wa->location_data_offset;
  return status;
}
