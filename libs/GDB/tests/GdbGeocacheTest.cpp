// Geocache data (stream form by data version, the logs side file "GeocacheLogs/<GUID>",
// the thread form, the name tables) and geocache visits.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DocInfo.h"
#include "GDB_GeocacheData.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_OldGeocacheData.h"
#include "GdbTestStreams.h"
#include "THR_Exception.h"
#include "THR_Stack.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"

namespace fs = std::filesystem;
using gdb::GeocacheData_t;
using gdb::GeocacheVisit_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Text;
using gdbtest::I32;
using gdbtest::U32;

namespace gdbgeocachetest {

using Log_t = GeocacheData_t::Log_t;
using TravelBug_t = GeocacheData_t::TravelBug_t;

// Copies the value's bytes as they lie in memory, so V must be trivially copyable. The result
// follows the byte order of the host and, for a wide character, the size of wchar_t there.
template <class V>
Bytes Raw(V v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// The same i gives an equal log each time, so a test can call this again to get the expected
// value. i must be a single digit: the date puts a fixed 0 before it, so 7 gives 2021-05-07 and 10
// would give 2021-05-010.
Log_t MakeLog(int i) {
  Log_t log;
  log.date = L"2021-05-0" + std::to_wstring(i) + L"T10:00:00Z";
  log.type = L"Found it";
  log.AddFinder({L"F" + std::to_wstring(i), L"Finder \u00e9"});
  log.AddFinder({L"G", L"Second"});
  log.AddText({L"TFTC " + std::to_wstring(i), L"False"});
  log.AddLogWpt(geo::Position_t(100000 * i, -200000 * i));
  log.id = L"L" + std::to_wstring(i);
  return log;
}

// Every field set, lists of more than one element so that order shows.
GeocacheData_t Sample() {
  GeocacheData_t g;
  g.Name(L"Ridge Cache \u00e9");
  g.PlacedBy(L"Ann");
  g.AddOwner({L"1", L"Ann"});
  g.AddOwner({L"2", L"Bob"});
  g.Type(L"Traditional Cache");
  g.Container(L"Small");
  // Difficulty and terrain are multiples of a half. Below version 146 ratings are stored as text
  // rounded to halves, and 1.5 and 2.5 come through that unchanged, so ExpectSame can compare them
  // exactly for 144 and 145 as well.
  g.Difficulty(1.5f);
  g.Terrain(2.5f);
  g.Awesomeness(3.0f);
  g.Size(4.0f);
  g.Country(L"Austria");
  g.State(L"Tyrol");
  g.AddShortDescription({L"<b>short</b>", true});
  g.AddShortDescription({L"plain", false});
  g.AddLongDescription({L"long text", false});
  g.EncodedHints(L"Haqre n ebpx");
  g.AddLog(MakeLog(1));
  g.AddLog(MakeLog(2));
  g.AddTravelBug({L"Bug", L"TB1", L"ref1"});
  g.AddTag(L"scenic");
  g.AddTag(L"\u6771\u4eac");
  g.Id(L"GC12345");
  g.Available(L"True");
  g.Archived(L"False");
  g.IsOpenCaching(true);
  return g;
}

// The fields of the stream form; `full` compares the fields stored from 146 on too.
void ExpectSame(GeocacheData_t const& a, GeocacheData_t const& b, bool full = true) {
  // The GUID and the path of the logs are not compared here, since they differ between a record
  // and its inline copy; tests that care about them check them separately. Asking for Logs() also
  // loads a side file that has not been read yet, so this call changes what is loaded.
  EXPECT_EQ(a.Name(), b.Name());
  EXPECT_EQ(a.PlacedBy(), b.PlacedBy());
  EXPECT_EQ(a.Owners(), b.Owners());
  EXPECT_EQ(a.Type(), b.Type());
  EXPECT_EQ(a.Container(), b.Container());
  EXPECT_EQ(a.Difficulty(), b.Difficulty());
  EXPECT_EQ(a.Terrain(), b.Terrain());
  EXPECT_EQ(a.Country(), b.Country());
  EXPECT_EQ(a.State(), b.State());
  EXPECT_EQ(a.ShortDescriptions(), b.ShortDescriptions());
  EXPECT_EQ(a.LongDescriptions(), b.LongDescriptions());
  EXPECT_EQ(a.EncodedHints(), b.EncodedHints());
  EXPECT_EQ(a.Logs(), b.Logs());
  EXPECT_EQ(a.TravelBugs(), b.TravelBugs());
  EXPECT_EQ(a.Id(), b.Id());
  EXPECT_EQ(a.Available(), b.Available());
  EXPECT_EQ(a.Archived(), b.Archived());
  EXPECT_EQ(a.IsOpenCaching(), b.IsOpenCaching());
  // Awesomeness, size and tags have no place in the layout below 146 and come back as defaults, so
  // callers pass false for those versions.
  if (full) {
    EXPECT_EQ(a.Awesomeness(), b.Awesomeness());
    EXPECT_EQ(a.Size(), b.Size());
    EXPECT_EQ(a.Tags(), b.Tags());
  }
}

// The payload of the data in a document with the folder (empty: none), texts in UTF-8 as
// the owning waypoint sets them.
Bytes Record(GeocacheData_t const& g, std::wstring const& folder, unsigned short data = 188,
             unsigned short header = 102) {
  // With a folder given, writing also stores the logs file there and sets the path that
  // g.LogsPath() returns, even though g is const. Some tests call this for that effect alone and
  // drop the bytes.
  bin::stringstream stream;
  doc::Output_t out(stream, gdbtest::Info(data, header), folder);
  out.Stream().encodingp(win::Utf8Encoding());
  g.Write(out);
  return stream.Buffer();
}

// The versions must be the ones the bytes were written with, as they pick the layout. A false
// result means the stream failed; the tests then expect g to hold what it held before the call.
bool ReadRecord(GeocacheData_t& g, Bytes const& bytes, std::wstring const& folder, unsigned short data = 188,
                unsigned short header = 102) {
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, gdbtest::Info(data, header), false, folder);
  in.Stream().encodingg(win::Utf8Encoding());
  g.Read(in);
  return stream.good();
}

// A record file's folder with "GeocacheLogs/" made, as the database writer does.
class Folder_t : public tlx::test::TempFolder_t {
 public:
  Folder_t() : TempFolder_t("gdbgc") { fs::create_directory(mFolder / "GeocacheLogs"); }
  // The closing slash is part of the folder text: the expected paths are built by appending
  // "GeocacheLogs/" straight to it.
  std::wstring Text() const { return base::string::FromUtf8(mFolder.string()) + L"/"; }
  fs::path LogsFile(std::string const& guid) const { return mFolder / "GeocacheLogs" / guid; }
  std::size_t LogsFileCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(mFolder / "GeocacheLogs"), {}));
  }
};

