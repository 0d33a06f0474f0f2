// KML ground overlays: the rotated box, the image path and image state, the stream form
// across data and header versions, the conversion from the older record and the key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_OldOverlay.h"
#include "GdbKmlSamples.h"
#include "GdbTestStreams.h"
#include "TLX_PictureFixtures.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"
#include "WIN_Encoding.h"
#include "WIN_Workspace.h"

namespace fs = std::filesystem;
using gdb::KmlGroundOverlay_t;
using gdb::KmlGroundOverlayId_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::Text;
using gdbtest::I32;
using gdbtest::F64;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Written;
using Box_t = KmlGroundOverlay_t::DegreesBox_t;
using Icon_t = KmlGroundOverlay_t::Icon_t;
using OptD = glo::Optional_t<double>;
using OptW = glo::Optional_t<std::wstring>;

namespace gdbkmlgroundoverlaytest {

// ---- Helpers -------------------------------------------------------------------------

Bytes Flt(float v) {
  // The float's bytes are copied as they lie in memory, so the expected records follow the byte
  // order of the machine that runs the test.
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

// Arguments run north, south, east, west, the order in which the edges also stand in the stream.
// Leaving out the rotation is not the same as passing 0.0: an unknown rotation keeps the edges as
// given, while 0.0 sends the corners through the projection and back.
Box_t MakeBox(double n, double s, double e, double w, OptD rotation = OptD()) {
  return gdbtest::KmlBox(n, s, e, w, rotation);
}

// The other constructor values stay unknown, so whatever the overlay reports about its place comes
// from this box.
KmlGroundOverlay_t WithBox(Box_t const& box) {
  return KmlGroundOverlay_t(OptW(), {}, {}, OptW(), OptW(), OptW(), OptW(), {}, OptW(), {}, {}, box);
}

// Turns the outcome of resolving the image path into one comparable text: the error's message, or
// the marker below if a path came back. An exception of another type is not caught here and fails
// the calling test.
std::wstring MessageOf(KmlGroundOverlay_t const& overlay) {
  try {
    (void)overlay.ImagePath();
  } catch (gdb::InvalidOverlay_t const& error) {
    return error.Message();
  }
  return L"(resolved)";
}

// The Mercator ordinate and its inverse written another way than the code under test
// does (inverse Gudermannian), as an independent reference.
constexpr double kPi = 3.141592653589793;
// Both functions work in degrees, so ordinates share the scale of longitudes and can be turned
// together with them. Latitude 60, for example, gives asinh(1.732) = 1.317 radians, an ordinate of
// about 75.46; Latitude(75.46) leads back to 60.
double Ordinate(double latDeg) { return std::asinh(std::tan(latDeg * kPi / 180)) * 180 / kPi; }
double Latitude(double ordDeg) { return std::atan(std::sinh(ordDeg * kPi / 180)) * 180 / kPi; }

// Semicircles per degree, about 11930464.71. Ten degrees make 119304647.1, and cutting off the
// fraction gives the 119304647 used as an expected value in the tests below.
constexpr double kSemicircles = 2147483648.0 / 180;

// The corner (lat, lon) turned counter-clockwise by `rotation` degrees about the box's
// centre (centre longitude, ordinate of the middle latitude).
geo::Position_t Turned(double lat, double lon, double cx, double middleLat, double rotation) {
  const double a = rotation * kPi / 180;
  // The turn is done in the projected plane, with longitude as x and ordinate as y. A corner 10
  // degrees east of the centre on the middle latitude has dx = 10 and dy = 0; turned by 90 degrees
  // it lands at x = cx, 10 above the middle ordinate.
  const double dx = lon - cx;
  const double dy = Ordinate(lat) - Ordinate(middleLat);
  const double x = cx + dx * std::cos(a) - dy * std::sin(a);
  const double y = Ordinate(middleLat) + dx * std::sin(a) + dy * std::cos(a);
  // A corner beyond the 180 degree meridian does not fit 32 bits, so the value is taken in 64 bits
  // and then cut to its low 32, which wraps it round the earth. Longitude 190 gives 2266788295,
  // which becomes -2028179001. Truncating -170 degrees directly gives -2028179000, one semicircle
  // off, which is one reason why Near allows a small difference.
  const auto lonSemi = static_cast<int64_t>(std::trunc(x * kSemicircles));
  return geo::Position_t(static_cast<int32_t>(std::trunc(Latitude(y) * kSemicircles)),
                         static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lonSemi))));
}

// Within a few semicircles (a few millimetres), longitudes compared round the earth.
::testing::AssertionResult Near(geo::Position_t const& actual, geo::Position_t const& expected) {
  // Widened before subtracting, since the difference of two 32-bit latitudes may not fit 32 bits.
  const int64_t dLat = std::llabs(int64_t{actual.Lat()} - expected.Lat());
  const uint32_t east = geo::LonDiff(actual.Lon(), expected.Lon());
  // The unsigned difference measures one way round the earth, and its negation measures the other
  // way; the smaller is the real distance. Longitudes one semicircle apart may give 0xFFFFFFFF
  // here, and 0 - 0xFFFFFFFF is 1.
  const uint32_t dLon = std::min(east, 0u - east);
  if (dLat <= 4 && dLon <= 4) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.Lat() << ", " << actual.Lon() << ") vs (" << expected.Lat()
                                       << ", " << expected.Lon() << ")";
}

// ---- The box -------------------------------------------------------------------------

