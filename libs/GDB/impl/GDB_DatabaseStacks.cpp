// Waypoint stacks: groups of nearby photo and type-16 waypoints that a map view shows as
// one symbol with one member on top. They are derived data, built for one stack distance
// at a time and kept in step by the waypoint operations; nothing here is journaled or
// announced.
//
// The stack marks of a waypoint take no part in its index box, so they change in place.
#include <optional>

#include "BASE_Exception.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_CircleQueryBox.h"
#include "GDB_DatabaseTables.h"
#include "GDB_Filter.h"
#include "GDB_KeysInBox.h"
#include "GEO_Circle.h"
#include "GEO_Line.h"
#include "GEO_Semidiff.h"
#include "GEO_Vector.h"
#include "WIN_SystemInfo.h"

namespace gdb {

namespace gdb_database_stacks {

// Turns semicircle distances into metres, so that they can be compared with what
// Vector_t::Distance() returns: 10000 semicircles are about 93.3 m.
constexpr double gcMetersPerSemicircle = 0.009330691929342794;

// Casts away the constness that the table's iterators give. Use it for the stack marks alone: a
// change that moved a waypoint's index box would leave the index filing it under the old box.
Waypoint_t& Writable(Waypoint_t const& waypoint) { return const_cast<Waypoint_t&>(waypoint); }

// The angular distance in semicircles, compared unsigned.
std::uint32_t Apart(geo::Position_t const& a, geo::Position_t const& b) { return geo::Semidiff_t(a, b).Value(); }

// The cast comes before the doubling, so the arithmetic is unsigned: 1500000000 gives 3000000000,
// which a signed 32-bit value could not hold.
std::uint32_t Twice(geo::Semicircle_t distance) { return 2u * static_cast<std::uint32_t>(distance); }

}  // namespace gdb_database_stacks

// Returned by reference, so what the caller holds changes with the next WptStackDist.
glo::Optional_t<geo::Semicircle_t> const& Database_t::BuiltStackDistance() const { return mTables->builtStackDistance; }

// A waypoint with a known proximity never stacks, even when its type is one of the stacked types.
bool Database_t::WptIsStackedType(WaypointId_t const& key, Waypoint_t const& waypoint) const {
  return !waypoint.Proximity().IsKnown() && mTables->stackedWaypointTypes.count(key.Type()) != 0;
}

// One past the last entry, so gaps are not reused: stacks 0 and 3 give 4. Nothing is reserved:
// until a stack is inserted, another call returns the same number.
unsigned int Database_t::NextWptStackId() const {
  return mTables->stacks.empty() ? 0u : std::prev(mTables->stacks.end())->first + 1;
}

// Stacks of several distances can be in the table together, each carrying its own; a single stack
// of this distance is enough for a yes.
bool Database_t::HasWptStacksForStackDist(geo::Semicircle_t distance) const {
  for (auto const& entry : mTables->stacks) {
    if (entry.second.StackDistance() == distance) return true;
  }
  return false;
}

WaypointStack_t const& Database_t::stk_insert(std::uint32_t number, WaypointStack_t const& stack) {
  StackTable_t& stacks = mTables->stacks;
  if (stacks.count(number) != 0) throw KeyExists_t(std::int64_t(number), gcDatabaseSource, 6354);
  auto inserted = stacks.insert({number, stack});
  // The number was free a moment ago, so a refused insert means that the table contradicts itself.
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 6359);
  return inserted.first->second;
}

// Replaces a stack that must already exist. The argument must not refer to the stored stack, which
// may be erased before the argument is read again; the callers here pass copies of their own.
WaypointStack_t const& Database_t::stk_update(std::uint32_t number, WaypointStack_t const& stack) {
  StackTable_t& stacks = mTables->stacks;
  auto found = stacks.find(number);
  if (found == stacks.end()) throw KeyNotFound_t(L"Waypoint stack", gcDatabaseSource, 6376);
  // With an unchanged box the index entry stays right and the stack is overwritten in place. With
  // another box it is erased and inserted again, so that the index files it anew.
  if (found->second.BoundingBox() == stack.BoundingBox()) {
    const_cast<WaypointStack_t&>(found->second) = stack;
    return found->second;
  }
  stacks.erase(found);
  return stacks.insert({number, stack}).first->second;
}

