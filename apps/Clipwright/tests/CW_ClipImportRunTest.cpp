// The clip import run without a window: a camera folder of movies made by ffmpeg with GPS
// logs that link them, the library folder and the clip-record folder on disk, and the page,
// the application delegate, the action manager and the FIT match sheet played by fakes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "BASE_FileNameText.h"
#include "CW_ClipImportRunSupport.h"
#include "CW_Device.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_TestSupport.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "WIN_Md5.h"
#include "WIN_ResourceString.h"

namespace cw_clip_import_run_test {

using namespace cw_import_test;
using namespace std::chrono_literals;

struct ImportFixture : ::testing::Test {
  tlx::test::TempFolder_t folder{"cw_import_"};
  fs::path cameraRoot = folder.Path() / "CAM";
  fs::path libraryFolder = folder.Path() / "Library";
  project_test::Library_t library{libraryFolder};
  FakePage_t page;
  FakeAppDelegate_t appDelegate;
  SavingActionManager_t actions;
  FakeFitSheet_t fitSheet;
  FakeUsage_t usage;
  Notifications_t notes;
  std::unique_ptr<ClipImportRun> run;

  void SetUp() override {
    // OpenSSL sets itself up on its first use and keeps per-thread state of the thread that
    // did it; done here on the main thread, not on a pool thread of the run that ends later.
    std::istringstream text("x");
    win::CreateMD5Sum(text);
    std::error_code ignored;
    fs::remove_all(Narrow(app::AppRawMovieInfosPath()), ignored);
    fs::remove_all(Narrow(app::AppFITPath()), ignored);
    fs::create_directories(Narrow(app::AppRawMovieInfosPath()));
    run = std::make_unique<ClipImportRun>(page, appDelegate);
  }
  void TearDown() override { run.reset(); }

  std::vector<std::string> Camera(int movies, bool dated = true, const std::string& id = "12345") {
    std::vector<std::string> made = MakeCameraMovies(cameraRoot, movies, dated, id);
    run->setDevice(std::make_shared<Device>(cameraRoot.string()));
    return made;
  }
  static std::vector<std::wstring> Wides(const std::vector<std::string>& paths) {
    std::vector<std::wstring> wide;
    for (const std::string& path : paths) wide.push_back(Wide(path));
    return wide;
  }
  bool WaitForEnd(int runs = 1) { return RunUntil([&] { return notes.Count(cVideoImportComplete) >= runs; }); }
  std::vector<std::shared_ptr<RawMovieInfo>> Records() const {
    return app::RawMovieInfosAtPath(app::AppRawMovieInfosPath());
  }
  std::set<std::string> LibraryNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(libraryFolder)) names.insert(entry.path().filename().string());
    return names;
  }
};

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }

TEST_F(ImportFixture, ACameraRunImportsEveryClipWithItsLogsAndAnnouncesIt) {
  const std::vector<std::string> movies = Camera(3);
  run->importMovieUrls(Wides(movies), false);
  EXPECT_EQ(page.state, "progress");
  ASSERT_TRUE(WaitForEnd());

  EXPECT_EQ(notes.names, (std::vector<std::string>{cVideoImportStarted, cVideoImported, cVideoImported, cVideoImported,
                                                   cVideoImportComplete}));
  EXPECT_EQ(page.counts, (std::vector<std::wstring>{L"(1/3)", L"(2/3)", L"(3/3)"}));
  EXPECT_EQ(usage.rows, (std::vector<std::pair<std::wstring, std::wstring>>{{L"clips_imported", L"3|0"}}));
  EXPECT_EQ(page.removeHidden, false);
  EXPECT_EQ(page.status, Text(L"clips_successfully_imported"));
  EXPECT_EQ(page.cancelTitle, Text(L"done"));
  EXPECT_EQ(page.bar.back(), 1.0);
  EXPECT_EQ(page.cancels, 0);
  EXPECT_FALSE(run->isImporting());
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"CLIP0000.MP4", "CLIP0001.MP4", "CLIP0002.MP4"}));

  ASSERT_EQ(notes.records.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const std::shared_ptr<RawMovieInfo>& record = notes.records[i];
    const fs::path clipFolder = fs::path(Narrow(record->infoPath())).parent_path();
    for (const char* name : {"movie.plist", "thumb.png", "track.gpx", "kavo_track.gpx"}) {
      EXPECT_TRUE(fs::is_regular_file(clipFolder / name)) << clipFolder / name;
    }
    // Read back from disk: the record links its logs and names the library's copy.
    const auto stored = RawMovieInfo::initWithInfoFile(record->infoPath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->gpsFileUrl(), stored->defaultGpxFileUrl());
    EXPECT_EQ(stored->kavoGpxFileUrl(), stored->defaultKavoGpxFileUrl());
    EXPECT_EQ(Narrow(stored->moviePath()), (libraryFolder / fs::path(movies[i]).filename()).string());
    EXPECT_EQ(Md5sum(Narrow(stored->moviePath())), Md5sum(movies[i]));
    EXPECT_TRUE(stored->isNew());
    std::ifstream log(clipFolder / "kavo_track.gpx");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("CLIP000" + std::to_string(i)), std::string::npos);
  }
  EXPECT_EQ(fitSheet.matched.size(), 3u);
  EXPECT_EQ(run->transferredMovieUrls(), Wides(movies));
  EXPECT_EQ(run->transferredGpsUrls().size(), 3u);

  // The next run clears the new-clip mark of the records before it. The clip it brings is
  // the library's copy found identical, which already has its record: no second one.
  run->importMovieUrls({Wide(movies[0])}, false);
  ASSERT_TRUE(WaitForEnd(2));
  int marked = 0;
  for (const auto& record : Records()) marked += record->isNew();
  EXPECT_EQ(Records().size(), 3u);
  EXPECT_EQ(marked, 0);
}

