// The cost of smart lists.
//
// BM_RefreshAll: 30 smart lists of mixed rules (kind of item, category, a week before now,
// symbol, another list's members; match-all and match-any) refilled over 50,000
// waypoints, 5,000 routes and 5,000 tracks. BM_PlainWalk: the same rules evaluated over
// the same geodata tables into vectors, the reference.
//
// BM_CompleteOne/<n>: one waypoint inserted and its transaction completed with the 30
// smart lists present, at n waypoints (n/10 routes and tracks), the completion alone
// timed; only touched items are tested again, so the cost should not grow with n.
//
// BM_RemoveListErasing: a list of 10,000 waypoints removed with its unique items erased,
// and BM_UndoRemoveList its undo; BM_BulkEraseAlone erases the same keys from a copy of the
// geodata database without a collection, the reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GFI_Database.h"
#include "GFI_ListCriteria.h"

namespace {

// This one moment dates the generated items and is also pinned as the criteria's now in Setup_t,
// so the date rules pick the same items on any day the benchmark runs.
const glo::Time_t kNow(2024, 5, 20, 10, 0, 0);

// Lays steps out on a grid 5,000 wide, so that different steps get different positions: step
// 12,345 is column 2,345 of row 2, which gives (1272500, 201400).
geo::Position_t At(int step) { return geo::Position_t(100000 + (step % 5000) * 500, 200000 + (step / 5000) * 700); }
// Keys follow from the index alone, so routes and lists can name an item again without keeping
// what the insert used.
gdb::WaypointId_t Wpt(int i) { return gdb::WaypointId_t(gdb::Name_t(L"W" + std::to_wstring(i))); }
gdb::RouteId_t Rte(int i) { return gdb::RouteId_t(gdb::Name_t(L"R" + std::to_wstring(i))); }
gdb::TrackId_t Trk(int i) { return gdb::TrackId_t(gdb::Name_t(L"T" + std::to_wstring(i)), gdb::TrackType_t::Type_t(0)); }

gdb::Waypoint_t Waypoint(int i) {
  gdb::Waypoint_t waypoint(At(i));
  // A third of the waypoints get a category, split by parity: 3 and 9 are Summits, 0 and 6 are
  // Huts, 1 and 2 have none.
  if (i % 3 == 0) waypoint.UserCategories({i % 2 ? L"Summits" : L"Huts"});
  // Ages run from 0 to 399 hours, about 16 days, so the spans of 1 to 7 days in Rules fall inside
  // the range and divide the waypoints.
  waypoint.CreationTime(kNow - glo::TimeSpan_t(3600.0 * (i % 400)));
  waypoint.Symbol(gdb::Symbol_t(i % 20));
  return waypoint;
}

void Fill(gdb::Database_t& db, int waypoints, int routes, int tracks) {
  for (int i = 0; i < waypoints; ++i) db.wpt_insert(Wpt(i), Waypoint(i));
  for (int i = 0; i < routes; ++i) {
    gdb::Route_t route;
    // Route i joins waypoints 2i and 2i + 1, which the loop above has already inserted. The modulo
    // keeps the index in range when there are many routes, and needs at least one waypoint.
    for (int j : {(2 * i) % waypoints, (2 * i + 1) % waypoints}) {
      const geo::Position_t at = At(j);
      route.push_back(gdb::RouteWaypoint_t(Wpt(j), gdb::Path_t(at, at)), gdb::Path_t(at, at), false);
    }
    db.rte_insert_noAutoname(Rte(i), route);
  }
  for (int i = 0; i < tracks; ++i) {
    gdb::Track_t track;
    for (int p = 0; p < 5; ++p) {
      gdb::Trackpoint_t point;
      point.Position = At(i + p);
      // All five points of a track share one time, a whole number of days (0 to 19) before kNow.
      point.Time = kNow - glo::TimeSpan_t(86400.0 * (i % 20));
      track.push_back(point);
    }
    db.trk_insert(Trk(i), track);
  }
}

// The rules of the 30 smart lists, made over the collection.
std::vector<std::pair<gfi::UserSmartList_t::Criteria_t, bool>> Rules(gfi::Database_t& db) {
  using namespace gfi;
  std::vector<std::pair<UserSmartList_t::Criteria_t, bool>> rules;
  for (int i = 0; i < 30; ++i) {
    UserSmartList_t::Criteria_t criteria;
    // The kind of rule repeats every five lists and the match flag every two, so each kind comes
    // six times, three with match-all and three with match-any.
    switch (i % 5) {
      case 0:
        // List 5, for example, pairs data type 2 with a span of 6 days, and list 10 pairs type 1
        // with 4 days.
        criteria = {CreateListCriteriaForUserDataType(UserDataType_t(i % 3)),
                    CreateListCriteriaForRelativeDate(CriteriaDate, DateRelative, db, ListCriteria_t::UnitDays,
                                                      glo::TimeSpan_t(86400.0 * (1 + i % 7)))};
        break;
      case 1:
        criteria = {CreateListCriteriaForWptCategoryAndComparison(i % 2 ? L"Sum" : L"Hut", CategoryContains)};
        break;
      case 2:
        criteria = {CreateListCriteriaForWptSymbolsUnlistedAndListedNames(
            CriteriaWptSymbol, db, CompareEqual, gdb::Symbol_t(i % 20), gdb::Name_t())};
        break;
      case 3:
        // Names the list that Setup_t adds as Plain, so the two names must stay equal. Plain is
        // given waypoints only: list 3 (match-any) accepts its members or tracks, while list 8
        // (match-all) asks for both at once.
        criteria = {CreateListCriteriaForWptSymbolsUnlistedAndListedNames(
                        CriteriaListName, db, CompareEqual, gdb::Symbol_t(0), gdb::Name_t(L"Plain")),
                    CreateListCriteriaForUserDataType(UserTracks)};
        break;
      case 4:
        criteria = {CreateListCriteriaForUserDataType(UserRoutes),
                    CreateListCriteriaForWptCategoryAndComparison(L"Huts", CategoryIs)};
        break;
    }
    // The second value is the match-all flag that Setup_t hands to UpdateListCriterias.
    rules.emplace_back(criteria, i % 2 == 0);
  }
  return rules;
}

struct Setup_t {
  explicit Setup_t(int waypoints) {
    // Comes first, so that no rule is made or tested against the real clock.
    gfi::PinCriteriaNow(kNow);
    collection = std::make_unique<gfi::Database_t>();
    Fill(collection->GeoDatabase(), waypoints, waypoints / 10, waypoints / 10);
    plain = collection->AddList(gfi::List_t(gdb::Name_t(L"Plain"), gfi::List_t::PlainList));
    // Every seventh waypoint, from 0; BigList leaves out the same indices, so the two steps of 7
    // must change together.
    for (int i = 0; i < waypoints; i += 7) collection->AddWaypointToListNoRecord(Wpt(i), plain);
    // Rules runs once, before the first smart list is added, and its vector lives until the loop
    // ends. Plain must exist by now, because some rules refer to it.
    for (auto const& [criteria, matchAll] : Rules(*collection)) {
      const int id = collection->AddList(
          gfi::List_t(gdb::Name_t(collection->UniqueNewListName(L"Smart")), gfi::List_t::UserSmartList));
      collection->UpdateListCriterias(id, criteria, matchAll);
      smart.push_back(id);
    }
    // Closes the set-up's own changes and drops them from the journal, so that a timed completion
    // or undo doesn't include them.
    collection->TransactionComplete();
    collection->ClearUndoJournal();
  }
  std::unique_ptr<gfi::Database_t> collection;
  int plain = -1;
  // Ids in the order of Rules; BM_PlainWalk stores its results by the same index.
  std::vector<int> smart;
};

void BM_RefreshAll(benchmark::State& state) {
  Setup_t setup(50000);
  for (auto _ : state) {
    setup.collection->RefreshAllUserSmartLists();
    // Timed with the refresh, so that any rebuilding of key tables it leaves pending counts
    // towards its cost.
    setup.collection->RebuildListKeyTablesIfNeeded();
  }
}
BENCHMARK(BM_RefreshAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainWalk(benchmark::State& state) {
  Setup_t setup(50000);
  gdb::Database_t const& geo = setup.collection->GeoDatabase();
  for (auto _ : state) {
    std::vector<std::vector<gdb::WaypointId_t>> waypoints(setup.smart.size());
    std::vector<std::vector<gdb::RouteId_t>> routes(setup.smart.size());
    std::vector<std::vector<gdb::TrackId_t>> tracks(setup.smart.size());
    for (std::size_t s = 0; s < setup.smart.size(); ++s) {
      // The cast is unchecked: it relies on smart holding only ids of lists added as
      // UserSmartList.
      auto const& list = static_cast<gfi::UserSmartList_t const&>(setup.collection->GetList(setup.smart[s]));
      // Called once for each list before its first Wants, not for each item; a pass then makes 30
      // times 60,000, or 1.8 million, tests.
      list.UpdateSmartListData();
      for (auto it = geo.rte_begin(); it != geo.rte_end(); ++it) {
        if (list.Wants(it->first, it->second)) routes[s].push_back(it->first);
      }
      for (auto it = geo.wpt_begin(); it != geo.wpt_end(); ++it) {
        if (list.Wants(it->first, it->second)) waypoints[s].push_back(it->first);
      }
      for (auto it = geo.trk_begin(); it != geo.trk_end(); ++it) {
        if (list.Wants(it->first, it->second)) tracks[s].push_back(it->first);
      }
    }
    benchmark::DoNotOptimize(waypoints.data());
  }
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompleteOne(benchmark::State& state) {
  Setup_t setup(static_cast<int>(state.range(0)));
  gdb::Database_t& geo = setup.collection->GeoDatabase();
  int n = 0;
  for (auto _ : state) {
    // The counter gives each pass an unused key, and the New prefix keeps it apart from the W keys
    // of Fill. The first pass inserts New0 with the attributes of Waypoint(1).
    const gdb::WaypointId_t key(gdb::Name_t(L"New" + std::to_wstring(n++)));
    geo.wpt_insert(key, Waypoint(n));
    // Only the completion is timed: the insert is the geodata database's own work, whose
    // cost follows its size and its allocator.
    auto const start = std::chrono::steady_clock::now();
    setup.collection->TransactionComplete();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
// UseManualTime makes the benchmark report the time set in the loop. The fixed 200 passes add only
// 200 waypoints, so the size stays close to the argument.
BENCHMARK(BM_CompleteOne)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseManualTime();

// A list of 10,000 waypoints that no other plain list holds.
int BigList(Setup_t& setup) {
  const int list = setup.collection->AddList(gfi::List_t(gdb::Name_t(L"Big"), gfi::List_t::PlainList));
  int added = 0;
  // The loop counts added waypoints, not indices. Six of every seven indices qualify, so the last
  // one used is 11,666 and the set-up must hold more waypoints than that.
  for (int i = 1; added < 10000; ++i) {
    if (i % 7 == 0) continue;
    setup.collection->AddWaypointToListNoRecord(Wpt(i), list);
    ++added;
  }
  // With the journal cleared here, the removal that a caller makes next is the only step there is
  // to undo.
  setup.collection->TransactionComplete();
  setup.collection->ClearUndoJournal();
  return list;
}

void BM_RemoveListErasing(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Removal uses up the list and its items, so each pass needs a new collection, built while the
    // timer is stopped.
    Setup_t setup(50000);
    const int list = BigList(setup);
    state.ResumeTiming();
    setup.collection->RemoveList(list, true);
    setup.collection->TransactionComplete();
    state.PauseTiming();
    // Frees the large collection while the timer is stopped; at the end of the scope only an empty
    // pointer and small members remain.
    setup.collection.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveListErasing)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UndoRemoveList(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Setup_t setup(50000);
    const int list = BigList(setup);
    setup.collection->RemoveList(list, true);
    // Ends the removal's transaction before the timer starts, so Undo has one finished step to
    // take back and is timed alone.
    setup.collection->TransactionComplete();
    state.ResumeTiming();
    setup.collection->Undo();
    state.PauseTiming();
    setup.collection.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoRemoveList)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BulkEraseAlone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Setup_t setup(50000);
    const int list = BigList(setup);
    std::set<gdb::WaypointId_t> keys;
    // Keys and geodata are both copied out before the collection is destroyed, since the list and
    // the database belong to it.
    for (auto const& key : setup.collection->ListWaypoints(list)) keys.insert(key);
    gdb::Database_t copy(setup.collection->GeoDatabase());
    setup.collection.reset();
    state.ResumeTiming();
    // Only the first set has keys; the other four are empty, so the call erases the list's 10,000
    // waypoints with no list or journal work around it.
    copy.bulk_erase(keys, {}, {}, {}, {});
  }
}
BENCHMARK(BM_BulkEraseAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
