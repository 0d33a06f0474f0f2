/*
 * Fills the holes that a memory-saving search left in its best solution by running smaller
 * searches between the pieces that survived. The found path waits in each direction's alt_clists
 * while clists serve one gap search at a time. A search may leave holes of its own, so gap records
 * form a linked stack: new records go right behind the current one, the current path is joined to
 * the saved one, and the current record is freed. Order matters: holes are recorded while the
 * searched halves are still in place, before the join moves them. When the stack is empty, the
 * saved lists, goals and best solution go back into the work area.
 */
#include "RTE_SolutionGaps.h"

#include <cstring>
#include <new>

#include "MDB_Frame.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "RTE_DetourAvoidance.h"
#include "RTE_EntryMemory.h"
#include "RTE_ListValidation.h"
#include "RTE_MapCache.h"
#include "RTE_NodeExpansion.h"
#include "RTE_RouteFinder.h"
#include "RTE_SearchLoop.h"
#include "RTE_SolutionPath.h"
#include "RTE_StartEntries.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"
#include "mdb_ppd.h"

namespace rte_solution_gaps {

constexpr char kSource[] = "libs/UNT/MDB/mdb_rte";
constexpr uint32_t kAll = 0xFFFFFFFF;
constexpr RTE_seg_id_type kOpenSeg{kAll, kAll, kAll};

// NewGap clears and builds the record inside one heap block without checking the size at run time,
// so a record that grows past 64 bytes has to fail here.
static_assert(sizeof(mdb_rte_gap_stack_entry_t) <= 64, "a gap record fits a heap block");

uint32_t Mask(RTE_wa_type const* wa) { return rte_local_node_mask(wa); }
int16_t SlotOf(RTE_wa_type const* wa, uint32_t node_id) { return rte_node_slot(wa, node_id); }
uint32_t NodeOf(RTE_list_entry_base_tag const* e) { return e != nullptr ? e->node_id : kAll; }
// Only the low 24 bits of the link count, so 0xFFFFFFFF and 0xFFFFFF are the same link.
bool SameSeg(RTE_seg_id_type const& a, RTE_seg_id_type const& b) {
  return a.node_id == b.node_id && a.from_node_id == b.from_node_id && (a.link_id & 0xFFFFFF) == (b.link_id & 0xFFFFFF);
}
// The segment the other way round: the reverse direction travels a forward segment from its
// node back to its from-node.
RTE_seg_id_type Turned(RTE_seg_id_type const& s) { return {s.from_node_id, s.node_id, s.link_id}; }
RTE_clist_entry_tag* ClosedParent(RTE_list_entry_base_tag const* e) {
  return static_cast<RTE_clist_entry_tag*>(e->parent);
}
// An anchor root is the parentless entry above a seed. It carries the from-node of the seed's
// segment and is no step of the path itself.
bool IsAnchorRoot(RTE_list_entry_base_tag const* e) {
  return e != nullptr && e->parent == nullptr && rte_entry_state(e) == RTE_STATE_ANCHOR;
}
// The low bits of the node id pick the bucket: with a mask of 0xFF, node 0x1234 lands in list
// 0x34. Valid indexes run from 0 to clist_mask inclusive.
RTE_closed_list_trp* AltList(RTE_srch_wa_type* srch, uint32_t node_id) {
  return &srch->alt_clists[node_id & srch->clist_mask];
}

// True means carry on. The six-argument callback wins when both are set, and without a callback
// the work simply continues.
bool Progress(RTE_wa_type* wa, uint8_t event) {
  if (wa->progress_cb6 != nullptr) return wa->progress_cb6(event, 0, 0, wa->progress, wa->progress_ud, 0) != 0;
  if (wa->progress_cb5 != nullptr) return wa->progress_cb5(event, 0, 0, wa->progress, wa->progress_ud) != 0;
  return true;
}

// The attribute byte of a history record from the adjacency that the record's link is.
uint8_t HistoryAttr(RTE_wa_type* wa, MDB_adj_node_info_type const& adj) {
  // Bit 0 is the detour test, bit 1 comes from adj_flags bit 2, bits 2 to 4 from adj_flags bits 28
  // to 30, and bit 5 is set when bits 10 to 14 of the word equal 8. With adj_flags 0x50000004,
  // adj_class 0x20 and no detour, the result is 2 + 20 + 32 = 54.
  uint16_t const word = static_cast<uint16_t>(adj.adj_attr_lo | adj.adj_class << 8);
  uint8_t a = RTE_is_adj_avoid_detour(wa, &adj) ? 1 : 0;
  a |= static_cast<uint8_t>(((adj.adj_flags >> 2) & 1) << 1);
  a |= static_cast<uint8_t>(((adj.adj_flags >> 28) & 7) << 2);
  if (((word >> 10) & 0x1F) == 8) a |= 1u << 5;
  return a;
}

// Stores the low 24 bits, lowest byte first: 0x123456 becomes 56, 34, 12 in hex. The top byte is
// lost, so "no link" in a record is 0xFFFFFF.
void SetLink(RTE_prev_adj_type* r, uint32_t link) {
  r->link_id[0] = static_cast<uint8_t>(link);
  r->link_id[1] = static_cast<uint8_t>(link >> 8);
  r->link_id[2] = static_cast<uint8_t>(link >> 16);
}

void ClearHistory(RTE_srch_wa_type* srch) {
  for (RTE_prev_adj_type& r : srch->prev_adjs) {
    r.node_id = kAll;
    SetLink(&r, 0xFFFFFF);
    r.attr = 0;
    r.map_id = 0;
  }
}

// Removes an entry from the direction's main closed lists and frees its slot.
void Drop(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* e) {
  rte_clist_remove_entry(wa, srch, e);
  rte_free_closed_entry(wa, e);
}

// Step c: the gap search's path joins the saved one. D is the direction the gap was opened
// from, O the other; D's chain moves into D's reference lists, O's is hung below it turned
// round, and where the chains reach the saved path they are joined to it.
unsigned Join(RTE_wa_type* wa, mdb_rte_gap_stack_entry_t const* gap) {
  // dir 1 means the saved chain lies in the forward lists, dir 0 in the reverse lists. Nested gaps
  // inherit dir, so all pieces found inside one hole end up on the same side.
  RTE_srch_wa_type* const d = gap->dir == 1 ? &wa->fwd : &wa->rev;
  RTE_srch_wa_type* const o = rte_other_srch(wa, d);
  RTE_clist_entry_tag* d_meet = nullptr;
  RTE_clist_entry_tag* o_meet = nullptr;
  get_frontier_entries(wa, d == &wa->fwd ? 0 : 1, nullptr, &d_meet);
  get_frontier_entries(wa, o == &wa->fwd ? 0 : 1, nullptr, &o_meet);
  if (d_meet == nullptr || o_meet == nullptr) return MDB_FAIL;
  rte_set_entry_state(d_meet, RTE_STATE_SOLUTION);
  rte_set_entry_state(o_meet, RTE_STATE_SOLUTION);
  // The walk goes from the meeting towards the root of d's half. It ends early at the first entry
  // that already exists in the saved path; a half that starts at an open route end has no such
  // entry and is moved whole.
  for (RTE_clist_entry_tag* e = d_meet; e != nullptr;) {
    RTE_clist_entry_tag* const p = ClosedParent(e);
    RTE_clist_entry_tag* const gp = p != nullptr ? ClosedParent(p) : nullptr;
    if (p != nullptr && IsAnchorRoot(gp)) {
      // The gap search's seed on a saved segment and its anchor stand for a saved entry.
      RTE_seg_id_type const key{p->node_id, gp->node_id, p->link_id};
      if (RTE_clist_entry_tag* f = RTE_clist_find_seg_in_lists(wa, d, d->alt_clists, &key)) {
        rte_search_lists::UnlinkChild(p, e);
        rte_search_lists::UnlinkChild(gp, p);
        p->parent = nullptr;
        Drop(wa, d, p);
        Drop(wa, d, gp);
        // e has to leave the main lists before it enters the saved ones, as the lists are linked
        // through the entries. Its new place in f's child list is set by hand and leaves f's
        // stored child count alone; fix_clist_child_counts corrects that at the end.
        rte_clist_remove_entry(wa, d, e);
        e->parent = f;
        e->next_sibling = f->first_child;
        f->first_child = e;
        RTE_closed_list_insert(AltList(d, e->node_id), e);
        break;
      }
    }
    // This case arises when the meeting entry is itself the seed, so the walk never had a step
    // below it to catch the pair above.
    if (IsAnchorRoot(p)) {
      RTE_seg_id_type const key{e->node_id, p->node_id, e->link_id};
      if (RTE_clist_entry_tag* f = RTE_clist_find_seg_in_lists(wa, d, d->alt_clists, &key)) {
        // The seed is the saved entry itself: its children (already moved) hang below that.
        rte_search_lists::UnlinkChild(p, e);
        Drop(wa, d, p);
        // The successor is read first, because c joins another sibling list in the loop body.
        for (RTE_list_entry_base_tag* c = e->first_child; c != nullptr;) {
          RTE_list_entry_base_tag* const next = c->next_sibling;
          c->parent = f;
          rte_search_lists::LinkChild(f, c);
          c = next;
        }
        e->first_child = nullptr;
        e->parent = nullptr;
        Drop(wa, d, e);
        break;
      }
    }
    rte_clist_remove_entry(wa, d, e);
    RTE_closed_list_insert(AltList(d, e->node_id), e);
    e = p;
  }
  // The other half comes last, since it is hung below d_meet, which by now has its final place in
  // the saved path.
  return rte_flip_reverse_entries(wa, o, d, d_meet, o_meet);
}

// A new gap record from the heap, cleared; null when the heap is exhausted.
mdb_rte_gap_stack_entry_t* NewGap(RTE_wa_type* wa) {
  void* const blk = mdb_blk_heap_alloc(&wa->heap);
  if (blk == nullptr) return nullptr;
  std::memset(blk, 0, sizeof(mdb_rte_gap_stack_entry_t));
  return new (blk) mdb_rte_gap_stack_entry_t{};
}

// The new record goes directly behind the current one and ahead of older ones, so holes inside a
// gap are closed before the search moves on to the next outer gap.
void LinkAfter(mdb_rte_gap_stack_entry_t** cur, mdb_rte_gap_stack_entry_t* gap) {
  if (*cur == nullptr) {
    *cur = gap;
    return;
  }
  gap->next = (*cur)->next;
  (*cur)->next = gap;
}

// Steps a and b: a gap record for the hole of one half (dir 0 forward, 1 reverse) of the
// current solution, linked after the current gap: 0, 1 no piece of the half is left, 2 no
// heap block for the record.
unsigned OpenGap(RTE_wa_type* wa, uint8_t dir, mdb_rte_gap_stack_entry_t const* prev, mdb_rte_gap_stack_entry_t** cur) {
  RTE_clist_entry_tag* anc = nullptr;
  RTE_clist_entry_tag* seg = nullptr;
  get_frontier_entries(wa, dir, &anc, &seg);
  if (anc == nullptr) return MDB_FAIL;
  // Marks the outermost surviving entry of this half as the beginning of a piece.
  anc->entry_flags |= RTE_EF_SEG_START;
  mdb_rte_gap_stack_entry_t* const gap = NewGap(wa);
  if (gap == nullptr) return MDB_NO_ROOM;
  // The frontier is the half's segment at the meeting. It is kept so that init_prev_adjs can later
  // read the path's history from there.
  RTE_seg_id_type const frontier{seg->node_id, NodeOf(seg->parent), seg->link_id};
  if (dir == 0) {
    // A hole in the forward half ends at the surviving piece and begins where the enclosing gap
    // began, or at the route's start. The first round gives it dir 1, as its piece is saved in the
    // forward lists; a nested gap keeps the dir of its parent.
    init_path_stack_entry(gap, nullptr, anc, prev, prev != nullptr ? prev->dir : 1);
    gap->prev_seg = frontier;
    gap->next_seg = prev != nullptr ? prev->next_seg : kOpenSeg;
  } else {
    init_path_stack_entry(gap, anc, nullptr, prev, prev != nullptr ? prev->dir : 0);
    gap->next_seg = frontier;
    gap->prev_seg = prev != nullptr ? prev->prev_seg : kOpenSeg;
  }
  LinkAfter(cur, gap);
  return MDB_OK;
}

// The partition of a gap end, for the partition heuristic.
void LookUpPartition(RTE_wa_type* wa, MDB_rte_goal_type const* goal, uint8_t end) {
  // Does nothing without the partition data. End 0 is the start side and end 1 the goal side; both
  // values are overwritten per gap and restored once all gaps are closed.
  if (!wa->ppd_ok || wa->ppd_wa == nullptr) return;
  wa->ppd_wa->far_end[end] = MDB_ppd_find_partition(wa->ppd_wa, &goal->posn);
}

// Step e: the gap search between the gap's ends. Goals built at a gap's segments live in
// `goals` (start side, goal side).
int SetUpGapSearch(RTE_wa_type* wa, mdb_rte_gap_stack_entry_t const* gap, MDB_rte_goal_type* route_start,
                   int16_t start_slot, MDB_rte_goal_type* route_goal, int16_t goal_slot, MDB_rte_goal_type* goals) {
  // An open start implies dir 1, since both are set together in the first round and inherited
  // together. That is why the forward saved lists are used here without looking at dir, and the
  // reverse ones in the to_open case.
  if (gap->from_open) {
    // From the route's start to the saved chain's piece that begins at to_seg.
    RTE_seg_id_type const at = Turned(gap->to_seg);
    if (int const s = init_goal_from_seg(wa, &at, &goals[1])) return s;
    LookUpPartition(wa, &goals[1], 1);
    init_search_work_areas(wa, route_start, start_slot, &goals[1], SlotOf(wa, at.node_id));
    // Code 1 from init_prev_adjs is accepted: it means the saved chain ended or changed direction
    // before the history was full, and the search can run with a shorter one. Only higher codes
    // stop the gap.
    if (int const s = init_prev_adjs(wa, &wa->rev, wa->fwd.alt_clists, &gap->prev_seg, &gap->to_seg, 1); s > 1)
      return s;
    ClearHistory(&wa->fwd);
    return setup_goal_entries(wa, nullptr, &at);
  }
  if (gap->to_open) {
    // From the piece that ends at from_seg to the route's goal.
    if (int const s = init_goal_from_seg(wa, &gap->from_seg, &goals[0])) return s;
    LookUpPartition(wa, &goals[0], 0);
    init_search_work_areas(wa, &goals[0], SlotOf(wa, gap->from_seg.node_id), route_goal, goal_slot);
    ClearHistory(&wa->rev);
    if (int const s = init_prev_adjs(wa, &wa->fwd, wa->rev.alt_clists, &gap->next_seg, nullptr, 0); s > 1) return s;
    return setup_goal_entries(wa, &gap->from_seg, nullptr);
  }
  RTE_seg_id_type const at = Turned(gap->to_seg);
  if (int const s = init_goal_from_seg(wa, &gap->from_seg, &goals[0])) return s;
  if (int const s = init_goal_from_seg(wa, &at, &goals[1])) return s;
  LookUpPartition(wa, &goals[0], 0);
  LookUpPartition(wa, &goals[1], 1);
  init_search_work_areas(wa, &goals[0], SlotOf(wa, gap->from_seg.node_id), &goals[1], SlotOf(wa, at.node_id));
  // With both ends on saved pieces, both histories are read from the one side that holds the
  // joined chain.
  RTE_srch_wa_type* const side = gap->dir == 1 ? &wa->fwd : &wa->rev;
  if (int const s = init_prev_adjs(wa, &wa->rev, side->alt_clists, &gap->prev_seg, &gap->to_seg, 1); s > 1) return s;
  if (int const s = init_prev_adjs(wa, &wa->fwd, side->alt_clists, &gap->next_seg, nullptr, 0); s > 1) return s;
  return setup_goal_entries(wa, &gap->from_seg, &at);
}

}  // namespace rte_solution_gaps

