#include "USG_QueryQueue.h"

#include <limits>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "SQL_Exception.h"
#include "THR_ExitGate.h"
#include "USG_DevicesInfoData.h"
#include "USG_UsageTables.h"
#include "WIN_DebugServer.h"

namespace usg_query_queue {

using usg::TableData_t;

void LogLine(const std::string& text) { win::DebugServer().PrintStr((text + "\n").c_str()); }

std::string Position(const char* file, int line) {
  return std::string(" [") + file + ":" + std::to_string(line) + "] ";
}

// Carries out one action: run(row) gives the result, or unset for an unknown table type.
// Errors go to the debug log and leave the row as it was.
template <class Run_t>
void CarryOut(const char* function, const boost::shared_ptr<TableData_t>& row, Run_t&& run) {
  try {
    const int type = row->mTableType;
    if (type < usg::SystemInfoTable || type > usg::SystemSettingsTable) {
      LogLine(std::string(function) + " Unknown tableType: " + std::to_string(type) +
              Position(__FILE__, __LINE__));
      return;
    }
    std::lock_guard<std::mutex> rowLock(row->RowLock());
    const int result = run(*row);
    row->mQueryResult = result;
    row->mQueryStatus.store(1, std::memory_order_release);
  } catch (const sql::SqlException_t& error) {
    LogLine(std::string(function) + " Exception: " + base::string::ToUtf8(error.Message()) +
            Position(__FILE__, __LINE__));
  } catch (...) {
    LogLine(std::string(function) + " Unknown Exception: " + Position(__FILE__, __LINE__));
  }
}

template <class Row_t>
Row_t& As(TableData_t& row) {
  return dynamic_cast<Row_t&>(row);
}

int Insert(TableData_t& row) {
  switch (row.mTableType) {
    case usg::SystemInfoTable: return usg::InsertOrReplaceSystemInfoData(As<usg::SystemInfoData_t>(row));
    case usg::MapsInfoTable: return usg::InsertOrReplaceMapsInfoData(As<usg::MapsInfoData_t>(row));
    case usg::DevicesInfoTable: return usg::InsertOrReplaceDevicesInfoData(As<usg::DevicesInfoData_t>(row));
    case usg::UsageCountersTable: return usg::InsertOrReplaceUsageCountersData(As<usg::UsageCountersData_t>(row));
    case usg::DeviceUsageCountersTable:
      return usg::InsertOrReplaceDeviceUsageCountersData(As<usg::DeviceUsageCountersData_t>(row));
    case usg::UsageHistoryTable: return usg::InsertOrReplaceUsageHistoryData(As<usg::UsageHistoryData_t>(row));
    case usg::HeavyUsageHistoryTable:
      return usg::InsertOrReplaceHeavyUsageHistoryData(As<usg::HeavyUsageHistoryData_t>(row));
    case usg::SystemSettingsTable: return usg::InsertOrReplaceSystemSettingsData(As<usg::SystemSettingsData_t>(row));
  }
  return 0;
}

int Update(TableData_t& row) {
  switch (row.mTableType) {
    case usg::SystemInfoTable: return usg::UpdateSystemInfoData(As<usg::SystemInfoData_t>(row));
    case usg::MapsInfoTable: return usg::UpdateMapInfoData(As<usg::MapsInfoData_t>(row));
    case usg::DevicesInfoTable: return usg::UpdateDeviceInfoData(As<usg::DevicesInfoData_t>(row));
    case usg::UsageCountersTable: return usg::UpdateUsageCounterData(As<usg::UsageCountersData_t>(row));
    case usg::DeviceUsageCountersTable:
      return usg::UpdateDeviceUsageCounterData(As<usg::DeviceUsageCountersData_t>(row));
    case usg::UsageHistoryTable: return usg::UpdateUsageHistoryData(As<usg::UsageHistoryData_t>(row));
    case usg::HeavyUsageHistoryTable: return usg::UpdateHeavyUsageHistoryData(As<usg::HeavyUsageHistoryData_t>(row));
    case usg::SystemSettingsTable: return usg::UpdateSystemSettingData(As<usg::SystemSettingsData_t>(row));
  }
  return 0;
}

bool Delete(TableData_t& row) {
  switch (row.mTableType) {
    case usg::SystemInfoTable: return usg::DeleteSystemInfoData(As<usg::SystemInfoData_t>(row).machine_uid);
    case usg::MapsInfoTable: return usg::DeleteMapsInfoData(As<usg::MapsInfoData_t>(row).map_product_id);
    case usg::DevicesInfoTable: return usg::DeleteDevicesInfoData(As<usg::DevicesInfoData_t>(row).device_id);
    case usg::UsageCountersTable:
      return usg::DeleteUsageCountersData(As<usg::UsageCountersData_t>(row).counter_name);
    case usg::DeviceUsageCountersTable: {
      const auto& r = As<usg::DeviceUsageCountersData_t>(row);
      return usg::DeleteDeviceUsageCountersData(r.device_id, r.counter_name);
    }
    case usg::UsageHistoryTable: return usg::DeleteUsageHistoryData(As<usg::UsageHistoryData_t>(row).id);
    case usg::HeavyUsageHistoryTable:
      return usg::DeleteHeavyUsageHistoryData(As<usg::HeavyUsageHistoryData_t>(row).id);
    case usg::SystemSettingsTable:
      return usg::DeleteSystemSettingsData(As<usg::SystemSettingsData_t>(row).setting_name);
  }
  return false;
}

// Copies the columns of a loaded row into the queued one; 1 when a row was found.
template <class Row_t>
int CopyLoaded(TableData_t& target, glo::AutoPtr<Row_t> loaded, void (*copy)(Row_t&, const Row_t&)) {
  if (loaded.get() == nullptr) return 0;
  copy(dynamic_cast<Row_t&>(target), *loaded);
  return 1;
}

int Load(TableData_t& row) {
  switch (row.mTableType) {
    case usg::SystemInfoTable: {
      auto& r = As<usg::SystemInfoData_t>(row);
      return CopyLoaded<usg::SystemInfoData_t>(
          row, usg::LoadSystemInfoData(r.machine_uid),
          [](usg::SystemInfoData_t& to, const usg::SystemInfoData_t& from) { to.CopyFactsFrom(from); });
    }
    case usg::MapsInfoTable: {
      auto& r = As<usg::MapsInfoData_t>(row);
      return CopyLoaded<usg::MapsInfoData_t>(row, usg::LoadMapInfoData(r.map_product_id),
                                             [](usg::MapsInfoData_t& to, const usg::MapsInfoData_t& from) {
                                               to.family_id = from.family_id;
                                               to.map_name = from.map_name;
                                               to.map_version = from.map_version;
                                               to.map_media = from.map_media;
                                               to.is_dem = from.is_dem;
                                               to.origin = from.origin;
                                               to.type = from.type;
                                               to.is_custom_drawn_map = from.is_custom_drawn_map;
                                             });
    }
    case usg::DevicesInfoTable: {
      auto& r = As<usg::DevicesInfoData_t>(row);
      return CopyLoaded<usg::DevicesInfoData_t>(row, usg::LoadDeviceInfoData(r.device_id),
                                                [](usg::DevicesInfoData_t& to, const usg::DevicesInfoData_t& from) {
                                                  to.device_model = from.device_model;
                                                  to.software_version = from.software_version;
                                                  to.device_info = from.device_info;
                                                });
    }
    case usg::UsageCountersTable: {
      auto& r = As<usg::UsageCountersData_t>(row);
      return CopyLoaded<usg::UsageCountersData_t>(
          row, usg::LoadUsageCounterData(r.counter_name),
          [](usg::UsageCountersData_t& to, const usg::UsageCountersData_t& from) {
            to.counter_value = from.counter_value;
          });
    }
    case usg::DeviceUsageCountersTable: {
      auto& r = As<usg::DeviceUsageCountersData_t>(row);
      return CopyLoaded<usg::DeviceUsageCountersData_t>(
          row, usg::LoadDeviceUsageCounterData(r.device_id, r.counter_name),
          [](usg::DeviceUsageCountersData_t& to, const usg::DeviceUsageCountersData_t& from) {
            to.counter_value = from.counter_value;
            to.counter_info = from.counter_info;
          });
    }
    case usg::UsageHistoryTable: {
      auto& r = As<usg::UsageHistoryData_t>(row);
      return CopyLoaded<usg::UsageHistoryData_t>(row, usg::LoadUsageHistoryData(r.id),
                                                 [](usg::UsageHistoryData_t& to, const usg::UsageHistoryData_t& from) {
                                                   to.event_name = from.event_name;
                                                   to.event_time = from.event_time;
                                                   to.event_info = from.event_info;
                                                 });
    }
    case usg::HeavyUsageHistoryTable: {
      auto& r = As<usg::HeavyUsageHistoryData_t>(row);
      return CopyLoaded<usg::HeavyUsageHistoryData_t>(
          row, usg::LoadHeavyUsageHistoryData(r.id),
          [](usg::HeavyUsageHistoryData_t& to, const usg::HeavyUsageHistoryData_t& from) {
            to.event_name = from.event_name;
            to.event_count = from.event_count;
            to.start_time = from.start_time;
            to.end_time = from.end_time;
            to.event_info = from.event_info;
          });
    }
    case usg::SystemSettingsTable: {
      auto& r = As<usg::SystemSettingsData_t>(row);
      return CopyLoaded<usg::SystemSettingsData_t>(
          row, usg::LoadSystemSettingData(r.setting_name),
          [](usg::SystemSettingsData_t& to, const usg::SystemSettingsData_t& from) {
            to.setting_value = from.setting_value;
            to.setting_info = from.setting_info;
          });
    }
  }
  return 0;
}

}  // namespace usg_query_queue

