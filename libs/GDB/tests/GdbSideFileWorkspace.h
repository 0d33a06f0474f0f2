// One application workspace for every test of this program that touches the workspace
// side-file folders: their paths are fixed at their first use in the process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BASE_Utf.h"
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

  void SetUp() override { win::SetAppWorkspace(Root()); }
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
