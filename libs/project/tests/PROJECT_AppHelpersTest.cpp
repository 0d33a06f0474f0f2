// The editor's shared helpers against their tables: the data folders, the movies folder,
// the order of records found under a records folder, the removal of a record, the accepted
// extensions, GPX import of other versions, frame durations, movie sizes, the transform
// that places a track into a render frame, and thumbnails of movies with and without
// pictures.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "AV_Asset.h"
#include "CG_Image.h"
#include "FND_PropertyList.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Registry.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ImportGpxFile.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"
#include "WIN_Folders.h"

namespace project_app_helpers_test {

using project_test::Narrow;
using project_test::Wide;
namespace fs = std::filesystem;

// The helpers return paths with a closing slash, which is why the subfolders can be appended
// without a separator. The second half changes the process environment; its checks are all EXPECT,
// so a failed one still lets the test reach the lines that restore it.
TEST(AppFolders, DataDatabaseAndMoviesFolders) {
  EXPECT_EQ(app::AppDataPath(), win::AppDataPath(L"Clipwright"));
  EXPECT_NE(app::AppDataPath().find(L"/Talvex/Clipwright/"), std::wstring::npos);
  EXPECT_EQ(app::AppDatabasePath(), app::AppDataPath() + L"Database/0/");
  EXPECT_EQ(app::AppRawMovieInfosPath(), app::AppDatabasePath() + L"RawMovies/");
  EXPECT_EQ(app::AppProjectInfosPath(), app::AppDatabasePath() + L"Projects/");
  EXPECT_EQ(app::AppFITPath(), app::AppDatabasePath() + L"FIT/");

  // The Videos folder named by the user folders, else ~/Videos, else none.
  tlx::test::TempFolder_t folder("project_movies_");
  // getenv may return null, which must not go into a std::string, hence the test before each copy.
  // The copy is needed as well, because setenv can invalidate the pointer that getenv returned.
  const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  const std::string oldConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  const std::string home = (folder.Path() / "home").string();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder.Path() / "config").string().c_str(), 1);
  // Neither the home nor the config folder exists yet, so the path is given without the folder
  // having to be there.
  EXPECT_EQ(app::UserMoviesPath(), Wide(home + "/Videos/Talvex/"));
  fs::create_directories(folder.Path() / "config");
  // $HOME is written literally and has to be expanded by the reader of the file. The temporary
  // stream closes at the end of the statement, so the text is on disk before the next call reads
  // it.
  std::ofstream(folder.Path() / "config" / "user-dirs.dirs") << "XDG_VIDEOS_DIR=\"$HOME/Films\"\n";
  EXPECT_EQ(app::UserMoviesPath(), Wide(home + "/Films/Talvex/"));
  setenv("HOME", "", 1);
  unsetenv("XDG_CONFIG_HOME");
  // Without $HOME the user database's home folder counts; only a user without one has none.
  const std::optional<std::wstring> fromPasswd = app::UserMoviesPath();
  // The home folder depends on the machine, so only the ending is compared; "/Videos/Talvex/" has
  // 15 characters.
  if (fromPasswd) { EXPECT_EQ(fromPasswd->substr(fromPasswd->size() - 15), L"/Videos/Talvex/"); }
  setenv("HOME", oldHome.c_str(), 1);
  if (oldConfig.empty()) unsetenv("XDG_CONFIG_HOME"); else setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
}

// A failed ASSERT returns from this helper only; the calling test carries on, with the failure
// recorded.
void WritePlist(const fs::path& path, const fnd::PlistDictionary_t& d, fnd::PlistFormat_t format) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(fnd::WritePropertyListFile(path.string(), fnd::PlistValue_t::Dictionary(d), format));
}

// The record files of a plain depth-first walk in the file system's listing order.
void PlainWalk(const std::string& folder, std::vector<std::string>& files) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  // The names are collected and the folder closed before any descent, so one directory handle is
  // open at a time however deep the tree is.
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) {
    // Leaves out "." and "..", without which the recursion would never end, and with them all
    // hidden entries.
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    // symlink_status does not follow links, so a link to a folder is not entered.
    if (fs::is_directory(fs::symlink_status(path))) {
      PlainWalk(path, files);
    } else if (name == "movie.plist" || name == "project.plist") {
      files.push_back(path);
    }
  }
}

