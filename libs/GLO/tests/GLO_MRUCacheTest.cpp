#include <gtest/gtest.h>

#include <vector>

#include "GLO_MRUCache.h"

namespace glo_mru_cache_test {

// Counts live objects so that a leak or a double delete shows.
struct Counted {
  explicit Counted(int v) : value(v) { ++live; }
  ~Counted() { --live; }
  int value;
  static int live;
};
int Counted::live = 0;

struct RecordRemovals {
  static void Removing(int const& key, Counted*) { removed.push_back(key); }
  static std::vector<int> removed;
};
std::vector<int> RecordRemovals::removed;

using Cache = glo::PointerMRUCache_t<int, Counted, RecordRemovals>;

std::vector<int> Keys(Cache const& c) {
  std::vector<int> keys;
  for (auto const* n = c.MostRecent(); n; n = Cache::Older(n)) keys.push_back(n->GetKey());
  return keys;
}

TEST(GloMRUCache, FindPromotesAndInsertEvictsTheLeastRecent) {
  RecordRemovals::removed.clear();
  {
    Cache c(3);
    EXPECT_EQ(c.FindImpl(1), nullptr);
    for (int k = 1; k <= 3; ++k) c.InsertImpl(k, new Counted(k * 10));
    EXPECT_EQ(Keys(c), (std::vector<int>{3, 2, 1}));
    ASSERT_NE(c.FindImpl(1), nullptr);
    EXPECT_EQ(c.FindImpl(1)->GetValue()->value, 10);
    EXPECT_EQ(Keys(c), (std::vector<int>{1, 3, 2}));

    Counted* four = new Counted(40);
    auto* node = c.InsertImpl(4, four);  // evicts 2, whose value becomes the spare
    EXPECT_EQ(node->GetValue(), four);
    EXPECT_EQ(Keys(c), (std::vector<int>{4, 1, 3}));
    EXPECT_EQ(c.FindImpl(2), nullptr);
    EXPECT_EQ(c.Count(), 3u);
    EXPECT_EQ(RecordRemovals::removed, (std::vector<int>{2}));
    EXPECT_EQ(Counted::live, 4);  // three cached and the spare

    c.InsertImpl(5, new Counted(50));  // evicts 3; the old spare is deleted
    EXPECT_EQ(Counted::live, 4);
    Counted* spare = c.TakeSpare();
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->value, 30);
    EXPECT_EQ(c.TakeSpare(), nullptr);
    spare->value = 60;
    c.InsertImpl(6, spare);  // a recycled value goes back in
    EXPECT_EQ(Keys(c), (std::vector<int>{6, 5, 4}));
    EXPECT_EQ(c.FindImpl(6)->GetValue()->value, 60);

    c.InsertImpl(5, new Counted(55));  // an existing key takes the new value
    EXPECT_EQ(Keys(c), (std::vector<int>{5, 6, 4}));
    EXPECT_EQ(c.FindImpl(5)->GetValue()->value, 55);
    EXPECT_EQ(c.Count(), 3u);

    c.clear();
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_EQ(c.MostRecent(), nullptr);
    EXPECT_EQ(Counted::live, 0);
    c.InsertImpl(7, new Counted(70));  // usable after clear
    EXPECT_EQ(Keys(c), (std::vector<int>{7}));
  }
  EXPECT_EQ(Counted::live, 0);  // the destructor clears
}

TEST(GloMRUCache, CapacityOneAlwaysHoldsTheLastInsert) {
  {
    Cache c(1);
    for (int k = 0; k < 5; ++k) {
      Counted* v = c.TakeSpare();
      if (!v) v = new Counted(k);
      v->value = k;
      c.InsertImpl(k, v);
      EXPECT_EQ(Keys(c), (std::vector<int>{k}));
    }
    EXPECT_LE(Counted::live, 2);
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace glo_mru_cache_test
