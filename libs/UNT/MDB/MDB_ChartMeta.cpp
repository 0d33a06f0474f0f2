/*
 * Reads one fixed-layout chart record into a local buffer and unpacks its little-endian fields
 * into the caller's structure, which is not written to until the read has succeeded.
 */
#include "MDB_ChartMeta.h"

#include "MDB_FieldCursor.h"

namespace mdb_chart_meta {

constexpr uint32_t kUsed = 46;  // bytes of a record that carry fields

uint32_t U24(uint8_t const* b) { return b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16; }
uint32_t Label(uint8_t const* b) { return U24(b) & 0x3FFFFF; }
// A signed 24-bit coordinate as 32-bit semicircles.
int32_t Coordinate(uint8_t const* b) { return static_cast<int32_t>(U24(b) << 8); }
// The top four bits are the month and the low twelve the year: 0x57E8 is month 5 of 2024. The word
// has no day, so 1 is filled in.
MDB_chart_date_type Date(uint8_t const* b) {
  uint16_t const w = static_cast<uint16_t>(b[0] | b[1] << 8);
  return {static_cast<uint8_t>(w >> 12), 1, static_cast<uint16_t>(w & 0x0FFF)};
}

}  // namespace mdb_chart_meta

unsigned MDB_get_chart_metadata(MDB_work_area_tag_type* area, MDB_chart_meta_tag_type* meta) {
  using namespace mdb_chart_meta;
  if (area == nullptr || meta == nullptr) return MDB_FAIL;
  mdb_lbl_rec_type const& table = area->lbl_recs[13];
  uint32_t const n = meta->cm_index;
  // Only whole records count: a table of 100 bytes with 46-byte records holds 2. Testing rec_sz
  // first avoids a division by zero.
  if (n == 0 || table.rec_sz == 0 || n > table.sz / table.rec_sz) return MDB_NONE;
  uint8_t r[kUsed] = {};
  mdb_fcursor_type cur;
  cur.file = area->lbl_file;
  uint64_t const at = uint64_t{table.ofs} + uint64_t{table.rec_sz} * (n - 1);
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  cur.pos = static_cast<uint32_t>(at);
  // A shorter record leaves the rest of the zeroed buffer as it is, so its missing fields decode
  // from zeros; bytes beyond kUsed are not read.
  if (unsigned const s = mdb_fcursor_bytes(&cur, r, table.rec_sz < kUsed ? table.rec_sz : kUsed)) return s;
  meta->cm_kind = r[0] & 3;
  switch ((r[0] >> 2) & 3) {
    case 0: meta->cm_depth_unit = 0; break;
    case 1: meta->cm_depth_unit = 2; break;
    case 2: meta->cm_depth_unit = 4; break;
    default: break;  // code 3 leaves the caller's value
  }
  meta->cm_name_lbl = Label(r + 1);
  meta->cm_lbl_b = Label(r + 4);
  int32_t* coords[6] = {&meta->cm_coord1, &meta->cm_coord2, &meta->cm_coord3,
                        &meta->cm_coord4, &meta->cm_coord5, &meta->cm_coord6};
  for (unsigned i = 0; i < 6; ++i) *coords[i] = Coordinate(r + 7 + 3 * i);
  meta->cm_value = r[25] | uint32_t{r[26]} << 8 | uint32_t{r[27]} << 16 | uint32_t{r[28]} << 24;
  meta->cm_lbl_c = Label(r + 29);
  meta->cm_lbl_d = Label(r + 32);
  meta->cm_date1 = Date(r + 35);
  meta->cm_date2 = Date(r + 37);
  meta->cm_date3 = Date(r + 39);
  // Replaces the day of 1 set by Date: a stored 14 becomes 15 when flags bit 0 is set.
  meta->cm_date3.day = static_cast<uint8_t>(r[41] + (table.flags & 1));
  meta->cm_byte = r[42];
  meta->cm_value2 = U24(r + 43);
  return MDB_OK;
}