// The page takes another camera while a run goes on (the first one went away and a second
// one is mounted): the files still to come from the first camera are copied like the ones
// before, not recorded in place on its volume.
TEST_F(ImportFixture, ACameraTakenByThePageDuringARunStillGetsItsFilesCopied) {
  const std::vector<std::string> movies = Camera(3);
  const fs::path otherRoot = folder.Path() / "CAM2";
  MakeCameraMovies(otherRoot, 1, true, "67890");
  page.onCount = [&](const std::wstring& text) {
    if (text == L"(1/3)") run->setDevice(std::make_shared<Device>(otherRoot.string()));
  };
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"CLIP0000.MP4", "CLIP0001.MP4", "CLIP0002.MP4"}));
  ASSERT_EQ(notes.records.size(), 3u);
  for (const auto& record : notes.records) {
    EXPECT_EQ(fs::path(Narrow(record->moviePath())).parent_path(), libraryFolder) << Narrow(record->moviePath());
  }
  EXPECT_EQ(usage.rows.back().second, L"3|0");
}

// An error while a clip's record is made (here the FIT match of its camera log throws, as
// when the FIT folder's index cannot be written) ends the run as a cancel does: the page
// leaves its progress state, "VideoImportComplete" comes, and the files are named.
TEST_F(ImportFixture, AnErrorWhileMakingARecordEndsTheRunAndNamesTheFilesNotImported) {
  const std::vector<std::string> movies = Camera(2);
  fitSheet.throwOnMatch = true;
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(RunUntil([&] { return notes.Count(cVideoImportComplete) >= 1; }, std::chrono::seconds(20)));
  EXPECT_FALSE(run->isImporting());
  EXPECT_EQ(notes.Count(cVideoImported), 0);
  ASSERT_TRUE(RunUntil([&] { return !page.sheets.empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(page.sheets[0].alert->messageText(), Text(L"clips_not_imported"));
  EXPECT_EQ(page.sheets[0].alert->informativeText(),
            win::ResourceString(L"Clipwright", L"clips_not_imported_files_param", "", 0, L"CLIP0000.MP4\nCLIP0001.MP4"));
}

// A record file that is not written (a full disk) leaves the clip out of the library: it
// is neither announced nor counted, and its camera movie and GPS log stay on the camera.
TEST_F(ImportFixture, AClipWhoseRecordIsNotSavedIsNotImportedAndKeepsItsCameraFiles) {
  const std::vector<std::string> movies = Camera(2);
  actions.failSaves = true;
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(notes.Count(cVideoImported), 0);
  EXPECT_TRUE(usage.rows.empty());
  EXPECT_EQ(page.removeHidden, true);
  EXPECT_TRUE(run->transferredMovieUrls().empty());
  EXPECT_TRUE(run->transferredGpsUrls().empty());
  ASSERT_EQ(page.sheets.size(), 1u);
  EXPECT_EQ(page.sheets[0].alert->informativeText(),
            win::ResourceString(L"Clipwright", L"clips_not_imported_files_param", "", 0, L"CLIP0000.MP4\nCLIP0001.MP4"));
  run->removeTransferredFilesFromDevice();
  for (const std::string& movie : movies) EXPECT_TRUE(fs::exists(movie)) << movie;
  EXPECT_TRUE(fs::exists(cameraRoot / "GPX" / "TRACK0000.gpx"));
}

TEST_F(ImportFixture, FindsTheSupportedMoviesInFilesAndFolders) {
  for (const char* name : {"a/one.MP4", "a/two.mp4", "a/notes.txt", "a/.hidden.mp4", "a/three.Mp4", "a/.h/four.mp4",
                           "a/b/five.mp4"}) {
    folder.MakeTextFile(name, "x");
  }
  fs::create_directory_symlink(folder.Path() / "a", folder.Path() / "a" / "loop");
  const std::vector<std::wstring> found = run->movieUrlsAtUrls({folder.PathOf("a"), folder.PathOf("missing.mp4")});
  std::set<std::wstring> names;
  for (const std::wstring& path : found) names.insert(app::LastPathComponent(path));
  EXPECT_EQ(names, (std::set<std::wstring>{L"one.MP4", L"two.mp4", L"three.Mp4", L"five.mp4"}));
  for (const wchar_t* other : {L"/x/a.mp", L"/x/a.mp4x", L"/x/mp4", L"/x/.mp4", L"/x/a.mov"}) {
    EXPECT_FALSE(ClipImportRun::isUrlSupported(other)) << other;
  }

  // Nothing to import: the message state, and the run does not start.
  run->importMoviesAtUrls({folder.PathOf("a/notes.txt")});
  EXPECT_EQ(page.state, "message");
  EXPECT_EQ(page.message, Text(L"no_clips_found_to_import"));
  EXPECT_EQ(page.modal, true);
  EXPECT_TRUE(notes.names.empty());
}

// The clip collection takes a dropped movie whose extension is "mp4" in any case and hands
// it to the run: each is imported as a lower-case one is, not refused as "no clips found".
TEST_F(ImportFixture, DroppedMoviesWithTheExtensionInAnyCaseAreImported) {
  int n = 0;
  for (const char* name : {"x.mp4", "x.Mp4", "x.mP4"}) {
    SCOPED_TRACE(name);
    const fs::path movie = libraryFolder / name;
    ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2020-01-0" + std::to_string(n + 1) + "T00:00:00Z"),
                                             movie.string()));
    page.message.clear();
    run->importMoviesAtUrls({Wide(movie.string())});
    ASSERT_NE(page.message, Text(L"no_clips_found_to_import"));
    ASSERT_TRUE(WaitForEnd(++n));
    ASSERT_EQ(notes.records.size(), static_cast<size_t>(n));
    EXPECT_EQ(Narrow(notes.records.back()->moviePath()), movie.string());
    EXPECT_EQ(notes.records.back()->name(), L"x");
  }
  EXPECT_EQ(Records().size(), 3u);
}

TEST_F(ImportFixture, ANameTakenByAnotherRecordingGivesAUniqueNameAndTheSameRecordingIsNotCopied) {
  const std::vector<std::string> movies = Camera(2);
  // Another recording under the first camera movie's name, and the second movie itself.
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2019-01-01T00:00:00Z"), (libraryFolder / "CLIP0000.MP4").string()));
  fs::copy_file(movies[1], libraryFolder / "CLIP0001.MP4");
  const std::string otherMd5 = Md5sum((libraryFolder / "CLIP0000.MP4").string());

  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(notes.records.size(), 2u);
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"CLIP0000.MP4", "CLIP0000 (2).MP4", "CLIP0001.MP4"}));
  EXPECT_EQ(Md5sum((libraryFolder / "CLIP0000.MP4").string()), otherMd5);
  EXPECT_EQ(Md5sum((libraryFolder / "CLIP0000 (2).MP4").string()), Md5sum(movies[0]));
  EXPECT_EQ(notes.records[0]->name(), L"CLIP0000");
  EXPECT_EQ(notes.records[0]->originalMovieFileName(), L"CLIP0000.MP4");
  EXPECT_EQ(app::LastPathComponent(notes.records[0]->moviePath()), L"CLIP0000 (2).MP4");
  EXPECT_EQ(Narrow(notes.records[1]->moviePath()), (libraryFolder / "CLIP0001.MP4").string());
  EXPECT_EQ(usage.rows.back().second, L"2|0");
}