// The members keep their marks. A caller has to clear them or point them at another stack itself,
// as RemoveWaypointFromStacks and CombineWptStacks do.
std::size_t Database_t::stk_erase(std::uint32_t number) { return mTables->stacks.erase(number); }

// Null for an unknown number. The pointer goes stale when stk_erase removes the stack or
// stk_update inserts it anew.
WaypointStack_t const* Database_t::stk_find(std::uint32_t number) const {
  auto found = mTables->stacks.find(number);
  return found == mTables->stacks.end() ? nullptr : &found->second;
}

// The index narrows the stacks to a box around the circle; then the distance from the centre of
// each stack's box decides, strictly below the radius. Stacks built for other distances are passed
// over.
std::set<std::uint32_t> Database_t::stk_find(geo::Circle_t const& circle, geo::Semicircle_t distance) const {
  using namespace gdb_database_stacks;
  geo::Box_t const query = CircleQueryBox(circle);
  double const radius = circle.Radius.Value() * gcMetersPerSemicircle;
  return KeysInBox(mTables->stacks, query, [&](std::uint32_t, WaypointStack_t const& stack) {
    if (stack.StackDistance() != distance || stack.BoundingBox().IsEmpty()) return false;
    return geo::Vector_t(geo::Line_t(stack.BoundingBox().Center(), circle.Center)).Distance() < radius;
  });
}

// Makes the waypoint marks match the given distance. Stacks of an earlier visit to that distance
// are reused: going from 100 to 200 and back to 100 builds twice, and the third call refreshes the
// marks and works off the queued checks.
void Database_t::WptStackDist(geo::Semicircle_t distance) {
  using namespace gdb_database_stacks;
  DatabaseTables_t& t = *mTables;
  if (t.builtStackDistance.IsKnown() && t.builtStackDistance.Value() == distance) return;
  t.builtStackDistance.Value(distance);
  if (HasWptStacksForStackDist(distance)) {
    UpdateWptsForBuiltStackDist(distance);
    RunQueuedWptStackChecks(distance);
    return;
  }
  // Marks left from another distance must go first: StackUnstackedWpts and StackForWaypoint take a
  // known mark to mean that the waypoint is already placed.
  for (auto const& entry : t.waypoints) {
    if (entry.second.StackId().IsKnown()) Writable(entry.second).ClearStackInfo();
  }
  auto const groups = t.waypoints.GroupByMinDistance(static_cast<int>(Twice(distance)));
  for (auto const& group : *groups) {
    if (group.size() < 2) continue;
    std::uint32_t const number = NextWptStackId();
    WaypointStack_t stack(distance);
    // The end position stands for "no stackable member yet"; the first one found becomes the top
    // and the later ones its children.
    WaypointTable_t::const_iterator top = t.waypoints.end();
    for (auto const& entry : group) {
      if (!WptIsStackedType(entry->first, entry->second)) continue;
      if (top == t.waypoints.end()) {
        top = entry;
        Writable(entry->second).MakeStackTop(number);
      } else {
        Writable(entry->second).MakeStackChild(number);
      }
      stack.AddWaypoint(entry->first, entry->second);
      t.waypointToStack[entry->first] = number;
    }
    if (top == t.waypoints.end()) continue;
    // A group of two or more can hold a single stackable waypoint. It makes no stack, and its top
    // mark is taken back so that StackUnstackedWpts can still place it.
    if (stack.Members().size() >= 2) {
      stk_insert(number, stack);
    } else {
      Writable(top->second).ClearStackInfo();
    }
  }
  // Merging comes first, so that the left-over waypoints join the merged stacks and not ones about
  // to be folded into another.
  CombineWptStacks(distance);
  StackUnstackedWpts(distance);
}

// Rewrites the marks from the stacks already in the table, without regrouping. Clearing first
// matters: a waypoint that is in no stack of this distance would otherwise keep a number from
// another one.
void Database_t::UpdateWptsForBuiltStackDist(geo::Semicircle_t distance) {
  using namespace gdb_database_stacks;
  DatabaseTables_t& t = *mTables;
  for (auto const& entry : t.waypoints) {
    if (WptIsStackedType(entry.first, entry.second)) Writable(entry.second).ClearStackInfo();
  }
  for (auto const& [number, stack] : t.stacks) {
    if (stack.StackDistance() != distance) continue;
    bool topFound = false;
    for (auto const& member : stack.Members()) {
      auto found = t.waypoints.find(member.first);
      if (found == t.waypoints.end()) {
        win::Log("WARNING: found a nonexistent wpt ID in UpdateWptsForBuiltStackDist().");
        continue;
      }
      // The top is the first member that still exists. A missing member does not use up the role:
      // with A gone from {A, B, C}, B becomes the top and C a child.
      if (!topFound) {
        Writable(found->second).MakeStackTop(number);
        topFound = true;
      } else {
        Writable(found->second).MakeStackChild(number);
      }
    }
  }
}

