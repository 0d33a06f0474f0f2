/*
 * Finds the links of one map that best fit a desired address and places the resulting numbers on
 * their roads. MDB_adr_srch takes the links from the caller or from the street's run in the
 * street-sorted list, and goes over them in one or two passes. A link's streams are read in step,
 * segment by segment; each range side becomes a candidate, and dtrmn_adr_skey gives it a key in
 * which lower is better. Candidates rise from segment to link to the sorted results, where
 * insert_ainfo drops duplicates. Search_t carries the shared state, and its exact_lnk must be set
 * for a link before keys are computed.
 */
#include "MDB_AddressSearch.h"

#include <cstring>
#include <vector>

#include "MDB_AddrPointTable.h"
#include "MDB_AddressData.h"
#include "MDB_AddressLinkCache.h"
#include "MDB_Collation.h"
#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_NearestAddress.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_PlaceRecords.h"
#include "MDB_PointAddresses.h"
#include "MDB_Search.h"

namespace mdb_address_search {

// All ones stands for no city, no postal code or, in the desired street, a search over the
// caller's own link list.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kBodyText = 0x800006, kFullText = 0x800000;
constexpr uint32_t kTextSize = 151;
// Bounds the segment loop of LinkWithAddress, which would otherwise run until the streams report
// their end.
constexpr uint32_t kMaxSegments = 1024;
// The distance of an empty range; larger distances are held at it, so that the flag bits
// above never carry into bit 31.
constexpr uint32_t kEmptyDistance = 0x4FFFFFF;

// The low five bits of a format give its kind and the upper three its class: 0x91 is kind 17, a
// point address, of class 4.
bool IsPoint(uint8_t fmt) { return (fmt & 0x1F) == 17; }
// Speaks of the number alone: an exact key may still carry the flags for another name, locality or
// postal code.
bool Exact(uint32_t key) { return (key & MDB_ADR_KEY_INEXACT) == 0; }

// Takes 64 bits because the difference of two 32-bit numbers can overflow 32.
uint32_t Distance(int64_t d) { return d > kEmptyDistance ? kEmptyDistance : static_cast<uint32_t>(d); }

// A working candidate: no city, postal code, additional cities, point label or segment.
MDB_ainfo_type Blank() {
  // The number starts at 0 and not at -1, since -1 marks a free slot in the result array.
  MDB_ainfo_type c;
  c.nmbr = 0;
  c.city = kNone, c.pcode = kNone;
  for (uint32_t& x : c.xcity) x = kNone;
  c.pnt_lbl = -1;
  c.seg = 0xFFFF;
  return c;
}

// The key part of one interpretation against the candidate's range, and the number it
// stands for there. Below a lettered range (26 x number + letter) the range's first end
// becomes the plain number of its lower end for the interpretations that follow.
uint32_t Part(uint8_t fi, int32_t n, MDB_ainfo_type& c, int32_t* number) {
  // A range may run downwards along the road, so its ends are put in order before the comparison.
  int32_t const lo = c.first < c.last ? c.first : c.last, hi = c.first < c.last ? c.last : c.first;
  uint8_t const f = c.fmt;
  // Point addresses of classes 3 and 4 store 26 x number + letter.
  bool const lettered = IsPoint(f) && ((f >> 5) == 3 || (f >> 5) == 4);
  uint32_t dist = 0;
  if ((lo == 0 && hi == 0) || c.parity == 0) {
    *number = 0;
    // A range of 0 to 0 or of parity 0 holds no numbers and gets the largest distance, behind any
    // range with a real one.
    dist = kEmptyDistance;
  } else if (n < lo) {
    *number = lettered ? lo / 26 : lo;
    // With a lettered range of 262 to 265 and n = 100, the distance is 162 and the number 262 / 26
    // = 10; the next interpretation then sees 10 to 265.
    dist = Distance(int64_t{lo} - n);
    if (lettered) c.first = lo / 26;
  } else if (n > hi) {
    *number = lettered ? hi / 26 : hi;
    dist = Distance(int64_t{n} - hi);
  } else {
    *number = n;
    // Parity 1 takes even numbers and 2 odd ones; other nonzero values take both. In an even range
    // of 100 to 120, 111 gets distance 1 and becomes 110.
    bool const odd = (n & 1) != 0;
    if ((c.parity == 1 && odd) || (c.parity == 2 && !odd)) {
      dist = 1;
      if (n > 0) *number = n - 1;
    }
  }
  uint32_t key = dist;
  // Set apart from the distance so that Exact can test one bit, whatever is added for the format
  // below.
  if (dist != 0) key |= MDB_ADR_KEY_INEXACT;
  if (fi != f) {
    uint8_t const fk = f & 0x1F;
    // Kinds 5 to 10 pair their classes by the lowest class bit: 2 and 3 belong together, 1 and 2
    // do not. Within a pair the class amount is added in place of the format amount.
    bool const classes = (fi & 0x1F) == fk && fk >= 5 && fk <= 10 && ((fi >> 5) ^ (f >> 5)) == 1;
    key += classes ? MDB_ADR_KEY_CLASS : MDB_ADR_KEY_FORMAT;
  }
  return key;
}

// State and country are held in 16 bits, so the id is cut to that width before it is compared. An
// unknown kind matches nothing.
bool MainIn(MDB_ainfo_type const& c, MDB_csc_type const& csc) {
  switch (csc.kind) {
    case 3: return static_cast<uint16_t>(csc.id) == c.country;
    case 2: return static_cast<uint16_t>(csc.id) == c.state;
    case 1: return csc.id == c.city;
    default: return false;
  }
}

// The state and country of a city, with a one-entry cache.
struct CityCache_t {
  // The starting value cannot pass for a cached city, because Fill returns early for a candidate
  // without one.
  uint32_t city = kNone;
  uint16_t state = 0, country = 0;
  void Fill(MDB_work_area_tag_type* area, MDB_ainfo_type* c) {
    if (c->city == kNone) {
      c->state = c->country = 0;
      return;
    }
    // Neighbouring segments mostly repeat a city, so the place records are read on a change only.
    // A failed look-up is remembered too, as 0 and 0, and does not end the search.
    if (c->city != city) {
      city = c->city;
      // A tile without place records leaves both 0; the city still matches by its number.
      if (mdb_get_city_sc_info(area, city, &state, &country) != MDB_OK) state = country = 0;
    }
    c->state = state, c->country = country;
  }
};

// Keeps the bytes handed to the reader at opening alive for as long as the reader itself.
struct Reader_t {
  mdb_fbuf_type fb;
  uint8_t buf[16] = {};
};

// The state of one search.
struct Search_t {
  MDB_work_area_tag_type* area = nullptr;
  // Holds the caller's address, the decoded interpretations of its number and exact_lnk, which
  // changes from link to link.
  dsrd_adr_type d;
  MDB_ainfo_type* results = nullptr;
  uint32_t capacity = 0;
  uint8_t* found = nullptr;
  uint32_t found_size = 0;
  mdb_apt_adr_srch_wa_type apt;
  // While this is false, apt is neither passed on nor closed.
  bool apt_open = false;
  // One cache per side: the two sides of a road may lie in different cities and would keep
  // evicting each other from a single one.
  CityCache_t cities[2];
  bool HasCsc() const { return d.dsrd->csc_cnt != 0 && d.dsrd->cscs != nullptr; }
  bool HasPcode() const { return d.dsrd->pcode != kNone; }
};

// The matching locality entry of the candidate: 0 none, 1 its own, 2 + i its additional
// city i, which then becomes its city.
uint32_t Locate(Search_t& s, MDB_ainfo_type* c, uint8_t side) {
  // The order of the desired localities counts, as the first entry that matches ends the search.
  for (uint32_t i = 0; i < s.d.dsrd->csc_cnt; ++i) {
    uint32_t const r = is_csc_in_address(c, &s.d.dsrd->cscs[i]);
    if (r == 0) continue;
    if (r >= 2) {
      // Result 4, for example, means xcity[2]. The low 30 bits are the city number and the two
      // above them its kind, which is dropped here.
      c->city = c->xcity[r - 2] & 0x3FFFFFFF;
      s.cities[side].Fill(s.area, c);
    }
    return r;
  }
  return 0;
}

// Both sides of the range now in the stream as candidates from the side templates.
void RangeSides(Search_t& s, mdb_strm_state_type const& st, uint32_t mask, bool ext, MDB_ainfo_type const tmpl[2],
                MDB_ainfo_type out[2]) {
  for (uint8_t side = 0; side < 2; ++side) {
    MDB_ainfo_type& x = out[side];
    x = tmpl[side];
    x.side = side;
    // The mask has one bit per name slot of the link. The test against 32 keeps the shift defined.
    if (x.slot < 32 && ((mask >> x.slot) & 1) != 0) {
      x.first = st.start[side], x.last = st.end[side];
      x.parity = st.out_par[side];
      x.fmt = ext ? st.fmt[side] : 0;
    } else {
      // The range belongs to another name of the road. Ends of 0 make it rate as empty, while
      // parity 1 lets TrailMatches, which fails on parity 0, still read past the trail ranges of
      // its points.
      x.first = x.last = 0;
      x.parity = 1;
      x.fmt = 0;
    }
    // Has to come before the key: it may switch the candidate to an additional city, and the key's
    // locality flag depends on that city.
    if (s.HasCsc()) Locate(s, &x, side);
    x.key = dtrmn_adr_skey(&s.d, &x);
  }
}

// The better side of the range (the first on a tie).
MDB_ainfo_type RangeInfo(Search_t& s, mdb_strm_state_type const& st, uint32_t mask, bool ext,
                         MDB_ainfo_type const tmpl[2]) {
  MDB_ainfo_type c[2];
  RangeSides(s, st, mask, ext, tmpl, c);
  return c[1].key < c[0].key ? c[1] : c[0];
}

// Keeps the best candidates of a list: a lower key replaces them, an equal one joins them.
void Keep(std::vector<MDB_ainfo_type>* list, MDB_ainfo_type const& c, uint32_t capacity) {
  if (list->empty() || c.key < list->front().key) {
    list->assign(1, c);
  } else if (c.key == list->front().key && list->size() < capacity) {
    list->push_back(c);
  }
}

// A segment's best candidates merged into the link's.
void Merge(std::vector<MDB_ainfo_type>* lnk, std::vector<MDB_ainfo_type> const& seg, uint32_t capacity) {
  if (seg.empty()) return;
  uint32_t const key = seg.front().key;
  // The front of each list holds its best key, so comparing the two fronts decides for the whole
  // lists.
  if (lnk->empty() || key < lnk->front().key) {
    std::vector<MDB_ainfo_type> next(seg);
    // An exact interpolated number stays behind a better point address.
    if (!lnk->empty() && IsPoint(seg.front().fmt) && !IsPoint(lnk->front().fmt) && Exact(lnk->front().key)) {
      // The link's list may therefore hold two keys: the better points in front and the older
      // interpolated numbers behind, as far as the capacity allows.
      for (MDB_ainfo_type const& c : *lnk) {
        if (next.size() < capacity) next.push_back(c);
      }
    }
    *lnk = std::move(next);
    return;
  }
  if (key != lnk->front().key) return;
  for (MDB_ainfo_type const& c : seg) {
    bool twin = false;
    if (!IsPoint(c.fmt)) {
      // Segments of one road in the same city and postal code would otherwise repeat an equally
      // good interpolated number. Point addresses are exempt, since each stands for a place of its
      // own.
      for (MDB_ainfo_type const& e : *lnk) twin = twin || (e.city == c.city && e.pcode == c.pcode);
    }
    if (!twin && lnk->size() < capacity) lnk->push_back(c);
  }
}

// The value of a list's side for the current segment (all ones none).
int32_t SideValue(mdb_list_state_type const& list, uint8_t side) {
  // An ended list with repeat -1 goes on giving its last values for the remaining segments; with
  // another repeat it has nothing more to give.
  if (list.end && list.repeat != -1) return -1;
  return side == 0 ? list.first : list.second;
}

uint32_t ExtraCity(mdb_xcity_list_type const& x, uint8_t side) {
  int32_t const v = SideValue(x.list, side);
  if (v == -1) return kNone;
  uint32_t const u = static_cast<uint32_t>(v);
  // With the flag set, the two lowest bits are not part of the city number, so values below 4 hold
  // no city. A flagged 41 of kind 2 gives city 10, packed as 0x8000000A.
  if (x.flag ? u < 4 : u == 0) return kNone;
  uint32_t const city = (x.flag ? u >> 2 : u) & 0x3FFFFFFF;
  return static_cast<uint32_t>(x.kind & 3) << 30 | city;
}

bool ListEnded(mdb_list_state_type const& list) { return list.end != 0; }

// Candidates joined to a list whose best key is best: a lower key replaces them, an equal
// one joins them.
void Collect(std::vector<MDB_ainfo_type>* list, uint32_t* best, MDB_ainfo_type const& c, uint32_t capacity) {
  // An empty list accepts any key, even one above best, so callers check the key against their
  // limit first.
  if (c.key < *best || list->empty()) {
    list->assign(1, c);
    *best = c.key;
  } else if (c.key == *best && list->size() < capacity) {
    list->push_back(c);
  }
}

// The readers of a link's point addresses: the range stream, the trail stream and the
// label groups of named points.
struct Points_t {
  // The streams are only read forwards and run side by side: a range's trail ranges and label
  // groups must be consumed even when none of its points is wanted.
  Reader_t pa, trail;
  mdb_addr_pnt_lbl_state_type lbl;
  mdb_addr_pnt_lbl_strm_state_type lbl_rdr;
  bool labels = false;
  uint8_t lang = 0;
};

unsigned OpenPoints(mdb_uadr_hdr_type& h, Points_t* p) {
  // The offsets are cast to signed 32 bits below and would turn negative beyond this limit.
  if (h.pa.ofs > 0x7FFFFFFFu || h.pa_trail.ofs > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const st = mdb_fbuf_init(&p->pa.fb, h.pa_file, static_cast<int32_t>(h.pa.ofs), p->pa.buf, 16)) return st;
  if (unsigned const st = mdb_fbuf_init(&p->trail.fb, h.pa_file, static_cast<int32_t>(h.pa_trail.ofs), p->trail.buf, 16)) {
    return st;
  }
  if (h.pa_lbl_open) {
    p->labels = true;
    p->lbl.start_ofs = h.pa_lbl_byte, p->lbl.start_bit = h.pa_lbl_bit;
    p->lbl.id_bits = h.pa_lbl_id_bits, p->lbl.lang_bits = h.pa_lbl_lang_bits, p->lbl.end_ofs = h.pa_lbl_end;
    p->lbl_rdr.rdr = h.pa_lbl_rdr;
    p->lang = MDB_get_language();
  }
  return MDB_OK;
}

bool Named(uint8_t fmt) { return fmt == 0xD1; }

// A side whose points carry second numbers in the trail: one trail range per point. The
// matched point joins when the side is exact at the best key; another point whose trail
// range is an exact point-address range of class 2 or more is rated on that range.
unsigned TrailMatches(Search_t& s, mdb_uadr_hdr_type& h, Points_t& p, MDB_ainfo_type const& side, uint32_t count,
                      uint32_t base, uint32_t match, std::vector<MDB_ainfo_type>* out, uint32_t* best) {
  if (side.parity == 0) return MDB_FAIL;
  for (uint32_t k = 0; k < count; ++k) {
    // Read before any test can skip the point, because the next range expects the trail stream
    // just behind this one's points.
    if (unsigned const st = mdb_get_next_point_addr_trail(s.area, &p.trail.fb, &h.pa_trail)) return st;
    MDB_ainfo_type c = side;
    c.nmbr = mdb_point_addr_nmbr(side.first, side.last, side.parity, k);
    // For point addresses ofs is the point's index within the link and not a distance along the
    // road; MDB_adr_srch leaves it so when it places the results.
    c.ofs = static_cast<int32_t>(base + k);
    int32_t const second = h.pa_trail.start[side.side];
    // The first four bytes of the detail hold the second number and the fifth its format. The copy
    // avoids an unaligned store.
    std::memcpy(c.pnt_detail, &second, 4);
    c.pnt_detail[4] = h.pa_trail.fmt[side.side];
    if (base + k == match) {
      if (Exact(side.key) && side.key == *best) Collect(out, best, c, s.capacity);
      continue;
    }
    uint8_t const tf = h.pa_trail.fmt[side.side];
    // Format 0x51 is of class 2 and goes on to be rated, 0x31 is of class 1 and is passed over.
    if (!IsPoint(tf) || (tf >> 5) < 2 || h.pa_trail.out_par[side.side] == 0) continue;
    c.first = h.pa_trail.start[side.side], c.last = h.pa_trail.end[side.side];
    c.parity = h.pa_trail.out_par[side.side], c.fmt = tf;
    // Rates the trail range in place of the main one and also overwrites nmbr with the number
    // matched there.
    c.key = dtrmn_adr_skey(&s.d, &c);
    c.ofs = static_cast<int32_t>(base + k);
    if (Exact(c.key) && c.key <= *best) Collect(out, best, c, s.capacity);
  }
  return MDB_OK;
}

// An exact side without trail: lettered ranges (format 0x91) expand into their points'
// numbers, named ones (0xD1) take the matched point's label, others stay as they are.
unsigned NonTrailMatches(Search_t& s, Points_t& p, MDB_ainfo_type const& side, uint32_t count, uint32_t base,
                         uint32_t match, std::vector<MDB_ainfo_type>* out) {
  MDB_ainfo_type c = side;
  c.ofs = static_cast<int32_t>(match);
  if (side.fmt == 0x91) {
    // Parity 3 counts through all numbers, the others through every second one: from 100, three
    // points of an even side become 100, 102 and 104.
    int32_t const step = side.parity == 3 ? 1 : 2;
    for (uint32_t k = 0; k < count && out->size() < s.capacity; ++k) {
      MDB_ainfo_type e = c;
      e.nmbr = static_cast<int32_t>(c.nmbr + static_cast<int64_t>(step) * k);
      e.ofs = static_cast<int32_t>(match + k);
      out->push_back(e);
    }
    return MDB_OK;
  }
  if (Named(side.fmt) && p.labels) {
    int32_t lbl = -1;
    // The match is an index within the link, while the label group counts from the side's first
    // point, so the base is taken off.
    unsigned const st = mdb_get_point_addr_lbl_ex(&p.lbl, p.lang, match - base, count, &p.lbl_rdr, &lbl, nullptr);
    if (st != MDB_OK) return st;
    c.pnt_lbl = lbl;
  }
  out->push_back(c);
  return MDB_OK;
}

// The point-address candidates of the segment, range by range up to its last, merged into
// the segment's list.
unsigned SegmentPoints(Search_t& s, mdb_uadr_hdr_type& h, Points_t& p, MDB_ainfo_type const tmpl[2],
                       std::vector<MDB_ainfo_type>* seg) {
  // Leaves the stream behind the segment's last range, ready for the next call, so it must run
  // once for each segment and in their order.
  while (!h.pa.eos) {
    uint8_t trail[2] = {0, 0}, trail_rng = 0;
    if (unsigned const st = mdb_get_next_point_addr(s.area, &p.pa.fb, &h.pa, &trail[0], &trail[1], &trail_rng)) {
      return st;
    }
    // The end shows only after a read, and the range fields then hold nothing to rate.
    if (h.pa.eos) break;
    uint32_t const count[2] = {h.pa.pnt_a, h.pa.pnt_b};
    if (count[0] + count[1] > 0) {
      MDB_ainfo_type sides[2];
      RangeSides(s, h.pa, h.pa.mask, true, tmpl, sides);
      // The points of the first side are numbered before those of the second: with 10 points
      // before the range and 3 on the first side, the bases are 10 and 13.
      uint32_t const base[2] = {h.pa.pnt_before, h.pa.pnt_before + h.pa.pnt_a};
      uint32_t match[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        if (sides[k].parity == 0 || count[k] == 0) continue;
        mdb_get_point_adr_match_idx(&sides[k], s.d.nmbrs, s.d.nmbr_cnt, base[0], base[1],
                                    Exact(sides[k].key) ? 1 : 0, &match[k]);
      }
      uint32_t const better = sides[1].key < sides[0].key ? sides[1].key : sides[0].key;
      // Later ranges have to reach the best key the segment already has; the first one has to
      // reach its own better side.
      uint32_t const threshold = seg->empty() ? better : seg->front().key;
      uint32_t best = threshold;
      std::vector<MDB_ainfo_type> found;
      for (int k = 0; k < 2; ++k) {
        // Sides with a trail go first and may lower best; Collect then turns away weaker
        // candidates from the sides without one.
        if (!trail[k] || count[k] == 0) continue;
        if (unsigned const st = TrailMatches(s, h, p, sides[k], count[k], base[k], match[k], &found, &best)) return st;
      }
      if (!(trail[0] && trail[1])) {
        for (int k = 0; k < 2; ++k) {
          if (trail[k] || count[k] == 0) continue;
          bool const has = sides[k].parity != 0;
          // Points are offered for exact numbers alone. An inexact number is left to the
          // interpolated ranges.
          if (has && Exact(sides[k].key) && sides[k].key <= threshold) {
            std::vector<MDB_ainfo_type> side_found;
            if (unsigned const st = NonTrailMatches(s, p, sides[k], count[k], base[k], match[k], &side_found)) {
              return st;
            }
            for (MDB_ainfo_type const& c : side_found) Collect(&found, &best, c, s.capacity);
          } else if (Named(sides[k].fmt) && p.labels) {
            // Keeps the label reader at the next side's groups.
            if (unsigned const st = mdb_get_point_addr_lbl_ex(&p.lbl, 0, count[k], count[k], &p.lbl_rdr, nullptr,
                                                             nullptr)) {
              return st;
            }
          }
        }
      }
      if (!found.empty()) {
        // The threshold is the segment's key from before this range, so a lower key drops the
        // earlier ranges' candidates and an equal one adds to them.
        if (seg->empty() || found.front().key < threshold) {
          *seg = found;
        } else if (found.front().key == threshold) {
          for (MDB_ainfo_type const& c : found) {
            if (seg->size() < s.capacity) seg->push_back(c);
          }
        }
      }
    }
    // Tested for ranges without points too, or the loop would run on into the next segment's
    // ranges.
    if (h.pa.item_end) break;
  }
  return MDB_OK;
}

// The candidates of a link with address data, segment by segment.
unsigned LinkWithAddress(Search_t& s, MDB_ulnk_hdr_type const& lnk, mdb_lnk_loc_type const* loc,
                         MDB_ainfo_type const& base, std::vector<MDB_ainfo_type>* out) {
  MDB_work_area_tag_type* area = s.area;
  mdb_uadr_hdr_type h;
  if (unsigned const st = mdb_get_adr_hdr(area, &lnk, &h, loc, s.apt_open ? &s.apt : nullptr)) return st;
  uint8_t const names = mdb_adr_name_cnt(&lnk);
  Reader_t zip, city, main, second, mask, xcity[7];
  // The readers and each candidate's xcity have room for seven lists, and further ones are not
  // read.
  uint32_t const xcnt = h.xcity_cnt < 7 ? h.xcity_cnt : 7;
  bool const has_second = h.second.left != 0;
  // A main stream without a mask of its own takes one per segment from the mask list. This is
  // settled before the first range is read.
  bool const has_mask = h.main.mask == 0;
  if (unsigned const st = mdb_adr_open_rdr(area, h.zip.ofs, &zip.fb, zip.buf)) return st;
  if (unsigned const st = mdb_adr_open_rdr(area, h.city.ofs, &city.fb, city.buf)) return st;
  for (uint32_t i = 0; i < xcnt; ++i) {
    if (unsigned const st = mdb_adr_open_rdr(area, h.xcity[i].list.ofs, &xcity[i].fb, xcity[i].buf)) return st;
  }
  if (unsigned const st = mdb_adr_open_rdr(area, h.main.ofs, &main.fb, main.buf)) return st;
  if (has_second) {
    if (unsigned const st = mdb_adr_open_rdr(area, h.second.ofs, &second.fb, second.buf)) return st;
  }
  if (has_mask) {
    if (unsigned const st = mdb_adr_open_rdr(area, h.mask.ofs, &mask.fb, mask.buf)) return st;
  }
  bool const has_points = h.pa.left != 0 && h.pa_file != nullptr;
  Points_t points;
  if (has_points) {
    if (unsigned const st = OpenPoints(h, &points)) return st;
  }
  std::vector<MDB_ainfo_type> seg_cands;
  for (uint32_t seg = 0; seg < kMaxSegments; ++seg) {
    // Each list moves on by one item per segment, ended or not; skipping a read would pair later
    // segments with the wrong cities or postal codes.
    if (unsigned const st = mdb_get_nxt_list_item(&h.city, &city.fb)) return st;
    if (unsigned const st = mdb_get_nxt_list_item(&h.zip, &zip.fb)) return st;
    bool ended = ListEnded(h.city) && ListEnded(h.zip);
    for (uint32_t i = 0; i < xcnt; ++i) {
      if (unsigned const st = mdb_get_nxt_list_item(&h.xcity[i].list, &xcity[i].fb)) return st;
      ended = ended && ListEnded(h.xcity[i].list);
    }
    MDB_ainfo_type tmpl[2] = {base, base};
    for (uint8_t side = 0; side < 2; ++side) {
      MDB_ainfo_type& t = tmpl[side];
      int32_t const c = SideValue(h.city, side), z = SideValue(h.zip, side);
      t.city = c == -1 ? kNone : static_cast<uint32_t>(c);
      s.cities[side].Fill(area, &t);
      t.pcode = z == -1 ? kNone : static_cast<uint32_t>(z);
      for (uint32_t i = 0; i < 7; ++i) t.xcity[i] = i < xcnt ? ExtraCity(h.xcity[i], side) : kNone;
      // The longitude lends its place to the segment number until MDB_adr_srch has placed the
      // result and writes the real position.
      t.posn.lon = static_cast<int32_t>(seg);
    }
    seg_cands.clear();
    if (has_points) {
      if (unsigned const st = SegmentPoints(s, h, points, tmpl, &seg_cands)) return st;
    }
    // The interpolated ranges: the main stream's, then the secondary stream's of the segment.
    if (unsigned const st = mdb_get_nxt_anum_rng(area, &h.main, &main.fb, 0)) return st;
    uint32_t range_mask = h.main.mask;
    if (has_mask) {
      if (unsigned const st = mdb_get_nxt_lbl_mask(&h.mask, &mask.fb, names)) return st;
      // Four bits for the four name slots, the same range that MDB_adr_srch allows for slot.
      range_mask = h.mask.mask & 0xF;
    }
    ended = ended && h.main.eos;
    MDB_ainfo_type best = RangeInfo(s, h.main, range_mask, false, tmpl);
    if (has_second) {
      // Secondary ranges are numbered from 1. The count stops when the byte wraps to 0, so a
      // segment has 255 at most.
      for (uint8_t n = 1; n != 0; ++n) {
        if (unsigned const st = mdb_get_nxt_anum_rng(area, &h.second, &second.fb, 1)) return st;
        if (h.second.eos) break;
        MDB_ainfo_type c = RangeInfo(s, h.second, h.second.mask, true, tmpl);
        c.sub_rng = n;
        // On equal keys the earlier range stays, and with it the main stream's before any
        // secondary one.
        if (c.key < best.key) best = c;
        if (h.second.item_end) break;
      }
      ended = ended && h.second.eos;
    }
    if (has_points) ended = ended && h.pa.eos;
    // The end is known only once all streams have been read for this segment, so what was rated
    // past it is dropped here. The first segment is kept even if everything has ended.
    if (seg > 0 && ended) break;
    // The interpolated number competes with the points under the same key, in which not being a
    // point counts against it.
    Keep(&seg_cands, best, s.capacity);
    if (seg_cands.empty()) continue;
    // The segment must lie in a desired locality and carry the desired postal code.
    MDB_ainfo_type& top = seg_cands.front();
    if (s.HasCsc()) {
      uint32_t const r = Locate(s, &top, top.side);
      if (r == 0) continue;
      // A match through an additional city makes that city the candidates' city; a match
      // through the best's own city leaves every candidate its own side's city.
      if (r >= 2) {
        for (MDB_ainfo_type& c : seg_cands) {
          c.city = top.city, c.state = top.state, c.country = top.country;
        }
      }
    }
    if (s.HasPcode() && top.pcode != s.d.dsrd->pcode) continue;
    Merge(out, seg_cands, s.capacity);
  }
  return MDB_OK;
}

// The found list's pair order: first words, then second words, unsigned.
struct FoundKey_t {
  // An entry is eight bytes: the map number, with its top bit set for an inexact match, then the
  // city.
  uint8_t const* found;
  uint32_t w0, w1;
};

uint32_t Word(uint8_t const* p) {
  uint32_t v;
  // The list is a plain byte buffer without a promised alignment, so words are copied out.
  std::memcpy(&v, p, 4);
  return v;
}

mdb_bscf_rslt_type cr_bscf(void* context, int32_t index) {
  auto const* k = static_cast<FoundKey_t const*>(context);
  uint8_t const* e = k->found + 8 * static_cast<uint32_t>(index);
  uint32_t const a = Word(e), b = Word(e + 4);
  if (k->w0 != a) return k->w0 < a ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
  if (k->w1 != b) return k->w1 < b ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
  return MDB_BSCF_MATCH;
}

// Records a kept candidate that matches in locality or postal code. Entries are added only
// while a whole entry still fits the buffer.
void Record(Search_t& s, MDB_ainfo_type const& c) {
  // These flags mark mismatches; with both set, neither the locality nor the postal code agrees
  // and there is nothing to record.
  uint32_t const both = MDB_ADR_KEY_CSC | MDB_ADR_KEY_PCODE;
  if (s.found == nullptr || (c.key & both) == both) return;
  uint32_t const cnt = mdb_adr_found_cnt(s.found, s.found_size);
  // A buffer of 20 bytes holds two entries, as a third would need 24. The sum is formed in 64 bits
  // so that it cannot wrap.
  if (8 * uint64_t{cnt} + 8 > s.found_size) return;
  FoundKey_t key{s.found, s.area->map_id | (Exact(c.key) ? 0u : 0x80000000u), c.city};
  int32_t at = 0;
  // A hit means the pair is already listed. Without one, at is where the pair belongs, which keeps
  // the list sorted for the next search.
  if (cnt != 0 && mdb_binary_search(cr_bscf, &key, 0, static_cast<int32_t>(cnt) - 1, &at) > 0) return;
  uint8_t* p = s.found + 8 * static_cast<uint32_t>(at);
  std::memmove(p + 8, p, 8 * (cnt - static_cast<uint32_t>(at)));
  std::memcpy(p, &key.w0, 4);
  std::memcpy(p + 4, &key.w1, 4);
}

unsigned LabelText(MDB_work_area_tag_type* area, uint32_t label, uint32_t form, char* text) {
  // Leaves an empty string if the label call writes nothing.
  text[0] = 0;
  return MDB_get_lbl_id_ex(area, &label, 5, text, kTextSize, form, nullptr);
}

}  // namespace mdb_address_search

