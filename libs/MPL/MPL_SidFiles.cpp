/*
 * Answers the map engine's side-file calls from the file list of the calling thread's map factory.
 * Loading opens the family's files and reads each header for its key; the iterate functions then
 * search that list by key, and the handle they pass back is a list index, which mdb_sid_open turns
 * into a file. Open files are kept in a second table until mdb_sid_close.
 */
#include "MPL_SidFiles.h"

#include "FIL_FileIntf.h"
#include "MDB_SideFiles.h"
#include "MPL_MapFactory.h"
#include "MPL_ProductFileFactory.h"
#include "TDB_Family.h"

namespace mpl_sid_files {

// The side files of the factory a HeldSideFiles_t holds on this thread, if any.
thread_local mpl::SidFileManager_t* tHeld = nullptr;

// Runs f on the side files of the calling thread's factory, held for the call.
template <class F>
auto WithManager(F&& f) {
  if (tHeld != nullptr) return f(*tHeld);
  // The local factory must stay in scope until f returns, since f works on side files reached
  // through it.
  mpl::MapFactory_t const factory = mpl::MapFactory();
  return f(mpl::MapFactoryImpl(factory).SideFiles());
}

}  // namespace mpl_sid_files

namespace mpl {

HeldSideFiles_t::HeldSideFiles_t()
    : mFactory(std::make_unique<MapFactory_t>(MapFactory())), mPrevious(mpl_sid_files::tHeld) {
  // The previous pointer was saved first, so holders can nest on a thread; they must end in
  // reverse order, on the thread that made them.
  mpl_sid_files::tHeld = &MapFactoryImpl(*mFactory).SideFiles();
}

// The pointer is put back before mFactory is destroyed, so tHeld does not outlast the factory it
// came from.
HeldSideFiles_t::~HeldSideFiles_t() { mpl_sid_files::tHeld = mPrevious; }

SidFile_t::SidFile_t(glo::AutoPtr<fil::FileIntf_t>& file) : mFile(file.release()) {
  MDB_sid_wa wa;
  MDB_sid_init_wa(&wa);
  if (mdb_sid_open_wa(mFile.get(), &wa) == MDB_OK) {
    mKey = wa.key;
    mValid = true;
  }
}

SidFile_t::~SidFile_t() = default;

SidFileManager_t::SidFileManager_t() = default;
SidFileManager_t::~SidFileManager_t() = default;

void SidFileManager_t::LoadFileList(tdb::Family_t const& family) {
  mFiles.clear();
  for (std::wstring const& name : family.PointAddressingFiles()) {
    glo::AutoPtr<fil::FileIntf_t> file = ProductFileFactory().OpenProductFile(family.FileSystemType(), name);
    // Skipped names take no slot, so an index counts opened files, not names in the family's list.
    if (file.get() == nullptr) continue;
    mFiles.push_back(glo::SmartPtr_t<SidFile_t>(new SidFile_t(file)));
  }
}

bool SidFileManager_t::FileExists(unsigned short key, unsigned& index) const {
  for (std::size_t i = index; i < mFiles.size(); ++i) {
    if (mFiles[i]->Valid() && mFiles[i]->Key() == key) {
      index = static_cast<unsigned>(i);
      return true;
    }
  }
  return false;
}

bool SidFileManager_t::NextFileExists(unsigned short key, unsigned& index) const {
  unsigned next = index + 1;
  // An index of 0xFFFFFFFF wraps to 0 and would restart the search at the front.
  if (next == 0 || !FileExists(key, next)) return false;
  index = next;
  return true;
}

fil::FileIntf_t* SidFileManager_t::Open(unsigned index) const {
  if (index >= mFiles.size() || !mFiles[index]->Valid()) return nullptr;
  fil::FileIntf_t* const file = mFiles[index]->File();
  // The shared reference keeps the file alive while it is open, even if LoadFileList clears the
  // list.
  mOpen.emplace(file, mFiles[index]);
  return file;
}

void SidFileManager_t::Close(fil::FileIntf_t* file) const { mOpen.erase(file); }

}  // namespace mpl

void MDB_sid_init_hndl(uint32_t* hndl) {
  if (hndl) *hndl = 0;
}

unsigned MDB_sid_iterate_first(uint16_t key, uint32_t* hndl) {
  if (hndl == nullptr) return MDB_FAIL;
  // The search starts at the handle's value, so 0 covers the whole list. With valid keys 5, 7, 5,
  // looking for 5 gives handle 0, then 2, then MDB_NONE with the handle still 2.
  unsigned index = *hndl;
  if (!mpl_sid_files::WithManager([&](mpl::SidFileManager_t& m) { return m.FileExists(key, index); })) return MDB_NONE;
  *hndl = index;
  return MDB_OK;
}

unsigned MDB_sid_iterate_next(uint16_t key, uint32_t* hndl) {
  if (hndl == nullptr) return MDB_FAIL;
  unsigned index = *hndl;
  if (!mpl_sid_files::WithManager([&](mpl::SidFileManager_t& m) { return m.NextFileExists(key, index); }))
    return MDB_NONE;
  *hndl = index;
  return MDB_OK;
}

unsigned MDB_sid_hndls_equal(uint32_t a, uint32_t b) { return a == b ? 1 : 0; }

unsigned mdb_sid_open(uint32_t hndl, mdb_file_type* file) {
  if (file == nullptr) return MDB_FAIL;
  fil::FileIntf_t* const opened = mpl_sid_files::WithManager([&](mpl::SidFileManager_t& m) { return m.Open(hndl); });
  if (opened == nullptr) return MDB_FAIL;
  *file = opened;
  return MDB_OK;
}

unsigned mdb_sid_close(void*, MDB_sid_wa* wa) {
  if (wa != nullptr && wa->file != nullptr) {
    mpl_sid_files::WithManager([&](mpl::SidFileManager_t& m) { m.Close(wa->file); });
  }
  return MDB_OK;
}

unsigned MDB_premium_pnt_addr_supported() { return 1; }
