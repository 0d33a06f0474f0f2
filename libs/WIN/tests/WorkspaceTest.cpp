#include <gtest/gtest.h>

#include <string>

#include "BASE_System.h"
#include "WIN_Folders.h"
#include "WIN_RegistryStore.h"
#include "WIN_Workspace.h"

namespace workspace_test {

const wchar_t kSettings[] = L"Software\\Talvex\\Settings";

std::wstring Stored(const wchar_t* name) {
  win::TXString text;
  if (!win::RegistryUtils::GetRegistryValue(1, kSettings, name, text)) return L"<none>";
  return text.ToWString();
}

// The workspace values live in the settings store for the whole run; every test sets
// the state it needs through the interface and takes the values away at the end.
class WorkspaceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Nothing chosen, and a blank last workspace, which counts as none.
    win::SetAppWorkspace(L" ");
    win::UseDefaultAppWorkspace();
    mDefault = win::AppDataPath(base::system::AppMetaData().ProductName());
    const base::system::Version_t& v = base::system::AppMetaData().Version();
    mDatabase = L"Database/" + std::to_wstring(v.Major()) + L"." + std::to_wstring(v.Minor()) + L"/";
  }
  void TearDown() override {
    win::RegistryUtils::RemoveRegistryKeyAndValue(1, kSettings, L"ApplicationWorkspace");
    win::RegistryUtils::RemoveRegistryKeyAndValue(1, kSettings, L"LastApplicationWorkspace");
    win::FlushRegistryStore();
  }
  std::wstring mDefault;
  std::wstring mDatabase;
};

TEST_F(WorkspaceTest, DefaultWorkspaceAndRelativeToAbsolute) {
  EXPECT_FALSE(win::ApplicationWorkspace().IsKnown());
  EXPECT_EQ(win::AppWorkspace(), mDefault);
  const std::wstring tail = L"/Talvex/" + base::system::AppMetaData().ProductName() + L"/";
  ASSERT_GE(mDefault.size(), tail.size());
  EXPECT_EQ(mDefault.substr(mDefault.size() - tail.size()), tail);

  const std::wstring w = mDefault;
  const struct {
    std::wstring in, out;
  } cases[] = {
      // A database of an older version moves to this version's folder; this version's
      // path is only prefixed.
      {L"Database/0.9/AllData.gdb", w + mDatabase + L"AllData.gdb"},
      {mDatabase + L"AllData.gdb", w + mDatabase + L"AllData.gdb"},
      {L"Database/12.34/sub/x.db", w + mDatabase + L"sub/x.db"},
      // Workspace folders written with a leading separator keep it after the workspace.
      {L"/KmlOverlays/a.kml", w + L"/KmlOverlays/a.kml"},
      {L"\\GeotaggedPhotos\\p.jpg", w + L"/GeotaggedPhotos/p.jpg"},
      {L"/JnxFiles/m.jnx", w + L"/JnxFiles/m.jnx"},
      // Other absolute and drive paths stand as they are.
      {L"/home/u/KmlOverlays/x.kml", L"/home/u/KmlOverlays/x.kml"},
      {L"C:\\maps\\x.jnx", L"C:\\maps\\x.jnx"},
      {L"z:", L"z:"},
      {L"sub\\file.txt", w + L"sub/file.txt"},
      {L"", w},
  };
  for (const auto& c : cases) EXPECT_EQ(win::wsp::RelativeToAbsolutePath(c.in), c.out) << c.in;
}

TEST_F(WorkspaceTest, AbsoluteToRelativeWithoutAChosenWorkspace) {
  const std::wstring program = base::system::AppMetaData().ProductName();
  EXPECT_EQ(win::wsp::AbsoluteToRelativePath(mDefault + mDatabase + L"AllData.gdb"), mDatabase + L"AllData.gdb");
  EXPECT_EQ(win::wsp::AbsoluteToRelativePath(L"/mnt/old/" + program + L"/KmlOverlays/k.kml"), L"KmlOverlays/k.kml");
  EXPECT_EQ(win::wsp::AbsoluteToRelativePath(L"/elsewhere/file.gpx"), L"/elsewhere/file.gpx");
  EXPECT_EQ(win::wsp::AbsoluteToRelativePath(L""), L"");
  EXPECT_EQ(win::wsp::ToWorkspaceAbsolutePath(L"/mnt/old/" + program + L"/Database/0.1/a.gdb"),
            mDefault + mDatabase + L"a.gdb");
}

TEST_F(WorkspaceTest, ChosenWorkspaceIsStoredAndUsed) {
  win::SetAppWorkspace(L"/data/ws/");
  EXPECT_EQ(Stored(L"ApplicationWorkspace"), L"/data/ws/");
  EXPECT_EQ(Stored(L"LastApplicationWorkspace"), mDefault);
  ASSERT_TRUE(win::ApplicationWorkspace().IsKnown());
  EXPECT_EQ(win::ApplicationWorkspace().Value(), L"/data/ws/");
  EXPECT_EQ(win::AppWorkspace(), L"/data/ws/");
  EXPECT_EQ(win::wsp::RelativeToAbsolutePath(mDatabase + L"a.gdb"), L"/data/ws/" + mDatabase + L"a.gdb");
  EXPECT_EQ(win::wsp::AbsoluteToRelativePath(L"/data/ws/KmlOverlays/k.kml"), L"KmlOverlays/k.kml");
  // Re-based from an older database folder of the same workspace.
  EXPECT_EQ(win::wsp::ToWorkspaceAbsolutePath(L"/data/ws/Database/0.9/a.gdb"), L"/data/ws/" + mDatabase + L"a.gdb");

  // Back to the default: the chosen one becomes the last one, and its entry goes away.
  win::UseDefaultAppWorkspace();
  EXPECT_EQ(Stored(L"ApplicationWorkspace"), L"<none>");
  EXPECT_EQ(Stored(L"LastApplicationWorkspace"), L"/data/ws/");
  EXPECT_EQ(win::AppWorkspace(), mDefault);
  EXPECT_EQ(win::wsp::AbsoluteToRelativePath(L"/data/ws/a/b.gpx"), L"a/b.gpx");
  EXPECT_EQ(win::wsp::ToWorkspaceAbsolutePath(L"/data/ws/KmlOverlays/k.kml"), mDefault + L"KmlOverlays/k.kml");
  // Nothing chosen: nothing changes.
  win::UseDefaultAppWorkspace();
  EXPECT_EQ(Stored(L"LastApplicationWorkspace"), L"/data/ws/");
  EXPECT_EQ(Stored(L"ApplicationWorkspace"), L"<none>");
}

TEST_F(WorkspaceTest, BlankChoiceMeansTheDefaultAndEnsureRelativePath) {
  win::SetAppWorkspace(L"  ");
  EXPECT_EQ(Stored(L"ApplicationWorkspace"), L"  ");
  EXPECT_FALSE(win::ApplicationWorkspace().IsKnown());
  EXPECT_EQ(win::AppWorkspace(), mDefault);

  EXPECT_EQ(win::EnsureRelativePath(L"//a"), L"/a");
  EXPECT_EQ(win::EnsureRelativePath(L"\\a\\b"), L"a\\b");
  EXPECT_EQ(win::EnsureRelativePath(L"a/b"), L"a/b");
  EXPECT_EQ(win::EnsureRelativePath(L""), L"");
}

}  // namespace workspace_test
