// Directory filters: always inclusive (an empty one passes nothing), merging insertions,
// unions that keep this filter's element, and the element layout the search index reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "MPL_MdrFilter.h"

namespace mpl_mdr_filter_tests {

using mpl::MdrFilter_t;
using mpl::MdrFilterElement_t;
using Contents_t = std::vector<std::pair<unsigned, uint32_t>>;

// Flattens a filter into (type, subtype mask) pairs in iteration order, so comparing the result
// with a list checks the order of the types as well as their masks.
Contents_t Contents(MdrFilter_t const& filter) {
  Contents_t contents;
  for (MdrFilterElement_t const& element : filter) contents.emplace_back(element.Type(), element.Subtypes());
  return contents;
}

TEST(MplMdrFilter, EmptyFilterPassesNothing) {
  const MdrFilter_t empty;
  // Steps of 17 reach both ends of the range, 0 and 255 (15 * 17). The counter is wider than a
  // byte because a uint8_t would wrap from 255 to 16 and never end the loop.
  for (unsigned type = 0; type < 256; type += 17) {
    EXPECT_FALSE(empty.has(static_cast<uint8_t>(type)));
    EXPECT_FALSE(empty.has(static_cast<uint8_t>(type), 0));
  }
  // A subtype selects one of 32 mask bits, modulo 32: 33 sets bit 1, so asking for 1 or for 33
  // succeeds while 0 asks for the clear bit 0.
  const MdrFilter_t one(MdrFilterElement_t(0x2A, uint8_t{33}));
  EXPECT_TRUE(one.has(0x2A));
  EXPECT_TRUE(one.has(0x2A, 1));
  EXPECT_TRUE(one.has(0x2A, 33));
  EXPECT_FALSE(one.has(0x2A, 0));
  EXPECT_FALSE(one.has(0x2B));
}

TEST(MplMdrFilter, InsertMergesEraseRemovesAndTheArrayKeepsTheFirst) {
  MdrFilter_t filter(MdrFilterElement_t(0x2A, uint8_t{1}));
  filter.insert(MdrFilterElement_t(0x2A, uint8_t{3}));
  // Bits 1 and 3 together: 0x2 | 0x8 = 0xA. The array constructor below does not merge, so the
  // second 0x2A element is dropped and 0x2 remains.
  EXPECT_EQ(Contents(filter), (Contents_t{{0x2A, 0xA}}));
  const MdrFilterElement_t array[] = {MdrFilterElement_t(0x2A, uint8_t{1}), MdrFilterElement_t(0x2A, uint8_t{3})};
  EXPECT_EQ(Contents(MdrFilter_t(array, 2)), (Contents_t{{0x2A, 0x2}}));
  // 36 falls on the same bit as 4, leaving bits 0 and 4: 0x1 | 0x10 = 0x11. With a count of 0 the
  // mask stays empty.
  const uint8_t subtypes[] = {0, 4, 36};
  EXPECT_EQ(MdrFilterElement_t(7, subtypes, 3).Subtypes(), 0x11u);
  EXPECT_TRUE(MdrFilterElement_t(7, subtypes, 0).empty());

  // A type inserted without subtypes gets the full mask, and erasing a type that is not present
  // changes nothing.
  filter.insert(0x10);
  filter.erase(0x2A, 1);
  filter.erase(0x99);
  EXPECT_EQ(Contents(filter), (Contents_t{{0x10, 0xFFFFFFFF}, {0x2A, 0x8}}));
  // Bit 3 is the last one left of 0x2A; clearing it removes the whole element, so no pair with a
  // zero mask remains.
  filter.erase(0x2A, 3);
  filter.erase(0x10);
  EXPECT_EQ(Contents(filter), Contents_t{});
}

TEST(MplMdrFilter, UnionKeepsThisFiltersElement) {
  const MdrFilter_t a(MdrFilterElement_t(0x2A, uint8_t{1}));
  // The argument's type picks the constructor: a uint8_t is a subtype number, a uint32_t the mask
  // itself.
  const MdrFilterElement_t others[] = {MdrFilterElement_t(0x2A, uint8_t{3}), MdrFilterElement_t(0x2B, 0xFFFFFFFFu)};
  const MdrFilter_t b(others, 2);
  const Contents_t expected{{0x2A, 0x2}, {0x2B, 0xFFFFFFFF}};
  EXPECT_EQ(Contents(a + b), expected);
  MdrFilter_t sum = a;
  sum += b;
  EXPECT_EQ(Contents(sum), expected);
  // Source and target are the same object here, and the union must leave it unchanged.
  sum += sum;
  EXPECT_EQ(Contents(sum), expected);
}

TEST(MplMdrFilter, RangeConstructorCoversBothEnds) {
  const MdrFilter_t fifteen(1, 15);
  ASSERT_EQ(fifteen.size(), 15u);
  for (MdrFilterElement_t const& element : fifteen) EXPECT_EQ(element.Subtypes(), 0xFFFFFFFFu);
  EXPECT_EQ(fifteen.begin()->Type(), 1);
  // The upper end is the largest type a byte holds, and it must still be included; a reversed
  // range gives an empty filter.
  EXPECT_EQ(Contents(MdrFilter_t(254, 255)), (Contents_t{{254, 0xFFFFFFFF}, {255, 0xFFFFFFFF}}));
  EXPECT_EQ(MdrFilter_t(5, 3).size(), 0u);
}

TEST(MplMdrFilterDeathTest, ElementsOfTwoTypesDoNotAdd) {
  MdrFilterElement_t element(1, uint8_t{1});
  element += MdrFilterElement_t(1, uint8_t{2});
  EXPECT_EQ(element.Subtypes(), 0x6u);
  // The death check runs its statement in a child process, so the element here keeps its mask.
  EXPECT_DEATH(element += MdrFilterElement_t(2, uint8_t{1}), "");
}

// The search index reads the elements in place: 16 bytes of work fields, the group at 16,
// the mask at 20, 4 bytes of work fields at 24; the work fields of a new element are zero.
TEST(MplMdrFilter, ElementLayoutIsTheIndexs) {
  EXPECT_EQ(sizeof(MdrFilterElement_t), 28u);
  EXPECT_EQ(alignof(MdrFilterElement_t), 4u);
  // Checks an element built directly and one copied out of a filter, since storing it must leave
  // the work fields zero too.
  for (MdrFilterElement_t const& element :
       {MdrFilterElement_t(0xAB, 0x12345678u), *MdrFilter_t(MdrFilterElement_t(0xAB, 0x12345678u)).begin()}) {
    unsigned char bytes[sizeof(MdrFilterElement_t)];
    std::memcpy(bytes, &element, sizeof bytes);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << "work byte " << i;
    EXPECT_EQ(bytes[16], 0xAB);
    uint32_t mask = 0;
    std::memcpy(&mask, bytes + 20, 4);
    EXPECT_EQ(mask, 0x12345678u);
    for (int i = 24; i < 28; ++i) EXPECT_EQ(bytes[i], 0) << "work byte " << i;
  }
  // The array that a feature search hands over is the elements in ascending type order.
  const MdrFilterElement_t unordered[] = {MdrFilterElement_t(9, uint8_t{1}), MdrFilterElement_t(3, uint8_t{2})};
  const MdrFilter_t filter(unordered, 2);
  // Copying into a vector makes the elements contiguous, so the distance between neighbours is the
  // stride of the array.
  const std::vector<MdrFilterElement_t> handed(filter.begin(), filter.end());
  EXPECT_EQ(reinterpret_cast<unsigned char const*>(&handed[1]) - reinterpret_cast<unsigned char const*>(&handed[0]),
            28);
  EXPECT_EQ(handed[0].Type(), 3);
  EXPECT_TRUE(mpl::operator<(handed[0], handed[1]));
  EXPECT_FALSE(handed[1].LessThan(handed[0]));
}

}  // namespace mpl_mdr_filter_tests
