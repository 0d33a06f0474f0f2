/*
 * Edits the vias of a route and passes the legs touched by an edit to the virtual BuildRoute. The
 * direct router lays straight legs there; the automatic router lays them too and may then send the
 * range on through the virtual Calculate. By default the router itself receives the result, while
 * the stored-route router sends a copy held by a longer-lived target, which merges the calculated
 * legs into the database's route. mTarget remembers the receiver of the last request, and
 * WaitForCalculation polls the manager for it.
 */
#include "ART_Router.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "ART_AutoRouteManager.h"
#include "GDB_Database.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_Path.h"
#include "GDB_RouteId.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_WaypointId.h"
#include "MPL_MapFactory.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "THR_Thread.h"

namespace art {

RouteAborted_t::RouteAborted_t(char const* file, uint16_t line)
    : glo::Exception_t(file, line, std::wstring(L"The route calculation was aborted.")) {}

// ---- Direct router --------------------------------------------------------------------

DirectRouter_t::DirectRouter_t(gdb::Route_t& route, gdb::Database_t& database) : mRoute(route), mDatabase(database) {}

DirectRouter_t::~DirectRouter_t() = default;

// Callers keep this number while the route changes and turn it back into an iterator with
// mRoute.Via.
std::size_t DirectRouter_t::Index(gdb::Route_t::via_iterator via) const {
  return static_cast<std::size_t>(std::distance(mRoute.via_begin(), via));
}

void DirectRouter_t::push_front(gdb::WaypointId_t const& waypoint) {
  push_front(gdb::RouteWaypoint_t(waypoint, gdb::Path_t()));
}

void DirectRouter_t::push_front(gdb::RouteWaypoint_t const& via) {
  mRoute.push_front(via, false);
  // The range holds just the new via, because a leg belongs to the via it starts from. If the
  // route was empty, there is no next via and no leg is laid.
  BuildRoute(mRoute.via_begin(), std::next(mRoute.via_begin()));
}

void DirectRouter_t::push_back(gdb::WaypointId_t const& waypoint) {
  gdb::RouteWaypoint_t via(waypoint, gdb::Path_t());
  if (!mRoute.empty() && mRoute.Segments().back().via.ProfileId().IsKnown()) {
    via.ProfileId(mRoute.Segments().back().via.ProfileId());
  }
  push_back(via);
}

void DirectRouter_t::push_back(gdb::RouteWaypoint_t const& via) {
  if (mRoute.empty()) {
    push_front(via);
    return;
  }
  // The last via starts no leg, so a path that came with the caller's via is cleared, on a copy.
  gdb::RouteWaypoint_t appended = via;
  appended.Path(gdb::Path_t());
  mRoute.push_back(appended, gdb::Path_t(), false);
  auto const last = std::prev(mRoute.via_end());
  // The leg to build starts at the former last via; the new one only ends it.
  BuildRoute(std::prev(last), last);
}

gdb::Route_t::via_iterator DirectRouter_t::InsertVia(gdb::Route_t::via_iterator position,
                                                     gdb::RouteWaypoint_t const& via) {
  if (position == mRoute.via_end()) {
    push_back(via);
    return std::prev(mRoute.via_end());
  }
  if (position == mRoute.via_begin()) {
    push_front(via);
    return mRoute.via_begin();
  }
  auto const inserted = mRoute.insert(position, via, gdb::Path_t(), false);
  std::size_t const index = Index(inserted);
  // Covers two legs: for a via inserted at index 2, those starting at 1 and 2. Both neighbours
  // exist, since the front and the end were handled above.
  BuildRoute(std::prev(inserted), std::next(inserted));
  return mRoute.Via(index);
}

gdb::Route_t::via_iterator DirectRouter_t::insert(gdb::Route_t::via_iterator position,
                                                  gdb::WaypointId_t const& waypoint) {
  gdb::RouteWaypoint_t via(waypoint, gdb::Path_t());
  // At the front of a route that has vias, there is no via before the new one, so no profile is
  // taken over.
  if (position != mRoute.via_begin() && position != mRoute.via_end()) {
    auto const before = std::prev(position);
    if (before->via.ProfileId().IsKnown()) via.ProfileId(before->via.ProfileId());
  } else if (position == mRoute.via_end()) {
    // As push_back: the profile of the last via.
    if (!mRoute.empty() && mRoute.Segments().back().via.ProfileId().IsKnown()) {
      via.ProfileId(mRoute.Segments().back().via.ProfileId());
    }
  }
  return InsertVia(position, via);
}

gdb::Route_t::via_iterator DirectRouter_t::erase(gdb::Route_t::via_iterator position) {
  if (position == mRoute.via_end()) return position;
  return erase(position, std::next(position));
}

gdb::Route_t::via_iterator DirectRouter_t::erase(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last) {
  if (first == last) return last;
  bool const hasBefore = first != mRoute.via_begin();
  std::size_t const index = Index(first);
  // This via lies outside the erased range and is where the leg across the gap will start.
  auto const before = hasBefore ? std::prev(first) : mRoute.via_end();
  while (first != last) first = mRoute.erase(first);
  // Without a via before the gap there is nothing to bridge. If the tail was removed, `before` is
  // now the last via and gets no leg.
  if (hasBefore) BuildRoute(before, std::next(before));
  // The via after the range has moved up to the index of the first removed one: erasing B and C
  // from A B C D returns index 1, now D.
  return mRoute.Via(index);
}

gdb::Route_t::via_iterator DirectRouter_t::replace(gdb::Route_t::via_iterator position,
                                                   gdb::WaypointId_t const& waypoint) {
  if (position == mRoute.via_end()) return insert(position, waypoint);
  // Erasing the via ends the use of `position`, so the place is remembered as an index. The new
  // via takes its profile from the via before it, not from the one it replaces.
  std::size_t const index = Index(position);
  if (position != mRoute.via_begin()) mRoute.erase_nodes(std::prev(position));
  mRoute.erase_nodes(position);
  mRoute.erase(position);
  return insert(mRoute.Via(index), waypoint);
}

void DirectRouter_t::reverse() {
  if (mRoute.Segments().size() < 2) return;
  mRoute.reverse();
  // Each via holds the leg to its successor, and the reversal gives it another successor, so every
  // leg is built again.
  regenerate();
}

void DirectRouter_t::regenerate() { BuildRoute(mRoute.via_begin(), mRoute.via_end()); }

void DirectRouter_t::StraightLegs(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last) {
  const gdb::DatabaseWaypointPosition_t positions(mDatabase);
  for (auto via = first; via != last; ++via) {
    // Done before the test for the route's end, so the last via loses its nodes as well when the
    // range includes it.
    mRoute.erase_nodes(via);
    auto const next = std::next(via);
    if (next == mRoute.via_end()) break;
    via->via.Path(gdb::Path_t(via->via.WaypointId(), next->via.WaypointId(), positions));
  }
}

void DirectRouter_t::BuildRoute(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last) {
  StraightLegs(first, last);
  mRoute.UpdateRouteStats();
}

// ---- Automatic router -----------------------------------------------------------------

AutoRouter_t::AutoRouter_t(gdb::Route_t& route, mpl::MapFactory_t const& factory, gdb::Database_t& database)
    : DirectRouter_t(route, database), mFactory(factory) {}

AutoRouter_t::~AutoRouter_t() {
  // mStarted is set only where this router is itself the completion target. The manager must drop
  // that request, as the route reference and the target end with the router.
  if (mStarted) AutoRouteManager().Forget(*this);
}

void AutoRouter_t::BuildRoute(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last) {
  if (mRoute.Segments().size() < 2) return;
  // The straight legs come first, so the route is already joined up while a calculation runs and
  // stays so when none is needed.
  DirectRouter_t::BuildRoute(first, last);
  if (!mFactory.HasBaseMap()) return;
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(mFactory.ProductId());
  // Without routable data the legs stay straight; a product with an elevation model still
  // has the builder add ascent and descent to them.
  bool const needed = product.IsRouteable() ? mRoute.RequiresAutoRouting(first, last) : product.HasDem();
  if (!needed) return;
  Calculate(first, last, mFactory.ProductId());
}

void AutoRouter_t::Calculate(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last,
                             unsigned int productId) {
  AutoRouteManager().CalculateRoute(*this, mRoute, mDatabase, first, last, productId);
  // Set after the request was handed over: if CalculateRoute throws, the destructor and the wait
  // still go by the earlier state.
  mStarted = true;
  mTarget = this;
}

bool AutoRouter_t::WaitForCalculation(std::chrono::milliseconds limit) {
  if (mTarget == nullptr) return true;
  AutoRouteManager_t const& manager = AutoRouteManager();
  auto const deadline = std::chrono::steady_clock::now() + limit;
  // Tested before the deadline, so a finished calculation gives true even when the time is up, and
  // a limit of zero is a plain query. Messages must be handled while waiting, because the result
  // is written back on this thread through them.
  while (manager.Pending(*mTarget)) {
    auto const now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Short slices, so that the wait ends soon after the result has been written back.
    thr::ProcessMessageUntil(std::min(deadline, now + std::chrono::milliseconds(20)));
  }
  return true;
}

// ---- Router over a stored route ---------------------------------------------------------

namespace art_router {

// The completion target of a stored route's calculations: it keeps the copy of the route
// that was sent (the manager reads it again when a waiting request goes out) and takes the
// result into it; then it writes the calculated legs into the route the database stores
// now, when that one still has the same vias.
class StoredRouteTarget_t : public RouteCompletionIntf_t {
 public:
  StoredRouteTarget_t(gdb::Database_t& database, gdb::RouteId_t const& key) : mDatabase(database), mKey(key) {}

