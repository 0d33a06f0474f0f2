// Undo of project edits: files put back and added files deleted, the editor sent back to the
// time of the edit, removed files brought back, runs of quick changes merged into one step,
// the journal switched off, failed snapshots, and the private snapshot folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GridLabel.h"
#include "HUD_TitleWidget.h"
#include "HUD_WidgetDock.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectTestSupport.h"
#include "PROJECT_ProjectUndoManager.h"
#include "TLX_TestFolder.h"
#include "WIN_Folders.h"

namespace project_project_undo_test {

namespace fs = std::filesystem;
using project_project_test::MakeProject;
using project_project_test::Narrow;

class FakeEditor_t : public app::EditorIntf_t {
 public:
  FakeEditor_t() { app::SetEditor(this); }
  ~FakeEditor_t() override { app::SetEditor(nullptr); }
  av::Time_t playerCurrentTime() const override { return time; }
  int32_t librarySecondaryView() const override { return view; }
  void reloadEditedProjectAtTime(av::Time_t at, int32_t secondaryView) override {
    reloads.emplace_back(av::GetSeconds(at), secondaryView);
  }
  bool reloadingEditedProjectInProgress() const override { return reloading; }

  av::Time_t time = av::gcTimeZero;
  int32_t view = 0;
  bool reloading = false;
  std::vector<std::pair<double, int32_t>> reloads;
};

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(Narrow(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::wstring& path) { return fs::exists(Narrow(path)); }

// The name stored in the project file.
std::wstring StoredName(const ProjectInfo& project) {
  auto back = ProjectInfo::initWithInfoFile(project.infoPath(), false);
  return back ? back->name() : L"<none>";
}

struct ProjectUndo : ::testing::Test {
  tlx::test::TempFolder_t folder{"project_undo_"};
  std::wstring snapshots = folder.PathOf("snapshots") + L"/";
  FakeEditor_t editor;
  std::unique_ptr<ActionManager> actions;

  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<hud::test::GridLabelFactory_t>());
    fs::create_directories(Narrow(snapshots));
    actions = std::make_unique<ActionManager>(snapshots);
    app::SetActionManager(actions.get());
  }
  void TearDown() override {
    app::SetActionManager(nullptr);
    actions.reset();
    hud::DestroyGraphicsFactory();
  }
  size_t SnapshotCount() const {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Narrow(snapshots))) ++count;
    return count;
  }
  // Runs the main loop until the undo history holds `count` steps or two seconds pass.
  bool RunUntilSteps(size_t count) {
    return fnd::RunLoop_t::Current().RunUntil([&]() { return actions->undoManager()->UndoCount() >= count; },
                                              fnd::RunLoopClock_t::now() + std::chrono::seconds(2));
  }
  static void RunFor(int milliseconds) {
    fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(milliseconds));
  }
};

TEST_F(ProjectUndo, UndoPutsFilesBackAndDeletesAddedOnes) {
  auto project = MakeProject("Before", {2, 3});
  project->serialize();
  editor.time = av::Time_t::MakeWithSeconds(7, 600);
  editor.view = 2;

  project->setName(L"After");
  actions->didUpdateProjectInfo(project, L"Undo Rename", L"Redo Rename");
  EXPECT_EQ(StoredName(*project), L"After");  // recorded, then saved

  // The titles file does not exist yet: it is recorded as added.
  editor.time = av::Time_t::MakeWithSeconds(9, 600);
  project->titlesManager().AddTitleWidget(
      *project->titlesDock(),
      std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(L"Hello", L"serif", 20,
                                                                   base::graphics::Color_t(1, 2, 3, 255),
                                                                   base::graphics::HorizontalAlignment_t::center,
                                                                   {1.0, 2.0, 0.0})));
  actions->didUpdateTitlesForProject(project, L"Undo Title", L"Redo Title");
  ASSERT_TRUE(Exists(project->projectTitlesUrl()));
  const auto undo = actions->undoManager();
  EXPECT_EQ(undo->UndoCount(), 2u);
  EXPECT_EQ(undo->LocalizedUndoString(), L"Undo Title");

  editor.time = av::gcTimeZero;
  undo->Undo();
  EXPECT_FALSE(Exists(project->projectTitlesUrl()));
  undo->Undo();
  EXPECT_EQ(StoredName(*project), L"Before");
  // Each undo sends the editor back to where the edit was made.
  EXPECT_EQ(editor.reloads, (std::vector<std::pair<double, int32_t>>{{9, 2}, {7, 2}}));
  EXPECT_EQ(undo->LocalizedRedoString(), L"Redo Rename");

  undo->Redo();
  EXPECT_EQ(StoredName(*project), L"After");
  undo->Redo();
  ASSERT_TRUE(Exists(project->projectTitlesUrl()));
  EXPECT_NE(ReadFile(project->projectTitlesUrl()).find("Hello"), std::string::npos);
  EXPECT_TRUE(undo->RedoIsEmpty());

  // A new step after an undo empties the redo history and deletes its snapshots.
  undo->Undo();
  ASSERT_FALSE(undo->RedoIsEmpty());
  actions->didUpdateProjectInfo(project, L"Undo Other", L"Redo Other");
  EXPECT_TRUE(undo->RedoIsEmpty());
  undo->ClearUndo();
  EXPECT_EQ(SnapshotCount(), 0u);
  // An empty history: nothing happens.
  editor.reloads.clear();
  undo->Undo();
  undo->Redo();
  EXPECT_TRUE(editor.reloads.empty());
}

