/*
 * Finds the segment of a road link or line nearest to a position by measuring each segment in
 * reading order and keeping the best so far. The two link searches share one walk, run at level 24
 * with the caller's level put back afterwards, and differ in node marks and in which of two equal
 * distances wins. The search by line id stays on that line when it belongs to the current level,
 * else it tries the lines of its link. For many positions on one link, the lines are read once
 * into a list and then searched in memory. A one-way segment gets its compass sector only after
 * the scan has settled on it.
 */
#include "MDB_LinkXref.h"

#include <algorithm>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_LinkLines.h"
#include "MDB_LinkRouting.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NetLinks.h"
#include "MDB_RoadGraph.h"
#include "MTH_FixedPoint.h"

namespace mdb_link_xref {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint8_t kTwoWay = 10;
constexpr uint8_t kOneWayUnset = 1;
// Line ids fetched from a link at a time.
constexpr uint16_t kIdBatch = 4;

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

// Where on its line the nearest point of segment i lies: 0 the line's first point, 2 its
// last point on the last segment, else 1.
uint8_t SegPos(std::vector<scposn_type> const& v, size_t i, scposn_type const& nearest) {
  // The front is tested first, so a line whose only segment has two equal ends answers 0, not 2.
  if (i == 0 && Same(nearest, v.front())) return 0;
  if (i + 2 == v.size() && Same(nearest, v.back())) return 2;
  return 1;
}

// Copies the new best segment into the record. The caller sets line_id, since its meaning differs
// between the searches, and v must hold point i + 1.
void Take(MDB_nrst_linfo_type* info, MDB_uline_type const& line, std::vector<scposn_type> const& v, size_t i,
          uint32_t d, scposn_type const& nearest) {
  info->line_type = line.ual.type;
  // A one-way line gets the placeholder 1 here. The sector is worked out once, for the final
  // winner, instead of for each candidate.
  info->dir = line.oneway ? kOneWayUnset : kTwoWay;
  info->seg_a = v[i];
  info->seg_b = v[i + 1];
  info->seg_ndx = static_cast<uint16_t>(i);
  info->seg_pos = SegPos(v, i, nearest);
  info->metric = d;
  info->posn = nearest;
}

// The level of a subdivision number: the most detailed level whose first number is not
// above it (-1 none).
int LevelOf(MDB_work_area_tag_type const* area, uint32_t subdivision) {
  for (int l = 0; l <= 8; ++l) {
    uint16_t const first = area->lvl_first_subdiv[l];
    // A first number of 0 marks a level to pass over. With first numbers 40, 10 and 1 at levels 0
    // to 2, subdivision 12 is below 40 but not below 10, so it belongs to level 1.
    if (first != 0 && first <= subdivision) return l;
  }
  return -1;
}

// The walk over a link's lines shared by the two link forms.
unsigned LinkXref(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line, uint16_t opts,
                  MDB_nrst_linfo_type* info, bool nodes, MDB_nrst_aseg_type* aseg) {
  if (area == nullptr || position == nullptr || line == nullptr || info == nullptr) return MDB_FAIL;
  // No link is not an error: the record stays as the caller passed it.
  if (info->lnk_ofs == kNone) return MDB_OK;
  // Must be built before the resolution changes, or it would save the new level and not the
  // caller's.
  MDB_KeepLevel_t keep(area);
  (void)MDB_set_rsltn(area, 24, 0);
  // One cosine factor, taken at the position, serves every segment, so their distances can be
  // compared.
  int32_t const k = mdb_fxd_cos_factor(position->lat);
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = info->lnk_ofs;
  unsigned s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0);
  if (s == MDB_OK) s = mdb_lnk_line_count(area, &hdr, &hdr.n_lines);
  if (s == MDB_NONE) return MDB_OK;
  if (s != MDB_OK) return s;
  // Bit 0x8000 asks the line reader to mark node points, in the lowest bit of the latitude.
  uint16_t const read_opts = nodes ? static_cast<uint16_t>(opts | 0x8000) : opts;
  info->metric = kNone;
  uint32_t line_no = 0;
  uint32_t ordinal = 0;
  bool carried = false;  // the previous line's last point was a marked node point
  std::vector<uint8_t> marks;
  for (s = MDB_get_lnk_1st_line(area, &hdr, line, read_opts); s == MDB_OK;
       s = MDB_get_lnk_next_line(area, &hdr, line, read_opts), ++line_no) {
    std::vector<scposn_type>& v = line->ual.pnts;
    marks.assign(v.size(), 0);
    if (nodes) {
      for (size_t i = 0; i < v.size(); ++i) {
        // The mark is saved and then cleared, as a set bit would shift the point by one unit in
        // the distances and in the equality tests.
        marks[i] = v[i].lat & 1;
        v[i].lat &= ~1;
      }
      // Consecutive lines meet at one point, so a node mark on the end of a line also holds for
      // the start of the next. The flag is taken after this, so it passes through a line of a
      // single point; an empty line drops it.
      if (!v.empty() && carried) marks[0] = 1;
      carried = !v.empty() && marks.back();
    }
    bool const last_line = line_no + 1 >= hdr.n_lines;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
      bool const link_start = line_no == 0 && i == 0;
      // Counted before the distance test, so nodes on segments that are not nearer count too. Only
      // segment starts are looked at, hence a node where two lines meet counts once, as the start
      // of the second. With nodes at points 0, 3 and 5 of a line, segments 0 to 2 have ordinal 0,
      // segments 3 and 4 ordinal 1.
      if (nodes && marks[i] && !link_start) ++ordinal;
      scposn_type nearest;
      uint32_t const d = mdb_nearest_segpnt(&v[i], &v[i + 1], position, &nearest, k);
      // A position nearest to the vertex between segments 2 and 3 is equally far from both: the
      // strict test keeps 2, the node form moves on to 3, the segment that starts at the vertex.
      if (!(nodes ? d <= info->metric : d < info->metric)) continue;
      // This is the line's place in the walk, counted from 0, not a map line id as in
      // MDB_xref_line.
      info->line_id = line_no;
      Take(info, *line, v, i, d, nearest);
      if (aseg) {
        aseg->ordinal = static_cast<uint16_t>(ordinal);
        // The link's last point counts as an end even without a mark, as its first point does for
        // a start.
        bool const end_node = marks[i + 1] || (last_line && i + 2 == v.size());
        if (Same(nearest, v[i]) && (marks[i] || link_start)) {
          aseg->aseg_pos = 0;
        } else if (Same(nearest, v[i + 1]) && end_node) {
          aseg->aseg_pos = 2;
        } else {
          aseg->aseg_pos = 1;
        }
      }
    }
  }
  if (s != MDB_OK && s != MDB_NONE) return s;
  // Without a winner the segment ends were not filled in by this walk, so the direction is left
  // alone.
  if (info->metric != kNone && info->dir == kOneWayUnset) info->dir = mdb_determine_1way_dir(&info->seg_a, &info->seg_b);
  return MDB_OK;
}

}  // namespace mdb_link_xref

