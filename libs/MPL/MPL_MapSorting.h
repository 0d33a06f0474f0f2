// The map sorting cache: for each map product, the sort file its label texts are sorted
// with (the two values that choose the table in it, the file's base name) and the text
// encoding of its labels. Working that out opens the product's base-map database and a map
// of it, so it is done once per product and process, under the cache's lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "WIN_Encoding.h"
#include "WIN_Lock.h"

namespace mpl {

class Map_t;
class MapDirectory_t;

struct MapSortInfo_t {
  MapSortInfo_t() = default;
  // From a map of the product's base-map database: the sort table its label sub-file names
  // (as the engine opens a tile's own sort file: the sort identifier, and the sort version
  // without its flag bit 15), the given base name, the map's encoding.
  MapSortInfo_t(Map_t const& map, std::string const& baseName);
  // From the family's open directory database: the sort table its index names (as the
  // engine opens the index's sort file), the sort file it was opened with, its encoding.
  explicit MapSortInfo_t(MapDirectory_t const& directory);

  // The two values that choose the sort table (MDB_open_srt_work_area).
  uint16_t codePage = 0;
  uint16_t sortId = 0;
  // 1 when the information comes from the family's directory database, 0 from the base map.
  uint32_t fromDirectory = 0;
  // Without the ".SRT" extension; empty when the product has no sort file.
  std::string baseName;
  win::StringEncoding_t encoding = 0;
};

class MapSorting_t {
 public:
  // The product's sort information, worked out on the first request (a failure enters
  // nothing: the next request tries again).
  MapSortInfo_t Find(unsigned int productId);
  // From the family's directory database when it is open; else from the product's base-map
  // database: its first map, or the map named as its first sort file when there is one,
  // opened with that sort file.
  MapSortInfo_t Load(unsigned int productId) const;

 private:
  win::CriticalSection_t mLock;
  std::map<uint32_t, MapSortInfo_t> mInfos;
};

MapSorting_t& MapSorting();

}  // namespace mpl