void init_path_stack_entry(mdb_rte_gap_stack_entry_t* gap, RTE_list_entry_base_tag const* from_entry,
                           RTE_list_entry_base_tag const* to_entry, mdb_rte_gap_stack_entry_t const* prev_gap,
                           uint8_t dir) {
  using namespace rte_solution_gaps;
  if (from_entry != nullptr) {
    // The entry belongs to the reverse half, whose parents lie nearer the destination, so its
    // segment is turned into route direction. An entry at node 7 with parent 9 gives node 9
    // reached from 7, and the gap starts after 9.
    gap->from_seg = {NodeOf(from_entry->parent), from_entry->node_id, from_entry->link_id};
    gap->from_open = 0;
  } else if (prev_gap != nullptr) {
    // A missing end is taken over from the enclosing gap together with its open flag; without an
    // enclosing gap it is the open end of the route.
    gap->from_seg = prev_gap->from_seg;
    gap->from_open = prev_gap->from_open;
  } else {
    gap->from_seg = kOpenSeg;
    gap->from_open = 1;
  }
  if (to_entry != nullptr) {
    // A forward entry already points in route direction: node 4 with parent 2 stays node 4 reached
    // from 2. SetUpGapSearch turns it for the reverse front, which then starts at node 2.
    gap->to_seg = {to_entry->node_id, NodeOf(to_entry->parent), to_entry->link_id};
    gap->to_open = 0;
  } else if (prev_gap != nullptr) {
    gap->to_seg = prev_gap->to_seg;
    gap->to_open = prev_gap->to_open;
  } else {
    gap->to_seg = kOpenSeg;
    gap->to_open = 1;
  }
  gap->dir = dir;
  gap->next = nullptr;
}

