// The common path of the database's area queries over a spatially indexed table: ask the
// index for the candidates whose boxes meet the query box, keep those that the caller's
// filter and the table's finer test accept, and collect their keys. The index may name an
// entry twice (an entry filed as two rectangles, or met by both halves of a query across
// the 180-degree meridian); the ordered set drops the repeats and yields key order.
#pragma once

#include <set>

#include "GEO_Box.h"

namespace gdb {

// `keep(key, item)` decides about each distinct candidate once. An empty query box throws
// base::except::OutOfRange_t.
template <class SpatialMap, class Keep>
std::set<typename SpatialMap::Map_t::key_type, typename SpatialMap::Map_t::key_compare> KeysInBox(
    SpatialMap const& table, geo::Box_t const& box, Keep keep) {
  std::set<typename SpatialMap::Map_t::key_type, typename SpatialMap::Map_t::key_compare> keys;
  const auto candidates = table.find(box);
  for (auto const& entry : *candidates) {
    if (keys.count(entry->first) == 0 && keep(entry->first, entry->second)) keys.insert(entry->first);
  }
  return keys;
}

}  // namespace gdb
