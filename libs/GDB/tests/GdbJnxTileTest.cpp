// Raster-tile (JNX) overlay tiles: image paths under the workspace, the tile image form
// (a JPEG without its first two bytes), cutting the image to a clip box, the clipped
// copy, clearing, the stream form and the reads it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "DOC_Document.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxTile.h"
#include "GDB_OldOverlay.h"
#include "GdbJnxSamples.h"
#include "GdbRootWorkspace.h"
#include "GdbTestStreams.h"
#include "TLX_TestFolder.h"
#include "WIN_Workspace.h"

namespace gdbjnxtiletest {

namespace fs = std::filesystem;
using gdb::JnxTile_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Text;
using gdbtest::I32;
using gdbtest::U32;

template <class V>
Bytes Raw(V v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

using gdb_jnx_samples::Box;
using gdb_jnx_samples::QuadrantJpeg;
using gdb_jnx_samples::SampleTile;

// The image box of the test tiles.
const geo::Box_t kImageBox = gdb_jnx_samples::ImageBox();

// 'R', 'G', 'B' or 'W' for the quadrant colour nearest to the pixel.
char Colour(cg::Image_t const& image, int x, int y) {
  const cg::Pixel_t p = cg::UnpackPixel(image.Row(y)[x]);
  if (p.r > 128 && p.g > 128 && p.b > 128) return 'W';
  if (p.r > 128) return 'R';
  if (p.g > 128) return 'G';
  if (p.b > 128) return 'B';
  return '?';
}

class JnxTiles : public testing::Test {
 protected:
  // One workspace for the whole program: the tiles' root is fetched once per process.
  static tlx::test::TempFolder_t& Workspace() { return gdbtest::RootWorkspace(); }
  static std::wstring Root() { return base::string::FromUtf8(Workspace().Path().string()) + L"/"; }

  void SetUp() override {
    win::SetAppWorkspace(Root());
    ASSERT_EQ(JnxTile_t::RelativePathRoot(), Root());
  }
  void TearDown() override { win::UseDefaultAppWorkspace(); }

  // A tile of the test image box whose image file "GcsOverlays/<test>/<name>" holds the
  // bytes.
  static JnxTile_t MakeTile(std::string const& name, Bytes const& bytes, geo::Box_t const& clip = geo::Box_t()) {
    const std::string relative = "GcsOverlays/" + TestName() + "/" + name;
    Workspace().MakeFile(relative, bytes);
    JnxTile_t tile;
    tile.SetImagePath(base::string::FromUtf8(relative), true);
    tile.DownloadState(JnxTile_t::Started);
    tile.TileBox(kImageBox);
    tile.ImageBox(kImageBox);
    tile.ClipBox(clip);
    tile.ImageSize(16, 16);
    return tile;
  }
  static std::string TestName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }
  static Bytes FileBytes(std::wstring const& path) {
    std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static cg::Image_t DecodePlain(std::wstring const& path) {
    const Bytes bytes = FileBytes(path);
    return cg::DecodeJPEG(bytes.data(), bytes.size());
  }
  // A file in the tile image form, decoded by putting 0xFF 0xD8 back in front.
  static cg::Image_t DecodeTileForm(std::wstring const& path) {
    const Bytes bytes = Cat({{0xFF, 0xD8}, FileBytes(path)});
    return cg::DecodeJPEG(bytes.data(), bytes.size());
  }
};

TEST_F(JnxTiles, RelativePathResolvesUnderTheWorkspaceWithoutSeparator) {
  JnxTile_t tile;
  tile.SetImagePath(L"GcsOverlays/Alps/T1", true);
  EXPECT_EQ(tile.ImagePath(), Root() + L"GcsOverlays/Alps/T1");
  EXPECT_EQ(tile.AbsoluteImagePath(), Root() + L"GcsOverlays/Alps/T1");  // the cache
  tile.SetImagePath(L"/data/tiles/T2", false);
  EXPECT_EQ(tile.ImagePath(), L"/data/tiles/T2");
  EXPECT_TRUE(tile.RelativeImagePath().empty());

  // Names from an older record's overlay and tile keys stay plain names.
  struct Case_t {
    std::wstring text;
    std::string key;
    std::wstring path;
  };
  const Case_t cases[] = {
      {L"Alps", "T1", L"GcsOverlays/Alps/T1"},
      {L"../..", "../x", L"GcsOverlays/.._../.._x"},
      {L"..", "..", L"GcsOverlays/_/_"},
      {L"", "/etc/passwd", L"GcsOverlays/_/_etc_passwd"},
      {L"a\\b", ".", L"GcsOverlays/a_b/_"},
  };
  for (Case_t const& c : cases) EXPECT_EQ(gdb::GcsOverlayTilePath(c.text, c.key), c.path);
}

TEST_F(JnxTiles, TileWithoutPathIsAFailedAssertion) {
  JnxTile_t tile;
  EXPECT_DEATH((void)tile.ImagePath(), "");
  EXPECT_DEATH((void)gdbtest::Written(tile, 188), "");
}

TEST_F(JnxTiles, ValidImageNeedsACompletedDownloadAndAFile) {
  JnxTile_t tile = MakeTile("t.jpg", Bytes{1, 2, 3});
  EXPECT_FALSE(tile.HasValidImage());  // state Started
  tile.GetImageInfo();
  EXPECT_EQ(tile.ImageFileSize(), 0u);

  // Completed without a file: the tile form cannot be made.
  JnxTile_t failed;
  failed.SetImagePath(L"GcsOverlays/" + base::string::FromUtf8(TestName()) + L"/none.jpg", true);
  failed.DownloadState(JnxTile_t::Completed);
  EXPECT_EQ(failed.DownloadState(), JnxTile_t::Failed);
  EXPECT_FALSE(failed.HasValidImage());

  // A stored tile whose download completed but whose file is still to come.
  JnxTile_t missing;
  {
    JnxTile_t stored;
    stored.SetImagePath(L"GcsOverlays/" + base::string::FromUtf8(TestName()) + L"/later.jpg", true);
    const Bytes bytes = gdbtest::Written(stored, 188);
    Bytes completed = bytes;
    const size_t stateAt = 1 + stored.RelativeImagePath().size() + 1;
    completed[stateAt] = JnxTile_t::Completed;
    gdbtest::Reader_t r(completed, 188);
    missing.Read(r.In());
    ASSERT_TRUE(r.Good());
    ASSERT_EQ(missing.DownloadState(), JnxTile_t::Completed);
  }
  EXPECT_FALSE(missing.HasValidImage());
  Workspace().MakeFile("GcsOverlays/" + TestName() + "/later.jpg", Bytes{1, 2, 3, 4, 5});
  EXPECT_TRUE(missing.HasValidImage());  // a false answer is asked again
  missing.GetImageInfo();
  EXPECT_EQ(missing.ImageFileSize(), 5u);
  fs::remove(Workspace().Path() / "GcsOverlays" / TestName() / "later.jpg");
  EXPECT_TRUE(missing.HasValidImage());  // a true one is kept
}

TEST_F(JnxTiles, DownloadCompleteBringsTheImageIntoTheTileForm) {
  const Bytes jpeg = QuadrantJpeg();
  JnxTile_t tile = MakeTile("plain.jpg", jpeg);
  tile.DownloadState(JnxTile_t::Completed);
  EXPECT_EQ(tile.DownloadState(), JnxTile_t::Completed);
  EXPECT_EQ(FileBytes(tile.ImagePath()), Bytes(jpeg.begin() + 2, jpeg.end()));
  EXPECT_EQ(tile.ImageFileSize(), jpeg.size());  // taken before the two bytes went
  EXPECT_TRUE(tile.HasValidImage());

  // With a clip box the image is cut first.
  JnxTile_t clipped = MakeTile("clipped.jpg", jpeg, Box(0, 0, 1600, 800));
  clipped.DownloadComplete();
  EXPECT_EQ(clipped.DownloadState(), JnxTile_t::Completed);
  const cg::Image_t west = DecodeTileForm(clipped.ImagePath());
  EXPECT_EQ(west.Width(), 8);
  EXPECT_EQ(west.Height(), 16);
  EXPECT_EQ(Colour(west, 0, 0), 'R');
  EXPECT_EQ(Colour(west, 7, 15), 'G');

  // A file of one byte cannot take the tile form.
  JnxTile_t tiny = MakeTile("tiny.jpg", Bytes{0xFF});
  tiny.DownloadComplete();
  EXPECT_EQ(tiny.DownloadState(), JnxTile_t::Failed);

  // A link at the image path is not written through.
  tlx::test::TempFolder_t elsewhere;
  const std::wstring target = elsewhere.MakeFile("outside.jpg", jpeg);
  JnxTile_t linked = MakeTile("placeholder", Bytes{});
  fs::remove(base::string::ToUtf8(linked.ImagePath()));
  fs::create_symlink(base::string::ToUtf8(target), base::string::ToUtf8(linked.ImagePath()));
  linked.DownloadComplete();
  EXPECT_EQ(linked.DownloadState(), JnxTile_t::Failed);
  EXPECT_EQ(FileBytes(target), jpeg);
}

TEST_F(JnxTiles, ClipCutsThePixelsOfTheClipBox) {
  const Bytes jpeg = QuadrantJpeg();
  struct Case_t {
    char const* name;
    geo::Box_t clip;
    geo::Box_t imageBox;  // after the cut
    int width, height;
    char northWest, southEast;
  };
  const Case_t cases[] = {
      {"west", Box(0, 0, 1600, 800), Box(0, 0, 1600, 800), 8, 16, 'R', 'G'},
      {"east", Box(0, 800, 1600, 1600), Box(0, 800, 1600, 1600), 8, 16, 'B', 'W'},
      {"north", Box(800, 0, 1600, 1600), Box(800, 0, 1600, 1600), 16, 8, 'R', 'B'},
      {"south", Box(0, 0, 800, 1600), Box(0, 0, 800, 1600), 16, 8, 'G', 'W'},
      {"beyond", Box(-500, 800, 3000, 3000), Box(0, 800, 1600, 1600), 8, 16, 'B', 'W'},
      // Narrower than a pixel at the eastern border: one pixel, the last column.
      {"sliver", Box(0, 1590, 1600, 1600), Box(0, 1590, 1600, 1600), 1, 16, 'B', 'W'},
      {"corner", Box(0, 800, 800, 1600), Box(0, 800, 800, 1600), 8, 8, 'W', 'W'},
      // Bands inside the image on both sides: pixel rows and columns 4 to 11.
      {"latband", Box(400, 0, 1200, 1600), Box(400, 0, 1200, 1600), 16, 8, 'R', 'W'},
      {"lonband", Box(0, 400, 1600, 1200), Box(0, 400, 1600, 1200), 8, 16, 'R', 'W'},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    JnxTile_t tile = MakeTile(std::string(c.name) + ".jpg", jpeg, c.clip);
    tile.Clip();
    EXPECT_EQ(tile.ImageBox(), c.imageBox);
    EXPECT_EQ(tile.ImageWidth(), c.width);
    EXPECT_EQ(tile.ImageHeight(), c.height);
    const cg::Image_t cut = DecodePlain(tile.ImagePath());
    ASSERT_EQ(cut.Width(), c.width);
    ASSERT_EQ(cut.Height(), c.height);
    EXPECT_EQ(Colour(cut, 0, 0), c.northWest);
    EXPECT_EQ(Colour(cut, c.width - 1, c.height - 1), c.southEast);
  }

  // A clip box equal to the image box leaves the file alone.
  JnxTile_t same = MakeTile("same.jpg", jpeg, kImageBox);
  same.Clip();
  EXPECT_EQ(FileBytes(same.ImagePath()), jpeg);
  EXPECT_EQ(same.ImageWidth(), 16);

  // Without an image box the tile box stands for it.
  JnxTile_t noImageBox = MakeTile("nobox.jpg", jpeg, Box(0, 0, 1600, 800));
  noImageBox.ImageBox(geo::Box_t());
  noImageBox.Clip();
  EXPECT_EQ(noImageBox.ImageBox(), Box(0, 0, 1600, 800));
  EXPECT_EQ(DecodePlain(noImageBox.ImagePath()).Width(), 8);

  // An unreadable image changes nothing; a clip box beside the image is an error.
  JnxTile_t garbage = MakeTile("garbage.jpg", Bytes(100, 0x41), Box(0, 0, 1600, 800));
  garbage.Clip();
  EXPECT_EQ(garbage.ImageBox(), kImageBox);
  EXPECT_EQ(FileBytes(garbage.ImagePath()), Bytes(100, 0x41));
  JnxTile_t apart = MakeTile("apart.jpg", jpeg, Box(5000, 5000, 6000, 6000));
  EXPECT_THROW(apart.Clip(), base::except::OutOfRange_t);
  EXPECT_EQ(FileBytes(apart.ImagePath()), jpeg);
}

TEST_F(JnxTiles, ClippedCopyHasAnImageFileOfItsOwn) {
  const Bytes jpeg = QuadrantJpeg();
  JnxTile_t tile = MakeTile("source.jpg", jpeg);
  tile.DownloadState(JnxTile_t::Completed);  // now in the tile form
  tile.Resolution(2.5);
  tile.LayerId(3);
  tile.SourceText("src");
  const Bytes stored = FileBytes(tile.ImagePath());
  const std::wstring folder = L"GcsOverlays/" + base::string::FromUtf8(TestName()) + L"/copies/";

  // The whole tile: the file as it is.
  const JnxTile_t whole(tile, Box(-100, -100, 2000, 2000), folder);
  EXPECT_EQ(whole.RelativeImagePath().substr(0, folder.size()), folder);
  EXPECT_EQ(whole.RelativeImagePath().size(), folder.size() + 36);
  EXPECT_EQ(FileBytes(whole.ImagePath()), stored);
  EXPECT_EQ(whole.ClipBox(), Box(-100, -100, 2000, 2000));
  EXPECT_EQ(whole.LayerId(), 3u);
  EXPECT_EQ(whole.SourceText(), "src");

  // The eastern half: decoded, cut and brought into the tile form again.
  const JnxTile_t east(tile, Box(0, 800, 1600, 1600), folder);
  EXPECT_NE(east.ImagePath(), whole.ImagePath());
  const cg::Image_t half = DecodeTileForm(east.ImagePath());
  EXPECT_EQ(half.Width(), 8);
  EXPECT_EQ(half.Height(), 16);
  EXPECT_EQ(Colour(half, 0, 0), 'B');
  EXPECT_EQ(east.ImageBox(), Box(0, 800, 1600, 1600));
  EXPECT_EQ(east.ImageWidth(), 8);
  EXPECT_EQ(FileBytes(tile.ImagePath()), stored);  // the source stays

  // A source without a file gives a tile without one; a folder that climbs out is refused.
  JnxTile_t gone = MakeTile("gone.jpg", jpeg);
  fs::remove(base::string::ToUtf8(gone.ImagePath()));
  const JnxTile_t none(gone, Box(0, 800, 1600, 1600), folder);
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(none.ImagePath())));
  EXPECT_THROW(JnxTile_t(tile, kImageBox, L"GcsOverlays/../../"), base::except::IllegalArgument_t);
}

