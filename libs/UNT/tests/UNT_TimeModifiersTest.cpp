// Date and time modifiers of restrictions: hand-assembled records read back field by field,
// lists read in chunks and from bit offsets, and the date and time test against its rules.
#include <gtest/gtest.h>

#include <memory>

#include "FIL_CachedReadFile.h"
#include "MDB_TimeModifiers.h"
#include "TLX_TestFolder.h"
#include "TLX_TimeModifiers.h"

namespace {

using tlx::test::Bytes;
using tlx::mapbuild::DateTimeMod_t;

// Turns byte lists into cached files that the engine's readers can take. The fixture owns the
// files, so the raw pointers that File hands out stay good until the fixture itself is destroyed.
class MdbTimeModifiers : public tlx::test::TempFolderTest_t {
 protected:
  MdbTimeModifiers() : TempFolderTest_t("tlx_mdb_dtm_") {}
  // The name is the number of files made so far: f0, f1 and so on. A test can call this many times
  // and gets a new file each time. Earlier pointers survive, because growth of the vector moves
  // the unique_ptr and not the file it owns.
  mdb_file_type File(Bytes const& bytes) {
    std::string const name = std::string("f").append(std::to_string(mFiles.size()));
    mFiles.push_back(std::make_unique<fil::CachedReadFile_t>(MakeFile(name, bytes), 4));
    return mFiles.back().get();
  }
  // Reads one list from the start of the bytes.
  unsigned Read(Bytes const& bytes, std::vector<MDB_dtm_type>* out, uint32_t max = 16, uint32_t* end = nullptr) {
    // The output starts as max default entries, the room the reader may fill, and is then cut to
    // the count it reports. So size() in the tests is the reader's own count, even after a
    // failure.
    out->assign(max, MDB_dtm_type{});
    uint32_t pos = 0, n = 0;
    uint8_t bit = 0;
    unsigned const s = mdb_get_date_time_mods_bitoff(File(bytes), &pos, &bit, out->data(), max, &n);
    out->resize(n);
    if (end) *end = pos;
    return s;
  }

