#include "KAV_FitFilesManager.h"

#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <list>
#include <set>
#include <utility>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "DOC_Info.h"
#include "FND_AtomicFile.h"
#include "GDB_Track.h"
#include "WIN_Encoding.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"

namespace kav {

namespace kav_fitfilesmanager {

const wchar_t* const scKavoFitMetadataFilename = L"fitmeta.kfm";

// "CWFM" as the u32 whose little-endian bytes are those letters.
constexpr uint32_t gcDocumentType =
    uint32_t('C') | (uint32_t('W') << 8) | (uint32_t('F') << 16) | (uint32_t('M') << 24);
constexpr unsigned short gcDataVersion = 1;

// The index is a few dozen bytes a file; a larger file is not an index of this program.
constexpr uint64_t gcMaxMetadataFileBytes = 64ull * 1024 * 1024;

// The header record of every metadata file this process writes, built once.
doc::Info_t const& HeaderInfo() {
  static const doc::Info_t info = [] {
    base::system::AppMetaData_t const& meta = base::system::AppMetaData();
    const auto appVersion = static_cast<unsigned short>(meta.Version().Major() * 100 + meta.Version().Minor());
    const doc::AppBuildInfo_t build(appVersion, meta.BuildUserId(), meta.BuildDate(), meta.BuildTime());
    return doc::Info_t(gcDocumentType, doc::ApplicationDataVersion_t(gcDataVersion), build,
                       glo::Optional_t<doc::AppName_t>(meta.ProductName()), doc::Info_t::mcHeaderVersion);
  }();
  return info;
}

// Whether the time fits the file's signed 32-bit seconds.
bool FitsInt32(glo::Time_t const& time) {
  return time.Seconds() >= std::numeric_limits<int32_t>::min() &&
         time.Seconds() <= std::numeric_limits<int32_t>::max();
}

// A key names a file below the folder: relative, and no part of it empty, "." or "..".
bool IsPlainRelativePath(std::wstring const& key) {
  if (key.empty() || key.front() == L'/') return false;
  size_t start = 0;
  while (true) {
    const size_t slash = key.find(L'/', start);
    const std::wstring part = key.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
    if (part.empty() || part == L"." || part == L"..") return false;
    if (slash == std::wstring::npos) return true;
    start = slash + 1;
  }
}

// What identifies one state of a file: a copy renamed over it, or a change of its bytes,
// gives another identity.
struct FileIdentity_t {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  bool operator==(FileIdentity_t const&) const = default;
};

bool IdentityOf(std::wstring const& path, FileIdentity_t& identity) {
  struct stat info {};
  if (::stat(base::string::ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = info.st_size;
  identity.modifiedSeconds = info.st_mtim.tv_sec;
  identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
  return true;
}

}  // namespace kav_fitfilesmanager

struct FitFilesManager_t::DecodedActivity_t {
  std::wstring path;
  kav_fitfilesmanager::FileIdentity_t identity;
  // Null when the file holds no usable activity.
  std::unique_ptr<gdb::Track_t> activity;
};

std::vector<uint8_t> FitMetadataFileBytes(FitFilesIndex_t const& index) {
  namespace here = kav_fitfilesmanager;
  bin::stringstream out;
  out << here::HeaderInfo();
  // The keys are single-byte text in UTF-8: an ASCII name is written byte for byte as the
  // header's ASCII would write it, and a name with other characters ("Läufe/a.fit") comes
  // back whole instead of with substitutes that would never match its file again.
  out.encodingp(win::Utf8Encoding());
  out << static_cast<uint32_t>(index.size());
  for (auto const& [key, metadata] : index) {
    if (!here::FitsInt32(metadata.Start()) || !here::FitsInt32(metadata.End())) {
      BASE_THROW(base::except::OutOfRange_t, L"FIT file time outside 32-bit seconds: " + key);
    }
    out << key << static_cast<int32_t>(metadata.Start().Seconds()) << static_cast<int32_t>(metadata.End().Seconds());
  }
  return std::move(out.Buffer());
}

bool ReadFitMetadataFileBytes(std::vector<uint8_t> bytes, FitFilesIndex_t& index) {
  namespace here = kav_fitfilesmanager;
  index.clear();
  try {
    bin::stringstream in(std::move(bytes));
    doc::Info_t info(0, doc::ApplicationDataVersion_t(), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(),
                     doc::Version_t(doc::Info_t::mcHeaderVersion));
    in >> info;
    if (!in.good() || info.DocumentType() != here::gcDocumentType ||
        info.DataVersion().Version().Value() != here::gcDataVersion) {
      return false;
    }
    // The keys' encoding, as written (a header of version 100 or below sets none).
    in.encodingg(win::Utf8Encoding());
    uint32_t count = 0;
    in >> count;
    if (!in.good()) return false;
    FitFilesIndex_t read;
    uint32_t leftOut = 0;
    for (uint32_t i = 0; i < count; ++i) {
      std::wstring key;
      int32_t start = 0;
      int32_t end = 0;
      in >> key >> start >> end;
      if (!in.good()) return false;
      if (!here::IsPlainRelativePath(key)) {
        ++leftOut;
        continue;
      }
      read.emplace(key, FitFileMetadata_t(glo::Time_t(static_cast<long>(start)), glo::Time_t(static_cast<long>(end))));
    }
    // One line for the whole file: a damaged index may hold many such entries.
    if (leftOut != 0) {
      win::Log(L"WARNING: " + std::to_wstring(leftOut) +
               L" FIT index entries do not name a file below the FIT folder; left out.");
    }
    index.swap(read);
    return true;
  } catch (...) {
    // A damaged header (a record out of place) is an unreadable index.
    return false;
  }
}

FitFilesManager_t::FitFilesManager_t(std::wstring const& folder)
    : mFolderPath(win::NormalizePath(folder + L"/")),
      mMetadataFilePath(mFolderPath + kav_fitfilesmanager::scKavoFitMetadataFilename) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (!ReadMetadataFileLocked()) LoadMetadataForAllFitFilesInDirLocked();
}

FitFilesManager_t::~FitFilesManager_t() = default;

glo::Optional_t<std::wstring> FitFilesManager_t::FitFilePathForTrack(gdb::Track_t const& track) const {
  std::lock_guard<std::mutex> lock(mMutex);
  if (!track.StatsValid()) track.RecalcStats();
  const glo::Optional_t<glo::Time_t> start = track.StartTime();
  const glo::Optional_t<glo::Time_t> end = track.EndTime();
  if (!start.IsKnown() || !end.IsKnown()) return {};
  for (auto const& [key, metadata] : mMetadataByFile) {
    if (!metadata.ContainsTime(start.Value()) || !metadata.ContainsTime(end.Value())) continue;
    std::wstring const path = mFolderPath + key;
    if (CoversTrack(path, track)) return path;
  }
  return {};
}

bool FitFilesManager_t::CoversTrack(std::wstring const& path, gdb::Track_t const& track) const {
  namespace here = kav_fitfilesmanager;
  here::FileIdentity_t identity;
  // A file that is gone, or is not a plain file, is left to the plain test (which fails).
  if (!here::IdentityOf(path, identity)) return FitFileContainsTrack(path, track);
  if (!mLastActivity || mLastActivity->path != path || !(mLastActivity->identity == identity)) {
    mLastActivity.reset();
    auto decoded = std::make_unique<DecodedActivity_t>();
    decoded->path = path;
    decoded->identity = identity;
    decoded->activity = ReadFitActivityTrack(path);
    mLastActivity = std::move(decoded);
  }
  if (!mLastActivity->activity) return false;
  return ActivityContainsTrack(*mLastActivity->activity, track, path);
}

bool FitFilesManager_t::AddMetadataForFitFileAtPath(std::wstring const& path) {
  std::lock_guard<std::mutex> lock(mMutex);
  return AddLocked(path, true);
}

bool FitFilesManager_t::AddMetadataForFitFileAtPath(std::wstring const& path, bool writeFile) {
  std::lock_guard<std::mutex> lock(mMutex);
  return AddLocked(path, writeFile);
}

bool FitFilesManager_t::AddLocked(std::wstring const& path, bool writeFile) {
  namespace here = kav_fitfilesmanager;
  std::wstring const normal = win::NormalizePath(path);
  // The text test alone would take "<folder>../elsewhere.fit" for a file of the folder.
  if (normal.size() <= mFolderPath.size() || normal.compare(0, mFolderPath.size(), mFolderPath) != 0 ||
      !here::IsPlainRelativePath(normal.substr(mFolderPath.size()))) {
    win::Log(normal + L" is not a sub path of " + mFolderPath + L"! FIT file ignored.");
    return false;
  }
  const glo::Optional_t<FitFileMetadata_t> metadata = FitFileMetadata(normal);
  if (!metadata.IsKnown()) return false;
  // The metadata file keeps signed 32-bit seconds: a time beyond them (FIT times reach
  // 2125) could not be written, and would stop every later write of the index.
  if (!here::FitsInt32(metadata.Value().Start()) || !here::FitsInt32(metadata.Value().End())) {
    win::Log(L"WARNING: " + normal + L" has times outside the FIT index's range; FIT file not indexed.");
    return false;
  }
  mMetadataByFile.emplace(normal.substr(mFolderPath.size()), metadata.Value());
  if (writeFile) WriteLocked();
  return true;
}

void FitFilesManager_t::WriteMetadataFile() const {
  std::lock_guard<std::mutex> lock(mMutex);
  WriteLocked();
}

void FitFilesManager_t::WriteLocked() const {
  std::vector<uint8_t> const bytes = FitMetadataFileBytes(mMetadataByFile);
  std::wstring folder = mMetadataFilePath.substr(0, mMetadataFilePath.rfind(L'/') + 1);
  if (!win::DirectoryExists(folder)) win::CreateDirectoryEx(folder);
  std::string error;
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(mMetadataFilePath),
                                std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()), &error)) {
    throw base::file::Exception_t(__FILE__, __LINE__, base::string::FromUtf8(error), mMetadataFilePath);
  }
}

