// Publishing an adventure's overlay archives, photos and metadata file: overlays a device
// cannot show give no archive (checked with unzip and xmllint), photos are resampled and
// cut into web previews with their Exif data (checked with ffprobe and exiftool), the
// metadata file lists the publish folder, and cancels keep what was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "AdvTestItems.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "GDB_Database.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "GLO_Exception.h"
#include "THR_Cancel.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "WIN_FileOps.h"

namespace adv::publishfilestest {

using adv_test_items::TrackKey;

using adv_test_items::Key;

// Builds a track whose points lie 1000 position units apart in latitude and 60 seconds apart in
// time, so order by place and order by time agree. Zero points give an empty track.
gdb::Track_t TrackOf(int points) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(536870912 + i * 1000, 134217728);
    point.Time = glo::Time_t(1000000000L + 60L * i);
    track.push_back(point);
  }
  return track;
}

// A picture whose left half is dark and right half bright, as JPEG.
std::vector<std::uint8_t> Jpeg(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    // The edge falls at the integer half of the width, for example x = 150 for 300 pixels. The
    // grey values 32 and 224 lie far from the limits 100 and 150 that the tests compare with, so
    // lossy compression and scaling do not blur the answer.
    for (int x = 0; x < width; ++x) image.Row(y)[x] = x < width / 2 ? 0xff202020u : 0xffe0e0e0u;
  }
  return cg::EncodeJPEG(image, 80);
}

// Runs a command and returns what it printed. The exit code goes to the caller only through
// status; without it a failed tool shows up just as text that does not match the expected value.
std::string RunTool(std::vector<std::string> const& command, int* status = nullptr) {
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  int const code = tlx::test::Spawn(command, options);
  if (status) *status = code;
  return output;
}

// "width,height" of the picture, by ffprobe.
std::string Size(std::wstring const& path) {
  // The csv output carries a line end and sometimes a trailing comma, so both are stripped below
  // to leave plain text such as "1200,900". A missing or unreadable picture gives no size and
  // fails the comparison.
  std::string size = RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                          "-of", "csv=p=0", base::string::ToUtf8(path)});
  while (!size.empty() && (size.back() == '\n' || size.back() == ',')) size.pop_back();
  return size;
}

