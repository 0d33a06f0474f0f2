#include "GLO_Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLO_ErrorReport.h"
#include "WIN_Encoding.h"

namespace glo_exception_test {

std::vector<std::string> gProcessLog;
std::vector<std::string> gOwnLog;
std::vector<std::wstring> gTextLog;

class GloExceptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gProcessLog.clear();
    gOwnLog.clear();
    gTextLog.clear();
  }
  void TearDown() override {
    base::except::SetDebugServerSink(nullptr);
    base::except::SetDebugTextSink(nullptr);
    glo::SetPrintExceptionHook(nullptr);
  }
};

// A particular debug log stands behind an opaque reference here; the hook sees which one.
struct FakeLog_t {
  std::vector<std::string>* mLines;
};
win::DebugServer_t& AsLog(FakeLog_t& log) { return reinterpret_cast<win::DebugServer_t&>(log); }

void OwnLogHook(win::DebugServer_t& log, const base::except::Exception_t& e) {
  reinterpret_cast<FakeLog_t&>(log).mLines->push_back("Error: " + e.File() + " " +
                                                       std::to_string(e.Line()));
}

TEST_F(GloExceptionTest, WhatNamesTheClassAndPosition) {
  glo::Timeout_t timeout("Usb.cpp", 42);
  EXPECT_STREQ(timeout.what(), "glo::Timeout_t File: Usb.cpp Line: 42");
  glo::CommunicationsError_t comm("Link.cpp", 7, L"no reply");
  EXPECT_STREQ(comm.what(), "glo::CommunicationsError_t File: Link.cpp Line: 7, no reply");
  glo::BadNumberFormat_t number(L"12x", "Exif.cpp", 3);
  EXPECT_EQ(number.Message(), L"12x");
  glo::LocaleDoesNotExist_t locale("L.cpp", 1, std::string("fr\xc3\xa9"));
  EXPECT_EQ(locale.Message(), L"fr\u00e9");
  EXPECT_TRUE(glo::Terminate_t("T.cpp", 2).SubId().empty());
}

TEST_F(GloExceptionTest, CatchingTheRootCatchesTheFamilyButNotExitThread) {
  auto caughtByRoot = [](auto thrower) {
    try {
      thrower();
    } catch (const glo::Exception_t&) {
      return true;
    } catch (...) {
      return false;
    }
    return false;
  };
  EXPECT_TRUE(caughtByRoot([] { BASE_THROW(glo::Terminate_t); }));
  EXPECT_TRUE(caughtByRoot([] { BASE_THROW(glo::Timeout_t); }));
  EXPECT_FALSE(caughtByRoot([] { throw glo::ExitThread_t(); }));
  try {
    BASE_THROW(glo::Timeout_t);
  } catch (const glo::CommunicationsError_t& e) {
    EXPECT_EQ(e.File(), __FILE__);
  }
  // ExitThread_t is not an error of any kind, not even a standard exception.
  static_assert(!std::is_base_of_v<std::exception, glo::ExitThread_t>);
}

TEST_F(GloExceptionTest, ErrorWithAGivenLogWritesToItEvenWhenTheProcessLogIsOff) {
  glo::SetPrintExceptionHook(&OwnLogHook);
  FakeLog_t own{&gOwnLog};
  glo::CommunicationsError_t e(AsLog(own), "Dev.cpp", 9, L"gone");
  ASSERT_EQ(gOwnLog.size(), 1u);
  EXPECT_EQ(gOwnLog[0], "Error: Dev.cpp 9");
  glo::Timeout_t t(AsLog(own), "Dev.cpp", 10);
  EXPECT_EQ(gOwnLog.size(), 2u);

  // With the process-wide log on, the error reaches both.
  base::except::SetDebugServerSink([](const base::except::Exception_t& x) {
    gProcessLog.push_back(x.File());
  });
  glo::Exception_t both(AsLog(own), "Both.cpp", 1, L"m");
  EXPECT_EQ(gProcessLog, (std::vector<std::string>{"Both.cpp"}));
  EXPECT_EQ(gOwnLog.size(), 3u);
}

TEST_F(GloExceptionTest, AFailingLogNeverEscapesTheConstructor) {
  glo::SetPrintExceptionHook([](win::DebugServer_t&, const base::except::Exception_t&) {
    throw std::runtime_error("log broken");
  });
  FakeLog_t own{&gOwnLog};
  EXPECT_NO_THROW(glo::CommunicationsError_t(AsLog(own), "Dev.cpp", 9, L"gone"));
}

TEST_F(GloExceptionTest, ErrorReportGoesToTheDebugLog) {
  glo::sendErrorReport(L"Clipwright", L"1.2.0", L"006-A1234-00", L"Export.cpp", 77, L"");  // log off
  EXPECT_TRUE(gTextLog.empty());
  base::except::SetDebugTextSink([](const std::wstring& text) { gTextLog.push_back(text); });
  glo::sendErrorReport(L"Clipwright", L"1.2.0", L"006-A1234-00", L"Export.cpp", 77, L"");
  glo::sendErrorReport(L"Dialwright", L"2.0", L"P", L"G\u00e4uge.cpp", -1, L"while saving");
  ASSERT_EQ(gTextLog.size(), 2u);
  EXPECT_EQ(gTextLog[0], L"Error report: Clipwright 1.2.0 006-A1234-00 File: Export.cpp Line: 77");
  EXPECT_EQ(gTextLog[1], L"Error report: Dialwright 2.0 P File: G\u00e4uge.cpp Line: -1, while saving");
  // A broken log never turns the report into an error.
  base::except::SetDebugTextSink([](const std::wstring&) { throw std::runtime_error("x"); });
  EXPECT_NO_THROW(glo::sendErrorReport(L"a", L"b", L"c", L"d", 1, L"e"));
}

TEST_F(GloExceptionTest, ErrorTextEncodingIsCodePage1252) {
  const win::StringEncoding_t& encoding = glo::gcErrStdEncoding();
  EXPECT_EQ(&encoding, &glo::gcErrStdEncoding());
  EXPECT_EQ(win::WindowsCodePageFromEncoding(encoding), 1252u);
  // 0x80 is the euro sign in 1252 (and a control character in Latin-1).
  EXPECT_EQ(win::ToWide(std::string("\x80 caf\xe9"), encoding), L"\u20ac caf\u00e9");
}

}  // namespace glo_exception_test