int init_goal_from_seg(RTE_wa_type* wa, RTE_seg_id_type const* seg, MDB_rte_goal_type* goal) {
  using namespace rte_solution_gaps;
  *goal = MDB_rte_goal_type{};
  uint32_t const mask = Mask(wa);
  int16_t const slot = SlotOf(wa, seg->node_id);
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, slot, 1);
  if (nod == nullptr) return MDB_NONE;
  // Both nodes must lie in the same map slot for the line between them to be described. Otherwise
  // the goal is the bare node, with position and map but no link or line attributes.
  bool const one_map = seg->from_node_id != kAll && SlotOf(wa, seg->from_node_id) == slot;
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type info;
  info.node_id = seg->node_id & mask;
  if (unsigned const s = RTE_get_node_info(nod, &blk, &info, nullptr)) return static_cast<int>(s);
  uint32_t const node = seg->node_id & mask;
  uint32_t const from = seg->from_node_id == kAll ? kAll : seg->from_node_id & mask;
  goal->posn = info.posn;
  goal->map_id = nod->map_id;
  goal->node_a = node;
  goal->node_b = from;
  goal->flags = kMdbGoalUseA;
  if (!one_map) return MDB_OK;
  auto* adj = reinterpret_cast<MDB_adj_node_info_type*>(wa->adj_scratch);
  if (wa->node_adjacency == nullptr) return MDB_NONE;
  if (unsigned const s = wa->node_adjacency(wa, seg->node_id, seg->from_node_id, seg->link_id, adj))
    return static_cast<int>(s);
  // The goal lists its nodes in the line's own direction. When the adjacency runs against it, the
  // nodes swap places and the use flag moves to B, so the flag still selects the segment's own
  // node.
  if ((adj->adj_flags & kMdbAdjForward) == 0) {
    goal->node_a = from;
    goal->node_b = node;
    goal->flags = kMdbGoalUseB;
  }
  goal->lnk = adj->adj_link;
  uint16_t const attr = static_cast<uint16_t>(adj->adj_attr_lo | adj->adj_class << 8);
  uint32_t const type = (attr >> 10) & 0x1F;
  // Values outside 1 to 10 become 0: an attr of 0x1400 gives type 5, while 0x2C00 gives 11 and is
  // stored as 0.
  goal->line_type = static_cast<uint16_t>(type >= 1 && type <= 10 ? type : 0);
  uint32_t const f = adj->adj_flags;
  uint32_t flags = goal->flags;
  flags |= ((f >> 11) & 7) << 6;
  flags |= uint32_t{(attr >> 5) & 1u} << 11;
  // Bits 12 to 18 and bits 19 to 25 are two groups of seven with the same layout, and both receive
  // the same values from this one adjacency.
  flags |= ((f >> 14) & 7) << 12 | ((f >> 14) & 7) << 19;
  flags |= uint32_t{attr & 7u} << 15 | uint32_t{attr & 7u} << 22;
  flags |= uint32_t{(attr >> 3) & 1u} << 18 | uint32_t{(attr >> 3) & 1u} << 25;
  flags |= uint32_t{(adj->adj_type_bits >> 7) & 1u} << 28;
  flags |= uint32_t{adj->adj_bits2 & 1u} << 31;
  goal->flags = flags;
  return MDB_OK;
}

