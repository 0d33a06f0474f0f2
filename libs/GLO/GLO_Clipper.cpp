// The polygon clipper: a bottom-up scan-beam sweep over the non-horizontal edges of both
// polygons.
//
// Both inputs are read with the even-odd rule. Horizontal edges never change the parity
// of a point just above or just below a scan line, so they are dropped; the result's
// horizontal edges come back out of the sweep wherever the state above a scan line
// differs from the state below it.
//
// Tables: the local minima table (bounds sorted by the y of their lowest vertex), the
// scan-beam table (the sorted distinct y of every vertex that counts), the active edge
// table of the current beam (edges grouped into bundles of coincident edges) and the
// intersection table of the beam. Output polygons are open chains of vertices that grow
// at both ends while the sweep runs; each end is held by the bundle (or the horizontal
// run along the scan line) that continues it.
//
// At every point where the sweep meets a vertex or an intersection, the rays leaving the
// point are taken in counter-clockwise order with the result's state in each sector
// between them. Each maximal run of sectors inside the result is a corner of the result
// at the point: the chain arriving along the run's last ray continues out along its
// first ray. Chains are kept so that the result lies on their left, which makes outer
// contours counter-clockwise and holes clockwise.

#include "GLO_Clipper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <vector>

#include "BASE_Exception.h"

namespace {

constexpr int kSubject = 0;
constexpr int kClip = 1;

[[noreturn]] void MallocFailure(const char* what) {
  std::fprintf(stderr, "gpc malloc failure: %s\n", what);
  // A failed allocation is a failure: the process must not report success.
  std::exit(EXIT_FAILURE);
}

template <typename T>
T* Allocate(size_t count, const char* what) {
  if (count == 0) return nullptr;
  if (count > SIZE_MAX / sizeof(T)) MallocFailure(what);
  void* p = std::malloc(count * sizeof(T));
  if (p == nullptr) MallocFailure(what);
  return static_cast<T*>(p);
}

// ---------------------------------------------------------------------------------------
// Edges, bounds and the local minima table

struct edge_shape {
  gpc_vertex bot;          // lower end
  gpc_vertex top;          // upper end
  int type;                // kSubject or kClip
  edge_shape* succ;        // the next edge up the same bound
  edge_shape* next_bound;  // the next bound that starts at the same local minimum
  double xb;               // x at the bottom of the current scan beam
  double xt;               // x at the top of the current scan beam
  double dx;               // change of x per unit of y
  const void* line;        // during a scan line: the bundle that carries the edge on upward
};

struct lmt_shape {
  double y;
  edge_shape* first_bound;
  lmt_shape* next;
};

double XAt(const edge_shape* e, double y) {
  if (y == e->top.y) return e->top.x;
  if (y == e->bot.y) return e->bot.x;
  return e->bot.x + (e->top.x - e->bot.x) * ((y - e->bot.y) / (e->top.y - e->bot.y));
}

bool IsOptimal(const gpc_vertex_list& c, int i) {
  const int n = c.num_vertices;
  const double y = c.vertex[i].y;
  return c.vertex[(i + n - 1) % n].y != y || c.vertex[(i + 1) % n].y != y;
}

int CountOptimalVertices(const gpc_polygon* p) {
  int total = 0;
  for (int c = 0; c < p->num_contours; ++c) {
    const gpc_vertex_list& contour = p->contour[c];
    if (contour.num_vertices <= 0) continue;
    for (int i = 0; i < contour.num_vertices; ++i) {
      if (IsOptimal(contour, i)) ++total;
    }
  }
  return total;
}

// Builds the local minima table of both polygons. The index maps a y value to the link
// that points at the table node with that y, so a bound finds its node without a walk
// from the head; it lives only while the tables are built.
class LmtBuilder_t {
 public:
  explicit LmtBuilder_t(lmt_shape** head) : mHead(head) {}

  void InsertBound(edge_shape* bound) {
    lmt_shape* node = FindOrCreateNode(bound->bot.y);
    // Sorted by bottom x, then by dx.
    edge_shape** link = &node->first_bound;
    while (*link != nullptr &&
           ((*link)->bot.x < bound->bot.x ||
            ((*link)->bot.x == bound->bot.x && (*link)->dx <= bound->dx))) {
      link = &(*link)->next_bound;
    }
    bound->next_bound = *link;
    *link = bound;
  }

 private:
  lmt_shape* NewNode(double y, lmt_shape* next) {
    lmt_shape* node = Allocate<lmt_shape>(1, "LMT insertion");
    node->y = y;
    node->first_bound = nullptr;
    node->next = next;
    return node;
  }

  lmt_shape* FindOrCreateNode(double y) {
    auto it = mIndex.lower_bound(y);
    if (it != mIndex.end()) {
      lmt_shape** link = it->second;
      if ((*link)->y == y) return *link;
      // Link a new node in front of the node with the next larger y.
      lmt_shape* node = NewNode(y, *link);
      *link = node;
      it->second = &node->next;
      mIndex.emplace_hint(it, y, link);
      return node;
    }
    lmt_shape** link = mHead;
    if (!mIndex.empty()) {
      link = &(*mIndex.rbegin()->second)->next;
    }
    // The table's last node has no successor ("*lmt == NULL" in bound_list).
    if (*link != nullptr) ::base::except::Assert_t("libs/GLO/impl/GLO_PolygonClipping", 387);
    lmt_shape* node = NewNode(y, nullptr);
    *link = node;
    mIndex.emplace(y, link);
    return node;
  }

