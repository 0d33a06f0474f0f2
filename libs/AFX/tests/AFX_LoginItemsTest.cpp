// Login items as desktop entries of the autostart folder under the test's own home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AFX_LoginItems.h"
#include "TLX_TestFolder.h"

namespace afx_login_items_tests {

namespace fs = std::filesystem;

// Points HOME at a private folder (and XDG_CONFIG_HOME away) for the life of the object.
class OwnHome_t {
 public:
  OwnHome_t() {
    if (const char* home = std::getenv("HOME")) mHome = home;
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) mConfig = config;
    setenv("HOME", mFolder.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  ~OwnHome_t() {
    mHome.empty() ? unsetenv("HOME") : setenv("HOME", mHome.c_str(), 1);
    if (!mConfig.empty()) setenv("XDG_CONFIG_HOME", mConfig.c_str(), 1);
  }
  fs::path Path() const { return mFolder.Path(); }
  fs::path Autostart() const { return Path() / ".config" / "autostart"; }
  // An executable file at that path below the home.
  std::string Program(const std::string& relative) const {
    const fs::path path = Path() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }

 private:
  tlx::test::TempFolder_t mFolder{"afx_login_items_"};
  std::string mHome;
  std::string mConfig;
};

std::vector<std::string> Files(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LoginItems, AddFindAndRemoveTheProgram) {
  OwnHome_t home;
  const std::string program = home.Program("apps/Clipwright");
  const std::string copy = home.Program("elsewhere/Clipwright");
  EXPECT_FALSE(AFX_LoginItems::isOpenAtLogin(program));
  EXPECT_FALSE(AFX_LoginItems::removeApplication(program));

  ASSERT_TRUE(AFX_LoginItems::addApplication(program));
  EXPECT_EQ(Files(home.Autostart()), std::vector<std::string>{"Clipwright.desktop"});
  const std::string entry = Read(home.Autostart() / "Clipwright.desktop");
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\nName=Clipwright\nExec=\"" + program + "\"\n"),
            std::string::npos)
      << entry;
  EXPECT_TRUE(AFX_LoginItems::isOpenAtLogin(program));
  EXPECT_FALSE(AFX_LoginItems::isOpenAtLogin(copy));  // whole URLs are compared

  std::vector<LoginItem_t> items;
  ASSERT_EQ(LIAECopyLoginItems(&items), kLoginItemsNoErr);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].url, LoginItemFileUrl(program));
  EXPECT_FALSE(items[0].hidden);

  // Listed twice: only the first entry goes.
  ASSERT_TRUE(AFX_LoginItems::addApplication(program));
  EXPECT_EQ(Files(home.Autostart()), (std::vector<std::string>{"Clipwright-2.desktop", "Clipwright.desktop"}));
  EXPECT_TRUE(AFX_LoginItems::removeApplication(program));
  EXPECT_EQ(Files(home.Autostart()).size(), 1u);
  EXPECT_TRUE(AFX_LoginItems::removeApplication(program));
  EXPECT_TRUE(Files(home.Autostart()).empty());
  EXPECT_FALSE(AFX_LoginItems::isOpenAtLogin(program));

  // The running program itself.
  ASSERT_TRUE(AFX_LoginItems::addApplication());
  EXPECT_TRUE(AFX_LoginItems::isOpenAtLogin());
  EXPECT_TRUE(AFX_LoginItems::removeApplication());
  EXPECT_FALSE(AFX_LoginItems::isOpenAtLogin());
}

TEST(LoginItems, OtherEntriesAndAwkwardPaths) {
  OwnHome_t home;
  fs::create_directories(home.Autostart());
  // Another program's entry whose program is gone is still a login item; a deleted entry,
  // an entry without a command and a file of another kind are not.
  std::ofstream(home.Autostart() / "0-gone.desktop") << "[Desktop Entry]\nType=Application\nExec=/opt/gone/tool --quiet\n";
  std::ofstream(home.Autostart() / "1-deleted.desktop") << "[Desktop Entry]\nExec=/usr/bin/true\nHidden=true\n";
  std::ofstream(home.Autostart() / "2-nocommand.desktop") << "[Desktop Entry]\nType=Application\nName=x\n";
  std::ofstream(home.Autostart() / "3-notes.txt") << "Exec=/usr/bin/true\n";
  std::vector<LoginItem_t> items;
  ASSERT_EQ(LIAECopyLoginItems(&items), kLoginItemsNoErr);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].url, "file:///opt/gone/tool");
  std::vector<LoginItem_t> notEmpty(1);
  EXPECT_EQ(LIAECopyLoginItems(&notEmpty), kLoginItemsParamErr);

  // A path with spaces, quotes, a dollar sign and a backslash comes back as it went in.
  const std::string odd = home.Program("My Apps/Clip \"wright\" $HOME \\ v2");
  ASSERT_EQ(LIAEAddURLAtEnd(LoginItemFileUrl(odd), true), kLoginItemsNoErr);
  items.clear();
  ASSERT_EQ(LIAECopyLoginItems(&items), kLoginItemsNoErr);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].url, LoginItemFileUrl(odd));
  EXPECT_TRUE(items[1].hidden);
  EXPECT_TRUE(AFX_LoginItems::isOpenAtLogin(odd));

  // Nothing is written for a file that is not there, a path that would break the entry or
  // a URL that is not a file URL.
  const auto before = Files(home.Autostart());
  EXPECT_EQ(LIAEAddURLAtEnd(LoginItemFileUrl((home.Path() / "missing").string()), false), kLoginItemsFileNotFound);
  const std::string broken = home.Program("line\nExec=/bin/evil");
  EXPECT_EQ(LIAEAddURLAtEnd(LoginItemFileUrl(broken), false), kLoginItemsParamErr);
  EXPECT_EQ(LIAEAddURLAtEnd("https://example.invalid/tool", false), kLoginItemsParamErr);
  EXPECT_EQ(Files(home.Autostart()), before);

  // Removing by position.
  EXPECT_EQ(LIAERemove(5), kLoginItemsParamErr);
  EXPECT_EQ(LIAERemove(-1), kLoginItemsParamErr);
  EXPECT_EQ(LIAERemove(0), kLoginItemsNoErr);
  EXPECT_FALSE(fs::exists(home.Autostart() / "0-gone.desktop"));
}

}  // namespace afx_login_items_tests
