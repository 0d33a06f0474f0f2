// The user-data file entry points: the transfer-kind filter around GPX files, ADM disk
// image files written and read back, and the map volume files of the older mapping product
// made by the PVN fixture script (tools/pvn/make_pvn_fixtures.py).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "ADM_Exception.h"
#include "BASE_Utf.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "DSK_Geometry.h"
#include "DSK_PartitionParams.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_TrackType.h"
#include "GDB_Trackpoint.h"
#include "GDB_Volume.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDX_DescriptionFixtures.h"
#include "GDX_DeviceKinds.h"
#include "GDX_LibraryServices.h"
#include "GDX_UserDataFiles.h"
#include "GFI_Database.h"
#include "GLO_Exception.h"
#include "GdbFakeProfileManager.h"
#include "MPL_FileMedia.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TUI_MessageBox.h"
#include "XML_Lib.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"

namespace gdx_user_data_files_test {

// Exercises the user-data file entry points end to end, each test in a temporary folder of its
// own. Small databases are built in memory, written as GPX or ADM files, and then checked as raw
// text, with xmllint, as a disk image or by reading them back into a fresh database. Activity
// documents go through the same reading path from a string constant, and the PVN tests run a
// Python script in SetUp to make their input. The message box double records what the user would
// be told, which lets a test tell a reported failure from a silent one. Several tests set
// process-wide state (services, product reader, file size limit) and must put it back before they
// end.
class MessageBox_t : public tui::MessageBoxIntf_t {
 public:
  // The answer is 1 whatever the question, so no test waits for a user. Text and flags are kept in
  // the order of asking.
  int Ask(const std::wstring& text, unsigned int flags) override {
    asked.emplace_back(text, flags);
    return 1;
  }
  std::vector<std::pair<std::wstring, unsigned int>> asked;
};

std::unique_ptr<gdb::Database_t> NewDatabase() { return std::make_unique<gdb::Database_t>(gdb::Name_t(L"Test"), 20); }

// Two waypoints (one in a route, one with a proximity distance), the route and a track.
std::unique_ptr<gdb::Database_t> Sample() {
  // Yields three waypoints, one route and one track. START and END are used by the route; LONE is
  // not, and it alone has a proximity distance. The GPX filter cases and the proximity file in the
  // ADM test depend on that difference.
  auto db = NewDatabase();
  gdb::Waypoint_t start(geo::Position_t(1000000, 2000000));
  db->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"START")), start);
  gdb::Waypoint_t lone(geo::Position_t(3000000, 4000000));
  lone.Proximity(100.0);
  db->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"LONE")), lone);
  db->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"END")), gdb::Waypoint_t(geo::Position_t(5000000, 6000000)));
  gdb::Route_t route;
  // Route points refer to waypoints by id, so these names must match the ones inserted above.
  for (const wchar_t* name : {L"START", L"END"})
    route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(name)), gdb::Path_t()), gdb::Path_t(), true);
  gdb::RouteId_t routeKey(gdb::Name_t(L"ROUTE"));
  db->rte_insert(routeKey, route);
  gdb::Track_t track;
  // Point i gets the first coordinate 7000000 + 1000 * i and the time offset 500000 + i, so no two
  // points are equal. The ADM test expects all 20 back.
  for (int i = 0; i < 20; ++i) {
    gdb::Trackpoint_t p;
    p.Position = geo::Position_t(7000000 + 1000 * i, 8000000);
    p.Time = glo::GpsEpoch() + glo::TimeSpan_t(500000 + i);
    track.push_back(p, true);
  }
  db->trk_insert(gdb::TrackId_t(gdb::Name_t(L"TRACK"), gdb::TrackType_t::Type_t(0)), track);
  db->transaction_complete();
  return db;
}

// Compared as a whole, in the order waypoints, routes, tracks. A default Counts_t{} stands for an
// empty database.
struct Counts_t {
  std::size_t waypoints = 0, routes = 0, tracks = 0;
  bool operator==(const Counts_t&) const = default;
};

Counts_t Count(const gdb::Database_t& db) {
  Counts_t c;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) ++c.waypoints;
  for (auto it = db.rte_begin(); it != db.rte_end(); ++it) ++c.routes;
  for (auto it = db.trk_begin(); it != db.trk_end(); ++it) ++c.tracks;
  return c;
}

