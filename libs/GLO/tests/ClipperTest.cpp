// The polygon clipper: a table of small cases, then random operations checked against
// shapely (areas and point containment), exclusive-or equality and in-place operations.

#include "GLO_Clipper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "TLX_Spawn.h"
#include "TLX_TestPaths.h"

namespace clipper_test {

using Ring = std::vector<gpc_vertex>;

struct Poly {
  gpc_polygon p{0, nullptr, nullptr};
  Poly() = default;
  Poly(std::initializer_list<Ring> rings, std::initializer_list<int> holes = {}) {
    auto h = holes.begin();
    for (const Ring& r : rings) Add(r, h != holes.end() ? *h++ : 0);
  }
  Poly(const Poly&) = delete;
  Poly& operator=(const Poly&) = delete;
  ~Poly() { gpc_free_polygon(&p); }
  void Add(const Ring& r, int hole = 0) {
    gpc_vertex_list list{static_cast<int>(r.size()), const_cast<gpc_vertex*>(r.data())};
    gpc_add_contour(&p, &list, hole);
  }
  gpc_polygon* operator->() { return &p; }
  gpc_polygon* get() { return &p; }
};

Ring Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double RingArea(const gpc_vertex_list& v) {
  double a = 0.0;
  for (int i = 0; i < v.num_vertices; ++i) {
    const gpc_vertex& p = v.vertex[i];
    const gpc_vertex& q = v.vertex[(i + 1) % v.num_vertices];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2.0;
}

// Outer contours add their area, holes take theirs away.
double Area(const gpc_polygon& p) {
  double a = 0.0;
  for (int c = 0; c < p.num_contours; ++c) {
    const double r = std::fabs(RingArea(p.contour[c]));
    a += p.hole[c] ? -r : r;
  }
  return a;
}

int Holes(const gpc_polygon& p) {
  int n = 0;
  for (int c = 0; c < p.num_contours; ++c) n += p.hole[c];
  return n;
}

bool Inside(gpc_polygon* p, double x, double y) {
  gpc_vertex v{x, y};
  return gpc_pnt_in_polygon(p, &v);
}

// ---------------------------------------------------------------------------------------

TEST(ClipperTest, TableOfCases) {
  struct Case {
    const char* name;
    gpc_op op;
    std::vector<Ring> subject;
    std::vector<Ring> clip;
    double area;
    int contours;
    int holes;
  };
  const std::vector<Case> cases = {
      {"union of disjoint squares", GPC_UNION, {Square(0, 0, 1, 1)}, {Square(2, 0, 3, 1)}, 2.0, 2, 0},
      {"difference of inner square", GPC_DIFF, {Square(0, 0, 4, 4)}, {Square(1, 1, 3, 3)}, 12.0, 2, 1},
      {"intersection of disjoint squares", GPC_INT, {Square(0, 0, 1, 1)}, {Square(2, 2, 3, 3)}, 0.0, 0, 0},
      {"intersection with empty clip", GPC_INT, {Square(0, 0, 1, 1)}, {}, 0.0, 0, 0},
      {"union with empty clip", GPC_UNION, {Square(0, 0, 1, 1)}, {}, 1.0, 1, 0},
      {"difference of empty subject", GPC_DIFF, {}, {Square(0, 0, 1, 1)}, 0.0, 0, 0},
      {"union of empty subject", GPC_UNION, {}, {Square(0, 0, 1, 1)}, 1.0, 1, 0},
      {"xor of empty clip", GPC_XOR, {Square(0, 0, 1, 1)}, {}, 1.0, 1, 0},
      {"overlapping squares, union", GPC_UNION, {Square(0, 0, 2, 2)}, {Square(1, 1, 3, 3)}, 7.0, 1, 0},
      {"overlapping squares, intersection", GPC_INT, {Square(0, 0, 2, 2)}, {Square(1, 1, 3, 3)}, 1.0, 1, 0},
      {"overlapping squares, difference", GPC_DIFF, {Square(0, 0, 2, 2)}, {Square(1, 1, 3, 3)}, 3.0, 1, 0},
      {"overlapping squares, xor", GPC_XOR, {Square(0, 0, 2, 2)}, {Square(1, 1, 3, 3)}, 6.0, 2, 0},
      {"squares sharing an edge, union", GPC_UNION, {Square(0, 0, 1, 1)}, {Square(1, 0, 2, 1)}, 2.0, 1, 0},
      {"squares sharing an edge, intersection", GPC_INT, {Square(0, 0, 1, 1)}, {Square(1, 0, 2, 1)}, 0.0, 0, 0},
      {"identical squares, xor", GPC_XOR, {Square(0, 0, 1, 1)}, {Square(0, 0, 1, 1)}, 0.0, 0, 0},
      {"identical squares, union", GPC_UNION, {Square(0, 0, 1, 1)}, {Square(0, 0, 1, 1)}, 1.0, 1, 0},
      {"squares touching at a corner, union", GPC_UNION, {Square(0, 0, 1, 1)}, {Square(1, 1, 2, 2)}, 2.0, 2, 0},
      {"cross, union", GPC_UNION, {Square(0, 1, 3, 2)}, {Square(1, 0, 2, 3)}, 5.0, 1, 0},
      {"cross, xor", GPC_XOR, {Square(0, 1, 3, 2)}, {Square(1, 0, 2, 3)}, 4.0, 4, 0},
      {"frame minus island gives frame", GPC_DIFF,
       {Square(0, 0, 10, 10), Square(2, 2, 8, 8)}, {Square(4, 4, 6, 6)}, 64.0, 2, 1},
      {"frame union island gives island in hole", GPC_UNION,
       {Square(0, 0, 10, 10), Square(2, 2, 8, 8)}, {Square(4, 4, 6, 6)}, 68.0, 3, 1},
      {"overlapping contours read even-odd", GPC_UNION,
       {Square(0, 0, 2, 2), Square(1, 0, 3, 2)}, {}, 4.0, 2, 0},
      {"triangles crossing", GPC_INT,
       {{{0, 0}, {4, 0}, {2, 4}}}, {{{0, 3}, {4, 3}, {2, -1}}}, 5.25, 1, 0},
      {"bow tie read even-odd", GPC_UNION, {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, {}, 2.0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poly s, k, r;
    for (const Ring& ring : c.subject) s.Add(ring);
    for (const Ring& ring : c.clip) k.Add(ring);
    gpc_polygon_clip(c.op, s.get(), k.get(), r.get());
    EXPECT_NEAR(Area(r.p), c.area, 1e-12);
    EXPECT_EQ(r->num_contours, c.contours);
    EXPECT_EQ(Holes(r.p), c.holes);
  }
}

TEST(ClipperTest, ContainmentOfSquareWithHole) {
  Poly p({Square(0, 0, 10, 10), Square(4, 4, 6, 6)}, {0, 1});
  EXPECT_FALSE(Inside(p.get(), 5, 5));
  EXPECT_TRUE(Inside(p.get(), 2, 2));
  EXPECT_FALSE(Inside(p.get(), 11, 5));
  Poly empty;
  EXPECT_FALSE(Inside(empty.get(), 0, 0));

  // Top and right edges count as inside, bottom and left as outside.
  Poly sq({Square(0, 0, 1, 1)});
  EXPECT_TRUE(Inside(sq.get(), 0.5, 1.0));
  EXPECT_TRUE(Inside(sq.get(), 1.0, 0.5));
  EXPECT_FALSE(Inside(sq.get(), 0.5, 0.0));
  EXPECT_FALSE(Inside(sq.get(), 0.0, 0.5));

  // An island inside a hole of a clip result is inside.
  Poly frame({Square(0, 0, 10, 10), Square(2, 2, 8, 8)});
  Poly island({Square(4, 4, 6, 6)});
  Poly r;
  gpc_polygon_clip(GPC_UNION, frame.get(), island.get(), r.get());
  EXPECT_TRUE(Inside(r.get(), 5, 5));
  EXPECT_FALSE(Inside(r.get(), 3, 3));
  EXPECT_TRUE(Inside(r.get(), 1, 1));
}

TEST(ClipperTest, InPlaceGivesTheSameContoursAndFreesTheInput) {
  for (gpc_op op : {GPC_DIFF, GPC_INT, GPC_XOR, GPC_UNION}) {
    Poly a({Square(0, 0, 4, 4), Square(1, 1, 2, 2)});
    Poly b({{{3, -1}, {6, 2}, {3, 5}, {0, 2}}});
    Poly fresh;
    gpc_polygon_clip(op, a.get(), b.get(), fresh.get());
    gpc_polygon_clip(op, a.get(), b.get(), a.get());  // ASan reports a leak or a reuse
    EXPECT_TRUE(gpc_polygon_equals(a.get(), fresh.get())) << op;
    Poly c({Square(0, 0, 4, 4), Square(1, 1, 2, 2)});
    gpc_polygon_clip(op, c.get(), b.get(), b.get());
    EXPECT_TRUE(gpc_polygon_equals(b.get(), fresh.get())) << op;
  }
  // Trivial results free an input that is also the result.
  Poly a({Square(0, 0, 1, 1)});
  Poly empty;
  gpc_polygon_clip(GPC_INT, a.get(), empty.get(), a.get());
  EXPECT_EQ(a->num_contours, 0);
  EXPECT_EQ(a->contour, nullptr);
  // A difference whose clip contributes nothing still frees the old subject.
  Poly s({Square(0, 0, 1, 1)});
  Poly far({Square(5, 5, 6, 6)});
  gpc_polygon_clip(GPC_INT, s.get(), far.get(), s.get());
  EXPECT_EQ(s->num_contours, 0);
}

TEST(ClipperTest, BoundingBoxTestLeavesInputsUnchanged) {
  Poly s({Square(0, 0, 1, 1), Square(10, 10, 11, 11)});
  Poly c({Square(0.5, 0.5, 2, 2), Square(20, 20, 21, 21)});
  Poly s0, c0;
  gpc_copy_polygon(s0.get(), s.get());
  gpc_copy_polygon(c0.get(), c.get());
  Poly r;
  gpc_polygon_clip(GPC_INT, s.get(), c.get(), r.get());
  EXPECT_NEAR(Area(r.p), 0.25, 1e-12);
  EXPECT_TRUE(gpc_polygon_equals(s.get(), s0.get()));
  EXPECT_TRUE(gpc_polygon_equals(c.get(), c0.get()));
}

TEST(ClipperTest, EqualsExtentsCountsAndCopies) {
  Poly a({Square(0, 0, 1, 1), Square(2, 2, 3, 3)});
  Poly b({Square(1e-17, 0, 1, 1), Square(2, 2, 3, 3)});
  Poly swapped({Square(2, 2, 3, 3), Square(0, 0, 1, 1)});
  Poly moved({Square(1e-9, 0, 1, 1), Square(2, 2, 3, 3)});
  EXPECT_TRUE(gpc_polygon_equals(a.get(), a.get()));
  EXPECT_TRUE(gpc_polygon_equals(a.get(), b.get()));
  EXPECT_FALSE(gpc_polygon_equals(a.get(), swapped.get()));
  EXPECT_FALSE(gpc_polygon_equals(a.get(), moved.get()));
  Poly holed({Square(0, 0, 1, 1), Square(2, 2, 3, 3)}, {0, 1});
  EXPECT_FALSE(gpc_polygon_equals(a.get(), holed.get()));
  Poly e1, e2;
  EXPECT_TRUE(gpc_polygon_equals(e1.get(), e2.get()));

  EXPECT_EQ(gpc_polygon_vertex_count(a.get()), 8);
  EXPECT_EQ(gpc_polygon_vertex_count(e1.get()), 0);

  gpc_vertex upper{-7, -7}, lower{7, 7};
  Poly noVertices;
  noVertices.Add(Ring{});
  gpc_polygon_extents(noVertices.get(), &upper, &lower);
  EXPECT_EQ(upper.x, -7);
  EXPECT_EQ(lower.y, 7);
  Poly tri({{{1, 5}, {-2, 3}, {4, -1}}});
  gpc_polygon_extents(tri.get(), &upper, &lower);
  EXPECT_EQ(upper.x, 4);
  EXPECT_EQ(upper.y, 5);
  EXPECT_EQ(lower.x, -2);
  EXPECT_EQ(lower.y, -1);

  Poly copy;
  gpc_copy_polygon(copy.get(), holed.get());
  EXPECT_TRUE(gpc_polygon_equals(copy.get(), holed.get()));
  EXPECT_NE(copy->contour[0].vertex, holed->contour[0].vertex);
  Poly emptyCopy;
  gpc_copy_polygon(emptyCopy.get(), e1.get());
  EXPECT_EQ(emptyCopy->num_contours, 0);
  EXPECT_EQ(emptyCopy->hole, nullptr);

  gpc_vertex_list contour{0, nullptr};
  Poly withEmpty;
  gpc_add_contour(withEmpty.get(), &contour, 1);
  EXPECT_EQ(withEmpty->num_contours, 1);
  EXPECT_EQ(withEmpty->contour[0].vertex, nullptr);
  EXPECT_EQ(withEmpty->hole[0], 1);
  gpc_free_contour(&copy->contour[0]);
  EXPECT_EQ(copy->contour[0].num_vertices, 0);
  EXPECT_EQ(copy->contour[0].vertex, nullptr);
}

TEST(ClipperTest, TristripsCoverTheResult) {
  Poly a({Square(0, 0, 4, 4), Square(1, 1, 2, 2)});
  Poly b({{{3, -1}, {6, 2}, {3, 5}, {0, 2}}});
  for (gpc_op op : {GPC_DIFF, GPC_INT, GPC_XOR, GPC_UNION}) {
    Poly r;
    gpc_polygon_clip(op, a.get(), b.get(), r.get());
    gpc_tristrip t{0, nullptr};
    gpc_tristrip_clip(op, a.get(), b.get(), &t);
    double area = 0.0;
    for (int s = 0; s < t.num_strips; ++s) {
      const gpc_vertex_list& v = t.strip[s];
      for (int i = 0; i + 2 < v.num_vertices; ++i) {
        const gpc_vertex &p = v.vertex[i], &q = v.vertex[i + 1], &w = v.vertex[i + 2];
        area += std::fabs((q.x - p.x) * (w.y - p.y) - (w.x - p.x) * (q.y - p.y)) / 2.0;
      }
    }
    EXPECT_NEAR(area, Area(r.p), 1e-9) << op;
    gpc_free_tristrip(&t);
    EXPECT_EQ(t.num_strips, 0);
  }
  gpc_tristrip t{0, nullptr};
  gpc_polygon_to_tristrip(a.get(), &t);
  EXPECT_GT(t.num_strips, 0);
  gpc_free_tristrip(&t);
}

// ---------------------------------------------------------------------------------------
// Random operations against shapely

class Random_t {
 public:
  explicit Random_t(uint32_t seed) : mGen(seed) {}
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (mGen() / 4294967296.0); }
  int Int(int lo, int hi) { return lo + static_cast<int>(mGen() % static_cast<uint32_t>(hi - lo + 1)); }

 private:
  std::mt19937 mGen;
};

// Star-shaped contours with float coordinates, the same snapped to a coarse grid (many
// shared vertices, horizontal and collinear edges), self-crossing scribbles and
// axis-aligned rectangles on a grid (coincident edges).
Ring RandomRing(Random_t& rnd, int kind) {
  Ring r;
  if (kind == 2) {
    const int n = rnd.Int(3, 7);
    for (int i = 0; i < n; ++i) r.push_back({rnd.Uniform(0, 10), rnd.Uniform(0, 10)});
    return r;
  }
  if (kind == 3) {
    const double x0 = rnd.Int(0, 8), y0 = rnd.Int(0, 8);
    return Square(x0, y0, x0 + rnd.Int(1, 4), y0 + rnd.Int(1, 4));
  }
  const double cx = rnd.Uniform(2, 8), cy = rnd.Uniform(2, 8);
  const int n = rnd.Int(3, 10);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(rnd.Uniform(0, 2 * M_PI));
  std::sort(angles.begin(), angles.end());
  for (double a : angles) {
    const double radius = rnd.Uniform(0.5, 4.5);
    double x = cx + radius * std::cos(a), y = cy + radius * std::sin(a);
    if (kind == 1) {
      x = std::round(x);
      y = std::round(y);
    }
    r.push_back({x, y});
  }
  return r;
}

void WritePoly(std::ostream& os, const gpc_polygon& p) {
  os << p.num_contours << "\n";
  for (int c = 0; c < p.num_contours; ++c) {
    os << p.contour[c].num_vertices;
    for (int i = 0; i < p.contour[c].num_vertices; ++i) {
      os << " " << p.contour[c].vertex[i].x << " " << p.contour[c].vertex[i].y;
    }
    os << "\n";
  }
}

std::string Python() {
  // The system interpreter carries the Debian shapely package.
  return std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3";
}

TEST(ClipperTest, RandomOperationsAgreeWithShapely) {
  constexpr int kCases = 1000;
  constexpr int kPoints = 25;
  Random_t rnd(20240607u);
  struct Case {
    gpc_op op;
    Poly s, c, r;
    std::vector<gpc_vertex> points;
  };
  std::vector<Case> cases(kCases);
  const std::string dir = tlx::test::SourceDir();
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = std::string(tmp ? tmp : "/tmp") + "/clipper_oracle_" + std::to_string(::getpid());
  std::ofstream in(base + ".in");
  in.precision(17);
  in << kCases << "\n";
  for (int k = 0; k < kCases; ++k) {
    Case& cs = cases[k];
    cs.op = static_cast<gpc_op>(k % 4);
    const int kind = (k / 4) % 4;
    for (Poly* p : {&cs.s, &cs.c}) {
      const int contours = rnd.Int(1, 3);
      for (int i = 0; i < contours; ++i) p->Add(RandomRing(rnd, kind));
    }
    for (int i = 0; i < kPoints; ++i) cs.points.push_back({rnd.Uniform(-0.5, 12.5), rnd.Uniform(-0.5, 12.5)});
    in << cs.op << "\n";
    WritePoly(in, cs.s.p);
    WritePoly(in, cs.c.p);
    in << kPoints;
    for (const gpc_vertex& v : cs.points) in << " " << v.x << " " << v.y;
    in << "\n";
  }
  in.close();

  ASSERT_EQ(tlx::test::Spawn({Python(), dir + "/libs/GLO/tests/clipper_oracle.py", base + ".in", base + ".out"}), 0);
  std::ifstream out(base + ".out");

  int checked = 0;
  for (int k = 0; k < kCases; ++k) {
    Case& cs = cases[k];
    double area = 0;
    std::string bits;
    ASSERT_TRUE(out >> area >> bits) << "case " << k;
    SCOPED_TRACE("case " + std::to_string(k) + " op " + std::to_string(cs.op));
    gpc_polygon_clip(cs.op, cs.s.get(), cs.c.get(), cs.r.get());
    EXPECT_NEAR(Area(cs.r.p), area, 1e-7 * (1.0 + area));
    ASSERT_EQ(bits.size(), cs.points.size());
    for (size_t i = 0; i < cs.points.size(); ++i) {
      EXPECT_EQ(Inside(cs.r.get(), cs.points[i].x, cs.points[i].y), bits[i] == '1')
          << "point " << cs.points[i].x << " " << cs.points[i].y;
    }

    // The result and a copy listed from other start vertices in another order are equal.
    Poly shuffled;
    for (int c = cs.r->num_contours - 1; c >= 0; --c) {
      const gpc_vertex_list& v = cs.r->contour[c];
      Ring ring(v.vertex, v.vertex + v.num_vertices);
      std::rotate(ring.begin(), ring.begin() + (c % v.num_vertices), ring.end());
      shuffled.Add(ring, cs.r->hole[c]);
    }
    gpc_polygon_clip(GPC_XOR, shuffled.get(), cs.r.get(), shuffled.get());
    EXPECT_EQ(shuffled->num_contours, 0);

    // The same operation in place gives the same contours.
    gpc_polygon_clip(cs.op, cs.s.get(), cs.c.get(), cs.s.get());
    EXPECT_TRUE(gpc_polygon_equals(cs.s.get(), cs.r.get()));
    ++checked;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(checked, kCases);
  std::remove((base + ".in").c_str());
  std::remove((base + ".out").c_str());
}

}  // namespace clipper_test
