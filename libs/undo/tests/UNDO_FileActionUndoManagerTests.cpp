/*
 * Runs the undo manager against real files in a test folder, with the cache in a subfolder so that
 * counting its entries shows which saved copies exist. The fixture also plays the caller: tests
 * write their edits after a push, and Restore puts popped copies back, since the manager leaves
 * both to its caller. An observer counts the announcements of the fixture's own manager, and
 * several tests reset that count just before the calls they measure. The last test does without
 * the fixture and uses a manager from a second thread.
 */
#include "UNDO_FileActionUndoManager.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "NOTIFICATION_Center.h"
#include "TLX_TestFolder.h"

namespace undo_fileactionundomanagertests {

using undo::FileAction_t;
using undo::FileActionUndoManager_t;
using Files = FileAction_t::Files_t;
namespace fs = std::filesystem;

struct Extra_t : FileAction_t::ExtraInfo_t {
  int value = 7;
};

struct UndoManager : tlx::test::TempFolderTest_t {
  UndoManager() : TempFolderTest_t("undo_test_") {}

  std::wstring cache;  // ends with "/"
  int posts = 0;
  std::unique_ptr<FileActionUndoManager_t> manager;

  void SetUp() override {
    fs::create_directory(mFolder / "cache");
    // The manager joins a new name straight onto this text, so the slash must be part of it;
    // without it copies would land beside the folder, outside what CacheCount sees.
    cache = base::string::FromUtf8((mFolder / "cache").string() + "/");
    manager = std::make_unique<FileActionUndoManager_t>(cache);
    notification::DefaultCenter().AddObserver(undo::scUndoJournalChangedNotification, this,
                                              [this](const notification::Center_t::InfoPtr_t& info) {
                                                // Other managers made in the tests post on the same
                                                // centre, so only the fixture's own posts are
                                                // counted.
                                                if (info->Sender() == manager.get()) ++posts;
                                              });
  }
  void TearDown() override {
    // The callback captures the fixture, so it must be gone before the fixture is.
    notification::DefaultCenter().RemoveObserver(this);
  }

  std::wstring Path(const std::string& name) const { return PathOf(name); }
  static void Write(const std::wstring& path, const std::string& text) {
    std::ofstream(base::string::ToUtf8(path), std::ios::binary) << text;
  }
  static std::string Read(const std::wstring& path) {
    std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static bool Exists(const std::wstring& path) { return fs::exists(base::string::ToUtf8(path)); }
  std::size_t CacheCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(mFolder / "cache"), fs::directory_iterator()));
  }
  // An entry as the caller passes it: both paths the file's own.
  static FileAction_t::CachedFileState_t Entry(const std::wstring& path, bool added = false, bool removed = false) {
    return FileAction_t::CachedFileState_t(path, path, added, removed);
  }
  // The caller's restore step: put each saved copy back and delete it.
  static void Restore(const FileAction_t& action) {
    for (const auto& entry : action.Files()) {
      // Equal paths mean no copy was saved, and a mirror of a file that was missing names a copy
      // that does not exist; both are passed over.
      if (entry.cachedPath != entry.filePath && Exists(entry.cachedPath)) {
        fs::copy_file(base::string::ToUtf8(entry.cachedPath), base::string::ToUtf8(entry.filePath),
                      fs::copy_options::overwrite_existing);
        // A popped step is in neither history, so the manager will not delete its copies.
        fs::remove(base::string::ToUtf8(entry.cachedPath));
      }
    }
  }
};