int init_prev_adjs(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_closed_list_trp* clists, RTE_seg_id_type const* seg,
                   RTE_seg_id_type const* target_seg, uint8_t dir) {
  using namespace rte_solution_gaps;
  ClearHistory(srch);
  // An open end has no path beyond it, so the cleared history is already the right answer.
  if (seg == nullptr || seg->node_id == kAll) return MDB_OK;
  RTE_seg_id_type key = *seg;
  // prev_seg is recorded from a forward half and used for the reverse search, next_seg the other
  // way round. Finding it in the searching direction's own saved lists means Join has turned that
  // half, so the key must be turned as well.
  if (clists == srch->alt_clists) key = Turned(key);
  RTE_clist_entry_tag* e = RTE_clist_find_seg_in_lists(wa, srch, clists, &key);
  if (e == nullptr) return MDB_FAIL;
  bool const first_rev = (e->entry_flags & RTE_EF_REV_DIR) != 0;
  // The parent chain can run away from the gap or towards it. Upward, the nearest step comes first
  // and slots fill from 0; otherwise the farthest comes first and slots fill from the last one
  // down.
  bool const upward = first_rev == (dir != 0);
  int idx = upward ? 0 : static_cast<int>(RTE_PREV_ADJ_CNT) - 1;
  int const limit = upward ? static_cast<int>(RTE_PREV_ADJ_CNT) : -1;
  for (;;) {
    // A change of direction flag ends the usable chain, as the parents beyond it would be read in
    // the wrong sense.
    if (((e->entry_flags & RTE_EF_REV_DIR) != 0) != first_rev) return MDB_FAIL;
    RTE_clist_entry_tag* const p = ClosedParent(e);
    if (p == nullptr) return MDB_FAIL;
    RTE_prev_adj_type& r = srch->prev_adjs[idx];
    MDB_adj_node_info_type adj;
    uint32_t from = 0, to = 0, link = 0xFFFFFF;
    // Walking upward, the record describes the step from the parent to the grandparent, because
    // e's own segment is the one the walk starts on.
    if (upward) {
      RTE_list_entry_base_tag const* g = p->parent;
      r.node_id = NodeOf(g);
      MDB_rte_nod_wa_type const* nod = g != nullptr ? RTE_get_map(wa, SlotOf(wa, g->node_id), 0) : nullptr;
      r.map_id = nod != nullptr ? nod->map_id : 0;
      if (g != nullptr && p->link_id != 0xFFFFFF) {
        from = p->node_id;
        to = g->node_id;
        link = p->link_id;
      }
    } else {
      r.node_id = e->node_id;
      MDB_rte_nod_wa_type const* nod = RTE_get_map(wa, SlotOf(wa, e->node_id), 0);
      r.map_id = nod != nullptr ? nod->map_id : 0;
      if (e->link_id != 0xFFFFFF) {
        from = p->node_id;
        to = e->node_id;
        link = e->link_id;
      }
    }
    if (link != 0xFFFFFF) {
      if (wa->node_adjacency == nullptr) return MDB_NONE;
      if (unsigned const s = wa->node_adjacency(wa, from, to, link, &adj)) return static_cast<int>(s);
      SetLink(&r, adj.adj_link & 0xFFFFFF);
      r.attr = HistoryAttr(wa, adj);
    }
    // Slot 0 is reused until the parent is the target segment, which leaves the steps nearest the
    // gap. With three slots and a walk over A, B, C, D, the slots hold C, B, A, then shift to C,
    // C, B, and D overwrites slot 0 to give D, C, B.
    if (!upward && idx == 0 && target_seg != nullptr) {
      RTE_seg_id_type const ps{p->node_id, NodeOf(p->parent), p->link_id};
      if (SameSeg(ps, *target_seg)) return MDB_OK;
      std::memmove(&srch->prev_adjs[1], &srch->prev_adjs[0], sizeof(RTE_prev_adj_type) * (RTE_PREV_ADJ_CNT - 1));
    } else {
      idx += upward ? 1 : -1;
      if (idx == limit) return MDB_OK;
    }
    e = p;
  }
}