// A file that cannot be opened gives an empty string, not an error; the checks on the text then
// fail in the caller.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class GdxUserDataFilesTest : public ::testing::Test {
 protected:
  // The first member is destroyed last, so the XML library stays leased until the other members
  // are gone.
  xml::Lib_t lease;
  gdbtest::FakeProfileManager_t profiles;
  // Must be declared after profiles, which it refers to: members are destroyed in reverse order,
  // so this one goes before the manager it was given.
  gdbtest::FakeProfileManager_t::Installed_t installed{profiles};
  tlx::test::TempFolder_t folder{"gdx_udf_"};
  thr::CancelRequestedFunctor_t never;
};

TEST_F(GdxUserDataFilesTest, GpxReadWithTracksOnlyLeavesTracksOnly) {
  const std::wstring path = folder.PathOf("all.gpx");
  // Going by the calls in these tests, the second flag of XferTypes_t is waypoints, the fourth
  // routes and the fifth tracks. The file gets all of them, so whatever is absent later was
  // dropped by the reading side.
  gdx::files::WriteGpxFile(*Sample(), gdx::XferTypes_t(false, true, true, true, true), 0, path);
  auto db = NewDatabase();
  db->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"BEFORE")), gdb::Waypoint_t());
  db->transaction_complete();
  thr::Progress_t progress;
  progress.Total(10);
  gdx::files::ReadGpxFile(progress, path, gdx::XferTypes_t(false, false, false, false, true), *db, never);
  // No waypoint is left, not even BEFORE, which the database held before the read: the filter
  // works on the whole target, not only on what the file brought.
  EXPECT_EQ(Count(*db), (Counts_t{0, 0, 1}));
  EXPECT_EQ(progress.Completed(), 2u);
}

TEST_F(GdxUserDataFilesTest, GpxWrittenWithRoutesAndWithoutWaypoints) {
  // Routes without waypoints keep the waypoints the route uses (START and END), not LONE.
  struct Case_t {
    bool waypoints, routes;
    std::size_t wpt, rte, rtept, lone;
  };
  // The numbers are the expected <wpt>, <rte>, <rtept> and LONE counts. Routes alone give 2, 1, 2,
  // 0, because START and END stay for the route; waypoints alone give 3, 0, 0, 1.
  for (const Case_t& c :
       {Case_t{false, true, 2, 1, 2, 0}, Case_t{true, false, 3, 0, 0, 1}, Case_t{true, true, 3, 1, 2, 1}}) {
    // Failures are labelled 1 for routes only, 2 for waypoints only and 3 for both.
    SCOPED_TRACE(c.waypoints * 2 + c.routes);
    const std::wstring path = folder.PathOf("out.gpx");
    auto source = Sample();
    gdx::files::WriteGpxFile(*source, gdx::XferTypes_t(false, c.waypoints, false, c.routes, false), 0, path, never);
    EXPECT_EQ(Count(*source), (Counts_t{3, 1, 1}));  // the caller's database is not changed
    const std::string text = ReadText(folder.Path() / "out.gpx");
    // The trailing blank matches opening tags that carry attributes. In the same way the closing
    // bracket in "<rte>" keeps "<rtept " out of the route count.
    EXPECT_EQ(Occurrences(text, "<wpt "), c.wpt);
    EXPECT_EQ(Occurrences(text, "<rte>"), c.rte);
    EXPECT_EQ(Occurrences(text, "<rtept "), c.rtept);
    EXPECT_EQ(Occurrences(text, "<trk>"), 0u);
    EXPECT_EQ(Occurrences(text, "<name>LONE</name>"), c.lone);
    std::string messages;
    tlx::test::SpawnOptions_t options;
    options.output = &messages;
    // xmllint reports schema errors on its error stream, so that is merged into the text shown
    // when the check fails.
    options.mergeErrors = true;
    EXPECT_EQ(tlx::test::Spawn({"xmllint", "--noout", "--nonet", "--schema",
                                tlx::test::SourceDir() + "/resources/schemas/GPX11/GPXv11.xsd",
                                (folder.Path() / "out.gpx").string()},
                               options),
              0)
        << messages;
  }
}

