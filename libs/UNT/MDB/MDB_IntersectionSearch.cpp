// The intersection search of one tile: the runs of the two streets in the street-sorted link
// list, the pairs of their links whose boxes meet, the crossings of their lines, and the
// naming of each crossing from the outer link's address data.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "MDB_AddressData.h"
#include "MDB_Areas.h"
#include "MDB_Collation.h"
#include "MDB_Intersections.h"
#include "MDB_Labels.h"
#include "MDB_Lines.h"
#include "MDB_LinkLines.h"
#include "MDB_NetLinks.h"
#include "MDB_PlaceRecords.h"
#include "MDB_RoadGraph.h"
#include "MDB_Search.h"

namespace mdb_intersection_search {

// Finds where two streets of one tile cross and keeps the best-keyed crossings in the caller's
// result array. MDB_intrsctn_srch turns each street name into a run of street-sorted links, makes
// the longer run the outer one, and then walks link pairs and line pairs, either through
// SearchWithNodes or through its own loop over a table of inner link boxes. Box tests come before
// the reads they can save. Scan asks for the crossings of one line pair, and populate_iinfo names
// each from the outer link's address lists. The searches, Scan and populate_iinfo share one found
// record, and the outer link must be set in the state before Scan runs.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kBodyText = 0x800006;
constexpr uint32_t kTextSize = 151;
// Added to the read options for outer lines only, because only their vertices go through MarkNodes
// to be counted as nodes.
constexpr uint16_t kNodeBits = 0x8000;

mdb_csc_rec_type Record(MDB_csc_type const& c) {
  mdb_csc_rec_type r;
  r.num = c.id;
  r.kind = c.kind;
  return r;
}

// Whether the city (-1 and 0: none) lies in one of the localities; without localities any
// city does.
unsigned CityMatches(MDB_work_area_tag_type* area, int32_t city, MDB_csc_type const* cscs, uint32_t count,
                     bool* in) {
  *in = cscs == nullptr || count == 0;
  if (*in) return MDB_OK;
  // A missing city is no error: the status is 0 and the answer stays false, so the caller goes on
  // to its next list value.
  if (city == -1 || city == 0) return MDB_OK;
  for (uint32_t i = 0; i < count && !*in; ++i) {
    mdb_csc_rec_type const r = Record(cscs[i]);
    uint8_t answer = 0;
    if (unsigned const s = mdb_city_has_csc(area, static_cast<uint32_t>(city), &r, &answer)) return s;
    *in = answer != 0;
  }
  return MDB_OK;
}

// A list of the address header with its own byte reader.
struct List_t {
  mdb_list_state_type* list = nullptr;
  mdb_fbuf_type fb;
  uint8_t buf[16] = {};
};

// The reader gets the addresses of this element's fb and buf, so a List_t must stay where it is
// once opened.
unsigned Open(MDB_work_area_tag_type* area, List_t* l) { return mdb_adr_open_rdr(area, l->list->ofs, &l->fb, l->buf); }

// The values of the lists at one address segment, tested in the order of the address rules:
// postal code, main city list, extra city lists.
struct Spot_t {
  MDB_work_area_tag_type* area;
  MDB_csc_type const* cscs;
  uint32_t count;
  uint32_t pcode;
  bool zip_step;
  // A copy, not a pointer: match_address moves h.city along the link, while the postal code step
  // still needs the values from before the first move.
  mdb_list_state_type header_city;  // the main city list as the header left it
  mdb_uadr_hdr_type* hdr;
};

uint32_t Value(int32_t v) { return v == -1 ? kNone : static_cast<uint32_t>(v); }

unsigned Test(Spot_t const& s, MDB_iinfo_type* found, bool* matched) {
  *matched = false;
  mdb_uadr_hdr_type const& h = *s.hdr;
  // The postal code step decides alone when it succeeds: the localities are not consulted, and the
  // city reported comes from the header copy. With no code asked for (all ones), the first side's
  // code is accepted as it is.
  if (s.zip_step) {
    found->pcode = Value(h.zip.first);
    *matched = s.pcode == kNone || found->pcode == s.pcode;
    if (!*matched) {
      found->pcode = Value(h.zip.second);
      *matched = found->pcode == s.pcode;
    }
    if (*matched) {
      // The second side's city is preferred and the first is the fallback. With neither, the
      // postal code match is withdrawn and the city lists below decide.
      int32_t city = s.header_city.second;
      if (city == -1) city = s.header_city.first;
      found->city = Value(city);
      if (city == -1) *matched = false;
    }
  }
  if (*matched) return MDB_OK;
  bool in = false;
  // The first side's city is stored before it is tested, so it is also what found holds when a
  // later list matches without replacing it.
  found->city = Value(h.city.first);
  if (unsigned const st = CityMatches(s.area, h.city.first, s.cscs, s.count, &in)) return st;
  if (!in) {
    if (unsigned const st = CityMatches(s.area, h.city.second, s.cscs, s.count, &in)) return st;
    if (in) {
      found->city = Value(h.city.second);
      found->side2 = 1;
    }
  }
  if (in) {
    *matched = true;
    return MDB_OK;
  }
  // The array is read up to index 6 at most, whatever count the header gives.
  for (uint8_t i = 0; i < h.xcity_cnt && i < 7; ++i) {
    mdb_xcity_list_type const& x = h.xcity[i];
    for (uint8_t side = 0; side < 2; ++side) {
      int32_t v = side == 0 ? x.list.first : x.list.second;
      uint8_t tag = x.kind;
      // A flagged list packs a two-bit tag below the city number, and that tag replaces the list's
      // own kind. For example 41 gives tag 41 & 3 = 1 and city 41 >> 2 = 10. The value -1 is left
      // whole, since shifting it would turn "none" into a large city number.
      if (x.flag && v != -1) {
        tag = static_cast<uint8_t>(v & 3);
        v = static_cast<int32_t>(static_cast<uint32_t>(v) >> 2);
      }
      if (v == 0) v = -1;
      if (unsigned const st = CityMatches(s.area, v, s.cscs, s.count, &in)) return st;
      if (!in) continue;
      found->side2 = side;
      // With tag 1 the extra value serves only for the match, and the city reported is the main
      // list's value on the same side. With other tags the list is recorded as i + 1, which leaves
      // 0 to mean that no extra list was used.
      if (tag == 1) {
        found->city = Value(side == 0 ? h.city.first : h.city.second);
      } else {
        found->xcity_list = static_cast<uint8_t>(i + 1);
      }
      *matched = true;
      return MDB_OK;
    }
  }
  return MDB_OK;
}

bool Overlap(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  // The edges belong to the box, so boxes that merely touch count as meeting: a south of 10
  // against a north of 10 passes. A crossing on a shared edge would be lost with strict
  // comparisons.
  return a.south <= b.north && b.south <= a.north && a.west <= b.east && b.west <= a.east;
}

// A link of one street's run: its entry of the street-sorted list and its header.
struct Link_t {
  mdb_lnk_loc_type loc;
  MDB_ulnk_hdr_type hdr;
};

unsigned ReadLink(MDB_work_area_tag_type* area, uint32_t index, MDB_uline_type* line, uint16_t options,
                  Link_t* out) {
  if (unsigned const s = mdb_get_lnk_loc(area, &area->net_file2, index, &out->loc)) return s;
  out->hdr = MDB_ulnk_hdr_type{};
  // The header is read by its offset, which has to be taken from the list entry first. An options
  // value of 0 is passed on as 0x7FFF.
  out->hdr.lnk_ofs = out->loc.lnk_ofs;
  return MDB_get_lnk_hdr(area, &out->hdr, 0, line, options == 0 ? 0x7FFF : options);
}

// The run of street-sorted entries whose street is the label's name.
unsigned StreetRun(MDB_work_area_tag_type* area, uint32_t label, uint32_t entries, int32_t* first, int32_t* count) {
  char body[kTextSize] = {};
  // The label is turned into its text because the search compares names, not label numbers.
  if (unsigned const s = MDB_get_lbl_id_ex(area, &label, 5, body, kTextSize, kBodyText, nullptr)) return s;
  unsigned status = MDB_OK;
  mdb_street_srch_ctx_type ctx;
  // The search returns only a count, so the comparison reports its failures through status, which
  // is returned in the end. The count and first entry are meaningful only when that is 0.
  ctx.area = area, ctx.key = body, ctx.status = &status;
  ctx.len = mdb_chr_strlen(&area->srt, body, nullptr) + 1;
  *count = mdb_binary_search(mdb_street_body_bscf, &ctx, 0, static_cast<int32_t>(entries - 1), first);
  return status;
}

// The box of the table: 24-bit values widened outwards to whole steps of 256.
MDB_bbox_type TableBox(MDB_bbox_type const& b) {
  // Shifting right already rounds towards minus infinity, and an uneven value goes one step
  // further: 300 gives 1 - 1 = 0, while 512 stays at 2. Upwards 300 gives 1 + 1 = 2, so the edges
  // become 0 and 512. A box that is too wide only costs extra reads, because the line boxes are
  // tested again later.
  auto down = [](int32_t v) { return (v >> 8) - ((v & 0xFF) != 0 ? 1 : 0); };
  auto up = [](int32_t v) { return (v >> 8) + ((v & 0xFF) != 0 ? 1 : 0); };
  MDB_bbox_type t;
  t.north = up(b.north) * 256, t.east = up(b.east) * 256;
  t.south = down(b.south) * 256, t.west = down(b.west) * 256;
  return t;
}

// The node bookkeeping of the outer link's lines: the first vertex of the link's first line
// is no node; a later line's first vertex is one when the previous line ended at one; the
// last vertex is left unmarked (the next line counts it).
void MarkNodes(MDB_uline_type* line, bool first_line, bool* ended_at_node, int32_t* nodes) {
  // Bit 0 of a vertex's latitude is its node mark. The marks are changed in place, so a line must
  // be read afresh before it is marked again.
  auto& p = line->ual.pnts;
  if (p.empty()) return;
  if (first_line) {
    p[0].lat &= ~1;
  } else if (*ended_at_node) {
    p[0].lat |= 1;
  }
  // The last vertex is left out because the next line begins there. With marks 1,0,1,1 on a first
  // line, the first is cleared, the third counts, and the fourth is carried over in ended_at_node,
  // so the next line's first vertex raises the count from 1 to 2.
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    if (p[i].lat & 1) ++*nodes;
  *ended_at_node = (p.back().lat & 1) != 0;
  p.back().lat &= ~1;
}

void PlainBox(MDB_bbox_type* b) {
  // Clears in the box edges the bit that serves as the node mark in latitudes, so that outer and
  // inner boxes are compared on the same footing.
  b->north &= ~1;
  b->south &= ~1;
}

// Calls visit(index, line id) for each line of a first-format link, the ids read in groups
// of up to four; stops at the first status other than 0.
template <typename Visit>
unsigned ForEachLineId(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, Visit&& visit) {
  // The reading position lives in the header, and an inner link is walked again for each outer
  // line, so every walk has to start from 0.
  hdr->cur_line = 0;
  for (uint16_t from = 0; from < hdr->n_lines; from = static_cast<uint16_t>(from + 4)) {
    uint32_t ids[4];
    // The last group may be short: 6 lines are read as 4 and then 2.
    auto const n = static_cast<uint16_t>(hdr->n_lines - from < 4 ? hdr->n_lines - from : 4);
    if (unsigned const s = MDB_get_lnk_lines(area, hdr, ids, n)) return s;
    for (uint16_t i = 0; i < n; ++i)
      if (unsigned const s = visit(static_cast<uint16_t>(from + i), ids[i])) return s;
  }
  return MDB_OK;
}

// Lines of these two types take no part in crossings; both searches skip them on either side, and
// skipped outer lines do not reach MarkNodes.
bool Ramp(MDB_uline_type const& line) { return line.ual.type == 8 || line.ual.type == 9; }

// Offers every crossing of the two current lines (line numbers n1 and n2 within their
// links; before the routing nodes of the outer link ahead of line 1) that can be named.
unsigned Scan(mdb_int_srch_type* state, Link_t const& outer, Link_t const& inner, uint16_t n1, uint16_t n2,
              int32_t before, MDB_iinfo_type* results, uint32_t slots) {
  // The low two bits of the entry's name index select which of the link's names belongs to the
  // street searched.
  auto const slot1 = static_cast<uint8_t>(outer.loc.name_ndx & 3), slot2 = static_cast<uint8_t>(inner.loc.name_ndx & 3);
  MDB_iinfo_type& found = *state->lines.found;
  // The node count starts from the value reached before this outer line and is carried from one
  // crossing to the next together with the cursor, so these variables must outlive the loop's
  // rounds.
  int32_t at = before;
  uint8_t at_node = 0;
  uint16_t cursor = 0;
  while (true) {
    // The same record serves every crossing, so what the last one left has to go before the next
    // is looked for.
    mdb_clear_iinfo(&found, 1);
    if (!check_lines_for_int(&state->lines, &at, &at_node, &cursor)) return MDB_OK;
    found.slot1 = slot1, found.slot2 = slot2;
    found.line1 = n1, found.line2 = n2;
    found.lbl1 = outer.hdr.names[slot1].lbl_ofs, found.lbl2 = inner.hdr.names[slot2].lbl_ofs;
    uint8_t done = 0;
    if (unsigned const s = populate_iinfo(state, &done, at, at_node)) return s;
    // A crossing whose address does not fit the wanted place is dropped, and the scan goes on
    // along the same two lines.
    if (!done) continue;
    uint8_t const key = dtrmn_int_skey(state->desired, &found);
    // Smaller keys are better and the last slot holds the limit. An equal key does not enter, so
    // the earlier crossing stays. slots must be at least 1, which MDB_intrsctn_srch checks before
    // any search.
    if (key < results[slots - 1].key) insert_iinfo(results, slots, &found, key);
  }
}

// The caller's cache of the inner links: 16 bytes an entry, the link's box as four 24-bit
// values (north, south, east, west, each shifted right by 8, low bytes first), a flag byte
// (bit 0 the link passed the locality test, bit 1 the box is filled) and, in the last two
// bytes, the link's label slot (all ones: no entry yet).
class Cache_t {
 public:
  // Wipes the caller's bytes, so nothing carries over from an earlier search. A size that is no
  // multiple of 16 loses its rest: 40 bytes give 2 entries.
  Cache_t(uint8_t* bytes, uint32_t size) : mBytes(bytes), mCount(bytes == nullptr ? 0 : size / 16) {
    for (uint32_t k = 0; k < mCount; ++k) {
      std::memset(mBytes + 16 * k, 0, 14);
      mBytes[16 * k + 14] = mBytes[16 * k + 15] = 0xFF;
    }
  }
  bool Has(uint32_t k) const { return k < mCount && (mBytes[16 * k + 14] != 0xFF || mBytes[16 * k + 15] != 0xFF); }
  bool Create(uint32_t k, uint32_t slot) {
    // A link past the end of the cache is no failure; the search then reads and tests it anew for
    // every outer link.
    if (k >= mCount) return false;
    // The entry starts as having passed the locality test; SearchWithNodes clears the bit when the
    // test says otherwise.
    mBytes[16 * k + 12] = 1;
    mBytes[16 * k + 14] = static_cast<uint8_t>(slot), mBytes[16 * k + 15] = static_cast<uint8_t>(slot >> 8);
    return true;
  }
  // There is no range check here or in Box and SetBox: call them only after Has or Create has
  // returned true for k.
  uint8_t& Flags(uint32_t k) { return mBytes[16 * k + 12]; }
  // The stored values are the edges shifted right by 8: read back, the box reaches to the
  // top of the northern and eastern steps so that it still holds the whole link.
  MDB_bbox_type Box(uint32_t k) const {
    MDB_bbox_type b;
    // A north of 1000 is stored as 3 and comes back as 1023, and a south of 1000 comes back as
    // 768, so the link stays inside.
    b.north = Get(k, 0) * 256 + 255, b.south = Get(k, 1) * 256, b.east = Get(k, 2) * 256 + 255,
    b.west = Get(k, 3) * 256;
    return b;
  }
  void SetBox(uint32_t k, MDB_bbox_type const& b) {
    Put(k, 0, b.north >> 8), Put(k, 1, b.south >> 8), Put(k, 2, b.east >> 8), Put(k, 3, b.west >> 8);
    Flags(k) |= 2;
  }

