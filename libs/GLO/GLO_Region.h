// An area in the plane made of outer contours and holes, with the Boolean operations of
// the polygon clipper, containment, extents and iteration over contours and vertices.
#pragma once

#include "GLO_Clipper.h"

namespace glo {

class RegionBase_t {
 public:
  // The clipper's operation numbers.
  enum RegionOperation_t {
    eDifference = GPC_DIFF,
    eIntersection = GPC_INT,
    eExclusiveOr = GPC_XOR,
    eUnion = GPC_UNION,
  };

  class vertex_iterator {
   public:
    vertex_iterator(gpc_vertex_list* contour, int index) : mContour(contour), mIndex(index) {}
    gpc_vertex& operator*() const { return mContour->vertex[mIndex]; }
    gpc_vertex* operator->() const { return &mContour->vertex[mIndex]; }
    // Stops at the end of the contour.
    vertex_iterator& operator++() {
      if (mContour != nullptr && mIndex < mContour->num_vertices) ++mIndex;
      return *this;
    }
    bool operator==(const vertex_iterator& o) const { return mContour == o.mContour && mIndex == o.mIndex; }
    bool operator!=(const vertex_iterator& o) const { return !(*this == o); }

   private:
    gpc_vertex_list* mContour;  // null for a contour without vertices
    int mIndex;
  };

  class polyline_iterator {
   public:
    polyline_iterator(gpc_polygon* polygon, int index) : mPolygon(polygon), mIndex(index) {}
    gpc_vertex_list& operator*() const { return mPolygon->contour[mIndex]; }
    gpc_vertex_list* operator->() const { return &mPolygon->contour[mIndex]; }
    // Stops at the end of the region.
    polyline_iterator& operator++() {
      if (mPolygon != nullptr && mIndex < mPolygon->num_contours) ++mIndex;
      return *this;
    }
    bool Equals(const polyline_iterator& o) const { return mPolygon == o.mPolygon && mIndex == o.mIndex; }
    bool operator==(const polyline_iterator& o) const { return Equals(o); }
    bool operator!=(const polyline_iterator& o) const { return !Equals(o); }

    // An outer contour, not a hole.
    bool Positive() const { return mPolygon->hole[mIndex] == 0; }
    vertex_iterator VertexListBegin() const { return vertex_iterator(Contour(), 0); }
    vertex_iterator VertexListEnd() const { return vertex_iterator(Contour(), VertexListSize()); }
    int VertexListSize() const { return mPolygon->contour[mIndex].num_vertices; }

   private:
    gpc_vertex_list* Contour() const {
      gpc_vertex_list* c = &mPolygon->contour[mIndex];
      return c->num_vertices > 0 ? c : nullptr;
    }

    gpc_polygon* mPolygon;  // null for an empty region
    int mIndex;
  };

  RegionBase_t();
  RegionBase_t(const RegionBase_t& other);
  // a op b.
  RegionBase_t(const RegionBase_t& a, const RegionBase_t& b, RegionOperation_t op);
  virtual ~RegionBase_t();

  void Assign(const RegionBase_t& other);
  RegionBase_t& operator=(const RegionBase_t& other) {
    Assign(other);
    return *this;
  }

  // This region becomes this op other.
  void Union(const RegionBase_t& other);
  void Subtract(const RegionBase_t& other);
  void Intersect(const RegionBase_t& other);
  void ExclusiveOr(const RegionBase_t& other);

  // Appends a copy of the contour as an outer contour, without clipping.
  void AddContour(const gpc_vertex_list& contour);

  bool IsNull() const { return mPolygon->num_contours == 0; }
  // upper receives the largest x and y, lower the smallest; untouched without vertices.
  void Extents(gpc_vertex& upper, gpc_vertex& lower) const;
  bool Contains(const gpc_vertex& point) const;
  // The same area, whatever the contours, their starting points and vertex orders.
  bool IsEqual(const RegionBase_t& other) const;

  polyline_iterator begin() const;
  polyline_iterator end() const;

 private:
  void Apply(const RegionBase_t& other, gpc_op op);

  gpc_polygon* mPolygon;  // owned; always exists
};

}  // namespace glo
