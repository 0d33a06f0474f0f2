// A maps database: the set of files from which the engine reads one map product, search
// index or time-zone map, whether they lie loose in a folder (a bundle) or inside a map disk
// image. The engine's file opener resolves every name through it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GEO_Box.h"
#include "GLO_AutoPtr.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace dsk {
class Directory_t;
using DirectoryPtr_t = Directory_t;
class Disk_t;
class Partition_t;
}  // namespace dsk
namespace fil {
class FileIntf_t;
}
namespace geo {
class Position_t;
}

namespace mpl {

class MapsDatabaseIntf_t : public glo::RefCounter_t {
 public:
  ~MapsDatabaseIntf_t() override;
  // Copies the database's file of that name into a directory of a disk image.
  virtual void CopyFile(std::wstring const& name, dsk::DirectoryPtr_t const& directory) const = 0;
  // Copies the database's file of that name to a path on the local file system, never over
  // an existing file (win::Error_t when the copy fails).
  virtual void ExtractFile(std::wstring const& name, std::wstring const& destination) const = 0;
  // Whether the database holds a file of exactly that name.
  virtual bool FileExists(std::wstring const& name) const = 0;
  virtual std::vector<std::wstring> FindAllFiles() const = 0;
  // The tiles' base names.
  virtual std::vector<std::wstring> FindAllMaps() const = 0;
  // The base names of the search-index files and of the sort files.
  virtual std::vector<std::wstring> FindAllDirectories() const = 0;
  virtual std::vector<std::wstring> FindAllSort() const = 0;
  // The tile best suited to show the position at the resolution.
  virtual std::wstring FindBestMap(unsigned int productId, geo::Position_t const& position,
                                   unsigned char resolution) const = 0;
  // A newly opened, read-only file object, owned by the caller.
  virtual glo::AutoPtr<fil::FileIntf_t> OpenFile(std::wstring const& name) const = 0;
  virtual std::wstring const& Path() const = 0;
  virtual bool IsOpen() const = 0;
  // Whether the tiles are kept one ".TMP" container per tile.
  virtual bool CompressedMaps() const = 0;
  virtual void MediaUnavailableText(std::wstring const& text) = 0;
};

// The handle every caller holds by value; copies share the database.
class MapsDatabase_t {
 public:
  MapsDatabase_t() = default;
  explicit MapsDatabase_t(glo::SmartPtr_t<MapsDatabaseIntf_t const> database) : mDatabase(database) {}
  MapsDatabase_t(MapsDatabase_t const&) = default;
  MapsDatabase_t& operator=(MapsDatabase_t const&) = default;
  virtual ~MapsDatabase_t();
  // Does nothing.
  virtual void MediaUnavailableText(std::wstring const& text);

  // Each forwards to the database; on an empty handle a broken precondition.
  void CopyFile(std::wstring const& name, dsk::DirectoryPtr_t const& directory) const;
  void ExtractFile(std::wstring const& name, std::wstring const& destination) const;
  bool FileExists(std::wstring const& name) const;
  std::vector<std::wstring> FindAllFiles() const;
  std::vector<std::wstring> FindAllMaps() const;
  std::vector<std::wstring> FindAllDirectories() const;
  std::vector<std::wstring> FindAllSort() const;
  std::wstring FindBestMap(unsigned int productId, geo::Position_t const& position, unsigned char resolution) const;
  glo::AutoPtr<fil::FileIntf_t> OpenFile(std::wstring const& name) const;
  std::wstring const& Path() const;
  bool CompressedMaps() const;
  // False for an empty handle.
  bool IsOpen() const;

 private:
  glo::SmartPtr_t<MapsDatabaseIntf_t const> mDatabase;
};

// The shared base of every kind of database: the choice of the best tile.
class MapsDatabaseImpl_t : public MapsDatabaseIntf_t {
 public:
  struct Resolution_t {
    uint8_t min = 0;
    uint8_t max = 0;
    bool operator==(Resolution_t const&) const = default;
  };
  struct MapInfo_t {
    std::wstring name;
    geo::Box_t extents;
    Resolution_t resolutions;
  };