 private:
  int32_t Get(uint32_t k, int i) const {
    uint8_t const* p = mBytes + 16 * k + 3 * i;
    uint32_t const v = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    // Carries the sign of the 24-bit value into the upper byte: FE FF FF becomes 0xFFFFFE, then
    // 0xFFFFFE00, then -2.
    return static_cast<int32_t>(v << 8) >> 8;
  }
  void Put(uint32_t k, int i, int32_t v) {
    uint8_t* p = mBytes + 16 * k + 3 * i;
    p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16);
  }
  uint8_t* mBytes;
  uint32_t mCount;
};

// A box grown from line boxes.
struct Growing_t {
  MDB_bbox_type box;
  // Until the first Add the box has no values, so it may be read only after at least one line was
  // added.
  bool empty = true;
  void Add(MDB_bbox_type const& b) {
    if (empty) {
      box = b;
      empty = false;
      return;
    }
    box.north = b.north > box.north ? b.north : box.north;
    box.south = b.south < box.south ? b.south : box.south;
    box.east = b.east > box.east ? b.east : box.east;
    box.west = b.west < box.west ? b.west : box.west;
  }
};

// The two runs of the search: the street-sorted list's first entry and count of the outer
// and of the inner street.
struct Runs_t {
  uint32_t outer = 0, inner = 0;
  uint32_t n_outer = 0, n_inner = 0;
};

