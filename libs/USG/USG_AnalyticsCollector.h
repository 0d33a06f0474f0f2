// The recording interface of the programs' pages: named counters, counters per device,
// program settings, usage events and frequently repeated ("heavy") usage events. Each record
// becomes one row of the usage database, queued without waiting for it to be written, and
// only while the user's consent and the maker's permission are both yes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GLO_Optional.h"

namespace boost {
template <class T>
class shared_ptr;
}  // namespace boost

namespace usg {

// Separates the parts of a usage-data text.
inline constexpr wchar_t gcSeparator[] = L"|";

class DevicesInfoData_t;
class HeavyUsageHistoryData_t;
class MapsInfoData_t;
class SystemInfoData_t;
class SystemSettingsData_t;

class AnalyticsCollectorIntf_t {
 public:
  virtual ~AnalyticsCollectorIntf_t();
  virtual void RecordCounter(const std::wstring& counterName, const int64_t& value) = 0;
  virtual void RecordDeviceCounter(const std::wstring& deviceId, const std::wstring& counterName,
                                   const int64_t& value) = 0;
  virtual void RecordDeviceCounter(const std::wstring& deviceId, const std::wstring& counterName, const int64_t& value,
                                   const std::wstring& counterInfo) = 0;
  virtual void RecordSettingsData(const std::wstring& settingName, const std::wstring& settingValue,
                                  const glo::Optional_t<std::wstring>& settingInfo = glo::Optional_t<std::wstring>()) = 0;
  virtual void RecordUsageData(const std::wstring& eventName) = 0;
  virtual void RecordUsageData(const std::wstring& eventName, const std::wstring& eventInfo) = 0;
  virtual void RecordHeavyUsageData(const std::wstring& eventName) = 0;
  virtual void RecordHeavyUsageData(const std::wstring& eventName, const std::wstring& eventInfo) = 0;
};

class AnalyticsCollector_t : public AnalyticsCollectorIntf_t {
 public:
  AnalyticsCollector_t();
  ~AnalyticsCollector_t() override;

  // Inserts (or replaces) the counter's row: the last value recorded wins.
  void RecordCounter(const std::wstring& counterName, const int64_t& value) override;
  void RecordDeviceCounter(const std::wstring& deviceId, const std::wstring& counterName,
                           const int64_t& value) override;
  void RecordDeviceCounter(const std::wstring& deviceId, const std::wstring& counterName, const int64_t& value,
                           const std::wstring& counterInfo) override;
  // The first record of a setting in the run inserts its row, later ones update it.
  void RecordSettingsData(const std::wstring& settingName, const std::wstring& settingValue,
                          const glo::Optional_t<std::wstring>& settingInfo = glo::Optional_t<std::wstring>()) override;
  // A new row for every call, at the current time.
  void RecordUsageData(const std::wstring& eventName) override;
  void RecordUsageData(const std::wstring& eventName, const std::wstring& eventInfo) override;
  // One row per event name and run, whose count and end time grow with every call.
  void RecordHeavyUsageData(const std::wstring& eventName) override;
  void RecordHeavyUsageData(const std::wstring& eventName, const std::wstring& eventInfo) override;

  // Whether records are kept: the user's consent (none stored counts as no) and the maker's
  // permission. The user's answer is asked first, so a user who declined never waits for
  // the maker's.
  static bool ShouldCollectInfo();
  // Queue an insert of the row when records are kept.
  void CollectSystemInfo(const boost::shared_ptr<SystemInfoData_t>& row);
  void CollectMapInfo(const boost::shared_ptr<MapsInfoData_t>& row);
  void CollectDeviceInfo(const boost::shared_ptr<DevicesInfoData_t>& row);
  // Forgets the rows of the run.
  void Shutdown();
  // Does nothing.
  void SendAnalyticsAndRestart();
  // The MD5 digest of the number's decimal digits, 32 lower-case hexadecimal digits.
  static std::wstring HashDeviceId(unsigned int deviceId);

  // The rows of the run (tests).
  size_t HeavyUsageRowCount() const;
  size_t SettingsRowCount() const;

 private:
  // eventInfo null: the info of an existing row is left as it is.
  void RecordHeavy(const std::wstring& eventName, const glo::Optional_t<std::wstring>* eventInfo);
  void RecordEvent(const std::wstring& eventName, const glo::Optional_t<std::wstring>& eventInfo);
  void RecordDevice(const std::wstring& deviceId, const std::wstring& counterName, const int64_t& value,
                    const glo::Optional_t<std::wstring>& counterInfo);

  // The run's rows (mHeavyUsageRows, mSettingsRows) and their locks.
  struct Rows_t;
  std::unique_ptr<Rows_t> mRows;
};

// The collector in use: the process-wide collector, made on first use, unless a test
// installed its own.
AnalyticsCollectorIntf_t& AnalyticsCollector();
// Installs a collector (nullptr puts the process-wide one back); it must outlive its
// installation.
void SetAnalyticsCollector(AnalyticsCollectorIntf_t* collector);

}  // namespace usg