TEST_F(ProjectUndo, UndoOfATemplateChoiceBringsBackTheDeletedDockFile) {
  auto project = MakeProject("Gauges", {2});
  project->serialize();
  actions->didUpdateGaugesForProject(project, L"Undo Gauge", L"Redo Gauge");
  const std::wstring dock = project->projectWidgetDockUrl();
  ASSERT_TRUE(Exists(dock));
  const std::string saved = ReadFile(dock);
  const std::vector<std::wstring> removed{dock};
  actions->didUpdateProjectInfoFileUrlsRemoved(project, &removed, L"Undo Template", L"Redo Template");
  project->removeProjectWidgetDockFiles();
  ASSERT_FALSE(Exists(dock));

  const auto undo = actions->undoManager();
  undo->Undo();
  ASSERT_TRUE(Exists(dock));
  EXPECT_EQ(ReadFile(dock), saved);
  undo->Redo();
  EXPECT_FALSE(Exists(dock));
  // Undoing the first step deletes the dock file it added.
  undo->Undo();
  undo->Undo();
  EXPECT_FALSE(Exists(dock));
}

TEST_F(ProjectUndo, QuickChangesUnderOneTokenMergeIntoOneStep) {
  auto project = MakeProject("Volume", {2});
  project->serialize();
  const std::string before = ReadFile(project->infoPath());
  auto clip = project->clips()[0];
  for (double volume : {0.8, 0.6, 0.4}) {
    clip->setVolume(volume);
    actions->didUpdateProjectInfo(project, L"Undo Volume", L"Redo Volume", 0.5, "volume");
    RunFor(200);
  }
  ASSERT_TRUE(RunUntilSteps(1));
  RunFor(700);
  const auto undo = actions->undoManager();
  ASSERT_EQ(undo->UndoCount(), 1u);
  // One snapshot, of the file as it was before the first change; one save, of the last.
  ASSERT_EQ(SnapshotCount(), 1u);
  EXPECT_EQ(ReadFile(undo->PeekUndo()->Files()[0].cachedPath), before);
  auto saved = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  EXPECT_EQ(saved->clips()[0]->volume(), 0.4);

  // Different tokens are independent; a later report under a token replaces the pending one,
  // also for another project.
  auto other = MakeProject("Other", {1});
  other->serialize();
  project->setName(L"Renamed");
  other->setName(L"Other renamed");
  actions->didUpdateProjectInfo(project, L"u", L"r", 0.5, "music");
  actions->didUpdateProjectInfo(project, L"u", L"r", 0.5, "title");
  actions->didUpdateProjectInfo(other, L"u", L"r", 0.5, "title");
  ASSERT_TRUE(RunUntilSteps(3));
  RunFor(700);
  EXPECT_EQ(undo->UndoCount(), 3u);
  EXPECT_EQ(StoredName(*project), L"Renamed");
  EXPECT_EQ(StoredName(*other), L"Other renamed");
}

// Undo or Redo chosen while a run of changes still waits for its quiet time: the run is
// recorded and saved first, so Undo takes back that very change, and no late save
// overwrites the files the undo has just put back.
TEST_F(ProjectUndo, UndoRightAfterAQuickChangeTakesBackThatChange) {
  auto project = MakeProject("Name", {2});
  project->serialize();
  project->setName(L"Renamed");
  actions->didUpdateProjectInfo(project, L"Undo Rename", L"Redo Rename");
  project->clips()[0]->setVolume(0.3);
  actions->didUpdateProjectInfo(project, L"Undo Volume", L"Redo Volume", 0.5, "volume");
  const auto undo = actions->undoManager();
  EXPECT_EQ(undo->LocalizedUndoString(), L"Undo Rename");
  undo->Undo();
  RunFor(700);
  auto saved = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->name(), L"Renamed");
  EXPECT_EQ(saved->clips()[0]->volume(), 1.0);
  EXPECT_EQ(undo->UndoCount(), 1u);
  EXPECT_EQ(undo->LocalizedRedoString(), L"Redo Volume");

  // A change after the undo and then Redo at once: the new change is recorded first, which
  // ends the redo history, so the redo puts nothing back over it.
  project->clips()[0]->setVolume(0.7);
  actions->didUpdateProjectInfo(project, L"Undo Volume", L"Redo Volume", 0.5, "volume");
  undo->Redo();
  RunFor(700);
  saved = ProjectInfo::initWithInfoFile(project->infoPath(), false);
  EXPECT_EQ(saved->clips()[0]->volume(), 0.7);
  EXPECT_EQ(undo->UndoCount(), 2u);
  EXPECT_TRUE(undo->RedoIsEmpty());
}

