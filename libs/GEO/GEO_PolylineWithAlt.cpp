/*
 * Converts between polylines with and without altitudes and streams the former. Converting to the
 * plain form drops altitudes, so a round trip through it leaves them all unknown. The stream
 * operators delegate each element to the PositionWithAlt_t operators.
 */
#include "GEO_PolylineWithAlt.h"

#include <cstdint>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GEO_Polyline.h"

namespace geo {

PolylineWithAlt_t::PolylineWithAlt_t(Polyline_t const& polyline) {
  reserve(polyline.size());
  for (Position_t const& position : polyline) emplace_back(position, glo::Optional_t<double>());
}

Polyline_t PolylineWithAlt_t::ToPolyline() const {
  Polyline_t result;
  result.reserve(size());
  for (PositionWithAlt_t const& position : *this) result.push_back(position.Position());
  return result;
}

doc::Output_t& operator<<(doc::Output_t& out, PolylineWithAlt_t const& polyline) {
  if (polyline.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many positions in a polyline.");
  out.Stream() << static_cast<std::uint32_t>(polyline.size());
  for (PositionWithAlt_t const& position : polyline) out << position;
  return out;
}

doc::Input_t& operator>>(doc::Input_t& in, PolylineWithAlt_t& polyline) {
  bin::istream& s = in.Stream();
  std::uint32_t count = 0;
  s >> count;
  if (!s.good()) return in;
  // The count comes from the file: grow while positions arrive instead of reserving it.
  PolylineWithAlt_t fresh;
  // Testing the stream on each pass ends the loop at the first failed position, however large the
  // count claims to be.
  for (std::uint32_t i = 0; i < count && s.good(); ++i) {
    PositionWithAlt_t position;
    in >> position;
    if (s.good()) fresh.push_back(position);
  }
  // A count of 0 also arrives here and empties the target.
  if (s.good()) polyline = std::move(fresh);
  return in;
}

}  // namespace geo