// Makes the slots ready for insert_ainfo, which takes -1 as free and lets a lower key push the
// high starting key aside. Without this step old results would compete with new ones.
void mdb_clear_ainfo(MDB_ainfo_type* results, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    results[i] = MDB_ainfo_type{};  // zeros, number -1, key 0x7FFFFFFF
  }
}

// Besides returning the key it writes the matched number to the candidate. City, state, country,
// postal code and range must be filled in beforehand, since all of them enter the key.
uint32_t dtrmn_adr_skey(dsrd_adr_type const* desired, MDB_ainfo_type* candidate) {
  using namespace mdb_address_search;
  if (desired->nmbr_cnt == 0) {
    candidate->nmbr = 0;
    return MDB_ADR_KEY_NONE;
  }
  uint32_t key = 0xFFFFFFFF;
  int32_t number = 0;
  // The interpretations are rated against a working copy: a lettered range's lowered first
  // end holds for the later ones, while the candidate keeps the range as the map stores it.
  MDB_ainfo_type range = *candidate;
  for (uint8_t i = 0; i < desired->nmbr_cnt && i < 4; ++i) {
    int32_t n = 0;
    uint32_t const k = Part(desired->nmbrs[i].fmt, desired->nmbrs[i].nmbr, range, &n);
    // Only a strictly lower part replaces the earlier one, so the first interpretation wins a tie.
    if (k < key) key = k, number = n;
  }
  candidate->nmbr = number;
  MDB_dsrd_adr_type const* d = desired->dsrd;
  if (!IsPoint(candidate->fmt)) key |= MDB_ADR_KEY_NOT_POINT;
  // Needs both the caller's wish for the exact name and a link that carries it.
  if (!(d->exact && desired->exact_lnk)) key |= MDB_ADR_KEY_NAME;
  bool in = false;
  for (uint32_t i = 0; i < d->csc_cnt && d->cscs != nullptr && !in; ++i) in = MainIn(*candidate, d->cscs[i]);
  if (!in) key |= MDB_ADR_KEY_CSC;
  // Without a desired postal code all candidates get this flag alike, so their order is not
  // affected; the same holds above when no localities are given.
  if (!(d->pcode != kNone && d->pcode == candidate->pcode)) key |= MDB_ADR_KEY_PCODE;
  return key;
}

