/*
 * Gives access to the files of a map database, stored either as a plain folder or as a disk image,
 * and picks the map that best suits a position and resolution. MapsDatabase_t is a handle that
 * forwards to the implementation it holds; the shared base does the map choice on top of the
 * virtual FindAllMaps. The folder form lists its files once, at construction, whereas the image
 * form walks its root directory on each listing. Map details and the compressed flag of an image
 * are worked out on demand and kept, from const methods and without a lock here.
 */
#include "MPL_MapsDatabase.h"

#include <algorithm>

#include "BASE_Exception.h"
#include "DSK_Directory.h"
#include "DSK_Disk.h"
#include "DSK_File.h"
#include "FIL_CachedReadFile.h"
#include "FIL_Exception.h"
#include "GEO_Position.h"
#include "GLO_WString.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_FileMedia.h"
#include "MPL_HostPort.h"
#include "WIN_Encoding.h"
#include "WIN_Error.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_FoundFile.h"

namespace mpl_maps_database {

constexpr char kSource[] = "libs/MPL/MPL_MapsDatabase";

// Changes the letters a to z and nothing else, independent of the locale: ".tre" becomes ".TRE",
// while an accented letter stays as it is.
std::wstring ToUpperAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

// A level counts when it has a first subdivision and its inherited bit is clear. With
// inherited_lvls 6 (binary 110), levels 1 and 2 are refused and level 0 passes if its first
// subdivision is not zero.
bool Qualifies(MDB_work_area_tag_type const& area, unsigned level) {
  return area.lvl_first_subdiv[level] != 0 && ((area.inherited_lvls >> level) & 1) == 0;
}

// Closes the engine's view of a tile however its reading ends.
struct OpenTile_t {
  // Zeroed first, so no field is indeterminate when the engine prepares the area.
  MDB_work_area_tag_type area{};
  OpenTile_t() { MDB_create_work_area(&area); }
  ~OpenTile_t() {
    // Closing comes before destroying because it still works on the area.
    MDB_close(&area);
    MDB_destroy_work_area(&area);
  }
  // A copy would close and destroy the same engine state a second time.
  OpenTile_t(OpenTile_t const&) = delete;
  OpenTile_t& operator=(OpenTile_t const&) = delete;
};

// The part of a file name before its first full stop.
std::wstring BaseName(std::wstring const& name) { return name.substr(0, name.find(L'.')); }

// Case-sensitive and satisfied by a match at any place in the name: "A.TRE" contains ".TRE",
// "a.tre" does not.
bool Contains(std::wstring const& name, wchar_t const* part) { return name.find(part) != std::wstring::npos; }

}  // namespace mpl_maps_database