TEST(GdbKmlDegreesBox, PlainBoxKeepsItsEdges) {
  const Box_t box = MakeBox(10, 0, 20, 10);
  const geo::Semicircle_t ten = 119304647;     // 10 degrees, truncated
  const geo::Semicircle_t twenty = 238609294;  // 20 degrees, truncated
  // The corners come in a fixed order that the stream form shares: north-west, north-east,
  // south-west, south-east. The bounding box is built from two positions, its north-east corner
  // first and its south-west corner second.
  EXPECT_EQ(box.Corners()[0], geo::Position_t(ten, ten));
  EXPECT_EQ(box.Corners()[1], geo::Position_t(ten, twenty));
  EXPECT_EQ(box.Corners()[2], geo::Position_t(0, ten));
  EXPECT_EQ(box.Corners()[3], geo::Position_t(0, twenty));
  EXPECT_EQ(box.BoundingBox(), geo::Box_t(geo::Position_t(ten, twenty), geo::Position_t(0, ten)));
  EXPECT_EQ(WithBox(box).BoundingBox(), box.BoundingBox());
  EXPECT_EQ(WithBox(box).Rotation(), 0.0);

  // Rotation 0 takes the rotated way: the same corners up to the Mercator round trip.
  const Box_t turned = MakeBox(10, 0, 20, 10, 0.0);
  // Compared with a tolerance, because projecting a latitude and taking it back in floating point
  // may move the truncated result by a semicircle.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(turned.Corners()[i], box.Corners()[i])) << i;

  // Without rotation a box across the meridian keeps its edges: the box runs east from
  // 170 to -170 degrees.
  const geo::Box_t across = MakeBox(10, -10, -170, 170).BoundingBox();
  EXPECT_EQ(across.West(), 2028179000);   // 170 degrees, truncated
  EXPECT_EQ(across.East(), -2028179000);  // -170 degrees, truncated
  // The width is east minus west modulo 2^32: -2028179000 - 2028179000 + 4294967296 = 238609296.
  // That is 2 more than 20 degrees truncated in one go, because both edges were cut towards zero
  // and so away from the meridian.
  EXPECT_EQ(across.Width(), 238609296u);  // 20 degrees round the meridian

  // A box from -180 to 180 keeps every longitude.
  const Box_t world = MakeBox(80, -80, 180, -180);
  // 180 degrees is 2^31 semicircles, one more than a signed 32-bit value holds. It has to stop at
  // the largest longitude: wrapped round it would equal -180 degrees, and the box would have width
  // 0 in place of the whole circle.
  EXPECT_EQ(world.BoundingBox().East(), geo::gcMaxLon);
  EXPECT_EQ(world.BoundingBox().West(), geo::gcMinLon);
  EXPECT_EQ(world.BoundingBox().Width(), 0xFFFFFFFFu);
}

// Compares the corners of each box with those Turned computes on its own, then checks that the
// bounding box fits tightly round the stored corners. The rows cover quarter and half turns, a
// negative angle at high southern latitudes, swapped north and south edges, and boxes across the
// 180 degree meridian.
TEST(GdbKmlDegreesBox, RotatedCornersTable) {
  struct Case_t {
    char const* what;
    double n, s, e, w;
    OptD rotation;
  };
  const Case_t cases[] = {
      {"0", 10, -10, 30, 10, 0.0},
      {"45", 10, -10, 30, 10, 45.0},
      {"90", 10, -10, 30, 10, 90.0},
      {"180", 10, -10, 30, 10, 180.0},
      {"-30 far south", -20, -60, 150, 120, -30.0},
      {"upside down, no rotation", 0, 10, 20, 10, OptD()},
      {"across the meridian, 0", 10, -10, -170, 170, 0.0},
      {"across the meridian, 90", 10, -10, -170, 170, 90.0},
      {"across the meridian, 45", 50, 40, -175, 165, 45.0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    const Box_t box = MakeBox(c.n, c.s, c.e, c.w, c.rotation);
    // Across the meridian the box turns about its own centre on the far side.
    const double east = c.e < c.w ? c.e + 360 : c.e;
    // With east lifted by 360 the mean falls on the box itself: edges 170 and -170 become 170 and
    // 190, centre 180. The plain mean would be 0, on the opposite side of the earth, and the
    // corners would turn about the wrong point.
    const double cx = (east + c.w) / 2;
    const double middle = (c.n + c.s) / 2;
    // An unknown rotation is expected to place the corners where a turn by 0 would, so the row
    // without rotation can share the same reference calculation.
    const double rotation = c.rotation.IsKnown() ? c.rotation.Value() : 0.0;
    const geo::Position_t expected[4] = {Turned(c.n, c.w, cx, middle, rotation), Turned(c.n, east, cx, middle, rotation),
                                         Turned(c.s, c.w, cx, middle, rotation), Turned(c.s, east, cx, middle, rotation)};
    // Starting from the opposite extremes lets the first corner replace both values. The corners'
    // own extremes are needed because a turned box, or one with north below south, does not have
    // its northernmost point at a fixed corner.
    int32_t north = INT32_MIN;
    int32_t south = INT32_MAX;
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(Near(box.Corners()[i], expected[i])) << "corner " << i;
      EXPECT_TRUE(box.BoundingBox().Contains(box.Corners()[i])) << "corner " << i;
      north = std::max(north, box.Corners()[i].Lat());
      south = std::min(south, box.Corners()[i].Lat());
    }
    // Exact, unlike the corner checks: the bounding box has to use the very latitudes stored in
    // the corners, or a corner could fall just outside it.
    EXPECT_EQ(box.BoundingBox().North(), north);
    EXPECT_EQ(box.BoundingBox().South(), south);
    // Never the long way round the earth.
    EXPECT_LT(box.BoundingBox().Width(), 0x40000000u);
  }

  // 180 degrees about the centre of a box symmetric to the equator swaps opposite corners.
  const Box_t half = MakeBox(10, -10, 30, 10, 180.0);
  const Box_t plain = MakeBox(10, -10, 30, 10);
  EXPECT_TRUE(Near(half.Corners()[0], plain.Corners()[3]));
  EXPECT_TRUE(Near(half.Corners()[3], plain.Corners()[0]));
  // A box across the meridian keeps its centre at 180 degrees.
  const geo::Box_t across = MakeBox(10, -10, -170, 170, 90.0).BoundingBox();
  // Longitude 0 must be outside. Taking the smallest and largest signed longitude of corners on
  // both sides of the meridian would give a box that holds 0 and leaves out its own centre.
  EXPECT_TRUE(across.Contains(geo::Position_t(0, geo::gcMinLon)));
  EXPECT_FALSE(across.Contains(geo::Position_t(0, 0)));
}

