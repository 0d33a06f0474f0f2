#include "MPL_TimeZoneRecord.h"

#include <cstring>

#include "MDB_Dates.h"
#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"

namespace mpl {

namespace mpl_time_zone_record {

constexpr int64_t kDaySeconds = 86400;
// The bytes of a zone record read in one host read: its fields and rules are then read from
// them (a record with more rules reads the rest field by field).
constexpr uint32_t kRecordBytes = 256;
// The last byte a host read can reach: its offsets are signed 32-bit, and a negative one
// reads at the file's current position, wherever an earlier read left it.
constexpr uint32_t kLastReadable = 0x7FFFFFFFu;

// Reads little-endian fields one after the other from a file, never past a limit: the end
// of the time-zone table, so that a damaged record cannot reach into other data.
class Cursor_t {
 public:
  Cursor_t(mdb_file_type file, uint32_t position, uint32_t limit) : mFile(file), mPosition(position), mLimit(limit) {}

  // 0, or 1 when the bytes lie beyond the limit or cannot be read.
  unsigned Read(uint32_t width, uint32_t* value) {
    uint8_t bytes[4] = {};
    if (width > 4 || mPosition > mLimit || mLimit - mPosition < width) return MDB_FAIL;
    if (uint8_t const* held = mdb_read_span_scope::bytes(mFile, mPosition, width)) {
      std::memcpy(bytes, held, width);
    } else if (mdb_fread(mFile, static_cast<int32_t>(mPosition), bytes, width, nullptr) != MDB_OK) {
      return MDB_FAIL;
    }
    mPosition += width;
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v |= uint32_t{bytes[i]} << (8 * i);
    *value = v;
    return MDB_OK;
  }

  // The engine's variable-length size field, within the limit.
  unsigned ReadVarSize(uint32_t* value) {
    uint32_t at = mPosition;
    if (mPosition >= mLimit || mdb_get_var_fld_size(mFile, &at, value) != MDB_OK || at > mLimit) return MDB_FAIL;
    mPosition = at;
    return MDB_OK;
  }

  uint32_t Position() const { return mPosition; }
  void Seek(uint32_t position) { mPosition = position; }

