// A private folder for one benchmark process, made before main: the data, settings and
// cache folders (and, on request, the home) point into it, so a run never reads or writes
// the user's own; removed when the process ends normally.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

enum SandboxFlags_t : unsigned {
  kSandboxPrivateHome = 1,  // HOME points into the folder too
  kSandboxOffscreen = 2,    // Qt draws off screen (pages and views without a display)
};

struct Sandbox_t {
  // `name` tells the folders of different benchmarks apart ("cw-bench-<name>-<pid>");
  // `bundlePath`, when given, is the resources folder the program's bundle lookups use.
  explicit Sandbox_t(const std::string& name, unsigned flags = 0, const std::string& bundlePath = {}) {
    const char* tmp = std::getenv("TMPDIR");
    root = std::filesystem::path(tmp != nullptr && *tmp ? tmp : "/tmp") /
           ("cw-bench-" + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    if (flags & kSandboxPrivateHome) setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    if (flags & kSandboxOffscreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!bundlePath.empty()) setenv("TLX_BUNDLE_PATH", bundlePath.c_str(), 1);
  }
  ~Sandbox_t() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  Sandbox_t(const Sandbox_t&) = delete;
  Sandbox_t& operator=(const Sandbox_t&) = delete;

  std::filesystem::path root;
};

}  // namespace bench
