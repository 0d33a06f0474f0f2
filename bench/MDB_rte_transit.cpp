// Transit journeys on a generated timetable: 2,000 stops on a 40 x 50 grid about 300 m apart,
// 40 east-west lines (one per row) and 10 north-south lines (every fifth column), each with a
// strand in both directions, a ride of one minute between neighbouring stops, departures every
// 10 minutes from 06:00; written by the test map builder's transit writer.
//   BM_TransitSearch: 200 journeys between random stops at random departures between 06:00
//     and 07:00 on a Monday, each one transit search (file opened through the host port,
//     solution written and timed by its departure pass).
//   BM_PlainDijkstra: reference in the same run, a plain time-dependent Dijkstra over the
//     same timetable held in the model's arrays, with the same ride, transfer and estimate
//     rules, for the same 200 journeys.
// The counter "mismatches" counts journeys whose total time differs between the two.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GLO_SmartPtr.h"
#include "MDB_Dates.h"
#include "MDB_HostPort.h"
#include "MDB_NearestLines.h"
#include "MDB_RouteConfig.h"
#include "MPL_HostPort.h"
#include "RTE_TransitExpansion.h"
#include "RTE_TransitSearch.h"
#include "RTE_TransitSolutions.h"
#include "TLX_TransitFile.h"
#include "../libs/UNT/tests/UNT_TransitJourneyTest.h"

