/*
 * Ties an engine work area to an object's lifetime: it is created before being initialised, and an
 * open tile is closed before the area is reset and destroyed.
 */
#include "MPL_MapWorkArea.h"

#include "MDB_HostPort.h"
#include "MDB_Tile.h"

namespace mpl {

MapWorkArea_t::MapWorkArea_t() {
  MDB_create_work_area(&workArea);
  MDB_init_work_area(&workArea);
}

MapWorkArea_t::~MapWorkArea_t() {
  try {
    if (workArea.map_id != 0 && MDB_fopen_chk(workArea.tre_file)) MDB_close(&workArea);
    MDB_init_work_area(&workArea);
    MDB_destroy_work_area(&workArea);
  } catch (...) {
  }
}

bool MapWorkArea_t::IsOpen() const { return workArea.map_id != 0 && MDB_fopen_chk(workArea.tre_file) != 0; }

}  // namespace mpl
