// The upload bundle without a window: tags, the checks of name and output folder in the
// alerts' order, the thumbnails' sizes and looks, the demonstration track, and exports of
// gauges and templates read back with python3's zipfile and json.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "DW_AppUtilities.h"
#include "DW_TestSupport.h"
#include "DW_UploadBundle.h"
#include "DW_ZipProgressMonitor.h"
#include "GDB_Track.h"
#include "HUD_EditableWidget.h"
#include "HUD_View.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace dw_upload_bundle_test {

namespace fs = std::filesystem;
using Alerts_t = std::vector<std::pair<std::wstring, std::optional<std::wstring>>>;

// A 700 x 300 gauge whose only drawing is an opaque picture of 640 x 200 at (30, 50).
const char* const cWideGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 700, "height": 300},
  "supportedTypes": ["speed", "heartRate"],
  "components": [
    {"type": "image", "frame": {"x": 30, "y": 50, "width": 640, "height": 200}, "imagePath": "images/red.png"}%s
  ]
})";
// Begins with a comma because it is inserted after the picture in the components array; an empty
// insert leaves the JSON valid as well. The graph spans 40 to 640 by 60 to 210, inside the
// picture, so it does not enlarge the drawn area.
const char* const cGraph = R"(,
    {"type": "graphLine", "frame": {"x": 40, "y": 60, "width": 600, "height": 150}})";

// The pattern must hold one %s and no other percent sign. The buffer is large enough because the
// two characters of %s are counted as well as the insert and the terminator.
std::string Format(const char* pattern, const char* insert) {
  std::vector<char> text(std::strlen(pattern) + std::strlen(insert) + 1);
  std::snprintf(text.data(), text.size(), pattern, insert);
  return text.data();
}

