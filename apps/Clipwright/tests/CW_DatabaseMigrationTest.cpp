// The migration of older records and the services of the application: which stored
// versions migrate, what a migration writes and renames, which PNG files of a project
// folder it removes, how failures are logged, and the usage data of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_AppServices.h"
#include "CW_DatabaseMigration.h"
#include "FND_PropertyList.h"
#include "NET_Reachability.h"
#include "FND_UserDefaults.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TLX_TestFolder.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"

namespace cw_database_migration_test {

namespace fs = std::filesystem;
using V = fnd::PlistValue_t;

// Takes the bytes of the path as UTF-8, so names outside ASCII survive the change to wide text.
std::wstring Wide(const fs::path& path) { return base::string::FromUtf8(path.string()); }

// Returns void because ASSERT_TRUE needs it. A failed write ends only this helper, not the test
// that called it. The record's identifier comes from the folder's name and not from the Name
// stored inside.
void WriteRecord(const fs::path& folder, const std::string& name) {
  fs::create_directories(folder);
  ASSERT_TRUE(fnd::WritePropertyListFile((folder / "movie.plist").string(),
                                         V::Dictionary({{"Type", V::String("RawMovie")}, {"Name", V::String(name)}}),
                                         fnd::PlistFormat_t::kXml));
}

// Gives an empty dictionary when nothing can be parsed or the root is of another type, so callers
// look for a key before reading it. The result is a copy and does not depend on the parsed value,
// which ends with this function.
fnd::PlistDictionary_t ReadDictionary(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto value = fnd::ParsePropertyList(bytes);
  return value && value->GetDictionary() ? *value->GetDictionary() : fnd::PlistDictionary_t{};
}

struct MigrationFixture : ::testing::Test {
  // Must stay the first member: the paths and defaults below are built from it, and members are
  // initialised in order of declaration. It is also destroyed last.
  tlx::test::TempFolder_t folder{"cw_migration_"};
  fs::path records = folder.Path() / "RawMovies";
  fs::path projects = folder.Path() / "Projects";
  // The defaults live in the test's own folder, so the tests do not change the stored version of a
  // real installation.
  fnd::UserDefaults_t defaults{(folder.Path() / "defaults").string(), "com.talvex.clipwright.test"};

  // A project over the records, stored in `projects/<name>`.
  std::shared_ptr<ProjectInfo> MakeProject(const std::string& name, const std::vector<std::shared_ptr<RawMovieInfo>>& clips) {
    std::shared_ptr<ProjectInfo> project = ProjectInfo::initWithRawMovieInfos(clips);
    std::error_code ignored;
    // fs::remove deletes a folder only when it is empty, and a failure is ignored, so this cannot
    // take away a folder that already holds files.
    fs::remove(base::string::ToUtf8(project->rootPath()), ignored);  // the new folder it made, if any
    const fs::path root = projects / name;
    fs::create_directories(root);
    project->setName(base::string::FromUtf8(name));
    // The root path is stored with a closing slash.
    project->setRootPath(Wide(root) + L"/");
    project->setInfoPath(Wide(root / "project.plist"));
    return project;
  }
};

TEST_F(MigrationFixture, StoredVersionsBelow250Migrate) {
  struct Case { const char* stored; bool migrates; };
  for (const Case& c : {Case{nullptr, true}, {"2.4.9.9", true}, {"1.0", true}, {"2.5.0.0", false}, {"2.6.1.0", false},
                        {"10.0.0.0", false}}) {
    if (c.stored) {
      defaults.SetObject(V::String(c.stored), app::cLastRanAppVersionKey);
    } else {
      // The cases share one set of defaults and each run stores a version, so the key has to be
      // removed, not merely left alone, to test its absence.
      defaults.RemoveObject(app::cLastRanAppVersionKey);
    }
    // The projects are loaded through the callback, so whether it was called tells whether a
    // migration took place.
    bool loaded = false;
    EXPECT_TRUE(app::UpdateDatabaseIfNeeded(defaults, base::system::Version_t(2, 7, 1, 3), [&] {
      loaded = true;
      return std::vector<std::shared_ptr<ProjectInfo>>{};
    }, Wide(records)));
    EXPECT_EQ(loaded, c.migrates) << (c.stored ? c.stored : "(none)");
    // The running version is stored in each case, also when there was nothing to migrate.
    EXPECT_EQ(defaults.StringForKey(app::cLastRanAppVersionKey), std::optional<std::string>("2.7.1.3"));
  }
}

TEST_F(MigrationFixture, AnErrorOutsideTheLoopsLeavesTheVersion) {
  defaults.SetObject(V::String("2.4.0.0"), app::cLastRanAppVersionKey);
  testing::internal::CaptureStderr();
  // The lambda needs its return type written out: its body only throws, so it would otherwise be
  // deduced as void and not fit the parameter.
  EXPECT_FALSE(app::UpdateDatabaseIfNeeded(defaults, base::system::Version_t(2, 7, 0, 0), []() -> std::vector<std::shared_ptr<ProjectInfo>> {
    throw std::runtime_error("disk gone");
  }, Wide(records)));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("An uncaught exception was thrown while updating the database"), std::string::npos) << log;
  // The old version stays, so the next start still finds it below 2.5 and tries the migration
  // again.
  EXPECT_EQ(defaults.StringForKey(app::cLastRanAppVersionKey), std::optional<std::string>("2.4.0.0"));
}