 private:
  mdb_file_type mFile;
  uint32_t mPosition;
  uint32_t mLimit;
};

date_type Unpack(uint32_t packed) {
  date_type date;
  date.day = static_cast<uint8_t>(packed & 31);
  date.month = static_cast<uint8_t>((packed >> 5) & 15);
  date.year = static_cast<uint16_t>(2000 + (packed >> 9));
  return date;
}

// Reads the optional packed dates the flags announce; a date in a table flagged as holding
// none is unreadable.
unsigned ReadValidity(Cursor_t& in, uint32_t flags, bool noDates, date_type* from, date_type* until) {
  for (unsigned bit = 0; bit < 2; ++bit) {
    if ((flags & (1u << bit)) == 0) continue;
    if (noDates) return MDB_FAIL;
    uint32_t packed = 0;
    if (unsigned const s = in.Read(2, &packed)) return s;
    *(bit == 0 ? from : until) = Unpack(packed);
  }
  return MDB_OK;
}

// Whether the date lies within the validity dates present (0 when absent).
bool Holds(uint32_t flags, date_type const& from, date_type const& until, date_type const& current) {
  if ((flags & 1) && mdb_cmp_dates(&from, &current) == 2) return false;
  if ((flags & 2) && mdb_cmp_dates(&until, &current) == 0) return false;
  return true;
}

// Gregorian day number of a day of a month counted from that month's first day; days before
// the first or after the last fall into the neighbouring months.
int64_t DayNumber(uint16_t year, uint8_t month, int day) {
  date_type first;
  first.year = year, first.month = month, first.day = 1;
  return int64_t{mdb_date_to_ad_days(&first)} + day - 1;
}

date_type DateOf(int64_t dayNumber) {
  date_type date;
  mdb_ad_days_to_date(static_cast<uint32_t>(dayNumber), &date);
  return date;
}

// The engine's weekday (1 Sunday to 7 Saturday) of a day number.
int Dow(int64_t dayNumber) {
  date_type const date = DateOf(dayNumber);
  return mdb_get_day_of_week(&date);
}

// The first given weekday (0 Sunday to 7) on or after the day, and the last on or before.
int64_t OnOrAfter(int64_t d, int weekday) { return d + ((weekday + 1) + 7 - Dow(d)) % 7; }
int64_t OnOrBefore(int64_t d, int weekday) { return d - (7 - (weekday + 1) + Dow(d)) % 7; }

int64_t EpochDay() {
  date_type epoch;
  epoch.year = 1989, epoch.month = 12, epoch.day = 31;
  return mdb_date_to_ad_days(&epoch);
}

// Engine seconds of midnight of a date (negative before the engine's epoch).
int64_t Midnight(date_type const& date) { return (int64_t{mdb_date_to_ad_days(&date)} - EpochDay()) * kDaySeconds; }

}  // namespace mpl_time_zone_record

bool get_dst_date(uint32_t rule_flags, uint32_t date_rule, uint8_t kind, date_type* date) {
  using namespace mpl_time_zone_record;
  auto const month = static_cast<uint8_t>((date_rule & 15) + 1);
  int const weekday = static_cast<int>((date_rule >> 4) & 7);
  int64_t day = 0;
  // A month field of 13 to 16 counts on into the next year, as any day beyond its month does.
  uint16_t year = date->year;
  uint8_t m = month;
  if (m > 12) m = static_cast<uint8_t>(m - 12), ++year;
  switch (kind) {
    case 0: {
      int const d = static_cast<int>((date_rule >> 4) & 15) + ((rule_flags & (1u << 22)) ? 16 : 0);
      day = DayNumber(year, m, d);
      break;
    }
    case 1: {
      uint32_t const week = (date_rule >> 7) & 63;
      if (week == 0) {
        day = OnOrAfter(DayNumber(year, m, 1), weekday);
      } else if (week == 63) {
        day = OnOrBefore(DayNumber(year, m, 1) + [&] {
          date_type first;
          first.year = year, first.month = m, first.day = 1;
          return mdb_get_days_in_month(&first) - 1;
        }(), weekday);
      } else {
        return false;
      }
      break;
    }
    default: {
      uint32_t const relation = (date_rule >> 7) & 7;
      int64_t const d = DayNumber(year, m, static_cast<int>((date_rule >> 10) & 31));
      switch (relation) {
        case 0: day = OnOrAfter(d + 1, weekday); break;
        case 1: day = OnOrAfter(d, weekday); break;
        case 2: day = OnOrBefore(d - 1, weekday); break;
        case 3: day = OnOrBefore(d, weekday); break;
        default: day = d; break;
      }
      break;
    }
  }
  date_type const result = DateOf(day);
  *date = result;
  return true;
}

unsigned get_timezone_info(MDB_work_area_tag_type const* wa, uint32_t zone_ref, uint32_t internal_time,
                           ZoneAnswer_t* answer) {
  using namespace mpl_time_zone_record;
  *answer = ZoneAnswer_t{};
  // The zone reference: a 1- or 2-byte offset into the time-zone table.
  uint32_t const width = ((wa->rgn_flags >> 8) & 3) + 1;
  if (width > 2 || zone_ref == 0xFFFFFFFFu || zone_ref > kLastReadable - width || wa->rgn_file == nullptr ||
      wa->lbl_file == nullptr)
    return MDB_FAIL;
  uint8_t refBytes[2] = {};
  if (mdb_fread(wa->rgn_file, static_cast<int32_t>(zone_ref), refBytes, width, nullptr) != MDB_OK) return MDB_FAIL;
  uint32_t const offset = width == 1 ? refBytes[0] : uint32_t{refBytes[0]} | uint32_t{refBytes[1]} << 8;
  mdb_lbl_rec_type const& table = wa->lbl_recs[kLblTimeZoneTable];
  if (offset >= table.sz || uint64_t{table.ofs} + table.sz > kLastReadable) return MDB_FAIL;
  bool const noDates = (table.flags & 1) != 0;
  Cursor_t in(wa->lbl_file, table.ofs + offset, table.ofs + table.sz);
  mdb_read_span_scope const record(wa->lbl_file, table.ofs + offset, kRecordBytes, table.ofs + table.sz);

  uint32_t flags = 0;
  if (unsigned const s = in.Read(2, &flags)) return s;
  date_type from, until;
  if (unsigned const s = ReadValidity(in, flags, noDates, &from, &until)) return s;
  uint32_t extra = 0;
  if ((flags & 4) != 0) {
    if (unsigned const s = in.Read(1, &extra)) return s;
  }
  int32_t standard = static_cast<int32_t>(((flags >> 10) & 31) * 60 + extra);
  if (flags & 8) standard = -standard;
  answer->standardMinutes = standard;

  // The local date. Computed in signed 64 bits: at the engine's epoch a zone west of UTC
  // would otherwise wrap to a date in 2126; a local time before the epoch takes its date.
  int64_t local = int64_t{internal_time} + int64_t{standard} * 60;
  if (local < 0) local = 0;
  date_type const current = DateOf(EpochDay() + local / kDaySeconds);
  if (!Holds(flags, from, until, current)) return MDB_OK;
  answer->found = true;

  uint32_t const ruleCount = (flags >> 4) & 63;
  for (uint32_t rule = 0; rule < ruleCount; ++rule) {
    uint32_t size = 0;
    if (unsigned const s = in.ReadVarSize(&size)) return s;
    uint64_t const next = uint64_t{in.Position()} + size;
    uint32_t rf = 0;
    if (unsigned const s = in.Read(4, &rf)) return s;
    date_type rfrom, runtil;
    if (unsigned const s = ReadValidity(in, rf, noDates, &rfrom, &runtil)) return s;
    uint32_t amount = 0;
    switch ((rf >> 2) & 3) {
      case 0: amount = 60; break;
      case 1: amount = 30; break;
      case 2: amount = 0; break;
      default:
        if (unsigned const s = in.Read(2, &amount)) return s;
        break;
    }
    uint32_t startMinutes = 0, endMinutes = 0;
    if (rf & (1u << 15)) {
      if (unsigned const s = in.Read(1, &startMinutes)) return s;
    }
    if (rf & (1u << 21)) {
      if (unsigned const s = in.Read(1, &endMinutes)) return s;
    }
    if (!Holds(rf, rfrom, runtil, current)) {
      if ((rf & 1) && rfrom.year > current.year) return MDB_OK;
      if (next > 0xFFFFFFFFu) return MDB_FAIL;
      in.Seek(static_cast<uint32_t>(next));
      continue;
    }
    auto const startKind = static_cast<uint8_t>((rf >> 4) & 7);
    auto const endKind = static_cast<uint8_t>((rf >> 7) & 7);
    uint32_t const startWidth = ((rf >> 24) & 3) + 1;
    uint32_t const endWidth = ((rf >> 26) & 3) + 1;
    if (startWidth == 4 || startKind > 2) return MDB_OK;
    uint32_t startRule = 0, endRule = 0;
    if (unsigned const s = in.Read(startWidth, &startRule)) return s;
    if (endWidth == 4 || endKind > 2) return MDB_OK;
    if (unsigned const s = in.Read(endWidth, &endRule)) return s;
    date_type startDate = current, endDate = current;
    if (!get_dst_date(rf, startRule, startKind, &startDate) || !get_dst_date(rf, endRule, endKind, &endDate))
      return MDB_OK;
    // A window that spans the new year: the start of the previous year or the end of the next.
    if (mdb_cmp_dates(&startDate, &endDate) == 2) {
      if (mdb_cmp_dates(&startDate, &current) == 2) {
        --startDate.year;
      } else if (mdb_cmp_dates(&endDate, &current) == 0) {
        ++endDate.year;
      }
    }
    answer->start = Midnight(startDate) + (int64_t{((rf >> 10) & 31)} * 60 + startMinutes - standard) * 60;
    answer->end =
        Midnight(endDate) + (int64_t{((rf >> 16) & 31)} * 60 + endMinutes - standard - int64_t{amount}) * 60;
    answer->daylightMinutes = static_cast<int32_t>(amount);
    return MDB_OK;
  }
  return MDB_OK;
}

}  // namespace mpl
