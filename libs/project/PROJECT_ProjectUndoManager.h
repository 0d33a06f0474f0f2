// Undo of project and clip edits. Every edit saves the changed files at once; before the
// save, each file it will overwrite is copied aside as a snapshot. Undo and redo put the
// snapshots back over the files and have the editor reopen the project from disk.
//
// Snapshots lie in a folder only the user can enter (mode 0700): "<$XDG_RUNTIME_DIR>/
// <product>/Undo/" when the session provides a private runtime folder, else "Undo/" in the
// program's folder inside the user's own temporary folder. Each history keeps at most
// undo::FileActionUndoManager_t::cDefaultLimit steps. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "UNDO_FileActionUndoManager.h"

namespace app {

// The snapshot folder (ending with "/"), created on demand; empty when no private folder
// can be had (a path that is not ours, a link, open to others), so that nothing can be
// recorded rather than snapshots being written where others can read or replace them.
std::wstring UndoSnapshotFolder();

// Where the user was when a step was recorded; undo and redo of the step return there.
class UndoExtraInfo_t : public undo::FileAction_t::ExtraInfo_t {
 public:
  UndoExtraInfo_t(int32_t secondaryView, av::Time_t time) : secondaryView(secondaryView), time(time) {}
  int32_t secondaryView;
  av::Time_t time;
};

class UndoManager_t : public undo::FileActionUndoManager_t {
 public:
  using Files_t = undo::FileAction_t::Files_t;
  using Paths_t = std::vector<std::wstring>;

  // Snapshots in UndoSnapshotFolder().
  UndoManager_t();
  // Snapshots in the given folder (ending with "/").
  explicit UndoManager_t(const std::wstring& snapshotFolder, size_t limit = cDefaultLimit);

  // Appends an entry per path, in order, with both paths the file's own; none for null.
  static void AddUrlsToCachedFileStateList(Files_t& list, const Paths_t* paths, bool added, bool removed);

  // Record a step over changed files (and added and removed ones). False, logged, when a
  // snapshot could not be made: then no step is recorded and the edit cannot be undone.
  bool PushAction(const std::wstring& path, const std::wstring& undoText, const std::wstring& redoText);
  bool PushAction(const Paths_t& paths, const std::wstring& undoText, const std::wstring& redoText);
  bool PushAction(const Paths_t* changed, const Paths_t* added, const Paths_t* removed, const std::wstring& undoText,
                  const std::wstring& redoText);
  bool PushAction(const Files_t& list, const std::wstring& undoText, const std::wstring& redoText);

  // Undo or redo the newest step; nothing when its history is empty. Changes still
  // waiting to be recorded (see SetBeforeUndoRedoHandler) are recorded first.
  void Undo();
  void Redo();
  // Run at the start of every Undo and Redo: the action manager records there the runs of
  // quick changes still waiting for their quiet time, so that the step undone is the user's
  // latest change and no late save overwrites the files an undo has put back.
  void SetBeforeUndoRedoHandler(std::function<void()> handler) { mBeforeUndoRedo = std::move(handler); }
  // Puts the step's snapshots back over the files (deleting the snapshots) and has the
  // editor reopen the project where the step was recorded.
  void ApplyAction(const undo::FileAction_t& action);

  // The menu texts: the newest step's text, or the plain "Undo"/"Redo" text.
  std::wstring LocalizedUndoString() const;
  std::wstring LocalizedRedoString() const;

  // Drops entries that hold no step from the top of both histories.
  void CleanUpInvalidActions();

 private:
  std::function<void()> mBeforeUndoRedo;
};

}  // namespace app