TEST_F(GdxUserDataFilesTest, CollectionsAreWrittenWholeAndReadFiltered) {
  const std::wstring path = folder.PathOf("collection.gpx");
  auto geodata = Sample();
  gfi::Database_t collections(*geodata);
  gdx::files::WriteGpxFile(collections, 0, path, never);
  const std::string text = ReadText(folder.Path() / "collection.gpx");
  EXPECT_EQ(Occurrences(text, "<wpt "), 3u);  // no filter: LONE too
  EXPECT_EQ(Occurrences(text, "<rte>"), 1u);
  EXPECT_EQ(Occurrences(text, "<trk>"), 1u);
  EXPECT_EQ(tlx::test::Spawn({"xmllint", "--noout", "--nonet", "--schema",
                              tlx::test::SourceDir() + "/resources/schemas/GPX11/GPXv11.xsd",
                              (folder.Path() / "collection.gpx").string()}),
            0);

  auto target = NewDatabase();
  // A collections object laid over target. The read goes through it, while the counts below come
  // from target itself, which shows that the filter reaches the database underneath.
  gfi::Database_t back(*target);
  thr::Progress_t progress;
  progress.Total(10);
  gdx::files::ReadGpxFile(progress, path, gdx::XferTypes_t(false, false, false, false, true), back, never);
  EXPECT_EQ(Count(*target), (Counts_t{0, 0, 1}));
  EXPECT_EQ(progress.Completed(), 2u);
}

TEST_F(GdxUserDataFilesTest, AdmImageWrittenAndReadBack) {
  const std::wstring path = folder.PathOf("userdata.adm");
  auto source = Sample();
  MessageBox_t messageBox;
  const gdx::XferTypes_t all(false, true, true, true, true);
  // The limit is 4u << 20, or 4194304 bytes. The image fits, so nothing may be asked.
  gdx::files::WriteAdmFile(messageBox, never, *source, all, L"Card", glo::Optional_t<unsigned long long>(4u << 20), path);
  EXPECT_TRUE(messageBox.asked.empty());
  {
    // The inner scope lets go of the disk and its medium before ReadAdmFile opens the same file.
    glo::SmartPtr_t<dsk::Media_t> media(new mpl::FileMedia_t(path, true, std::wstring(), never));
    glo::SmartPtr_t<dsk::Disk_t> disk(new dsk::Disk_t(media, 8));
    // Has to be an ASSERT, since the lines below use partition 0 without checking again.
    ASSERT_EQ(disk->PartitionCount(), 1u);
    EXPECT_EQ(disk->GetPartition(0)->Label(), L"USERDATA");
    const dsk::Directory_t root = disk->GetPartition(0)->RootDirectory();
    // USERDATA.PRX is expected here because LONE has a proximity distance; the database without
    // one, further down, gets no such file.
    for (const wchar_t* name : {L"USERDATA.WPT", L"USERDATA.PRX", L"USERDATA.RTE", L"USERDATA.TRK"})
      EXPECT_TRUE(root.FileExists(name)) << base::string::ToUtf8(name);
  }
  auto back = NewDatabase();
  thr::Progress_t progress;
  gdx::files::ReadAdmFile(messageBox, progress, never, path, all, *back);
  EXPECT_EQ(Count(*back), Count(*source));
  // The counts were already found equal, so looking up each source waypoint by its id also rules
  // out extra or renamed ones in the copy.
  for (auto it = source->wpt_begin(); it != source->wpt_end(); ++it) {
    auto found = back->wpt_find(it->first);
    ASSERT_NE(found, back->wpt_end());
    EXPECT_TRUE(found->second.Equals(it->second)) << base::string::ToUtf8(it->first.NameRef().Str());
  }
  auto track = back->trk_find(gdb::TrackId_t(gdb::Name_t(L"TRACK"), gdb::TrackType_t::Type_t(0)));
  ASSERT_NE(track, back->trk_end());
  EXPECT_EQ(gdb::Track_t::distance(track->second.begin(), track->second.end()), 20u);

  // Only the tracks wanted: the other files are not read. Without proximity waypoints no
  // proximity file is written.
  auto tracksOnly = NewDatabase();
  // This overload takes no message box.
  gdx::files::ReadAdmFile(progress, never, path, gdx::XferTypes_t(false, false, false, false, true), *tracksOnly);
  EXPECT_EQ(Count(*tracksOnly), (Counts_t{0, 0, 1}));
  auto plain = NewDatabase();
  plain->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"ONLY")), gdb::Waypoint_t());
  const std::wstring second = folder.PathOf("plain.adm");
  // An empty Optional_t passes no size limit for the card.
  gdx::files::WriteAdmFile(messageBox, never, *plain, all, L"Card", glo::Optional_t<unsigned long long>(), second);
  glo::SmartPtr_t<dsk::Media_t> media(new mpl::FileMedia_t(second, true, std::wstring(), never));
  glo::SmartPtr_t<dsk::Disk_t> disk(new dsk::Disk_t(media, 8));
  EXPECT_FALSE(disk->GetPartition(0)->RootDirectory().FileExists(L"USERDATA.PRX"));
  EXPECT_TRUE(disk->GetPartition(0)->RootDirectory().FileExists(L"USERDATA.WPT"));
}

