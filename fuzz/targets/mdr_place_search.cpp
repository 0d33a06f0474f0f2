// Bytes as a product's search index, searched for places: opened through the host's maps
// database, then the city spell-find (plain, in every mode, with wrap, the last-of-name
// flag, marks, streets, the strict language, a map filter, locality filters and state and
// country restrictions), the postal-code and finder spell-finds (maps, wrap, restrictions)
// and the merged city and finder listing, each stepped both ways a bounded number of times,
// the spelling ranges, the postal-code shapes and the Japanese address levels (records, POI
// lists, searches and steps); closed. Only status codes may come out,
// and the map layer's error for a name kept in a map that no map index lists; names end
// inside their buffers and nothing is written past them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_MdrCitySpellFind.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrJapanese.h"
#include "MDB_MdrMergedCities.h"
#include "MDB_MdrPostalSpellFind.h"
#include "MDB_Search.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "mdr_fuzz_index.h"

namespace mdr_place_search_fuzz {

void Status(unsigned s) { tlx::fuzz::Check(s <= MDB_STOPPED, "status code"); }

// A 151-byte buffer with a guard after it.
struct Buffer_t {
  char bytes[151 + 8];
  Buffer_t() { std::memset(bytes, 0x55, sizeof bytes), bytes[0] = 0; }
  char* Get() { return bytes; }
  void Check() const {
    for (std::size_t i = 151; i < sizeof bytes; ++i) tlx::fuzz::Check(bytes[i] == 0x55, "nothing past the buffer");
    tlx::fuzz::Check(std::memchr(bytes, 0, 151) != nullptr, "name ends inside its buffer");
  }
};

char const* const kTexts[] = {"", "A", "BR", "CEDAR", "10", "ZZZZ"};

template <typename Next, typename Prev>
void Steps(unsigned first, Next next, Prev prev) {
  Status(first);
  if (first != MDB_OK) return;
  for (int i = 0; i < 24; ++i) Status(next());
  for (int i = 0; i < 30; ++i) Status(prev());
}

void Cities(MDB_mdr_work_area_type* wa) {
  static uint32_t const maps[] = {1, 3};
  uint32_t const flagSets[] = {0, 1, 2, 3, 0x8, 0x4, 0x2000000, 0x4000000, 0x10000000, 0x1000000, 0xB};
  for (char const* text : kTexts) {
    for (uint32_t flags : flagSets) {
      for (int variant = 0; variant < 5; ++variant) {
        Buffer_t name, state, country;
        MDB_mdr_city_sws_type s;
        s.name = name.Get(), s.state_name = state.Get(), s.country_name = country.Get();
        s.name_len = static_cast<uint8_t>(std::strlen(text)), s.flags = flags;
        if (variant == 1) s.maps = maps, s.map_count = 2;
        if (variant == 2) s.restriction = 1, s.restriction_kind = 9;
        if (variant == 3) s.restriction = 1, s.restriction_kind = 10;
        if (variant == 4) s.filter.kind = 5, s.filter.state = "NORTH", s.filter.country = "ATLANTIS";
        Steps(MDB_mdr_splfnd_nrst_city(wa, text, &s, 1), [&] { return MDB_mdr_splfnd_nxt_city(wa, &s); },
              [&] { return MDB_mdr_splfnd_prev_city(wa, &s); });
        name.Check(), state.Check(), country.Check();
      }
    }
  }
}

void Postal(MDB_mdr_work_area_type* wa) {
  static uint32_t const maps[] = {2};
  for (char const* text : kTexts) {
    for (uint32_t flags : {0u, 1u, 2u, 3u, 0x8u, 0x4u, 0x10u}) {
      for (int variant = 0; variant < 2; ++variant) {
        Buffer_t name;
        MDB_mdr_pcode_sws_type s;
        s.name = name.Get(), s.name_len = static_cast<uint8_t>(std::strlen(text)), s.flags = flags;
        if (variant == 1) s.maps = maps, s.map_count = 1;
        Steps(MDB_mdr_splfnd_nrst_pcode(wa, text, &s), [&] { return MDB_mdr_splfnd_nxt_pcode(wa, &s); },
              [&] { return MDB_mdr_splfnd_prev_pcode(wa, &s); });
        name.Check();
      }
      for (uint32_t kind : {0u, 9u, 10u}) {
        Buffer_t name;
        MDB_mdr_pcode_fndr_sws_type s;
        s.name = name.Get(), s.name_len = static_cast<uint8_t>(std::strlen(text)), s.flags = flags;
        if (kind != 0) s.restriction = 1, s.restriction_kind = kind;
        Steps(MDB_mdr_splfnd_nrst_pcode_fndr(wa, text, &s),
              [&] { return MDB_mdr_splfnd_nxt_pcode_fndr(wa, &s, nullptr); },
              [&] { return MDB_mdr_splfnd_prev_pcode_fndr(wa, &s, nullptr); });
        name.Check();
      }
    }
  }
}

void Merged(MDB_mdr_work_area_type* wa) {
  for (char const* text : kTexts) {
    for (uint32_t flags : {0u, 3u, 0x4000000u}) {
      Buffer_t city, state, country, finder;
      MDB_mdr_merged_city_sws_type m;
      m.city_search.name = city.Get(), m.city_search.state_name = state.Get();
      m.city_search.country_name = country.Get(), m.finder_search.name = finder.Get();
      m.city_search.name_len = m.finder_search.name_len = static_cast<uint8_t>(std::strlen(text));
      m.city_search.flags = flags, m.finder_search.flags = flags & 3;
      unsigned const first = MDB_mdr_splfnd_nrst_merged_city(wa, text, &m, 1);
      Status(first);
      if (first == MDB_OK) {
        for (int i = 0; i < 12; ++i) Status(MDB_mdr_splfnd_nxt_merged_city(wa, &m, nullptr));
        for (int i = 0; i < 16; ++i) Status(MDB_mdr_splfnd_prev_merged_city(wa, &m, nullptr));
        for (int i = 0; i < 6; ++i) Status(MDB_mdr_splfnd_nxt_merged_city(wa, &m, nullptr));
      }
      city.Check(), state.Check(), country.Check(), finder.Check();
    }
  }
}

void Ranges(MDB_mdr_work_area_type* wa) {
  for (uint32_t n : {0u, 1u, 2u, wa->state_spl.cnt, wa->cntry_spl.cnt, 0xFFFFFFFFu}) {
    uint32_t first = 0, last = 0;
    Status(mdb_mdr_get_state_city_range(wa, n, &first, &last));
    Status(mdb_mdr_get_cntry_city_range(wa, n, &first, &last));
    Status(mdb_mdr_get_state_pcode_fndr_range(wa, n, &first, &last));
    Status(mdb_mdr_get_cntry_pcode_fndr_range(wa, n, &first, &last));
  }
  for (char const* text : {"SW1A1AA", "A12", "12345", "AB-1", "ABCDEFGHI"}) {
    char out[16];
    uint8_t found = 0;
    Status(MDB_mdr_get_poss_pcode_str(wa, text, nullptr, &found, out, sizeof out));
    tlx::fuzz::Check(found <= 1 && std::memchr(out, 0, sizeof out) != nullptr, "shape result");
  }
}

// The Japanese address levels: every level's first records, their POI lists, nearest
// searches over the first records with both comparisons' keys and steps both ways.
void Japanese(MDB_mdr_work_area_type* wa) {
  MDB_mdr_japan_addr_sws_type s;
  Status(MDB_mdr_init_japan_addr_sws(wa, &s));
  for (uint32_t level = 0; level < s.level_count && level < 4; ++level) {
    for (uint32_t n = 0; n <= 4; ++n) {
      MDB_mdr_japan_addr_type r;
      if (MDB_mdr_get_japan_addr_rec(&s, n, level, &r) != MDB_OK) continue;
      uint32_t count = 0;
      if (MDB_mdr_get_japan_addr_to_poi_count(&s, r.poi, &count) == MDB_OK) {
        for (uint32_t i = 0; i <= count && i < 20; ++i) {
          uint32_t id = 0;
          Status(MDB_mdr_get_japan_addr_to_poi_id(&s, r.poi, i, &id));
        }
      }
    }
    for (char const* key : {"", "2", "B"}) {
      s.level = level, s.first = 1, s.last = s.levels[level].count < 8 ? s.levels[level].count : 8, s.key = key;
      if (MDB_mdr_find_nrst_japan_addr(&s) != MDB_OK) continue;
      for (int i = 0; i < 10; ++i) Status(MDB_mdr_find_nxt_japan_addr(&s));
      for (int i = 0; i < 10; ++i) Status(MDB_mdr_find_prev_japan_addr(&s));
    }
  }
  tlx::fuzz::Check(mdb_mdr_japan_natural_cmp(&s, "02", "\xEF\xBC\x92") <= MDB_BSCF_FAIL, "comparison answer");
}

}  // namespace mdr_place_search_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  mdr_fuzz_index::OpenedIndex_t opened(data, size);
  MDB_mdr_work_area_type& wa = opened.wa;
  unsigned const s = opened.status;
  mdr_place_search_fuzz::Status(s);
  if (s == MDB_OK) {
    mdr_place_search_fuzz::Status(opened.InitHuffman());
    try {
      mdr_place_search_fuzz::Ranges(&wa);
      mdr_place_search_fuzz::Cities(&wa);
      mdr_place_search_fuzz::Postal(&wa);
      mdr_place_search_fuzz::Merged(&wa);
      mdr_place_search_fuzz::Japanese(&wa);
    } catch (mpl::MapException_t const&) {
      tlx::fuzz::Check(wa.cur_map == nullptr, "no map loaded");
    }
  }
  MDB_mdr_close(&wa);
  tlx::fuzz::Check(wa.file == nullptr && wa.city_cache.valid == 0, "closed");
  return 0;
}