  // The database must be owned through a glo::SmartPtr_t: its tiles are opened through
  // a handle on it.
  std::wstring FindBestMap(unsigned int productId, geo::Position_t const& position,
                           unsigned char resolution) const override;
  void MediaUnavailableText(std::wstring const& text) override;

  // Of two resolution ranges, the one better suited to the wanted level.
  static Resolution_t FindBestResolution(uint8_t wanted, Resolution_t const& candidate, Resolution_t const& current);

 protected:
  // Opens one tile through the engine for its extents and resolution range.
  virtual MapInfo_t ReadMapInfo(std::wstring const& name) const;

 private:
  mutable std::vector<MapInfo_t> mapInfos;
};

// A product folder.
class MapsDatabaseBundle_t : public MapsDatabaseImpl_t {
 public:
  // fil::FileNotFound_t when the folder does not exist.
  explicit MapsDatabaseBundle_t(std::wstring const& path);

  // A routing graph (".NOD") of at most this size keeps the pages it has read while open.
  static constexpr unsigned long kHeldGraphBytes = 32UL << 20;

  // Creates the file in the image's directory and copies the folder's file into it.
  void CopyFile(std::wstring const& name, dsk::DirectoryPtr_t const& directory) const override;
  void ExtractFile(std::wstring const& name, std::wstring const& destination) const override;
  bool FileExists(std::wstring const& name) const override;
  std::vector<std::wstring> FindAllFiles() const override;
  std::vector<std::wstring> FindAllMaps() const override;
  std::vector<std::wstring> FindAllDirectories() const override;
  std::vector<std::wstring> FindAllSort() const override;
  glo::AutoPtr<fil::FileIntf_t> OpenFile(std::wstring const& name) const override;
  std::wstring const& Path() const override { return path; }
  bool IsOpen() const override { return !files.empty(); }
  bool CompressedMaps() const override { return compressed; }

 private:
  std::vector<std::wstring> NamesWith(std::wstring const& extension) const;

  std::wstring path;
  bool compressed = false;
  std::set<std::wstring> files;
  std::map<std::wstring, std::vector<std::wstring>> namesByExtension;
};

// A map disk image: every file operation works in the root directory of the image's
// partition 0, and names compare whole, letter case included.
class MapsDatabaseImage_t : public MapsDatabaseImpl_t {
 public:
  explicit MapsDatabaseImage_t(glo::SmartPtr_t<dsk::Disk_t> const& disk);
  ~MapsDatabaseImage_t() override;

  // Nothing for a name the image does not hold.
  void CopyFile(std::wstring const& name, dsk::DirectoryPtr_t const& directory) const override;
  void ExtractFile(std::wstring const& name, std::wstring const& destination) const override;
  bool FileExists(std::wstring const& name) const override;
  std::vector<std::wstring> FindAllFiles() const override;
  // The base names of the ".TMP" and ".TRE" files in directory order (mpl::MapException_t
  // "No maps found in image." when there is none); notes on the way whether each map is
  // one container.
  std::vector<std::wstring> FindAllMaps() const override;
  std::vector<std::wstring> FindAllDirectories() const override;
  std::vector<std::wstring> FindAllSort() const override;
  glo::AutoPtr<fil::FileIntf_t> OpenFile(std::wstring const& name) const override;
  // The path of the medium that holds the image.
  std::wstring const& Path() const override;
  bool IsOpen() const override { return mOpen; }
  bool CompressedMaps() const override;
  // The image's medium must be a file medium; the text is not used.
  void MediaUnavailableText(std::wstring const& text) override;

 private:
  std::vector<std::wstring> BaseNamesWith(wchar_t const* extension) const;
  void CheckForCompressedMaps() const;

  glo::SmartPtr_t<dsk::Disk_t> mDisk;
  dsk::Partition_t* mPartition;
  bool mOpen = true;
  mutable glo::Optional_t<bool> mCompressedMaps;
};

}  // namespace mpl