TEST_F(ProjectUndo, JournalOffAndReloadsRecordNothing) {
  auto project = MakeProject("Journal", {2});
  project->serialize();
  actions->updateUndoJournalState(false);
  project->setName(L"Changed");
  actions->didUpdateProjectInfo(project);
  actions->didUpdateProjectInfo(project, L"u", L"r");
  actions->didUpdateProjectInfo(project, L"u", L"r", 0.1, "journal");
  RunFor(200);
  EXPECT_EQ(StoredName(*project), L"Journal");
  EXPECT_TRUE(actions->undoManager()->UndoIsEmpty());
  EXPECT_EQ(actions->undoManager()->LocalizedUndoString(), L"Undo");
  EXPECT_EQ(actions->undoManager()->LocalizedRedoString(), L"Redo");

  actions->updateUndoJournalState(true);
  editor.reloading = true;
  actions->didUpdateTitlesForProject(project, L"u", L"r");
  actions->didUpdateTitlesForProject(project, L"u", L"r", 0.1, "reload");
  RunFor(200);
  EXPECT_FALSE(Exists(project->projectTitlesUrl()));
  EXPECT_TRUE(actions->undoManager()->UndoIsEmpty());
}

TEST_F(ProjectUndo, FailedSnapshotIsReportedAndTheEditStillSaved) {
  auto project = MakeProject("Snapshot", {2});
  project->serialize();
  project->setName(L"Saved anyway");
  // A device cannot be copied aside.
  const std::vector<std::wstring> other{L"/dev/null"};
  actions->didUpdateProjectInfo(project, &other, L"u", L"r");
  EXPECT_TRUE(actions->undoManager()->UndoIsEmpty());
  EXPECT_EQ(StoredName(*project), L"Saved anyway");
  EXPECT_EQ(SnapshotCount(), 0u);
  EXPECT_FALSE(actions->undoManager()->PushAction(other, L"u", L"r"));
  EXPECT_TRUE(actions->undoManager()->PushAction(project->infoPath(), L"u", L"r"));
  // Without a usable snapshot folder nothing can be recorded.
  app::UndoManager_t nowhere(L"");
  EXPECT_FALSE(nowhere.PushAction(project->infoPath(), L"u", L"r"));
}

TEST(ProjectUndoFolder, SnapshotsLieInAPrivateFolder) {
  tlx::test::TempFolder_t folder{"project_undo_runtime_"};
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedValue = saved ? saved : "";
  auto mode = [](const std::wstring& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(Narrow(path).c_str(), &info), 0) << Narrow(path);
    return info.st_mode & 07777;
  };
  const fs::path runtime = folder.Path() / "run";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::wstring path = app::UndoSnapshotFolder();
  EXPECT_EQ(Narrow(path).rfind(runtime.string() + "/", 0), 0u) << Narrow(path);
  EXPECT_EQ(Narrow(path).substr(Narrow(path).size() - 6), "/Undo/");
  EXPECT_EQ(mode(path), 0700u);

  // A runtime folder open to others, or a link planted in it, is not used: the snapshots go
  // to the user's own temporary folder.
  fs::remove_all(runtime / fs::path(Narrow(path)).parent_path().parent_path().filename());
  fs::create_directory_symlink(folder.Path(), runtime / fs::path(Narrow(path)).parent_path().parent_path().filename());
  std::wstring fallback = app::UndoSnapshotFolder();
  EXPECT_EQ(Narrow(fallback).rfind(Narrow(win::TempPath()), 0), 0u) << Narrow(fallback);
  EXPECT_EQ(mode(fallback), 0700u);
  fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  fs::remove(runtime / fs::path(Narrow(path)).parent_path().parent_path().filename());
  EXPECT_EQ(app::UndoSnapshotFolder(), fallback);
  // A snapshot folder opened to others is closed again.
  fs::permissions(Narrow(fallback), fs::perms::all, fs::perm_options::replace);
  EXPECT_EQ(app::UndoSnapshotFolder(), fallback);
  EXPECT_EQ(mode(fallback), 0700u);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(app::UndoSnapshotFolder(), fallback);

  if (saved) setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

}  // namespace project_project_undo_test
