/*
 * Appends, measures, searches and streams lists of positions. The nearest-place search offers
 * vertices and projected feet to one running minimum, using Line_t for the feet and Distance for
 * the comparison. Reading builds a separate list and hands it over only when complete.
 */
#include "GEO_Polyline.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GEO_Distance.h"
#include "GEO_Line.h"

namespace geo {

Polyline_t& Polyline_t::operator+=(Polyline_t const& other) {
  if (&other == this) {
    // A vector may not insert a range of its own elements, as growth would invalidate the
    // iterators.
    const Polyline_t copy(other);
    insert(end(), copy.begin(), copy.end());
  } else {
    insert(end(), other.begin(), other.end());
  }
  return *this;
}

void Polyline_t::reverse() { std::reverse(begin(), end()); }

double Polyline_t::length() const {
  double sum = 0.0;
  // Starting at 1 gives 0 for an empty list or a single position.
  for (size_t i = 1; i < size(); ++i) sum += Distance((*this)[i - 1], (*this)[i]);
  return sum;
}

bool Polyline_t::ProjectedPosition(Position_t const& position, Position_t& foot, Position_t& segmentEnd,
                                   double& distance) const {
  if (empty()) return false;
  const Polyline_t& self = *this;
  // In polyline order, so that of places at the same distance the first one wins.
  Position_t bestFoot;
  Position_t bestEnd;
  double best = std::numeric_limits<double>::infinity();
  auto consider = [&](Position_t const& place, Position_t const& end) {
    const double d = Distance(position, place);
    if (d < best) {
      best = d;
      bestFoot = place;
      bestEnd = end;
    }
  };
  for (size_t i = 0; i + 1 < size(); ++i) {
    consider(self[i], self[i + 1]);
    double cross = 0.0;
    Position_t onLine;
    Line_t::Relation_t relation = Line_t::Before;
    Line_t(self[i], self[i + 1]).Project(position, cross, onLine, relation);
    // A foot outside the segment is no place of the polyline; the segment's vertices, considered
    // anyway, stand in for it.
    if (relation == Line_t::On) consider(onLine, self[i + 1]);
  }
  // The loop offers just the start of each segment, so the last vertex is added here; for a single
  // position this is the sole candidate.
  consider(self.back(), self.back());
  foot = bestFoot;
  segmentEnd = bestEnd;
  distance = best;
  return true;
}

doc::Output_t& operator<<(doc::Output_t& out, Polyline_t const& polyline) {
  // Without this check the cast would wrap, and 2^32 positions would be written with count 0.
  if (polyline.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many positions in a polyline.");
  out.Stream() << static_cast<std::uint32_t>(polyline.size());
  for (Position_t const& position : polyline) out << position;
  return out;
}

doc::Input_t& operator>>(doc::Input_t& in, Polyline_t& polyline) {
  bin::istream& s = in.Stream();
  std::uint32_t count = 0;
  s >> count;
  if (!s.good()) return in;
  // The count comes from the file: grow while positions arrive instead of reserving it.
  Polyline_t fresh;
  for (std::uint32_t i = 0; i < count && s.good(); ++i) {
    Position_t position;
    in >> position;
    if (s.good()) fresh.push_back(position);
  }
  if (s.good()) polyline = std::move(fresh);
  return in;
}

}  // namespace geo