TEST_F(JnxTiles, ClearImagesDeletesOnlyInsideTheWorkspace) {
  JnxTile_t tile = MakeTile("clear.jpg", QuadrantJpeg());
  tile.DownloadState(JnxTile_t::Completed);
  const std::wstring path = tile.ImagePath();
  tile.ClearImages();
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(path)));
  EXPECT_EQ(tile.DownloadState(), JnxTile_t::NotStarted);
  EXPECT_EQ(tile.ImageFileSize(), 0u);
  EXPECT_EQ(tile.ImageWidth(), 0);
  EXPECT_TRUE(tile.AbsoluteImagePath().empty());
  EXPECT_FALSE(tile.HasValidImage());
  EXPECT_EQ(tile.ImagePath(), path);  // resolved again from the relative path

  // A tile stored by an absolute path outside the workspace: the file stays, and so
  // does the path, so the tile can still be written.
  tlx::test::TempFolder_t elsewhere;
  JnxTile_t outside;
  outside.SetImagePath(elsewhere.MakeFile("keep.jpg", Bytes{1, 2, 3}), false);
  outside.DownloadState(JnxTile_t::Cancelled);
  outside.ClearImages();
  EXPECT_TRUE(fs::exists(elsewhere.Path() / "keep.jpg"));
  EXPECT_EQ(outside.ImagePath(), elsewhere.PathOf("keep.jpg"));
  EXPECT_FALSE(gdbtest::Written(outside, 188).empty());
}

