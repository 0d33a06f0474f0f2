// The elevation line decoder against vectors worked out by hand from its coding rules, and
// against the test map builder's encoder on random tiles.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "MDB_DemDecoder.h"
#include "MDB_Frame.h"
#include "TLX_MapDem.h"

namespace unt_dem_decoder_test {

using tlx::mapbuild::Bytes;

struct Memory_t {
  Bytes bytes;
  int reads = 0;
};

unsigned ReadMemory(uint8_t* buffer, uint32_t count, uint32_t* position, void* source) {
  auto* m = static_cast<Memory_t*>(source);
  ++m->reads;
  if (*position >= m->bytes.size()) return MDB_NONE;
  uint32_t const n = std::min<uint32_t>(count, static_cast<uint32_t>(m->bytes.size() - *position));
  std::memcpy(buffer, m->bytes.data() + *position, n);
  *position += n;
  return MDB_OK;
}

// A decoder over coded bytes in memory, with its two line buffers.
class JlsTile_t {
 public:
  JlsTile_t(Bytes bytes, uint16_t width, uint16_t height, uint16_t maxval, uint16_t near)
      : mMemory{std::move(bytes)}, mA(width + 3u, 0xEEEE), mB(width + 3u, 0xEEEE) {
    std::memset(&mDec, 0, sizeof mDec);
    mDec.width = width;
    mDec.height = height;
    mDec.maxval = maxval;
    mDec.near = near;
    mDec.data_pos = 0;
    mDec.reader = ReadMemory;
    mDec.source = &mMemory;
    mDec.line = 0xFFFF;
  }
  unsigned Line(uint16_t row) { return UTL_jls_read_to_line(&mPrev, &mCur, &mDec, row); }
  // Entries 1 to width of the current line.
  std::vector<uint16_t> Current() const { return {mCur + 1, mCur + 1 + mDec.width}; }
  std::vector<uint16_t> Previous() const { return {mPrev + 1, mPrev + 1 + mDec.width}; }
  UTL_jls_expand_type& Dec() { return mDec; }
  Memory_t& Memory() { return mMemory; }

 private:
  Memory_t mMemory;
  std::vector<uint16_t> mA, mB;
  uint16_t* mPrev = mA.data();
  uint16_t* mCur = mB.data();
  UTL_jls_expand_type mDec;
};

TEST(UtlJlsDecoder, ParametersFollowTheMaximumAndTheErrorBound) {
  struct Case_t {
    uint16_t maxval, near;
    uint8_t bpp;
    uint16_t range;
    uint8_t qbpp, limit_q;
    uint16_t a;
  };
  // LIMIT = 2 (bpp + max(8, bpp)): 40 for 10 bits, 32 up to 8 bits, 64 for 16 bits.
  Case_t const cases[] = {
      {1000, 0, 10, 1001, 10, 29, 16},  // 40 - 10 - 1; A = (1001 + 32) >> 6
      {1000, 2, 10, 201, 8, 31, 3},     // range (1000 + 4) / 5 + 1
      {1, 0, 1, 2, 1, 16, 2},       // LIMIT 18
      {159, 0, 8, 160, 8, 23, 3},       // the first range with A from the range
      {158, 0, 8, 159, 8, 23, 2},
      {65535, 1, 16, 21846, 15, 48, 341},
  };
  for (Case_t const& c : cases) {
    UTL_jls_expand_type dec{};
    dec.maxval = c.maxval;
    dec.near = c.near;
    utl_jls_init_expand_vars(&dec);
    EXPECT_EQ(c.bpp, dec.bpp) << c.maxval << " " << c.near;
    EXPECT_EQ(c.range, dec.range) << c.maxval << " " << c.near;
    EXPECT_EQ(c.qbpp, dec.qbpp) << c.maxval << " " << c.near;
    EXPECT_EQ(c.limit_q, dec.limit_q) << c.maxval << " " << c.near;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(c.a, dec.a[i]);
      EXPECT_EQ(1, dec.n[i]);
      EXPECT_EQ(0, dec.bn[i]);
    }
    EXPECT_EQ(0, dec.run_index);
    EXPECT_EQ(1, dec.run_m);
  }
}

TEST(UtlJlsDecoder, TablesHoldLeadingZerosAndRunLengths) {
  EXPECT_EQ(8, utl_jls_zeros_tbl[0]);
  EXPECT_EQ(7, utl_jls_zeros_tbl[1]);
  EXPECT_EQ(6, utl_jls_zeros_tbl[3]);
  EXPECT_EQ(2, utl_jls_zeros_tbl[63]);
  EXPECT_EQ(1, utl_jls_zeros_tbl[64]);
  EXPECT_EQ(1, utl_jls_zeros_tbl[127]);
  uint8_t const j[32] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(0, std::memcmp(j, utl_jls_zeros_tbl + 128, 32));
}

