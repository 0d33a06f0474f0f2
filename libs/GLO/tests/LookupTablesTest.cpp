/*
 * Checks the lookup tables, the search-result iterator, AdjustToRange and the pointer containers
 * of GLO. Numbers_t acts as a search source whose First and Next are passed as member pointers,
 * and Counted_t reports destructions through gDestroyed, which the ownership tests reset before
 * they create objects. Death tests that name a line match the position of the logged error
 * exactly, so moving those checks inside the library breaks them.
 */
#include "GLO_LookupTables.h"
#include "GLO_PointerContainers.h"

#include "BASE_Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace lookup_tables_test {

// Prints the position of every logged error, so a death test can match the failed check.
void PrintLoggedPositions() {
  // EXPECT_DEATH runs its statement in a child process, so a sink set there does not reach the
  // other tests.
  base::except::SetDebugServerSink([](const base::except::Exception_t& e) {
    std::fprintf(stderr, "logged %s:%u\n", e.File().c_str(), e.Line());
  });
}

enum class Mode { eNone, eOne, eTwo };

using ModeTable = glo::TwoWayLookupTable_t<int, Mode>;

// A source whose results are the numbers of a list greater than the criteria.
struct Numbers_t {
  std::vector<int> values;
  // Resets position itself, so the workspace needs no start value. The caller must delete the
  // returned int; null means that no value exceeds the criteria.
  int* First(size_t& position, const int& above) {
    for (position = 0; position < values.size(); ++position) {
      if (values[position] > above) return new int(values[position]);
    }
    return nullptr;
  }
  void Next(int*& item, size_t& position) {
    const int above = *item;  // ascending list: the criteria are implied by the last item
    // The value has to be read before this line. With {1, 5, 7, 9} and item 5 at position 1, the
    // loop starts at 2 and stores 7; after 9 the item stays null, which marks the end.
    delete item;
    item = nullptr;
    for (++position; position < values.size(); ++position) {
      if (values[position] > above) {
        item = new int(values[position]);
        return;
      }
    }
  }
};

using Found = glo::FoundItems_t<int, size_t, int, Numbers_t>;

int gDestroyed = 0;
struct Counted_t {
  explicit Counted_t(int v) : value(v) {}
  virtual ~Counted_t() { ++gDestroyed; }
  bool operator<(const Counted_t& o) const { return value < o.value; }
  int value;
};

TEST(LookupTablesTest, TwoWayTable) {
  const ModeTable::Pair_t pairs[] = {{10, Mode::eOne}, {20, Mode::eTwo}, {0, Mode::eNone}};
  const ModeTable table(pairs, 3);
  EXPECT_EQ(table.FindBySecond(Mode::eTwo)->first, 20);
  EXPECT_EQ(table.FindByFirst(0)->second, Mode::eNone);
  EXPECT_TRUE(table.FindByFirst(99) == table.end());
  const glo::TwoWayLookupTable_t<int, Mode>::Pair_t twoModes[] = {{1, Mode::eOne}, {2, Mode::eOne}};
  // The count of 1 leaves out the second pair; both together would repeat eOne, which breaks a
  // precondition.
  const glo::TwoWayLookupTable_t<int, Mode> partial(twoModes, 1);
  EXPECT_TRUE(partial.FindBySecond(Mode::eTwo) == partial.end());
}

TEST(LookupTablesDeathTest, RepeatedValuesAreABrokenPrecondition) {
  const ModeTable::Pair_t sameFirst[] = {{1, Mode::eOne}, {1, Mode::eTwo}};
  // The comma expression installs the sink before the table is built, and the extra parentheses
  // keep it one macro argument. The newline in the pattern stops 208 from matching a longer
  // number.
  EXPECT_DEATH((PrintLoggedPositions(), ModeTable(sameFirst, 2)), "logged libs/GLO/GLO_TwoWayLookupTable:208\n");
  const ModeTable::Pair_t sameSecond[] = {{1, Mode::eOne}, {2, Mode::eOne}};
  EXPECT_DEATH((PrintLoggedPositions(), ModeTable(sameSecond, 2)), "logged libs/GLO/GLO_TwoWayLookupTable:208\n");
}

TEST(LookupTablesTest, SortedTableWithDefault) {
  const std::pair<int, std::string> pairs[] = {{30, "thirty"}, {10, "ten"}, {20, "twenty"}};
  const glo::LookupTable_t<int, std::string> table("none", pairs, 3);
  EXPECT_EQ(table.find(10), "ten");
  EXPECT_EQ(table.find(30), "thirty");
  EXPECT_EQ(table.find(15), "none");
  EXPECT_EQ(table.find(99), "none");

  using Inner = glo::LookupTable_t<int, std::string>;
  // A table can itself be a value: 'b' leads to the filled table, 'a' to an empty one that answers
  // with its own default, and the unknown 'z' to the outer default.
  const std::pair<char, Inner> nested[] = {{'b', table}, {'a', Inner("empty", nullptr, 0)}};
  const glo::LookupTable_t<char, Inner> outer(Inner("missing", nullptr, 0), nested, 2);
  EXPECT_EQ(outer.find('b').find(20), "twenty");
  EXPECT_EQ(outer.find('a').find(20), "empty");
  EXPECT_EQ(outer.find('z').find(20), "missing");
}

