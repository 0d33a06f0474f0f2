/*
 * Checks the optional container for access when empty, for assignment between the empty and
 * engaged states, and for exact object lifetimes. Tracked_t counts constructions, destructions and
 * assignments in static counters shared by the tests. Each test that reads the counters resets
 * them after its setup, so that temporaries made there do not count.
 */
#include "BASE_Optional.h"

#include <gtest/gtest.h>

#include <string>

namespace base_optionaltest {

using base::containers::optional;

// Counts what happens to values of this type.
struct Tracked_t {
  static inline int constructions = 0, destructions = 0, copyAssigns = 0, moveAssigns = 0;
  static void ResetCounts() { constructions = destructions = copyAssigns = moveAssigns = 0; }
  // Copy and move constructors count here as well, so constructions minus destructions gives the
  // number of live objects.
  explicit Tracked_t(int v) : mValue(v) { ++constructions; }
  Tracked_t(const Tracked_t& o) : mValue(o.mValue) { ++constructions; }
  Tracked_t(Tracked_t&& o) noexcept : mValue(o.mValue) { ++constructions; }
  Tracked_t& operator=(const Tracked_t& o) {
    mValue = o.mValue;
    ++copyAssigns;
    return *this;
  }
  Tracked_t& operator=(Tracked_t&& o) noexcept {
    mValue = o.mValue;
    ++moveAssigns;
    return *this;
  }
  ~Tracked_t() { ++destructions; }
  int mValue;
};

TEST(BaseOptional, EmptyValueThrowsAndStaysEmpty) {
  optional<std::wstring> empty;
  EXPECT_FALSE(empty.has_value());
  try {
    (void)empty.value();
    FAIL() << "no exception";
  } catch (const base::containers::bad_optional_access& e) {
    EXPECT_STREQ(e.what(), "accessed disengaged optional");
  }
  // The const reference keeps the temporary alive and selects the const form of value().
  const optional<int>& constEmpty = optional<int>();
  EXPECT_THROW((void)constEmpty.value(), std::logic_error);
  // The failed access must not have created a value.
  EXPECT_FALSE(empty.has_value());
}

TEST(BaseOptional, SelfAssignmentChangesNothing) {
  Tracked_t::ResetCounts();
  optional<Tracked_t> engaged(Tracked_t(4));
  optional<Tracked_t> empty;
  Tracked_t::ResetCounts();
  // A second name for the same object, so that the assignments below have one object on both
  // sides.
  auto& alias = engaged;
  engaged = alias;
  auto& emptyAlias = empty;
  empty = emptyAlias;
  engaged = std::move(alias);
  EXPECT_EQ(engaged.value().mValue, 4);
  EXPECT_FALSE(empty.has_value());
  // Only additions go into these counters, so a sum of zero means that none of the four operations
  // took place.
  EXPECT_EQ(Tracked_t::constructions + Tracked_t::destructions + Tracked_t::copyAssigns +
                Tracked_t::moveAssigns,
            0);
}

TEST(BaseOptional, AssignmentsDestroyOnceAndAssignInPlace) {
  optional<Tracked_t> a(Tracked_t(1));
  optional<Tracked_t> b(Tracked_t(2));
  optional<Tracked_t> empty;
  Tracked_t::ResetCounts();
  a = b;  // engaged to engaged: assigned, not rebuilt
  EXPECT_EQ(Tracked_t::copyAssigns, 1);
  EXPECT_EQ(Tracked_t::constructions, 0);
  EXPECT_EQ(Tracked_t::destructions, 0);
  EXPECT_EQ(a.value().mValue, 2);
  a = std::move(b);
  EXPECT_EQ(Tracked_t::moveAssigns, 1);
  a = empty;  // empty to engaged: destroyed exactly once
  // Still 1 in total: the move from b destroyed nothing, so b kept its moved-from value.
  EXPECT_EQ(Tracked_t::destructions, 1);
  EXPECT_FALSE(a.has_value());
  // Empty to empty must not destroy the old value a second time.
  a = empty;
  EXPECT_EQ(Tracked_t::destructions, 1);
  a = optional<Tracked_t>(Tracked_t(7));  // into an empty one: constructed
  EXPECT_EQ(a.value().mValue, 7);
  // Drops the counts of the temporaries from the assignment above.
  Tracked_t::ResetCounts();
  {
    optional<Tracked_t> copy(a);
    // Copying an engaged optional builds exactly one value, which the end of the block destroys.
    EXPECT_EQ(Tracked_t::constructions, 1);
  }
  EXPECT_EQ(Tracked_t::destructions, 1);
}

TEST(BaseOptional, ValueIsWritable) {
  optional<std::wstring> text(std::wstring(L"a"));
  text.value() += L"b";
  EXPECT_EQ(text.value(), L"ab");
  // Empties the optional by hand; CopyValue then builds a new value in it, and has_value-style
  // tests follow that state.
  text.DestroyValue();
  EXPECT_FALSE(text);
  text.CopyValue(L"c");
  EXPECT_EQ(text.value(), L"c");
}

}  // namespace base_optionaltest
