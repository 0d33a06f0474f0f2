// Shared helpers of the zip layer's tests: a scratch folder, file helpers and a shell
// runner for the independent tools (zip, unzip, zipinfo, gzip, python3).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BASE_Utf.h"
#include "TLX_TestFolder.h"

namespace ziptest {

inline std::wstring W(std::string const& s) { return base::string::FromUtf8(s); }
inline std::string N(std::wstring const& s) { return base::string::ToUtf8(s); }

// Runs a shell command; returns its exit status and stdout.
inline int Shell(std::string const& command, std::string* output = nullptr) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single-quoted for the shell.
inline std::string Q(std::string const& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

inline void WriteFile(std::string const& path, std::string const& contents) {
  std::ofstream f(path, std::ios::binary);
  f << contents;
}

inline std::string ReadFile(std::string const& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline bool Exists(std::string const& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

inline void MakeDir(std::string const& path) { ::mkdir(path.c_str(), 0755); }

// A private folder, its paths as narrow text.
class ScratchFolder_t : public tlx::test::TempFolder_t {
 public:
  ScratchFolder_t() : TempFolder_t("ziptest-"), mPath(TempFolder_t::Path().string()) {}
  std::string const& Path() const { return mPath; }
  std::string operator/(std::string const& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

}  // namespace ziptest
