#include "GDX_MtpXfer.h"

#include <sys/stat.h>

#include "BASE_Exception.h"
#include "BASE_FileManager.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "FND_AtomicFile.h"
#include "GDX_Exception.h"
#include "GDX_MtpReaders.h"
#include "GLO_Time.h"
#include "MTP_Controller.h"
#include "MTP_Exception.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "WIN_Error.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"

namespace gdx {

namespace gdx_mtp_xfer {

bool StartsWithAsciiCase(const std::wstring& text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    wchar_t a = text[i], b = prefix[i];
    if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a - L'A' + L'a');
    if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b - L'A' + L'a');
    if (a != b) return false;
  }
  return true;
}

bool LocalExists(const std::wstring& path) {
  struct stat info;
  return ::stat(base::file::platform::SystemPath(path).c_str(), &info) == 0;
}

// Whether the key names an entry below the folder's key: a sibling whose name only begins
// with the folder's name ("gpx-old" beside "gpx") is not below it.
bool IsBelow(const std::wstring& key, const std::wstring& folderKey) {
  return key.size() > folderKey.size() + 1 && key.compare(0, folderKey.size(), folderKey) == 0 &&
         key[folderKey.size()] == L'/';
}

[[noreturn]] void Fail() { BASE_THROW(CommunicationsError_t, std::wstring()); }

}  // namespace gdx_mtp_xfer

MtpXfer_t::MtpXfer_t(const std::wstring& pnpId, const std::wstring& productName, const mtp::Object_t& storage)
    : mDisplayName(productName), mPnpId(pnpId), mStorage(storage) {
  std::wstring temp = win::AppTempPath();
  if (!temp.empty() && temp.back() == L'/') temp.pop_back();
  // Every component the unit supplies is one safe name: the mirror cannot leave the
  // temporary folder.
  mStorage.parentPath = temp + L"/" + mtp::SafePathComponent(win::RemoveInvalidFilenameCharacters(pnpId, L'_')) +
                        L"/" + mtp::SafePathComponent(productName);
  mStorage.name = mtp::SafePathComponent(mStorage.name);
  mVolumePrefix = win::NormalizePath(mStorage.Path()) + L"/";
  RemoveFileSystem();
  mtp::Controller().ScanFileSystem(mPnpId, mStorage, mTree);
  Mirror();
}

MtpXfer_t::MtpXfer_t(const MtpXfer_t& other)
    : DeviceXferIntf_t(),
      mDisplayName(other.mDisplayName),
      mPnpId(other.mPnpId),
      mVolumePrefix(other.mVolumePrefix),
      mStorage(other.mStorage),
      mTree(other.mTree) {}

MtpXfer_t::~MtpXfer_t() = default;

std::wstring MtpXfer_t::AbsolutePath(const std::wstring& path) const {
  const std::wstring prefix = win::NormalizePath(mVolumePrefix);
  std::wstring normal = win::NormalizePath(path);
  if (!gdx_mtp_xfer::StartsWithAsciiCase(normal, prefix)) {
    if (!normal.empty() && normal.front() == L'/') normal.erase(0, 1);
    normal = prefix + normal;
  }
  ScanFileSystem(normal);
  return normal;
}

std::wstring MtpXfer_t::RelativePath(const std::wstring& path) const {
  const std::wstring prefix = win::NormalizePath(mVolumePrefix);
  const std::wstring normal = win::NormalizePath(path);
  if (!gdx_mtp_xfer::StartsWithAsciiCase(normal, prefix)) return normal;
  ScanFileSystem(normal);
  return normal.substr(prefix.size());
}

std::wstring MtpXfer_t::Confined(const std::wstring& path) const {
  const std::wstring folder = mStorage.Path();
  if (win::NormalizePath(path + L"/") != win::NormalizePath(folder + L"/") && !win::IsPathWithinFolder(path, folder)) {
    gdx_mtp_xfer::Fail();
  }
  return path;
}

const mtp::Object_t* MtpXfer_t::Entry(const std::wstring& resolved) const {
  auto found = mTree.find(mtp::PathToKey(resolved));
  return found == mTree.end() ? nullptr : &found->second;
}

void MtpXfer_t::Mirror() const {
  for (const auto& [key, object] : mTree) {
    if (!win::IsPathWithinFolder(object.Path(), MirrorBase())) continue;  // never outside the mirror
    try {
      if (object.IsFolder()) {
        win::EnsureValidPath(object.Path() + L"/");
      } else if (!gdx_mtp_xfer::LocalExists(object.Path())) {
        mtp::CreateDummyFile(object);
      }
    } catch (const base::except::Exception_t&) {
    }
  }
}