// ---- Stream form --------------------------------------------------------------------

TEST(GdbGeocacheData, GoldenBytes) {
  // The texts are mostly single letters that differ from field to field, so two fields written in
  // the wrong order would change the bytes.
  GeocacheData_t g;
  g.Name(L"N\u00e9");
  g.PlacedBy(L"P");
  g.AddOwner({L"o", L"O"});
  g.Type(L"T");
  g.Container(L"C");
  // Neither 1.74 nor -0.75 is a multiple of a half. The current layout must keep them as raw
  // floats, while the old one turns them into "1.5" and "-1".
  g.Difficulty(1.74f);
  g.Terrain(-0.75f);
  g.Awesomeness(2.0f);
  g.Size(0.5f);
  g.Country(L"A");
  g.State(L"S");
  g.AddLongDescription({L"d", true});
  g.EncodedHints(L"h");
  Log_t log;
  log.date = L"D";
  log.type = L"Y";
  log.AddFinder({L"f", L"F"});
  log.AddText({L"x", L"e"});
  log.AddLogWpt(geo::Position_t(-5, 7));
  log.id = L"i";
  g.AddLog(log);
  g.AddTravelBug({L"b", L"B", L"r"});
  g.AddTag(L"t");
  g.Id(L"G");
  g.Available(L"True");
  g.Archived(L"False");
  g.IsOpenCaching(true);

  // These pieces are common to both layouts, which differ in the form of the ratings, the group
  // counts and the tags. Texts end with a zero byte and lists start with a four-byte count.
  const Bytes head = Cat({Text("N\xC3\xA9"), Text("P"), U32(1), Text("o"), Text("O"), Text("T"), Text("C")});
  // An empty list is a count of 0 with nothing after it: there is no short description, so U32(0)
  // stands directly before the count of the long ones.
  const Bytes middle = Cat({Text("A"), Text("S"), U32(0), U32(1), Text("d"), Bytes{1}, Text("h"), Text("G"), Text("True"),
                            Text("False"), Bytes{1}});
  // The log without the count in front of it, because the old layout puts two counts there: one
  // for the groups and one for the logs in the group.
  const Bytes logsOnly = Cat({Text("D"), Text("Y"), U32(1), Text("f"), Text("F"), U32(1), Text("x"), Text("e"), U32(1), I32(-5),
                              I32(7), Text("i")});
  const Bytes bug = Cat({Text("b"), Text("B"), Text("r")});

  const Bytes current = Cat({head, Raw(1.74f), Raw(-0.75f), Raw(2.0f), Raw(0.5f), middle, U32(1), logsOnly, U32(1),
                             bug, U32(1), Text("t")});
  // Below 146: ratings as texts rounded to halves, group counts 1, no tags.
  const Bytes old = Cat({head, Text("1.5"), Text("-1"), middle, U32(1), U32(1), logsOnly, U32(1), U32(1), bug});
  for (unsigned short header : {101, 102}) {
    // The header version must make no difference to these bytes. The data version decides: 146 is
    // the first with the current layout and 145 the last with the old one.
    EXPECT_EQ(Record(g, L"", 188, header), current);
    EXPECT_EQ(Record(g, L"", 146, header), current);
    EXPECT_EQ(Record(g, L"", 145, header), old);
  }

  // Every cut of either record fails the read and changes nothing.
  for (auto const& [bytes, version] : {std::pair{current, 188}, std::pair{old, 145}}) {
    // n is the number of bytes kept, from none up to one less than the whole record. The full
    // length is left out because that read succeeds.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      // The target starts out filled, so a read that assigned fields as it went and failed later
      // would show up as a difference from Sample().
      GeocacheData_t kept = Sample();
      EXPECT_FALSE(ReadRecord(kept, Bytes(bytes.begin(), bytes.begin() + n), L"", version)) << n;
      ExpectSame(kept, Sample());
    }
  }
}

