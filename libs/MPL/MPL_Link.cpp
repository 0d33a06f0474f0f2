/*
 * Copies the lines of a link out of the map once, in the constructor, and answers from that copy
 * afterwards, going back to the map for the label and for routing nodes. A place on the link is a
 * pair of indexes, line and point, which the iterator steps through as if the lines were one run.
 * The polyline and find methods are built on that iterator. Iterators point at their link and the
 * link points at its map reference, so the reference must outlive the link, and the link its
 * iterators.
 */
#include "MPL_Link.h"

#include <algorithm>

#include "BASE_Exception.h"
#include "GEO_Position.h"
#include "GLO_LookupTables.h"
#include "MDB_LinkRouting.h"
#include "MPL_Map.h"
#include "MPL_MapReference.h"
#include "MPL_SearchCriteria.h"

namespace mpl {

Link_t::Link_t(MapReference_t const& reference, unsigned int linkId, unsigned char resolution, Direction_t direction)
    : mReference(&reference) {
  Map_t const& map = reference.Map();
  // Must live until the lines are read, because the resolution set on it governs the walk below.
  SearchCriteria_t settings(map);
  settings.Resolution(resolution);
  map.GetLnkHdr(linkId, direction == eReversed, mHeader);
  // A link without lines stays empty: begin() equals end(), and Type(), IsRamp() and Label()
  // assert.
  if (mHeader.n_lines == 0) return;
  for (MDB_uline_type const& line : map.FindLinkLines(mHeader)) {
    mLines.push_back(line);
    // The header sets the order of the lines, so what remains is to turn round the points inside
    // each one.
    if (direction == eReversed) std::reverse(mLines.back().ual.pnts.begin(), mLines.back().ual.pnts.end());
    mPointCount += line.ual.pnts.size();
  }
}

unsigned short Link_t::Type() const {
  BASE_ASSERT(!mLines.empty());
  return mLines.front().ual.type;
}

bool Link_t::IsRamp() const {
  BASE_ASSERT(!mLines.empty());
  mdb_ual_type_tag const& first = mLines.front().ual;
  return first.type == 8 || first.type == 9 || (first.type == 72 && (first.subtype == 7 || first.subtype == 8));
}

bool Link_t::IsUnnamed() const {
  uint32_t const label = mHeader.names[0].lbl_ofs;
  return label == 0 || label == 0xFFFFFFFF;
}

std::wstring Link_t::Label() const {
  BASE_ASSERT(!mLines.empty());
  // 0x886C contains 0x8000, which keeps the text out of the map's label cache, and 0x800, which
  // asks for title case.
  return mReference->Map().GetLabelAndId(mLines.front(), 0x886C).first;
}

geo::Polyline_t Link_t::polyline(iterator from, iterator to) const {
  geo::Polyline_t points;
  // The end is no point of the link: it is never read.
  if (!to.less_than(from)) {
    // Stopping at end() lets a caller pass end() as `to` and get the points through the last one.
    for (iterator i = from; !i.equals(end()); ++i) {
      points.push_back(static_cast<geo::Position_t>(*i));
      if (i.equals(to)) break;
    }
  } else {
    // Stepping back from begin() stays at begin(), so without that test a `to` that is never met
    // would loop forever.
    for (iterator i = from;; --i) {
      if (!i.equals(end())) points.push_back(static_cast<geo::Position_t>(*i));
      if (i.equals(to) || i.equals(begin())) break;
    }
  }
  return points;
}

geo::Polyline_t Link_t::polyline(Position_t const& from, Position_t const& to) const {
  geo::Polyline_t points;
  points.push_back(static_cast<geo::Position_t>(from.position));
  bool const sameSegment = from.first.equals(to.first) && from.second.equals(to.second);
  if (!sameSegment) {
    // With places between points 1 and 2 and between 4 and 5, going forward adds 2, 3, 4; the way
    // back starts at from.first and adds 4, 3, 2.
    if (!to.second.less_than(from.second)) {
      for (iterator i = from.second; !i.equals(to.second) && !i.equals(end()); ++i) {
        points.push_back(static_cast<geo::Position_t>(*i));
      }
    } else {
      // A place not on the link (its iterators at the end) walks back from the last point.
      for (iterator i = from.first; !i.equals(to.first); --i) {
        if (!i.equals(end())) points.push_back(static_cast<geo::Position_t>(*i));
        if (i.equals(begin())) break;
      }
    }
  }
  points.push_back(static_cast<geo::Position_t>(to.position));
  return points;
}

Link_t::iterator Link_t::find(unsigned short line, unsigned short point) const {
  if (line < mLines.size() && point < mLines[line].ual.pnts.size()) return iterator(this, line, point);
  return end();
}

Link_t::iterator Link_t::find(unsigned int node) const {
  MDB_rte_aseg_info_tag_type const at = mReference->Map().GetNodeSegpoint(Id(), node);
  return find(at.line_ndx, at.pnt_ndx);
}

scposn_type const& Link_t::iterator::operator*() const { return mLink->mLines[mLine].ual.pnts[mPoint]; }

// A default iterator has no link and counts as an end, so it equals any other end.
bool Link_t::iterator::AtEnd() const { return mLink == nullptr || mLine >= mLink->mLines.size(); }

Link_t::iterator& Link_t::iterator::operator++() {
  if (AtEnd()) return *this;
  ++mPoint;
  // Past a line's last point: the next line's first point, or the end after the last line.
  while (mLine < mLink->mLines.size() && mPoint >= mLink->mLines[mLine].ual.pnts.size()) {
    // This repeats so that lines without points are passed over.
    ++mLine;
    mPoint = 0;
  }
  return *this;
}

Link_t::iterator& Link_t::iterator::operator--() {
  if (mLink == nullptr || mLink->mLines.empty()) return *this;
  if (AtEnd()) {
    mLine = mLink->mLines.size() - 1;
    // One past the last point, which the shared decrement below turns into the last point.
    mPoint = mLink->mLines[mLine].ual.pnts.size();
  }
  if (mPoint == 0) {
    // The first point of the first line stays where it is.
    if (mLine == 0) return *this;
    --mLine;
    // From (1, 0) after a line of 3 points this gives (0, 3), then (0, 2).
    mPoint = mLink->mLines[mLine].ual.pnts.size();
  }
  if (mPoint != 0) --mPoint;
  return *this;
}

bool Link_t::iterator::equals(iterator const& other) const {
  bool const end = AtEnd(), otherEnd = other.AtEnd();
  if (end || otherEnd) return end && otherEnd;
  return mLine == other.mLine && mPoint == other.mPoint;
}

// Compares bare indexes; end() sorts last because its line index equals the number of lines.
bool Link_t::iterator::less_than(iterator const& other) const {
  if (mLine != other.mLine) return mLine < other.mLine;
  return mPoint < other.mPoint;
}

}  // namespace mpl
