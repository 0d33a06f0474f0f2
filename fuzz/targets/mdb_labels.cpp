// Labels read by the engine: the bytes as the LBL sub-file of a tile whose RGN sub-file holds
// a Huffman table, and every label reference of the built sample tile decoded in every
// label encoding, with several option words, through the plain reader and the object reader
// (wide and map code-page text); then the place records and photos of its tables. Only
// status codes may come out, and every text must end inside its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GLO_SmartPtr.h"
#include "MDB_Labels.h"
#include "MDB_Photos.h"
#include "MDB_PlaceRecords.h"
#include "MDB_Text.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "MPL_LabelCallbacks.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "TLX_MapLabels.h"
#include "mdb_tile_lbl.h"

namespace mdb_labels_fuzz {

void Decode(MDB_work_area_tag_type& area, std::vector<uint32_t> const& references) {
  constexpr uint32_t kFlags[] = {0, MDB_LBL_BOTH_PARTS, MDB_LBL_SHORT | MDB_LBL_SHIELD_TEXT,
                                 MDB_LBL_SECOND_ONLY | MDB_LBL_TITLE_CASE,
                                 MDB_LBL_SHIELD_TEXT | MDB_LBL_SHIELD_MARKER | MDB_LBL_AFTER_SHORT, MDB_LBL_PHONETIC};
  for (uint8_t encoding : {6, 7, 9, 10, 11, 12}) {
    area.lbl_coding = encoding;
    for (uint32_t reference : references) {
      for (uint32_t flags : kFlags) {
        for (uint32_t size : {1u, 10u, 152u}) {
          char text[160];
          std::memset(text, 0x55, sizeof text);
          uint32_t end = 0;
          MDB_lbl_extra_data_list_type extra;
          unsigned const s = mdb_get_lbl_offset(&area, reference, text, size, flags, &end, &extra);
          tlx::fuzz::Check(s <= 3, "status code");
          tlx::fuzz::Check(std::memchr(text, 0, size) != nullptr, "text ends inside its buffer");
          tlx::fuzz::Check(static_cast<uint8_t>(text[size]) == 0x55, "nothing written past the buffer");
        }
      }
      uint32_t ref = reference;
      wchar_t wide[40];
      unsigned const s = MDB_get_lbl_id_ex(&area, &ref, 5, wide, sizeof wide, MDB_LBL_GENERIC, nullptr);
      tlx::fuzz::Check(s <= 3, "status code");
      tlx::fuzz::Check(std::wmemchr(wide, 0, 40) != nullptr, "wide text ends inside its buffer");
      // Title-cased wide text as the steps one by one give it (the text in the map's code page,
      // title case, conversion), the whole buffer (but for the one map whose labels lose a time
      // after them).
      ref = reference;
      std::memset(wide, 0x55, sizeof wide);
      unsigned const titled = MDB_get_lbl_id_ex(&area, &ref, 5, wide, sizeof wide, MDB_LBL_TITLE_CASE, nullptr);
      tlx::fuzz::Check(titled <= 3, "status code");
      tlx::fuzz::Check(std::wmemchr(wide, 0, 40) != nullptr, "wide text ends inside its buffer");
      char steps[sizeof wide];
      std::memset(steps, 0x55, sizeof steps);
      std::memset(steps, 0, 8);
      if (mdb_get_lbl_offset(&area, reference, steps, sizeof steps, MDB_LBL_TITLE_CASE | MDB_LBL_MAP_CODE_PAGE, nullptr,
                             nullptr) == 0 &&
          titled == 0 && area.map_id != 0x00200181u) {
        mdb_case_fltr(area.code_page, steps, sizeof steps);
        mdb_cnvt_str_to_sys_frmt(steps, sizeof steps, area.code_page);
        tlx::fuzz::Check(std::memcmp(steps, wide, sizeof steps) == 0, "wide title-cased text as the steps give it");
      }
    }
  }
}

// The place records (countries, regions, cities), their language chains, the labels of a
// region and its country, and the photo index.
void Places(MDB_work_area_tag_type& area) {
  for (uint8_t kind : {uint8_t{MDB_CSC_CITY}, uint8_t{MDB_CSC_REGION}, uint8_t{MDB_CSC_COUNTRY}, uint8_t{4}}) {
    for (uint32_t number : {0u, 1u, 2u, 3u, 0x4001u, 0xFFFFFFFFu}) {
      mdb_csc_rec_type r;
      r.kind = kind, r.num = number;
      tlx::fuzz::Check(mdb_csc_get_rec(&area, &r) <= 3, "place status code");
      mdb_csc_rec_type chain = r;
      tlx::fuzz::Check(mdb_csc_get_lang(&area, &chain, 2) <= 3, "language status code");
      tlx::fuzz::Check(mdb_csc_get_base_or_last_rec(&area, &r, false) <= 3, "chain status code");
    }
  }
  for (uint32_t reference : {0u, 1u, 2u, 0x4001u, 0x4002u, 0x7FFFu}) {
    uint32_t country = 0, region = 0;
    tlx::fuzz::Check(mdb_get_st_cntry_ex(&area, reference, &country, &region, true) <= 3, "region status code");
  }
  for (uint32_t photo : {0u, 1u, 2u, 0xFFFFFFFFu}) {
    MDB_photo_info_type info;
    if (MDB_get_photo_info(&area, photo, &info) == MDB_OK) {
      tlx::fuzz::Check(info.data_len >= 0 && info.data2_len >= 0, "photo lengths");
    }
  }
}

}  // namespace mdb_labels_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_labels_fuzz;
  static tlx::mapbuild::LabelSample_t const sample = tlx::mapbuild::SampleLabelTile(12);
  static tlx::mapbuild::Built_t const base = tlx::mapbuild::Build(sample.tile);
  mdb_tile_lbl_fuzz::WithLbl(base, data, size, [](MDB_work_area_tag_type& area) {
    std::vector<uint32_t> references = sample.references;
    for (uint32_t r : {0u, 0xFFFFFFFFu, 0x3FFFFFu, 0x80000000u, 1u, 2u, 3u}) references.push_back(r);
    Decode(area, references);
    Places(area);
  });
  return 0;
}
