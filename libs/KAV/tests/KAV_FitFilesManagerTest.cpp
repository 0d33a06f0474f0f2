// The FIT folder's index: "fitmeta.kfm" checked byte for byte by python3's struct module,
// damaged and foreign index files rebuilt, adding files (sub paths only, first times kept,
// times beyond 32-bit seconds refused), the rebuild's two folder levels, and the matching
// rules. The FIT files are made by tools/fit/make_fit_fixtures.py; "activity_<N>_<T>" is an
// activity of N one-second records from FIT time T (FIT times count from 1989-12-31 00:00:00
// UTC, 631065600 seconds after 1970), at positions that move with the record's number.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FITEX_ReadFitFiles.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GEO_Position.h"
#include "KAV_FitFilesManager.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace kav_fitfilesmanagertest {

namespace fs = std::filesystem;

constexpr long gcFitEpoch = 631065600L;
// 2021-09-08 10:00:00 UTC as FIT time.
constexpr long gcTen = 1000036000L;

// The fixture files, made once: name -> fixture-script name.
const std::map<std::string, std::string> gcFixtures = {
    {"a", "activity_1201"},                        // 1631065600 - 1631066800
    {"b", "activity_3601_1000003600"},             // 1631069200 - 1631072800
    {"ten", "activity_1201_1000036000"},           // 10:00 - 10:20
    {"nine_to_eleven", "activity_7201_1000032400"},  // 09:00 - 11:00, other positions at 10:00
    {"nine_to_ten_past", "activity_4201_1000032400"},  // 09:00 - 10:10
    {"beyond_2038", "activity_10_2000000000"},     // 2053: beyond signed 32-bit seconds
};

class KavFitFilesManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sFixtures = new tlx::test::TempFolder_t("kavfitmgrfx.");
    std::vector<std::string> command = {"/usr/bin/python3", tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py",
                                        sFixtures->Path().string()};
    for (auto const& [name, fixture] : gcFixtures) command.push_back(fixture);
    ASSERT_EQ(tlx::test::Spawn(command, {}), 0);
  }
  static void TearDownTestSuite() {
    delete sFixtures;
    sFixtures = nullptr;
  }

  // Copies fixture `name` to `relative` in the test's folder (folders made on the way).
  std::wstring Place(std::string const& name, std::string const& relative) const {
    fs::path const target = mFolder.Path() / relative;
    fs::create_directories(target.parent_path());
    fs::copy_file(sFixtures->Path() / (gcFixtures.at(name) + ".fit"), target, fs::copy_options::overwrite_existing);
    return Path(relative);
  }
  std::wstring Path(std::string const& relative) const { return mFolder.PathOf(relative); }
  std::wstring Folder() const { return base::string::FromUtf8(mFolder.Path().string()); }
  std::vector<uint8_t> IndexBytes() const { return mFolder.ReadFile("fitmeta.kfm"); }

  // The fixture's record points as the FIT reader gives them.
  static std::vector<gdb::Trackpoint_t> Points(std::string const& name) {
    std::unique_ptr<gdb::Track_t> const track = fitex::ReadFitFiles_t().ReadTrackFromRecordFitFile(
        base::string::FromUtf8((sFixtures->Path() / (gcFixtures.at(name) + ".fit")).string()));
    std::vector<gdb::Trackpoint_t> points;
    if (track) points.assign(track->begin(), track->end());
    return points;
  }

  static tlx::test::TempFolder_t* sFixtures;
  tlx::test::TempFolder_t mFolder{"kavfitmgr."};
};

tlx::test::TempFolder_t* KavFitFilesManager::sFixtures = nullptr;

gdb::Track_t TrackOf(std::vector<gdb::Trackpoint_t> const& points) {
  gdb::Track_t track;
  for (gdb::Trackpoint_t const& point : points) track.push_back(point);
  return track;
}

// Times as (start, end) seconds since 1970, by key.
std::map<std::wstring, std::pair<long, long>> Spans(kav::FitFilesIndex_t const& index) {
  std::map<std::wstring, std::pair<long, long>> spans;
  for (auto const& [key, metadata] : index) spans[key] = {metadata.Start().Seconds(), metadata.End().Seconds()};
  return spans;
}

