/*
 * Checks the error-report helpers by what they leave behind: a returned text, a recorded URL, a
 * pending report file, a log line or a call to a controller. The product reader and the debug text
 * sink belong to the whole process, so a test that sets one puts null back when it ends. The mail
 * test relies on this, because the body it expects says that there are no products. The dialog
 * tests bring controllers of their own, one reached from a worker thread while the main thread
 * turns its run loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "BASE_System.h"
#include "ERR_CrashLog.h"
#include "ERR_Helpers.h"
#include "ERR_TestSupport.h"
#include "FIL_Exception.h"
#include "FND_RunLoop.h"
#include "GLO_Exception.h"
#include "TDB_ProductDir.h"
#include "TLX_RecordingDesktop.h"
#include "WIN_DebugServer.h"
#include "WIN_Desktop.h"

namespace {

tdb::Product_t Product(uint32_t id, const std::wstring& name, std::vector<std::wstring> copyrights) {
  tdb::Copyright_t texts;
  for (const std::wstring& text : copyrights) texts.AddCopyright(text);
  return tdb::Product_t(name, id, id, tdb::Version_t(), tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2,
                        geo::Box_t(), geo::Box_t(), false, false, false, 1252, L"", L"", 32, texts, nullptr);
}

// Installs a product reader for one scope. The destructor sets null, not the reader that was there
// before, so guards must follow one another and not nest.
class ProductsGuard_t {
 public:
  explicit ProductsGuard_t(std::function<std::vector<tdb::Product_t>()> reader) {
    tdb::SetProductReader(std::move(reader));
  }
  ~ProductsGuard_t() { tdb::SetProductReader(nullptr); }
};

std::vector<std::wstring> gLog;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(ErrProducts, TheProductsTextNamesTheMakersCopyrightsOnce) {
  // Without a reader the text is "None"; a reader that throws gives a different text and the
  // exception does not come out.
  EXPECT_EQ(err::ProductsString(), L"None");
  {
    ProductsGuard_t missing([]() -> std::vector<tdb::Product_t> {
      throw fil::FileNotFound_t(__FILE__, __LINE__, L"/nowhere/products");
    });
    EXPECT_EQ(err::ProductsString(), L"None specified by application");
  }
  ProductsGuard_t installed([] {
    return std::vector<tdb::Product_t>{
        Product(0x00020001, L"Topo B", {L"Other Maps Inc."}),
        Product(0x00010001, L"City A", {L"(c) TALVEX Ltd.", L"Someone else", L"(c) TALVEX Ltd.", L"A talvex text"}),
        Product(0x00030001, L"Lakes", {})};
  });
  EXPECT_EQ(err::ProductsString(), L"City A -- (c) TALVEX Ltd. -- A talvex text\n\rTopo B\n\rLakes");
}

TEST(ErrProducts, TheFeedbackMailOpensAMailtoAddress) {
  tlx::test::RecordingDesktop_t desktop;
  err::SendIssueMail(L"support@example.invalid");
  ASSERT_EQ(desktop.urls.size(), 1u);
  const base::system::AppMetaData_t& meta = base::system::AppMetaData();
  const std::wstring body =
      L"If you are reporting a bug that you found, please describe the bug and any steps to reproduce it.\n\r\n\r"
      L"Map products:\n\rNone\n\r\n\rProcessor Architecture:\n\rIntel\n\r\n\rDescription:";
  EXPECT_EQ(desktop.urls[0], win::detail::MailtoUrl(L"support@example.invalid",
                                                    meta.ProductName() + L" " + meta.FormattedVersion() + L" - Feedback",
                                                    body));
  // The check above builds its expected URL with a library function; this one fixes the start of
  // the URL as a literal.
  EXPECT_EQ(desktop.urls[0].rfind("mailto:support@example.invalid?subject=", 0), 0u);
}

TEST(ErrAlerts, AnAlertWritesThePendingReportAndTheLogLine) {
  gLog.clear();
  // The process-wide log installs its own sinks when it is first built, which the first error
  // of the process does (the exception below, when no test before this one made an error):
  // built first, it leaves this test's sink in place.
  win::DebugServer();
  base::except::SetDebugTextSink([](const std::wstring& text) { gLog.push_back(text); });
  const std::string pending = err::PendingReportPath(base::system::AppMetaData().ProductName());
  // A report left by an earlier run could otherwise satisfy the comparison below.
  std::filesystem::remove(pending);
  const err::ClientError_t record = errtest::Record(L"alert text", {});
  err::DisplayErrorAlert(record, L"reserved");
  EXPECT_EQ(ReadAll(pending), record.Xml());
  // Must stop the test here, since back() on an empty vector is undefined.
  ASSERT_FALSE(gLog.empty());
  EXPECT_NE(gLog.back().find(L"File: PARSER.CPP Line: 42"), std::wstring::npos) << gLog.back();

  const glo::Exception_t exception("dir/Export.cpp", 7, std::wstring(L"it failed"));
  err::DisplayErrorAlert(exception, L"reserved", L"while exporting");
  // An alert made from an exception leaves no report bytes behind, so the first alert's report
  // does not outlive it.
  EXPECT_EQ(ReadAll(pending), "");
  EXPECT_NE(gLog.back().find(L"File: Export.cpp Line: 7, while exporting\n\nException reason:\nit failed\n\nStack:\n"),
            std::wstring::npos)
      << gLog.back();
  base::except::SetDebugTextSink(nullptr);
  std::filesystem::remove(pending);
}

namespace {

// Must be constructed on the main thread, because mainId is taken from the constructing thread.
class Controller_t : public err::FatalDialogController {
 public:
  void reportFatalError(err::FatalDialog_t& dialog) override {
    onMain = std::this_thread::get_id() == mainId;
    record = dialog.Record();
    // Counted last: the main thread waits for this atomic, and the plain record field has to be
    // complete before it is read there.
    calls++;
  }
  std::thread::id mainId = std::this_thread::get_id();
  std::atomic<int> calls{0};
  std::atomic<bool> onMain{false};
  err::ClientError_t record;
};

}  // namespace

TEST(ErrFatalDialog, AWorkerReachesTheControllerOnTheMainThreadAndWaits) {
  Controller_t controller;
  err::FatalDialog_t dialog(controller);
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    dialog.ReportException("x/Worker.cpp", 9, std::runtime_error("bad \x80 value"));
    // Holds only if ReportException came back after the controller had run, which proves that the
    // worker waited.
    returned = controller.calls.load() == 1;
  });
  const auto deadline = fnd::RunLoopClock_t::now() + std::chrono::seconds(5);
  // The worker's report is delivered by this loop, so the main thread has to turn it before
  // joining the worker.
  EXPECT_TRUE(fnd::RunLoop_t::Main().RunUntil([&] { return controller.calls.load() > 0; }, deadline));
  worker.join();
  EXPECT_TRUE(returned.load());
  EXPECT_TRUE(controller.onMain.load());
  EXPECT_EQ(controller.record.Filename(), L"WORKER.CPP");
  EXPECT_EQ(controller.record.Xml().find("<SubId"), std::string::npos);
  // Byte 0x80 is the euro sign in code page 1252, U+20AC, which the XML carries as the UTF-8 bytes
  // E2 82 AC.
  EXPECT_NE(controller.record.Xml().find("bad \xE2\x82\xAC value"), std::string::npos);
}

TEST(ErrFatalDialog, ReportExceptionNeverThrows) {
  class Throwing_t : public err::FatalDialogController {
   public:
    void reportFatalError(err::FatalDialog_t&) override { throw std::runtime_error("controller broke"); }
  } controller;
  err::FatalDialog_t dialog(controller);
  // One call per overload: an exception that carries its own source position, and a standard one
  // with the position passed beside it.
  EXPECT_NO_THROW(dialog.ReportException(glo::Exception_t("a.cpp", 1, std::wstring(L"x"), "Sub")));
  EXPECT_NO_THROW(dialog.ReportException("a.cpp", 2, std::logic_error("y")));
}
