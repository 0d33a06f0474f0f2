// Shared helpers of the SQL tests: a private temporary folder per test and the sqlite3
// command-line tool as an independent reader and writer of database files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "BASE_Utf.h"
#include "TLX_Spawn.h"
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

// Runs the SQL through the sqlite3 tool on the file and gives what it printed
// (standard error included).
inline std::string Sqlite3(const std::string& file, const std::string& sql) {
  const std::string input = sql + "\n";
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.input = &input;
  options.output = &output;
  options.mergeErrors = true;
  tlx::test::Spawn({"sqlite3", "-batch", file}, options);
  return output;
}

inline std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }

}  // namespace sqltest
