#include "TY_AppUsageDBManager.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "USG_AnalyticsCollector.h"
#include "USG_Clock.h"
#include "USG_DevicesInfoData.h"
#include "USG_QueryQueue.h"
#include "USG_TableData.h"

namespace ty_app_usage_db_manager {

std::atomic<TYAppUsageDBManager*> gInstalled{nullptr};

class Process_t : public TYAppUsageDBManager {};

// Every field of a row, the outcome included (rows cannot be assigned: their lock stays).
void Outcome(usg::TableData_t& to, const usg::TableData_t& from) {
  to.mQueryStatus.store(from.mQueryStatus.load(std::memory_order_relaxed), std::memory_order_relaxed);
  to.mQueryResult = from.mQueryResult;
}
void Assign(usg::SystemInfoData_t& to, const usg::SystemInfoData_t& from) {
  Outcome(to, from);
  to.machine_uid = from.machine_uid;
  to.CopyFactsFrom(from);
}
void Assign(usg::MapsInfoData_t& to, const usg::MapsInfoData_t& from) {
  Outcome(to, from);
  to.map_product_id = from.map_product_id;
  to.family_id = from.family_id;
  to.map_name = from.map_name;
  to.map_version = from.map_version;
  to.map_media = from.map_media;
  to.is_dem = from.is_dem;
  to.origin = from.origin;
  to.type = from.type;
  to.is_custom_drawn_map = from.is_custom_drawn_map;
}
void Assign(usg::DevicesInfoData_t& to, const usg::DevicesInfoData_t& from) {
  Outcome(to, from);
  to.device_id = from.device_id;
  to.device_model = from.device_model;
  to.software_version = from.software_version;
  to.device_info = from.device_info;
}
void Assign(usg::UsageCountersData_t& to, const usg::UsageCountersData_t& from) {
  Outcome(to, from);
  to.counter_name = from.counter_name;
  to.counter_value = from.counter_value;
}
void Assign(usg::DeviceUsageCountersData_t& to, const usg::DeviceUsageCountersData_t& from) {
  Outcome(to, from);
  to.device_id = from.device_id;
  to.counter_name = from.counter_name;
  to.counter_value = from.counter_value;
  to.counter_info = from.counter_info;
}
void Assign(usg::UsageHistoryData_t& to, const usg::UsageHistoryData_t& from) {
  Outcome(to, from);
  to.id = from.id;
  to.event_name = from.event_name;
  to.event_time = from.event_time;
  to.event_info = from.event_info;
}
void Assign(usg::HeavyUsageHistoryData_t& to, const usg::HeavyUsageHistoryData_t& from) {
  Outcome(to, from);
  to.id = from.id;
  to.event_name = from.event_name;
  to.event_count = from.event_count;
  to.start_time = from.start_time;
  to.end_time = from.end_time;
  to.event_info = from.event_info;
}
void Assign(usg::SystemSettingsData_t& to, const usg::SystemSettingsData_t& from) {
  Outcome(to, from);
  to.setting_name = from.setting_name;
  to.setting_value = from.setting_value;
  to.setting_info = from.setting_info;
}

// Whole seconds of the usage clock.
long Seconds() { return usg::Clock().Now().Seconds(); }

// Queues the row and waits while the queue is busy, for more than 3 whole seconds at most.
// True when the row was carried out. Analytics not allowed: nothing is queued.
bool doTableQuery(usg::TableAction_t action, const boost::shared_ptr<usg::TableData_t>& row) {
  if (!usg::AnalyticsCollector_t::ShouldCollectInfo()) return true;
  usg::QueryQueueManager_t& queue = usg::QueryQueueManager();
  queue.EnqueueQuery(action, row);
  const long start = Seconds();
  while (queue.QueueSize() > 0) {
    usg::Clock().SleepFor(std::chrono::microseconds(10000));
    if (Seconds() - start > 3) break;
  }
  return row->mQueryStatus.load(std::memory_order_acquire) == 1;
}

template <class Row_t>
int Write(usg::TableAction_t action, Row_t* row) {
  auto copy = boost::make_shared<Row_t>(*row);
  // The outcome is this write's own, whatever an earlier write left in the row.
  copy->mQueryStatus = 0;
  copy->mQueryResult = -1;
  doTableQuery(action, copy);
  // The copy goes back only once the worker is done with it (its lock is free and the row
  // carried out); a row not carried out in time shows status 0 and result -1, whatever the
  // worker does with the copy later.
  std::lock_guard<std::mutex> rowLock(copy->mRowLock);
  if (copy->mQueryStatus.load(std::memory_order_acquire) == 1) {
    Assign(*row, *copy);
    return copy->mQueryResult;
  }
  row->mQueryStatus = 0;
  row->mQueryResult = -1;
  return -1;
}

}  // namespace ty_app_usage_db_manager

namespace tyaudm = ty_app_usage_db_manager;

TYAppUsageDBManager::TYAppUsageDBManager() { usg::QueryQueueManager().Start(); }