 private:
  std::vector<std::unique_ptr<fil::CachedReadFile_t>> mFiles;
};

// The aggregate holds month and day before the year; the helper takes year, month, day so that the
// cases read in the usual order.
date_type Date(uint16_t y, uint8_t m, uint8_t d) { return date_type{m, d, y}; }
time_type Time(int16_t h, uint8_t m) { return time_type{h, m, 0}; }

// Records assembled by hand from the layout: flags word, range values, time bytes, extension.
TEST_F(MdbTimeModifiers, GoldenRecords) {
  // One record and the fields expected from it. A value the record does not carry is expected as
  // 0, for example the missing second date of a one-date record.
  struct Case_t {
    char const* what;
    Bytes bytes;
    uint8_t kind, exception, from_end;
    uint32_t from, to;
    // Minutes since midnight, up to 1439 for 23:59; 1500 stands for sunrise and 1501 for sunset.
    // In a time byte the low five bits are the hour and bit 7 announces a minute byte: 0x87, 0x1E
    // is 7:30, or 450. Without bit 7, the values 0x20, 0x40 and 0x60 are markers for daytime,
    // night and the whole day.
    uint16_t start, end;
  };
  // The first two bytes are a little-endian flags word: bits 0 to 4 give the extension length,
  // bits 5 to 8 the kind, bit 9 a second value, bits 10 and 11 a start and an end time, bit 15 the
  // last modifier. Bits 12 and 13 carry the exception and counted-back marks. In the last case
  // 0xA0, 0x8E is 0x8EA0: kind 5, a range, both times, last.
  Case_t const cases[] = {
      {"kind 1, one date", {0x20, 0x80, 0x05, 0x03, 0x7E}, 1, 0, 0, 0x7E0305, 0, 0, 1439},
      {"kind 1, empty second date", {0x20, 0x82, 0x05, 0x03, 0x7E, 0, 0, 0}, 1, 0, 0, 0x7E0305, 0, 0, 1439},
      {"start byte with minutes", {0x00, 0x84, 0x87, 0x1E}, 0, 0, 0, 0, 0, 450, 1439},
      {"whole-hour window", {0x00, 0x8C, 0x07, 0x09}, 0, 0, 0, 0, 0, 420, 540},
      {"night marker", {0x00, 0x84, 0x40}, 0, 0, 0, 0, 0, 1501, 1500},
      {"daytime marker", {0x00, 0x84, 0x20}, 0, 0, 0, 0, 0, 1500, 1501},
      {"whole-day marker", {0x00, 0x84, 0x60}, 0, 0, 0, 0, 0, 0, 1439},
      {"lone start hour", {0x00, 0x84, 0x11}, 0, 0, 0, 0, 0, 17 * 60, 1439},
      {"end flag without start", {0x00, 0x88}, 0, 0, 0, 0, 0, 0, 1439},
      {"kind 10, exception, counted back", {0x40, 0xB1, 0x41}, 10, 1, 1, 0x41, 0, 0, 1439},
      {"kind 5 range, end with minutes", {0xA0, 0x8E, 0x05, 0x02, 0x0A, 0x06, 0x16, 0x97, 0x2D},
       5, 0, 0, 0x0205, 0x060A, 22 * 60, 23 * 60 + 45},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MDB_dtm_type> d;
    uint32_t end = 0;
    ASSERT_EQ(MDB_OK, Read(c.bytes, &d, 4, &end));
    ASSERT_EQ(1u, d.size());
    // The reader has to stop right behind the record, since in a longer list the next flags word
    // starts there.
    EXPECT_EQ(c.bytes.size(), end);
    EXPECT_EQ(c.kind, d[0].dtm_kind);
    EXPECT_EQ(c.exception, d[0].dtm_exception);
    EXPECT_EQ(c.from_end, d[0].dtm_from_end);
    EXPECT_EQ(c.from, d[0].dtm_from);
    EXPECT_EQ(c.to, d[0].dtm_to);
    EXPECT_EQ(c.start, d[0].dtm_start_min);
    EXPECT_EQ(c.end, d[0].dtm_end_min);
    EXPECT_EQ(0, d[0].dtm_has_ext);
  }
}

TEST_F(MdbTimeModifiers, ExtensionIsSkippedToItsEnd) {
  // Five extension bytes (sizes 0b0101: a 16-bit and an 8-bit value, one unread byte), then
  // a last modifier of kind 3.
  Bytes const bytes = {0x05, 0x00, 0x05, 0x34, 0x12, 0x56, 0xFF, 0x60, 0x80, 0x09};
  std::vector<MDB_dtm_type> d;
  uint32_t end = 0;
  ASSERT_EQ(MDB_OK, Read(bytes, &d, 4, &end));
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(1, d[0].dtm_has_ext);
  EXPECT_EQ(0x1234u, d[0].dtm_ext1);
  EXPECT_EQ(0x56u, d[0].dtm_ext2);
  // This holds only if the unread 0xFF was stepped over: the next bytes 0x60, 0x80 then form
  // 0x8060, kind 3 and last.
  EXPECT_EQ(3, d[1].dtm_kind);
  EXPECT_EQ(9u, d[1].dtm_from);
  EXPECT_EQ(bytes.size(), end);
  // An extension shorter than its values: the reader goes back to the extension's end.
  Bytes const short_ext = {0x01, 0x00, 0x01, 0x60, 0x80, 0x09};
  // The single extension byte 0x01 announces a 16-bit value, which could only come from 0x60,
  // 0x80, the flags of the next modifier. Going back to offset 3, the extension's end, keeps those
  // flags for the second modifier.
  ASSERT_EQ(MDB_OK, Read(short_ext, &d, 4, &end));
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(3, d[1].dtm_kind);
  EXPECT_EQ(short_ext.size(), end);
}

TEST_F(MdbTimeModifiers, ThirteenModifiersInTwoCalls) {
  std::vector<DateTimeMod_t> mods(13);
  // Each modifier gets its own value, 1 to 13, so an entry lost or repeated between the two calls
  // would show.
  for (uint8_t i = 0; i < 13; ++i) mods[i].kind = 3, mods[i].from = i + 1u;
  Bytes const bytes = tlx::mapbuild::EncodeDateTimeMods(mods);
  mdb_file_type const file = File(bytes);
  MDB_nod_wa_type nod;
  nod.file = file;
  MDB_dtm_type d[12];
  uint32_t pos = 0, n = 0;
  // A full array with modifiers still to come gives MDB_NO_ROOM, not a failure: the twelve entries
  // are valid and pos lies behind them. Each record is a two-byte flags word and one value byte,
  // so pos is 36, and a second call with the same pos goes on with the thirteenth.
  ASSERT_EQ(MDB_NO_ROOM, MDB_get_date_time_mods(&nod, &pos, d, 12, &n));
  EXPECT_EQ(12u, n);
  EXPECT_EQ(12u * 3, pos);
  EXPECT_EQ(12u, d[11].dtm_from);
  ASSERT_EQ(MDB_OK, MDB_get_date_time_mods(&nod, &pos, d, 12, &n));
  EXPECT_EQ(1u, n);
  EXPECT_EQ(13u, d[0].dtm_from);
  EXPECT_EQ(bytes.size(), pos);
  // The file belongs to the fixture; nod only borrowed it and lets go of it here.
  nod.file = nullptr;
}

TEST_F(MdbTimeModifiers, ListsAtABitOffsetAndRefusals) {
  // The list of a kind-10 and a timed kind-0 modifier written three bits into byte 1.
  DateTimeMod_t a;
  a.kind = 10, a.from = 0x41;
  DateTimeMod_t b;
  b.window = DateTimeMod_t::kTimes, b.startMin = 450, b.endMin = 540;
  Bytes const list = tlx::mapbuild::EncodeDateTimeMods({a, b});
  // The bits around the list are ones, so a reader that starts or ends at the wrong bit picks up
  // wrong values.
  Bytes shifted(list.size() + 3, 0xFF);
  shifted[1] = 0x07;
  // The low five bits of a list byte go to the top of one byte and its high three bits to the
  // bottom of the next. 0x41 becomes 0x08 and 0x02, and reads back as (0x08 >> 3) | (0x02 << 5).
  // The mask keeps the three bits that the previous round, or the 0x07 above, left there.
  for (size_t i = 0; i < list.size(); ++i) {
    shifted[1 + i] = static_cast<uint8_t>((shifted[1 + i] & 0x07) | list[i] << 3);
    shifted[2 + i] = static_cast<uint8_t>(list[i] >> 5);
  }
  uint32_t pos = 1, n = 0;
  uint8_t bit = 3;
  MDB_dtm_type d[4];
  ASSERT_EQ(MDB_OK, mdb_get_date_time_mods_bitoff(File(shifted), &pos, &bit, d, 4, &n));
  ASSERT_EQ(2u, n);
  EXPECT_EQ(0x41u, d[0].dtm_from);
  EXPECT_EQ(450, d[1].dtm_start_min);
  EXPECT_EQ(540, d[1].dtm_end_min);
  EXPECT_EQ(1 + list.size(), pos);
  // The list is a whole number of bytes long, so the reader ends at the same bit it started from.
  EXPECT_EQ(3, bit);

  // Kind 11, and kind 0 with a second value: 1, the entries before kept and counted.
  struct Bad_t {
    Bytes bytes;
    uint32_t before;
  };
  // In the first list a good kind-3 modifier comes before the word 0x8160, whose kind bits give
  // 11. In the second, 0x8200 asks for a second value on kind 0, which has no values.
  Bad_t const bad[] = {{{0x60, 0x00, 0x01, 0x60, 0x81, 0x00}, 1}, {{0x00, 0x82, 0x00}, 0}};
  for (Bad_t const& c : bad) {
    // The 99 shows that the reader writes the count even when it fails; pos must stay at the
    // list's start.
    pos = 0, bit = 0, n = 99;
    EXPECT_EQ(MDB_FAIL, mdb_get_date_time_mods_bitoff(File(c.bytes), &pos, &bit, d, 4, &n));
    EXPECT_EQ(c.before, n);
    EXPECT_EQ(0u, pos);
  }
  // A list running off the end of the file.
  pos = 0, bit = 0;
  // The kind-1 flags call for a three-byte date, but one byte is left.
  EXPECT_EQ(MDB_FAIL, mdb_get_date_time_mods_bitoff(File({0x20, 0x00, 0x05}), &pos, &bit, d, 4, &n));
}

// Sets the date part alone. A to of 0 means there is no second value, so just the from value
// matches.
MDB_dtm_type Mod(uint8_t kind, uint32_t from, uint32_t to = 0, bool from_end = false) {
  MDB_dtm_type d;
  d.dtm_kind = kind, d.dtm_from = from, d.dtm_to = to, d.dtm_from_end = from_end;
  return d;
}

// Tests one date against one modifier per case. 2016-03-05, used in many of them, is a Saturday.
TEST(MdbTimeModifierTest, DateKinds) {
  struct Case_t {
    char const* what;
    MDB_dtm_type mod;
    date_type date;
    bool has_time;
    uint8_t expected;
  };
  // Kind 1 packs year minus 1890, month and day: 0x7E0305 is 126, 3, 5. Kind 4 has the weekday
  // (Sunday 1) in the high digit and the week of the month in the low one, so 0x71 is the first
  // Saturday. Kind 9 is day << 4 | month; its months may run over the year's end, its days do not.
  // Counting back starts at 1: March 25 is 31 - 25 + 1 = 7, the first day of the last week. Kind
  // 10 is a bit mask from Sunday 0x40 to Saturday 0x01.
  Case_t const cases[] = {
      {"kind 1 one day", Mod(1, 0x7E0305), Date(2016, 3, 5), true, 1},
      {"kind 1 day before", Mod(1, 0x7E0305), Date(2016, 3, 4), true, 0},
      {"kind 1 day after", Mod(1, 0x7E0305), Date(2016, 3, 6), true, 0},
      {"kind 1 range across a year", Mod(1, 0x7DFC1F, 0x7E0102), Date(2016, 1, 1), true, 1},
      {"kind 2 leap day", Mod(2, 60), Date(2016, 2, 29), true, 1},
      {"kind 2 counted back: last day", Mod(2, 1, 0, true), Date(2016, 12, 31), true, 1},
      {"kind 2 counted back: not last", Mod(2, 1, 0, true), Date(2016, 12, 30), true, 0},
      {"kind 3 range", Mod(3, 10, 20), Date(2016, 3, 15), true, 1},
      {"kind 3 outside", Mod(3, 10, 20), Date(2016, 3, 21), true, 0},
      {"kind 3 last week of March", Mod(3, 7, 1, true), Date(2016, 3, 25), true, 1},
      {"kind 3 before last week", Mod(3, 7, 1, true), Date(2016, 3, 24), true, 0},
      {"kind 3 last day of February", Mod(3, 1, 0, true), Date(2015, 2, 28), true, 1},
      {"kind 4 Saturday of week 1", Mod(4, 0x71), Date(2016, 3, 5), true, 1},
      {"kind 4 Saturday, weeks 2-5", Mod(4, 0x72, 0x05), Date(2016, 3, 5), true, 0},
      {"kind 4 Monday to Friday", Mod(4, 0x21, 0x65), Date(2016, 3, 5), true, 0},
      {"kind 6 week 1", Mod(6, 1), Date(2016, 3, 1), true, 1},
      {"kind 6 week 1, day 28", Mod(6, 1), Date(2016, 3, 28), true, 0},
      {"kind 8 summer", Mod(8, 6, 8), Date(2016, 7, 9), true, 1},
      {"kind 8 last two months", Mod(8, 2, 1, true), Date(2016, 11, 1), true, 1},
      {"kind 8 not the last two", Mod(8, 2, 1, true), Date(2016, 10, 31), true, 0},
      {"kind 9 Christmas", Mod(9, 24 << 4 | 12, 26 << 4), Date(2016, 12, 25), true, 1},
      {"kind 9 Christmas in June", Mod(9, 24 << 4 | 12, 26 << 4), Date(2016, 6, 25), true, 0},
      {"kind 10 Saturday's bit", Mod(10, 0x01), Date(2016, 3, 5), true, 1},
      {"kind 10 Sunday's bit, with a time", Mod(10, 0x40), Date(2016, 3, 5), true, 0},
      {"kind 10 Sunday's bit, no time", Mod(10, 0x40), Date(2016, 3, 5), false, 1},
      {"kind 10 Monday's bit, no time", Mod(10, 0x20), Date(2016, 3, 5), false, 0},
      {"kind 0", Mod(0, 0), Date(1999, 1, 1), true, 1},
      // Ranges of a repeating period whose start lies after their end run over its end.
      {"kind 8 November to February, January", Mod(8, 11, 2), Date(2016, 1, 15), true, 1},
      {"kind 8 November to February, December", Mod(8, 11, 2), Date(2016, 12, 1), true, 1},
      {"kind 8 November to February, June", Mod(8, 11, 2), Date(2016, 6, 15), true, 0},
      {"kind 2 day 350 to day 10, day 5", Mod(2, 350, 10), Date(2016, 1, 5), true, 1},
      {"kind 2 day 350 to day 10, day 100", Mod(2, 350, 10), Date(2016, 4, 9), true, 0},
      {"kind 9 November to February, days 1-31", Mod(9, 1 << 4 | 11, 31 << 4 | 2), Date(2016, 1, 20), true, 1},
      {"kind 9 November to February, in May", Mod(9, 1 << 4 | 11, 31 << 4 | 2), Date(2016, 5, 20), true, 0},
      {"kind 9 days 24 to 6 do not run over", Mod(9, 24 << 4 | 12, 6 << 4 | 12), Date(2016, 12, 3), true, 0},
      {"kind 4 Friday to Monday, Saturday", Mod(4, 0x61, 0x25), Date(2016, 3, 5), true, 1},
      {"kind 4 Friday to Monday, Wednesday", Mod(4, 0x61, 0x25), Date(2016, 3, 2), true, 0},
  };
  // When this time is withheld, kind 10 also accepts the following day: on a Saturday the Sunday
  // bit matches and the Monday bit does not.
  time_type const t = Time(10, 0);
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, mdb_is_time_in_dtm_range(&c.date, c.has_time ? &t : nullptr, nullptr, nullptr, nullptr,
                                                   &c.mod, 1, 0));
  }
}

