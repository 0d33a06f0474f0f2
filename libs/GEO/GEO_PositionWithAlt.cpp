/*
 * Compares and streams positions with an optional altitude. The document's header version decides
 * whether an absent altitude still occupies a value's place, so writer and reader ask the same
 * helper.
 */
#include "GEO_PositionWithAlt.h"

#include "BIN_Stream.h"
#include "DOC_Document.h"

namespace geo {

namespace geo_position_with_alt {

// Documents of header version 101 and lower follow an absent value with a placeholder.
bool HasPlaceholders(doc::Info_t const& info) { return info.HeaderVersion().Value() <= 101; }

}  // namespace geo_position_with_alt

bool PositionWithAlt_t::operator==(PositionWithAlt_t const& other) const {
  // An unknown altitude equals only another unknown one, never a known 0.0.
  if (!(mPosition == other.mPosition) || mAltitude.IsKnown() != other.mAltitude.IsKnown()) return false;
  return !mAltitude.IsKnown() || mAltitude.Value() == other.mAltitude.Value();
}

doc::Output_t& operator<<(doc::Output_t& out, PositionWithAlt_t const& position) {
  out << position.Position();
  bin::ostream& s = out.Stream();
  if (position.Altitude().IsKnown()) {
    s << true << position.Altitude().Value();
  } else {
    s << false;
    if (geo_position_with_alt::HasPlaceholders(out.Info())) s << 0.0;
  }
  return out;
}

doc::Input_t& operator>>(doc::Input_t& in, PositionWithAlt_t& position) {
  bin::istream& s = in.Stream();
  Position_t place;
  in >> place;
  bool known = false;
  s >> known;
  double altitude = 0.0;
  // The placeholder must be consumed too, or the next read would start 8 bytes early.
  if (known || geo_position_with_alt::HasPlaceholders(in.Info())) s >> altitude;
  if (!s.good()) return in;
  // The flag decides, so a placeholder's value is dropped and not taken for an altitude.
  position = PositionWithAlt_t(place, known ? glo::Optional_t<double>(altitude) : glo::Optional_t<double>());
  return in;
}

}  // namespace geo
