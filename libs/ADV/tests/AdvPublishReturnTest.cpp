// The way back from a published adventure: a received GPX file and KMZ archives merged
// into the adventure's database (photos pointed into its photos folder, video thumbnails
// fetched from a loopback server), positions written into its photos (read back by
// exiftool) and the main track's altitudes taken from a fake elevation model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_Broadcaster.h"
#include "ADV_Utilities.h"
#include "AdvTestItems.h"
#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GDB_Database.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Name.h"
#include "GDB_Route.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "GEO_Position.h"
#include "MAP_DemElevation.h"
#include "MAP_MapCache.h"
#include "TDB_ProductDir.h"
#include "TLX_HttpServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "WIN_FileOps.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "TLX_MapDrawFixture.h"

namespace adv::publishreturntest {

namespace fs = std::filesystem;

using adv_test_items::TrackKey;

using adv_test_items::Key;

// Points lie 1000 latitude units and 60 seconds apart at one longitude, all at altitude 5.0.
// TrackOf(3) gives latitudes 536870912, 536871912 and 536872912. Model_t reads the index back from
// the latitude, so the base and the step must stay the same in both places.
gdb::Track_t TrackOf(int points) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(536870912 + i * 1000, 134217728);
    point.Altitude = 5.0;
    point.Time = glo::Time_t(1000000000L + 60L * i);
    track.push_back(point);
  }
  return track;
}

// The image is a single flat colour and comes back as encoded bytes, so callers can serve it over
// HTTP as well as write it to disk.
std::vector<std::uint8_t> Jpeg(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = 0xff406080u;
  }
  return cg::EncodeJPEG(image, 80);
}

// An output stream does not create folders, so the parents are made first. The temporary stream
// closes at the end of the statement, so the bytes are in the file before the caller goes on.
void WriteFile(std::wstring const& path, std::string const& bytes) {
  fs::create_directories(fs::path(base::string::ToUtf8(path)).parent_path());
  std::ofstream(base::string::ToUtf8(path), std::ios::binary) << bytes;
}

// Counts the adventure's database announcements.
class Listener_t : public Observer_t {
 public:
  void DatabaseUpdated(Adventure_t const&) override { ++mUpdates; }
  // Tests compare this count exactly, to show that one elevation run announces the track once and
  // not once per point.
  void trk_update(gdb::TrackId_t const&, gdb::Track_t const&) override { ++mTrackUpdates; }
  int mUpdates = 0;
  int mTrackUpdates = 0;
};

// Heights for every second trackpoint (by its index in the track of TrackOf).
class Model_t : public map::DemElevationSourceIntf_t {
 public:
  // An empty result means that no height is known here, and the trackpoint then keeps the altitude
  // it had. Product and cache play no part in the answer.
  glo::Optional_t<double> Elevation(geo::Position_t const& position, tdb::Product_t const&,
                                    map::MapCache_t const&) override {
    // Undoes the arithmetic of TrackOf: latitude 536872912 gives 2000 / 1000 = 2 and so the height
    // 1002, while index 3 gets no height.
    int const index = (static_cast<int>(position.Lat()) - 536870912) / 1000;
    if (index % 2 != 0) return glo::Optional_t<double>();
    return glo::Optional_t<double>(1000.0 + index);
  }
};

class AdvPublishReturn : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring const data = mFolder.PathOf("data");
    // The provider is called after SetUp has returned, so it holds its own copy of the path and
    // not a reference to the local.
    InstallCurrentVersionPathProvider([data] { return data; });
  }
  // Both installations are global to the process. The elevation source is a plain pointer to a
  // local of a test, so it must not stay installed for the next one. This also runs when an ASSERT
  // has left the test early.
  void TearDown() override {
    InstallCurrentVersionPathProvider(nullptr);
    map::InstallDemElevationSource(nullptr);
  }

  tlx::test::TempFolder_t mFolder{"adv_publish_return_"};
};