// Runs the script from a file, so its quotes need no escaping for the shell. Only standard output
// is returned; a script that fails yields little or nothing, and the caller's comparison then
// fails.
std::string Python(const std::string& script) {
  const fs::path file = fs::temp_directory_path() / ("dw_upload_" + std::to_string(::getpid()) + ".py");
  dw_test::WriteFile(file.string(), script);
  std::string out;
  if (FILE* pipe = ::popen(("/usr/bin/python3 " + file.string()).c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  // Removed only after pclose has waited for Python to end.
  fs::remove(file);
  return out;
}

// Each test works in its own folder, with sources in "source" and bundles in "out". Alerts are
// collected in mAlerts in the order they come, so a test can check both their number and their
// wording.
class UploadBundleTest : public ::testing::Test {
 protected:
  // The picture must be in place before a gauge is opened or exported, since cWideGauge names it
  // relative to its own folder.
  void SetUp() override {
    fs::create_directories(mFolder.Path() / "source" / "images");
    fs::create_directories(mFolder.Path() / "out");
    Png(mFolder.Path() / "source" / "images" / "red.png", 255, 0, 0);
  }
  // Writes a 4 x 4 picture of one opaque colour: 16 pixels of four samples each.
  static void Png(const fs::path& path, uint8_t r, uint8_t g, uint8_t b) {
    tlx::test::PngFixture_t png;
    png.width = 4;
    png.height = 4;
    for (int i = 0; i < 16; ++i) png.samples.insert(png.samples.end(), {r, g, b, 255});
    png.Write(path.string());
  }
  // Takes ownership of the pointer the reader returns. The reader's messages are dropped here.
  std::unique_ptr<hud::View_t> Open(const fs::path& path) {
    std::string errors;
    return std::unique_ptr<hud::View_t>(app::OlyViewFromFile(path.string(), errors));
  }
  // The file name has a space and differs from the bundle's name, so a "Bundle.cwg" in an archive
  // can only have been named after the bundle.
  std::unique_ptr<hud::View_t> Gauge(const char* graph = "") {
    const fs::path path = mFolder.Path() / "source" / "source name.cwg";
    dw_test::WriteFile(path.string(), Format(cWideGauge, graph));
    return Open(path);
  }
  // Values that pass every check, so a test changes only the field it is about.
  app::UploadBundleFields_t Fields(const std::wstring& name = L"Bundle") {
    app::UploadBundleFields_t fields;
    fields.name = name;
    fields.description = L"A gauge";
    fields.tags = L"a, b";
    fields.owner = L"Talvex";
    fields.guid = L"0A1B2C3D-0000-4000-8000-00000000ABCD";
    fields.outputFolderPath = base::string::FromUtf8((mFolder.Path() / "out").string());
    return fields;
  }
  // Goes the usual way: the thumbnail is drawn first, then handed to the export together with the
  // view. Tests that need another track or no thumbnail call ExportUploadBundle themselves.
  void Export(hud::View_t* view, const app::UploadBundleFields_t& fields) {
    const auto thumbnail = app::MakeThumbnailImage(view, hud::ValueDataType_t::generic, nullptr, mDemo);
    app::ExportUploadBundle(fields, view, thumbnail, Alert(), mMonitor);
  }
  // The function holds this fixture's address and must not be called after the test has ended.
  app::BundleAlert_t Alert() {
    return [this](const std::wstring& message, const std::optional<std::wstring>& info) {
      mAlerts.emplace_back(message, info);
    };
  }
  fs::path Bundle(const std::string& name = "Bundle") const { return mFolder.Path() / "out" / name; }
  // The archive's entry names, sorted, one a line.
  std::string ZipNames(const fs::path& zip) {
    // The path stands in a raw Python string, so backslashes in it are taken literally, while the
    // doubled backslash before n reaches Python as its own newline escape.
    return Python("import zipfile\nprint('\\n'.join(sorted(zipfile.ZipFile(r'''" + zip.string() +
                  "''').namelist())))\n");
  }
  // The expression is placed inside print(), so several values separated by commas come out on one
  // line with spaces between them.
  std::string Json(const fs::path& file, const std::string& expression) {
    return Python("import json\nj = json.load(open(r'''" + file.string() + "''', encoding='utf-8'))\nprint(" +
                  expression + ")\n");
  }

  tlx::test::TempFolder_t mFolder;
  // TLX_BUNDLE_PATH must be set before the fixture is made, because a std::string cannot be built
  // from a null pointer.
  app::BundleDemoData_t mDemo{base::string::FromUtf8(std::string(std::getenv("TLX_BUNDLE_PATH")) + "/demo_track.gpx")};
  std::unique_ptr<app::ZipProgressMonitor_t> mMonitor;
  Alerts_t mAlerts;
};

// Empty parts are kept as empty tags, so "a," gives two and an empty text gives one. Only an
// absent text gives no tags at all. Trimming covers tabs and newlines as well as spaces.
TEST(UploadBundleInput, TagsAreSplitAtCommasAndTrimmed) {
  using Tags_t = std::vector<std::wstring>;
  EXPECT_EQ(app::ParseTags(L"a, b ,\nc"), (Tags_t{L"a", L"b", L"c"}));
  EXPECT_EQ(app::ParseTags(L""), Tags_t{L""});
  EXPECT_EQ(app::ParseTags(L"a,"), (Tags_t{L"a", L""}));
  EXPECT_EQ(app::ParseTags(L"a, \t ,b"), (Tags_t{L"a", L"", L"b"}));
  EXPECT_EQ(app::ParseTags(std::nullopt), Tags_t{});
}

// The name is judged before the folder: with both wrong, only the name is reported. Each case must
// raise exactly one alert, so the first failed check ends the export.
TEST_F(UploadBundleTest, ChecksComeInTheirOrderAndWriteNothing) {
  // A path that exists but is no folder, for the last case.
  const fs::path file = mFolder.Path() / "a file";
  dw_test::WriteFile(file.string(), "x");
  const std::string out = (mFolder.Path() / "out").string();
  const struct {
    std::wstring name;
    std::string folder;
    const wchar_t* alert;
  } cases[] = {
      {L"", "", L"Name cannot be empty"},
      {L"", "/no/such/folder", L"Name cannot be empty"},
      {L"..", out, L"Name is not a valid folder name."},
      {L".", out, L"Name is not a valid folder name."},
      {L"a/b", out, L"Name is not a valid folder name."},
      // The gauge writer reads "\\" as "/": the gauge would land beside the output folder.
      {L"..\\x", out, L"Name is not a valid folder name."},
      {L"a\\b", out, L"Name is not a valid folder name."},
      {std::wstring(L"a\0b", 3), out, L"Name is not a valid folder name."},
      {L"B", "", L"Output folder is empty."},
      {L"B", "/no/such/folder", L"Output folder does not exist."},
      {L"B", file.string(), L"Output folder path is not a folder."},
  };
  auto gauge = Gauge();
  for (const auto& c : cases) {
    mAlerts.clear();
    auto fields = Fields(c.name);
    fields.outputFolderPath = base::string::FromUtf8(c.folder);
    Export(gauge.get(), fields);
    ASSERT_EQ(mAlerts.size(), 1u);
    EXPECT_EQ(mAlerts[0].first, c.alert);
    // A refusal carries no informative text at all, unlike a success, which carries one even when
    // it is empty.
    EXPECT_FALSE(mAlerts[0].second.has_value());
  }
  EXPECT_TRUE(fs::is_empty(mFolder.Path() / "out"));
  // The places beside and inside the output folder where the rejected names would have led: ".."
  // to the parent's temp, "..\x" to x, and "a/b" or "a\b" to a.
  EXPECT_FALSE(fs::exists(mFolder.Path() / "temp"));
  EXPECT_FALSE(fs::exists(mFolder.Path() / "x"));
  EXPECT_FALSE(fs::exists(mFolder.Path() / "out" / "a"));
}

TEST_F(UploadBundleTest, GaugeThumbnailsKeepToTheirWidthLimits) {
  // The width limit is 320, or 352 with a graph: 320 / 640 = 0.5 and 352 / 640 = 0.55. A gauge
  // narrower than its limit keeps the scale 1 and is not enlarged.
  EXPECT_DOUBLE_EQ(app::GaugeThumbnailScale(640, false), 0.5);
  EXPECT_DOUBLE_EQ(app::GaugeThumbnailScale(640, true), 0.55);
  EXPECT_DOUBLE_EQ(app::GaugeThumbnailScale(300, true), 1);
  EXPECT_DOUBLE_EQ(app::GaugeThumbnailScale(320, false), 1);

  auto plain = Gauge();
  auto image = app::MakeThumbnailImage(plain.get(), hud::ValueDataType_t::speed, nullptr, mDemo);
  ASSERT_TRUE(image);
  // The size comes from the drawn area, 640 x 200, not from the 700 x 300 frame: half of it is 320
  // x 100.
  EXPECT_EQ(image->Width(), 320);
  EXPECT_EQ(image->Height(), 100);
  auto graph = Gauge(cGraph);
  image = app::MakeThumbnailImage(graph.get(), hud::ValueDataType_t::speed, nullptr, mDemo);
  ASSERT_TRUE(image);
  // With the graph, 0.55 * 640 = 352 and 0.55 * 200 = 110.
  EXPECT_EQ(image->Width(), 352);
  EXPECT_EQ(image->Height(), 110);

  const fs::path narrow = mFolder.Path() / "source" / "narrow.cwg";
  dw_test::WriteFile(narrow.string(), R"({"frame": {"x": 0, "y": 0, "width": 300, "height": 120}, "components": [
    {"type": "image", "frame": {"x": 10, "y": 20, "width": 200, "height": 90}, "imagePath": "images/red.png"}]})");
  auto small = Open(narrow);
  image = app::MakeThumbnailImage(small.get(), hud::ValueDataType_t::speed, nullptr, mDemo);
  ASSERT_TRUE(image);
  // Again the picture's 200 x 90 and not the frame's 300 x 120, at scale 1.
  EXPECT_EQ(image->Width(), 200);
  EXPECT_EQ(image->Height(), 90);
  // The preview's outline: black at the edge, the thumbnail's own pixels inside.
  const cg::Pixel_t inside = cg::UnpackPixel(image->Row(45)[100]);
  app::OutlineThumbnail(*image);
  EXPECT_EQ(cg::UnpackPixel(image->Row(0)[0]), (cg::Pixel_t{0, 0, 0, 255}));
  // Row 89 is the last of 90, so this tests the bottom edge away from the corners.
  EXPECT_EQ(cg::UnpackPixel(image->Row(89)[150]), (cg::Pixel_t{0, 0, 0, 255}));
  EXPECT_EQ(cg::UnpackPixel(image->Row(45)[100]), inside);
  EXPECT_FALSE(app::MakeThumbnailImage(nullptr, hud::ValueDataType_t::speed, nullptr, mDemo));
}