// ---- Older records ----

// An older record's tile with raster-tile metadata: the metadata's box is the sample
// tile box, (-100, -200) to (100, 200).
gdb::OldGroundOverlay_t OldTile(std::wstring const& imagePath, int32_t state, double resolution,
                                geo::Box_t const& clip) {
  gdb::OldGroundOverlay_t old;
  old.imagePath = imagePath;
  old.relative = false;  // not taken: a converted tile is always relative
  old.downloadState = state;
  old.imageFileSize = 4321;
  old.imageWidth = 99;  // the metadata's pixel size is taken, not this one
  old.imageBox = geo::BoxWithAlt_t(Box(-50, -60, 70, 80));
  if (!clip.IsEmpty()) old.clipBox = geo::BoxWithAlt_t(clip);
  gdb::OldGroundOverlay_t::JnxTileMetadata_t metadata;
  metadata.resolution = resolution;
  metadata.layerId = 5;
  metadata.imageWidth = 256;
  metadata.imageHeight = 128;
  metadata.text = L"Quelle \u00e9";
  metadata.box = geo::BoxWithAlt_t(geo::PositionWithAlt_t(geo::Position_t(100, 200), 1500.0),
                                   geo::PositionWithAlt_t(geo::Position_t(-100, -200), glo::Optional_t<double>()));
  old.jnxTileMetadata = metadata;
  return old;
}

