// A tile's Japanese address tables read by the engine: the bytes as the LBL sub-file of the
// builder's places sample, then every prefecture, prefecture city and housing area record,
// the child ranges and sort keys, and the three spell-finds with and without label A and
// sort keys, stepping both ways with and without wrap. Only status codes may come out, every
// walk ends and names end inside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MDB_JapaneseAddresses.h"
#include "TLX_MapPlaces.h"
#include "mdb_tile_lbl.h"

namespace mdb_tile_japanese_fuzz {

void Records(MDB_work_area_tag_type& area) {
  for (uint32_t n : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
    MDB_unpacked_prefecture_type p;
    MDB_unpacked_prefecture_city_type c;
    MDB_unpacked_housing_area_type h;
    tlx::fuzz::Check(MDB_get_prefecture_rec(&area, n, &p) <= 3, "prefecture status code");
    tlx::fuzz::Check(MDB_get_prefecture_city_rec(&area, n, &c) <= 3, "city status code");
    tlx::fuzz::Check(MDB_get_housing_area_rec(&area, n, &h) <= 3, "housing-area status code");
    for (uint32_t k : {0u, 1u, 2u, 0xFFFFFFFFu}) {
      uint32_t id = 0;
      tlx::fuzz::Check(MDB_get_pref_city_id_by_skey(&area, n, k, &id) <= 3, "city key status code");
      tlx::fuzz::Check(MDB_get_housing_area_id_by_skey(&area, n, k, &id) <= 3, "area key status code");
    }
  }
}

template <typename Sws, typename Next, typename Prev>
void Walk(MDB_work_area_tag_type& area, Sws& sws, char const* name, unsigned s, Next next, Prev prev) {
  tlx::fuzz::Check(s <= 4, "nearest status code");
  for (int i = 0; i < 10 && s == MDB_OK; ++i) {
    tlx::fuzz::Check(std::memchr(name, 0, 32) != nullptr, "name ends inside its buffer");
    s = (i % 3 == 2) ? prev(&area, &sws) : next(&area, &sws);
    tlx::fuzz::Check(s <= 4, "step status code");
  }
}

void Searches(MDB_work_area_tag_type& area) {
  for (char const* text : {"", "O", "SA", "ZZZ"}) {
    for (uint32_t flags : {0u, uint32_t{MDB_JPN_SWS_WRAP}}) {
      for (uint8_t option : {uint8_t{0}, uint8_t{1}}) {
        char name[32];
        auto const len = static_cast<uint8_t>(std::strlen(text));
        MDB_prefecture_sws_type p;
        p.name = name, p.name_size = sizeof name, p.flags = flags, p.name_len = len;
        Walk(area, p, name, MDB_splfnd_nrst_prefecture(&area, text, &p, option), MDB_splfnd_nxt_prefecture,
             MDB_splfnd_prev_prefecture);
        for (uint32_t parent : {1u, 2u, 3u}) {
          MDB_prefecture_city_sws_type c;
          c.name = name, c.name_size = sizeof name, c.flags = flags, c.name_len = len, c.prefecture = parent;
          Walk(area, c, name, MDB_splfnd_nrst_prefecture_city(&area, text, &c, option), MDB_splfnd_nxt_prefecture_city,
               MDB_splfnd_prev_prefecture_city);
          MDB_housing_area_sws_type h;
          h.name = name, h.name_size = sizeof name, h.flags = flags, h.name_len = len, h.city = parent;
          Walk(area, h, name, MDB_splfnd_nrst_housing_area(&area, text, &h, option), MDB_splfnd_nxt_housing_area,
               MDB_splfnd_prev_housing_area);
        }
      }
    }
  }
}

}  // namespace mdb_tile_japanese_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static tlx::mapbuild::Built_t const base = tlx::mapbuild::Build(tlx::mapbuild::SamplePlacesTile().tile);
  mdb_tile_lbl_fuzz::WithLbl(base, data, size, [](MDB_work_area_tag_type& area) {
    mdb_tile_japanese_fuzz::Records(area);
    mdb_tile_japanese_fuzz::Searches(area);
  });
  return 0;
}
