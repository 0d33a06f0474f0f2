/*
 * Wraps the polygon clipper's region. Semicircle positions go in as double vertices, longitude as
 * x and latitude as y, and come out rounded back to integers. Each object has a clipper region of
 * its own, so a union or assignment changes the left-hand object alone.
 */
#include "MAP_GeoRegion.h"

#include <cmath>

#include "GLO_Region.h"
#include "MDB_Coordinates.h"

namespace map_geo_region {

int32_t Semicircles(double value) {
  double const r = std::nearbyint(value);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

}  // namespace map_geo_region

namespace geo {

// The constructors all make a region and no move operations are declared, so a move copies. The
// methods rely on this and use mRegion without a null test.
Region_t::Region_t() : mRegion(std::make_unique<glo::RegionBase_t>()) {}

Region_t::Region_t(std::vector<scposn_type> const& outline) : Region_t() {
  // Fewer than three vertices enclose no area; the region stays empty.
  if (outline.size() < 3) return;
  std::vector<gpc_vertex> vertices(outline.size());
  for (std::size_t i = 0; i < outline.size(); ++i) {
    vertices[i].x = outline[i].lon;
    vertices[i].y = outline[i].lat;
  }
  gpc_vertex_list contour;
  contour.num_vertices = static_cast<int>(vertices.size());
  contour.vertex = vertices.data();
  // A contour added as it is may wind either way or cross itself: its union with the
  // empty region gives the clipper's own form of the area.
  glo::RegionBase_t raw;
  raw.AddContour(contour);
  mRegion->Union(raw);
}

Region_t::Region_t(Region_t const& other) : mRegion(std::make_unique<glo::RegionBase_t>(*other.mRegion)) {}

Region_t& Region_t::operator=(Region_t const& other) {
  if (this != &other) mRegion->Assign(*other.mRegion);
  return *this;
}

// Defined here because the header only forward-declares glo::RegionBase_t, and unique_ptr needs
// the complete type to delete it.
Region_t::~Region_t() = default;

Region_t& Region_t::operator+=(Region_t const& other) {
  mRegion->Union(*other.mRegion);
  return *this;
}

bool Region_t::IsEmpty() const { return mRegion->IsNull(); }

std::unique_ptr<std::vector<std::pair<Polyline_t, bool>>> Region_t::CreatePolylineList() const {
  auto out = std::make_unique<std::vector<std::pair<Polyline_t, bool>>>();
  for (auto it = mRegion->begin(); it != mRegion->end(); ++it) {
    Polyline_t line;
    for (auto v = it.VertexListBegin(); v != it.VertexListEnd(); ++v) {
      scposn_type p;
      p.lat = map_geo_region::Semicircles(v->y);
      p.lon = map_geo_region::Semicircles(v->x);
      line.push_back(static_cast<Position_t>(p));
    }
    out->emplace_back(std::move(line), it.Positive());
  }
  return out;
}

// Holes are not marked in this form; a caller that must tell them apart needs CreatePolylineList.
std::unique_ptr<std::vector<std::vector<scposn_type>>> Region_t::CreateMdbPolylineList() const {
  auto out = std::make_unique<std::vector<std::vector<scposn_type>>>();
  for (auto it = mRegion->begin(); it != mRegion->end(); ++it) {
    std::vector<scposn_type> line;
    for (auto v = it.VertexListBegin(); v != it.VertexListEnd(); ++v) {
      scposn_type p;
      p.lat = map_geo_region::Semicircles(v->y);
      p.lon = map_geo_region::Semicircles(v->x);
      line.push_back(p);
    }
    out->push_back(std::move(line));
  }
  return out;
}

}  // namespace geo