TEST_F(JnxTiles, ConversionFromTheOlderRecord) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case_t {
    std::wstring oldPath;
    int32_t oldState;
    double oldResolution;
    geo::Box_t clip;
    std::wstring path;
    JnxTile_t::DownloadState_t state;
    double resolution;
    geo::Box_t tileBox;
  };
  const Case_t cases[] = {
      // Cut to the clip box: the tile box is the metadata's box within it.
      {L"GcsOverlays/Alps/T1", 4, 2.5, Box(0, 0, 150, 50), L"GcsOverlays/Alps/T1", JnxTile_t::Completed, 2.5,
       Box(0, 0, 100, 50)},
      // Not cut: the whole metadata box.
      {L"GcsOverlays/Alps/T2", 3, 0.5, geo::Box_t(), L"GcsOverlays/Alps/T2", JnxTile_t::Failed, 0.5,
       Box(-100, -200, 100, 200)},
      // A clip box beside the tile leaves no tile area.
      {L"GcsOverlays/Alps/T3", 0, 1.0, Box(500, 500, 600, 600), L"GcsOverlays/Alps/T3", JnxTile_t::NotStarted, 1.0,
       geo::Box_t()},
      // Paths that would climb out of the workspace stay under it.
      {L"../../etc/passwd", 2, 1.0, geo::Box_t(), L"_/_/etc/passwd", JnxTile_t::Cancelled, 1.0,
       Box(-100, -200, 100, 200)},
      {L"GcsOverlays\\..\\..\\x", 1, 1.0, geo::Box_t(), L"GcsOverlays\\_\\_\\x", JnxTile_t::Started, 1.0,
       Box(-100, -200, 100, 200)},
      {L"a/..b/../..", 4, 1.0, geo::Box_t(), L"a/..b/_/_", JnxTile_t::Completed, 1.0, Box(-100, -200, 100, 200)},
      // A state or resolution no tile can have, which reading would refuse.
      {L"GcsOverlays/Alps/T4", 9, nan, geo::Box_t(), L"GcsOverlays/Alps/T4", JnxTile_t::NotStarted, 0.0,
       Box(-100, -200, 100, 200)},
      {L"GcsOverlays/Alps/T5", -1, -2.0, geo::Box_t(), L"GcsOverlays/Alps/T5", JnxTile_t::NotStarted, 0.0,
       Box(-100, -200, 100, 200)},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(base::string::ToUtf8(c.oldPath));
    const JnxTile_t tile(OldTile(c.oldPath, c.oldState, c.oldResolution, c.clip));
    EXPECT_TRUE(tile.IsRelative());
    EXPECT_EQ(tile.RelativeImagePath(), c.path);
    EXPECT_TRUE(tile.AbsoluteImagePath().empty());
    EXPECT_EQ(tile.ImagePath(), Root() + c.path);
    EXPECT_EQ(fs::path(base::string::ToUtf8(tile.ImagePath())).lexically_normal().string().rfind(
                  Workspace().Path().lexically_normal().string(), 0),
              0u);
    EXPECT_EQ(tile.DownloadState(), c.state);
    EXPECT_EQ(tile.ImageFileSize(), 4321u);
    EXPECT_EQ(tile.Resolution(), c.resolution);
    EXPECT_EQ(tile.LayerId(), 5u);
    EXPECT_EQ(tile.ImageWidth(), 256);
    EXPECT_EQ(tile.ImageHeight(), 128);
    EXPECT_EQ(tile.SourceText(), "Quelle \xC3\xA9");
    EXPECT_EQ(tile.ImageBox(), Box(-50, -60, 70, 80));
    EXPECT_EQ(tile.ClipBox(), c.clip);
    EXPECT_EQ(tile.TileBox(), c.tileBox);
    EXPECT_FALSE(tile.HasValidImage());  // no file there

    // The converted tile is stored and read back whole.
    const Bytes bytes = gdbtest::Written(tile, 188);
    gdbtest::Reader_t r(bytes, 188);
    JnxTile_t read;
    read.Read(r.In());
    ASSERT_TRUE(r.Good());
    EXPECT_EQ(gdbtest::Written(read, 188), bytes);
  }

  // An older record of a KML ground overlay does not belong here.
  gdb::OldGroundOverlay_t kml = OldTile(L"GcsOverlays/a/b", 4, 1.0, geo::Box_t());
  kml.jnxTileMetadata = glo::Optional_t<gdb::OldGroundOverlay_t::JnxTileMetadata_t>();
  EXPECT_DEATH(JnxTile_t{kml}, "");
}

