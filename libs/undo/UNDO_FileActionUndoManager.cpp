#include "UNDO_FileActionUndoManager.h"

#include "BASE_Exception.h"
#include "BASE_File.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "NOTIFICATION_Center.h"
#include "WIN_Thread.h"

namespace undo {

FileAction_t::CachedFileState_t::CachedFileState_t(std::wstring cachedPath_, std::wstring filePath_, bool added_,
                                                   bool removed_)
    : cachedPath(std::move(cachedPath_)), filePath(std::move(filePath_)), added(added_), removed(removed_) {}

FileAction_t::ExtraInfo_t::~ExtraInfo_t() = default;

FileAction_t::FileAction_t(std::wstring undoText, std::wstring redoText, Files_t files, bool ownsCache,
                           std::unique_ptr<ExtraInfo_t> extra)
    : mUndoText(std::move(undoText)),
      mRedoText(std::move(redoText)),
      mFiles(std::move(files)),
      mOwnsCache(ownsCache),
      mExtra(std::move(extra)) {}

FileAction_t::FileAction_t(const FileAction_t& other) = default;

FileActionUndoManager_t::FileActionUndoManager_t(const std::wstring& cacheFolder, size_t limit)
    : mCacheFolder(cacheFolder), mLimit(limit == 0 ? 1 : limit) {}

FileActionUndoManager_t::~FileActionUndoManager_t() = default;

bool FileActionUndoManager_t::PushAction(const std::wstring& undoText, const std::wstring& redoText,
                                         const FileAction_t::Files_t& files,
                                         std::unique_ptr<FileAction_t::ExtraInfo_t> extra) {
  BASE_ASSERT(win::IsMainThread());
  // Without a cache folder the copies would land wherever the process happens to be.
  if (mCacheFolder.empty()) return false;
  FileAction_t::Files_t saved;
  saved.reserve(files.size());
  std::vector<std::wstring> copies;
  bool failed = false;
  for (const auto& entry : files) {
    if (entry.added || !base::file::Exists(entry.cachedPath)) {
      saved.push_back(entry);
      continue;
    }
    std::wstring cachePath = NewCachePath();
    if (base::file::Copy(entry.cachedPath, cachePath)) {
      copies.push_back(cachePath);
      saved.emplace_back(cachePath, entry.filePath, entry.added, entry.removed);
    } else {
      failed = true;
    }
  }
  if (failed) {
    // Nothing is recorded, so nothing would ever delete the copies made so far.
    for (const auto& copy : copies) base::file::Remove(copy);
    return false;
  }
  mUndo.push_back(std::make_unique<FileAction_t>(undoText, redoText, std::move(saved), true, std::move(extra)));
  while (mUndo.size() > mLimit) {
    if (mUndo.front()->OwnsCache()) DeleteCopies(*mUndo.front(), true);
    mUndo.pop_front();
  }
  PostChanged();
  ClearRedo();
  return true;
}

FileActionUndoManager_t::ActionPtr_t FileActionUndoManager_t::PopUndo() { return Move(mUndo, mRedo); }

FileActionUndoManager_t::ActionPtr_t FileActionUndoManager_t::PopRedo() { return Move(mRedo, mUndo); }

FileActionUndoManager_t::ActionPtr_t FileActionUndoManager_t::Move(std::list<ActionPtr_t>& from,
                                                                   std::list<ActionPtr_t>& to) {
  BASE_ASSERT(win::IsMainThread());
  ActionPtr_t result;
  if (!from.empty()) {
    result = std::move(from.back());
    from.pop_back();
    // The mirror saves what the files hold now, so that the opposite step can put it back.
    auto mirror = std::make_unique<FileAction_t>(*result);
    for (auto& entry : mirror->Files()) {
      const std::wstring cachePath = NewCachePath();
      // A missing file (or a failed copy) leaves no saved file at the new path; a folder
      // is not saved either, as clearing deletes only files.
      if (base::file::Exists(entry.filePath)) base::file::Copy(entry.filePath, cachePath);
      entry.cachedPath = cachePath;
    }
    mirror->mOwnsCache = true;
    to.push_back(std::move(mirror));
  }
  PostChanged();
  return result;
}

const FileActionUndoManager_t::ActionPtr_t& FileActionUndoManager_t::PeekUndo() const {
  static const ActionPtr_t none;
  return mUndo.empty() ? none : mUndo.back();
}

const FileActionUndoManager_t::ActionPtr_t& FileActionUndoManager_t::PeekRedo() const {
  static const ActionPtr_t none;
  return mRedo.empty() ? none : mRedo.back();
}

bool FileActionUndoManager_t::UndoIsEmpty() const { return mUndo.empty(); }

bool FileActionUndoManager_t::RedoIsEmpty() const { return mRedo.empty(); }

void FileActionUndoManager_t::ClearUndo() { Clear(mUndo, true); }

void FileActionUndoManager_t::ClearRedo() { Clear(mRedo, false); }

void FileActionUndoManager_t::Clear(std::list<ActionPtr_t>& history, bool undoHistory) {
  BASE_ASSERT(win::IsMainThread());
  for (const auto& action : history) {
    if (action->OwnsCache()) DeleteCopies(*action, undoHistory);
  }
  history.clear();
  PostChanged();
}

void FileActionUndoManager_t::DeleteCopies(const FileAction_t& action, bool undoHistory) const {
  for (const auto& entry : action.Files()) {
    // The undo history keeps entries of added files, the redo history those of removed
    // ones. Only saved copies are deleted: never a file at its own place, and nothing
    // outside the cache folder.
    if (undoHistory ? entry.added : entry.removed) continue;
    if (entry.cachedPath == entry.filePath || !IsCacheFile(entry.cachedPath)) continue;
    base::file::Remove(entry.cachedPath);
  }
}

void FileActionUndoManager_t::RemoveLastUndoAction() {
  BASE_ASSERT(win::IsMainThread());
  if (!mUndo.empty()) mUndo.pop_back();
}

void FileActionUndoManager_t::RemoveLastRedoAction() {
  BASE_ASSERT(win::IsMainThread());
  if (!mRedo.empty()) mRedo.pop_back();
}

std::wstring FileActionUndoManager_t::NewCachePath() const {
  return mCacheFolder + base::string::FromUtf8(base::system::CreateStringGUID());
}

// A name this manager may have made: the cache folder followed by one plain name.
bool FileActionUndoManager_t::IsCacheFile(const std::wstring& path) const {
  if (mCacheFolder.empty() || path.size() <= mCacheFolder.size()) return false;
  if (path.compare(0, mCacheFolder.size(), mCacheFolder) != 0) return false;
  const std::wstring name = path.substr(mCacheFolder.size());
  return name.find(L'/') == std::wstring::npos && name != L"." && name != L"..";
}

void FileActionUndoManager_t::PostChanged() {
  notification::DefaultCenter().PostNotification(scUndoJournalChangedNotification,
                                                 std::make_shared<notification::Info_t>(this));
}

}  // namespace undo