TEST_F(GdxUserDataFilesTest, AdmFilesThatCannotBeReadOrDoNotFit) {
  MessageBox_t messageBox;
  // The write that fails leaves the file that was at the target as it was, and nothing beside it.
  const std::wstring path = folder.MakeFile("tiny.adm", tlx::test::Bytes(300, 0x41));
  // A limit of 100 bytes cannot hold an image. The refusal reaches the caller as glo::ExitThread_t
  // after one message that names the card.
  EXPECT_THROW(gdx::files::WriteAdmFile(messageBox, never, *Sample(), gdx::XferTypes_t(false, true, true, true, true),
                                        L"Tiny card", glo::Optional_t<unsigned long long>(100), path),
               glo::ExitThread_t);
  ASSERT_EQ(messageBox.asked.size(), 1u);
  EXPECT_NE(messageBox.asked[0].first.find(L"Tiny card"), std::wstring::npos);
  EXPECT_EQ(messageBox.asked[0].second, 48u);
  // With an error_code, file_size does not throw: if the file were gone it would return the
  // largest uintmax_t, and the comparison with 300 would fail.
  std::error_code unread;
  EXPECT_EQ(std::filesystem::file_size(base::string::ToUtf8(path), unread), 300u);

  // Cards too small for the image, whether no room is left for the root folder or the
  // folder cannot hold the files: the user is told, the file that was there is kept as it
  // was and nothing is left beside it.
  for (const unsigned long long limit : {2048ull, 16384ull, 65536ull}) {
    // A new box for each limit, so that exactly one message is counted per attempt.
    MessageBox_t told;
    EXPECT_THROW(gdx::files::WriteAdmFile(told, never, *Sample(), gdx::XferTypes_t(false, true, true, true, true),
                                          L"Small card", glo::Optional_t<unsigned long long>(limit), path),
                 glo::ExitThread_t)
        << limit;
    ASSERT_EQ(told.asked.size(), 1u) << limit;
    EXPECT_EQ(told.asked[0].second, 48u) << limit;
    std::error_code ignored;
    EXPECT_EQ(std::filesystem::file_size(base::string::ToUtf8(path), ignored), 300u) << limit;
    // The one entry is tiny.adm. A temporary file left by the failed write would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1)
        << limit;
  }

  // A file that is no disk image: the user is told, the error passes on.
  const std::wstring junk = folder.MakeFile("junk.adm", tlx::test::Bytes(4096, 0x5A));
  auto db = NewDatabase();
  thr::Progress_t progress;
  messageBox.asked.clear();
  EXPECT_ANY_THROW(gdx::files::ReadAdmFile(messageBox, progress, never, junk,
                                           gdx::XferTypes_t(false, true, true, true, true), *db));
  EXPECT_EQ(Count(*db), Counts_t{});
}

// Caps the size of the files this process writes while it lives: a write beyond the cap
// fails as on a full card (the signal such a write raises is ignored meanwhile).
class FileSizeCap_t {
 public:
  // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
  // process; ignored, the oversized write just returns an error. The limit holds for every file
  // the process writes, so an instance should live only around the call under test.
  explicit FileSizeCap_t(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mBefore);
    mSignal = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from a copy keeps the hard limit. Only the soft one is lowered, and an unprivileged
    // process may raise that again in the destructor.
    rlimit capped = mBefore;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  // Undoes the constructor in reverse: the limit goes back first, so at no moment is the cap in
  // force with the earlier signal handling.
  ~FileSizeCap_t() {
    setrlimit(RLIMIT_FSIZE, &mBefore);
    std::signal(SIGXFSZ, mSignal);
  }
  // Each instance restores the saved settings once; a copy would restore them a second time,
  // possibly in the middle of another cap.
  FileSizeCap_t(const FileSizeCap_t&) = delete;
  FileSizeCap_t& operator=(const FileSizeCap_t&) = delete;

 private:
  rlimit mBefore{};
  void (*mSignal)(int) = SIG_DFL;
};