// Of the twelve records, numbers 0, 3, 6 and 9 are projects and the other eight are clips. The
// format alternates with odd and even numbers, so both kinds occur in both formats: projects 0 and
// 6 are XML, 3 and 9 binary.
TEST(MovieInfosAtPath, GivesTheRecordsInEnumerationOrderFromBothFormats) {
  tlx::test::TempFolder_t folder("project_record_order_");
  using V = fnd::PlistValue_t;
  const fs::path root = folder.Path() / "Records";
  for (int i = 0; i < 12; ++i) {
    const auto format = i % 2 ? fnd::PlistFormat_t::kBinary : fnd::PlistFormat_t::kXml;
    const std::string n = std::to_string(i);
    if (i % 3 == 0) {
      WritePlist(root / ("P" + n + ".localized") / "project.plist", {{"Type", V::String("Project")}, {"Name", V::String("p" + n)}},
                 format);
    } else {
      WritePlist(root / ("C" + n + ".localized") / "movie.plist", {{"Type", V::String("RawMovie")}, {"Name", V::String("c" + n)}},
                 format);
    }
  }
  // The listing order belongs to the file system and cannot be written down here, so it is taken
  // from a second walk over the same unchanged tree.
  std::vector<std::string> expected;
  PlainWalk(root.string(), expected);
  // Guards the final comparison, which two empty lists would also pass.
  ASSERT_EQ(expected.size(), 12u);
  std::vector<std::string> found;
  for (const app::MovieRecord_t& record : app::MovieInfosAtPath(Wide(root.string()))) {
    found.push_back(Narrow(record.clip ? record.clip->infoPath() : record.project->infoPath()));
  }
  EXPECT_EQ(found, expected);
}

// The argument is the path of the record file, yet the folder around it goes, together with the
// thumbnail beside the record. The neighbouring record must survive, and an empty path or a
// missing record answers false.
TEST(RemoveMovieInfo, DeletesTheRecordsFolderOnly) {
  tlx::test::TempFolder_t folder("project_remove_");
  folder.MakeTextFile("Records/A.localized/movie.plist", "x");
  folder.MakeTextFile("Records/A.localized/thumb.png", "x");
  folder.MakeTextFile("Records/B.localized/movie.plist", "x");
  EXPECT_TRUE(app::RemoveMovieInfo(folder.PathOf("Records/A.localized/movie.plist")));
  EXPECT_FALSE(fs::exists(folder.Path() / "Records" / "A.localized"));
  EXPECT_TRUE(fs::exists(folder.Path() / "Records" / "B.localized" / "movie.plist"));
  EXPECT_FALSE(app::RemoveMovieInfo(L""));
  EXPECT_FALSE(app::RemoveMovieInfo(folder.PathOf("Records/missing/movie.plist")));
  // A record folder that is a link to a folder elsewhere: neither the link nor anything
  // in the folder it points to is deleted.
  folder.MakeTextFile("Elsewhere/movie.plist", "x");
  folder.MakeTextFile("Elsewhere/keep.txt", "x");
  fs::create_directory_symlink(folder.Path() / "Elsewhere", folder.Path() / "Records" / "L.localized");
  EXPECT_FALSE(app::RemoveMovieInfo(folder.PathOf("Records/L.localized/movie.plist")));
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "Records" / "L.localized"));
  EXPECT_TRUE(fs::exists(folder.Path() / "Elsewhere" / "keep.txt"));
  EXPECT_TRUE(fs::exists(folder.Path() / "Elsewhere" / "movie.plist"));
}

TEST(AllowedExtensions, MusicIncludesMp4) {
  // Comparing vectors checks the order of the extensions as well as their presence.
  EXPECT_EQ(app::AppAllowedMusicFileExtensions(), (std::vector<std::wstring>{L"mp3", L"m4a", L"mp4"}));
}