namespace mpl {

MapsDatabaseIntf_t::~MapsDatabaseIntf_t() = default;

MapsDatabase_t::~MapsDatabase_t() = default;
void MapsDatabase_t::MediaUnavailableText(std::wstring const&) {}

// This and the forwarding methods below use the held pointer without a null test, so they need a
// handle that has a database.
void MapsDatabase_t::CopyFile(std::wstring const& name, dsk::DirectoryPtr_t const& directory) const {
  mDatabase->CopyFile(name, directory);
}
void MapsDatabase_t::ExtractFile(std::wstring const& name, std::wstring const& destination) const {
  mDatabase->ExtractFile(name, destination);
}
bool MapsDatabase_t::FileExists(std::wstring const& name) const { return mDatabase->FileExists(name); }
std::vector<std::wstring> MapsDatabase_t::FindAllFiles() const { return mDatabase->FindAllFiles(); }
std::vector<std::wstring> MapsDatabase_t::FindAllMaps() const { return mDatabase->FindAllMaps(); }
std::vector<std::wstring> MapsDatabase_t::FindAllDirectories() const { return mDatabase->FindAllDirectories(); }
std::vector<std::wstring> MapsDatabase_t::FindAllSort() const { return mDatabase->FindAllSort(); }
std::wstring MapsDatabase_t::FindBestMap(unsigned int productId, geo::Position_t const& position,
                                         unsigned char resolution) const {
  return mDatabase->FindBestMap(productId, position, resolution);
}
glo::AutoPtr<fil::FileIntf_t> MapsDatabase_t::OpenFile(std::wstring const& name) const {
  return mDatabase->OpenFile(name);
}
std::wstring const& MapsDatabase_t::Path() const { return mDatabase->Path(); }
bool MapsDatabase_t::CompressedMaps() const { return mDatabase->CompressedMaps(); }
// The null test comes first, which lets an empty handle answer false.
bool MapsDatabase_t::IsOpen() const { return !mDatabase.IsNull() && mDatabase->IsOpen(); }

void MapsDatabaseImpl_t::MediaUnavailableText(std::wstring const&) {}

// Opens the map without a sort file, copies its bounds and detail range into a plain record, and
// lets the tile close on return. FindBestMap calls it once per map when there are several.
MapsDatabaseImpl_t::MapInfo_t MapsDatabaseImpl_t::ReadMapInfo(std::wstring const& name) const {
  using namespace mpl_maps_database;
  // The engine gets this database through the host handle. The handle holds a counted reference to
  // this object, so the object must already be owned by a smart pointer. Being declared before the
  // tile, the handle is destroyed after it and is still there while the tile closes.
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
  host->database = MapsDatabase_t(glo::SmartPtr_t<MapsDatabaseIntf_t const>(this));
  // The name as a map open converts it, and a tile that does not open reported as a map
  // open reports it: which database and which tile.
  std::string const narrow = glo::string(name.c_str(), win::AsciiEncoding());
  OpenTile_t tile;
  if (unsigned const status = MDB_open(&tile.area, narrow.c_str(), nullptr, host.Get()); status != MDB_OK) {
    throw MdbException_t(kSource, static_cast<unsigned short>(__LINE__), static_cast<int>(status),
                         L"Image: " + Path() + L"\n" + L"Map: " + name + L"\n" + L"Sort: \n");
  }
  MDB_work_area_tag_type const& area = tile.area;
  MapInfo_t info;
  info.name = name;
  MDB_bbox_type const& b = area.bounds;
  // North and south must both lie within plus or minus 1073741824 before the box is converted;
  // otherwise the extents keep their default value.
  bool const onGlobe = b.north <= (1 << 30) && b.north >= -(1 << 30) && b.south <= (1 << 30) && b.south >= -(1 << 30);
  if (onGlobe) info.extents = static_cast<geo::Box_t>(b);
  // Minus one marks a value not found yet.
  int minBits = -1, maxBits = -1;
  // Runs from the highest level number down and takes the first that qualifies as the minimum.
  // With levels 0 to 3 holding 24, 22, 20 and 18 bits and level 3 inherited, this finds 20. The
  // counter is signed so that it can pass below zero and end the loop.
  for (int level = area.max_lvl; level >= static_cast<int>(area.min_lvl) && level >= 0; --level) {
    if (Qualifies(area, static_cast<unsigned>(level))) {
      minBits = area.lvl_bits[level];
      break;
    }
  }
  // Runs upwards for the maximum, which is 24 in the same example when level 0 qualifies.
  for (unsigned level = area.min_lvl; level <= area.max_lvl && level < 9; ++level) {
    if (Qualifies(area, level)) {
      maxBits = area.lvl_bits[level];
      break;
    }
  }
  // Must precede the casts below: a leftover minus one would turn into 255 and look like a real
  // resolution.
  MdbAssert(minBits >= 0 && maxBits >= 0, kSource, __LINE__, area.map_id);
  info.resolutions = {static_cast<uint8_t>(minBits), static_cast<uint8_t>(maxBits)};
  return info;
}

// Compares two detail ranges for a wanted value; a range that covers it beats one that does not.
// For 22, a candidate 20 to 24 beats a current 18 to 20.
MapsDatabaseImpl_t::Resolution_t MapsDatabaseImpl_t::FindBestResolution(uint8_t wanted, Resolution_t const& candidate,
                                                                         Resolution_t const& current) {
  auto covers = [wanted](Resolution_t const& r) { return r.min <= wanted && r.max >= wanted; };
  if (covers(candidate)) {
    // When both cover the value the larger maximum wins, and a tie goes to the candidate.
    if (covers(current)) return current.max > candidate.max ? current : candidate;
    return candidate;
  }
  if (covers(current)) return current;
  // From here neither range covers the value, so one that is not below it lies wholly above it.
  bool const candidateBelow = candidate.max < wanted;
  bool const currentBelow = current.max < wanted;
  // Both below: the higher maximum is nearer. For 24, a range 18 to 22 beats 16 to 20.
  if (candidateBelow && currentBelow) return current.max > candidate.max ? current : candidate;
  // Both above: the lower minimum is nearer, and a tie keeps the current one.
  if (!candidateBelow && !currentBelow) return current.min <= candidate.min ? current : candidate;
  // One on each side: the range above wins whatever the distances. For 20, a range 23 to 24 beats
  // 16 to 19.
  return candidateBelow ? current : candidate;
}

std::wstring MapsDatabaseImpl_t::FindBestMap(unsigned int, geo::Position_t const& position,
                                             unsigned char resolution) const {
  // The list is filled on the first call and reused, so later calls open no tiles.
  if (mapInfos.empty()) {
    std::vector<std::wstring> const names = FindAllMaps();
    if (names.size() == 1) {
      // A single map is the answer for any position, so it is not opened; its empty extents and
      // resolutions are never compared, because the size test below returns first.
      mapInfos.push_back(MapInfo_t{names.front(), geo::Box_t(), {}});
    } else {
      for (std::wstring const& name : names) mapInfos.push_back(ReadMapInfo(name));
    }
  }
  if (mapInfos.empty()) return std::wstring();
  if (mapInfos.size() == 1) return mapInfos.front().name;
  // The first map stands as the answer when no map contains the position.
  MapInfo_t const* choice = &mapInfos.front();
  bool matched = false;
  Resolution_t recorded;
  for (MapInfo_t const& entry : mapInfos) {
    if (!entry.extents.Contains(position)) continue;
    if (!matched) {
      matched = true;
      choice = &entry;
      // The first map containing the position sets the standard that later ones are measured
      // against.
      recorded = entry.resolutions;
      continue;
    }
    recorded = FindBestResolution(resolution, entry.resolutions, recorded);
    // The winner is recognised by its value, so a later map whose range equals the recorded one
    // takes over: among equals, the last one is chosen.
    if (recorded == entry.resolutions) choice = &entry;
  }
  return choice->name;
}

MapsDatabaseBundle_t::MapsDatabaseBundle_t(std::wstring const& folder) : path(folder) {
  // Later code joins the path and a file name directly, so the separator has to be in place.
  if (!path.empty() && path.back() != L'/') path.push_back(L'/');
  if (!win::DirectoryExists(path)) BASE_THROW(fil::FileNotFound_t, path);
  // Every plain file of the folder; the set keeps them sorted by character code, so the
  // base names per extension come in the same order on every machine.
  for (win::FoundFile_t found(path + L"*"); found.IsValid(); ++found) {
    if (found.IsDirectory()) continue;
    files.insert(found.Name());
  }
  for (std::wstring const& name : files) {
    // The last full stop divides the name: "A.B.TRE" is filed as "A.B" under ".TRE". A name
    // without one stays in the file set but belongs to no extension.
    std::size_t const dot = name.rfind(L'.');
    if (dot == std::wstring::npos) continue;
    // The key is upper case, so "a.tre" and "B.TRE" land in one list; the base name keeps its own
    // spelling.
    namesByExtension[mpl_maps_database::ToUpperAscii(name.substr(dot))].push_back(name.substr(0, dot));
  }
  compressed = namesByExtension.count(L".TMP") != 0;
}

void MapsDatabaseBundle_t::CopyFile(std::wstring const& name, dsk::DirectoryPtr_t const& directory) const {
  dsk::File_t file(name, directory, dsk::File_t::eWrite);
  dsk::CopyDskFile(path + name, file);
}

void MapsDatabaseBundle_t::ExtractFile(std::wstring const& name, std::wstring const& destination) const {
  // A false result from the copy is raised as win::Error_t, so the caller has no status to test.
  if (!win::CopyFileDontOverwrite(path + name, destination)) BASE_THROW(win::Error_t);
}

// Matches the spelling found in the folder exactly, unlike the extension lists.
bool MapsDatabaseBundle_t::FileExists(std::wstring const& name) const { return files.count(name) != 0; }

std::vector<std::wstring> MapsDatabaseBundle_t::FindAllFiles() const { return {files.begin(), files.end()}; }

// Expects the extension in upper case with its full stop, as the keys are stored; an unknown one
// gives an empty list.
std::vector<std::wstring> MapsDatabaseBundle_t::NamesWith(std::wstring const& extension) const {
  auto const it = namesByExtension.find(extension);
  return it == namesByExtension.end() ? std::vector<std::wstring>() : it->second;
}

std::vector<std::wstring> MapsDatabaseBundle_t::FindAllMaps() const {
  std::vector<std::wstring> names = NamesWith(L".TRE");
  // The ".TMP" names are used just when there is no ".TRE" name at all; the two lists are not
  // merged.
  if (names.empty()) names = NamesWith(L".TMP");
  if (names.empty()) {
    BASE_THROW(MapException_t, L"No maps found in image.\nImage: " + path + L"\n");
  }
  return names;
}

std::vector<std::wstring> MapsDatabaseBundle_t::FindAllDirectories() const { return NamesWith(L".MDR"); }
std::vector<std::wstring> MapsDatabaseBundle_t::FindAllSort() const { return NamesWith(L".SRT"); }

glo::AutoPtr<fil::FileIntf_t> MapsDatabaseBundle_t::OpenFile(std::wstring const& name) const {
  std::size_t const dot = name.rfind(L'.');
  std::wstring const extension = dot != std::wstring::npos ? name.substr(dot) : std::wstring();
  // Search indexes and routing graphs are read at scattered offsets over much of the file
  // (a route search visits nodes all over the area between its ends): their caches are
  // larger, so that a search does not read the same pages from the file again and again.
  // A routing graph of at most kHeldGraphBytes keeps every page it has read until it is
  // closed (within the file layer's bound for all held pages): a route's first read of a
  // node finds its block header, record and list in memory however far apart they lie.
  if (extension == L".NOD") {
    return glo::AutoPtr<fil::FileIntf_t>(
        new fil::CachedReadFile_t(path + name, 256UL, fil::CachedReadFile_t::HoldPages_t{kHeldGraphBytes}));
  }
  // A name without a full stop has an empty extension here and gets 12 pages.
  unsigned long const pages = extension == L".MDR" ? 128UL : 12UL;
  return glo::AutoPtr<fil::FileIntf_t>(new fil::CachedReadFile_t(path + name, pages));
}

// The partition is taken from the member mDisk, so mDisk must stay declared ahead of mPartition:
// members are initialised in declaration order.
MapsDatabaseImage_t::MapsDatabaseImage_t(glo::SmartPtr_t<dsk::Disk_t> const& disk)
    : mDisk(disk), mPartition(mDisk->GetPartition(0)) {}

MapsDatabaseImage_t::~MapsDatabaseImage_t() = default;

bool MapsDatabaseImage_t::FileExists(std::wstring const& name) const {
  return mPartition->RootDirectory().FileExists(name);
}

glo::AutoPtr<fil::FileIntf_t> MapsDatabaseImage_t::OpenFile(std::wstring const& name) const {
  return glo::AutoPtr<fil::FileIntf_t>(
      new dsk::File_t(name, mPartition->RootDirectory(), dsk::File_t::eRead, mDisk));
}

void MapsDatabaseImage_t::CopyFile(std::wstring const& name, dsk::DirectoryPtr_t const& directory) const {
  dsk::Directory_t const root = mPartition->RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    // The target is opened after a match is found, so a name that is not in the root directory
    // returns quietly and creates nothing.
    if (it.IsDirectory() || it.Name() != name) continue;
    dsk::File_t source(name, root, dsk::File_t::eRead, mDisk);
    dsk::File_t target(name, directory, dsk::File_t::eWrite);
    target.CopyFrom(source);
    return;
  }
}

