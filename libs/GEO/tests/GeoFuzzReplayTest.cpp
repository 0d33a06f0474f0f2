// Runs the stream fuzz target (fuzz/targets/geo_stream.cpp) on inputs made by the
// library's own writers and on damaged copies of them: cut short at every length and with
// single bytes changed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../../../fuzz/targets/geo_stream.cpp"

namespace geo_fuzz_replay_test {

using geo_stream_fuzz::Bytes_t;

std::vector<Bytes_t> Seeds() { return geo_stream_fuzz::SampleInputs(); }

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
