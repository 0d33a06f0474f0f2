// The auto-route worker and manager: the worker thread started by the first request and
// registered before it returns, reports that reach the display on the caller's thread in
// order, the result and the changed waypoints written back, cancels, a removed medium,
// queued requests and shutdown. The legs are calculated by a routing double that the
// tests install behind the manager: it moves one waypoint copy, reports each leg and
// gives each leg one road node.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ART_AutoRouteManager.h"
#include "ART_AutoRouteWorker.h"
#include "ART_AutoRouterImpl.h"
#include "ART_RouteDisplay.h"
#include "ART_RouteWaypoints.h"
#include "FIL_Exception.h"
#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_Observer.h"
#include "GDB_Path.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GdbFakeProfileManager.h"
#include "THR_Cancel.h"
#include "THR_MessagePort.h"
#include "ThrTestSupport.h"

namespace art_auto_route_worker_test {

using namespace std::chrono_literals;
using thr::test::PumpUntil;

enum Mode_t { eComplete, eHoldThirdLeg, eMediaRemoved, eError, eOther, eDeafFirstLeg };

std::atomic<int> gMode{eComplete};
std::atomic<int> gSeenProfile{-1};
std::atomic<unsigned> gSeenProduct{0};
std::atomic<bool> gSeenPreferences{false};
std::atomic<bool> gMoveWaypoint{true};
std::atomic<int> gCalculations{0};
// A calculation deaf to cancels holds in its first leg until this is set (bounded).
std::atomic<bool> gDeafHeld{false};
std::atomic<bool> gDeafRelease{false};

gdb::WaypointId_t Key(std::wstring const& name) { return gdb::WaypointId_t(gdb::Name_t(name)); }
geo::Position_t At(int step) { return geo::Position_t(100000 + step * 5000, 200000 + step * 3000); }

// The routing double: for each leg from the first via up to the last, a status text, a
// rising percentage and a road node halfway; the second via's waypoint copy moves north.
void Double(art::AutoRouterImplIntf_t& router, art::AutoRouteRequest_t& request, thr::CancelRequested_t& cancel) {
  gCalculations.fetch_add(1);
  gdb::Route_t& route = *request.route;
  gSeenProfile.store(route.ProfileId());
  gSeenProduct.store(request.productId);
  gSeenPreferences.store(request.preferences != nullptr);
  art::RouteWaypoints_t& waypoints = *request.waypoints;
  if (gMoveWaypoint.load() && route.Segments().size() > 1) {
    gdb::Waypoint_t& moved = waypoints.at(std::next(route.via_begin())->via.WaypointId());
    moved.Position(geo::Position_t(moved.Position().Lat() + 100, moved.Position().Lon()));
  }
  unsigned leg = 0;
  for (auto via = request.first; via != request.last && std::next(via) != route.via_end(); ++via) {
    ++leg;
    router.SegmentChanged(L"leg " + std::to_wstring(leg));
    if (gMode.load() == eDeafFirstLeg && leg == 1) {
      gDeafHeld.store(true);
      auto const deadline = std::chrono::steady_clock::now() + 10s;
      while (!gDeafRelease.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    }
    if (gMode.load() == eHoldThirdLeg && leg == 3) {
      // Waits for the cancel, bounded: thr::Delay unwinds with glo::Terminate_t.
      thr::Delay(5000, cancel);
    }
    if (gMode.load() == eMediaRemoved && leg == 2) throw fil::MediaUnavailable_t(__FILE__, __LINE__, L"CARD");
    if (gMode.load() == eError && leg == 2) throw glo::Exception_t(__FILE__, __LINE__, std::wstring(L"engine failed"));
    if (gMode.load() == eOther && leg == 2) throw 42;
    geo::Position_t const a = waypoints.Position(via->via.WaypointId());
    geo::Position_t const b = waypoints.Position(std::next(via)->via.WaypointId());
    geo::Position_t const mid((a.Lat() + b.Lat()) / 2 + 700, (a.Lon() + b.Lon()) / 2);
    route.erase_nodes(via);
    via->nodes.emplace_back(mid, glo::Optional_t<double>(), gdb::RouteNode_t::gcDefaultType, 0u,
                            gdb::RouteNode_t::gcNoId, gdb::RouteNode_t::gcNoId, gdb::ExtFeatureId_t(), uint16_t(0),
                            glo::TimeSpan_t(60.0), std::wstring(), gdb::Maneuver_t());
    via->via.Path(gdb::Path_t(a, mid));
    router.ProgressChanged(leg * 20);
  }
  if (cancel()) return;
  route.UpdateRouteStats();
  router.RouteCompleted(request.route.release(), request.waypoints.release());
}

class Recording_t : public art::RouteDisplayIntf_t {
 public:
  explicit Recording_t(std::vector<std::wstring>& events) : mEvents(events) {}
  void RouteStarted() override { mEvents.push_back(L"started"); }
  void RouteCompleted() override { mEvents.push_back(L"completed"); }
  void RouteCancelled(std::wstring const& reason) override { mEvents.push_back(L"cancelled " + reason); }
  void RouteError(glo::Exception_t const& error) override { mEvents.push_back(L"error " + error.Message()); }
  void ProgressChanged(unsigned int percent) override { mEvents.push_back(L"% " + std::to_wstring(percent)); }
  void SegmentChanged(std::wstring const& text) override { mEvents.push_back(text); }

 private:
  std::vector<std::wstring>& mEvents;
};

class Completion_t : public art::RouteCompletionIntf_t {
 public:
  Completion_t(gdb::Route_t& route, gdb::Database_t& db) : mRoute(route), mDb(db) {}
  gdb::Route_t& CompletionRoute() override { return mRoute; }
  gdb::Database_t& CompletionDB() override { return mDb; }

 private:
  gdb::Route_t& mRoute;
  gdb::Database_t& mDb;
};

// Counts the announced waypoint updates.
class Updates_t : public gdb::StdObserver_t {
 public:
  void wpt_update(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) override {
    keys.push_back(key.Name().Str());
  }
  std::vector<std::wstring> keys;
};

bool Final(std::wstring const& event) {
  return event == L"completed" || event.rfind(L"cancelled", 0) == 0 || event.rfind(L"error", 0) == 0;
}

class ArtAutoRouteWorker : public ::testing::Test {
 protected:
  ArtAutoRouteWorker() {
    gMode.store(eComplete);
    gMoveWaypoint.store(true);
    art::AutoRouteWorker_t::SetCalculation(&Double);
    for (int i = 0; i < 6; ++i) db.wpt_insert(Key(std::wstring(1, L'a' + i)), gdb::Waypoint_t(At(i)));
    db.Broadcaster().Attach(&updates);
    manager.SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(new Recording_t(events)));
  }
  ~ArtAutoRouteWorker() override {
    manager.Shutdown();
    db.Broadcaster().Detach(&updates);
    art::AutoRouteWorker_t::SetCalculation(nullptr);
  }

  // A route through the waypoints named, with straight legs.
  static gdb::Route_t Straight(gdb::Database_t const& db, std::wstring const& names) {
    gdb::Route_t route;
    gdb::DatabaseWaypointPosition_t const positions(db);
    for (wchar_t c : names) route.push_back(gdb::RouteWaypoint_t(Key(std::wstring(1, c)), gdb::Path_t()), gdb::Path_t(), false);
    for (auto via = route.via_begin(); std::next(via) != route.via_end(); ++via) {
      via->via.Path(gdb::Path_t(via->via.WaypointId(), std::next(via)->via.WaypointId(), positions));
    }
    route.UpdateRouteStats();
    return route;
  }

  bool Ended(std::size_t finals = 1) {
    return PumpUntil([&] {
      std::size_t n = 0;
      for (auto const& e : events) n += Final(e) ? 1 : 0;
      return n >= finals;
    });
  }

  // Handles messages for a while and answers whether a final report came meanwhile.
  bool AnyFinalWithin(std::chrono::milliseconds time) {
    PumpUntil([] { return false; }, time);
    for (auto const& e : events) {
      if (Final(e)) return true;
    }
    return false;
  }

  thr::test::Watchdog_t watchdog;
  gdbtest::FakeProfileManager_t profiles;
  gdbtest::FakeProfileManager_t::Installed_t installed{profiles};
  gdb::Database_t db{gdb::Name_t(L"W"), 10};
  Updates_t updates;
  std::vector<std::wstring> events;
  art::AutoRouteManager_t manager;
};

TEST_F(ArtAutoRouteWorker, FirstRequestStartsTheWorkerAndTheResultIsWrittenBack) {
  gdb::Route_t route = Straight(db, L"abcd");
  Completion_t completion(route, db);
  ASSERT_FALSE(manager.Impl()->HasWorker());
  manager.CalculateRoute(completion, route, db, route.via_begin(), route.via_end(), 0x00050007);
  // The worker registered before the call returned; nothing was reported yet.
  EXPECT_TRUE(manager.Impl()->HasWorker());
  ASSERT_EQ(events, std::vector<std::wstring>{L"started"});
  EXPECT_TRUE(route.IsDirectRoute()) << "the caller's route is untouched until the result arrives";
  ASSERT_TRUE(Ended());
  EXPECT_EQ(events, (std::vector<std::wstring>{L"started", L"leg 1", L"% 20", L"leg 2", L"% 40", L"leg 3", L"% 60",
                                               L"completed"}));
  EXPECT_EQ(gSeenProduct.load(), 0x00050007u);
  // Profile 0 without own preferences: calculated with profile 1, and the result says so.
  EXPECT_EQ(gSeenProfile.load(), 1);
  EXPECT_TRUE(gSeenPreferences.load());
  EXPECT_EQ(route.ProfileId(), 1);
  EXPECT_FALSE(route.IsDirectRoute());
  EXPECT_EQ(route.total_size(), 7u);
  // Only the moved copy is written back, with one announced update.
  EXPECT_EQ(updates.keys, std::vector<std::wstring>{L"b"});
  EXPECT_EQ(db.wpt_find(Key(L"b"))->second.Position().Lat(), At(1).Lat() + 100);

  // The second request reuses the worker; with nothing moved nothing is updated.
  gMoveWaypoint.store(false);
  updates.keys.clear();
  events.clear();
  auto* const worker = manager.Impl();
  manager.CalculateRoute(completion, route, db, route.via_begin(), route.via_end(), 0x00050007);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(manager.Impl(), worker);
  EXPECT_EQ(events.back(), L"completed");
  EXPECT_TRUE(updates.keys.empty());
}

TEST_F(ArtAutoRouteWorker, ARouteWithItsOwnPreferencesOrProfileKeepsThem) {
  gdb::Route_t route = Straight(db, L"ab");
  route.ProfileId(7);
  Completion_t completion(route, db);
  manager.CalculateRoute(completion, route, db, route.via_begin(), route.via_end(), 1);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(gSeenProfile.load(), 7);
  EXPECT_EQ(route.ProfileId(), 7);
  gdb::Route_t own = Straight(db, L"ab");
  own.Preferences(gdb::RoutePreferences_t());
  Completion_t ownCompletion(own, db);
  events.clear();
  manager.CalculateRoute(ownCompletion, own, db, own.via_begin(), own.via_end(), 1);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(gSeenProfile.load(), 0);
  EXPECT_EQ(own.ProfileId(), 0);
}

TEST_F(ArtAutoRouteWorker, ACancelInTheThirdLegReportsNothingAndKeepsTheStraightLegs) {
  manager.AbortRouting();  // before any request: nothing happens
  EXPECT_FALSE(manager.Impl()->HasWorker());
  gMode.store(eHoldThirdLeg);
  gdb::Route_t route = Straight(db, L"abcde");
  gdb::Route_t const before = route;
  Completion_t completion(route, db);
  manager.CalculateRoute(completion, route, db, route.via_begin(), route.via_end(), 1);
  ASSERT_TRUE(PumpUntil([&] { return !events.empty() && events.back() == L"leg 3"; }));
  manager.AbortRouting();
  EXPECT_FALSE(AnyFinalWithin(300ms));
  EXPECT_EQ(events.back(), L"leg 3");
  EXPECT_TRUE(route.Equals(before));
  EXPECT_TRUE(updates.keys.empty());
  // The worker serves the next request.
  gMode.store(eComplete);
  manager.CalculateRoute(completion, route, db, route.via_begin(), route.via_end(), 1);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(events.back(), L"completed");
}

TEST_F(ArtAutoRouteWorker, FailuresBecomeFinalReports) {
  struct Case_t {
    Mode_t mode;
    wchar_t const* report;
  } const cases[] = {
      {eMediaRemoved, L"cancelled Media Removed"},
      {eError, L"error engine failed"},
      {eOther, L"error Unhandled Exception"},
  };
  for (Case_t const& c : cases) {
    gMode.store(c.mode);
    events.clear();
    gdb::Route_t route = Straight(db, L"abcd");
    gdb::Route_t const before = route;
    Completion_t completion(route, db);
    manager.CalculateRoute(completion, route, db, route.via_begin(), route.via_end(), 1);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(events.back(), c.report);
    EXPECT_TRUE(route.Equals(before));
  }
  EXPECT_TRUE(updates.keys.empty());
}

TEST_F(ArtAutoRouteWorker, ARequestSentWhileOneRunsWaitsForItsTurn) {
  gdb::Route_t first = Straight(db, L"abcd");
  gdb::Route_t second = Straight(db, L"ef");
  Completion_t firstCompletion(first, db), secondCompletion(second, db);
  manager.CalculateRoute(firstCompletion, first, db, first.via_begin(), first.via_end(), 1);
  manager.CalculateRoute(secondCompletion, second, db, second.via_begin(), second.via_end(), 1);
  EXPECT_EQ(manager.Waiting(), 1u);
  ASSERT_TRUE(Ended(2));
  EXPECT_EQ(events, (std::vector<std::wstring>{L"started", L"leg 1", L"% 20", L"leg 2", L"% 40", L"leg 3", L"% 60",
                                               L"completed", L"started", L"leg 1", L"% 20", L"completed"}));
  EXPECT_EQ(first.total_size(), 7u);
  EXPECT_EQ(second.total_size(), 3u);
  EXPECT_EQ(manager.Waiting(), 0u);
}

TEST_F(ArtAutoRouteWorker, AnEditDuringTheCalculationOfItsRouteDropsTheStaleResult) {
  gdb::Route_t route = Straight(db, L"abc");
  Completion_t completion(route, db);
  manager.CalculateRoute(completion, route, db, route.via_begin(), std::next(route.via_begin()), 1);
  // The route grows while its first calculation runs; the new leg is sent for.
  gdb::DatabaseWaypointPosition_t const positions(db);
  std::prev(route.via_end())->via.Path(gdb::Path_t(Key(L"c"), Key(L"d"), positions));
  route.push_back(gdb::RouteWaypoint_t(Key(L"d"), gdb::Path_t()), gdb::Path_t(), false);
  manager.CalculateRoute(completion, route, db, std::next(route.via_begin(), 2), std::prev(route.via_end()), 1);
  manager.CalculateRoute(completion, route, db, std::next(route.via_begin(), 2), std::prev(route.via_end()), 1);
  EXPECT_EQ(manager.Waiting(), 1u) << "requests of one route waiting together are one";
  ASSERT_TRUE(Ended());
  // The first result was not written back: the route keeps its fourth via, and the one
  // calculation after it covered the legs of both requests.
  ASSERT_TRUE(PumpUntil([&] { return manager.Waiting() == 0 && !manager.Impl()->Running(); }));
  EXPECT_EQ(route.Segments().size(), 4u);
  EXPECT_EQ(std::count(events.begin(), events.end(), L"started"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), L"completed"), 1);
  EXPECT_EQ(route.total_size(), 4u + 3u) << "a road node on each of the three legs";
}

