// Bytes as a side file of a product family, listed between two built side files (keys 1 and
// 2) and reached by the engine through the side-file host functions of the thread's map
// factory: every file of the bytes' key and of key 1 iterated, opened into a side-file work
// area, its three strings read and closed. Only status codes; a string read fits the file;
// a handle iterated to is one the host opens; a closed file is no longer open; a file the
// list holds as invalid never opens (seeds: the builder's side files, valid, with a bad tag,
// short and long headers, cut).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MDB_SideFiles.h"
#include "MPL_MapFactory.h"
#include "TDB_Family.h"
#include "TLX_FuzzSupport.h"
#include "TLX_SideFileList.h"
#include "TLX_SideFiles.h"

namespace mpl_sid_file_fuzz {

void ReadAll(uint16_t key, std::size_t largest) {
  uint32_t handle = 0;
  MDB_sid_init_hndl(&handle);
  unsigned status = MDB_sid_iterate_first(key, &handle);
  for (int guard = 0; status == MDB_OK && guard < 8; ++guard) {
    MDB_sid_wa wa;
    MDB_sid_init_wa(&wa);
    unsigned const opened = MDB_sid_open_wa(handle, &wa);
    tlx::fuzz::Check(opened == MDB_OK, "an iterated handle opens");
    if (opened == MDB_OK) {
      tlx::fuzz::Check(wa.key == key, "the key iterated for");
      using Reader_t = unsigned (*)(MDB_sid_wa*, char**);
      for (Reader_t read : {Reader_t(MDB_sid_get_copyright_str), Reader_t(MDB_sid_get_part_number_str),
                            Reader_t(MDB_sid_get_file_description_str)}) {
        char* text = nullptr;
        unsigned const s = read(&wa, &text);
        tlx::fuzz::Check(s <= 3, "a status code");
        tlx::fuzz::Check((s == MDB_OK) == (text != nullptr), "a text exactly on success");
        if (text != nullptr) tlx::fuzz::Check(std::strlen(text) <= largest, "a string inside its file");
        std::free(text);
      }
      mdb_file_type const file = wa.file;
      tlx::fuzz::Check(MDB_sid_close_wa(&wa) == MDB_OK, "closing answers 0");
      mpl::MapFactory_t const factory = mpl::MapFactory();
      tlx::fuzz::Check(!mpl::MapFactoryImpl(factory).SideFiles().IsOpen(file), "closed");
    }
    uint32_t const before = handle;
    status = MDB_sid_iterate_next(key, &handle);
    tlx::fuzz::Check(status == MDB_OK ? handle > before : handle == before, "iteration moves forward or stays");
  }
}

}  // namespace mpl_sid_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace tlx::mapbuild;
  tlx::mapbuild::RegisterMassStorageOnce();
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  SideFile_t first, second;
  second.key = 2;
  Bytes const a = BuildSideFile(first), b = BuildSideFile(second);
  tlx::fuzz::WriteFile(scratch / "A.SID", a.data(), a.size());
  tlx::fuzz::WriteFile(scratch / "F.SID", data, size);
  tlx::fuzz::WriteFile(scratch / "B.SID", b.data(), b.size());
  auto wide = [&scratch](char const* name) {
    std::string const path = (scratch / name).string();
    return std::wstring(path.begin(), path.end());
  };
  tdb::Family_t const family = SideFileFamily({wide("A.SID"), wide("F.SID"), wide("B.SID")}, 7, L"Fuzz");
  mpl::MapFactory_t const factory = mpl::MapFactory();
  mpl::SidFileManager_t& manager = mpl::MapFactoryImpl(factory).SideFiles();
  manager.LoadFileList(family);
  tlx::fuzz::Check(manager.Count() == 3, "every file listed");
  uint16_t const key = size >= 16 ? static_cast<uint16_t>(data[14] | data[15] << 8) : 1;
  std::size_t const largest = size > a.size() ? size : a.size();
  mpl_sid_file_fuzz::ReadAll(key, largest);
  mpl_sid_file_fuzz::ReadAll(1, largest);
  bool const tagged = size >= 10 && std::memcmp(data, "TALVEX SID", 10) == 0;
  mdb_file_type file = nullptr;
  if (!tagged) tlx::fuzz::Check(mdb_sid_open(1, &file) == MDB_FAIL, "a file without the tag never opens");
  tlx::fuzz::Check(mdb_sid_open(3, &file) == MDB_FAIL, "no handle beyond the list");
  manager.LoadFileList(tdb::Family_t());
  return 0;
}
