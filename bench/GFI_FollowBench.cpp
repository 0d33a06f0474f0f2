// The cost of a collection following its geodata database.
//
// BM_DeviceRead*: a device-like read of 10,000 waypoints, 1,000 routes (two via points each)
// and 1,000 tracks of 100 points into a scratch geodata database, closed by one completed
// transaction; with a collection attached (the editor's log picker) and, as the
// reference, without one.
//
// BM_InsertOne/<n>: a collection of n waypoints, n/10 routes and n/10 tracks in 300 lists
// (each item in one to three lists): one waypoint inserted and its transaction completed.
// The cost should not grow with n. BM_InsertOneAlone: the same on the geodata database
// once its collection is gone. BM_InsertOneParts/<n>: BM_InsertOne with the insert and
// the completion timed apart (counters: mean and median µs per step).
//
// BM_BulkErase*: 1,000 items (800 waypoints, 100 routes, 100 tracks) bulk-erased from the
// 50,000-waypoint collection, with the completion; the reference erases them from a copy
// of the geodata database without a collection. BM_BulkEraseThenWalkLists adds a walk of
// every list's keys in order (as writing the collection file or showing every list does),
// which pays the lists' ordering that the completion leaves to the next read.
//
// BM_Rebuild*: the rebuild of the stale waypoint list-key table of that collection with a
// walk of every list in order, and as reference a plain copy of a multimap of (list, key
// copy) holding the same pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"
#include "JNL_Journal.h"

namespace {

geo::Position_t At(int step) { return geo::Position_t(100000 + (step % 5000) * 500, 200000 + (step / 5000) * 700); }

gdb::WaypointId_t Wpt(int i) { return gdb::WaypointId_t(gdb::Name_t(L"W" + std::to_wstring(i))); }
gdb::RouteId_t Rte(int i) { return gdb::RouteId_t(gdb::Name_t(L"R" + std::to_wstring(i))); }
gdb::TrackId_t Trk(int i) { return gdb::TrackId_t(gdb::Name_t(L"T" + std::to_wstring(i)), gdb::TrackType_t::Type_t(0)); }

gdb::Track_t Track(int points, int step) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = At(step + i);
    track.push_back(point);
  }
  return track;
}

gdb::Route_t Route(gdb::Database_t const& db, int a, int b) {
  gdb::Route_t route;
  for (int i : {a, b}) {
    const geo::Position_t at = db.wpt_find(Wpt(i))->second.Position();
    route.push_back(gdb::RouteWaypoint_t(Wpt(i), gdb::Path_t(at, at)), gdb::Path_t(at, at), false);
  }
  return route;
}

// Inserts the items; routes run through the first waypoints, tracks have `points` points.
void Fill(gdb::Database_t& db, int waypoints, int routes, int tracks, int points) {
  for (int i = 0; i < waypoints; ++i) db.wpt_insert(Wpt(i), gdb::Waypoint_t(At(i)));
  for (int i = 0; i < routes; ++i) db.rte_insert_noAutoname(Rte(i), Route(db, (2 * i) % waypoints, (2 * i + 1) % waypoints));
  for (int i = 0; i < tracks; ++i) db.trk_insert(Trk(i), Track(points, i));
}

