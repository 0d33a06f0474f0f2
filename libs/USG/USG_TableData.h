// The rows of the usage database: one class per table, each carrying one row of its table
// through the usage query queue together with the outcome of the action carried out on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace usg {

enum UsageTableType_t : int32_t {
  SystemInfoTable = 0,
  MapsInfoTable = 1,
  DevicesInfoTable = 2,
  UsageCountersTable = 3,
  DeviceUsageCountersTable = 4,
  UsageHistoryTable = 5,
  HeavyUsageHistoryTable = 6,
  SystemSettingsTable = 7,
};

class TableData_t {
 public:
  explicit TableData_t(UsageTableType_t type) : mTableType(type) {}
  // A copy carries the row and the outcome as they stand.
  TableData_t(const TableData_t& other)
      : mTableType(other.mTableType), mQueryStatus(other.mQueryStatus.load()), mQueryResult(other.mQueryResult) {}
  TableData_t& operator=(const TableData_t&) = delete;
  virtual ~TableData_t() = default;

  const UsageTableType_t mTableType;
  // 0 when made; 1 once the queue has carried out an action on the row.
  std::atomic<int32_t> mQueryStatus{0};
  // -1 when made; the result of the action carried out.
  int32_t mQueryResult = -1;
  // Held by the query queue's worker while it carries out an action on the row, and by
  // anyone who changes or reads a row that may be queued (a row shared with the worker).
  // Unless the row shares a lock with other rows (ShareRowLock): then RowLock() is that one.
  mutable std::mutex mRowLock;

  // The lock that guards the row's fields against the worker: the shared one when given,
  // else mRowLock.
  std::mutex& RowLock() const { return mSharedRowLock ? *mSharedRowLock : mRowLock; }
  // Makes the owner's lock the row's lock, before the row is queued: an owner that holds
  // its own lock whenever it changes its rows then needs no second lock per row. A copy
  // of the row has its own lock again.
  void ShareRowLock(std::shared_ptr<std::mutex> lock) { mSharedRowLock = std::move(lock); }

 private:
  std::shared_ptr<std::mutex> mSharedRowLock;
};

class SystemInfoData_t : public TableData_t {
 public:
  SystemInfoData_t() : TableData_t(SystemInfoTable) {}
  // Every fact of the machine and program but its key (`machine_uid`); rows cannot be
  // assigned, since their lock stays theirs.
  void CopyFactsFrom(const SystemInfoData_t& from) {
    machine_platform = from.machine_platform;
    machine_model = from.machine_model;
    cpu_type = from.cpu_type;
    processor_speed = from.processor_speed;
    physical_memory = from.physical_memory;
    number_processors = from.number_processors;
    is_64bit_kernel = from.is_64bit_kernel;
    os_version = from.os_version;
    opengl_driver_version = from.opengl_driver_version;
    framework_version = from.framework_version;
    gfx_card_model = from.gfx_card_model;
    video_ram = from.video_ram;
    locale = from.locale;
    time_zone = from.time_zone;
    app_name = from.app_name;
    app_version = from.app_version;
  }
  std::wstring machine_uid;
  std::wstring machine_platform;
  glo::Optional_t<std::wstring> machine_model;
  glo::Optional_t<std::wstring> cpu_type;
  glo::Optional_t<std::wstring> processor_speed;
  glo::Optional_t<std::wstring> physical_memory;
  glo::Optional_t<std::wstring> number_processors;
  glo::Optional_t<bool> is_64bit_kernel;
  glo::Optional_t<std::wstring> os_version;
  glo::Optional_t<std::wstring> opengl_driver_version;
  glo::Optional_t<std::wstring> framework_version;
  glo::Optional_t<std::wstring> gfx_card_model;
  glo::Optional_t<std::wstring> video_ram;
  glo::Optional_t<std::wstring> locale;
  glo::Optional_t<std::wstring> time_zone;
  std::wstring app_name;
  std::wstring app_version;
};

class MapsInfoData_t : public TableData_t {
 public:
  MapsInfoData_t() : TableData_t(MapsInfoTable) {}
  long long map_product_id = 0;
  int32_t family_id = 0;
  std::wstring map_name;
  glo::Optional_t<std::wstring> map_version;
  glo::Optional_t<std::wstring> map_media;
  glo::Optional_t<bool> is_dem;
  glo::Optional_t<std::wstring> origin;
  glo::Optional_t<std::wstring> type;
  glo::Optional_t<bool> is_custom_drawn_map;
};

class UsageCountersData_t : public TableData_t {
 public:
  UsageCountersData_t() : TableData_t(UsageCountersTable) {}
  std::wstring counter_name;
  long long counter_value = 0;
};

class DeviceUsageCountersData_t : public TableData_t {
 public:
  DeviceUsageCountersData_t() : TableData_t(DeviceUsageCountersTable) {}
  DeviceUsageCountersData_t(std::wstring deviceId, std::wstring counterName, long long counterValue,
                            glo::Optional_t<std::wstring> counterInfo = {})
      : TableData_t(DeviceUsageCountersTable),
        device_id(std::move(deviceId)),
        counter_name(std::move(counterName)),
        counter_value(counterValue),
        counter_info(std::move(counterInfo)) {}
  std::wstring device_id;
  std::wstring counter_name;
  long long counter_value = 0;
  glo::Optional_t<std::wstring> counter_info;
};

class UsageHistoryData_t : public TableData_t {
 public:
  UsageHistoryData_t() : TableData_t(UsageHistoryTable) {}
  UsageHistoryData_t(std::wstring eventName, const glo::Time_t& eventTime, glo::Optional_t<std::wstring> eventInfo = {})
      : TableData_t(UsageHistoryTable),
        event_name(std::move(eventName)),
        event_time(eventTime),
        event_info(std::move(eventInfo)) {}
  long long id = 0;
  std::wstring event_name;
  glo::Time_t event_time;
  glo::Optional_t<std::wstring> event_info;
};

class HeavyUsageHistoryData_t : public TableData_t {
 public:
  HeavyUsageHistoryData_t() : TableData_t(HeavyUsageHistoryTable) {}
  HeavyUsageHistoryData_t(std::wstring eventName, long long eventCount, const glo::Time_t& startTime,
                          const glo::Time_t& endTime, glo::Optional_t<std::wstring> eventInfo = {})
      : TableData_t(HeavyUsageHistoryTable),
        event_name(std::move(eventName)),
        event_count(eventCount),
        start_time(startTime),
        end_time(endTime),
        event_info(std::move(eventInfo)) {}
  long long id = 0;
  std::wstring event_name;
  long long event_count = 0;
  glo::Time_t start_time;
  glo::Time_t end_time;
  glo::Optional_t<std::wstring> event_info;
};

class SystemSettingsData_t : public TableData_t {
 public:
  SystemSettingsData_t() : TableData_t(SystemSettingsTable) {}
  SystemSettingsData_t(std::wstring settingName, std::wstring settingValue,
                       glo::Optional_t<std::wstring> settingInfo = {})
      : TableData_t(SystemSettingsTable),
        setting_name(std::move(settingName)),
        setting_value(std::move(settingValue)),
        setting_info(std::move(settingInfo)) {}
  std::wstring setting_name;
  std::wstring setting_value;
  glo::Optional_t<std::wstring> setting_info;
};

}  // namespace usg
