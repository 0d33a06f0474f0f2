// The command line of the tree's small programs (the screenshot programs, the gauge sheet,
// the seed maker, the render self-test): "--help" prints the usage, an unknown option or a
// wrong number of operands is refused with a message, and in every such case the program
// ends before it writes anything.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace tlx::program {

// The operands of the command line (the arguments that are not options), between `least`
// and `most` of them. "-h" or "--help" prints `usage` on standard output and ends the
// program with 0. Any other argument that starts with "-" is an unknown option, unless it
// starts with `passPrefix` (options meant for a library that reads them later, such as
// GoogleTest's "--gtest_"); "--" ends the options. An unknown option or a count of operands
// outside the bounds ends the program with 2 after a message on standard error.
inline std::vector<std::string> Operands(int argc, char** argv, const char* name, const char* usage, size_t least,
                                         size_t most, const char* passPrefix = nullptr) {
  std::vector<std::string> operands;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options && std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
      std::fputs(usage, stdout);
      std::exit(0);
    } else if (options && arg[0] == '-' && arg[1] != '\0') {
      if (passPrefix && std::strncmp(arg, passPrefix, std::strlen(passPrefix)) == 0) continue;
      std::fprintf(stderr, "%s: unknown option %s (see %s --help)\n", name, arg, name);
      std::exit(2);
    } else {
      operands.emplace_back(arg);
    }
  }
  if (operands.size() < least || operands.size() > most) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", name,
                 operands.size() < least ? "missing operand" : "too many operands", name);
    std::exit(2);
  }
  return operands;
}

// For the programs that take screenshots of a real X server: true when one is named. Without
// one the toolkit would abort; this says what to do instead. The programs use the X platform
// unless QT_QPA_PLATFORM names another one (which they then refuse after start-up).
inline bool XServerNamed(const char* name) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strcmp(platform, "xcb") != 0) return true;
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  std::fprintf(stderr,
               "%s: needs an X server, and DISPLAY is not set; run it on a desktop or under a virtual one:\n"
               "  xvfb-run -a -s \"-screen 0 800x600x24\" %s ...\n",
               name, name);
  return false;
}

// For the programs that show the editor's pages: a new private folder under $TMPDIR (or /tmp)
// named after the program, made the home of the user's data and settings (XDG_DATA_HOME and
// XDG_CONFIG_HOME below it), so that nothing of the real user's is read or written. Empty,
// after a message on standard error, when the folder cannot be made.
inline std::string PrivateHome(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string parent = tmp && *tmp ? tmp : "/tmp";
  std::error_code ignored;
  std::filesystem::create_directories(parent, ignored);
  std::string pattern = parent + "/" + name + "_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return {};
  }
  ::setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
  return pattern;
}

}  // namespace tlx::program
