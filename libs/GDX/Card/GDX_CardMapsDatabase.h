// The maps database of one map on a memory card: the sub-files of one base name (".TRE",
// ".RGN", ".LBL", ".NET", ".NOD", ".TMP", ".MDR", ".SRT", ...) in the root directory of
// partition 0 of an opened card image, which the map layer reads like any other map.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DSK_Disk.h"
#include "MPL_MapsDatabase.h"

namespace gdx::Card {

class MapsDatabase_t : public mpl::MapsDatabaseImpl_t {
 public:
  // Finds the map's files by walking the root directory: every file whose upper-cased
  // base name is the map name (given in upper case).
  MapsDatabase_t(const glo::SmartPtr_t<dsk::Disk_t>& disk, const std::wstring& mapName);
  // The files are the map name with each given extension; a search index (".MDR") also
  // gets the image's first sort file (".SRT") when the extensions have none.
  MapsDatabase_t(const glo::SmartPtr_t<dsk::Disk_t>& disk, const std::wstring& mapName,
                 const std::set<std::wstring>& extensions);
  ~MapsDatabase_t() override;

  // Not supported on a card: broken preconditions.
  void CopyFile(const std::wstring& name, const dsk::DirectoryPtr_t& directory) const override;
  void ExtractFile(const std::wstring& name, const std::wstring& destination) const override;
  bool FileExists(const std::wstring& name) const override { return mFiles.count(name) != 0; }
  std::vector<std::wstring> FindAllFiles() const override { return {mFiles.begin(), mFiles.end()}; }
  // The base name of ".TRE", else of ".TMP"; mpl::MapException_t when there is neither.
  std::vector<std::wstring> FindAllMaps() const override;
  std::vector<std::wstring> FindAllDirectories() const override { return BaseNameOf(L".MDR"); }
  std::vector<std::wstring> FindAllSort() const override { return BaseNameOf(L".SRT"); }
  // fil::FileNotFound_t for a name the image does not hold.
  glo::AutoPtr<fil::FileIntf_t> OpenFile(const std::wstring& name) const override;
  const std::wstring& Path() const override { return mDisk->Pathname(); }
  bool IsOpen() const override { return !mFiles.empty(); }
  bool CompressedMaps() const override { return mCompressedMaps; }
  void MediaUnavailableText(const std::wstring&) override {}

  // Extension (upper case, with the dot) -> the base name that serves it.
  const std::map<std::wstring, std::wstring>& Extensions() const { return mExtensions; }

 private:
  std::vector<std::wstring> BaseNameOf(const wchar_t* extension) const;

  glo::SmartPtr_t<dsk::Disk_t> mDisk;
  dsk::Partition_t& mPartition;
  std::set<std::wstring> mFiles;
  std::map<std::wstring, std::wstring> mExtensions;
  bool mCompressedMaps = false;
};

// Splits an upper-cased file name at its last "." into base name and extension (with the
// dot); false for a name without ".".
bool SplitImageFileName(const std::wstring& upperName, std::wstring& baseName, std::wstring& extension);

}  // namespace gdx::Card
