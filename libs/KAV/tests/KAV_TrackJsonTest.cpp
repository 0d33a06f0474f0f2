// The map page's latitude and longitude texts of a track.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GDB_Track.h"
#include "KAV_TrackJson.h"
#include "TLX_Spawn.h"

namespace kav_track_json_test {

// Takes the coordinates in semicircles, where 2^31 stand for 180 degrees, so 536870912 (2^29) is
// 45 degrees. The point's time is never set here.
gdb::Trackpoint_t PointAt(geo::Semicircle_t lat, geo::Semicircle_t lon, bool newSegment = false) {
  gdb::Trackpoint_t point;
  point.Position = geo::Position_t(lat, lon);
  point.NewSegment = newSegment;
  return point;
}

// Copies the points in order with their NewSegment marks, so a test decides where segments break
// by the points it passes.
gdb::Track_t TrackOf(std::vector<gdb::Trackpoint_t> const& points) {
  gdb::Track_t track;
  for (auto const& point : points) track.push_back(point);
  return track;
}

// Cuts each wide character to one char, which loses nothing only for ASCII. The lists compared
// here hold just digits, signs, exponents, commas, brackets and spaces.
std::string Narrow(std::wstring const& text) { return std::string(text.begin(), text.end()); }

TEST(KavTrackJson, DegreeTextsOfTheListedValues) {
  const struct {
    geo::Semicircle_t semicircles;
    const wchar_t* text;
  } cases[] = {
      {536870912, L"45"},
      {268435456, L"22.5"},
      {-1073741824, L"-90"},
      {200000000, L"16.763806343079"},
      {1, L"8.3819031715393e-08"},
      {0, L"0"},
  };
  for (auto const& c : cases) {
    // The value under test goes in as the longitude while the latitude stays 0, so a mix-up of the
    // two lists would show in either check.
    const kav::LatsLonsJson_t json = kav::JsonFromTrackSegment(TrackOf({PointAt(0, c.semicircles)}), false);
    EXPECT_EQ(json.lons, std::wstring(L"[ ") + c.text + L" ]") << c.semicircles;
    EXPECT_EQ(json.lats, L"[ 0 ]");
  }
}

// Random longitudes, and latitudes within the poles, against python3's "%.14g" of the
// same division.
TEST(KavTrackJson, RandomSemicirclesMatchPrintfFormat) {
  // The fixed seed makes a failing run repeatable with the same library.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<geo::Semicircle_t> anyLon(INT32_MIN, INT32_MAX);
  // 2^30 semicircles are 90 degrees, the poles.
  std::uniform_int_distribution<geo::Semicircle_t> anyLat(-(1 << 30), 1 << 30);
  std::uniform_int_distribution<int> small(-20000, 20000);
  gdb::Track_t track;
  std::string input;
  for (int i = 0; i < 400; ++i) {
    // Every fourth point lies within a few thousand semicircles of 0, where the
    // exponent form begins.
    const geo::Semicircle_t lat = i % 4 == 0 ? small(random) : anyLat(random);
    // The remainder differs from the latitude's, so small values reach both lists, at different
    // points. "%.14g" turns to the exponent form below 0.0001 degrees, about 1193 semicircles, so
    // a range of 20000 gives texts of both forms.
    const geo::Semicircle_t lon = i % 4 == 1 ? small(random) : anyLon(random);
    // The marks at every 50th point must not split or alter the result, since the script knows
    // nothing of segments and prints one flat list.
    track.push_back(PointAt(lat, lon, i % 50 == 0));
    input += std::to_string(lat) + " " + std::to_string(lon) + "\n";
  }
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.input = &input;
  options.output = &output;
  // The divisor is 2^31 / 180, the semicircles in one degree. Latitudes are printed first, and the
  // two getline calls below rely on that order.
  const std::string script =
      "import sys\n"
      "lats, lons = [], []\n"
      "for line in sys.stdin:\n"
      "    a, b = line.split()\n"
      "    lats.append('%.14g' % (int(a) / 11930464.711111112))\n"
      "    lons.append('%.14g' % (int(b) / 11930464.711111112))\n"
      "print('[ ' + ','.join(lats) + ' ]')\n"
      "print('[ ' + ','.join(lons) + ' ]')\n";
  ASSERT_EQ(tlx::test::Spawn({"python3", "-c", script}, options), 0);
  std::istringstream lines(output);
  std::string lats, lons;
  std::getline(lines, lats);
  std::getline(lines, lons);
  const kav::LatsLonsJson_t json = kav::JsonFromTrackSegment(track, false);
  EXPECT_EQ(Narrow(json.lats), lats);
  EXPECT_EQ(Narrow(json.lons), lons);
}

TEST(KavTrackJson, ListsOfPointsAndSegments) {
  const kav::LatsLonsJson_t two =
      kav::JsonFromTrackSegment(TrackOf({PointAt(536870912, 268435456), PointAt(200000000, 134217728)}), false);
  EXPECT_EQ(two.lats, L"[ 45,16.763806343079 ]");
  EXPECT_EQ(two.lons, L"[ 22.5,11.25 ]");
  const kav::LatsLonsJson_t one = kav::JsonFromTrackSegment(TrackOf({PointAt(536870912, 0)}), false);
  EXPECT_EQ(one.lats, L"[ 45 ]");

  // Three segments of 2, 1 and 3 points; the points carry no times.
  const gdb::Track_t three = TrackOf({PointAt(536870912, 1), PointAt(268435456, 2), PointAt(-1073741824, 3, true),
                                      PointAt(0, 4, true), PointAt(0, 5), PointAt(536870912, 6)});
  // A new list begins at each marked point. The first point carries no mark and still opens the
  // first segment.
  const std::list<kav::LatsLonsJson_t> pairs = kav::JsonFromTrack(three, false);
  ASSERT_EQ(pairs.size(), 3u);
  auto pair = pairs.begin();
  EXPECT_EQ(pair->lats, L"[ 45,22.5 ]");
  // The increment inside the check moves the iterator on, so these checks depend on their order;
  // the longitude check after them still reads the third segment.
  EXPECT_EQ((++pair)->lats, L"[ -90 ]");
  EXPECT_EQ((++pair)->lats, L"[ 0,0,45 ]");
  EXPECT_EQ(pair->lons, L"[ 3.3527612686157e-07,4.1909515857697e-07,5.0291419029236e-07 ]");
  const kav::LatsLonsJson_t whole = kav::JsonFromTrackSegment(three, false);
  EXPECT_EQ(whole.lats, L"[ 45,22.5,-90,0,0,45 ]");

  // With the flag true each coordinate is written as 0, but the number of entries still matches
  // the number of points.
  const kav::LatsLonsJson_t zero =
      kav::JsonFromTrackSegment(TrackOf({PointAt(1, 2), PointAt(3, 4), PointAt(5, 6)}), true);
  EXPECT_EQ(zero.lats, L"[ 0,0,0 ]");
  EXPECT_EQ(zero.lons, L"[ 0,0,0 ]");
  const std::list<kav::LatsLonsJson_t> zeroPairs = kav::JsonFromTrack(three, true);
  ASSERT_EQ(zeroPairs.size(), 3u);
  EXPECT_EQ(zeroPairs.back().lons, L"[ 0,0,0 ]");

  // A track without points gives empty texts rather than a pair of brackets, and no segments at
  // all.
  const gdb::Track_t empty;
  const kav::LatsLonsJson_t none = kav::JsonFromTrackSegment(empty, false);
  EXPECT_TRUE(none.lats.empty());
  EXPECT_TRUE(none.lons.empty());
  EXPECT_TRUE(kav::JsonFromTrack(empty, false).empty());
}

}  // namespace kav_track_json_test
