// mpl::MapReference_t: one map of a product named by its region id, with what ordering,
// clipping and level choice need to know of it, and the map itself while it is loaded. A
// cached reference belongs to a map cache, which loads and unloads its map; a reference
// made from a map the caller opened has no cache and is never closed by it.
#pragma once

#include <cstdint>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MPL_Map.h"
#include "MPL_SpatialIndex.h"

namespace geo {
class Box_t;
}
namespace tdb {
class Product_t;
}

namespace mpl {

class MapCachingIntf_t;

class MapReference_t {
 public:
  // Loads the map of the region through the cache's map factory, which must serve the
  // product (base::except::Assert_t otherwise); the factory's errors pass out.
  MapReference_t(MapCachingIntf_t& cache, tdb::Product_t const& product, unsigned int regionId,
                 unsigned char level);
  // Wraps an open map; the reference shares its work area.
  MapReference_t(Map_t const& map, unsigned int regionId);
  MapReference_t(MapReference_t const&) = delete;
  MapReference_t& operator=(MapReference_t const&) = delete;

  // Opens the map when it is closed.
  void Load() const;
  bool Loaded() const { return map.IsOpen(); }
  // Closes the map of a cached reference; a wrapped map stays open.
  void Unload() const;
  // The map; a closed one is loaded through the cache first.
  Map_t& Map();
  Map_t const& Map() const;

  // A new requested level: a new best resolution and the clip regions of that level.
  void Update(unsigned char level);
  void SetBestResolution(unsigned char level);
  // Prepares the map's elevation data for the best resolution, once per resolution; an
  // unload forgets it.
  void InitializeDem();
  // The clip-region areas whose boxes meet the box.
  std::vector<mdb_ual_type_tag const*> ClipRegions(geo::Box_t const& box) const;
  bool HasClipRegions() const { return !clipRegions.empty(); }
  // Drawing order: background maps first, then scale resolution, best resolution, chart
  // date and map id.
  bool operator<(MapReference_t const& other) const;

  MapCachingIntf_t* Cache() const { return cache; }
  unsigned int ProductId() const { return productId; }
  bool IsCardProduct() const { return cardProduct; }
  unsigned int RegionId() const { return regionId; }
  bool ClipFromMinimum() const { return clipFromMinimum; }
  bool NotBackground() const { return notBackground; }
  unsigned char RequestedLevel() const { return requestedLevel; }
  unsigned char BestResolution() const { return bestResolution; }
  unsigned char MinResolution() const { return minResolution; }
  unsigned char ScaleResolution() const { return scaleResolution; }
  std::vector<uint8_t> const& Resolutions() const { return resolutions; }
  uint16_t ChartDate() const { return chartDate; }
  unsigned int MapId() const { return mapId; }
  bool HasDem() const { return hasDem; }
  // The resolution the elevation data was last prepared for; 0 when it is not.
  unsigned char DemLevel() const { return demLevel; }

  // The map level resolution for a level: the first of the resolutions (most detailed
  // first) not above the level, else the last.
  static uint8_t BestResolutionFor(std::vector<uint8_t> const& resolutions, unsigned char level);
  // The date code of a chart from its two dates, month and year each: (year - 1900) x 16 +
  // month, the first year raised to 1900 when earlier; the larger of the two.
  static uint16_t ChartDateCode(uint8_t month1, uint16_t year1, uint8_t month2, uint16_t year2);

 private:
  void ReadFacts();
  void LoadClipRegions(unsigned char level);

  MapCachingIntf_t* cache = nullptr;
  unsigned int productId = 0;
  bool cardProduct = false;
  unsigned int regionId = 0;
  bool clipFromMinimum = false;
  bool notBackground = false;
  mutable Map_t map;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> engineHandle;
  unsigned char requestedLevel = 0;
  unsigned char bestResolution = 0;
  SpatialAreaIndex_t clipRegions;
  unsigned char minResolution = 0;
  unsigned char scaleResolution = 0;
  std::vector<uint8_t> resolutions;
  uint16_t chartDate = 0;
  unsigned int mapId = 0;
  mutable unsigned char demLevel = 0;
  bool hasDem = false;
};

}  // namespace mpl
