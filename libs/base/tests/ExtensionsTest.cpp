/*
 * Checks a set that holds shared extensions, each found by its kind and a number. A kind is known
 * by an identifier, which Laps_t supplies itself and the two value kinds get from specialised
 * traits. Adding shares the caller's object while copying the set clones, so the tests compare
 * pointers and use counts as well as values.
 */
#include "BASE_Extensions.h"

#include <gtest/gtest.h>

#include "BASE_Location.h"

using namespace base::containers;

namespace base_extensionstest {

// A kind that names its own identifier.
class Laps_t : public Extension_t {
 public:
  static const char* ExtensionId() { return "2B134619-DC54-49E4-983F-967BE9F9C7AE"; }
  // Copy construction carries count into the clone.
  std::shared_ptr<Extension_t> Clone() const override { return std::make_shared<Laps_t>(*this); }
  int count = 0;
};

using Flag_t = ValueExtension_t<bool>;
using Where_t = ValueExtension_t<base::location::Position_t>;

}  // namespace base_extensionstest

// Value kinds get their identifiers from the library that uses them.
template <>
struct base::containers::ExtensionTraits_t<base_extensionstest::Flag_t> {
  // The specialisation has to stand before the first use that would instantiate the traits for
  // this kind; the alias above only names the type.
  static const char* Id() { return "00000000-0000-0000-0000-00000000F1A6"; }
};
template <>
struct base::containers::ExtensionTraits_t<base_extensionstest::Where_t> {
  static const char* Id() { return "00000000-0000-0000-0000-000000005051"; }
};

namespace base_extensionstest {

TEST(ExtensionsTest, AddReplaceAndLookUp) {
  Extensions_t set;
  EXPECT_EQ(set.GetExtension<Laps_t>(0), nullptr);
  auto first = std::make_shared<Laps_t>();
  first->count = 1;
  set.AddOrReplaceExtension(first, 0);
  EXPECT_EQ(set.GetExtension<Laps_t>(0), first);
  // One owner is this test, the other the set: adding did not clone.
  EXPECT_EQ(first.use_count(), 2);

  auto second = std::make_shared<Laps_t>();
  second->count = 2;
  set.AddOrReplaceExtension(second, 0);
  EXPECT_EQ(set.GetExtension<Laps_t>(0)->count, 2);
  EXPECT_EQ(first.use_count(), 1);  // the old one lives on only here
  EXPECT_EQ(first->count, 1);

  set.AddOrReplaceExtension(first, 1);
  EXPECT_EQ(set.GetExtension<Laps_t>(0)->count, 2);
  EXPECT_EQ(set.GetExtension<Laps_t>(1)->count, 1);
  EXPECT_EQ(set.GetExtension<Laps_t>(7), nullptr);
  EXPECT_EQ(set.GetExtension<Flag_t>(0), nullptr);
}

TEST(ExtensionsTest, LookUpOfAnotherKindUnderTheSameIdentifierIsEmpty) {
  struct Impostor_t : Extension_t {
    static const char* ExtensionId() { return Laps_t::ExtensionId(); }
    std::shared_ptr<Extension_t> Clone() const override { return std::make_shared<Impostor_t>(); }
  };
  Extensions_t set;
  set.AddOrReplaceExtension(std::make_shared<Impostor_t>(), 0);
  // The identifier matches, but the stored object is an Impostor_t, so the answer must be null and
  // not a wrongly typed pointer.
  EXPECT_EQ(set.GetExtension<Laps_t>(0), nullptr);
  EXPECT_NE(set.GetExtension<Impostor_t>(0), nullptr);
}

TEST(ExtensionsTest, CopiesOwnIndependentClones) {
  Extensions_t a;
  a.AddOrReplaceExtension(std::make_shared<Flag_t>(true), 3);
  a.AddOrReplaceExtension(std::make_shared<Where_t>(base::location::Position_t(10, 20)), 0);
  EXPECT_FALSE(a.GetExtension<Flag_t>(3)->IsSerializable());

  Extensions_t b(a);
  b.GetExtension<Flag_t>(3)->value = false;
  EXPECT_TRUE(a.GetExtension<Flag_t>(3)->value);
  EXPECT_NE(a.GetExtension<Where_t>(0), b.GetExtension<Where_t>(0));
  EXPECT_EQ(b.GetExtension<Where_t>(0)->value.Lon(), 20);

  Extensions_t c;
  c.AddOrReplaceExtension(std::make_shared<Flag_t>(false), 9);
  // Assignment replaces the whole content, so the entry at 9 disappears.
  c = a;
  EXPECT_EQ(c.GetExtension<Flag_t>(9), nullptr);
  EXPECT_TRUE(c.GetExtension<Flag_t>(3)->value);
  auto kept = c.GetExtension<Flag_t>(3);
  // Self-assignment must leave the same objects in place; clearing or cloning would lose the
  // pointer kept above.
  c = c;
  EXPECT_EQ(c.GetExtension<Flag_t>(3), kept);
}

}  // namespace base_extensionstest