TEST_F(UndoManager, PushSavesACopyPostsTwiceAndEmptiesRedo) {
  const std::wstring doc = Path("doc.txt");
  Write(doc, "one");
  manager->PushAction(L"Undo Edit", L"Redo Edit", Files{Entry(doc)});
  Write(doc, "two");
  manager->PopUndo();  // a step in the redo history, with its saved copy
  ASSERT_FALSE(manager->RedoIsEmpty());
  EXPECT_EQ(CacheCount(), 2u);  // the popped step's copy (the caller's to restore) and the mirror's
  posts = 0;

  Write(doc, "three");
  manager->PushAction(L"Undo Typing", L"Redo Typing", Files{Entry(doc)});
  // One for the new step and one from ClearRedo, which announces even when the redo history is
  // already empty.
  EXPECT_EQ(posts, 2);
  EXPECT_TRUE(manager->RedoIsEmpty());
  ASSERT_FALSE(manager->UndoIsEmpty());
  const FileAction_t& step = *manager->PeekUndo();
  EXPECT_EQ(step.UndoText(), L"Undo Typing");
  EXPECT_EQ(step.RedoText(), L"Redo Typing");
  EXPECT_TRUE(step.OwnsCache());
  ASSERT_EQ(step.Files().size(), 1u);
  const auto& entry = step.Files()[0];
  EXPECT_EQ(entry.filePath, doc);
  // The name after the folder is a GUID as text, 32 hex digits and 4 hyphens.
  ASSERT_EQ(entry.cachedPath.size(), cache.size() + 36);
  EXPECT_EQ(entry.cachedPath.compare(0, cache.size(), cache), 0);
  EXPECT_EQ(Read(entry.cachedPath), "three");
  // The redo step's saved copy went with it; the earlier popped copy is the caller's.
  EXPECT_EQ(CacheCount(), 2u);
}

TEST_F(UndoManager, MissingOrAddedFilesAreRecordedWithoutCopies) {
  const std::wstring missing = Path("missing.txt");
  const std::wstring added = Path("added.txt");
  Write(added, "new");
  // The first entry gets no copy because no such file exists, the second because it is marked
  // added although the file is there; both keep their own path as cached path.
  manager->PushAction(L"u", L"r", Files{Entry(missing), Entry(added, true)});
  ASSERT_FALSE(manager->UndoIsEmpty());
  const auto& files = manager->PeekUndo()->Files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].cachedPath, missing);
  EXPECT_EQ(files[1].cachedPath, added);
  EXPECT_TRUE(files[1].added);
  EXPECT_EQ(CacheCount(), 0u);
  EXPECT_EQ(posts, 2);
}

TEST_F(UndoManager, FailedPushRecordsNothingAndLeavesNoCopies) {
  const std::wstring doc = Path("doc.txt");
  Write(doc, "one");
  manager->PushAction(L"u", L"r", Files{Entry(doc)});
  manager->PopUndo();
  posts = 0;
  const std::size_t before = CacheCount();
  // The first file is copied; the second (a device, which cannot be copied) fails.
  manager->PushAction(L"u2", L"r2", Files{Entry(doc), Entry(L"/dev/null")});
  // The failed push returns before the step is stored, hence before both announcements and before
  // the redo history is cleared.
  EXPECT_EQ(posts, 0);
  EXPECT_TRUE(manager->UndoIsEmpty());
  EXPECT_FALSE(manager->RedoIsEmpty());  // the redo history is kept
  EXPECT_EQ(CacheCount(), before);       // the copy already made is deleted again
}

TEST_F(UndoManager, PushIntoAnUnusableCacheFolderFails) {
  const std::wstring doc = Path("doc.txt");
  Write(doc, "one");
  Write(Path("plainfile"), "x");
  // The prefix leads through a plain file, so no copy can be created under it.
  FileActionUndoManager_t broken(Path("plainfile") + L"/");
  EXPECT_FALSE(broken.PushAction(L"u", L"r", Files{Entry(doc)}));
  EXPECT_TRUE(broken.UndoIsEmpty());
  // No cache folder at all: nothing is copied (not even beside the process) or recorded.
  FileActionUndoManager_t none(L"");
  EXPECT_FALSE(none.PushAction(L"u", L"r", Files{Entry(doc)}));
  EXPECT_TRUE(none.UndoIsEmpty());
  EXPECT_TRUE(manager->PushAction(L"u", L"r", Files{Entry(doc)}));
}

