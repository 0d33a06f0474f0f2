/*
 * Builds the description of one map family from given paths or from a card's cached record, and
 * writes that record. The two public constructors share a private one for the common fields, then
 * fill the side files from the keyed multimap or from explicit arguments; both refuse a search
 * index without a map index. WriteCardProduct and ReadCardProduct mirror each other: the order of
 * the fields is the format, so a change in one needs the same change in the other. Lookups by key
 * read mKeyedFiles, which must be set before them.
 */
#include "TDB_Family.h"

#include <array>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "TDB_Exception.h"
#include "TDB_Strings.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"

namespace tdb_family {

// Unsets a file that is set but is no existing regular file.
void KeepExisting(tdb::Family_t::OptFile_t& file) {
  // An unset file is left alone, so Value() is read just when there is one. The check holds for
  // this moment; a file deleted later stays set.
  if (file.IsKnown() && !win::FileExists(file.Value())) file.MakeUnknown();
}

// The optional files of the card record, in their order there.
std::array<tdb::Family_t::OptFile_t*, 8> CardFiles(tdb::Family_t::OptFile_t& searchIndex, tdb::Family_t::OptFile_t& mapIndex,
                                                   tdb::Family_t::OptFile_t& traffic, tdb::Family_t::OptFile_t& types,
                                                   tdb::Family_t::OptFile_t& laneAssist, tdb::Family_t::OptFile_t& spare,
                                                   tdb::Family_t::OptFile_t& threeD, tdb::Family_t::OptFile_t& timeZone) {
  // The pointers refer to the caller's members, so reading through them fills the family in place.
  // The order must equal that of the files array in WriteCardProduct: the record carries no tags,
  // and swapping two entries would put one path into the other's field.
  return {&searchIndex, &mapIndex, &traffic, &types, &laneAssist, &spare, &threeD, &timeZone};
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
  // Stored first, because the lookups below go through mKeyedFiles and find nothing while it is
  // unset.
  mKeyedFiles = keyedFiles;
  // A known search index needs a known map index; the reverse is allowed. The error carries the
  // family name and leaves message and path empty.
  if (mSearchIndexFolder.IsKnown() && !mMapIndexFile.IsKnown()) {
    throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), mName, L"", L"");
  }
  mLaneAssistFile = GetFileFromMultiMap(gcLaneAssistKey);
  tdb_family::KeepExisting(mLaneAssistFile);
  mThreeDMapsFile = GetFileFromMultiMap(L"3DMaps");
  // Keys compare case-sensitively, so the second spelling needs its own lookup. When both are
  // present the first wins, even if its file turns out to be missing and is dropped below.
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
    // The index may be a directory or a single file. The map index is tested first, so the disk is
    // not asked when that is already unset.
    if (!mMapIndexFile.IsKnown() || (!win::DirectoryExists(folder) && !win::FileExists(folder))) {
      throw BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), mName, L"", L"");
    }
  }
  // A missing lane-assist file is dropped quietly, while the 3-D and time-zone paths stay as
  // given, unlike in the constructor that takes keyed files.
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
  // lower_bound gives the first key not less than the one asked for, which can be a different key:
  // with just "SID" stored, asking for "LaneAssist" lands on "SID", and the comparison turns that
  // into an unset result.
  if (found == mKeyedFiles.Value().end() || found->first != key) return {};
  return OptFile_t(found->second);
}

void Family_t::WriteCardProduct(bin::ostream& stream) const {
  stream.encodingp(glo::Optional_t<unsigned int>(win::Utf8Encoding()));
  stream << mId << mName << static_cast<int32_t>(mInstallType) << static_cast<int32_t>(mFileSystemType);
  const OptFile_t* files[] = {&mSearchIndexFolder, &mMapIndexFile, &mTrafficFile,    &mDrawingTypesFile,
                              &mLaneAssistFile,    &mSpareFile,    &mThreeDMapsFile, &mTimeZoneMapsFile};
  for (const OptFile_t* file : files) stream << (file->IsKnown() ? file->Value() : std::wstring());
  const std::size_t count = mKeyedFiles.IsKnown() ? mKeyedFiles.Value().size() : 0;
  // The count field has 32 bits. Without this check 4294967296 entries would be written as a count
  // of 0.
  if (count > 0xFFFFFFFFull) throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"");
  stream << static_cast<uint32_t>(count);
  if (count == 0) return;
  // Entries go out in key order, equal keys in insertion order. Reading emplaces them in the same
  // sequence, so the first file of a key is still the first after a round trip.
  for (const auto& [key, path] : mKeyedFiles.Value()) stream << key << path;
}

void Family_t::ReadCardProduct(bin::istream& stream) {
  stream.encodingg(glo::Optional_t<unsigned int>(win::Utf8Encoding()));
  int32_t installType = 0;
  int32_t fileSystemType = 0;
  stream >> mId >> mName >> installType >> fileSystemType;
  mInstallType = static_cast<InstallType_t>(installType);
  mFileSystemType = static_cast<FileSystemType_t>(fileSystemType);
  for (OptFile_t* file : tdb_family::CardFiles(mSearchIndexFolder, mMapIndexFile, mTrafficFile, mDrawingTypesFile,
                                               mLaneAssistFile, mSpareFile, mThreeDMapsFile, mTimeZoneMapsFile)) {
    std::wstring path;
    stream >> path;
    if (path.empty()) {
      file->MakeUnknown();
    } else {
      *file = path;
    }
  }
  tdb_family::KeepExisting(mDrawingTypesFile);
  uint32_t count = 0;
  stream >> count;
  // Unset first, so that an object read into a second time does not keep its former entries.
  mKeyedFiles.MakeUnknown();
  if (stream.good() && count != 0) {
    KeyedFiles_t keyed;
    // The stream is tested on each turn, so a record cut short ends the loop at once, whatever
    // count it claims. The test after the read keeps a half-read pair out; the pairs before it are
    // kept.
    for (uint32_t i = 0; i < count && stream.good(); ++i) {
      std::wstring key, path;
      stream >> key >> path;
      if (stream.good()) keyed.emplace(key, path);
    }
    mKeyedFiles = keyed;
  }
  // Has to follow the keyed files. When they are unset this gives an empty list, which also clears
  // paths from an earlier read.
  mPointAddressingFiles = GetFilesFromMultiMap(gcPointAddressingKey);
}

}  // namespace tdb
