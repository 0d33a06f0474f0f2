// The user's gauge files on disk: clones into marked folders, what a delete removes (and
// that it stays inside the program's folders), starting the designer, and the catalogue
// following renames, trashing, changed images, broken saves and re-added files through
// the inotify watchers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "BASE_Utf.h"
#include "CW_GaugeFileActions.h"
#include "CW_GaugeManager.h"
#include "CW_GaugeManagerFixtures.h"
#include "CW_OverlayItems.h"
#include "CW_OverlayPanelLinks.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "FND_AtomicFile.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GRAPHICS_Factory.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetFolders.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"

namespace cw_gauge_file_watching_test {

namespace fs = std::filesystem;
namespace fx = cw::test::gauge_fixtures;

// Changes real gauge files on disk and checks that the catalogue and the selected project follow.
// A test writes its first files, calls Generate to build a listening catalogue, then alters the
// disk, calls the file actions or posts a notification. Changes seen by the watchers arrive
// through the main run loop, so those tests wait in RunUntil, while direct calls and posted
// notifications are checked at once. Results are mostly read by file path through ItemsOf and
// AnyItemOf. The fixture puts a counting panel into the shared overlay links for the length of a
// test.
std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }
fs::path Custom() { return Utf8(hud::CustomWidgetsPath()); }
fs::path Downloaded() { return Utf8(hud::DownloadedWidgetsPath()); }

// Runs the main run loop until the condition holds or the time is up.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(6000)) {
  // The steady clock keeps the limit right when the system time is changed.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // The condition is looked at before the time, so one that already holds returns true without
    // running the loop, even with a limit of zero.
    if (std::chrono::steady_clock::now() > end) return false;
    // The short deadline brings control back to test the condition again when no event arrives.
    fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(50));
  }
  return true;
}

// Stands in for the overlay panel and counts display updates. The count is never reset, so a test
// compares it with a value taken earlier.
struct CountingPanel_t : cw::OverlayPanelIntf_t {
  void updateForDisplay() override { ++updates; }
  void updateSaveTemplateButton() override {}
  void didEditWidgetDock() override {}
  int updates = 0;
};

class GaugeFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void SetUp() override {
    // Clears what an aborted earlier run may have left, since such files would enter the
    // catalogue.
    fx::ResetUserFolders();
    links = cw::OverlayLinks();
    // Only the panel is replaced in this copy; the other links stay as they were, and the
    // untouched set is kept for TearDown.
    cw::OverlayLinks_t mine = links;
    mine.panel = &panel;
    cw::SetOverlayLinks(mine);
  }
  void TearDown() override {
    // The manager goes first, while the counting panel is still linked and before the folders are
    // emptied, so no live catalogue is left to react to the clean-up.
    manager.reset();
    cw::SetOverlayLinks(links);
    fx::ResetUserFolders();
  }
  // Call it after writing the files that the first catalogue should hold. Notifications are
  // observed before the generation, so none posted from then on is missed.
  void Generate() {
    manager = std::make_unique<GaugeManager>();
    manager->observeGaugeFileNotifications();
    manager->generateGauges();
  }
  // Counts catalogue entries, not files: a gauge is listed under each type it supports, so one
  // file with speed and cadence counts 2. Paths are compared exactly, including case.
  size_t ItemsOf(const std::wstring& path) const {
    size_t count = 0;
    for (const auto& [key, items] : manager->catalogue()) {
      for (const auto& item : items) count += item->filePath() == path ? 1 : 0;
    }
    return count;
  }
  // Hands out shared ownership, so the item stays valid if the catalogue drops it meanwhile. Null
  // when the path has no item; with several, the first in key order.
  std::shared_ptr<OverlayGaugeItem> AnyItemOf(const std::wstring& path) const {
    for (const auto& [key, items] : manager->catalogue()) {
      for (const auto& item : items) {
        if (item->filePath() == path) return item;
      }
    }
    return nullptr;
  }
  static std::wstring W(const fs::path& path) { return base::string::FromUtf8(path.string()); }

  std::unique_ptr<GaugeManager> manager;
  CountingPanel_t panel;
  cw::OverlayLinks_t links;
};