void BM_DeviceReadWithCollection(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::make_unique<gdb::Database_t>(gdb::Name_t(L"Device"), 10);
    auto collection = std::make_unique<gfi::Database_t>(*db);
    state.ResumeTiming();
    Fill(*db, 10000, 1000, 1000, 100);
    collection->TransactionComplete();
    state.PauseTiming();
    collection.reset();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeviceReadWithCollection)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeviceReadAlone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::make_unique<gdb::Database_t>(gdb::Name_t(L"Device"), 10);
    state.ResumeTiming();
    Fill(*db, 10000, 1000, 1000, 100);
    db->transaction_complete();
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeviceReadAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// A collection of n waypoints, n/10 routes and n/10 tracks of 10 points in 300 lists, over
// the given geodata database.
std::unique_ptr<gfi::Database_t> Collection(int n, std::unique_ptr<gfi::Database_t> collection) {
  gdb::Database_t& db = collection->GeoDatabase();
  collection->JournalingEnabled(false);
  Fill(db, n, n / 10, n / 10, 10);
  auto& tables = gfi::DatabaseAccess_t::Tables(*collection);
  for (int list = 1; list <= 300; ++list) {
    tables.lists[list] = glo::SmartPtr_t<gfi::List_t>(new gfi::List_t(gdb::Name_t(L"L" + std::to_wstring(list)),
                                                                      gfi::List_t::PlainList));
    collection->GetFolder(-1).AddChild(gfi::ItemId_t(gfi::ItemId_t::ListItem, list));
  }
  std::mt19937 random(7);
  auto lists = [&] {
    std::set<int> chosen;
    const int count = std::uniform_int_distribution<int>(1, 3)(random);
    while (static_cast<int>(chosen.size()) < count) chosen.insert(std::uniform_int_distribution<int>(1, 300)(random));
    return chosen;
  };
  for (int i = 0; i < n; ++i) {
    for (int list : lists()) collection->AddWaypointToList(Wpt(i), list);
  }
  for (int i = 0; i < n / 10; ++i) {
    for (int list : lists()) collection->AddRouteToList(Rte(i), list);
    for (int list : lists()) collection->AddTrackToList(Trk(i), list);
  }
  collection->TransactionComplete();
  collection->JournalingEnabled(true);
  return collection;
}

std::unique_ptr<gfi::Database_t> Collection(int n) { return Collection(n, std::make_unique<gfi::Database_t>()); }