TEST_F(UploadBundleTest, TemplateThumbnailsAre512By288OverTheirBackground) {
  const fs::path path = mFolder.Path() / "source" / "template.cwt";
  dw_test::WriteFile(path.string(), dw_test::cTemplateWithGauge);
  auto dock = Open(path);
  app::FeedTemplateDemoData(*dock, mDemo);
  auto image = app::MakeThumbnailImage(dock.get(), hud::ValueDataType_t::generic, nullptr, mDemo);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 512);
  EXPECT_EQ(image->Height(), 288);
  // The only gauge sits near the top left, so the last pixel shows the background: transparent
  // when no picture is given.
  EXPECT_EQ(cg::UnpackPixel(image->Row(287)[511]).a, 0);
  // One colour throughout, so however the 2 x 2 picture is sampled when stretched to 512 x 288,
  // the exact green can be expected.
  cg::Image_t green(2, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) green.Row(y)[x] = cg::PackPixel(cg::Pixel_t{0, 200, 0, 255});
  }
  image = app::MakeThumbnailImage(dock.get(), hud::ValueDataType_t::generic, &green, mDemo);
  ASSERT_TRUE(image);
  EXPECT_EQ(cg::UnpackPixel(image->Row(287)[511]), (cg::Pixel_t{0, 200, 0, 255}));
  EXPECT_EQ(cg::UnpackPixel(image->Row(0)[0]), (cg::Pixel_t{0, 200, 0, 255}));
}