TEST_F(GaugeFiles, CloneKeepsTheTypedNameForTheFolderAndMarksIt) {
  fx::WriteText(Custom() / "Base.cwg", fx::TextGauge(200, 50, {"speed"}));
  struct Case_t {
    std::wstring name, fileName, folderPrefix;
  };
  // The file name has slash, backslash and colon replaced by an underscore, while the folder keeps
  // the colon. The dots stay but no longer separate anything: "a/../../b" becomes the single name
  // "a_.._.._b". A typed ".cwg" is not doubled in the file name.
  for (const Case_t& c : {Case_t{L"Lap: fast", L"Lap_ fast.cwg", L"Lap: fast-"},
                          Case_t{L"Mine.cwg", L"Mine.cwg", L"Mine.cwg-"},
                          Case_t{L"a/../../b", L"a_.._.._b.cwg", L"a_.._.._b-"},
                          Case_t{L"a\\b", L"a_b.cwg", L"a_b-"}, Case_t{L"..\\..\\c", L".._.._c.cwg", L".._.._c-"}}) {
    const std::optional<std::wstring> clone = cw::CloneGaugeFile(W(Custom() / "Base.cwg"), c.name);
    ASSERT_TRUE(clone) << Utf8(c.name);
    const fs::path file = Utf8(*clone);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(file.filename().wstring(), c.fileName);
    const std::wstring folder = base::string::FromUtf8(file.parent_path().filename().string());
    EXPECT_EQ(folder.substr(0, c.folderPrefix.size()), c.folderPrefix);
    // The part after the prefix differs for each clone, so only its length is checked: "Mine.cwg-"
    // has 9 characters, which makes a folder name of 45.
    EXPECT_EQ(folder.size(), c.folderPrefix.size() + 36);
    // The custom path ends in a slash, and parent_path merely drops it. The clone folder must
    // therefore lie directly in the custom folder, whatever the typed name held.
    EXPECT_EQ(file.parent_path().parent_path(), Custom().parent_path());
    std::ifstream manifest(file.parent_path() / ".manifest");
    // Reads the marker byte for byte, so an added line end would fail the comparison with the
    // folder name.
    std::string text((std::istreambuf_iterator<char>(manifest)), std::istreambuf_iterator<char>());
    EXPECT_EQ(base::string::FromUtf8(text), folder);
  }
  EXPECT_FALSE(cw::CloneGaugeFile(W(Custom() / "Missing.cwg"), L"X"));
}

TEST_F(GaugeFiles, DeletionTargetsStayInsideTheProgramsFolders) {
  fx::WriteText(Custom() / "Base.cwg", fx::TextGauge(200, 50, {"speed"}));
  fx::WriteText(Custom() / "byhand" / "Hand.cwg", fx::TextGauge(200, 50, {"speed"}));
  fx::WriteText(Downloaded() / "GUID1" / "Down.cwg", fx::TextGauge(200, 50, {"speed"}));
  fx::WriteText(Downloaded() / "Loose.cwg", fx::TextGauge(200, 50, {"speed"}));
  Generate();
  const std::wstring clone = *cw::CloneGaugeFile(W(Custom() / "Base.cwg"), L"Clone");
  // Added by hand because the catalogue was generated before the clone existed and the run loop is
  // not run here.
  manager->addGaugeFileAtPath(clone);
  // A folder whose marker names another folder is no clone folder.
  fx::WriteText(Custom() / "fake" / ".manifest", "other");
  fx::WriteText(Custom() / "fake" / "Fake.cwg", fx::TextGauge(200, 50, {"speed"}));
  manager->addGaugeFileAtPath(W(Custom() / "fake" / "Fake.cwg"));

  struct Case_t {
    std::wstring file, target;
    bool folder, downloaded;
  };
  const std::wstring cloneFolder = clone.substr(0, clone.rfind(L'/'));
  // A custom folder is removed whole only when its marker holds its own name; a folder made by
  // hand may contain other things, so just the gauge goes. A downloaded gauge takes its subfolder
  // along without a marker, but a loose one must not, as its folder is the download folder itself.
  for (const Case_t& c : {Case_t{clone, cloneFolder, true, false},
                          Case_t{W(Custom() / "byhand" / "Hand.cwg"), W(Custom() / "byhand" / "Hand.cwg"), false, false},
                          Case_t{W(Custom() / "fake" / "Fake.cwg"), W(Custom() / "fake" / "Fake.cwg"), false, false},
                          Case_t{W(Downloaded() / "GUID1" / "Down.cwg"), W(Downloaded() / "GUID1"), true, true},
                          Case_t{W(Downloaded() / "Loose.cwg"), W(Downloaded() / "Loose.cwg"), false, true}}) {
    const auto item = AnyItemOf(c.file);
    ASSERT_TRUE(item) << Utf8(c.file);
    const auto target = cw::GaugeDeletionTarget(*item);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->path, c.target);
    EXPECT_EQ(target->wholeFolder, c.folder);
    EXPECT_EQ(target->downloaded, c.downloaded);
  }
  // A built-in gauge is never deleted.
  for (const auto& [key, items] : manager->catalogue()) {
    for (const auto& item : items) {
      // Built-in means neither custom nor downloaded; for such an item the target is empty.
      if (!item->isCustomGauge() && !item->isDownloadedGauge()) { EXPECT_FALSE(cw::GaugeDeletionTarget(*item)); }
    }
  }
}

