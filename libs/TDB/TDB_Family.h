// A map product family: the products that share one family id and its family-wide side
// files (map index, search index, traffic and drawing-types files, lane-assist, 3-D and
// time-zone data, named trails and point-addressing files).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "TDB_Types.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace tdb {

// Keys of the keyed family files.
extern const wchar_t* const gcTrailsKey;          // "Trails"
extern const wchar_t* const gcLaneAssistKey;      // "LaneAssist"
extern const wchar_t* const gcPointAddressingKey;  // "SID"

class Family_t {
 public:
  using OptFile_t = glo::Optional_t<std::wstring>;
  // Further family files by kind; equal kinds keep their insertion order.
  using KeyedFiles_t = std::multimap<std::wstring, std::wstring>;

  // Id 0, the no-map text as name, nothing set.
  Family_t();
  // The four given files, the others taken from the keyed files.
  Family_t(uint16_t id, const std::wstring& name, InstallType_t installType, FileSystemType_t fileSystemType,
           const OptFile_t& searchIndexFolder, const OptFile_t& mapIndexFile, const OptFile_t& trafficFile,
           const OptFile_t& drawingTypesFile, const KeyedFiles_t& keyedFiles);
  // Every file given; no keyed files.
  Family_t(uint16_t id, const std::wstring& name, InstallType_t installType, FileSystemType_t fileSystemType,
           const OptFile_t& searchIndexFolder, const OptFile_t& mapIndexFile, const OptFile_t& trafficFile,
           const OptFile_t& drawingTypesFile, const OptFile_t& laneAssistFile, const OptFile_t& spareFile,
           const OptFile_t& threeDMapsFile, const OptFile_t& timeZoneMapsFile,
           const std::vector<std::wstring>& pointAddressingFiles);

  // Every path stored under the key, in insertion order.
  std::vector<std::wstring> GetFilesFromMultiMap(const std::wstring& key) const;
  OptFile_t GetFileFromMultiMap(const std::wstring& key) const;
  OptFile_t NamedTrailsFile() const { return GetFileFromMultiMap(gcTrailsKey); }

  uint16_t Id() const { return mId; }
  const std::wstring& Name() const { return mName; }
  InstallType_t InstallType() const { return mInstallType; }
  FileSystemType_t FileSystemType() const { return mFileSystemType; }
  const OptFile_t& SearchIndexFolder() const { return mSearchIndexFolder; }
  const OptFile_t& MapIndexFile() const { return mMapIndexFile; }
  const OptFile_t& TrafficFile() const { return mTrafficFile; }
  const OptFile_t& DrawingTypesFile() const { return mDrawingTypesFile; }
  const OptFile_t& LaneAssistFile() const { return mLaneAssistFile; }
  const OptFile_t& SpareFile() const { return mSpareFile; }
  const OptFile_t& ThreeDMapsFile() const { return mThreeDMapsFile; }
  const OptFile_t& TimeZoneMapsFile() const { return mTimeZoneMapsFile; }
  const std::vector<std::wstring>& PointAddressingFiles() const { return mPointAddressingFiles; }
  const glo::Optional_t<KeyedFiles_t>& KeyedFiles() const { return mKeyedFiles; }

  // The family record of a card product's cached description: id, name, install and
  // file-system types, the eight optional files (unset written empty), the keyed files.
  // Strings are UTF-8 and NUL-terminated.
  void WriteCardProduct(bin::ostream& stream) const;
  // The reverse: an empty text leaves a file unset, the drawing-types file is kept only
  // when it exists, a count of 0 leaves the keyed files unset; the point-addressing files
  // are taken from the keyed files ("SID").
  void ReadCardProduct(bin::istream& stream);

  // A card moved: the family's files are found again at the card's new place.
  void FileSystemType(FileSystemType_t type) { mFileSystemType = type; }
  void LaneAssistFile(const OptFile_t& file) { mLaneAssistFile = file; }
  void PointAddressingFiles(const std::vector<std::wstring>& files) { mPointAddressingFiles = files; }

 private:
  // The fields both constructors take as given.
  Family_t(uint16_t id, const std::wstring& name, InstallType_t installType, FileSystemType_t fileSystemType,
           const OptFile_t& searchIndexFolder, const OptFile_t& mapIndexFile, const OptFile_t& trafficFile,
           const OptFile_t& drawingTypesFile);

  uint16_t mId = 0;
  std::wstring mName;
  InstallType_t mInstallType = eLegacy;
  FileSystemType_t mFileSystemType = eNoFileSystem;
  OptFile_t mSearchIndexFolder;
  OptFile_t mMapIndexFile;
  OptFile_t mTrafficFile;
  OptFile_t mDrawingTypesFile;
  OptFile_t mLaneAssistFile;
  OptFile_t mSpareFile;
  OptFile_t mThreeDMapsFile;
  OptFile_t mTimeZoneMapsFile;
  std::vector<std::wstring> mPointAddressingFiles;
  glo::Optional_t<KeyedFiles_t> mKeyedFiles;
};

}  // namespace tdb