// Places the queued waypoints afresh and empties the queue for this distance. The result counts
// the queue entries removed, including those whose waypoint no longer exists.
std::size_t Database_t::RunQueuedWptStackChecks(geo::Semicircle_t distance) {
  using namespace gdb_database_stacks;
  DatabaseTables_t& t = *mTables;
  auto const range = t.queuedStackChecks.equal_range(distance);
  std::vector<WaypointId_t> queued;
  for (auto it = range.first; it != range.second; ++it) queued.push_back(it->second);
  for (WaypointId_t const& key : queued) {
    auto found = t.waypoints.find(key);
    if (found == t.waypoints.end()) continue;
    // The mark and the membership both go before the new placement: StackForWaypoint returns a
    // known mark unchanged, and an old membership would leave the waypoint in two stacks.
    Writable(found->second).ClearStackInfo();
    RemoveWaypointFromStacks(found->first);
    StackForWaypoint(MakeIterator<wpt_iterator, WaypointTable_t>(found), distance);
  }
  return t.queuedStackChecks.erase(distance);
}

// Each pass takes the first unflagged stack as parent and folds in those whose centres lie within
// the distance of its own. With distance 100 and centres at 0, 80 and 300 in a line, pass one
// merges 80 into 0 and leaves 300; pass two makes 300 a parent and ends. Each pass flags its
// parent, so the loop terminates.
void Database_t::CombineWptStacks(geo::Semicircle_t distance) {
  using namespace gdb_database_stacks;
  DatabaseTables_t& t = *mTables;
  if (t.stacks.empty()) return;
  for (bool done = false; !done;) {
    done = true;
    std::optional<std::uint32_t> parent;
    std::optional<WaypointStack_t> parentStack;
    std::set<WaypointId_t> memberKeys;
    std::set<std::uint32_t> erase;
    for (auto const& [number, stack] : t.stacks) {
      if (stack.Flag() || stack.StackDistance() != distance) continue;
      if (!parent) {
        parent = number;
        // A copy, so the centre that the others are measured against stays put during the pass.
        parentStack = stack;
        continue;
      }
      if (Apart(parentStack->BoundingBox().Center(), stack.BoundingBox().Center()) >
          static_cast<std::uint32_t>(distance)) {
        done = false;
      } else {
        for (auto const& member : stack.Members()) memberKeys.insert(member.first);
        erase.insert(number);
      }
    }
    if (!parent) {
      if (!done) win::Log("WARNING: unknown parent stack but uncombined stacks remain.  Bailing.");
      return;
    }
    WaypointStack_t combined = *parentStack;
    // The table changes only after the scan, because updating or erasing stacks inside the loop
    // above would upset its iteration.
    for (WaypointId_t const& key : memberKeys) {
      auto found = t.waypoints.find(key);
      if (found == t.waypoints.end()) continue;
      combined.AddWaypoint(found->first, found->second);
      // Former tops of the absorbed stacks become children too, which leaves the parent's top as
      // the only one.
      Writable(found->second).MakeStackChild(*parent);
    }
    // Without the flag the next pass would pick the same parent again.
    combined.Flag(true);
    stk_update(*parent, combined);
    for (std::uint32_t number : erase) stk_erase(number);
  }
}

void Database_t::StackUnstackedWpts(geo::Semicircle_t distance) {
  DatabaseTables_t& t = *mTables;
  // Placing one waypoint can place its neighbours too; each is looked at in key order.
  std::vector<WaypointId_t> keys;
  for (auto const& entry : t.waypoints) keys.push_back(entry.first);
  for (WaypointId_t const& key : keys) {
    auto found = t.waypoints.find(key);
    // A known mark means that the build, or an earlier turn of this loop, has placed the waypoint.
    if (found == t.waypoints.end() || found->second.StackId().IsKnown()) continue;
    if (!WptIsStackedType(found->first, found->second)) continue;
    StackForWaypoint(MakeIterator<wpt_iterator, WaypointTable_t>(found), distance);
  }
}