// The search over links of a routing graph with a node index: the lines are drawn from the
// links' geometry, the link boxes grown from their lines (the inner ones kept in the cache).
unsigned SearchWithNodes(mdb_int_srch_type* state, Runs_t const& runs, MDB_uline_type* line1, MDB_uline_type* line2,
                         uint16_t options, MDB_iinfo_type* results, uint32_t slots, uint8_t* cache_bytes,
                         uint32_t cache_size) {
  MDB_work_area_tag_type* area = state->area;
  MDB_dsrd_int_type const* d = state->desired;
  Cache_t cache(cache_bytes, cache_size);
  for (uint32_t o = 0; o < runs.n_outer; ++o) {
    // A callback answer of 0 ends the search; crossings already inserted stay in results.
    if (area->srch_prg_cb != nullptr && area->srch_prg_cb(0, 0, area->srch_prg_ctx) == 0) return MDB_STOPPED;
    Link_t outer;
    if (unsigned const s = ReadLink(area, runs.outer + o, line1, options, &outer)) return s;
    uint8_t ok = 0;
    if (unsigned const s = mdb_is_csc_match(area, d->cscs, d->csc_cnt, d->pcode, &outer.hdr, nullptr, &ok)) return s;
    if (!ok) continue;
    uint16_t n1 = 0;
    if (unsigned const s = mdb_lnk_line_count(area, &outer.hdr, &n1)) return s;
    state->lnk1 = &outer.hdr, state->loc1 = &outer.loc;
    Growing_t obox;
    // The outer box is built during the first full walk over the outer lines and is used only from
    // then on. A partial box could rule out inner links that do cross.
    bool complete = false;
    for (uint32_t k = 0; k < runs.n_inner; ++k) {
      bool cached = cache.Has(k);
      if (cached) {
        // The locality answer for an inner link does not depend on the outer link, so one refusal
        // spares reading it for all later outer links.
        if (!(cache.Flags(k) & 1)) continue;
        // Both boxes must be finished before they can rule the pair out; this is the test that
        // saves the reads.
        if (complete && (cache.Flags(k) & 2) && !Overlap(obox.box, cache.Box(k))) continue;
      }
      Link_t inner;
      if (unsigned const s = ReadLink(area, runs.inner + k, line2, options, &inner)) return s;
      if (!cached) cached = cache.Create(k, inner.loc.name_ndx);
      if (unsigned const s = mdb_is_csc_match(area, d->cscs, d->csc_cnt, d->pcode, &inner.hdr, &inner.loc, &ok))
        return s;
      if (!ok) {
        if (cached) cache.Flags(k) = static_cast<uint8_t>(cache.Flags(k) & ~1);
        continue;
      }
      auto const slot1 = static_cast<uint8_t>(outer.loc.name_ndx & 3), slot2 = static_cast<uint8_t>(inner.loc.name_ndx & 3);
      if (lnks_have_mtch_lbls(&outer.hdr, &inner.hdr, slot1, slot2)) continue;
      uint16_t n2 = 0;
      if (unsigned const s = mdb_lnk_line_count(area, &inner.hdr, &n2)) return s;
      Growing_t ibox;
      int32_t nodes = 0;
      bool ended_at_node = false;
      for (uint16_t a = 0; a < n1; ++a) {
        if (unsigned const s = MDB_get_line_from_lnk_feat_ndx(area, &outer.hdr, a, line1, options | kNodeBits)) return s;
        if (!complete) {
          // Added before lines are skipped by type, so the box covers the whole link.
          obox.Add(line1->ual.bbox);
          if (a + 1 == n1) {
            PlainBox(&obox.box);
            complete = true;
          }
        }
        if (Ramp(*line1)) continue;
        // Taken before MarkNodes adds this line's nodes, since Scan counts on from the line's
        // start by itself.
        int32_t const before = nodes;
        MarkNodes(line1, a == 0, &ended_at_node, &nodes);
        for (uint16_t b = 0; b < n2; ++b) {
          if (unsigned const s = MDB_get_line_from_lnk_feat_ndx(area, &inner.hdr, b, line2, options)) return s;
          // The inner box is filled on the first pass over all inner lines, ahead of the type and
          // overlap tests, because a line left out would make the stored box too small. Once it is
          // set, later passes add nothing.
          if (cached && !(cache.Flags(k) & 2)) {
            ibox.Add(line2->ual.bbox);
            if (b + 1 == n2) cache.SetBox(k, ibox.box);
          }
          if (Ramp(*line2)) continue;
          PlainBox(&line1->ual.bbox);
          PlainBox(&line2->ual.bbox);
          if (!Overlap(line1->ual.bbox, line2->ual.bbox)) continue;
          line1->net_off = outer.hdr.lnk_ofs, line2->net_off = inner.hdr.lnk_ofs;
          if (unsigned const s = Scan(state, outer, inner, a, b, before, results, slots)) return s;
        }
      }
    }
  }
  return MDB_OK;
}

}  // namespace mdb_intersection_search

