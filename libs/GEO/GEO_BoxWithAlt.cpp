#include "GEO_BoxWithAlt.h"

#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GEO_Box.h"

namespace geo {

BoxWithAlt_t::BoxWithAlt_t(Box_t const& box) {
  if (box.IsEmpty()) return;
  *this = BoxWithAlt_t(PositionWithAlt_t(box.NE(), glo::Optional_t<double>()),
                       PositionWithAlt_t(box.SW(), glo::Optional_t<double>()));
}

bool BoxWithAlt_t::operator==(BoxWithAlt_t const& other) const {
  if (mEmpty || other.mEmpty) return mEmpty == other.mEmpty;
  return mNorthEast == other.mNorthEast && mSouthWest == other.mSouthWest;
}

doc::Output_t& operator<<(doc::Output_t& out, BoxWithAlt_t const& box) {
  out.Stream() << static_cast<unsigned char>(box.IsEmpty() ? 1 : 0);
  if (!box.IsEmpty()) out << box.NE() << box.SW();
  return out;
}

doc::Input_t& operator>>(doc::Input_t& in, BoxWithAlt_t& box) {
  bin::istream& s = in.Stream();
  unsigned char empty = 0;
  s >> empty;
  if (!s.good()) return in;
  if (empty > 1) {
    s.setstate(bin::ios::errorbit);
    return in;
  }
  if (empty == 1) {
    box = BoxWithAlt_t();
    return in;
  }
  PositionWithAlt_t northEast;
  PositionWithAlt_t southWest;
  in >> northEast >> southWest;
  if (!s.good()) return in;
  if (northEast.Position().Lat() < southWest.Position().Lat()) {
    s.setstate(bin::ios::errorbit);
    return in;
  }
  box = BoxWithAlt_t(northEast, southWest);
  return in;
}

}  // namespace geo