// Vias that an edit moved to other indexes while their calculation ran or waited are
// still calculated: a via put in front of a running leg, and a first via removed (which
// sends nothing itself) before a waiting leg of another route goes out.
TEST_F(ArtAutoRouteWorker, LegsMovedByAnEditWhileTheyWaitOrRunAreStillCalculated) {
  gdb::DatabaseWaypointPosition_t const positions(db);
  gdb::Route_t route = Straight(db, L"abc");
  Completion_t completion(route, db);
  manager.CalculateRoute(completion, route, db, route.via_begin(), std::next(route.via_begin()), 1);
  route.push_front(gdb::RouteWaypoint_t(Key(L"d"), gdb::Path_t(Key(L"d"), Key(L"a"), positions)), false);
  manager.CalculateRoute(completion, route, db, route.via_begin(), std::next(route.via_begin()), 1);
  ASSERT_TRUE(PumpUntil([&] { return manager.Waiting() == 0 && !manager.Impl()->Running(); }));
  ASSERT_EQ(route.Segments().size(), 4u);
  auto const ab = std::next(route.via_begin());
  ASSERT_EQ(ab->via.WaypointId().Name().Str(), L"a");
  EXPECT_EQ(ab->nodes.size(), 1u) << "the leg a-b, running when d came in front, was calculated again";

  gdb::Route_t other = Straight(db, L"ef");
  gdb::Route_t waiting = Straight(db, L"abcd");
  Completion_t otherCompletion(other, db), waitingCompletion(waiting, db);
  manager.CalculateRoute(otherCompletion, other, db, other.via_begin(), other.via_end(), 1);
  manager.CalculateRoute(waitingCompletion, waiting, db, std::next(waiting.via_begin(), 2),
                         std::next(waiting.via_begin(), 3), 1);
  ASSERT_EQ(manager.Waiting(), 1u);
  waiting.erase(waiting.via_begin());
  ASSERT_TRUE(PumpUntil([&] { return manager.Waiting() == 0 && !manager.Impl()->Running(); }));
  auto const cd = std::next(waiting.via_begin());
  ASSERT_EQ(cd->via.WaypointId().Name().Str(), L"c");
  EXPECT_EQ(cd->nodes.size(), 1u) << "the waiting leg c-d went out after its route lost its first via";
}