int setup_goal_entries(RTE_wa_type* wa, RTE_seg_id_type const* fwd_seg, RTE_seg_id_type const* rev_seg) {
  RTE_srch_wa_type* const dirs[2] = {&wa->fwd, &wa->rev};
  RTE_seg_id_type const* const segs[2] = {fwd_seg, rev_seg};
  for (int i = 0; i < 2; ++i) {
    RTE_srch_wa_type* const srch = dirs[i];
    RTE_olist_entry_tag* e[2] = {nullptr, nullptr};
    if (segs[i] != nullptr) {
      if (unsigned const s = RTE_init_clist_goal_entry(wa, srch, segs[i], &e[0])) return static_cast<int>(s);
      ++srch->olist_cnt;  // the open list counts it from here on
    } else {
      // Each direction's goal is the other one's starting point, so the forward front is seeded
      // from the reverse front's goal. A goal on a line may seed both of its nodes.
      MDB_rte_goal_type const* g = rte_other_srch(wa, srch)->goal;
      if ((g->flags & kMdbGoalUseA) && g->node_a != 0xFFFFFFFF) {
        if (unsigned const s = RTE_init_goal_entry(wa, srch, g->node_a, &e[0])) return static_cast<int>(s);
      }
      if ((g->flags & kMdbGoalUseB) && g->node_b != 0xFFFFFFFF) {
        if (unsigned const s = RTE_init_goal_entry(wa, srch, g->node_b, &e[1])) return static_cast<int>(s);
      }
    }
    for (RTE_olist_entry_tag* x : e) {
      if (x == nullptr) continue;
      // A different entry coming back means the open list kept another one in place of x. x must
      // then leave its parent's child list before it is freed, or the parent would point at
      // released memory.
      if (RTE_olist_add_entry(wa, srch, x) != x) {
        rte_search_lists::UnlinkChild(x->parent, x);
        rte_free_olist_entry(wa, srch, x);
      }
    }
  }
  return MDB_OK;
}