uint32_t is_csc_in_address(MDB_ainfo_type const* candidate, MDB_csc_type const* csc) {
  using namespace mdb_address_search;
  if (MainIn(*candidate, *csc)) return 1;
  // Additional entries are cities, so a state or country can match through the main city alone.
  if (csc->kind != 1) return 0;
  for (uint32_t i = 0; i < 7; ++i) {
    uint32_t const x = candidate->xcity[i];
    if (x != kNone && (x & 0x3FFFFFFF) == csc->id) return 2 + i;
  }
  return 0;
}

// Keeps the results sorted by ascending key, the best in front, and tells whether the candidate
// got in. A full array loses its last entry to a better one.
bool insert_ainfo(MDB_ainfo_type* results, uint32_t capacity, MDB_ainfo_type const* candidate, uint16_t segment,
                  uint8_t pass) {
  using namespace mdb_address_search;
  if (capacity == 0) return false;
  MDB_ainfo_type c = *candidate;
  c.posn.lon = static_cast<int32_t>((static_cast<uint32_t>(c.posn.lon) & 0xFFFF0000u) | segment);
  // The first pass admits exact numbers alone, so a search that runs a single pass returns no
  // inexact ones.
  if (pass == 0 && !Exact(c.key)) return false;
  uint32_t at = capacity;
  for (uint32_t i = 0; i < capacity; ++i) {
    MDB_ainfo_type const& e = results[i];
    if (e.nmbr != -1) {
      bool const same_place = e.nmbr == c.nmbr && e.street == c.street && e.city == c.city && e.pcode == c.pcode;
      // The point index tells apart two points that share a number, street, city and postal code.
      if (IsPoint(e.fmt) && IsPoint(c.fmt) && same_place && e.ofs == c.ofs) return false;
      // A point of format 0xB1 makes the interpolated result for the same number superfluous.
      if (e.fmt == 0xB1 && c.fmt == 0 && same_place) return false;
      // In the second pass an exact result shuts out others of its street, city and postal code,
      // including itself when it is found again.
      if (pass != 0 && Exact(e.key) && e.street == c.street && e.city == c.city && e.pcode == c.pcode) return false;
    }
    // The strict comparison puts equal keys behind those already there. The loop runs on after the
    // place is found, because a duplicate may stand further back.
    if (at == capacity && e.key > c.key) at = i;
  }
  if (at == capacity) return false;
  // With five slots and a place at 2, two entries move up and the fifth is overwritten.
  std::memmove(&results[at + 1], &results[at], sizeof(MDB_ainfo_type) * (capacity - 1 - at));
  results[at] = c;
  return true;
}

