// Error positions name the source file relative to the top of the tree ("libs/..."), never
// by the absolute path of the folder the tree was built in: messages and logs read the same
// on every machine, and compiled objects are the same in every clone.
#include <gtest/gtest.h>

#include <string>

#include "BASE_Exception.h"
#include "BASE_TaskPool.h"

namespace base_sourcepositiontest {

TEST(SourcePosition, ErrorsThrownInALibraryRecordItsPathBelowTheTree) {
  try {
    base::thread::detail::ThrowInvalidFuture();
    FAIL() << "no error";
  } catch (const base::thread::Exception_t& e) {
    EXPECT_EQ(e.File(), "libs/base/BASE_TaskPool.cpp");
    EXPECT_NE(std::string(e.what()).find("File: libs/base/BASE_TaskPool.cpp Line: "), std::string::npos) << e.what();
  }
}

TEST(SourcePosition, ErrorsThrownInATestRecordItsPathBelowTheTree) {
  try {
    BASE_THROW(base::except::IllegalArgument_t, L"position");
  } catch (const base::except::Exception_t& e) {
    EXPECT_EQ(e.File(), "libs/base/tests/BASE_SourcePositionTest.cpp");
    EXPECT_EQ(std::string(__FILE__), e.File());
  }
}

}  // namespace base_sourcepositiontest
