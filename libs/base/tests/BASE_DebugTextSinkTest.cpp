/*
 * Checks the two hooks that receive debug texts and constructed errors. The sinks write to
 * file-level or static variables, so the lambdas need no captures. The fixture empties the text
 * list before each test and removes both sinks afterwards, since an installed sink would stay
 * active in the next test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BASE_Exception.h"

namespace base_debugtextsinktest {

std::vector<std::wstring> gTexts;

class DebugTextSink : public ::testing::Test {
 protected:
  void SetUp() override { gTexts.clear(); }
  void TearDown() override {
    base::except::SetDebugTextSink(nullptr);
    base::except::SetDebugServerSink(nullptr);
  }
};

TEST_F(DebugTextSink, DeliversTextOnlyWhenInstalled) {
  base::except::StreamTextToDebugServer(L"dropped");
  base::except::SetDebugTextSink([](const std::wstring& t) { gTexts.push_back(t); });
  base::except::StreamTextToDebugServer(L"kept \u00e9");
  // The exact list also shows that a text sent before a sink exists is not kept for later
  // delivery.
  EXPECT_EQ(gTexts, (std::vector<std::wstring>{L"kept \u00e9"}));
}

TEST_F(DebugTextSink, ThrowingOrReenteringSinksAreContained) {
  base::except::SetDebugTextSink([](const std::wstring& t) {
    gTexts.push_back(t);
    base::except::StreamTextToDebugServer(L"again");  // must not recurse
    throw std::runtime_error("sink failed");
  });
  EXPECT_NO_THROW(base::except::StreamTextToDebugServer(L"one"));
  EXPECT_EQ(gTexts, (std::vector<std::wstring>{L"one"}));
  // An error built inside the text sink does not reach the error sink either.
  static int errorSinkCalls = 0;
  base::except::SetDebugServerSink([](const base::except::Exception_t&) { ++errorSinkCalls; });
  base::except::SetDebugTextSink([](const std::wstring&) {
    base::except::IllegalArgument_t inner("x.cpp", 1, L"inner");
  });
  base::except::StreamTextToDebugServer(L"two");
  EXPECT_EQ(errorSinkCalls, 0);
  // Built outside a sink, an error is reported again, so the suppression ends with the text call.
  base::except::IllegalArgument_t outer("x.cpp", 2, L"outer");
  EXPECT_EQ(errorSinkCalls, 1);
}

}  // namespace base_debugtextsinktest
