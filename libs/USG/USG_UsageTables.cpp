#include "USG_UsageTables.h"

#include "SQL_Database.h"
#include "SQL_Query.h"
#include "USG_AppUsageDatabase.h"

namespace usg_usage_tables {

using usg::TableStatements_t;

const TableStatements_t kSystemInfo = {
    "select machine_uid,machine_platform,machine_model,cpu_type,processor_speed,physical_memory,number_processors,"
    "is_64bit_kernel,os_version,opengl_driver_version,framework_version,gfx_card_model,video_ram,locale,time_zone,"
    "app_name,app_version from system_info where machine_uid=@machine_uid",
    "insert or replace into system_info (machine_uid,machine_platform,machine_model,cpu_type,processor_speed,"
    "physical_memory,number_processors,is_64bit_kernel,os_version,opengl_driver_version,framework_version,"
    "gfx_card_model,video_ram,locale,time_zone,app_name,app_version) values (@machine_uid,@machine_platform,"
    "@machine_model,@cpu_type,@processor_speed,@physical_memory,@number_processors,@is_64bit_kernel,@os_version,"
    "@opengl_driver_version,@framework_version,@gfx_card_model,@video_ram,@locale,@time_zone,@app_name,@app_version)",
    "update system_info set machine_platform=@machine_platform,machine_model=@machine_model,cpu_type=@cpu_type,"
    "processor_speed=@processor_speed,physical_memory=@physical_memory,number_processors=@number_processors,"
    "is_64bit_kernel=@is_64bit_kernel,os_version=@os_version,opengl_driver_version=@opengl_driver_version,"
    "framework_version=@framework_version,gfx_card_model=@gfx_card_model,video_ram=@video_ram,locale=@locale,"
    "time_zone=@time_zone,app_name=@app_name,app_version=@app_version where machine_uid=@machine_uid",
    "delete from system_info where machine_uid=@machine_uid",
    "select count(*) as rows_count from system_info"};

const TableStatements_t kMapsInfo = {
    "select map_product_id,family_id,map_name,map_version,map_media,is_dem,origin,type,is_custom_drawn_map from "
    "maps_info where map_product_id=@map_product_id",
    "insert or replace into maps_info (map_product_id,family_id,map_name,map_version,map_media,is_dem,origin,type,"
    "is_custom_drawn_map) values (@map_product_id,@family_id,@map_name,@version,@map_media,@is_dem,@origin,@type,"
    "@is_custom_drawn_map)",
    "update maps_info set family_id=@family_id,map_name=@map_name,map_version=@version,map_media=@map_media,"
    "is_dem=@is_dem,origin=@origin,type=@type,is_custom_drawn_map=@is_custom_drawn_map where "
    "map_product_id=@map_product_id",
    "delete from maps_info where map_product_id=@map_product_id",
    "select count(*) as rows_count from maps_info"};

const TableStatements_t kDevicesInfo = {
    "select device_id,device_model,software_version,device_info from devices_info where device_id=@device_id",
    "insert or replace into devices_info (device_id,device_model,software_version,device_info) values "
    "(@device_id,@device_model,@software_version,@device_info)",
    "update devices_info set device_model=@device_model,software_version=@software_version,device_info=@device_info "
    "where device_id=@device_id",
    "delete from devices_info where device_id=@device_id",
    "select count(*) as rows_count from devices_info"};

const TableStatements_t kUsageCounters = {
    "select counter_name,counter_value from usage_counters where counter_name=@counter_name",
    "insert or replace into usage_counters (counter_name,counter_value) values (@counter_name,@counter_value)",
    "update usage_counters set counter_value=@counter_value where counter_name=@counter_name",
    "delete from usage_counters where counter_name=@counter_name",
    "select count(*) as rows_count from usage_counters"};

const TableStatements_t kDeviceUsageCounters = {
    "select device_id,counter_name,counter_value,counter_info from device_usage_counters where device_id=@device_id "
    "and counter_name=@counter_name",
    "insert or replace into device_usage_counters (device_id,counter_name,counter_value,counter_info) values "
    "(@device_id,@counter_name,@counter_value,@counter_info)",
    "update device_usage_counters set counter_value=@counter_value, counter_info=@counter_info where "
    "device_id=@device_id and counter_name=@counter_name",
    "delete from device_usage_counters where device_id=@device_id and counter_name=@counter_name",
    "select count(*) as rows_count from device_usage_counters"};

const TableStatements_t kUsageHistory = {
    "select id,event_name,event_time,event_info from usage_history where id=@id",
    "insert into usage_history (event_name,event_time,event_info) values (@event_name,@event_time,@event_info)",
    "update usage_history set event_name=@event_name,event_time=@event_time,event_info=@event_info where id=@id",
    "delete from usage_history where id=@id",
    "select count(*) as rows_count from usage_history"};

const TableStatements_t kHeavyUsageHistory = {
    "select id,event_name,event_count,start_time,end_time,event_info from heavy_usage_history where id=@id",
    "insert into heavy_usage_history (event_name,event_count,start_time,end_time,event_info) values "
    "(@event_name,@event_count,@start_time,@end_time,@event_info)",
    "update heavy_usage_history set event_name=@event_name,event_count=@event_count,start_time=@start_time,"
    "end_time=@end_time,event_info=@event_info where id=@id",
    "delete from heavy_usage_history where id=@id",
    "select count(*) as rows_count from heavy_usage_history"};

const TableStatements_t kSystemSettings = {
    "select setting_name, setting_value, setting_info from system_settings where setting_name=@setting_name",
    "insert or replace into system_settings (setting_name, setting_value, setting_info) values (@setting_name, "
    "@setting_value, @setting_info)",
    "update system_settings set setting_value=@setting_value, setting_info=@setting_info where "
    "setting_name=@setting_name",
    "delete from system_settings where setting_name=@setting_name",
    "select count(*) as rows_count from system_settings"};

// Optional values go in as NULL when unset.
void Bind(sql::Query_t& query, const std::string& name, const glo::Optional_t<std::wstring>& value) {
  if (value.IsKnown()) {
    query.SetParameter(name, value.Value());
  } else {
    query.SetParameter(name);
  }
}
void Bind(sql::Query_t& query, const std::string& name, const glo::Optional_t<bool>& value) {
  if (value.IsKnown()) {
    query.SetParameter(name, value.Value() ? 1 : 0);
  } else {
    query.SetParameter(name);
  }
}
void BindTime(sql::Query_t& query, const std::string& name, const glo::Time_t& value) {
  query.SetParameter(name, static_cast<long long>(value.Seconds()));
}
glo::Time_t ReadTime(const sql::Query_t& query, const std::string& name) {
  return glo::Time_t(static_cast<long>(query.GetLong(name)));
}

void SetParameters(sql::Query_t& q, const usg::SystemInfoData_t& row) {
  q.SetParameter("@machine_uid", row.machine_uid);
  q.SetParameter("@machine_platform", row.machine_platform);
  Bind(q, "@machine_model", row.machine_model);
  Bind(q, "@cpu_type", row.cpu_type);
  Bind(q, "@processor_speed", row.processor_speed);
  Bind(q, "@physical_memory", row.physical_memory);
  Bind(q, "@number_processors", row.number_processors);
  Bind(q, "@is_64bit_kernel", row.is_64bit_kernel);
  Bind(q, "@os_version", row.os_version);
  Bind(q, "@opengl_driver_version", row.opengl_driver_version);
  Bind(q, "@framework_version", row.framework_version);
  Bind(q, "@gfx_card_model", row.gfx_card_model);
  Bind(q, "@video_ram", row.video_ram);
  Bind(q, "@locale", row.locale);
  Bind(q, "@time_zone", row.time_zone);
  q.SetParameter("@app_name", row.app_name);
  q.SetParameter("@app_version", row.app_version);
}

void SetParameters(sql::Query_t& q, const usg::MapsInfoData_t& row) {
  q.SetParameter("@map_product_id", row.map_product_id);
  q.SetParameter("@family_id", static_cast<int>(row.family_id));
  q.SetParameter("@map_name", row.map_name);
  Bind(q, "@version", row.map_version);
  Bind(q, "@map_media", row.map_media);
  Bind(q, "@is_dem", row.is_dem);
  Bind(q, "@origin", row.origin);
  Bind(q, "@type", row.type);
  Bind(q, "@is_custom_drawn_map", row.is_custom_drawn_map);
}

void SetParameters(sql::Query_t& q, const usg::DevicesInfoData_t& row) {
  q.SetParameter("@device_id", row.device_id);
  Bind(q, "@device_model", row.device_model);
  Bind(q, "@software_version", row.software_version);
  Bind(q, "@device_info", row.device_info);
}

void SetParameters(sql::Query_t& q, const usg::UsageCountersData_t& row) {
  q.SetParameter("@counter_name", row.counter_name);
  q.SetParameter("@counter_value", row.counter_value);
}

void SetParameters(sql::Query_t& q, const usg::DeviceUsageCountersData_t& row) {
  q.SetParameter("@device_id", row.device_id);
  q.SetParameter("@counter_name", row.counter_name);
  q.SetParameter("@counter_value", row.counter_value);
  Bind(q, "@counter_info", row.counter_info);
}

// The history inserts bind every column but the id; their updates add the id.
void SetParameters(sql::Query_t& q, const usg::UsageHistoryData_t& row) {
  q.SetParameter("@event_name", row.event_name);
  BindTime(q, "@event_time", row.event_time);
  Bind(q, "@event_info", row.event_info);
}

void SetParameters(sql::Query_t& q, const usg::HeavyUsageHistoryData_t& row) {
  q.SetParameter("@event_name", row.event_name);
  q.SetParameter("@event_count", row.event_count);
  BindTime(q, "@start_time", row.start_time);
  BindTime(q, "@end_time", row.end_time);
  Bind(q, "@event_info", row.event_info);
}

void SetParameters(sql::Query_t& q, const usg::SystemSettingsData_t& row) {
  q.SetParameter("@setting_name", row.setting_name);
  q.SetParameter("@setting_value", row.setting_value);
  Bind(q, "@setting_info", row.setting_info);
}

// Runs the statement bound by bind() inside a transaction of its own; the rows changed.
template <class Bind_t>
int Write(const char* statement, Bind_t&& bind) {
  glo::SmartPtr_t<sql::DatabaseIntf_t> connection = usg::AppUsageDatabase().Connection();
  int changed = 0;
  sql::RunInTransaction(*connection, [&] {
    glo::AutoPtr<sql::Query_t> query = connection->MakeQuery(statement);
    bind(*query);
    changed = query->Execute();
  });
  return changed;
}

// A failing delete is rolled back and reported as nothing deleted.
template <class Bind_t>
bool Delete(const char* statement, Bind_t&& bind) {
  glo::SmartPtr_t<sql::DatabaseIntf_t> connection = usg::AppUsageDatabase().Connection();
  const sql::Transaction_t transaction = connection->BeginTransaction();
  try {
    glo::AutoPtr<sql::Query_t> query = connection->MakeQuery(statement);
    bind(*query);
    const int changed = query->Execute();
    connection->CommitTransaction(transaction);
    return changed > 0;
  } catch (...) {
    try {
      connection->RollbackTransaction(transaction);
    } catch (...) {
    }
    return false;
  }
}

template <class Row_t, class Bind_t>
glo::AutoPtr<Row_t> Load(const char* statement, Bind_t&& bind, glo::AutoPtr<Row_t> (*make)(sql::Query_t&)) {
  glo::SmartPtr_t<sql::DatabaseIntf_t> connection = usg::AppUsageDatabase().Connection();
  glo::AutoPtr<sql::Query_t> query = connection->MakeQuery(statement);
  bind(*query);
  query->Execute();
  if (!query->GotoNextRow()) return glo::AutoPtr<Row_t>();
  return make(*query);
}

int Count(const char* statement) {
  glo::SmartPtr_t<sql::DatabaseIntf_t> connection = usg::AppUsageDatabase().Connection();
  glo::AutoPtr<sql::Query_t> query = connection->MakeQuery(statement);
  query->Execute();
  if (!query->GotoNextRow()) return 0;
  return query->GetInt("rows_count");
}

}  // namespace usg_usage_tables