TYAppUsageDBManager::~TYAppUsageDBManager() = default;

TYAppUsageDBManager& TYAppUsageDBManager::sharedInstance() {
  TYAppUsageDBManager* installed = tyaudm::gInstalled.load(std::memory_order_acquire);
  if (installed != nullptr) return *installed;
  // Made once, thread-safe, and never freed: the worker may still run at exit.
  static TYAppUsageDBManager* const manager = new tyaudm::Process_t();
  return *manager;
}

void TYAppUsageDBManager::setSharedInstance(TYAppUsageDBManager* manager) {
  tyaudm::gInstalled.store(manager, std::memory_order_release);
}

void TYAppUsageDBManager::ensureStart() { usg::QueryQueueManager().Start(); }

void TYAppUsageDBManager::shutDown() {
  usg::QueryQueueManager_t& queue = usg::QueryQueueManager();
  const long start = tyaudm::Seconds();
  while (queue.QueueSize() > 0) {
    usg::Clock().SleepFor(std::chrono::microseconds(50000));
    if (tyaudm::Seconds() - start > 3) break;
  }
  queue.Stop();
  queue.Join();
}

int TYAppUsageDBManager::saveSystemInfoData(usg::SystemInfoData_t* row) { return tyaudm::Write(usg::InsertAction, row); }
int TYAppUsageDBManager::updateSystemInfoData(usg::SystemInfoData_t* row) { return tyaudm::Write(usg::UpdateAction, row); }
int TYAppUsageDBManager::saveMapInfoData(usg::MapsInfoData_t* row) { return tyaudm::Write(usg::InsertAction, row); }
int TYAppUsageDBManager::saveDeviceInfoData(usg::DevicesInfoData_t* row) { return tyaudm::Write(usg::InsertAction, row); }
int TYAppUsageDBManager::saveSystemSettingData(usg::SystemSettingsData_t* row) {
  return tyaudm::Write(usg::InsertAction, row);
}
int TYAppUsageDBManager::saveUsageCounterData(usg::UsageCountersData_t* row) { return tyaudm::Write(usg::InsertAction, row); }
int TYAppUsageDBManager::saveDeviceUsageCounterData(usg::DeviceUsageCountersData_t* row) {
  return tyaudm::Write(usg::InsertAction, row);
}
int TYAppUsageDBManager::createUsageHistoryData(usg::UsageHistoryData_t* row) { return tyaudm::Write(usg::InsertAction, row); }
int TYAppUsageDBManager::createHeavyUsageHistoryData(usg::HeavyUsageHistoryData_t* row) {
  return tyaudm::Write(usg::InsertAction, row);
}
int TYAppUsageDBManager::updateHeavyUsageHistoryData(usg::HeavyUsageHistoryData_t* row) {
  return tyaudm::Write(usg::UpdateAction, row);
}

int TYAppUsageDBManager::saveUsageCounter(const std::wstring& counterName, int value) {
  auto row = boost::make_shared<usg::UsageCountersData_t>();
  row->counter_name = counterName;
  row->counter_value = value;
  tyaudm::doTableQuery(usg::InsertAction, row);
  std::lock_guard<std::mutex> rowLock(row->mRowLock);
  return row->mQueryStatus.load(std::memory_order_acquire) == 1 ? row->mQueryResult : -1;
}

int TYAppUsageDBManager::saveDeviceUsageCounter(const std::wstring& counterName, int value,
                                                const std::wstring& deviceId, const std::wstring& counterInfo) {
  auto row = boost::make_shared<usg::DeviceUsageCountersData_t>(deviceId, counterName, value, counterInfo);
  tyaudm::doTableQuery(usg::InsertAction, row);
  std::lock_guard<std::mutex> rowLock(row->mRowLock);
  return row->mQueryStatus.load(std::memory_order_acquire) == 1 ? row->mQueryResult : -1;
}

int TYAppUsageDBManager::createUsageHistory(const std::wstring& eventName, const std::wstring& eventInfo) {
  auto row = boost::make_shared<usg::UsageHistoryData_t>(eventName, usg::Clock().Now(), eventInfo);
  tyaudm::doTableQuery(usg::InsertAction, row);
  std::lock_guard<std::mutex> rowLock(row->mRowLock);
  return row->mQueryStatus.load(std::memory_order_acquire) == 1 ? static_cast<int>(row->id) : 0;
}

int TYAppUsageDBManager::createAndIncrementHeavyUsageHistoryData(glo::AutoPtr<usg::HeavyUsageHistoryData_t>& holder,
                                                                 const std::wstring& eventName) {
  const glo::Time_t now = usg::Clock().Now();
  if (holder.get() != nullptr) {
    holder->end_time = now;
    ++holder->event_count;
    updateHeavyUsageHistoryData(holder.get());
  } else {
    holder.reset(new usg::HeavyUsageHistoryData_t(eventName, 1, now, now));
    createHeavyUsageHistoryData(holder.get());
  }
  return static_cast<int>(holder->event_count);
}
