// A map tile opened by the engine: the bytes as one ".TMP" container, then as each loose
// sub-file (".TRE", ".RGN", ".LBL", ".NET", ".NOD", ".DEM") of an otherwise whole tile
// built by the test map builder, each through MDB_open, MDB_get_map_info and MDB_close.
// Only status codes (or map-layer exceptions) may come out; a failed open leaves no file
// open, a closed work area holds no file.
#include <cstddef>
#include <cstdint>

#include "GLO_SmartPtr.h"
#include "MDB_MapInfo.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace mdb_open_tile_fuzz {

bool AllClosed(MDB_work_area_tag_type const& a) {
  return !a.tre_file && !a.rgn_file && !a.lbl_file && !a.net_file && !a.net_file2 && !a.nod.file && !a.nod.file2 &&
         !a.srt.file && !a.dem.file;
}

// Opens the tile "SAMPLE" of the scratch folder as it stands.
void OpenFolder() {
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  glo::SmartPtr_t<MDB_user_hndl_type_struct> const host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    unsigned const status = MDB_open(&area, "SAMPLE", nullptr, host.Get());
    tlx::fuzz::Check(status <= 4, "status code");
    if (status == MDB_OK) {
      MDB_map_info_tag_type info;
      uint32_t copyrights[8];
      MDB_get_map_info(&area, &info, 8, copyrights);
      MDB_set_rsltn(&area, 24, 1);
    } else {
      tlx::fuzz::Check(AllClosed(area), "a failed open leaves no file open");
    }
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  tlx::fuzz::Check(AllClosed(area), "a closed work area holds no file");
  MDB_destroy_work_area(&area);
}

}  // namespace mdb_open_tile_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_open_tile_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  static tlx::mapbuild::Built_t const base = tlx::mapbuild::Build(tlx::mapbuild::SampleTiles().front());
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "SAMPLE.TMP", data, size);
  OpenFolder();
  for (auto const& [extension, bytes] : base.SubFiles()) {
    scratch.Clear();
    tlx::mapbuild::Built_t tile = base;
    tile.Remove(extension);
    tile.Write(scratch.Path().string());
    tlx::fuzz::WriteFile(scratch / ("SAMPLE" + extension), data, size);
    OpenFolder();
  }
  return 0;
}