// With -s3 exiftool prints the bare value without the tag's name, and a tag the picture lacks
// gives an empty string. A '#' after the tag name asks for the number instead of the readable
// text.
std::string ExifTag(std::wstring const& path, std::string const& tag) {
  std::string value = RunTool({"exiftool", "-s3", "-" + tag, base::string::ToUtf8(path)});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// A cancel test that fires from its n-th question on.
class CancelAfter_t : public thr::CancelRequestedFunctor_t {
 public:
  explicit CancelAfter_t(int n) : mLeft(n) {}
  // Counts down before comparing: with n = 3 the first two questions leave 2 and 1 and answer
  // false, the third leaves 0 and answers true, and later ones stay true. The operator is const,
  // hence the mutable counter, and an object that has been asked cannot start over.
  bool operator()() const override { return --mLeft <= 0; }

 private:
  mutable int mLeft;
};

// Sends the adventures' data into a temporary folder through the process-wide path provider, so
// the tests do not touch the user's real data.
class AdvPublishFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring const data = mFolder.PathOf("data");
    // The lambda holds its own copy of the path because it is called long after this local
    // variable is gone.
    InstallCurrentVersionPathProvider([data] { return data; });
  }
  // The provider outlives a single test, so it is taken out before mFolder, whose path it hands
  // out, is destroyed.
  void TearDown() override { InstallCurrentVersionPathProvider(nullptr); }

  // A KML overlay of images made in `folder`, each of the given file name and bytes.
  void AddOverlay(Adventure_t& adventure, std::wstring const& name,
                  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> const& images) {
    // Every overlay has its own source folder, so equal image names in two overlays do not
    // overwrite each other.
    std::string const folder = "src/" + base::string::ToUtf8(name);
    std::wstring const kml = mFolder.MakeTextFile(folder + "/doc.kml", "<kml/>");
    gdb::KmlGroundOverlayMap_t grounds;
    int n = 0;
    for (auto const& [file, bytes] : images) {
      std::wstring const image = mFolder.MakeFile(folder + "/files/" + file, bytes);
      // The counter makes the ids distinct within one overlay (Many-0, Many-1, ...). With equal
      // ids emplace would silently drop the later images, and Many would no longer hold 101.
      grounds.emplace(gdb::KmlGroundOverlayId_t(base::string::ToUtf8(name) + "-" + std::to_string(n++)),
                      gdb::KmlGroundOverlay_t(gdb::KmlGroundOverlay_t(), kml, image));
    }
    gdb::KmlOverlayData_t const overlay(gdb::KmlOverlayData_t::GroundOverlayList_t(grounds.begin(), grounds.end()),
                                        geo::Box_t(geo::Position_t(10, 10), geo::Position_t(0, 0)),
                                        mFolder.PathOf(folder) + L"/");
    // The overlay's own list and the map passed beside it are built from the same entries, so the
    // ids in one can be found in the other.
    adventure.AddKmlOverlayData(gdb::KmlOverlayDataId_t(gdb::Name_t(name)), overlay, grounds);
  }

  // Adds a waypoint of type 14 that refers to the photo by path. The file is not opened here, so a
  // test may pass a path to a broken or missing picture.
  gdb::WaypointId_t AddPhoto(Adventure_t& adventure, std::wstring const& name, std::wstring const& path) {
    gdb::Waypoint_t photo(geo::Position_t(536870912, 134217728));
    photo.PhotoPath(path);
    adventure.Database().wpt_insert(Key(name, 14), photo);
    adventure.Database().transaction_complete();
    return Key(name, 14);
  }

  tlx::test::TempFolder_t mFolder{"adv_publish_files_"};
  // Nobody calls Set on it, so work that asks it runs to its end.
  thr::CancelRequestedFunctor_t mNever;
};

TEST_F(AdvPublishFiles, OnlyOverlaysADeviceCanShowArePublished) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "pub-kml");
  std::vector<std::uint8_t> const small = Jpeg(16, 8);
  std::vector<std::uint8_t> heavy = small;
  // 3145729 is 3 * 1024 * 1024 + 1, one byte above 3 MiB. The picture itself is just 16 x 8, so
  // its byte count is what sets this overlay apart from the accepted ones.
  heavy.resize(3145729, 0);  // bytes after the picture's end leave it readable
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> many;
  // Gives t0.jpg to t100.jpg, 101 small pictures that would each be acceptable alone, so the
  // refusal must come from their number.
  for (int i = 0; i < 101; ++i) many.emplace_back(std::string("t").append(std::to_string(i)).append(".jpg"), small);
  AddOverlay(adventure, L"Many", many);
  // One pixel more per side than the 1024 x 1024 picture in Upper, which is accepted; the two
  // together fix the size limit.
  AddOverlay(adventure, L"Wide", {{"big.jpg", Jpeg(1025, 1025)}});
  AddOverlay(adventure, L"Png", {{"map.png", cg::EncodePNG(cg::Image_t(8, 8))}});
  AddOverlay(adventure, L"Heavy", {{"heavy.jpg", heavy}});
  // Covers the accepted edge: an upper-case extension, the longer .jpeg spelling and a picture of
  // exactly 1024 x 1024 in one overlay.
  AddOverlay(adventure, L"Upper", {{"a.JPG", small}, {"b.jpeg", Jpeg(1024, 1024)}});
  // An imported name that would lead out of the publish folder.
  AddOverlay(adventure, L"../../x", {{"c.jpg", small}});
  adventure.CreatePublishFolder();
  adventure.CreatePublishKmls(mNever);

  std::wstring const publish = adventure.PublishFolderPath();
  for (wchar_t const* name : {L"Many", L"Wide", L"Png", L"Heavy"}) {
    EXPECT_FALSE(win::FileExists(publish + name + L".kmz")) << base::string::ToUtf8(name);
  }
  std::string const archive = base::string::ToUtf8(publish + L"Upper.kmz");
  // Starts at a value that is not success, so the assertion below depends on the exit code that
  // unzip really returned.
  int status = -1;
  std::string const listing = RunTool({"unzip", "-Z1", archive}, &status);
  ASSERT_EQ(status, 0) << listing;
  EXPECT_NE(listing.find("doc.kml"), std::string::npos);
  EXPECT_NE(listing.find("a.JPG"), std::string::npos);
  EXPECT_NE(listing.find("b.jpeg"), std::string::npos);
  std::filesystem::path const unpacked = mFolder.Path() / "unpacked";
  ASSERT_EQ(tlx::test::Spawn({"unzip", "-q", archive, "doc.kml", "-d", unpacked.string()}), 0);
  std::string messages;
  tlx::test::SpawnOptions_t options;
  options.output = &messages;
  // xmllint reports schema violations on the error stream; merging it puts the reason into the
  // failure message.
  options.mergeErrors = true;
  EXPECT_EQ(tlx::test::Spawn({"xmllint", "--noout", "--nonet", "--schema",
                              tlx::test::SourceDir() + "/resources/schemas/ogckml/ogckml22.xsd",
                              (unpacked / "doc.kml").string()},
                             options),
            0)
      << messages;

  // The dangerous name is one plain file name inside the publish folder.
  std::set<std::string> files;
  // Comparing the whole folder with an exact set also catches unexpected extra files, which checks
  // for single names would miss.
  for (auto const& entry : std::filesystem::directory_iterator(base::string::ToUtf8(publish))) {
    files.insert(entry.path().filename().string());
  }
  // In "../../x" the leading dot and both slashes each become an underscore and the other dots
  // stay, which gives "_._.._x". WebPreview is there although no photo was published.
  EXPECT_EQ(files, (std::set<std::string>{"Upper.kmz", "_._.._x.kmz", "WebPreview"}));
  EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "data" / "x.kmz"));
}

