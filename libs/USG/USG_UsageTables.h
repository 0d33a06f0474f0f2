// The statements on the tables of the usage database: per table insert (or replace),
// update, delete, load, make (read a result row) and count. Only the usage query
// queue's worker calls them; each takes the shared connection of the usage database.
#pragma once

#include <string>

#include "GLO_Pointers.h"
#include "USG_DevicesInfoData.h"
#include "USG_TableData.h"

namespace sql {
class DatabaseIntf_t;
class Query_t;
}  // namespace sql

namespace usg {

int InsertOrReplaceSystemInfoData(SystemInfoData_t& row);
int UpdateSystemInfoData(SystemInfoData_t& row);
bool DeleteSystemInfoData(const std::wstring& machine_uid);
glo::AutoPtr<SystemInfoData_t> LoadSystemInfoData(const std::wstring& machine_uid);
glo::AutoPtr<SystemInfoData_t> MakeSystemInfoData(sql::Query_t& query);
int GetSystemInfoRowsCount();

int InsertOrReplaceMapsInfoData(MapsInfoData_t& row);
int UpdateMapInfoData(MapsInfoData_t& row);
bool DeleteMapsInfoData(const long long& map_product_id);
glo::AutoPtr<MapsInfoData_t> LoadMapInfoData(const long long& map_product_id);
glo::AutoPtr<MapsInfoData_t> MakeMapInfoData(sql::Query_t& query);
int GetMapInfoRowsCount();

int InsertOrReplaceDevicesInfoData(DevicesInfoData_t& row);
int UpdateDeviceInfoData(DevicesInfoData_t& row);
bool DeleteDevicesInfoData(const std::wstring& device_id);
glo::AutoPtr<DevicesInfoData_t> LoadDeviceInfoData(const std::wstring& device_id);
glo::AutoPtr<DevicesInfoData_t> MakeDeviceInfoData(sql::Query_t& query);
int GetDeviceInfoRowsCount();

int InsertOrReplaceUsageCountersData(UsageCountersData_t& row);
int UpdateUsageCounterData(UsageCountersData_t& row);
bool DeleteUsageCountersData(const std::wstring& counter_name);
glo::AutoPtr<UsageCountersData_t> LoadUsageCounterData(const std::wstring& counter_name);
glo::AutoPtr<UsageCountersData_t> MakeUsageCounterData(sql::Query_t& query);
int GetUsageCounterRowsCount();

int InsertOrReplaceDeviceUsageCountersData(DeviceUsageCountersData_t& row);
int UpdateDeviceUsageCounterData(DeviceUsageCountersData_t& row);
bool DeleteDeviceUsageCountersData(const std::wstring& device_id, const std::wstring& counter_name);
glo::AutoPtr<DeviceUsageCountersData_t> LoadDeviceUsageCounterData(const std::wstring& device_id,
                                                                   const std::wstring& counter_name);
glo::AutoPtr<DeviceUsageCountersData_t> MakeDeviceUsageCounterData(sql::Query_t& query);
int GetDeviceUsageCounterRowsCount();

int InsertOrReplaceUsageHistoryData(UsageHistoryData_t& row);
// A plain insert on the connection, in the caller's transaction; stores the new row id.
int InsertUsageHistory(sql::DatabaseIntf_t& database, UsageHistoryData_t& row);
int UpdateUsageHistoryData(UsageHistoryData_t& row);
bool DeleteUsageHistoryData(long long id);
glo::AutoPtr<UsageHistoryData_t> LoadUsageHistoryData(long long id);
glo::AutoPtr<UsageHistoryData_t> MakeUsageHistoryData(sql::Query_t& query);
int GetUsageHistoryRowsCount();

int InsertOrReplaceHeavyUsageHistoryData(HeavyUsageHistoryData_t& row);
int InsertHeavyUsageHistory(sql::DatabaseIntf_t& database, HeavyUsageHistoryData_t& row);
int UpdateHeavyUsageHistoryData(HeavyUsageHistoryData_t& row);
bool DeleteHeavyUsageHistoryData(long long id);
glo::AutoPtr<HeavyUsageHistoryData_t> LoadHeavyUsageHistoryData(long long id);
glo::AutoPtr<HeavyUsageHistoryData_t> MakeHeavyUsageHistoryData(sql::Query_t& query);
int GetHeavyUsageHistoryRowsCount();

int InsertOrReplaceSystemSettingsData(SystemSettingsData_t& row);
int UpdateSystemSettingData(SystemSettingsData_t& row);
bool DeleteSystemSettingsData(const std::wstring& setting_name);
glo::AutoPtr<SystemSettingsData_t> LoadSystemSettingData(const std::wstring& setting_name);
glo::AutoPtr<SystemSettingsData_t> MakeSystemSettingData(sql::Query_t& query);
int GetSystemSettingRowsCount();

// The statement texts of each table, in the order load, insert, update, delete, count.
struct TableStatements_t {
  const char* mLoad;
  const char* mInsert;
  const char* mUpdate;
  const char* mDelete;
  const char* mCount;
};
const TableStatements_t& StatementsOf(UsageTableType_t table);

}  // namespace usg