TEST_F(UndoManager, HistoriesAreBoundedAndTheOldestStepsCopiesGo) {
  const std::wstring doc = Path("doc.txt");
  FileActionUndoManager_t bounded(cache, 3);
  EXPECT_EQ(FileActionUndoManager_t(cache).Limit(), FileActionUndoManager_t::cDefaultLimit);
  for (int i = 1; i <= 5; ++i) {
    Write(doc, std::to_string(i));
    ASSERT_TRUE(bounded.PushAction(L"u" + std::to_wstring(i), L"r", Files{Entry(doc)}));
  }
  EXPECT_EQ(bounded.UndoCount(), 3u);
  // The fourth push drops step 1 and the fifth step 2, each with its copy, leaving 3, 4 and 5.
  EXPECT_EQ(CacheCount(), 3u);  // the copies of steps 1 and 2 are deleted
  std::vector<std::string> kept;
  for (int i = 0; i < 3; ++i) {
    auto step = bounded.PopUndo();
    ASSERT_TRUE(step);
    kept.push_back(Read(step->Files()[0].cachedPath));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"5", "4", "3"}));
  EXPECT_TRUE(bounded.UndoIsEmpty());
  EXPECT_EQ(bounded.RedoCount(), 3u);
  // Redoing and recording again never exceeds the bound.
  bounded.PopRedo();
  Write(doc, "6");
  ASSERT_TRUE(bounded.PushAction(L"u6", L"r", Files{Entry(doc)}));
  // Three pops left 0 undo and 3 redo steps; the redo made that 1 and 2, and the push adds one
  // undo step and clears the redo side.
  EXPECT_EQ(bounded.UndoCount(), 2u);
  EXPECT_EQ(bounded.RedoCount(), 0u);
}

TEST_F(UndoManager, PopOnEmptyHistoryReturnsNothingAndStillPosts) {
  EXPECT_EQ(manager->PopUndo(), nullptr);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(manager->PopRedo(), nullptr);
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(manager->PeekUndo(), nullptr);
  EXPECT_EQ(manager->PeekRedo(), nullptr);
}

TEST_F(UndoManager, UndoThenRedoHandsBackTheContentSavedAtUndo) {
  const std::wstring doc = Path("doc.txt");
  Write(doc, "before");
  auto extra = std::make_unique<Extra_t>();
  // Taken before ownership moves to the manager, to compare addresses later; the steps keep the
  // object alive.
  Extra_t* extraObject = extra.get();
  manager->PushAction(L"Undo Edit", L"Redo Edit", Files{Entry(doc)}, std::move(extra));
  Write(doc, "after");  // the edit

  // The mirror saves "after" from the file now, so popping must come before Restore overwrites it.
  auto undone = manager->PopUndo();
  ASSERT_NE(undone, nullptr);
  EXPECT_TRUE(manager->UndoIsEmpty());
  ASSERT_FALSE(manager->RedoIsEmpty());
  EXPECT_EQ(Read(undone->Files()[0].cachedPath), "before");
  EXPECT_EQ(manager->PeekRedo()->ExtraInfo().get(), extraObject);  // shared with the mirror
  EXPECT_EQ(undone->ExtraInfo().get(), extraObject);
  Restore(*undone);
  EXPECT_EQ(Read(doc), "before");

  // The file holds "before" again, and this pop saves that as the new undo step while handing back
  // "after".
  auto redone = manager->PopRedo();
  ASSERT_NE(redone, nullptr);
  // The mirror takes both texts unchanged; they are not swapped between the histories.
  EXPECT_EQ(redone->UndoText(), L"Undo Edit");
  EXPECT_EQ(Read(redone->Files()[0].cachedPath), "after");
  EXPECT_FALSE(manager->UndoIsEmpty());
  EXPECT_TRUE(manager->RedoIsEmpty());
  EXPECT_EQ(Read(manager->PeekUndo()->Files()[0].cachedPath), "before");
  Restore(*redone);
  EXPECT_EQ(Read(doc), "after");
  EXPECT_EQ(posts, 4);  // push (2), pop undo, pop redo
}