// Camera movies named in Latin-1 (two names that read alike) are copied from their own bytes;
// their copies and records carry the names as the user reads them, each copy under a name of
// its own.
TEST_F(ImportFixture, MoviesNamedInLatin1AreImportedUnderReadableNames) {
  const std::vector<std::string> made = Camera(2);
  std::vector<std::string> movies;
  for (const char* name : {"Fahrt-\xfc.MP4", "Fahrt-\xfd.MP4"}) {
    movies.push_back((fs::path(made[movies.size()]).parent_path() / name).string());
    fs::rename(made[movies.size() - 1], movies.back());
  }
  std::vector<std::wstring> urls;
  for (const std::string& movie : movies) urls.push_back(base::string::FromUtf8Lossless(movie));
  run->importMovieUrls(urls, false);
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(notes.records.size(), 2u);
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"Fahrt-\uFFFD.MP4", "Fahrt-\uFFFD (2).MP4"}));
  for (size_t i = 0; i < 2; ++i) {
    const auto stored = RawMovieInfo::initWithInfoFile(notes.records[i]->infoPath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name(), L"Fahrt-\uFFFD");
    EXPECT_EQ(stored->originalMovieFileName(), L"Fahrt-\uFFFD.MP4");
    EXPECT_EQ(Md5sum(Narrow(stored->moviePath())), Md5sum(movies[i]));
  }
  EXPECT_EQ(run->transferredMovieUrls(), urls);
}

TEST_F(ImportFixture, HandChosenFilesAskWhetherToCopyOnlyWhenOutsideTheLibrary) {
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2020-01-01T00:00:00Z"), (libraryFolder / "in.mp4").string()));
  fs::create_directories(folder.Path() / "out");
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2020-01-02T00:00:00Z"), (folder.Path() / "out" / "out.mp4").string()));

  // All inside the library: imported in place without a question.
  run->importMoviesAtUrls({Wide((libraryFolder / "in.mp4").string())});
  EXPECT_TRUE(page.sheets.empty());
  ASSERT_TRUE(WaitForEnd(1));
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"in.mp4"}));
  EXPECT_EQ(page.removeHidden, true);
  EXPECT_EQ(usage.rows.back().second, L"0|1");

  // One outside: the question with its three buttons.
  const std::vector<std::wstring> chosen = {Wide((libraryFolder / "in.mp4").string()), folder.PathOf("out")};
  run->importMoviesAtUrls(chosen);
  ASSERT_EQ(page.sheets.size(), 1u);
  const auto& alert = *page.sheets[0].alert;
  EXPECT_EQ(alert.messageText(), Text(L"copy_selected_clips_into_the_clip_library_folder_before_importing"));
  EXPECT_EQ(alert.informativeText(), Text(L"kavo_clips_will_always_be_copied_into_this_folder"));
  EXPECT_EQ(alert.buttonTitles(), (std::vector<std::wstring>{Text(L"copy_clips"), Text(L"cancel"), Text(L"import_only")}));
  page.sheets[0].handler(ak::kAlertAlternateReturn);
  EXPECT_EQ(notes.Count(cVideoImportStarted), 1);

  // Import only: in place.
  page.sheets[0].handler(ak::kAlertOtherReturn);
  ASSERT_TRUE(WaitForEnd(2));
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"in.mp4"}));
  EXPECT_EQ(Narrow(notes.records.back()->moviePath()), (folder.Path() / "out" / "out.mp4").string());
  for (const auto& record : notes.records) {
    const fs::path clipFolder = fs::path(Narrow(record->infoPath())).parent_path();
    EXPECT_TRUE(fs::is_regular_file(clipFolder / "thumb.png"));
    EXPECT_FALSE(fs::exists(clipFolder / "track.gpx"));
  }

  // Copy: the outside file goes into the library; the one inside is found identical. The
  // space check counts only the outside file: exactly its size is enough.
  page.available = fs::file_size(folder.Path() / "out" / "out.mp4");
  page.sheets[0].handler(ak::kAlertDefaultReturn);
  ASSERT_TRUE(WaitForEnd(3));
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"in.mp4", "out.mp4"}));
  EXPECT_EQ(usage.rows.back().second, L"0|2");
}

// A movie in a folder of the library, chosen together with one from outside and copied:
// the space check leaves it out, and the run does too. It is imported where it lies, not
// copied into the top of the library a second time.
TEST_F(ImportFixture, CopyingLeavesAMovieInAFolderOfTheLibraryWhereItLies) {
  fs::create_directories(libraryFolder / "2020");
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2020-01-01T00:00:00Z"),
                                           (libraryFolder / "2020" / "kept.mp4").string()));
  fs::create_directories(folder.Path() / "out");
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2020-01-02T00:00:00Z"), (folder.Path() / "out" / "out.mp4").string()));
  page.available = fs::file_size(folder.Path() / "out" / "out.mp4");

  run->importMoviesAtUrls({Wide((libraryFolder / "2020").string()), folder.PathOf("out")});
  ASSERT_EQ(page.sheets.size(), 1u);
  page.sheets[0].handler(ak::kAlertDefaultReturn);
  ASSERT_TRUE(WaitForEnd(1));
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"2020", "out.mp4"}));
  std::set<std::string> movies;
  for (const auto& record : Records()) movies.insert(Narrow(record->moviePath()));
  EXPECT_EQ(movies, (std::set<std::string>{(libraryFolder / "2020" / "kept.mp4").string(),
                                           (libraryFolder / "out.mp4").string()}));
  EXPECT_EQ(usage.rows.back().second, L"0|2");
}