TEST_F(GaugeFiles, DeletingADownloadedGaugeRemovesItsFolderAndItsItems) {
  fx::WriteText(Downloaded() / "GUID1" / "Down.cwg", fx::TextGauge(200, 50, {"speed"}));
  // A file that is no gauge, to show that the folder goes with everything in it.
  fx::WriteText(Downloaded() / "GUID1" / "other.png", "x");
  Generate();
  const std::wstring file = W(Downloaded() / "GUID1" / "Down.cwg");
  // Without this check the zero at the end would also pass for a gauge that was never catalogued.
  ASSERT_GT(ItemsOf(file), 0u);
  bool done = false;
  std::optional<std::wstring> error;
  cw::DeleteGaugeFile(*AnyItemOf(file), [&](const std::optional<std::wstring>& e) {
    error = e;
    done = true;
  });
  // The result comes through the callback, which writes to the locals above, so the test must wait
  // for it before reading them.
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_FALSE(error);
  EXPECT_FALSE(fs::exists(Downloaded() / "GUID1"));
  EXPECT_TRUE(fs::exists(Downloaded()));
  EXPECT_EQ(ItemsOf(file), 0u);
}

TEST_F(GaugeFiles, AFailedRemovalKeepsTheItems) {
  fx::WriteText(Downloaded() / "GUID2" / "Down.cwg", fx::TextGauge(200, 50, {"speed"}));
  Generate();
  auto remove = [](const OverlayGaugeItem& item) {
    bool done = false;
    std::optional<std::wstring> error;
    cw::DeleteGaugeFile(item, [&](const std::optional<std::wstring>& e) {
      error = e;
      done = true;
    });
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a lambda that returns
    // a value.
    EXPECT_TRUE(RunUntil([&] { return done; }));
    return error;
  };
  // A built-in gauge is refused, and keeps its items.
  std::shared_ptr<OverlayGaugeItem> builtIn;
  for (const auto& [key, items] : manager->catalogue()) {
    for (const auto& item : items) {
      if (!builtIn && !item->isCustomGauge() && !item->isDownloadedGauge()) builtIn = item;
    }
  }
  ASSERT_TRUE(builtIn);
  // The refusal is reported through the same callback as a failed removal, as an error text.
  EXPECT_TRUE(remove(*builtIn));
  EXPECT_GT(ItemsOf(builtIn->filePath()), 0u);
  // Root ignores the permission bits, so the removal below would succeed. The built-in case above
  // has run by then.
  if (::geteuid() == 0) GTEST_SKIP() << "root removes from a read-only folder";
  const std::wstring file = W(Downloaded() / "GUID2" / "Down.cwg");
  ::chmod((Downloaded() / "GUID2").c_str(), 0500);
  // Mode 0500 takes away write permission on the folder, so its entries cannot be unlinked. It is
  // given back right after the attempt, before any check, so that TearDown can empty the folder.
  const std::optional<std::wstring> error = remove(*AnyItemOf(file));
  ::chmod((Downloaded() / "GUID2").c_str(), 0700);
  EXPECT_TRUE(error);
  EXPECT_GT(ItemsOf(file), 0u);
}

TEST_F(GaugeFiles, TheDesignerStartsWithTheGaugeFileAsItsArgument) {
  const fs::path record = Custom().parent_path() / "designer-args.txt";
  const fs::path program = Custom().parent_path() / "fake-designer";
  fx::WriteText(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() + "'\n");
  // The file is written without execute permission and could not be started otherwise.
  fs::permissions(program, fs::perms::owner_all);
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(program.string()),
                                            cw::cGaugeDesignerPathDefaultsKey);
  EXPECT_TRUE(cw::OpenInGaugeDesigner(L"/tmp/a b; rm -rf x.cwg"));
  // The shell creates the record before printf fills it, so existence alone would let the test
  // read an empty file.
  ASSERT_TRUE(RunUntil([&] { return fs::exists(record) && fs::file_size(record) > 0; }));
  std::ifstream in(record);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "/tmp/a b; rm -rf x.cwg");
  // A path with no program behind it must make the start return false.
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String((Custom() / "nothing").string()),
                                            cw::cGaugeDesignerPathDefaultsKey);
  EXPECT_FALSE(cw::OpenInGaugeDesigner(L"x.cwg"));
  // The setting lives in the shared defaults, so it is removed to keep it from later tests.
  fnd::UserDefaults_t::Standard().RemoveObject(cw::cGaugeDesignerPathDefaultsKey);
  fs::remove(record);
  fs::remove(program);
}