TEST_F(UploadBundleTest, TheDemoTrackIsTheFirstTrackAndAFailureIsLoggedOnce) {
  EXPECT_GT(mDemo.demoTrack()->PointCount(), 100u);
  EXPECT_FALSE(mDemo.demoTrackPolyline().empty());

  const fs::path empty = mFolder.Path() / "empty.gpx";
  // Well-formed GPX with a waypoint but no track, so the failure comes from the missing track and
  // not from the parsing.
  dw_test::WriteFile(empty.string(), R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="test"><wpt lat="1" lon="2"/></gpx>)");
  app::BundleDemoData_t none(base::string::FromUtf8(empty.string()));
  // Capture spans all three requests, so a second attempt at loading would show up as a second
  // warning.
  testing::internal::CaptureStderr();
  EXPECT_EQ(none.demoTrack(), nullptr);
  EXPECT_EQ(none.demoTrack(), nullptr);
  EXPECT_TRUE(none.demoTrackPolyline().empty());
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string warning = "WARNING: demo track at " + empty.string() + " failed to load.";
  EXPECT_NE(log.find(warning), std::string::npos) << log;
  // The first and the last occurrence are the same, so the warning was written exactly once.
  EXPECT_EQ(log.find(warning), log.rfind(warning));
  // Gauges still draw and export without it.
  auto gauge = Gauge(cGraph);
  const auto thumbnail = app::MakeThumbnailImage(gauge.get(), hud::ValueDataType_t::speed, nullptr, none);
  ASSERT_TRUE(thumbnail);
  // Called directly because the fixture's Export draws with mDemo, which does have a track.
  app::ExportUploadBundle(Fields(), gauge.get(), thumbnail, Alert(), mMonitor);
  ASSERT_EQ(mAlerts.size(), 1u);
  EXPECT_EQ(mAlerts[0].first, L"Success!");
}

