// A named-trail database written by sqlite3 (through the test map builder) in a temporary
// folder and registered as the thread's only named-trail file while the fixture lives: trail 3
// ("Ridge") of the given segments and trail 4 of one segment of its own; the preferred-trail
// work area over a pool of the caller's size, with trail 3 as the preferred one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_SqlFileSystem.h"
#include "RTE_PreferredTrails.h"
#include "TLX_NamedTrails.h"
#include "TLX_TestFolder.h"

namespace unt_ptrail_db {

using tlx::mapbuild::NamedTrail_t;
using tlx::mapbuild::TrailSeg_t;

class Trail_t : public tlx::test::TempFolder_t {
 public:
  explicit Trail_t(std::vector<TrailSeg_t> const& segs) : tlx::test::TempFolder_t("unt_ptrail_") {
    path = (Path() / "trails.db").string();
    NamedTrail_t trail{3, "Ridge", "", 1, 0, {}, segs};
    NamedTrail_t other{4, "Other", "", 1, 0, {}, {{7, 99, 10, 11, 100, 100, 100, 100}}};
    EXPECT_TRUE(tlx::mapbuild::WriteNamedTrailsFile(path, {trail, other}));
    mdb::SetThreadSqlFileSystem(&registry);
    registry.RegisterFileCollection(std::make_shared<mdb::SqlFileCollection_t>(kMdbNamedTrailClass));
    auto file = std::make_shared<mdb::SqlFile_t>(path.c_str());
    EXPECT_TRUE(file->Open(0));
    registry.AddFile(file);
  }
  ~Trail_t() {
    RTE_ptrail_close_wa(&wa);
    registry.RemoveAllFiles();
    mdb::SetThreadSqlFileSystem(nullptr);
  }
  Trail_t(Trail_t const&) = delete;
  Trail_t& operator=(Trail_t const&) = delete;

  unsigned Open(uint32_t size) {
    pool.assign(size / 8 + 1, 0);
    return RTE_ptrail_open_wa(&wa, pool.data(), size, 3);
  }
  uint8_t* Pool() { return reinterpret_cast<uint8_t*>(pool.data()); }
  uint32_t Tiles() { return Pool()[8]; }
  uint32_t Counter() { return *reinterpret_cast<uint32_t*>(Pool() + 4); }
  RTE_ptrail_tile_type const* Tile(uint32_t i) {
    return reinterpret_cast<RTE_ptrail_tile_type* const*>(Pool() + kRtePtrailTableOffset)[i];
  }
  // Whether the link between the nodes is on the trail, checked at the position: -1 on failure.
  int Check(uint32_t link, uint32_t from, uint32_t to, int32_t lat, int32_t lon, uint32_t map = 7) {
    uint8_t flag = 9;
    unsigned const status = RTE_ptrail_adj_is_ptrail(&wa, map, from, to, link, lat, lon, &flag);
    EXPECT_LE(flag, 1);
    return status == MDB_OK ? flag : -static_cast<int>(status);
  }

  std::string path;
  mdb::SqlFileSystem_t registry;
  std::vector<uint64_t> pool;
  RTE_ptrail_wa_type wa;
};

}  // namespace unt_ptrail_db