// A result already on its way when its request was given up (the router that asked went
// away) does not land in the request sent after it: the second route gets its own legs, the
// first stays as it was, and the second request's display hears one final report.
TEST_F(ArtAutoRouteWorker, AResultOfAGivenUpRequestDoesNotLandInTheNextOne) {
  gdb::Route_t first = Straight(db, L"ab");
  gdb::Route_t second = Straight(db, L"cdef");
  gdb::Route_t const before = first;
  Completion_t one(first, db), two(second, db);
  manager.CalculateRoute(one, first, db, first.via_begin(), first.via_end(), 1);
  // The double completes at once: let its result reach this thread's port unhandled.
  std::this_thread::sleep_for(200ms);
  manager.Forget(one);
  events.clear();
  manager.CalculateRoute(two, second, db, second.via_begin(), second.via_end(), 1);
  ASSERT_TRUE(Ended());
  AnyFinalWithin(200ms);  // anything else on its way arrives meanwhile
  EXPECT_EQ(std::count_if(events.begin(), events.end(), Final), 1);
  EXPECT_TRUE(first.Equals(before));
  ASSERT_EQ(second.Segments().size(), 4u);
  EXPECT_EQ(second.via_begin()->via.WaypointId().Name().Str(), L"c");
  EXPECT_EQ(second.via_begin()->nodes.size(), 1u);
}