// No count is stored: a zero first word or the end of the last whole entry closes the list. The
// caller must therefore pass a zeroed buffer or one that earlier searches have filled.
uint32_t mdb_adr_found_cnt(uint8_t const* found, uint32_t found_size) {
  using namespace mdb_address_search;
  if (found == nullptr || found_size <= 8) return 0;
  uint32_t n = 0;
  while (8 * (n + 1) <= found_size && Word(found + 8 * n) != 0) ++n;
  return n;
}

unsigned MDB_adr_srch(MDB_work_area_tag_type* area, MDB_dsrd_adr_type const* desired, MDB_uline_type* line,
                      uint16_t line_opts, MDB_ainfo_type* results, uint16_t capacity, uint8_t full_name,
                      uint8_t* found, uint32_t found_size) {
  using namespace mdb_address_search;
  // Null results are accepted with a capacity of 0, which then returns success without searching.
  if (area == nullptr || desired == nullptr || line == nullptr || (results == nullptr && capacity != 0)) {
    return MDB_FAIL;
  }
  mdb_clear_ainfo(results, capacity);
  if (capacity == 0) return MDB_OK;
  uint32_t const count = area->net.lctn_cnt != 0 ? area->net.lctn_cnt : area->net.bit_lctn_cnt;
  // The binary searches use signed 32-bit indexes, so a longer list cannot be searched.
  if (count == 0 || count > 0x7FFFFFFFu) return MDB_NONE;
  Search_t s;
  s.area = area;
  s.results = results, s.capacity = capacity;
  s.found = found_size > 8 ? found : nullptr, s.found_size = found_size;
  s.d.dsrd = desired;
  s.d.nmbr_cnt = mdb_decode_address_number(desired->nmbr != nullptr ? desired->nmbr : "", s.d.nmbrs, 4);

  // The candidate links: the caller's, or the street's run of the street-sorted list.
  bool const explicit_list = desired->street == kNone;
  MDB_adr_lnk_cache_hook_type* hook = desired->cache;
  int32_t run_first = 0, run_count = 0, exact_first = 0, exact_count = 0;
  uint32_t passes = 2;
  if (explicit_list) {
    run_count = static_cast<int32_t>(desired->lnks != nullptr ? desired->lnk_cnt : 0);
    // One pass means exact results alone; a hook whose second is 0 brings the second pass and with
    // it the inexact ones.
    passes = hook != nullptr && hook->second == 0 ? 2 : 1;
  } else {
    char body[kTextSize], full[kTextSize];
    if (unsigned const st = LabelText(area, desired->street, kBodyText, body)) return st;
    bool const prefer = desired->exact != 0 && area->srt.file != nullptr;
    bool const with_full = full_name != 0 || prefer;
    if (with_full) {
      if (unsigned const st = LabelText(area, desired->street, kFullText, full)) return st;
    }
    unsigned status = MDB_OK;
    mdb_street_srch_ctx_type ctx;
    // The comparison can only report an order, so its read errors arrive through this pointer. It
    // is tested after each search, before the run is used.
    ctx.area = area, ctx.key = body, ctx.status = &status;
    ctx.len = mdb_chr_strlen(&area->srt, body, nullptr) + 1;
    if (full_name != 0) ctx.full = full;
    run_count = mdb_binary_search(full_name != 0 ? mdb_street_lbl_bscf : mdb_street_body_bscf, &ctx, 0,
                                  static_cast<int32_t>(count - 1), &run_first);
    if (status != MDB_OK) return status;
    // Either condition implies with_full, so the full text has been read by now.
    if ((prefer || (desired->exact != 0 && full_name != 0)) && run_count > 0) {
      mdb_street_srch_ctx_type sub = ctx;
      sub.full = full;
      // Looks inside the run already found for the links that match the full text; they form a run
      // of their own, and the test below confirms that it lies within.
      exact_count = mdb_binary_search(mdb_street_lbl_bscf, &sub, run_first, run_first + run_count - 1, &exact_first);
      if (status != MDB_OK) return status;
      if (exact_count > 0 && (exact_first < run_first || exact_first + exact_count > run_first + run_count)) {
        return MDB_FAIL;
      }
    }
  }

  mdb_apt_init_adr_srch_wa(&s.apt);
  // A failure here does not end the search; address headers are then read without this work area.
  // From here on errors leave through status, so that both work areas are closed at the end.
  s.apt_open = mdb_apt_open_adr_srch_wa(area->map_id, &s.apt) == MDB_OK;
  bool const caching = hook != nullptr && hook->state == 0 && hook->cache != nullptr;
  MDB_rte_nod_wa_type nodes{};
  bool nodes_open = false;
  unsigned status = MDB_OK;
  if (caching && MDB_fopen_chk(area->nod.file)) {
    status = MDB_open_rte_nod_work_area(area, &nodes, 0, 0);
    nodes_open = status == MDB_OK;
  }

  std::vector<MDB_ainfo_type> link_cands;
  link_cands.reserve(capacity);
  bool exact_met = false;
  // Both passes visit the same links; they differ in what insert_ainfo admits and in what the
  // cache lets through.
  for (uint8_t pass = 0; pass < passes && status == MDB_OK; ++pass) {
    // With the cache in use, an exact hit makes the inexact pass unnecessary.
    if (pass == 1 && caching && exact_met) break;
    for (int32_t i = 0; i < run_count && status == MDB_OK; ++i) {
      int32_t const index = explicit_list ? i : run_first + i;
      mdb_lnk_loc_type loc;
      uint32_t ref = 0;
      if (explicit_list) {
        ref = desired->lnks[i];
        // A reference of 0x40000123 means link 0x123 under name slot 2.
        loc.lnk_ofs = ref & 0xFFFFFF;
        loc.name_ndx = ref >> 29;
      } else {
        status = mdb_get_lnk_loc(area, &area->net_file2, static_cast<uint32_t>(index), &loc);
        if (status != MDB_OK) break;
        ref = (loc.lnk_ofs & 0xFFFFFF) | (loc.name_ndx & 7) << 29;
      }
      MDB_ulnk_hdr_type lnk;
      lnk.lnk_ofs = loc.lnk_ofs;
      status = MDB_get_lnk_hdr(area, &lnk, 0, nullptr, 0);
      if (status != MDB_OK) break;
      if (caching) {
        uint8_t examine = 1;
        status = MDB_addLinkToCache(area, hook->cache, area->map_id, ref, &lnk, desired->cscs, desired->csc_cnt,
                                    nodes_open ? &nodes : nullptr, pass, &examine);
        if (status != MDB_OK) break;
        if (!examine) continue;
      }
      uint8_t const slot = static_cast<uint8_t>(loc.name_ndx & 3);
      // Set before any key of this link is computed, as dtrmn_adr_skey reads it.
      s.d.exact_lnk = (lnk.names[slot].lbl_ofs == desired->street ||
                       (exact_count > 0 && index >= exact_first && index < exact_first + exact_count))
                          ? 1
                          : 0;
      MDB_ainfo_type base = Blank();
      base.lnk = loc.lnk_ofs;
      base.slot = slot;
      base.street = lnk.names[slot].lbl_ofs;
      link_cands.clear();
      if (!lnk.has_adr) {
        // A link without address data cannot show its city or postal code, so it counts only when
        // neither is asked for.
        if (!s.HasCsc() && !s.HasPcode()) {
          MDB_ainfo_type c = base;
          // Parity 0 gives the key the distance of an empty range.
          c.parity = 0;
          c.key = dtrmn_adr_skey(&s.d, &c);
          if (c.key < results[capacity - 1].key) link_cands.push_back(c);
        }
      } else {
        status = LinkWithAddress(s, lnk, explicit_list ? nullptr : &loc, base, &link_cands);
        if (status != MDB_OK) break;
      }
      // The front holds the link's best key. If that does not beat the last result, nothing behind
      // it can get in.
      if (!link_cands.empty() && link_cands.front().key < results[capacity - 1].key) {
        for (MDB_ainfo_type const& c : link_cands) {
          uint16_t const seg = static_cast<uint16_t>(c.posn.lon & 0xFFFF);
          if (insert_ainfo(results, capacity, &c, seg, pass)) {
            Record(s, c);
            if (Exact(c.key)) exact_met = true;
          }
        }
      }
      // A callback result of 0 ends both loops, and placing the results is skipped as well.
      if (area->srch_prg_cb != nullptr && area->srch_prg_cb(0, 0, area->srch_prg_ctx) == 0) status = MDB_STOPPED;
    }
  }

  // Each result's place on its road.
  for (uint32_t i = 0; i < capacity && status == MDB_OK; ++i) {
    // Reached only when the search went through without failure or stop; otherwise the longitudes
    // still hold segment numbers and not positions.
    MDB_ainfo_type& r = results[i];
    if (r.nmbr < 0) continue;
    // Must be read before posn is overwritten below.
    uint16_t const seg = static_cast<uint16_t>(r.posn.lon & 0xFFFF);
    int32_t ofs = 0;
    scposn_type posn;
    status = mdb_adr_place_nmbr(area, line, line_opts, r.lnk, seg, r.nmbr, r.first, r.last, &ofs, &posn);
    if (status != MDB_OK) break;
    // A point address keeps its point index here.
    if (!IsPoint(r.fmt)) r.ofs = ofs;
    r.seg = seg;
    r.posn = posn;
  }
  if (nodes_open) MDB_close_rte_nod_work_area(&nodes);
  if (s.apt_open) {
    unsigned const st = mdb_apt_close_adr_srch_wa(&s.apt);
    // An earlier failure takes precedence over one from closing.
    if (status == MDB_OK) status = st;
  }
  return status;
}
