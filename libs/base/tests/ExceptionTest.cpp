/*
 * Checks what an error records about itself and what its construction sets off: a call to the
 * installed sink, text in the blackbox, or the end of the process. The fixture installs
 * RecordingSink before a test and removes it afterwards, so that no sink leaks into the next one.
 * Errors are constructed here without being thrown by the tests themselves, since the side effects
 * belong to the constructors. The death tests do without the fixture and install what they need in
 * the child process.
 */
#include "BASE_Exception.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLO_Blackbox.h"

namespace base_exceptiontest {

using base::except::Exception_t;

std::vector<std::string> gLogged;

void RecordingSink(const Exception_t& e) {
  gLogged.push_back("Error: " + e.File() + " " + std::to_string(e.Line()) + " SubId: " + e.SubId());
}

class ExceptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLogged.clear();
    base::except::SetDebugServerSink(&RecordingSink);
  }
  void TearDown() override { base::except::SetDebugServerSink(nullptr); }
};

namespace lib {
// what() names the most derived type with its namespaces. The base constructor cannot find that
// name, since while it runs the object is still an Exception_t.
class Derived_t : public base::except::Exception_t {
 public:
  Derived_t(const char* f, uint16_t l) : Exception_t(f, l, L"x") {}
};
}  // namespace lib

TEST_F(ExceptionTest, WhatLayout) {
  base::except::IllegalArgument_t empty("Foo.cpp", 12, L"");
  EXPECT_STREQ(empty.what(), "base::except::IllegalArgument_t File: Foo.cpp Line: 12");
  base::except::IllegalArgument_t withText("Foo.cpp", 12, L"bad size");
  EXPECT_STREQ(withText.what(), "base::except::IllegalArgument_t File: Foo.cpp Line: 12, bad size");
  base::except::IllegalArgument_t noFile("", 7, L"");
  EXPECT_STREQ(noFile.what(), "base::except::IllegalArgument_t File:  Line: 7");
  lib::Derived_t derived("D.cpp", 3);
  EXPECT_STREQ(derived.what(), "base_exceptiontest::lib::Derived_t File: D.cpp Line: 3, x");
}

TEST_F(ExceptionTest, NonAsciiMessageIsUtf8InWhatAndWideInToString) {
  const std::wstring message = L"Gr\u00f6\u00dfe \U0001F600";
  base::except::IllegalArgument_t e("a.cpp", 1, message);
  // The literal is split after \x9f because a hex escape takes in all hex digits that follow, and
  // the e would be one.
  EXPECT_EQ(std::string(e.what()),
            "base::except::IllegalArgument_t File: a.cpp Line: 1, Gr\xc3\xb6\xc3\x9f" "e \xf0\x9f\x98\x80");
  EXPECT_EQ(base::except::ToString(e), L"base::except::IllegalArgument_t File: a.cpp Line: 1, " + message);
}

TEST_F(ExceptionTest, NarrowMessageIsDecoded) {
  Exception_t e("a.cpp", 2, std::string("caf\xc3\xa9"));
  EXPECT_EQ(e.Message(), L"caf\u00e9");
}

TEST_F(ExceptionTest, FileExceptionAppendsPath) {
  base::file::Exception_t pathOnly("f.cpp", 4, std::wstring(L"/tmp/x"));
  EXPECT_EQ(pathOnly.Message(), L"Path: /tmp/x");
  // The path is appended without a separator, so the blank before it comes from the caller's
  // message.
  base::file::Exception_t withMessage("f.cpp", 5, L"cannot open ", L"/tmp/y");
  EXPECT_EQ(withMessage.Message(), L"cannot open Path: /tmp/y");
  EXPECT_EQ(withMessage.Path(), L"/tmp/y");
}

TEST_F(ExceptionTest, PositionedErrorsAreLoggedDefaultOneIsNot) {
  Exception_t quiet;
  EXPECT_TRUE(gLogged.empty());
  base::except::IllegalArgument_t e("Foo.cpp", 12, L"bad");
  ASSERT_EQ(gLogged.size(), 1u);
  EXPECT_EQ(gLogged[0], "Error: Foo.cpp 12 SubId: ");
}

// The inner error is constructed while the sink is running. It must not reach the sink again, or
// the calls would nest without end, and what the sink throws must not leave the outer constructor.
TEST_F(ExceptionTest, SinkThatThrowsAnErrorDoesNotRecurse) {
  // Static storage lets the lambda count without a capture; the reset below covers a repeated run
  // in one process.
  static int calls = 0;
  calls = 0;
  base::except::SetDebugServerSink([](const Exception_t&) {
    ++calls;
    throw base::except::IllegalArgument_t("inner.cpp", 1, L"inner");
  });
  EXPECT_NO_THROW(base::except::IllegalArgument_t("outer.cpp", 2, L"outer"));
  EXPECT_EQ(calls, 1);
}

TEST_F(ExceptionTest, OutOfRangeWritesPositionAndMessageToBlackbox) {
  glo::Blackbox().Update("");
  base::except::OutOfRange_t e("r.cpp", 9, L"index 5");
  EXPECT_EQ(glo::Blackbox().CurrentText(), "File: r.cpp Line: 9\nindex 5");
}

TEST_F(ExceptionTest, InvalidUserInputKeepsTextApart) {
  base::except::InvalidUserInput_t e(L"abc", "u.cpp", 3);
  EXPECT_EQ(e.UserText(), L"abc");
  EXPECT_TRUE(e.Message().empty());
}

TEST(AssertDeathTest, EndsTheProcessAfterLoggingAndRecording) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The constructor has to end the process by itself. If it returned or threw, the statement would
  // run to its end and the death test would fail.
  EXPECT_DEATH(
      {
        base::except::SetDebugServerSink([](const Exception_t& e) {
          fprintf(stderr, "logged %s:%u\n", e.File().c_str(), e.Line());
        });
        glo::Blackbox().Update("");
        try {
          base::except::Assert_t("Check.cpp", 77);
        } catch (...) {
          fprintf(stderr, "caught\n");
        }
        fprintf(stderr, "returned\n");
      },
      "logged Check.cpp:77");
}

TEST(AssertDeathTest, LeavesPositionInBlackbox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The crash buffer is printed from an abort handler so the parent can see it.
  EXPECT_DEATH(
      {
        glo::Blackbox().Update("");
        std::signal(SIGABRT, [](int) {
          // The brackets let the pattern pin the whole text: it begins with a line break and ends
          // at the line number.
          fprintf(stderr, "[%s]", glo::Blackbox().CurrentText().c_str());
          std::_Exit(1);
        });
        BASE_ASSERT(1 + 1 == 3);
      },
      "\\[\nFile: .*ExceptionTest.cpp Line: [0-9]+\\]");
}

}  // namespace base_exceptiontest