TEST_F(GdxUserDataFilesTest, AdmImageThatCannotBeWrittenWholeLeavesTheTargetAsItWas) {
  MessageBox_t messageBox;
  const gdx::XferTypes_t all(false, true, true, true, true);
  const glo::Optional_t<unsigned long long> limit(4u << 20);
  // Written without a cap first, to learn the full size from which the caps below are derived.
  gdx::files::WriteAdmFile(messageBox, never, *Sample(), all, L"Card", limit, folder.PathOf("whole.adm"));
  std::error_code ignored;
  const uintmax_t whole = std::filesystem::file_size(base::string::ToUtf8(folder.PathOf("whole.adm")), ignored);
  // Keeps the unsigned subtractions below from wrapping and every cap well above zero: a whole of
  // 40960 would give caps of 24576, 32768 and 36864.
  ASSERT_GT(whole, 32768u);

  // The medium takes fewer bytes than the image needs, so that the blocks written back at
  // the end do not fit: the write fails, the card's file keeps what it held and nothing is
  // left beside it.
  const std::wstring path = folder.MakeFile("userdata.adm", tlx::test::Bytes(300, 0x41));
  for (const uintmax_t room : {whole - 16384, whole - 8192, whole - 4096}) {
    SCOPED_TRACE(room);
    bool failed = false;
    try {
      // Lives only inside the try block, so the cap is lifted during unwinding, before the catch
      // body and the checks run.
      const FileSizeCap_t cap(static_cast<rlim_t>(room));
      gdx::files::WriteAdmFile(messageBox, never, *Sample(), all, L"Card", limit, path);
    } catch (const std::exception&) {
      failed = true;
    }
    EXPECT_TRUE(failed);
    // The image is within the card limit given, so the size question does not come up; the failure
    // arrives as an exception alone.
    EXPECT_TRUE(messageBox.asked.empty());
    std::ifstream kept(base::string::ToUtf8(path), std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // The byte 0x41 is 'A'. Comparing inside EXPECT_TRUE prints just the length on failure, not
    // the whole content.
    EXPECT_TRUE(held == std::string(300, 'A')) << held.size() << " bytes";
    // The two entries are whole.adm and userdata.adm.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 2);
  }
}

// An activity document of the program's own shape, with two activities (the second
// without positions, so it gives no track) and a lap of two tracks.
const char* const gcActivities = R"(<?xml version="1.0" encoding="UTF-8"?>
<ActivityDatabase xmlns="http://www.talvex.com/xmlschemas/TrainingCenterDatabase/v2">
  <Activities>
    <Activity Sport="Running">
      <Id>2026-12-19T10:00:00Z</Id>
      <Lap StartTime="2026-12-19T10:00:00Z">
        <Track>
          <Trackpoint><Time>2026-12-19T10:00:00Z</Time>
            <Position><LatitudeDegrees>47.5</LatitudeDegrees><LongitudeDegrees>8.25</LongitudeDegrees></Position>
            <AltitudeMeters>410.5</AltitudeMeters><HeartRateBpm>120</HeartRateBpm></Trackpoint>
          <Trackpoint><Time>2026-12-19T10:00:05Z</Time></Trackpoint>
          <Trackpoint><Time>2026-12-19T10:00:10Z</Time>
            <Position><LatitudeDegrees>47.501</LatitudeDegrees><LongitudeDegrees>8.251</LongitudeDegrees></Position></Trackpoint>
        </Track>
        <Track>
          <Trackpoint><Time>2026-12-19T10:01:00Z</Time>
            <Position><LatitudeDegrees>47.502</LatitudeDegrees><LongitudeDegrees>8.252</LongitudeDegrees></Position>
            <HeartRateBpm>131</HeartRateBpm></Trackpoint>
        </Track>
      </Lap>
    </Activity>
    <Activity Sport="Other">
      <Id>2026-12-18T09:00:00Z</Id>
      <Lap StartTime="2026-12-18T09:00:00Z"><Track><Trackpoint><Time>2026-12-18T09:00:00Z</Time></Trackpoint></Track></Lap>
    </Activity>
  </Activities>
</ActivityDatabase>
)";

