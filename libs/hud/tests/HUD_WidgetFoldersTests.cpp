// The gauge and template folders, their search lists and the finding of a gauge file by
// the name a template stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BASE_File.h"
#include "BASE_Path.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "HUD_ClassicWidget.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TemplateSamples.h"
#include "HUD_WidgetFolders.h"
#include "TLX_TestFolder.h"

namespace hud_widgetfolders_tests {

namespace fs = std::filesystem;

// The folder functions work with wide strings, while a path yields narrow ones, which are read
// here as UTF-8.
std::wstring W(const fs::path& path) { return base::string::FromUtf8(path.string()); }

TEST(HudWidgetFolders, FoldersAndSearchLists) {
  const std::wstring resources = base::system::AppNeutralResourcesPath();
  const std::wstring data = base::system::AppDataPath();
  EXPECT_EQ(hud::AppWidgetsPath(), base::file::NormalizePath(resources + L"/Widgets/"));
  EXPECT_EQ(hud::AppTemplatesPath(), base::file::NormalizePath(resources + L"/Templates/"));
  EXPECT_EQ(hud::CustomWidgetsPath(), base::file::NormalizePath(data + L"/Telemetry/Widgets/"));
  EXPECT_EQ(hud::CustomTemplatesPath(), base::file::NormalizePath(data + L"/Telemetry/Templates/"));
  EXPECT_EQ(hud::DownloadedWidgetsPath(), base::file::NormalizePath(data + L"/DownloadedOverlays/Widgets/"));
  EXPECT_EQ(hud::DownloadedTemplatesPath(), base::file::NormalizePath(data + L"/DownloadedOverlays/Templates/"));
  // Equal addresses mean that the same string object is returned by each call, not a temporary, so
  // a caller may keep a reference to it.
  EXPECT_EQ(&hud::AppWidgetsPath(), &hud::AppWidgetsPath());
  EXPECT_EQ(&hud::DownloadedTemplatesPath(), &hud::DownloadedTemplatesPath());
  // The order matters: the lookup test below shows a later folder winning over an earlier one, so
  // a downloaded gauge takes precedence over a built-in one of the same name.
  EXPECT_EQ(hud::DefaultWidgetSearchPaths(),
            (hud::SearchPaths_t{hud::AppWidgetsPath(), hud::CustomWidgetsPath(), hud::DownloadedWidgetsPath()}));
  EXPECT_EQ(hud::DefaultTemplateSearchPaths(), (hud::SearchPaths_t{hud::AppTemplatesPath(),
                                                                   hud::CustomTemplatesPath(),
                                                                   hud::DownloadedTemplatesPath()}));
}

TEST(HudWidgetFolders, FindsTheGaugeFileOfAStoredName) {
  tlx::test::TempFolder_t folder;
  const fs::path builtIn = folder.Path() / "builtin", downloaded = folder.Path() / "downloaded";
  for (const fs::path& p : {builtIn / "a", builtIn / "b", downloaded / "Bundle" / "x", folder.Path() / "outside"}) {
    fs::create_directories(p);
  }
  for (const fs::path& p : {builtIn / "a" / "speed.cwg", builtIn / "b" / "speed.cwg", builtIn / "a" / "dial.CWG",
                            downloaded / "Bundle" / "x" / "speed.cwg", downloaded / "Bundle" / "x" / "g.cwg",
                            folder.Path() / "outside" / "secret.cwg"}) {
    // The content plays no part in the lookup, which goes by names and folders.
    std::ofstream(p) << "{}";
  }
  // Both links make secret.cwg appear inside a searched folder, once as a linked file and once
  // through a linked directory. The search must still return nothing for that name.
  fs::create_symlink(folder.Path() / "outside" / "secret.cwg", builtIn / "secret.cwg");
  fs::create_directory_symlink(folder.Path() / "outside", downloaded / "linked");
  // The empty entry between the two folders must be skipped: it may neither end the search nor
  // stand for the current folder.
  const hud::SearchPaths_t both{W(builtIn), L"", W(downloaded)};
  const hud::SearchPaths_t builtInOnly{W(builtIn)};
  // The order of a directory listing is not fixed, so the expected file among the two speed.cwg is
  // taken from the same listing function instead of being written down.
  const std::list<std::wstring> listed = base::file::RecursiveFindFile(W(builtIn), std::wstring(L".cwg"), 50, {});

  // The folders member is a reference. The list written inline for Classic.cwg still lives as long
  // as the array, because brace initialisation of an aggregate extends the life of a temporary
  // bound to such a member.
  struct Case_t {
    std::wstring name;
    const hud::SearchPaths_t& folders;
    std::wstring expected;
  } const cases[] = {
      // The downloaded gauge wins over the built-in one of the same name.
      {L"speed.cwg", both, W(downloaded / "Bundle" / "x" / "speed.cwg")},
      // Of two in one folder, the first listed.
      {L"speed.cwg", builtInOnly,
       *std::find_if(listed.begin(), listed.end(), [](const std::wstring& f) { return f.find(L"speed") != f.npos; })},
      // A leading folder part matches by containment, although the names differ.
      {L"Bundle/old/g.cwg", both, W(downloaded / "Bundle" / "x" / "g.cwg")},
      {L"dial.cwg", both, L""},
      {L"dial.CWG", both, W(builtIn / "a" / "dial.CWG")},
      {L"Classic.cwg", hud::SearchPaths_t{L"/nonexistent"}, L"Classic.cwg"},
      {L"", both, L""},
      // Names that climb out, absolute names and files reached through links find nothing.
      {L"../outside/secret.cwg", both, L""},
      {W(folder.Path() / "outside" / "secret.cwg"), both, L""},
      {L"secret.cwg", both, L""},
  };
  for (const Case_t& c : cases) {
    // Both sides are normalised, so a difference in the spelling of separators does not count. An
    // empty result means that nothing was found.
    EXPECT_EQ(base::file::NormalizePath(hud::FilePathFromWidgetFilename(c.name, c.folders)),
              base::file::NormalizePath(c.expected))
        << base::string::ToUtf8(c.name);
  }
}

TEST(HudWidgetFolders, LoadsTheGaugeOfAPath) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  tlx::test::TempFolder_t folder;
  hud::test::WriteTemplateFolder(folder.Path());
  // An unknown key is reported but does not stop loading: the file still gives a gauge, together
  // with a message naming the key.
  std::ofstream(folder.Path() / "bad.cwg") << R"({"components": [], "wheels": 4})";
  // All loads write to this one stream and it is not cleared in between. The exact text expected
  // at the end therefore also shows that the earlier loads wrote nothing.
  std::wstringstream errors;
  // An empty path gives no gauge and, as the check of the stream further down shows, no message
  // either.
  EXPECT_EQ(hud::WidgetFromFilePath(L"", errors), nullptr);
  const auto classic = hud::WidgetFromFilePath(L"Classic.cwg", errors);
  // Classic.cwg has no file behind it here: the name alone yields the built-in class, which the
  // cast confirms.
  EXPECT_NE(dynamic_cast<hud::ClassicWidget_t*>(classic.get()), nullptr);
  EXPECT_EQ(errors.str(), L"");
  EXPECT_NE(hud::WidgetFromFilePath(W(folder.Path() / "Widgets" / "text.cwg"), errors), nullptr);
  EXPECT_EQ(errors.str(), L"");
  const std::wstring bad = W(folder.Path() / "bad.cwg");
  EXPECT_NE(hud::WidgetFromFilePath(bad, errors), nullptr);
  EXPECT_EQ(errors.str(), L"Errors found in " + bad + L":\nUnknown widget key: 'wheels'\n");
  // This test has no fixture to clean up for it. It uses EXPECT checks throughout, which carry on
  // after a failure, so a failed check does not skip this call.
  hud::DestroyGraphicsFactory();
}

}  // namespace hud_widgetfolders_tests
