// Boolean operations on polygons with holes (difference, intersection, exclusive-or and
// union) by a scan-beam sweep, plus small helpers on the polygon records.
//
// A polygon is a list of contours; each contour is closed implicitly (the last vertex
// connects to the first). The inputs of a clip are read with the even-odd rule over all
// their contours; the result's contours carry hole flags (1 for a hole). Every array is
// allocated with malloc and released with free; a polygon owns its arrays.
#pragma once

struct gpc_vertex {
  double x;
  double y;
};

struct gpc_vertex_list {
  int num_vertices;
  gpc_vertex* vertex;  // null when num_vertices is 0
};

struct gpc_polygon {
  int num_contours;
  int* hole;                 // one flag per contour: 1 hole, 0 outer contour
  gpc_vertex_list* contour;  // both pointers null for an empty polygon
};

struct gpc_tristrip {
  int num_strips;
  gpc_vertex_list* strip;
};

enum gpc_op {
  GPC_DIFF = 0,   // subject minus clip
  GPC_INT = 1,    // intersection
  GPC_XOR = 2,    // exclusive-or
  GPC_UNION = 3,  // union
};

// The tolerance used when two coordinates are compared.
constexpr double GPC_EPSILON = 2.220446049250313e-16;

// Appends a copy of the contour with the given hole flag.
void gpc_add_contour(gpc_polygon* polygon, gpc_vertex_list* contour, int hole);

// result = subject op clip. result may be the same object as subject or clip; the input
// it replaces is freed.
void gpc_polygon_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_polygon* result);

// The same operation with the result as triangle strips.
void gpc_tristrip_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_tristrip* result);
void gpc_polygon_to_tristrip(gpc_polygon* polygon, gpc_tristrip* tristrip);

// Free every array and leave the record empty.
void gpc_free_polygon(gpc_polygon* polygon);
void gpc_free_tristrip(gpc_tristrip* tristrip);
void gpc_free_contour(gpc_vertex_list* contour);

// A deep copy. The destination's previous arrays are not freed.
void gpc_copy_polygon(gpc_polygon* destination, gpc_polygon* source);

// The number of vertices over all contours.
int gpc_polygon_vertex_count(gpc_polygon* polygon);

// upper receives the largest x and y, lower the smallest; untouched when there are no vertices.
void gpc_polygon_extents(gpc_polygon* polygon, gpc_vertex* upper, gpc_vertex* lower);

// Same contours in the same order with the same starting vertices and hole flags, vertices
// compared with GPC_EPSILON.
bool gpc_polygon_equals(gpc_polygon* a, gpc_polygon* b);

// Whether the point lies inside the area that the contours and their hole flags describe.
bool gpc_pnt_in_polygon(gpc_polygon* polygon, gpc_vertex* point);
