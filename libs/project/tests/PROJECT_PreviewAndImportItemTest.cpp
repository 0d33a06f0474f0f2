// The clip strip's items (pixels of the drawn previews, the drop hint, the filler), the
// import list's items and the track descriptions that group clips by their log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_Text.h"
#include "FND_RunLoop.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_BackgroundResult.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ClipPreviewImage.h"
#include "PROJECT_GdbTrackDescription.h"
#include "PROJECT_ImportMovieItem.h"
#include "PROJECT_ProjectInfoIntf.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_NamedPipe.h"

namespace project_preview_tests {

using project_test::Narrow;
using project_test::Wide;
namespace fs = std::filesystem;

// Draws clip items, import items and track descriptions and checks them by pixel, text or
// identity. The fixture writes record files and preview pictures to disk and builds clips from
// them against a small fake project; the pictures a clip then draws are read pixel by pixel
// through this accessor and compared within a tolerance. Work done in the background is delivered
// on the main run loop, so tests that wait for it must run that loop themselves. The tests of the
// track descriptions and of the drop hint need no fixture.
cg::Pixel_t At(const cg::Image_t& image, int x, int y) { return cg::UnpackPixel(image.Row(y)[x]); }

::testing::AssertionResult Near(cg::Pixel_t got, cg::Pixel_t want, int tolerance = 2) {
  // The channels are widened to int first, so a difference can go below zero before its absolute
  // value is taken. Alpha counts like the colours.
  auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
  if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a)) {
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
  }
  return ::testing::AssertionSuccess();
}

// The background of a clip's item: grey of white level 0.07.
const cg::Pixel_t kBackground{18, 18, 18, 255};

// Runs the main run loop until the flag is set (at most 30 s).
void RunUntil(const bool& flag) {
  // The steady clock keeps the limit right when the system time is changed. Running out of time is
  // not reported here, so callers must check the result they waited for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!flag && std::chrono::steady_clock::now() < deadline) {
    // Callbacks run inside this call, on the calling thread, which is why the flag can be a plain
    // bool. The short wait lets the loop look at the flag and the deadline again.
    fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(20));
  }
}

// The least of a project that a clip needs here: a root folder for its preview files. Time ranges
// are not tracked, so both calls about them do nothing.
class FakeProject_t : public ProjectInfoIntf_t {
 public:
  explicit FakeProject_t(std::wstring root) : root(std::move(root)) {}
  void validateClipTimeRangesIfNeeded() override {}
  void invalidateClipTimeRanges() override {}
  std::wstring rootPath() const override { return root; }
  std::wstring root;
};

// The order of the members matters: the project's root is derived from the temporary folder, which
// must therefore be constructed first. The root ends in a slash because file names are appended to
// it as plain text.
struct PreviewFixture : ::testing::Test {
  tlx::test::TempFolder_t folder{"project_preview_"};
  std::shared_ptr<FakeProject_t> project = std::make_shared<FakeProject_t>(folder.PathOf("Project") + L"/");

  void SetUp() override { fs::create_directories(Narrow(project->root)); }

