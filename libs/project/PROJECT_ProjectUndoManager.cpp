/*
 * Records edits as steps over lists of files and puts those files back on undo and redo. The
 * PushAction overloads all end in the one taking a file list, which adds the editor's view and
 * playing time and hands the step to the base class. Undo and Redo take a step from their history,
 * delete the files that must not exist in the state being restored, and pass the step to
 * ApplyAction. That copies the snapshots back first and then has the editor reload, so the editor
 * reads the restored files.
 */
#include "PROJECT_ProjectUndoManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "BASE_File.h"
#include "BASE_FileManager.h"
#include "BASE_PrivateFolder.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "PROJECT_AppDelegate.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"

namespace project_project_undo_manager {

// The session's runtime folder when it is a private folder of the user's.
std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return {};
  struct stat info {};
  // lstat looks at the path itself, so a symbolic link fails the directory test. Mode 0700 passes;
  // 0750 leaves 050 under the mask and is refused.
  if (::lstat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  return runtime;
}

std::wstring Text(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

}  // namespace project_project_undo_manager

namespace ppum = project_project_undo_manager;

namespace app {

std::wstring UndoSnapshotFolder() {
  const std::string product = base::string::ToUtf8(base::system::AppMetaData().ProductName());
  std::string parent = ppum::RuntimeFolder();
  if (!parent.empty()) {
    parent += "/" + product;
    // Clearing the parent leads into the temporary-folder branch below, so a runtime folder that
    // cannot hold the product folder is not the end of the search.
    if (!base::file::platform::MakePrivateFolder(parent)) parent.clear();
  }
  if (parent.empty()) {
    try {
      // The user's own temporary folder (0700, checked to be the user's).
      parent = base::file::platform::SystemPath(win::TempPath()) + product;
    } catch (const std::exception& e) {
      win::Log("WARNING: no temporary folder for undo snapshots: " + std::string(e.what()));
      return {};
    }
    if (!base::file::platform::MakePrivateFolder(parent)) {
      win::Log("WARNING: the folder " + parent + " is not a private folder of the user; edits cannot be undone");
      return {};
    }
  }
  const std::string folder = parent + "/Undo";
  if (!base::file::platform::MakePrivateFolder(folder)) {
    win::Log("WARNING: the folder " + folder + " is not a private folder of the user; edits cannot be undone");
    return {};
  }
  return base::string::FromUtf8(folder + "/");
}

// The folder is looked for and made at construction; an empty result goes on to the base class as
// it is.
UndoManager_t::UndoManager_t() : UndoManager_t(UndoSnapshotFolder()) {}

UndoManager_t::UndoManager_t(const std::wstring& snapshotFolder, size_t limit)
    : undo::FileActionUndoManager_t(snapshotFolder, limit) {}

void UndoManager_t::AddUrlsToCachedFileStateList(Files_t& list, const Paths_t* paths, bool added, bool removed) {
  if (!paths) return;
  for (const std::wstring& path : *paths) list.emplace_back(path, path, added, removed);
}

bool UndoManager_t::PushAction(const std::wstring& path, const std::wstring& undoText, const std::wstring& redoText) {
  return PushAction(Paths_t{path}, undoText, redoText);
}

bool UndoManager_t::PushAction(const Paths_t& paths, const std::wstring& undoText, const std::wstring& redoText) {
  return PushAction(&paths, nullptr, nullptr, undoText, redoText);
}

// The entries stand in the order changed, added, removed. Nothing is merged, so a path given in
// two of the lists yields two entries.
bool UndoManager_t::PushAction(const Paths_t* changed, const Paths_t* added, const Paths_t* removed,
                               const std::wstring& undoText, const std::wstring& redoText) {
  Files_t list;
  AddUrlsToCachedFileStateList(list, changed, false, false);
  AddUrlsToCachedFileStateList(list, added, true, false);
  AddUrlsToCachedFileStateList(list, removed, false, true);
  return PushAction(list, undoText, redoText);
}

bool UndoManager_t::PushAction(const Files_t& list, const std::wstring& undoText, const std::wstring& redoText) {
  EditorIntf_t* editor = Editor();
  // Without an editor the step is still recorded, with view 0 and time zero as the place to return
  // to.
  auto extra = std::make_unique<UndoExtraInfo_t>(editor ? editor->librarySecondaryView() : 0,
                                                 editor ? editor->playerCurrentTime() : av::gcTimeZero);
  if (undo::FileActionUndoManager_t::PushAction(undoText, redoText, list, std::move(extra))) return true;
  std::wstring files;
  for (const auto& entry : list) files += L" " + entry.filePath;
  win::Log(L"WARNING: the edit \"" + undoText + L"\" cannot be undone: a snapshot of its files could not be made:" +
           files);
  return false;
}

void UndoManager_t::Undo() {
  // The handler runs before the test for an empty history because it can record a step: with no
  // history and one change waiting, testing first would return without undoing that change.
  if (mBeforeUndoRedo) mBeforeUndoRedo();
  if (UndoIsEmpty()) return;
  ActionPtr_t action = PopUndo();
  if (!action) return;
  for (const auto& entry : action->Files()) {
    // A file the edit added did not exist before it, so undo deletes it. A file the edit removed
    // needs nothing here, since copying its snapshot back creates it again.
    if (entry.added) base::file::Remove(entry.filePath);
  }
  ApplyAction(*action);
}

void UndoManager_t::Redo() {
  if (mBeforeUndoRedo) mBeforeUndoRedo();
  if (RedoIsEmpty()) return;
  ActionPtr_t action = PopRedo();
  if (!action) return;
  for (const auto& entry : action->Files()) {
    // The mirror of Undo: redoing a removal deletes the file.
    if (entry.removed) base::file::Remove(entry.filePath);
  }
  ApplyAction(*action);
}

// Serves both directions and looks at neither the added nor the removed flag; Undo and Redo have
// dealt with those before the call.
void UndoManager_t::ApplyAction(const undo::FileAction_t& action) {
  for (const auto& entry : action.Files()) {
    struct stat info {};
    const bool snapshot = ::stat(base::file::platform::SystemPath(entry.cachedPath).c_str(), &info) == 0 &&
                          S_ISREG(info.st_mode);
    // Entries without a regular snapshot file are passed over. So are entries whose two paths are
    // the same, as AddUrlsToCachedFileStateList makes them: the removal below would delete the
    // project's own file.
    if (!snapshot || entry.cachedPath == entry.filePath) continue;
    if (!base::file::Copy(entry.cachedPath, entry.filePath)) {
      win::Log(L"WARNING app::UndoManager_t::ApplyAction failed to copy file " + entry.cachedPath + L" to " +
               entry.filePath + L"! Undo/Redo failed.");
    }
    base::file::Remove(entry.cachedPath);
  }
  EditorIntf_t* editor = Editor();
  if (!editor) return;
  // The cast also gives null when the step has no extra info at all; the editor then reloads at
  // the place where it is now.
  if (auto* extra = dynamic_cast<const UndoExtraInfo_t*>(action.ExtraInfo().get())) {
    editor->reloadEditedProjectAtTime(extra->time, extra->secondaryView);
  } else {
    win::Log(L"WARNING app::UndoManager_t::ApplyAction UndoExtraInfo was not restored from the undo journal");
    editor->reloadEditedProjectAtTime(editor->playerCurrentTime(), editor->librarySecondaryView());
  }
}

std::wstring UndoManager_t::LocalizedUndoString() const {
  return UndoIsEmpty() ? ppum::Text("action_undo") : PeekUndo()->UndoText();
}

std::wstring UndoManager_t::LocalizedRedoString() const {
  return RedoIsEmpty() ? ppum::Text("action_redo") : PeekRedo()->RedoText();
}

// Each loop stops at the first entry that holds a step, so an empty entry lying beneath a valid
// one stays until it reaches the top.
void UndoManager_t::CleanUpInvalidActions() {
  while (!UndoIsEmpty() && !PeekUndo()) RemoveLastUndoAction();
  while (!RedoIsEmpty() && !PeekRedo()) RemoveLastRedoAction();
}

}  // namespace app