TEST(GdbKmlDegreesBox, MissingEdgesAndValuesOffTheEarth) {
  // South is unknown here. An incomplete box is not an error for UpdatePosition: the bounding box
  // becomes empty and the corners stay at their default. The error comes later, when an overlay is
  // asked for the bounding box, just as for an overlay without a box.
  Box_t partial(10, OptD(), 20, 10, 30.0);
  partial.UpdatePosition();
  EXPECT_TRUE(partial.BoundingBox().IsEmpty());
  for (geo::Position_t const& corner : partial.Corners()) EXPECT_EQ(corner, geo::Position_t());
  EXPECT_THROW(WithBox(partial).BoundingBox(), base::except::OutOfRange_t);
  EXPECT_THROW(KmlGroundOverlay_t().BoundingBox(), base::except::OutOfRange_t);
  EXPECT_THROW(KmlGroundOverlay_t().Rotation(), base::except::OutOfRange_t);
  // The rotation can be read even though the box cannot be placed, as it does not depend on the
  // edges.
  EXPECT_EQ(WithBox(partial).Rotation(), 30.0);

  // Values that cannot be placed throw and leave the derived data as it was.
  const double nan = std::nan("");
  struct Case_t {
    double n, s, e, w;
    OptD rotation;
  };
  // The rows are a north edge beyond 90, a NaN edge, an infinite edge, a NaN rotation, and a south
  // edge on the pole with rotation 0. The last one needs its rotation: turning goes through the
  // Mercator ordinate, which has no finite value at a pole, even if the angle is 0.
  for (Case_t const& c : {Case_t{95, 0, 20, 10, OptD()}, Case_t{nan, 0, 20, 10, OptD()},
                          Case_t{10, 0, INFINITY, 10, OptD()}, Case_t{10, 0, 20, 10, nan},
                          Case_t{10, -90, 20, 10, 0.0}}) {
    // A box that is already placed, so there is derived data to lose. The setters change edges and
    // rotation but not the derived data; UpdatePosition computes that anew, and when it throws,
    // the old bounding box must still be there.
    Box_t box = MakeBox(1, 0, 1, 0);
    const geo::Box_t before = box.BoundingBox();
    box.North(c.n);
    box.South(c.s);
    box.East(c.e);
    box.West(c.w);
    box.Rotation(c.rotation);
    EXPECT_THROW(box.UpdatePosition(), base::except::OutOfRange_t) << c.n << " " << c.s << " " << c.e;
    EXPECT_EQ(box.BoundingBox(), before);
  }
}

// ---- Image path and image state ------------------------------------------------------

// Relative image paths are relative to the workspace of the first use in the process, so
// every test of this group works in one workspace for the whole process, each in a
// folder of its own.
class KmlImages : public testing::Test {
 protected:
  void SetUp() override { win::SetAppWorkspace(Dir(workspace)); }
  static tlx::test::TempFolder_t const& Workspace() {
    // A function-local static keeps one folder from the first test of the group to the end of the
    // process, so the root for relative paths stays valid even though the fixture object is made
    // anew for each test.
    static tlx::test::TempFolder_t folder("kmlws");
    return folder;
  }
  // Put back after each test, so that tests outside this group do not run with this folder as
  // their workspace.
  void TearDown() override { win::UseDefaultAppWorkspace(); }
  static std::wstring Dir(tlx::test::TempFolder_t const& folder) {
    // The closing slash matters: the tests append relative paths directly to this text, and the
    // stored root is compared with it.
    return base::string::FromUtf8(folder.Path().string()) + L"/";
  }
  static Bytes Png() {
    return tlx::test::PngFixture_t{3, 2, tlx::test::PngFixture_t::Kind_t::grey, {1, 2, 3, 4, 5, 6}, {}, {}}.Bytes();
  }
  // Waiting for a download, so that setting the icon looks for no image yet.
  static KmlGroundOverlay_t WithIcon(std::wstring const& filePath, OptW const& href) {
    KmlGroundOverlay_t overlay;
    overlay.ImagePath(L"", false, true);
    // The file path goes in before the icon because a relative href is resolved against the folder
    // of the KML file, and the resolved path is then kept. Set afterwards, the file path could be
    // missed.
    overlay.FilePath(filePath);
    overlay.Icon(glo::Optional_t<Icon_t>(Icon_t(href, {}, {}, {}, OptW(), OptW())));
    return overlay;
  }

  tlx::test::TempFolder_t const& workspace = Workspace();
  // A separate folder outside the workspace, made anew for each test, for files that must not be
  // taken for workspace images or deleted with them.
  tlx::test::TempFolder_t elsewhere{"kmlout"};
};

