// Bytes as a product's sort file: listed, each listed table and each table by number opened
// into a collation work area, and a few comparisons, lengths, searches, base forms and weight
// strings over single-byte, double-byte and UTF-8 texts, read from the file and from a
// memory image of it. Only status codes may come out; a comparison answers -1, 0 or 1 and a
// text equals itself.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FIL_CachedReadFile.h"
#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_SortFile.h"
#include "TLX_FuzzSupport.h"

namespace mdb_srt_file_fuzz {

// Some literals are split because a hex escape takes in every hex digit after it: joined up, the
// "b" after \xA0 would become part of the escape.
char const* const kTexts[] = {"abc", "Chat", "a-b", "ab-", "\xE6t\xE9", "\x82\xA0" "b", "\x81\x50" "a",
                              "\xE4\xB8\x80\xC4\x81", "Strasse", "", "\xFF\x81", "-- --"};

// Assumes nothing about the table in the area, so the same checks must hold for a table read from
// the file, one read from memory and no table at all.
void Exercise(MDB_srt_wa_tag_type* area) {
  for (char const* a : kTexts) {
    uint32_t elements = 0;
    uint32_t const units = mdb_chr_strlen(area, a, &elements);
    tlx::fuzz::Check(units <= std::strlen(a), "no more units than bytes");
    // Turns the unit count just obtained back into bytes: a multi-byte character cut short at the
    // end of the text must not carry the result past the terminator.
    tlx::fuzz::Check(mdb_chr_strbytes(area, a, units) <= std::strlen(a), "units stay inside the text");
    for (uint8_t level : {uint8_t{0}, uint8_t{1}, uint8_t{4}, uint8_t{255}}) {
      tlx::fuzz::Check(mdb_chr_strncmp_lvls(area, a, a, 0xFFFFFFFFu, level) == 0, "a text equals itself");
      for (char const* b : {"abd", "\xE6", "\xE4\xB8\x80"}) {
        int const r = mdb_chr_strncmp_lvls(area, a, b, 0xFFFFFFFFu, level);
        tlx::fuzz::Check(r >= -1 && r <= 1, "comparison result");
      }
    }
    uint32_t position = 0, length = 0;
    char const* const text = "xchat Strasse";
    std::size_t const text_bytes = std::strlen(text);
    char const* found = mdb_chr_strstr(area, text, a, &position, &length);
    // The end itself is allowed, since one of the texts searched for is empty: with the 13 bytes
    // of "xchat Strasse", a position of 13 passes and 14 fails.
    tlx::fuzz::Check(found == nullptr || (found >= text && found <= text + text_bytes && position <= text_bytes),
                     "match inside the text");
    // "Strasse", the longest text, fills this exactly with its 7 bytes and terminator, so a base
    // form longer than its text has to be cut.
    char base[8];
    MDB_chr_get_base_str(area, a, base, sizeof base);
    tlx::fuzz::Check(std::strlen(base) < sizeof base, "base form terminated");
    MDB_chr_weights_str_type weights;
    // One weights object serves all five levels, so each fetch meets what the previous one left;
    // it is destroyed once, after the loop.
    MDB_chr_weights_init(&weights, 2);
    for (uint8_t level = 0; level < 5; ++level) {
      if (MDB_chr_weights_fetch(area, a, level, &weights) == MDB_OK) {
        tlx::fuzz::Check(weights.count <= weights.capacity, "weights within their capacity");
      }
    }
    MDB_chr_weights_destroy(&weights);
    char const* end = a + std::strlen(a);
    // The empty text is left out because nothing precedes its end.
    if (end > a) tlx::fuzz::Check(mdb_move_prev_char(area, end, a) < end, "a step back goes back");
  }
  // Steps of 17 give 16 values from 0 to 255, both ends included.
  for (unsigned b = 0; b < 256; b += 17) MDB_chr_get_base_char(area, static_cast<uint8_t>(b));
}

void ExerciseBoth(MDB_srt_wa_tag_type* area, uint8_t const* data, std::size_t size) {
  Exercise(area);
  // The area only borrows the input bytes, so they must outlive its use.
  area->mem_image = data;
  area->mem_image_sz = static_cast<uint32_t>(size);
  Exercise(area);
}

}  // namespace mdb_srt_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_srt_file_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "FUZZ.SRT", data, size);
  std::string const path = (scratch / "FUZZ.SRT").string();
  MDB_srt_wa_tag_type area;
  MDB_init_srt_work_area(&area);
  area.file = new fil::CachedReadFile_t(std::wstring(path.begin(), path.end()), 4);
  mdb_srt_info_type entries[4];
  uint16_t count = 0;
  unsigned const listed = mdb_get_srt_file_info(area.file, entries, 4, &count);
  tlx::fuzz::Check(listed <= 4, "status code");
  if (listed == MDB_OK) {
    tlx::fuzz::Check(count <= 4, "no more entries than room");
    for (uint16_t i = 0; i < count && i < 3; ++i) {
      if (MDB_open_srt_work_area(&area, entries[i].id, entries[i].version) == MDB_OK) ExerciseBoth(&area, data, size);
    }
  }
  for (uint8_t secondary = 0; secondary < 2; ++secondary) {
    for (uint32_t n = 0; n < 2; ++n) {
      // Carried across the initialisation, so each of the four table choices starts from a fresh
      // area over the same open file.
      mdb_file_type const file = area.file;
      MDB_init_srt_work_area(&area);
      area.file = file;
      if (mdb_open_srt_wa_by_ndx(&area, n, secondary) == MDB_OK) ExerciseBoth(&area, data, size);
    }
  }
  // Without a file there is no table: byte behaviour.
  mdb_fclose(&area.file);
  MDB_init_srt_work_area(&area);
  Exercise(&area);
  return 0;
}
