/*
 * Exercises the checked shared and unique pointers, which refuse to be built around null. The
 * small Base_t and Derived_t pair drives the converting constructors, and Throws_t fails inside
 * make_chk_shared. One test installs a debug sink that collects the file names of built exceptions
 * in gLogged, then removes it before checking them.
 */
#include "BASE_ChkPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace base_chkptrtest {

using base::memory::bad_chk_shared_ptr;
using base::memory::bad_chk_unique_ptr;
using base::memory::chk_shared_ptr;
using base::memory::chk_unique_ptr;

struct Base_t {
  virtual ~Base_t() = default;
  int mValue = 1;
};
struct Derived_t : Base_t {};

struct Throws_t {
  explicit Throws_t(bool fail) {
    if (fail) throw std::runtime_error("constructor failed");
  }
};

std::vector<std::string> gLogged;

TEST(ChkPtr, SharedCopiesCountAndConvert) {
  chk_shared_ptr<Derived_t> derived = base::memory::make_chk_shared<Derived_t>();
  EXPECT_EQ(derived.use_count(), 1);
  chk_shared_ptr<Derived_t> copy(derived);
  // The third owner: derived, copy and base share one count although base has another static type,
  // hence the 3 below.
  chk_shared_ptr<Base_t> base(derived);
  EXPECT_EQ(derived.use_count(), 3);
  EXPECT_EQ(base->mValue, 1);
  chk_shared_ptr<Derived_t> moved(std::move(copy));  // a move leaves the source valid
  EXPECT_NE(copy.get(), nullptr);
  std::shared_ptr<Base_t> plain = base;
  EXPECT_EQ(plain.get(), derived.get());
}

TEST(ChkPtr, NullSharedThrowsAndIsLogged) {
  base::except::SetDebugServerSink([](const base::except::Exception_t& e) {
    gLogged.push_back(e.File());
  });
  gLogged.clear();
  try {
    // The typed null goes through the conversion from Derived_t to Base_t, so that path has to
    // check for null too.
    chk_shared_ptr<Base_t> p(static_cast<Derived_t*>(nullptr));
    FAIL() << "no exception";
  } catch (const bad_chk_shared_ptr& e) {
    EXPECT_TRUE(e.Message().empty());
    // rfind with start 0 can match only at the beginning, so this tests a prefix.
    EXPECT_EQ(std::string(e.what()).rfind("base::memory::bad_chk_shared_ptr File: ", 0), 0u);
    EXPECT_NE(std::string(e.what()).find("BASE_ChkPtr.h Line: "), std::string::npos);
  }
  // Removed before the ASSERT below, which would leave the test early with the sink still
  // installed.
  base::except::SetDebugServerSink(nullptr);
  // Logged at construction with the position of the failed check.
  ASSERT_EQ(gLogged.size(), 1u);
  EXPECT_NE(gLogged[0].find("BASE_ChkPtr.h"), std::string::npos);
}

TEST(ChkPtr, MakeSharedPropagatesConstructorErrors) {
  // Under the address sanitizer a leak here fails the run.
  EXPECT_THROW(base::memory::make_chk_shared<Throws_t>(true), std::runtime_error);
  EXPECT_NO_THROW(base::memory::make_chk_shared<Throws_t>(false));
}

TEST(ChkPtr, UniqueChecksEveryConstruction) {
  try {
    chk_unique_ptr<Base_t> p{std::unique_ptr<Base_t>()};
    FAIL() << "no exception";
  } catch (const bad_chk_unique_ptr& e) {
    // Unlike the shared pointer's error, this text is the type name alone, without file and line.
    EXPECT_STREQ(e.what(), "base::memory::bad_chk_unique_ptr");
  }
  EXPECT_THROW(chk_unique_ptr<Base_t>(nullptr), bad_chk_unique_ptr);
  chk_unique_ptr<Derived_t> derived(new Derived_t());
  Derived_t* raw = derived.get();
  // The converting move hands over the same object, as raw shows, and leaves derived without one.
  chk_unique_ptr<Base_t> base(std::move(derived));
  EXPECT_EQ(base.get(), raw);
  // Taking over an owner that was already taken over is checked as well.
  EXPECT_THROW(chk_unique_ptr<Base_t>(std::move(derived)), bad_chk_unique_ptr);
  chk_unique_ptr<Base_t> fromStd(std::make_unique<Derived_t>());
  EXPECT_EQ(fromStd->mValue, 1);
}

}  // namespace base_chkptrtest