// Covers two cases in turn: no adventure.gpx in the root folder, then one that cannot be parsed.
// Both must pass without an exception, an announcement or a new item.
TEST_F(AdvPublishReturn, WithoutAGpxFileOrWithABrokenOneNothingChanges) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "ret-none");
  Listener_t listener;
  adventure.Attach(listener);
  EXPECT_NO_THROW(adventure.UpdateDatabaseFromGpxFile());
  // The text stops inside the wpt tag, so it is not well-formed XML.
  WriteFile(adventure.RootFolderPath() + L"adventure.gpx", "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt");
  EXPECT_NO_THROW(adventure.UpdateDatabaseFromGpxFile());
  EXPECT_EQ(listener.mUpdates, 0);
  gdb::Database_t const& db = adventure.Database();
  EXPECT_EQ(db.wpt_begin(), db.wpt_end());
  auto second = db.trk_begin();
  // If one step from the beginning reaches the end, the database still holds just the main track
  // it was created with.
  EXPECT_EQ(++second, db.trk_end());
  // The listener is declared after the adventure and so destroyed before it. Detaching keeps the
  // adventure from being left with an observer that is gone.
  adventure.Detach(listener);
}

// In a process of its own, with settings of its own: the video site's image host is the
// test's loopback server. Exits 0 when every check holds, else with the failed check's
// number.
void ReceiveGpx(std::string const& home) {
  fs::create_directories(home + "/config");
  // Set before the first use of the settings, so that the image host written below goes to this
  // folder and not to the settings of the user running the tests.
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  // The parent sees this process through its exit code, so a failed check ends it at once with its
  // own number. That also protects later lines, which dereference iterators checked here.
  auto check = [](bool ok, int code, char const* what) {
    if (!ok) {
      std::fprintf(stderr, "failed: %s\n", what);
      std::exit(code);
    }
  };
  std::vector<std::uint8_t> const thumbnail = Jpeg(120, 90);
  // The handler refers to the thumbnail by reference, so the bytes are declared before the server.
  // A request for another target gets a 404 and no picture, which check 9 would show.
  tlx::test::HttpServer_t server([&](tlx::test::HttpRequest_t const& request) {
    if (request.target == "/vi/abc123/default.jpg") {
      return tlx::test::HttpReply_t(200, std::string(thumbnail.begin(), thumbnail.end()),
                                    {{"Content-Type", "image/jpeg"}});
    }
    return tlx::test::HttpReply_t(404, "");
  });
  win::RegValue_t<std::wstring> host(win::RegKey_t(win::SettingsKey(), L"VideoSites"), L"YouTubeImageHost",
                                     std::nullopt, win::gcRegQuietRead);
  // The port is known once the server exists, and the setting must be in place before the GPX file
  // is merged, because the merge fetches the thumbnail.
  host.Set(L"127.0.0.1:" + std::to_wstring(server.Port()));

  tlx::test::TempFolder_t folder("adv_receive_");
  std::wstring const data = folder.PathOf("data");
  InstallCurrentVersionPathProvider([data] { return data; });
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "ret-gpx");
  std::wstring const root = adventure.RootFolderPath();
  std::vector<std::uint8_t> const picture = Jpeg(64, 48);
  WriteFile(adventure.PhotosFolderPath() + L"p1.jpg", std::string(picture.begin(), picture.end()));
  // Writes a capture time into the picture so that check 6 has one to find on the waypoint.
  check(tlx::test::Spawn({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2020:05:06 07:08:09",
                          base::string::ToUtf8(adventure.PhotosFolderPath() + L"p1.jpg")}) == 0,
        2, "exiftool");
  // The photo link names a folder that does not exist here; its last part, p1.jpg, matches the
  // file in the photos folder. The route is there to show that it is not taken over.
  WriteFile(root + L"adventure.gpx",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"test\">\n"
            "<wpt lat=\"10.5\" lon=\"20.5\"><name>Pic</name><link href=\"far/away/p1.jpg\"/><type>photo</type></wpt>\n"
            "<wpt lat=\"10.6\" lon=\"20.6\"><name>Clip</name><link href=\"https://youtu.be/abc123\"/>"
            "<type>video</type></wpt>\n"
            "<wpt lat=\"10.7\" lon=\"20.7\"><name>Plain</name></wpt>\n"
            "<rte><name>Way</name><rtept lat=\"10.5\" lon=\"20.5\"><name>R1</name></rtept>"
            "<rtept lat=\"10.6\" lon=\"20.6\"><name>R2</name></rtept></rte>\n"
            "<trk><name>Received</name><trkseg><trkpt lat=\"10.5\" lon=\"20.5\"/><trkpt lat=\"10.6\" lon=\"20.6\"/>"
            "</trkseg></trk>\n</gpx>\n");
  Listener_t listener;
  adventure.Attach(listener);
  // The thumbnail is checked straight after this call, with no waiting, so the download has to be
  // finished when it returns.
  adventure.UpdateDatabaseFromGpxFile();
  adventure.Detach(listener);

  gdb::Database_t const& db = adventure.Database();
  check(listener.mUpdates >= 1, 3, "announced");
  // The key holds a waypoint type besides the name: the GPX type "photo" is expected as 14,
  // "video" as 16, and a waypoint without a type as 0.
  auto const pic = db.wpt_find(Key(L"Pic", 14));
  check(pic != db.wpt_end(), 4, "photo waypoint");
  // The link far/away/p1.jpg must have become the photos folder plus p1.jpg.
  check(pic->second.PhotoPath() == adventure.PhotosFolderPath() + L"p1.jpg", 5, "photo path");
  check(pic->second.CreationTime().IsKnown(), 6, "photo time");
  auto const clip = db.wpt_find(Key(L"Clip", 16));
  check(clip != db.wpt_end(), 7, "video waypoint");
  check(clip->second.VideoPath() == L"https://youtu.be/abc123", 8, "video address");
  check(clip->second.Thumbnail().HasImage(), 9, "thumbnail");
  check(clip->second.DisplayMode() == gdb::DisplayMode_t(3), 10, "display mode");
  // One video waypoint means one request; a second fetch, or a request made for the photo link,
  // would raise the count.
  check(server.RequestCount() == 1, 11, "one download");
  std::string const thumbs = base::string::ToUtf8(root + L"VideoThumbnails");
  int files = 0;
  // The iterator throws if the folder is missing, so the process would not end with code 0 in that
  // case either.
  for (auto const& entry : fs::directory_iterator(thumbs)) files += entry.path().extension() == ".jpg" ? 1 : 0;
  check(files == 1, 12, "thumbnail file");
  check(db.wpt_find(Key(L"Plain")) != db.wpt_end(), 13, "plain waypoint");
  check(db.trk_find(TrackKey(L"Received")) != db.trk_end(), 14, "track");
  check(db.rte_begin() == db.rte_end(), 15, "routes left out");
  InstallCurrentVersionPathProvider(nullptr);
  std::exit(0);
}

