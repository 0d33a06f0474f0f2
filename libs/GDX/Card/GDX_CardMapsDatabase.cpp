/*
 * Indexes the sub-files of one map in the root directory of a card image and opens them for
 * reading. Both constructors fill a set of full file names and a map from extension to base name;
 * the later questions about files, maps, search indexes and sort files are answered from these two
 * without walking the directory again. The compressed flag is worked out last, because it depends
 * on the finished extension map.
 */
#include "GDX_CardMapsDatabase.h"

#include "BASE_Exception.h"
#include "DSK_Directory.h"
#include "DSK_File.h"
#include "impl/GDX_AsciiCase.h"
#include "MPL_Exception.h"

namespace gdx::Card {

bool SplitImageFileName(const std::wstring& upperName, std::wstring& baseName, std::wstring& extension) {
  // The last dot decides: "A.B.TMP" splits into "A.B" and ".TMP". Without a dot both outputs keep
  // their old values.
  const std::size_t dot = upperName.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  baseName = upperName.substr(0, dot);
  extension = upperName.substr(dot);
  return true;
}

// The disk is dereferenced at once, so it must not be null and must have a partition 0.
MapsDatabase_t::MapsDatabase_t(const glo::SmartPtr_t<dsk::Disk_t>& disk, const std::wstring& mapName)
    : mDisk(disk), mPartition(*disk->GetPartition(0)) {
  const dsk::Directory_t root = mPartition.RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    if (it.IsDirectory()) continue;
    std::wstring baseName, extension;
    if (!SplitImageFileName(detail::UpperAscii(it.Name()), baseName, extension)) continue;
    if (baseName != mapName) continue;
    // The name is kept as the directory spells it, while the extension key below is upper case;
    // FileExists compares with the kept spelling.
    mFiles.insert(it.Name());
    mExtensions.emplace(extension, baseName);
  }
  mCompressedMaps = mExtensions.count(L".TMP") != 0;
}

MapsDatabase_t::MapsDatabase_t(const glo::SmartPtr_t<dsk::Disk_t>& disk, const std::wstring& mapName,
                               const std::set<std::wstring>& extensions)
    : mDisk(disk), mPartition(*disk->GetPartition(0)) {
  for (const std::wstring& extension : extensions) {
    mFiles.insert(mapName + extension);
    mExtensions.emplace(extension, mapName);
  }
  // With {".TRE", ".MDR"} the root directory is searched for a sort file; with {".MDR", ".SRT"}
  // the map's own is already entered and the walk is skipped.
  if (extensions.count(L".MDR") != 0 && mExtensions.count(L".SRT") == 0) {
    const dsk::Directory_t root = mPartition.RootDirectory();
    for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
      if (it.IsDirectory()) continue;
      std::wstring baseName, extension;
      if (!SplitImageFileName(detail::UpperAscii(it.Name()), baseName, extension) || extension != L".SRT") continue;
      // The sort file may belong to another map, so its own base name is recorded, not mapName.
      mFiles.insert(baseName + extension);
      mExtensions.emplace(extension, baseName);
      break;
    }
  }
  mCompressedMaps = mExtensions.count(L".TMP") != 0;
}

MapsDatabase_t::~MapsDatabase_t() = default;

void MapsDatabase_t::CopyFile(const std::wstring&, const dsk::DirectoryPtr_t&) const { BASE_ASSERT(false); }

void MapsDatabase_t::ExtractFile(const std::wstring&, const std::wstring&) const { BASE_ASSERT(false); }

std::vector<std::wstring> MapsDatabase_t::FindAllMaps() const {
  std::vector<std::wstring> maps = BaseNameOf(L".TRE");
  if (maps.empty()) maps = BaseNameOf(L".TMP");
  if (maps.empty()) BASE_THROW(mpl::MapException_t, L"No maps found in image.\nImage: " + Path() + L"\n");
  return maps;
}

std::vector<std::wstring> MapsDatabase_t::BaseNameOf(const wchar_t* extension) const {
  // An extension maps to a single base name, so the result holds one name or none.
  const auto found = mExtensions.find(extension);
  if (found == mExtensions.end()) return {};
  return {found->second};
}

glo::AutoPtr<fil::FileIntf_t> MapsDatabase_t::OpenFile(const std::wstring& name) const {
  return glo::AutoPtr<fil::FileIntf_t>(new dsk::File_t(name, mPartition.RootDirectory(), dsk::File_t::eRead, mDisk));
}

}  // namespace gdx::Card