TEST_F(GaugeFiles, RenamedTrashedBrokenAndRepairedFilesAreFollowed) {
  fx::WriteText(Custom() / "set" / "Watch.cwg", fx::TextGauge(200, 50, {"speed", "cadence"}));
  Generate();
  const std::wstring first = W(Custom() / "set" / "Watch.cwg");
  const std::wstring renamed = W(Custom() / "set" / "Renamed.cwg");
  ASSERT_EQ(ItemsOf(first), 2u);
  // The index holds one entry per file, however many items the file gives.
  ASSERT_EQ(manager->cwgFilePathToGaugeItemsMap().count(first), 1u);
  const std::wstring oldThumb = AnyItemOf(first)->thumbnailPath();

  // Renamed inside its folder: new items under the new name.
  const int before = panel.updates;
  fs::rename(Utf8(first), Utf8(renamed));
  ASSERT_TRUE(RunUntil([&] { return ItemsOf(renamed) == 2u; }));
  EXPECT_EQ(ItemsOf(first), 0u);
  EXPECT_NE(AnyItemOf(renamed)->thumbnailPath(), oldThumb);
  EXPECT_GT(panel.updates, before);

  // Saved broken by another program: the items go; a loadable save brings them back.
  fx::WriteText(Custom() / "set" / "Renamed.cwg", "{ broken");
  ASSERT_TRUE(RunUntil([&] { return ItemsOf(renamed) == 0u; }));
  fx::WriteText(Custom() / "set" / "Renamed.cwg", fx::TextGauge(200, 50, {"speed", "cadence"}));
  ASSERT_TRUE(RunUntil([&] { return ItemsOf(renamed) == 2u; }));

  // Moved out of the custom folder (as into the trash): the items go.
  const fs::path away = Custom().parent_path() / "elsewhere.cwg";
  fs::rename(Utf8(renamed), away);
  ASSERT_TRUE(RunUntil([&] { return ItemsOf(renamed) == 0u; }));
  fs::remove(away);
}

TEST_F(GaugeFiles, AGaugeSavedByReplacingItsFileKeepsItsItems) {
  // The gauge designer saves through the atomic writer: a new file renamed over the old one.
  fx::WriteText(Custom() / "Saved.cwg", fx::TextGauge(200, 50, {"speed", "cadence"}));
  Generate();
  const std::wstring path = W(Custom() / "Saved.cwg");
  ASSERT_EQ(ItemsOf(path), 2u);
  // The second round shows that the file is still followed after it has been replaced once: an
  // inotify watch belongs to the old inode, not to the name. Both rounds write the same text, so
  // the new thumbnail path must come from reloading, not from different content.
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    ASSERT_TRUE(AnyItemOf(path));
    const std::wstring oldThumb = AnyItemOf(path)->thumbnailPath();
    const std::string text = fx::TextGauge(300, 150, {"speed", "cadence"});
    ASSERT_TRUE(fnd::WriteFileAtomically(Utf8(path), text));
    // The item may be gone for a moment between removal and reloading, hence the null test before
    // the path is read.
    ASSERT_TRUE(RunUntil([&] { return AnyItemOf(path) && AnyItemOf(path)->thumbnailPath() != oldThumb; }));
    // The condition never holds, so the loop runs for the full 500 ms and the result is ignored.
    // Late events of the same save get their chance to double or drop the items.
    RunUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(ItemsOf(path), 2u);
    EXPECT_EQ(manager->cwgFilePathToGaugeItemsMap().count(path), 1u);
  }
}

TEST_F(GaugeFiles, AChangedImageRebuildsTheGaugesThatDrawIt) {
  fx::WriteBlackPng(Custom() / "img" / "logo.png", 32);
  fx::WriteText(Custom() / "img" / "Logo.cwg",
                "{\"frame\": " + fx::Frame(120, 120) + ", \"components\": [{\"type\": \"image\", \"frame\": " +
                    fx::Frame(120, 120) + ", \"imagePath\": \"logo.png\", \"isLogo\": true}]}\n");
  Generate();
  const std::wstring gauge = W(Custom() / "img" / "Logo.cwg");
  const std::wstring image = W(Custom() / "img" / "logo.png");
  // The gauge names the image as plain "logo.png"; the index holds it resolved against the gauge's
  // own folder.
  ASSERT_EQ(manager->cwgFilesUsingImageFilePath(image), std::vector<std::wstring>{gauge});
  const std::wstring oldThumb = AnyItemOf(gauge)->thumbnailPath();
  // Only the image is rewritten, so a new thumbnail can come from nothing but the link between
  // image and gauge.
  fx::WriteBlackPng(Custom() / "img" / "logo.png", 48);
  ASSERT_TRUE(RunUntil([&] { return AnyItemOf(gauge) && AnyItemOf(gauge)->thumbnailPath() != oldThumb; }));
}