namespace usg {

namespace qq = usg_query_queue;

// The row that stands for a hold in the queue: the worker tells it has arrived and waits
// until the holder lets go.
struct QueryQueueManager_t::WorkerHold_t::Gate_t : TableData_t {
  Gate_t() : TableData_t(SystemInfoTable) {}
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false;
  bool released = false;
  void Reached() {
    std::unique_lock<std::mutex> lock(mutex);
    reached = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      released = true;
    }
    changed.notify_all();
  }
};

QueryQueueManager_t::~QueryQueueManager_t() {
  Stop();
  // The worker reads the queue to its stop item: it must end before the queue goes, or a
  // queue destroyed at the program's exit is read by a thread still running.
  std::lock_guard<std::mutex> lock(mThreadMutex);
  if (!mWorkerThread.joinable()) return;
  if (mWorkerThread.get_id() == std::this_thread::get_id()) {
    mWorkerThread.detach();
  } else {
    mWorkerThread.join();
  }
}

void QueryQueueManager_t::Start() {
  thr::exit_gate::Arm();
  std::lock_guard<std::mutex> lock(mThreadMutex);
  if (mIsRunning.exchange(true)) return;
  // A worker that was stopped but not joined yet ends by itself.
  if (mWorkerThread.joinable()) mWorkerThread.join();
  try {
    mWorkerThread = std::thread([this] { ProcessQueue(); });
  } catch (...) {
    mIsRunning = false;
    throw;
  }
}