void MtpXfer_t::ScanFileSystem(const std::wstring& path) const {
  if (mTree.empty()) {
    // The map was dropped after a failed receive: the storage is read again from its root.
    mtp::Controller().ScanFileSystem(mPnpId, mStorage, mTree);
  }
  const std::wstring key = mtp::PathToKey(path);
  auto found = mTree.find(key);
  if (found == mTree.end()) {
    if (key.find(mStorage.FileSystemKey()) == std::wstring::npos) return;
  } else if (!found->second.FolderNeedsScanned()) {
    return;
  }
  mtp::Controller().ScanFileSystemAt(mPnpId, mStorage, path, mTree);
  Mirror();
}

void MtpXfer_t::ScanFileSystem() const {
  RemoveFileSystem();
  mTree.clear();
  mtp::Controller().ScanFileSystem(mPnpId, mStorage, mTree);
  Mirror();
}

std::pair<std::wstring, std::wstring> MtpXfer_t::MtpFileId(const std::wstring& path) const {
  auto found = mTree.find(mtp::PathToKey(path));
  if (found == mTree.end()) gdx_mtp_xfer::Fail();
  return {mPnpId, found->second.key};
}

void MtpXfer_t::CreateDirectory(const std::wstring& path) const {
  std::wstring resolved = AbsolutePath(path);
  if (resolved.empty() || resolved.back() != L'/') resolved += L"/";
  Confined(resolved);
  const base::file::Path_t split(resolved);
  mtp::Controller().CreateFolder(mPnpId, mTree, mStorage, split.Prefix() + split.Folder());
  try {
    win::EnsureValidPath(resolved);
  } catch (const win::Error_t&) {
    gdx_mtp_xfer::Fail();
  }
}

std::wstring MtpXfer_t::DisplayName() const { return mDisplayName; }

bool MtpXfer_t::FileExists(const std::wstring& path) const { return Entry(AbsolutePath(path)) != nullptr; }

bool MtpXfer_t::FileExists(const std::wstring& path, const thr::CancelRequested_t&) const { return FileExists(path); }

bool MtpXfer_t::DirectoryExists(const std::wstring& path) const {
  const mtp::Object_t* entry = Entry(AbsolutePath(path));
  return entry && entry->IsFolder();
}

bool MtpXfer_t::IsDirectory(const std::wstring& path) const {
  const mtp::Object_t* entry = Entry(AbsolutePath(path));
  if (!entry) gdx_mtp_xfer::Fail();
  return entry->IsFolder();
}

uint64_t MtpXfer_t::FileSize(const std::wstring& path) const {
  const std::wstring resolved = AbsolutePath(path);
  if (!Entry(resolved)) gdx_mtp_xfer::Fail();
  return mtp::Controller().ObjectSize(MtpFileId(resolved));
}

uint64_t MtpXfer_t::DirectorySize(const std::wstring& path) const {
  const std::wstring resolved = AbsolutePath(path);
  if (!Entry(resolved)) gdx_mtp_xfer::Fail();
  try {
    return mtp::Controller().ObjectSize(MtpFileId(resolved));
  } catch (const mtp::Exception_t&) {
    return 0;
  }
}

void MtpXfer_t::Find(const std::wstring& pattern, std::vector<std::wstring>& files,
                     const thr::CancelRequested_t* cancel, bool recursive) const {
  const std::wstring resolved = AbsolutePath(pattern);
  const std::wstring key = mtp::PathToKey(resolved);
  const size_t star = key.find(L'*');
  if (star == std::wstring::npos) {
    if (FileExists(pattern)) files.push_back(pattern);
    return;
  }
  std::wstring folderKey = key.substr(0, star);
  if (!folderKey.empty() && folderKey.back() == L'/') folderKey.pop_back();
  std::wstring extension = key.substr(star + 1);
  if (extension == L".*") extension.clear();
  ScanFileSystem(folderKey);
  if (mTree.find(folderKey) == mTree.end()) return;
  // The entries below the folder follow one another in key order, from its key and "/" on.
  for (auto at = mTree.lower_bound(folderKey + L"/"); at != mTree.end(); ++at) {
    if (cancel && (*cancel)()) break;
    const std::wstring entryKey = at->first;
    if (!gdx_mtp_xfer::IsBelow(entryKey, folderKey)) break;
    const mtp::Object_t object = at->second;
    if (object.IsFolder()) {
      if (!recursive) continue;
      std::wstring lower = mtp::PathToKey(object.Path());
      if (lower.find(L"help") != std::wstring::npos || lower.find(L".trash") != std::wstring::npos ||
          lower.find(L".spotlight") != std::wstring::npos) {
        continue;
      }
      ScanFileSystem(object.Path());
      at = mTree.find(entryKey);  // the map grew: carry on from the folder's entry
      continue;
    }
    if (!recursive && entryKey.size() > folderKey.size() + 2 && entryKey.find(L'/', folderKey.size() + 1) != std::wstring::npos) {
      continue;
    }
    if (!extension.empty()) {
      const base::file::Path_t split(mtp::PathToKey(object.name));
      if (split.Extension() != extension) continue;
    }
    files.push_back(RelativePath(object.Path()));
  }
}

