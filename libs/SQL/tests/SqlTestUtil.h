// Shared helpers of the SQL tests: a private temporary folder per test and the sqlite3
// command-line tool as an independent reader and writer of database files.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BASE_Utf.h"
#include "TLX_TestFolder.h"

namespace sqltest {

// A private temporary folder, with paths of files in it as narrow and wide text.
class TempDir_t : public tlx::test::TempFolder_t {
 public:
  TempDir_t() : TempFolder_t("sqltest."), mPath(TempFolder_t::Path().string()) {}
  std::string File(const std::string& name) const { return mPath + "/" + name; }
  std::wstring WideFile(const std::string& name) const { return base::string::FromUtf8(File(name)); }
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs the SQL through the sqlite3 tool on the file and gives what it printed
// (standard error included).
inline std::string Sqlite3(const std::string& file, const std::string& sql) {
  const std::string script = file + ".script.sql";
  {
    std::ofstream out(script);
    out << sql << "\n";
  }
  const std::string command =
      "sqlite3 -batch " + ShellQuote(file) + " < " + ShellQuote(script) + " 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  std::filesystem::remove(script);
  return output;
}

inline std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }

}  // namespace sqltest