// An older overlay's tiles get their image paths rebuilt from "GcsOverlays", the
// overlay's first text and the tile's key; names holding separators, "..", or absolute
// paths stay one name inside the overlay's folder.
TEST_F(JnxTiles, OlderRecordTilePathsStayInTheirFolder) {
  struct Case_t {
    std::wstring overlayText;
    std::wstring tileKey;
    std::wstring path;
  };
  const Case_t cases[] = {
      {L"Alps \u00e9", L"T1", L"GcsOverlays/Alps \u00e9/T1"},
      {L"../..", L"../../x", L"GcsOverlays/.._../.._.._x"},
      {L"..", L"..", L"GcsOverlays/_/_"},
      {L"/etc", L"/etc/passwd", L"GcsOverlays/_etc/_etc_passwd"},
      {L"C:\\Maps", L"T\u00e9\\..", L"GcsOverlays/C:_Maps/T?_.."},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(base::string::ToUtf8(c.overlayText + L" " + c.tileKey));
    gdb::OldOverlayData_t oldOverlay;
    oldOverlay.groundOverlays = {gdb::OldGroundOverlayId_t{c.tileKey}};
    gdb::OldOverlayData_t::JnxMetadata_t metadata;
    metadata.productName = c.overlayText;
    oldOverlay.jnxMetadata = metadata;
    const gdb::JnxOverlayData_t overlay(oldOverlay);
    ASSERT_EQ(overlay.TileKeys().size(), 1u);

    JnxTile_t tile(OldTile(L"T", 4, 1.0, geo::Box_t()));
    tile.SetImagePath(gdb::GcsOverlayTilePath(overlay.Text1(), overlay.TileKeys()[0].Key()), true);
    EXPECT_EQ(tile.RelativeImagePath(), c.path);
    // Exactly two names below the folder, once "." and ".." are resolved.
    const fs::path folder = (Workspace().Path() / "GcsOverlays").lexically_normal();
    const fs::path resolved = fs::path(base::string::ToUtf8(tile.ImagePath())).lexically_normal();
    const fs::path inside = resolved.lexically_relative(folder);
    EXPECT_EQ(std::distance(inside.begin(), inside.end()), 2) << inside;
    EXPECT_NE(*inside.begin(), "..");
  }
}