TEST_F(MigrationFixture, RecordsAreSavedAndFoldersLocalizedOnce) {
  WriteRecord(records / "A", "a");
  WriteRecord(records / "B.localized", "b");
  WriteRecord(records / "C", "c");
  // A folder cannot be renamed onto one that is not empty, and the inner folder makes sure of
  // that.
  fs::create_directories(records / "C.localized" / "taken");  // C cannot be renamed
  const std::vector<std::shared_ptr<RawMovieInfo>> clips = app::RawMovieInfosAtPath(Wide(records));
  // Four folders but three records: C.localized holds no movie.plist and is not counted.
  ASSERT_EQ(clips.size(), 3u);
  std::shared_ptr<RawMovieInfo> a, b;
  // Records are picked by name because a folder listing has no fixed order.
  for (const auto& clip : clips) {
    if (clip->name() == L"a") a = clip;
    if (clip->name() == L"b") b = clip;
  }
  ASSERT_TRUE(a && b);

  // The record b is shared by this project and the second one, so its identifier is met twice in
  // one migration and must not be extended twice.
  std::shared_ptr<ProjectInfo> first = MakeProject("P", {a, b});
  first->setMusicInfos({MusicInfo::initWithPath(L"/elsewhere/music/song.m4a", 0.5)});
  std::shared_ptr<ProjectInfo> second = MakeProject("Q.localized", {b});
  // A project whose file cannot be written: logged, the others still migrate.
  std::shared_ptr<ProjectInfo> broken = MakeProject("R", {a});
  // A regular file stands where a folder would be needed, so writing below it fails whatever
  // rights the test runs with.
  std::ofstream(projects / "blocker") << "a file";
  broken->setInfoPath(Wide(projects / "blocker" / "project.plist"));

  testing::internal::CaptureStderr();
  // The broken project is in the middle, so the checks on the second one show that the loop went
  // on after the failure.
  app::MakeDatabaseHumanReadableForProjects({first, broken, second}, Wide(records));
  const std::string log = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(fs::exists(records / "A.localized" / "movie.plist"));
  EXPECT_TRUE(fs::exists(records / "B.localized" / "movie.plist"));
  EXPECT_FALSE(fs::exists(records / "B.localized.localized"));
  // After the failed rename the record is still in its old folder, so nothing is lost.
  EXPECT_TRUE(fs::exists(records / "C" / "movie.plist"));
  EXPECT_TRUE(fs::exists(projects / "P.localized" / "project.plist"));
  EXPECT_TRUE(fs::exists(projects / "Q.localized" / "project.plist"));
  EXPECT_FALSE(fs::exists(projects / "Q.localized.localized"));
  EXPECT_NE(log.find("Error occurred while serializing ProjectInfo on database update: " + (projects / "blocker" / "project.plist").string()),
            std::string::npos) << log;
  EXPECT_NE(log.find("Error occurred while renaming folder on database update: " + (records / "C").string()),
            std::string::npos) << log;

  // Identifiers get the extension once; the music is stored by its file name.
  EXPECT_EQ(a->uniqueId(), L"A.localized");
  EXPECT_EQ(b->uniqueId(), L"B.localized");
  // Read from the renamed folder. The identifiers must change before the project file is written,
  // or it would refer to record folders that no longer exist under that name.
  const fnd::PlistDictionary_t saved = ReadDictionary(projects / "P.localized" / "project.plist");
  // The pointer refers into saved, which has to live until the last check. A missing key gives
  // null and is caught by the assertion.
  const fnd::PlistArray_t* savedClips = saved.count("Clips") ? saved.at("Clips").GetArray() : nullptr;
  ASSERT_TRUE(savedClips);
  ASSERT_EQ(savedClips->size(), 2u);
  EXPECT_EQ(*(*savedClips)[0].GetDictionary()->at("MovieId").GetString(), "A.localized");
  EXPECT_EQ(*(*savedClips)[1].GetDictionary()->at("MovieId").GetString(), "B.localized");
  const fnd::PlistArray_t* music = saved.count("MusicTracks") ? saved.at("MusicTracks").GetArray() : nullptr;
  ASSERT_TRUE(music && music->size() == 1);
  EXPECT_EQ(*(*music)[0].GetDictionary()->at("TrackPath").GetString(), "song.m4a");
}