// Joins the waypoint to a nearby stack or, failing that, starts one with its unstacked neighbours.
// The result is unknown when the waypoint does not stack or has no partner. A waypoint that is to
// be placed again must have its mark cleared before the call.
glo::Optional_t<unsigned int> Database_t::StackForWaypoint(wpt_iterator const& entry, geo::Semicircle_t distance) {
  using namespace gdb_database_stacks;
  DatabaseTables_t& t = *mTables;
  auto const position = PositionOf(entry);
  WaypointId_t const& key = position->first;
  Waypoint_t& waypoint = Writable(position->second);
  if (waypoint.StackId().IsKnown()) return waypoint.StackId().Value();
  if (!WptIsStackedType(key, waypoint)) return {};

  geo::Circle_t const around(waypoint.Position(), geo::Semidiff_t(static_cast<std::uint32_t>(distance)));
  std::optional<WaypointStack_t> near;
  // Numbers come in ascending order and each fitting stack replaces the one before, so with 2 and
  // 5 in reach the waypoint joins 5. The copy and the mark are set together and stay in step.
  for (std::uint32_t number : stk_find(around, distance)) {
    WaypointStack_t const* stack = stk_find(number);
    if (stack == nullptr || Apart(stack->BoundingBox().Center(), waypoint.Position()) >= Twice(distance)) continue;
    near = *stack;
    waypoint.MakeStackChild(number);
  }
  if (near && waypoint.StackId().IsKnown()) {
    WaypointStack_t joined = *near;
    joined.AddWaypoint(key, waypoint);
    stk_update(waypoint.StackId().Value(), joined);
    return waypoint.StackId().Value();
  }

  WaypointStack_t stack(distance);
  glo::Optional_t<unsigned int> number;
  for (WaypointId_t const& neighbourKey : wpt_find(around, {}, Filter_t())) {
    auto neighbour = t.waypoints.find(neighbourKey);
    // The search around the waypoint can return the waypoint itself, which the name comparison
    // leaves out.
    if (neighbour == t.waypoints.end() || neighbour->first.Name().Equals(key.Name())) continue;
    if (!WptIsStackedType(neighbour->first, neighbour->second) || neighbour->second.StackId().IsKnown()) continue;
    // The stack starts at the first fitting neighbour, so a waypoint without one stays unmarked
    // and uses no number. The waypoint is the top and the neighbours are children.
    if (!number.IsKnown()) {
      number.Value(NextWptStackId());
      stack.AddWaypoint(key, waypoint);
      waypoint.MakeStackTop(number.Value());
    }
    stack.AddWaypoint(neighbour->first, neighbour->second);
    Writable(neighbour->second).MakeStackChild(number.Value());
  }
  if (number.IsKnown()) stk_insert(number.Value(), stack);
  return number;
}

// Takes the waypoint out of its stacks at every distance, not just the built one. Its own mark is
// left to the caller; RunQueuedWptStackChecks clears it beforehand.
void Database_t::RemoveWaypointFromStacks(WaypointId_t const& key) {
  DatabaseTables_t& t = *mTables;
  std::vector<std::pair<std::uint32_t, WaypointId_t>> lone;
  std::vector<std::pair<std::uint32_t, WaypointStack_t>> changed;
  for (auto const& [number, stack] : t.stacks) {
    if (stack.Members().count(key) == 0) continue;
    WaypointStack_t smaller = stack;
    smaller.RemoveWaypoint(key);
    // A stack of one is no stack: removing A from {A, B} erases the stack and clears B's mark.
    if (smaller.Members().size() == 1) lone.emplace_back(number, smaller.Members().begin()->first);
    changed.emplace_back(number, smaller);
  }
  // Through stk_update, so that the index follows the smaller box.
  for (auto const& [number, stack] : changed) stk_update(number, stack);
  // Erasing waits until the updates are done, since stk_update throws for a number that is gone.
  for (auto const& [number, member] : lone) stk_erase(number);
  for (auto const& [number, member] : lone) {
    auto found = t.waypoints.find(member);
    if (found != t.waypoints.end()) gdb_database_stacks::Writable(found->second).ClearStackInfo();
  }
}

}  // namespace gdb
