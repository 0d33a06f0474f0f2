// Shared by the KML library's tests: one workspace for the whole process (the side-file
// folders fix their paths at first use), the generator's fixtures made once, a private
// folder per test, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "WIN_ResourceString.h"
#include "WIN_Workspace.h"

namespace kmltest {

namespace fs = std::filesystem;

inline std::wstring W(const fs::path& path) { return base::string::FromUtf8(path.string()); }
inline std::string U(const std::wstring& text) { return base::string::ToUtf8(text); }

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::wstring Text(const wchar_t* table, const wchar_t* key) { return win::ResourceString(table, key); }

// Every regular file below the folder, as paths relative to it, sorted.
inline std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class KmlTest_t : public testing::Test {
 protected:
  static tlx::test::TempFolder_t& Workspace() {
    static tlx::test::TempFolder_t folder("kml_workspace_");
    return folder;
  }
  // The generator's fixtures, made once per process.
  static const fs::path& Fixtures() {
    static tlx::test::TempFolder_t folder("kml_fixtures_");
    static const bool made = [] {
      const int status = tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/tools/kml/make_kml_fixtures.py",
                                           folder.Path().string()});
      return status == 0;
    }();
    EXPECT_TRUE(made);
    return folder.Path();
  }
  static std::wstring WorkspaceRoot() { return W(Workspace().Path()) + L"/"; }

  void SetUp() override {
    win::SetAppWorkspace(WorkspaceRoot());
    Fixtures();
  }
  void TearDown() override { win::UseDefaultAppWorkspace(); }

  // A copy of a fixture folder in this test's own folder, so the test may change it.
  fs::path Copy(const std::string& fixture) {
    const fs::path target = mOwn.Path() / fixture;
    fs::create_directories(target.parent_path());
    fs::copy(Fixtures() / fixture, target, fs::copy_options::recursive);
    return target;
  }
  fs::path Own() const { return mOwn.Path(); }

  static gdb::Database_t NewDatabase() { return gdb::Database_t(gdb::Name_t(L"Test"), 20); }

 private:
  tlx::test::TempFolder_t mOwn{"kml_test_"};
};

}  // namespace kmltest