TEST_F(ArtAutoRouteWorker, AShutdownEndsTheWorkerAndASecondDoesNothing) {
  gdb::Route_t route = Straight(db, L"ab");
  Completion_t completion(route, db);
  manager.CalculateRoute(completion, route, db, route.via_begin(), route.via_end(), 1);
  ASSERT_TRUE(Ended());
  std::wstring const port =
      dynamic_cast<thr::Proxy_t&>(*manager.Impl()->Worker()).Reference().RemotePort().Name();
  thr::ThreadEnd_t const worker = manager.Impl()->WorkerThread();
  EXPECT_FALSE(worker.Ended());
  // The shutdown returns once the worker thread has ended: nothing of it (its proxy of the
  // impl, its port) is left to run into the process's exit.
  EXPECT_TRUE(manager.Shutdown());
  EXPECT_TRUE(worker.Ended());
  EXPECT_FALSE(thr::MessagePort_t::IsRegistered(port));
  EXPECT_EQ(manager.Impl(), nullptr);
  EXPECT_EQ(manager.Display(), nullptr);
  EXPECT_TRUE(manager.Shutdown());
}

// A calculation that does not look for the cancel keeps the worker thread past the wait's
// bound: the shutdown says so and returns; the thread ends once the calculation does.
TEST_F(ArtAutoRouteWorker, AShutdownWaitsForTheWorkerOnlyUpToItsBound) {
  gMode.store(eDeafFirstLeg);
  gDeafHeld.store(false);
  gDeafRelease.store(false);
  gdb::Route_t route = Straight(db, L"ab");
  Completion_t completion(route, db);
  manager.CalculateRoute(completion, route, db, route.via_begin(), route.via_end(), 1);
  ASSERT_TRUE(PumpUntil([] { return gDeafHeld.load(); }));
  thr::ThreadEnd_t const worker = manager.Impl()->WorkerThread();
  EXPECT_FALSE(manager.Shutdown(50ms));
  EXPECT_EQ(manager.Impl(), nullptr);
  EXPECT_FALSE(worker.Ended());
  gDeafRelease.store(true);
  EXPECT_TRUE(worker.WaitFor(5000ms));
  EXPECT_TRUE(manager.Shutdown());
}

