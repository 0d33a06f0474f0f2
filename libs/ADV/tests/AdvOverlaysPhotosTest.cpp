// The adventure's overlays (KML and raster files copied into its folder, renamed, updated
// and removed, the raster details and the warnings about custom maps a device cannot
// show), the routes through a waypoint that moves, the capture time and position of
// photos, and the usage-report field.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_AdventureRecipe.h"
#include "ADV_Utilities.h"
#include "ART_AutoRouteManager.h"
#include "ART_AutoRouteWorker.h"
#include "ART_AutoRouterImpl.h"
#include "ArtLegDoubles.h"
#include "ART_RouteDisplay.h"
#include "ART_RouteWaypoints.h"
#include "ART_Router.h"
#include "AdvTestItems.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "TLX_CommaLocale.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "THR_Cancel.h"
#include "TLX_MapDrawFixture.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "ThrTestSupport.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"

namespace adv::overlaysphotostest {

using adv_test_items::TrackKey;

using adv_test_items::Key;
using adv_test_items::RouteThrough;

// Start time and spacing can be chosen so that a test can place the track around a photo's capture
// time. Point i is timed firstTime + secondsApart * i and lies i * 1000 latitude units north of
// the first, so a latitude found on the track tells which point, and thus which time, was matched.
gdb::Track_t TrackOf(int points, double firstTime = 1.0e9, double secondsApart = 60.0) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(536870912 + i * 1000, 134217728);
    point.Time = glo::Time_t(firstTime + secondsApart * i);
    track.push_back(point);
  }
  return track;
}

// Goes through the degree setters. The constructor with two integers takes the stored units
// instead, so Position_t(1, 1) in the tests below is not one degree north and east.
geo::Position_t Degrees(double latitude, double longitude) {
  geo::Position_t position;
  position.LatDegrees(latitude);
  position.LonDegrees(longitude);
  return position;
}

// A real encoded image, because the code under test reads size and type from the file. A single
// colour keeps it small.
std::vector<std::uint8_t> Jpeg(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = 0xff336699u;
  }
  return cg::EncodeJPEG(image, 90);
}

// Noise compresses badly: a PNG of this size is several megabytes.
std::vector<std::uint8_t> NoisyPng(int width, int height) {
  cg::Image_t image(width, height);
  // The seed is fixed and the generator's sequence is laid down by the standard, so the pixels are
  // the same on each run and the size of the file does not vary by chance.
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    // Alpha is set to opaque and the other 24 bits are random, which leaves three incompressible
    // bytes per pixel: 2000 by 1000 pixels come to about 6,000,000 bytes.
    for (int x = 0; x < width; ++x) image.Row(y)[x] = 0xff000000u | (random() & 0xffffffu);
  }
  return cg::EncodePNG(image);
}

// Expected warnings are taken from the resources that hold the program's texts, so the tests do
// not repeat their wording.
std::wstring Text(char const* key) { return win::ResourceString(L"adv", base::string::FromUtf8(key)); }

class AdvOverlaysPhotos : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring const data = mFolder.PathOf("data");
    // The path is captured by value, since the provider outlives this function's local string.
    InstallCurrentVersionPathProvider([data] { return data; });
  }
  void TearDown() override {
    // The provider is global; left in place, it would point later tests to this fixture's
    // temporary folder.
    InstallCurrentVersionPathProvider(nullptr);
  }

  // A KML overlay of one ground overlay whose KML file and image lie in `folder`.
  std::pair<gdb::KmlOverlayData_t, gdb::KmlGroundOverlayMap_t> Kml(std::string const& folder, std::string const& ground) {
    std::wstring const kml = mFolder.MakeTextFile(folder + "/doc.kml", "<kml/>");
    std::wstring const image = mFolder.MakeFile(folder + "/" + ground + ".jpg", Jpeg(16, 8));
    gdb::KmlGroundOverlay_t const overlay(gdb::KmlGroundOverlay_t(), kml, image);
    gdb::KmlGroundOverlayId_t const id(ground);
    // The same id and ground overlay appear twice, once in the overlay's own list and once in the
    // map, because the insertion takes both and they must agree. The folder path ends in a slash,
    // and the comparisons further down rely on that.
    return {gdb::KmlOverlayData_t({{id, overlay}}, geo::Box_t(geo::Position_t(10, 10), geo::Position_t(0, 0)),
                                  mFolder.PathOf(folder) + L"/"),
            {{id, overlay}}};
  }
  // The content is no real raster, which is enough for tests that copy the file and read its
  // recorded details. The id is made from the file name, so overlays built from different files
  // have different ids.
  gdb::JnxOverlayData_t Jnx(std::string const& file, std::wstring const& provider) {
    std::wstring const path = mFolder.MakeTextFile(file, "jnx bytes");
    return gdb::JnxOverlayData_t(path, L"name", L"id-" + base::string::FromUtf8(file), provider, L"", 0, geo::Box_t(), {},
                                 false, 0, 0, 0, 30);
  }

  tlx::test::TempFolder_t mFolder{"adv_overlays_"};
};

