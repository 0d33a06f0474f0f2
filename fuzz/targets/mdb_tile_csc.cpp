// A tile's place sections read by the engine: the bytes as the LBL sub-file of the builder's
// places sample (its RGN sub-file holds the finder's Huffman table and its points), then
// every city, region and country record with its language chain, the city summaries and
// labels by language, the region and country of a city, the locality test, the
// country-information and region ISO-code records, and the postal-code finder entries at
// the sample's record offsets and a few others, and the city spell-find with its steps. Only status codes may come out, and texts
// end inside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "MDB_CitySpellFind.h"
#include "MDB_Labels.h"
#include "MDB_PlaceRecords.h"
#include "MDB_PostalFinder.h"
#include "TLX_MapPlaces.h"
#include "mdb_tile_lbl.h"

namespace mdb_tile_csc_fuzz {

void Places(MDB_work_area_tag_type& area) {
  for (uint32_t number : {0u, 1u, 2u, 3u, 4u, 0x4001u, 0xFFFFFFFFu}) {
    for (uint8_t kind : {uint8_t{MDB_CSC_CITY}, uint8_t{MDB_CSC_REGION}, uint8_t{MDB_CSC_COUNTRY}}) {
      mdb_csc_rec_type r;
      r.kind = kind, r.num = number;
      tlx::fuzz::Check(mdb_csc_get_rec(&area, &r) <= 3, "record status code");
      tlx::fuzz::Check(mdb_csc_get_lang(&area, &r, 2) <= 3, "language status code");
      uint8_t answer = 0;
      tlx::fuzz::Check(mdb_city_has_csc(&area, number, &r, &answer) <= 3 && answer <= 1, "locality answer");
      MDB_cntry_info_type info;
      tlx::fuzz::Check(MDB_csc_get_cntry_info(&area, kind == MDB_CSC_COUNTRY ? r.ref : number, &info) <= 3,
                       "country information status code");
      MDB_region_iso_code_rec_type iso;
      tlx::fuzz::Check(MDB_csc_get_region_iso_code(&area, kind == MDB_CSC_CITY ? r.iso : number, &iso) <= 3,
                       "ISO code status code");
    }
    for (bool user : {false, true}) {
      MDB_ucity_type city;
      city.city = number;
      tlx::fuzz::Check(MDB_get_city_info(&area, &city, user) <= 3, "city status code");
    }
    uint32_t point = 0, label = 0, state = 0, country = 0;
    tlx::fuzz::Check(mdb_csc_get_lang_lbl_ids(&area, number, &point, &label, &state, &country, 1) <= 3,
                     "labels status code");
    uint16_t st = 0, cn = 0;
    tlx::fuzz::Check(mdb_get_city_sc_info(&area, number, &st, &cn) <= 3, "region status code");
  }
}

// The city spell-find in every mode and end behaviour, with and without restriction, and a
// walk of nexts and previous steps that must end.
void SpellFind(MDB_work_area_tag_type& area) {
  for (uint32_t flags : {0u, 1u, 2u, 3u, 4u, 8u, 0x10u, 6u}) {
    for (uint32_t country : {0xFFFFFFFFu, 1u, 2u}) {
      for (uint32_t state : {0xFFFFFFFFu, 1u}) {
        char name[32];
        MDB_city_sws_type sws;
        sws.name = name, sws.name_size = sizeof name, sws.flags = flags, sws.name_len = 2;
        uint32_t count = 0;
        unsigned s = MDB_splfnd_nrst_city(&area, "CI", flags == 6 ? 1 : 0, country, state, &sws, &count);
        tlx::fuzz::Check(s <= 4, "spell-find status code");
        for (int i = 0; i < 8 && s == MDB_OK; ++i) {
          tlx::fuzz::Check(std::memchr(name, 0, sizeof name) != nullptr, "name ends inside its buffer");
          s = (i & 1) ? MDB_splfnd_prev_city(&area, &sws, 0) : MDB_splfnd_nxt_city(&area, &sws, 0);
          tlx::fuzz::Check(s <= 4, "step status code");
        }
      }
    }
  }
}

void Finder(MDB_work_area_tag_type& area, std::vector<uint32_t> records) {
  for (uint32_t r : {0u, 1u, 3u, 0xFFFFFFFFu}) records.push_back(r);
  for (uint32_t record : records) {
    for (uint16_t entry : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{255}}) {
      for (uint32_t size : {1u, 5u, 64u}) {
        char text[80];
        std::memset(text, 0x55, sizeof text);
        scposn_type at;
        uint32_t pcode = 0;
        uint8_t flag = 0;
        MDB_pcode_fndr_ext_info_type ext;
        unsigned const s =
            MDB_get_pcode_fndr_info(&area, record, entry, &at, &pcode, &flag, text, size, MDB_LBL_MAP_CODE_PAGE, &ext);
        tlx::fuzz::Check(s <= 3, "finder status code");
        tlx::fuzz::Check(std::memchr(text, 0, size) != nullptr, "text ends inside its buffer");
        tlx::fuzz::Check(static_cast<uint8_t>(text[size]) == 0x55, "nothing written past the buffer");
      }
      wchar_t wide[6];
      unsigned const s = MDB_get_pcode_fndr_info(&area, record, entry, nullptr, nullptr, nullptr, wide, sizeof wide, 0,
                                                 nullptr);
      tlx::fuzz::Check(s <= 3, "finder status code");
      tlx::fuzz::Check(s != MDB_OK || std::wmemchr(wide, 0, 6) != nullptr, "wide text ends inside its buffer");
    }
  }
}

}  // namespace mdb_tile_csc_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  static tlx::mapbuild::PlacesSample_t const sample = tlx::mapbuild::SamplePlacesTile();
  static tlx::mapbuild::Built_t const base = tlx::mapbuild::Build(sample.tile);
  mdb_tile_lbl_fuzz::WithLbl(base, data, size, [](MDB_work_area_tag_type& area) {
    mdb_tile_csc_fuzz::Places(area);
    mdb_tile_csc_fuzz::SpellFind(area);
    mdb_tile_csc_fuzz::Finder(area, sample.finderRecords);
  });
  return 0;
}
