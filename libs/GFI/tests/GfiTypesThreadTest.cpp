// The display-name tables asked for the first time from several threads at once: each is
// built once and all get the same table (run under ThreadSanitizer as well).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "GFI_Types.h"
#include "TLX_Spawn.h"

namespace gfi::typesthreadtest {

// Comparing addresses, not contents, is what shows that both threads got one table. Each thread
// writes its own element of seen, and the elements are read after both joins, so the test itself
// adds no race.
TEST(GfiTypes, FirstUseFromTwoThreads) {
  std::map<Comparison_t, std::wstring> const* seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = &ComparisonNames(); });
  std::thread b([&] { seen[1] = &ComparisonNames(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0]->size(), 6u);
}

TEST(GfiTypes, AllTablesFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<std::size_t> sizes(8);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // i is captured by value because the loop goes on changing it while the thread runs. sizes has
    // its full length before the first thread starts, so no element moves and each thread writes
    // its own.
    threads.emplace_back([&sizes, i] {
      sizes[i] = UserDataTypeNames().size() + WptCategoryComparisonNames().size() + GeocacheStatusTypeNames().size() +
                 SimpleComparisonNames().size();
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t size : sizes) EXPECT_EQ(size, 7u + 4u + 3u + 2u);
}

// Run in a child process whose resources folder is empty: every text is its key.
TEST(GfiTypesChild, KeysWithoutStringTables) {
  // An ordinary run of the whole binary skips this test, since the variable is set just for the
  // child process.
  if (std::getenv("GFI_TYPES_CHILD") == nullptr) GTEST_SKIP() << "runs in the child of KeysWithoutStringTables";
  std::vector<std::wstring> texts;
  for (auto const& row : WptCategoryComparisonNames()) texts.push_back(row.second);
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"IDS_GFI_NCOMP_EQ", L"IDS_GFI_NCOMP_NOTEQ", L"contains",
                                              L"does_not_contain"}));
}

TEST(GfiTypes, KeysWithoutStringTables) {
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("gfi-no-strings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  options.mergeErrors = true;
  // A new process is needed because this one may have built its tables already. env sets the two
  // variables for the child alone, and /proc/self/exe starts this same binary again.
  const int status = tlx::test::Spawn({"/usr/bin/env", "GFI_TYPES_CHILD=1", "TLX_BUNDLE_PATH=" + empty.string(),
                                       std::filesystem::read_symlink("/proc/self/exe").string(),
                                       "--gtest_filter=GfiTypesChild.KeysWithoutStringTables"},
                                      options);
  std::filesystem::remove_all(empty);
  EXPECT_EQ(status, 0) << output;
  // Exit status 0 is not enough: a run in which the filter matched nothing or the test was skipped
  // also ends with 0. The count of one passed test shows that the comparison ran.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace gfi::typesthreadtest
