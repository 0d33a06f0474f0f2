// Under ThreadSanitizer: preview-track downloads run on the downloader's worker while the
// main thread keeps using the adventure client (starting sessions, queueing more downloads,
// reading its state); every report arrives on the main thread, and the worker touches none
// of the client's members.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ADV_AdventureSummary.h"
#include "ADV_Constants.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "GCS_AdventureFactory.h"
#include "NET_ServerSession.h"
#include "TLX_HttpsServer.h"
#include "TLX_TestFolder.h"

namespace gcs::outlinethreadtest {

class Client_t : public AdventureFactoryClientIntf_t {
 public:
  void AdventureOutlineDownloaded(std::string const& id) override {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ids.push_back(id);
  }
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::string> ids;
};

TEST(GcsOutlineDownloadThread, ReportsComeOnTheOwnersThread) {
  tlx::test::TempFolder_t folder{"gcs_outline_tsan_"};
  std::filesystem::create_directories(folder.Path() / "server");
  tlx::test::HttpsServer_t server((folder.Path() / "server").string(), [](tlx::test::HttpRequest_t const&) {
    return tlx::test::HttpReply_t(200, "not a record file, which reads as an empty preview");
  });
  Client_t client;
  AdventureFactory_t factory(L"", L"");
  factory.Connection().SetTrustedCertificates(server.CertificateFile());
  factory.StartSession(&client, glo::Optional_t<Credentials_t>());
  std::vector<glo::SmartPtr_t<adv::AdventureSummary_t>> summaries;
  for (int i = 0; i < 6; ++i) {
    summaries.emplace_back(new adv::AdventureSummary_t(
        "TSAN-" + std::to_string(i), L"T", L"", L"", 0, 0, {}, geo::Box_t(), geo::Position_t(), L"", L"", {}, 0, {},
        L"", base::string::FromUtf8(server.Url("/adv/" + std::to_string(i))), L""));
    factory.StartAdventureOutlineDownload(summaries.back());
    // The main thread keeps working on the client meanwhile.
    factory.StartSession(&client, glo::Optional_t<Credentials_t>());
    EXPECT_EQ(factory.State(), AdventureFactory_t::Ready);
  }
  ASSERT_TRUE(fnd::RunLoop_t::Current().RunUntil([&] { return client.ids.size() == summaries.size(); },
                                                  fnd::RunLoopClock_t::now() + std::chrono::seconds(60)));
}

}  // namespace gcs::outlinethreadtest
