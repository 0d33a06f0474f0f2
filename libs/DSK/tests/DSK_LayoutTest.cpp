// The bytes below the directory: geometry ladder, packed part number, partition
// descriptors, the first sector's checks, the mask and the block cache at the end of the
// medium.
#include <gtest/gtest.h>

#include <cstring>

#include "BASE_Utf.h"
#include "BIN_MemStream.h"
#include "DSK_Cache.h"
#include "DSK_Exception.h"
#include "DSK_FirstImageSector.h"
#include "DSK_Geometry.h"
#include "DSK_TestSupport.h"
#include "FIL_Exception.h"

namespace dsk_layout_test {

using dsk_test::Bytes;
using dsk_test::MemoryMedia_t;

struct GeometryCase {
  uint32_t bytes;
  int sectors, heads, cylinders;
};

TEST(DskLayoutTest, LargestGeometryFittingIn) {
  const GeometryCase cases[] = {{512, 1, 1, 1},        {1023, 1, 1, 1},     {1024, 1, 1, 2},
                                {524800, 2, 1, 512},   {1048576, 2, 1, 1024}, {4294967295u, 32, 256, 1023}};
  for (const auto& c : cases) {
    const dsk::Geometry_t g = dsk::LargestGeometryFittingIn(c.bytes);
    EXPECT_EQ(g, dsk::Geometry_t(static_cast<uint8_t>(c.sectors), static_cast<uint16_t>(c.heads),
                                 static_cast<uint16_t>(c.cylinders)))
        << c.bytes << " -> " << int(g.Sectors()) << "," << g.Heads() << "," << g.Cylinders();
    EXPECT_LE(uint64_t{g.Capacity()} * 512, c.bytes);
  }
  EXPECT_EQ(dsk::LargestGeometryFittingIn(1048576).Capacity(), 2048u);
  EXPECT_THROW(dsk::LargestGeometryFittingIn(511), base::except::OutOfRange_t);
}

TEST(DskLayoutTest, GeometryLadderEndsAndSteps) {
  dsk::Geometry_t g;
  EXPECT_THROW(--g, base::except::OutOfRange_t);
  g = dsk::Geometry_t(1, 1, 1024);
  ++g;
  EXPECT_EQ(g, dsk::Geometry_t(2, 1, 513));
  --g;
  --g;
  EXPECT_EQ(g, dsk::Geometry_t(2, 1, 511));
  g = dsk::Geometry_t(32, 256, 1024);
  EXPECT_EQ(g.Capacity(), 8388608u);
  EXPECT_THROW(++g, base::except::OutOfRange_t);
  // 32 sectors x 16 heads: the doubling of the heads comes after the sectors.
  g = dsk::Geometry_t(32, 1, 1024);
  ++g;
  EXPECT_EQ(g, dsk::Geometry_t(32, 2, 513));
}

TEST(DskLayoutTest, BestGeometry) {
  EXPECT_EQ(dsk::BestGeometry(1), dsk::Geometry_t(4, 16, 16));
  EXPECT_EQ(dsk::BestGeometry(1025), dsk::Geometry_t(4, 16, 32));
  EXPECT_EQ(dsk::BestGeometry(4194304), dsk::Geometry_t(32, 128, 1024));
  EXPECT_DEATH(dsk::BestGeometry(4194305), "");
}

TEST(DskLayoutTest, PackedPartNumber) {
  unsigned char field[9] = {};
  dsk::PackString(L"000-00000-00", field + 8);
  const unsigned char expected[9] = {0x10, 0xD4, 0x40, 0x10, 0x04, 0x41, 0x0D, 0x04, 0x41};
  EXPECT_EQ(0, std::memcmp(field, expected, 9));
  EXPECT_EQ(dsk::UnpackString(field + 8, 9), L"000-00000-00");
  dsk::PackString(L"AZ_ 9-X_0123", field + 8);
  EXPECT_EQ(dsk::UnpackString(field + 8, 9), L"AZ_ 9-X_0123");
  // A short text leaves the bits it does not cover as they were.
  unsigned char ones[11];
  std::memset(ones, 0xFF, sizeof ones);
  dsk::PackString(L"0", ones + 9);
  EXPECT_EQ(ones[0], 0xFF);
  EXPECT_EQ(ones[10], 0xFF);
  EXPECT_EQ(dsk::UnpackString(ones + 9, 9).substr(0, 2), L"0_");
}

TEST(DskLayoutTest, DescriptorBytes) {
  const dsk::Geometry_t geometry(2, 1, 1024);
  dsk::PartitionRecord_t table;
  table.Append(2048, geometry);
  unsigned char bytes[512] = {};
  bin::omemstream out(bytes);
  table.Write(out);
  const unsigned char expected[16] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xC2, 0xFF,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00};
  EXPECT_EQ(0, std::memcmp(bytes + 315, expected, 16));
  EXPECT_EQ(bytes[315 + 64], 0x55);
  EXPECT_EQ(bytes[315 + 65], 0xAA);
  bin::imemstream in(bytes);
  dsk::PartitionRecord_t back;
  back.Read(in, geometry);
  ASSERT_EQ(back.Descriptors().size(), 1u);
  EXPECT_EQ(back.Descriptors()[0].Count(), 2048u);
}

