// The trip metadata of GPX routes: gfi::GetTripExtensions over a geodata database of 5,000
// routes, 600 of which 300 trip-day lists of the data store hold (two each, in hubs of a
// trip folder, dated), against a plain walk of the routes that looks each key up in a
// std::set of the held keys and builds nothing, in the same run.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>

#include "BENCH_Sandbox.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GFI_AppDatabase.h"
#include "GFI_Database.h"
#include "GFI_Items.h"
#include "GFI_TripGpxExtension.h"
#include "XML_Lib.h"
// The fourteen built-in activity profiles, which routes look up.
#include "../fuzz/TLX_FuzzGdbProfiles.h"

namespace {

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("gfi-trip-extensions", 0, TLX_SOURCE_DIR "/resources");
  return sandbox;
}

constexpr int kRoutes = 5000;
constexpr int kDays = 300;

gdb::RouteId_t Rte(int r) { return gdb::RouteId_t(gdb::Name_t(L"R" + std::to_wstring(r))); }

// The store with its routes and trip days, made once; the keys the days hold.
std::set<gdb::RouteId_t> const& Held() {
  static std::set<gdb::RouteId_t> held = [] {
    Sandbox();
    tlx::fuzz::gdb_profiles::InstallProfiles();
    gfi::Database_t& db = gfi::AppDatabase();
    db.JournalingEnabled(false);
    gdb::Database_t& geo = db.GeoDatabase();
    geo.record_to(nullptr);
    for (int r = 0; r < kRoutes; ++r) {
      gdb::Route_t route;
      for (int k = 0; k < 2; ++k) {
        const gdb::WaypointId_t key(gdb::Name_t(L"W" + std::to_wstring(r) + L"-" + std::to_wstring(k)));
        const geo::Position_t at(r * 1000 + k, r * 500 + k);
        geo.wpt_insert(key, gdb::Waypoint_t(at));
        route.push_back(gdb::RouteWaypoint_t(key, gdb::Path_t(at, at)), gdb::Path_t(at, at), true);
      }
      geo.rte_insert_noAutoname(Rte(r), route);
    }
    geo.transaction_complete();
    gfi::Folder_t tripFolder(gdb::Name_t(L"Trip"), gfi::Folder_t::TripFolder);
    const int trip = db.AddFolder(tripFolder);
    std::set<gdb::RouteId_t> keys;
    int hub = -1;
    for (int d = 0; d < kDays; ++d) {
      if (d % 10 == 0) {
        hub = db.AddFolder(gfi::Folder_t(gdb::Name_t(L"Hub " + std::to_wstring(d)), gfi::Folder_t::HubFolder));
        db.MoveFolderToIndexInFolder(hub, trip, -1);
      }
      const int day = db.AddList(gfi::TripDayList_t(gdb::Name_t(L"Day " + std::to_wstring(d + 1)), gdb::Name_t(L"Trip"),
                                                    static_cast<std::uint32_t>(d + 1),
                                                    glo::Time_t(2015, 6, 10, 0, 0, 0), 1));
      db.MoveListToIndexInFolder(day, hub, -1);
      for (int k = 0; k < 2; ++k) {
        const gdb::RouteId_t key = Rte((d * 2 + k) * (kRoutes / (2 * kDays)));
        db.AddRouteToList(key, day);
        keys.insert(key);
      }
    }
    db.TransactionComplete();
    return keys;
  }();
  return held;
}

void BM_GetTripExtensions(benchmark::State& state) {
  Held();
  xml::Lib_t lib;
  gdb::Database_t const& geo = gfi::AppDatabase().GeoDatabase();
  for (auto _ : state) {
    gfi::TripExtensions_t extensions;
    gfi::GetTripExtensions(geo, extensions);
    if (extensions.size() != 600) state.SkipWithError("wrong number of documents");
    state.PauseTiming();
    for (auto& entry : extensions) entry.second->release();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GetTripExtensions)->Unit(benchmark::kMillisecond);

void BM_PlainWalk(benchmark::State& state) {
  std::set<gdb::RouteId_t> const& held = Held();
  gdb::Database_t const& geo = gfi::AppDatabase().GeoDatabase();
  for (auto _ : state) {
    std::size_t found = 0;
    for (auto route = geo.rte_begin(); route != geo.rte_end(); ++route) found += held.count((*route).first);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