TEST(GdbGeocacheData, RoundTripAcrossVersionsInline) {
  const GeocacheData_t g = Sample();
  // 145 and 146 lie on either side of the layout change; 144 and 188 are further out on each side.
  for (unsigned short data : {144, 145, 146, 188}) {
    for (unsigned short header : {101, 102}) {
      SCOPED_TRACE(testing::Message() << "data " << data << " header " << header);
      GeocacheData_t read;
      ASSERT_TRUE(ReadRecord(read, Record(g, L"", data, header), L"", data, header));
      ExpectSame(read, g, data >= 146);
      if (data < 146) {
        EXPECT_EQ(read.Awesomeness(), 0.0f);
        EXPECT_TRUE(read.Tags().empty());
      }
      // Logs read inline get a GUID of their own, and no file.
      EXPECT_EQ(read.LogsGuid().size(), 36u);
      EXPECT_NE(read.LogsGuid(), g.LogsGuid());
      EXPECT_TRUE(read.LogsPath().empty());
    }
  }
}

TEST(GdbGeocacheData, RatingTextsBelow146) {
  struct Case_t {
    float rating;
    char const* text;
  };
  // Ratings go to the nearest half, with ties away from zero. 1.74 doubles to 3.48, rounds to 3
  // and gives 1.5. 4.25 doubles to 8.5, rounds to 9 and gives 4.5, where rounding ties to even
  // would give 4. -0.75 doubles to -1.5, rounds to -2 and gives -1.
  for (Case_t c : {Case_t{1.74f, "1.5"}, Case_t{1.75f, "2"}, Case_t{-0.75f, "-1"}, Case_t{2.0f, "2"},
                   Case_t{0.0f, "0"}, Case_t{4.25f, "4.5"}, Case_t{12345.6f, "12345.5"}}) {
    GeocacheData_t g;
    g.Difficulty(c.rating);
    const Bytes bytes = Record(g, L"", 145);
    // After the name, placed by, owner count, type and container: 8 bytes.
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 8 + static_cast<long>(std::strlen(c.text)) + 1), Text(c.text))
        << c.rating;
  }
  // Reading: a decimal text; anything else fails the whole read.
  const Bytes before = Cat({Text(""), Text(""), U32(0), Text(""), Text("")});
  // The last four counts are one log group holding no logs, then one travel-bug group holding no
  // bugs, which is how the layout below 146 puts empty lists.
  const Bytes after = Cat({Text(""), Text(""), U32(0), U32(0), Text(""), Text(""), Text(""), Text(""), Bytes{0}, U32(1), U32(0),
                           U32(1), U32(0)});
  GeocacheData_t read;
  ASSERT_TRUE(ReadRecord(read, Cat({before, Text("2.5"), Text("3"), after}), L"", 145));
  EXPECT_EQ(read.Difficulty(), 2.5f);
  EXPECT_EQ(read.Terrain(), 3.0f);
  // Only the terrain is bad; the difficulty before it is a valid 1. As Sample() has a difficulty
  // of 1.5, the comparison shows that a value read before the failure is not kept either.
  for (char const* bad : {"abc", "", "2,5", " 2", "nan", "2.5x"}) {
    GeocacheData_t kept = Sample();
    EXPECT_FALSE(ReadRecord(kept, Cat({before, Text("1"), Text(bad), after}), L"", 145)) << bad;
    ExpectSame(kept, Sample());
  }
}

// ---- The logs side file -----------------------------------------------------------

TEST(GdbGeocacheLogs, WrittenOnceAndLoadedWhenAskedFor) {
  Folder_t folder;
  GeocacheData_t g = Sample();
  // The GUID is there before anything is written, and it becomes the name of the side file.
  const std::string guid = g.LogsGuid();
  ASSERT_EQ(guid.size(), 36u);
  const Bytes record = Record(g, folder.Text());
  EXPECT_EQ(g.LogsPath(), folder.Text() + L"GeocacheLogs/" + base::string::FromUtf8(guid));
  ASSERT_TRUE(fs::is_regular_file(folder.LogsFile(guid)));
  EXPECT_EQ(folder.LogsFileCount(), 1u);

  // The file: the record file's header, then the logs block of the inline form.
  const Bytes stored = folder.ReadFile("GeocacheLogs/" + guid);
  // Only the header is wanted, so the output below is made and dropped with nothing written
  // through it.
  bin::stringstream header;
  { doc::Output_t out(gdb::DatabaseInfo(), header); }
  const Bytes inlineRecord = Record(g, L"");
  // Both records are the same up to the logs. After them the record with a file has the GUID text
  // (36 characters and a zero, 37 bytes), the tag count (4) and the two tags ("scenic" and its
  // zero, 7; two characters of three UTF-8 bytes and a zero, 7). Taking these off its size gives
  // the offset at which the block starts in the inline record; the block ends before the count and
  // the tags.
  const Bytes block(inlineRecord.begin() + static_cast<long>(record.size() - 37 - 4 - 7 - 7),
                    inlineRecord.end() - 4 - 7 - 7);
  EXPECT_EQ(stored, Cat({header.Buffer(), block}));

  // The record holds the GUID in place of the block.
  EXPECT_EQ(Bytes(record.end() - 4 - 7 - 7 - 37, record.end() - 4 - 7 - 7), Text(guid));

  // Written again: the file of the GUID is left as it is.
  folder.MakeTextFile("GeocacheLogs/" + guid, "marker");
  // The record must come out the same while the file keeps its "marker" text; a second write of
  // the file would have replaced it. The real contents are put back afterwards for the reads
  // below.
  EXPECT_EQ(Record(g, folder.Text()), record);
  EXPECT_EQ(folder.ReadTextFile("GeocacheLogs/" + guid), "marker");
  folder.MakeFile("GeocacheLogs/" + guid, stored);

  // Read back: stored, not loaded, until asked for.
  GeocacheData_t read;
  ASSERT_TRUE(ReadRecord(read, record, folder.Text()));
  EXPECT_EQ(read.LogsGuid(), guid);
  EXPECT_EQ(read.LogsPath(), g.LogsPath());
  // This comparison is the first to ask for the logs, so it is also what makes the side file load.
  ExpectSame(read, g);
  // Logs without travel bugs: asking for the bugs does not load the logs twice.
  GeocacheData_t noBugs;
  noBugs.AddLog(MakeLog(3));
  GeocacheData_t back;
  ASSERT_TRUE(ReadRecord(back, Record(noBugs, folder.Text()), folder.Text()));
  // The first request for bugs loads the file and finds none. An empty bug list must not be taken
  // for "not loaded yet", or the second request would load again and Logs() would hold two
  // entries.
  EXPECT_TRUE(back.TravelBugs().empty());
  EXPECT_EQ(back.Logs().size(), 1u);
  EXPECT_TRUE(back.TravelBugs().empty());
  EXPECT_EQ(back.Logs().size(), 1u);
}

