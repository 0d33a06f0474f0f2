// The export debug log between threads: the export's work queue records steps and media
// times per sample while the main thread reads them back (as the stall detector does),
// records a cancel and an error, and writes the file.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "AK_Error.h"
#include "BASE_Utf.h"
#include "CW_ExportDebugLog.h"
#include "TLX_TestFolder.h"

namespace cw_export_debug_log_thread_test {

TEST(ExportDebugLogThreads, WorkQueueRecordsWhileTheMainThreadReadsAndWrites) {
  tlx::test::TempFolder_t folder("cw_export_log_threads_");
  auto log = ExportDebugLog::initForProject(nullptr, base::string::FromUtf8(folder.Path().string()));
  auto reader = std::make_shared<int>(0);
  log->setAssetReader(reader, [] { return kav::AssetReaderInfo_t{}; });

  std::atomic<bool> stop{false};
  std::thread workQueue([&] {
    for (int64_t frame = 1; !stop.load(); ++frame) {
      log->setLastReaderOutputMediaType(frame % 2 ? "vide" : "soun");
      log->setExportStep(export_step::cReadingNextBuffer);
      log->setLastVideoFrameTime(av::Time_t::Make(frame * 1001, 30000));
      log->setNextEstimatedVideoFrameTime(av::Time_t::Make((frame + 1) * 1001, 30000));
      log->setExportStep(export_step::cWritingBuffer);
    }
  });

  for (int round = 0; round < 50; ++round) {
    const std::string step = log->exportStep();
    EXPECT_TRUE(step.empty() || step == export_step::cReadingNextBuffer || step == export_step::cWritingBuffer)
        << step;
    (void)log->nextEstimatedVideoFrameTime();
    (void)log->lastReaderOutputMediaType();
    if (round == 10) log->setUserCanceledExport(true);
    if (round == 20) {
      auto error = std::make_shared<ak::Error_t>();
      error->domain = L"com.clipwright.export";
      error->code = 103;
      log->setExportError(error);
    }
    log->writeToFile();
  }
  stop = true;
  workQueue.join();

  const fnd::PlistDictionary_t document = log->exportDebugPlist();
  EXPECT_EQ(document.count("lastVideoFrameTime"), 1u);
  EXPECT_EQ(document.count("assetReader"), 1u);
  EXPECT_EQ(*document.at("userCanceledExport").GetBoolean(), true);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path() / "exportDebugLog.plist"));
}

}  // namespace cw_export_debug_log_thread_test