void QueryQueueManager_t::Stop() {
  if (!mIsRunning.exchange(false)) return;
  mQueue.push(QueryItem_t(StopAction, boost::shared_ptr<TableData_t>()));
}

void QueryQueueManager_t::Join() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(mThreadMutex);
    if (!mWorkerThread.joinable()) return;
    if (mWorkerThread.get_id() == std::this_thread::get_id()) {
      throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
    worker = std::move(mWorkerThread);
  }
  worker.join();
}

void QueryQueueManager_t::EnqueueQuery(TableAction_t action, boost::shared_ptr<TableData_t> row) {
  mQueue.push(QueryItem_t(action, std::move(row)));
}

void QueryQueueManager_t::EnqueueQuery(const QueryItem_t& item) { mQueue.push(item); }

int QueryQueueManager_t::QueueSize() const {
  const size_t size = mQueue.size();
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw ::base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"QueueSize");
  }
  return static_cast<int>(size);
}

void QueryQueueManager_t::ProcessQueue() {
  while (mIsRunning) {
    QueryItem_t item;
    mQueue.wait_and_get(item);
    if (item.first == PauseAction) {
      auto* gate = dynamic_cast<WorkerHold_t::Gate_t*>(item.second.get());
      if (gate != nullptr) gate->Reached();
    } else if (item.first != StopAction) {
      // The database and the debug log are statics that the process's exit destroys: once
      // the process is ending no item is begun, and the exit waits briefly for the one at
      // hand.
      const thr::exit_gate::Pass_t pass;
      if (!pass.Admitted()) return;
      switch (item.first) {
        case InsertAction: ProcessInsertQuery(item.second); break;
        case DeleteAction: ProcessDeleteQuery(item.second); break;
        case UpdateAction: ProcessUpdateQuery(item.second); break;
        case LoadAction: ProcessLoadQuery(item.second); break;
        case StopAction:
        case PauseAction: break;
      }
    }
    item = QueryItem_t();
    mQueue.wait_and_pop(item);
  }
}

void QueryQueueManager_t::ProcessInsertQuery(const boost::shared_ptr<TableData_t>& row) {
  qq::CarryOut("ProcessInsertQuery", row, [](TableData_t& r) { return qq::Insert(r); });
}

void QueryQueueManager_t::ProcessDeleteQuery(const boost::shared_ptr<TableData_t>& row) {
  qq::CarryOut("ProcessDeleteQuery", row, [](TableData_t& r) { return qq::Delete(r) ? 1 : 0; });
}

void QueryQueueManager_t::ProcessUpdateQuery(const boost::shared_ptr<TableData_t>& row) {
  qq::CarryOut("ProcessUpdateQuery", row, [](TableData_t& r) { return qq::Update(r); });
}

void QueryQueueManager_t::ProcessLoadQuery(const boost::shared_ptr<TableData_t>& row) {
  qq::CarryOut("ProcessLoadQuery", row, [](TableData_t& r) { return qq::Load(r); });
}

QueryQueueManager_t::WorkerHold_t::~WorkerHold_t() { mGate->Release(); }

std::unique_ptr<QueryQueueManager_t::WorkerHold_t> QueryQueueManager_t::HoldWorker(std::chrono::milliseconds wait) {
  auto gate = boost::shared_ptr<WorkerHold_t::Gate_t>(new WorkerHold_t::Gate_t());
  if (!mIsRunning.load()) return std::unique_ptr<WorkerHold_t>(new WorkerHold_t(gate, false));
  mQueue.push(QueryItem_t(PauseAction, gate));
  std::unique_lock<std::mutex> lock(gate->mutex);
  const bool reached = gate->changed.wait_for(lock, wait, [&] { return gate->reached; });
  lock.unlock();
  return std::unique_ptr<WorkerHold_t>(new WorkerHold_t(gate, reached));
}

QueryQueueManager_t& QueryQueueManager() {
  // Never freed: a worker still running at exit goes on reading the queue until the
  // process ends.
  static QueryQueueManager_t* const manager = new QueryQueueManager_t();
  return *manager;
}

}  // namespace usg