bool FitFilesManager_t::ReadMetadataFile() {
  std::lock_guard<std::mutex> lock(mMutex);
  return ReadMetadataFileLocked();
}

bool FitFilesManager_t::ReadMetadataFileLocked() {
  namespace here = kav_fitfilesmanager;
  std::vector<uint8_t> bytes;
  try {
    if (!win::FileExists(mMetadataFilePath)) return false;
    bin::ifstream file(mMetadataFilePath);
    if (!file.good() || file.size() > here::gcMaxMetadataFileBytes) return false;
    bytes.resize(file.size());
    if (!bytes.empty()) file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    if (!file.good()) return false;
  } catch (...) {
    return false;
  }
  FitFilesIndex_t read;
  if (!ReadFitMetadataFileBytes(std::move(bytes), read)) return false;
  // An entry already held keeps its times.
  mMetadataByFile.merge(read);
  return true;
}

void FitFilesManager_t::LoadMetadataForAllFitFilesInDir() {
  std::lock_guard<std::mutex> lock(mMutex);
  LoadMetadataForAllFitFilesInDirLocked();
}

void FitFilesManager_t::LoadMetadataForAllFitFilesInDirLocked() {
  mMetadataByFile.clear();
  const std::list<std::wstring> files =
      win::RecursiveFindFile(mFolderPath, glo::Optional_t<std::wstring>(std::wstring(L".fit")), 2,
                             win::SystemFolderNameIgnores());
  for (std::wstring const& file : files) AddLocked(file, false);
  WriteLocked();
}

FitFilesIndex_t FitFilesManager_t::Metadata() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mMetadataByFile;
}

}  // namespace kav
