// The decoder on damaged input: a short, seeded run of byte flips, truncations and insertions on
// every generated fixture, so that every test run feeds the decoder a few thousand broken files.
// Only fit::RuntimeException may come out, and the integrity check must agree with decoding.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FIT_CRC.h"
#include "FIT_Decode.h"
#include "FIT_MesgBroadcaster.h"
#include "FIT_Mesgs.h"
#include "FIT_RuntimeException.h"
#include "FIT_TestFixtures.h"

namespace fit_decode_mutation_tests {

constexpr uint16_t kMain = fit::SUBFIELD_INDEX_MAIN_FIELD;

// Reads every value of every field, so that damaged values go through the getters too.
struct Reader : fit::MesgListener, fit::RecordMesgListener, fit::BufferedRecordMesgListener {
  void OnMesg(fit::Mesg& mesg) override {
    for (const fit::Field& field : mesg.GetFields()) {
      for (uint8_t i = 0; i < field.GetNumValues(); ++i) sum += field.GetFLOAT64Value(i, kMain);
      sum += static_cast<double>(field.GetSTRINGValue(0, kMain).size());
    }
    ++mesgs;
  }
  void OnMesg(fit::RecordMesg& record) override { sum += record.GetDistance() + record.GetPositionLat(); }
  double sum = 0;
  int mesgs = 0;
};

// Result of the integrity check and of a full run through the broadcaster. Anything but
// fit::RuntimeException fails the test.
struct Outcome {
  bool intact = false;
  bool decoded = false;
};

Outcome Decode(const std::string& bytes) {
  Outcome outcome;
  std::istringstream in(bytes);
  fit::Decode decode;
  outcome.intact = decode.CheckIntegrity(in);
  in.clear();
  fit::MesgBroadcaster broadcaster;
  Reader reader;
  broadcaster.AddListener(static_cast<fit::MesgListener&>(reader));
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(reader));
  broadcaster.AddListener(static_cast<fit::BufferedRecordMesgListener&>(reader));
  try {
    outcome.decoded = broadcaster.Run(in);
  } catch (const fit::RuntimeException& e) {
    EXPECT_EQ(0u, std::string(e.what()).rfind("FIT decode error: ", 0)) << e.what();
  }
  return outcome;
}

// Gives the file a correct CRC again, so that the damage reaches past the CRC test.
void FixCrc(std::string& bytes) {
  if (bytes.size() < 2) return;
  uint16_t crc = 0;
  for (size_t i = 0; i + 2 < bytes.size(); ++i) crc = fit::CRC::Get16(crc, static_cast<uint8_t>(bytes[i]));
  bytes[bytes.size() - 2] = static_cast<char>(crc & 0xFF);
  bytes[bytes.size() - 1] = static_cast<char>(crc >> 8);
}

TEST(FitDecodeMutation, DamagedFilesFailCleanly) {
  std::vector<std::string> seeds;
  std::vector<bool> seedIsGood;
  for (const auto& [name, bytes] : fit_test::Fixtures()) {
    seeds.push_back(bytes);
    const Outcome outcome = Decode(bytes);
    EXPECT_EQ(outcome.intact, outcome.decoded) << name;
    // Files that end exactly with their CRC, for the single-damage checks below.
    seedIsGood.push_back(outcome.intact && name != "trailing_bytes");
  }
  ASSERT_FALSE(seeds.empty());

  std::mt19937_64 random(20261216);
  auto below = [&random](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(random() % n); };
  int inputs = 0;
  for (int round = 0; round < 1500; ++round) {
    const size_t seed = below(seeds.size());
    std::string bytes = seeds[seed];
    const int kind = static_cast<int>(below(3));
    if (kind == 0 && !bytes.empty()) {
      bytes[below(bytes.size())] ^= static_cast<char>(1 + below(255));
    } else if (kind == 1) {
      bytes.resize(below(bytes.size()));
    } else {
      bytes.insert(bytes.begin() + static_cast<long>(below(bytes.size() + 1)), static_cast<char>(random()));
    }
    // One flip or a truncation of a good file is always caught: CRC-16 sees every error within
    // 16 bits, and a shorter stream ends before the CRC.
    const Outcome damaged = Decode(bytes);
    ++inputs;
    EXPECT_EQ(damaged.intact, damaged.decoded) << "round " << round;
    if (seedIsGood[seed] && kind != 2) {
      EXPECT_FALSE(damaged.intact) << "round " << round;
    }

    // The same damage with a correct CRC, and a second damage on top.
    std::string fixed = bytes;
    FixCrc(fixed);
    const Outcome repaired = Decode(fixed);
    EXPECT_EQ(repaired.intact, repaired.decoded) << "round " << round;
    if (!fixed.empty()) fixed[below(fixed.size())] = static_cast<char>(random());
    FixCrc(fixed);
    const Outcome twice = Decode(fixed);
    EXPECT_EQ(twice.intact, twice.decoded) << "round " << round;
    inputs += 2;
    if (HasFailure()) break;
  }
  EXPECT_EQ(4500, inputs);
}

}  // namespace fit_decode_mutation_tests