uint8_t mdb_determine_1way_dir(scposn_type const* a, scposn_type const* b) {
  using namespace mdb_link_xref;
  // Each latitude is halved before adding, so the sum cannot overflow. The factor at the middle
  // latitude shrinks the longitude difference to the scale of the latitude one.
  int32_t const c = mdb_fxd_cos_factor(a->lat / 2 + b->lat / 2);
  int32_t const dx = mdb_fxd_mul_s32(c, mdb_fxd_wrap_sub(b->lon, a->lon));
  int32_t const dy = mdb_fxd_wrap_sub(b->lat, a->lat);
  if (dx == 0 && dy == 0) return 1;
  // West 0, north a quarter turn, east a half, south three quarters.
  auto const angle = static_cast<uint32_t>(mdb_fxd_atan2_s32(dx == INT32_MIN ? INT32_MAX : -dx, dy));
  static constexpr uint8_t kSectors[8] = {8, 9, 2, 3, 4, 5, 6, 7};
  // An eighth of a turn is 0x20000000, so adding half of that centres the sectors on the compass
  // points. North, 0x40000000, becomes 0x50000000, index 2, sector 2. An angle just below a full
  // turn wraps round to index 0, west.
  return kSectors[((angle + 0x10000000u) >> 29) & 7u];
}

unsigned MDB_get_lnk_xref(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                          uint16_t opts, MDB_nrst_linfo_type* info) {
  return mdb_link_xref::LinkXref(area, position, line, opts, info, false, nullptr);
}

unsigned MDB_get_lnk_xref_aseg(MDB_work_area_tag_type* area, scposn_type const* position, MDB_uline_type* line,
                               uint16_t opts, MDB_nrst_linfo_type* info, MDB_nrst_aseg_type* aseg) {
  return mdb_link_xref::LinkXref(area, position, line, opts, info, true, aseg);
}

