// A built tile written into a private folder, listed by a bundle maps database and opened as
// an mpl::Map_t of product 0x00120001, for the map layer's tests; and the guard that takes
// such a map's label file away.
#pragma once

#include "GLO_WString.h"
#include "MPL_Map.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapTileFolder.h"

namespace mpl_test {

struct OpenedMap_t {
  tlx::mapbuild::TileFolder_t folder;
  mpl::MapsDatabase_t database;
  mpl::Map_t map;
  explicit OpenedMap_t(tlx::mapbuild::Tile_t const& tile) : OpenedMap_t(tile, tlx::mapbuild::Build(tile)) {}
  OpenedMap_t(tlx::mapbuild::Tile_t const& tile, tlx::mapbuild::Built_t const& built) {
    folder.Place(built);
    database = mpl::MapsDatabase_t(
        glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(folder.PathOf(""))));
    map.Open(0x00120001, database, glo::wstring(tile.name.c_str(), win::AsciiEncoding()), L"");
  }
};

// Takes the tile's label file away while alive: any lookup that reaches the engine fails.
class NoLabelFile_t {
 public:
  explicit NoLabelFile_t(mpl::Map_t const& map) : mArea(map.WorkArea()), mFile(mArea.lbl_file) { mArea.lbl_file = nullptr; }
  ~NoLabelFile_t() { mArea.lbl_file = mFile; }
  NoLabelFile_t(NoLabelFile_t const&) = delete;
  NoLabelFile_t& operator=(NoLabelFile_t const&) = delete;

 private:
  MDB_work_area_tag_type& mArea;
  mdb_file_type mFile;
};

}  // namespace mpl_test
