// Natural-guidance tables read from bytes: the first eight bytes give a preposition table's
// record width, format word and length and a preferred-label list's two widths; the rest
// stands after the header of a built tile's network sub-file, as the table (its list base
// right after it) and as the lists. Every preposition number of the table is read for three
// languages, a list at each of the first offsets for two. Only status codes may come out;
// the number read is kept, a list ends.
#include <cstddef>
#include <cstdint>

#include "MDB_Landmarks.h"
#include "TLX_FuzzSupport.h"
#include "TLX_RoadNetFile.h"
#include "rte_tile_net.h"

namespace rte_landmarks_fuzz {

void Walk(MDB_work_area_tag_type& area, uint8_t const* p, uint32_t start, uint32_t size) {
  MDB_rte_ng_prep_tbl_type tbl;
  tbl.file = area.net_file;
  tbl.rec_bits = p[0] % 40;
  tbl.fmt = uint32_t{p[1]} | uint32_t{p[2]} << 8 | uint32_t{p[3]} << 16 | uint32_t{p[4]} << 24;
  tbl.ofs = start;
  tbl.len = p[5] % (size + 1);
  tbl.list_base = start + tbl.len;
  uint32_t const lbl_bits = p[6] % 33, lang_bits = p[7] % 9;
  for (uint32_t number = 0; number < 64; ++number) {
    for (uint8_t lang : {uint8_t{0}, uint8_t{3}, uint8_t{7}}) {
      MDB_rte_natural_guidance_preposition_type prep;
      unsigned const s = mdb_rte_get_natural_guidance_preposition(&tbl, static_cast<uint16_t>(number), lang, &prep);
      tlx::fuzz::Check(s <= MDB_NONE, "preposition status code");
      tlx::fuzz::Check(prep.prep_ndx == number, "the number read");
      if (s == MDB_OK) tlx::fuzz::Check(prep.prep_lang == lang, "the language asked for");
    }
  }
  for (uint32_t at = 0; at < 32 && at < size; ++at) {
    for (uint8_t lang : {uint8_t{0}, uint8_t{5}}) {
      uint32_t lbl = 0xABCDEF;
      unsigned const s = mdb_rte_get_natural_guidance_preferred_lbl_id(area.net_file, start + at, lang, lbl_bits,
                                                                       lang_bits, &lbl);
      tlx::fuzz::Check(s <= MDB_NONE, "preferred label status code");
    }
  }
}

}  // namespace rte_landmarks_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 8 || size > (1u << 16)) return 0;
  static tlx::mapbuild::net::Bytes const header = tlx::mapbuild::net::BuildNetFile(tlx::mapbuild::net::Net_t{}).bytes;
  tlx::mapbuild::net::Bytes net = header;
  net.insert(net.end(), data + 8, data + size);
  rte_tile_net_fuzz::WithNet(net.data(), net.size(), [&](MDB_work_area_tag_type& area) {
    rte_landmarks_fuzz::Walk(area, data, static_cast<uint32_t>(header.size()), static_cast<uint32_t>(size - 8));
  });
  return 0;
}
