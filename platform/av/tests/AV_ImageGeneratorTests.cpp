// Pictures at times: the frame shown at a time and its start, scaled thumbnails compared with
// ffmpeg's own decoding and scaling, turned movies, requests in any order, and movies that
// break off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_ImageGenerator.h"
#include "AV_MediaError.h"
#include "AV_TestMovies.h"
#include "CG_Image.h"
#include "CG_ImageOrientation.h"
#include "TLX_Spawn.h"

namespace av_image_generator_tests {

using av::Asset_t;
using av::ImageGenerator_t;
using av::MediaError_t;
using av::Time_t;
using av_test_movies::Movie;

constexpr int32_t kNano = 1000000000;

Time_t Seconds(double s) { return Time_t::MakeWithSeconds(s, kNano); }

cg::Image_t Grab(const std::string& path, double seconds, double maxHeight, bool turn = false,
                 Time_t* actual = nullptr) {
  const Asset_t asset(path);
  ImageGenerator_t generator(asset);
  generator.setMaximumSize({0, maxHeight});
  generator.setAppliesPreferredTrackTransform(turn);
  return generator.copyCGImageAtTime(Seconds(seconds), actual);
}

// Frame `index` of the movie decoded and scaled by ffmpeg itself, as BGRA bytes.
std::string FfmpegFrame(const std::string& path, int index, int width, int height) {
  return tlx::test::SpawnOutput({"ffmpeg", "-v", "error", "-nostdin", "-noautorotate", "-i", path, "-vf",
                                 "select=eq(n\\," + std::to_string(index) + "),scale=" + std::to_string(width) + ":" +
                                     std::to_string(height) + ":flags=area",
                                 "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
}

bool SamePixels(const cg::Image_t& a, const cg::Image_t& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Row(y)[x] != b.Row(y)[x]) return false;
    }
  }
  return true;
}

TEST(AvImageGenerator, ThumbnailsMatchFfmpegsOwnScaling) {
  struct Case_t {
    const char* movie;
    double seconds;
    int height;
    int width;
    int frame;  // the frame shown at that time
  };
  const Case_t cases[] = {
      {"1280x960@48.mp4", 0.5, 400, 533, 24},
      {"1280x960@48.mp4", 0.1, 200, 267, 4},
      {"1280x960@48.mp4", 0.9, 60, 80, 43},
      {"848x480@120.mp4", 0.5, 400, 707, 60},
      {"848x480@120.mp4", 0.1, 200, 353, 12},
      {"848x480@120.mp4", 0.0, 60, 106, 0},
      {"848x480@120 full range.mp4", 0.5, 200, 353, 60},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(std::string(c.movie) + " " + std::to_string(c.height));
    const std::string path = Movie(c.movie);
    Time_t actual;
    const cg::Image_t image = Grab(path, c.seconds, c.height, false, &actual);
    ASSERT_EQ(image.Height(), c.height);
    ASSERT_EQ(image.Width(), c.width);
    const std::string reference = FfmpegFrame(path, c.frame, c.width, c.height);
    ASSERT_EQ(reference.size(), size_t(c.width) * c.height * 4);
    long long total = 0;
    int worst = 0;
    for (int y = 0; y < c.height; ++y) {
      const auto* ours = reinterpret_cast<const uint8_t*>(image.Row(y));
      const auto* theirs = reinterpret_cast<const uint8_t*>(reference.data()) + size_t(y) * c.width * 4;
      for (int i = 0; i < c.width * 4; ++i) {
        const int difference = std::abs(int(ours[i]) - int(theirs[i]));
        total += difference;
        worst = std::max(worst, difference);
      }
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(ours[x * 4 + 3], 255) << "opaque";
    }
    EXPECT_LT(double(total) / (double(c.width) * c.height * 4), 1.0);
    EXPECT_LE(worst, 16);
  }
}

TEST(AvImageGenerator, ReportsTheStartOfTheFrameShown) {
  const std::string path = Movie("1280x960@48.mp4");  // 48 frames a second, time base 1/12288
  const Asset_t asset(path);
  ImageGenerator_t generator(asset);
  generator.setMaximumSize({0, 60});
  struct Case_t {
    double requested;
    int frame;
  };
  const Case_t cases[] = {{0, 0}, {0.01, 0}, {0.5, 24}, {0.52, 24}, {0.521, 25}, {0.999, 47}, {1.0, 47}};
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.requested);
    Time_t actual;
    generator.copyCGImageAtTime(Seconds(c.requested), &actual);
    EXPECT_EQ(av::Compare(actual, Time_t::Make(c.frame * 256, 12288)), 0);
  }
  for (double outside : {-0.01, 1.01}) {
    try {
      generator.copyCGImageAtTime(Seconds(outside), nullptr);
      ADD_FAILURE() << outside;
    } catch (const MediaError_t& e) {
      EXPECT_EQ(e.Kind(), MediaError_t::Kind_t::noFrame);
    }
  }
  EXPECT_THROW(generator.copyCGImageAtTime(av::gcTimeInvalid, nullptr), MediaError_t);
  EXPECT_THROW(generator.copyCGImageAtTime(av::gcTimeIndefinite, nullptr), MediaError_t);
}