// The run makes "record = a new `RawMovieInfo` made with `initWithMovieFile:` from target"
// for every file; where the library already holds a record of that file (the same folder
// imported again, or a copy that "the library already holds"), no second record is made:
// one record per movie file, whichever way and however often it is imported.
TEST_F(ImportFixture, ImportingOneFolderTwiceKeepsOneRecordPerFile) {
  fs::create_directories(folder.Path() / "ride");
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2021-03-01T08:00:00Z"), (folder.Path() / "ride" / "a.mp4").string()));
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2021-03-01T09:00:00Z"), (folder.Path() / "ride" / "b.mp4").string()));
  const auto records = [] {
    std::multiset<std::wstring> paths;
    for (const auto& record : app::RawMovieInfosAtPath(app::AppRawMovieInfosPath())) paths.insert(record->moviePath());
    return paths;
  };
  const auto unique = [](const std::multiset<std::wstring>& paths) {
    return std::set<std::wstring>(paths.begin(), paths.end()).size() == paths.size();
  };
  const struct {
    long answer;  // of the copy question
    size_t records;
  } runs[] = {{ak::kAlertOtherReturn, 2},     // import only: records of the two files in place
              {ak::kAlertOtherReturn, 2},     // the same folder again
              {ak::kAlertDefaultReturn, 4},   // copied: two new files in the library, two records
              {ak::kAlertDefaultReturn, 4}};  // copied again: found identical, no new record
  int n = 0;
  for (const auto& r : runs) {
    run->importMoviesAtUrls({folder.PathOf("ride")});
    ASSERT_EQ(page.sheets.size(), static_cast<size_t>(n + 1));
    page.sheets.back().handler(r.answer);
    ASSERT_TRUE(WaitForEnd(++n));
    const auto paths = records();
    EXPECT_EQ(paths.size(), r.records) << "run " << n;
    EXPECT_TRUE(unique(paths)) << "run " << n;
  }
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"a.mp4", "b.mp4"}));
}

TEST_F(ImportFixture, NotEnoughSpaceShowsTheAlertAndStartsNothing) {
  const std::vector<std::string> movies = Camera(2);
  const uint64_t bytes = fs::file_size(movies[0]) + fs::file_size(movies[1]);
  page.available = bytes - 1;
  run->importMovieUrls(Wides(movies), false);
  ASSERT_EQ(page.sheets.size(), 1u);
  EXPECT_EQ(page.sheets[0].alert->messageText(),
            Text(L"there_is_not_enough_space_in_the_clip_library_folder_to_import_the_selected_clips"));
  EXPECT_NE(page.sheets[0].alert->informativeText().find(L"\n"), std::wstring::npos);
  EXPECT_TRUE(notes.names.empty());
  EXPECT_FALSE(run->isImporting());

  page.available = bytes;
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(notes.records.size(), 2u);
}

TEST_F(ImportFixture, ACancelDuringTheThirdOfFiveCopiesKeepsTheFirstTwo) {
  run = std::make_unique<ClipImportRun>(page, appDelegate, ClipImportRun::Settings_t{{}, std::chrono::milliseconds(1)});
  std::vector<std::string> movies = Camera(5);
  // The third is large, so that the cancel comes while its copy runs.
  fs::remove(movies[2]);
  std::ofstream(movies[2], std::ios::binary) << "large";
  fs::resize_file(movies[2], 256u << 20);
  uint64_t total = 0;
  for (const std::string& movie : movies) total += fs::file_size(movie);
  const double beforeThird = static_cast<double>(fs::file_size(movies[0]) + fs::file_size(movies[1])) / total;
  bool third = false, cancelledInCopy = false;
  page.onCount = [&](const std::wstring& text) { third = text == L"(3/5)"; };
  page.onBar = [&](double value) {
    if (third && !cancelledInCopy && value > beforeThird) {
      cancelledInCopy = true;
      run->cancelImport();
    }
  };
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(cancelledInCopy);
  EXPECT_EQ(notes.Count(cVideoImportComplete), 1);
  EXPECT_EQ(notes.records.size(), 2u);
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"CLIP0000.MP4", "CLIP0001.MP4"}));
  EXPECT_EQ(page.cancels, 1);
  EXPECT_EQ(page.counts.back(), L"(3/5)");
  EXPECT_EQ(usage.rows.back().second, L"2|0");
  // The interrupted run says which files it did not import: the one whose copy was cancelled
  // and the two after it.
  ASSERT_TRUE(RunUntil([&] { return !page.sheets.empty(); }));
  ASSERT_EQ(page.sheets.size(), 1u);
  EXPECT_EQ(page.sheets[0].alert->messageText(), Text(L"clips_not_imported"));
  EXPECT_EQ(page.sheets[0].alert->informativeText(),
            win::ResourceString(L"Clipwright", L"clips_not_imported_files_param", "", 0,
                                L"CLIP0002.MP4\nCLIP0003.MP4\nCLIP0004.MP4"));
  EXPECT_TRUE(run->isCancelled());
  EXPECT_FALSE(run->isImporting());
}