unsigned mdb_is_csc_match(MDB_work_area_tag_type* area, MDB_csc_type const* cscs, uint32_t count, uint32_t pcode,
                          MDB_ulnk_hdr_type const* lnk, mdb_lnk_loc_type const* loc, uint8_t* answer) {
  using mdb_intersection_search::Record;
  if (answer == nullptr) return MDB_FAIL;
  *answer = 0;
  if (cscs == nullptr) count = 0;
  if (count == 0 && pcode == 0xFFFFFFFFu) {
    *answer = 1;
    return MDB_OK;
  }
  // The address functions take -1 for "no postal code", where the interface here uses all ones.
  int32_t const zip = pcode == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(pcode);
  if (count == 0) return mdb_lnk_has_csc_pcode(area, lnk, nullptr, zip, answer, loc);
  // One fitting locality is enough; the postal code goes along with each of them.
  for (uint32_t i = 0; i < count && *answer == 0; ++i) {
    mdb_csc_rec_type const r = Record(cscs[i]);
    if (unsigned const s = mdb_lnk_has_csc_pcode(area, lnk, &r, zip, answer, loc)) return s;
  }
  return MDB_OK;
}

unsigned match_address(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_lnk_loc_type const* loc,
                       MDB_csc_type const* cscs, uint32_t count, uint32_t pcode, uint8_t force_pcode, int32_t nodes,
                       uint8_t at_node, MDB_iinfo_type* found, uint8_t* matched) {
  using namespace mdb_intersection_search;
  if (area == nullptr || lnk == nullptr || found == nullptr || matched == nullptr) return MDB_FAIL;
  *matched = 0;
  mdb_uadr_hdr_type h;
  if (unsigned const s = mdb_get_adr_hdr(area, lnk, &h, loc, nullptr)) return s;
  if (cscs == nullptr) count = 0;
  // Test sees h through a pointer, so it reads whatever values the lists have reached. The postal
  // code step also runs without a wanted code when force_pcode is set, which is how populate_iinfo
  // gets a code to report.
  Spot_t spot{area, cscs, count, pcode, pcode != kNone || force_pcode != 0, h.city, &h};
  found->xcity_list = 0;
  found->side2 = 0;
  bool hit = false;
  // Without a position on the link, or without address lists, the header's own values are the only
  // ones to test.
  if (nodes < 0 || !lnk->has_adr) {
    if (unsigned const s = Test(spot, found, &hit)) return s;
    *matched = hit ? 1 : 0;
    return MDB_OK;
  }
  std::vector<List_t> lists;
  lists.push_back({&h.zip, {}, {}});
  lists.push_back({&h.city, {}, {}});
  for (uint8_t i = 0; i < h.xcity_cnt && i < 7; ++i) lists.push_back({&h.xcity[i].list, {}, {}});
  // Opened only after the last push_back: a growing vector moves its elements, and the addresses
  // given to the readers would no longer hold.
  for (List_t& l : lists)
    if (unsigned const s = Open(area, &l)) return s;
  for (int32_t item = 0; item <= nodes; ++item) {
    // All lists advance together, once per node, so that their values always belong to the same
    // stretch of the link.
    for (List_t& l : lists)
      if (unsigned const s = mdb_get_nxt_list_item(l.list, &l.fb)) return s;
    // A crossing on a node touches two stretches. With nodes 3 and at_node set, the values after
    // the third advance are tested first and those after the fourth only if they fail; otherwise
    // only the fourth counts.
    if (item == nodes || (at_node && item == nodes - 1)) {
      if (unsigned const s = Test(spot, found, &hit)) return s;
      if (hit) break;
    }
  }
  *matched = hit ? 1 : 0;
  return MDB_OK;
}

