// A locale that writes numbers with a decimal comma (de_DE.UTF-8), made the C library's and
// the global C++ locale for as long as the object lives, as a program running under a German
// user's environment would have it. Where the system has not installed that locale, it is
// generated once with localedef into the test home's cache folder and found through LOCPATH.
// Header-only.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <string>

#include "TLX_Sanitizers.h"

#if defined(TLX_TEST_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace tlx::test {

namespace tlx_commalocale {

// setlocale with LOCPATH set keeps a copy of the path the leak checker cannot reach (the C
// library's, not ours): what it allocates is left out of the leak report.
inline char* SetLocale(const char* name) {
#if defined(TLX_TEST_ASAN)
  __lsan_disable();
#endif
  char* const result = std::setlocale(LC_ALL, name);
#if defined(TLX_TEST_ASAN)
  __lsan_enable();
#endif
  return result;
}

}  // namespace tlx_commalocale

class CommaLocale_t {
 public:
  static constexpr const char* kName = "de_DE.UTF-8";
  // Where the locale is set: the C library's alone is what the programs run under (Qt sets it
  // from the environment and leaves the C++ global locale classic); both is the stricter case
  // of a C++ global locale of the user's as well.
  enum class Scope_t { cLibrary, cLibraryAndCxx };

  explicit CommaLocale_t(Scope_t scope = Scope_t::cLibraryAndCxx) {
    if (tlx_commalocale::SetLocale(kName) == nullptr && !Generate()) return;
    if (tlx_commalocale::SetLocale(kName) == nullptr) {
      mWhy = std::string("the generated locale ") + kName + " cannot be set";
      return;
    }
    if (scope == Scope_t::cLibrary) {
      mAvailable = true;
      return;
    }
    try {
#if defined(TLX_TEST_ASAN)
      __lsan_disable();
#endif
      std::locale::global(std::locale(kName));
#if defined(TLX_TEST_ASAN)
      __lsan_enable();
#endif
    } catch (const std::runtime_error& e) {
#if defined(TLX_TEST_ASAN)
      __lsan_enable();
#endif
      tlx_commalocale::SetLocale("C");
      mWhy = std::string("the C++ library cannot make the locale ") + kName + ": " + e.what();
      return;
    }
    mAvailable = true;
  }
  ~CommaLocale_t() {
    std::locale::global(std::locale::classic());
    tlx_commalocale::SetLocale("C");
  }
  CommaLocale_t(const CommaLocale_t&) = delete;
  CommaLocale_t& operator=(const CommaLocale_t&) = delete;

  // False when the locale is neither installed nor can be made here; Why() says why, for
  // the test to skip with.
  bool Available() const { return mAvailable; }
  const std::string& Why() const { return mWhy; }

 private:
  // localedef into <cache>/tlx-locales/de_DE.UTF-8 (made beside it, then renamed into place,
  // so that test programs running at once never read a half-written locale).
  bool Generate() {
    namespace fs = std::filesystem;
    // The home folder's cache, which the test runs share (their XDG_CACHE_HOME is their own).
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
      mWhy = "no home folder to generate the locale into";
      return false;
    }
    const fs::path folder = fs::path(home) / ".cache" / "tlx-locales";
    const fs::path target = folder / kName;
    std::error_code error;
    if (!fs::exists(target / "LC_NUMERIC", error)) {
      if (access("/usr/bin/localedef", X_OK) != 0 || !fs::exists("/usr/share/i18n/locales/de_DE", error)) {
        mWhy = std::string(kName) + " is not installed and cannot be generated (no localedef or no locale sources)";
        return false;
      }
      fs::create_directories(folder, error);
      const std::string scratch = (folder / ("making." + std::to_string(getpid()))).string();
      // The path goes into a shell command in single quotes.
      if (scratch.find('\'') != std::string::npos) {
        mWhy = "the home folder's path holds a quote";
        return false;
      }
      const std::string command =
          "/usr/bin/localedef -i de_DE -f UTF-8 '" + scratch + "' >/dev/null 2>&1";
      const int status = std::system(command.c_str());
      // localedef answers 1 for warnings about the locale's sources, with the locale made.
      if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1 || !fs::exists(fs::path(scratch) / "LC_NUMERIC", error)) {
        fs::remove_all(scratch, error);
        mWhy = std::string("localedef could not generate ") + kName;
        return false;
      }
      if (std::rename(scratch.c_str(), target.c_str()) != 0) fs::remove_all(scratch, error);
    }
    setenv("LOCPATH", folder.c_str(), 1);
    return true;
  }

  bool mAvailable = false;
  std::string mWhy;
};

}  // namespace tlx::test