// Sets the time window and the exception mark; the date part keeps the type's defaults.
MDB_dtm_type Window(uint16_t start, uint16_t end, bool exception) {
  MDB_dtm_type d;
  d.dtm_start_min = start, d.dtm_end_min = end, d.dtm_exception = exception;
  return d;
}

TEST(MdbTimeModifierTest, WindowsAndSunTimes) {
  struct Case_t {
    char const* what;
    MDB_dtm_type mod;
    time_type from, to;
    bool sun;
    // mode is the answer carried in. With no match, 1 stays 1, while 3 gives 0 for a missed
    // daytime window and 1 for an exception that does not hold. Of the expected answers, 1 means
    // the restriction holds, 0 that nothing matched, and 2 that an exception holds or a night
    // window was missed.
    uint8_t mode, expected;
  };
  // A plain window matches when the asked span overlaps it; an exception holds only when the span
  // lies wholly inside. Against 07-09 the span 8:50 to 9:10 therefore matches the plain window but
  // not the exception. A window with equal start and end matches at any hour. Without sun times a
  // night window matches even at noon and a daytime window does not.
  Case_t const cases[] = {
      {"07-09 overlap", Window(420, 540, false), Time(8, 50), Time(9, 10), false, 0, 1},
      {"07-09 before", Window(420, 540, false), Time(6, 0), Time(6, 59), false, 0, 0},
      {"07-09 exception, not inside", Window(420, 540, true), Time(8, 50), Time(9, 10), false, 0, 0},
      {"07-09 exception, inside", Window(420, 540, true), Time(7, 10), Time(8, 0), false, 0, 2},
      {"07-09 exception, first with mode 3", Window(420, 540, true), Time(8, 50), Time(9, 10), false, 3, 1},
      {"empty window", Window(600, 600, false), Time(1, 0), Time(1, 0), false, 0, 1},
      {"night at 21:00", Window(1501, 1500, false), Time(21, 0), Time(21, 10), true, 3, 1},
      {"night at 12:00", Window(1501, 1500, false), Time(12, 0), Time(12, 10), true, 3, 2},
      {"night, no sun times, 12:00", Window(1501, 1500, false), Time(12, 0), Time(12, 10), false, 3, 1},
      {"night, no sun times, 02:00", Window(1501, 1500, false), Time(2, 0), Time(2, 10), false, 3, 1},
      {"daytime at 12:00", Window(1500, 1501, false), Time(12, 0), Time(12, 10), true, 3, 1},
      {"daytime at 21:00", Window(1500, 1501, false), Time(21, 0), Time(21, 10), true, 3, 0},
      {"daytime, no sun times", Window(1500, 1501, false), Time(12, 0), Time(12, 10), false, 3, 0},
      {"no match keeps the mode", Window(420, 540, false), Time(12, 0), Time(12, 10), false, 1, 1},
      // A window whose start lies after its end runs over midnight.
      {"22-06 at 23:00", Window(1320, 360, false), Time(23, 0), Time(23, 10), false, 0, 1},
      {"22-06 at 05:00", Window(1320, 360, false), Time(5, 0), Time(5, 10), false, 0, 1},
      {"22-06 at 12:00", Window(1320, 360, false), Time(12, 0), Time(12, 10), false, 0, 0},
      {"22-06 from 21:50", Window(1320, 360, false), Time(21, 50), Time(22, 10), false, 0, 1},
      {"22-06 over midnight", Window(1320, 360, false), Time(23, 50), Time(0, 10), false, 0, 1},
      {"22-06 exception, inside", Window(1320, 360, true), Time(23, 50), Time(0, 10), false, 0, 2},
      {"22-06 exception, at 01:00", Window(1320, 360, true), Time(1, 0), Time(1, 10), false, 0, 2},
      {"22-06 exception, from 21:50", Window(1320, 360, true), Time(21, 50), Time(22, 10), false, 0, 0},
      {"22-06 exception, at 12:00", Window(1320, 360, true), Time(12, 0), Time(12, 10), false, 0, 0},
  };
  date_type const date = Date(2016, 3, 5);
  // With these, night runs from 20:00 to 06:00, so 21:00 is night and 12:00 is day.
  time_type const sunrise = Time(6, 0), sunset = Time(20, 0);
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, mdb_is_time_in_dtm_range(&date, &c.from, &c.to, c.sun ? &sunrise : nullptr,
                                                   c.sun ? &sunset : nullptr, &c.mod, 1, c.mode));
  }
  // Without a time of day every window matches; without a date the restriction holds.
  MDB_dtm_type const w = Window(420, 540, false);
  EXPECT_EQ(1, mdb_is_time_in_dtm_range(&date, nullptr, nullptr, nullptr, nullptr, &w, 1, 0));
  time_type const noon = Time(12, 0);
  EXPECT_EQ(1, mdb_is_time_in_dtm_range(nullptr, &noon, nullptr, nullptr, nullptr, &w, 1, 0));
  // time_to defaults to time_from.
  time_type const eight = Time(8, 0);
  EXPECT_EQ(1, mdb_is_time_in_dtm_range(&date, &eight, nullptr, nullptr, nullptr, &w, 1, 0));
  EXPECT_EQ(0, mdb_is_time_in_dtm_range(&date, &noon, nullptr, nullptr, nullptr, &w, 1, 0));
  // With a count of 0 there is nothing to match, and even mode 3 gives 0.
  EXPECT_EQ(0, mdb_is_time_in_dtm_range(&date, &noon, nullptr, nullptr, nullptr, &w, 0, 3));
  // An exception that holds stops the test: a later match does not count.
  MDB_dtm_type const two[] = {Window(420, 540, true), Window(0, 1439, false)};
  EXPECT_EQ(2, mdb_is_time_in_dtm_range(&date, &eight, nullptr, nullptr, nullptr, two, 2, 3));
}