TEST_F(UploadBundleTest, AGaugeBundleHoldsTheGaugeUnderTheBundleName) {
  auto gauge = Gauge(cGraph);
  Export(gauge.get(), Fields());
  ASSERT_EQ(mAlerts.size(), 1u);
  EXPECT_EQ(mAlerts[0].first, L"Success!");
  EXPECT_EQ(mAlerts[0].second, std::wstring());
  // Every entry lies under a folder with the bundle's name, and the picture the gauge refers to is
  // packed beside it.
  EXPECT_EQ(ZipNames(Bundle() / "data.zip"), "Bundle/Bundle.cwg\nBundle/images/red.png\n");
  EXPECT_FALSE(fs::exists(Bundle() / "temp"));
  // A PNG starts with an 8 byte signature, then the header chunk's length and type; width and
  // height follow at bytes 16 to 23, most significant byte first. 352 x 110 is the size for a
  // gauge with a graph.
  EXPECT_EQ(Python("import struct\nd=open(r'''" + (Bundle() / "thumbnail.png").string() +
                   "''','rb').read()\nprint(d[:8]==b'\\x89PNG\\r\\n\\x1a\\n', struct.unpack('>II', d[16:24]))\n"),
            "True (352, 110)\n");
  const fs::path metadata = Bundle() / "metadata.json";
  // The whole key list is compared, so a gauge's metadata must not gain a template part.
  EXPECT_EQ(Json(metadata, "sorted(j['kavoOverlay'].keys())"), "['gauges', 'id', 'owner', 'payload', 'rendererVersion']\n");
  EXPECT_EQ(Json(metadata, "j['kavoOverlay']['id'], j['kavoOverlay']['owner'], j['kavoOverlay']['rendererVersion'], "
                           "j['kavoOverlay']['payload']"),
            "0A1B2C3D-0000-4000-8000-00000000ABCD Talvex 4 data.zip\n");
  // The tags arrive split and trimmed from "a, b", and hasGraph is true because cGraph was
  // inserted.
  EXPECT_EQ(Json(metadata, "len(j['kavoOverlay']['gauges']), j['kavoOverlay']['gauges'][0]['thumbnail'], "
                           "j['kavoOverlay']['gauges'][0]['name'], j['kavoOverlay']['gauges'][0]['tags'], "
                           "j['kavoOverlay']['gauges'][0]['hasGraph'], j['kavoOverlay']['gauges'][0]['hasTrack'], "
                           "j['kavoOverlay']['gauges'][0]['hasLogo'], j['kavoOverlay']['gauges'][0]['size']"),
            "1 thumbnail.png Bundle ['a', 'b'] True False False large\n");
  // One for each of the gauge's two supported types.
  EXPECT_EQ(Json(metadata, "len(j['kavoOverlay']['gauges'][0]['valueTypes'])"), "2\n");

  // Again into the same folder: the old archive and scratch folder go first.
  fs::create_directories(Bundle() / "temp" / "stale");
  // Neither old file has usable content, so the checks below pass only if both are written anew.
  dw_test::WriteFile((Bundle() / "data.zip").string(), "not a zip");
  dw_test::WriteFile((Bundle() / "metadata.json").string(), "{}");
  mAlerts.clear();
  Export(gauge.get(), Fields());
  ASSERT_EQ(mAlerts.size(), 1u);
  EXPECT_EQ(mAlerts[0].first, L"Success!");
  EXPECT_EQ(ZipNames(Bundle() / "data.zip"), "Bundle/Bundle.cwg\nBundle/images/red.png\n");
  EXPECT_EQ(Json(metadata, "j['kavoOverlay']['payload']"), "data.zip\n");
  EXPECT_FALSE(fs::exists(Bundle() / "temp"));
  // The builder's copy keeps its own pictures for later exports.
  EXPECT_TRUE(fs::exists(mFolder.Path() / "source" / "images" / "red.png"));
}