TEST(GdbGeocacheLogs, NoLogsNoFile) {
  Folder_t folder;
  GeocacheData_t g;
  g.Name(L"x");
  const Bytes record = Record(g, folder.Text());
  EXPECT_EQ(folder.LogsFileCount(), 0u);
  GeocacheData_t read;
  ASSERT_TRUE(ReadRecord(read, record, folder.Text()));
  // A record written without logs or bugs carries an empty GUID text, and reading it back must not
  // make up a new GUID, unlike the read of inline logs.
  EXPECT_TRUE(read.LogsGuid().empty());
  EXPECT_TRUE(read.LogsPath().empty());
}

TEST(GdbGeocacheLogs, InlineLogsGetTheirOwnFile) {
  Folder_t folder;
  GeocacheData_t read;
  ASSERT_TRUE(ReadRecord(read, Record(Sample(), L""), L""));
  // Called for its effect only: the logs that came in inline have a GUID but no path, and this
  // write gives them their file. The next write finds the file already there.
  Record(read, folder.Text());
  ASSERT_TRUE(fs::is_regular_file(folder.LogsFile(read.LogsGuid())));
  GeocacheData_t again;
  ASSERT_TRUE(ReadRecord(again, Record(read, folder.Text()), folder.Text()));
  ExpectSame(again, Sample());
}

TEST(GdbGeocacheLogs, MissingUnreadableAndLinkedFiles) {
  Folder_t folder;
  Folder_t other;
  GeocacheData_t g = Sample();
  const Bytes record = Record(g, folder.Text());
  // Kept for later: these valid contents are cut short for the damaged file and also become the
  // target of the link.
  const Bytes stored = folder.ReadFile("GeocacheLogs/" + g.LogsGuid());

  // Missing: empty logs, the path let go.
  fs::remove(folder.LogsFile(g.LogsGuid()));
  GeocacheData_t missing;
  // The read itself still succeeds, because the record holds only the GUID. That the file is gone
  // shows when Logs() is asked for.
  ASSERT_TRUE(ReadRecord(missing, record, folder.Text()));
  EXPECT_TRUE(missing.Logs().empty());
  EXPECT_TRUE(missing.LogsPath().empty());

  // Unreadable: empty logs, nothing thrown.
  for (Bytes const& junk : {Bytes{'P', 'v'}, Bytes(stored.begin(), stored.end() - 3)}) {
    // The first junk is just two bytes. The second lacks the last three bytes and so breaks off
    // inside the travel bug's text "ref1", after both logs. Logs() must still be empty: the file
    // counts as a whole or not at all.
    folder.MakeFile("GeocacheLogs/" + g.LogsGuid(), junk);
    GeocacheData_t damaged;
    ASSERT_TRUE(ReadRecord(damaged, record, folder.Text()));
    EXPECT_TRUE(damaged.Logs().empty());
    EXPECT_TRUE(damaged.TravelBugs().empty());
  }

  // A link in the file's place is not read through.
  fs::remove(folder.LogsFile(g.LogsGuid()));
  // The target holds complete, valid logs, so following the link would give two entries. The
  // damaged file was removed first because create_symlink throws when the path already exists.
  const std::wstring target = other.MakeFile("logs", stored);
  fs::create_symlink(base::string::ToUtf8(target), folder.LogsFile(g.LogsGuid()));
  GeocacheData_t linked;
  ASSERT_TRUE(ReadRecord(linked, record, folder.Text()));
  EXPECT_TRUE(linked.Logs().empty());
  // And Cleanup removes the link, never its target.
  linked.Cleanup();
  // symlink_status looks at the link itself, whereas a plain exists() on the path would follow it
  // to the target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder.LogsFile(g.LogsGuid()))));
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(target)));
}