TEST_F(KmlImages, ImagePathResolution) {
  // An assertion that ends the test, because the paths expected below are built on this root. It
  // fails if the root was already fixed to another workspace earlier in the process.
  ASSERT_EQ(KmlGroundOverlay_t::RelativePathRoot(), Dir(workspace));
  KmlGroundOverlay_t relative;
  relative.ImagePath(L"KmlOverlays/a/i.png", true, true);
  EXPECT_EQ(relative.ImagePath(), Dir(workspace) + L"KmlOverlays/a/i.png");

  KmlGroundOverlay_t absolute;
  absolute.ImagePath(L"/media/card/i.png", false, true);
  EXPECT_EQ(absolute.ImagePath(), L"/media/card/i.png");

  // The href replaces the document's file name: the folder "/d/KmlOverlays/x/" is kept and
  // "files/i.png" appended. A document path without a folder leaves the href as it is. No file has
  // to exist for this.
  EXPECT_EQ(WithIcon(L"/d/KmlOverlays/x/doc.kml", std::wstring(L"files/i.png")).ImagePath(),
            L"/d/KmlOverlays/x/files/i.png");
  EXPECT_EQ(WithIcon(L"doc.kml", std::wstring(L"i.png")).ImagePath(), L"i.png");
  // The file path is not part of the cache: a changed file path shows after a new icon.
  KmlGroundOverlay_t cached = WithIcon(L"/a/doc.kml", std::wstring(L"i.png"));
  EXPECT_EQ(cached.ImagePath(), L"/a/i.png");
  cached.FilePath(L"/b/doc.kml");
  EXPECT_EQ(cached.ImagePath(), L"/a/i.png");

  struct Case_t {
    KmlGroundOverlay_t overlay;
    std::wstring message;
  };
  KmlGroundOverlay_t emptyRelative;
  emptyRelative.ImagePath(L"", true, true);
  KmlGroundOverlay_t climbing;
  climbing.ImagePath(L"KmlOverlays/../../etc/passwd", true, true);
  KmlGroundOverlay_t noIcon;
  noIcon.FilePath(L"/a/doc.kml");
  // Each row pairs an overlay with the text of its error, so a refusal for the wrong reason fails
  // too. The climbing paths are followed step by step: "KmlOverlays/../../etc/passwd" goes one
  // folder down and two up, ending above its root. Backslashes count as separators, so
  // "files\..\..\x" climbs the same way, and an absolute href is refused as well.
  const Case_t cases[] = {
      {emptyRelative, L"GroundOverlay: Empty relative image path!"},
      {climbing, L"GroundOverlay: Relative image path leaves its folder!"},
      {noIcon, L"No icon specified."},
      {WithIcon(L"/a/doc.kml", OptW()), L"No icon path specified."},
      {WithIcon(L"/a/doc.kml", std::wstring(L"../../etc/passwd")), L"Icon path leaves the folder of the KML file."},
      {WithIcon(L"/a/doc.kml", std::wstring(L"files\\..\\..\\x")), L"Icon path leaves the folder of the KML file."},
      {WithIcon(L"/a/doc.kml", std::wstring(L"/etc/passwd")), L"Icon path leaves the folder of the KML file."},
  };
  for (Case_t const& c : cases) EXPECT_EQ(MessageOf(c.overlay), c.message);
  // Setting no icon on an overlay that has nowhere else to look passes the error on.
  KmlGroundOverlay_t bare;
  // Unlike the overlays from WithIcon, this one is not waiting for a download, so setting the icon
  // looks for the image at once. With neither image path nor icon to resolve, the error leaves the
  // setter.
  EXPECT_THROW(bare.Icon(glo::Optional_t<Icon_t>()), gdb::InvalidOverlay_t);
}

TEST_F(KmlImages, DownloadStateDecidesWhetherTheImageCounts) {
  const Bytes png = Png();
  // The image is on disk before the overlay is set up, so the first negative answers can only come
  // from the download state.
  workspace.MakeFile("KmlOverlays/dl-a/i.png", png);
  KmlGroundOverlay_t overlay;
  overlay.ImagePath(L"KmlOverlays/dl-a/i.png", true, true);
  overlay.DownloadState(KmlGroundOverlay_t::started);
  EXPECT_FALSE(overlay.HasValidImage());
  EXPECT_EQ(overlay.ImageFileSize(), 0u);
  // In state 1 the disk is not looked at: not even the image path is needed.
  KmlGroundOverlay_t unresolvable;
  unresolvable.ImagePath(L"", true, true);
  EXPECT_FALSE(unresolvable.HasValidImage());

  // Completing the download lets the same file count: the overlay now reports its size in bytes
  // and its 3 by 2 pixels, without the path being set again.
  overlay.DownloadComplete();
  EXPECT_EQ(overlay.DownloadState(), KmlGroundOverlay_t::completed);
  EXPECT_TRUE(overlay.HasValidImage());
  EXPECT_EQ(overlay.ImageFileSize(), png.size());
  EXPECT_EQ(overlay.ImageWidth(), 3.0f);
  EXPECT_EQ(overlay.ImageHeight(), 2.0f);

  // Not downloadable: complete at once, sizes read by the path setter.
  KmlGroundOverlay_t local;
  local.ImagePath(Dir(workspace) + L"KmlOverlays/dl-a/i.png", false, false);
  EXPECT_EQ(local.DownloadState(), KmlGroundOverlay_t::completed);
  EXPECT_EQ(local.ImageWidth(), 3.0f);
  // BMP, TIFF and TGA pictures give their sizes as well.
  const std::vector<uint8_t> rgba(5 * 4 * 4, 200);
  for (auto const& [name, bytes] : {std::pair{"b.bmp", tlx::test::MakeBmp(5, 4, rgba)},
                                    std::pair{"b.tif", tlx::test::MakeTiff(5, 4, rgba, false, true)},
                                    std::pair{"b.tga", tlx::test::MakeTga(5, 4, rgba)}}) {
    SCOPED_TRACE(name);
    workspace.MakeFile(std::string("KmlOverlays/dl-a/") + name, bytes);
    KmlGroundOverlay_t kind;
    kind.ImagePath(Dir(workspace) + L"KmlOverlays/dl-a/" + base::string::FromUtf8(name), false, false);
    EXPECT_EQ(kind.ImageFileSize(), bytes.size());
    EXPECT_EQ(kind.ImageWidth(), 5.0f);
    EXPECT_EQ(kind.ImageHeight(), 4.0f);
  }

  // A missing image is checked again next time; a link is not taken for the image; a
  // file that is no image has a size but no pixel size.
  KmlGroundOverlay_t later;
  later.ImagePath(L"KmlOverlays/dl-b/i.png", true, false);
  EXPECT_FALSE(later.HasValidImage());
  workspace.MakeFile("KmlOverlays/dl-b/i.png", png);
  // Nothing is set between the two calls, so an earlier miss must not be remembered.
  EXPECT_TRUE(later.HasValidImage());
  const std::wstring secret = elsewhere.MakeTextFile("secret.png", "not for you");
  // The link lies inside the workspace but points to a file outside it. Neither validity nor file
  // size may come from the target.
  fs::create_symlink(base::string::ToUtf8(secret), workspace.Path() / "KmlOverlays" / "dl-a" / "link.png");
  KmlGroundOverlay_t linked;
  linked.ImagePath(L"KmlOverlays/dl-a/link.png", true, false);
  EXPECT_FALSE(linked.HasValidImage());
  EXPECT_EQ(linked.ImageFileSize(), 0u);
  workspace.MakeTextFile("KmlOverlays/dl-a/text.png", "plain text");
  KmlGroundOverlay_t text;
  text.ImagePath(L"KmlOverlays/dl-a/text.png", true, false);
  // Exactly the ten characters of "plain text". The file size is taken even when no picture format
  // is recognised, while the width stays 0.
  EXPECT_EQ(text.ImageFileSize(), 10u);
  EXPECT_EQ(text.ImageWidth(), 0.0f);
}

