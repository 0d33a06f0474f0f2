#include "MDB_TrackPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "MDB_Lines.h"

namespace mdb_track_paths {

constexpr uint32_t kNodeSize = sizeof(_trk_path_node_id);
constexpr uint8_t kKindUTurn = 4;
constexpr uint8_t kKindStart = 22;
constexpr uint8_t kKindRaw = 23;

// The tree's key order: the signed 32-bit difference of the two addresses.
int32_t Compare(void const* a, void const* b) {
  auto const d = reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b);
  return static_cast<int32_t>(static_cast<uint32_t>(d));
}

// After the less side of node lost height: the node's new subtree root; shrunk stays true
// when the subtree lost height too.
_trk_path_free_node* LessShrunk(_trk_path_free_node* node, bool* shrunk) {
  ++node->balance;
  if (node->balance == 1) {
    *shrunk = false;
  } else if (node->balance == 2) {
    bool const level = node->greater->balance == 0;
    node = trk_free_avl_balance(node);
    *shrunk = !level;
  }
  return node;
}

_trk_path_free_node* GreaterShrunk(_trk_path_free_node* node, bool* shrunk) {
  --node->balance;
  if (node->balance == -1) {
    *shrunk = false;
  } else if (node->balance == -2) {
    bool const level = node->less->balance == 0;
    node = trk_free_avl_balance(node);
    *shrunk = !level;
  }
  return node;
}

_trk_path_free_node* RemoveLeast(_trk_path_free_node* node, bool* shrunk, _trk_path_free_node** least) {
  if (!node->less) {
    *least = node;
    *shrunk = true;
    return node->greater;
  }
  node->less = RemoveLeast(node->less, shrunk, least);
  return *shrunk ? LessShrunk(node, shrunk) : node;
}

_trk_path_free_node* Remove(_trk_path_free_node* node, void const* key, bool* shrunk, _trk_path_free_node** removed) {
  if (!node) return nullptr;
  int32_t const c = Compare(key, node);
  if (c < 0) {
    node->less = Remove(node->less, key, shrunk, removed);
    return *shrunk ? LessShrunk(node, shrunk) : node;
  }
  if (c > 0) {
    node->greater = Remove(node->greater, key, shrunk, removed);
    return *shrunk ? GreaterShrunk(node, shrunk) : node;
  }
  *removed = node;
  if (!node->less || !node->greater) {
    *shrunk = true;
    return node->less ? node->less : node->greater;
  }
  _trk_path_free_node* least = nullptr;
  _trk_path_free_node* greater = RemoveLeast(node->greater, shrunk, &least);
  least->less = node->less;
  least->greater = greater;
  least->balance = node->balance;
  return *shrunk ? GreaterShrunk(least, shrunk) : least;
}

_trk_path_free_node* Insert(_trk_path_free_node* node, _trk_path_free_node* add, bool* grown, bool* collision) {
  if (!node) {
    *grown = true;
    return add;
  }
  int32_t const c = Compare(add, node);
  if (c == 0) {
    *collision = true;
    return node;
  }
  if (c < 0) {
    node->less = Insert(node->less, add, grown, collision);
    if (*grown) {
      --node->balance;
      if (node->balance == 0) *grown = false;
      if (node->balance == -2) {
        node = trk_free_avl_balance(node);
        *grown = false;
      }
    }
  } else {
    node->greater = Insert(node->greater, add, grown, collision);
    if (*grown) {
      ++node->balance;
      if (node->balance == 0) *grown = false;
      if (node->balance == 2) {
        node = trk_free_avl_balance(node);
        *grown = false;
      }
    }
  }
  return node;
}

// Gives each free node its rank in address order, from next on; returns the next rank.
uint32_t Rank(_trk_path_free_node* node, uint32_t next) {
  if (!node) return next;
  next = Rank(node->less, next);
  node->rank = next++;
  return Rank(node->greater, next);
}