TEST(GdbGeocacheLogs, GuidTextsThatAreNotGuidsNameNoFile) {
  Folder_t folder;
  folder.MakeTextFile("victim", "keep");
  GeocacheData_t g;
  g.Name(L"x");
  const Bytes plain = Record(g, folder.Text());  // ends with the empty GUID and no tags
  // Cuts off the empty GUID text (1 byte) and the tag count (4 bytes), so that a test text can be
  // put in the GUID's place and a new tag count of 0 added after it.
  const Bytes prefix(plain.begin(), plain.end() - 1 - 4);
  // Besides the paths there are two near misses: 36 characters that are not hex digits, and hex
  // digits that are one character short.
  for (std::string const& bad : {std::string("../victim"), std::string("../../../../../../../../../../victim/"),
                                 std::string("/etc/passwd"), std::string(36, 'g'), std::string(35, 'A')}) {
    SCOPED_TRACE(bad);
    GeocacheData_t read;
    // A text that is no GUID does not fail the read. It is dropped, leaving no GUID, no path and
    // no logs, so Cleanup has nothing to delete.
    ASSERT_TRUE(ReadRecord(read, Cat({prefix, Text(bad), U32(0)}), folder.Text()));
    EXPECT_TRUE(read.LogsGuid().empty());
    EXPECT_TRUE(read.LogsPath().empty());
    EXPECT_TRUE(read.Logs().empty());
    read.Cleanup();
    EXPECT_EQ(gdb::LogsFilePath(folder.Text(), bad), L"");
  }
  EXPECT_EQ(folder.ReadTextFile("victim"), "keep");
  EXPECT_EQ(gdb::LogsFilePath(L"", std::string(36, 'A')), L"");
  EXPECT_EQ(gdb::LogsFolder(L"/db/"), L"/db/GeocacheLogs/");

  // A path handed over on a thread stack names no file outside the logs folder either.
  GeocacheData_t forged;
  forged.Name(L"x");
  thr::Stack_t stack;
  forged.Push(stack);
  // Replace the pushed (empty) path, the last value on the stack, with another file.
  std::wstring empty;
  // Values leave the stack in the reverse order of pushing, so the path can be swapped without
  // touching the others.
  stack >> empty;
  stack << std::wstring(folder.PathOf("victim"));
  forged.Pop(stack);
  // Pop takes the path over as it came. It is therefore Cleanup that has to leave a file outside
  // the logs folder alone.
  EXPECT_EQ(forged.LogsPath(), folder.PathOf("victim"));
  forged.Cleanup();
  EXPECT_EQ(folder.ReadTextFile("victim"), "keep");
}

TEST(GdbGeocacheLogs, AddingToStoredLogsKeepsTheStoredOnes) {
  Folder_t folder;
  GeocacheData_t g = Sample();
  const Bytes record = Record(g, folder.Text());
  const std::string first = g.LogsGuid();

  GeocacheData_t read;
  ASSERT_TRUE(ReadRecord(read, record, folder.Text()));
  // The change has to load the stored logs first and then take a new GUID. The file of an existing
  // GUID is not written again, so under the old GUID the added log would never reach the disk.
  read.AddLog(MakeLog(7));  // the stored logs are not loaded yet
  EXPECT_NE(read.LogsGuid(), first);
  EXPECT_TRUE(read.LogsPath().empty());
  // Two stored logs and the added one, in that order.
  ASSERT_EQ(read.Logs().size(), 3u);
  EXPECT_EQ(read.Logs()[0], MakeLog(1));
  EXPECT_EQ(read.Logs()[2], MakeLog(7));
  EXPECT_EQ(read.TravelBugs().size(), 1u);

  GeocacheData_t saved;
  ASSERT_TRUE(ReadRecord(saved, Record(read, folder.Text()), folder.Text()));
  EXPECT_EQ(saved.Logs().size(), 3u);
  EXPECT_EQ(saved.TravelBugs().size(), 1u);
  // The old file stays as written (an undo copy may still name it).
  GeocacheData_t old;
  ASSERT_TRUE(ReadRecord(old, record, folder.Text()));
  EXPECT_EQ(old.Logs().size(), 2u);

  GeocacheData_t bugs;
  ASSERT_TRUE(ReadRecord(bugs, record, folder.Text()));
  // Adding a bug follows the same path: the stored lists are loaded first, so one stored bug and
  // the new one make two, and both logs are still there.
  bugs.AddTravelBug({L"Second", L"TB2", L""});
  EXPECT_EQ(bugs.Logs().size(), 2u);
  EXPECT_EQ(bugs.TravelBugs().size(), 2u);
}

TEST(GdbGeocacheLogs, UnloadedLogsComeAlongToOtherDocuments) {
  Folder_t folder;
  Folder_t other;
  GeocacheData_t g = Sample();
  const Bytes record = Record(g, folder.Text());

  // Saved into another folder before anything asked for the logs.
  GeocacheData_t moved;
  ASSERT_TRUE(ReadRecord(moved, record, folder.Text()));
  // The other folder has no file for this GUID, so the write must bring the logs over from the
  // first folder. A record with the GUID alone would read back with empty logs, as it does for a
  // missing file.
  const Bytes movedRecord = Record(moved, other.Text());
  GeocacheData_t there;
  ASSERT_TRUE(ReadRecord(there, movedRecord, other.Text()));
  ExpectSame(there, Sample());

  // Written inline (an export) before anything asked for the logs.
  GeocacheData_t exported;
  ASSERT_TRUE(ReadRecord(exported, record, folder.Text()));
  GeocacheData_t back;
  ASSERT_TRUE(ReadRecord(back, Record(exported, L""), L""));
  ExpectSame(back, Sample());
}

TEST(GdbGeocacheLogs, CleanupAndDuplicate) {
  Folder_t folder;
  GeocacheData_t g = Sample();
  const Bytes record = Record(g, folder.Text());

  GeocacheData_t copy;
  ASSERT_TRUE(ReadRecord(copy, record, folder.Text()));
  // If the copy kept the GUID, both objects would name one file, and the Cleanup of g further down
  // would delete the logs of the copy too.
  copy.Duplicate();  // loads the logs and lets go of the file
  EXPECT_NE(copy.LogsGuid(), g.LogsGuid());
  EXPECT_TRUE(copy.LogsPath().empty());
  EXPECT_EQ(copy.Logs().size(), 2u);

  g.Cleanup();
  EXPECT_EQ(folder.LogsFileCount(), 0u);
  EXPECT_TRUE(g.LogsPath().empty());
  EXPECT_EQ(g.Logs().size(), 2u);  // the lists in memory stay
  g.Cleanup();                     // nothing left to delete

  // The file of g is gone by now; the copy can still be written because Duplicate brought its logs
  // into memory.
  Record(copy, folder.Text());
  EXPECT_TRUE(fs::is_regular_file(folder.LogsFile(copy.LogsGuid())));
}