TEST_F(ImportFixture, AQuitDuringARunAbandonsTheCopiesAndReportsReadyAtTheEnd) {
  const std::vector<std::string> movies = Camera(2);
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2020-01-01T00:00:00Z"), (libraryFolder / "in.mp4").string()));
  std::optional<bool> answer;
  page.onCount = [&](const std::wstring& text) {
    if (text == L"(2/3)") answer = run->readyForApplicationTerminate();
  };
  std::vector<std::wstring> urls = Wides(movies);
  urls.push_back(Wide((libraryFolder / "in.mp4").string()));
  run->importMovieUrls(urls, false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(answer, false);
  // The second copy stopped; the file in the library still got its record.
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"CLIP0000.MP4", "in.mp4"}));
  ASSERT_EQ(notes.records.size(), 2u);
  EXPECT_EQ(Narrow(notes.records[1]->moviePath()), (libraryFolder / "in.mp4").string());
  EXPECT_EQ(appDelegate.ready, (std::vector<ApplicationTerminationDelegate*>{run.get()}));
  EXPECT_EQ(page.cancels, 0);
  // No new run starts once the quit has come.
  run->importMovieUrls(urls, false);
  EXPECT_EQ(notes.Count(cVideoImportStarted), 1);
  EXPECT_TRUE(run->readyForApplicationTerminate());
}

TEST_F(ImportFixture, TheBarFollowsTheBytesWithinOneLargeFile) {
  run = std::make_unique<ClipImportRun>(page, appDelegate, ClipImportRun::Settings_t{{}, std::chrono::milliseconds(1)});
  const fs::path big = folder.Path() / "big.mp4";
  {
    std::ofstream out(big, std::ios::binary);
    std::vector<char> chunk(1 << 20, 'x');
    for (int i = 0; i < 96; ++i) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  run->importMovieUrls({Wide(big.string())}, true);
  EXPECT_TRUE(page.barIndeterminate);
  ASSERT_TRUE(WaitForEnd());
  int between = 0;
  for (size_t i = 0; i < page.bar.size(); ++i) {
    if (page.bar[i] > 0 && page.bar[i] < 1) ++between;
    if (i > 0 && page.bar[i - 1] > 0) { EXPECT_GE(page.bar[i], page.bar[i - 1]); }
  }
  EXPECT_GT(between, 0);
  EXPECT_EQ(page.bar.back(), 1.0);
  EXPECT_FALSE(page.barIndeterminate);
}

TEST_F(ImportFixture, AMovieWithoutRecordingDateHasTheSameFingerprintOnTheCameraAndInTheLibrary) {
  const std::vector<std::string> movies = Camera(1, false);
  // A camera file system's date, long before the copy is made.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, movies[0].c_str(), times, 0), 0);
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(notes.records.size(), 1u);
  const auto onCamera = RawMovieInfo::initWithMovieFile(Wide(movies[0]));
  const auto stored = RawMovieInfo::initWithInfoFile(notes.records[0]->infoPath());
  ASSERT_TRUE(onCamera && stored);
  ASSERT_TRUE(onCamera->hash());
  EXPECT_EQ(stored->hash(), onCamera->hash());
}

TEST_F(ImportFixture, LeftoversOfAKilledRunAreRemovedWhenTheNextRunStarts) {
  const std::vector<std::string> movies = Camera(1);
  folder.MakeTextFile("Library/.clipwright-import-Ab12Cd", "partial");
  folder.MakeTextFile("Library/keep.txt", "the user's");
  const fs::path records = Narrow(app::AppRawMovieInfosPath());
  const std::string unfinished = "0A1B2C3D-0000-4000-8000-00000000000A.localized";
  const std::string whole = "0A1B2C3D-0000-4000-8000-00000000000B.localized";
  fs::create_directories(records / unfinished);
  std::ofstream(records / unfinished / "track.gpx") << "<gpx/>";
  fs::create_directories(records / whole);
  ASSERT_TRUE(fnd::WritePropertyListFile((records / whole / "movie.plist").string(),
                                         fnd::PlistValue_t::Dictionary({{"Type", fnd::PlistValue_t::String("RawMovie")},
                                                                        {"Name", fnd::PlistValue_t::String("whole")}}),
                                         fnd::PlistFormat_t::kXml));
  fs::create_directories(records / "not-a-record-folder");

  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_FALSE(fs::exists(libraryFolder / ".clipwright-import-Ab12Cd"));
  EXPECT_TRUE(fs::exists(libraryFolder / "keep.txt"));
  EXPECT_FALSE(fs::exists(records / unfinished));
  EXPECT_TRUE(fs::exists(records / whole / "movie.plist"));
  EXPECT_TRUE(fs::exists(records / "not-a-record-folder"));
}

TEST_F(ImportFixture, ACameraLogThatCannotBeCopiedIsNeitherLinkedNorRemovedLater) {
  const std::vector<std::string> movies = Camera(2);
  // The camera has read its logs; then the first log goes away before its copy.
  ASSERT_TRUE(run->device()->gpxFileForMovieFile(movies[0], nullptr));
  fs::remove(cameraRoot / "GPX" / "TRACK0000.gpx");
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(notes.records.size(), 2u);
  EXPECT_TRUE(notes.records[0]->gpsFileUrl().empty());
  EXPECT_FALSE(fs::exists(fs::path(Narrow(notes.records[0]->infoPath())).parent_path() / "track.gpx"));
  EXPECT_EQ(notes.records[1]->gpsFileUrl(), notes.records[1]->defaultGpxFileUrl());
  EXPECT_EQ(run->transferredGpsUrls(), (std::vector<std::wstring>{Wide((cameraRoot / "GPX" / "TRACK0001.gpx").string())}));
}

TEST_F(ImportFixture, RemovingFromTheCameraDeletesOnlyWhatWasTransferredAndLiesOnIt) {
  const std::vector<std::string> movies = Camera(3);
  // One log holds the tracks of the second and the third movie.
  fs::remove(cameraRoot / "GPX" / "TRACK0001.gpx");
  fs::remove(cameraRoot / "GPX" / "TRACK0002.gpx");
  cw_camera_volumes::WriteText(cameraRoot / "GPX" / "SHARED.gpx",
                               cw_camera_volumes::Gpx({{"b", "DCIM\\100KAVO\\CLIP0001.MP4", "2024-05-01T10:01:00Z", 5},
                                                       {"c", "DCIM\\100KAVO\\CLIP0002.MP4", "2024-05-01T10:02:00Z", 5}}));
  run->setDevice(std::make_shared<Device>(cameraRoot.string()));
  // A volume whose path only begins with the camera's.
  const fs::path other = folder.Path() / "CAM2" / "DCIM" / "X.MP4";
  fs::create_directories(other.parent_path());
  ASSERT_TRUE(av_movie_fixtures::MakeMovie(SmallMovie("2022-02-02T00:00:00Z"), other.string()));
  ASSERT_TRUE(run->isFileUrlOnDevice(Wide(other.string())));

  run->importMovieUrls({Wide(movies[0]), Wide(movies[1]), Wide(other.string())}, false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(page.removeHidden, false);
  run->removeFromDevice();
  ASSERT_EQ(page.sheets.size(), 1u);
  EXPECT_EQ(page.sheets[0].alert->messageText(), Text(L"are_you_sure_you_want_to_remove_the_transferred_clips_from_your_kavo"));
  EXPECT_EQ(page.sheets[0].alert->buttonTitles(), (std::vector<std::wstring>{Text(L"remove"), Text(L"cancel")}));
  page.sheets[0].handler(ak::kAlertAlternateReturn);
  EXPECT_TRUE(fs::exists(movies[0]));
  page.sheets[0].handler(ak::kAlertDefaultReturn);

  EXPECT_FALSE(fs::exists(movies[0]));
  EXPECT_FALSE(fs::exists(movies[1]));
  EXPECT_TRUE(fs::exists(movies[2]));
  EXPECT_FALSE(fs::exists(cameraRoot / "GPX" / "TRACK0000.gpx"));
  EXPECT_TRUE(fs::exists(cameraRoot / "GPX" / "SHARED.gpx"));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(page.removeHidden, true);
  EXPECT_EQ(page.cancelEnabled, true);
  // The library keeps its copies.
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"CLIP0000.MP4", "CLIP0001.MP4", "X.MP4"}));
}

