// Shared helpers of the zip layer's tests: a scratch folder, file helpers and a runner for
// the independent tools (zip, unzip, zipinfo, gzip, python3), never through a shell.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BASE_Utf.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace ziptest {

inline std::wstring W(std::string const& s) { return base::string::FromUtf8(s); }
inline std::string N(std::wstring const& s) { return base::string::ToUtf8(s); }

// Runs a program with an argument vector; returns its exit status and, when asked, its
// standard output.
inline int RunTool(std::vector<std::string> const& command, std::string* output = nullptr) {
  tlx::test::SpawnOptions_t options;
  options.output = output;
  return tlx::test::Spawn(command, options);
}

// Runs a program whose standard output goes to the file at path (input, when given, is its
// standard input).
inline int RunToolInto(std::vector<std::string> const& command, std::string const& path,
                   std::string const* input = nullptr) {
  tlx::test::SpawnOptions_t options;
  options.outputFile = path;
  options.input = input;
  return tlx::test::Spawn(command, options);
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