TEST_F(AdvPublishReturn, AReceivedGpxFileIsMergedWithPhotosAndVideoThumbnails) {
  // This style starts the test program anew for the child instead of just forking, so the child
  // does not inherit a half-copied set of threads and locks.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char const* tmp = std::getenv("TMPDIR");
  std::string const home = std::string(tmp && *tmp ? tmp : "/tmp") + "/adv-receive-" + std::to_string(getpid());
  // The empty pattern accepts whatever is on stderr, so the exit code decides. On failure, the
  // code and the printed text name the check.
  EXPECT_EXIT(ReceiveGpx(home), testing::ExitedWithCode(0), "");
  fs::remove_all(home);
}

TEST_F(AdvPublishReturn, KmzFilesBesideTheMetadataMergeTheirOverlaysAndUserData) {
  tlx::test::TempFolder_t fixtures("adv_kml_fixtures_");
  ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/kml/make_kml_fixtures.py",
                              fixtures.Path().string()}),
            0);
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "ret-kmz");
  std::string const root = base::string::ToUtf8(adventure.RootFolderPath());
  fs::create_directories(root);
  // The upper-case extension is deliberate: the search for archives has to find Hike.KMZ as well
  // as the lower-case broken.kmz used below.
  fs::copy_file(fixtures.Path() / "userdata" / "Hike.kmz", fs::path(root) / "Hike.KMZ");
  Listener_t listener;
  adventure.Attach(listener);
  adventure.UpdateDatabaseFromKmzFiles();
  adventure.Detach(listener);
  EXPECT_GE(listener.mUpdates, 1);
  gdb::Database_t const& db = adventure.Database();
  EXPECT_NE(db.wpt_find(Key(L"Start")), db.wpt_end());
  EXPECT_NE(db.wpt_find(Key(L"Summit")), db.wpt_end());
  ASSERT_NE(db.kovl_begin(), db.kovl_end());
  gdb::GroundOverlays_t grounds;
  db.GovlsFromKovl(db.kovl_begin()->second, grounds);
  // Must stop the test on failure, because the next line dereferences the first overlay.
  ASSERT_EQ(grounds.size(), 1u);
  // The overlay's picture has to exist as a file on disk, not just as an entry within the archive.
  EXPECT_TRUE(win::FileExists(grounds.begin()->second.ImagePath()));

  // A broken archive is an error of the caller's.
  fs::remove(fs::path(root) / "Hike.KMZ");
  std::ofstream(fs::path(root) / "broken.kmz") << "not an archive";
  // Unlike a broken GPX file, which is passed over silently, a broken archive throws. The good
  // archive was removed first, so the exception can come only from this one.
  EXPECT_ANY_THROW(adventure.UpdateDatabaseFromKmzFiles());
}