void fix_clist_child_counts(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  for (uint32_t i = 0; i <= srch->clist_mask; ++i) {
    RTE_closed_list_trp* const tmp = &wa->tmp_clists[i];
    MDB_utl_assert_impl(RTE_closed_list_is_empty(tmp) != 0, rte_solution_gaps::kSource, __LINE__);
    // Taking the root until the list is empty visits each entry once without iterating over a tree
    // that is being changed. The counts come from the actual child links and stop at 7, so an
    // entry with nine children stores 7.
    while (RTE_clist_entry_tag* e = srch->clists[i].root) {
      RTE_closed_list_remove(&srch->clists[i], e);
      unsigned n = rte_count_list_entry_children(e);
      rte_set_child_cnt(e, n > 7 ? 7 : n);
      RTE_closed_list_insert(tmp, e);
    }
    // The rebuilt list replaces the old one and the scratch list is emptied, so the check above
    // holds for the next bucket and the next call.
    srch->clists[i] = *tmp;
    RTE_closed_list_init(tmp);
    tmp->owner = wa;
  }
  rte_clist_index_reload(wa, srch);
}

unsigned rte_close_solution_gaps(RTE_wa_type* wa) {
  using namespace rte_solution_gaps;
  // Nothing to do without a solution, or when neither direction dropped entries. A successful run
  // clears both flags, so calling it again returns here.
  if (wa->sol_cnt == 0 || (!wa->fwd.drop_unexpanded && !wa->rev.drop_unexpanded)) return MDB_OK;
  // 1. What the gap searches change and the found path, which waits in the reference lists.
  MDB_rte_goal_type* const route_goal = wa->fwd.goal;
  MDB_rte_goal_type* const route_start = wa->rev.goal;
  int16_t const goal_slot = wa->fwd.goal_map, start_slot = wa->rev.goal_map;
  RTE_solution_type const best = wa->best;
  uint32_t const sol_cnt = wa->sol_cnt;
  scposn_type const start_posn = wa->start_posn, goal_posn = wa->goal_posn;
  uint32_t const start_goal_est = wa->start_goal_est;
  uint8_t const long_tail = wa->long_tail, heur_class = wa->heur_class;
  uint8_t const span = wa->progress_span, at_sol = wa->progress_at_sol;
  RTE_srch_wa_type* const ref_srch = wa->ref_srch;
  uint32_t const far_ends[2] = {wa->ppd_wa != nullptr ? wa->ppd_wa->far_end[0] : 0,
                                wa->ppd_wa != nullptr ? wa->ppd_wa->far_end[1] : 0};
  // Only the list heads are copied; the entries stay where they are. From here on the saved path
  // is reached through alt_clists.
  for (RTE_srch_wa_type* d : {&wa->fwd, &wa->rev})
    for (uint32_t i = 0; i <= d->clist_mask; ++i) d->alt_clists[i] = d->clists[i];
  MDB_rte_goal_type goals[2];

  // 2. One gap search per round.
  unsigned result = MDB_OK;
  mdb_rte_gap_stack_entry_t* cur = nullptr;
  for (bool first = true;; first = false) {
    // Fixed before any gap is opened, because the first OpenGap of round one sets cur. The second
    // one must still see that there is no enclosing gap.
    mdb_rte_gap_stack_entry_t* const prev = first ? nullptr : cur;
    // a. A hole of the forward half: from its start (or the current gap's) to the piece left;
    // b. one of the reverse half: from the piece left to its end (or the current gap's).
    for (uint8_t dir = 0; dir < 2 && result == MDB_OK; ++dir) {
      // After a gap search the flags tell whether that search dropped entries too, in which case
      // its own halves get new records.
      if ((dir == 0 ? wa->fwd : wa->rev).drop_unexpanded) result = OpenGap(wa, dir, prev, &cur);
    }
    if (result != MDB_OK) break;
    // c. The path of the gap search just run joins the saved path.
    if (!first) {
      // The join has to follow OpenGap, which reads both halves and cur's ends, and to precede the
      // free, because Join still needs cur's dir.
      if (unsigned const s = Join(wa, cur)) {
        result = s;
        break;
      }
      mdb_rte_gap_stack_entry_t* const next = cur->next;
      mdb_blk_heap_free(&wa->heap, cur);
      cur = next;
    }
    // d.
    if (cur == nullptr) break;
    // e. The next gap search.
    if (int const s = SetUpGapSearch(wa, cur, route_start, start_slot, route_goal, goal_slot, goals)) {
      result = static_cast<unsigned>(s);
      break;
    }
    // f. Run it.
    wa->extra_iter = static_cast<uint16_t>(wa->cfg->post_solution_expansions / 2);
    // The count starts again for each gap, so a zero after the run shows that this gap found no
    // path, whatever the first search had found.
    wa->sol_cnt = 0;
    wa->ref_srch = cur->dir == 1 ? &wa->fwd : &wa->rev;
    wa->best = RTE_solution_type{};
    if (wa->stats != nullptr) ++wa->stats->gap_searches;
    if (!Progress(wa, kRteEventGapSearch)) {
      result = MDB_FAIL;
      break;
    }
    // Each gap gets half of the remaining progress: at 40 the span is 30 and a solution stands at
    // 70; from 70 the next would be 15 and 85.
    wa->progress_span = static_cast<uint8_t>((100 - wa->progress) / 2);
    wa->progress_at_sol = static_cast<uint8_t>(wa->progress + wa->progress_span);
    unsigned s = rte_olist_expand_root(wa, &wa->fwd);
    // MDB_NONE from expanding one root is not final, as the entries already in the open lists may
    // still lead to a meeting.
    if (s == MDB_OK || s == MDB_NONE) s = rte_olist_expand_root(wa, &wa->rev);
    if (s == MDB_OK || s == MDB_NONE) s = RTE_calc_route(wa);
    if (s == MDB_OK && wa->sol_cnt == 0) s = MDB_NONE;
    if (s != MDB_OK) {
      result = s;
      break;
    }
  }
  // Gap records left by an early end go back to the heap.
  while (cur != nullptr) {
    mdb_rte_gap_stack_entry_t* const next = cur->next;
    mdb_blk_heap_free(&wa->heap, cur);
    cur = next;
  }

  // 3. The end.
  if (result == MDB_NONE) result = MDB_NO_ROOM;
  wa->ref_srch = ref_srch;
  wa->progress_span = span;
  wa->progress_at_sol = at_sol;
  if (result != MDB_OK) return result;
  wa->fwd.goal = route_goal;
  wa->fwd.goal_map = goal_slot;
  wa->rev.goal = route_start;
  wa->rev.goal_map = start_slot;
  wa->best = best;
  wa->start_posn = start_posn;
  wa->goal_posn = goal_posn;
  wa->start_goal_est = start_goal_est;
  wa->long_tail = long_tail;
  wa->heur_class = heur_class;
  if (wa->ppd_wa != nullptr) {
    wa->ppd_wa->far_end[0] = far_ends[0];
    wa->ppd_wa->far_end[1] = far_ends[1];
  }
  // The joined path returns to the main lists and the saved heads are emptied, so no entry can be
  // reached from both. The index is reloaded because it has to match the new lists.
  for (RTE_srch_wa_type* d : {&wa->fwd, &wa->rev}) {
    for (uint32_t i = 0; i <= d->clist_mask; ++i) {
      d->clists[i] = d->alt_clists[i];
      RTE_closed_list_init(&d->alt_clists[i]);
      d->alt_clists[i].owner = wa;
    }
    rte_clist_index_reload(wa, d);
    d->drop_unexpanded = 0;
  }
  wa->sol_cnt = sol_cnt;
  fix_clist_child_counts(wa, &wa->rev);
  fix_clist_child_counts(wa, &wa->fwd);
  if (wa->validate_lists) {
    MDB_utl_assert_impl(rte_validate_clist_for_srch_wa(wa, &wa->fwd, false) && rte_validate_clist_for_srch_wa(wa, &wa->rev, false),
                        kSource, __LINE__);
  }
  return MDB_OK;
}
