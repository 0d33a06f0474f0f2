// The new crash of the previous run is reported once; nothing without one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "GLO_CrashLogDetection.h"
#include "TLX_TestFolder.h"

namespace glo_crash_log_detection_test {

namespace fs = std::filesystem;

void Touch(const fs::path& path, int secondsAgo) {
  std::ofstream(path) << "crash";
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

TEST(CrashLogDetection, ANewCrashFileIsReportedOnceAndTheNextOneAgain) {
  tlx::test::TempFolder_t folder;
  const fs::path crashes = folder.Path() / "CrashReports";
  fs::create_directories(crashes);
  const std::string record = (folder.Path() / "data" / "LastCrashLog").string();

  EXPECT_FALSE(err::DetectCrashLogAtStart("Clipwright", record, crashes.string()));
  // Other programs' crashes and other files do not count.
  Touch(crashes / "Dialwright_20260101T000000Z.crash", 5);
  Touch(crashes / "Clipwright_notes.txt", 5);
  EXPECT_FALSE(err::DetectCrashLogAtStart("Clipwright", record, crashes.string()));

  Touch(crashes / "Clipwright_20260101T000000Z.crash", 60);
  Touch(crashes / "Clipwright_20260102T000000Z.crash", 30);
  EXPECT_TRUE(err::DetectCrashLogAtStart("Clipwright", record, crashes.string()));
  std::ifstream in(record);
  std::string recorded;
  std::getline(in, recorded);
  EXPECT_EQ(recorded, "Clipwright_20260102T000000Z.crash");
  EXPECT_FALSE(err::DetectCrashLogAtStart("Clipwright", record, crashes.string()));

  Touch(crashes / "Clipwright_20260103T000000Z.crash", 0);
  EXPECT_TRUE(err::DetectCrashLogAtStart("Clipwright", record, crashes.string()));
  EXPECT_FALSE(err::DetectCrashLogAtStart("Clipwright", record, crashes.string()));
}

TEST(CrashLogDetection, AMissingCrashFolderIsNoCrash) {
  tlx::test::TempFolder_t folder;
  EXPECT_FALSE(err::DetectCrashLogAtStart("Clipwright", (folder.Path() / "record").string(),
                                          (folder.Path() / "none").string()));
  EXPECT_FALSE(fs::exists(folder.Path() / "record"));
}

}  // namespace glo_crash_log_detection_test