// Compares text from the first character and does not look at the disk. A folder given without a
// trailing slash also matches longer names that begin the same way; with the slash, the path has
// to lie in that very folder.
bool Inside(std::wstring const& path, std::wstring const& folder) { return path.rfind(folder, 0) == 0; }

TEST_F(AdvOverlaysPhotos, OverlaysComeIntoTheAdventuresFolders) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "ov1");
  std::wstring const root = adventure.RootFolderPath();

  auto const [sky, skyGrounds] = Kml("src/sky", "sky-g");
  gdb::KmlOverlayDataId_t const skyKey(gdb::Name_t(L"Sky"));
  adventure.AddKmlOverlayData(skyKey, sky, skyGrounds);
  // A reference, so the lookups below see each later change to the adventure's database.
  gdb::Database_t const& db = adventure.Database();
  EXPECT_TRUE(Inside(db.kovl_find(skyKey)->second.FolderPath(), root + L"KmlOverlays/Sky"))
      << base::string::ToUtf8(db.kovl_find(skyKey)->second.FolderPath());
  // The ground overlay stores an image path of its own, and it has to be rewritten along with the
  // overlay's folder, or the image would still be read from the source folder.
  std::wstring const image = db.govl_find(gdb::KmlGroundOverlayId_t("sky-g"))->StoredImagePath();
  EXPECT_TRUE(Inside(image, root + L"KmlOverlays/Sky/")) << base::string::ToUtf8(image);
  EXPECT_TRUE(win::FileExists(image));

  // A taken key: a unique key, and the files stay where they are.
  auto const [other, otherGrounds] = Kml("src/other", "other-g");
  adventure.AddKmlOverlayData(skyKey, other, otherGrounds);
  std::size_t overlays = 0;
  // The key chosen for the second overlay is not returned, so it is recognised as the one that is
  // not "Sky".
  for (auto o = db.kovl_begin(); o != db.kovl_end(); ++o) {
    ++overlays;
    if (o->first.Name().Str() != L"Sky") { EXPECT_EQ(o->second.FolderPath(), mFolder.PathOf("src/other") + L"/"); }
  }
  EXPECT_EQ(overlays, 2u);

  gdb::JnxOverlayDataId_t const alps(gdb::Name_t(L"Alps"));
  adventure.AddJnxOverlayData(alps, Jnx("src/alps.jnx", L"Provider X"));
  std::wstring const jnx = db.jovl_find(alps)->second.JnxFilePath().Value();
  // The copy is named after the key, not after the source: alps.jnx added as "Alps" becomes
  // Alps.jnx.
  EXPECT_EQ(jnx, root + L"JnxFiles/Alps.jnx");
  EXPECT_TRUE(win::FileExists(jnx));
  adventure.AddJnxOverlayData(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Dolomites")), Jnx("src/dol.jnx", L"Provider Y"));
  // One text per raster, ordered by name, with a line break after each detail, the last one
  // included.
  EXPECT_EQ(adventure.SkyviewImageDetails(),
            (std::vector<std::wstring>{L"Image Name: Alps\nProvider: Provider X\n",
                                       L"Image Name: Dolomites\nProvider: Provider Y\n"}));

  // Renames onto a taken name change nothing; updates and removals go through.
  gdb::KmlOverlayDataId_t taken = skyKey;
  // Finds the generated key of the second overlay, to have a name that is certainly taken.
  for (auto o = db.kovl_begin(); o != db.kovl_end(); ++o) {
    if (o->first.Name().Str() != L"Sky") taken = o->first;
  }
  adventure.RenameKmlOverlayData(skyKey, taken);
  EXPECT_TRUE(db.kovl_find(skyKey) != db.kovl_end());
  gdb::KmlOverlayDataId_t const cloud(gdb::Name_t(L"Cloud"));
  adventure.RenameKmlOverlayData(skyKey, cloud);
  EXPECT_TRUE(db.kovl_find(cloud) != db.kovl_end());
  // This is a copy, so the new draw order reaches the database through UpdateKmlOverlayData and
  // not before.
  gdb::KmlOverlayData_t drawn = db.kovl_find(cloud)->second;
  drawn.DrawOrder(5);
  adventure.UpdateKmlOverlayData(cloud, drawn);
  EXPECT_EQ(db.kovl_find(cloud)->second.DrawOrder(), 5);
  // "Dolomites" is in use, so the raster must still be found under "Alps" afterwards.
  adventure.RenameJnxOverlayData(alps, gdb::JnxOverlayDataId_t(gdb::Name_t(L"Dolomites")));
  EXPECT_TRUE(db.jovl_find(alps) != db.jovl_end());
  gdb::JnxOverlayData_t later = db.jovl_find(alps)->second;
  later.DownloadState(gdb::JnxOverlayData_t::gcDownloadFailed);
  adventure.UpdateJnxOverlayData(alps, later);
  EXPECT_EQ(db.jovl_find(alps)->second.DownloadState(), gdb::JnxOverlayData_t::gcDownloadFailed);
  // Closes the step that holds the additions, renames and updates. Without it, the undo below
  // would take them back together with the removals, and neither overlay would return.
  adventure.TransactionComplete();
  adventure.RemoveJnxOverlayData(alps);
  adventure.RemoveKmlOverlayData(cloud);
  EXPECT_TRUE(db.jovl_find(alps) == db.jovl_end());
  EXPECT_TRUE(db.kovl_find(cloud) == db.kovl_end());
  // The raster file stays for an undo.
  EXPECT_TRUE(win::FileExists(jnx));
  // Both removals form one step, so a single undo brings back the raster and the KML overlay.
  adventure.TransactionComplete();
  adventure.Undo();
  EXPECT_TRUE(db.jovl_find(alps) != db.jovl_end());
  EXPECT_TRUE(db.kovl_find(cloud) != db.kovl_end());

  gdb::KmlOverlayDataId_t const none(gdb::Name_t(L"None"));
  gdb::JnxOverlayDataId_t const noRaster(gdb::Name_t(L"None"));
  testing::internal::CaptureStderr();
  // Six calls with a key that is not present. None may throw; each leaves one error line. The data
  // passed to the updates is valid, so the unknown key is the sole reason for refusal.
  adventure.RemoveKmlOverlayData(none);
  adventure.RenameKmlOverlayData(none, cloud);
  adventure.UpdateKmlOverlayData(none, drawn);
  adventure.RemoveJnxOverlayData(noRaster);
  adventure.RenameJnxOverlayData(noRaster, alps);
  adventure.UpdateJnxOverlayData(noRaster, later);
  std::string const log = testing::internal::GetCapturedStderr();
  for (char const* line : {"Error: Attempted to remove nonexistant kml overlay",
                           "Error: Attempted to rename nonexistant kml overlay",
                           "Error: Attempted to update nonexistant kml overlay",
                           "Error: Attempted to remove nonexistant Skyview imagery",
                           "Error: Attempted to rename nonexistant Skyview imagery",
                           "Error: Attempted to update nonexistant Skyview imagery"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

TEST_F(AdvOverlaysPhotos, RecipesAndMergesBringTheirOverlayFiles) {
  AdventureRecipe_t recipe(TrackKey(L"M"));
  recipe.Database().trk_insert(TrackKey(L"M"), TrackOf(5));
  auto const [sky, skyGrounds] = Kml("recipe/sky", "r-g");
  // The recipe's overlays still point to the source folders at this stage; building the adventure
  // from it is what copies the files and rewrites the paths.
  recipe.Database().kovl_insert(gdb::KmlOverlayDataId_t(gdb::Name_t(L"Sky")), sky, skyGrounds);
  recipe.Database().jovl_insert(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Alps")), Jnx("recipe/alps.jnx", L"P"));
  Adventure_t adventure(recipe, "ov2");
  std::wstring const root = adventure.RootFolderPath();
  gdb::Database_t const& db = adventure.Database();
  // Checked with ASSERT because the next line dereferences the iterator, which is not allowed at
  // the end.
  ASSERT_TRUE(db.kovl_begin() != db.kovl_end());
  EXPECT_TRUE(Inside(db.kovl_begin()->second.FolderPath(), root + L"KmlOverlays/")) << base::string::ToUtf8(root);
  ASSERT_TRUE(db.jovl_begin() != db.jovl_end());
  EXPECT_EQ(db.jovl_begin()->second.JnxFilePath().Value(), root + L"JnxFiles/Alps.jnx");

  gdb::Database_t source(gdb::Name_t(), 32);
  source.jovl_insert(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Merged")), Jnx("merge/m.jnx", L"P2"));
  // The merge source is a bare database with no folder of its own, so the adventure has to fetch
  // the raster from the path recorded in it and store it under the name of the key.
  adventure.Merge(source);
  auto const merged = db.jovl_find(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Merged")));
  ASSERT_TRUE(merged != db.jovl_end());
  EXPECT_EQ(merged->second.JnxFilePath().Value(), root + L"JnxFiles/Merged.jnx");
  EXPECT_TRUE(win::FileExists(root + L"JnxFiles/Merged.jnx"));
}

TEST_F(AdvOverlaysPhotos, CustomMapWarnings) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "ov3");
  std::wstring const good = mFolder.MakeFile("maps/good.jpg", Jpeg(64, 32));
  std::wstring const kml = mFolder.MakeTextFile("maps/doc.kml", "<kml/>");
  // Adds an overlay with the given number of ground overlays, all of which share one image file.
  // The ids are numbered, as in "B Too Many-0", because the map would drop duplicates. This way
  // 101 images cost a single file.
  auto overlayOf = [&](std::string const& name, int images, std::wstring const& image) {
    gdb::KmlOverlayData_t::GroundOverlayList_t list;
    gdb::KmlGroundOverlayMap_t grounds;
    for (int i = 0; i < images; ++i) {
      gdb::KmlGroundOverlayId_t const id(name + "-" + std::to_string(i));
      gdb::KmlGroundOverlay_t const ground(gdb::KmlGroundOverlay_t(), kml, image);
      list.emplace_back(id, ground);
      grounds.emplace(id, ground);
    }
    adventure.Database().kovl_insert(gdb::KmlOverlayDataId_t(gdb::Name_t(base::string::FromUtf8(name))),
                                     gdb::KmlOverlayData_t(list, geo::Box_t(), mFolder.PathOf("maps") + L"/"), grounds);
  };
  // 100 images are still allowed and 101 are not, so this pair fixes the limit from both sides.
  overlayOf("A Hundred", 100, good);
  overlayOf("B Too Many", 101, good);
  std::wstring const big = mFolder.MakeFile("maps/big.png", NoisyPng(2000, 1000));
  // Makes sure that the noise really produced more than 3 MiB, that is 3,145,728 bytes; otherwise
  // a missing size warning below could be the fault of the test image.
  ASSERT_GT(win::FileSize(big), 3u * 1024 * 1024);
  overlayOf("C Big", 1, big);
  // An image that cannot be decoded yields no warning, so this overlay must be absent from the
  // result.
  overlayOf("D Unreadable", 1, mFolder.MakeTextFile("maps/broken.jpg", "no image"));
  // One line per overlay with a problem, in the order of the names, which is why these begin with
  // A to D. The big PNG breaks three rules at once, and its reasons are joined by commas in a
  // fixed order.
  EXPECT_EQ(adventure.GetCustomMapWarnings(),
            (std::vector<std::wstring>{L"- B Too Many: " + Text("IDS_ADV_WARNING_MAX_IMAGES"),
                                       L"- C Big: " + Text("IDS_ADV_WARNING_MAX_PIXELS") + L", " +
                                           Text("IDS_ADV_WARNING_WRONG_TYPE") + L", " +
                                           Text("IDS_ADV_WARNING_MAX_SIZE")}));
  // Text could return the key itself when a resource is not found, and the comparison above would
  // then match key against key. This shows that the lookup gives real text.
  EXPECT_NE(Text("IDS_ADV_WARNING_MAX_SIZE"), L"IDS_ADV_WARNING_MAX_SIZE");
}

// The roads given up: the calculation ends with a cancel.
void OverlaysCancelledLegs(art::AutoRouterImplIntf_t& router, art::AutoRouteRequest_t&, thr::CancelRequested_t&) {
  router.RouteCancelled(L"Media Removed");
}

TEST_F(AdvOverlaysPhotos, RoutesThroughAMovedWaypointAreCalculatedAnew) {
  thr::test::Watchdog_t watchdog;
  // A generated product whose base map is open, with the roads' double behind the manager.
  std::vector<tlx::mapbuild::DemTileSpec_t> tiles(1);
  tiles[0].regionId = 1;
  // One tile of constant height, so the terrain is flat. The cast makes the multiplication run in
  // size_t.
  tiles[0].heights = std::vector<int32_t>(std::size_t(tlx::mapbuild::kDemSamples) * tlx::mapbuild::kDemSamples, 200);
  tlx::mapbuild::ProductHeader_t header;
  header.hasDem = true;
  tlx::mapbuild::drawfixture::DrawProduct_t product(0x4F56, tiles, header);
  ASSERT_TRUE(product.factory.HasBaseMap());
  // The calculation is a global setting. It is exchanged further down for the one that cancels,
  // and has to be reset at the end for the tests that follow.
  art::AutoRouteWorker_t::SetCalculation(&art::test::TenMinuteLegs);
  auto* const display = new art::RouteStatusDisplay_t;
  // The manager takes ownership of the display. The plain pointer stays behind for queries and is
  // valid as long as the manager keeps this display.
  art::AutoRouteManager().SetDisplay(glo::AutoPtr<art::RouteDisplayIntf_t>(display));
  // Runs the event loop until the results have been delivered. Both conditions are needed: the
  // display can be idle while a request is still waiting its turn.
  auto settled = [&] {
    return thr::test::PumpUntil([&] { return !display->Running() && art::AutoRouteManager().Waiting() == 0; });
  };

  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "ov4");
  adventure.AddWaypoint(Key(L"A"), gdb::Waypoint_t(Degrees(45.0, 7.0)));
  adventure.AddWaypoint(Key(L"W"), gdb::Waypoint_t(Degrees(45.1, 7.1)));
  adventure.AddWaypoint(Key(L"B"), gdb::Waypoint_t(Degrees(45.2, 7.2)));
  gdb::Database_t& db = adventure.Database();
  // R1 ends at W, R2 starts there and R3 passes it by, so moving W must affect the first two and
  // leave the third alone.
  adventure.AddRoute(gdb::RouteId_t(gdb::Name_t(L"R1")), RouteThrough(db, {L"A", L"W"}), db);
  adventure.AddRoute(gdb::RouteId_t(gdb::Name_t(L"R2")), RouteThrough(db, {L"W", L"B"}), db);
  adventure.AddRoute(gdb::RouteId_t(gdb::Name_t(L"R3")), RouteThrough(db, {L"A", L"B"}), db);
  // Looks the route up afresh on each call, so that checks after an update do not rely on an old
  // iterator. The explicit return type keeps it a reference instead of a copy.
  auto route = [&](wchar_t const* name) -> gdb::Route_t const& {
    return db.rte_find(gdb::RouteId_t(gdb::Name_t(name)))->second;
  };
  // Reads the travel time at the second waypoint. The three values in this test mean: -1 for a
  // route not calculated, 0 for a straight leg, and 600 for a leg over the roads.
  auto arrival = [&](wchar_t const* name) {
    auto const& travel = std::next(route(name).via_begin())->via.CalculatedTravelTime();
    return travel.IsKnown() ? travel.Value().Seconds() : -1.0;
  };
  ASSERT_EQ(arrival(L"R1"), -1.0);

  // Only a change of position recalculates.
  gdb::Waypoint_t described = db.wpt_find(Key(L"W"))->second;
  described.Description(L"still here");
  adventure.UpdateWaypoint(Key(L"W"), described);
  // Waiting first gives a calculation started by mistake the time to finish and show itself in the
  // next check.
  ASSERT_TRUE(settled());
  EXPECT_EQ(arrival(L"R1"), -1.0);

  gdb::Waypoint_t moved = described;
  moved.Position(Degrees(46.0, 8.0));
  adventure.UpdateWaypoint(Key(L"W"), moved);
  // Straight at once, over the roads once the run loop has delivered the results.
  EXPECT_EQ(arrival(L"R1"), 0.0);
  // A at 45, 7 and the new position at 46, 8 are about 136 km apart, whereas the old leg to 45.1,
  // 7.1 was about 14 km. A length above 100 km therefore proves that the path was redrawn to the
  // new position.
  EXPECT_GT(route(L"R1").via_begin()->via.Path().Length(), 100000.0);
  ASSERT_TRUE(settled());
  EXPECT_EQ(arrival(L"R1"), 600.0);
  EXPECT_EQ(arrival(L"R2"), 600.0);
  EXPECT_EQ(arrival(L"R3"), -1.0);

  // A route added under a key to fill in: named, and the key tells the name used.
  for (bool const automatic : {true, false}) {
    std::wstring const name = automatic ? std::wstring() : std::wstring(L"R1");
    // Not const, because AddRoute writes the name it settled on back into the key. The first round
    // passes an empty name marked as automatic, the second the name "R1", which is taken.
    gdb::RouteId_t used(gdb::Name_t(name), automatic);
    adventure.AddRoute(used, RouteThrough(db, {L"B", L"A"}), db);
    auto const added = db.rte_find(used);
    ASSERT_TRUE(added != db.rte_end()) << base::string::ToUtf8(name);
    EXPECT_FALSE(used.Name().Str().empty());
    EXPECT_NE(used.Name().Str(), L"R1");
    // The new route starts at B while R1 starts at A, so this confirms that the key leads to the
    // route just added.
    EXPECT_EQ(added->second.via_begin()->via.WaypointId().Name().Str(), L"B");
  }

  // A calculation that ends in a cancel: the waypoint moves, the routes through it keep the
  // straight legs to it, and the route that does not pass it keeps what it had.
  art::AutoRouteWorker_t::SetCalculation(&OverlaysCancelledLegs);
  gdb::Waypoint_t again = moved;
  again.Position(Degrees(44.0, 6.0));
  EXPECT_NO_THROW(adventure.UpdateWaypoint(Key(L"W"), again));
  ASSERT_TRUE(settled());
  EXPECT_EQ(display->Outcome(), art::RouteStatusDisplay_t::eCancelled);
  EXPECT_EQ(db.wpt_find(Key(L"W"))->second.Position().Lat(), Degrees(44.0, 6.0).Lat());
  // The leg must equal the direct line from A to the new position to within a millimetre, in place
  // of the one kept from the calculation before.
  EXPECT_NEAR(route(L"R1").via_begin()->via.Path().Length(),
              gdb::Path_t(Degrees(45.0, 7.0), Degrees(44.0, 6.0)).Length(), 1e-3);
  // Nodes left over from the earlier road calculation would still describe the way to the old
  // position.
  EXPECT_TRUE(route(L"R1").via_begin()->nodes.empty());
  EXPECT_EQ(arrival(L"R1"), 0.0);
  EXPECT_EQ(arrival(L"R3"), -1.0);
  art::ForgetStoredRoutes(db);
  // Restores the default calculation, as the setting outlives this test.
  art::AutoRouteWorker_t::SetCalculation(nullptr);
}

// Sets Exif tags with exiftool, the independent tagger.
void Tag(std::wstring const& path, std::vector<std::string> const& assignments) {
  // The second option stops exiftool from leaving a backup copy of the untagged photo beside the
  // tagged one.
  std::vector<std::string> argv{"exiftool", "-q", "-overwrite_original"};
  for (std::string const& assignment : assignments) argv.push_back("-" + assignment);
  argv.push_back(base::string::ToUtf8(path));
  // An ASSERT in a helper ends the helper and not the test that called it, so the test goes on
  // after a failed tagging with the failure recorded.
  ASSERT_EQ(tlx::test::Spawn(argv), 0);
}

TEST_F(AdvOverlaysPhotos, PhotoCaptureTimesAndPositions) {
  // 2020-05-01 10:00, read in the computer's own time zone: within a day of this.
  double const taken = 1588327200.0;
  std::wstring const timed = mFolder.MakeFile("photos/timed.jpg", Jpeg(16, 8));
  Tag(timed, {"DateTimeOriginal=2020:05:01 10:00:00"});
  std::wstring const placed = mFolder.MakeFile("photos/placed.jpg", Jpeg(16, 8));
  Tag(placed, {"GPSLatitude=45.5", "GPSLatitudeRef=N", "GPSLongitude=7.25", "GPSLongitudeRef=E", "GPSAltitude=1234",
               "GPSAltitudeRef=0"});
  std::wstring const plain = mFolder.MakeFile("photos/plain.jpg", Jpeg(16, 8));
  std::wstring const text = mFolder.MakeTextFile("photos/notes.txt", "not a photo");

  // Hourly points from two days before to two days after the photo.
  Adventure_t adventure(TrackKey(L"M"), TrackOf(97, taken - 2 * 86400.0, 3600.0), L"", "ov5");
  gdb::Database_t const& db = adventure.Database();
  gdb::WaypointId_t const key = adventure.AddPhoto(L"T", geo::Position_t(1, 1), timed, L"");
  ASSERT_TRUE(db.wpt_find(key)->second.CreationTime().IsKnown());
  // The photo's time carries no zone and is read as local time. Zones lie at most 14 hours from
  // UTC, so a tolerance of 86400 seconds holds on any computer.
  EXPECT_NEAR(db.wpt_find(key)->second.CreationTime().Value().Seconds(), taken, 86400.0);
  gdb::WaypointId_t const other = adventure.AddPhoto(L"U", geo::Position_t(1, 1), plain, L"");
  // A default-constructed time is used as the present; a photo without a capture time must be
  // dated within ten minutes of it.
  glo::Time_t const now;
  EXPECT_NEAR(db.wpt_find(other)->second.CreationTime().Value().Seconds(), now.Seconds(), 600.0);
  // Replacing the photo's file also replaces the creation time: it moves from the present to the
  // capture time of the new file.
  adventure.UpdatePhoto(L"U", timed, L"now timed");
  EXPECT_NEAR(db.wpt_find(other)->second.CreationTime().Value().Seconds(), taken, 86400.0);

  glo::Optional_t<geo::Position_t> position;
  glo::Optional_t<double> altitude;
  GetPhotoPosition(placed, adventure, position, altitude);
  ASSERT_TRUE(position.IsKnown());
  // Two units of tolerance allow for rounding, since Exif stores the angle as fractions and the
  // position as integers.
  EXPECT_NEAR(position.Value().Lat(), Degrees(45.5, 7.25).Lat(), 2);
  EXPECT_NEAR(position.Value().Lon(), Degrees(45.5, 7.25).Lon(), 2);
  ASSERT_TRUE(altitude.IsKnown());
  EXPECT_NEAR(altitude.Value(), 1234.0, 1e-6);

  // No position of its own: the track's where the photo was taken.
  GetPhotoPosition(timed, adventure, position, altitude);
  ASSERT_TRUE(position.IsKnown());
  // Point 48 of the hourly track falls on 10:00 UTC. The local zone can move the match by up to 14
  // points, to between 34 and 62, which the bounds of 20 and 76 enclose with room to spare.
  EXPECT_GT(position.Value().Lat(), 536870912 + 20 * 1000);
  EXPECT_LT(position.Value().Lat(), 536870912 + 76 * 1000);

  // Not an image, or no main track: the outputs stay as they were.
  glo::Optional_t<geo::Position_t> kept(Degrees(1.0, 2.0));
  // Preset values that neither the text file nor any photo would give, so that an output written
  // by mistake is noticed.
  glo::Optional_t<double> keptAltitude(5.0);
  GetPhotoPosition(text, adventure, kept, keptAltitude);
  EXPECT_EQ(kept.Value().Lat(), Degrees(1.0, 2.0).Lat());
  EXPECT_EQ(keptAltitude.Value(), 5.0);
  adventure.Database().trk_erase(TrackKey(L"M"));
  // This photo has a position of its own, and still nothing is written: without a main track the
  // function leaves the outputs alone.
  GetPhotoPosition(placed, adventure, kept, keptAltitude);
  EXPECT_EQ(kept.Value().Lat(), Degrees(1.0, 2.0).Lat());
}

TEST_F(AdvOverlaysPhotos, UsageHistoryInfoField) {
  std::wstring const photo = mFolder.MakeFile("u/p.jpg", Jpeg(16, 8));
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "use-1");
  adventure.Difficulty(2);
  adventure.Type(L"Hiking");
  // The fields are the numbers of photos, videos and annotations, the rating, the difficulty, the
  // id and the type. A rating that was never set is written as 0.
  EXPECT_EQ(UsageHistoryInfoField(adventure), L"0|0|0|0|2|use-1|Hiking");
  adventure.AddPhoto(L"P1", geo::Position_t(1, 1), photo, L"");
  adventure.AddPhoto(L"P2", geo::Position_t(1, 1), photo, L"");
  adventure.AddVideo(L"V", geo::Position_t(1, 1), L"/videos/v.mp4", L"");
  adventure.AddAnnotation(L"N", geo::Position_t(1, 1), L"note");
  // A waypoint without media, which must not raise any of the three counts.
  adventure.AddWaypoint(Key(L"Plain"), gdb::Waypoint_t(geo::Position_t(1, 1)));
  adventure.OverallRating(3.5f);
  EXPECT_EQ(UsageHistoryInfoField(adventure), L"2|1|1|3.5|2|use-1|Hiking");
  adventure.OverallRating(4.123456789f);
  // The rating is written with six significant digits, so 4.123456789 becomes 4.12346, while 3.5
  // above gains no trailing zeros.
  EXPECT_EQ(UsageHistoryInfoField(adventure), L"2|1|1|4.12346|2|use-1|Hiking");
}

// The report field is read by the service, not the user: a decimal comma of the user's locale
// must not reach it.
TEST_F(AdvOverlaysPhotos, UsageHistoryInfoFieldIsLocaleFree) {
  // The locale applies while this object lives, so it has to stay in scope until the field has
  // been built.
  const tlx::test::CommaLocale_t comma;
  // Not every computer has a locale with a decimal comma installed; without one the test is
  // skipped, since it would pass without proving anything.
  if (!comma.Available()) GTEST_SKIP() << comma.Why();
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "use-1");
  adventure.Difficulty(2);
  adventure.Type(L"Hiking");
  adventure.OverallRating(3.5f);
  // The rating of 3.5 is the one field with a fraction, and thus the one where the locale could
  // turn the point into a comma.
  EXPECT_EQ(UsageHistoryInfoField(adventure), L"0|0|0|3.5|2|use-1|Hiking");
}

}  // namespace adv::overlaysphotostest