// The rank of the greatest free node below the address (0 when none).
uint32_t RankBelow(_trk_path_free_node const* node, void const* address) {
  uint32_t rank = 0;
  while (node) {
    if (Compare(node, address) < 0) {
      rank = node->rank;
      node = node->greater;
    } else {
      node = node->less;
    }
  }
  return rank;
}

template <typename T>
T* MovedDown(T* p, _trk_path_free_node const* root) {
  if (!p) return p;
  uint32_t const rank = RankBelow(root, p);
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(p) - uintptr_t{kNodeSize} * rank);
}

void MoveHeads(trk_path_head_t* heads, uint32_t mask, _trk_path_free_node const* root) {
  if (!heads) return;
  for (uint32_t i = 0; i < 32; ++i) {
    if (mask & (1u << i)) heads[i].newest = MovedDown(heads[i].newest, root);
  }
}

uint8_t* StoreBase(trk_wa_t const* wa, uint8_t* end) { return end - uintptr_t{kNodeSize} * wa->alloc_cnt; }

bool HasNode(_trk_path_node_id const& n) { return !(n.node == 0xFFFF && n.node_hi == 0xFF); }

uint32_t Link(_trk_path_node_id const& n) { return n.link_id | (uint32_t{n.link_id_hi} << 16); }

// The heading from a to b in 256ths of a circle (0 north, clockwise); -1 when they coincide.
int Heading(scposn_type const& a, scposn_type const& b, int32_t cosine) {
  double const dlat = static_cast<double>(b.lat) - a.lat;
  double const dlon = (static_cast<double>(b.lon) - a.lon) * (cosine / 2147483648.0);
  if (a.lat == b.lat && a.lon == b.lon) return -1;
  double const turns = std::atan2(dlon, dlat) / (2.0 * std::numbers::pi);
  return static_cast<int>(std::lround(turns * 256.0)) & 0xFF;
}

// Appends a zeroed node in front of the head's newest node.
unsigned Append(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, trk_path_head_t* head, _trk_path_node_id** out) {
  unsigned const rc = alloc_path_node(wa, next_free, left, out);
  if (rc != 0) return rc;
  // The head's hold on its newest node passes to the new node's next pointer.
  (*out)->next = head->newest;
  (*out)->ref_cnt = 1;
  head->newest = *out;
  return 0;
}

}  // namespace mdb_track_paths

void trk_path_store_reset(trk_wa_t* wa) {
  wa->free_avl.root = nullptr;
  wa->alloc_cnt = 0;
  wa->free_cnt = 0;
}

_trk_path_free_node* trk_free_avl_balance(_trk_path_free_node* n) {
  if (n->balance == -2) {
    _trk_path_free_node* l = n->less;
    if (l->balance <= 0) {
      n->less = l->greater;
      l->greater = n;
      if (l->balance == 0) {
        n->balance = -1;
        l->balance = 1;
      } else {
        n->balance = 0;
        l->balance = 0;
      }
      return l;
    }
    _trk_path_free_node* lr = l->greater;
    l->greater = lr->less;
    n->less = lr->greater;
    lr->less = l;
    lr->greater = n;
    n->balance = lr->balance == -1 ? 1 : 0;
    l->balance = lr->balance == 1 ? -1 : 0;
    lr->balance = 0;
    return lr;
  }
  if (n->balance == 2) {
    _trk_path_free_node* g = n->greater;
    if (g->balance >= 0) {
      n->greater = g->less;
      g->less = n;
      if (g->balance == 0) {
        n->balance = 1;
        g->balance = -1;
      } else {
        n->balance = 0;
        g->balance = 0;
      }
      return g;
    }
    _trk_path_free_node* gl = g->less;
    g->less = gl->greater;
    n->greater = gl->less;
    gl->greater = g;
    gl->less = n;
    n->balance = gl->balance == 1 ? -1 : 0;
    g->balance = gl->balance == -1 ? 1 : 0;
    gl->balance = 0;
    return gl;
  }
  return n;
}