TEST_F(MigrationFixture, StaleThumbnailsAreRemovedAtTheTopOnly) {
  WriteRecord(records / "A.localized", "a");
  const auto clips = app::RawMovieInfosAtPath(Wide(records));
  ASSERT_EQ(clips.size(), 1u);
  std::shared_ptr<ProjectInfo> project = MakeProject("P.localized", clips);
  ASSERT_EQ(project->clips().size(), 1u);
  // The name is asked of the clip itself, so the test does not fix how preview files are named.
  const std::string preview = base::string::ToUtf8(project->clips()[0]->previewImageFilename());
  ASSERT_FALSE(preview.empty());
  const fs::path root = projects / "P.localized";
  // Kept are the project's thumb.png, the clip's preview, a file of another type and a PNG in a
  // subfolder. old.png belongs to nothing, and thumb.PNG.png shows that a name which merely starts
  // like the thumbnail's is not spared.
  for (const std::string& name : {std::string("thumb.png"), preview, std::string("old.png"), std::string("thumb.PNG.png"),
                                  std::string("notes.txt"), std::string("sub/old.png")}) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "x";
  }
  app::CleanThumbnailsForProjects({project});
  EXPECT_TRUE(fs::exists(root / "thumb.png"));
  EXPECT_TRUE(fs::exists(root / preview));
  EXPECT_TRUE(fs::exists(root / "notes.txt"));
  EXPECT_TRUE(fs::exists(root / "sub" / "old.png"));
  EXPECT_FALSE(fs::exists(root / "old.png"));
  EXPECT_FALSE(fs::exists(root / "thumb.PNG.png"));
}

// Remembers what the usage data of a run records, in order.
class RecordingCollector_t : public tlx::test::UsageCollectorFake_t {
 public:
  // Settings and counters share one list, so their order relative to each other can be checked
  // too.
  std::vector<std::wstring> rows;

 protected:
  void Setting(const std::wstring& key, const std::wstring& value, const std::optional<std::wstring>& extra) override {
    // The extra value is added to the row only when present, so one that is not expected makes the
    // comparison fail.
    rows.push_back(L"setting " + key + L"=" + value + (extra ? L" +" + *extra : L""));
  }
  void Counter(const std::wstring& name, int64_t value) override {
    rows.push_back(L"counter " + name + L"=" + std::to_wstring(value));
  }
};