TEST(DskLayoutTest, FirstSectorRoundTrip) {
  dsk::FirstImageSector_t first(dsk::Geometry_t(16, 4, 10));
  first.Header().SetVersion(305);
  first.Boot() = dsk::BootRecord_t(100, L"A label longer than twenty characters", first.Header().Geometry(), 1);
  first.AppendPartition(200, true);
  first.AppendPartition(40, false);
  unsigned char sector[512];
  first.Write(sector);
  const dsk::FirstImageSector_t back(sector, 0);
  EXPECT_EQ(back.Header().Version(), L"3.05");
  EXPECT_EQ(back.Header().Flags(), 0);
  EXPECT_EQ(back.Boot().Label(), L"A label longer than twenty characters");
  EXPECT_EQ(back.Boot().BlockSize(), 1024u);
  EXPECT_EQ(back.Partitions().Descriptors().size(), 2u);
  EXPECT_EQ(back.Partitions().Descriptors()[1].Start(), 200u);
  EXPECT_EQ(back.UnpartitionedSectors(), 640u - 240u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(sector + 16), 6), "DSKIMG");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(sector + 65), 6), "TALVEX");
}

// A label is held in 50 bytes of UTF-8: a longer one loses whole characters only, and the
// field keeps its blank padding.
TEST(DskLayoutTest, LongLabelsAreCutAtACharacterBoundary) {
  const dsk::Geometry_t geometry(16, 4, 10);
  const struct {
    std::wstring label;
    std::wstring expected;
  } cases[] = {
      {std::wstring(49, L'A') + L"\u00E9", std::wstring(49, L'A')},                 // 2 bytes over the edge
      {std::wstring(48, L'B') + L"\u20AC", std::wstring(48, L'B')},                 // 3 bytes from byte 48
      {std::wstring(47, L'C') + L"\u20ACZ", std::wstring(47, L'C') + L"\u20AC"},   // ends exactly at 50
      {std::wstring(25, L'\u00E9') + L"x", std::wstring(25, L'\u00E9')},
  };
  for (const auto& c : cases) {
    dsk::FirstImageSector_t first(geometry);
    first.Boot() = dsk::BootRecord_t(100, c.label, geometry, 0);
    first.AppendPartition(200, true);
    unsigned char sector[512];
    first.Write(sector);
    const dsk::FirstImageSector_t back(sector, 0);
    EXPECT_EQ(back.Boot().Label(), c.expected);
    // The two parts of the field (record bytes 9-28 and 37-66) hold no byte of a cut character.
    const std::string bytes = std::string(reinterpret_cast<char*>(sector + 64 + 9), 20) +
                              std::string(reinterpret_cast<char*>(sector + 64 + 37), 30);
    const std::string wanted = base::string::ToUtf8(c.expected);
    EXPECT_EQ(bytes, wanted + std::string(50 - wanted.size(), ' '));
  }
}

// Each damaged first sector is refused with dsk::BadStream_t.
TEST(DskLayoutTest, MalformedFirstSectors) {
  dsk::FirstImageSector_t first(dsk::Geometry_t(16, 4, 10));
  first.Boot() = dsk::BootRecord_t(100, L"X", first.Header().Geometry(), 0);
  first.AppendPartition(100, true);
  unsigned char good[512];
  first.Write(good);
  struct Damage {
    const char* what;
    std::size_t offset;
    unsigned char value;
  };
  const Damage damages[] = {{"sector size", 23, 0x01},       {"zero sectors", 24, 0},     {"256 sectors", 25, 1},
                            {"zero heads", 26, 0},           {"zero cylinders", 28, 0},   {"boot tag", 66, 'x'},
                            {"sector exponent", 97, 10},     {"boot indicator", 446, 0x80}, {"partition type", 450, 6},
                            {"start position", 448, 9},      {"end position", 451, 3},   {"not at sector 0", 454, 1},
                            {"signature", 510, 0x54},        {"boot heads", 93, 5},       {"boot sectors", 95, 3}};
  for (const Damage& d : damages) {
    unsigned char bad[512];
    std::memcpy(bad, good, 512);
    bad[d.offset] = d.value;
    EXPECT_THROW(dsk::FirstImageSector_t(bad, 0), dsk::BadStream_t) << d.what;
  }
  EXPECT_NO_THROW(dsk::FirstImageSector_t(good, 0));
  // An empty slot among the four is skipped; a descriptor that leaves a gap is refused.
  first.AppendPartition(50, true);
  first.Write(good);
  unsigned char moved[512];
  std::memcpy(moved, good, 512);
  std::memcpy(moved + 446 + 32, good + 446 + 16, 16);
  std::memset(moved + 446 + 16, 0, 16);
  const dsk::FirstImageSector_t skipped(moved, 0);
  ASSERT_EQ(skipped.Partitions().Descriptors().size(), 2u);
  EXPECT_EQ(skipped.Partitions().Descriptors()[1].Start(), 100u);
  dsk::PartitionRecord_t gapped;
  gapped.Append(100, first.Header().Geometry());
  gapped.Append(50, first.Header().Geometry());
  gapped.Descriptors()[1] = dsk::PartitionDescriptor_t(101, 50, first.Header().Geometry());
  bin::omemstream out(moved + 131);
  gapped.Write(out);
  EXPECT_THROW(dsk::FirstImageSector_t(moved, 0), dsk::BadStream_t);
}