_trk_path_free_node* trk_free_avl_remove(trk_free_avl_avl* tree, _trk_path_free_node* node) {
  bool shrunk = false;
  _trk_path_free_node* removed = nullptr;
  tree->root = mdb_track_paths::Remove(tree->root, node, &shrunk, &removed);
  if (removed) {
    removed->less = nullptr;
    removed->greater = nullptr;
    removed->balance = 0;
  }
  return removed;
}

unsigned trk_free_avl_insert(trk_free_avl_avl* tree, _trk_path_free_node* node) {
  node->less = nullptr;
  node->greater = nullptr;
  node->balance = 0;
  bool grown = false;
  bool collision = false;
  tree->root = mdb_track_paths::Insert(tree->root, node, &grown, &collision);
  return collision ? 1 : 0;
}

_trk_path_free_node* trk_free_avl_find(trk_free_avl_avl const* tree, void const* address) {
  _trk_path_free_node* node = tree->root;
  while (node) {
    int32_t const c = mdb_track_paths::Compare(address, node);
    if (c == 0) return node;
    node = c < 0 ? node->less : node->greater;
  }
  return nullptr;
}

unsigned alloc_path_node(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, _trk_path_node_id** out) {
  void* slot = nullptr;
  if (wa->free_avl.root) {
    slot = trk_free_avl_remove(&wa->free_avl, wa->free_avl.root);
    if (!slot) return 1;
    --wa->free_cnt;
  } else {
    if (*left < mdb_track_paths::kNodeSize) return 2;
    slot = *next_free;
    *next_free += mdb_track_paths::kNodeSize;
    *left -= mdb_track_paths::kNodeSize;
    ++wa->alloc_cnt;
  }
  std::memset(slot, 0, mdb_track_paths::kNodeSize);
  *out = new (slot) _trk_path_node_id{};
  return 0;
}

unsigned delete_path(trk_wa_t* wa, trk_path_head_t* head) {
  // The head's own hold goes first: a node that another head still ends at stays.
  _trk_path_node_id* node = head->newest;
  head->newest = nullptr;
  if (node && node->ref_cnt > 0) --node->ref_cnt;
  while (node && node->ref_cnt == 0) {
    _trk_path_node_id* const older = node->next;
    if (!trk_free_avl_find(&wa->free_avl, node)) {
      std::memset(static_cast<void*>(node), 0, mdb_track_paths::kNodeSize);
      auto* free_node = new (static_cast<void*>(node)) _trk_path_free_node{};
      if (trk_free_avl_insert(&wa->free_avl, free_node) != 0) return 1;
      ++wa->free_cnt;
    }
    if (older && older->ref_cnt > 0) --older->ref_cnt;
    node = older;
  }
  return 0;
}

unsigned defrag_paths(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, trk_path_head_t* heads_a, uint32_t mask_a,
                      trk_path_head_t* heads_b, uint32_t mask_b) {
  constexpr uint32_t size = mdb_track_paths::kNodeSize;
  if (!wa->free_avl.root) return 0;
  if (mdb_track_paths::Rank(wa->free_avl.root, 1) - 1 != wa->free_cnt) return 1;
  _trk_path_free_node const* root = wa->free_avl.root;
  mdb_track_paths::MoveHeads(heads_a, mask_a, root);
  mdb_track_paths::MoveHeads(heads_b, mask_b, root);
  uint8_t* const base = mdb_track_paths::StoreBase(wa, *next_free);
  for (uint8_t* p = base; p < *next_free; p += size) {
    auto* node = reinterpret_cast<_trk_path_node_id*>(p);
    if (node->next) node->next = mdb_track_paths::MovedDown(node->next, root);
  }
  while (wa->free_avl.root) {
    _trk_path_free_node* highest = wa->free_avl.root;
    while (highest->greater) highest = highest->greater;
    if (trk_free_avl_remove(&wa->free_avl, highest) != highest) return 1;
    auto* at = reinterpret_cast<uint8_t*>(highest);
    std::memmove(at, at + size, static_cast<size_t>(*next_free - (at + size)));
    *next_free -= size;
    *left += size;
    --wa->free_cnt;
    --wa->alloc_cnt;
  }
  return wa->free_cnt == 0 ? 0 : 1;
}

