/*
 * Turns a photo number into the file positions and lengths of its data. The index stores start
 * offsets but no lengths, so the lookup also reads the following record, if there is one, and
 * takes differences after checking their order.
 */
#include "MDB_Photos.h"

#include "MDB_HostPort.h"

namespace mdb_photos {

uint32_t U32(uint8_t const* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Index record n (from 1): its first offset, second offset and related number as present.
unsigned Record(MDB_work_area_tag_type* area, uint32_t n, uint32_t values[3]) {
  mdb_lbl_rec_type const& t = area->lbl_recs[26];
  // Absent fields take no room: with flag 2 alone the related number sits at byte 4. rec_sz may be
  // larger than this sum and remains the stride.
  uint32_t const wanted = 4u + ((t.flags & 1) ? 4u : 0u) + ((t.flags & 2) ? 4u : 0u);
  if (t.rec_sz < wanted) return MDB_FAIL;
  uint64_t const at = uint64_t{t.ofs} + uint64_t{n - 1} * t.rec_sz;
  if (at + wanted > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t b[12] = {};
  if (unsigned const s = mdb_fread(area->lbl_file, static_cast<int32_t>(at), b, wanted, nullptr)) return s;
  uint32_t k = 0;
  values[0] = U32(b + 4 * k++);
  values[1] = (t.flags & 1) ? U32(b + 4 * k++) : 0;
  values[2] = (t.flags & 2) ? U32(b + 4 * k++) : 0xFFFFFFFFu;
  return MDB_OK;
}

}  // namespace mdb_photos

unsigned MDB_get_photo_info(MDB_work_area_tag_type* area, uint32_t photo, MDB_photo_info_type* info) {
  using namespace mdb_photos;
  if (area == nullptr || info == nullptr) return MDB_FAIL;
  *info = MDB_photo_info_type{};
  mdb_lbl_rec_type const& t = area->lbl_recs[26];
  uint32_t const base = t.extra[0], data_end = t.extra[1];
  if (photo >= t.cnt) return MDB_FAIL;
  uint32_t v[3];
  if (unsigned const s = Record(area, photo + 1, v)) return s;
  // The last photo ends at the table's data end, others where the next begins. With offsets 100
  // and 340 and a second offset of 300, the blobs have 200 and 40 bytes.
  uint32_t end = data_end;
  if (photo + 2 <= t.cnt) {
    uint32_t w[3];
    if (unsigned const s = Record(area, photo + 2, w)) return s;
    end = w[0];
  }
  bool const two = (t.flags & 1) != 0;
  uint32_t const split = two ? v[1] : end;
  // Keeps the subtractions below from wrapping and the file positions within int32_t.
  if (v[0] > split || split > end || end > data_end || uint64_t{base} + end > 0x7FFFFFFFu) return MDB_FAIL;
  if (v[2] != 0xFFFFFFFFu && v[2] > t.cnt) return MDB_FAIL;
  info->data_off = static_cast<int32_t>(base + v[0]);
  info->data_len = static_cast<int32_t>(split - v[0]);
  if (two) {
    info->data2_off = static_cast<int32_t>(base + split);
    info->data2_len = static_cast<int32_t>(end - split);
  }
  info->related = v[2];
  return MDB_OK;
}
