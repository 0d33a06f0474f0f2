// Toll fees from fee databases that the sqlite3 program writes: the time-of-day rows, the
// day mask, the validity window and box, the database created last deciding, incomplete
// metadata, and texts in a database that hold quotes and SQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "MDB_RouteConfig.h"
#include "MDB_Sql.h"
#include "MDB_SqlFileSystem.h"
#include "MDB_TollFees.h"
#include "TLX_TestFolder.h"
#include "UNT_SqlTestDb.h"

namespace unt_toll_fees_test {

using unt_test::MakeSqliteDb;

// The contents of one fee database. The defaults cover the position (0, 0) and all of 2026, so a
// test changes just the fields it is about. The values are pasted into SQL as they stand: created,
// start, end and text land between quotes, so a quote inside them must be doubled, while schema,
// currency and box land bare.
struct Db_t {
  std::string created = "2026-01-01 00:00:00";
  std::string schema = "1";
  std::string currency = "978";
  std::string box = "-1000, -1000, 1000, 1000";  // MinLat, MinLon, MaxLat, MaxLon
  std::string start = "2026-01-01 00:00:00", end = "2026-12-31 23:59:00";
  std::string text = "Fees";
  std::string rows;  // INSERT statements into FeeData
};

// Builds the whole script for one database. The rows come last because their INSERT statements
// need the FeeData table to exist.
std::string Script(Db_t const& d) {
  return "CREATE TABLE talvex_metadata(database_class INTEGER, version INTEGER, schema_version INTEGER,"
         " part_number TEXT, description TEXT, copyright TEXT, create_timestamp TEXT);"
         "INSERT INTO talvex_metadata VALUES(12, 1, " + d.schema + ", 'P', '" + d.text + "', 'C', '" + d.created + "');"
         "CREATE TABLE DTFMetaData(Currency INTEGER, MinLat INTEGER, MinLon INTEGER, MaxLat INTEGER, MaxLon INTEGER,"
         " ValidStart TEXT, ValidEnd TEXT);"
         "INSERT INTO DTFMetaData VALUES(" + d.currency + ", " + d.box + ", '" + d.start + "', '" + d.end + "');"
         "CREATE TABLE FeeData(TollId INTEGER, DayMask INTEGER, Start_Time INTEGER, End_Time INTEGER,"
         " Vehicle_type INTEGER, FeeData INTEGER);" + d.rows;
}

// One fee row; from and to are minutes of the day with the end exclusive, so 600 and 660 cover
// 10:00 to 10:59.
std::string Row(int toll, int mask, int from, int to, int vehicle, int fee) {
  return "INSERT INTO FeeData VALUES(" + std::to_string(toll) + "," + std::to_string(mask) + "," +
         std::to_string(from) + "," + std::to_string(to) + "," + std::to_string(vehicle) + "," + std::to_string(fee) +
         ");";
}

constexpr int kAllDays = 0xFE;  // bits 1 (Sunday) to 7 (Saturday)

// Gives each test its own folder and a registry that the fee lookup finds through a per-thread
// pointer. The folder is a base class, so it is set up before the registry and outlives it.
class UntTollFees : public tlx::test::TempFolder_t, public ::testing::Test {
 protected:
  UntTollFees() : tlx::test::TempFolder_t("unt_tolls_") { mdb::SetThreadSqlFileSystem(&mRegistry); }
  ~UntTollFees() override {
    mRegistry.RemoveAllFiles();
    // The registry is destroyed right after this body; without the reset the thread would keep a
    // pointer to a dead object.
    mdb::SetThreadSqlFileSystem(nullptr);
  }
  // Writes, opens and registers one database. A failed ASSERT leaves only this function: the
  // failure is recorded, but the calling test runs on.
  void Add(Db_t const& d) {
    // The counter is not reset when a test empties the registry, so a path is never reused within
    // a test.
    std::string const path = (Path() / ("fees" + std::to_string(mCount++) + ".db")).string();
    ASSERT_TRUE(MakeSqliteDb(path, Script(d)));
    auto file = std::make_shared<mdb::SqlFile_t>(path.c_str());
    ASSERT_TRUE(file->Open(0));
    mRegistry.AddFile(file);
  }
  // The fee at 2026-12-16 (a Wednesday) hh:mm:ss for vehicle kind 1 and toll 7 at (0, 0).
  unsigned Fee(int hour, int minute, int second = 0, uint32_t vehicle = 1) {
    date_type date;
    date.year = 2026, date.month = 12, date.day = 16;
    time_type time;
    time.hour = static_cast<int16_t>(hour), time.minute = static_cast<uint8_t>(minute);
    time.second = static_cast<uint8_t>(second);
    scposn_type const at{0, 0};
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.date = &date, cfg.time = &time;
    cfg.vehicle_kind = static_cast<uint8_t>(vehicle);
    // Marker values set before each lookup: a test can tell an output left alone from one written,
    // and no result carries over from the call before.
    fee = 0x55, currency = 0x66;
    return MDB_dtf_get_fee(&cfg, 7, &at, &fee, &currency);
  }
  mdb::SqlFileSystem_t mRegistry;
  int mCount = 0;
  uint32_t fee = 0;
  uint16_t currency = 0;
};

TEST_F(UntTollFees, NoDatabaseLeavesTheOutputs) {
  EXPECT_EQ(0u, Fee(10, 0));
  EXPECT_EQ(0x55u, fee);
  EXPECT_EQ(0x66u, currency);
  // A configuration without a date or time: 1.
  scposn_type const at{0, 0};
  date_type const date;
  time_type const time;
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.date = nullptr, cfg.time = &time;
  EXPECT_EQ(1u, MDB_dtf_get_fee(&cfg, 7, &at, &fee, &currency));
  cfg.date = &date, cfg.time = nullptr;
  EXPECT_EQ(1u, MDB_dtf_get_fee(&cfg, 7, &at, &fee, &currency));
  EXPECT_EQ(1u, MDB_dtf_get_fee(nullptr, 7, &at, &fee, &currency));
}

TEST_F(UntTollFees, TimeOfDayDayMaskAndVehicle) {
  Db_t d;
  // The row of toll 8 matches at all times of day, so a lookup that ignored the toll id would find
  // its fee of 5 at 11:00 instead of giving 3.
  d.rows = Row(7, kAllDays, 600, 660, 1, 250) + Row(7, kAllDays, 540, 600, 1, 90) + Row(7, kAllDays, 600, 660, 2, 800) +
           Row(8, kAllDays, 0, 1440, 1, 5);
  Add(d);
  struct Case {
    int hour, minute;
    uint32_t vehicle;
    unsigned status;
    uint32_t fee;
  } const cases[] = {
      {10, 0, 1, 0, 250},   // 600 lies in [600, 660); the row ending at 600 does not match
      {9, 59, 1, 0, 90},    // 599 in [540, 600)
      {10, 59, 1, 0, 250},  // 659: the end is exclusive
      {11, 0, 1, 3, 0xFFFFFFFF},
      {10, 30, 2, 0, 800},
      {10, 30, 3, 3, 0xFFFFFFFF},  // no row for the vehicle: the deciding database gives 3
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.status, Fee(c.hour, c.minute, 0, c.vehicle)) << c.hour << ":" << c.minute;
    EXPECT_EQ(c.fee, fee) << c.hour << ":" << c.minute;
    if (c.status == 0) { EXPECT_EQ(978u, currency); }
  }
}

