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
#include "GDB_JnxTile.h"
#include "GdbJnxSamples.h"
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
  static tlx::test::TempFolder_t& Workspace() {
    static tlx::test::TempFolder_t folder("jnxtiles");
    return folder;
  }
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
