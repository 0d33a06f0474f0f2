/*
 * Builds a product's sort information once and then answers from a map keyed by product id. Find
 * takes the lock and calls Load on a miss; Load prefers the family's open directory and otherwise
 * opens one base map. Either way the result holds copied values, so the directory or map can be
 * released afterwards.
 */
#include "MPL_MapSorting.h"

#include <cstring>
#include <vector>

#include "BASE_Exception.h"
#include "GLO_Singleton.h"
#include "GLO_WString.h"
#include "MPL_Map.h"
#include "MPL_MapDirectory.h"
#include "MPL_MapsDataFactory.h"
#include "TDB_ProductDir.h"

namespace mpl {

namespace mpl_map_sorting {

// Low byte first and free of alignment needs: bytes 34 12 (hex) give 0x1234.
uint16_t U16(uint8_t const* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace mpl_map_sorting

MapSortInfo_t::MapSortInfo_t(Map_t const& map, std::string const& name)
    : fromDirectory(0), baseName(name), encoding(map.Encoding()) {
  // The language record of the label header: code page, sort identifier, sort version.
  uint8_t const* language = map.WorkArea().lbl_recs[10].raw;
  codePage = mpl_map_sorting::U16(language + 2);
  // The mask drops bit 15, so a stored 0x8002 becomes 2.
  sortId = static_cast<uint16_t>(mpl_map_sorting::U16(language + 4) & 0x7FFFu);
}

MapSortInfo_t::MapSortInfo_t(MapDirectory_t const& directory) : fromDirectory(1), encoding(directory.Encoding()) {
  MDB_mdr_work_area_type const& area = directory.WorkArea();
  codePage = area.srt_id1;
  sortId = static_cast<uint16_t>(area.srt_id2 & 0x7FFFu);
  // The length is bounded because a name filling the whole array may have no terminating zero.
  baseName.assign(area.name2, ::strnlen(area.name2, sizeof area.name2));
}

MapSortInfo_t MapSorting_t::Find(unsigned int productId) {
  win::SmartCriticalSection_t guard(&mLock);
  auto it = mInfos.find(productId);
  // Load runs with the lock held, so a second thread asking meanwhile waits instead of opening the
  // same database again.
  if (it == mInfos.end()) it = mInfos.emplace(productId, Load(productId)).first;
  return it->second;
}

MapSortInfo_t MapSorting_t::Load(unsigned int productId) const {
  // The family's directory database answers when it is open (a family without one, or one
  // that cannot be opened, gives a closed directory).
  MapDirectoryPtr_t const directory = MapDirectory(productId);
  if (directory->IsOpen()) return MapSortInfo_t(*directory);
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(productId);
  BASE_ASSERT(!product.BaseMapDirectory().empty());
  MapsDatabase_t const database = MapsDataFactory().OpenBaseMapDatabase(product, std::wstring());
  std::vector<std::wstring> const maps = database.FindAllMaps();
  BASE_ASSERT(!maps.empty());
  std::wstring mapName = maps.front();
  std::wstring sortName;
  std::vector<std::wstring> const sorts = database.FindAllSort();
  // With maps A, B and first sort file B, map B is opened with B; with first sort file C, map A is
  // opened and the sort name stays empty.
  if (!sorts.empty()) {
    for (std::wstring const& name : maps) {
      if (name == sorts.front()) {
        mapName = name;
        sortName = sorts.front();
        break;
      }
    }
  }
  Map_t const map(productId, database, mapName, sortName);
  return MapSortInfo_t(map, glo::string(sortName.c_str(), win::AsciiEncoding()));
}

MapSorting_t& MapSorting() { return glo::Singleton<MapSorting_t>(); }

}  // namespace mpl