// ---- The camera FIT transfer ----

void MakeFitFiles(const fs::path& camera) {
  cw_camera_volumes::WriteText(camera / "FIT" / "A.fit", std::string(3000, 'a'));
  cw_camera_volumes::WriteText(camera / "FIT" / "B.fit", std::string(5000, 'b'));
}

TEST_F(ImportFixture, TheFitTransferCopiesTheCameraFitFilesOnce) {
  Camera(0);
  MakeFitFiles(cameraRoot);
  const fs::path target = fs::path(Narrow(app::AppFITPath())) / "12345";
  fs::create_directories(target);
  std::ofstream(target / ".clipwright-fit-Xy12Zw") << "part";
  run->importFITWithDevice();
  EXPECT_EQ(Md5sum((target / "A.fit").string()), Md5sum((cameraRoot / "FIT" / "A.fit").string()));
  EXPECT_EQ(Md5sum((target / "B.fit").string()), Md5sum((cameraRoot / "FIT" / "B.fit").string()));
  EXPECT_FALSE(fs::exists(target / ".clipwright-fit-Xy12Zw"));
  std::set<std::wstring> indexed(fitSheet.indexed.begin(), fitSheet.indexed.end());
  EXPECT_EQ(indexed, (std::set<std::wstring>{Wide((target / "A.fit").string()), Wide((target / "B.fit").string())}));
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);
  // A second connection copies and offers nothing again.
  run->importFITWithDevice();
  EXPECT_EQ(fitSheet.indexed.size(), 2u);
  EXPECT_FALSE(run->isImportingDeviceFIT());
}

TEST_F(ImportFixture, TheFitTransferSkipsAUnitIdThatIsNoPlainNumberAndSurvivesIndexErrors) {
  Camera(0, true, "../escape");
  MakeFitFiles(cameraRoot);
  run->importFITWithDevice();
  EXPECT_FALSE(fs::exists(fs::path(Narrow(app::AppFITPath())).parent_path() / "escape"));
  EXPECT_TRUE(fitSheet.indexed.empty());

  Camera(0, true, "777");
  fitSheet.throwOnIndex = true;
  run->importFITWithDevice();
  EXPECT_EQ(fitSheet.indexed.size(), 2u);
  EXPECT_TRUE(fs::exists(fs::path(Narrow(app::AppFITPath())) / "777" / "B.fit"));
}

TEST_F(ImportFixture, ARunStartedDuringTheFitTransferWaitsForIt) {
  const std::vector<std::string> movies = Camera(1);
  MakeFitFiles(cameraRoot);
  fitSheet.open = false;
  std::thread transfer([this] { run->importFITWithDevice(); });
  {
    std::unique_lock<std::mutex> guard(fitSheet.lock);
    fitSheet.changed.wait(guard, [this] { return fitSheet.calls > 0; });
  }
  bool startedMeanwhile = true;
  auto timer = fnd::RunLoop_t::Main().AddTimer(300ms, false, [&] {
    startedMeanwhile = notes.Count(cVideoImportStarted) > 0;
    // A page action delivered while the start waits does not start a second run.
    run->importMovieUrls(Wides(movies), false);
    fitSheet.Open();
  });
  run->importMovieUrls(Wides(movies), false);
  EXPECT_FALSE(startedMeanwhile);
  EXPECT_FALSE(run->isImportingDeviceFIT());
  ASSERT_TRUE(WaitForEnd());
  transfer.join();
  EXPECT_EQ(notes.Count(cVideoImportStarted), 1);
  EXPECT_EQ(notes.records.size(), 1u);
}

TEST_F(ImportFixture, AQuitStopsTheFitTransferAndItReportsReady) {
  Camera(0);
  MakeFitFiles(cameraRoot);
  fitSheet.open = false;
  std::thread transfer([this] { run->importFITWithDevice(); });
  {
    std::unique_lock<std::mutex> guard(fitSheet.lock);
    fitSheet.changed.wait(guard, [this] { return fitSheet.calls > 0; });
  }
  EXPECT_FALSE(run->readyForApplicationTerminate());
  fitSheet.Open();
  transfer.join();
  ASSERT_TRUE(RunUntil([&] { return !appDelegate.ready.empty(); }));
  EXPECT_EQ(appDelegate.ready.size(), 1u);
  EXPECT_EQ(fitSheet.indexed.size(), 1u);
}

