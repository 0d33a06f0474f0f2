// The download of an update writes its progress record on the download thread while the
// progress timer reads it on another, as the update controller does: the record is replaced
// under the controller's monitor, and every read and write goes through the record's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "NET_BinaryHttpFile.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"

namespace upd_downloadprogressthreadtest {

TEST(UpdDownloadProgressThreads, TheTimerReadsWhileTheDownloadWrites) {
  const std::string body(2 << 20, 'u');
  for (const bool withLength : {true, false}) {
    tlx::test::HttpServer_t server([&](const tlx::test::HttpRequest_t&) {
      tlx::test::HttpReply_t reply(200, withLength ? body : std::string(), {}, 100);
      if (!withLength) reply.fillerBytes = body.size();
      return reply;
    });
    tlx::test::TempFolder_t folder("updtsan.");
    std::mutex monitor;
    std::unique_ptr<thr::PhasedProgress_t<net::Phase_t>> progress;
    std::atomic<bool> done{false};
    std::thread download([&] {
      {
        std::lock_guard<std::mutex> guard(monitor);
        progress = std::make_unique<thr::PhasedProgress_t<net::Phase_t>>(0, net::ePhaseConnecting, 0);
      }
      const net::HttpConnection_t connection(L"Test", L"1", L"127.0.0.1", server.Port());
      net::BinaryHttpFile_t file(connection, L"package.deb", 5000, 5000);
      file.SetMaxBytes(body.size() + 1024);
      thr::CancelRequestedFunctor_t never;
      file.SendRequest(never);
      file.ReadFile(folder.Path().string() + "/package.deb", *progress, never);
      done = true;
    });
    double lastPercent = 0;
    int reads = 0;
    while (!done) {
      std::lock_guard<std::mutex> guard(monitor);
      if (!progress) continue;
      (void)progress->PhaseRemainingTime();
      if (progress->Phase() == net::ePhaseReceiving) {
        const double percent = progress->ExactPercentComplete();
        EXPECT_GE(percent, lastPercent);
        lastPercent = percent;
      }
      ++reads;
    }
    download.join();
    EXPECT_GT(reads, 0);
    std::lock_guard<std::mutex> guard(monitor);
    EXPECT_EQ(progress->Phase(), withLength ? net::ePhaseReceiving : net::ePhaseConnecting);
    EXPECT_EQ(progress->Completed(), withLength ? body.size() : 0u);
  }
}

}  // namespace upd_downloadprogressthreadtest