namespace mdb_track_paths {

// A visit to the via point from path node `at` (with `newer` the node pointing to it, null
// when at is the newest), placed right after it. Nodes made before a lack of room stay on the
// path, so that deleting the path frees them. 0 or the allocation code.
unsigned VisitAfter(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, trk_path_head_t* head, _trk_path_node_id* at,
                    _trk_path_node_id* newer, scposn_type const* via) {
  MDB_rte_node_id_type road{};
  road.map_id = at->map_id;
  road.link_id = at->link_id;
  road.link_id_hi = at->link_id_hi;
  road.node = at->node;
  road.node_hi = at->node_hi;
  road.posn = at->posn;
  road.lnk_attr = at->attr;
  road.corr_time = at->extra;
  _trk_path_node_id* const newest = head->newest;
  _trk_path_node_id* top = at;
  unsigned const rc = create_new_path_via(wa, next_free, left, head, &top, via, &road, 0xFFFFFFFF);
  if (newer != nullptr) {
    newer->next = top;
    head->newest = newest;
  } else {
    head->newest = top;
  }
  return rc;
}

}  // namespace mdb_track_paths

unsigned create_new_path(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, trk_path_head_t* head,
                         MDB_rte_type* step, int32_t cosine, scposn_type const* via, MDB_rte_goal_type const* to,
                         uint8_t* via_used) {
  // Every route entry carries its node's position (the manoeuvre builder sets it).
  scposn_type const start = head->goal.posn;
  uint8_t kind = mdb_track_paths::kKindStart;
  if (head->newest) {
    // A U-turn when the step leaves its start at about 180 degrees to the way the path came.
    // The way the path came is measured from the routing node it came onto its last link by:
    // the joining nodes between hold the noisy positions of earlier matches, which can lie
    // either side of the path's end.
    _trk_path_node_id const* from = head->newest;
    while (from->next && !mdb_track_paths::HasNode(*from)) from = from->next;
    if (!mdb_track_paths::HasNode(*from)) {
      from = head->newest;
      while (from->val[0] == 0 && from->next) from = from->next;
    }
    kind = 0;
    if (step->link_cnt > 0) {
      int const in = mdb_track_paths::Heading(from->posn, start, cosine);
      int const out = mdb_track_paths::Heading(start, step->links[0].posn, cosine);
      if (in >= 0 && out >= 0) {
        int const turn = (out - in) & 0xFF;
        if (turn >= 112 && turn <= 144) kind = mdb_track_paths::kKindUTurn;
      }
      // Leaving the link by the node the path came onto it by is a U-turn too, however the
      // noisy positions on the link between run.
      _trk_path_node_id const* entry = head->newest;
      while (entry->next && !mdb_track_paths::HasNode(*entry)) entry = entry->next;
      uint32_t const step_node = mdb_rte_node_node(step->links[0]);
      if (mdb_track_paths::HasNode(*entry) && mdb_track_paths::Link(*entry) == (head->goal.lnk & 0xFFFFFF) &&
          (entry->node | (uint32_t{entry->node_hi} << 16)) == step_node)
        kind = mdb_track_paths::kKindUTurn;
    }
  }
  _trk_path_node_id* node = nullptr;
  unsigned rc = mdb_track_paths::Append(wa, next_free, left, head, &node);
  if (rc != 0) return rc;
  _trk_path_node_id* const joining = node;
  // It lies on the link where the path ends (the step's start), so that the step's first
  // stretch of that link merges into the node before it.
  node->map_id = head->goal.map_id;
  node->link_id = static_cast<uint16_t>(head->goal.lnk);
  node->link_id_hi = static_cast<uint8_t>(head->goal.lnk >> 16);
  node->node = 0xFFFF;
  node->node_hi = 0xFF;
  node->kind = kind;
  // The joining node carries the step's partial first link, from the path's end to the
  // route's first node; the route nodes carry the rest of the step's length.
  node->val[0] = step->first_dist;
  node->val[1] = step->first_time;
  node->val[2] = step->first_fuel;
  node->posn = start;
  node->attr = 0x8000;
  node->extra = 0;
  node->lnk_pos = 0xFFFFFFFF;

  for (uint32_t i = 0; i < step->link_cnt; ++i) {
    MDB_rte_node_id_type const& rn = step->links[i];
    _trk_path_node_id* const newest = head->newest;
    if ((rn.mnvr & kMdbRteKindMask) == 0 && mdb_rte_node_link(rn) == mdb_track_paths::Link(*newest)) {
      newest->val[0] += rn.dist;
      newest->val[1] += rn.time;
      newest->val[2] += rn.fuel;
      newest->attr = 0x8000;
      newest->extra = 0;
      continue;
    }
    rc = mdb_track_paths::Append(wa, next_free, left, head, &node);
    if (rc != 0) return rc;
    node->map_id = rn.map_id;
    node->link_id = rn.link_id;
    node->link_id_hi = rn.link_id_hi;
    node->kind = rn.mnvr;
    node->node = rn.node;
    node->node_hi = rn.node_hi;
    node->nl_flags = rn.nl_flags;
    node->val[0] = rn.dist;
    node->val[1] = rn.time;
    node->val[2] = rn.fuel;
    node->posn = rn.posn;
    node->attr = static_cast<uint16_t>(rn.lnk_attr);
    node->extra = rn.corr_time;
    node->lnk_pos = 0xFFFFFFFF;
  }
  if (via == nullptr || to == nullptr) return 0;
  // The via point: visited from the step's route node nearest to it (the nodes made for the
  // step's route entries, newest back to the joining node), or from the destination goal when
  // that lies nearer than every one of them.
  _trk_path_node_id* nearest = nullptr;
  _trk_path_node_id* newer = nullptr;  // the node that points to the nearest one
  uint32_t best = MDB_flat_dist(&to->posn, via);
  for (_trk_path_node_id *n = head->newest, *after = nullptr; n != nullptr && n != joining; after = n, n = n->next) {
    if (!mdb_track_paths::HasNode(*n)) continue;
    uint32_t const d = MDB_flat_dist(&n->posn, via);
    if (d < best) best = d, nearest = n, newer = after;
  }
  if (nearest != nullptr) {
    rc = mdb_track_paths::VisitAfter(wa, next_free, left, head, nearest, newer, via);
    if (rc == 0 && via_used != nullptr) *via_used = 1;
    return rc;
  }
  // From the destination: its map, link and link position, no node, as the path's new end.
  MDB_rte_node_id_type road{};
  road.map_id = to->map_id;
  mdb_rte_set_node_link(&road, to->lnk);
  mdb_rte_set_node_node(&road, kMdbRteNoLink);
  road.posn = to->posn;
  _trk_path_node_id* top = head->newest;
  rc = create_new_path_via(wa, next_free, left, head, &top, via, &road, to->lnk_dist);
  // Nodes made before a lack of room stay on the path, so that deleting the path frees them.
  head->newest = top;
  if (rc != 0) return rc;
  if (via_used != nullptr) *via_used = 1;
  return 0;
}