TEST(ArtRouteWaypoints, PositionsOfTheCopies) {
  art::RouteWaypoints_t copies;
  copies.emplace(Key(L"a"), gdb::Waypoint_t(At(3)));
  EXPECT_EQ(copies.Position(Key(L"a")), At(3));
  EXPECT_THROW(copies.Position(Key(L"z")), gdb::KeyNotFound_t);
}

TEST(ArtRouteStatusDisplay, KeepsTheLatestState) {
  art::RouteStatusDisplay_t display;
  display.RouteStarted();
  display.SegmentChanged(L"a to b");
  display.ProgressChanged(40);
  EXPECT_TRUE(display.Running());
  EXPECT_EQ(display.Percent(), 40u);
  EXPECT_EQ(display.Segment(), L"a to b");
  display.RouteCancelled(L"Media Removed");
  EXPECT_FALSE(display.Running());
  EXPECT_EQ(display.Outcome(), art::RouteStatusDisplay_t::eCancelled);
  EXPECT_EQ(display.OutcomeText(), L"Media Removed");
  display.RouteStarted();
  display.RouteCompleted();
  EXPECT_EQ(display.Outcome(), art::RouteStatusDisplay_t::eCompleted);
  EXPECT_EQ(display.Percent(), 100u);
}

}  // namespace art_auto_route_worker_test