void MapsDatabaseImage_t::ExtractFile(std::wstring const& name, std::wstring const& destination) const {
  dsk::Directory_t const root = mPartition->RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    if (it.IsDirectory() || it.Name() != name) continue;
    dsk::File_t source(name, root, dsk::File_t::eRead, mDisk);
    try {
      dsk::CopyDskFile(source, destination);
    } catch (...) {
      // The source is closed on the failure path too, and the bare throw passes the original error
      // on. As in CopyFile, an unknown name does nothing.
      source.Close();
      throw;
    }
    source.Close();
    return;
  }
}

// Names come in directory order, not sorted as in the folder form.
std::vector<std::wstring> MapsDatabaseImage_t::FindAllFiles() const {
  std::vector<std::wstring> names;
  dsk::Directory_t const root = mPartition->RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    if (!it.IsDirectory()) names.push_back(it.Name());
  }
  return names;
}

std::vector<std::wstring> MapsDatabaseImage_t::FindAllMaps() const {
  using namespace mpl_maps_database;
  std::vector<std::wstring> names;
  dsk::Directory_t const root = mPartition->RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    std::wstring const& name = it.Name();
    bool container = Contains(name, L".TMP");
    if (!container && !Contains(name, L".TRE")) continue;
    // A by-product of the listing: the kind of container is remembered, so CompressedMaps can
    // answer without another walk.
    mCompressedMaps.Value(container);
    // The base ends at the first full stop, so "A.B.TRE" gives "A", and a name starting with a
    // full stop gives nothing and is skipped.
    if (std::wstring base = BaseName(name); !base.empty()) names.push_back(std::move(base));
  }
  if (names.empty()) BASE_THROW(MapException_t, L"No maps found in image.\nImage: " + Path() + L"\n");
  return names;
}