TEST_F(AdvPublishReturn, GeotagPhotosWritesTheWaypointsPositions) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "ret-geotag");
  std::wstring const photo = mFolder.MakeFile("photos/tagged.jpg", Jpeg(32, 24));
  geo::Position_t position;
  position.LatDegrees(47.25);
  position.LonDegrees(8.5);
  gdb::Waypoint_t waypoint(position);
  waypoint.PhotoPath(photo);
  adventure.Database().wpt_insert(Key(L"Tagged", 14), waypoint);
  // A waypoint whose photo does not exist must neither raise an exception nor keep the other photo
  // from being tagged.
  gdb::Waypoint_t missing(position);
  missing.PhotoPath(mFolder.PathOf("photos/missing.jpg"));
  adventure.Database().wpt_insert(Key(L"Missing", 14), missing);
  adventure.Database().transaction_complete();
  EXPECT_NO_THROW(adventure.GeotagPhotos());
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  // With -n the coordinates are plain decimal numbers and with -s3 they come without tag names,
  // which is the form the sscanf below can read.
  ASSERT_EQ(tlx::test::Spawn({"exiftool", "-n", "-s3", "-GPSLatitude", "-GPSLongitude", base::string::ToUtf8(photo)},
                             options),
            0);
  double latitude = 0;
  double longitude = 0;
  ASSERT_EQ(std::sscanf(output.c_str(), "%lf %lf", &latitude, &longitude), 2) << output;
  // Coordinates are converted on their way into the photo and back, so they are compared with a
  // tolerance; 1e-5 degrees of latitude is about one metre.
  EXPECT_NEAR(latitude, 47.25, 1e-5);
  EXPECT_NEAR(longitude, 8.5, 1e-5);
}

