/*
 * Keeps the facts about one map that sorting, clipping and level choice need, so that they stay
 * available while the map itself is closed. Both constructors end in ReadFacts, which copies these
 * facts from the open map and then loads the clip regions. Later access goes through Map(), which
 * has the cache reopen a closed map. A level change recomputes the best resolution first and the
 * clip regions after it, because card products load their regions by best resolution.
 */
#include "MPL_MapReference.h"

#include "BASE_Exception.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "MDB_ChartMeta.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapsDataFactory.h"
#include "TDB_Product.h"
#include "TDB_ProductDir.h"

namespace mpl_map_reference {

// The series of marine charts, whose maps carry chart metadata.
constexpr uint8_t kChartSeries = 18;

// The later of the first chart record's two dates as a date code; 0 for other maps and for a
// chart whose record cannot be read.
uint16_t ChartDate(mpl::Map_t const& map) {
  if (map.Series() != kChartSeries) return 0;
  MDB_chart_meta_tag_type meta;
  // The index selects the record and must be set before the call. The date fields are read only
  // after the engine reports status 0.
  meta.cm_index = 1;
  if (MDB_get_chart_metadata(&map.WorkArea(), &meta) != 0) return 0;
  return mpl::MapReference_t::ChartDateCode(meta.cm_date1.month, meta.cm_date1.year, meta.cm_date2.month,
                                            meta.cm_date2.year);
}

}  // namespace mpl_map_reference

namespace mpl {

MapReference_t::MapReference_t(MapCachingIntf_t& owner, tdb::Product_t const& product, unsigned int region,
                               unsigned char level)
    : cache(&owner),
      productId(product.ProductId()),
      cardProduct(product.IsCardProduct()),
      regionId(region),
      clipFromMinimum(product.CarriedFlags()[0] != 0),
      requestedLevel(level) {
  // Load opens the map through this factory, so a factory of another product is rejected before
  // anything is opened.
  BASE_ASSERT(productId == cache->MapFactory().ProductId());
  Load();
  ReadFacts();
}

// The cache pointer stays null, which makes Unload a no-op. The product flags are looked up before
// ReadFacts because loading the clip regions depends on them.
MapReference_t::MapReference_t(Map_t const& openMap, unsigned int region)
    : productId(openMap.ProductId()), regionId(region), map(openMap), requestedLevel(openMap.Resolution()) {
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(productId);
  cardProduct = product.IsCardProduct();
  clipFromMinimum = product.CarriedFlags()[0] != 0;
  ReadFacts();
}

// Runs once, at construction; Load does not repeat it after a reopening. The order matters: the
// resolution list must be there before the best resolution is chosen, and both that and the
// minimum resolution before the clip regions are loaded.
void MapReference_t::ReadFacts() {
  engineHandle = glo::SmartPtr_t<MDB_user_hndl_type_struct>(&map.UserHandle());
  minResolution = map.MinResolution();
  resolutions = map.LevelResolutions();
  scaleResolution = map.ScaleResolution();
  chartDate = mpl_map_reference::ChartDate(map);
  mapId = map.Id();
  hasDem = map.HaveDemData();
  notBackground = map.BackgroundType() == 0;
  bestResolution = BestResolutionFor(resolutions, requestedLevel);
  LoadClipRegions(requestedLevel);
}

void MapReference_t::Load() const {
  if (map.IsOpen()) return;
  BASE_ASSERT(cache != nullptr && cache->MapFactory().ProductId() == productId);
  map = cache->MapFactory().OpenMapAt(ImageFileBaseName(regionId), geo::Position_t(), std::wstring(),
                                      requestedLevel);
}

void MapReference_t::Unload() const {
  if (cache == nullptr) return;
  map.Close();
  // Forgetting the level makes InitializeDem prepare the elevation data again once the map is
  // reopened.
  demLevel = 0;
}

void MapReference_t::InitializeDem() {
  // A map without resolutions has best resolution 0, which equals the reset value, so nothing is
  // prepared or loaded for it.
  if (bestResolution == demLevel) return;
  demLevel = bestResolution;
  Map().InitializeDem(bestResolution);
}

// Reloads go through the cache rather than straight to Load, so the cache takes part in each one.
// The returned reference names the member itself, so a later Unload closes the map behind it.
Map_t const& MapReference_t::Map() const {
  if (!map.IsOpen()) {
    BASE_ASSERT(cache != nullptr);
    cache->Load(*this);
  }
  return map;
}

Map_t& MapReference_t::Map() { return const_cast<Map_t&>(static_cast<MapReference_t const&>(*this).Map()); }

// An unchanged level returns at once, so a best resolution set by SetBestResolution survives such
// a call.
void MapReference_t::Update(unsigned char level) {
  if (level == requestedLevel) return;
  requestedLevel = level;
  bestResolution = BestResolutionFor(resolutions, level);
  LoadClipRegions(level);
}

// Leaves the requested level and the clip regions alone. The best resolution is a sort key of
// operator<, so a sorted sequence of references may need sorting again afterwards.
void MapReference_t::SetBestResolution(unsigned char level) { bestResolution = BestResolutionFor(resolutions, level); }

void MapReference_t::LoadClipRegions(unsigned char level) {
  clipRegions.clear();
  // Returning before Map() leaves the index empty and avoids reopening a closed map. With a
  // minimum resolution of 14, level 12 stops here and level 14 goes on.
  if (clipFromMinimum && level < minResolution) return;
  Map_t const& opened = Map();
  MapsDataFactory().LoadProductClipRegion(productId, cardProduct ? bestResolution : level, opened, regionId,
                                          clipRegions);
}

// The pointers refer to entries of the index, so they must not be kept across an Update that
// reloads it.
std::vector<mdb_ual_type_tag const*> MapReference_t::ClipRegions(geo::Box_t const& box) const {
  std::vector<mdb_ual_type_tag const*> found;
  if (clipRegions.empty()) return found;
  auto const entries = clipRegions.find(box);
  for (auto const& entry : *entries) found.push_back(&entry->second);
  return found;
}

bool MapReference_t::operator<(MapReference_t const& other) const {
  if (notBackground != other.notBackground) return notBackground < other.notBackground;
  if (scaleResolution != other.scaleResolution) return scaleResolution < other.scaleResolution;
  if (bestResolution != other.bestResolution) return bestResolution < other.bestResolution;
  if (chartDate != other.chartDate) return chartDate < other.chartDate;
  return mapId < other.mapId;
}

// The list must run from high to low. With 24, 20, 16, level 22 gives 20 and level 10 falls back
// to 16; an empty list gives 0.
uint8_t MapReference_t::BestResolutionFor(std::vector<uint8_t> const& list, unsigned char level) {
  if (list.empty()) return 0;
  for (uint8_t const resolution : list) {
    if (resolution <= level) return resolution;
  }
  return list.back();
}

uint16_t MapReference_t::ChartDateCode(uint8_t month1, uint16_t year1, uint8_t month2, uint16_t year2) {
  if (year1 < 1900) year1 = 1900;
  auto const code = [](uint8_t month, uint16_t year) {
    // Sixteen steps per year leave room for months 1 to 12, so codes compare in date order. May
    // 2003 gives 103 x 16 + 5 = 1653 and November 2002 gives 1643, so 1653 is returned.
    return static_cast<uint16_t>(static_cast<uint16_t>(year - 1900) * 16 + month);
  };
  uint16_t const first = code(month1, year1), second = code(month2, year2);
  return first > second ? first : second;
}

}  // namespace mpl
