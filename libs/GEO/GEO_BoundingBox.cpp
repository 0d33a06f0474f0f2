/*
 * Copies a non-empty box's two corners into the four plain edge values.
 */
#include "GEO_BoundingBox.h"

#include "GEO_Box.h"

namespace geo {

BoundingBox_t::BoundingBox_t(Box_t const& box)
    : mNELat(box.NE().Lat()), mNELon(box.NE().Lon()), mSWLat(box.SW().Lat()), mSWLon(box.SW().Lon()) {}

}  // namespace geo
