// Bytes as the network sub-file of a built tile whose routing graph counts as the second
// format: the sign records of the first link offsets iterated over the whole range and over
// part ranges, every sign's text entries read (and the link's own texts at small point
// indexes) and each entry's string printed. Only status codes may come out; signs lie in
// their range, text indexes below 16, counts within the room given, strings inside their
// buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MDB_RoadSigns.h"
#include "TLX_FuzzSupport.h"
#include "rte_tile_net.h"

namespace rte_sign_records_fuzz {

void Texts(MDB_work_area_tag_type& area, MDB_rte_sign_loc_type const& loc) {
  uint32_t out[20] = {};
  uint8_t cnt = 0;
  unsigned const s = MDB_get_road_sign_text(&area, &loc, out, 20, &cnt);
  tlx::fuzz::Check(s <= MDB_NONE, "text status code");
  tlx::fuzz::Check(cnt <= 20 && (s == MDB_OK || cnt == 0), "text count");
  for (uint8_t i = 0; i < cnt; ++i) {
    tlx::fuzz::Check((out[i] & ~0x03BFFFFFu) == 0, "an entry of value and kind");
    char buf[40];
    std::memset(buf, 0x55, sizeof buf);
    unsigned const l = MDB_get_road_sign_label(&area, out[i], buf, 32, 0, 0);
    tlx::fuzz::Check(l <= MDB_NONE, "label status code");
    tlx::fuzz::Check(buf[32] == 0x55 && std::memchr(buf, 0, 32) != nullptr, "a string inside its buffer");
  }
}

void Walk(MDB_work_area_tag_type& area) {
  for (uint32_t link = 0; link < 48; ++link) {
    (void)MDB_is_link_road_sign_dest(&area, link);
    struct Range_t {
      uint16_t lo, hi;
    } const ranges[] = {{0, 0xFFFF}, {3, 1}, {2, 2}, {1, 5}};
    for (Range_t const r : ranges) {
      MDB_rte_sign_sws_type sws;
      sws.lnk_id = link, sws.lo_pnt_idx = r.lo, sws.hi_pnt_idx = r.hi;
      unsigned s = MDB_get_1st_road_sign(&area, &sws);
      uint32_t n = 0;
      while (s == MDB_OK) {
        tlx::fuzz::Check(sws.loc.dest_pnt_idx >= sws.lo_pnt_idx && sws.loc.dest_pnt_idx < sws.hi_pnt_idx, "in range");
        tlx::fuzz::Check(sws.loc.txt_ndx < 16 && sws.loc.sign_lnk_id < (1u << 22), "sign fields");
        tlx::fuzz::Check(++n <= 0xFFFF, "the walk ends");
        if (n <= 8) Texts(area, sws.loc);
        s = MDB_get_nxt_road_sign(&area, &sws);
      }
      tlx::fuzz::Check(s <= MDB_NONE, "sign status code");
    }
    for (uint16_t point = 0; point < 6; ++point) {
      for (uint8_t ndx : {uint8_t{0}, uint8_t{1}, uint8_t{15}}) {
        MDB_rte_sign_loc_type loc;
        loc.sign_lnk_id = link, loc.sign_pnt_idx = point, loc.txt_ndx = ndx;
        Texts(area, loc);
      }
    }
  }
}

}  // namespace rte_sign_records_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  rte_tile_net_fuzz::WithNet(data, size, [](MDB_work_area_tag_type& area) {
    // The sign blocks of the second format lie in the network sub-file.
    if (area.nod.f2_node_len == 0) area.nod.f2_node_len = 1;
    rte_sign_records_fuzz::Walk(area);
  });
  return 0;
}