kav::FitFilesIndex_t IndexOf(std::map<std::wstring, std::pair<long, long>> const& spans) {
  kav::FitFilesIndex_t index;
  for (auto const& [key, span] : spans)
    index.emplace(key, kav::FitFileMetadata_t(glo::Time_t(span.first), glo::Time_t(span.second)));
  return index;
}

// The index file taken apart by python3's struct module, independently of our readers:
// "type|header version|data version|app version|build user|build date|build time|app name|
// count|key|start|end|...". It fails when a record length is wrong or bytes follow the last
// entry.
std::string ParsedByPython(std::wstring const& path) {
  static const std::string script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = 0
def take(fmt):
    global pos
    values = struct.unpack_from('<' + fmt, data, pos)
    pos += struct.calcsize('<' + fmt)
    return values
def text():
    global pos
    end = data.index(b'\0', pos)
    value = data[pos:end].decode('ascii')
    pos = end + 1
    return value
kind = data[0:4].decode('ascii')
pos = 4
(header,) = take('H')
(dlen, dtype, dversion) = take('IcH')
assert dlen == 2 and dtype == b'D'
(alen, atype) = take('Ic')
astart = pos
(aversion,) = take('H')
user, date, time = text(), text(), text()
assert atype == b'A' and pos - astart == alen
name = text()
(count,) = take('I')
out = [kind, header, dversion, aversion, user, date, time, name, count]
for _ in range(count):
    key = text()
    (start, end) = take('ii')
    out += [key, start, end]
assert pos == len(data), 'bytes after the last entry'
print('|'.join(str(v) for v in out), end='')
)";
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  if (tlx::test::Spawn({"/usr/bin/python3", "-c", script, base::string::ToUtf8(path)}, options) != 0) return "failed";
  return output;
}

// The header fields as the parse above prints them, for this program.
std::string ExpectedHeader() {
  base::system::AppMetaData_t const& meta = base::system::AppMetaData();
  return "CWFM|102|1|" + std::to_string(meta.Version().Major() * 100 + meta.Version().Minor()) + "|" +
         base::string::ToUtf8(meta.BuildUserId()) + "|" + base::string::ToUtf8(meta.BuildDate()) + "|" +
         base::string::ToUtf8(meta.BuildTime()) + "|" + base::string::ToUtf8(meta.ProductName());
}

TEST_F(KavFitFilesManager, RebuildWritesTheIndexFile) {
  Place("a", "a.fit");
  Place("b", "sub/b.fit");
  kav::FitFilesManager_t manager(Folder());
  EXPECT_EQ(manager.FolderPath(), Folder() + L"/");
  EXPECT_EQ(manager.MetadataFilePath(), Folder() + L"/fitmeta.kfm");
  EXPECT_EQ(ParsedByPython(manager.MetadataFilePath()),
            ExpectedHeader() + "|2|a.fit|1631065600|1631066800|sub/b.fit|1631069200|1631072800");

  std::vector<uint8_t> const bytes = IndexBytes();
  std::vector<uint8_t> const tail = {0x02, 0x00, 0x00, 0x00, 0x61, 0x2E, 0x66, 0x69, 0x74, 0x00, 0x00, 0x16,
                                     0x38, 0x61, 0xB0, 0x1A, 0x38, 0x61, 0x73, 0x75, 0x62, 0x2F, 0x62, 0x2E,
                                     0x66, 0x69, 0x74, 0x00, 0x10, 0x24, 0x38, 0x61, 0x20, 0x32, 0x38, 0x61};
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - tail.size(), bytes.end()), tail);
}

TEST_F(KavFitFilesManager, EmptyFolderGivesACountOfZero) {
  kav::FitFilesManager_t manager(Folder());
  EXPECT_TRUE(manager.Metadata().empty());
  EXPECT_EQ(ParsedByPython(manager.MetadataFilePath()), ExpectedHeader() + "|0");
  // A folder that does not exist yet is made for the file.
  kav::FitFilesManager_t fresh(Path("not/yet"));
  EXPECT_EQ(ParsedByPython(fresh.MetadataFilePath()), ExpectedHeader() + "|0");
}