TEST_F(UndoManager, ClearingDeletesOnlySavedCopies) {
  const std::wstring edited = Path("edited.txt");
  const std::wstring added = Path("added.txt");
  const std::wstring late = Path("late.txt");  // missing when pushed, present at clearing
  Write(edited, "e");
  Write(added, "a");
  manager->PushAction(L"u", L"r", Files{Entry(edited), Entry(added, true), Entry(late)});
  // Its entry still has the file's own path as cached path, so deleting that path at clearing
  // would now destroy the real file.
  Write(late, "l");
  const std::wstring copy = manager->PeekUndo()->Files()[0].cachedPath;
  ASSERT_TRUE(Exists(copy));
  posts = 0;
  manager->ClearUndo();
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(manager->UndoIsEmpty());
  EXPECT_FALSE(Exists(copy));
  EXPECT_TRUE(Exists(edited));
  EXPECT_TRUE(Exists(added));
  EXPECT_TRUE(Exists(late));

  // The redo history keeps the saved copy of a removed file.
  const std::wstring gone = Path("gone.txt");
  Write(gone, "g");
  manager->PushAction(L"u", L"r", Files{Entry(edited), Entry(gone, false, true)});
  // The test leaves gone.txt in place, so the pop finds it and saves a copy for the redo step.
  manager->PopUndo();
  const auto& mirror = manager->PeekRedo()->Files();
  ASSERT_EQ(mirror.size(), 2u);
  // The paths are copied because ClearRedo destroys the step that mirror refers to.
  const std::wstring editedCopy = mirror[0].cachedPath;
  const std::wstring goneCopy = mirror[1].cachedPath;
  ASSERT_TRUE(Exists(editedCopy));
  ASSERT_TRUE(Exists(goneCopy));
  manager->ClearRedo();
  EXPECT_FALSE(Exists(editedCopy));
  EXPECT_TRUE(Exists(goneCopy));
  EXPECT_TRUE(Exists(edited));
  EXPECT_TRUE(Exists(gone));
}

TEST_F(UndoManager, ClearingNeverDeletesOutsideTheCacheFolder) {
  // An entry whose cached path is neither the file's own path nor a saved copy: it was
  // missing when pushed and has appeared since.
  const std::wstring doc = Path("doc.txt");
  const std::wstring elsewhere = Path("elsewhere.txt");
  manager->PushAction(L"u", L"r", Files{FileAction_t::CachedFileState_t(elsewhere, doc, false, false)});
  ASSERT_FALSE(manager->UndoIsEmpty());
  EXPECT_EQ(manager->PeekUndo()->Files()[0].cachedPath, elsewhere);
  Write(elsewhere, "keep me");
  // The entry is not marked added and its two paths differ, so the cache folder check alone keeps
  // the file.
  manager->ClearUndo();
  EXPECT_TRUE(Exists(elsewhere));
}

TEST_F(UndoManager, RemoveLastActionDeletesNoFileAndPostsNothing) {
  const std::wstring doc = Path("doc.txt");
  Write(doc, "one");
  manager->PushAction(L"u", L"r", Files{Entry(doc)});
  manager->PushAction(L"u2", L"r2", Files{Entry(doc)});
  posts = 0;
  const std::wstring copy = manager->PeekUndo()->Files()[0].cachedPath;
  manager->RemoveLastUndoAction();
  EXPECT_EQ(manager->PeekUndo()->UndoText(), L"u");
  // The step is gone but its copy stays, as dropping a step skips DeleteCopies.
  EXPECT_TRUE(Exists(copy));
  manager->RemoveLastUndoAction();
  manager->RemoveLastUndoAction();  // empty: nothing
  manager->RemoveLastRedoAction();
  EXPECT_TRUE(manager->UndoIsEmpty());
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(CacheCount(), 2u);
}

TEST(UndoManagerDeathTest, UseOffTheMainThreadIsABrokenPrecondition) {
  // The block runs in a child process, which must die for the test to pass.
  EXPECT_DEATH(
      {
        std::thread worker([] {
          FileActionUndoManager_t manager(L"/nonexistent/");
          // The constructor checks no thread and touches no folder, so the assertion in ClearUndo
          // is what ends the process.
          manager.ClearUndo();
        });
        worker.join();
      },
      "");
}

}  // namespace undo_fileactionundomanagertests
