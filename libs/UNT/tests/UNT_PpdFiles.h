// Partition-heuristic side files for tests: files of the test map builder's writer listed
// as the side files of the thread's map factory while a Listed_t lives, a work area closed
// on leaving, and a file of two partitions split on latitude.
#pragma once

#include <string>
#include <vector>

#include "MPL_MapFactory.h"
#include "TLX_PpdFile.h"
#include "TLX_SideFileList.h"
#include "TLX_TestFolder.h"
#include "mdb_ppd.h"

namespace unt_ppd_files {

// The files listed as the family's side files while the object lives.
struct Listed_t {
  tlx::test::TempFolder_t folder{"unt_ppd_"};
  mpl::MapFactory_t factory = mpl::MapFactory();
  explicit Listed_t(std::vector<tlx::mapbuild::ppd::Ppd_t> const& files) {
    tlx::mapbuild::RegisterMassStorageOnce();
    std::vector<std::wstring> names;
    for (size_t i = 0; i < files.size(); ++i) {
      tlx::mapbuild::ppd::Bytes const b = tlx::mapbuild::ppd::Build(files[i]);
      std::string const name = std::string("P").append(std::to_string(i)).append(".SID");
      names.push_back(folder.MakeFile(name, tlx::test::Bytes(b.begin(), b.end())));
    }
    Manager().LoadFileList(tlx::mapbuild::SideFileFamily(names));
  }
  ~Listed_t() { Manager().LoadFileList(tlx::mapbuild::SideFileFamily({})); }
  mpl::SidFileManager_t& Manager() { return mpl::MapFactoryImpl(factory).SideFiles(); }
};

// A file of one split on latitude: partitions 0 (south) and 1 (north), one block of side 2.
inline tlx::mapbuild::ppd::Ppd_t TwoPartitions(int32_t north, int32_t east, int32_t south, int32_t west, uint32_t northward) {
  tlx::mapbuild::ppd::Ppd_t f;
  f.north = north, f.east = east, f.south = south, f.west = west;
  f.partitions = 2, f.blockSide = 2;
  f.tree = {{1, ((north / 2 + south / 2)) >> 4}, {0, 0}, {0, 1}};
  f.values = {0, northward, 7, 0};
  return f;
}

struct Opened_t {
  MDB_ppd_wa_type wa;
  Opened_t() { MDB_init_ppd_wa(&wa); }
  ~Opened_t() { MDB_close_ppd_wa(&wa); }
};

}  // namespace unt_ppd_files
