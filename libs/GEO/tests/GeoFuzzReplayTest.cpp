// Runs the stream fuzz target (fuzz/targets/geo_stream.cpp) on inputs made by the
// library's own writers and on damaged copies of them: cut short at every length and with
// single bytes changed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../../../fuzz/targets/geo_stream.cpp"

namespace geo_fuzz_replay_test {

using geo_stream_fuzz::Bytes_t;

std::vector<Bytes_t> Seeds() {
  const geo::Position_t p(-0x3FFFFFFF, 0x7FFFFFFF);
  const geo::PositionWithAlt_t withAlt(p, glo::Optional_t<double>(-12.25));
  const geo::PositionWithAlt_t without(geo::Position_t(5, 6), glo::Optional_t<double>());
  std::vector<Bytes_t> seeds;
  for (unsigned short version : {101, 102}) {
    const unsigned char flag = version == 101 ? 8 : 0;
    auto add = [&](unsigned char kind, Bytes_t const& payload) {
      Bytes_t seed{static_cast<unsigned char>(kind | flag)};
      seed.insert(seed.end(), payload.begin(), payload.end());
      seeds.push_back(seed);
    };
    add(0, geo_stream_fuzz::Write(p, version));
    add(1, geo_stream_fuzz::Write(withAlt, version));
    add(1, geo_stream_fuzz::Write(without, version));
    add(2, geo_stream_fuzz::Write(geo::Box_t(geo::Position_t(100, -5), geo::Position_t(-100, 5)), version));
    add(2, geo_stream_fuzz::Write(geo::Box_t(), version));
    add(3, geo_stream_fuzz::Write(geo::BoxWithAlt_t(withAlt, without), version));
    add(4, geo_stream_fuzz::Write(geo::Polyline_t{p, geo::Position_t(0, 0), p}, version));
    add(5, geo_stream_fuzz::Write(geo::PolylineWithAlt_t{withAlt, without}, version));
  }
  return seeds;
}

TEST(GeoFuzzReplay, StreamTargetSurvivesSeedsAndDamagedCopies) {
  std::mt19937 random(9);
  size_t inputs = 0;
  for (Bytes_t const& seed : Seeds()) {
    for (size_t length = 0; length <= seed.size(); ++length) {
      LLVMFuzzerTestOneInput(seed.data(), length);
      ++inputs;
    }
    for (int i = 0; i < 200; ++i) {
      Bytes_t damaged = seed;
      damaged[1 + random() % (damaged.size() - 1)] = static_cast<unsigned char>(random());
      LLVMFuzzerTestOneInput(damaged.data(), damaged.size());
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 3000u);
}

}  // namespace geo_fuzz_replay_test