unsigned create_new_path_via(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, trk_path_head_t* head,
                             _trk_path_node_id** newest, scposn_type const* via, MDB_rte_node_id_type const* road,
                             uint32_t lnk_pos) {
  struct Step_t {
    uint8_t kind;
    scposn_type posn;
    uint32_t lnk_pos;
  };
  Step_t const steps[3] = {{mdb_track_paths::kKindRaw, road->posn, lnk_pos},
                           {mdb_track_paths::kKindRaw, *via, 0xFFFFFFFF},
                           {mdb_track_paths::kKindStart, road->posn, lnk_pos}};
  for (Step_t const& s : steps) {
    _trk_path_node_id* node = nullptr;
    unsigned const rc = alloc_path_node(wa, next_free, left, &node);
    if (rc != 0) return rc;
    node->map_id = road->map_id;
    node->link_id = road->link_id;
    node->link_id_hi = road->link_id_hi;
    node->node = road->node;
    node->node_hi = road->node_hi;
    node->attr = static_cast<uint16_t>(road->lnk_attr);
    node->extra = road->corr_time;
    node->kind = s.kind;
    node->posn = s.posn;
    node->lnk_pos = s.lnk_pos;
    node->next = *newest;
    node->ref_cnt = 1;
    *newest = node;
  }
  head->newest = *newest;
  return 0;
}