namespace mdb_rte_transit_bench {

namespace tt = tlx::mapbuild::transit;
namespace tj = unt_transit_journey;

constexpr uint32_t kRows = 40, kCols = 50, kJourneys = 200;
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Journey_t {
  uint32_t from, to;
  time_type time;
};

struct Setup_t {
  Setup_t() {
    std::string templ = (std::filesystem::temp_directory_path() / "mdb_rte_transit_bench_XXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    folder = templ;
    model = tj::GridTimetable(kRows, kCols, 5);
    tt::Bytes const bytes = tt::Build(model);
    std::ofstream(folder + "/T.MMR", std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
    host = new MDB_user_hndl_type_struct;
    host->folder = base::string::FromUtf8(folder + "/");
    std::mt19937 rng(140);
    for (uint32_t i = 0; i < kJourneys; ++i) {
      uint32_t const from = rng() % model.stops.size();
      uint32_t to = rng() % model.stops.size();
      if (to == from) to = (to + 1) % model.stops.size();
      journeys.push_back({from, to, time_type{static_cast<int16_t>(6), static_cast<uint8_t>(rng() % 60), 0}});
    }
    memory.resize(1u << 20);
  }
  ~Setup_t() { std::filesystem::remove_all(folder); }

  MDB_rte_goal_type Goal(uint32_t stop) const {
    MDB_rte_goal_type g;
    g.posn = scposn_type{model.stops[stop].lat, model.stops[stop].lon};
    g.node_a = stop + 1, g.node_b = kNone, g.lnk = kNone, g.map_id = model.maps[0], g.flags = 0x4000002u;
    return g;
  }
  _MDB_rte_multi_config_type Config(Journey_t const& j) const {
    _MDB_rte_multi_config_type cfg;
    date_type const monday{12, 21, 2026};
    MDB_rte_multi_init_config(&cfg, &monday, &j.time);
    std::memset(cfg.modeWeight, 0, sizeof cfg.modeWeight);
    return cfg;
  }
  tj::Rules_t Rules(_MDB_rte_multi_config_type const& cfg, uint32_t from, uint32_t to) const {
    tj::Rules_t r;
    scposn_type const a{model.stops[from].lat, model.stops[from].lon}, b{model.stops[to].lat, model.stops[to].lon};
    uint32_t const cosine = rte_multi_cosine(static_cast<int32_t>((int64_t{a.lat} + b.lat) / 2));
    uint32_t const walk = rte_multi_speed_cms(cfg.walkHeuristicMph), ride = rte_multi_speed_cms(cfg.transitHeuristicMph);
    uint32_t const limit = rte_multi_straight_time(&a, &b, cosine, walk) * cfg.maxDetourFactor;
    tt::File_t const* m = &model;
    r.pruned = [=](uint32_t stop, uint32_t mode) {
      scposn_type const p{m->stops[stop].lat, m->stops[stop].lon};
      return rte_multi_straight_time(&p, &b, cosine, mode == 1 ? walk : ride) > limit;
    };
    return r;
  }

  std::string folder;
  tt::File_t model;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  std::vector<Journey_t> journeys;
  std::vector<uint8_t> memory;
  std::vector<uint32_t> engineTotals, plainTotals;
};

Setup_t& Shared() {
  static Setup_t setup;
  return setup;
}

unsigned OpenTransit(void*, uint32_t const*, _MDB_multi_nod_wa_type* wa, uint8_t, uint8_t* opened, void* user) {
  auto* s = static_cast<Setup_t*>(user);
  *opened = 0;
  if (unsigned const r = standard_fopen(s->host.Get(), &wa->file, "T.MMR")) return r;
  if (unsigned const r = MDB_open_multimodal_wa(wa)) return r;
  *opened = 1;
  return MDB_OK;
}

uint32_t Mismatches(Setup_t const& s) {
  if (s.engineTotals.size() != s.plainTotals.size()) return 0;
  uint32_t n = 0;
  for (size_t i = 0; i < s.engineTotals.size(); ++i) {
    n += s.engineTotals[i] != s.plainTotals[i];
  }
  return n;
}

void BM_TransitSearch(benchmark::State& state) {
  Setup_t& s = Shared();
  std::vector<uint32_t> totals;
  for (auto _ : state) {
    totals.clear();
    for (Journey_t const& j : s.journeys) {
      _MDB_rte_multi_config_type cfg = s.Config(j);
      MDB_rte_goal_type start = s.Goal(j.from), dest = s.Goal(j.to);
      _RTE_multimodal_wa_type wa;
      wa.memBlock = s.memory.data();
      wa.memSize = static_cast<uint32_t>(s.memory.size());
      wa.startGoal = &start, wa.destGoal = &dest;
      wa.config = &cfg;
      wa.transitFileCb = OpenTransit;
      wa.transitFileUser = &s;
      unsigned const r = RTE_multimodal_calc(&wa);
      totals.push_back(r == MDB_OK ? wa.solutions->solTotalTime : kNone);
      MDB_close_multimodal_wa(&wa.transitWa);
    }
    benchmark::DoNotOptimize(totals.data());
  }
  s.engineTotals = totals;
  state.counters["journeys/s"] =
      benchmark::Counter(double(kJourneys) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["found"] = double(std::count_if(totals.begin(), totals.end(), [](uint32_t t) { return t != kNone; }));
  state.counters["mismatches"] = double(Mismatches(s));
}

void BM_PlainDijkstra(benchmark::State& state) {
  Setup_t& s = Shared();
  std::vector<uint32_t> totals;
  for (auto _ : state) {
    totals.clear();
    for (Journey_t const& j : s.journeys) {
      _MDB_rte_multi_config_type const cfg = s.Config(j);
      tj::Rules_t const rules = s.Rules(cfg, j.from, j.to);
      totals.push_back(tj::EarliestArrival(s.model, rules, 2, j.time.hour * 60u + j.time.minute, j.from, j.to));
    }
    benchmark::DoNotOptimize(totals.data());
  }
  s.plainTotals = totals;
  state.counters["journeys/s"] =
      benchmark::Counter(double(kJourneys) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["mismatches"] = double(Mismatches(s));
}

BENCHMARK(BM_TransitSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDijkstra)->Unit(benchmark::kMillisecond);

}  // namespace mdb_rte_transit_bench

BENCHMARK_MAIN();