TEST_F(UntTollFees, DayMask) {
  // 2026-12-16 is a Wednesday: day 4, bit 4.
  Db_t d;
  // The first row has every day but Wednesday (0xFE without 0x10 is 0xEE) and must never match.
  // The second has only Wednesday and lasts one minute, so 10:00 gives 44 and 10:01 finds nothing.
  d.rows = Row(7, kAllDays & ~(1 << 4), 0, 1440, 1, 1) + Row(7, 1 << 4, 600, 601, 1, 44);
  Add(d);
  EXPECT_EQ(0u, Fee(10, 0));
  EXPECT_EQ(44u, fee);
  EXPECT_EQ(3u, Fee(10, 1));
}

TEST_F(UntTollFees, ValidityWindowAndBox) {
  Db_t d;
  // The hour has a single digit: compared as plain text, "9:30" would sort after "10:00" and the
  // window would be empty.
  d.start = "2026-12-16 9:30:00";
  d.end = "2026-12-16 10:00:00";
  d.rows = Row(7, kAllDays, 0, 1440, 1, 12);
  Add(d);
  EXPECT_EQ(0u, Fee(10, 0));  // the end's minute is inside
  EXPECT_EQ(12u, fee);
  EXPECT_EQ(0u, Fee(9, 30));
  EXPECT_EQ(12u, fee);
  for (auto [h, m, s] : {std::tuple{10, 1, 0}, std::tuple{9, 29, 0}, std::tuple{10, 0, 30}}) {
    // Outside the window (a time with seconds counts as the next minute): untouched.
    EXPECT_EQ(0u, Fee(h, m, s)) << h << ":" << m << ":" << s;
    // Status 0 is also what a found fee returns, so only the marker shows that no database
    // applied.
    EXPECT_EQ(0x55u, fee);
  }
  mRegistry.RemoveAllFiles();
  // The window is wide again, which leaves the box, starting at 100, as the only reason to pass
  // over (0, 0).
  d.start = "2026-01-01 00:00:00", d.end = "2026-12-31 23:59:00";
  d.box = "100, 100, 1000, 1000";
  Add(d);
  EXPECT_EQ(0u, Fee(10, 0));
  EXPECT_EQ(0x55u, fee);
}