TEST_F(AdvPublishFiles, PhotosAreResampledAndCutIntoUprightWebPreviewsWithTheirExif) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "pub-photos");
  std::wstring const large = mFolder.MakeFile("in/large.jpg", Jpeg(4000, 3000));
  std::wstring const tiny = mFolder.MakeFile("in/tiny.jpg", Jpeg(150, 100));
  std::wstring const square = mFolder.MakeFile("in/square.jpg", Jpeg(300, 300));
  std::wstring const turned = mFolder.MakeFile("in/turned.jpg", Jpeg(400, 300));
  // The tags are written before the photos are added and published. -overwrite_original keeps
  // exiftool from leaving backup copies beside the pictures.
  ASSERT_EQ(tlx::test::Spawn({"exiftool", "-q", "-overwrite_original", "-Make=Publisher Cam", "-Model=PC 1",
                              base::string::ToUtf8(large), base::string::ToUtf8(tiny), base::string::ToUtf8(square)}),
            0);
  // Exif orientation 6 means the stored picture has to be turned 90 degrees clockwise for display,
  // so these 400 x 300 pixels are seen as 300 x 400.
  ASSERT_EQ(tlx::test::Spawn({"exiftool", "-q", "-overwrite_original", "-Make=Turned Cam", "-Orientation#=6",
                              base::string::ToUtf8(turned)}),
            0);
  std::wstring const unreadable = mFolder.MakeTextFile("in/broken.jpg", "no picture here");
  AddPhoto(adventure, L"Large", large);
  AddPhoto(adventure, L"Tiny", tiny);
  AddPhoto(adventure, L"Square", square);
  AddPhoto(adventure, L"Turned", turned);
  AddPhoto(adventure, L"Broken", unreadable);
  AddPhoto(adventure, L"Gone", mFolder.PathOf("in/gone.jpg"));
  adventure.CreatePublishFolder();
  // Broken and Gone sit among the good photos, so one unreadable picture must not end the run for
  // the others.
  EXPECT_NO_THROW(adventure.ResamplePhotos(mNever));

  std::wstring const publish = adventure.PublishFolderPath();
  std::wstring const preview = publish + L"WebPreview/";
  struct Case_t {
    wchar_t const* file;
    char const* copy;
    char const* web;
  };
  // Large shrinks by 0.3 to a longer side of 1200, while smaller photos keep their size. Previews
  // are cut to 200 x 200, except that tiny, already below that, is not enlarged.
  Case_t const cases[] = {
      {L"large.jpg", "1200,900", "200,200"},
      {L"tiny.jpg", "150,100", "150,100"},
      {L"square.jpg", "300,300", "200,200"},
      {L"turned.jpg", "300,400", "200,200"},
  };
  for (Case_t const& c : cases) {
    EXPECT_EQ(Size(publish + c.file), c.copy) << base::string::ToUtf8(c.file);
    EXPECT_EQ(Size(preview + c.file), c.web) << base::string::ToUtf8(c.file);
    // Comparing with a std::wstring compares the characters; two bare literals would compare
    // addresses.
    EXPECT_EQ(ExifTag(publish + c.file, "Make"), c.file == std::wstring(L"turned.jpg") ? "Turned Cam" : "Publisher Cam");
    EXPECT_EQ(ExifTag(preview + c.file, "Make"), c.file == std::wstring(L"turned.jpg") ? "Turned Cam" : "Publisher Cam");
  }
  // The web preview of the large photo is the middle of its 266 x 200 version: dark on
  // the left, bright on the right, the edge in the middle.
  cg::Image_t const cut = cg::LoadImageFile(base::string::ToUtf8(preview + L"large.jpg"), 0);
  // The cut takes away 33 columns on the left, which moves the edge from x = 133 to x = 100;
  // columns 60 and 140 lie well to either side of it.
  EXPECT_LT(cg::UnpackPixel(cut.Row(100)[60]).r, 100);
  EXPECT_GT(cg::UnpackPixel(cut.Row(100)[140]).r, 150);
  // The square's 266 x 266 version is cut from its corner: the edge stays at x = 133.
  cg::Image_t const corner = cg::LoadImageFile(base::string::ToUtf8(preview + L"square.jpg"), 0);
  // Column 120 tells the two ways of cutting apart: a cut from the middle would put the edge at x
  // = 100 and make this pixel bright.
  EXPECT_LT(cg::UnpackPixel(corner.Row(100)[120]).r, 100);
  EXPECT_GT(cg::UnpackPixel(corner.Row(100)[150]).r, 150);
  // Turned upright: the stored left half (dark) is now on top; no orientation tag left
  // to turn it twice.
  cg::Image_t const upright = cg::LoadImageFile(base::string::ToUtf8(publish + L"turned.jpg"), 0);
  ASSERT_EQ(upright.Width(), 300);
  // The edge now runs across at y = 200, so rows 40 and 360 lie clearly inside the dark and the
  // bright half.
  EXPECT_LT(cg::UnpackPixel(upright.Row(40)[150]).r, 100);
  EXPECT_GT(cg::UnpackPixel(upright.Row(360)[150]).r, 150);
  // A removed tag and a tag reset to another value both pass; what must not survive is the 6,
  // which would make a viewer turn the upright picture again.
  EXPECT_NE(ExifTag(publish + L"turned.jpg", "Orientation#"), "6");
  // Photos that cannot be read give no file and no error.
  for (wchar_t const* file : {L"broken.jpg", L"gone.jpg"}) {
    EXPECT_FALSE(win::FileExists(publish + file));
    EXPECT_FALSE(win::FileExists(preview + file));
  }
}

