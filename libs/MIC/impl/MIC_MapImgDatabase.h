// A selection of maps for one map image: a geodata database whose map table holds one
// record per selected map. MapImgDatabase_t is a shared handle on such a database that
// watches it and keeps the estimated image size until the maps change; the free functions
// fill a selection from an installed product's regions and empty it again.
#pragma once

#include <cstdint>
#include <set>

#include "GDB_Observer.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace gdb {
class Database_t;
class Map_t;
}  // namespace gdb
namespace tdb {
class Product_t;
}

namespace mic {

class MapImgDatabase_t : public gdb::StdObserver_t {
 public:
  // A new, empty database named and sized as the geodata settings say; fresh, size 0.
  MapImgDatabase_t();
  // Shares the database (stale, size 0); a null pointer is logged and watched by nobody.
  explicit MapImgDatabase_t(glo::SmartPtr_t<gdb::Database_t> database);
  MapImgDatabase_t(MapImgDatabase_t const& other);
  MapImgDatabase_t& operator=(MapImgDatabase_t const& other);
  ~MapImgDatabase_t() override;

  // The estimated image size in bytes, estimated anew (through the process-wide cache)
  // when the maps changed since the last call; 0xFFFFFFFF when the maps do not fit any
  // image.
  unsigned int MapImgSize();

  void map_insert(gdb::Map_t const& map) override;
  void map_erase(gdb::Map_t const& map) override;
  void map_clear() override;

  glo::SmartPtr_t<gdb::Database_t> mDatabase;
  bool mSizeStale = false;
  uint32_t mSize = 0;
  glo::Optional_t<unsigned int> mSpaceIndex;

 private:
  void Attach();
  void Detach();
};

// Adds every leaf region of the product; a map already selected throws gdb::KeyExists_t
// (the maps added before it stay).
void AddMapsInProductToDb(tdb::Product_t const& product, gdb::Database_t& selection);
// Adds the leaf regions of the product whose ids are in the set; unknown ids, inner
// regions and maps already selected are passed over.
void AddMapsInPartialProductToDb(tdb::Product_t const& product, std::set<unsigned int> const& regionIds,
                                 gdb::Database_t& selection);
// Erases every map of the product.
void RemoveMapsInProductFromDb(tdb::Product_t const& product, gdb::Database_t& selection);

// A new, empty database as the geodata settings name and size it.
glo::SmartPtr_t<gdb::Database_t> NewSelectionDatabase();

}  // namespace mic
