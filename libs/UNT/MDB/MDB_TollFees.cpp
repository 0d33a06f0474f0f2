/*
 * Finds a toll's fee by walking the databases of one class, opening each in turn and closing it
 * before the next. ReadMeta checks a database and fills a Meta_t, whose window and box then decide
 * whether it applies at the given moment and position. Among those that apply, the creation stamp
 * decides whether the fee query runs and replaces the outputs. The order matters: InWindow relies
 * on stamps that ReadMeta has found valid, and the currency comes from the metadata, not from the
 * fee row.
 */
#include "MDB_TollFees.h"

#include <charconv>
#include <cstring>
#include <tuple>

#include "MDB_Dates.h"
#include "MDB_Nearest.h"
#include "MDB_RouteConfig.h"
#include "MDB_Sql.h"
#include "MDB_SqlFileSystem.h"

namespace mdb_toll_fees {

char const* const kMetadataSql = "SELECT schema_version,create_timestamp FROM talvex_metadata";
char const* const kPragmaSql = "PRAGMA read_uncommitted = TRUE; ";
char const* const kDtfMetaSql = "SELECT Currency, MinLat, MinLon, MaxLat, MaxLon, ValidStart, ValidEnd FROM DTFMetaData ";
// BETWEEN includes both bounds, so End_Time-1 makes the end exclusive: a row from 360 to 600
// matches minutes 360 to 599, and minute 600 falls to a row that starts there.
char const* const kFeeSql =
    "SELECT FeeData  FROM FeeData WHERE TollId = ? AND ( DayMask & ?  ) AND (  ? BETWEEN Start_Time AND (End_Time-1) "
    ")AND ( Vehicle_type = ? )";

// A timestamp "year-month-day hour:minute:second".
struct Stamp_t {
  int v[6] = {};
  bool valid = false;
  // The tuple compares the year first and the second last. It holds references into this stamp, so
  // it must not outlive it.
  auto Tuple() const { return std::tie(v[0], v[1], v[2], v[3], v[4], v[5]); }
};

// Parses the six numbers locale-free; anything else makes the stamp invalid.
Stamp_t ParseStamp(char const* text) {
  Stamp_t s;
  if (text == nullptr) return s;
  char const* p = text;
  char const* const end = text + std::strlen(text);
  static constexpr char kSeparators[6] = {'-', '-', ' ', ':', ':', '\0'};
  for (int i = 0; i < 6; ++i) {
    while (p < end && *p == ' ') ++p;
    // The number ends at the first non-digit, which leaves p on the separator: "07:30" stores 7,
    // steps over the colon, then stores 30. A failure returns with the earlier numbers already
    // filled in, so check valid before using v.
    auto const r = std::from_chars(p, end, s.v[i]);
    if (r.ec != std::errc{}) return s;
    p = r.ptr;
    if (i == 5) break;
    if (kSeparators[i] == ' ') {
      // A blank of the pattern matches any run of blanks, none included.
      while (p < end && *p == ' ') ++p;
    } else {
      if (p >= end || *p != kSeparators[i]) return s;
      ++p;
    }
  }
  s.valid = true;
  return s;
}

// Finalizes a statement and gives back the database when they go.
class Statement_t {
 public:
  Statement_t() = default;
  ~Statement_t() { SQL_finalize(&mStmt); }
  Statement_t(Statement_t const&) = delete;
  Statement_t& operator=(Statement_t const&) = delete;
  bool Prepare(SQL_dbhndl_struct* db, char const* sql) { return SQL_prepare_utf8(db, sql, &mStmt) == SQL_OK; }
  // Hands back the result code that the destructor drops.
  uint8_t Finalize() { return SQL_finalize(&mStmt); }
  SQL_stmt_struct* Get() const { return mStmt; }

 private:
  SQL_stmt_struct* mStmt = nullptr;
};

class Db_t {
 public:
  explicit Db_t(SQL_dbhndl_struct* db) : mDb(db) {}
  ~Db_t() { SQL_close(&mDb); }
  Db_t(Db_t const&) = delete;
  Db_t& operator=(Db_t const&) = delete;
  SQL_dbhndl_struct* Get() const { return mDb; }