  // A record read from a record file with these entries beside its name.
  static std::shared_ptr<RawMovieInfo> Record(const std::string& id, fnd::PlistDictionary_t d = {}) {
    // Set last, so it replaces a "Name" among the given entries. The id serves as both the
    // record's name and its folder.
    d["Name"] = fnd::PlistValue_t::String(id);
    const std::wstring path = app::AppRawMovieInfosPath() + Wide(id) + L"/movie.plist";
    fs::create_directories(fs::path(Narrow(path)).parent_path());
    // The fatal ASSERT macros cannot be used in a function that returns a value. After a failure
    // here the code runs on and may return null.
    EXPECT_TRUE(fnd::WritePropertyListFile(Narrow(path), fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml));
    auto record = RawMovieInfo::initWithInfoFile(path);
    EXPECT_TRUE(record);
    return record;
  }
  static fnd::PlistValue_t Time(int64_t value, int32_t scale) {
    // A time is a fraction, value / scale seconds: 500 with scale 1000 is 0.5 s.
    return fnd::PlistValue_t::Dictionary(
        {{"TimeValue", fnd::PlistValue_t::Integer(value)}, {"TimeScale", fnd::PlistValue_t::Integer(scale)}});
  }
  // A clip of the record from `start` for `length` seconds, with the preview file name
  // given (or a new one).
  std::shared_ptr<ClipInfo> Clip(const std::shared_ptr<RawMovieInfo>& record, const std::string& id, double start,
                                 double length, const std::string& preview = {}) {
    fnd::PlistDictionary_t d;
    d["MovieId"] = fnd::PlistValue_t::String(id);
    // A start of zero is left out of the dictionary. Otherwise times are stored in thousandths,
    // and the cast cuts off anything finer.
    if (start != 0) d["Start"] = Time(int64_t(start * 1000), 1000);
    d["TrimmedDuration"] = Time(int64_t(length * 1000), 1000);
    if (!preview.empty()) d["PreviewFilename"] = fnd::PlistValue_t::String(preview);
    // The clip names its record by id only. Offering the record under the path which that id gives
    // makes the clip use this very object, so settings changed on the record later in a test reach
    // the clip.
    ClipInfo::RawMovieInfoCache_t cache{{app::AppRawMovieInfosPath() + Wide(id) + L"/movie.plist", record}};
    auto clip = ClipInfo::initWithDictionary(d, project, false, cache);
    EXPECT_TRUE(clip);
    return clip;
  }
  // A picture file in the project folder: the top half `top`, the bottom half `bottom`.
  void Picture(const std::string& name, int width, int height, cg::Pixel_t top, cg::Pixel_t bottom) {
    cg::Image_t image(width, height);
    // For a height of 90 the rows 0 to 44 get the top colour and 45 to 89 the bottom one.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.Row(y)[x] = cg::PackPixel(y < height / 2 ? top : bottom);
    const std::vector<uint8_t> png = cg::EncodePNG(image);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a clip reads it.
    std::ofstream(Narrow(project->root) + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
};

const cg::Pixel_t kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kGrey{128, 128, 128, 255};

TEST_F(PreviewFixture, PictureFillsTheTopAndKeepsItsAspectRatio) {
  auto record = Record("aspect");
  Picture(project_test::PreviewName(1), 160, 90, kBlue, kGreen);
  Picture(project_test::PreviewName(2), 160, 120, kBlue, kGreen);
  auto wide = Clip(record, "aspect", 0, 5, project_test::PreviewName(1))->previewImage();
  auto four = Clip(record, "aspect", 0, 5, project_test::PreviewName(2))->previewImage();
  ASSERT_TRUE(wide && four);
  const cg::Image_t& w = *wide->imageRepresentation();
  const cg::Image_t& f = *four->imageRepresentation();
  ASSERT_EQ(w.Width(), 75);
  ASSERT_EQ(w.Height(), 60);
  // 16:9 covers rows 0 to 42.1875 exactly, its halves meeting at 21.09.
  EXPECT_TRUE(Near(At(w, 37, 0), kBlue));
  EXPECT_TRUE(Near(At(w, 37, 20), kBlue));
  // Row 21 holds the seam and may be a mix of both colours, so the rows on either side of it are
  // tested.
  EXPECT_TRUE(Near(At(w, 37, 22), kGreen));
  EXPECT_TRUE(Near(At(w, 37, 41), kGreen));
  // A point at the right, below the picture and clear of the length text at the left.
  EXPECT_TRUE(Near(At(w, 72, 50), kBackground));
  // 4:3 is 56.25 high from the same bottom, so its top quarter is cut off: halves meet at 14.06.
  EXPECT_TRUE(Near(At(f, 37, 0), kBlue));
  EXPECT_TRUE(Near(At(f, 37, 13), kBlue));
  EXPECT_TRUE(Near(At(f, 37, 15), kGreen));
  EXPECT_TRUE(Near(At(f, 37, 41), kGreen));
  // The taller picture must not run down into the strip either.
  EXPECT_TRUE(Near(At(f, 72, 44), kBackground));
  EXPECT_EQ(wide->imageTitle(), L"aspect");
  EXPECT_TRUE(wide->isSelectable());
  EXPECT_EQ(wide->imageRepresentationType(), "IKImageBrowserNSImageRepresentationType");
  EXPECT_NE(wide->imageUID(), four->imageUID());
}

// The length drawn as a reference at the bottom-left of the strip: the same text in the
// bold system font at 11 points, line box 2 points above and right of the corner.
cg::Image_t LengthReference(const std::string& text) {
  cg::Image_t image(75, 60);
  cg::Context_t context(image);
  context.SetFillColor({0.07f, 0.07f, 0.07f, 1});
  context.AddRect({{0, 0}, {75, 60}});
  context.FillPath();
  cg::TextLayout_t layout(text, cg::SystemFontFace() + " Bold", 11);
  // The text is placed by the top of its line box: with a height h it starts at 58 - h and ends at
  // 58, two above the lower edge at 60.
  context.DrawText(layout, {2, 58 - layout.LogicalRect().size.height}, {0.9f, 0.9f, 0.9f, 1});
  return image;
}

// Pixels of the strip below the picture that differ from the reference by more than the
// tolerance.
int StripDifferences(const cg::Image_t& a, const cg::Image_t& b) {
  int n = 0;
  // The picture ends at 42.1875 and so still touches row 42; row 43 is the first one free of it.
  // The wide tolerance absorbs small differences in the smoothing of the glyph edges.
  for (int y = 43; y < 60; ++y)
    for (int x = 0; x < 60; ++x) n += !Near(At(a, x, y), At(b, x, y), 24);
  return n;
}

TEST_F(PreviewFixture, LengthIsWrittenInMinutesOrHoursAtTheBottomLeft) {
  auto record = Record("length");
  Picture(project_test::PreviewName(3), 160, 90, kGrey, kGrey);
  // The length is cut to whole seconds, not rounded: 45.9 s shows as 0:45. From an hour on the
  // minutes get two digits, so 3605 s is 1:00:05.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{45.9, "0:45"}, {125, "2:05"}, {3605, "1:00:05"}};
  for (const auto& c : cases) {
    auto item = Clip(record, "length", 0, c.seconds, project_test::PreviewName(3))->previewImage();
    const cg::Image_t& image = *item->imageRepresentation();
    EXPECT_LE(StripDifferences(image, LengthReference(c.text)), 3) << c.text;
    // The same strip must clearly differ from another text, which shows that the comparison can
    // tell lengths apart.
    EXPECT_GT(StripDifferences(image, LengthReference("9:59")), 10) << c.text;
  }
}

// Pixels of the top-right corner lighter or darker than the grey picture under them.
std::pair<int, int> BadgePixels(const cg::Image_t& image) {
  int lighter = 0, darker = 0;
  // Looks at 22 by 24 pixels. The grey of 128 lies between both limits and counts as neither, so a
  // bare picture gives 0 and 0. On the dark background of an item without a picture every bare
  // pixel counts as darker, and only the first number means something.
  for (int y = 0; y < 24; ++y)
    for (int x = 75 - 22; x < 75; ++x) {
      const int r = At(image, x, y).r;
      lighter += r > 170;
      darker += r < 90;
    }
  return {lighter, darker};
}

TEST_F(PreviewFixture, GpsBadgeOnlyForALinkedLog) {
  const std::string grey = project_test::PreviewName(3);
  Picture(grey, 160, 90, kGrey, kGrey);
  // No log file is written: the entry in the record is enough to link a log and bring up the
  // badge.
  auto linked = Record("linked", {{"GpsFilePath", fnd::PlistValue_t::String("track.gpx")}});
  auto fitOnly = Record("fitonly", {{"KavoFitFilePath", fnd::PlistValue_t::String("activity.fit")}});
  ASSERT_FALSE(linked->gpsFileUrl().empty());
  ASSERT_FALSE(fitOnly->kavoFitFileUrl().empty());
  ASSERT_TRUE(fitOnly->gpsFileUrl().empty());
  const auto withBadge = BadgePixels(*Clip(linked, "linked", 0, 5, grey)->previewImage()->imageRepresentation());
  const auto without = BadgePixels(*Clip(fitOnly, "fitonly", 0, 5, grey)->previewImage()->imageRepresentation());
  EXPECT_GT(withBadge.first, 20);   // the pin, light added
  EXPECT_GT(withBadge.second, 10);  // its shadow, darkness added
  EXPECT_EQ(without, std::make_pair(0, 0));
}

TEST_F(PreviewFixture, ClipWithoutAnyPictureStillGetsItsItem) {
  auto record = Record("nomovie", {{"GpsFilePath", fnd::PlistValue_t::String("track.gpx")}});
  // Neither a preview name nor a movie is given, so there is no source for a picture and the item
  // consists of background, badge and length.
  auto clip = Clip(record, "nomovie", 0, 5);
  auto item = clip->previewImage();
  ASSERT_TRUE(item && item->imageRepresentation());
  const cg::Image_t& image = *item->imageRepresentation();
  EXPECT_TRUE(Near(At(image, 20, 20), kBackground));
  EXPECT_GT(BadgePixels(image).first, 20);
  EXPECT_LE(StripDifferences(image, LengthReference("0:05")), 3);
  // Making the item leaves no file under the preview's name, so the bare background is not stored
  // as if it were a frame.
  EXPECT_FALSE(fs::exists(Narrow(project->root + clip->previewImageFilename())));
}

// Something other than a regular file under the preview's name (here a named pipe no one
// writes to) is neither read, which would block, nor replaced: the item is still made.
TEST_F(PreviewFixture, APreviewThatIsNoFileIsNeitherReadNorReplaced) {
  auto record = Record("nomovie", {{"GpsFilePath", fnd::PlistValue_t::String("track.gpx")}});
  const std::string fifo = Narrow(project->root) + project_test::PreviewName(9);
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  // Opening a pipe for reading blocks until someone opens it for writing, so a wrong read would
  // hang the test; the helper bounds the time.
  tlx::test::WithinTimeOnPipe(fifo, [&] {
    auto item = Clip(record, "nomovie", 0, 5, project_test::PreviewName(9))->previewImage();
    // A failed ASSERT leaves only the lambda, so the check on the pipe after it still runs.
    ASSERT_TRUE(item && item->imageRepresentation());
    EXPECT_LE(StripDifferences(*item->imageRepresentation(), LengthReference("0:05")), 3);
  });
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(PreviewFixture, ItemIsKeptUntilTheClipChangesAndMadeOffTheMainThread) {
  auto record = Record("cached");
  Picture(project_test::PreviewName(3), 160, 90, kGrey, kGrey);
  auto clip = Clip(record, "cached", 0, 10, project_test::PreviewName(3));
  std::shared_ptr<ClipPreviewImage> first;
  bool done = false;
  // The callback writes to locals of the test, so the loop has to be run until it has come before
  // they go out of scope.
  clip->previewImageAsync([&](std::shared_ptr<ClipPreviewImage> item) {
    first = std::move(item);
    done = true;
  });
  EXPECT_FALSE(done);  // delivered later, on the main run loop
  RunUntil(done);
  ASSERT_TRUE(first);
  // The item made in the background is the one the clip keeps: the direct call returns the same
  // object.
  EXPECT_EQ(clip->previewImage(), first);
  bool again = false;
  // With an item at hand the callback comes before the call returns, without the run loop. Callers
  // have to cope with both orders.
  clip->previewImageAsync([&](std::shared_ptr<ClipPreviewImage> item) { again = item == first; });
  EXPECT_TRUE(again);

  // A trim drops the item (and the file, here the picture file the clip was given).
  clip->trimRightAtPercentage(0.5);
  EXPECT_FALSE(fs::exists(Narrow(project->root) + project_test::PreviewName(3)));
  auto second = clip->previewImage();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // A changed picture needs a new identifier, or a view that caches by it could go on showing the
  // old one.
  EXPECT_NE(second->imageUID(), first->imageUID());
  EXPECT_LE(StripDifferences(*second->imageRepresentation(), LengthReference("0:05")), 3);
}

TEST_F(PreviewFixture, StartInsideTheBadFramesShowsTheFirstGoodFrame) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.seconds = "2";
  auto record = RawMovieInfo::initWithMovieFile(Wide(project_test::MakeMovie(folder.Path() / "bad.mp4", spec)));
  ASSERT_TRUE(record);
  record->setCheckForBadFrame(true);
  // The bad part is 500 / 1000 = 0.5 s long. A clip from 0 starts inside it and one from 0.5
  // exactly at its end, so both should show the same frame.
  record->setBadFramesDuration(av::Time_t::Make(500, 1000));
  auto atZero = Clip(record, "bad", 0, 1);
  auto atGood = Clip(record, "bad", 0.5, 1);
  const cg::Image_t skipped = atZero->previewImage()->imageRepresentation()->Copy();
  const cg::Image_t good = atGood->previewImage()->imageRepresentation()->Copy();
  record->setCheckForBadFrame(false);
  // The first clip keeps its item, so a new clip is needed to see the effect of switching the
  // check off.
  const cg::Image_t plain = Clip(record, "bad", 0, 1)->previewImage()->imageRepresentation()->Copy();

  auto pictureDifferences = [](const cg::Image_t& a, const cg::Image_t& b) {
    int n = 0;
    // Only rows that the picture covers in full are compared; the strip with the length is left
    // out.
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < 75; ++x) n += !Near(At(a, x, y), At(b, x, y), 8);
    return n;
  };
  EXPECT_EQ(pictureDifferences(skipped, good), 0);
  // If the movie's first frame looked like the one at 0.5 s, the equality above would prove
  // nothing.
  EXPECT_GT(pictureDifferences(skipped, plain), 50);
  // The frame was drawn 60 high into the clip's preview file.
  const std::string file = Narrow(project->root + atZero->previewImageFilename());
  ASSERT_TRUE(fs::exists(file));
  const std::vector<uint8_t> bytes = cg::ReadFileBytes(file);
  // The file keeps a taller picture than the 42 rows or so that the item shows of it.
  EXPECT_EQ(cg::DecodePNG(bytes.data(), bytes.size()).Height(), 60);
}

TEST(ClipPreviewImage, DropHintAndFiller) {
  auto hint = ClipPreviewImage::initDragTargetImage();
  auto filler = ClipPreviewImage::initEmptyFillerImage();
  for (const auto& item : {hint, filler}) {
    EXPECT_FALSE(item->isSelectable());
    EXPECT_TRUE(item->imageTitle().empty());
    EXPECT_EQ(item->imageUID().size(), 36u);
    ASSERT_EQ(item->imageRepresentation()->Width(), 75);
    ASSERT_EQ(item->imageRepresentation()->Height(), 60);
  }
  EXPECT_NE(hint->imageUID(), filler->imageUID());
  const cg::Image_t& h = *hint->imageRepresentation();
  // The frame: 3.5 points of a 7-point line inside the edge, in the system grey.
  EXPECT_TRUE(Near(At(h, 1, 30), {128, 128, 128, 255}));
  EXPECT_TRUE(Near(At(h, 37, 58), {128, 128, 128, 255}));
  // Just inside the frame the picture is fully transparent, so whatever lies behind the hint shows
  // through.
  EXPECT_EQ(At(h, 5, 5).a, 0);
  // Grey text somewhere in the middle, none of it red.
  int ink = 0;
  // Starts at 6 to keep clear of the frame, whose pixels would otherwise count as text.
  for (int y = 6; y < 54; ++y)
    for (int x = 6; x < 69; ++x) {
      const cg::Pixel_t p = At(h, x, y);
      ink += p.a > 100;
      // Equal red and green in each pixel rules out a red warning colour; transparent pixels must
      // meet this too.
      EXPECT_EQ(p.r, p.g);
    }
  EXPECT_GT(ink, 30);
  const cg::Image_t& f = *filler->imageRepresentation();
  // ASSERT stops at the first wrong pixel; EXPECT could report up to 75 * 60 = 4500 failures.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 75; ++x) ASSERT_EQ(At(f, x, y).a, 0);
}

TEST(ClipPreviewImage, DropHintTextShrinksUntilItFits) {
  // The second argument selects the behaviour of a release build. Text that fits at once keeps the
  // starting size of 13.
  const auto fits = ClipPreviewImage::fitDragTargetText(L"Clips", false);
  EXPECT_EQ(fits.fontSize, 13);
  EXPECT_FALSE(fits.tooLong);
  const auto medium = ClipPreviewImage::fitDragTargetText(L"Drag the clips here", false);
  EXPECT_LT(medium.fontSize, 13);
  EXPECT_GE(medium.fontSize, 9);
  EXPECT_FALSE(medium.tooLong);
  const std::wstring huge(400, L'W');
  // Outside a release build shrinking stops at 9, and text that is still too wide is marked
  // instead.
  const auto stopped = ClipPreviewImage::fitDragTargetText(huge, false);
  EXPECT_EQ(stopped.fontSize, 9);
  EXPECT_TRUE(stopped.tooLong);
  // A release build goes on shrinking and never marks the text.
  const auto release = ClipPreviewImage::fitDragTargetText(huge, true);
  EXPECT_LT(release.fontSize, 9);
  EXPECT_FALSE(release.tooLong);
}

// ---- Import list items ----

TEST_F(PreviewFixture, ImportItemDurationRoundsToWholeSeconds) {
  // Rounding comes before the split into units, so it carries over: 59.5 s becomes 60 and shows as
  // 1:00, and 3599.5 s as 1:00:00. Hours do not wrap at a day: 90061 = 25 * 3600 + 60 + 1 gives
  // 25:01:01. The clip strip differs in that it cuts fractions off.
  const struct {
    int64_t value;
    int32_t scale;
    const wchar_t* text;
  } cases[] = {{59500, 1000, L"1:00"},    {3599500, 1000, L"1:00:00"}, {400, 1000, L"0:00"},
               {75, 1, L"1:15"},          {3661, 1, L"1:01:01"},       {90061, 1, L"25:01:01"}};
  for (const auto& c : cases) {
    // Each round writes the same record file anew and reads it back.
    auto record = Record("import", {{"MovieDuration", fnd::PlistValue_t::Dictionary(
                                                          {{"MovieTimeValue", fnd::PlistValue_t::Integer(c.value)},
                                                           {"MovieTimeScale", fnd::PlistValue_t::Integer(c.scale)}})}});
    auto item = ImportMovieItem::initWithRawMovieInfo(record);
    ASSERT_TRUE(item->duration());
    EXPECT_EQ(*item->duration(), c.text);
    EXPECT_EQ(item->name(), L"import");
  }
  // A null record still gives an item, one whose getters answer with nothing, so a list can show
  // it without a special case.
  auto empty = ImportMovieItem::initWithRawMovieInfo(nullptr);
  EXPECT_FALSE(empty->duration());
  EXPECT_FALSE(empty->thumbnail());
  EXPECT_TRUE(empty->moviepath().empty());
  EXPECT_TRUE(empty->name().empty());
  EXPECT_FALSE(empty->selected());
}

TEST_F(PreviewFixture, ImportItemOfACameraMovieMadeOffTheMainThread) {
  const fs::path camera = folder.Path() / "DCIM" / "100CAM";
  const std::string movie = project_test::MakeMovie(camera / "CLIP0001.MP4");
  auto record = RawMovieInfo::initWithMovieFile(Wide(movie));
  ASSERT_TRUE(record);
  std::shared_ptr<ImportMovieItem> item;
  bool done = false;
  ImportMovieItem::initWithRawMovieInfoAsync(record, [&](std::shared_ptr<ImportMovieItem> made) {
    item = std::move(made);
    done = true;
  });
  RunUntil(done);
  // This also catches a wait that ran out of time, since RunUntil reports nothing itself.
  ASSERT_TRUE(item);
  EXPECT_EQ(item->moviepath(), Wide(movie));
  EXPECT_EQ(item->name(), L"CLIP0001");
  // The length is optional; comparing with an engaged optional fails on a missing value too,
  // without dereferencing it.
  EXPECT_EQ(item->duration(), std::optional<std::wstring>(L"0:01"));
  ASSERT_TRUE(item->thumbnail());
  EXPECT_EQ(item->thumbnail()->Height(), 200);
  EXPECT_FALSE(item->selected());
  item->setSelected(true);
  EXPECT_TRUE(item->selected());
}

// ---- Track descriptions ----

gdb::Trackpoint_t Point(int lat, int lon, long time = -1) {
  gdb::Trackpoint_t point;
  point.Position = geo::Position_t(lat, lon);
  // A negative time leaves the point without one. Zero would be set as a real time.
  if (time >= 0) point.Time.Value(glo::Time_t(time));
  return point;
}

gdb::Track_t TrackOf(std::initializer_list<gdb::Trackpoint_t> points) {
  gdb::Track_t track;
  for (const auto& p : points) track.push_back(p);
  return track;
}

TEST(GdbTrackDescription, TextsOfTracks) {
  // The text reads start latitude, start longitude, end latitude, end longitude, number of points,
  // start time, end time. Points in between add only to the count, as in "timed", where 3|4 does
  // not appear. A missing time leaves its place empty but keeps the separator.
  const struct {
    const char* what;
    gdb::Track_t track;
    const wchar_t* text;
  } cases[] = {
      {"empty", gdb::Track_t(), L"0|0|0|0|0||"},
      {"one point", TrackOf({Point(100, -200, 1000)}), L"100|-200|100|-200|1|1000|1000"},
      {"timed", TrackOf({Point(1, 2, 1000), Point(3, 4, 1001), Point(-5, 6, 1010)}), L"1|2|-5|6|3|1000|1010"},
      {"untimed", TrackOf({Point(1, 2), Point(7, 8)}), L"1|2|7|8|2||"},
      {"last untimed", TrackOf({Point(1, 2, 1000), Point(7, 8)}), L"1|2|7|8|2|1000|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GdbTrackDescription::initWithGdbTrack(&c.track)->description(), c.text) << c.what;
  }
  // No track and an empty track give the same text, so the description does not tell them apart.
  EXPECT_EQ(GdbTrackDescription::initWithGdbTrack(nullptr)->description(), L"0|0|0|0|0||");
}

TEST(GdbTrackDescription, EqualityOverAllFiveFields) {
  const gdb::Track_t base = TrackOf({Point(1, 2), Point(7, 8)});
  const auto a = GdbTrackDescription::initWithGdbTrack(&base);
  // Has the same ends as the base but a third point between them, so only the count can make the
  // two unequal.
  const gdb::Track_t same = TrackOf({Point(1, 2), Point(0, 0), Point(7, 8)});
  const gdb::Track_t sameSize = TrackOf({Point(1, 2), Point(7, 8)});
  EXPECT_TRUE(a->isEqual(GdbTrackDescription::initWithGdbTrack(&sameSize).get()));
  EXPECT_FALSE(a->isEqual(GdbTrackDescription::initWithGdbTrack(&same).get()));  // size differs
  // Each track departs from the base in one respect, so a field left out of the comparison would
  // show up here.
  const gdb::Track_t others[] = {
      TrackOf({Point(1, 3), Point(7, 8)}),        // start longitude
      TrackOf({Point(1, 2), Point(6, 8)}),        // end latitude
      TrackOf({Point(1, 2, 5), Point(7, 8)}),     // start time set
      TrackOf({Point(1, 2), Point(7, 8, 5)}),     // end time set
  };
  for (const auto& other : others) EXPECT_FALSE(a->isEqual(GdbTrackDescription::initWithGdbTrack(&other).get()));
  // Here both end times are set and differ by one; the cases above only set a time against none.
  const gdb::Track_t t1 = TrackOf({Point(1, 2, 5), Point(7, 8, 9)});
  const gdb::Track_t t2 = TrackOf({Point(1, 2, 5), Point(7, 8, 10)});
  EXPECT_FALSE(GdbTrackDescription::initWithGdbTrack(&t1)->isEqual(GdbTrackDescription::initWithGdbTrack(&t2).get()));
  EXPECT_FALSE(a->isEqual(nullptr));

  // The copy is an object of its own with equal contents.
  const auto copy = a->copyWithZone();
  EXPECT_NE(copy.get(), a.get());
  EXPECT_TRUE(copy->isEqual(a.get()));
  EXPECT_EQ(copy->description(), a->description());
}

// The background work behind the records, previews and import items: its value arrives on
// the main run loop; work that throws hands over nothing.
TEST(ProjectBackgroundResult, HandsOverTheValueOrNothingWhenTheWorkThrows) {
  std::shared_ptr<int> value;
  bool done = false;
  project_background_result::MakeInBackground<std::shared_ptr<int>>(
      [] { return std::make_shared<int>(7); },
      [&](std::shared_ptr<int> made) {
        value = std::move(made);
        done = true;
      },
      L"Failed to make a number: ");
  // Even if the work is already finished, the value waits for the main run loop, which has not run
  // yet.
  EXPECT_FALSE(done);
  RunUntil(done);
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 7);

  // Starts out non-null, so that finding null at the end proves the callback replaced it.
  auto failed = std::make_shared<int>(1);
  bool failedDone = false;
  // The work only throws, so its lambda has to state the return type; otherwise void would be
  // deduced.
  project_background_result::MakeInBackground<std::shared_ptr<int>>(
      []() -> std::shared_ptr<int> { throw std::runtime_error("no number"); },
      [&](std::shared_ptr<int> made) {
        failed = std::move(made);
        failedDone = true;
      },
      L"Failed to make a number: ");
  // The callback comes for failed work as well, with a null value, so whoever waits for it is not
  // left hanging.
  RunUntil(failedDone);
  EXPECT_TRUE(failedDone);
  EXPECT_FALSE(failed);
}

}  // namespace project_preview_tests