TEST_F(AdvPublishFiles, ACancelStopsResamplingAndKeepsTheFilesWritten) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "pub-photo-cancel");
  AddPhoto(adventure, L"A", mFolder.MakeFile("in/a.jpg", Jpeg(300, 200)));
  AddPhoto(adventure, L"B", mFolder.MakeFile("in/b.jpg", Jpeg(300, 200)));
  std::wstring const publish = adventure.PublishFolderPath();
  // Questions: before A, before its copy, before its preview, before B, ...
  struct Case_t {
    int n;
    bool copyA, previewA;
  };
  // With n = 3 the questions before A and before its copy pass and the one before its preview
  // cancels, so a.jpg exists without a preview. With n = 5 A is complete and the cancel comes
  // before B's copy. The cases run in rising order, so what they expect only grows.
  for (Case_t const& c : {Case_t{1, false, false}, Case_t{2, false, false}, Case_t{3, true, false},
                          Case_t{4, true, true}, Case_t{5, true, true}}) {
    adventure.CreatePublishFolder();
    // Each run needs a fresh counter, because the previous one has already run out and would
    // cancel at the first question.
    CancelAfter_t const cancel(c.n);
    EXPECT_THROW(adventure.ResamplePhotos(cancel), glo::Terminate_t) << c.n;
    EXPECT_EQ(win::FileExists(publish + L"a.jpg"), c.copyA) << c.n;
    EXPECT_EQ(win::FileExists(publish + L"WebPreview/a.jpg"), c.previewA) << c.n;
    EXPECT_FALSE(win::FileExists(publish + L"WebPreview/b.jpg")) << c.n;
  }
}

