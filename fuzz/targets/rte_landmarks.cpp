// Natural-guidance tables read from bytes: the first eight bytes give a preposition table's
// record width, format word and length and a preferred-label list's two widths; the rest
// stands after the header of a built tile's network sub-file, as the table (its list base
// right after it) and as the lists. Every preposition number of the table is read for three
// languages, a list at each of the first offsets for two. Only status codes may come out;
// the number read is kept, a list ends.
#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_Landmarks.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "TLX_RoadNetFile.h"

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
  using namespace rte_landmarks_fuzz;
  if (size < 8 || size > (1u << 16)) return 0;
  static tlx::mapbuild::Built_t const base = [] {
    tlx::mapbuild::Tile_t tile = tlx::mapbuild::FullTile("ROADS", {{0, false, 24, 1}, {1, false, 22, 1}});
    return tlx::mapbuild::Build(tile);
  }();
  static tlx::mapbuild::net::Bytes const header = tlx::mapbuild::net::BuildNetFile(tlx::mapbuild::net::Net_t{}).bytes;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t tile = base;
  tile.Remove(".NET");
  tile.Write(scratch.Path().string());
  tlx::mapbuild::net::Bytes net = header;
  net.insert(net.end(), data + 8, data + size);
  tlx::fuzz::WriteFile(scratch / "ROADS.NET", net.data(), net.size());
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "ROADS", nullptr, host.Get()) == MDB_OK && area.net_file != nullptr) {
      Walk(area, data, static_cast<uint32_t>(header.size()), static_cast<uint32_t>(size - 8));
    }
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