// ---- Thread form and name tables --------------------------------------------------

TEST(GdbGeocacheData, PushPop) {
  Folder_t folder;
  GeocacheData_t g = Sample();
  Record(g, folder.Text());  // a GUID and a path
  thr::Stack_t stack;
  // Lies below the record on the stack, to show that Pop takes exactly as many bytes as Push put
  // there.
  stack << 42;
  g.Push(stack);
  GeocacheData_t popped;
  popped.Pop(stack);
  ExpectSame(popped, g);
  EXPECT_EQ(popped.LogsGuid(), g.LogsGuid());
  EXPECT_EQ(popped.LogsPath(), g.LogsPath());
  int marker = 0;
  stack >> marker;
  EXPECT_EQ(marker, 42);
  EXPECT_TRUE(stack.empty());

  // The layout: the last value pushed is the path, before it the GUID.
  thr::Stack_t one;
  GeocacheData_t small;
  small.Name(L"ab");
  small.Push(one);
  const Bytes bytes(one.begin(), one.end());
  // A text is stored as its characters followed by an eight-byte length, so that it can be read
  // from the top: two wide characters of 4 bytes and the length make 16 bytes.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), Cat({Raw(L'a'), Raw(L'b'), Raw(uint64_t{2})}));
  // The GUID and the path are both empty here and consist of their lengths alone, 8 bytes each.
  // With the single byte before them that makes 17.
  EXPECT_EQ(Bytes(bytes.end() - 17, bytes.end()), Cat({Bytes{0}, Raw(uint64_t{0}), Raw(uint64_t{0})}));

  // Taking more than the stack holds fails.
  thr::Stack_t cut(one.begin(), one.end() - 20);
  // The 20 bytes cut off are the lengths of path and GUID, 16 bytes, and four more bytes of the
  // values below them.
  GeocacheData_t kept;
  EXPECT_THROW(kept.Pop(cut), thr::BadStackException_t);
}

TEST(GdbGeocacheData, ConversionFromTheOlderRecord) {
  gdb::GeocacheData100to143_t old;
  old.name = std::wstring(L"Old Mill");
  old.type = std::wstring(L"Traditional Cache");
  old.owners = {{L"7", L"Ann"}, {L"9", L"Bo"}};
  old.shortDescriptions = {{L"short", false}};
  old.longDescriptions = {{L"<b>long</b>", true}, {L"plain", false}};
  old.id = L"GC123";
  old.available = L"True";
  old.archived = L"False";
  gdb::GeocacheData100to143_t::Log_t first;
  first.date = std::wstring(L"2009-04-01");
  first.finders = {{L"1", L"Cy"}};
  first.texts = {{L"found it", L"False"}};
  // The older position has an altitude, 12.5 here; the converted log keeps only the position.
  first.logWpts = {geo::PositionWithAlt_t(geo::Position_t(100, 200), glo::Optional_t<double>(12.5))};
  gdb::GeocacheData100to143_t::Log_t second;
  second.type = std::wstring(L"Found it");
  second.id = std::wstring(L"L2");
  gdb::GeocacheData100to143_t::Log_t third;
  // The groups are joined into one list in order. The empty one in the middle must add nothing, so
  // three logs are expected, the last of them equal to a default log.
  old.logGroups = {{first, second}, {}, {third}};
  gdb::GeocacheData100to143_t::TravelBug_t bug{std::wstring(L"Bug"), L"TB1", L"R1"};
  gdb::GeocacheData100to143_t::TravelBug_t unnamed{{}, L"TB2", L"R2"};
  old.travelBugGroups = {{bug}, {unnamed}};

  // Ratings: the whole text a decimal number, else unknown.
  const struct {
    const wchar_t* text;  // nullptr: absent
    float rating;
  } ratings[] = {{nullptr, 0.0f}, {L"2.5", 2.5f}, {L"4", 4.0f}, {L"", 0.0f}, {L"abc", 0.0f},
                 {L"3.5 stars", 0.0f}, {L"1e40", 0.0f}, {L"nan", 0.0f}, {L"٤", 0.0f}};
  // Unlike a bad rating text in a stream, which fails the read, a bad one here becomes 0. "1e40"
  // is a number but beyond the range of a float, and the last row is a digit outside ASCII.
  for (auto const& row : ratings) {
    old.difficulty = row.text ? glo::Optional_t<std::wstring>(std::wstring(row.text)) : glo::Optional_t<std::wstring>();
    old.terrain = old.difficulty;
    const GeocacheData_t converted(old);
    const std::wstring shown = row.text ? row.text : L"(absent)";
    EXPECT_EQ(converted.Difficulty(), row.rating) << shown;
    EXPECT_EQ(converted.Terrain(), row.rating) << shown;
  }

  // The same record is converted twice so that the two GUIDs can be compared below.
  const GeocacheData_t a(old);
  const GeocacheData_t b(old);
  EXPECT_EQ(a.Name(), L"Old Mill");
  EXPECT_EQ(a.PlacedBy(), L"");
  EXPECT_EQ(a.Type(), L"Traditional Cache");
  EXPECT_EQ(a.Container(), L"");
  EXPECT_EQ(a.Owners(), old.owners);
  EXPECT_EQ(a.ShortDescriptions(), old.shortDescriptions);
  EXPECT_EQ(a.LongDescriptions(), old.longDescriptions);
  EXPECT_EQ(a.Awesomeness(), 0.0f);
  EXPECT_EQ(a.Size(), 0.0f);
  EXPECT_EQ(a.Id(), L"GC123");
  EXPECT_EQ(a.Available(), L"True");
  EXPECT_EQ(a.Archived(), L"False");
  EXPECT_FALSE(a.IsOpenCaching());
  EXPECT_TRUE(a.Tags().empty());
  ASSERT_EQ(a.Logs().size(), 3u);
  EXPECT_EQ(a.Logs()[0].date, L"2009-04-01");
  EXPECT_EQ(a.Logs()[0].type, L"");
  EXPECT_EQ(a.Logs()[0].finders, first.finders);
  EXPECT_EQ(a.Logs()[0].texts, first.texts);
  ASSERT_EQ(a.Logs()[0].logWpts.size(), 1u);
  EXPECT_EQ(a.Logs()[0].logWpts[0], geo::Position_t(100, 200));
  EXPECT_EQ(a.Logs()[1].type, L"Found it");
  EXPECT_EQ(a.Logs()[1].id, L"L2");
  EXPECT_EQ(a.Logs()[2], GeocacheData_t::Log_t());
  ASSERT_EQ(a.TravelBugs().size(), 2u);
  EXPECT_EQ(a.TravelBugs()[0], (GeocacheData_t::TravelBug_t{L"Bug", L"TB1", L"R1"}));
  EXPECT_EQ(a.TravelBugs()[1], (GeocacheData_t::TravelBug_t{L"", L"TB2", L"R2"}));
  // Every conversion takes a GUID of its own and no side file yet.
  EXPECT_EQ(a.LogsGuid().size(), 36u);
  EXPECT_NE(a.LogsGuid(), b.LogsGuid());
  EXPECT_TRUE(a.LogsPath().empty());
}

