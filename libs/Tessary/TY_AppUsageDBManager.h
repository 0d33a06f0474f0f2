// The usage database as the application code writes it: single rows, each queued on the
// usage query queue and waited for (3 to 4 seconds at most), the outcome handed back in the
// caller's own row. Rows are written only while the user's consent and the maker's
// permission are both yes. One manager per process; it starts the queue's worker when made,
// and the program shuts it down when it quits.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_AutoPtr.h"

namespace usg {
enum TableAction_t : int32_t;
class TableData_t;
class SystemInfoData_t;
class MapsInfoData_t;
class DevicesInfoData_t;
class UsageCountersData_t;
class DeviceUsageCountersData_t;
class UsageHistoryData_t;
class HeavyUsageHistoryData_t;
class SystemSettingsData_t;
}  // namespace usg

class TYAppUsageDBManager {
 public:
  virtual ~TYAppUsageDBManager();

  // The manager in use: the process's own, made (and its queue started) on first use,
  // unless a test installed another.
  static TYAppUsageDBManager& sharedInstance();
  // Installs a manager (nullptr puts the process's own back); it must outlive its
  // installation. Thread-safe.
  static void setSharedInstance(TYAppUsageDBManager* manager);

  // Starts the query queue's worker (nothing when it runs).
  virtual void ensureStart();
  // Waits up to about 3 seconds for the queue to empty, then stops and joins its worker.
  // Rows still queued stay unwritten.
  virtual void shutDown();

  // Each writes the row (insert or update), waits for it and copies the outcome back into
  // the caller's row: the rows changed (1), or -1 when not written (analytics not allowed,
  // not carried out in time, or failed). After an insert into a history table the row
  // holds its new id.
  virtual int saveSystemInfoData(usg::SystemInfoData_t* row);
  virtual int updateSystemInfoData(usg::SystemInfoData_t* row);
  virtual int saveMapInfoData(usg::MapsInfoData_t* row);
  virtual int saveDeviceInfoData(usg::DevicesInfoData_t* row);
  virtual int saveSystemSettingData(usg::SystemSettingsData_t* row);
  virtual int saveUsageCounterData(usg::UsageCountersData_t* row);
  virtual int saveDeviceUsageCounterData(usg::DeviceUsageCountersData_t* row);
  virtual int createUsageHistoryData(usg::UsageHistoryData_t* row);
  virtual int createHeavyUsageHistoryData(usg::HeavyUsageHistoryData_t* row);
  virtual int updateHeavyUsageHistoryData(usg::HeavyUsageHistoryData_t* row);
  // The same from values.
  virtual int saveUsageCounter(const std::wstring& counterName, int value);
  virtual int saveDeviceUsageCounter(const std::wstring& counterName, int value, const std::wstring& deviceId,
                                     const std::wstring& counterInfo);
  // The new row's id; 0 when it was not written.
  virtual int createUsageHistory(const std::wstring& eventName, const std::wstring& eventInfo);
  // With a row in the holder: its count grows by one and its end time becomes now (an
  // update). Without: a new row with count 1 (an insert) is put into the holder. Returns
  // the held row's count.
  virtual int createAndIncrementHeavyUsageHistoryData(glo::AutoPtr<usg::HeavyUsageHistoryData_t>& holder,
                                                      const std::wstring& eventName);

 protected:
  // Starts the query queue.
  TYAppUsageDBManager();
};