  gdb::Route_t& CompletionRoute() override { return mSent; }
  gdb::Database_t& CompletionDB() override { return mDatabase; }

  void CompletionWritten() override {
    auto const found = mDatabase.rte_find(mKey);
    // The route may have been deleted since the request was sent; the result is then dropped.
    if (found == mDatabase.rte_end() || !mStore) return;
    // A copy is changed here, and the database receives it only through mStore.
    gdb::Route_t stored = found->second;
    // Equal sizes let the loops below step both routes together while testing only one for its
    // end.
    if (stored.Segments().size() != mSent.Segments().size()) return;
    for (auto a = stored.via_begin(), b = mSent.via_begin(); a != stored.via_end(); ++a, ++b) {
      // Two ids count as equal when neither is less than the other. All vias are compared before
      // the first leg is written, so a mismatch leaves the stored route as it was.
      if (a->via.WaypointId() < b->via.WaypointId() || b->via.WaypointId() < a->via.WaypointId()) return;
    }
    for (auto a = stored.via_begin(), b = mSent.via_begin(); a != stored.via_end(); ++a, ++b) {
      a->via.Path(b->via.Path());
      a->via.TravelTime(b->via.CalculatedTravelTime());
      a->via.LegDistance(b->via.LegDistance());
      a->nodes = b->nodes;
    }
    stored.UpdateRouteStats();
    mStore(mDatabase, mKey, stored);
  }

