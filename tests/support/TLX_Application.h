// The application object of a user-interface test program: made once, before the first
// test, on the main thread, and destroyed after the last. Include it in one test file of
// the program (it registers a GoogleTest environment).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "AK_Application.h"

namespace tlx::test {

class ApplicationEnvironment_t : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "tlx-test";
    static char* argv[] = {name, nullptr};
    mApplication = std::make_unique<ak::Application_t>(argc, argv);
  }
  void TearDown() override { mApplication.reset(); }

 private:
  std::unique_ptr<ak::Application_t> mApplication;
};

inline ::testing::Environment* const gApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment_t);

}  // namespace tlx::test
