// Undo and redo of edits that change files. Before an edit rewrites a set of files the
// caller hands their list to the manager, which saves a copy of each into its cache
// folder. Undoing gives the caller the saved copies to put back while the manager saves
// the files' current contents as the matching redo step, and the other way round. The
// manager never restores files itself. Every change of the histories is announced on the
// default notification centre. Used on the main thread only.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace undo {

class FileActionUndoManager_t;

inline constexpr char scUndoJournalChangedNotification[] = "undo::scUndoJournalChangedNotification";

class FileAction_t {
 public:
  // One file of a step. An entry without a saved copy has the file's own path as cached
  // path.
  struct CachedFileState_t {
    CachedFileState_t(std::wstring cachedPath, std::wstring filePath, bool added, bool removed);

    std::wstring cachedPath;  // where the saved copy lies
    std::wstring filePath;    // the file's own place
    bool added;               // the step creates the file: nothing to save before it
    bool removed;             // the step deletes the file
  };
  using Files_t = std::vector<CachedFileState_t>;

  // Caller-defined data kept with a step; a step and its mirror share it.
  class ExtraInfo_t {
   public:
    virtual ~ExtraInfo_t();
  };

  FileAction_t(std::wstring undoText, std::wstring redoText, Files_t files, bool ownsCache,
               std::unique_ptr<ExtraInfo_t> extra);
  // Copies every field; the extra information is shared, not copied.
  FileAction_t(const FileAction_t& other);
  FileAction_t& operator=(const FileAction_t&) = delete;

  const std::wstring& UndoText() const { return mUndoText; }
  const std::wstring& RedoText() const { return mRedoText; }
  const Files_t& Files() const { return mFiles; }
  Files_t& Files() { return mFiles; }
  // When set, clearing the history deletes the step's saved copies.
  bool OwnsCache() const { return mOwnsCache; }
  const std::shared_ptr<ExtraInfo_t>& ExtraInfo() const { return mExtra; }

 private:
  friend class FileActionUndoManager_t;

  std::wstring mUndoText;
  std::wstring mRedoText;
  Files_t mFiles;
  bool mOwnsCache;
  std::shared_ptr<ExtraInfo_t> mExtra;
};

class FileActionUndoManager_t {
 public:
  using ActionPtr_t = std::unique_ptr<FileAction_t>;

  // How many steps a history keeps by default: the oldest step (and its saved copies)
  // goes when a new one would exceed it. Steps reach the redo history only from the undo
  // history, so it never holds more.
  static constexpr size_t cDefaultLimit = 100;

  // The cache folder is the literal beginning of every saved copy's path; it ends with
  // a path separator; with an empty one nothing can be recorded. A limit of 0 counts as 1.
  explicit FileActionUndoManager_t(const std::wstring& cacheFolder, size_t limit = cDefaultLimit);
  ~FileActionUndoManager_t();
  FileActionUndoManager_t(const FileActionUndoManager_t&) = delete;
  FileActionUndoManager_t& operator=(const FileActionUndoManager_t&) = delete;

  // Records a new step: saves a copy of every file that exists and is not marked added,
  // announces the change and empties the redo history. Each entry's cached path and file
  // path are both the file's own path. When a copy cannot be made nothing is recorded or
  // announced, and the copies already made are deleted again; the result is then false.
  bool PushAction(const std::wstring& undoText, const std::wstring& redoText, const FileAction_t::Files_t& files,
                  std::unique_ptr<FileAction_t::ExtraInfo_t> extra = nullptr);

  // Takes the newest step off its history (empty when there is none) after saving the
  // files' current contents as the matching step of the other history; announces the
  // change in either case.
  ActionPtr_t PopUndo();
  ActionPtr_t PopRedo();

  // The newest step, left in place; an empty pointer when the history is empty.
  const ActionPtr_t& PeekUndo() const;
  const ActionPtr_t& PeekRedo() const;
  size_t UndoCount() const { return mUndo.size(); }
  size_t RedoCount() const { return mRedo.size(); }
  size_t Limit() const { return mLimit; }
  bool UndoIsEmpty() const;
  bool RedoIsEmpty() const;

  // Empty a history, deleting its saved copies, and announce the change.
  void ClearUndo();
  void ClearRedo();
  // Drop the newest step without deleting any file and without an announcement.
  void RemoveLastUndoAction();
  void RemoveLastRedoAction();

 private:
  std::wstring NewCachePath() const;
  ActionPtr_t Move(std::list<ActionPtr_t>& from, std::list<ActionPtr_t>& to);
  void Clear(std::list<ActionPtr_t>& history, bool undoHistory);
  void DeleteCopies(const FileAction_t& action, bool undoHistory) const;
  bool IsCacheFile(const std::wstring& path) const;
  void PostChanged();

  std::wstring mCacheFolder;
  size_t mLimit;
  std::list<ActionPtr_t> mUndo;  // newest at the back
  std::list<ActionPtr_t> mRedo;
};

}  // namespace undo
