// Feature-type filters: the answers of `has` in a table of cases, the set operations, the
// shared filters, the cross-thread stack form, and random filters against a plain model.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "MPL_Filter.h"
#include "THR_Exception.h"
#include "THR_Stack.h"

namespace mpl_filter_tests {

using mpl::Filter_t;
using mpl::FilterElement_t;

// The element starts with mask 0, and All then sets all 32 subtype bits, giving 0xFFFFFFFF.
FilterElement_t AllOf(uint16_t type) {
  FilterElement_t element(type, {});
  element.All();
  return element;
}

// The elements of a filter as (type, mask) pairs in iteration order.
std::vector<std::pair<uint16_t, uint32_t>> Contents(Filter_t const& filter) {
  // Copies the elements as they come, so comparing the result checks their order and number as
  // well as their masks.
  std::vector<std::pair<uint16_t, uint32_t>> contents;
  for (FilterElement_t const& element : filter) contents.emplace_back(element.Type(), element.Subtypes());
  return contents;
}

using Contents_t = std::vector<std::pair<uint16_t, uint32_t>>;

// The type-only test asks whether the type is listed, the subtype test whether its mask bit is
// set; an exclusive filter turns either answer round. A filter with no elements passes everything,
// whichever clusivity it has. Subtypes count modulo 32.
TEST(MplFilter, HasAnswersAsItsClusivityAndMaskSay) {
  Filter_t emptyInclusive(Filter_t::Inclusive);
  Filter_t emptyExclusive(Filter_t::Exclusive);
  // Erasing the only subtype removes the element, so this inclusive filter goes from passing one
  // subtype to passing everything.
  Filter_t lastErased(FilterElement_t(0x30, uint8_t{2}), Filter_t::Inclusive);
  lastErased.erase(0x30, 2);
  // An element with mask 0 still counts as listed, so the filter is not empty. Inclusive, it
  // passes type 0x40 but none of its subtypes; exclusive, it does the reverse.
  Filter_t maskZeroIn(FilterElement_t(0x40, {}), Filter_t::Inclusive);
  Filter_t maskZeroEx(FilterElement_t(0x40, {}), Filter_t::Exclusive);
  // 33 modulo 32 is 1, so the mask is 0x2 and subtypes 1 and 33 cannot be told apart.
  Filter_t subtype33(FilterElement_t(0x50, uint8_t{33}), Filter_t::Inclusive);
  Filter_t inserted33(Filter_t::Inclusive);
  inserted33.insert(0x50, 33);
  // The mask starts as 0x6; erasing 33 clears bit 1 and leaves 0x4, so subtype 2 still passes.
  Filter_t erased33({FilterElement_t(0x50, {1, 2})}, Filter_t::Inclusive);
  erased33.erase(0x50, 33);
  Filter_t const& excludePoint = mpl::ExcludePointFilter();

  // The filter is held by reference, so the filters above must live as long as the table.
  struct Case_t {
    char const* what;
    Filter_t const& filter;
    uint16_t type;
    int subtype;  // -1: the type-only test
    bool passes;
  };
  const Case_t cases[] = {
      {"empty inclusive, type", emptyInclusive, 0x1234, -1, true},
      {"empty inclusive, subtype", emptyInclusive, 0x1234, 7, true},
      {"empty exclusive, type", emptyExclusive, 0, -1, true},
      {"empty exclusive, subtype", emptyExclusive, 0xFFFF, 31, true},
      {"last element erased: passes all", lastErased, 0x30, 2, true},
      {"last element erased: other type", lastErased, 0x99, -1, true},
      {"mask 0 inclusive, type", maskZeroIn, 0x40, -1, true},
      {"mask 0 inclusive, subtype", maskZeroIn, 0x40, 0, false},
      {"mask 0 inclusive, other type", maskZeroIn, 0x41, -1, false},
      {"mask 0 exclusive, type", maskZeroEx, 0x40, -1, false},
      {"mask 0 exclusive, subtype", maskZeroEx, 0x40, 5, true},
      {"mask 0 exclusive, other type", maskZeroEx, 0x41, 3, true},
      {"subtype 33 in the constructor sets bit 1", subtype33, 0x50, 1, true},
      {"subtype 33 in the constructor, bit 0 clear", subtype33, 0x50, 0, false},
      {"has(33) asks bit 1", subtype33, 0x50, 33, true},
      {"insert(33) sets bit 1", inserted33, 0x50, 1, true},
      {"erase(33) clears bit 1", erased33, 0x50, 1, false},
      {"erase(33) keeps bit 2", erased33, 0x50, 2, true},
      {"exclude point: 0x108 listed", excludePoint, 0x108, -1, false},
      {"exclude point: 0x108/0 passes", excludePoint, 0x108, 0, true},
      {"exclude point: 0x108/1 fails", excludePoint, 0x108, 1, false},
      {"exclude point: 0x107 passes", excludePoint, 0x107, -1, true},
      {"exclude point: 0x100/17 fails", excludePoint, 0x100, 17, false},
  };
  for (Case_t const& c : cases) {
    // The two forms of has can disagree for the same type, as the mask 0 cases show, so the
    // type-only form needs its own marker instead of a default subtype.
    const bool passes = c.subtype < 0 ? c.filter.has(c.type) : c.filter.has(c.type, static_cast<uint8_t>(c.subtype));
    EXPECT_EQ(passes, c.passes) << c.what;
  }
}

// The same type given twice has two outcomes: insert joins the masks, while the constructors from
// a list or an array drop the later element.
TEST(MplFilter, InsertMergesWhileTheListConstructorKeepsTheFirst) {
  Filter_t merged(FilterElement_t(0x20, uint8_t{0}), Filter_t::Inclusive);
  // The flag is true even though 0x20 was already listed, so it does not tell a new type from a
  // merged one. The masks 0x1 and 0x2 join to 0x3.
  const auto [position, flag] = merged.insert(FilterElement_t(0x20, uint8_t{1}));
  EXPECT_TRUE(flag);
  EXPECT_EQ(position->Type(), 0x20);
  EXPECT_EQ(Contents(merged), (Contents_t{{0x20, 0x3}}));
  EXPECT_TRUE(merged.insert(FilterElement_t(0x10, uint8_t{4})).second);

  const Filter_t listed({FilterElement_t(0x20, uint8_t{0}), FilterElement_t(0x20, uint8_t{1})}, Filter_t::Inclusive);
  // Subtype 1 of the second element is lost: the mask stays 0x1, where insert would have made 0x3.
  EXPECT_EQ(Contents(listed), (Contents_t{{0x20, 0x1}}));
  const FilterElement_t array[] = {FilterElement_t(0x22, uint8_t{5}), FilterElement_t(0x21, uint8_t{1}),
                                   FilterElement_t(0x22, uint8_t{6})};
  // The elements come out sorted by type although 0x22 was given first. Its mask is 0x20 from
  // subtype 5; subtype 6 is dropped.
  EXPECT_EQ(Contents(Filter_t(array, 3, Filter_t::Exclusive)), (Contents_t{{0x21, 0x2}, {0x22, 0x20}}));

  // Erasing the last subtype removes the element; erasing an absent type changes nothing.
  merged.erase(0x20, 0);
  merged.erase(0x77);
  EXPECT_EQ(Contents(merged), (Contents_t{{0x10, 0x10}, {0x20, 0x2}}));
  merged.erase(0x20, 1);
  EXPECT_EQ(Contents(merged), (Contents_t{{0x10, 0x10}}));
  merged.erase(0x10);
  EXPECT_TRUE(merged.empty());
}

// Both ends belong to the range and each type gets all subtypes; a first type above the last gives
// an empty filter, which passes everything.
TEST(MplFilter, RangeConstructorCoversBothEnds) {
  EXPECT_TRUE(Filter_t(uint16_t{5}, uint16_t{3}, Filter_t::Inclusive).empty());
  // The top of the 16-bit range is the edge case: a 16-bit counter that steps past 0xFFFF returns
  // to 0 and would never exceed the end.
  EXPECT_EQ(Contents(Filter_t(uint16_t{0xFFFE}, uint16_t{0xFFFF}, Filter_t::Inclusive)),
            (Contents_t{{0xFFFE, 0xFFFFFFFF}, {0xFFFF, 0xFFFFFFFF}}));
  const Filter_t pois(uint16_t{1}, uint16_t{325}, Filter_t::Exclusive);
  EXPECT_EQ(pois.size(), 325u);
  EXPECT_EQ(pois.begin()->Type(), 1);
  EXPECT_EQ((pois.end() - 1)->Type(), 325);
  EXPECT_TRUE(pois.exclusive());
}

// Merging filters of the same clusivity joins masks, and merging the opposite one with += takes
// bits away. The left side keeps its clusivity in both cases.
TEST(MplFilter, MergingFiltersOfEitherClusivity) {
  Filter_t inclusive({FilterElement_t(0x20, {0, 1, 2}), FilterElement_t(0x30, uint8_t{4})}, Filter_t::Inclusive);
  const Filter_t exclusive({FilterElement_t(0x20, uint8_t{1}), FilterElement_t(0x30, uint8_t{4}), AllOf(0x40)},
                           Filter_t::Exclusive);
  const Filter_t other({FilterElement_t(0x20, uint8_t{7}), AllOf(0x50)}, Filter_t::Inclusive);

  const Filter_t sum = inclusive + other;
  // For 0x20, subtypes 0 to 2 give 0x7 and subtype 7 gives 0x80, together 0x87.
  EXPECT_EQ(Contents(sum), (Contents_t{{0x20, 0x87}, {0x30, 0x10}, {0x50, 0xFFFFFFFF}}));
  EXPECT_FALSE(sum.exclusive());

  // Another clusivity removes the other's bits; the absent 0x40 changes nothing.
  inclusive += exclusive;
  // For 0x20, 0x7 without 0x2 leaves 0x5. For 0x30 the only bit goes, and the element goes with
  // it.
  EXPECT_EQ(Contents(inclusive), (Contents_t{{0x20, 0x5}}));
  EXPECT_FALSE(inclusive.exclusive());

  Filter_t self(FilterElement_t(0x20, uint8_t{3}), Filter_t::Inclusive);
  // Here the filter being read is also the one being changed; the contents must come through
  // unaltered.
  self += self;
  EXPECT_EQ(Contents(self), (Contents_t{{0x20, 0x8}}));

  FilterElement_t element(0x20, uint8_t{1});
  element += FilterElement_t(0x20, uint8_t{2});
  EXPECT_EQ(element.Subtypes(), 0x6u);
}

// Only += accepts filters of different clusivity; + requires the same on both sides. Adding
// elements requires the same type.
TEST(MplFilterDeathTest, MixedClusivitiesAndTypesAreBrokenPreconditions) {
  const Filter_t inclusive(FilterElement_t(0x20, uint8_t{1}), Filter_t::Inclusive);
  const Filter_t exclusive(FilterElement_t(0x20, uint8_t{1}), Filter_t::Exclusive);
  EXPECT_DEATH(static_cast<void>(inclusive + exclusive), "");
  FilterElement_t element(0x20, uint8_t{1});
  EXPECT_DEATH(element += FilterElement_t(0x21, uint8_t{1}), "");
}

TEST(MplFilter, EqualsComparesClusivityTypesAndMasks) {
  const Filter_t a({FilterElement_t(0x20, uint8_t{1}), AllOf(0x21)}, Filter_t::Inclusive);
  Filter_t b = a;
  EXPECT_TRUE(a.Equals(b));
  b.make_exclusive();
  EXPECT_FALSE(a.Equals(b));
  // Back to inclusive, so that the next comparison can differ by mask alone: 0x6 against 0x2.
  b.make_inclusive();
  b.insert(0x20, 2);
  EXPECT_FALSE(a.Equals(b));
  EXPECT_FALSE(a.Equals(Filter_t(FilterElement_t(0x20, uint8_t{1}), Filter_t::Inclusive)));
}

TEST(MplFilter, SharedFiltersHoldTheirTypes) {
  // Type 0x8D is shared with the clip region filter, and only the subtype separates the two: bit 0
  // here, bit 1 there.
  EXPECT_EQ(Contents(mpl::BoundingPolyFilter()), (Contents_t{{0x4A, 0xFFFFFFFF}, {0x8D, 0x1}}));
  EXPECT_EQ(Contents(mpl::ClipRegionFilter()), (Contents_t{{0x4B, 0xFFFFFFFF}, {0x8D, 0x2}}));
  EXPECT_EQ(Contents(mpl::CardExtentsFilter()), (Contents_t{{0x81, 0x40}}));
  EXPECT_EQ(Contents(mpl::AllContourLineFilter()),
            (Contents_t{{0x20, 0xFFFFFFFF}, {0x21, 0xFFFFFFFF}, {0x22, 0xFFFFFFFF}, {0x49, 0x7}}));
  Contents_t cities;
  // The expected list must be built in ascending type order, because Contents follows the filter's
  // order.
  for (uint16_t type = 1; type <= 13; ++type) cities.emplace_back(type, 0xFFFFFFFF);
  cities.emplace_back(0x114, 0xFFFFFFFF);
  EXPECT_EQ(Contents(mpl::CityPointFilter()), cities);
  EXPECT_EQ(Contents(mpl::ExcludePointFilter()),
            (Contents_t{{0x100, 0xFFFFFFFF}, {0x108, 0x2}, {0x139, 0xFFFFFFFF}, {0x13A, 0xFFFFFFFF}}));
  EXPECT_EQ(Contents(mpl::ExcludeDepthFilter()), (Contents_t{{0x103, 0x2}}));
  for (Filter_t const* f : {&mpl::BoundingPolyFilter(), &mpl::ClipRegionFilter(), &mpl::CardExtentsFilter(),
                            &mpl::AllContourLineFilter(), &mpl::CityPointFilter()}) {
    EXPECT_FALSE(f->exclusive());
  }
  EXPECT_TRUE(mpl::ExcludePointFilter().exclusive());
  EXPECT_TRUE(mpl::ExcludeDepthFilter().exclusive());
  // Each call returns the same object, not an equal copy.
  EXPECT_EQ(&mpl::CityPointFilter(), &mpl::CityPointFilter());
}

TEST(MplFilter, StackFormCarriesAFilterAcrossThreads) {
  // Chosen for the edges: the lowest and highest type, and an element with mask 0, which must
  // arrive as listed and not be lost.
  const Filter_t sent({FilterElement_t(0x20, {0, 5}), AllOf(0xFFFF), FilterElement_t(0, {})}, Filter_t::Exclusive);
  thr::Stack_t stack;
  stack << sent;
  // Clusivity, three elements of 6 bytes, the count.
  EXPECT_EQ(stack.size(), 4u + 3 * 6 + 8);
  // The receiver starts with another type and the other clusivity, so the test also shows that
  // reading replaces the old contents instead of merging into them.
  Filter_t received({AllOf(0x99)}, Filter_t::Inclusive);
  stack >> received;
  EXPECT_TRUE(stack.empty());
  EXPECT_TRUE(received.Equals(sent));

  // The element alone: mask first, then the type on top.
  FilterElement_t element(0x1234, uint8_t{3});
  thr::Stack_t one;
  one << element;
  ASSERT_EQ(one.size(), 6u);
  unsigned short type = 0;
  // The stack gives back last what was pushed first, so the type has to be popped before the mask.
  one >> type;
  EXPECT_EQ(type, 0x1234);
  unsigned int mask = 0;
  one >> mask;
  EXPECT_EQ(mask, 0x8u);

  // A short stack fails in the stack.
  thr::Stack_t shortStack;
  // The count on top promises two elements, but nothing lies beneath it, so the first pop after
  // the count throws.
  shortStack << static_cast<unsigned long>(2);
  EXPECT_THROW(shortStack >> received, thr::BadStackException_t);
}

// The filter's answers against a plain model: a map from type to mask and the clusivity rule.
TEST(MplFilter, RandomFiltersAnswerAsAPlainModel) {
  // The fixed seed repeats the same filters on every run, so a reported round can be reproduced.
  std::mt19937 random(20261219);
  for (int round = 0; round < 200; ++round) {
    const bool inclusive = random() % 2 == 0;
    Filter_t filter(inclusive ? Filter_t::Inclusive : Filter_t::Exclusive);
    std::map<uint16_t, uint32_t> model;
    const int operations = static_cast<int>(random() % 30);
    for (int i = 0; i < operations; ++i) {
      // Few types make repeated inserts and erases of one type likely, and subtypes up to 63
      // exercise the wrap past bit 31.
      const auto type = static_cast<uint16_t>(random() % 40);
      const auto subtype = static_cast<uint8_t>(random() % 64);
      const uint32_t bit = uint32_t{1} << (subtype % 32);
      switch (random() % 4) {
        case 0:
        case 1:
          filter.insert(type, subtype);
          model[type] |= bit;
          break;
        case 2:
          filter.erase(type, subtype);
          // The model follows the filter's rule that an element goes when its last bit is cleared.
          // Using find keeps an erase of an absent type from creating an entry.
          if (auto it = model.find(type); it != model.end() && (it->second &= ~bit) == 0) model.erase(it);
          break;
        default:
          // An insert without a subtype lists the type with all 32 bits, whatever mask it had.
          filter.insert(type);
          model[type] = 0xFFFFFFFF;
          break;
      }
    }
    ASSERT_EQ(filter.size(), model.size());
    // Types 40 and 41 are never inserted, so unlisted types are asked in every round.
    for (uint16_t type = 0; type < 42; ++type) {
      const auto it = model.find(type);
      const bool listed = it != model.end();
      const bool typePasses = model.empty() || (inclusive ? listed : !listed);
      ASSERT_EQ(filter.has(type), typePasses) << "round " << round << " type " << type;
      // Steps of 3 go past 31 and come back on other bits: 30 asks bit 30, then 33 asks bit 1.
      for (unsigned subtype = 0; subtype < 64; subtype += 3) {
        const bool bitSet = listed && (it->second & (uint32_t{1} << (subtype % 32))) != 0;
        const bool passes = model.empty() || (inclusive ? bitSet : !bitSet);
        ASSERT_EQ(filter.has(type, static_cast<uint8_t>(subtype)), passes)
            << "round " << round << " type " << type << " subtype " << subtype;
      }
    }
  }
}

}  // namespace mpl_filter_tests
