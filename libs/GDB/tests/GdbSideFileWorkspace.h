// One application workspace for every test of this program that touches the workspace
// side-file folders: their paths are fixed at their first use in the process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "BASE_Utf.h"
#include "GDB_SideFileFolders.h"
#include "TLX_TestFolder.h"
#include "WIN_Workspace.h"

namespace gdbtest {

class SideFileWorkspace_t : public testing::Test {
 protected:
  static tlx::test::TempFolder_t& Workspace() {
    static tlx::test::TempFolder_t folder("sidefiles");
    return folder;
  }
  // The workspace folder with its trailing "/".
  static std::wstring Root() { return base::string::FromUtf8(Workspace().Path().string()) + L"/"; }

  // Every test starts with empty side-file folders, whatever ran before it in the process:
  // a file an earlier test left there would answer this test's lookups (the photo repair
  // takes any photo of the name in the photo folder).
  void SetUp() override {
    win::SetAppWorkspace(Root());
    for (wchar_t const* folder :
         {gdb::gcJnxOverlaysFolder, gdb::gcKmlOverlaysFolder, gdb::gcGeotaggedPhotosFolder, gdb::gcRecordedSonarFolder}) {
      std::error_code error;
      for (auto const& entry : std::filesystem::directory_iterator(Workspace().Path() / folder, error)) {
        std::filesystem::remove_all(entry.path(), error);
      }
    }
  }
  void TearDown() override { win::UseDefaultAppWorkspace(); }

  // A folder of the running test below the workspace (made when missing).
  static std::filesystem::path Own(std::string const& sub) {
    const std::filesystem::path path =
        Workspace().Path() / testing::UnitTest::GetInstance()->current_test_info()->name() / sub;
    std::filesystem::create_directories(path);
    return path;
  }
};

}  // namespace gdbtest
