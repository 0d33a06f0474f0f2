#include "TY_ApplicationRelauncher.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "AK_Application.h"

extern char** environ;

namespace ty_application_relauncher {

std::string& ExecutableForTesting() {  // main thread only
  static std::string path;
  return path;
}

std::string OwnExecutable() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::string();
  return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace ty_application_relauncher

void TYApplicationRelauncher::setExecutableForTesting(const std::string& path) {
  ty_application_relauncher::ExecutableForTesting() = path;
}

bool TYApplicationRelauncher::launchNewInstanceOfApp() {
  std::string executable = ty_application_relauncher::ExecutableForTesting();
  if (executable.empty()) executable = ty_application_relauncher::OwnExecutable();
  if (executable.empty()) return false;
  // A new instance in every case, with no documents and no arguments: argv holds the
  // program's path alone, and the executable is run directly, never through a shell.
  char* argv[] = {executable.data(), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, environ) == 0;
}

void TYApplicationRelauncher::shutdownAndRelaunch() {
  if (launchNewInstanceOfApp()) ak::Application_t::RequestTerminate();
}

void TYApplicationRelauncher::killAndRelaunch() {
  if (launchNewInstanceOfApp()) _exit(0);
}