TEST_F(KmlImages, ClearingDeletesOnlyInsideTheWorkspace) {
  const Bytes png = Png();
  const std::wstring inside = workspace.MakeFile("KmlOverlays/clr/i.png", png);
  const std::wstring outside = elsewhere.MakeFile("i.png", png);

  KmlGroundOverlay_t overlay;
  overlay.ImagePath(L"KmlOverlays/clr/i.png", true, true);
  // Without this step the image would not count as valid, and the check before clearing could not
  // show that there was something to delete.
  overlay.DownloadComplete();
  ASSERT_TRUE(overlay.HasValidImage());
  overlay.ClearGroundOverlayImages();
  EXPECT_FALSE(fs::exists(base::string::ToUtf8(inside)));
  EXPECT_EQ(overlay.DownloadState(), KmlGroundOverlay_t::notStarted);
  EXPECT_EQ(overlay.ImageFileSize(), 0u);
  EXPECT_EQ(overlay.ImageWidth(), 0.0f);
  // Clearing drops the file, the sizes and the download state but keeps the stored path, so the
  // overlay still knows where its image belongs.
  EXPECT_EQ(overlay.StoredImagePath(), L"KmlOverlays/clr/i.png");
  EXPECT_FALSE(overlay.HasValidImage());

  KmlGroundOverlay_t foreign;
  // An absolute path outside the workspace. The overlay's state is reset as for the first one, but
  // the file stays.
  foreign.ImagePath(outside, false, true);
  foreign.DownloadComplete();
  foreign.ClearGroundOverlayImages();
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(outside)));
  EXPECT_EQ(foreign.DownloadState(), KmlGroundOverlay_t::notStarted);

  // Only downloadable overlays are cleared by the second form; an unresolvable path is
  // swallowed.
  const std::wstring kept = workspace.MakeFile("KmlOverlays/clr/k.png", png);
  // Not downloadable, so the second form leaves file and state alone, although the file lies
  // inside the workspace where the first form would delete.
  KmlGroundOverlay_t local;
  local.ImagePath(kept, false, false);
  local.ClearDownloadableGroundOverlayImages();
  EXPECT_TRUE(fs::exists(base::string::ToUtf8(kept)));
  EXPECT_EQ(local.DownloadState(), KmlGroundOverlay_t::completed);
  KmlGroundOverlay_t broken;
  broken.ImagePath(L"", true, true);
  broken.ClearGroundOverlayImages();
  EXPECT_EQ(broken.DownloadState(), KmlGroundOverlay_t::notStarted);
}

// ---- Stream form ---------------------------------------------------------------------

KmlGroundOverlay_t Full() { return gdbtest::KmlFullGroundOverlay(); }

// The written bytes again after reading them back: equal when everything came back.
Bytes RoundTrip(Bytes const& bytes, unsigned short data, unsigned short header, KmlGroundOverlay_t& read) {
  // Reads with the versions the bytes were written in and writes with the same ones. Comparing
  // bytes covers the whole record in one check, but a value dropped by reading and writing alike
  // would go unseen; that is why callers get the overlay too and check its fields.
  Reader_t r(bytes, data, header);
  read.Read(r.In());
  EXPECT_TRUE(r.Good());
  return Written(read, data, header);
}

