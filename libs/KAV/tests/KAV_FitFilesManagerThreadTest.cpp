// The FIT folder's index called from three threads at once, as the program does: the camera's
// FIT transfer adds files, the full match of the library and a clip import match tracks.
// Built also under ThreadSanitizer (scripts/tsan-tests.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Utf.h"
#include "FITEX_ReadFitFiles.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "KAV_FitFilesManager.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace kav_fitfilesmanagerthreadtest {

namespace fs = std::filesystem;

TEST(KavFitFilesManagerThreads, TransferFullMatchAndImportAtOnce) {
  tlx::test::TempFolder_t fixtures("kavfitthrfx.");
  ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/fit/make_fit_fixtures.py",
                              fixtures.Path().string(), "activity_120"}),
            0);
  fs::path const activity = fixtures.Path() / "activity_120.fit";
  std::unique_ptr<gdb::Track_t> const decoded =
      fitex::ReadFitFiles_t().ReadTrackFromRecordFitFile(base::string::FromUtf8(activity.string()));
  ASSERT_NE(decoded, nullptr);
  std::vector<gdb::Trackpoint_t> const points(decoded->begin(), decoded->end());
  ASSERT_EQ(points.size(), 120u);

  tlx::test::TempFolder_t folder("kavfitthr.");
  fs::create_directories(folder.Path() / "FIT" / "3900000001");
  fs::copy_file(activity, folder.Path() / "FIT" / "3900000001" / "m_first.fit");
  // The program's FIT folder, with a folder for each camera unit.
  std::wstring const root = folder.PathOf("FIT");
  kav::FitFilesManager_t manager(root);
  ASSERT_EQ(manager.Metadata().size(), 1u);

  constexpr int cCopies = 12;
  constexpr int cMatches = 15;
  // The transfer: each file copied into the unit's folder, then added (and the index written).
  std::thread transfer([&] {
    for (int i = 0; i < cCopies; ++i) {
      std::string const name = "FIT/3900000002/t" + std::to_string(i) + ".fit";
      fs::create_directories((folder.Path() / name).parent_path());
      fs::copy_file(activity, folder.Path() / name);
      EXPECT_TRUE(manager.AddMetadataForFitFileAtPath(folder.PathOf(name)));
    }
  });
  // The matches, each with a track of its own: the whole activity and a part of it.
  auto matcher = [&](std::size_t first, std::size_t last) {
    gdb::Track_t track;
    track.push_back(points[first]);
    track.push_back(points[last]);
    for (int i = 0; i < cMatches; ++i) {
      glo::Optional_t<std::wstring> const answer = manager.FitFilePathForTrack(track);
      ASSERT_TRUE(answer.IsKnown());
      // Keys sort "3900000001/..." before every file of the second unit.
      EXPECT_EQ(answer.Value(), folder.PathOf("FIT/3900000001/m_first.fit"));
      EXPECT_GE(manager.Metadata().size(), 1u);
    }
  };
  std::thread fullMatch(matcher, 0, 119);
  std::thread import(matcher, 10, 50);
  transfer.join();
  fullMatch.join();
  import.join();

  EXPECT_EQ(manager.Metadata().size(), static_cast<std::size_t>(cCopies + 1));
  // The file written last holds every file.
  kav::FitFilesManager_t again(root);
  EXPECT_EQ(again.Metadata().size(), static_cast<std::size_t>(cCopies + 1));
}

}  // namespace kav_fitfilesmanagerthreadtest