TEST_F(KavFitFilesManager, AReadableIndexIsTakenAsItStands) {
  Place("a", "a.fit");
  std::vector<uint8_t> const written = kav::FitMetadataFileBytes(IndexOf({{L"other.fit", {100, 200}}}));
  mFolder.MakeFile("fitmeta.kfm", written);
  kav::FitFilesManager_t manager(Folder());
  // Nothing was decoded or rewritten.
  EXPECT_EQ(Spans(manager.Metadata()), (std::map<std::wstring, std::pair<long, long>>{{L"other.fit", {100, 200}}}));
  EXPECT_EQ(IndexBytes(), written);
}

TEST_F(KavFitFilesManager, DamagedOrForeignIndexFilesAreRebuiltAndRewritten) {
  Place("a", "a.fit");
  Place("b", "sub/b.fit");
  std::vector<uint8_t> const good = kav::FitMetadataFileBytes(IndexOf({{L"ghost.fit", {100, 200}},
                                                                        {L"sub/other.fit", {300, 400}}}));
  // Offsets: type 0-3, header version 4-5, 'D' record 6-12 (its version at 11).
  std::vector<uint8_t> version2 = good;
  version2[11] = 2;
  std::vector<uint8_t> foreign = good;
  foreign[0] = 'X';
  std::vector<uint8_t> const cutInEntry(good.begin(), good.end() - 3);
  // Cut inside the count: the header, then two of its four bytes.
  std::vector<uint8_t> const cutInCount(good.begin(), good.end() - (4 + 10 + 8 + 14 + 8 - 2));
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"data version 2", version2}, {"foreign type", foreign},  {"cut inside an entry", cutInEntry},
               {"cut inside the count", cutInCount}, {"empty", {}}, {"header cut", {good.begin(), good.begin() + 9}}};
  std::string const rebuilt = ExpectedHeader() + "|2|a.fit|1631065600|1631066800|sub/b.fit|1631069200|1631072800";
  for (auto const& c : cases) {
    mFolder.MakeFile("fitmeta.kfm", c.bytes);
    kav::FitFilesManager_t manager(Folder());
    EXPECT_EQ(Spans(manager.Metadata()),
              (std::map<std::wstring, std::pair<long, long>>{{L"a.fit", {1631065600, 1631066800}},
                                                              {L"sub/b.fit", {1631069200, 1631072800}}}))
        << c.what;
    EXPECT_EQ(ParsedByPython(manager.MetadataFilePath()), rebuilt) << c.what;
  }
}

// A file name with characters outside ASCII keeps them through the index file, so the file
// is still found after a restart.
TEST_F(KavFitFilesManager, NamesOutsideAsciiComeBackWhole) {
  Place("a", "L\u00e4ufe/\u00fcber.fit");
  { kav::FitFilesManager_t rebuilt(Folder()); }
  kav::FitFilesManager_t reread(Folder());
  EXPECT_EQ(Spans(reread.Metadata()),
            (std::map<std::wstring, std::pair<long, long>>{{L"L\u00e4ufe/\u00fcber.fit", {1631065600, 1631066800}}}));
}

TEST_F(KavFitFilesManager, IndexEntriesOutsideTheFolderAreLeftOut) {
  std::vector<uint8_t> const bytes = kav::FitMetadataFileBytes(IndexOf(
      {{L"../escape.fit", {1, 2}}, {L"/etc/abs.fit", {1, 2}}, {L"sub/../x.fit", {1, 2}}, {L"ok.fit", {5, 6}}}));
  kav::FitFilesIndex_t index;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(kav::ReadFitMetadataFileBytes(bytes, index));
  std::string const log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Spans(index), (std::map<std::wstring, std::pair<long, long>>{{L"ok.fit", {5, 6}}}));
  EXPECT_EQ(log, "Log: WARNING: 3 FIT index entries do not name a file below the FIT folder; left out.\n");
}

