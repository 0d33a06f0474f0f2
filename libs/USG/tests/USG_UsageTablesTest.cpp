/*
 * Exercises the usage database from both sides: rows are written and read through the usg
 * functions, then checked by a separate sqlite3 process that opens the same file. The fixture
 * closes the shared connection and deletes the file before each test, so every row count starts at
 * zero and the next usg call builds the tables anew. The tests cover the SQL text kept per table,
 * the affected-row results of insert, update and delete, how values and nulls survive a round
 * trip, and which failures are raised and which are reported as a plain result.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "BASE_Utf.h"
#include "SQL_Exception.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "USG_AppUsageDatabase.h"
#include "USG_TestSupport.h"
#include "USG_UsageTables.h"

namespace usg_usage_tables_test {

// Feeds the SQL to the command-line shell on its standard input and returns what the shell prints.
// Because another process reads the file, it sees only what the connection under test has
// committed. Merged error output makes a failing query show up as unexpected text in a comparison.
std::string Sqlite3(const std::string& sql) {
  const std::string input = sql + "\n";
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.input = &input;
  options.output = &output;
  options.mergeErrors = true;
  tlx::test::Spawn({"sqlite3", "-batch", base::string::ToUtf8(usg::DatabaseFilePath())}, options);
  return output;
}

// Every test starts on a fresh file in a private caches folder.
class UsageTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { usgtest::PrivateCaches(); }
  void SetUp() override {
    // The connection is shared by the whole process, so it is closed first; otherwise it would
    // keep working on the file that the next line deletes. A missing file is fine here, so the
    // result of the removal is not looked at.
    usg::AppUsageDatabase().Close();
    std::remove(base::string::ToUtf8(usg::DatabaseFilePath()).c_str());
  }
  void TearDown() override { usg::AppUsageDatabase().Close(); }
};

// The count and delete statements follow one pattern and are compared whole. Load and update carry
// column lists that differ by table, so the loop looks only for their fixed parts, and samples
// after it are compared in full.
TEST_F(UsageTables, StatementsOfEveryTable) {
  struct Case_t {
    usg::UsageTableType_t mTable;
    const char* mTableName;
    // The condition that picks out one row. For device_usage_counters it needs two columns, since
    // one device has many counters.
    const char* mKeyWhere;
  };
  const Case_t cases[] = {
      {usg::SystemInfoTable, "system_info", "machine_uid=@machine_uid"},
      {usg::MapsInfoTable, "maps_info", "map_product_id=@map_product_id"},
      {usg::DevicesInfoTable, "devices_info", "device_id=@device_id"},
      {usg::UsageCountersTable, "usage_counters", "counter_name=@counter_name"},
      {usg::DeviceUsageCountersTable, "device_usage_counters", "device_id=@device_id and counter_name=@counter_name"},
      {usg::UsageHistoryTable, "usage_history", "id=@id"},
      {usg::HeavyUsageHistoryTable, "heavy_usage_history", "id=@id"},
      {usg::SystemSettingsTable, "system_settings", "setting_name=@setting_name"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.mTableName);
    const usg::TableStatements_t& s = usg::StatementsOf(c.mTable);
    const std::string table = c.mTableName;
    EXPECT_EQ(s.mCount, "select count(*) as rows_count from " + table);
    EXPECT_EQ(s.mDelete, "delete from " + table + " where " + c.mKeyWhere);
    EXPECT_NE(std::string(s.mLoad).find(" from " + table + " where " + c.mKeyWhere), std::string::npos);
    EXPECT_NE(std::string(s.mUpdate).find("update " + table + " set "), std::string::npos);
    EXPECT_NE(std::string(s.mUpdate).find(std::string(" where ") + c.mKeyWhere), std::string::npos);
  }
  // With "insert or replace", writing a counter name a second time overwrites its row instead of
  // failing on the key.
  EXPECT_STREQ(usg::StatementsOf(usg::UsageCountersTable).mInsert,
               "insert or replace into usage_counters (counter_name,counter_value) values "
               "(@counter_name,@counter_value)");
  EXPECT_STREQ(usg::StatementsOf(usg::SystemSettingsTable).mLoad,
               "select setting_name, setting_value, setting_info from system_settings where "
               "setting_name=@setting_name");
  // History uses a plain insert without the id column, so the database assigns the id and no
  // earlier event can be overwritten.
  EXPECT_STREQ(usg::StatementsOf(usg::HeavyUsageHistoryTable).mInsert,
               "insert into heavy_usage_history (event_name,event_count,start_time,end_time,event_info) values "
               "(@event_name,@event_count,@start_time,@end_time,@event_info)");
  // The key columns appear only in the condition, so an update can never move a row to another
  // key.
  EXPECT_STREQ(usg::StatementsOf(usg::DeviceUsageCountersTable).mUpdate,
               "update device_usage_counters set counter_value=@counter_value, counter_info=@counter_info where "
               "device_id=@device_id and counter_name=@counter_name");
}

TEST_F(UsageTables, InsertReplaceUpdateDeleteAndCount) {
  EXPECT_EQ(usg::GetDeviceInfoRowsCount(), 0);
  usg::DevicesInfoData_t device(L"digest", std::wstring(L"Cam"), {}, std::wstring(L"006-B1234-00"));
  EXPECT_EQ(usg::InsertOrReplaceDevicesInfoData(device), 1);
  device.software_version = glo::Optional_t<std::wstring>(L"360");
  // Same key as before: the old row is replaced, so the result is again 1 and the count stays at
  // 1.
  EXPECT_EQ(usg::InsertOrReplaceDevicesInfoData(device), 1);
  EXPECT_EQ(usg::GetDeviceInfoRowsCount(), 1);
  EXPECT_EQ(Sqlite3("select device_id, device_model, software_version, device_info from devices_info;"),
            "digest|Cam|360|006-B1234-00\n");

  usg::DevicesInfoData_t missing(L"other");
  // An update never creates a row. With no row for the key it changes 0 rows, and the count below
  // stays at 1.
  EXPECT_EQ(usg::UpdateDeviceInfoData(missing), 0);
  EXPECT_EQ(usg::GetDeviceInfoRowsCount(), 1);
  // An unknown optional has to be written as null. If the update skipped such fields, the old
  // "Cam" would still load back.
  device.device_model = glo::Optional_t<std::wstring>();
  EXPECT_EQ(usg::UpdateDeviceInfoData(device), 1);
  glo::AutoPtr<usg::DevicesInfoData_t> loaded = usg::LoadDeviceInfoData(L"digest");
  ASSERT_NE(loaded.get(), nullptr);
  EXPECT_FALSE(loaded->device_model.IsKnown());
  EXPECT_EQ(loaded->software_version.Value(), L"360");
  EXPECT_EQ(loaded->mTableType, usg::DevicesInfoTable);
  EXPECT_EQ(loaded->mQueryStatus.load(), 0);
  EXPECT_EQ(loaded->mQueryResult, -1);
  // A missing key yields a null pointer, not an empty row, so callers must test the result before
  // using it.
  EXPECT_EQ(usg::LoadDeviceInfoData(L"other").get(), nullptr);

  EXPECT_FALSE(usg::DeleteDevicesInfoData(L"other"));
  EXPECT_TRUE(usg::DeleteDevicesInfoData(L"digest"));
  EXPECT_EQ(usg::GetDeviceInfoRowsCount(), 0);

  // A delete whose statement fails reports nothing deleted instead of raising.
  Sqlite3("drop table system_settings;");
  // The table was dropped through the other process, so the statement fails. Delete turns that
  // into false, while the insert below lets the exception through.
  EXPECT_FALSE(usg::DeleteSystemSettingsData(L"name"));
  usg::SystemSettingsData_t setting(L"name", L"value");
  EXPECT_THROW(usg::InsertOrReplaceSystemSettingsData(setting), sql::SqlException_t);
}

TEST_F(UsageTables, RowsLoadBackAsWritten) {
  usg::SystemInfoData_t system;
  // The non-ASCII letter checks the text conversion twice: when the key is stored and when it is
  // bound again for the load.
  system.machine_uid = L"uid-ä";
  system.machine_platform = L"Linux";
  system.cpu_type = glo::Optional_t<std::wstring>(L"x86_64");
  system.app_name = L"Clipwright";
  system.app_version = L"1.0";
  EXPECT_EQ(usg::InsertOrReplaceSystemInfoData(system), 1);
  // The shell prints a null as nothing, which would look like an empty text; quote() makes it the
  // word NULL.
  EXPECT_EQ(Sqlite3("select quote(is_64bit_kernel) from system_info;"), "NULL\n");
  // A known false must be stored as 0 and stay distinct from an unknown value, which is stored as
  // null.
  system.is_64bit_kernel = glo::Optional_t<bool>(false);
  EXPECT_EQ(usg::UpdateSystemInfoData(system), 1);
  EXPECT_EQ(Sqlite3("select quote(is_64bit_kernel), typeof(processor_speed) from system_info;"), "0|null\n");
  glo::AutoPtr<usg::SystemInfoData_t> loadedSystem = usg::LoadSystemInfoData(L"uid-ä");
  ASSERT_NE(loadedSystem.get(), nullptr);
  EXPECT_EQ(loadedSystem->machine_platform, L"Linux");
  EXPECT_EQ(loadedSystem->cpu_type.Value(), L"x86_64");
  EXPECT_FALSE(loadedSystem->machine_model.IsKnown());
  EXPECT_FALSE(loadedSystem->is_64bit_kernel.Value());
  EXPECT_EQ(loadedSystem->app_version, L"1.0");

  usg::MapsInfoData_t map;
  // One above 2^32, that is 4294967297; cut to 32 bits it would come back as 1.
  map.map_product_id = 0x1'0000'0001LL;
  map.family_id = 1234;
  map.map_name = L"Topo";
  map.map_version = glo::Optional_t<std::wstring>(L"2026.10");
  map.is_dem = glo::Optional_t<bool>(true);
  EXPECT_EQ(usg::InsertOrReplaceMapsInfoData(map), 1);
  EXPECT_EQ(Sqlite3("select map_product_id, map_version, is_dem from maps_info;"), "4294967297|2026.10|1\n");
  glo::AutoPtr<usg::MapsInfoData_t> loadedMap = usg::LoadMapInfoData(0x1'0000'0001LL);
  ASSERT_NE(loadedMap.get(), nullptr);
  EXPECT_EQ(loadedMap->family_id, 1234);
  EXPECT_EQ(loadedMap->map_version.Value(), L"2026.10");
  EXPECT_TRUE(loadedMap->is_dem.Value());
  EXPECT_FALSE(loadedMap->is_custom_drawn_map.IsKnown());

  usg::UsageCountersData_t counter;
  counter.counter_name = L"big";
  // Above 2147483647, so a signed 32-bit step anywhere on the way would spoil it.
  counter.counter_value = 3000000000LL;
  EXPECT_EQ(usg::InsertOrReplaceUsageCountersData(counter), 1);
  EXPECT_EQ(usg::LoadUsageCounterData(L"big")->counter_value, 3000000000LL);

  usg::DeviceUsageCountersData_t deviceCounter(L"dev", L"clips", 7, std::wstring(L"info"));
  EXPECT_EQ(usg::InsertOrReplaceDeviceUsageCountersData(deviceCounter), 1);
  glo::AutoPtr<usg::DeviceUsageCountersData_t> loadedDeviceCounter = usg::LoadDeviceUsageCounterData(L"dev", L"clips");
  ASSERT_NE(loadedDeviceCounter.get(), nullptr);
  EXPECT_EQ(loadedDeviceCounter->counter_value, 7);
  EXPECT_EQ(loadedDeviceCounter->counter_info.Value(), L"info");
  // Swapping the two key parts must find nothing, which shows that each argument is bound to its
  // own column.
  EXPECT_EQ(usg::LoadDeviceUsageCounterData(L"clips", L"dev").get(), nullptr);

  usg::SystemSettingsData_t setting(L"units", L"metric");
  EXPECT_EQ(usg::InsertOrReplaceSystemSettingsData(setting), 1);
  EXPECT_EQ(usg::LoadSystemSettingData(L"units")->setting_value, L"metric");
  EXPECT_FALSE(usg::LoadSystemSettingData(L"units")->setting_info.IsKnown());
}

// Two identical events must stay two rows. The insert also writes the new id into the object
// passed in, and that id is the key for later loads, updates and deletes.
TEST_F(UsageTables, HistoryInsertsAddRowsWithRisingIds) {
  const glo::Time_t when(1700000000L);
  usg::UsageHistoryData_t first(L"video_splitted", when);
  usg::UsageHistoryData_t second(L"video_splitted", when);
  EXPECT_EQ(usg::InsertOrReplaceUsageHistoryData(first), 1);
  EXPECT_EQ(usg::InsertOrReplaceUsageHistoryData(second), 1);
  EXPECT_GT(first.id, 0);
  EXPECT_GT(second.id, first.id);
  EXPECT_EQ(usg::GetUsageHistoryRowsCount(), 2);
  // Times are stored as whole seconds, readable as plain integers by the shell.
  EXPECT_EQ(Sqlite3("select event_time from usage_history order by id;"), "1700000000\n1700000000\n");
  glo::AutoPtr<usg::UsageHistoryData_t> loaded = usg::LoadUsageHistoryData(second.id);
  ASSERT_NE(loaded.get(), nullptr);
  EXPECT_EQ(loaded->id, second.id);
  EXPECT_EQ(loaded->event_time.Seconds(), 1700000000L);
  EXPECT_FALSE(loaded->event_info.IsKnown());

  usg::HeavyUsageHistoryData_t heavy(L"gauge_moved", 1, when, when);
  EXPECT_EQ(usg::InsertOrReplaceHeavyUsageHistoryData(heavy), 1);
  heavy.event_count = 3;
  heavy.end_time = glo::Time_t(1700000100L);
  // Finds its row through the id the insert has just filled in. The end time moves on by 100
  // seconds while the start time must stay as it was.
  EXPECT_EQ(usg::UpdateHeavyUsageHistoryData(heavy), 1);
  glo::AutoPtr<usg::HeavyUsageHistoryData_t> loadedHeavy = usg::LoadHeavyUsageHistoryData(heavy.id);
  ASSERT_NE(loadedHeavy.get(), nullptr);
  EXPECT_EQ(loadedHeavy->event_count, 3);
  EXPECT_EQ(loadedHeavy->start_time.Seconds(), 1700000000L);
  EXPECT_EQ(loadedHeavy->end_time.Seconds(), 1700000100L);
  EXPECT_TRUE(usg::DeleteHeavyUsageHistoryData(heavy.id));
  EXPECT_EQ(usg::GetHeavyUsageHistoryRowsCount(), 0);
}

TEST_F(UsageTables, RequiredNullFailsTheLoad) {
  EXPECT_EQ(usg::GetSystemInfoRowsCount(), 0);  // creates the file and its tables
  // Rebuilds system_info without "not null" rules, because only then can the row be stored with
  // app_name left null.
  Sqlite3("create table t(x); drop table system_info; create table system_info (machine_uid text primary key, "
          "machine_platform text, machine_model text, cpu_type text, processor_speed text, physical_memory text, "
          "number_processors text, is_64bit_kernel integer, os_version text, opengl_driver_version text, "
          "framework_version text, gfx_card_model text, video_ram text, locale text, time_zone text, app_name text, "
          "app_version text); insert into system_info (machine_uid, machine_platform, app_version) values "
          "('m', 'Linux', '1');");
  // app_name is a plain string, not an optional, so it cannot express a null; the load must raise
  // instead of passing off an empty name as real.
  EXPECT_THROW(usg::LoadSystemInfoData(L"m"), sql::SqlException_t);
}

}  // namespace usg_usage_tables_test