TEST_F(GaugeFiles, AddingAPathThatDiffersInCaseCountsAsModified) {
  fx::WriteText(Custom() / "Case.cwg", fx::TextGauge(200, 50, {"speed"}));
  Generate();
  const std::wstring path = W(Custom() / "Case.cwg");
  ASSERT_EQ(ItemsOf(path), 1u);
  const std::wstring upper = W(Custom() / "CASE.cwg");
  // Needs a file system that tells case apart. Both files exist afterwards, yet the catalogue
  // keeps the items of the path added last.
  fs::copy_file(Utf8(path), Utf8(upper));
  manager->addGaugeFileAtPath(upper);
  // The items of the differently written path replace those of the catalogued one.
  EXPECT_EQ(ItemsOf(path), 0u);
  EXPECT_EQ(ItemsOf(upper), 1u);
  // A new file is added once; adding it again keeps one set of items.
  fx::WriteText(Custom() / "New.cwg", fx::TextGauge(200, 50, {"speed"}));
  manager->addGaugeFileAtPath(W(Custom() / "New.cwg"));
  manager->addGaugeFileAtPath(W(Custom() / "New.cwg"));
  EXPECT_EQ(ItemsOf(W(Custom() / "New.cwg")), 1u);
}

TEST_F(GaugeFiles, TheCloneNotificationAddsTheFile) {
  fx::WriteText(Custom() / "Base.cwg", fx::TextGauge(200, 50, {"speed"}));
  Generate();
  const std::wstring clone = *cw::CloneGaugeFile(W(Custom() / "Base.cwg"), L"Noted");
  // The run loop has not run since the clone was made, so the item can only come from this
  // notification, which is handled before the call returns.
  cw::PostGaugeFileNotification(cw::cCustomGaugeAddedToFileSystemNotification, clone);
  EXPECT_EQ(ItemsOf(clone), 1u);
  EXPECT_EQ(manager->cwgFilePathToGaugeItemsMap().count(clone), 1u);
  // The clone is still on disk; the notification alone takes its items away.
  cw::PostGaugeFileNotification(cw::cCustomGaugeDeletedFromFileSystemNotification, clone);
  EXPECT_EQ(ItemsOf(clone), 0u);
}

TEST_F(GaugeFiles, AChangedGaugeFileReloadsTheSelectedProjectsGauges) {
  using namespace cw_playback_fakes;
  project_telemetry_support::TelemetryProjects_t projects{"cw_gauge_watch_"};
  FakeAppDelegate_t app;
  FakeMovieView_t view;
  PlaybackViewController edit([] { return std::make_shared<FakePlayer_t>(); }, true);
  edit.setMovieView(&view);
  std::shared_ptr<ProjectInfo> project =
      projects.Project({projects.Record(10, *project_telemetry_support::Log(1600000000, 15), 0, "watched")});
  ASSERT_TRUE(project);
  edit.setMovieInfo(project);
  app.edit = &edit;
  app.project = project;
  fx::WriteText(Custom() / "Used.cwg", fx::TextGauge(200, 50, {"speed"}));
  Generate();
  // Holding the old dock keeps its address from being reused, so the inequality at the end really
  // means a new object.
  const std::shared_ptr<hud::WidgetDock_t> before = project->widgetDock();
  // Cleared after the generation, so that a non-null value can only come from the change below.
  view.gauges = nullptr;
  fx::WriteText(Custom() / "Used.cwg", fx::TextGauge(300, 150, {"speed"}));
  ASSERT_TRUE(RunUntil([&] { return view.gauges != nullptr; }));
  // The project read its gauges again and the edit player shows them.
  EXPECT_EQ(view.gauges, project->widgetDock());
  EXPECT_NE(project->widgetDock(), before);
  // The player is declared after the delegate and destroyed before it, so the delegate must let go
  // of the pointer first.
  app.edit = nullptr;
  app.project = nullptr;
}

}  // namespace cw_gauge_file_watching_test