TEST_F(GdxUserDataFilesTest, ActivityFileBecomesGpxTracks) {
  // A name with blanks and quotes reaches the transform whole.
  const std::string name = "my \"run\" 'one'.actx";
  folder.MakeTextFile(name, gcActivities);
  // Validates the input first, so that a failure further down cannot be blamed on a malformed
  // document.
  EXPECT_EQ(tlx::test::Spawn({"xmllint", "--noout", "--nonet", "--schema",
                              tlx::test::SourceDir() + "/resources/schemas/ACTX2/ActivityDatabasev2.xsd",
                              (folder.Path() / name).string()}),
            0);
  auto db = NewDatabase();
  db->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"BEFORE")), gdb::Waypoint_t());
  MessageBox_t messageBox;
  thr::Progress_t progress;
  progress.Total(10);
  gdx::files::ReadActxFile(progress, folder.PathOf(name), gdx::XferTypes_t(false, false, false, false, true), *db,
                           never, messageBox);
  EXPECT_TRUE(messageBox.asked.empty());
  EXPECT_EQ(progress.Completed(), 2u);
  // The two Track elements of the lap become one GPX track, and the activity without positions
  // adds none. BEFORE is filtered out again.
  ASSERT_EQ(Count(*db), (Counts_t{0, 0, 1}));
  const gdb::Track_t& track = db->trk_begin()->second;
  std::vector<gdb::Trackpoint_t> points(track.begin(), track.end());
  // The document's first activity has four trackpoints. The one at 10:00:05 has no position and is
  // dropped, which leaves two from the first Track and one from the second.
  ASSERT_EQ(points.size(), 3u);
  // Positions are stored in units of 180 / 2^31 degrees, so dividing by 2^31 / 180 =
  // 11930464.711... gives degrees. One unit is about 8.4e-8 degrees, well inside the tolerance.
  EXPECT_NEAR(points[0].Position.Lat() / 11930464.711111112, 47.5, 1e-6);
  EXPECT_NEAR(points[0].Altitude.Value(), 410.5, 1e-9);
  EXPECT_EQ(points[0].HeartRate.Value(), 120);
  // An altitude missing from the document stays unknown and does not turn into zero.
  EXPECT_FALSE(points[1].Altitude.IsKnown());
  EXPECT_EQ(points[2].HeartRate.Value(), 131);
  // From 10:00:00 to 10:01:00, the 60 seconds span both Track elements.
  EXPECT_EQ(glo::GpsTime_t(points[2].Time.Value()).Value() - glo::GpsTime_t(points[0].Time.Value()).Value(), 60u);

  // A file that is no XML: the user is told, nothing is read.
  folder.MakeTextFile("broken.actx", "<ActivityDatabase");
  auto untouched = NewDatabase();
  gdx::files::ReadActxFile(progress, folder.PathOf("broken.actx"), gdx::XferTypes_t(false, true, true, true, true),
                           *untouched, never, messageBox);
  // The box is the one from the first read, which asked nothing, so the single message belongs to
  // the broken file.
  ASSERT_EQ(messageBox.asked.size(), 1u);
  EXPECT_NE(messageBox.asked[0].first.find(L"broken.actx"), std::wstring::npos);
  EXPECT_EQ(Count(*untouched), Counts_t{});
}

// A described unit with the library's services: its activity folder's files go through the
// transform, and each track they bring maps to its file on the unit.
TEST_F(GdxUserDataFilesTest, AUnitsActivityFilesAreReadThroughTheTransformAndMapped) {
  gdx::LibraryDeviceServices_t services;
  gdx::InstallDeviceServices(&services);
  gdx_fixtures::Description_t description;
  gdx_fixtures::File_t history;
  // The same namespace as the root element of gcActivities.
  history.identifier = "http://www.talvex.com/xmlschemas/TrainingCenterDatabase/v2";
  history.path = "Talvex/History";
  history.extension = "actx";
  history.direction = "OutputFromUnit";
  description.dataTypes = {{"FitnessHistory", {history}}};
  folder.MakeTextFile("UNIT/Talvex/TalvexDevice.xml", description.Xml());
  const std::string name = "UNIT/Talvex/History/my \"run\" 'one'.actx";
  folder.MakeTextFile(name, gcActivities);
  // The trailing slash matters: the description file's path is made by appending to root. The
  // History folder declared above is relative to this root as well.
  const std::wstring root = folder.PathOf("UNIT") + L"/";
  gdx::TalvexMassStorage_t unit(root, root + L"Talvex/TalvexDevice.xml", gdx::TalvexDeviceFileFactory_t());
  auto db = NewDatabase();
  gdx::TrackFileMap_t files;
  MessageBox_t messageBox;
  gdx::TransferProgress_t progress;
  unit.ReceiveFitnessDatabase(*db, files, gdx::XferTypes_t(true), never, progress, messageBox);
  // Comes before the first ASSERT, which would leave the function early, and before the local
  // services object is destroyed while still installed.
  gdx::InstallDeviceServices(nullptr);
  EXPECT_TRUE(messageBox.asked.empty());
  ASSERT_EQ(Count(*db), (Counts_t{0, 0, 1}));
  ASSERT_EQ(files.size(), 1u);
  // The map is keyed by track id, and its name must be the one the track has in the database, or
  // the file could not be found from the track.
  EXPECT_EQ(files.begin()->first.Name().Str(), db->trk_begin()->first.Name().Str());
  EXPECT_EQ(files.begin()->second, folder.PathOf(name));
  // The activity document holds no device name, so this one was added on the way from the unit.
  EXPECT_EQ(db->trk_begin()->second.DeviceName().Value(), L"Trailmaster 500");
}

