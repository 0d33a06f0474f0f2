/*
 * Turns a postal-code finder entry and a house number into address matches by way of street names.
 * The finder's map tile yields a position and a postal code; the road nearest to that position
 * yields street labels, and the postal code is looked up in the index. Each label's text is then
 * searched in the street list of the finder's region, and its matches go through the index address
 * search into the work list, which is merged into the found list before the next name reuses it.
 * The tile is loaded and released twice, once for gathering labels and postal code and once for
 * the searches, and the first error code is the one returned.
 */
#include "MDB_MdrFinderAddress.h"

#include <algorithm>
#include <vector>

#include "MDB_Collation.h"
#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_LinkRouting.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_MdrPostalSpellFind.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreetMatches.h"
#include "MDB_Nearest.h"
#include "MDB_NearestLines.h"
#include "MDB_PostalFinder.h"
#include "MDB_Search.h"

uint16_t const MDB_rd_line_typs[24] = {1, 2, 3, 4, 5, 6, 8, 9, 11, 10, 12, 7, 13, 14, 15, 16, 17, 18, 19, 22, 27, 44, 45, 46};

namespace mdb_mdr_finder_address {

// Marks an absent value in several places: no line value or link offset on the nearest road, no
// next link in a chain, and no label in a link's header.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kTextSize = 151;
constexpr uint32_t kMaxLabels = 24;
constexpr int32_t kRoadRadius = 16076;
constexpr uint16_t kNearestRead = 0x101;
constexpr uint32_t kRegionIsCountry = 0x20;  // finder block table flag
constexpr unsigned kMaxChainedLinks = 4096;   // a longer chain is a loop in damaged data

// The street labels of the road nearest to the finder's position (at most 24): 0, 3 when the
// road has a label of its own or no street label, or a read code.
unsigned StreetLabels(MDB_work_area_tag_type* tile, scposn_type const& position, std::vector<uint32_t>* labels) {
  MDB_nrst_linfo_type nearest;
  {
    // The search box and the level are changed only within the life of these two guards, which end
    // with the block, on the early return as well, so before the link chain is read.
    MDB_KeepSearchBox_t const box(tile);
    MDB_KeepLevel_t const level(tile);
    tile->cur_lvl = tile->min_lvl;
    MDB_set_srch_bbox(tile, &position, kRoadRadius, 0);
    std::vector<mpl::FilterElement_t> roads;
    for (uint16_t type : MDB_rd_line_typs) {
      roads.emplace_back(type, nullptr, 0);
      roads.back().All();
    }
    tile->line_filter = mpl::Filter_t(roads.data(), roads.size(), mpl::Filter_t::Inclusive);
    MDB_uline_type line;
    if (unsigned const s = MDB_get_nrst_lines(tile, &position, &line, kNearestRead, &nearest, 1, nullptr)) return s;
  }
  // Only a road without a line value and with a link offset goes on; the labels are then taken
  // from its links. Otherwise the result is code 3 and no name is searched.
  if (nearest.line_val != kNone || nearest.lnk_ofs == kNone) return MDB_NONE;
  uint32_t link = nearest.lnk_ofs;
  // Follows the chain through each header's next offset. A chain that loops ends at 24 labels or
  // 4096 links, whichever comes first, and the labels gathered so far are still used.
  for (unsigned chained = 0; link != kNone && chained < kMaxChainedLinks; ++chained) {
    MDB_nrst_lnk_src_type::Header_t header;
    if (unsigned const s = mdb_nrst_lnk_hdr(tile, link, &header)) return s;
    for (uint32_t label : header.labels) {
      // An empty label ends the whole walk, not just this link's labels, and so does a full list.
      // With labels 5, 8, 0 the result is 5 and 8 with code 0; with 0 as the very first label it
      // is code 3.
      if (label == 0 || label == kNone || labels->size() >= kMaxLabels) return labels->empty() ? MDB_NONE : MDB_OK;
      labels->push_back(label);
    }
    link = header.next;
  }
  return labels->empty() ? MDB_NONE : MDB_OK;
}

// The index's postal-code record of the finder entry's postal code: 0, 1 not in the index, 3
// the entry has none, or a read or search code.
unsigned IndexPostalCode(MDB_mdr_work_area_type* wa, MDB_work_area_tag_type* tile, uint32_t number, uint8_t flag,
                         uint32_t* pcode) {
  if (!flag) return MDB_NONE;
  char text[kTextSize] = {};
  // The entry stores the tile's postal-code record less one, as the finder's own text does.
  uint32_t id = number + 1;
  if (unsigned const s = MDB_get_lbl_id_ex(tile, &id, 6, text, kTextSize, MDB_LBL_MAP_CODE_PAGE, nullptr)) return s;
  char name[kTextSize] = {};
  MDB_mdr_pcode_sws_type sws;
  sws.name = name;
  sws.name_size = kTextSize;
  sws.flags = 3;
  // The length is counted in collation elements of the index's sort file, not in bytes, and capped
  // to fit 8 bits: 300 elements give 255, where a bare cast would give 44.
  sws.name_len = static_cast<uint8_t>(std::min<uint32_t>(MDB_chr_coll_elem_cnt(&wa->srt, text), 0xFF));
  if (unsigned const s = MDB_mdr_splfnd_nrst_pcode(wa, text, &sws)) return s;
  // No match gives code 1, which ends the caller's search before any street name is tried, so an
  // address search never runs without the finder's postal code.
  if (sws.match_count == 0) return MDB_FAIL;
  *pcode = sws.current;
  return MDB_OK;
}

// The matches of one street label in the region's street list, searched for the number:
// 0 (also for a name the list lacks: searched stays false) or a code.
unsigned SearchName(MDB_mdr_work_area_type* wa, MDB_work_area_tag_type* tile, uint32_t label,
                    MDB_mdr_locality_type region, char const* nmbr, uint32_t pcode, MDB_mdr_ainfo_type* work,
                    uint16_t work_count, MDB_uline_type* line, uint16_t line_opts, MDB_ainfo_type* per_map,
                    uint16_t per_map_count, bool* searched) {
  *searched = false;
  char full[kTextSize] = {}, body[kTextSize] = {};
  uint32_t id = label;
  if (unsigned const s = MDB_get_lbl_id_ex(tile, &id, 5, full, kTextSize, 0x800004, nullptr)) return s;
  // The first call received the address of id, so the label is set again before the second text is
  // fetched.
  id = label;
  if (unsigned const s = MDB_get_lbl_id_ex(tile, &id, 5, body, kTextSize, 0x800006, nullptr)) return s;
  uint32_t body_first = 0, body_count = 0, run_first = 0, run_count = 0;
  if (unsigned const s = mdb_mdr_find_street_matches(wa, 0, region.kind, region.id, &body_first, &body_count,
                                                     &run_first, &run_count, 0, body, full))
    return s;
  // The list lacks this name: the call succeeds with searched still false, and work is left
  // untouched.
  if (run_count == 0) return MDB_OK;
  *searched = true;
  // One element per map of the index, and at least one, so that the list has room even when the
  // map count is 0.
  std::vector<MDB_mdr_strt_mtch_type> matches(std::max<uint32_t>(wa->map.cnt, 1));
  uint32_t n = 0;
  // run_first counts from 0 and the list call takes a number one higher, so a run starting at 0 is
  // passed as 1.
  unsigned s = MDB_mdr_get_street_mtch_list(wa, run_first + 1, matches.data(), &n, static_cast<uint32_t>(matches.size()),
                                            nullptr, 0, 1, region, 1, nullptr);
  // A full list is no failure here: the n matches that did fit are searched.
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  return MDB_mdr_adr_srch_ex(wa, matches.data(), n, nmbr, region, pcode, work, work_count, line, line_opts, per_map,
                             per_map_count, 1, nullptr, 0, nullptr);
}

}  // namespace mdb_mdr_finder_address