TEST(ImportGpxFileToDatabase, ReadsOnlyGpx11) {
  tlx::test::TempFolder_t folder("project_gpx_");
  // Both files carry this same track, so they differ only in the version and the namespace, and a
  // refusal of the second cannot come from its points.
  const char* track =
      "<trk><name>ride</name><trkseg><trkpt lat=\"47.0\" lon=\"8.0\"><time>2020-01-01T10:00:00Z</time></trkpt>"
      "<trkpt lat=\"47.001\" lon=\"8.001\"><time>2020-01-01T10:00:01Z</time></trkpt></trkseg></trk>";
  folder.MakeTextFile("v11.gpx", std::string("<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
                                             "xmlns=\"http://www.topografix.com/GPX/1/1\">") + track + "</gpx>");
  folder.MakeTextFile("v10.gpx", std::string("<?xml version=\"1.0\"?><gpx version=\"1.0\" creator=\"t\" "
                                             "xmlns=\"http://www.topografix.com/GPX/1/0\">") + track + "</gpx>");
  const thr::CancelRequestedFunctor_t never;
  const gdb::Registry_t& settings = gdb::Registry();
  gdb::Database_t database(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
  EXPECT_TRUE(app::ImportGpxFileToDatabase(folder.PathOf("v11.gpx"), database, never));
  // A second database keeps the refused imports apart from the one that already holds the imported
  // track.
  gdb::Database_t other(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
  EXPECT_FALSE(app::ImportGpxFileToDatabase(folder.PathOf("v10.gpx"), other, never));
  EXPECT_FALSE(app::ImportGpxFileToDatabase(L"", other, never));
  EXPECT_FALSE(app::ImportGpxFileToDatabase(folder.PathOf("missing.gpx"), other, never));
}

TEST(FrameDurations, ByRateAndByPixelSize) {
  struct RateCase { double rate; int32_t scale; };
  // The rate is cut to a whole number, not rounded: 29.97 gives 1/29 s and 59.94 gives 1/59 s. A
  // rate of 0.5 would be cut to 0, which is no usable timescale, so it gives the zero time, as do
  // 0 and negative rates. A scale of 0 in the table marks these cases.
  for (const RateCase& c : {RateCase{29.97, 29}, {59.94, 59}, {30, 30}, {120, 120}, {0.5, 0}, {0, 0}, {-25, 0}}) {
    const av::Time_t d = app::FrameDuration(c.rate);
    if (c.scale == 0) {
      EXPECT_EQ(av::Compare(d, av::gcTimeZero), 0) << c.rate;
    } else {
      EXPECT_EQ(d.value, 1) << c.rate;
      EXPECT_EQ(d.timescale, c.scale) << c.rate;
    }
  }
  // NaN makes every ordered comparison false, so a range test on the rate can let it through; it
  // must still end as the zero time.
  EXPECT_EQ(av::Compare(app::FrameDuration(std::nan("")), av::gcTimeZero), 0);
  struct SizeCase { double w, h; int32_t scale; };
  // Two of these sizes have a rate of their own, 48 and 120; the rest get 30, including an empty
  // size. The last case swaps the sides of the first and gets 30, so width and height are not
  // interchangeable.
  for (const SizeCase& c : {SizeCase{1280, 960, 48}, {848, 480, 120}, {1920, 1080, 30}, {1280, 720, 30}, {0, 0, 30},
                            {960, 1280, 30}}) {
    const av::Time_t d = app::KavoDefaultFrameDuration(cg::Size_t{c.w, c.h});
    EXPECT_EQ(d.value, 1);
    EXPECT_EQ(d.timescale, c.scale) << c.w << "x" << c.h;
  }
}

TEST(TransformVideoTrack, PlacesTheTrackInTheRenderFrame) {
  // The offsets 7 and 9 are non-zero and unequal, so each expected result shows whether they were
  // kept or replaced.
  const cg::AffineTransform_t P{1, 0, 0, 1, 7, 9};
  struct Case { double w, h; bool flip; cg::AffineTransform_t expected; };
  // The smaller of the two side ratios is the scale. For 1280x960 it is min(1.5, 1.125) = 1.125,
  // giving a width of 1440 and a margin of (1920 - 1440) / 2 = 240. Turned, the picture extends
  // backwards from its origin, which therefore moves to 240 + 1440 = 1680 and 1080. For 3840x1600
  // the scale is 0.5, the height 800 and the margin (1080 - 800) / 2 = 140.
  const Case cases[] = {
      {1280, 720, false, {1.5, 0, 0, 1.5, 7, 9}},            // same ratio: stretched, P's offsets kept
      {1280, 960, false, {1.125, 0, 0, 1.125, 240, 0}},      // narrower: bars at the sides
      {1280, 960, true, {-1.125, 0, 0, -1.125, 1680, 1080}},  // and turned by 180 degrees
      {1920, 1080, false, P},                                 // the render size: P unchanged
      {3840, 1600, false, {0.5, 0, 0, 0.5, 0, 140}},          // wider: bars at top and bottom
  };
  for (const Case& c : cases) {
    av::AssetTrack_t track;
    track.naturalSize = {c.w, c.h};
    track.preferredTransform = P;
    const cg::AffineTransform_t t = app::TransformVideoTrack({1920, 1080}, &track, c.flip);
    EXPECT_DOUBLE_EQ(t.a, c.expected.a) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(t.b, c.expected.b);
    EXPECT_DOUBLE_EQ(t.c, c.expected.c);
    EXPECT_DOUBLE_EQ(t.d, c.expected.d) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(t.tx, c.expected.tx) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(t.ty, c.expected.ty) << c.w << "x" << c.h;
  }
  EXPECT_TRUE(app::AspectRatioOfFramesEqual({1920, 1080}, {1280, 720}));
  EXPECT_FALSE(app::AspectRatioOfFramesEqual({1920, 1080}, {1280, 960}));
  // Fitted bounds: centred where a margin is left, own origin kept elsewhere.
  const cg::Rect_t r = app::ScaleUpVideoTrackBounds({1920, 1080}, {{5, 6}, {640, 480}});
  EXPECT_DOUBLE_EQ(r.size.width, 1440);
  EXPECT_DOUBLE_EQ(r.size.height, 1080);
  EXPECT_DOUBLE_EQ(r.origin.x, 240);
  EXPECT_DOUBLE_EQ(r.origin.y, 6);
}

TEST(MovieHelpers, RatesSizesAndThumbnails) {
  tlx::test::TempFolder_t folder("project_movie_helpers_");
  av_movie_fixtures::MovieSpec_t ntsc;
  ntsc.width = 160;
  ntsc.height = 120;
  ntsc.rate = "30000/1001";
  const av::Asset_t movie(project_test::MakeMovie(folder.Path() / "ntsc.mp4", ntsc));
  EXPECT_NEAR(app::FrameRate(&movie), 29.97, 0.01);
  // The same movie gives 29 here from its rate, but 30 as the default duration below, so the two
  // helpers cannot stand in for each other.
  EXPECT_EQ(app::FrameDuration(&movie).timescale, 29);
  EXPECT_DOUBLE_EQ(app::MovieDimensions(&movie).width, 160);
  EXPECT_DOUBLE_EQ(app::MovieDimensions(&movie).height, 120);
  EXPECT_EQ(app::KavoDefaultFrameDuration(&movie).timescale, 30);
  EXPECT_EQ(app::FrameRate(nullptr), 0);

  // Past the end: the first frame, logged; the image is written at the asked height.
  const std::wstring thumb = folder.PathOf("thumb.png");
  // The message is looked for in both streams together. Both captures end before the ASSERT, which
  // could otherwise leave the test with output still redirected.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const auto image = app::CreateCachedThumbnailForMovie(&movie, av::Time_t::Make(10, 1), thumb, 60, false);
  const std::string logged = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Height(), 60);
  // The width follows the aspect ratio: 160 * 60 / 120 = 80.
  EXPECT_EQ(image->Width(), 80);
  EXPECT_TRUE(fs::exists(Narrow(thumb)));
  EXPECT_NE(logged.find("took first frame instead for thumbnail \"" + Narrow(thumb) + "\"."), std::string::npos) << logged;

  // No picture at all: the empty-video image, nothing written.
  av_movie_fixtures::MovieSpec_t sound;
  sound.video = false;
  sound.audio = true;
  const av::Asset_t silent(project_test::MakeMovie(folder.Path() / "sound.m4a", sound));
  // A movie without pictures reports a height of 0 and still gets a usable default frame duration.
  EXPECT_EQ(app::MovieDimensions(&silent).height, 0);
  EXPECT_EQ(app::KavoDefaultFrameDuration(&silent).timescale, 30);
  const std::wstring none = folder.PathOf("none.png");
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::CreateCachedThumbnailForMovie(&silent, av::gcTimeZero, none, 60, false), app::EmptyVideoImage());
  const std::string failed = testing::internal::GetCapturedStderr();
  EXPECT_NE(failed.find("Failed to create thumbnail for path \"" + Narrow(none) + "\", loading default."),
            std::string::npos) << failed;
  EXPECT_FALSE(fs::exists(Narrow(none)));
  // No movie at all gives null, unlike a movie without pictures, which gives the placeholder
  // image; callers have to tell the two apart.
  EXPECT_EQ(app::CreateCachedThumbnailForMovie(nullptr, av::gcTimeZero, none, 60, false), nullptr);
}

}  // namespace project_app_helpers_test
