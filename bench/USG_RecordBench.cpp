// Usage records as the editor's pages make them, and the worker that writes them.
//
// BM_RecordHeavyUsageData: 100,000 heavy-usage records ("gauge_moved") on the caller's side,
// analytics allowed, the worker not running (only the caller's cost: gate, clock, the
// collector's map and lock, the queue's push). Reference in the same run, BM_LockedDequePush:
// 100,000 pushes of the same (action, row) pair onto a std::deque under a std::mutex.
//
// BM_WorkerInserts: 10,000 usage_history inserts queued, then the worker started; timed until
// the queue is empty (each insert its own transaction). Reference in the same run,
// BM_Sqlite3Inserts: the sqlite3 program running the same insert statement with the same
// "@" parameters 10,000 times on a fresh copy of the same database file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>

#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "TLX_HttpServer.h"
#include "USG_AnalyticsCollector.h"
#include "USG_AppAnalyticsReg.h"
#include "USG_AppUsageDatabase.h"
#include "USG_QueryQueue.h"
#include "USG_UsageTables.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace usg_record_bench {

constexpr int kRecords = 100000;
constexpr int kInserts = 10000;

bench::Sandbox_t gSandbox("usg", 0, TLX_SOURCE_DIR "/resources");

// The update service on loopback permits analytics; the user has allowed them.
void AllowAnalytics() {
  static bool done = false;
  if (done) return;
  done = true;
  static tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t&) {
    return tlx::test::HttpReply_t(
        200,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Responses "
        "xmlns=\"http://www.talvex.com/xmlschemas/PcSoftwareUpdate/v2\"><Response><RequestedPartNumber>"
        "A06-A0000-00</RequestedPartNumber></Response></Responses>");
  });
  win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
  win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort",
                                                 static_cast<unsigned int>(server.Port()));
  usg::AppAnalyticsReg().Set(true);
  usg::AppUsageReportController_t* controller = usg::AppUsageReportController();
  while (controller->IsRetrieving()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!controller->AllowAppAnalytics()) std::fprintf(stderr, "analytics not allowed: the figures are void\n");
}

void BM_RecordHeavyUsageData(benchmark::State& state) {
  AllowAnalytics();
  usg::AnalyticsCollector_t collector;
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) collector.RecordHeavyUsageData(L"gauge_moved");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RecordHeavyUsageData)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LockedDequePush(benchmark::State& state) {
  std::mutex mutex;
  std::deque<std::pair<int, boost::shared_ptr<usg::TableData_t>>> items;
  const boost::shared_ptr<usg::TableData_t> row = boost::make_shared<usg::HeavyUsageHistoryData_t>();
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      items.emplace_back(2, row);
    }
    benchmark::DoNotOptimize(items.size());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LockedDequePush)->Unit(benchmark::kMillisecond)->Iterations(5);

std::string DatabaseFile() { return base::string::ToUtf8(usg::DatabaseFilePath()); }

// A fresh database file with its tables and no rows.
void FreshDatabase() {
  usg::AppUsageDatabase().Close();
  std::filesystem::remove(DatabaseFile());
  usg::UsageHistoryData_t first(L"first", glo::Time_t(1700000000L));
  usg::InsertOrReplaceUsageHistoryData(first);
  usg::DeleteUsageHistoryData(first.id);
  usg::AppUsageDatabase().Close();
}

void BM_WorkerInserts(benchmark::State& state) {
  usg::QueryQueueManager_t queue;
  for (auto _ : state) {
    state.PauseTiming();
    FreshDatabase();
    for (int i = 0; i < kInserts; ++i) {
      queue.EnqueueQuery(usg::InsertAction,
                         boost::make_shared<usg::UsageHistoryData_t>(L"video_splitted", glo::Time_t(1700000000L + i)));
    }
    state.ResumeTiming();
    queue.Start();
    while (queue.QueueSize() > 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    state.PauseTiming();
    queue.Stop();
    queue.Join();
    while (queue.QueueSize() > 0) {  // the stop item
      queue.Start();
      queue.Stop();
      queue.Join();
    }
    if (usg::GetUsageHistoryRowsCount() != kInserts) state.SkipWithError("rows missing");
    usg::AppUsageDatabase().Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_WorkerInserts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Sqlite3Inserts(benchmark::State& state) {
  const std::filesystem::path folder = gSandbox.root / "sqlite3";
  std::filesystem::create_directories(folder);
  const std::string script = (folder / "inserts.sql").string();
  {
    std::ofstream out(script);
    const char* insert = usg::StatementsOf(usg::UsageHistoryTable).mInsert;
    out << ".parameter init\n.parameter set @event_name 'video_splitted'\n.parameter set @event_info NULL\n";
    for (int i = 0; i < kInserts; ++i) {
      out << ".parameter set @event_time " << (1700000000L + i) << "\n" << insert << ";\n";
    }
  }
  const std::string copy = (folder / "AppUsage.db").string();
  const std::string command = "sqlite3 -batch '" + copy + "' < '" + script + "' > /dev/null";
  for (auto _ : state) {
    state.PauseTiming();
    FreshDatabase();
    std::filesystem::copy_file(DatabaseFile(), copy, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
  }
  state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_Sqlite3Inserts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace usg_record_bench

BENCHMARK_MAIN();