// ---- Stream form ----

TEST(GdbJnxTile, GoldenBytesAndRoundTrips) {
  const Bytes expected = Cat({
      {0x01}, Text("GcsOverlays/Alps \xC3\xA9/T1"),  // relative path
      I32(2), U32(1234), Raw(2.5), U32(3), {0x00, 0x01}, {0x80, 0x00}, Text("src"),
      {0x00}, I32(100), I32(200), {0x00}, I32(-100), I32(-200), {0x00},  // tile box
      {0x01},                                                      // image box (empty)
      {0x00}, I32(50), I32(50), {0x00}, I32(0), I32(0), {0x00},   // clip box
  });
  EXPECT_EQ(gdbtest::Written(SampleTile(true), 188), expected);
  // No data-version gates.
  EXPECT_EQ(gdbtest::Written(SampleTile(true), 105), expected);

  for (bool relative : {true, false}) {
    for (unsigned short header : {100, 102}) {
      const Bytes bytes = gdbtest::Written(SampleTile(relative), 188, header);
      gdbtest::Reader_t r(bytes, 188, header);
      JnxTile_t read;
      read.Read(r.In());
      ASSERT_TRUE(r.Good());
      EXPECT_EQ(read.IsRelative(), relative);
      EXPECT_EQ(relative ? read.RelativeImagePath() : read.AbsoluteImagePath(),
                relative ? L"GcsOverlays/Alps \u00e9/T1" : L"/data/T1.jpg");
      EXPECT_EQ(read.DownloadState(), JnxTile_t::Cancelled);
      EXPECT_EQ(read.Resolution(), 2.5);
      EXPECT_EQ(read.TileBox(), Box(-100, -200, 100, 200));
      EXPECT_TRUE(read.ImageBox().IsEmpty());
      EXPECT_EQ(gdbtest::Written(read, 188, header), bytes);
    }
  }
}