  lmt_shape** mHead;
  std::map<double, lmt_shape**> mIndex;
};

// Builds the edges and bounds of one polygon, adds them to the local minima table and
// appends the y of every counted vertex to the scan-beam table. Contours whose vertex
// count was negated by the bounding-box test are skipped and their counts restored.
edge_shape* BuildLmt(gpc_polygon* p, int type, int optimalCount, LmtBuilder_t& lmt,
                     std::vector<double>& sbt) {
  edge_shape* table = Allocate<edge_shape>(static_cast<size_t>(optimalCount), "edge table creation");
  int used = 0;
  std::vector<int> edgeVertex;  // per non-horizontal edge: the index of its first vertex
  for (int c = 0; c < p->num_contours; ++c) {
    gpc_vertex_list& contour = p->contour[c];
    if (contour.num_vertices < 0) {
      contour.num_vertices = -contour.num_vertices;
      continue;
    }
    const int n = contour.num_vertices;
    if (n == 0) continue;
    for (int i = 0; i < n; ++i) {
      if (IsOptimal(contour, i)) sbt.push_back(contour.vertex[i].y);
    }
    edgeVertex.clear();
    for (int i = 0; i < n; ++i) {
      if (contour.vertex[i].y != contour.vertex[(i + 1) % n].y) edgeVertex.push_back(i);
    }
    const int m = static_cast<int>(edgeVertex.size());
    if (m == 0) continue;  // a flat contour encloses nothing
    BASE_ASSERT(used + m <= optimalCount);
    edge_shape* edges = table + used;
    used += m;
    for (int k = 0; k < m; ++k) {
      const gpc_vertex& a = contour.vertex[edgeVertex[k]];
      const gpc_vertex& b = contour.vertex[(edgeVertex[k] + 1) % n];
      edge_shape& e = edges[k];
      const bool up = b.y > a.y;
      e.bot = up ? a : b;
      e.top = up ? b : a;
      e.type = type;
      e.succ = nullptr;
      e.next_bound = nullptr;
      e.xb = e.xt = e.bot.x;
      e.dx = (e.top.x - e.bot.x) / (e.top.y - e.bot.y);
      e.line = nullptr;
    }
    auto rising = [&](int k) {
      const gpc_vertex& a = contour.vertex[edgeVertex[k]];
      const gpc_vertex& b = contour.vertex[(edgeVertex[k] + 1) % n];
      return b.y > a.y;
    };
    // A closed contour has both rising and falling edges. Start at a change of direction
    // so that runs of one direction are never split.
    int start = 0;
    while (rising(start) == rising((start + m - 1) % m)) ++start;
    for (int done = 0; done < m;) {
      const int first = (start + done) % m;
      const bool dir = rising(first);
      int len = 1;
      while (done + len < m && rising((start + done + len) % m) == dir) ++len;
      // Forward runs climb in contour order, backward runs against it.
      if (dir) {
        for (int j = 0; j + 1 < len; ++j) edges[(first + j) % m].succ = &edges[(first + j + 1) % m];
        lmt.InsertBound(&edges[first]);
      } else {
        for (int j = len - 1; j > 0; --j) edges[(first + j) % m].succ = &edges[(first + j - 1) % m];
        lmt.InsertBound(&edges[(first + len - 1) % m]);
      }
      done += len;
    }
  }
  return table;
}

// Marks contours that cannot contribute to a difference or an intersection by negating
// their vertex counts: clip contours whose bounding box meets no subject contour's box
// and, for an intersection, subject contours whose box meets no clip contour's box.
void MinimaxTest(gpc_polygon* subj, gpc_polygon* clip, gpc_op op) {
  struct Box_t {
    double xmin, ymin, xmax, ymax;
    bool valid;
  };
  auto boxes = [](const gpc_polygon* p) {
    std::vector<Box_t> out(static_cast<size_t>(p->num_contours));
    for (int c = 0; c < p->num_contours; ++c) {
      const gpc_vertex_list& v = p->contour[c];
      Box_t& b = out[c];
      b.valid = v.num_vertices > 0;
      if (!b.valid) continue;
      b.xmin = b.xmax = v.vertex[0].x;
      b.ymin = b.ymax = v.vertex[0].y;
      for (int i = 1; i < v.num_vertices; ++i) {
        b.xmin = std::min(b.xmin, v.vertex[i].x);
        b.xmax = std::max(b.xmax, v.vertex[i].x);
        b.ymin = std::min(b.ymin, v.vertex[i].y);
        b.ymax = std::max(b.ymax, v.vertex[i].y);
      }
    }
    return out;
  };
  const std::vector<Box_t> s = boxes(subj);
  const std::vector<Box_t> c = boxes(clip);
  std::vector<char> overlap(s.size() * c.size(), 0);
  for (size_t i = 0; i < s.size(); ++i) {
    for (size_t j = 0; j < c.size(); ++j) {
      overlap[i * c.size() + j] = s[i].valid && c[j].valid &&
                                  !(s[i].xmax < c[j].xmin || s[i].xmin > c[j].xmax ||
                                    s[i].ymax < c[j].ymin || s[i].ymin > c[j].ymax);
    }
  }
  for (size_t j = 0; j < c.size(); ++j) {
    bool any = false;
    for (size_t i = 0; i < s.size() && !any; ++i) any = overlap[i * c.size() + j];
    if (!any) clip->contour[j].num_vertices = -clip->contour[j].num_vertices;
  }
  if (op == GPC_INT) {
    for (size_t i = 0; i < s.size(); ++i) {
      bool any = false;
      for (size_t j = 0; j < c.size() && !any; ++j) any = overlap[i * c.size() + j];
      if (!any) subj->contour[i].num_vertices = -subj->contour[i].num_vertices;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Output polygons

struct v_shape {
  double x;
  double y;
  v_shape* next;
};

struct OutRef_t;

struct p_shape {
  v_shape* head;          // the front end of the chain
  v_shape* tail;          // the back end of the chain
  OutRef_t* holder[2];    // who continues the front [0] and the back [1]
  bool active;            // still growing
  bool closed;            // a finished contour
};

// A place that holds one end of an output chain: a bundle of edges or a horizontal run.
struct OutRef_t {
  p_shape* poly = nullptr;
};

class Output_t {
 public:
  ~Output_t() = default;

  p_shape* NewPoly(double x, double y) {
    mPolys.emplace_back();
    p_shape* p = &mPolys.back();
    v_shape* v = NewVertex(x, y);
    p->head = p->tail = v;
    p->holder[0] = p->holder[1] = nullptr;
    p->active = true;
    p->closed = false;
    return p;
  }

  void Append(p_shape* p, double x, double y) {
    if (p->tail->x == x && p->tail->y == y) return;
    v_shape* v = NewVertex(x, y);
    p->tail->next = v;
    p->tail = v;
  }

  void Prepend(p_shape* p, double x, double y) {
    if (p->head->x == x && p->head->y == y) return;
    v_shape* v = NewVertex(x, y);
    v->next = p->head;
    p->head = v;
  }

  // p's chain followed by q's; q's back end now belongs to p.
  void Concat(p_shape* p, p_shape* q) {
    v_shape* first = q->head;
    if (first != nullptr && first->x == p->tail->x && first->y == p->tail->y) first = first->next;
    if (first != nullptr) {
      p->tail->next = first;
      p->tail = q->tail;
    }
    q->head = q->tail = nullptr;
    q->active = false;
  }

  std::deque<p_shape>& Polys() { return mPolys; }

 private:
  v_shape* NewVertex(double x, double y) {
    mVertices.push_back(v_shape{x, y, nullptr});
    return &mVertices.back();
  }

  std::deque<p_shape> mPolys;
  std::deque<v_shape> mVertices;
};

void Attach(OutRef_t* slot, p_shape* p, int side) {
  slot->poly = p;
  p->holder[side] = slot;
}

// Moves the chain end held by from into to.
void MoveEnd(OutRef_t* from, OutRef_t* to) {
  p_shape* p = from->poly;
  from->poly = nullptr;
  if (p == nullptr) return;
  to->poly = p;
  for (int side = 0; side < 2; ++side) {
    if (p->holder[side] == from) p->holder[side] = to;
  }
}

// Empties the slot and returns its chain when the slot holds that chain's given end;
// otherwise the end is left open.
p_shape* Take(OutRef_t* slot, int side) {
  p_shape* p = slot->poly;
  slot->poly = nullptr;
  if (p == nullptr) return nullptr;
  if (p->holder[side] == slot) return p;
  for (int s = 0; s < 2; ++s) {
    if (p->holder[s] == slot) p->holder[s] = nullptr;
  }
  return nullptr;
}

struct Ray_t {
  OutRef_t* slot;  // where the chain end along this ray is held
  bool existing;   // the ray comes from below: its slot may hold a chain end already
  bool inAfter;    // the result's state in the sector that follows the ray counter-clockwise
  const void* line = nullptr;  // rays with the same non-null line continue each other straight
};

bool Straight(const Ray_t& a, const Ray_t& b) { return a.line != nullptr && a.line == b.line; }

// Joins the chains at one point. The rays are in counter-clockwise order.
void LinkAtPoint(Output_t& out, double x, double y, std::vector<Ray_t>& rays, std::vector<size_t>& boundary) {
  const size_t n = rays.size();
  if (n == 0) return;
  boundary.clear();
  for (size_t i = 0; i < n; ++i) {
    if (rays[i].inAfter != rays[(i + n - 1) % n].inAfter) boundary.push_back(i);
  }
  // Existing ends on rays that do not bound the result cannot continue; leave them open.
  for (size_t i = 0; i < n; ++i) {
    if (!rays[i].existing || rays[i].inAfter != rays[(i + n - 1) % n].inAfter) continue;
    if (p_shape* p = rays[i].slot->poly) {
      for (int side = 0; side < 2; ++side) {
        if (p->holder[side] == rays[i].slot) p->holder[side] = nullptr;
      }
      rays[i].slot->poly = nullptr;
    }
  }
  const size_t b = boundary.size();
  for (size_t k = 0; k < b; ++k) {
    Ray_t& r1 = rays[boundary[k]];
    if (!r1.inAfter) continue;
    Ray_t& r2 = rays[boundary[(k + 1) % b]];
    // The chain arrives along r2 (its back end) and leaves along r1 (its front end).
    p_shape* P = r2.existing ? Take(r2.slot, 1) : nullptr;
    p_shape* Q = r1.existing ? Take(r1.slot, 0) : nullptr;
    if (P != nullptr && Q != nullptr) {
      out.Append(P, x, y);
      if (P == Q) {
        P->holder[0] = P->holder[1] = nullptr;
        P->active = false;
        P->closed = true;
      } else {
        OutRef_t* back = Q->holder[1];
        out.Concat(P, Q);
        P->holder[1] = nullptr;
        if (back != nullptr) Attach(back, P, 1);
      }
    } else if (P != nullptr) {
      // A chain that runs straight on through the point needs no vertex here.
      if (!Straight(r1, r2)) out.Append(P, x, y);
      P->holder[1] = nullptr;
      if (!r1.existing) Attach(r1.slot, P, 1);
    } else if (Q != nullptr) {
      if (!Straight(r1, r2)) out.Prepend(Q, x, y);
      Q->holder[0] = nullptr;
      if (!r2.existing) Attach(r2.slot, Q, 0);
    } else {
      p_shape* N = out.NewPoly(x, y);
      if (!r2.existing) Attach(r2.slot, N, 0);
      if (!r1.existing) Attach(r1.slot, N, 1);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The sweep

struct Bundle_t {
  edge_shape** edges = nullptr;    // coincident over the whole beam
  size_t count = 0;
  int mask = 0;                    // parity flips: bit 0 subject, bit 1 clip
  double xb = 0.0;
  double xt = 0.0;
  int left = 0;                    // parity state of the gap to the left
  size_t pos = 0;                  // position in the active edge table during the beam
  OutRef_t out;                    // the chain end that this bundle carries
};

// The active edge table of one beam: its edges in order and their bundles. Storage is
// reused from beam to beam; the bundles point into the edge array.
struct BeamTable_t {
  std::vector<edge_shape*> edges;
  std::vector<Bundle_t> bundles;
  std::vector<Bundle_t*> order;
  void Clear() {
    edges.clear();
    bundles.clear();
    order.clear();
  }
};

struct it_shape {
  Bundle_t* left;   // left of the pair at the bottom of the beam
  Bundle_t* right;
  double t;         // where they cross, as a fraction of the beam's height
};

bool Inside(gpc_op op, int state) {
  const bool s = (state & 1) != 0;
  const bool c = (state & 2) != 0;
  switch (op) {
    case GPC_DIFF: return s && !c;
    case GPC_INT: return s && c;
    case GPC_XOR: return s != c;
    case GPC_UNION: return s || c;
  }
  return false;
}

int Flip(const edge_shape* e) { return e->type == kSubject ? 1 : 2; }

class Sweep_t {
 public:
  Sweep_t(gpc_op op, Output_t& out) : mOp(op), mOut(out) {}

  void Run(const std::vector<double>& sbt, lmt_shape* lmt) {
    BeamTable_t tables[2];
    BeamTable_t* below = &tables[0];
    BeamTable_t* above = &tables[1];
    std::vector<edge_shape*> fresh;
    auto order = [](const edge_shape* a, const edge_shape* b) {
      return a->xb < b->xb || (a->xb == b->xb && a->xt < b->xt);
    };
    for (size_t k = 0; k < sbt.size(); ++k) {
      const double y = sbt[k];
      const bool last = k + 1 == sbt.size();
      const double ynext = last ? y : sbt[k + 1];

      // The edges of the beam above: those that go on (already in order), the successors
      // of those that end here and the bounds of the local minima at this y.
      above->Clear();
      fresh.clear();
      std::vector<edge_shape*>& edges = above->edges;
      for (Bundle_t* b : below->order) {
        for (size_t i = 0; i < b->count; ++i) {
          edge_shape* e = b->edges[i];
          e->line = nullptr;
          if (e->top.y > y) {
            e->xb = e->xt;
            edges.push_back(e);
          } else if (e->succ != nullptr) {
            e->succ->xb = e->succ->bot.x;
            fresh.push_back(e->succ);
          }
        }
      }
      while (lmt != nullptr && lmt->y < y) lmt = lmt->next;
      if (lmt != nullptr && lmt->y == y) {
        for (edge_shape* e = lmt->first_bound; e != nullptr; e = e->next_bound) {
          e->xb = e->bot.x;
          fresh.push_back(e);
        }
        lmt = lmt->next;
      }
      if (last) {
        edges.clear();
        fresh.clear();
      }
      for (edge_shape* e : edges) e->xt = XAt(e, ynext);
      for (edge_shape* e : fresh) e->xt = XAt(e, ynext);
      std::sort(fresh.begin(), fresh.end(), order);
      const size_t kept = edges.size();
      edges.insert(edges.end(), fresh.begin(), fresh.end());
      std::inplace_merge(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(kept), edges.end(), order);
      // Edges that meet on this line may still be out of order at the top.
      for (size_t i = 1; i < edges.size(); ++i) {
        for (size_t j = i; j > 0 && order(edges[j], edges[j - 1]); --j) std::swap(edges[j], edges[j - 1]);
      }

      above->bundles.reserve(edges.size());
      for (size_t i = 0; i < edges.size(); ++i) {
        edge_shape* e = edges[i];
        Bundle_t* cur = above->order.empty() ? nullptr : above->order.back();
        if (cur != nullptr && std::fabs(cur->xb - e->xb) <= GPC_EPSILON &&
            std::fabs(cur->xt - e->xt) <= GPC_EPSILON) {
          ++cur->count;
          cur->mask ^= Flip(e);
          e->line = cur;
          continue;
        }
        above->bundles.emplace_back();
        Bundle_t* b = &above->bundles.back();
        b->edges = &edges[i];
        b->count = 1;
        b->mask = Flip(e);
        b->xb = e->xb;
        b->xt = e->xt;
        e->line = b;
        above->order.push_back(b);
      }

      ScanLine(y, below->order, above->order);
      if (!last) Beam(y, ynext, above->order);
      std::swap(below, above);
    }
  }

 private:
  // Walks along the scan line at y from left to right and joins the chains at every point
  // where edges of the beam below end or edges of the beam above start.
  void ScanLine(double y, std::vector<Bundle_t*>& below, std::vector<Bundle_t*>& above) {
    OutRef_t carry;  // the chain end running along the scan line from the left
    int stateAbove = 0;
    int stateBelow = 0;
    size_t i = 0;
    size_t j = 0;
    std::vector<Ray_t> rays;
    while (i < below.size() || j < above.size()) {
      double x;
      if (i < below.size() && (j >= above.size() || below[i]->xt <= above[j]->xb)) {
        x = below[i]->xt;
      } else {
        x = above[j]->xb;
      }
      const size_t i0 = i;
      const size_t j0 = j;
      while (i < below.size() && below[i]->xt <= x + GPC_EPSILON) ++i;
      while (j < above.size() && above[j]->xb <= x + GPC_EPSILON) ++j;

      int ar = stateAbove;
      for (size_t a = j0; a < j; ++a) ar ^= above[a]->mask;
      int br = stateBelow;
      for (size_t a = i0; a < i; ++a) br ^= below[a]->mask;

      // The common case: one bundle runs straight on through the line and nothing
      // happens along the line itself. Its chain end, if any, moves up unchanged.
      if (i == i0 + 1 && j == j0 + 1 && Inside(mOp, stateAbove) == Inside(mOp, stateBelow) &&
          Inside(mOp, ar) == Inside(mOp, br) && ContinuesAs(below[i0], above[j0])) {
        MoveEnd(&below[i0]->out, &above[j0]->out);
        stateAbove = ar;
        stateBelow = br;
        continue;
      }

      OutRef_t newCarry;
      rays.clear();
      rays.push_back(Ray_t{&newCarry, false, Inside(mOp, ar), &carry});
      int s = ar;
      for (size_t a = j; a > j0; --a) {
        s ^= above[a - 1]->mask;
        rays.push_back(Ray_t{&above[a - 1]->out, false, Inside(mOp, s), above[a - 1]});
      }
      rays.push_back(Ray_t{&carry, true, Inside(mOp, stateBelow), &carry});
      s = stateBelow;
      for (size_t a = i0; a < i; ++a) {
        s ^= below[a]->mask;
        // A below bundle that goes on upward lies on the line of the bundle that carries it on.
        const void* line = nullptr;
        for (size_t m = 0; m < below[a]->count; ++m) {
          if (below[a]->edges[m]->line != nullptr) line = below[a]->edges[m]->line;
        }
        rays.push_back(Ray_t{&below[a]->out, true, Inside(mOp, s), line});
      }
      LinkAtPoint(mOut, x, y, rays, mScratch);
      carry.poly = nullptr;
      MoveEnd(&newCarry, &carry);
      stateAbove = ar;
      stateBelow = br;
    }
  }

  // Finds and handles the crossings of the bundles between y and ynext, leaving the
  // bundles in their order at ynext.
  void Beam(double y, double ynext, std::vector<Bundle_t*>& aet) {
    const size_t n = aet.size();
    int state = 0;
    for (Bundle_t* b : aet) {
      b->left = state;
      state ^= b->mask;
    }
    // The crossings are the inversions between the order at the bottom and at the top.
    std::vector<it_shape> it;
    std::vector<Bundle_t*> sorted(aet);
    for (size_t a = 1; a < n; ++a) {
      Bundle_t* b = sorted[a];
      size_t k = a;
      while (k > 0 && sorted[k - 1]->xt > b->xt) {
        Bundle_t* l = sorted[k - 1];
        const double d = (l->xt - b->xt) - (l->xb - b->xb);
        double t = d > 0.0 ? (b->xb - l->xb) / d : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        it.push_back(it_shape{l, b, t});
        sorted[k] = l;
        --k;
      }
      sorted[k] = b;
    }
    if (it.empty()) return;
    std::stable_sort(it.begin(), it.end(), [](const it_shape& a, const it_shape& b) { return a.t < b.t; });

    for (size_t a = 0; a < n; ++a) aet[a]->pos = a;
    std::vector<char> done(it.size(), 0);
    size_t next = 0;
    std::vector<Ray_t> rays;
    while (next < it.size()) {
      if (done[next]) {
        ++next;
        continue;
      }
      // Take the lowest crossing of two neighbours; near-equal heights may list a pair
      // before its edges have become neighbours.
      size_t k = next;
      while (k < it.size() && (done[k] || it[k].left->pos + 1 != it[k].right->pos)) ++k;
      if (k == it.size()) break;
      done[k] = 1;
      Bundle_t* l = it[k].left;
      Bundle_t* r = it[k].right;
      const double t = it[k].t;
      const double x = l->xb + t * (l->xt - l->xb);
      const double yi = t >= 1.0 ? ynext : y + t * (ynext - y);

      OutRef_t belowL;
      OutRef_t belowR;
      MoveEnd(&l->out, &belowL);
      MoveEnd(&r->out, &belowR);
      const int L = l->left;
      rays.clear();
      rays.push_back(Ray_t{&l->out, false, Inside(mOp, L ^ r->mask)});
      rays.push_back(Ray_t{&r->out, false, Inside(mOp, L)});
      rays.push_back(Ray_t{&belowL, true, Inside(mOp, L ^ l->mask)});
      rays.push_back(Ray_t{&belowR, true, Inside(mOp, L ^ l->mask ^ r->mask)});
      LinkAtPoint(mOut, x, yi, rays, mScratch);

      const size_t pl = l->pos;
      aet[pl] = r;
      aet[pl + 1] = l;
      r->pos = pl;
      l->pos = pl + 1;
      r->left = L;
      l->left = L ^ r->mask;
    }
    // Whatever happened above, leave the bundles in their order at the top.
    std::stable_sort(aet.begin(), aet.end(), [](const Bundle_t* a, const Bundle_t* b) { return a->xt < b->xt; });
  }

  // Whether a bundle of the beam below goes on upward as the given bundle.
  static bool ContinuesAs(const Bundle_t* below, const Bundle_t* above) {
    for (size_t m = 0; m < below->count; ++m) {
      if (below->edges[m]->line == above) return true;
    }
    return false;
  }

  gpc_op mOp;
  Output_t& mOut;
  std::vector<size_t> mScratch;
};

void FreeLmt(lmt_shape* lmt) {
  while (lmt != nullptr) {
    lmt_shape* next = lmt->next;
    std::free(lmt);
    lmt = next;
  }
}

void SetEmpty(gpc_polygon* p) {
  p->num_contours = 0;
  p->hole = nullptr;
  p->contour = nullptr;
}

double SignedArea(const std::vector<gpc_vertex>& v) {
  double a = 0.0;
  for (size_t i = 0, n = v.size(); i < n; ++i) {
    const gpc_vertex& p = v[i];
    const gpc_vertex& q = v[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2.0;
}

void WriteResult(Output_t& out, gpc_polygon* result) {
  std::vector<std::vector<gpc_vertex>> contours;
  std::vector<int> holes;
  for (p_shape& p : out.Polys()) {
    if (p.head == nullptr) continue;
    std::vector<gpc_vertex> v;
    for (v_shape* n = p.head; n != nullptr; n = n->next) {
      if (!v.empty() && v.back().x == n->x && v.back().y == n->y) continue;
      v.push_back(gpc_vertex{n->x, n->y});
      if (n == p.tail) break;
    }
    while (v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y) v.pop_back();
    if (v.size() < 3) continue;
    holes.push_back(SignedArea(v) < 0.0 ? 1 : 0);
    contours.push_back(std::move(v));
  }
  SetEmpty(result);
  if (contours.empty()) return;
  const size_t count = contours.size();
  result->hole = Allocate<int>(count, "hole flag table creation");
  result->contour = Allocate<gpc_vertex_list>(count, "contour creation");
  for (size_t c = 0; c < count; ++c) {
    result->hole[c] = holes[c];
    gpc_vertex_list& list = result->contour[c];
    list.num_vertices = static_cast<int>(contours[c].size());
    list.vertex = Allocate<gpc_vertex>(contours[c].size(), "vertex creation");
    std::memcpy(list.vertex, contours[c].data(), contours[c].size() * sizeof(gpc_vertex));
  }
  result->num_contours = static_cast<int>(count);
}

void Clip(gpc_op op, gpc_polygon* subj, gpc_polygon* clip, gpc_polygon* result) {
  if ((subj->num_contours == 0 && clip->num_contours == 0) ||
      (subj->num_contours == 0 && (op == GPC_INT || op == GPC_DIFF)) ||
      (clip->num_contours == 0 && op == GPC_INT)) {
    if (subj == result || clip == result) gpc_free_polygon(result);
    SetEmpty(result);
    return;
  }

  if ((op == GPC_INT || op == GPC_DIFF) && subj->num_contours > 0 && clip->num_contours > 0) {
    MinimaxTest(subj, clip, op);
  }

  const int subjOptimal = CountOptimalVertices(subj);
  const int clipOptimal = subj == clip ? subjOptimal : CountOptimalVertices(clip);
  std::vector<double> sbt;
  sbt.reserve(static_cast<size_t>(subjOptimal) + static_cast<size_t>(clipOptimal));
  lmt_shape* lmt = nullptr;
  edge_shape* subjEdges = nullptr;
  edge_shape* clipEdges = nullptr;
  {
    LmtBuilder_t builder(&lmt);
    if (subj->num_contours > 0) subjEdges = BuildLmt(subj, kSubject, subjOptimal, builder, sbt);
    if (clip->num_contours > 0) clipEdges = BuildLmt(clip, kClip, clipOptimal, builder, sbt);
  }
  std::sort(sbt.begin(), sbt.end());
  sbt.erase(std::unique(sbt.begin(), sbt.end()), sbt.end());

  // The tables hold their own copies of the coordinates: an input that is also the
  // result can go now.
  if (subj == result || clip == result) gpc_free_polygon(result);

  Output_t out;
  if (lmt != nullptr) {
    Sweep_t sweep(op, out);
    sweep.Run(sbt, lmt);
  }
  FreeLmt(lmt);
  std::free(subjEdges);
  std::free(clipEdges);
  WriteResult(out, result);
}

// Splits a polygon (read with the even-odd rule) into trapezoids, one strip of four
// vertices each: bottom left, bottom right, top left, top right.
void Trapezoids(gpc_polygon* p, gpc_tristrip* result) {
  struct Seg_t {
    gpc_vertex bot, top;
  };
  std::vector<Seg_t> segs;
  std::vector<double> ys;
  for (int c = 0; c < p->num_contours; ++c) {
    const gpc_vertex_list& v = p->contour[c];
    for (int i = 0; i < v.num_vertices; ++i) {
      const gpc_vertex& a = v.vertex[i];
      const gpc_vertex& b = v.vertex[(i + 1) % v.num_vertices];
      ys.push_back(a.y);
      if (a.y == b.y) continue;
      segs.push_back(a.y < b.y ? Seg_t{a, b} : Seg_t{b, a});
    }
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  auto xAt = [](const Seg_t& s, double y) {
    if (y == s.bot.y) return s.bot.x;
    if (y == s.top.y) return s.top.x;
    return s.bot.x + (s.top.x - s.bot.x) * ((y - s.bot.y) / (s.top.y - s.bot.y));
  };
  std::vector<std::vector<gpc_vertex>> strips;
  std::vector<const Seg_t*> active;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const double yb = ys[k];
    const double yt = ys[k + 1];
    const double ym = (yb + yt) / 2.0;
    active.clear();
    for (const Seg_t& s : segs) {
      if (s.bot.y <= yb && s.top.y >= yt) active.push_back(&s);
    }
    std::sort(active.begin(), active.end(), [&](const Seg_t* a, const Seg_t* b) { return xAt(*a, ym) < xAt(*b, ym); });
    for (size_t a = 0; a + 1 < active.size(); a += 2) {
      const Seg_t& l = *active[a];
      const Seg_t& r = *active[a + 1];
      strips.push_back({{xAt(l, yb), yb}, {xAt(r, yb), yb}, {xAt(l, yt), yt}, {xAt(r, yt), yt}});
    }
  }
  result->num_strips = 0;
  result->strip = nullptr;
  if (strips.empty()) return;
  result->strip = Allocate<gpc_vertex_list>(strips.size(), "tristrip list creation");
  for (size_t s = 0; s < strips.size(); ++s) {
    result->strip[s].num_vertices = static_cast<int>(strips[s].size());
    result->strip[s].vertex = Allocate<gpc_vertex>(strips[s].size(), "tristrip vertex creation");
    std::memcpy(result->strip[s].vertex, strips[s].data(), strips[s].size() * sizeof(gpc_vertex));
  }
  result->num_strips = static_cast<int>(strips.size());
}

// Runs f and turns a failed allocation of the internal tables into the clipper's
// allocation failure.
template <typename F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::bad_alloc&) {
    MallocFailure(what);
  }
}

}  // namespace

void gpc_add_contour(gpc_polygon* p, gpc_vertex_list* contour, int hole) {
  const int count = p->num_contours;
  int* holes = Allocate<int>(static_cast<size_t>(count) + 1, "contour hole addition");
  gpc_vertex_list* contours = Allocate<gpc_vertex_list>(static_cast<size_t>(count) + 1, "contour addition");
  for (int c = 0; c < count; ++c) {
    holes[c] = p->hole[c];
    contours[c] = p->contour[c];
  }
  const int n = std::max(contour->num_vertices, 0);
  holes[count] = hole;
  contours[count].num_vertices = n;
  contours[count].vertex = Allocate<gpc_vertex>(static_cast<size_t>(n), "contour addition");
  if (n > 0) std::memcpy(contours[count].vertex, contour->vertex, static_cast<size_t>(n) * sizeof(gpc_vertex));
  std::free(p->hole);
  std::free(p->contour);
  p->hole = holes;
  p->contour = contours;
  p->num_contours = count + 1;
}

void gpc_polygon_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_polygon* result) {
  Guarded("polygon node creation", [&] { Clip(op, subject, clip, result); });
}

void gpc_tristrip_clip(gpc_op op, gpc_polygon* subject, gpc_polygon* clip, gpc_tristrip* result) {
  Guarded("tristrip creation", [&] {
    gpc_polygon area;
    SetEmpty(&area);
    Clip(op, subject, clip, &area);
    Trapezoids(&area, result);
    gpc_free_polygon(&area);
  });
}

void gpc_polygon_to_tristrip(gpc_polygon* polygon, gpc_tristrip* tristrip) {
  gpc_polygon empty;
  SetEmpty(&empty);
  gpc_tristrip_clip(GPC_DIFF, polygon, &empty, tristrip);
}

void gpc_free_polygon(gpc_polygon* p) {
  for (int c = 0; c < p->num_contours; ++c) std::free(p->contour[c].vertex);
  std::free(p->hole);
  std::free(p->contour);
  SetEmpty(p);
}

void gpc_free_tristrip(gpc_tristrip* t) {
  for (int s = 0; s < t->num_strips; ++s) std::free(t->strip[s].vertex);
  std::free(t->strip);
  t->num_strips = 0;
  t->strip = nullptr;
}

void gpc_free_contour(gpc_vertex_list* contour) {
  std::free(contour->vertex);
  contour->vertex = nullptr;
  contour->num_vertices = 0;
}

void gpc_copy_polygon(gpc_polygon* destination, gpc_polygon* source) {
  const int count = source->num_contours;
  if (count <= 0) {
    SetEmpty(destination);
    return;
  }
  int* holes = Allocate<int>(static_cast<size_t>(count), "copy polygon hole");
  gpc_vertex_list* contours = Allocate<gpc_vertex_list>(static_cast<size_t>(count), "copy polygon contours");
  for (int c = 0; c < count; ++c) {
    holes[c] = source->hole[c];
    const int n = std::max(source->contour[c].num_vertices, 0);
    contours[c].num_vertices = n;
    contours[c].vertex = Allocate<gpc_vertex>(static_cast<size_t>(n), "copy polygon contour vertices");
    if (n > 0) {
      std::memcpy(contours[c].vertex, source->contour[c].vertex, static_cast<size_t>(n) * sizeof(gpc_vertex));
    }
  }
  destination->num_contours = count;
  destination->hole = holes;
  destination->contour = contours;
}

int gpc_polygon_vertex_count(gpc_polygon* p) {
  int total = 0;
  for (int c = 0; c < p->num_contours; ++c) total += p->contour[c].num_vertices;
  return total;
}

void gpc_polygon_extents(gpc_polygon* p, gpc_vertex* upper, gpc_vertex* lower) {
  bool first = true;
  for (int c = 0; c < p->num_contours; ++c) {
    const gpc_vertex_list& v = p->contour[c];
    for (int i = 0; i < v.num_vertices; ++i) {
      const gpc_vertex& q = v.vertex[i];
      if (first) {
        *upper = q;
        *lower = q;
        first = false;
        continue;
      }
      if (q.x > upper->x) {
        upper->x = q.x;
      } else if (q.x < lower->x) {
        lower->x = q.x;
      }
      if (q.y > upper->y) {
        upper->y = q.y;
      } else if (q.y < lower->y) {
        lower->y = q.y;
      }
    }
  }
}

bool gpc_polygon_equals(gpc_polygon* a, gpc_polygon* b) {
  if (a == b) return true;
  if (a->num_contours != b->num_contours) return false;
  for (int c = 0; c < a->num_contours; ++c) {
    const gpc_vertex_list& va = a->contour[c];
    const gpc_vertex_list& vb = b->contour[c];
    if (va.num_vertices != vb.num_vertices) return false;
    for (int i = 0; i < va.num_vertices; ++i) {
      if (std::fabs(va.vertex[i].x - vb.vertex[i].x) > GPC_EPSILON ||
          std::fabs(va.vertex[i].y - vb.vertex[i].y) > GPC_EPSILON) {
        return false;
      }
    }
    if (a->hole[c] != b->hole[c]) return false;
  }
  return true;
}

bool gpc_pnt_in_polygon(gpc_polygon* p, gpc_vertex* point) {
  const double px = point->x;
  const double py = point->y;
  bool anyHole = false;
  for (int c = 0; c < p->num_contours; ++c) anyHole = anyHole || p->hole[c] == 1;
  // A point is inside when more outer contours than holes contain it. For the nested,
  // non-crossing contours of a clip result this is the even-odd rule, so an island inside
  // a hole counts as inside.
  int outers = 0;
  int holes = 0;
  for (int c = 0; c < p->num_contours; ++c) {
    const gpc_vertex_list& v = p->contour[c];
    if (v.num_vertices <= 0) continue;
    bool inside = false;
    const gpc_vertex* prev = &v.vertex[v.num_vertices - 1];
    for (int i = 0; i < v.num_vertices; ++i) {
      const gpc_vertex* cur = &v.vertex[i];
      const bool prevAbove = prev->y >= py;
      const bool curAbove = cur->y >= py;
      if (prevAbove != curAbove) {
        bool count;
        if (prev->x >= px && cur->x >= px) {
          count = true;
        } else if (prev->x < px && cur->x < px) {
          count = false;
        } else {
          const double x0 = prev->x, y0 = prev->y, x1 = cur->x, y1 = cur->y;
          count = x1 - (x0 - x1) * (y1 - py) / (y0 - y1) >= px;
        }
        if (count) inside = !inside;
      }
      prev = cur;
    }
    if (!inside) continue;
    if (p->hole[c] == 1) {
      ++holes;
    } else {
      if (!anyHole) return true;
      ++outers;
    }
  }
  return outers > holes;
}
