/*
 * Widens a plain box to one with unknown altitudes, compares boxes, and leaves streaming to the
 * templates in box_stream.
 */
#include "GEO_BoxWithAlt.h"

#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GEO_BoxStream.h"
#include "GEO_Box.h"

namespace geo {

BoxWithAlt_t::BoxWithAlt_t(Box_t const& box) {
  // An empty box has no meaningful corners to copy, so the default members stand.
  if (box.IsEmpty()) return;
  *this = BoxWithAlt_t(PositionWithAlt_t(box.NE(), glo::Optional_t<double>()),
                       PositionWithAlt_t(box.SW(), glo::Optional_t<double>()));
}

bool BoxWithAlt_t::operator==(BoxWithAlt_t const& other) const {
  // Corners count only when both boxes are filled.
  if (mEmpty || other.mEmpty) return mEmpty == other.mEmpty;
  return mNorthEast == other.mNorthEast && mSouthWest == other.mSouthWest;
}

doc::Output_t& operator<<(doc::Output_t& out, BoxWithAlt_t const& box) {
  return box_stream::Write<BoxWithAlt_t, PositionWithAlt_t>(out, box);
}

doc::Input_t& operator>>(doc::Input_t& in, BoxWithAlt_t& box) {
  return box_stream::Read<BoxWithAlt_t, PositionWithAlt_t>(in, box);
}

}  // namespace geo