TEST_F(AdvPublishReturn, ElevationsComeFromTheModelAsOneUndoableUpdate) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(6), L"", "ret-dem");
  adventure.TransactionComplete();
  map::MapCache_t cache;
  tdb::Product_t product(L"Elevation", 1, 1, tdb::Version_t(), tdb::eDataFormatDefault, tdb::eCard,
                         tdb::eMapSeries2, geo::Box_t(), geo::Box_t(), false, false, true, 1252, L"", L"", 32,
                         tdb::Copyright_t(), nullptr);
  // Looks the track up again on each call, so it reads what is stored after an update, Undo or
  // Redo. An unknown altitude is shown as -1.
  auto altitudes = [&] {
    std::vector<double> values;
    gdb::Track_t const& track = adventure.Database().trk_find(TrackKey(L"M"))->second;
    for (auto point = track.begin(); point != track.end(); ++point) {
      values.push_back(point->Altitude.IsKnown() ? point->Altitude.Value() : -1.0);
    }
    return values;
  };
  std::vector<double> const before = altitudes();

  // Without a model: nothing answers, the track is still updated once.
  Listener_t listener;
  adventure.Attach(listener);
  // The result is false here and also below, where heights are written, so it does not tell
  // whether altitudes changed.
  EXPECT_FALSE(adventure.AddElevationToMainTrack(product, cache));
  adventure.TransactionComplete();
  EXPECT_EQ(altitudes(), before);
  EXPECT_EQ(listener.mTrackUpdates, 1);

  Model_t model;
  map::InstallDemElevationSource(&model);
  EXPECT_FALSE(adventure.AddElevationToMainTrack(product, cache));
  adventure.TransactionComplete();
  // Indexes 0, 2 and 4 get 1000 plus the index; 1, 3 and 5 have no height in the model and keep
  // their 5.
  EXPECT_EQ(altitudes(), (std::vector<double>{1000, 5, 1002, 5, 1004, 5}));
  EXPECT_EQ(listener.mTrackUpdates, 2);
  adventure.Detach(listener);
  // One Undo takes back the three new altitudes together, and one Redo restores them together.
  adventure.Undo();
  EXPECT_EQ(altitudes(), before);
  adventure.Redo();
  EXPECT_EQ(altitudes(), (std::vector<double>{1000, 5, 1002, 5, 1004, 5}));

  // A product without an elevation model answers nothing.
  const tdb::Product_t flat(L"Flat", 1, 1, tdb::Version_t(), tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2,
                           geo::Box_t(), geo::Box_t(), false, false, false, 1252, L"", L"", 32, tdb::Copyright_t(),
                           nullptr);
  EXPECT_FALSE(adventure.AddElevationToMainTrack(flat, cache));
  adventure.TransactionComplete();

  // Without a main track: a failed assertion (which ends the process).
  Adventure_t bare("ret-bare", mFolder.PathOf("bare"));
  // The call runs in a child process, so the failed assertion does not end the test program
  // itself.
  EXPECT_DEATH(bare.AddElevationToMainTrack(product, cache), "");
}


TEST_F(AdvPublishReturn, ElevationsComeFromTheElevationModelOfABuiltProduct) {
  using namespace tlx::mapbuild;
  // All samples have the same height, so the expected value is 812 wherever in the tile a point
  // lies and however samples are combined.
  std::vector<int32_t> const heights(kDemSamples * kDemSamples, 812);
  // Tile 1 carries the heights and tile 2 none. No Model_t is installed in this test, so the
  // altitudes must come from the product's own data.
  drawfixture::DrawProduct_t built(0x00430001, {{1, heights, std::nullopt}, {2, std::nullopt, std::nullopt}},
                                   ProductHeader_t{true, false, 0, 0});
  built.LoadBoxes(1, 2);
  map::MapCache_t cache(built.factory, map::MapCache_t::eTileCaching);
  cache.Configure(built.product, 24);
  // Two points in the tile with a model, one in the tile without.
  gdb::Track_t track;
  long minute = 0;
  for (geo::Position_t const& at : {drawfixture::InTile(1, 0.25), drawfixture::InTile(1, 0.75), drawfixture::InTile(2)}) {
    // The altitude is left unset, so a point that gets no height can be told from one that does.
    gdb::Trackpoint_t point;
    point.Position = at;
    point.Time = glo::Time_t(1000000000L + 60L * minute++);
    track.push_back(point);
  }
  Adventure_t adventure(TrackKey(L"M"), track, L"", "ret-built");
  EXPECT_FALSE(adventure.AddElevationToMainTrack(built.product, cache));
  gdb::Track_t const& updated = adventure.Database().trk_find(TrackKey(L"M"))->second;
  std::vector<double> altitudes;
  for (auto point = updated.begin(); point != updated.end(); ++point) {
    altitudes.push_back(point->Altitude.IsKnown() ? point->Altitude.Value() : -1.0);
  }
  // The two points in tile 1 take 812; the one in tile 2 stays unknown and is listed as -1.
  EXPECT_EQ(altitudes, (std::vector<double>{812, 812, -1}));
}

}  // namespace adv::publishreturntest