TEST_F(KavFitFilesManager, AddingKeepsTheFirstTimesAndWritesTheFile) {
  kav::FitFilesManager_t manager(Folder());
  std::wstring const path = Place("a", "sub/a.fit");
  ASSERT_TRUE(manager.AddMetadataForFitFileAtPath(Folder() + L"//sub/./a.fit"));
  // Other contents under the same name: the old times stay, and the file is written again.
  Place("b", "sub/a.fit");
  fs::remove(mFolder.Path() / "fitmeta.kfm");
  EXPECT_TRUE(manager.AddMetadataForFitFileAtPath(path));
  EXPECT_EQ(ParsedByPython(manager.MetadataFilePath()), ExpectedHeader() + "|1|sub/a.fit|1631065600|1631066800");

  // Without writing, the index changes and the file does not.
  std::vector<uint8_t> const before = IndexBytes();
  EXPECT_TRUE(manager.AddMetadataForFitFileAtPath(Place("b", "b.fit"), false));
  EXPECT_EQ(IndexBytes(), before);
  EXPECT_EQ(manager.Metadata().size(), 2u);
  manager.WriteMetadataFile();
  EXPECT_EQ(ParsedByPython(manager.MetadataFilePath()),
            ExpectedHeader() + "|2|b.fit|1631069200|1631072800|sub/a.fit|1631065600|1631066800");

  // A file without times is not indexed.
  mFolder.MakeTextFile("broken.fit", "not a FIT file");
  EXPECT_FALSE(manager.AddMetadataForFitFileAtPath(Path("broken.fit")));
  EXPECT_FALSE(manager.AddMetadataForFitFileAtPath(Path("missing.fit")));
  EXPECT_EQ(manager.Metadata().size(), 2u);
}

TEST_F(KavFitFilesManager, PathsOutsideTheFolderAreLoggedAndIgnored) {
  std::wstring const folder = Folder() + L"/fit";
  kav::FitFilesManager_t manager(folder);
  Place("a", "fitness/a.fit");
  Place("a", "a.fit");
  std::vector<uint8_t> const before = mFolder.ReadFile("fit/fitmeta.kfm");
  const struct {
    std::wstring path;
    std::wstring logged;
  } cases[] = {
      {folder, folder},
      {folder + L"/", folder + L"/"},
      {Folder() + L"/fitness/a.fit", Folder() + L"/fitness/a.fit"},
      {folder + L"/../a.fit", folder + L"/../a.fit"},
  };
  for (auto const& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.AddMetadataForFitFileAtPath(c.path));
    std::string const log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "Log: " + base::string::ToUtf8(c.logged + L" is not a sub path of " + folder +
                                                  L"/! FIT file ignored.") + "\n");
  }
  EXPECT_TRUE(manager.Metadata().empty());
  EXPECT_EQ(mFolder.ReadFile("fit/fitmeta.kfm"), before);
}

TEST_F(KavFitFilesManager, TimesBeyond32BitSecondsAreNotIndexed) {
  Place("a", "a.fit");
  Place("beyond_2038", "late.fit");
  // The rebuild leaves the file out and still writes a whole index.
  kav::FitFilesManager_t manager(Folder());
  EXPECT_EQ(ParsedByPython(manager.MetadataFilePath()), ExpectedHeader() + "|1|a.fit|1631065600|1631066800");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(manager.AddMetadataForFitFileAtPath(Path("late.fit")));
  std::string const log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("late.fit has times outside the FIT index's range"), std::string::npos) << log;
  EXPECT_EQ(manager.Metadata().size(), 1u);

  // The writer refuses such a time rather than cut it.
  EXPECT_THROW(kav::FitMetadataFileBytes(IndexOf({{L"late.fit", {1631065600, 2631065600L}}})),
               base::except::OutOfRange_t);
}

TEST_F(KavFitFilesManager, RebuildTakesTwoFolderLevels) {
  Place("a", "top.fit");
  Place("a", "UPPER.FIT");
  Place("b", "one/mid.fit");
  Place("b", "one/two/deep.fit");
  Place("b", "Backups.backupdb/skipped.fit");
  Place("b", ".Trashes/skipped.fit");
  mFolder.MakeTextFile("notes.txt", "not a FIT file");
  kav::FitFilesManager_t manager(Folder());
  std::vector<std::wstring> keys;
  for (auto const& [key, metadata] : manager.Metadata()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"UPPER.FIT", L"one/mid.fit", L"top.fit"}));
  // Three levels deep, a file can still be added by itself.
  EXPECT_TRUE(manager.AddMetadataForFitFileAtPath(Path("one/two/deep.fit")));
  EXPECT_EQ(manager.Metadata().count(L"one/two/deep.fit"), 1u);
}