unsigned MDB_xref_line(MDB_work_area_tag_type* area, uint32_t line_id, scposn_type const* position,
                       MDB_uline_type* line, uint16_t opts, MDB_nrst_linfo_type* info) {
  using namespace mdb_link_xref;
  if (area == nullptr || position == nullptr || line == nullptr || info == nullptr) return MDB_FAIL;
  *info = MDB_nrst_linfo_type{};
  if (mdb_nod_is_frmt2(&area->nod)) return MDB_FAIL;
  MDB_init_line(line, line_id);
  if (unsigned const s = MDB_get_line(area, line, opts, nullptr)) return s;
  int32_t const k = mdb_fxd_cos_factor(position->lat);
  // Compares with the metric already in the record, so lines examined one after another compete
  // for the same best. It answers whether this line improved on it.
  auto examine = [&](MDB_uline_type const& l, uint32_t id) {
    std::vector<scposn_type> const& v = l.ual.pnts;
    bool took = false;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
      scposn_type nearest;
      uint32_t const d = mdb_nearest_segpnt(&v[i], &v[i + 1], position, &nearest, k);
      if (info->metric != kNone && d >= info->metric) continue;
      info->line_id = id;
      Take(info, l, v, i, d, nearest);
      took = true;
    }
    return took;
  };
  // The upper 16 bits of a line id are its subdivision: 0x00120005 lies in subdivision 18.
  if (LevelOf(area, line_id >> 16) == area->cur_lvl) {
    info->lnk_ofs = line->net_off;
    info->line_val = line->ual.lbl;
    examine(*line, line_id);
  } else {
    uint32_t const link = line->net_off;
    if (link == kNone) return MDB_NONE;
    MDB_ulnk_hdr_type hdr;
    hdr.lnk_ofs = link;
    if (unsigned const s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0)) return s;
    uint32_t best = kNone;
    MDB_uline_type other;
    // The loop relies on MDB_get_lnk_lines moving cur_line on. Ten lines are fetched as 4, 4 and
    // 2.
    while (hdr.cur_line < hdr.n_lines) {
      uint32_t ids[kIdBatch];
      uint16_t const n = static_cast<uint16_t>(std::min<uint32_t>(kIdBatch, hdr.n_lines - hdr.cur_line));
      // A failed fetch of ids ends the walk with the best found so far, while a failed line read
      // below returns its code.
      if (MDB_get_lnk_lines(area, &hdr, ids, n) != MDB_OK) break;
      for (uint16_t j = 0; j < n; ++j) {
        MDB_init_line(&other, ids[j]);
        if (unsigned const s = MDB_get_line(area, &other, opts, nullptr)) return s;
        if (examine(other, ids[j])) best = ids[j];
      }
    }
    info->lnk_ofs = link;
    info->line_val = kNone;
    // The candidates were read into a separate record, so the winner is read again for the caller.
    // When nothing was found, or the winner is the requested line, line already holds the right
    // data.
    if (best != kNone && best != line_id) {
      MDB_init_line(line, best);
      if (unsigned const s = MDB_get_line(area, line, opts, nullptr)) return s;
    }
  }
  if (info->metric != kNone && info->dir == kOneWayUnset) info->dir = mdb_determine_1way_dir(&info->seg_a, &info->seg_b);
  return MDB_OK;
}

unsigned mdb_read_lnk_xref_lines(MDB_work_area_tag_type* area, uint32_t link, MDB_uline_type* line, uint16_t opts,
                                 mdb_lnk_xref_lines_type* out) {
  out->lines.clear();
  out->status = MDB_FAIL;
  if (area == nullptr || line == nullptr || link == mdb_link_xref::kNone) return out->status;
  MDB_KeepLevel_t keep(area);
  (void)MDB_set_rsltn(area, 24, 0);
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link;
  unsigned s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0);
  if (s == MDB_OK) s = mdb_lnk_line_count(area, &hdr, &hdr.n_lines);
  if (s != MDB_OK) return out->status = s;
  for (s = MDB_get_lnk_1st_line(area, &hdr, line, opts); s == MDB_OK; s = MDB_get_lnk_next_line(area, &hdr, line, opts))
    out->lines.push_back(line->ual.pnts);
  // Running out of lines is the normal end. After a read error the lines read before it stay in
  // the list, so the status has to be checked first.
  out->status = s == MDB_NONE ? MDB_OK : s;
  return out->status;
}

bool mdb_lnk_xref_in_lines(mdb_lnk_xref_lines_type const& lines, scposn_type const* position, uint32_t* line_no,
                           uint16_t* seg_ndx, scposn_type* seg_a) {
  int32_t const k = mdb_fxd_cos_factor(position->lat);
  if (k > 0) {
    // Lines holding one segment in all: the search takes it, since with a positive cosine
    // factor every distance it computes is below 2^32 - 1, its start value (the flat distance
    // is at most the square root of (2^31 - 1)^2 + 2^62).
    size_t segments = 0, only = 0;
    for (size_t l = 0; l < lines.lines.size() && segments < 2; ++l) {
      // A line of fewer than two points has no segment, and for an empty one size() - 1 would
      // wrap. It still takes up a line number.
      if (lines.lines[l].size() < 2) continue;
      segments += lines.lines[l].size() - 1;
      only = l;
    }
    if (segments == 1) {
      *line_no = static_cast<uint32_t>(only);
      *seg_ndx = 0;
      *seg_a = lines.lines[only][0];
      return true;
    }
  }
  uint32_t best = mdb_link_xref::kNone;
  for (size_t l = 0; l < lines.lines.size(); ++l) {
    std::vector<scposn_type> const& v = lines.lines[l];
    for (size_t i = 0; i + 1 < v.size(); ++i) {
      scposn_type nearest;
      uint32_t const d = mdb_nearest_segpnt(&v[i], &v[i + 1], position, &nearest, k);
      if (!(d < best)) continue;
      best = d;
      *line_no = static_cast<uint32_t>(l);
      *seg_ndx = static_cast<uint16_t>(i);
      *seg_a = v[i];
    }
  }
  // On false the three outputs have not been written.
  return best != mdb_link_xref::kNone;
}
