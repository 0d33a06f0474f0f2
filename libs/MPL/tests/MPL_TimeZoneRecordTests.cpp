// Zone records of the time-zone map, written by the map builder into the LBL time-zone table
// of a built tile (checked against bytes assembled by hand) and read back at instants: a
// northern and a southern zone against `zdump`'s transitions, the date rules, the range and
// validity rules, damaged records, and the four-area cache.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "MDB_Dates.h"
#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MPL_TimeZoneRecord.h"
#include "MPL_ZoneAreaCache.h"
#include "MPL_ZdumpTransitions.h"
#include "TLX_MapTileFolder.h"
#include "TLX_ZoneRecords.h"

namespace mpl_time_zone_record_tests {

using namespace tlx::mapbuild;
using mpl_zdump::Utc;

constexpr long kGpsEpoch = 631065600L;  // 1989-12-31 00:00:00 UTC


uint32_t Internal(long utc) { return static_cast<uint32_t>(utc - kGpsEpoch); }

// A tile whose time-zone table holds the bytes and whose region sub-file holds one zone
// reference per offset, each `width` bytes, after its header.
class ZoneTile_t {
 public:
  ZoneTile_t(Bytes const& table, std::vector<uint32_t> const& offsets, uint8_t width = 1, uint32_t tableFlags = 0) {
    Tile_t tile;
    tile.name = "TZTEST";
    tile.rgnHeaderLength = 125;
    tile.rgnFlags = uint32_t(width - 1) << 8;
    tile.lblTables[29] = {0, 0, tableFlags, table};
    Built_t built = Build(tile);
    mRefsAt = static_cast<uint32_t>(built.SubFile(".RGN").size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
      built.Patch(".RGN", mRefsAt + static_cast<uint32_t>(i * width), ZoneReference(offsets[i], width));
    mStatus = mFolder.Open(built);
    mWidth = width;
  }

  unsigned OpenStatus() const { return mStatus; }
  uint32_t Ref(std::size_t i) const { return mRefsAt + static_cast<uint32_t>(i * mWidth); }
  MDB_work_area_tag_type* Area() { return &mFolder.Area(); }

  mpl::ZoneAnswer_t At(std::size_t i, long utc, unsigned* status = nullptr) {
    mpl::ZoneAnswer_t answer;
    unsigned const s = mpl::get_timezone_info(Area(), Ref(i), Internal(utc), &answer);
    if (status) *status = s;
    return answer;
  }
  // The offset in seconds at the UTC time by record i, as the lookup adds it up.
  int Offset(std::size_t i, long utc) {
    mpl::ZoneAnswer_t const a = At(i, utc);
    int64_t const t = Internal(utc);
    return a.standardMinutes * 60 + (a.start <= t && t < a.end ? a.daylightMinutes * 60 : 0);
  }

 private:
  TileFolder_t mFolder;
  uint32_t mRefsAt = 0;
  uint8_t mWidth = 1;
  unsigned mStatus = 1;
};

ZoneRecord_t Northern() { return NorthernZone(); }
ZoneRecord_t Southern() { return SouthernZone(); }


TEST(MplZoneRecords, TheBuilderWritesTheRecordAsTheTablesLayItOut) {
  ZoneRecord_t z;
  z.validFrom = ZoneDate_t{2001, 3, 4};
  z.extraMinutes = 30;
  z.west = true;
  z.hours = 3;
  DstRule_t r;
  r.amountCode = 3, r.amount = 45;
  r.startKind = 2, r.startRule = WeekdayRelative(10, 0, 1, 15), r.startHour = 2, r.startMinutes = 30;
  r.endKind = 0, r.endRule = FixedDay(3, 20), r.endHour = 1, r.day16 = true;
  z.rules = {r};
  // Zone flags 0x0C1D (from, extra, west, 1 rule, 3 hours), 2001-03-04 packed 0x0264, 30
  // minutes; the rule behind its size 10 (0x15): flags 0x0141882C, amount 45, start minutes
  // 30, start rule 0x3C89 (October, Sunday, on or after the 15th), end rule 0x42 (March,
  // 4 + 16 by the day16 flag).
  Bytes const expected = {0x1D, 0x0C, 0x64, 0x02, 0x1E, 0x15, 0x2C, 0x88,
                          0x41, 0x01, 0x2D, 0x00, 0x1E, 0x89, 0x3C, 0x42};
  Bytes const record = ZoneRecordBytes(z);
  EXPECT_EQ(record, expected);

  // Read back on 2021-12-01: -03:30 standard; the window from Sunday 2021-10-17 02:30 local
  // standard time (06:00 UTC) to 2022-03-20 01:00 local daylight time (-02:45, so 03:45 UTC).
  ZoneTile_t tile(expected, {0});
  ASSERT_EQ(tile.OpenStatus(), 0u);
  unsigned status = 9;
  mpl::ZoneAnswer_t const a = tile.At(0, Utc(2021, 12, 1, 12), &status);
  EXPECT_EQ(status, 0u);
  EXPECT_TRUE(a.found);
  EXPECT_EQ(a.standardMinutes, -210);
  EXPECT_EQ(a.daylightMinutes, 45);
  EXPECT_EQ(a.start + kGpsEpoch, Utc(2021, 10, 17, 6));
  EXPECT_EQ(a.end + kGpsEpoch, Utc(2022, 3, 20, 3, 45));
  // Before 2001-03-04 the record does not hold.
  EXPECT_FALSE(tile.At(0, Utc(2001, 3, 3, 12)).found);
  EXPECT_TRUE(tile.At(0, Utc(2001, 3, 4, 12)).found);
}

TEST(MplZoneRecords, TheNorthernZoneChangesWhereZdumpSays) {
  ZoneTable_t const table = BuildZoneTable({Northern()});
  for (uint8_t width : {1, 2}) {
    ZoneTile_t tile(table.bytes, table.offsets, width);
    ASSERT_EQ(tile.OpenStatus(), 0u);
    auto const transitions = mpl_zdump::Transitions("Europe/Berlin", 2000, 2038);
    ASSERT_GT(transitions.size(), 140u);
    int mismatches = 0;
    for (auto const& [utc, offset] : transitions) {
      if (tile.Offset(0, utc) != offset) ++mismatches, ADD_FAILURE() << utc << " width " << int(width);
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(MplZoneRecords, TheSouthernWindowSpansTheNewYear) {
  ZoneTable_t const table = BuildZoneTable({Southern()});
  ZoneTile_t tile(table.bytes, table.offsets);
  ASSERT_EQ(tile.OpenStatus(), 0u);
  // The rule of 2008 to 2017 (before the carnival year 2012, whose end moved).
  for (auto const& [utc, offset] : mpl_zdump::Transitions("America/Sao_Paulo", 2009, 2012)) {
    EXPECT_EQ(tile.Offset(0, utc), offset) << utc;
  }
  // January: the window began in October of the year before; December: it ends in February
  // of the next year, the day being that of the current year's rule moved by a year (so
  // 17 October 2009, a Saturday, and 21 February 2011, a Monday); June, between end and
  // start: no daylight saving.
  mpl::ZoneAnswer_t const january = tile.At(0, Utc(2010, 1, 10));
  EXPECT_EQ(january.start + kGpsEpoch, Utc(2009, 10, 17, 3));
  EXPECT_EQ(january.end + kGpsEpoch, Utc(2010, 2, 21, 2));
  mpl::ZoneAnswer_t const december = tile.At(0, Utc(2010, 12, 10));
  EXPECT_EQ(december.start + kGpsEpoch, Utc(2010, 10, 17, 3));
  EXPECT_EQ(december.end + kGpsEpoch, Utc(2011, 2, 21, 2));
  EXPECT_EQ(tile.Offset(0, Utc(2010, 6, 1)), -3 * 3600);
  EXPECT_EQ(tile.Offset(0, Utc(2010, 1, 10)), -2 * 3600);
}

TEST(MplZoneRecords, DateRulesFindTheirDays) {
  struct Case_t {
    uint32_t flags;
    uint32_t rule;
    uint8_t kind;
    uint16_t year;
    bool ok;
    date_type expected;  // month, day, year
  };
  Case_t const cases[] = {
      {1u << 22, FixedDay(3, 20), 0, 2021, true, {3, 20, 2021}},
      {0, FixedDay(3, 0), 0, 2021, true, {2, 28, 2021}},  // day 0: the day before the 1st
      {0, FixedDay(3, 0), 0, 2000, true, {2, 29, 2000}},
      {0, FixedDay(3, 0), 0, 2100, true, {2, 28, 2100}},
      {1u << 22, FixedDay(2, 31), 0, 2021, true, {3, 3, 2021}},  // beyond February's end
      {0, WeekdayOfWeek(3, 0, 0), 1, 2021, true, {3, 7, 2021}},
      {0, WeekdayOfWeek(10, 0, kLastWeek), 1, 2021, true, {10, 31, 2021}},
      {0, WeekdayOfWeek(2, 6, kLastWeek), 1, 2000, true, {2, 26, 2000}},
      {0, WeekdayOfWeek(3, 0, 5), 1, 2021, false, {}},
      {0, WeekdayRelative(10, 0, 0, 17), 2, 2021, true, {10, 24, 2021}},
      {0, WeekdayRelative(10, 0, 1, 17), 2, 2021, true, {10, 17, 2021}},
      {0, WeekdayRelative(10, 0, 2, 17), 2, 2021, true, {10, 10, 2021}},
      {0, WeekdayRelative(10, 0, 3, 17), 2, 2021, true, {10, 17, 2021}},
      {0, WeekdayRelative(10, 3, 5, 17), 2, 2021, true, {10, 17, 2021}},
      {0, WeekdayRelative(12, 0, 0, 31), 2, 2021, true, {1, 2, 2022}},
      {0, WeekdayRelative(1, 0, 2, 1), 2, 2022, true, {12, 26, 2021}},
  };
  for (Case_t const& c : cases) {
    date_type date;
    date.year = c.year, date.month = 7, date.day = 7;
    bool const ok = mpl::get_dst_date(c.flags, c.rule, c.kind, &date);
    EXPECT_EQ(ok, c.ok) << c.rule;
    if (!c.ok || !ok) continue;
    EXPECT_EQ(date.year, c.expected.year) << c.rule;
    EXPECT_EQ(date.month, c.expected.month) << c.rule;
    EXPECT_EQ(date.day, c.expected.day) << c.rule;
  }
}

TEST(MplZoneRecords, ValidityAndUndecodableRules) {
  long const june = Utc(2021, 6, 1, 12);
  struct Case_t {
    char const* what;
    ZoneRecord_t record;
    bool found;
    int offset;  // seconds, at 2021-06-01 12:00 UTC
  };
  std::vector<Case_t> cases;
  {
    ZoneRecord_t z = Northern();
    z.validUntil = ZoneDate_t{2020, 12, 31};
    cases.push_back({"valid until before the date", z, false, 3600});
  }
  {
    ZoneRecord_t z = Northern();
    z.rules[0].startRule = WeekdayOfWeek(3, 0, 5);
    cases.push_back({"kind 1 with week 5", z, true, 3600});
  }
  {
    ZoneRecord_t z = Northern();
    z.rules[0].amountCode = 2;
    cases.push_back({"amount code 2", z, true, 3600});
  }
  {
    ZoneRecord_t z = Northern();
    z.rules[0].amountCode = 1;
    cases.push_back({"amount code 1", z, true, 3600 + 1800});
  }
  {
    ZoneRecord_t z = Northern();
    z.rules[0].startWidth = 4;
    cases.push_back({"start width 4", z, true, 3600});
  }
  {
    ZoneRecord_t z = Northern();
    z.rules[0].endKind = 5;
    cases.push_back({"end kind 5", z, true, 3600});
  }
  {
    // A rule of earlier years is passed over; the next one decides.
    ZoneRecord_t z = Northern();
    DstRule_t old = z.rules[0];
    old.validUntil = ZoneDate_t{2010, 12, 31};
    old.amountCode = 1;
    z.rules.insert(z.rules.begin(), old);
    cases.push_back({"a rule of earlier years", z, true, 7200});
  }
  {
    // A rule that starts in a later year ends the search: no daylight saving this year.
    ZoneRecord_t z = Northern();
    DstRule_t later = z.rules[0];
    later.validFrom = ZoneDate_t{2030, 1, 1};
    z.rules.insert(z.rules.begin(), later);
    cases.push_back({"a rule of a later year first", z, true, 3600});
  }
  {
    ZoneRecord_t z;
    z.hours = 5, z.extraMinutes = 45;
    cases.push_back({"no rules, extra minutes", z, true, 5 * 3600 + 45 * 60});
  }
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    ZoneTable_t const table = BuildZoneTable({c.record});
    ZoneTile_t tile(table.bytes, table.offsets);
    unsigned status = 9;
    mpl::ZoneAnswer_t const a = tile.At(0, june, &status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(a.found, c.found);
    EXPECT_EQ(tile.Offset(0, june), c.offset);
  }
  // Amount code 2 still gives a window, with no amount.
  ZoneRecord_t zero = Northern();
  zero.rules[0].amountCode = 2;
  ZoneTable_t const table = BuildZoneTable({zero});
  ZoneTile_t tile(table.bytes, table.offsets);
  mpl::ZoneAnswer_t const a = tile.At(0, june);
  EXPECT_LT(a.start, a.end);
  EXPECT_EQ(a.daylightMinutes, 0);
}

TEST(MplZoneRecords, TheNextRuleStartsWhereTheSizeFieldSays) {
  // A first rule of earlier years announcing 200 bytes more than its fields (a two-byte size
  // field), followed by them, then the rule that applies.
  DstRule_t first = Northern().rules[0];
  first.validUntil = ZoneDate_t{2010, 12, 31};
  Bytes body = RuleBytes(first);
  first.sizeOverride = static_cast<uint32_t>(body.size() - 1 + 200);
  Bytes record = ZoneRecordBytes([] {
    ZoneRecord_t z = Northern();
    z.rules.clear();
    z.ruleCountOverride = 2;
    return z;
  }());
  Bytes const padded = RuleBytes(first);
  record.insert(record.end(), padded.begin(), padded.end());
  record.insert(record.end(), 200, 0xFF);
  DstRule_t second = Northern().rules[0];
  second.amountCode = 1;
  Bytes const next = RuleBytes(second);
  record.insert(record.end(), next.begin(), next.end());
  ZoneTile_t tile(record, {0});
  EXPECT_EQ(tile.Offset(0, Utc(2021, 6, 1)), 3600 + 1800);
}

TEST(MplZoneRecords, DamagedReferencesAndRecordsAreReadErrors) {
  ZoneTable_t const table = BuildZoneTable({Northern()});
  {
    // An offset at the table's end.
    ZoneTile_t tile(table.bytes, {static_cast<uint32_t>(table.bytes.size())});
    unsigned status = 0;
    tile.At(0, Utc(2021, 6, 1), &status);
    EXPECT_EQ(status, 1u);
    mpl::ZoneAnswer_t a;
    EXPECT_EQ(mpl::get_timezone_info(tile.Area(), 0xFFFFFFFFu, 0, &a), 1u);
  }
  {
    // A reference width of 3.
    ZoneTile_t tile(table.bytes, {0}, 3);
    unsigned status = 0;
    tile.At(0, Utc(2021, 6, 1), &status);
    EXPECT_EQ(status, 1u);
  }
  {
    // A table flagged as holding no dates: a record that announces one cannot be read; one
    // without dates can.
    ZoneRecord_t dated = Northern();
    dated.validFrom = ZoneDate_t{2001, 1, 1};
    ZoneTable_t const both = BuildZoneTable({dated, Northern()});
    ZoneTile_t tile(both.bytes, both.offsets, 1, 1);
    unsigned status = 0;
    tile.At(0, Utc(2021, 6, 1), &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(tile.Offset(1, Utc(2021, 6, 1)), 7200);
  }
  {
    // A record cut inside its rule: a read error, the standard offset kept.
    Bytes cut = table.bytes;
    cut.resize(cut.size() - 2);
    ZoneTile_t tile(cut, {0});
    unsigned status = 0;
    mpl::ZoneAnswer_t const a = tile.At(0, Utc(2021, 6, 1), &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(a.standardMinutes, 60);
  }
  {
    // A table, or a zone reference, placed by a damaged header beyond 2 GB: no bytes there,
    // a read error (not a read at the file's current position, where other data stands).
    ZoneTile_t tile(table.bytes, {0});
    unsigned status = 9;
    mpl::ZoneAnswer_t a = tile.At(0, Utc(2021, 6, 1), &status);
    ASSERT_EQ(status, 0u);
    ASSERT_TRUE(a.found);
    mdb_lbl_rec_type& zones = tile.Area()->lbl_recs[mpl::kLblTimeZoneTable];
    uint32_t const ofs = zones.ofs;
    // Both files stand at their start, so that a read at the current position would find
    // bytes.
    auto rewind = [&tile] {
      uint8_t first = 0;
      ASSERT_EQ(mdb_fread(tile.Area()->lbl_file, 0, &first, 1, nullptr), 0u);
      ASSERT_EQ(mdb_fread(tile.Area()->rgn_file, 0, &first, 1, nullptr), 0u);
    };
    zones.ofs = 0x80000000u + ofs;
    rewind();
    a = tile.At(0, Utc(2021, 6, 1), &status);
    EXPECT_EQ(status, 1u);
    EXPECT_FALSE(a.found);
    zones.ofs = ofs;
    rewind();
    EXPECT_EQ(mpl::get_timezone_info(tile.Area(), 0x80000000u + tile.Ref(0), Internal(Utc(2021, 6, 1)), &a), 1u);
    EXPECT_FALSE(a.found);
  }
}

TEST(MplZoneRecords, BeforeTheEnginesEpochTheDateIsThatOfItsFirstDay) {
  // At engine time 0 a zone west of UTC has a negative local time: its date is 1989-12-31,
  // not a date of 2126 (a record valid from 2100 does not hold; one valid until 2000 does).
  ZoneRecord_t west;
  west.hours = 3, west.west = true, west.validFrom = ZoneDate_t{2100, 1, 1};
  ZoneRecord_t east;
  east.hours = 1, east.validUntil = ZoneDate_t{2000, 1, 1};
  ZoneTable_t const table = BuildZoneTable({west, east});
  ZoneTile_t tile(table.bytes, table.offsets);
  mpl::ZoneAnswer_t a;
  ASSERT_EQ(mpl::get_timezone_info(tile.Area(), tile.Ref(0), 0, &a), 0u);
  EXPECT_FALSE(a.found);
  EXPECT_EQ(a.standardMinutes, -180);
  ASSERT_EQ(mpl::get_timezone_info(tile.Area(), tile.Ref(1), 0, &a), 0u);
  EXPECT_TRUE(a.found);
}

TEST(MplZoneAreaCache, AHitMovesToTheFrontAndKeepsTheOthersInOrder) {
  mpl::ZoneAreaCache_t<int> cache(-1);
  auto empty = [](int r) { return r < 0; };
  for (int r : {4, 3, 2, 1}) {
    cache.LeastRecent() = r;
    cache.PromoteLeastRecent();
  }
  EXPECT_EQ(cache.Records(), (std::list<int>{1, 2, 3, 4}));
  std::vector<int> asked;
  int const* hit = cache.Find(empty, [&](int r) { return asked.push_back(r), r == 3; });
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(*hit, 3);
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cache.Records(), (std::list<int>{3, 1, 2, 4}));
  EXPECT_EQ(*cache.Find(empty, [](int r) { return r == 3; }), 3);
  EXPECT_EQ(cache.Records(), (std::list<int>{3, 1, 2, 4}));
  // A miss asks every record; the map pass reads into the last, which moves to the front
  // only when an area answered.
  EXPECT_EQ(cache.Find(empty, [](int) { return false; }), nullptr);
  EXPECT_EQ(cache.LeastRecent(), 4);
  int const* const buffer = &cache.LeastRecent();
  cache.PromoteLeastRecent();
  EXPECT_EQ(cache.Records(), (std::list<int>{4, 3, 1, 2}));
  EXPECT_EQ(&cache.Records().front(), buffer);
  // Empty records are never asked.
  mpl::ZoneAreaCache_t<int> fresh(-1);
  EXPECT_EQ(fresh.Find(empty, [](int) -> bool { throw std::logic_error("asked"); }), nullptr);
}

}  // namespace mpl_time_zone_record_tests