TEST_F(MigrationFixture, UsageDataOfARunInOrder) {
  RecordingCollector_t collector;
  usg::SetAnalyticsCollector(&collector);
  app::RunUsage_t usage;
  // The fractions tell cutting from rounding: 1920.7 must be reported as 1920, not 1921.
  usage.screenWidth = 1920.7;
  usage.screenHeight = 1080.2;
  usage.galleryItems = 3;  // the create-video item and two projects
  usage.totalClips = 5;
  usage.manualImportedClips = 2;
  usage.deviceImportedClips = 3;
  usage.customGauges = 4;
  // The stored number selects the map name: 1 is reported as Google and 0, in the second run, as
  // Bing.
  defaults.SetObject(V::Integer(1), "Map");
  app::CollectAnalytics(usage, defaults);
  defaults.SetObject(V::Integer(0), "Map");
  app::CollectAnalytics(usage, defaults);
  // The collector is a local object, so it is unregistered before it ends, and before the
  // assertions, since a failed ASSERT would return and leave a dangling pointer.
  usg::SetAnalyticsCollector(nullptr);
  const std::vector<std::wstring> expected{
      L"setting machine_screen_resolution=1920x1080", L"setting app_store=FALSE", L"setting prefered_map=Google",
      L"counter gallery_videos=2", L"counter total_video_clips=5", L"counter manual_imported_video_clips=2",
      L"counter device_imported_video_clips=3", L"counter custom_gauges=4"};
  // Two runs of eight rows each. Row 10 is the third of the second run, 8 + 2, where the map
  // setting stands.
  ASSERT_EQ(collector.rows.size(), 16u);
  EXPECT_EQ(std::vector<std::wstring>(collector.rows.begin(), collector.rows.begin() + 8), expected);
  EXPECT_EQ(collector.rows[10], L"setting prefered_map=Bing");
}

TEST(AppServices, InternetCheckAndUnreadableFolders) {
  net::SetInternetAvailabilityCheck([] { return false; });
  EXPECT_FALSE(app::IsConnectedToInternet());
  net::SetInternetAvailabilityCheck([] { return true; });
  EXPECT_TRUE(app::IsConnectedToInternet());
  // The check is global state, so the stub is cleared here and does not carry over into later
  // tests.
  net::SetInternetAvailabilityCheck(nullptr);

  tlx::test::TempFolder_t folder("cw_access_");
  const fs::path records = folder.Path() / "RawMovies";
  fs::create_directories(folder.Path() / "movies");
  // A has a base folder that exists, while B and C share one that does not. Three records must
  // therefore give one entry: the readable folder is left out and the missing one is named once.
  for (const auto& [id, base] : {std::pair<std::string, fs::path>{"A", folder.Path() / "movies"},
                                 {"B", folder.Path() / "gone"}, {"C", folder.Path() / "gone"}}) {
    fs::create_directories(records / id);
    ASSERT_TRUE(fnd::WritePropertyListFile((records / id / "movie.plist").string(),
                                           V::Dictionary({{"Type", V::String("RawMovie")}, {"Name", V::String(id)},
                                                          {"MovieBasePath", V::String(base.string())},
                                                          {"MovieFilename", V::String("clip.mp4")}}),
                                           fnd::PlistFormat_t::kXml));
  }
  // Makes sure all three records load, since a record that was skipped could also explain a short
  // list below.
  ASSERT_EQ(app::RawMovieInfosAtPath(Wide(records)).size(), 3u);
  const std::vector<std::wstring> unreadable = app::UnreadableVideoFolders(Wide(records));
  ASSERT_EQ(unreadable.size(), 1u);
  // Only part of the path is compared, so the test does not fix the exact form in which the folder
  // is returned.
  EXPECT_NE(unreadable[0].find(L"/gone"), std::wstring::npos);
}

}  // namespace cw_database_migration_test