unsigned mdb_match_address(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_lnk_loc_type const* loc,
                           MDB_csc_type const* cscs, uint32_t count, uint32_t pcode, uint8_t force_pcode,
                           int32_t nodes, uint8_t at_node, MDB_iinfo_type* found) {
  uint8_t matched = 0;
  if (unsigned const s =
          match_address(area, lnk, loc, cscs, count, pcode, force_pcode, nodes, at_node, found, &matched))
    return s;
  // Turns "no match" into a status of its own, while a read failure has already been passed on
  // above.
  return matched ? MDB_OK : MDB_NONE;
}

unsigned populate_iinfo(mdb_int_srch_type* state, uint8_t* done, int32_t nodes, uint8_t at_node) {
  *done = 0;
  MDB_dsrd_int_type const& d = *state->desired;
  MDB_iinfo_type* found = state->lines.found;
  uint8_t matched = 0;
  // The address comes from the outer link alone; the inner one contributes only its label, slot
  // and line number.
  if (unsigned const s = match_address(state->area, state->lnk1, state->loc1, d.cscs, d.csc_cnt, d.pcode, 1, nodes,
                                       at_node, found, &matched))
    return s;
  if (!matched) return MDB_OK;
  found->state = 0, found->country = 0;
  if (found->city != 0xFFFFFFFFu && found->city != 0) {
    unsigned const s = mdb_get_city_sc_info(state->area, found->city, &found->state, &found->country);
    // A city without state data still gives a valid crossing, so MDB_NONE is let through.
    if (s != MDB_OK && s != MDB_NONE) return s;
  }
  *done = 1;
  return MDB_OK;
}

