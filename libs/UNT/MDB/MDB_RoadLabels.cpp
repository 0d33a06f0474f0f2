// Labels of road links: a road's names are the label references of its link header (up to
// four per link, chained over further links in the second network format), of which one is
// the road's local name; road lines, nearest-line results and road-network references that
// store no label of their own take theirs from there. The direction letter of a road label
// is appended on request.
#include "MDB_RoadLabels.h"

#include <cstring>

#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_LinkLines.h"
#include "MDB_NearestLines.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MDB_RoadGraph.h"
#include "MDB_Text.h"

namespace mdb_road_labels {

constexpr uint32_t kNoRef = 0xFFFFFFFFu;
// Longer chains of links carrying one road's names are taken as a loop in damaged data.
constexpr unsigned kMaxChainedLinks = 4096;
// Only the start of a name decides whether it can be the local name.
constexpr uint32_t kHeadBytes = 12;
constexpr uint32_t kHeadOptions = MDB_LBL_MAP_CODE_PAGE | MDB_LBL_NO_ABBREVIATION;

// Prefixes of road numbers in maps of code page 1252 (trailing blanks belong to them): a name
// starting with one is a designation, not a local name.
constexpr char const* kPseudoIconStrs[] = {"BIA-", "BLM-",        "CO HWY ", "CO RD ", "CR-", "FOREST RTE ",
                                           "INDIAN RTE ", "NF-", "SH ",     "SR-",    "TH "};

bool AllAlphanumeric(char const* text, uint16_t code_page) {
  for (char const* p = text; *p; ++p) {
    if (!UNI_isalnum_cp(static_cast<uint8_t>(*p), code_page)) return false;
  }
  return true;
}

// Whether the name at position `pos` of a link whose name selector is `field` can be the
// road's local name (text: the name's first bytes in the map's code page).
bool IsCandidate(MDB_work_area_tag_type* area, uint8_t field, uint8_t pos, char const* text) {
  if (field == 6) return false;
  if (field >= 1 && field <= 4 && pos + 1 >= field) return false;
  if (text[0] == 0) return false;
  uint8_t const shield = static_cast<uint8_t>(text[0]);
  if (shield == 2 || shield == 3 || shield == 5 || shield == 6 || (shield == 4 && field == 0)) return false;
  if (shield == 1 || shield == 4) return AllAlphanumeric(text + 1, area->code_page);
  if (area->code_page == 1252) {
    for (char const* prefix : kPseudoIconStrs) {
      uint32_t const n = static_cast<uint32_t>(std::strlen(prefix));
      if (mdb_chr_strncmp_lvls(&area->srt, text, prefix, n, 0) == 0) return false;
    }
  }
  return true;
}

// The next link of a chain carrying further names of the road: the second network format
// names it in the link header (the first format's reader leaves it all ones: its address
// data, as this engine reads them, carry none).
uint32_t NextOfChain(MDB_ulnk_hdr_type const& hdr) { return hdr.more_lnk; }

// The first label of the link and its label flags (bit 3: names in several languages).
unsigned FirstLabel(MDB_work_area_tag_type* area, uint32_t link, uint32_t* label, uint16_t* flags) {
  uint32_t labels[4] = {kNoRef, kNoRef, kNoRef, kNoRef};
  *flags = 0;
  unsigned const s = mdb_lnk2lbl_id(area, link, kNoRef, 4, labels, flags);
  *label = labels[0];
  return s;
}

// The label of a road link: its first label, or its local name when the link carries names
// in several languages.
unsigned LinkLabel(MDB_work_area_tag_type* area, uint32_t link, uint32_t* label) {
  uint16_t flags = 0;
  if (unsigned const s = FirstLabel(area, link, label, &flags)) return s;
  if ((flags & 8) == 0) return MDB_OK;
  uint32_t chosen = kNoRef, at = link;
  uint8_t pos = 0;
  if (unsigned const s = mdb_get_local_name(area, &at, &chosen, &pos, 1, 1)) return s;
  if (chosen != kNoRef) *label = chosen;
  return MDB_OK;
}

}  // namespace mdb_road_labels

