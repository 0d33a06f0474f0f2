/*
 * Wraps one heap-allocated clipper polygon per region and passes the Boolean operations,
 * containment and extents to the gpc functions. The polygon struct is created by each constructor
 * and lives until the destructor; assignment and clipping replace only its contents, so the other
 * methods can use mPolygon without a null check.
 */
#include "GLO_Region.h"

#include <new>

namespace glo {

namespace {

gpc_polygon* NewPolygon() { return new gpc_polygon{0, nullptr, nullptr}; }

}  // namespace

RegionBase_t::RegionBase_t() : mPolygon(NewPolygon()) {}

RegionBase_t::RegionBase_t(const RegionBase_t& other) : mPolygon(NewPolygon()) {
  gpc_copy_polygon(mPolygon, other.mPolygon);
}

RegionBase_t::RegionBase_t(const RegionBase_t& a, const RegionBase_t& b, RegionOperation_t op)
    : mPolygon(NewPolygon()) {
  gpc_polygon_clip(static_cast<gpc_op>(op), a.mPolygon, b.mPolygon, mPolygon);
}

RegionBase_t::~RegionBase_t() {
  gpc_free_polygon(mPolygon);
  delete mPolygon;
}

void RegionBase_t::Assign(const RegionBase_t& other) {
  // Without this test, self-assignment would free the contours it is about to copy.
  if (&other == this) return;
  gpc_free_polygon(mPolygon);
  gpc_copy_polygon(mPolygon, other.mPolygon);
}

void RegionBase_t::Apply(const RegionBase_t& other, gpc_op op) {
  // This region is both the first operand and the destination, so Subtract means this minus other.
  gpc_polygon_clip(op, mPolygon, other.mPolygon, mPolygon);
}

void RegionBase_t::Union(const RegionBase_t& other) { Apply(other, GPC_UNION); }
void RegionBase_t::Subtract(const RegionBase_t& other) { Apply(other, GPC_DIFF); }
void RegionBase_t::Intersect(const RegionBase_t& other) { Apply(other, GPC_INT); }
void RegionBase_t::ExclusiveOr(const RegionBase_t& other) { Apply(other, GPC_XOR); }

void RegionBase_t::AddContour(const gpc_vertex_list& contour) {
  // The final 0 marks the contour as no hole, which is what Positive() tests.
  gpc_add_contour(mPolygon, const_cast<gpc_vertex_list*>(&contour), 0);
}

void RegionBase_t::Extents(gpc_vertex& upper, gpc_vertex& lower) const {
  gpc_polygon_extents(mPolygon, &upper, &lower);
}

bool RegionBase_t::Contains(const gpc_vertex& point) const {
  if (IsNull()) return false;
  gpc_vertex p = point;
  return gpc_pnt_in_polygon(mPolygon, &p);
}

bool RegionBase_t::IsEqual(const RegionBase_t& other) const {
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  // ExclusiveOr overwrites its left side, so it works on a copy. Equal areas cancel out and leave
  // no contours.
  RegionBase_t difference(*this);
  difference.ExclusiveOr(other);
  return difference.IsNull();
}

RegionBase_t::polyline_iterator RegionBase_t::begin() const {
  return polyline_iterator(IsNull() ? nullptr : mPolygon, 0);
}

RegionBase_t::polyline_iterator RegionBase_t::end() const {
  // An empty region gives a null polygon and index 0 here and in begin(), so a loop ends at once.
  return polyline_iterator(IsNull() ? nullptr : mPolygon, mPolygon->num_contours);
}

}  // namespace glo