TEST_F(ImportFixture, ACancelLeftFromARunDoesNotStopTheFitTransfer) {
  const std::vector<std::string> movies = Camera(2);
  MakeFitFiles(cameraRoot);
  page.onCount = [&](const std::wstring&) { run->cancelImport(); };
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd());
  run->importFITWithDevice();
  EXPECT_EQ(fitSheet.indexed.size(), 2u);
}

// ---- Runs killed or failing in a child process ----

constexpr char kChildVariable[] = "CW_IMPORT_CHILD";

std::string SelfPath() {
  char exe[PATH_MAX] = {};
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return std::string();
  return exe;
}

// Run only as the child of the tests below: imports the camera's movies in the folder
// given as "<mode>:<folder>". In mode "kill" the process kills itself once the third copy
// has written its first chunks; in mode "fsize" no file may grow beyond 2 MiB; in mode
// "readonly" the library folder is a read-only mount that already holds "X.MP4", which is
// imported after the camera's movies. The child's findings go to "<folder>/child-done":
// the number of clips announced, then the library folder's entries as the child sees them.
TEST(ClipImportChild, Run) {
  const char* given = std::getenv(kChildVariable);
  if (!given) GTEST_SKIP() << "runs only as the child of the killed and failing import tests";
  const std::string text(given);
  const std::string mode = text.substr(0, text.find(':'));
  const fs::path root = text.substr(text.find(':') + 1);
  if (mode == "fsize") {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit {2u << 20, 2u << 20};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  project_test::Library_t library(root / "Library");
  FakePage_t page;
  FakeAppDelegate_t appDelegate;
  SavingActionManager_t actions;
  FakeFitSheet_t fitSheet;
  Notifications_t notes;
  ClipImportRun run(page, appDelegate);
  run.setDevice(std::make_shared<Device>((root / "CAM").string()));
  if (mode == "kill") {
    page.onCount = [&](const std::wstring& count) {
      if (count != L"(3/5)") return;
      std::thread([root] {
        for (;;) {
          for (const auto& entry : fs::directory_iterator(root / "Library")) {
            std::error_code ignored;
            if (entry.path().filename().string().rfind(".clipwright-import-", 0) == 0 &&
                fs::file_size(entry.path(), ignored) >= (4u << 20)) {
              ::kill(::getpid(), SIGKILL);
            }
          }
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      }).detach();
    };
  }
  std::vector<std::wstring> urls;
  for (const std::string& movie : run.device()->movieFiles()) urls.push_back(Wide(movie));
  std::sort(urls.begin(), urls.end());
  if (mode == "readonly") urls.push_back(Wide((root / "Library" / "X.MP4").string()));
  run.importMovieUrls(urls, false);
  ASSERT_TRUE(RunUntil([&] { return notes.Count(cVideoImportComplete) > 0; }));
  std::ofstream done(root / "child-done");
  done << notes.records.size() << "\n";
  for (const auto& entry : fs::directory_iterator(root / "Library")) done << entry.path().filename().string() << "\n";
}

// Five camera movies; the third is a large file that is no movie.
std::vector<std::string> CameraWithLargeThird(const fs::path& root, uint64_t size) {
  std::vector<std::string> movies = MakeCameraMovies(root, 5);
  fs::remove(movies[2]);
  std::ofstream(movies[2], std::ios::binary) << "large";
  fs::resize_file(movies[2], size);
  return movies;
}

TEST_F(ImportFixture, ARunKilledDuringItsThirdCopyLeavesTheClipsBeforeItWhole) {
  const std::vector<std::string> movies = CameraWithLargeThird(cameraRoot, 512u << 20);
  setenv(kChildVariable, ("kill:" + folder.Path().string()).c_str(), 1);
  tlx::test::Spawn({"timeout", "-s", "KILL", "120", SelfPath(), "--gtest_filter=ClipImportChild.Run"});
  unsetenv(kChildVariable);
  ASSERT_FALSE(fs::exists(folder.Path() / "child-done")) << "the run ended before it was killed";

  // The two clips before the third are whole; the third left only its temporary copy.
  std::set<std::string> names = LibraryNames();
  int temporaries = 0;
  for (const std::string& name : names) temporaries += name.rfind(".clipwright-import-", 0) == 0;
  EXPECT_EQ(temporaries, 1) << "the kill did not land during the third copy";
  EXPECT_TRUE(names.count("CLIP0000.MP4") && names.count("CLIP0001.MP4"));
  EXPECT_FALSE(names.count("CLIP0002.MP4"));
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  std::set<std::string> stored;
  for (const auto& record : records) {
    stored.insert(Narrow(app::LastPathComponent(record->moviePath())));
    EXPECT_EQ(Md5sum(Narrow(record->moviePath())), Md5sum((cameraRoot / "DCIM" / "100KAVO" /
                                                            Narrow(app::LastPathComponent(record->moviePath()))).string()));
    EXPECT_EQ(record->gpsFileUrl(), record->defaultGpxFileUrl());
  }
  EXPECT_EQ(stored, (std::set<std::string>{"CLIP0000.MP4", "CLIP0001.MP4"}));

  // The next run starts by removing what the killed one left.
  run->setDevice(std::make_shared<Device>(cameraRoot.string()));
  run->importMovieUrls({Wide(movies[3])}, false);
  ASSERT_TRUE(WaitForEnd());
  for (const std::string& name : LibraryNames()) EXPECT_NE(name.rfind(".clipwright-import-", 0), 0u) << name;
  for (const fs::path& clipFolder : RecordFolders()) EXPECT_TRUE(fs::exists(clipFolder / "movie.plist")) << clipFolder;
  EXPECT_EQ(Records().size(), 3u);
}

TEST_F(ImportFixture, ACopyThatFailsIsSkippedAndTheRunGoesOn) {
  const std::vector<std::string> movies = CameraWithLargeThird(cameraRoot, 5u << 20);
  setenv(kChildVariable, ("fsize:" + folder.Path().string()).c_str(), 1);
  const int status = tlx::test::Spawn({"timeout", "-s", "KILL", "120", SelfPath(), "--gtest_filter=ClipImportChild.Run"});
  unsetenv(kChildVariable);
  EXPECT_EQ(status, 0);
  std::ifstream done(folder.Path() / "child-done");
  size_t imported = 0;
  done >> imported;
  EXPECT_EQ(imported, 4u);
  EXPECT_EQ(LibraryNames(),
            (std::set<std::string>{"CLIP0000.MP4", "CLIP0001.MP4", "CLIP0003.MP4", "CLIP0004.MP4"}));
  EXPECT_EQ(Records().size(), 4u);
}

// ---- A library folder that cannot be written ----

// Three camera movies and "X.MP4", another recording, for a library folder that cannot be
// written and that already holds "X.MP4".
struct ReadOnlyLibrary : ImportFixture {
  std::vector<std::string> movies;
  fs::path inLibrary = folder.Path() / "X.MP4";
  void SetUp() override {
    ImportFixture::SetUp();
    movies = Camera(3);
    project_test::MakeMovie(inLibrary, SmallMovie("2024-06-01T09:00:00Z"));
  }
  // What every variant must find: the camera's clips skipped without a record or a part,
  // the clip already in the library imported in place, the run ended once as usual and
  // nothing offered for removal from the camera that was not transferred.
  void ExpectSkippedCameraClips(const std::vector<std::shared_ptr<RawMovieInfo>>& records) {
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Narrow(records[0]->moviePath()), (libraryFolder / "X.MP4").string());
    for (const std::string& movie : movies) EXPECT_TRUE(fs::exists(movie)) << movie;
  }
};

TEST_F(ReadOnlyLibrary, CameraClipsAreSkippedWithoutPartsAndTheRunGoesOn) {
  fs::copy_file(inLibrary, libraryFolder / "X.MP4");
  ClipImportRun::Settings_t settings;
  int attempts = 0;
  settings.makeTemporaryFile = [&attempts](char*) {
    ++attempts;
    errno = EROFS;
    return -1;
  };
  run = std::make_unique<ClipImportRun>(page, appDelegate, settings);
  run->setDevice(std::make_shared<Device>(cameraRoot.string()));
  std::vector<std::wstring> urls = Wides(movies);
  urls.push_back(Wide((libraryFolder / "X.MP4").string()));
  run->importMovieUrls(urls, false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(notes.names, (std::vector<std::string>{cVideoImportStarted, cVideoImported, cVideoImportComplete}));
  EXPECT_EQ(page.counts, (std::vector<std::wstring>{L"(1/4)", L"(2/4)", L"(3/4)", L"(4/4)"}));
  EXPECT_EQ(LibraryNames(), (std::set<std::string>{"X.MP4"}));
  ExpectSkippedCameraClips(Records());
  EXPECT_EQ(usage.rows, (std::vector<std::pair<std::wstring, std::wstring>>{{L"clips_imported", L"0|1"}}));
  EXPECT_EQ(run->importedDeviceClipsCount(), 0);
  EXPECT_EQ(run->transferredMovieUrls(), (std::vector<std::wstring>{urls.back()}));
  EXPECT_TRUE(run->transferredGpsUrls().empty());
  EXPECT_EQ(page.cancels, 0);
  // The partly refused run says which files it did not import: the three camera clips.
  ASSERT_EQ(page.sheets.size(), 1u);
  EXPECT_EQ(page.sheets[0].alert->messageText(), Text(L"clips_not_imported"));
  std::wstring names;
  for (const std::string& movie : movies) names += (names.empty() ? L"" : L"\n") + Wide(fs::path(movie).filename().string());
  EXPECT_EQ(page.sheets[0].alert->informativeText(),
            win::ResourceString(L"Clipwright", L"clips_not_imported_files_param", "", 0, names));

  // Removing from the camera after it deletes nothing: no camera file was transferred.
  run->removeTransferredFilesFromDevice();
  for (const std::string& movie : movies) EXPECT_TRUE(fs::exists(movie)) << movie;

  // A run of camera clips only: nothing imported, nothing to remove.
  run->importMovieUrls(Wides(movies), false);
  ASSERT_TRUE(WaitForEnd(2));
  EXPECT_EQ(page.removeHidden, true);
  EXPECT_EQ(Records().size(), 1u);
}

// The same on a real read-only file system: a tmpfs remounted read-only in a mount
// namespace of the child's own, where the system lets the test make one.
TEST_F(ReadOnlyLibrary, OnAReadOnlyMountCameraClipsAreSkippedWithoutParts) {
  const fs::path probe = folder.Path() / "probe";
  fs::create_directories(probe);
  if (tlx::test::Spawn({"unshare", "-m", "mount", "-t", "tmpfs", "none", probe.string()}) != 0) {
    GTEST_SKIP() << "no mount namespace here; the case with a failing file operation stands in";
  }
  setenv(kChildVariable, ("readonly:" + folder.Path().string()).c_str(), 1);
  const int status = tlx::test::Spawn(
      {"timeout", "-s", "KILL", "120", "unshare", "-m", "sh", "-c",
       "mount -t tmpfs -o size=64m none \"$1\" && cp \"$2\" \"$1/X.MP4\" && mount -o remount,ro \"$1\" && "
       "touch \"$1/writable\" 2>/dev/null; exec \"$3\" --gtest_filter=ClipImportChild.Run",
       "sh", libraryFolder.string(), inLibrary.string(), SelfPath()});
  unsetenv(kChildVariable);
  EXPECT_EQ(status, 0);
  std::ifstream done(folder.Path() / "child-done");
  size_t announced = 0;
  done >> announced;
  std::set<std::string> seen;
  for (std::string name; done >> name;) seen.insert(name);
  EXPECT_EQ(announced, 1u);
  // No temporary copy, no part, and the probe write of the shell failed.
  EXPECT_EQ(seen, (std::set<std::string>{"X.MP4"}));
  ExpectSkippedCameraClips(Records());
}

}  // namespace cw_clip_import_run_test