class GdxPvnFileTest : public GdxUserDataFilesTest {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without its PVN
  // files.
  void SetUp() override {
    ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/pvn/make_pvn_fixtures.py",
                                folder.Path().string()}),
              0);
  }
  bool Read(const char* name, gdb::Database_t& db) { return gdx::files::ReadPvnFile(folder.PathOf(name), db); }
};

TEST_F(GdxPvnFileTest, RecordsAndFailures) {
  struct Case_t {
    const char* file;
    bool read;
    std::size_t maps;
    std::wstring label;
  };
  // A failed read does not always leave the database empty: cut_last.pvn returns false, yet the
  // map and the label read before the cut remain.
  for (const Case_t& c : {Case_t{"volume_only.pvn", true, 0, L""}, Case_t{"others_only.pvn", false, 0, L""},
                          Case_t{"maps.pvn", true, 2, L"MAPS"}, Case_t{"no_final_zero.pvn", false, 0, L""},
                          Case_t{"long_volume.pvn", true, 0, std::wstring(50, L'V')},
                          Case_t{"cut_last.pvn", false, 1, L"Kept"}, Case_t{"missing.pvn", false, 0, L""}}) {
    SCOPED_TRACE(c.file);
    auto db = NewDatabase();
    EXPECT_EQ(Read(c.file, *db), c.read);
    EXPECT_EQ(db->Maps().size(), c.maps);
    // An empty expected label means the label is not compared.
    if (!c.label.empty()) { EXPECT_EQ(db->Volume().Label(), c.label); }
  }
  // The volume record's flag is the automatic label.
  auto volume = NewDatabase();
  ASSERT_TRUE(Read("volume_only.pvn", *volume));
  EXPECT_TRUE(volume->Volume().IsAutoLabel());

  auto db = NewDatabase();
  ASSERT_TRUE(Read("maps.pvn", *db));
  // Keyed by name, so the checks do not depend on the order of Maps().
  std::map<std::wstring, std::vector<uint32_t>> numbers;
  for (const gdb::Map_t& map : db->Maps()) numbers[map.Name().Str()] = map.Numbers();
  EXPECT_EQ(numbers[L"Map A"], std::vector<uint32_t>());
  EXPECT_EQ(numbers[L"Map B"], (std::vector<uint32_t>{5, 9}));
  EXPECT_FALSE(db->Volume().IsAutoLabel());

  // A failed read removes the maps that were there before; a file that is not there leaves
  // them.
  for (const char* file : {"others_only.pvn", "missing.pvn"}) {
    SCOPED_TRACE(file);
    auto earlier = NewDatabase();
    earlier->map_insert(gdb::Map_t(99, gdb::Name_t(L"Earlier"), 1, L"", L""));
    EXPECT_FALSE(Read(file, *earlier));
    // others_only.pvn ends with 0 maps, missing.pvn with the 1 put in above.
    EXPECT_EQ(earlier->Maps().size(), std::string(file) == "missing.pvn" ? 1u : 0u);
  }
}

// A map record naming a map the database already holds (here: the same file read twice)
// fails the read like a damaged record, with the maps removed, and throws nothing.
TEST_F(GdxPvnFileTest, AMapAlreadyHeldFailsTheRead) {
  auto db = NewDatabase();
  ASSERT_TRUE(Read("maps.pvn", *db));
  ASSERT_EQ(db->Maps().size(), 2u);
  // Starts as true, so the check below passes only if the second read really returned false.
  bool read = true;
  EXPECT_NO_THROW(read = Read("maps.pvn", *db));
  EXPECT_FALSE(read);
  EXPECT_TRUE(db->Maps().empty());
}

// A map's texts are decoded in the code page of its installed product.
TEST_F(GdxPvnFileTest, MapTextsInTheProductsCodePage) {
  // The reader is process-wide. It supplies one product whose code page is 1251, the Windows code
  // page for Cyrillic, and the expected names can only come out right through that.
  tdb::SetProductReader([] {
    return std::vector<tdb::Product_t>{tdb::Product_t(L"Cyrillic", 0x40004, 0x40004, tdb::Version_t(),
                                                      tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2,
                                                      geo::Box_t(), geo::Box_t(), false, false, false, 1251, L"",
                                                      L"", 32, tdb::Copyright_t(), nullptr)};
  });
  auto db = NewDatabase();
  const bool read = Read("cyrillic.pvn", *db);
  // Reset before the first ASSERT, so that an early return cannot leave this reader in place for
  // later tests.
  tdb::SetProductReader(nullptr);
  ASSERT_TRUE(read);
  ASSERT_EQ(db->Maps().size(), 1u);
  EXPECT_EQ(db->Maps().begin()->Name().Str(), L"Мир");
  EXPECT_EQ(db->Maps().begin()->ProductName(), L"Карта");
}