TEST_F(KavFitFilesManager, MatchingFollowsTheIndexInKeyOrder) {
  std::vector<gdb::Trackpoint_t> const ten = Points("ten");
  ASSERT_EQ(ten.size(), 1201u);
  ASSERT_EQ(ten.front().Time.Value().Seconds(), gcTen + gcFitEpoch);
  Place("nine_to_eleven", "a_wide.fit");       // range holds the track, positions do not
  Place("ten", "b_same.fit");                  // covers
  Place("ten", "c_same.fit");                  // covers too, sorts later
  Place("nine_to_ten_past", "0_early.fit");    // ends before the track
  kav::FitFilesManager_t manager(Folder());
  ASSERT_EQ(manager.Metadata().size(), 4u);

  gdb::Trackpoint_t away = ten[600];
  away.Position = geo::Position_t(away.Position.Lat() + 5000, away.Position.Lon());
  gdb::Trackpoint_t untimed = ten[600];
  untimed.Time = glo::Optional_t<glo::Time_t>();
  const struct {
    const char* what;
    std::vector<gdb::Trackpoint_t> points;
    std::wstring answer;  // empty: none
  } cases[] = {
      {"10:00 to 10:20, both ends inclusive", {ten.front(), ten[600], ten.back()}, Path("b_same.fit")},
      {"inside", {ten[100], ten[200]}, Path("b_same.fit")},
      {"first point away from every activity", {away, ten.back()}, L""},
      {"no times", {untimed}, L""},
      {"no points", {}, L""},
  };
  for (auto const& c : cases) {
    glo::Optional_t<std::wstring> const answer = manager.FitFilePathForTrack(TrackOf(c.points));
    EXPECT_EQ(answer.IsKnown() ? answer.Value() : L"", c.answer) << c.what;
  }
}

TEST_F(KavFitFilesManager, FilesWhoseIndexedSpanCannotCoverAreNeverOpened) {
  std::vector<gdb::Trackpoint_t> const ten = Points("ten");
  gdb::Track_t const track = TrackOf({ten.front(), ten.back()});
  Place("ten", "only.fit");
  // The index claims 09:00 to 10:10 for a file that covers the track: it is not tried.
  mFolder.MakeFile("fitmeta.kfm", kav::FitMetadataFileBytes(IndexOf(
                                      {{L"only.fit", {gcFitEpoch + gcTen - 3600, gcFitEpoch + gcTen + 600}}})));
  kav::FitFilesManager_t manager(Folder());
  EXPECT_FALSE(manager.FitFilePathForTrack(track).IsKnown());
  // Its true span, from a rebuild, makes it the answer.
  manager.LoadMetadataForAllFitFilesInDir();
  ASSERT_TRUE(manager.FitFilePathForTrack(track).IsKnown());
  EXPECT_EQ(manager.FitFilePathForTrack(track).Value(), Path("only.fit"));
}

TEST_F(KavFitFilesManager, AChangedFileIsDecodedAgain) {
  std::vector<gdb::Trackpoint_t> const ten = Points("ten");
  gdb::Track_t const track = TrackOf({ten.front(), ten.back()});
  Place("ten", "x.fit");
  kav::FitFilesManager_t manager(Folder());
  EXPECT_TRUE(manager.FitFilePathForTrack(track).IsKnown());
  // Another activity renamed over it (the index still holds the old span): the activity
  // decoded before is not used again.
  fs::copy_file(sFixtures->Path() / (gcFixtures.at("nine_to_eleven") + ".fit"), mFolder.Path() / "x.new");
  fs::rename(mFolder.Path() / "x.new", mFolder.Path() / "x.fit");
  EXPECT_FALSE(manager.FitFilePathForTrack(track).IsKnown());
  // Removed: no answer either.
  fs::remove(mFolder.Path() / "x.fit");
  EXPECT_FALSE(manager.FitFilePathForTrack(track).IsKnown());
}

}  // namespace kav_fitfilesmanagertest
