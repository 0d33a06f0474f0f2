// The preferred trail's tiles over a named-trail database written by sqlite3 (through the
// test map builder) and registered in the thread's registry: one query per tile, squares of
// negative coordinates, segments matched in either direction, a pool without room, and the
// least recently used tile evicted when the table is full. The pool is read by its layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_SqlFileSystem.h"
#include "RTE_PreferredTrails.h"
#include "TLX_NamedTrails.h"
#include "TLX_TestFolder.h"
#include "UNT_PtrailDb.h"

namespace unt_preferred_trails_test {

using unt_ptrail_db::Trail_t;

constexpr int32_t kSide = 1 << 19;

TEST(PreferredTrails, OneQueryPerTileAndEitherDirection) {
  Trail_t t({{7, 30, 10, 11, 100, 100, 200, 200}, {7, 31, 11, 12, 300000, 300000, 300100, 300100}});
  ASSERT_EQ(t.Open(4096), MDB_OK);
  EXPECT_EQ(t.Check(30, 10, 11, 150, 150), 1);
  EXPECT_EQ(t.Check(30, 11, 10, 150, 150), 1);  // stored from 10 to 11
  EXPECT_EQ(t.Check(30, 10, 12, 150, 150), 0);
  EXPECT_EQ(t.Check(30, 10, 11, 150, 150, 8), 0);  // another map
  EXPECT_EQ(t.Check(99, 10, 11, 150, 150), 0);     // the other trail's link
  EXPECT_EQ(t.Tiles(), 1u);
  EXPECT_EQ(t.Tile(0)->count, 2u);
  // With the segments gone from the file, the same square still answers from its tile.
  ASSERT_TRUE(tlx::mapbuild::RunSqlite(t.path, "DELETE FROM trail_segs;"));
  EXPECT_EQ(t.Check(31, 12, 11, kSide - 1, kSide - 1), 1);
  EXPECT_EQ(t.Tiles(), 1u);
  EXPECT_EQ(t.Counter(), 6u);
  // A new square queries the file, which now holds nothing.
  EXPECT_EQ(t.Check(31, 12, 11, kSide, 0), 0);
  EXPECT_EQ(t.Tiles(), 2u);
  EXPECT_EQ(t.Tile(1)->south, kSide);
  EXPECT_EQ(t.Tile(1)->count, 0u);
}

TEST(PreferredTrails, NegativeCoordinatesUseTheLowerCorner) {
  Trail_t t({{7, 40, 1, 2, -1, -1, -50, -50}, {7, 41, 2, 3, -kSide - 5, 0, -kSide - 9, 9}});
  ASSERT_EQ(t.Open(4096), MDB_OK);
  EXPECT_EQ(t.Check(40, 2, 1, -5, -kSide), 1);
  EXPECT_EQ(t.Tile(0)->south, -kSide);
  EXPECT_EQ(t.Tile(0)->west, -kSide);
  EXPECT_EQ(t.Check(41, 2, 3, -kSide - 1, 0), 1);
  EXPECT_EQ(t.Tile(1)->south, -2 * kSide);
  EXPECT_EQ(t.Tile(1)->west, 0);
}

TEST(PreferredTrails, APoolOfOnlyTheTableHasNoRoom) {
  Trail_t t({{7, 30, 10, 11, 100, 100, 200, 200}});
  uint64_t pool[300];
  EXPECT_EQ(RTE_ptrail_open_wa(&t.wa, pool, 2055, 3), MDB_FAIL);
  EXPECT_EQ(RTE_ptrail_open_wa(&t.wa, pool, 4096, 0), MDB_FAIL);
  ASSERT_EQ(t.Open(2056), MDB_OK);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Check(30, 10, 11, 150, 150 + i * kSide), -1);
  EXPECT_EQ(t.Tiles(), 0u);
}

TEST(PreferredTrails, TheTwoHundredFiftySixthTileEvictsTheLeastRecentlyUsed) {
  Trail_t t({{7, 30, 10, 11, 100, 100, 200, 200}, {7, 31, 11, 12, 200, 200, 300, 300}});
  ASSERT_EQ(t.Open(2056 + 56 + 254 * 24 + 1000), MDB_OK);
  for (int32_t i = 0; i < 255; ++i) EXPECT_EQ(t.Check(30, 10, 11, i * kSide + 1, 1), i == 0 ? 1 : 0);
  ASSERT_EQ(t.Tiles(), 255u);
  EXPECT_EQ(t.Check(31, 12, 11, 5, 5), 1);  // square 0 used again: square 1 is now the oldest
  EXPECT_EQ(t.Check(30, 10, 11, 255 * kSide + 1, 1), 0);
  ASSERT_EQ(t.Tiles(), 255u);
  EXPECT_EQ(t.Tile(0)->south, 0);
  EXPECT_EQ(t.Tile(1)->south, 2 * kSide);
  EXPECT_EQ(t.Tile(254)->south, 255 * kSide);
  for (uint32_t i = 0; i < 255; ++i) {
    auto const* tile = reinterpret_cast<uint8_t const*>(t.Tile(i));
    ASSERT_EQ(reinterpret_cast<uint8_t const*>(t.Tile(i)->segs), tile + 24) << i;
    if (i > 0) {
      auto const* before = reinterpret_cast<uint8_t const*>(t.Tile(i - 1));
      ASSERT_EQ(tile, before + 24 + 16 * t.Tile(i - 1)->count) << i;  // packed after the eviction
    }
  }
  // The moved tiles still answer without a query (square 0 keeps its segments).
  EXPECT_EQ(t.Check(30, 11, 10, 7, 7), 1);
  EXPECT_EQ(t.Tiles(), 255u);
}

}  // namespace unt_preferred_trails_test
