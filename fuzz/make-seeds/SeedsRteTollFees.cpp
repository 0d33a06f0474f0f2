// Seeds of the fee database target: a fee database of class 12 with rows for toll 7, one
// with its metadata but no fees, and one of another schema version.
#include <string>

#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

namespace seeds_rte_toll_fees {

std::string Script(char const* schema, bool rows) {
  std::string s =
      "CREATE TABLE talvex_metadata(database_class, version, schema_version, part_number, description, copyright,"
      " create_timestamp); INSERT INTO talvex_metadata VALUES(12, 1, " +
      std::string(schema) +
      ", 'P', 'D', 'C', '2026-02-01 08:00:00');"
      "CREATE TABLE DTFMetaData(Currency, MinLat, MinLon, MaxLat, MaxLon, ValidStart, ValidEnd);"
      "INSERT INTO DTFMetaData VALUES(978, -1000, -1000, 1000, 1000, '2026-01-01 00:00:00', '2026-12-31 23:59:00');"
      "CREATE TABLE FeeData(TollId, DayMask, Start_Time, End_Time, Vehicle_type, FeeData);";
  if (rows) s += "INSERT INTO FeeData VALUES(7, 254, 0, 1440, 1, 250);INSERT INTO FeeData VALUES(7, 16, 600, 660, 2, 90);";
  return s;
}

}  // namespace seeds_rte_toll_fees

Seeds_t RteTollFeesSeeds() {
  using namespace seeds_rte_toll_fees;
  Seeds_t seeds;
  seeds.emplace_back("fees", SqlScriptDb(Script("1", true)));
  seeds.emplace_back("fees-empty", SqlScriptDb(Script("1", false)));
  seeds.emplace_back("fees-schema-2", SqlScriptDb(Script("2", true)));
  return seeds;
}

}  // namespace tlx::fuzz
