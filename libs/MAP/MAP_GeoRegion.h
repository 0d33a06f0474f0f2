// A polygon region of map positions: made from an engine outline, joined with others by
// union, and handed back as outlines (geodesy polylines with their outer-or-hole flag, or
// engine position lists). The plane is that of the semicircle values themselves.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "GEO_Polyline.h"

struct scposn_type;

namespace glo {
class RegionBase_t;
}

namespace geo {

class Region_t {
 public:
  Region_t();
  // The area inside the outline (closed from its last vertex back to its first).
  explicit Region_t(std::vector<scposn_type> const& outline);
  Region_t(Region_t const& other);
  Region_t& operator=(Region_t const& other);
  ~Region_t();

  // This region becomes its union with the other.
  Region_t& operator+=(Region_t const& other);
  bool IsEmpty() const;

  // The outlines, each with true for an outer outline and false for a hole.
  std::unique_ptr<std::vector<std::pair<Polyline_t, bool>>> CreatePolylineList() const;
  // The outlines as engine position lists, outer outlines and holes in the region's order.
  std::unique_ptr<std::vector<std::vector<scposn_type>>> CreateMdbPolylineList() const;

 private:
  std::unique_ptr<glo::RegionBase_t> mRegion;
};

}  // namespace geo
