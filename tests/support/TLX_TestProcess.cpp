// Linked into every test program: prepares the test environment of the process before any
// test (or any static initialiser of a test file) runs.
//
// - The folders that stand in for the user's home (HOME, XDG_*_HOME, TMPDIR, set by CTest)
//   are made here, so that a test never depends on another test having made them first.
// - Each test process gets a settings folder of its own. CTest runs several test processes
//   of one program at once; the user defaults keep one file per domain under
//   $XDG_CONFIG_HOME, and every process writes its whole view of the domain, so processes
//   sharing the folder would overwrite each other's values. The folder has a unique name
//   (a recycled process id never meets another run's folder) and is removed with everything
//   in it when the process ends. A process started by a test of this program (to read values
//   back, say) inherits the folder of the process that started it.
// - CTest runs a program's tests in shards (GoogleTest's GTEST_TOTAL_SHARDS and
//   GTEST_SHARD_INDEX). Once the program has picked its share, the variables are taken out
//   of the environment: a test that starts this program again to run one test in a child
//   must not have that test sharded away.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tlx_test_process {

// The private settings folder and the process that made it (a forked child that exits
// normally must not remove its parent's folder). Plain data: it is set before, and used
// after, every object with a constructor or destructor.
char gPrivateFolder[4096];
pid_t gOwner = 0;

void MakeFolders() {
  for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::error_code ignored;
    std::filesystem::create_directories(value, ignored);
  }
}

void RemovePrivateFolder() {
  if (!gPrivateFolder[0] || ::getpid() != gOwner) return;
  std::error_code ignored;
  std::filesystem::remove_all(gPrivateFolder, ignored);
}

void MakePrivateConfigHome() {
  const char* inherited = std::getenv("TLX_TEST_CONFIG_PRIVATE");
  const char* home = std::getenv("XDG_CONFIG_HOME");
  if ((inherited && *inherited) || !home || !*home) return;
  const std::string folder = std::string(home) + "/process-XXXXXX";
  if (folder.size() >= sizeof gPrivateFolder) return;
  folder.copy(gPrivateFolder, folder.size());
  if (!::mkdtemp(gPrivateFolder)) {
    gPrivateFolder[0] = '\0';
    return;
  }
  gOwner = ::getpid();
  ::setenv("XDG_CONFIG_HOME", gPrivateFolder, 1);
  ::setenv("TLX_TEST_CONFIG_PRIVATE", "1", 1);
  std::atexit(RemovePrivateFolder);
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

// Runs before the ordinary static initialisers of every file of the program; the folder's
// removal, registered first, runs after every static destructor (settings saved at exit).
__attribute__((constructor(101))) void PrepareTestProcess() {
  MakeFolders();
  MakePrivateConfigHome();
}

}  // namespace tlx_test_process