TEST(GdbKmlGroundOverlayStream, GoldenBytes) {
  // One non-ASCII letter as name and a plain box; the rest unknown. The letter appears in the
  // expected bytes as the UTF-8 pair C3 A9, which fixes the text encoding as well.
  KmlGroundOverlay_t overlay(std::wstring(L"\u00e9"), {}, {}, OptW(), OptW(), OptW(), OptW(), {}, OptW(), {}, {},
                             MakeBox(10, 0, 20, 10));
  const geo::Semicircle_t ten = 119304647;
  const geo::Semicircle_t twenty = 238609294;
  // Each edge is a presence byte and a double, in the order north, south, east, west: 4 times 9,
  // 36 bytes.
  const Bytes box = Cat({Bytes{1}, F64(10), Bytes{1}, F64(0), Bytes{1}, F64(20), Bytes{1}, F64(10)});
  // Latitude before longitude for each corner, eight bytes a corner, with no presence bytes in
  // this form.
  const Bytes corners = Cat({I32(ten), I32(ten), I32(ten), I32(twenty), I32(0), I32(ten), I32(0), I32(twenty)});
  const Bytes tail = Cat({I32(0), Bytes{0, 0}, Flt(0), Flt(0), U32(0)});
  // File path and image path lead the record, both empty here and so one NUL byte each. The name
  // follows behind its presence byte.
  const Bytes head = Cat({Text(""), Text(""), Bytes{1}, Text("\xC3\xA9"), Bytes{1}});

  // Header 102: an absent value is its presence byte alone.
  const Bytes v188 = Cat({head, Bytes(12, 0), Bytes{1}, box, Bytes{0},
                          corners, Bytes{0}, I32(ten), I32(twenty), I32(0), I32(ten), tail});
  EXPECT_EQ(Written(overlay, 188), v188);
  // Before 138 the box has no derived data; from 138 to 143 with altitude flags.
  const Bytes v137 = Cat({head, Bytes(12, 0), Bytes{1}, box, Bytes{0}, tail});
  EXPECT_EQ(Written(overlay, 137), v137);
  // An absent altitude adds one zero byte to a position. Six positions, four corners and two of
  // the bounding box, make this form 130 bytes, 6 more than at 188.
  const auto withAlt = [](geo::Semicircle_t lat, geo::Semicircle_t lon) { return Cat({I32(lat), I32(lon), Bytes{0}}); };
  const Bytes v140 = Cat({head, Bytes(12, 0), Bytes{1}, box, Bytes{0}, withAlt(ten, ten), withAlt(ten, twenty),
                          withAlt(0, ten), withAlt(0, twenty), Bytes{0}, withAlt(ten, twenty), withAlt(0, ten), tail});
  EXPECT_EQ(Written(overlay, 140), v140);

  // Header 101: every absent value is followed by its filler, nested ones whole.
  const Bytes none = Bytes{0};
  // The first byte says that the look-at itself is absent; then its members follow as if each were
  // absent too: a position of two integers and four doubles, 46 bytes in all. A reader that
  // stopped after the first byte would take the rest for the next fields.
  const Bytes lookAtFiller = Cat({none, none, I32(0), I32(0), none, F64(0), none, F64(0), none, F64(0), none, F64(0)});
  const Bytes iconFiller = Cat({none, none, Text(""), none, U32(0), none, Flt(0), none, Flt(0), none, Text(""), none,
                                Text("")});
  // The box is present and so has no filler of its own, but its absent rotation does: the zero
  // byte is followed by a double. Corners and bounding box are the same as under header 102.
  const Bytes v188h101 = Cat({head, none, Bytes{0},                                          // open
                              none, Text(""), none, Text(""), none, Text(""), none, Text(""),  // texts
                              lookAtFiller, none, Text(""), none, U32(0), none, I32(0), iconFiller, none, F64(0),
                              none, U32(0), Bytes{1}, box, Bytes{0}, F64(0), corners, Bytes{0}, I32(ten), I32(twenty),
                              I32(0), I32(ten), tail});
  EXPECT_EQ(Written(overlay, 188, 101), v188h101);

  for (auto const& [bytes, data, header] : {std::tuple{v188, 188, 102}, std::tuple{v137, 137, 102},
                                            std::tuple{v140, 140, 102}, std::tuple{v188h101, 188, 101}}) {
    SCOPED_TRACE(testing::Message() << data << "/" << header);
    KmlGroundOverlay_t read;
    EXPECT_EQ(RoundTrip(bytes, static_cast<unsigned short>(data), static_cast<unsigned short>(header), read), bytes);
    EXPECT_EQ(read.BoundingBox(), overlay.BoundingBox());
    EXPECT_EQ(read.Name().Value(), L"\u00e9");
  }
}

TEST(GdbKmlGroundOverlayStream, RoundTripAcrossGatesAndHeaders) {
  const KmlGroundOverlay_t full = Full();
  // The versions stand on both sides of the changes in form: 137 and 138, 143 and 144, 165 and
  // 166, with 188 as the form used elsewhere in these tests. A gate moved by one version would
  // show in one of them.
  for (unsigned short data : {137, 138, 143, 144, 165, 166, 188}) {
    for (unsigned short header : {101, 102}) {
      SCOPED_TRACE(testing::Message() << data << "/" << header);
      // The empty overlay goes through as well, since under header 101 absent values take the
      // filler path that a filled overlay hardly touches.
      for (KmlGroundOverlay_t const& overlay : {full, KmlGroundOverlay_t()}) {
        const Bytes bytes = Written(overlay, data, header);
        KmlGroundOverlay_t read;
        EXPECT_EQ(RoundTrip(bytes, data, header, read), bytes);
      }
      KmlGroundOverlay_t read;
      RoundTrip(Written(full, data, header), data, header, read);
      EXPECT_EQ(read.Name().Value(), L"Ridge \u00e9");
      EXPECT_FALSE(read.Visibility());
      EXPECT_TRUE(read.Open().Value());
      EXPECT_EQ(read.Color().Value(), 0x80FF0000u);
      EXPECT_EQ(read.DrawOrder().Value(), -3);
      EXPECT_EQ(read.LookAtType().Value().Position().Value(), geo::Position_t(1000, -2000));
      EXPECT_EQ(read.LookAtType().Value().Altitude().Value(), 120.5);
      EXPECT_EQ(read.LookAtType().Value().Range().Value(), 900.0);
      EXPECT_EQ(read.Icon().Value().RefreshMode().Value(), Icon_t::onInterval);
      EXPECT_EQ(read.Icon().Value().HttpQuery().Value(), L"q=1");
      // At 137 the corners are not in the stream, so this also shows that deriving them again from
      // the same edges and rotation gives exactly the same semicircles.
      EXPECT_EQ(read.LatLonBox().Value().Corners(), full.LatLonBox().Value().Corners());
      EXPECT_EQ(read.BoundingBox(), full.BoundingBox());
      EXPECT_EQ(read.Rotation(), 12.5);
      EXPECT_EQ(read.DownloadState(), KmlGroundOverlay_t::failed);
      EXPECT_TRUE(read.IsDownloadable());
      EXPECT_EQ(read.StoredImagePath(), L"/data/files/i.png");
      EXPECT_EQ(read.FilePath(), L"/data/doc.kml");
    }
  }
}

