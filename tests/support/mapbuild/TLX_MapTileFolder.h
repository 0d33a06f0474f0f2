// A built map tile written into a private folder and opened by the engine through a bundle
// maps database over that folder. Header-only test support for the engine's tests (which
// link the map-product layer).
#pragma once

#include <string>

#include "GLO_SmartPtr.h"
#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_Tile.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "TLX_TestFolder.h"

namespace tlx::mapbuild {

class TileFolder_t : public tlx::test::TempFolder_t {
 public:
  TileFolder_t() : tlx::test::TempFolder_t("tlx_map_") { MDB_create_work_area(&mArea); }
  ~TileFolder_t() {
    MDB_close(&mArea);
    MDB_destroy_work_area(&mArea);
  }
  TileFolder_t(TileFolder_t const&) = delete;
  TileFolder_t& operator=(TileFolder_t const&) = delete;

  // Writes the tile (after removing what an earlier one left) and makes a new host handle
  // over a freshly listed bundle database.
  MDB_user_hndl_type_struct* Place(Built_t const& built) {
    MDB_close(&mArea);
    std::error_code ignored;
    for (auto const& entry : std::filesystem::directory_iterator(mFolder, ignored)) std::filesystem::remove(entry, ignored);
    built.Write(mFolder.string());
    mHost = BundleHost(mFolder);
    return mHost.Get();
  }

  // Places the tile and opens it: the engine's status.
  unsigned Open(Built_t const& built, char const* srtName = nullptr) {
    Place(built);
    return MDB_open(&mArea, built.Name().c_str(), srtName, mHost.Get());
  }

  MDB_work_area_tag_type& Area() { return mArea; }
  bool FileExists(std::string const& name) const { return std::filesystem::exists(mFolder / name); }
  MDB_user_hndl_type_struct* Host() { return mHost.Get(); }

  // Whether every file handle of the work area is empty.
  bool AllClosed() const {
    MDB_work_area_tag_type const& a = mArea;
    return !a.tre_file && !a.rgn_file && !a.lbl_file && !a.net_file && !a.net_file2 && !a.nod.file &&
           !a.nod.file2 && !a.srt.file && !a.dem.file;
  }

 private:
  MDB_work_area_tag_type mArea{};
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
};

}  // namespace tlx::mapbuild
