/*
 * Checks how the default application for a file type is looked up and changed in mimeapps.list
 * files, and how a desktop entry is installed. The fixture points the four XDG variables into a
 * scratch folder, so the real user's settings are neither read nor written. Tests write list files
 * there, call the functions and compare the resulting text as a whole, which also catches lines
 * lost or moved. The variables are process-wide, so these tests must not share a process with
 * others running at the same time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "DW_MimeApps.h"
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class MimeAppsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart; a folder left by an earlier
    // run with the same id is removed first.
    mRoot = fs::temp_directory_path() / ("dw-mimeapps-" + std::to_string(::getpid()));
    fs::remove_all(mRoot);
    fs::create_directories(mRoot / "config");
    fs::create_directories(mRoot / "data" / "applications");
    fs::create_directories(mRoot / "sys");
    Set("XDG_CONFIG_HOME", (mRoot / "config").string());
    Set("XDG_DATA_HOME", (mRoot / "data").string());
    Set("XDG_CONFIG_DIRS", (mRoot / "sys").string());
    Set("XDG_DATA_DIRS", (mRoot / "sysdata").string());
  }
  void TearDown() override {
    // Puts back what Set recorded, treating an empty value as unset. This relies on each name
    // being set once per test: a second entry would restore the test's own value last.
    for (const auto& [name, value] : mSaved) {
      if (value.empty()) ::unsetenv(name.c_str());
      else ::setenv(name.c_str(), value.c_str(), 1);
    }
    fs::remove_all(mRoot);
  }
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    mSaved.emplace_back(name, old ? old : "");
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  fs::path mRoot;
  std::vector<std::pair<std::string, std::string>> mSaved;
};

// The user's list wins for the gauge type, with the spaces around "=" dropped and the first of its
// two entries taken. The template type is absent there and falls through to the system's list.
// Before any list exists the answer is nullopt.
TEST_F(MimeAppsTest, TheUsersListComesBeforeTheSystemsAndOtherGroupsAreIgnored) {
  EXPECT_EQ(app::DefaultApplicationForType(app::cGaugeMimeType), std::nullopt);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read.
  std::ofstream(mRoot / "sys" / "mimeapps.list") << "[Default Applications]\n"
                                                  << app::cGaugeMimeType << "=system.desktop;\n"
                                                  << app::cTemplateMimeType << "=system.desktop\n";
  std::ofstream(mRoot / "config" / "mimeapps.list") << "[Added Associations]\n"
                                                     << app::cGaugeMimeType << "=added.desktop;\n"
                                                     << "[Default Applications]\n"
                                                     << app::cGaugeMimeType << " = first.desktop;second.desktop;\n";
  EXPECT_EQ(app::DefaultApplicationForType(app::cGaugeMimeType), "first.desktop");
  EXPECT_EQ(app::DefaultApplicationForType(app::cTemplateMimeType), "system.desktop");
}

TEST_F(MimeAppsTest, MakingTheDefaultPutsTheEntryFirstAndKeepsEveryOtherLine) {
  const fs::path list = mRoot / "config" / "mimeapps.list";
  std::ofstream(list) << "# mine\n[Added Associations]\ntext/plain=editor.desktop;\n\n"
                      << "[Default Applications]\n"
                      << app::cGaugeMimeType << "=other.desktop;" << app::cDialwrightDesktopId << ";\n"
                      << "image/png=viewer.desktop;\n";
  ASSERT_TRUE(app::SetDefaultApplicationForTypes({app::cGaugeMimeType, app::cTemplateMimeType},
                                                 app::cDialwrightDesktopId));
  // The type's old line leaves its place and returns at the group's end, with the chosen entry
  // moved to the front, not repeated, and other.desktop kept behind it. The template type, new to
  // the list, gets a line of its own.
  EXPECT_EQ(Read(list), std::string("# mine\n[Added Associations]\ntext/plain=editor.desktop;\n\n") +
                            "[Default Applications]\nimage/png=viewer.desktop;\n" + app::cGaugeMimeType + "=" +
                            app::cDialwrightDesktopId + ";other.desktop;\n" + app::cTemplateMimeType + "=" +
                            app::cDialwrightDesktopId + ";\n");
  EXPECT_EQ(app::DefaultApplicationForType(app::cTemplateMimeType), app::cDialwrightDesktopId);

  // A second default group naming the type earlier than the first can no longer win.
  std::ofstream(list) << "[Default Applications]\nimage/png=viewer.desktop;\n[Other]\n"
                      << app::cGaugeMimeType << "=kept.desktop;\n[Default Applications]\n"
                      << app::cGaugeMimeType << "=second.desktop;\n";
  ASSERT_TRUE(app::SetDefaultApplicationForTypes({app::cGaugeMimeType}, app::cDialwrightDesktopId));
  // The later group's second.desktop moves into the first default group behind the chosen entry,
  // leaving that later group with its heading only. The same type under [Other] stays as it was.
  EXPECT_EQ(Read(list), std::string("[Default Applications]\nimage/png=viewer.desktop;\n") + app::cGaugeMimeType +
                            "=" + app::cDialwrightDesktopId + ";second.desktop;\n[Other]\n" + app::cGaugeMimeType +
                            "=kept.desktop;\n[Default Applications]\n");
  EXPECT_EQ(app::DefaultApplicationForType(app::cGaugeMimeType), app::cDialwrightDesktopId);

  // No list yet: the folder and the group are made.
  fs::remove_all(mRoot / "config");
  ASSERT_TRUE(app::SetDefaultApplicationForTypes({app::cGaugeMimeType}, app::cDialwrightDesktopId));
  EXPECT_EQ(Read(list), std::string("[Default Applications]\n") + app::cGaugeMimeType + "=" +
                            app::cDialwrightDesktopId + ";\n");
}

TEST_F(MimeAppsTest, AListTooLargeToReadIsNeverWrittenOver) {
  const fs::path list = mRoot / "config" / "mimeapps.list";
  // 5 MiB, 5242880 bytes. Writing back a list that was not read in full would lose the user's
  // entries, so the call must fail and leave the size unchanged.
  const std::string large(5 * 1024 * 1024, '#');
  std::ofstream(list) << large;
  std::string error;
  EXPECT_FALSE(app::SetDefaultApplicationForTypes({app::cGaugeMimeType}, app::cDialwrightDesktopId, &error));
  EXPECT_NE(error.find("mimeapps.list"), std::string::npos);
  EXPECT_EQ(fs::file_size(list), large.size());
}

TEST_F(MimeAppsTest, AListThatCannotBeWrittenIsReported) {
  // A folder cannot be opened for writing even by root, whereas permission bits would not stop a
  // test run as root.
  fs::create_directories(mRoot / "config" / "mimeapps.list");  // a folder in the way
  std::string error;
  EXPECT_FALSE(app::SetDefaultApplicationForTypes({app::cGaugeMimeType}, app::cDialwrightDesktopId, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(MimeAppsTest, TheDesktopEntryIsInstalledNamingTheRunningProgram) {
  ASSERT_TRUE(app::InstallDesktopEntry("[Desktop Entry]\nName=Dialwright\nExec=Dialwright %f\nMimeType=a/b;\n",
                                       app::cDialwrightDesktopId, "/opt/my \"tools\"/100%/Dialwright"));
  // The Exec path is quoted because it holds a space; its inner quotes get a backslash, and "%" is
  // doubled because a single one begins a field code. The argument %f stays outside the quotes,
  // and the other lines are unchanged.
  EXPECT_EQ(Read(mRoot / "data" / "applications" / app::cDialwrightDesktopId),
            "[Desktop Entry]\nName=Dialwright\nExec=\"/opt/my \\\"tools\\\"/100%%/Dialwright\" %f\nMimeType=a/b;\n");
}

}  // namespace