TEST(GdbKmlGroundOverlayStream, DamagedRecordsLeaveTheOverlay) {
  const KmlGroundOverlay_t full = Full();
  const Bytes good = Written(full, 188);
  const Bytes before = Written(full, 188);
  // Every cut fails.
  for (std::size_t size = 0; size < good.size(); ++size) {
    // A filled overlay is the target, made anew for each cut. A reader that stored fields as they
    // arrived would leave a mixture, so the record must be taken over only once it has been read
    // whole. The cuts start at zero bytes and end one byte short of the record.
    KmlGroundOverlay_t target = Full();
    Reader_t r(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)), 188);
    target.Read(r.In());
    EXPECT_FALSE(r.Good()) << size;
    EXPECT_EQ(Written(target, 188), before) << size;
  }

  // An altitude mode or refresh mode beyond its range, and (before 138) edges off the
  // earth, fail the stream.
  const Bytes head = Cat({Text(""), Text(""), Bytes{0}, Bytes{1}, Bytes(8, 0)});
  const Bytes tail = Cat({I32(0), Bytes{0, 0}, Flt(0), Flt(0), U32(0)});
  const Bytes icon = Cat({Bytes{1}, Bytes{0}, Bytes{1}, U32(3), Bytes{0, 0, 0, 0}});
  const Bytes rows[] = {
      Cat({head, Bytes{0, 0, 0}, Bytes{1}, U32(3), Bytes{0}, tail}),  // altitude mode 3
      Cat({head, Bytes{0}, icon, Bytes{0, 0, 0}, tail}),              // refresh mode 3
      Cat({head, Bytes{0, 0, 0, 0}, Bytes{1}, Bytes{1}, F64(95), Bytes{1}, F64(0), Bytes{1}, F64(1), Bytes{1},
           F64(0), Bytes{0}, tail}),  // north 95
  };
  for (Bytes const& bytes : rows) {
    KmlGroundOverlay_t target = Full();
    // Version 137 keeps the rows short, as no derived data follows the box. It also makes the
    // reader place the edges itself, which is where the north edge of 95 degrees fails.
    Reader_t r(bytes, 137);
    target.Read(r.In());
    EXPECT_FALSE(r.Good());
    EXPECT_EQ(Written(target, 188), before);
  }
  // The same fields with values in range read fine.
  Reader_t fine(Cat({head, Bytes{0, 0, 0}, Bytes{1}, U32(2), Bytes{0}, tail}), 137);
  KmlGroundOverlay_t target;
  target.Read(fine.In());
  EXPECT_TRUE(fine.Good());
  EXPECT_EQ(target.AltitudeMode().Value(), KmlGroundOverlay_t::absolute);
}

TEST(GdbKmlGroundOverlayStream, ImagePathsInADocumentWithAFolder) {
  tlx::test::TempFolder_t workspace("kmlws");
  tlx::test::TempFolder_t documents("kmldoc");
  const std::wstring ws = base::string::FromUtf8(workspace.Path().string()) + L"/";
  const std::wstring folder = base::string::FromUtf8(documents.Path().string()) + L"/";
  win::SetAppWorkspace(ws);

  // The streams are built by hand here because the document's folder has to be passed to both
  // writer and reader; the other stream tests give none.
  const auto write = [&](KmlGroundOverlay_t const& overlay) {
    bin::stringstream stream;
    doc::Output_t out(stream, gdbtest::Info(188), folder);
    overlay.Write(out);
    return stream.Buffer();
  };
  const auto read = [&](Bytes const& bytes, KmlGroundOverlay_t& overlay) {
    bin::stringstream stream(bytes);
    doc::Input_t in(stream, gdbtest::Info(188), false, folder);
    overlay.Read(in);
    return stream.good();
  };

  // A workspace path is stored relative and comes back absolute; a relative one as it is.
  KmlGroundOverlay_t placed;
  placed.FilePath(ws + L"KmlOverlays/a/doc.kml");
  placed.ImagePath(ws + L"KmlOverlays/a/i.png", false, true);
  const Bytes bytes = write(placed);
  // The first 42 bytes are the two paths with their closing NULs: 21 + 1 for the document and 19 +
  // 1 for the image. The workspace prefix must not appear in them.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 42), Cat({Text("KmlOverlays/a/doc.kml"), Text("KmlOverlays/a/i.png")}));
  KmlGroundOverlay_t back;
  ASSERT_TRUE(read(bytes, back));
  EXPECT_EQ(back.FilePath(), ws + L"KmlOverlays/a/doc.kml");
  EXPECT_EQ(back.StoredImagePath(), ws + L"KmlOverlays/a/i.png");

  KmlGroundOverlay_t relative;
  relative.ImagePath(L"KmlOverlays/a/i.png", true, true);
  // The overlay read before is used again, so reading must replace its earlier absolute path and
  // relative flag.
  ASSERT_TRUE(read(write(relative), back));
  EXPECT_EQ(back.StoredImagePath(), L"KmlOverlays/a/i.png");
  EXPECT_TRUE(back.IsRelative());

  // Stored paths that climb out are refused: they read as empty.
  for (bool isRelative : {true, false}) {
    KmlGroundOverlay_t climbing;
    // One folder down and three up, so the path ends outside whichever root it is joined to. The
    // refusal does not fail the stream: the record reads to its end and just the paths come back
    // empty.
    climbing.ImagePath(L"KmlOverlays/../../../etc/passwd", isRelative, true);
    climbing.FilePath(L"../../x.kml");
    ASSERT_TRUE(read(write(climbing), back));
    EXPECT_EQ(back.StoredImagePath(), L"");
    EXPECT_EQ(back.FilePath(), L"");
  }
  win::UseDefaultAppWorkspace();
}

// ---- Older records, copies and keys --------------------------------------------------