// Covers three exports of a template: with a built-in gauge, with a custom one that loads with a
// message, and with a custom one that has become unreadable.
TEST_F(UploadBundleTest, TemplateBundlesCarryTheirCustomGauges) {
  const fs::path folder = mFolder.Path() / "tpl";
  fs::create_directories(folder / "Widgets" / "Custom" / "images");
  Png(folder / "thumb.png", 0, 0, 255);
  Png(folder / "Widgets" / "Custom" / "images" / "red.png", 255, 0, 0);
  dw_test::WriteFile((folder / "Widgets" / "Custom" / "Custom.cwg").string(),
                     R"({"frame": {"x": 0, "y": 0, "width": 100, "height": 50}, "supportedTypes": ["speed"],
      "unknownKey": 1,
      "components": [{"type": "image", "frame": {"x": 0, "y": 0, "width": 100, "height": 50}, "imagePath": "images/red.png"}]})");
  const char* const plain = R"({"name": "T", "category": "cycling", "thumbnailPath": "thumb.png", "widgets": [
    {"filename": "Speed.cwg", "origin": {"x": {"fromEdge": "min", "offset": 40}, "y": {"fromEdge": "min", "offset": 40}}, "valueType": "speed"}]})";
  const char* const custom = R"({"name": "T", "category": "cycling", "thumbnailPath": "thumb.png", "widgets": [
    {"filename": "Custom.cwg", "origin": {"x": {"fromEdge": "min", "offset": 40}, "y": {"fromEdge": "min", "offset": 40}}, "valueType": "speed"}]})";

  dw_test::WriteFile((folder / "plain.cwt").string(), plain);
  auto dock = Open(folder / "plain.cwt");
  Export(dock.get(), Fields(L"Tpl"));
  ASSERT_EQ(mAlerts.size(), 1u);
  EXPECT_EQ(mAlerts[0].first, L"Success!");
  // Speed.cwg is built in, so only the template, renamed after the bundle, and its thumbnail are
  // packed.
  EXPECT_EQ(ZipNames(Bundle("Tpl") / "data.zip"), "Tpl/Tpl.cwt\nTpl/thumb.png\n");
  EXPECT_EQ(Json(Bundle("Tpl") / "metadata.json", "j['kavoOverlay']['template']['activity']"), "cycling\n");

  dw_test::WriteFile((folder / "custom.cwt").string(), custom);
  dock = Open(folder / "custom.cwt");
  mAlerts.clear();
  Export(dock.get(), Fields(L"Tpl"));
  ASSERT_EQ(mAlerts.size(), 1u);
  EXPECT_EQ(mAlerts[0].first, L"Success!");
  // The reader's messages of a gauge that still loads are the success's informative text.
  EXPECT_NE(mAlerts[0].second.value_or(L"").find(L"unknownKey"), std::wstring::npos);
  // The custom gauge keeps its path below the template's folder, and its picture goes with it.
  EXPECT_EQ(ZipNames(Bundle("Tpl") / "data.zip"),
            "Tpl/Tpl.cwt\nTpl/Widgets/Custom/Custom.cwg\nTpl/Widgets/Custom/images/red.png\nTpl/thumb.png\n");

  // A custom gauge the reader cannot read stops before the archive.
  dw_test::WriteFile((folder / "Widgets" / "Custom" / "Custom.cwg").string(), "{ not json");
  // The earlier exports left an archive here; without removing it, the last check could not tell
  // whether this run wrote one.
  fs::remove(Bundle("Tpl") / "data.zip");
  mAlerts.clear();
  Export(dock.get(), Fields(L"Tpl"));
  ASSERT_EQ(mAlerts.size(), 1u);
  // The template was loaded while its gauge was still good, so this alert shows that the export
  // reads the gauge's file again.
  EXPECT_EQ(mAlerts[0].first,
            L"Failed to read in widget: " + base::string::FromUtf8((folder / "Widgets" / "Custom" / "Custom.cwg").string()));
  EXPECT_FALSE(mAlerts[0].second.value_or(L"").empty());
  EXPECT_TRUE(fs::exists(Bundle("Tpl") / "thumbnail.png"));
  EXPECT_TRUE(fs::exists(Bundle("Tpl") / "metadata.json"));
  // The scratch folder stays after a failure, whereas a successful export removes it.
  EXPECT_TRUE(fs::exists(Bundle("Tpl") / "temp"));
  EXPECT_FALSE(fs::exists(Bundle("Tpl") / "data.zip"));
}

