#include "TDB_Family.h"

#include "TDB_Exception.h"
#include "TDB_Strings.h"
#include "WIN_FileOps.h"

namespace tdb_family {

// Unsets a file that is set but is no existing regular file.
void KeepExisting(tdb::Family_t::OptFile_t& file) {
  if (file.IsKnown() && !win::FileExists(file.Value())) file.MakeUnknown();
}

}  // namespace tdb_family

namespace tdb {

const wchar_t* const gcTrailsKey = L"Trails";
const wchar_t* const gcLaneAssistKey = L"LaneAssist";
const wchar_t* const gcPointAddressingKey = L"SID";

Family_t::Family_t() : mName(Strings().NoMapString()) {}

Family_t::Family_t(uint16_t id, const std::wstring& name, InstallType_t installType, FileSystemType_t fileSystemType,
                   const OptFile_t& searchIndexFolder, const OptFile_t& mapIndexFile, const OptFile_t& trafficFile,
                   const OptFile_t& drawingTypesFile)
    : mId(id),
      mName(name),
      mInstallType(installType),
      mFileSystemType(fileSystemType),
      mSearchIndexFolder(searchIndexFolder),
      mMapIndexFile(mapIndexFile),
      mTrafficFile(trafficFile),
      mDrawingTypesFile(drawingTypesFile) {}

Family_t::Family_t(uint16_t id, const std::wstring& name, InstallType_t installType, FileSystemType_t fileSystemType,
                   const OptFile_t& searchIndexFolder, const OptFile_t& mapIndexFile, const OptFile_t& trafficFile,
                   const OptFile_t& drawingTypesFile, const KeyedFiles_t& keyedFiles)
    : Family_t(id, name, installType, fileSystemType, searchIndexFolder, mapIndexFile, trafficFile, drawingTypesFile) {
  mKeyedFiles = keyedFiles;
  if (mSearchIndexFolder.IsKnown() && !mMapIndexFile.IsKnown()) {
    throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), mName, L"", L"");
  }
  mLaneAssistFile = GetFileFromMultiMap(gcLaneAssistKey);
  tdb_family::KeepExisting(mLaneAssistFile);
  mThreeDMapsFile = GetFileFromMultiMap(L"3DMaps");
  if (!mThreeDMapsFile.IsKnown()) mThreeDMapsFile = GetFileFromMultiMap(L"3dMaps");
  tdb_family::KeepExisting(mThreeDMapsFile);
  mTimeZoneMapsFile = GetFileFromMultiMap(L"TimeZoneMaps");
  tdb_family::KeepExisting(mTimeZoneMapsFile);
  mPointAddressingFiles = GetFilesFromMultiMap(gcPointAddressingKey);
}

Family_t::Family_t(uint16_t id, const std::wstring& name, InstallType_t installType, FileSystemType_t fileSystemType,
                   const OptFile_t& searchIndexFolder, const OptFile_t& mapIndexFile, const OptFile_t& trafficFile,
                   const OptFile_t& drawingTypesFile, const OptFile_t& laneAssistFile, const OptFile_t& spareFile,
                   const OptFile_t& threeDMapsFile, const OptFile_t& timeZoneMapsFile,
                   const std::vector<std::wstring>& pointAddressingFiles)
    : Family_t(id, name, installType, fileSystemType, searchIndexFolder, mapIndexFile, trafficFile, drawingTypesFile) {
  mLaneAssistFile = laneAssistFile;
  mSpareFile = spareFile;
  mThreeDMapsFile = threeDMapsFile;
  mTimeZoneMapsFile = timeZoneMapsFile;
  mPointAddressingFiles = pointAddressingFiles;
  if (mSearchIndexFolder.IsKnown()) {
    const std::wstring& folder = mSearchIndexFolder.Value();
    if (!mMapIndexFile.IsKnown() || (!win::DirectoryExists(folder) && !win::FileExists(folder))) {
      throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), mName, L"", L"");
    }
  }
  tdb_family::KeepExisting(mLaneAssistFile);
}

std::vector<std::wstring> Family_t::GetFilesFromMultiMap(const std::wstring& key) const {
  std::vector<std::wstring> files;
  if (!mKeyedFiles.IsKnown()) return files;
  const auto range = mKeyedFiles.Value().equal_range(key);
  for (auto it = range.first; it != range.second; ++it) files.push_back(it->second);
  return files;
}

Family_t::OptFile_t Family_t::GetFileFromMultiMap(const std::wstring& key) const {
  if (!mKeyedFiles.IsKnown()) return {};
  // The first entry of the key: equal keys keep their insertion order.
  const auto found = mKeyedFiles.Value().lower_bound(key);
  if (found == mKeyedFiles.Value().end() || found->first != key) return {};
  return OptFile_t(found->second);
}

}  // namespace tdb