TEST(GdbJnxTile, RefusedReadsLeaveTheTileAlone) {
  const JnxTile_t target = SampleTile(false);
  const Bytes before = gdbtest::Written(target, 188);
  const Bytes whole = gdbtest::Written(SampleTile(true), 188);
  for (size_t length = 0; length < whole.size(); ++length) {
    gdbtest::Reader_t r(Bytes(whole.begin(), whole.begin() + length), 188);
    JnxTile_t tile = target;
    tile.Read(r.In());
    EXPECT_FALSE(r.Good()) << length;
    EXPECT_EQ(gdbtest::Written(tile, 188), before) << length;
  }

  // Fields as the stream has them, one bad at a time.
  auto record = [](bool relative, std::string const& path, int32_t state, double resolution) {
    return Cat({{static_cast<uint8_t>(relative)}, Text(path), I32(state), U32(0), Raw(resolution), U32(0), {0, 0, 0, 0},
                Text(""), {0x01}, {0x01}, {0x01}});
  };
  struct Case_t {
    bool relative;
    std::string path;
    int32_t state;
    double resolution;
    bool good;
  };
  const Case_t cases[] = {
      {true, "GcsOverlays/a/b", 4, 1.0, true},
      {true, "", 4, 1.0, false},
      {false, "", 4, 1.0, false},
      {true, "GcsOverlays/../../../etc/passwd", 0, 1.0, false},
      {true, "..", 0, 1.0, false},
      {false, "/ws/GcsOverlays/..\\..\\x", 0, 1.0, false},
      {true, "GcsOverlays/a/b", 5, 1.0, false},
      {true, "GcsOverlays/a/b", -1, 1.0, false},
      {true, "GcsOverlays/a/b", 0, -1.0, false},
      {true, "GcsOverlays/a/b", 0, std::numeric_limits<double>::quiet_NaN(), false},
      {true, "GcsOverlays/a/b", 0, std::numeric_limits<double>::infinity(), false},
  };
  for (Case_t const& c : cases) {
    gdbtest::Reader_t r(record(c.relative, c.path, c.state, c.resolution), 188);
    JnxTile_t tile = target;
    tile.Read(r.In());
    EXPECT_EQ(r.Good(), c.good) << c.path << " " << c.state << " " << c.resolution;
    if (!c.good) {
      EXPECT_EQ(gdbtest::Written(tile, 188), before) << c.path;
    }
  }
}

}  // namespace gdbjnxtiletest
