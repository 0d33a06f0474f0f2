// The CRC routines against the standard check values, against Python's binascii.crc32 and
// against a bitwise CRC-16 computed here without a table.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "TLX_Spawn.h"
#include "UTL_Crc.h"

namespace {

// The nine ASCII digits over which published CRC check values are computed.
const std::string kCheck = "123456789";

// Shows the order CRC-32 needs: start with all ones, step once per byte, invert once at the very
// end.
uint32_t Crc32(const std::vector<unsigned char>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = utl::Crc_t::UpdateCrc32Byte(crc, b);
  return utl::Crc_t::CompleteCrc32Byte(crc);
}

// Reflected CRC-16 with the CCITT polynomial, one bit at a time.
uint16_t BitwiseCrc16(uint16_t crc, const std::vector<unsigned char>& bytes) {
  for (unsigned char b : bytes) {
    crc ^= b;
    // Eight such shifts after mixing in a byte equal one table step, since each table entry holds
    // the outcome of these shifts for one byte value.
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1);
  }
  return crc;
}

std::vector<unsigned char> RandomBytes(std::mt19937& random, std::size_t n) {
  std::vector<unsigned char> bytes(n);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
  std::string out;
  char digits[3];
  for (unsigned char b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    out += digits;
  }
  return out;
}

TEST(UtlCrcTest, CheckValues) {
  const std::vector<unsigned char> check(kCheck.begin(), kCheck.end());
  EXPECT_EQ(Crc32(check), 0xCBF43926u);
  EXPECT_EQ(utl::Crc_t::UpdateCrc16(0, check.data(), 9, 1), 0x2189);                      // KERMIT
  // The inversion works on a promoted int and also sets the upper bits: 0x6F91 becomes 0xFFFF906E,
  // and the cast cuts it back to 0x906E.
  EXPECT_EQ(static_cast<uint16_t>(~utl::Crc_t::UpdateCrc16(0xFFFF, check.data(), 9, 1)), 0x906E);
  uint16_t byteWise = 0;
  for (unsigned char b : check) byteWise = utl::Crc_t::UpdateCrc16Byte(byteWise, b);
  EXPECT_EQ(byteWise, 0x2189);
}

TEST(UtlCrcTest, Crc32AgreesWithPython) {
  std::mt19937 random(7);
  // Prints one line of eight lowercase hex digits per argument, the same form the expected text is
  // built in below.
  std::string script = "import binascii,sys\nfor h in sys.argv[1:]: print('%08x' % binascii.crc32(bytes.fromhex(h)))\n";
  std::vector<std::string> command = {"/usr/bin/python3", "-c", script};
  std::vector<std::vector<unsigned char>> buffers;
  // Length 0 passes an empty argument and must give 00000000, the start value of all ones
  // inverted.
  for (std::size_t n : {0u, 1u, 3u, 255u, 256u, 1000u, 4097u}) {
    buffers.push_back(RandomBytes(random, n));
    command.push_back(Hex(buffers.back()));
  }
  int status = -1;
  const std::string out = tlx::test::SpawnOutput(command, &status);
  ASSERT_EQ(status, 0);
  std::string expected;
  char line[16];
  for (const auto& b : buffers) {
    std::snprintf(line, sizeof line, "%08x\n", Crc32(b));
    expected += line;
  }
  EXPECT_EQ(out, expected);
}

TEST(UtlCrcTest, Crc16AgreesWithBitwiseComputation) {
  std::mt19937 random(11);
  for (std::size_t n : {1u, 2u, 17u, 512u, 3001u}) {
    const auto bytes = RandomBytes(random, n);
    // The arbitrary third start value stands for a running CRC carried over from earlier data.
    for (uint16_t start : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x1234}}) {
      EXPECT_EQ(utl::Crc_t::UpdateCrc16(start, bytes.data(), static_cast<uint32_t>(n), 1), BitwiseCrc16(start, bytes))
          << n << " bytes from " << start;
    }
  }
}

TEST(UtlCrcTest, StrideAndEmptyLength) {
  const std::vector<unsigned char> five = {0x10, 0xAA, 0x20, 0xBB, 0x30};
  // Stride 2 reads positions 0, 2 and 4; stride 3 below reads 0 and 3, because 6 is past the end.
  EXPECT_EQ(utl::Crc_t::UpdateCrc16(0x5A5A, five.data(), 5, 2), BitwiseCrc16(0x5A5A, {0x10, 0x20, 0x30}));
  EXPECT_EQ(utl::Crc_t::UpdateCrc16(0x5A5A, five.data(), 5, 3), BitwiseCrc16(0x5A5A, {0x10, 0xBB}));
  EXPECT_EQ(utl::Crc_t::UpdateCrc16(0x5A5A, five.data(), 0, 1), 0x5A5A);
  // With length 0 the pointer is never read, so null is allowed and the start value comes back
  // unchanged.
  EXPECT_EQ(utl::Crc_t::UpdateCrc16(0x5A5A, nullptr, 0, 2), 0x5A5A);
}

}  // namespace