TEST(GdbKmlGroundOverlay, ConversionFromTheOlderRecord) {
  gdb::OldGroundOverlay_t old;
  old.name = std::wstring(L"Old");
  old.visibility = false;
  old.drawOrder = 7;
  old.altitude = 12.0;
  old.altitudeMode = gdb::OldGroundOverlay_t::relativeToGround;
  gdb::OldGroundOverlay_t::LookAtType_t look;
  // The older record keeps position and altitude in one value; the conversion splits them into two
  // optional ones, checked further down as (5, 6) and 99.
  look.position = geo::PositionWithAlt_t(geo::Position_t(5, 6), 99.0);
  look.range = 300.0;
  old.lookAt = look;
  gdb::OldGroundOverlay_t::Icon_t icon;
  icon.href = std::wstring(L"i.png");
  icon.refreshMode = gdb::OldGroundOverlay_t::onExpire;
  old.icon = icon;
  gdb::OldGroundOverlay_t::DegreesBox_t box;
  box.north = 10.0;
  box.south = 0.0;
  box.east = 20.0;
  box.west = 10.0;
  old.latLonBox = box;
  old.filePath = L"/a/doc.kml";
  old.imagePath = L"KmlOverlays/a/i.png";
  old.relative = true;
  old.downloadable = true;
  // Stored as a plain number in the older record; the conversion maps 2 to the cancelled state.
  old.downloadState = 2;
  old.imageWidth = 64;
  old.imageFileSize = 4096;

  const KmlGroundOverlay_t converted(old);
  EXPECT_EQ(converted.Name().Value(), L"Old");
  EXPECT_FALSE(converted.Visibility());
  EXPECT_FALSE(converted.Open().IsKnown());
  EXPECT_EQ(converted.DrawOrder().Value(), 7);
  EXPECT_EQ(converted.Altitude().Value(), 12.0);
  EXPECT_EQ(converted.AltitudeMode().Value(), KmlGroundOverlay_t::relativeToGround);
  EXPECT_EQ(converted.LookAtType().Value().Position().Value(), geo::Position_t(5, 6));
  EXPECT_EQ(converted.LookAtType().Value().Altitude().Value(), 99.0);
  EXPECT_FALSE(converted.LookAtType().Value().Heading().IsKnown());
  EXPECT_EQ(converted.LookAtType().Value().Range().Value(), 300.0);
  EXPECT_EQ(converted.Icon().Value().Href().Value(), L"i.png");
  EXPECT_EQ(converted.Icon().Value().RefreshMode().Value(), Icon_t::onExpire);
  // The older box holds edges alone, so the conversion has to derive corners and bounding box as
  // well. Without that step BoundingBox would have nothing to return.
  EXPECT_EQ(converted.BoundingBox(), MakeBox(10, 0, 20, 10).BoundingBox());
  EXPECT_EQ(converted.FilePath(), L"/a/doc.kml");
  EXPECT_EQ(converted.StoredImagePath(), L"KmlOverlays/a/i.png");
  EXPECT_TRUE(converted.IsRelative());
  EXPECT_TRUE(converted.IsDownloadable());
  EXPECT_EQ(converted.DownloadState(), KmlGroundOverlay_t::cancelled);
  EXPECT_EQ(converted.ImageWidth(), 64.0f);
  EXPECT_EQ(converted.ImageFileSize(), 4096u);

  // A look-at without position has no altitude either.
  old.lookAt = gdb::OldGroundOverlay_t::LookAtType_t();
  // The look-at itself stays known although its position is not, and the altitude must then be
  // unknown rather than 0.
  EXPECT_FALSE(KmlGroundOverlay_t(old).LookAtType().Value().Altitude().IsKnown());
}

TEST(GdbKmlGroundOverlay, CopyWithNewPaths) {
  const KmlGroundOverlay_t full = Full();
  // The two new paths replace the old ones and the image path is taken as it stands, so the copy
  // is not relative. Download state, name and box are carried over from the source.
  const KmlGroundOverlay_t moved(full, L"/new/doc.kml", L"/new/i.png");
  EXPECT_EQ(moved.FilePath(), L"/new/doc.kml");
  EXPECT_EQ(moved.ImagePath(), L"/new/i.png");
  EXPECT_FALSE(moved.IsRelative());
  EXPECT_TRUE(moved.IsDownloadable());
  EXPECT_EQ(moved.DownloadState(), KmlGroundOverlay_t::failed);
  EXPECT_EQ(moved.Name().Value(), full.Name().Value());
  EXPECT_EQ(moved.BoundingBox(), full.BoundingBox());
}

TEST(GdbKmlGroundOverlayId, OrderStreamAndTexts) {
  const auto less = [](std::string const& a, std::string const& b) {
    return KmlGroundOverlayId_t(a).LessThan(KmlGroundOverlayId_t(b));
  };
  EXPECT_TRUE(less("ab", "abc"));
  EXPECT_FALSE(less("abc", "ab"));
  EXPECT_TRUE(less("abd", "abe"));
  // 'z' is 0x7A, 122, and 0x80 is 128. Compared as signed characters the second would be -128 and
  // sort first, and the order would then depend on the platform's char type.
  EXPECT_TRUE(less("z", "\x80"));  // unsigned bytes
  // Equal keys must not be less than each other, as sorted containers require of an ordering.
  EXPECT_FALSE(less("ab", "ab"));

  const KmlGroundOverlayId_t key("go-1");
  EXPECT_EQ(Written(key, 188), Text("go-1"));
  EXPECT_EQ(key.String(), L"KML ground overlay: go-1");
  KmlGroundOverlayId_t read("x");
  Reader_t r(Text("go-1"), 188);
  read.Read(r.In());
  EXPECT_EQ(read, key);
  // Two letters without the closing NUL. The text never ends, so the stream fails and the key
  // keeps the "go-1" it read before.
  Reader_t cut(Bytes{'a', 'b'}, 188);
  read.Read(cut.In());
  EXPECT_FALSE(cut.Good());
  EXPECT_EQ(read, key);

  // The older key holds wide text, while this one holds plain bytes: a character outside ASCII
  // becomes one question mark.
  EXPECT_EQ(KmlGroundOverlayId_t(gdb::OldGroundOverlayId_t{L"Tile \u00e9"}).Str(), "Tile ?");
  // A lone C3 starts a two-byte UTF-8 sequence that never finishes. The display text shows a
  // question mark for it instead of failing.
  EXPECT_EQ(KmlGroundOverlayId_t(std::string("a\xC3")).String(), L"KML ground overlay: a?");
}

}  // namespace gdbkmlgroundoverlaytest