unsigned mdb_get_local_name(MDB_work_area_tag_type* area, uint32_t* link, uint32_t* label, uint8_t* position,
                            uint8_t follow, uint8_t shield_first) {
  using namespace mdb_road_labels;
  if (area == nullptr || link == nullptr || label == nullptr || position == nullptr) return MDB_FAIL;
  *label = kNoRef;
  *position = 0;
  uint8_t const language = MDB_get_language();
  bool chosen = false, chosen_candidate = false, chose_current = false, first = true;
  uint32_t found_on = *link;
  uint32_t at = *link;
  for (unsigned chained = 0; at != kNoRef && chained < kMaxChainedLinks; ++chained) {
    MDB_ulnk_hdr_type hdr;
    hdr.lnk_ofs = at;
    if (unsigned const s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0)) return s;
    uint8_t const field = hdr.name_info & 7;
    for (uint8_t pos = 0; pos < 4; ++pos) {
      uint32_t const ref = hdr.names[pos].lbl_ofs;
      if (ref == 0 || ref == kNoRef) goto done;
      char text[kHeadBytes] = {};
      unsigned const r = mdb_get_lbl_offset(area, ref, text, kHeadBytes, kHeadOptions, nullptr, nullptr);
      if (r != MDB_OK && r != MDB_NO_ROOM) return r;
      text[kHeadBytes - 1] = 0;
      // A name without a language byte is in every language.
      bool const current = hdr.name_lang[pos] == 0 || hdr.name_lang[pos] == language;
      auto choose = [&](bool candidate) {
        *label = ref, *position = pos, found_on = at;
        chosen = true, chosen_candidate = candidate;
        if (current) chose_current = true;
      };
      if (first && shield_first && text[0] >= 1 && text[0] <= 6) {
        choose(false);
        goto done;
      }
      first = false;
      bool const candidate = IsCandidate(area, field, pos, text);
      if (candidate && current) {
        choose(true);
        goto done;
      }
      if (candidate) {
        if (!chosen_candidate) choose(true);
      } else if (current) {
        if (!chosen_candidate && !chose_current) choose(false);
      } else if (!chosen) {
        choose(false);
      }
    }
    if (!follow) break;
    at = NextOfChain(hdr);
  }
done:
  *link = found_on;
  return MDB_OK;
}

uint8_t mdb_append_direction_sys_cp(MDB_work_area_tag_type* area, MDB_uline_type const* line, char* name,
                                    uint32_t capacity) {
  using namespace mdb_road_labels;
  if (area == nullptr || line == nullptr || name == nullptr) return 0;
  if (line->ual.lbl == kNoRef || line->net_off == kNoRef || name[0] == 0) return 0;
  uint32_t const length = static_cast<uint32_t>(strnlen(name, capacity));
  if (capacity < 3 || length >= capacity - 3) return 0;
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = line->net_off;
  if (MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0) != MDB_OK) return 0;
  for (uint8_t pos = 0; pos < 4 && hdr.names[pos].lbl_ofs != kNoRef; ++pos) {
    if (hdr.names[pos].lbl_ofs != line->ual.lbl) continue;
    // A road name's direction code is its 4-bit name class.
    uint8_t const code = hdr.name_cls[pos];
    if (code < 1 || code > 12) return 0;
    name[length] = ' ';
    name[length + 1] = mdb_drctn_str()[code - 1][0];
    name[length + 2] = 0;
    return 1;
  }
  return 0;
}

uint8_t MDB_append_direction(MDB_work_area_tag_type* area, MDB_uline_type const* line, char* name, uint32_t capacity,
                             uint16_t code_page) {
  // The letters are plain ASCII, so a name in the map's code page and one in the system's
  // take them alike.
  (void)code_page;
  return mdb_append_direction_sys_cp(area, line, name, capacity);
}

unsigned mdb_road_line_lbl(MDB_work_area_tag_type* area, MDB_uline_type* line, uint32_t flags) {
  using namespace mdb_road_labels;
  bool const f2 = mdb_nod_is_frmt2(&area->nod);
  bool const located = (line->ual.lctn >> 16) != 0;
  if (!f2 && !located && line->net_off != kNoRef) {
    uint32_t id = kNoRef;
    if (unsigned const s = mdb_lnk2line_id(area, line->net_off, &id)) return s;
    line->ual.lctn = id;
    if (unsigned const s = MDB_get_line(area, line, 0, nullptr)) return s;
  } else if (f2 && located && line->net_off == kNoRef && line->ual.lbl == kNoRef) {
    if (unsigned const s = MDB_get_line(area, line, 0, nullptr)) return s;
  }
  if (line->ual.lbl != kNoRef || line->net_off == kNoRef) return MDB_OK;
  uint32_t label = kNoRef;
  if (flags & MDB_LBL_LOCAL_NAME) {
    uint32_t at = line->net_off;
    uint8_t pos = 0;
    if (unsigned const s = mdb_get_local_name(area, &at, &label, &pos, 1, 0)) return s;
  } else if ((flags & MDB_LBL_ALIAS) && MDB_get_language() != 0) {
    if (unsigned const s = LinkLabel(area, line->net_off, &label)) return s;
  } else {
    if (unsigned const s = mdb_lnk2lbl_id(area, line->net_off, kNoRef, 0, &label, nullptr)) return s;
  }
  line->ual.lbl = label;
  return MDB_OK;
}

unsigned mdb_nrst_line_lbl(MDB_work_area_tag_type* area, MDB_nrst_linfo_type* info) {
  using namespace mdb_road_labels;
  if (info->line_val != kNoRef || info->lnk_ofs == kNoRef) return MDB_OK;
  uint32_t label = kNoRef;
  if (unsigned const s = LinkLabel(area, info->lnk_ofs, &label)) return s;
  info->line_val = label;
  return MDB_OK;
}
