// The process-wide memory of map image size estimates: the size of each whole product by
// product id, and the size of each selection of one product's maps by a summary of its
// maps. Estimates trim search indexes in memory and are slow; the transfer list, the split
// and the selection handles ask for the same ones again and again. Nothing is written to
// disk; no entry is ever replaced. Every call holds the process lock of image creation.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace gdb {
class Database_t;
}
namespace tdb {
class Product_t;
}

namespace mic {

// The size remembered for a selection whose maps cannot be held by one image.
inline constexpr uint64_t gcFailedEstimate = 0xFFFFFFFFu;

class ProductSizeEstimateCache_t {
 public:
  // A summary of a selection: for maps of exactly one product, its first and last map id,
  // the product, the sum and count of the map ids; all 0 and not valid otherwise.
  class MapSizeCacheKey_t {
   public:
    explicit MapSizeCacheKey_t(gdb::Database_t const& selection);
    bool operator<(MapSizeCacheKey_t const& other) const;
    bool operator>(MapSizeCacheKey_t const& other) const;
    bool operator==(MapSizeCacheKey_t const& other) const;

    uint32_t mFirstMapId = 0;
    uint32_t mLastMapId = 0;
    uint32_t mProductId = 0;
    uint64_t mMapIdSum = 0;
    uint32_t mMapCount = 0;
    bool mValid = false;
  };

  ProductSizeEstimateCache_t() = default;
  ProductSizeEstimateCache_t(ProductSizeEstimateCache_t const&) = delete;
  ProductSizeEstimateCache_t& operator=(ProductSizeEstimateCache_t const&) = delete;

  // All maps of the product, estimated once per process through the split.
  uint64_t FullProductSizeEstimate(tdb::Product_t const& product);
  // A remembered size, else CalculateEstimatedSize.
  uint64_t PartialProductSizeEstimate(gdb::Database_t const& selection);
  // Estimates the selection (elevation files kept); 0xFFFFFFFF when its maps do not fit
  // any image; remembers the size.
  uint64_t CalculateEstimatedSize(gdb::Database_t const& selection);
  // Remembers the size for a valid summary not yet held.
  void Save(gdb::Database_t const& selection, uint64_t size);

  // What CalculateEstimatedSize computes with: GetSizeEstimate(selection, true, false)
  // while unset. Tests set it to count and script estimates.
  using Estimator_t = std::function<uint64_t(gdb::Database_t const& selection)>;
  Estimator_t mEstimator;

  std::map<uint32_t, uint64_t> mFullEstimates;
  std::map<MapSizeCacheKey_t, uint64_t> mPartialEstimates;
};

ProductSizeEstimateCache_t& ProductSizeEstimateCache();

}  // namespace mic