TEST_F(MdbTimeModifiers, ReadAndTestInChunks) {
  // Twelve Sundays-only modifiers, then one that matches 2016-03-05 (a Saturday) on day 5:
  // the answer comes from the second chunk.
  std::vector<DateTimeMod_t> mods(13);
  // Sundays do not match the Saturday tested, so the first twelve decide nothing. A time is passed
  // as well, since without one the Sunday bit would match.
  for (auto& m : mods) m.kind = 10, m.from = 0x40;
  mods[12].kind = 3, mods[12].from = 5;
  date_type const date = Date(2016, 3, 5);
  time_type const noon = Time(12, 0);
  EXPECT_EQ(MDB_OK, mdb_read_time_in_dtm_range(&date, &noon, nullptr, nullptr, nullptr, 0, 0,
                                               File(tlx::mapbuild::EncodeDateTimeMods(mods))));
  // Day 6 no longer matches the 5th, so both chunks are read without a match and the answer is
  // MDB_NONE.
  mods[12].from = 6;
  EXPECT_EQ(MDB_NONE, mdb_read_time_in_dtm_range(&date, &noon, nullptr, nullptr, nullptr, 0, 0,
                                                 File(tlx::mapbuild::EncodeDateTimeMods(mods))));
  // An exception window that holds in the first chunk: the restriction does not hold.
  mods[12].from = 5;
  // The exception runs from 10:00 to 13:00 and contains noon. The last modifier matches the date
  // again, so MDB_NONE can come only from the exception ending the search.
  mods[0].kind = 0, mods[0].exception = true, mods[0].window = DateTimeMod_t::kTimes, mods[0].startMin = 600,
  mods[0].endMin = 780;
  EXPECT_EQ(MDB_NONE, mdb_read_time_in_dtm_range(&date, &noon, nullptr, nullptr, nullptr, 0, 0,
                                                 File(tlx::mapbuild::EncodeDateTimeMods(mods))));
  // The night window of a lone marker byte, sunrise 06:00 and sunset 20:00.
  DateTimeMod_t night;
  night.window = DateTimeMod_t::kNight;
  mdb_file_type const f = File(tlx::mapbuild::EncodeDateTimeMods({night}));
  time_type const sunrise = Time(6, 0), sunset = Time(20, 0), nine = Time(21, 0);
  // 21:00 lies after sunset and gives MDB_OK; noon, on the same file, gives MDB_NONE.
  EXPECT_EQ(MDB_OK, mdb_read_time_in_dtm_range(&date, &nine, nullptr, &sunrise, &sunset, 0, 0, f));
  EXPECT_EQ(MDB_NONE, mdb_read_time_in_dtm_range(&date, &noon, nullptr, &sunrise, &sunset, 0, 0, f));
  // A stored window from 22:00 to 06:00 holds late in the evening, not at noon.
  DateTimeMod_t late;
  // The start, 1320, is greater than the end, 360, which makes the window run over midnight after
  // the trip through the file too.
  late.window = DateTimeMod_t::kTimes, late.startMin = 22 * 60, late.endMin = 6 * 60;
  mdb_file_type const g = File(tlx::mapbuild::EncodeDateTimeMods({late}));
  time_type const eleven = Time(23, 0);
  EXPECT_EQ(MDB_OK, mdb_read_time_in_dtm_range(&date, &eleven, nullptr, nullptr, nullptr, 0, 0, g));
  EXPECT_EQ(MDB_NONE, mdb_read_time_in_dtm_range(&date, &noon, nullptr, nullptr, nullptr, 0, 0, g));
  // A bad kind is returned.
  EXPECT_EQ(MDB_FAIL, mdb_read_time_in_dtm_range(&date, &noon, nullptr, nullptr, nullptr, 0, 0,
                                                 File({0x60, 0x81, 0x00})));
}

}  // namespace
