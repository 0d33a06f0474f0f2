// Bytes as the network sub-file of a built tile whose links carry address data: the address
// header of every link read at the first link offsets, and its lists, number streams (main
// in the plain form, secondary and point addresses in the extended form) and name masks
// stepped through. Only status codes; a list ends with -1 on both sides unless it holds one
// value for the whole link; an empty range has no numbers; a range's ends fit its parity;
// a stream that ended stays ended; the point-address ranges' running total grows and a trail
// range has no points; label ids fit their width; point addresses extracted by index and
// nearest to a position answer with a status code. The same bytes as the network sub-file of
// a tile of named streets: address searches for a few numbers on each street, whose results
// come back ordered by key, the empty slots last.
// (seeds: the builder's sample address networks of both formats and its sample street tile's
// network, whole and cut)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_AddressData.h"
#include "MDB_AddressSearch.h"
#include "MDB_Lines.h"
#include "MDB_NearestAddress.h"
#include "MDB_LinkRouting.h"
#include "MDB_NetLinks.h"
#include "MDB_PointAddresses.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_AddressStreets.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "rte_tile_net.h"

namespace mdb_address_data_fuzz {

void Lists(MDB_work_area_tag_type& area, mdb_list_state_type list, uint32_t segments) {
  mdb_fbuf_type fb;
  uint8_t buf[16];
  if (mdb_adr_open_rdr(&area, list.ofs, &fb, buf) != MDB_OK) return;
  bool const whole = list.repeat == -1;
  for (uint32_t i = 0; i < segments + 2 && i < 1100; ++i) {
    unsigned const s = mdb_get_nxt_list_item(&list, &fb);
    tlx::fuzz::Check(s <= MDB_NONE || s == MDB_STOPPED, "list status code");
    if (s != MDB_OK) return;
    if (list.end && !whole) tlx::fuzz::Check(list.first == -1 && list.second == -1, "an ended list has no values");
    if (list.end) return;
  }
}

bool Odd(int32_t v) { return (v & 1) != 0; }

void Stream(MDB_work_area_tag_type& area, mdb_file_type file, mdb_strm_state_type st, uint8_t ext) {
  if (st.ofs > 0x7FFFFFFFu) return;
  mdb_fbuf_type fb;
  uint8_t buf[16];
  if (mdb_fbuf_init(&fb, file, static_cast<int32_t>(st.ofs), buf, 16) != MDB_OK) return;
  for (int i = 0; i < 1100; ++i) {
    unsigned const s = mdb_get_nxt_anum_rng(&area, &st, &fb, ext);
    tlx::fuzz::Check(s <= MDB_NONE || s == MDB_STOPPED, "range status code");
    if (s != MDB_OK) return;
    for (int side = 0; side < 2; ++side) {
      uint8_t const p = st.out_par[side];
      tlx::fuzz::Check(p <= 3, "a parity");
      if (p == 0) tlx::fuzz::Check(st.start[side] == 0 && st.end[side] == 0, "an empty side has no numbers");
      if (p == 1 || p == 2) {
        tlx::fuzz::Check(Odd(st.start[side]) == (p == 2) && Odd(st.end[side]) == (p == 2), "ends of the parity");
      }
    }
    if (st.eos) {
      uint32_t const left = st.left;
      unsigned const again = mdb_get_nxt_anum_rng(&area, &st, &fb, ext);
      tlx::fuzz::Check(again != MDB_OK || st.eos || st.pending > 0 || left != 0, "an ended stream stays ended");
      return;
    }
  }
}

// The point-address ranges with their trail, and the label groups.
void Points(MDB_work_area_tag_type& area, mdb_uadr_hdr_type& h) {
  if (h.pa_file == nullptr || h.pa.ofs > 0x7FFFFFFFu) return;
  mdb_fbuf_type fb, tb;
  uint8_t buf[16], tbuf[16];
  if (mdb_fbuf_init(&fb, h.pa_file, static_cast<int32_t>(h.pa.ofs), buf, 16) != MDB_OK) return;
  if (mdb_fbuf_init(&tb, h.pa_file, static_cast<int32_t>(h.pa_trail.ofs), tbuf, 16) != MDB_OK) return;
  mdb_strm_state_type st = h.pa, tr = h.pa_trail;
  uint32_t before = 0;
  for (int i = 0; i < 300 && !st.eos; ++i) {
    uint8_t ta = 0, tbf = 0, trng = 0;
    unsigned const s = mdb_get_next_point_addr(&area, &fb, &st, &ta, &tbf, &trng);
    tlx::fuzz::Check(s <= MDB_NONE || s == MDB_STOPPED, "point range status code");
    if (s != MDB_OK) break;
    tlx::fuzz::Check(st.pnt_before >= before, "the running total grows");
    before = st.pnt_before;
    if (trng) tlx::fuzz::Check(ta == 0 && tbf == 0 && st.pnt_a == 0 && st.pnt_b == 0, "a trail range has no points");
    if (ta && mdb_get_next_point_addr_trail(&area, &tb, &tr) != MDB_OK) break;
  }
  if (!h.pa_lbl_open) return;
  mdb_addr_pnt_lbl_state_type ls;
  ls.start_ofs = h.pa_lbl_byte, ls.start_bit = h.pa_lbl_bit, ls.id_bits = h.pa_lbl_id_bits;
  ls.lang_bits = h.pa_lbl_lang_bits, ls.end_ofs = h.pa_lbl_end;
  mdb_addr_pnt_lbl_strm_state_type rdr;
  rdr.rdr = h.pa_lbl_rdr;
  for (int i = 0; i < 64; ++i) {
    unsigned const s = mdb_get_point_addr_lbl(&ls, static_cast<uint8_t>(i % 3), &rdr);
    tlx::fuzz::Check(s <= MDB_NONE || s == MDB_STOPPED, "label status code");
    if (s != MDB_OK || rdr.lbl == -1) break;
    tlx::fuzz::Check(rdr.lbl < (1 << 22), "a label id of its width");
  }
}

// One point address extracted by index and the nearest ones of the first two segments.
void Extract(MDB_work_area_tag_type& area, uint32_t lnk_ofs, mdb_uadr_hdr_type const& fresh) {
  if (fresh.pa_file == nullptr) return;
  MDB_uline_type line;
  mdb_extract_adr_type req;
  req.lnk = lnk_ofs;
  for (int32_t ndx : {0, 3, 70000}) {
    mdb_uadr_hdr_type h = fresh;
    req.pnt_ndx = ndx;
    MDB_nrst_adrs_type rec;
    unsigned const s = mdb_extract_point_addr(&area, &h, &line, 257, 0, &req, &rec, nullptr);
    tlx::fuzz::Check(s <= MDB_NONE || s == MDB_STOPPED, "extraction status code");
  }
  for (uint16_t seg : {0, 1}) {
    mdb_uadr_hdr_type h = fresh;
    MDB_nrst_adrs_type rec;
    rec.seg = seg;
    unsigned const s = mdb_extract_point_addr(&area, &h, &line, 257, 1, &req, &rec, nullptr);
    tlx::fuzz::Check(s <= MDB_NONE || s == MDB_STOPPED, "extraction status code");
  }
}

void Masks(MDB_work_area_tag_type& area, mdb_lbl_amask_state_type st, uint8_t names) {
  mdb_fbuf_type fb;
  uint8_t buf[16];
  if (mdb_adr_open_rdr(&area, st.ofs, &fb, buf) != MDB_OK) return;
  for (int i = 0; i < 1100; ++i) {
    unsigned const s = mdb_get_nxt_lbl_mask(&st, &fb, names);
    tlx::fuzz::Check(s <= MDB_NONE || s == MDB_STOPPED, "mask status code");
    if (s != MDB_OK || st.left == 0) return;
  }
}

void Walk(MDB_work_area_tag_type& area) {
  area.cur_lvl = 0;
  area.lbl_recs[2].cnt = 300, area.lbl_recs[6].cnt = 20;
  area.net.rd_ref_width = area.net.rd_ref_width == 0 ? 20 : area.net.rd_ref_width;
  for (uint32_t ofs = 0; ofs < 400; ++ofs) {
    MDB_ulnk_hdr_type lnk;
    lnk.lnk_ofs = ofs;
    if (MDB_get_lnk_hdr(&area, &lnk, 0, nullptr, 0) != MDB_OK || !lnk.has_adr) continue;
    mdb_lnk_loc_type loc;
    loc.zip_ndx = 2, loc.city_ndx = 5;
    mdb_uadr_hdr_type h;
    unsigned const s = mdb_get_adr_hdr(&area, &lnk, &h, &loc, nullptr);
    tlx::fuzz::Check(s <= MDB_NONE || s == MDB_STOPPED, "header status code");
    if (s != MDB_OK) continue;
    tlx::fuzz::Check(h.xcity_cnt <= 7, "at most seven extra city lists");
    if (area.net.blk_sz == 0) tlx::fuzz::Check(h.seg_cnt >= 1 && h.seg_cnt <= 1024, "a segment count");
    Lists(area, h.zip, h.seg_cnt);
    Lists(area, h.city, h.seg_cnt);
    for (uint32_t i = 0; i < h.xcity_cnt; ++i) Lists(area, h.xcity[i].list, h.seg_cnt);
    Stream(area, area.net_file, h.main, 0);
    Stream(area, area.net_file, h.second, 1);
    if (h.pa_file != nullptr) Stream(area, h.pa_file, h.pa, 1);
    Masks(area, h.mask, mdb_adr_name_cnt(&lnk));
    mdb_uadr_hdr_type const fresh = h;
    Points(area, h);
    Extract(area, lnk.lnk_ofs, fresh);
    // The node pointer behind the address data.
    uint32_t pos = 0;
    uint8_t n = 0;
    unsigned const ns = mdb_get_lnk_nodes_offset(&area, &lnk, &pos, &n);
    tlx::fuzz::Check(ns <= MDB_NONE || ns == MDB_STOPPED, "node pointer status code");
  }
}

// Address searches over the street tile's labels.
void Search(MDB_work_area_tag_type& area, std::vector<uint32_t> const& labels) {
  area.net.rd_ref_width = area.net.rd_ref_width == 0 ? 20 : area.net.rd_ref_width;
  MDB_ainfo_type results[4];
  MDB_uline_type line;
  uint8_t found[40] = {};
  for (uint32_t label : labels) {
    for (char const* nmbr : {"25", "", "N12W345"}) {
      MDB_dsrd_adr_type d;
      d.nmbr = nmbr;
      d.street = label;
      unsigned const s = MDB_adr_srch(&area, &d, &line, 257, results, 4, 0, found, sizeof found);
      tlx::fuzz::Check(s <= MDB_STOPPED, "search status code");
      // (House numbers from the data may be negative: the empty slots are those of the
      // largest key.)
      for (uint32_t i = 0; i < 4; ++i) {
        if (results[i].key == MDB_ADR_KEY_NONE) tlx::fuzz::Check(results[i].nmbr == -1, "an empty slot");
        if (i > 0) tlx::fuzz::Check(results[i - 1].key <= results[i].key, "results ordered by key");
      }
    }
  }
}

}  // namespace mdb_address_data_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_address_data_fuzz;
  if (size > (1u << 20)) return 0;
  static tlx::mapbuild::Built_t const base = [] {
    tlx::mapbuild::Tile_t tile = tlx::mapbuild::FullTile("ROADS", {{0, false, 24, 1}});
    return tlx::mapbuild::Build(tile);
  }();
  rte_tile_net_fuzz::WithNet(base, data, size, Walk);
  static tlx::mapbuild::adr::BuiltStreets_t const streets =
      tlx::mapbuild::adr::BuildStreetTile(tlx::mapbuild::adr::SampleStreetTile());
  rte_tile_net_fuzz::WithNet(streets.built, data, size,
                             [](MDB_work_area_tag_type& area) { Search(area, streets.labels); });
  return 0;
}