unsigned insert_skipped_vias(trk_wa_t* wa, trk_path_head_t* head, scposn_type const* vias, uint32_t count,
                             uint8_t** next_free, uint32_t* left, uint8_t* pending, _trk_path_node_id** newest) {
  unsigned rc = 0;
  if (pending != nullptr && *pending) {
    for (uint32_t v = 0; v < count && rc == 0; ++v) {
      _trk_path_node_id* nearest = nullptr;
      _trk_path_node_id* newer = nullptr;
      uint32_t best = 0xFFFFFFFF;
      for (_trk_path_node_id *n = head->newest, *after = nullptr; n != nullptr; after = n, n = n->next) {
        // The visits' own nodes are raw and start nodes: they are not left from again.
        if (!mdb_track_paths::HasNode(*n) || (n->kind & 0x1F) == mdb_track_paths::kKindRaw ||
            (n->kind & 0x1F) == mdb_track_paths::kKindStart)
          continue;
        uint32_t const d = MDB_flat_dist(&n->posn, &vias[v]);
        if (d < best) best = d, nearest = n, newer = after;
      }
      if (nearest != nullptr) rc = mdb_track_paths::VisitAfter(wa, next_free, left, head, nearest, newer, &vias[v]);
    }
    *pending = 0;
  }
  if (newest != nullptr) *newest = head->newest;
  return rc;
}

bool cmp_node_pars(_trk_path_node_id const& a, _trk_path_node_id const& b) { return a.seq > b.seq; }

void update_converted_rte(trk_wa_t* wa, uint8_t* end, trk_path_head_t* chosen) {
  uint8_t* const base = mdb_track_paths::StoreBase(wa, end);
  auto* const first = reinterpret_cast<_trk_path_node_id*>(base);
  auto* const last = reinterpret_cast<_trk_path_node_id*>(end);
  for (_trk_path_node_id* n = first; n != last; ++n) n->ref_cnt = 0;
  uintptr_t count = 0;
  for (_trk_path_node_id* n = chosen->newest; n;) {
    _trk_path_node_id* const older = n->next;
    n->ref_cnt = 1;
    n->seq = ++count;
    n = older;
  }
  for (_trk_path_node_id* n = first; n != last; ++n) {
    if (n->ref_cnt == 0) n->seq = 0;
  }
  std::sort(first, last, cmp_node_pars);
  chosen->newest = nullptr;
  MDB_rte_type* const rte = wa->out_rte;
  for (uintptr_t i = 0; i < count; ++i) {
    if (wa->out_cursor != rte->links + rte->link_cnt || wa->out_left < sizeof(MDB_rte_node_id_type)) break;
    _trk_path_node_id const src = first[i];  // read whole before the route node overwrites it
    MDB_rte_node_id_type rn{};
    rn.map_id = src.map_id;
    rn.link_id = src.link_id;
    rn.link_id_hi = src.link_id_hi;
    rn.mnvr = src.kind;
    rn.node = src.node;
    rn.node_hi = src.node_hi;
    rn.nl_flags = src.nl_flags;
    rn.dist = src.val[0];
    rn.time = src.val[1];
    rn.fuel = src.val[2];
    rn.lnk_attr = static_cast<int16_t>(src.attr);
    rn.corr_time = src.extra;
    rn.posn = src.posn;
    new (static_cast<void*>(wa->out_cursor)) MDB_rte_node_id_type(rn);
    rte->dist += src.val[0];
    rte->time += src.val[1];
    ++rte->link_cnt;
    ++wa->out_cursor;
    wa->out_left -= sizeof(MDB_rte_node_id_type);
  }
}