TEST_F(UploadBundleTest, ZipProblemsAreAlerted) {
  // An archive path that names a folder is refused before any file is added: only the
  // exception is told.
  auto gauge = Gauge();
  // Occupies the archive's own path with a folder.
  fs::create_directories(Bundle() / "data.zip");
  Export(gauge.get(), Fields());
  ASSERT_EQ(mAlerts.size(), 1u);
  // rfind with position 0 looks only at the start, so a result of 0 means the message begins with
  // this text.
  EXPECT_EQ(mAlerts[0].first.rfind(L"Exception ", 0), 0u);
  EXPECT_NE(mAlerts[0].first.find(L" was thrown while zipping. More info: "), std::wstring::npos);
  EXPECT_TRUE(fs::exists(Bundle() / "temp"));

  // A file that cannot be read, met while the files are added: the writer's failure, then
  // the error.
  const fs::path content = mFolder.Path() / "zip" / "Z";
  fs::create_directories(content);
  dw_test::WriteFile((content / "a.txt").string(), "first");
  {
    // The file a bound socket leaves cannot be opened for reading even by root, so the failure
    // does not depend on who runs the test.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Bound through a short link to the folder: a socket's path must fit the address, and
    // the test folder may lie deep in a build folder.
    char shortFolder[] = "/tmp/dw-sock.XXXXXX";
    ASSERT_NE(::mkdtemp(shortFolder), nullptr);
    const std::string link = std::string(shortFolder) + "/c";
    fs::create_directory_symlink(content, link);
    const std::string where = link + "/b.sock";
    // Strictly less, because strcpy also writes the terminator.
    ASSERT_LT(where.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, where.c_str());
    // The result is kept and checked only after the clean-up, since a failed ASSERT returns at
    // once and would leave the link and its folder behind.
    const int bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(socket);
    // Removes the link itself and not the folder it points to. It has to go first, because the
    // short folder can only be removed when empty.
    fs::remove(link);
    fs::remove(shortFolder);
    ASSERT_EQ(bound, 0);
    // Closing the socket does not delete its file, which is what the zipping needs to meet.
    ASSERT_TRUE(fs::is_socket(content / "b.sock"));
  }
  mAlerts.clear();
  const auto wide = [](const fs::path& p) { return base::string::FromUtf8(p.string()); };
  // Called without the export before it, so that a folder prepared by hand can be zipped.
  app::ZipUploadBundle(wide(content), L"Z", wide(mFolder.Path() / "zip" / "data.zip"), wide(mFolder.Path() / "zip"),
                       L"", Alert(), mMonitor);
  ASSERT_EQ(mAlerts.size(), 2u);
  EXPECT_EQ(mAlerts[0].first, L"Failed to zip overlay data");
  EXPECT_EQ(mAlerts[1].first.rfind(L"Exception ", 0), 0u);
  EXPECT_NE(mAlerts[1].first.find(L"b.sock"), std::wstring::npos);
  // The content folder is still there after the failed zipping.
  EXPECT_TRUE(fs::exists(content));

  // The monitor hands the outcome on and never cancels.
  std::vector<bool> outcomes;
  app::ZipProgressMonitor_t monitor([&](bool done) { outcomes.push_back(done); });
  EXPECT_FALSE(monitor.CancellationPending());
  monitor.Checking();
  monitor.FileStarting(L"x", 3);
  monitor.ProcessingFailed();
  monitor.ProcessingComplete();
  // Failure gives false and completion true, in the order of the calls; checking and starting a
  // file report nothing.
  EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));

  // No thumbnail: nothing goes on.
  mAlerts.clear();
  // Also clears the folder still standing at data.zip, so the absent thumbnail is the one cause
  // left for an alert.
  fs::remove_all(Bundle());
  app::ExportUploadBundle(Fields(), gauge.get(), std::nullopt, Alert(), mMonitor);
  ASSERT_EQ(mAlerts.size(), 1u);
  EXPECT_EQ(mAlerts[0].first, L"Failed to write thumbnail");
}

}  // namespace dw_upload_bundle_test
