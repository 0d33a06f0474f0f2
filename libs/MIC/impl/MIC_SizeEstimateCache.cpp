/*
 * Answers size questions from two maps and computes only what they do not hold. A whole product is
 * turned into a selection of its leaf regions and summed by the split, while a partial selection
 * is looked up by its key and otherwise estimated and saved. The methods call each other with the
 * guard already held, so the process lock has to admit the same thread again.
 */
#include "MIC_SizeEstimateCache.h"

#include <list>
#include <tuple>
#include <vector>

#include "DSK_Exception.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "MIC_MapImgDatabase.h"
#include "MIC_ProcessLock.h"
#include "MIC_SizeEstimate.h"
#include "MIC_Split.h"
#include "TDB_Product.h"
#include "TDB_RegionDir.h"

namespace mic {

ProductSizeEstimateCache_t::MapSizeCacheKey_t::MapSizeCacheKey_t(gdb::Database_t const& selection) {
  std::map<std::uint32_t, std::size_t> const counts = selection.map_counts();
  // An empty selection or one of several products leaves the key zero and invalid. Past this line
  // there is one product, so the ends of the set can be read.
  if (counts.size() != 1) return;
  mProductId = counts.begin()->first;
  mMapCount = static_cast<uint32_t>(counts.begin()->second);
  std::set<gdb::Map_t> const& maps = selection.Maps();
  mFirstMapId = maps.begin()->MapId();
  mLastMapId = maps.rbegin()->MapId();
  // Maps 10, 12 and 15 of product 7, in that set order, give first 10, last 15, sum 37 and count
  // 3.
  for (gdb::Map_t const& map : maps) mMapIdSum += map.MapId();
  mValid = true;
}

bool ProductSizeEstimateCache_t::MapSizeCacheKey_t::operator<(MapSizeCacheKey_t const& other) const {
  // The same five fields decide order and equality, so the two agree. mValid is left out.
  return std::tie(mFirstMapId, mLastMapId, mProductId, mMapIdSum, mMapCount) <
         std::tie(other.mFirstMapId, other.mLastMapId, other.mProductId, other.mMapIdSum, other.mMapCount);
}

bool ProductSizeEstimateCache_t::MapSizeCacheKey_t::operator>(MapSizeCacheKey_t const& other) const {
  return other < *this;
}

bool ProductSizeEstimateCache_t::MapSizeCacheKey_t::operator==(MapSizeCacheKey_t const& other) const {
  return std::tie(mFirstMapId, mLastMapId, mProductId, mMapIdSum, mMapCount) ==
         std::tie(other.mFirstMapId, other.mLastMapId, other.mProductId, other.mMapIdSum, other.mMapCount);
}

uint64_t ProductSizeEstimateCache_t::FullProductSizeEstimate(tdb::Product_t const& product) {
  ProcessGuard_t const guard(ProcessLock());
  auto const known = mFullEstimates.find(product.ProductId());
  if (known != mFullEstimates.end()) return known->second;
  glo::SmartPtr_t<gdb::Database_t> const maps = NewSelectionDatabase();
  for (auto const& [id, region] : product.Regions()) {
    // The id of a leaf region serves as the map id; regions that group others are passed over.
    if (dynamic_cast<tdb::LeafRegion_t const*>(region) == nullptr) continue;
    maps->map_insert(gdb::Map_t(id, gdb::Name_t(), product.ProductId(), std::wstring(), std::wstring()));
  }
  // With no limits the split neither cuts pieces to fill a space nor adds unused bytes, so the
  // total is the plain sum of the piece estimates.
  unsigned long long total = 0;
  // A split that fails part way leaves the sum of the pieces estimated so far.
  NMapDatabaseSizeEstimate(*maps, {}, total);
  mFullEstimates.emplace(product.ProductId(), total);
  return total;
}

uint64_t ProductSizeEstimateCache_t::PartialProductSizeEstimate(gdb::Database_t const& selection) {
  ProcessGuard_t const guard(ProcessLock());
  // An invalid key finds nothing, since Save stores none; a selection of two products is therefore
  // estimated anew on each call.
  auto const known = mPartialEstimates.find(MapSizeCacheKey_t(selection));
  if (known != mPartialEstimates.end()) return known->second;
  return CalculateEstimatedSize(selection);
}

uint64_t ProductSizeEstimateCache_t::CalculateEstimatedSize(gdb::Database_t const& selection) {
  ProcessGuard_t const guard(ProcessLock());
  uint64_t size = 0;
  try {
    // Only the two disk-size exceptions become a remembered failure. Any other exception leaves
    // before Save, so a later call tries again.
    size = mEstimator ? mEstimator(selection) : GetSizeEstimate(selection, true, false);
  } catch (dsk::DiskFull_t const&) {
    size = gcFailedEstimate;
  } catch (dsk::ExceededMaxDiskSize_t const&) {
    size = gcFailedEstimate;
  }
  Save(selection, size);
  return size;
}

void ProductSizeEstimateCache_t::Save(gdb::Database_t const& selection, uint64_t size) {
  ProcessGuard_t const guard(ProcessLock());
  MapSizeCacheKey_t const key(selection);
  if (key.mValid) mPartialEstimates.emplace(key, size);
}

ProductSizeEstimateCache_t& ProductSizeEstimateCache() {
  static ProductSizeEstimateCache_t cache;
  return cache;
}

}  // namespace mic