TEST_F(GdxPvnFileTest, TwoReadsAtOnceGiveTheResultsOfOneAfterTheOther) {
  auto result = [&](const char* name) {
    auto db = NewDatabase();
    const bool read = Read(name, *db);
    std::vector<std::wstring> maps;
    for (const gdb::Map_t& map : db->Maps()) maps.push_back(map.Name().Str());
    return std::make_pair(read, maps);
  };
  // Reference results from single reads. One file succeeds and the other fails, so any state
  // shared between two parallel reads would show up as a changed flag or map list.
  const auto first = result("maps.pvn");
  const auto second = result("no_final_zero.pvn");
  for (int round = 0; round < 20; ++round) {
    std::pair<bool, std::vector<std::wstring>> a, b;
    // Each thread has its own database and writes only its own pair, and both are joined before
    // the comparison, so the test adds no race of its own.
    std::thread one([&] { a = result("maps.pvn"); });
    std::thread two([&] { b = result("no_final_zero.pvn"); });
    one.join();
    two.join();
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, second);
  }
  // Two maps of one product look the product up once; product 0 every time.
  const unsigned long before = gdx::files::detail::PvnProductLookups();
  gdx::files::detail::PvnProductEncoding(0x70007);
  gdx::files::detail::PvnProductEncoding(0x70007);
  EXPECT_EQ(gdx::files::detail::PvnProductLookups(), before + 1);
  gdx::files::detail::PvnProductEncoding(0);
  gdx::files::detail::PvnProductEncoding(0);
  // One lookup for the two calls with 0x70007 plus two for the calls with 0 makes 3: the result
  // for product 0 is not remembered.
  EXPECT_EQ(gdx::files::detail::PvnProductLookups(), before + 3);
}

// The PVN file of a map image's first partition, copied out through a medium owned by a
// shared pointer (as the transfers hand them out): the medium outlives the copy.
TEST_F(GdxPvnFileTest, CopiedOutOfAMediumHeldByASharedPointer) {
  const std::string pvn = ReadText(folder.Path() / "maps.pvn");
  // The name has a non-ASCII letter, so the wide path must be converted properly to reach the file
  // that the stream below creates.
  const std::wstring image = folder.PathOf("m\u00e4p.img");
  { std::ofstream(folder.Path() / "m\u00e4p.img", std::ios::binary); }
  {
    // The scope ends the writing side, medium included, before the image is opened again for
    // reading.
    glo::SmartPtr_t<dsk::Media_t> media(new mpl::FileMedia_t(image, false, std::wstring(), never));
    glo::SmartPtr_t<dsk::Disk_t> disk(new dsk::Disk_t(media, 32, dsk::LargestGeometryFittingIn(1u << 20)));
    dsk::Partition_t* partition =
        disk->CreatePartition(L"MAPS", dsk::PartitionParams_t(disk->UnpartitionedSectors()), true);
    partition->FormatForUserData();
    dsk::File_t file(L"PLOTVANE.PVN", partition->RootDirectory(), dsk::File_t::eWrite, disk);
    file.Write(pvn.data(), static_cast<unsigned long>(pvn.size()));
    file.Close();
  }
  auto shared = std::make_shared<mpl::FileMedia_t>(image, true, std::wstring(), never);
  const std::shared_ptr<dsk::Media_t> medium = shared;
  const std::wstring copy = folder.PathOf("copy.pvn");
  gdx::files::ReceivePvnFile(medium, copy);
  EXPECT_EQ(ReadText(folder.Path() / "copy.pvn"), pvn);
  // The medium has a reference count of its own besides that of shared_ptr. The copy must give
  // back what it takes without deleting the object, which the shared pointer still owns.
  EXPECT_EQ(medium->RefCount(), 0);  // its own count is back where it was
  // A second copy from the same medium shows that the first left it usable.
  gdx::files::ReceivePvnFile(medium, folder.PathOf("again.pvn"));
  EXPECT_EQ(ReadText(folder.Path() / "again.pvn"), pvn);
}

}  // namespace gdx_user_data_files_test