// One generator asked in any order gives the same pictures as a fresh generator per time,
// also for pictures stored out of display order; so does a generator made for pictures at
// the start (one decoding thread), asked anywhere all the same.
TEST(AvImageGenerator, RequestsInAnyOrderGiveTheSamePictures) {
  for (const char* name : {"320x240@29.97.mp4", "320x240@59.94.mp4"}) {
    SCOPED_TRACE(name);
    const std::string path = Movie(name);
    const Asset_t asset(path);
    ImageGenerator_t generator(asset);
    ImageGenerator_t atStart(asset, ImageGenerator_t::Requests_t::atStart);
    generator.setMaximumSize({0, 60});
    atStart.setMaximumSize({0, 60});
    for (double seconds : {0.0, 0.9, 0.1, 0.5, 0.52, 0.52, 0.0, 0.95}) {
      SCOPED_TRACE(seconds);
      Time_t actual, fresh, single;
      const cg::Image_t image = generator.copyCGImageAtTime(Seconds(seconds), &actual);
      EXPECT_TRUE(SamePixels(image, Grab(path, seconds, 60, false, &fresh)));
      EXPECT_TRUE(SamePixels(image, atStart.copyCGImageAtTime(Seconds(seconds), &single)));
      EXPECT_EQ(av::Compare(actual, fresh), 0);
      EXPECT_EQ(av::Compare(actual, single), 0);
      EXPECT_LE(av::Compare(actual, Seconds(seconds)), 0);
      EXPECT_GT(actual.Seconds() + 1.0 / 29.97, seconds);
    }
  }
}

// Frame `index` as ffmpeg shows it, turned by its display matrix, as BGRA bytes.
std::string FfmpegShownFrame(const std::string& path, int index) {
  return tlx::test::SpawnOutput({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-vf",
                                 "select=eq(n\\," + std::to_string(index) + ")", "-frames:v", "1", "-f", "rawvideo",
                                 "-pix_fmt", "bgra", "-"});
}

TEST(AvImageGenerator, TurnedMoviesComeUprightWhenAsked) {
  const cg::Image_t upright = Grab(Movie("upright.mp4"), 0.5, 0);
  struct Case_t {
    const char* movie;
    int orientation;  // of the display matrix ffmpeg writes for its "rotate" value
  };
  for (const Case_t& c : {Case_t{"turned180.mp4", 3}, Case_t{"turned90.mp4", 8}}) {
    SCOPED_TRACE(c.movie);
    // The same stored pictures as the upright movie.
    EXPECT_TRUE(SamePixels(Grab(Movie(c.movie), 0.5, 0), upright));
    const cg::Image_t turned = Grab(Movie(c.movie), 0.5, 0, true);
    EXPECT_TRUE(SamePixels(turned, cg::Oriented(upright, c.orientation)));
    // ffmpeg turns the picture before converting its colours: close, not equal.
    const std::string shown = FfmpegShownFrame(Movie(c.movie), 15);
    ASSERT_EQ(shown.size(), size_t(turned.Width()) * turned.Height() * 4);
    long long total = 0;
    for (int y = 0; y < turned.Height(); ++y) {
      const auto* ours = reinterpret_cast<const uint8_t*>(turned.Row(y));
      const auto* theirs = reinterpret_cast<const uint8_t*>(shown.data()) + size_t(y) * turned.Width() * 4;
      for (int i = 0; i < turned.Width() * 4; ++i) total += std::abs(int(ours[i]) - int(theirs[i]));
    }
    EXPECT_LT(double(total) / shown.size(), 2.0);
  }
  // The size limit holds for the shown picture: 240 x 320 when turned a quarter.
  const cg::Image_t small = Grab(Movie("turned90.mp4"), 0.5, 200, true);
  EXPECT_EQ(small.Width(), 150);
  EXPECT_EQ(small.Height(), 200);
  const cg::Image_t halfTurn = Grab(Movie("turned180.mp4"), 0.5, 60, true);
  EXPECT_EQ(halfTurn.Width(), 80);
  EXPECT_TRUE(SamePixels(halfTurn, cg::Oriented(Grab(Movie("upright.mp4"), 0.5, 60), 3)));
}

TEST(AvImageGenerator, AMovieThatBreaksOffGivesAnError) {
  // The index comes first, so a movie cut short still opens; its later pictures are missing.
  const std::string whole = Movie("faststart.mp4");
  std::ifstream in(whole, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tlx::test::TempFolder_t folder("av_cut_");
  const std::string cut = (folder.Path() / "cut.mp4").string();
  std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() * 4 / 10));

  const Asset_t asset(cut);
  ImageGenerator_t generator(asset);
  generator.setMaximumSize({0, 60});
  EXPECT_EQ(generator.copyCGImageAtTime(Seconds(0), nullptr).Height(), 60);
  try {
    generator.copyCGImageAtTime(Seconds(0.95), nullptr);
    ADD_FAILURE() << "a picture past the end of the data";
  } catch (const MediaError_t& e) {
    EXPECT_EQ(e.Kind(), MediaError_t::Kind_t::damaged);
  }
}

}  // namespace av_image_generator_tests
