// The shared calculation buffer and the search loop around one engine call, driven by a
// stand-in engine that records the buffer sizes it is given and answers a script of codes.
#include <gtest/gtest.h>

#include <string>

#include "ART_CalcBuffer.h"
#include "GEO_Polyline.h"
#include "MPL_Exception.h"

namespace art::calcbuffertest {

// Runs `SearchWithBuffer` with a fake engine and checks both its result and the sizes it asked
// for. `Search` makes one such run: the script in `Engine_t` decides whether the loop goes on, and
// the recorded sizes come back in `Run_t`. Code 0 means found, while 2 and 8 ask for more room in
// growing mode. The last two tests call `CalcBuffer` and `RoundedTrack` directly.
constexpr uint32_t kMiB = 1048576;

// Answers the scripted codes in turn (the last one again when the script runs out).
struct Engine_t {
  std::vector<uint32_t> answers;
  std::vector<uint32_t> sizes;
  uint32_t operator()(uint8_t* buffer, uint32_t size) {
    EXPECT_NE(buffer, nullptr);
    buffer[size - 1] = 0xAB;  // the whole size is writable
    sizes.push_back(size);
    // The size is recorded first, so a script needs at least one answer but no call reads below
    // index 0: with {2, 8, 0} the third call reads min(3, 3) - 1 = 2, the 0.
    return answers[std::min(sizes.size(), answers.size()) - 1];
  }
};

struct Run_t {
  bool found;
  std::vector<uint32_t> sizes;
};

Run_t Search(bool growing, std::vector<uint32_t> answers) {
  Engine_t engine{std::move(answers), {}};
  uint8_t* buffer = nullptr;
  // std::ref keeps the calls on this engine; a copy would keep the recorded sizes to itself.
  bool const found = SearchWithBuffer(growing, std::ref(engine), buffer);
  EXPECT_EQ(found, buffer != nullptr);
  return {found, engine.sizes};
}

TEST(ArtCalcBuffer, GrowingModeDoublesOnTooSmallUpTo16MiB) {
  for (uint32_t small : {2u, 8u}) {
    Run_t const r = Search(true, {small});
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.sizes, (std::vector<uint32_t>{2 * kMiB, 4 * kMiB, 8 * kMiB, 16 * kMiB})) << small;
  }
  Run_t const ok = Search(true, {2, 8, 0});
  EXPECT_TRUE(ok.found);
  EXPECT_EQ(ok.sizes, (std::vector<uint32_t>{2 * kMiB, 4 * kMiB, 8 * kMiB}));
  for (uint32_t none : {3u, 5u, 6u, 7u}) {
    Run_t const r = Search(true, {none});
    EXPECT_FALSE(r.found) << none;
    EXPECT_EQ(r.sizes.size(), 1u) << none;
  }
}

TEST(ArtCalcBuffer, FixedModeAsks64MiBOnce) {
  for (uint32_t code : {0u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    // The spare 0 would turn a second call into a find, so a retry after 2 or 8 fails both checks.
    Run_t const r = Search(false, {code, 0});
    EXPECT_EQ(r.found, code == 0) << code;
    EXPECT_EQ(r.sizes, (std::vector<uint32_t>{64 * kMiB})) << code;
  }
}

TEST(ArtCalcBuffer, EngineErrorsThrowWithTheirCode) {
  for (bool growing : {true, false}) {
    for (uint32_t code : {1u, 4u, 9u, 200u}) {
      try {
        Search(growing, {code});
        ADD_FAILURE() << code;
      } catch (mpl::MdbException_t const& e) {
        EXPECT_NE(std::string(e.what()).find("Error code: " + std::to_string(code)), std::string::npos) << e.what();
      }
    }
  }
}

TEST(ArtCalcBuffer, SmallerRequestGetsTheWholeBufferToldTheRequestedSize) {
  uint64_t granted = 0;
  uint8_t* big = CalcBuffer(6 * kMiB, granted);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(granted, 6u * kMiB);
  // Marks the last byte of the large request. It lies past the 3 MiB granted next, so reading it
  // back shows the rest of the buffer is still there.
  big[6 * kMiB - 1] = 0x5A;
  uint8_t* again = CalcBuffer(3 * kMiB, granted);
  EXPECT_EQ(again, big);
  EXPECT_EQ(granted, 3u * kMiB);
  EXPECT_EQ(again[6 * kMiB - 1], 0x5A);  // kept, not reallocated
  EXPECT_EQ(CalcBuffer(kMiB / 2, granted), big);
  EXPECT_EQ(granted, kMiB / 2);
}

// Rounding goes towards minus infinity: -65 becomes -128 and -1 becomes -64, where cutting towards
// 0 would give -64 and 0.
TEST(ArtCalcBuffer, TrackPositionsRoundDownTo64Units) {
  geo::Polyline_t line;
  line.push_back(geo::Position_t(1000, 2047));
  line.push_back(geo::Position_t(-1, -64));
  line.push_back(geo::Position_t(-65, 63));
  std::vector<scposn_type> const track = RoundedTrack(line);
  ASSERT_EQ(track.size(), 3u);
  EXPECT_EQ(track[0].lat, 960);
  EXPECT_EQ(track[0].lon, 1984);
  EXPECT_EQ(track[1].lat, -64);
  EXPECT_EQ(track[1].lon, -64);
  EXPECT_EQ(track[2].lat, -128);
  EXPECT_EQ(track[2].lon, 0);
}

}  // namespace art::calcbuffertest