TEST_F(UntTollFees, TheDatabaseCreatedLastDecides) {
  Db_t older, newer, unrelated;
  older.created = "2025-06-01 12:00:00";
  older.rows = Row(7, kAllDays, 0, 1440, 1, 100);
  newer.created = "2026-02-01 08:00:00";
  newer.currency = "840";
  newer.rows = Row(7, kAllDays, 0, 1440, 1, 200);
  // Created last of the three, but its box leaves out (0, 0), so it must not decide. Both orders
  // of adding are tried to show that the creation time counts and not the place in the registry.
  unrelated.box = "5000, 5000, 6000, 6000";
  unrelated.created = "2026-12-01 00:00:00";
  for (bool newer_first : {false, true}) {
    mRegistry.RemoveAllFiles();
    Add(newer_first ? newer : older);
    Add(unrelated);
    Add(newer_first ? older : newer);
    EXPECT_EQ(0u, Fee(10, 0)) << newer_first;
    EXPECT_EQ(200u, fee) << newer_first;
    EXPECT_EQ(840u, currency) << newer_first;
  }
  // A newer database without a row for the toll decides with 3.
  mRegistry.RemoveAllFiles();
  Add(older);
  // The older database still has a matching row with fee 100; status 3 shows that the lookup does
  // not fall back to it.
  newer.rows.clear();
  Add(newer);
  EXPECT_EQ(3u, Fee(10, 0));
}

TEST_F(UntTollFees, IncompleteMetadata) {
  Db_t wrong;
  wrong.schema = "2";
  Add(wrong);
  EXPECT_EQ(3u, Fee(10, 0));
  mRegistry.RemoveAllFiles();
  Db_t missing;
  // Pasted without quotes, this is stored as an SQL NULL and not as text.
  missing.currency = "NULL";
  Add(missing);
  EXPECT_EQ(3u, Fee(10, 0));
}

TEST_F(UntTollFees, TextsWithQuotesAndSqlChangeNothing) {
  Db_t d;
  // The doubled quote is SQL's escape, so the script stores the text with one quote, DROP TABLE
  // included, and does not run it.
  d.text = "x''); DROP TABLE FeeData; --";
  d.created = "2026-01-01 00:00:00'' OR 1=1";
  d.rows = Row(7, kAllDays, 0, 1440, 1, 31);
  Add(d);
  // The second pass would fail if the first had let the stored text run and drop the table.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(0u, Fee(10, 0));
    EXPECT_EQ(31u, fee);
  }
  SQL_dbhndl_struct* db = nullptr;
  uint32_t index = 0;
  ASSERT_EQ(1, SQL_get_next_db_by_class(kMdbDtfDbClass, &index));
  ASSERT_TRUE(MDB_open_db_idx(index, &db));
  EXPECT_TRUE(SQL_table_exists_utf8(db, "FeeData"));
  SQL_close(&db);
}

}  // namespace unt_toll_fees_test
