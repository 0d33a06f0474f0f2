// Linked into every test program: gives each test process a settings folder of its own.
//
// CTest runs the tests of one program as parallel processes. The user defaults keep one
// file per domain under $XDG_CONFIG_HOME, and every process writes its whole view of the
// domain, so parallel processes sharing the folder would overwrite each other's values.
// A process started by a test of this program (to read values back, say) inherits the
// folder of the process that started it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

const bool gPrivateConfigHome = [] {
  const char* isolated = std::getenv("TLX_TEST_CONFIG_PRIVATE");
  const char* home = std::getenv("XDG_CONFIG_HOME");
  if ((isolated && *isolated) || !home || !*home) return false;
  const std::string own = std::string(home) + "/process-" + std::to_string(::getpid());
  ::mkdir(home, 0700);
  if (::mkdir(own.c_str(), 0700) != 0) return false;
  ::setenv("XDG_CONFIG_HOME", own.c_str(), 1);
  ::setenv("TLX_TEST_CONFIG_PRIVATE", "1", 1);
  return true;
}();

}  // namespace