// Four zeros against the zero line before the first: one run, a 1 bit for each of the run
// lengths 1, 1, 1, 1 (J = 0 for run indexes 0 to 3); the fourth reaches the line's end
// exactly and raises the run index to 4 (J = 1).
TEST(UtlJlsDecoder, FirstLineOfZerosIsOneRun) {
  JlsTile_t tile({0xF0}, 4, 1, 1000, 0);
  ASSERT_EQ(MDB_OK, tile.Line(0));
  EXPECT_EQ(std::vector<uint16_t>(4, 0), tile.Current());
  EXPECT_EQ(4, tile.Dec().run_index);
  EXPECT_EQ(1, tile.Dec().run_j);
  EXPECT_EQ(2, tile.Dec().run_m);
  EXPECT_EQ(1, tile.Dec().line);
  EXPECT_EQ(MDB_NONE, tile.Line(1));  // beyond the tile's one line
}

// Three lines of three zeros: line 0 takes three 1 bits (run index 0 to 3, ending exactly);
// line 1 takes 1 (m 1, index 4, m 2) and 1 (count 3, exactly the line: index 5); line 2 takes
// 1 (count 2, index 6) and 1 (count 4, cut short by the line's end: the index stays 6).
TEST(UtlJlsDecoder, OnlyARunEndingExactlyAtTheLineEndRaisesTheRunIndex) {
  JlsTile_t tile({0xFE}, 3, 3, 1000, 0);
  ASSERT_EQ(MDB_OK, tile.Line(0));
  EXPECT_EQ(3, tile.Dec().run_index);
  ASSERT_EQ(MDB_OK, tile.Line(1));
  EXPECT_EQ(5, tile.Dec().run_index);
  ASSERT_EQ(MDB_OK, tile.Line(2));
  EXPECT_EQ(6, tile.Dec().run_index);
  EXPECT_EQ(std::vector<uint16_t>(3, 0), tile.Current());
  EXPECT_EQ(std::vector<uint16_t>(3, 0), tile.Previous());
}

// Line [5, 7] with maximum 1000 (A starts at 16, so k = 4):
//   column 1: Ra = Rb = 0, run mode: 0 bit, no remainder bits (J = 0): run of 0;
//     interruption of type 1 (Ra = Rb): TEMP 16, k 4; value 9 = 1 1001 (no zeros); map 0;
//     P = 9 + 1 = 10, Errval 5: Rx = 0 + 5.
//   column 2: Ra 5, Rb 0: regular; Px = 5 + 0 - 0 = 5; k 4; value 3 = 1 0011; Errval -2;
//     Ra > Rb: Rx = 5 - (-2) = 7.
// Bits 0 11001 10011, padded: 0x66 0x60.
TEST(UtlJlsDecoder, HandCodedLineWithRunInterruptionAndRegularSample) {
  JlsTile_t tile({0x66, 0x60}, 2, 1, 1000, 0);
  ASSERT_EQ(MDB_OK, tile.Line(0));
  EXPECT_EQ((std::vector<uint16_t>{5, 7}), tile.Current());
  EXPECT_EQ(20, tile.Dec().a[3]);  // 16 + |5| - 1
  EXPECT_EQ(18, tile.Dec().a[1]);  // 16 + |-2|
  EXPECT_EQ(2, tile.Dec().n[1]);
  EXPECT_EQ(0, tile.Dec().bn[1]);  // B -2 is at -N (2 after the count): + N
  // The builder's encoder writes the same bits.
  EXPECT_EQ((Bytes{0x66, 0x60}), tlx::mapbuild::dem::EncodeTile({5, 7}, 2, 1, 1000, 0));
  EXPECT_EQ((Bytes{0xF0}), tlx::mapbuild::dem::EncodeTile({0, 0, 0, 0}, 4, 1, 1000, 0));
}