unsigned MDB_intrsctn_srch(MDB_work_area_tag_type* area, MDB_dsrd_int_type const* desired, MDB_uline_type* line1,
                           MDB_uline_type* line2, uint16_t options, MDB_iinfo_type* results, uint32_t capacity,
                           uint8_t* cache, uint32_t cache_size) {
  using namespace mdb_intersection_search;
  if (area == nullptr || desired == nullptr || line1 == nullptr || line2 == nullptr || results == nullptr)
    return MDB_FAIL;
  // The top bit of capacity is a switch and the rest is the count: 0x80000005 means 5 slots with
  // segments set to 1.
  uint32_t const slots = capacity & 0x7FFFFFFFu;
  uint8_t const segments = (capacity & 0x80000000u) != 0 ? 1 : 0;
  mdb_clear_iinfo(results, slots);
  if (slots == 0) return MDB_OK;
  struct KeepLevel_t {
    MDB_work_area_tag_type* area;
    uint8_t level;
    // Restores the caller's level on every way out, errors and an early stop included.
    ~KeepLevel_t() { area->cur_lvl = level; }
  } const keep{area, area->cur_lvl};
  area->cur_lvl = area->min_lvl;
  uint32_t const entries = area->net.lctn_cnt != 0 ? area->net.lctn_cnt : area->net.bit_lctn_cnt;
  // The binary search works with signed 32-bit positions, so a larger list cannot be searched. An
  // empty one would make its upper bound -1.
  if (entries == 0 || entries > 0x7FFFFFFFu) return MDB_NONE;

  int32_t first[2] = {}, count[2] = {};
  uint32_t const streets[2] = {desired->street1, desired->street2};
  for (int i = 0; i < 2; ++i)
    if (unsigned const s = StreetRun(area, streets[i], entries, &first[i], &count[i])) return s;
  // The street with more links is the outer one.
  bool const swapped = count[1] > count[0];
  // The fields of a result ending in 1 describe the outer link, so they belong to street2 when
  // that street has more links. On a tie street1 is the outer one.
  int const outer_street = swapped ? 1 : 0, inner_street = 1 - outer_street;
  // A street without links in the tile is a normal outcome: status 0 with the results cleared.
  if (count[0] == 0 || count[1] == 0) return MDB_OK;

  MDB_iinfo_type found;
  mdb_int_srch_type state;
  state.area = area, state.desired = desired;
  // found is shared by address: Scan and populate_iinfo fill the same record that the line
  // comparison works on.
  state.lines = {line1, line2, segments, &found};
  if (mdb_nod_is_frmt2(&area->nod)) {
    Runs_t runs;
    runs.outer = static_cast<uint32_t>(first[outer_street]), runs.n_outer = static_cast<uint32_t>(count[outer_street]);
    runs.inner = static_cast<uint32_t>(first[inner_street]), runs.n_inner = static_cast<uint32_t>(count[inner_street]);
    return SearchWithNodes(&state, runs, line1, line2, options, results, slots, cache, cache_size);
  }

  // The box table of the inner links.
  auto const n_inner = static_cast<uint32_t>(count[inner_street]);
  std::unique_ptr<MDB_bbox_type[]> boxes(new (std::nothrow) MDB_bbox_type[n_inner]);
  if (!boxes) return MDB_NO_ROOM;
  for (uint32_t k = 0; k < n_inner; ++k) {
    Link_t l;
    // Each inner header is read once here, so that the pair loop can drop distant links without
    // reading them.
    if (unsigned const s = ReadLink(area, static_cast<uint32_t>(first[inner_street]) + k, line2, options, &l)) return s;
    boxes[k] = TableBox(l.hdr.bbox);
  }

  for (int32_t o = 0; o < count[outer_street]; ++o) {
    if (area->srch_prg_cb != nullptr && area->srch_prg_cb(0, 0, area->srch_prg_ctx) == 0) return MDB_STOPPED;
    Link_t outer;
    if (unsigned const s = ReadLink(area, static_cast<uint32_t>(first[outer_street] + o), line1, options, &outer))
      return s;
    uint8_t ok = 0;
    if (unsigned const s = mdb_is_csc_match(area, desired->cscs, desired->csc_cnt, desired->pcode, &outer.hdr,
                                            nullptr, &ok))
      return s;
    if (!ok) continue;
    state.lnk1 = &outer.hdr, state.loc1 = &outer.loc;
    auto const slot1 = static_cast<uint8_t>(outer.loc.name_ndx & 3);
    for (uint32_t k = 0; k < n_inner; ++k) {
      if (!Overlap(boxes[k], outer.hdr.bbox)) continue;
      Link_t inner;
      if (unsigned const s = ReadLink(area, static_cast<uint32_t>(first[inner_street]) + k, line2, options, &inner))
        return s;
      // The widened box takes the place of the header's own, and each outer line is tested against
      // it below.
      inner.hdr.bbox = boxes[k];
      if (unsigned const s = mdb_is_csc_match(area, desired->cscs, desired->csc_cnt, desired->pcode, &inner.hdr,
                                              &inner.loc, &ok))
        return s;
      if (!ok) continue;
      auto const slot2 = static_cast<uint8_t>(inner.loc.name_ndx & 3);
      if (lnks_have_mtch_lbls(&outer.hdr, &inner.hdr, slot1, slot2)) continue;

      int32_t nodes = 0;
      bool ended_at_node = false;
      unsigned const s = ForEachLineId(area, &outer.hdr, [&](uint16_t n1, uint32_t id1) -> unsigned {
        MDB_init_line(line1, id1);
        if (unsigned const st = MDB_get_line(area, line1, static_cast<uint16_t>(options | kNodeBits), nullptr))
          return st;
        if (Ramp(*line1)) return MDB_OK;
        int32_t const before = nodes;
        // Comes before the box tests because a line that misses the inner link still has nodes,
        // and later lines of the outer link need the full count.
        MarkNodes(line1, n1 == 0, &ended_at_node, &nodes);
        PlainBox(&line1->ual.bbox);
        if (!Overlap(line1->ual.bbox, inner.hdr.bbox)) return MDB_OK;
        return ForEachLineId(area, &inner.hdr, [&](uint16_t n2, uint32_t id2) -> unsigned {
          MDB_bbox_type region;
          // The upper 16 bits of a line id give its region: 0x00120005 lies in region 0x12. A
          // region away from the outer line rules the inner line out before it is read.
          if (unsigned const st = MDB_get_rgn_bbox(area, &region, static_cast<uint16_t>(id2 >> 16))) return st;
          if (!Overlap(region, line1->ual.bbox)) return MDB_OK;
          MDB_init_line(line2, id2);
          if (unsigned const st = MDB_get_line(area, line2, options, nullptr)) return st;
          if (Ramp(*line2)) return MDB_OK;
          PlainBox(&line2->ual.bbox);
          if (!Overlap(line1->ual.bbox, line2->ual.bbox)) return MDB_OK;
          line1->net_off = outer.hdr.lnk_ofs, line2->net_off = inner.hdr.lnk_ofs;
          return Scan(&state, outer, inner, n1, n2, before, results, slots);
        });
      });
      if (s != MDB_OK) return s;
    }
  }
  return MDB_OK;
}
