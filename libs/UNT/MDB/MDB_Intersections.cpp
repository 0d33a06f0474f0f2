/*
 * Finds the crossings of two road lines, grades each one against a request and keeps the best in a
 * sorted array of fixed size. A caller clears the array with mdb_clear_iinfo, then calls
 * check_lines_for_int with the same cursor until it returns 0; each hit fills in the point, links
 * and directions. Labels, locality and postal code must be in the record before dtrmn_int_skey
 * turns it into a key. insert_iinfo then files the record by that key, lowest first, relying on
 * empty slots forming the tail.
 */
#include "MDB_Intersections.h"

#include <cstring>

#include "MDB_LineCrossings.h"
#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "MDB_NetLinks.h"

namespace mdb_intersections {

constexpr uint8_t kTwoWay = 10;
// Computed keys use four bits and reach 15 at most, so 0xFF cannot be a real one.
constexpr uint8_t kEmptyKey = 0xFF;

scposn_type Plain(scposn_type p) {
  p.lat &= ~1;
  return p;
}

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

// The direction of the line at vertex v: for a one-way line the sector of the segment ending
// there, or of the first segment at vertex 0; else two-way.
uint8_t Direction(MDB_uline_type const& line, uint16_t v) {
  if (!line.oneway) return kTwoWay;
  auto const& p = line.ual.pnts;
  if (p.size() < 2) return 1;
  // Vertex 0 has no segment ending there, so it borrows the one from 0 to 1; vertex 3 uses 2 to 3.
  uint16_t const end = v == 0 ? 1 : v;
  scposn_type const a = Plain(p[end - 1u]), b = Plain(p[end]);
  return mdb_nrst_seg_dir(&a, &b);
}

uint16_t VertexCount(MDB_uline_type const& line) {
  // The cap suits the 16-bit vertex counters; with a larger bound they would wrap to 0 and loop
  // without end.
  return static_cast<uint16_t>(line.ual.pnts.size() > 0xFFFF ? 0xFFFF : line.ual.pnts.size());
}

bool Carries(MDB_ulnk_hdr_type const& header, uint32_t label) {
  for (auto const& name : header.names)
    if (name.lbl_ofs == label) return true;
  return false;
}

// The shield letters of road-shield codes 1 to 6.
constexpr char kIcon2Chr[7] = {' ', 'I', 'U', 'S', 'M', 'P', 'O'};

}  // namespace mdb_intersections

void mdb_clear_iinfo(MDB_iinfo_type* results, uint32_t count) {
  std::memset(static_cast<void*>(results), 0xFF, sizeof *results * count);
}

uint8_t check_lines_for_int(mdb_int_lines_type* state, int32_t* nodes, uint8_t* at_node, uint16_t* cursor) {
  using namespace mdb_intersections;
  MDB_uline_type const& l1 = *state->line1;
  MDB_uline_type const& l2 = *state->line2;
  auto const& p1 = l1.ual.pnts;
  auto const& p2 = l2.ual.pnts;
  uint16_t const n1 = VertexCount(l1), n2 = VertexCount(l2);
  for (uint16_t v1 = *cursor; v1 < n1; ++v1) {
    *at_node = 0;
    if (p1[v1].lat & 1) {
      ++*nodes;
      *at_node = 1;
    }
    scposn_type const vertex = Plain(p1[v1]);
    for (uint16_t v2 = 0; v2 < n2; ++v2) {
      scposn_type point;
      bool crossing = Same(vertex, p2[v2]);
      if (crossing) {
        point = p2[v2];
      } else if (state->segments && v1 > 0 && v2 > 0) {
        // Both segments end at the current vertices, so vertex 0 of either line has none to test.
        scposn_type const a[2] = {Plain(p1[v1 - 1u]), vertex}, b[2] = {p2[v2 - 1u], p2[v2]};
        crossing = mdb_segx_chk(a, b, &point) == 1;
      }
      if (!crossing) continue;
      MDB_iinfo_type& f = *state->found;
      f.posn = point;
      f.lnk1 = l1.net_off;
      f.dir1 = Direction(l1, v1);
      f.lnk2 = l2.net_off;
      f.dir2 = Direction(l2, v2);
      *cursor = static_cast<uint16_t>(v1 + 1u);
      return 1;
    }
  }
  *cursor = n1;
  return 0;
}