TEST(GdbGeocacheData, NameTables) {
  using gdb::GeocacheSize_t;
  using gdb::GeocacheType_t;
  EXPECT_EQ(gdb::GeocacheSizeNames().size(), 7u);
  EXPECT_EQ(gdb::GeocacheContainerSizeForString(L"Regular"), GeocacheSize_t::Regular);
  // Container names are matched without regard to case, while the type names further down must
  // match exactly: "traditional cache" gives Unknown.
  EXPECT_EQ(gdb::GeocacheContainerSizeForString(L"NOT CHOSEN"), GeocacheSize_t::NotChosen);
  EXPECT_EQ(gdb::GeocacheContainerSizeForString(L"huge"), GeocacheSize_t::Other);
  EXPECT_EQ(gdb::GeocacheContainerStringForSize(GeocacheSize_t::Micro), L"micro");
  // Values outside the tables must not be used as an index: 9 lies past the seven sizes and -1,
  // tried below for the types, before the first entry. Both get the name of the fallback.
  EXPECT_EQ(gdb::GeocacheContainerStringForSize(static_cast<GeocacheSize_t>(9)), L"other");

  EXPECT_EQ(gdb::GeocacheTypeNames().size(), 13u);
  EXPECT_EQ(gdb::GeocacheTypeForString(L"Traditional Cache"), GeocacheType_t::Traditional);
  EXPECT_EQ(gdb::GeocacheTypeForString(L"traditional cache"), GeocacheType_t::Unknown);
  EXPECT_EQ(gdb::GeocacheTypeForString(L"Cache In Trash Out Event"), GeocacheType_t::CacheInTrashOut);
  EXPECT_EQ(gdb::GeocacheStringForType(GeocacheType_t::Wherigo), L"Wherigo Cache");
  EXPECT_EQ(gdb::GeocacheStringForType(static_cast<GeocacheType_t>(-1)), L"Unknown Cache");
}

// ---- Visits -----------------------------------------------------------------------

GeocacheVisit_t FullVisit() {
  // The second value is left unknown between two known ones, so a reader or writer that got the
  // presence of one value wrong would shift the third.
  return GeocacheVisit_t(L"OXABC\u00e9", GeocacheVisit_t::Found, glo::Time_t(1600000000L), L"Nice",
                         glo::Optional_t<double>(1.5), glo::Optional_t<double>(), glo::Optional_t<double>(-2.0), true,
                         glo::Optional_t<std::wstring>(L"extra"));
}

