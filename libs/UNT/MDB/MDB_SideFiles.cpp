/*
 * Opening a side file checks a ten-byte tag, then a four-byte length, then at most 28 bytes of
 * packed header, whose values are copied into the work area. The string getters work from
 * positions kept there, so an area must be opened before any text can be read. The host supplies
 * the file and closes it, and closing returns the area to its initial state.
 */
#include "MDB_SideFiles.h"

#include <cstdlib>
#include <cstring>

#include "MDB_HostPort.h"

namespace mdb_side_files {

constexpr char kTag[] = "TALVEX SID";

// Byte-wise assembly makes the result independent of the machine's byte order; bytes 2C 01 with n
// = 2 give 300.
uint32_t Le(uint8_t const* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

}  // namespace mdb_side_files

void MDB_sid_init_wa(MDB_sid_wa* wa) {
  if (wa == nullptr) return;
  *wa = MDB_sid_wa{};
  MDB_sid_init_hndl(&wa->hndl);
}

unsigned mdb_sid_open_wa(mdb_file_type file, MDB_sid_wa* wa) {
  using namespace mdb_side_files;
  if (file == nullptr || wa == nullptr) return MDB_FAIL;
  uint8_t tag[10];
  if (unsigned const s = mdb_fread(file, 0, tag, sizeof tag, nullptr)) return s;
  if (std::memcmp(tag, kTag, sizeof tag) != 0) return MDB_FAIL;
  uint8_t length[4];
  mdb_ltoh_type const hook32{mdb_ltoh32, nullptr};
  if (unsigned const s = mdb_fread(file, 10, length, 4, &hook32)) return s;
  // A short header leaves the rest of h zero: with length 20, hdr_17 lacks its top byte and
  // hdr_21, hdr_23 and hdr_24 are 0.
  uint32_t const size = Le(length, 4) < kMdbSidHeaderSize ? Le(length, 4) : kMdbSidHeaderSize;
  uint8_t h[kMdbSidHeaderSize] = {};
  if (size != 0) {
    if (unsigned const s = mdb_fread(file, 14, h, size, nullptr)) return s;
  }
  wa->file = file;
  wa->key = static_cast<uint16_t>(Le(h, 2));
  wa->desc_pos = Le(h + 2, 4);
  wa->part_pos = Le(h + 6, 4);
  wa->hdr_10_lo = h[10];
  wa->hdr_10_hi = h[11];
  wa->hdr_12 = h[12];
  wa->copyright_pos = Le(h + 13, 4);
  wa->hdr_17 = Le(h + 17, 4);
  wa->hdr_21 = static_cast<uint16_t>(Le(h + 21, 2));
  wa->hdr_23 = h[23];
  wa->hdr_24 = Le(h + 24, 4);
  return MDB_OK;
}

unsigned MDB_sid_open_wa(uint32_t number, MDB_sid_wa* wa) {
  if (wa == nullptr) return MDB_FAIL;
  mdb_file_type file = nullptr;
  if (unsigned const s = mdb_sid_open(number, &file)) return s;
  wa->hndl = number;
  unsigned const status = mdb_sid_open_wa(file, wa);
  if (status != MDB_OK) {
    // The failed open has not stored the file, so it is set here for the host's close to find. The
    // close status is dropped in favour of the first failure.
    wa->file = file;
    MDB_sid_close_wa(wa);
  }
  return status;
}

unsigned MDB_sid_close_wa(MDB_sid_wa* wa) {
  if (wa == nullptr) return MDB_FAIL;
  // The host must see the area before it is cleared, because the file and handle are in it.
  unsigned const status = mdb_sid_close(nullptr, wa);
  MDB_sid_init_wa(wa);
  return status;
}

unsigned mdb_sid_get_header_str(MDB_sid_wa* wa, uint32_t position, char** text) {
  using namespace mdb_side_files;
  if (text == nullptr) return MDB_FAIL;
  *text = nullptr;
  // The bound keeps position + 4 within a signed 32-bit offset.
  if (wa == nullptr || wa->file == nullptr || position > 0x7FFFFFFBu) return MDB_FAIL;
  uint8_t count_bytes[4];
  mdb_ltoh_type const hook32{mdb_ltoh32, nullptr};
  if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(position), count_bytes, 4, &hook32)) return s;
  uint32_t const count = Le(count_bytes, 4);
  // A count past the file's end names bytes that are not there: refused before allocating.
  uint32_t const size = mdb_fseek(wa->file, 0, 2);
  // Testing count first keeps size - count from wrapping. With size 100 and count 10, the last
  // accepted position is 86.
  if (size == 0xFFFFFFFFu || count > size || position + 4 > size - count) return MDB_FAIL;
  auto* block = static_cast<char*>(std::malloc(count + 1));
  if (block == nullptr) return MDB_FAIL;
  if (count != 0) {
    if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(position + 4), block, count, nullptr)) {
      std::free(block);
      return s;
    }
  }
  block[count] = 0;
  *text = block;
  return MDB_OK;
}

unsigned MDB_sid_get_copyright_str(MDB_sid_wa* wa, char** text) {
  return mdb_sid_get_header_str(wa, wa ? wa->copyright_pos : 0, text);
}

unsigned MDB_sid_get_part_number_str(MDB_sid_wa* wa, char** text) {
  return mdb_sid_get_header_str(wa, wa ? wa->part_pos : 0, text);
}

unsigned MDB_sid_get_file_description_str(MDB_sid_wa* wa, char** text) {
  return mdb_sid_get_header_str(wa, wa ? wa->desc_pos : 0, text);
}