// Unlike FindAllMaps, finding nothing is a normal result here and returns an empty list.
std::vector<std::wstring> MapsDatabaseImage_t::BaseNamesWith(wchar_t const* extension) const {
  using namespace mpl_maps_database;
  std::vector<std::wstring> names;
  dsk::Directory_t const root = mPartition->RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    if (!Contains(it.Name(), extension)) continue;
    if (std::wstring base = BaseName(it.Name()); !base.empty()) names.push_back(std::move(base));
  }
  return names;
}

std::vector<std::wstring> MapsDatabaseImage_t::FindAllDirectories() const { return BaseNamesWith(L".MDR"); }
std::vector<std::wstring> MapsDatabaseImage_t::FindAllSort() const { return BaseNamesWith(L".SRT"); }

std::wstring const& MapsDatabaseImage_t::Path() const { return mDisk->Pathname(); }

bool MapsDatabaseImage_t::CompressedMaps() const {
  // Walks the directory at most until a value is known; after that the remembered one is returned.
  if (!mCompressedMaps.IsKnown()) CheckForCompressedMaps();
  return mCompressedMaps.Value();
}

void MapsDatabaseImage_t::CheckForCompressedMaps() const {
  using namespace mpl_maps_database;
  dsk::Directory_t const root = mPartition->RootDirectory();
  for (dsk::DirIterator_t it = root.begin(); !(it == root.end()); ++it) {
    // One ".TMP" entry with a base name settles the question, while false needs the whole
    // directory to be walked.
    if (Contains(it.Name(), L".TMP") && !BaseName(it.Name()).empty()) {
      mCompressedMaps.Value(true);
      return;
    }
  }
  mCompressedMaps.Value(false);
}

void MapsDatabaseImage_t::MediaUnavailableText(std::wstring const&) {
  // The text is not used; the call just asserts that the disk's media is a FileMedia_t.
  BASE_ASSERT(dynamic_cast<FileMedia_t*>(mDisk->Media().Get()) != nullptr);
}

}  // namespace mpl