 private:
  SQL_dbhndl_struct* mDb;
};

struct Meta_t {
  Stamp_t created;
  uint16_t currency = 0;
  MDB_bbox_type box;
  Stamp_t start, end;
};

// The metadata of one database: 0, 3 incomplete or another schema, 1 an SQL failure.
unsigned ReadMeta(SQL_dbhndl_struct* db, Meta_t* m) {
  {
    Statement_t s;
    if (!s.Prepare(db, kMetadataSql)) return 1;
    uint8_t const r = SQL_step(s.Get());
    if (r != SQL_ROW) return r == SQL_DONE ? 3 : 1;
    if (SQL_is_null(s.Get(), 0) || SQL_read_uint32(s.Get(), 0) != 1) return 3;
    // The creation stamp may be missing or unreadable. It then stays invalid and the database
    // still counts, but ranks below one with a valid stamp.
    if (!SQL_is_null(s.Get(), 1)) m->created = ParseStamp(SQL_read_text_utf8(s.Get(), 1));
    if (s.Finalize() != SQL_OK) return 1;
  }
  {
    Statement_t s;
    if (!s.Prepare(db, kPragmaSql)) return 1;
    if (SQL_step(s.Get()) != SQL_DONE) return 1;
    if (s.Finalize() != SQL_OK) return 1;
  }
  Statement_t s;
  if (!s.Prepare(db, kDtfMetaSql)) return 1;
  uint8_t const r = SQL_step(s.Get());
  if (r != SQL_ROW) return r == SQL_DONE ? 3 : 1;
  for (uint32_t c = 0; c < 7; ++c)
    if (SQL_is_null(s.Get(), c)) return 3;
  m->currency = static_cast<uint16_t>(SQL_read_uint32(s.Get(), 0));
  m->box.south = SQL_read_sint32(s.Get(), 1);
  m->box.west = SQL_read_sint32(s.Get(), 2);
  m->box.north = SQL_read_sint32(s.Get(), 3);
  m->box.east = SQL_read_sint32(s.Get(), 4);
  m->start = ParseStamp(SQL_read_text_utf8(s.Get(), 5));
  m->end = ParseStamp(SQL_read_text_utf8(s.Get(), 6));
  if (!m->start.valid || !m->end.valid) return 3;
  if (s.Finalize() != SQL_OK) return 1;
  return 0;
}

date_type DateOf(Stamp_t const& s) {
  date_type d;
  d.year = static_cast<uint16_t>(s.v[0]);
  d.month = static_cast<uint8_t>(s.v[1]);
  d.day = static_cast<uint8_t>(s.v[2]);
  return d;
}

// Seconds are dropped: 07:30:59 gives 450.
int MinutesOf(Stamp_t const& s) { return s.v[3] * 60 + s.v[4]; }

// Whether the date and minute lie in [start, end], dates compared first.
bool InWindow(date_type const* date, int minute, Meta_t const& m) {
  date_type const a = DateOf(m.start), b = DateOf(m.end);
  // The comparison is read as 0 earlier, 1 same day, 2 later. The clock counts only on the
  // boundary days: with an end at 22:00, minute 1320 of the last day is inside and 1321 is
  // outside.
  uint8_t const after_start = mdb_cmp_dates(date, &a);
  uint8_t const before_end = mdb_cmp_dates(date, &b);
  if (after_start == 0 || (after_start == 1 && minute < MinutesOf(m.start))) return false;
  if (before_end == 2 || (before_end == 1 && minute > MinutesOf(m.end))) return false;
  return true;
}

}  // namespace mdb_toll_fees

unsigned MDB_dtf_get_fee(MDB_rte_cfg_type const* cfg, uint32_t toll_id, scposn_type const* posn, uint32_t* fee,
                         uint16_t* currency) {
  using namespace mdb_toll_fees;
  if (cfg == nullptr || cfg->date == nullptr || cfg->time == nullptr) return 1;
  date_type const* const date = cfg->date;
  time_type const* const time = cfg->time;
  uint32_t const vehicle_kind = cfg->vehicle_kind;
  if (posn == nullptr || fee == nullptr || currency == nullptr) return 1;
  // The fee query uses this whole minute, so 09:59:30 is still 599 and matches a row ending at
  // 600.
  int const minutes = time->hour * 60 + time->minute;
  // For the validity window a time with seconds counts as the next minute.
  int const window_minute = minutes + (time->second != 0 ? 1 : 0);
  bool found = false;
  Stamp_t best;
  uint32_t index = 0;
  while (SQL_get_next_db_by_class(kMdbDtfDbClass, &index) == 1) {
    SQL_dbhndl_struct* handle = nullptr;
    if (!MDB_open_db_idx(index, &handle) || handle == nullptr) continue;
    // Declared before the fee statement, so that statement is finalized before the database
    // closes.
    Db_t const db(handle);
    Meta_t meta;
    // An unopenable database is passed over, but bad metadata ends the whole lookup, even after an
    // earlier database has filled the outputs. They count only when 0 is returned.
    if (unsigned const s = ReadMeta(db.Get(), &meta)) return s;
    if (!InWindow(date, window_minute, meta)) continue;
    uint8_t inside = 0;
    MDB_pnt_in_bbx(&meta.box, posn, &inside);
    if (!inside) continue;
    // A later database replaces the held fee only with a valid stamp that is strictly newer, or
    // when the held one has none. On equal stamps the first one met stays.
    if (found && !(meta.created.valid && (!best.valid || best.Tuple() < meta.created.Tuple()))) continue;
    *fee = 0xFFFFFFFF;
    *currency = 0;
    Statement_t s;
    if (!s.Prepare(db.Get(), kFeeSql)) return 3;
    uint8_t const day = mdb_get_day_of_week(date);
    // The day becomes one bit to test against DayMask: day 3 gives mask 8.
    if (SQL_bind_uint32(s.Get(), 0, toll_id) != SQL_OK || SQL_bind_uint32(s.Get(), 1, 1u << day) != SQL_OK ||
        SQL_bind_sint32(s.Get(), 2, minutes) != SQL_OK || SQL_bind_uint32(s.Get(), 3, vehicle_kind) != SQL_OK)
      return 3;
    // There is no fallback to another database: without a row the outputs stay at all ones and 0,
    // and a fee found earlier is gone.
    if (SQL_step(s.Get()) != SQL_ROW) return 3;
    *fee = SQL_read_uint32(s.Get(), 0);
    *currency = meta.currency;
    best = meta.created;
    found = true;
    if (s.Finalize() != SQL_OK) return 1;
  }
  return 0;
}