  // Requests refer to this object itself, so a new edit assigns to it rather than replacing it.
  gdb::Route_t mSent;
  RouteStore_t mStore;

 private:
  gdb::Database_t& mDatabase;
  // Held by value, since the target outlives the router that supplied the key.
  gdb::RouteId_t const mKey;
};

// The targets live as long as the process (the manager's requests may name them at any
// time); one per database and key, made and used on the caller's thread.
using StoredRouteTargets_t =
    std::map<std::pair<gdb::Database_t const*, gdb::RouteId_t>, std::unique_ptr<StoredRouteTarget_t>>;

StoredRouteTargets_t& StoredRouteTargets() {
  static StoredRouteTargets_t targets;
  return targets;
}

StoredRouteTarget_t& StoredRouteTarget(gdb::Database_t& database, gdb::RouteId_t const& key) {
  // Indexing adds an empty pointer for a new pair, filled on the next line; a known pair gets its
  // existing target back, even if a calculation for it is still running.
  auto& target = StoredRouteTargets()[std::make_pair(&database, key)];
  if (!target) target = std::make_unique<StoredRouteTarget_t>(database, key);
  return *target;
}

}  // namespace art_router

void ForgetStoredRoutes(gdb::Database_t const& database) {
  art_router::StoredRouteTargets_t& targets = art_router::StoredRouteTargets();
  for (auto it = targets.begin(); it != targets.end();) {
    if (it->first.first != &database) {
      ++it;
      continue;
    }
    // The manager has to let go of the target before the erase destroys it.
    AutoRouteManager().Forget(*it->second);
    it = targets.erase(it);
  }
}

// Holds the key behind a pointer, because the header only declares RouteId_t and cannot have it as
// a direct member.
struct StoredRouteRouter_t::Key_t {
  gdb::RouteId_t key;
};

StoredRouteRouter_t::StoredRouteRouter_t(gdb::Route_t& route, gdb::RouteId_t const& key,
                                         mpl::MapFactory_t const& factory, gdb::Database_t& database,
                                         RouteStore_t store)
    : AutoRouter_t(route, factory, database), mKey(std::make_unique<Key_t>(Key_t{key})), mStore(std::move(store)) {}

// Defined here, where Key_t is complete, as deleting it through the unique_ptr requires.
StoredRouteRouter_t::~StoredRouteRouter_t() = default;

void StoredRouteRouter_t::Calculate(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last,
                                    unsigned int productId) {
  art_router::StoredRouteTarget_t& target = art_router::StoredRouteTarget(mDatabase, mKey->key);
  // Iterators into mRoute mean nothing in the copy, so the range is carried over as numbers: vias
  // 1 up to 3 give firstVia 1 and count 2, found again from Via(1) of the copy.
  std::size_t const firstVia = static_cast<std::size_t>(std::distance(mRoute.via_begin(), first));
  std::size_t const count = static_cast<std::size_t>(std::distance(first, last));
  target.mSent = mRoute;
  target.mStore = mStore;
  gdb::Route_t::via_iterator const sentFirst = target.mSent.Via(firstVia);
  AutoRouteManager().CalculateRoute(target, target.mSent, mDatabase, sentFirst, std::next(sentFirst, count),
                                    productId);
  // Lets WaitForCalculation follow the shared target. mStarted stays false, so destroying this
  // router does not give up the calculation.
  mTarget = &target;
}

}  // namespace art