void MtpXfer_t::FindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const {
  Find(pattern, files, nullptr, false);
}

void MtpXfer_t::RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const {
  Find(pattern, files, nullptr, true);
}

void MtpXfer_t::RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files,
                                   const thr::CancelRequested_t& cancel) const {
  Find(pattern, files, &cancel, true);
}

uint64_t MtpXfer_t::FreeSpace() const { return mtp::Controller().BytesAvailable(mPnpId, mStorage.key); }

uint64_t MtpXfer_t::FreeSpace(const std::wstring& path) const {
  uint64_t space = FreeSpace();
  if (path.empty()) return space;
  const std::wstring resolved = AbsolutePath(path);
  const mtp::Object_t* entry = Entry(resolved);
  if (entry && !entry->IsFolder()) space += mtp::Controller().ObjectSize(MtpFileId(resolved));
  return space;
}

uint64_t MtpXfer_t::TotalDiskSpace() const { return mtp::Controller().TotalDiskSpace(mPnpId, mStorage.key); }

std::shared_ptr<dsk::Media_t> MtpXfer_t::MediaPointer(const std::wstring& path, bool, const std::wstring&,
                                                      const thr::CancelRequested_t&) const {
  const std::wstring resolved = AbsolutePath(path);
  ScanFileSystem(resolved);
  return std::make_shared<mtp::CardMedia_t>(MtpFileId(resolved), resolved);
}

glo::Time_t MtpXfer_t::ModificationDate(const std::wstring& path) const {
  const glo::Optional_t<glo::Time_t> date = mtp::Controller().ModificationDate(MtpFileId(AbsolutePath(path)));
  return date.IsKnown() ? date.Value() : glo::Time_t(0L);
}

bool MtpXfer_t::ModificationDate(const std::wstring& path, const glo::Time_t& time) const {
  return mtp::Controller().ModificationDate(MtpFileId(AbsolutePath(path)), time);
}

glo::Time_t MtpXfer_t::CreationDate(const std::wstring& path) const {
  const glo::Optional_t<glo::Time_t> date = mtp::Controller().CreationDate(MtpFileId(AbsolutePath(path)));
  return date.IsKnown() ? date.Value() : glo::Time_t(0L);
}

bool MtpXfer_t::CreationDate(const std::wstring&, const glo::Time_t&) const { return false; }

void MtpXfer_t::ReceiveFile(const std::wstring& path, const std::wstring& localPath,
                            thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                            const thr::CancelRequested_t& cancel) const {
  try {
    const base::file::Path_t split(localPath);
    win::EnsureValidPath(split.Prefix() + split.Folder());
    // The file is received into a temporary beside the target and put in its place only
    // when whole: a unit unplugged half-way leaves the file that was there (a mirror's
    // placeholder among them) as it was, never a cut copy under its name.
    fnd::AtomicFileWriter_t writer(base::string::ToUtf8(localPath));
    std::string error;
    if (!writer.Open(&error)) BASE_THROW(CommunicationsError_t, base::string::FromUtf8(error));
    writer.CloseFd();
    mtp::Controller().ReceiveFile(MtpFileId(AbsolutePath(path)), base::string::FromUtf8(writer.TempPath()), progress,
                                  cancel);
    if (!writer.Commit(&error, false)) BASE_THROW(CommunicationsError_t, base::string::FromUtf8(error));
  } catch (...) {
    mTree.clear();
    throw;
  }
}

void MtpXfer_t::ReceiveFileIfNeeded(const std::wstring& path, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                                    const thr::CancelRequested_t& cancel) const {
  const std::wstring local = Confined(AbsolutePath(path));
  ReceiveFile(RelativePath(local), local, progress, cancel);
}

void MtpXfer_t::RemoveFile(const std::wstring& path) const {
  const std::wstring resolved = Confined(AbsolutePath(path));
  if (Entry(resolved) && !mtp::Controller().RemoveObject(mPnpId, mTree, resolved)) gdx_mtp_xfer::Fail();
  win::RemoveFile(resolved);
}

void MtpXfer_t::RemoveFolder(const std::wstring& path) const {
  const std::wstring resolved = Confined(AbsolutePath(path));
  if (Entry(resolved) && !mtp::Controller().RemoveObject(mPnpId, mTree, resolved)) gdx_mtp_xfer::Fail();
  try {
    if (gdx_mtp_xfer::LocalExists(resolved)) win::RemoveFolder(resolved);
  } catch (const win::Error_t&) {
    gdx_mtp_xfer::Fail();
  }
}

