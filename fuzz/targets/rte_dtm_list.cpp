// Bytes as a list of restriction date and time modifiers (first byte: the bit offset the
// list starts at, and the chunk size), read in chunks to its end and tested against a spread
// of dates and times, and read and tested in one go. Only status codes may come out; a chunk
// holds no more entries than room, the position only moves forwards and the answers are the
// documented ones.
#include <cstddef>
#include <cstdint>

#include "BASE_Utf.h"
#include "FIL_CachedReadFile.h"
#include "MDB_TimeModifiers.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  uint8_t const options = data[0];
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "FUZZ.DTM", data + 1, size - 1);
  if (size == 1) return 0;
  fil::CachedReadFile_t file(base::string::FromUtf8((scratch / "FUZZ.DTM").string()), 2);
  uint8_t const start_bit = options & 7;
  uint32_t const room = 1u + ((options >> 3) & 15u);
  date_type const dates[] = {{3, 5, 2016}, {12, 31, 2015}, {2, 29, 2016}, {1, 1, 1990}};
  time_type const times[] = {{0, 0, 0}, {8, 50, 0}, {21, 0, 0}, {23, 59, 0}};
  time_type const sunrise{6, 0, 0}, sunset{20, 0, 0};
  uint32_t byte_pos = 0;
  uint8_t bit_pos = start_bit;
  MDB_dtm_type chunk[16];
  for (int calls = 0; calls < 1000; ++calls) {
    uint32_t n = 0xFFFF;
    uint64_t const before = uint64_t{byte_pos} * 8 + bit_pos;
    unsigned const s = mdb_get_date_time_mods_bitoff(&file, &byte_pos, &bit_pos, chunk, room, &n);
    tlx::fuzz::Check(s <= MDB_NO_ROOM, "status code");
    tlx::fuzz::Check(n <= room, "entries within room");
    if (s != MDB_OK && s != MDB_NO_ROOM) break;
    tlx::fuzz::Check(uint64_t{byte_pos} * 8 + bit_pos > before, "the position moves on");
    for (uint32_t i = 0; i < n; ++i) tlx::fuzz::Check(chunk[i].dtm_kind <= 10, "kinds 0 to 10");
    for (date_type const& d : dates) {
      for (time_type const& t : times) {
        for (uint8_t mode = 0; mode <= 3; ++mode) {
          uint8_t const r = mdb_is_time_in_dtm_range(&d, &t, nullptr, &sunrise, &sunset, chunk, n, mode);
          tlx::fuzz::Check(r <= 2, "answers 0 to 2");
        }
        uint8_t const r = mdb_is_time_in_dtm_range(&d, nullptr, &t, nullptr, nullptr, chunk, n, 3);
        tlx::fuzz::Check(r <= 2, "answers 0 to 2");
      }
    }
    if (s == MDB_OK) break;
  }
  for (date_type const& d : dates) {
    unsigned const s = mdb_read_time_in_dtm_range(&d, &times[1], &times[2], &sunrise, &sunset, 0, start_bit, &file);
    tlx::fuzz::Check(s == MDB_OK || s == MDB_FAIL || s == MDB_NONE, "status code");
  }
  return 0;
}
