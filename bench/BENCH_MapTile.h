// A built map tile written into a temporary folder and opened by the engine through a
// bundle maps database, for the map engine's benchmarks; the folder goes with it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "GLO_SmartPtr.h"
#include "MDB_Frame.h"
#include "MDB_Tile.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

struct BenchTile_t {
  BenchTile_t(tlx::mapbuild::Built_t const& built, char const* name, char const* prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(templ.data())) std::abort();
    path = templ;
    built.Write(path.string());
    host = tlx::mapbuild::BundleHost(path);
    MDB_create_work_area(&area);
    if (MDB_open(&area, name, nullptr, host.Get()) != MDB_OK) std::abort();
  }
  ~BenchTile_t() {
    MDB_close(&area);
    MDB_destroy_work_area(&area);
    std::filesystem::remove_all(path);
  }
  BenchTile_t(BenchTile_t const&) = delete;
  BenchTile_t& operator=(BenchTile_t const&) = delete;

  std::filesystem::path path;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host;
  MDB_work_area_tag_type area;
};

// One opened tile of each size for the whole run, made on first use.
template <class Opened>
Opened& TileOf(uint32_t count) {
  static std::map<uint32_t, Opened*> tiles;
  Opened*& t = tiles[count];
  if (t == nullptr) t = new Opened(count);
  return *t;
}