// Random tiles of random sizes, maxima and error bounds: smooth parts (runs), noise (regular
// mode), plateaus at the maximum and wide lines; the decoder gives back the encoder's
// reconstruction, which for an error bound of 0 is the tile itself and otherwise lies within
// the bound.
TEST(UtlJlsDecoder, RandomTilesDecodeToWhatTheEncoderWasGiven) {
  std::mt19937 random(115);
  for (int round = 0; round < 120; ++round) {
    uint16_t const width = static_cast<uint16_t>(round == 0 ? 3000 : 1 + random() % 70);
    uint16_t const height = static_cast<uint16_t>(round == 0 ? 3 : 1 + random() % 40);
    uint16_t const maxval = static_cast<uint16_t>(std::vector<int>{1, 3, 15, 159, 255, 1000, 4095, 30000}[random() % 8]);
    uint16_t const near = static_cast<uint16_t>(round % 3 == 0 ? random() % 4 : 0);
    std::vector<uint16_t> samples(std::size_t{width} * height);
    int const style = static_cast<int>(random() % 4);
    int level = static_cast<int>(random() % (maxval + 1u));
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (style == 0) level = static_cast<int>(random() % (maxval + 1u));               // noise
      if (style == 1 && random() % 6 == 0) level += static_cast<int>(random() % 5) - 2;  // plateaus
      if (style == 2) level = (i / 7) % 2 ? maxval : 0;                                  // extremes
      if (style == 3) level += static_cast<int>(random() % 3) - 1;                       // a walk
      level = std::clamp(level, 0, int{maxval});
      samples[i] = static_cast<uint16_t>(level);
    }
    std::vector<uint16_t> expected;
    Bytes const coded = tlx::mapbuild::dem::EncodeTile(samples, width, height, maxval, near, &expected);
    JlsTile_t tile(coded, width, height, maxval, near);
    for (uint16_t row = 0; row < height; ++row) {
      ASSERT_EQ(MDB_OK, tile.Line(row)) << round << " row " << row;
      std::vector<uint16_t> const want(expected.begin() + std::ptrdiff_t{row} * width,
                                       expected.begin() + std::ptrdiff_t{row + 1} * width);
      ASSERT_EQ(want, tile.Current()) << round << " row " << row;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
      ASSERT_LE(std::abs(int{samples[i]} - int{expected[i]}), near) << round << " sample " << i;
    }
    // Asking for an earlier line restarts the tile; the same line again decodes nothing.
    uint16_t const back = static_cast<uint16_t>(random() % height);
    ASSERT_EQ(MDB_OK, tile.Line(back));
    int const reads = tile.Memory().reads;
    ASSERT_EQ(MDB_OK, tile.Line(back));
    EXPECT_EQ(reads, tile.Memory().reads);
    EXPECT_EQ(std::vector<uint16_t>(expected.begin() + std::ptrdiff_t{back} * width,
                                    expected.begin() + std::ptrdiff_t{back + 1} * width),
              tile.Current());
  }
}

// Coded bytes that no encoder writes: all zeros (a prefix beyond its limit), all ones (runs
// to every line's end), random bytes, too few bytes; each line ends with a status, and the
// line buffers are never written past their width + 3 entries.
TEST(UtlJlsDecoder, DamagedInputEndsWithStatusCodes) {
  std::mt19937 random(7);
  std::vector<Bytes> inputs = {Bytes(600, 0x00), Bytes(600, 0xFF), Bytes{}, Bytes{0x80}};
  for (int i = 0; i < 40; ++i) {
    Bytes b(1 + random() % 1200);
    for (uint8_t& x : b) x = static_cast<uint8_t>(random());
    inputs.push_back(b);
  }
  int failures = 0;
  for (Bytes const& input : inputs) {
    for (uint16_t maxval : {uint16_t{1}, uint16_t{200}, uint16_t{65534}}) {
      uint16_t const width = 37, height = 25;
      std::vector<uint16_t> a(width + 3u + 8, 0xABCD), b(width + 3u + 8, 0xABCD);
      uint16_t* prev = a.data();
      uint16_t* cur = b.data();
      UTL_jls_expand_type dec{};
      Memory_t memory{input};
      dec.width = width, dec.height = height, dec.maxval = maxval, dec.near = maxval == 200 ? 1 : 0;
      dec.reader = ReadMemory, dec.source = &memory, dec.line = 0xFFFF;
      unsigned status = MDB_OK;
      for (uint16_t row = 0; row < height && status == MDB_OK; ++row) {
        status = UTL_jls_read_to_line(&prev, &cur, &dec, row);
        EXPECT_TRUE(status == MDB_OK || status == MDB_NO_ROOM || status == MDB_NONE) << status;
        if (status == MDB_OK) {
          for (uint16_t x = 1; x <= width; ++x) ASSERT_LE(cur[x], maxval);
        }
      }
      failures += status != MDB_OK;
      for (std::size_t i = width + 3u; i < a.size(); ++i) {
        ASSERT_EQ(0xABCD, a[i]);
        ASSERT_EQ(0xABCD, b[i]);
      }
    }
  }
  EXPECT_GT(failures, 0);
  // Maximum 65535 without an error bound has a range beyond 16 bits: refused.
  JlsTile_t wide({0x00}, 4, 1, 65535, 0);
  EXPECT_EQ(MDB_NO_ROOM, wide.Line(0));
}

}  // namespace unt_dem_decoder_test