TEST(LookupTablesTest, SearchResults) {
  Numbers_t source{{1, 5, 7, 9}};
  const Found found(4, &source, &Numbers_t::First, &Numbers_t::Next);
  EXPECT_FALSE(found.empty());
  std::vector<int> seen;
  for (auto it = found.begin(); it != found.end(); ++it) seen.push_back(*it);
  EXPECT_EQ(seen, (std::vector<int>{5, 7, 9}));

  // A copy owns its own item and workspace.
  auto a = found.begin();
  auto b = a;
  // Next deletes the old item, so if a and b shared one, reading *a below would touch freed
  // memory.
  ++b;
  EXPECT_EQ(*a, 5);
  EXPECT_EQ(*b, 7);
  a = b;
  a = a;
  EXPECT_EQ(*a, 7);
  ++a;
  ++a;
  EXPECT_TRUE(a == found.end());
  // Next dereferences the item, so a null item must not reach it.
  ++a;  // at the end nothing happens
  EXPECT_TRUE(a == found.end());

  const Found none(100, &source, &Numbers_t::First, &Numbers_t::Next);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(none.begin() == none.end());
}

TEST(LookupTablesTest, AdjustToRange) {
  // The second argument is the lower limit and the third the upper. An unknown limit leaves its
  // side open: 5 is raised to 10, cut to 3, or kept.
  EXPECT_EQ(glo::AdjustToRange(5, glo::Optional_t<double>(10.0), glo::Optional_t<double>()), 10);
  EXPECT_EQ(glo::AdjustToRange(5, glo::Optional_t<double>(), glo::Optional_t<double>(3.0)), 3);
  EXPECT_EQ(glo::AdjustToRange(5, glo::Optional_t<double>(), glo::Optional_t<double>()), 5);
}

TEST(PointerContainersTest, QueueOwnsItsElements) {
  gDestroyed = 0;
  {
    glo::PointerQueue_t<Counted_t> q;
    q.push(new Counted_t(1));
    q.push(new Counted_t(2));
    q.push(new Counted_t(3));
    glo::AutoPtr<Counted_t> front = q.pop();
    EXPECT_EQ(front->value, 1);
    EXPECT_EQ(q.size(), 2u);
  }
  EXPECT_EQ(gDestroyed, 3);
}

TEST(PointerContainersTest, SetDeletesADuplicateAndHandsOutErasedObjects) {
  gDestroyed = 0;
  {
    glo::PointerSet_t<Counted_t> set;
    glo::AutoPtr<Counted_t> a(new Counted_t(2));
    glo::AutoPtr<Counted_t> b(new Counted_t(1));
    glo::AutoPtr<Counted_t> dup(new Counted_t(2));
    EXPECT_TRUE(set.insert(a).second);
    EXPECT_TRUE(set.insert(b).second);
    EXPECT_EQ(a.get(), nullptr);
    // The set already holds a 2, so the object of dup is deleted at once and the returned iterator
    // points to the one kept.
    auto r = set.insert(dup);
    EXPECT_FALSE(r.second);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ((*r.first)->value, 2);
    EXPECT_EQ((*set.begin())->value, 1);

    glo::AutoPtr<Counted_t> out(new Counted_t(9));
    auto next = set.erase(set.begin(), out);
    EXPECT_EQ(gDestroyed, 2);  // what out held
    EXPECT_EQ(out->value, 1);
    EXPECT_EQ((*next)->value, 2);
    EXPECT_EQ(set.size(), 1u);
  }
  // The duplicate, the 9, then the 1 held by out and the 2 left in the set.
  EXPECT_EQ(gDestroyed, 4);
}

TEST(PointerContainersTest, ReferenceSetOwnsNothing) {
  gDestroyed = 0;
  Counted_t one(1), two(2), three(3);
  {
    glo::ReferenceSet_t<Counted_t> set;
    set.insert(&three);
    set.insert(&one);
    set.insert(&two);
    auto next = set.erase(set.begin());
    EXPECT_EQ(*next, &two);
  }
  // Read while the three locals are still alive, so their own destructors do not count.
  EXPECT_EQ(gDestroyed, 0);
}

TEST(PointerContainersDeathTest, NullPointersAndEmptyQueues) {
  glo::PointerLessThanPredicate_t<Counted_t*> less;
  Counted_t one(1);
  EXPECT_DEATH((PrintLoggedPositions(), less(&one, nullptr)), "logged libs/GLO/GLO_PointerPredicates:37\n");
  EXPECT_DEATH((PrintLoggedPositions(), less(nullptr, &one)), "logged libs/GLO/GLO_PointerPredicates:37\n");
  glo::PointerQueue_t<Counted_t> q;
  // An empty pattern matches any output, so only the death itself is checked.
  EXPECT_DEATH(q.pop(), "");
}

}  // namespace lookup_tables_test