unsigned MDB_mdr_pcode_fndr_adr_srch(MDB_mdr_work_area_type* wa, char const* nmbr, uint32_t finder,
                                     MDB_mdr_ainfo_type* found, uint16_t count, MDB_mdr_ainfo_type* work,
                                     uint16_t work_count, MDB_uline_type* line, uint16_t line_opts,
                                     MDB_ainfo_type* per_map, uint16_t per_map_count) {
  using namespace mdb_mdr_finder_address;
  // A null list is accepted only together with a count of 0, so the clearing loops below never
  // touch a null pointer.
  if (wa == nullptr || (found == nullptr && count != 0) || (work == nullptr && work_count != 0)) return MDB_FAIL;
  for (uint16_t i = 0; i < count; ++i) found[i] = MDB_mdr_ainfo_type{};  // map 0, number -1, key 0x7FFFFFFF
  for (uint16_t i = 0; i < work_count; ++i) work[i] = MDB_mdr_ainfo_type{};
  MDB_mdr_upcode_fndr_type f;
  if (unsigned const s = MDB_mdr_get_pcode_fndr(wa, &f, finder)) return s;
  MDB_mdr_locality_type region;
  region.id = f.region_spl;
  // The flag applies to the whole finder block, so all its entries have a region of the same kind:
  // 3 when the bit is set, otherwise 2.
  region.kind = (wa->pcode_fndr_blk.flags & kRegionIsCountry) ? 3 : 2;
  if (unsigned const s = MDB_mdr_load_usr_data(wa, f.map, 0)) return s;
  auto* tile = static_cast<MDB_work_area_tag_type*>(wa->cur_map);
  std::vector<uint32_t> labels;
  // This start value never reaches a search: code 0 from IndexPostalCode means that it has stored
  // a record number here.
  uint32_t pcode = kNone;
  // A missing tile becomes an error code instead of an immediate return, so that the release below
  // still pairs with the load.
  unsigned code = tile == nullptr ? MDB_FAIL : MDB_OK;
  if (code == MDB_OK) {
    scposn_type position{};
    uint32_t number = 0;
    uint8_t flag = 0;
    code = MDB_get_pcode_fndr_info(tile, f.blk_value, f.value, &position, &number, &flag, nullptr, 0, 0, nullptr);
    if (code == MDB_OK) code = StreetLabels(tile, position, &labels);
    if (code == MDB_OK) code = IndexPostalCode(wa, tile, number, flag, &pcode);
  }
  unsigned const released = MDB_mdr_rel_usr_data(wa, f.map);
  // An earlier error outranks the release status: code 3 from the label step stays 3 even if the
  // release fails too, while a failed release after success is reported.
  if (code == MDB_OK) code = released;
  if (code != MDB_OK) return code;
  // The tile again, for the names and the address searches.
  if ((code = MDB_mdr_load_usr_data(wa, f.map, 0)) != MDB_OK) return code;
  tile = static_cast<MDB_work_area_tag_type*>(wa->cur_map);
  if (tile == nullptr) code = MDB_FAIL;
  else MDB_set_srch_prg_cb(tile, wa->srch_prg_cb, wa->srch_prg_ctx);
  for (std::size_t i = 0; i < labels.size() && code == MDB_OK; ++i) {
    bool searched = false;
    code = SearchName(wa, tile, labels[i], region, nmbr, pcode, work, work_count, line, line_opts, per_map, per_map_count,
                      &searched);
    // For a name that was not searched, work still holds the previous name's results, or the
    // cleared records, so there is nothing new to merge.
    if (code != MDB_OK || !searched) continue;
    // Merging comes before the progress call, so a cancelled search still leaves this name's
    // matches in found.
    mdb_mdr_merge_found_ainfo(found, count, work, work_count);
    if (wa->srch_prg_cb != nullptr) {
      double const done = static_cast<double>(i + 1) / static_cast<double>(labels.size());
      // Rounded to the nearest whole percent: with 3 labels the calls report 33, 67 and 100. A
      // name that was not searched makes no call, so 100 may never be reported.
      auto const percent = static_cast<uint8_t>(static_cast<uint32_t>(done * 100.0 + 0.5));
      // A return of 0 from the callback cancels: the code ends the loop, and the tile is still
      // released below.
      if (wa->srch_prg_cb(1, percent, wa->srch_prg_ctx) == 0) code = MDB_STOPPED;
    }
  }
  unsigned const again = MDB_mdr_rel_usr_data(wa, f.map);
  if (code == MDB_OK) code = again;
  return code;
}