uint8_t dtrmn_int_skey(MDB_dsrd_int_type const* desired, MDB_iinfo_type const* found) {
  uint8_t key = 0;
  // The found crossing names the outer street first, which is the second street asked for
  // when that one has more links: the labels are compared with the streets they stand for.
  bool const swapped = found->lbl1 != desired->street1 && found->lbl1 == desired->street2;
  uint32_t const first = swapped ? found->lbl2 : found->lbl1;
  uint32_t const second = swapped ? found->lbl1 : found->lbl2;
  // With exact 3, a matching first label, a differing second one, a wanted locality met and no
  // postal code asked for, the key is 1.
  if (!((desired->exact & 2) && second == desired->street2)) key |= 1;
  if (!((desired->exact & 1) && first == desired->street1)) key |= 2;
  bool located = false;
  for (uint32_t i = 0; i < desired->csc_cnt && desired->cscs != nullptr && !located; ++i) {
    MDB_csc_type const& c = desired->cscs[i];
    located = (c.kind == 1 && c.id == found->city) || (c.kind == 2 && c.id == found->state) ||
              (c.kind == 3 && c.id == found->country);
  }
  if (!located) key |= 4;
  if (desired->pcode != 0xFFFFFFFF && desired->pcode != found->pcode) key |= 8;
  return key;
}

void insert_iinfo(MDB_iinfo_type* results, uint32_t capacity, MDB_iinfo_type const* found, uint8_t key) {
  using namespace mdb_intersections;
  if (capacity == 0) return;
  auto remove = [results, capacity](uint32_t at) {
    for (uint32_t j = at; j + 1 < capacity; ++j) results[j] = results[j + 1];
    mdb_clear_iinfo(&results[capacity - 1], 1);
  };
  for (uint32_t i = 0; i < capacity && results[i].key != kEmptyKey; ++i) {
    if (!Same(results[i].posn, found->posn)) continue;
    // An equal or better entry at this point stays; a worse one is taken out first, so a point is
    // held once.
    if (results[i].key <= key) return;
    remove(i);
    break;
  }
  uint32_t at = 0;
  while (at < capacity && results[at].key <= key) ++at;
  if (at >= capacity) return;
  // Shifting from the end saves each entry before it is overwritten: in three slots, keys 1, 4, 8
  // with a new 4 become 1, 4, 4 and the 8 drops out.
  for (uint32_t j = capacity - 1; j > at; --j) results[j] = results[j - 1];
  results[at] = *found;
  results[at].key = key;
}

bool lnks_have_mtch_lbls(MDB_ulnk_hdr_type const* header1, MDB_ulnk_hdr_type const* header2, uint8_t slot1,
                         uint8_t slot2) {
  using mdb_intersections::Carries;
  if (slot1 > 3 || slot2 > 3) return false;
  return Carries(*header2, header1->names[slot1].lbl_ofs) && Carries(*header1, header2->names[slot2].lbl_ofs);
}

void mdb_lbl2sortkey(MDB_work_area_tag_type* /*area*/, char* text, uint32_t length) {
  using mdb_intersections::kIcon2Chr;
  if (text == nullptr || length == 0) return;
  auto const first = static_cast<unsigned char>(text[0]);
  if (first != 0 && first < 32) {
    // The ranges overlap, hence memmove; with length 4, code 2 followed by 101 becomes 101U.
    std::memmove(text, text + 1, length - 1);
    text[length - 1] = first <= 6 ? kIcon2Chr[first] : ' ';
  }
  // A zero byte ends the text; the other control bytes become blanks.
  for (uint32_t i = 0; i < length && text[i] != 0; ++i)
    if (static_cast<unsigned char>(text[i]) < 32) text[i] = ' ';
}
