/*
 * Copies semicircle values between the engine's plain records and the geodesy types, in both
 * directions. A box travels as two corners, north-east first and south-west second, so the
 * constructor's argument order matters.
 */
#include "MDB_Coordinates.h"

#include "GEO_Box.h"
#include "GEO_Position.h"

void scposn_type::cvt(geo::Position_t const& position) {
  lat = position.Lat();
  lon = position.Lon();
}

scposn_type::operator geo::Position_t() const { return geo::Position_t(geo::Semicircle_t(lat), geo::Semicircle_t(lon)); }

void MDB_bbox_type::cvt(geo::Box_t const& box) {
  north = box.NE().Lat();
  east = box.NE().Lon();
  south = box.SW().Lat();
  west = box.SW().Lon();
}

MDB_bbox_type::operator geo::Box_t() const {
  return geo::Box_t(geo::Position_t(geo::Semicircle_t(north), geo::Semicircle_t(east)),
                    geo::Position_t(geo::Semicircle_t(south), geo::Semicircle_t(west)));
}
