#include "MIC_MapImgDatabase.h"

#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_Map.h"
#include "GDB_Registry.h"
#include "MIC_SizeEstimateCache.h"
#include "TDB_Product.h"
#include "TDB_RegionDir.h"
#include "WIN_SystemInfo.h"

namespace mic {

namespace mic_map_img_database {

// The map record of a leaf region, with its parent region's name.
gdb::Map_t MapOf(tdb::Product_t const& product, tdb::LeafRegion_t const& region) {
  std::wstring parentName;
  if (region.ParentId() != 0) parentName = product.Regions().Region(region.ParentId()).Name();
  return gdb::Map_t(region.Id(), gdb::Name_t(region.Name()), product.ProductId(), product.Name(), parentName);
}

}  // namespace mic_map_img_database

glo::SmartPtr_t<gdb::Database_t> NewSelectionDatabase() {
  gdb::Registry_t const& settings = gdb::Registry();
  return glo::SmartPtr_t<gdb::Database_t>(
      new gdb::Database_t(settings.DatabaseName(), settings.DatabaseWaypointNameLength()));
}

MapImgDatabase_t::MapImgDatabase_t() : mDatabase(NewSelectionDatabase()) { Attach(); }

MapImgDatabase_t::MapImgDatabase_t(glo::SmartPtr_t<gdb::Database_t> database)
    : mDatabase(std::move(database)), mSizeStale(true) {
  if (mDatabase.IsNull()) {
    win::Log(L"MapImgDatabase_t created with NULL map database pointer.");
    return;
  }
  Attach();
}

MapImgDatabase_t::MapImgDatabase_t(MapImgDatabase_t const& other)
    : gdb::StdObserver_t(other),
      mDatabase(other.mDatabase),
      mSizeStale(other.mSizeStale),
      mSize(other.mSize),
      mSpaceIndex(other.mSpaceIndex) {
  Attach();
}

MapImgDatabase_t& MapImgDatabase_t::operator=(MapImgDatabase_t const& other) {
  if (this == &other) return *this;
  Detach();
  mDatabase = other.mDatabase;
  Attach();
  mSizeStale = other.mSizeStale;
  mSize = other.mSize;
  mSpaceIndex = other.mSpaceIndex;
  return *this;
}

MapImgDatabase_t::~MapImgDatabase_t() { Detach(); }

void MapImgDatabase_t::Attach() {
  if (!mDatabase.IsNull()) mDatabase->Broadcaster().Attach(this);
}

void MapImgDatabase_t::Detach() {
  if (!mDatabase.IsNull()) mDatabase->Broadcaster().Detach(this);
}

unsigned int MapImgDatabase_t::MapImgSize() {
  if (mSizeStale && !mDatabase.IsNull()) {
    uint64_t const estimate = ProductSizeEstimateCache().PartialProductSizeEstimate(*mDatabase);
    // The largest layout, 4 GiB, has no 32-bit size: its low bits would be 0, a piece that
    // fits anywhere. No image of that size can be made, so it counts as a failed estimate
    // (the split halves such a piece).
    mSize = estimate > gcFailedEstimate ? static_cast<uint32_t>(gcFailedEstimate) : static_cast<uint32_t>(estimate);
    mSizeStale = false;
  }
  return mSize;
}

void MapImgDatabase_t::map_insert(gdb::Map_t const&) { mSizeStale = true; }
void MapImgDatabase_t::map_erase(gdb::Map_t const&) { mSizeStale = true; }
void MapImgDatabase_t::map_clear() {
  mSize = 0;
  mSizeStale = false;
}

void AddMapsInProductToDb(tdb::Product_t const& product, gdb::Database_t& selection) {
  for (auto const& [id, region] : product.Regions()) {
    auto const* leaf = dynamic_cast<tdb::LeafRegion_t const*>(region);
    if (leaf == nullptr) continue;
    selection.map_insert(mic_map_img_database::MapOf(product, *leaf));
  }
}

void AddMapsInPartialProductToDb(tdb::Product_t const& product, std::set<unsigned int> const& regionIds,
                                 gdb::Database_t& selection) {
  tdb::RegionDir_t::Map_t const& regions = product.Regions().Regions();
  for (unsigned int const id : regionIds) {
    auto const found = regions.find(id);
    if (found == regions.end()) continue;
    auto const* leaf = dynamic_cast<tdb::LeafRegion_t const*>(found->second);
    if (leaf == nullptr) continue;
    try {
      selection.map_insert(mic_map_img_database::MapOf(product, *leaf));
    } catch (gdb::KeyExists_t const&) {
      // Already selected: it stays selected once.
    }
  }
}

void RemoveMapsInProductFromDb(tdb::Product_t const& product, gdb::Database_t& selection) {
  std::set<gdb::Map_t> const& maps = selection.Maps();
  for (auto it = maps.begin(); it != maps.end();) {
    auto const current = it++;
    if (current->ProductId() != product.ProductId()) continue;
    gdb::Map_t const erased = *current;
    selection.map_erase(erased);
  }
}

}  // namespace mic