void MtpXfer_t::GetFilesAndDirectories(const std::wstring& path, const thr::CancelRequested_t& cancel,
                                       std::vector<std::wstring>& out, bool includeMakerListed,
                                       bool scanSubFolders) const {
  const std::wstring key = mtp::PathToKey(AbsolutePath(path));
  ScanFileSystem(key);
  if (mTree.find(key) == mTree.end()) return;
  for (auto at = mTree.lower_bound(key + L"/"); at != mTree.end() && !cancel(); ++at) {
    if (!gdx_mtp_xfer::IsBelow(at->first, key)) break;
    const mtp::Object_t object = at->second;
    if (!includeMakerListed && object.makerListed) continue;
    const std::wstring local = object.Path();
    out.push_back(local.compare(0, mVolumePrefix.size(), mVolumePrefix) == 0 ? local.substr(mVolumePrefix.size())
                                                                            : local);
    if (scanSubFolders && object.FolderNeedsScanned()) {
      const std::wstring entryKey = at->first;
      ScanFileSystem(local);
      at = mTree.find(entryKey);
    }
  }
}

void MtpXfer_t::RemoveFolderAndContents(const std::wstring& path, const thr::CancelRequested_t& cancel) const {
  std::vector<std::wstring> entries;
  GetFilesAndDirectories(path, cancel, entries, true, true);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (IsDirectory(*it)) {
      RemoveFolder(*it);
    } else {
      RemoveFile(*it);
    }
  }
  if (IsDirectory(path)) {
    RemoveFolder(path);
  } else {
    RemoveFile(path);
  }
}

void MtpXfer_t::RemoveFolderAndContents(const std::wstring& path) const {
  thr::CancelRequestedFunctor_t never;
  RemoveFolderAndContents(path, never);
}

void MtpXfer_t::RenameFile(const std::wstring& from, const std::wstring& to) const {
  const std::wstring local = Confined(AbsolutePath(from));
  thr::PhasedProgress_t<thr::TransferPhase_t> progress;
  thr::CancelRequestedFunctor_t never;
  // The mirror's file is a placeholder, or a copy received earlier that the unit's file may
  // have outgrown since (it was sent again): the content is fetched first, or the renamed
  // file would arrive empty or old.
  if (const mtp::Object_t* entry = Entry(local); entry && !entry->IsFolder()) {
    ReceiveFile(RelativePath(local), local, progress, never);
  }
  // A new name that differs only in letter case names the same object: the upload replaces
  // it, and removing the old name afterwards would delete the renamed file.
  const std::wstring target = Confined(AbsolutePath(to));
  const bool sameObject = mtp::PathToKey(target) == mtp::PathToKey(local);
  try {
    fil::File_t file(local, fil::FileIntf_t::eOpenForRead);
    SendFile(file, to, progress, never);
  } catch (const win::Error_t&) {
    gdx_mtp_xfer::Fail();
  }
  if (!sameObject) {
    RemoveFile(from);
  } else if (target != local) {
    try {
      win::RemoveFile(local);  // the mirror's copy under the old spelling
    } catch (const base::file::Exception_t&) {
      gdx_mtp_xfer::Fail();
    }
  }
}

void MtpXfer_t::SendFile(fil::File_t& file, const std::wstring& path,
                         thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                         const thr::CancelRequested_t& cancel) const {
  const std::wstring resolved = Confined(AbsolutePath(path));
  if (!mtp::Controller().SendFile(mPnpId, mTree, mStorage, file.Name(), resolved, progress, cancel)) {
    gdx_mtp_xfer::Fail();
  }
  if (const mtp::Object_t* entry = Entry(resolved)) mtp::CreateDummyFile(*entry);
}

std::unique_ptr<fil::FileIntf_t> MtpXfer_t::OpenReadOnlyFile(const std::wstring& path) const {
  const std::wstring resolved = AbsolutePath(path);
  if (!Entry(resolved)) return nullptr;
  try {
    return std::make_unique<mtp::CachedReadFile_t>(MtpFileId(resolved), resolved, 12);
  } catch (const fil::MediaUnavailable_t&) {
    return nullptr;
  }
}

void MtpXfer_t::RemoveFileSystem() const {
  const std::wstring folder = mStorage.Path();
  // Only a folder inside the application's temporary folder is ever deleted.
  if (!win::IsPathWithinFolder(folder, MirrorBase())) return;
  try {
    win::RemoveFolderAndContents(folder + L"/");
  } catch (const base::except::Exception_t&) {
  }
}

}  // namespace gdx