namespace usg {

namespace ut = usg_usage_tables;

const TableStatements_t& StatementsOf(UsageTableType_t table) {
  switch (table) {
    case SystemInfoTable: return ut::kSystemInfo;
    case MapsInfoTable: return ut::kMapsInfo;
    case DevicesInfoTable: return ut::kDevicesInfo;
    case UsageCountersTable: return ut::kUsageCounters;
    case DeviceUsageCountersTable: return ut::kDeviceUsageCounters;
    case UsageHistoryTable: return ut::kUsageHistory;
    case HeavyUsageHistoryTable: return ut::kHeavyUsageHistory;
    case SystemSettingsTable: return ut::kSystemSettings;
  }
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

// system_info
int InsertOrReplaceSystemInfoData(SystemInfoData_t& row) {
  return ut::Write(ut::kSystemInfo.mInsert, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
int UpdateSystemInfoData(SystemInfoData_t& row) {
  return ut::Write(ut::kSystemInfo.mUpdate, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
bool DeleteSystemInfoData(const std::wstring& machine_uid) {
  return ut::Delete(ut::kSystemInfo.mDelete, [&](sql::Query_t& q) { q.SetParameter("@machine_uid", machine_uid); });
}
glo::AutoPtr<SystemInfoData_t> LoadSystemInfoData(const std::wstring& machine_uid) {
  return ut::Load<SystemInfoData_t>(
      ut::kSystemInfo.mLoad, [&](sql::Query_t& q) { q.SetParameter("@machine_uid", machine_uid); },
      &MakeSystemInfoData);
}
glo::AutoPtr<SystemInfoData_t> MakeSystemInfoData(sql::Query_t& q) {
  glo::AutoPtr<SystemInfoData_t> row(new SystemInfoData_t);
  row->machine_uid = q.GetString("machine_uid");
  row->machine_platform = q.GetString("machine_platform");
  row->machine_model = q.GetOptionalString("machine_model");
  row->cpu_type = q.GetOptionalString("cpu_type");
  row->processor_speed = q.GetOptionalString("processor_speed");
  row->physical_memory = q.GetOptionalString("physical_memory");
  row->number_processors = q.GetOptionalString("number_processors");
  row->is_64bit_kernel = q.GetOptionalBool("is_64bit_kernel");
  row->os_version = q.GetOptionalString("os_version");
  row->opengl_driver_version = q.GetOptionalString("opengl_driver_version");
  row->framework_version = q.GetOptionalString("framework_version");
  row->gfx_card_model = q.GetOptionalString("gfx_card_model");
  row->video_ram = q.GetOptionalString("video_ram");
  row->locale = q.GetOptionalString("locale");
  row->time_zone = q.GetOptionalString("time_zone");
  row->app_name = q.GetString("app_name");
  row->app_version = q.GetString("app_version");
  return row;
}
int GetSystemInfoRowsCount() { return ut::Count(ut::kSystemInfo.mCount); }

// maps_info
int InsertOrReplaceMapsInfoData(MapsInfoData_t& row) {
  return ut::Write(ut::kMapsInfo.mInsert, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
int UpdateMapInfoData(MapsInfoData_t& row) {
  return ut::Write(ut::kMapsInfo.mUpdate, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
bool DeleteMapsInfoData(const long long& map_product_id) {
  return ut::Delete(ut::kMapsInfo.mDelete,
                    [&](sql::Query_t& q) { q.SetParameter("@map_product_id", map_product_id); });
}
glo::AutoPtr<MapsInfoData_t> LoadMapInfoData(const long long& map_product_id) {
  return ut::Load<MapsInfoData_t>(
      ut::kMapsInfo.mLoad, [&](sql::Query_t& q) { q.SetParameter("@map_product_id", map_product_id); },
      &MakeMapInfoData);
}
glo::AutoPtr<MapsInfoData_t> MakeMapInfoData(sql::Query_t& q) {
  glo::AutoPtr<MapsInfoData_t> row(new MapsInfoData_t);
  row->map_product_id = q.GetLong("map_product_id");
  row->family_id = q.GetInt("family_id");
  row->map_name = q.GetString("map_name");
  row->map_version = q.GetOptionalString("map_version");
  row->map_media = q.GetOptionalString("map_media");
  row->is_dem = q.GetOptionalBool("is_dem");
  row->origin = q.GetOptionalString("origin");
  row->type = q.GetOptionalString("type");
  row->is_custom_drawn_map = q.GetOptionalBool("is_custom_drawn_map");
  return row;
}
int GetMapInfoRowsCount() { return ut::Count(ut::kMapsInfo.mCount); }

// devices_info
int InsertOrReplaceDevicesInfoData(DevicesInfoData_t& row) {
  return ut::Write(ut::kDevicesInfo.mInsert, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
int UpdateDeviceInfoData(DevicesInfoData_t& row) {
  return ut::Write(ut::kDevicesInfo.mUpdate, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
bool DeleteDevicesInfoData(const std::wstring& device_id) {
  return ut::Delete(ut::kDevicesInfo.mDelete, [&](sql::Query_t& q) { q.SetParameter("@device_id", device_id); });
}
glo::AutoPtr<DevicesInfoData_t> LoadDeviceInfoData(const std::wstring& device_id) {
  return ut::Load<DevicesInfoData_t>(
      ut::kDevicesInfo.mLoad, [&](sql::Query_t& q) { q.SetParameter("@device_id", device_id); },
      &MakeDeviceInfoData);
}
glo::AutoPtr<DevicesInfoData_t> MakeDeviceInfoData(sql::Query_t& q) {
  glo::AutoPtr<DevicesInfoData_t> row(new DevicesInfoData_t);
  row->device_id = q.GetString("device_id");
  row->device_model = q.GetOptionalString("device_model");
  row->software_version = q.GetOptionalString("software_version");
  row->device_info = q.GetOptionalString("device_info");
  return row;
}
int GetDeviceInfoRowsCount() { return ut::Count(ut::kDevicesInfo.mCount); }

// usage_counters
int InsertOrReplaceUsageCountersData(UsageCountersData_t& row) {
  return ut::Write(ut::kUsageCounters.mInsert, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
int UpdateUsageCounterData(UsageCountersData_t& row) {
  return ut::Write(ut::kUsageCounters.mUpdate, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
bool DeleteUsageCountersData(const std::wstring& counter_name) {
  return ut::Delete(ut::kUsageCounters.mDelete,
                    [&](sql::Query_t& q) { q.SetParameter("@counter_name", counter_name); });
}
glo::AutoPtr<UsageCountersData_t> LoadUsageCounterData(const std::wstring& counter_name) {
  return ut::Load<UsageCountersData_t>(
      ut::kUsageCounters.mLoad, [&](sql::Query_t& q) { q.SetParameter("@counter_name", counter_name); },
      &MakeUsageCounterData);
}
glo::AutoPtr<UsageCountersData_t> MakeUsageCounterData(sql::Query_t& q) {
  glo::AutoPtr<UsageCountersData_t> row(new UsageCountersData_t);
  row->counter_name = q.GetString("counter_name");
  row->counter_value = q.GetLong("counter_value");
  return row;
}
int GetUsageCounterRowsCount() { return ut::Count(ut::kUsageCounters.mCount); }

// device_usage_counters
int InsertOrReplaceDeviceUsageCountersData(DeviceUsageCountersData_t& row) {
  return ut::Write(ut::kDeviceUsageCounters.mInsert, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
int UpdateDeviceUsageCounterData(DeviceUsageCountersData_t& row) {
  return ut::Write(ut::kDeviceUsageCounters.mUpdate, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
bool DeleteDeviceUsageCountersData(const std::wstring& device_id, const std::wstring& counter_name) {
  return ut::Delete(ut::kDeviceUsageCounters.mDelete, [&](sql::Query_t& q) {
    q.SetParameter("@device_id", device_id);
    q.SetParameter("@counter_name", counter_name);
  });
}
glo::AutoPtr<DeviceUsageCountersData_t> LoadDeviceUsageCounterData(const std::wstring& device_id,
                                                                   const std::wstring& counter_name) {
  return ut::Load<DeviceUsageCountersData_t>(
      ut::kDeviceUsageCounters.mLoad,
      [&](sql::Query_t& q) {
        q.SetParameter("@device_id", device_id);
        q.SetParameter("@counter_name", counter_name);
      },
      &MakeDeviceUsageCounterData);
}
glo::AutoPtr<DeviceUsageCountersData_t> MakeDeviceUsageCounterData(sql::Query_t& q) {
  glo::AutoPtr<DeviceUsageCountersData_t> row(new DeviceUsageCountersData_t);
  row->device_id = q.GetString("device_id");
  row->counter_name = q.GetString("counter_name");
  row->counter_value = q.GetLong("counter_value");
  row->counter_info = q.GetOptionalString("counter_info");
  return row;
}
int GetDeviceUsageCounterRowsCount() { return ut::Count(ut::kDeviceUsageCounters.mCount); }

// usage_history
int InsertUsageHistory(sql::DatabaseIntf_t& database, UsageHistoryData_t& row) {
  glo::AutoPtr<sql::Query_t> query = database.MakeQuery(ut::kUsageHistory.mInsert);
  ut::SetParameters(*query, row);
  long long id = 0;
  const int changed = query->Execute(id);
  row.id = id;
  return changed;
}
int InsertOrReplaceUsageHistoryData(UsageHistoryData_t& row) {
  glo::SmartPtr_t<sql::DatabaseIntf_t> connection = AppUsageDatabase().Connection();
  int changed = 0;
  sql::RunInTransaction(*connection, [&] { changed = InsertUsageHistory(*connection, row); });
  return changed;
}
int UpdateUsageHistoryData(UsageHistoryData_t& row) {
  return ut::Write(ut::kUsageHistory.mUpdate, [&](sql::Query_t& q) {
    q.SetParameter("@id", row.id);
    ut::SetParameters(q, row);
  });
}
bool DeleteUsageHistoryData(long long id) {
  return ut::Delete(ut::kUsageHistory.mDelete, [&](sql::Query_t& q) { q.SetParameter("@id", id); });
}
glo::AutoPtr<UsageHistoryData_t> LoadUsageHistoryData(long long id) {
  return ut::Load<UsageHistoryData_t>(
      ut::kUsageHistory.mLoad, [&](sql::Query_t& q) { q.SetParameter("@id", id); }, &MakeUsageHistoryData);
}
glo::AutoPtr<UsageHistoryData_t> MakeUsageHistoryData(sql::Query_t& q) {
  glo::AutoPtr<UsageHistoryData_t> row(new UsageHistoryData_t);
  row->id = q.GetLong("id");
  row->event_name = q.GetString("event_name");
  row->event_time = q.GetDateTime("event_time");
  row->event_info = q.GetOptionalString("event_info");
  return row;
}
int GetUsageHistoryRowsCount() { return ut::Count(ut::kUsageHistory.mCount); }

// heavy_usage_history
int InsertHeavyUsageHistory(sql::DatabaseIntf_t& database, HeavyUsageHistoryData_t& row) {
  glo::AutoPtr<sql::Query_t> query = database.MakeQuery(ut::kHeavyUsageHistory.mInsert);
  ut::SetParameters(*query, row);
  long long id = 0;
  const int changed = query->Execute(id);
  row.id = id;
  return changed;
}
int InsertOrReplaceHeavyUsageHistoryData(HeavyUsageHistoryData_t& row) {
  glo::SmartPtr_t<sql::DatabaseIntf_t> connection = AppUsageDatabase().Connection();
  int changed = 0;
  sql::RunInTransaction(*connection, [&] { changed = InsertHeavyUsageHistory(*connection, row); });
  return changed;
}
int UpdateHeavyUsageHistoryData(HeavyUsageHistoryData_t& row) {
  return ut::Write(ut::kHeavyUsageHistory.mUpdate, [&](sql::Query_t& q) {
    q.SetParameter("@id", row.id);
    ut::SetParameters(q, row);
  });
}
bool DeleteHeavyUsageHistoryData(long long id) {
  return ut::Delete(ut::kHeavyUsageHistory.mDelete, [&](sql::Query_t& q) { q.SetParameter("@id", id); });
}
glo::AutoPtr<HeavyUsageHistoryData_t> LoadHeavyUsageHistoryData(long long id) {
  return ut::Load<HeavyUsageHistoryData_t>(
      ut::kHeavyUsageHistory.mLoad, [&](sql::Query_t& q) { q.SetParameter("@id", id); },
      &MakeHeavyUsageHistoryData);
}
glo::AutoPtr<HeavyUsageHistoryData_t> MakeHeavyUsageHistoryData(sql::Query_t& q) {
  glo::AutoPtr<HeavyUsageHistoryData_t> row(new HeavyUsageHistoryData_t);
  row->id = q.GetLong("id");
  row->event_name = q.GetString("event_name");
  row->event_count = q.GetLong("event_count");
  row->start_time = q.GetDateTime("start_time");
  row->end_time = q.GetDateTime("end_time");
  row->event_info = q.GetOptionalString("event_info");
  return row;
}
int GetHeavyUsageHistoryRowsCount() { return ut::Count(ut::kHeavyUsageHistory.mCount); }

// system_settings
int InsertOrReplaceSystemSettingsData(SystemSettingsData_t& row) {
  return ut::Write(ut::kSystemSettings.mInsert, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
int UpdateSystemSettingData(SystemSettingsData_t& row) {
  return ut::Write(ut::kSystemSettings.mUpdate, [&](sql::Query_t& q) { ut::SetParameters(q, row); });
}
bool DeleteSystemSettingsData(const std::wstring& setting_name) {
  return ut::Delete(ut::kSystemSettings.mDelete,
                    [&](sql::Query_t& q) { q.SetParameter("@setting_name", setting_name); });
}
glo::AutoPtr<SystemSettingsData_t> LoadSystemSettingData(const std::wstring& setting_name) {
  return ut::Load<SystemSettingsData_t>(
      ut::kSystemSettings.mLoad, [&](sql::Query_t& q) { q.SetParameter("@setting_name", setting_name); },
      &MakeSystemSettingData);
}
glo::AutoPtr<SystemSettingsData_t> MakeSystemSettingData(sql::Query_t& q) {
  glo::AutoPtr<SystemSettingsData_t> row(new SystemSettingsData_t);
  row->setting_name = q.GetString("setting_name");
  row->setting_value = q.GetString("setting_value");
  row->setting_info = q.GetOptionalString("setting_info");
  return row;
}
int GetSystemSettingRowsCount() { return ut::Count(ut::kSystemSettings.mCount); }

}  // namespace usg
