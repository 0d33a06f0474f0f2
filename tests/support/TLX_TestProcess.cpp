// Linked into every test program: prepares the test environment of the process before any
// test (or any static initialiser of a test file) runs.
//
// - The folders that stand in for the user's home (HOME, XDG_*_HOME, TMPDIR, set by CTest)
//   are made here, so that a test never depends on another test having made them first.
// - Each test process gets settings, data, cache and temporary folders of its own. CTest runs
//   several test processes of one program at once; the user defaults keep one file per
//   domain under $XDG_CONFIG_HOME, and every process writes its whole view of the domain, so
//   processes sharing the folder would overwrite each other's values; files that tests name
//   after their process id would meet another run's leftovers once ids are recycled. The
//   folders have unique names and are removed with everything in them when the process
//   ends. A process started by a test of this program (to read values back, say) inherits
//   the folders of the process that started it.
// - CTest runs a program's tests in shards (GoogleTest's GTEST_TOTAL_SHARDS and
//   GTEST_SHARD_INDEX). Once the program has picked its share, the variables are taken out
//   of the environment: a test that starts this program again to run one test in a child
//   must not have that test sharded away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace tlx_test_process {

// The private folders and the process that made them (a forked child that exits normally
// must not remove its parent's folders). Plain data: set before, and used after, every
// object with a constructor or destructor.
constexpr const char* kPrivateVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"};
constexpr size_t kPrivateCount = sizeof kPrivateVariables / sizeof kPrivateVariables[0];
char gPrivateFolders[kPrivateCount][4096];
pid_t gOwner = 0;

void MakeFolders() {
  for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::error_code ignored;
    std::filesystem::create_directories(value, ignored);
  }
}

// Removes the folder and everything in it, first giving the owner back the rights a test
// may have taken away (read-only files, locked folders).
void RemoveAll(const char* folder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(folder, ignored);
}

void RemovePrivateFolders() {
  if (::getpid() != gOwner) return;
  for (char* folder : gPrivateFolders) {
    if (folder[0]) RemoveAll(folder);
  }
}

void MakePrivateFolders() {
  const char* inherited = std::getenv("TLX_TEST_PROCESS_FOLDERS");
  if (inherited && *inherited) return;
  for (size_t i = 0; i < kPrivateCount; ++i) {
    const char* parent = std::getenv(kPrivateVariables[i]);
    if (!parent || !*parent) continue;
    const std::string pattern = std::string(parent) + "/process-XXXXXX";
    if (pattern.size() >= sizeof gPrivateFolders[i]) continue;
    std::memcpy(gPrivateFolders[i], pattern.c_str(), pattern.size() + 1);
    if (!::mkdtemp(gPrivateFolders[i])) {
      gPrivateFolders[i][0] = '\0';
      continue;
    }
    ::setenv(kPrivateVariables[i], gPrivateFolders[i], 1);
  }
  gOwner = ::getpid();
  ::setenv("TLX_TEST_PROCESS_FOLDERS", "1", 1);
  std::atexit(RemovePrivateFolders);
}

class ForgetShards_t : public ::testing::EmptyTestEventListener {
  // Called after the tests of this shard have been chosen and before the first one runs.
  void OnTestProgramStart(const ::testing::UnitTest&) override {
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
  }
};

const bool gForgetShards = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetShards_t);
  return true;
}();

// Runs before the ordinary static initialisers of every file of the program; the folders'
// removal, registered first, runs after every static destructor (settings saved at exit).
__attribute__((constructor(101))) void PrepareTestProcess() {
  MakeFolders();
  MakePrivateFolders();
}

}  // namespace tlx_test_process
