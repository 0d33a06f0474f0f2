#include "USG_AnalyticsCollector.h"

#include <atomic>
#include <map>
#include <mutex>
#include <sstream>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "USG_AppAnalyticsReg.h"
#include "USG_Clock.h"
#include "USG_DevicesInfoData.h"
#include "USG_QueryQueue.h"
#include "USG_TableData.h"
#include "WIN_Lock.h"
#include "WIN_Md5.h"

namespace usg_analytics_collector {

std::atomic<usg::AnalyticsCollectorIntf_t*> gInstalled{nullptr};

usg::AnalyticsCollector_t& ProcessCollector() {
  static usg::AnalyticsCollector_t collector;
  return collector;
}

}  // namespace usg_analytics_collector

namespace usg {

AnalyticsCollectorIntf_t::~AnalyticsCollectorIntf_t() = default;

struct AnalyticsCollector_t::Rows_t {
  // Each heavy event's row of the run, shared with the queue's items.
  std::map<std::wstring, boost::shared_ptr<HeavyUsageHistoryData_t>> mHeavyUsageRows;
  // Each setting's row last recorded in the run.
  std::map<std::wstring, boost::shared_ptr<SystemSettingsData_t>> mSettingsRows;
  // Guards mHeavyUsageRows and the fields of its rows; held while a row is queued (this
  // lock, then the queue's). It is also the rows' own lock (TableData_t::ShareRowLock), the
  // one the worker holds while it writes such a row, so a record that changes a row takes
  // one lock, not this one and then the row's. Shared with the rows, since they may still
  // wait in the queue when the collector is gone. A plain mutex: nothing under it takes it
  // again, and the pages record at every move, so the re-entrant section's extra calls are
  // not paid on each record.
  const std::shared_ptr<std::mutex> mHeavyUsageLock = std::make_shared<std::mutex>();
  // Guards mSettingsRows, so that settings may be recorded from any thread.
  win::CriticalSection_t mSettingsLock;
};

AnalyticsCollector_t::AnalyticsCollector_t() : mRows(std::make_unique<Rows_t>()) {}
AnalyticsCollector_t::~AnalyticsCollector_t() = default;

bool AnalyticsCollector_t::ShouldCollectInfo() {
  // The consent as mirrored from the setting's cached value: the same answer as asking
  // AppAnalyticsReg(), without reading its value while another thread may set it.
  if (!detail::ConsentGiven()) return false;
  return AppUsageReportController()->AllowAppAnalytics();
}

void AnalyticsCollector_t::RecordCounter(const std::wstring& counterName, const int64_t& value) {
  if (!ShouldCollectInfo()) return;
  auto row = boost::make_shared<UsageCountersData_t>();
  row->counter_name = counterName;
  row->counter_value = value;
  QueryQueueManager().EnqueueQuery(InsertAction, row);
}

void AnalyticsCollector_t::RecordDevice(const std::wstring& deviceId, const std::wstring& counterName,
                                        const int64_t& value, const glo::Optional_t<std::wstring>& counterInfo) {
  if (!ShouldCollectInfo()) return;
  QueryQueueManager().EnqueueQuery(InsertAction,
                                   boost::make_shared<DeviceUsageCountersData_t>(deviceId, counterName, value, counterInfo));
}

void AnalyticsCollector_t::RecordDeviceCounter(const std::wstring& deviceId, const std::wstring& counterName,
                                               const int64_t& value) {
  RecordDevice(deviceId, counterName, value, glo::Optional_t<std::wstring>());
}

void AnalyticsCollector_t::RecordDeviceCounter(const std::wstring& deviceId, const std::wstring& counterName,
                                               const int64_t& value, const std::wstring& counterInfo) {
  RecordDevice(deviceId, counterName, value, counterInfo);
}

void AnalyticsCollector_t::RecordSettingsData(const std::wstring& settingName, const std::wstring& settingValue,
                                              const glo::Optional_t<std::wstring>& settingInfo) {
  if (!ShouldCollectInfo()) return;
  auto row = boost::make_shared<SystemSettingsData_t>(settingName, settingValue, settingInfo);
  win::SmartCriticalSection_t guard(&mRows->mSettingsLock);
  auto found = mRows->mSettingsRows.find(settingName);
  if (found == mRows->mSettingsRows.end()) {
    mRows->mSettingsRows.emplace(settingName, row);
    QueryQueueManager().EnqueueQuery(InsertAction, row);
  } else {
    found->second = row;
    QueryQueueManager().EnqueueQuery(UpdateAction, row);
  }
}

void AnalyticsCollector_t::RecordEvent(const std::wstring& eventName, const glo::Optional_t<std::wstring>& eventInfo) {
  if (!ShouldCollectInfo()) return;
  QueryQueueManager().EnqueueQuery(InsertAction,
                                   boost::make_shared<UsageHistoryData_t>(eventName, Clock().Now(), eventInfo));
}

void AnalyticsCollector_t::RecordUsageData(const std::wstring& eventName) {
  RecordEvent(eventName, glo::Optional_t<std::wstring>());
}

void AnalyticsCollector_t::RecordUsageData(const std::wstring& eventName, const std::wstring& eventInfo) {
  RecordEvent(eventName, eventInfo);
}

void AnalyticsCollector_t::RecordHeavy(const std::wstring& eventName, const glo::Optional_t<std::wstring>* eventInfo) {
  if (!ShouldCollectInfo()) return;
  const glo::Time_t now = Clock().Now();
  // Also the lock of every row in the map: the worker, writing one of them, holds it too.
  std::lock_guard<std::mutex> guard(*mRows->mHeavyUsageLock);
  auto found = mRows->mHeavyUsageRows.find(eventName);
  if (found == mRows->mHeavyUsageRows.end()) {
    auto row = boost::make_shared<HeavyUsageHistoryData_t>(
        eventName, 1, now, now, eventInfo != nullptr ? *eventInfo : glo::Optional_t<std::wstring>());
    row->ShareRowLock(mRows->mHeavyUsageLock);
    mRows->mHeavyUsageRows.emplace(eventName, row);
    QueryQueueManager().EnqueueQuery(InsertAction, row);
  } else {
    HeavyUsageHistoryData_t& row = *found->second;
    ++row.event_count;
    row.end_time = now;
    if (eventInfo != nullptr) row.event_info = *eventInfo;
    QueryQueueManager().EnqueueQuery(UpdateAction, found->second);
  }
}

void AnalyticsCollector_t::RecordHeavyUsageData(const std::wstring& eventName) { RecordHeavy(eventName, nullptr); }

void AnalyticsCollector_t::RecordHeavyUsageData(const std::wstring& eventName, const std::wstring& eventInfo) {
  const glo::Optional_t<std::wstring> info(eventInfo);
  RecordHeavy(eventName, &info);
}

void AnalyticsCollector_t::CollectSystemInfo(const boost::shared_ptr<SystemInfoData_t>& row) {
  if (ShouldCollectInfo()) QueryQueueManager().EnqueueQuery(InsertAction, row);
}

void AnalyticsCollector_t::CollectMapInfo(const boost::shared_ptr<MapsInfoData_t>& row) {
  if (ShouldCollectInfo()) QueryQueueManager().EnqueueQuery(InsertAction, row);
}

void AnalyticsCollector_t::CollectDeviceInfo(const boost::shared_ptr<DevicesInfoData_t>& row) {
  if (ShouldCollectInfo()) QueryQueueManager().EnqueueQuery(InsertAction, row);
}

void AnalyticsCollector_t::Shutdown() {
  {
    std::lock_guard<std::mutex> guard(*mRows->mHeavyUsageLock);
    mRows->mHeavyUsageRows.clear();
  }
  win::SmartCriticalSection_t guard(&mRows->mSettingsLock);
  mRows->mSettingsRows.clear();
}

void AnalyticsCollector_t::SendAnalyticsAndRestart() {}

std::wstring AnalyticsCollector_t::HashDeviceId(unsigned int deviceId) {
  std::istringstream digits(std::to_string(deviceId));
  return win::CreateMD5Sum(digits);
}

size_t AnalyticsCollector_t::HeavyUsageRowCount() const {
  std::lock_guard<std::mutex> guard(*mRows->mHeavyUsageLock);
  return mRows->mHeavyUsageRows.size();
}

size_t AnalyticsCollector_t::SettingsRowCount() const {
  win::SmartCriticalSection_t guard(&mRows->mSettingsLock);
  return mRows->mSettingsRows.size();
}

AnalyticsCollectorIntf_t& AnalyticsCollector() {
  AnalyticsCollectorIntf_t* installed = usg_analytics_collector::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : usg_analytics_collector::ProcessCollector();
}

void SetAnalyticsCollector(AnalyticsCollectorIntf_t* collector) {
  usg_analytics_collector::gInstalled.store(collector, std::memory_order_release);
}

}  // namespace usg