TEST(GdbGeocacheVisit, StreamFormByHeaderVersion) {
  const GeocacheVisit_t bare(L"GC1", static_cast<GeocacheVisit_t::VisitType_t>(2), glo::Time_t(5L), L"t",
                             glo::Optional_t<double>(), glo::Optional_t<double>(), glo::Optional_t<double>(), false,
                             glo::Optional_t<std::wstring>());
  const Bytes head = Cat({Text("GC1"), I32(2), I32(5), Text("t")});
  // The five zero bytes are the presence of the three values, the flag and the presence of the
  // optional text. Nothing follows an absent value in this form.
  EXPECT_EQ(gdbtest::Written(bare, 188, 102), Cat({head, Bytes{0, 0, 0, 0, 0}}));
  // With header version 101 an absent value still takes its eight bytes, as 0.0, and an absent
  // text is followed by an empty one. The same tail thus has 30 bytes instead of 5.
  EXPECT_EQ(gdbtest::Written(bare, 188, 101),
            Cat({head, Bytes{0}, Raw(0.0), Bytes{0}, Raw(0.0), Bytes{0}, Raw(0.0), Bytes{0}, Bytes{0, 0}}));
  const Bytes full = Cat({Text("OXABC\xC3\xA9"), I32(1), I32(1600000000), Text("Nice"), Bytes{1}, Raw(1.5), Bytes{0},
                          Bytes{1}, Raw(-2.0), Bytes{1}, Bytes{1}, Text("extra")});
  EXPECT_EQ(gdbtest::Written(FullVisit(), 188, 102), full);

  for (GeocacheVisit_t const& visit : {bare, FullVisit()}) {
    for (unsigned short data : {144, 188}) {
      for (unsigned short header : {101, 102}) {
        GeocacheVisit_t read;
        gdbtest::Reader_t r(gdbtest::Written(visit, data, header), data, header);
        read.Read(r.In());
        EXPECT_TRUE(r.Good());
        EXPECT_TRUE(read == visit) << data << " " << header;
      }
    }
  }

  // A kind of visit outside 1 to 4 reads as 0.
  Bytes seven = full;
  // The code takes 8 bytes: five letters, two for the accented one and the zero. The kind of visit
  // is the four bytes after it.
  std::copy_n(I32(7).begin(), 4, seven.begin() + 8);
  GeocacheVisit_t read;
  gdbtest::Reader_t r(seven, 188);
  read.Read(r.In());
  EXPECT_EQ(read.VisitType(), GeocacheVisit_t::NotSet);
  EXPECT_EQ(read.Text(), L"Nice");

  // Cut short: the fields read so far, defaults for the rest, the stream failed.
  GeocacheVisit_t cut = FullVisit();
  // Code 8, kind 4, time 4, "Nice" 5, first value 9 and the absent second value 1 make 31 bytes.
  // The 32nd says that the third value is present, but its eight bytes are missing.
  gdbtest::Reader_t c(Bytes(full.begin(), full.begin() + 32), 188);  // inside value 3
  // The target starts with a third value and a true flag, so both must be actively reset. This
  // differs from GeocacheData_t, which keeps its old contents when a read fails.
  cut.Read(c.In());
  EXPECT_FALSE(c.Good());
  EXPECT_EQ(cut.CacheCode(), L"OXABC\u00e9");
  EXPECT_EQ(cut.Text(), L"Nice");
  EXPECT_TRUE(cut.Value1().Equal(1.5));
  EXPECT_FALSE(cut.Value3().IsKnown());
  EXPECT_FALSE(cut.Flag());

  // A time beyond 32 bits fails the write.
  const GeocacheVisit_t late(L"GC1", GeocacheVisit_t::Found, glo::Time_t(0x80000000L), L"",
                             glo::Optional_t<double>(), glo::Optional_t<double>(), glo::Optional_t<double>(), false,
                             glo::Optional_t<std::wstring>());
  // 0x80000000 is one more than the largest signed 32-bit number. The error is caught by hand
  // because the file name and line it reports are compared too.
  try {
    gdbtest::Written(late, 188);
    ADD_FAILURE() << "no error";
  } catch (base::except::OutOfRange_t const& e) {
    EXPECT_EQ(e.File(), "BIN_Time");
    EXPECT_EQ(e.Line(), 48);
  }
}

TEST(GdbGeocacheVisit, OpenCachesAndPushPop) {
  struct Case_t {
    wchar_t const* code;
    bool open;
  };
  // The code must start with a capital "OX" and have at least one more character, so "OX" alone
  // and "ox1" do not count.
  for (Case_t c : {Case_t{L"OX1", true}, Case_t{L"OXABCD", true}, Case_t{L"OX", false}, Case_t{L"ox1", false},
                   Case_t{L"GC1", false}, Case_t{L"", false}}) {
    GeocacheVisit_t visit(c.code, GeocacheVisit_t::Found, glo::Time_t(0L), L"", glo::Optional_t<double>(),
                          glo::Optional_t<double>(), glo::Optional_t<double>(), false,
                          glo::Optional_t<std::wstring>());
    EXPECT_EQ(visit.IsOpenCache(), c.open) << c.code;
  }

  const GeocacheVisit_t empty;
  thr::Stack_t stack;
  stack << FullVisit() << empty;
  GeocacheVisit_t second;
  GeocacheVisit_t first;
  // The visit pushed last comes off first, hence second before first.
  stack >> second >> first;
  EXPECT_TRUE(stack.empty());
  EXPECT_TRUE(first == FullVisit());
  EXPECT_TRUE(second == empty);
  EXPECT_FALSE(second.Value1().IsKnown());
  EXPECT_FALSE(second.OptionalText().IsKnown());

  // The layout: code, 4-byte kind, 8-byte time, text, value then presence, ...
  thr::Stack_t one;
  GeocacheVisit_t(L"A", GeocacheVisit_t::Found, glo::Time_t(3L), L"", glo::Optional_t<double>(0.25),
                  glo::Optional_t<double>(), glo::Optional_t<double>(), true, glo::Optional_t<std::wstring>())
      .Push(one);
  // The time takes eight bytes here, not the four of the stream form. The presence byte lies above
  // its value so that Pop, reading from the top, meets it first and knows whether a value is
  // below. Absent values and the absent text are a single 0 byte each; the 1 among them is the
  // flag.
  EXPECT_EQ(Bytes(one.begin(), one.end()),
            Cat({Raw(L'A'), Raw(uint64_t{1}), I32(1), Raw(int64_t{3}), Raw(uint64_t{0}), Raw(0.25), Bytes{1},
                 Bytes{0}, Bytes{0}, Bytes{1}, Bytes{0}}));
}

}  // namespace gdbgeocachetest