TEST(DskLayoutTest, ZeroAndShortMediaFail) {
  for (std::size_t size : {std::size_t{0}, std::size_t{300}, std::size_t{512}}) {
    MemoryMedia_t media(Bytes(size, 0));
    EXPECT_THROW(dsk::FirstImageSector_t{media}, dsk::BadStream_t) << size;
  }
}

TEST(DskLayoutTest, MaskIsItsOwnInverse) {
  Bytes bytes(37);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  const Bytes original = bytes;
  dsk::Enigma_t<unsigned char>(0).Apply(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, original);
  dsk::Enigma_t<unsigned char>(0xA5).Apply(bytes.data(), bytes.size());
  EXPECT_NE(bytes, original);
  EXPECT_EQ(bytes[36], static_cast<unsigned char>(original[36] ^ 0xA5));
  dsk::Enigma_t<unsigned char>(0xA5).Apply(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, original);
}

// A block partly or wholly beyond the end reads as the bytes there and 0xFF; written back,
// the medium is first padded with 0xFF up to the block.
TEST(DskLayoutTest, BlocksBeyondTheEnd) {
  const dsk::BootRecord_t boot(16, L"", dsk::Geometry_t(), 0);
  MemoryMedia_t media(Bytes(512 * 2 + 100, 0x11));
  {
    dsk::Cache_t cache(media, boot, 2, 0, 1);  // partition at sector 1
    unsigned char block[512];
    cache.ReadBlock(1, block);
    EXPECT_EQ(block[99], 0x11);
    EXPECT_EQ(block[100], 0xFF);
    EXPECT_EQ(block[511], 0xFF);
    cache.ReadBlock(5, block);
    EXPECT_EQ(block[0], 0xFF);
    std::memset(block, 0x22, sizeof block);
    cache.WriteBlock(5, block);
    EXPECT_EQ(media.Data().size(), 512u * 2 + 100);  // nothing written before the cache lets go
  }
  ASSERT_EQ(media.Data().size(), 512u * 7);
  EXPECT_EQ(media.Data()[512 * 2 + 99], 0x11);
  EXPECT_EQ(media.Data()[512 * 2 + 100], 0xFF);
  EXPECT_EQ(media.Data()[512 * 6 - 1], 0xFF);
  EXPECT_EQ(media.Data()[512 * 6], 0x22);
}

TEST(DskLayoutTest, CacheEvictsLeastRecentAndWritesBackMasked) {
  const dsk::BootRecord_t boot(8, L"", dsk::Geometry_t(), 0);
  MemoryMedia_t media(Bytes(512 * 8, 0x00));
  dsk::Cache_t cache(media, boot, 2, 0x0F, 0);
  unsigned char block[512];
  std::memset(block, 0x30, sizeof block);
  cache.WriteBlock(0, block);
  cache.ReadBlock(1, block);
  EXPECT_EQ(block[0], 0x0F);  // unmasked zeros
  EXPECT_EQ(media.Data()[0], 0x00);
  cache.ReadBlock(2, block);  // block 0 leaves the cache and is written back, masked
  EXPECT_EQ(media.Data()[0], 0x3F);
  cache.ReadBlock(0, block);
  EXPECT_EQ(block[0], 0x30);
  MemoryMedia_t readOnly(Bytes(512 * 8, 0), true);
  dsk::Cache_t frozen(readOnly, boot, 2, 0, 0);
  EXPECT_THROW(frozen.WriteBlock(0, block), fil::BadFile_t);
  EXPECT_THROW(frozen.ReadBlock(8, block), fil::BadFile_t);  // growing past the extent
  EXPECT_DEATH(frozen.ReadBlock(9, block), "");
}

}  // namespace dsk_layout_test
