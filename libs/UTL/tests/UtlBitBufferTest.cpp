// The bit writer: single cases from a table, the dry run against a real one, and random
// fields read back by a plain least-significant-bit-first reader written here.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "UTL_BitBuffer.h"

namespace utl_bit_buffer_test {

using Bytes = std::vector<unsigned char>;
using Buffer = UTL::bit_buffer<>;

// One scenario with the state expected after it. The same expectations serve the real run and the
// dry run, except that the dry run must leave the container empty.
struct Case_t {
  char const* name;
  std::function<void(Buffer&, std::vector<uint32_t>&)> run;  // records each call's result
  Bytes bytes;
  std::vector<uint32_t> results;
  uint32_t bit_count;
  // A value of 8 means no byte is open, so the next append of at least one bit opens a new one.
  uint8_t bit_pos;
};

TEST(UtlBitBuffer, Cases) {
  std::vector<Case_t> const cases = {
      {"zero bits on a fresh buffer", [](Buffer& b, auto& r) { r.push_back(b.append_value(7, 0)); }, {}, {0}, 0, 8},
      {"zero bits inside a byte",
       [](Buffer& b, auto& r) {
         r.push_back(b.append_value(1, 3));
         r.push_back(b.append_value(0xFF, 0));
         // A width of zero must neither open a byte nor disturb the three bits already there, in
         // either bit order.
         r.push_back(b.reverse_append_value(0xFF, 0));
       },
       {0x01}, {1, 0, 0}, 3, 3},
      {"eight ones",
       [](Buffer& b, auto& r) {
         for (int i = 0; i < 8; ++i) r.push_back(b.append_value(1, 1));
       },
       {0xFF}, {1, 0, 0, 0, 0, 0, 0, 0}, 8, 8},
      {"32 bits", [](Buffer& b, auto& r) { r.push_back(b.append_value(0x12345678, 32)); }, {0x78, 0x56, 0x34, 0x12}, {4}, 32, 8},
      {"32 bits reversed", [](Buffer& b, auto& r) { r.push_back(b.reverse_append_value(0x12345678, 32)); },
       {0x12, 0x34, 0x56, 0x78}, {4}, 32, 8},
      {"reverse flag", [](Buffer& b, auto& r) {
         b.reverse = true;
         r.push_back(b.append_value(0x1234, 16));
       }, {0x12, 0x34}, {2}, 16, 8},
      {"fields across a byte",
       [](Buffer& b, auto& r) {
         r.push_back(b.append_value(5, 3));
         r.push_back(b.append_value(1, 1));
         // The first two fields leave 0x0D with four bits used. Of these nine ones, four fill the
         // upper half, giving 0xFD, and five go into a new byte as 0x1F: 13 bits in all, position
         // 5.
         r.push_back(b.append_value(0x1FF, 9));
       },
       {0xFD, 0x1F}, {1, 0, 1}, 13, 5},
      {"value bits above the width are dropped", [](Buffer& b, auto& r) { r.push_back(b.append_value(0xF3, 2)); }, {0x03}, {1}, 2, 2},
      {"clear one of 12 bits",
       [](Buffer& b, auto&) {
         b.append_value(0xABC, 12);
         // The 12 bits lie as 0xBC, 0x0A; dropping the first byte leaves 0x0A with its upper half
         // still free.
         b.clear_lead_bytes(1);
       },
       {0x0A}, {}, 4, 4},
      {"clear two of 12 bits",
       [](Buffer& b, auto&) {
         b.append_value(0xABC, 12);
         // Two bytes cover all 12 bits, so the buffer returns to its initial state and the
         // half-filled byte is not continued.
         b.clear_lead_bytes(2);
       },
       {}, {}, 0, 8},
      {"clear zero inside a byte",
       [](Buffer& b, auto&) {
         b.append_value(0x5, 4);
         b.clear_lead_bytes(0);
       },
       {0x05}, {}, 4, 4},
      {"clear all", [](Buffer& b, auto&) {
         b.append_value(0xFFFF, 16);
         // Such a count must be caught before it is multiplied by 8, which would wrap in 32 bits.
         b.clear_lead_bytes(0xFFFFFFFFu);
       }, {}, {}, 0, 8},
      {"write on after a clear",
       [](Buffer& b, auto& r) {
         b.append_value(0xABC, 12);
         b.clear_lead_bytes(1);
         // Fills the free upper half of the remaining 0x0A, giving 0xFA without opening a byte;
         // the bit after it opens the next one.
         r.push_back(b.append_value(0xF, 4));
         r.push_back(b.append_value(0x1, 1));
       },
       {0xFA, 0x01}, {0, 1}, 9, 1},
  };
  for (auto const& c : cases) {
    for (bool count_only : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (count_only ? " (count only)" : ""));
      Bytes bytes;
      Buffer b(&bytes, count_only);
      std::vector<uint32_t> results;
      c.run(b, results);
      EXPECT_EQ(bytes, count_only ? Bytes{} : c.bytes);
      EXPECT_EQ(results, c.results);
      EXPECT_EQ(b.bit_count, c.bit_count);
      EXPECT_EQ(b.bit_pos, c.bit_pos);
    }
  }
}

// An independent reader: bit i of the stream is bit (i mod 8) of byte (i div 8).
uint32_t ReadBits(Bytes const& bytes, uint64_t& at, uint32_t n) {
  uint32_t v = 0;
  // The position belongs to the caller and moves on with every bit, so successive calls read
  // successive fields.
  for (uint32_t i = 0; i < n; ++i, ++at) v |= uint32_t{(bytes[at / 8] >> (at % 8)) & 1u} << i;
  return v;
}

TEST(UtlBitBuffer, RandomFieldsReadBack) {
  std::mt19937 rng(1411);
  for (int round = 0; round < 50; ++round) {
    Bytes bytes;
    Buffer b(&bytes);
    std::vector<std::pair<uint32_t, uint32_t>> fields;
    uint32_t opened = 0;
    for (int i = 0; i < 200; ++i) {
      uint32_t const width = rng() % 33;
      // Width 32 gets its own mask because shifting a 32-bit one by 32 is undefined.
      uint32_t const value = width == 0 ? 0 : static_cast<uint32_t>(rng() & (width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u));
      fields.emplace_back(value, width);
      // For widths below 16 this sets stray bits above the field; the reader below would find them
      // in later fields if the writer did not mask them off.
      opened += b.append_value(value | (width < 32 ? 0xDEAD0000u << width : 0u), width);
    }
    // A partly filled last byte counts as a whole one: 13 bits take (13 + 7) / 8 = 2 bytes.
    ASSERT_EQ(bytes.size(), (b.bit_count + 7) / 8);
    ASSERT_EQ(opened, bytes.size());
    uint64_t at = 0;
    for (auto const& [value, width] : fields) ASSERT_EQ(ReadBits(bytes, at, width), value) << "width " << width;
  }
}

}  // namespace utl_bit_buffer_test