// The geodata database as the collection left it, without the collection but recording
// into a journal as under it; the reference sees the same memory layout.
void BM_InsertOneAlone(benchmark::State& state) {
  gdb::Database_t db(gdb::Name_t(L"W"), 10);
  Collection(static_cast<int>(state.range(0)), std::make_unique<gfi::Database_t>(db)).reset();
  // Recording for undo, as under the collection.
  journal::Journal_t journal;
  db.record_to(&journal);
  int next = 1000000;
  for (auto _ : state) {
    db.wpt_insert(Wpt(next), gdb::Waypoint_t(At(next)));
    db.transaction_complete();
    ++next;
  }
}
BENCHMARK(BM_InsertOneAlone)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_InsertOne(benchmark::State& state) {
  auto collection = Collection(static_cast<int>(state.range(0)));
  gdb::Database_t& db = collection->GeoDatabase();
  int next = 1000000;
  for (auto _ : state) {
    db.wpt_insert(Wpt(next), gdb::Waypoint_t(At(next)));
    collection->TransactionComplete();
    ++next;
  }
}
BENCHMARK(BM_InsertOne)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_InsertOneParts(benchmark::State& state) {
  auto collection = Collection(static_cast<int>(state.range(0)));
  gdb::Database_t& db = collection->GeoDatabase();
  int next = 1000000;
  using Clock_t = std::chrono::steady_clock;
  std::vector<double> insert, complete;
  insert.reserve(static_cast<std::size_t>(state.max_iterations));
  complete.reserve(static_cast<std::size_t>(state.max_iterations));
  auto us = [](Clock_t::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  for (auto _ : state) {
    auto const t0 = Clock_t::now();
    db.wpt_insert(Wpt(next), gdb::Waypoint_t(At(next)));
    auto const t1 = Clock_t::now();
    collection->TransactionComplete();
    auto const t2 = Clock_t::now();
    insert.push_back(us(t1 - t0));
    complete.push_back(us(t2 - t1));
    ++next;
  }
  // Means and medians: a few steps take milliseconds (the allocator's first large request
  // after the set-up merges every small block the set-up freed), which the means carry.
  auto report = [&state](std::vector<double> times, char const* name) {
    double sum = 0;
    for (double t : times) sum += t;
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    state.counters[std::string(name) + "_us"] = sum / static_cast<double>(times.size());
    state.counters[std::string(name) + "_median_us"] = times[times.size() / 2];
  };
  report(insert, "insert");
  report(complete, "complete");
}
BENCHMARK(BM_InsertOneParts)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

struct ErasedItems_t {
  std::set<gdb::WaypointId_t> waypoints;
  std::set<gdb::RouteId_t> routes;
  std::set<gdb::TrackId_t> tracks;
};

ErasedItems_t Erased() {
  ErasedItems_t items;
  for (int i = 0; i < 800; ++i) items.waypoints.insert(Wpt(49000 + i));
  for (int i = 0; i < 100; ++i) items.routes.insert(Rte(4000 + i));
  for (int i = 0; i < 100; ++i) items.tracks.insert(Trk(4000 + i));
  return items;
}

gfi::Database_t& Shared50k() {
  static std::unique_ptr<gfi::Database_t> collection = Collection(50000);
  return *collection;
}

// The bulk erase with its completion on a fresh copy of the shared collection, then
// `after` on the copy; the copy is made and destroyed outside the timing.
template <class After>
void TimeBulkErase(benchmark::State& state, After&& after) {
  const ErasedItems_t items = Erased();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<gfi::Database_t>(Shared50k());
    state.ResumeTiming();
    copy->GeoDatabase().bulk_erase(items.waypoints, items.routes, items.tracks, {}, {});
    copy->TransactionComplete();
    after(*copy);
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
}

void BM_BulkEraseWithCollection(benchmark::State& state) {
  TimeBulkErase(state, [](gfi::Database_t&) {});
}
BENCHMARK(BM_BulkEraseWithCollection)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every pair of the three kinds' list-key tables, list by list in order.
// Not inlined, so that an instruction count can take it apart.
[[gnu::noinline]] std::size_t WalkLists(gfi::Database_t& collection) {
  auto& tables = gfi::DatabaseAccess_t::Tables(collection);
  std::size_t sum = 0;
  auto walk = [&sum](auto const& table) {
    table.ForEachListKey([&sum](int list, auto id) { sum += id ^ static_cast<unsigned>(list); });
  };
  walk(tables.wpt);
  walk(tables.rte);
  walk(tables.trk);
  return sum;
}

void BM_BulkEraseThenWalkLists(benchmark::State& state) {
  TimeBulkErase(state, [](gfi::Database_t& copy) { benchmark::DoNotOptimize(WalkLists(copy)); });
}
BENCHMARK(BM_BulkEraseThenWalkLists)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BulkEraseAlone(benchmark::State& state) {
  const ErasedItems_t items = Erased();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<gdb::Database_t>(Shared50k().GeoDatabase());
    journal::Journal_t journal;
    copy->record_to(&journal);
    state.ResumeTiming();
    copy->bulk_erase(items.waypoints, items.routes, items.tracks, {}, {});
    copy->transaction_complete();
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BulkEraseAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RebuildListKeyTable(benchmark::State& state) {
  gfi::Database_t& collection = Shared50k();
  auto const& table = gfi::DatabaseAccess_t::Tables(collection).wpt;
  for (auto _ : state) {
    collection.RebuildListWptKeyTable();
    std::size_t sum = 0;
    table.ForEachListKey([&sum](int list, auto id) { sum += id ^ static_cast<unsigned>(list); });
    benchmark::DoNotOptimize(sum);
  }
  state.counters["pairs"] = static_cast<double>(gfi::DatabaseAccess_t::Tables(collection).wpt.ListKeySize());
}
BENCHMARK(BM_RebuildListKeyTable)->Unit(benchmark::kMillisecond);

void BM_RebuildPlainCopy(benchmark::State& state) {
  // The same pairs as the multimap of (list, key copy) the table once was.
  auto const& table = gfi::DatabaseAccess_t::Tables(Shared50k()).wpt;
  std::multimap<int, gdb::WaypointId_t> listKey;
  table.ForEachListKey([&](int list, auto id) { listKey.emplace_hint(listKey.end(), list, table.KeyOf(id)); });
  for (auto _ : state) {
    std::multimap<int, gdb::WaypointId_t> copy(listKey);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_RebuildPlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