TEST_F(AdvPublishFiles, MetadataListsThePublishFolderAndKeepsTheAdventuresList) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(3), L"", "pub-meta");
  // Gives the adventure a list of its own that differs from the publish folder's content, so a
  // mix-up of the two would show.
  adventure.AddUserDataFilePath({L"GpsData", L"own.gpx"});
  adventure.CreatePublishFolder();
  std::wstring const publish = adventure.PublishFolderPath();
  for (wchar_t const* name : {L"adventure.gpx", L"Trail.KMZ", L"pic.jpg", L"previewTrack.gdb"}) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the folder is listed. The extension decides the target folder, not the content, and .KMZ
    // checks that case does not matter.
    std::ofstream(base::string::ToUtf8(publish + name)) << "content";
  }
  WaypointOrder_t order;
  order.insert(WaypointOrderItem_t{42, Key(L"Somewhere")});
  adventure.CreatePublishMetadata(order, mNever);

  std::vector<std::pair<std::wstring, std::wstring>> const own{{L"GpsData", L"own.gpx"}};
  EXPECT_EQ(adventure.DeviceUserDataFiles(), own);
  Adventure_t const published(publish + L"metadata.adv");
  // Compared as sets because the order in which a folder's entries are listed is not defined.
  std::set<std::pair<std::wstring, std::wstring>> const listed(published.DeviceUserDataFiles().begin(),
                                                               published.DeviceUserDataFiles().end());
  std::set<std::pair<std::wstring, std::wstring>> const expected{{L"GpsData", L"adventure.gpx"},
                                                                 {L"CustomMaps", L"Trail.KMZ"},
                                                                 {L"GeotaggedPhotos", L"pic.jpg"},
                                                                 {L"GeotaggedPhotos", L"previewTrack.gdb"}};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(published.OrderForWaypoint(Key(L"Somewhere")), 42u);

  // A cancel before the first entry writes no metadata file.
  win::RemoveFile(publish + L"metadata.adv");
  thr::CancelRequestedFunctor_t cancel;
  // Set before the call, so the very first question is answered with a cancel.
  cancel.Set();
  EXPECT_THROW(adventure.CreatePublishMetadata(order, cancel), glo::Terminate_t);
  EXPECT_FALSE(win::FileExists(publish + L"metadata.adv"));
  // Even when publishing is broken off by the exception, the adventure must be left with its own
  // list.
  EXPECT_EQ(adventure.DeviceUserDataFiles(), own);

  adventure.RemovePublishFolder();
  EXPECT_FALSE(std::filesystem::exists(base::string::ToUtf8(publish)));
  // Only the publish folder goes; the adventure's root folder stays, and removing a second time is
  // accepted without an error.
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(adventure.RootFolderPath())));
  EXPECT_NO_THROW(adventure.RemovePublishFolder());
}

}  // namespace adv::publishfilestest
