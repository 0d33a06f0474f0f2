// The side files of the current product family, as the map engine reaches them through its
// side-file host functions (MDB_SideFiles.h): the list of the family's side files, each an
// open file with the key of its header, and the files the engine holds open. One manager
// per map factory; the host functions work on the calling thread's factory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"

namespace fil {
class FileIntf_t;
}
namespace tdb {
class Family_t;
}

namespace mpl {

class MapFactory_t;
class SidFileManager_t;

// While one is alive, the side-file host functions on its thread reach the side files of the
// thread's map factory, which it holds, directly instead of finding that factory through the
// threads cache (a thread-id look-up and a lock) at every call. A held factory stays the
// thread's factory, so the answers are the same. For work that looks up side files many times
// in one call (a track conversion's route searches each look for a partition file).
class HeldSideFiles_t {
 public:
  HeldSideFiles_t();
  ~HeldSideFiles_t();
  HeldSideFiles_t(HeldSideFiles_t const&) = delete;
  HeldSideFiles_t& operator=(HeldSideFiles_t const&) = delete;

 private:
  std::unique_ptr<MapFactory_t> mFactory;
  SidFileManager_t* mPrevious = nullptr;
};

class SidFile_t : public glo::ThreadSafeRefCounter_t {
 public:
  // Takes the file and reads its header: a file with a wrong tag or a short header stays,
  // invalid.
  explicit SidFile_t(glo::AutoPtr<fil::FileIntf_t>& file);
  ~SidFile_t() override;

  fil::FileIntf_t* File() const { return mFile.get(); }
  uint16_t Key() const { return mKey; }
  bool Valid() const { return mValid; }

 private:
  std::unique_ptr<fil::FileIntf_t> mFile;
  uint16_t mKey = 0;
  bool mValid = false;
};

class SidFileManager_t {
 public:
  SidFileManager_t();
  ~SidFileManager_t();
  SidFileManager_t(SidFileManager_t const&) = delete;
  SidFileManager_t& operator=(SidFileManager_t const&) = delete;

  // Rebuilds the list from the family's side-file names, opened through the product file
  // factory; a name that opens nothing is skipped, an invalid file stays in the list.
  void LoadFileList(tdb::Family_t const& family);
  // The first valid file with the key from index on (FileExists) or after it
  // (NextFileExists): true with index set to it, else false with index unchanged.
  bool FileExists(unsigned short key, unsigned& index) const;
  bool NextFileExists(unsigned short key, unsigned& index) const;
  // The file of the index, recorded as open; none beyond the list or for an invalid file.
  fil::FileIntf_t* Open(unsigned index) const;
  // Forgets the file as open.
  void Close(fil::FileIntf_t* file) const;
  bool IsOpen(fil::FileIntf_t* file) const { return mOpen.count(file) != 0; }
  std::size_t Count() const { return mFiles.size(); }

 private:
  std::vector<glo::SmartPtr_t<SidFile_t>> mFiles;
  mutable std::map<fil::FileIntf_t*, glo::SmartPtr_t<SidFile_t>> mOpen;
};

}  // namespace mpl
