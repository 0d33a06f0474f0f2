// Sets of item ids in their stream form, as the map-product information stores them: the
// item-id tests check them and the fuzz target of the stream form starts from them.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "BIN_StringStream.h"
#include "MPL_ItemComponent.h"

namespace mpl_items_stream_samples {

using Bytes_t = std::vector<unsigned char>;
using Ids_t = std::vector<mpl::Items_t>;

inline Bytes_t Write(Ids_t const& ids) {
  bin::stringstream stream;
  for (mpl::Items_t id : ids) stream << id;
  return stream.Buffer();
}

// (bytes, the ids they hold): no id, one id, the first-level ids of the outdoor menu with
// subtype ids, and the extremes of the 32-bit range.
inline std::vector<std::pair<Bytes_t, Ids_t>> SampleStreams() {
  Ids_t outdoor;
  for (int id : {201, 202, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 237, 238,
                 239, 240, 241, 242, 256, 280, 401}) {
    outdoor.push_back(mpl::Items_t(id));
  }
  const std::vector<Ids_t> sets{
      {},
      {mpl::Items_t(200)},
      outdoor,
      {mpl::Items_t(std::numeric_limits<int32_t>::min()), mpl::Items_t(-1), mpl::Items_t(0),
       mpl::Items_t(std::numeric_limits<int32_t>::max())},
  };
  std::vector<std::pair<Bytes_t, Ids_t>> samples;
  for (Ids_t const& ids : sets) samples.emplace_back(Write(ids), ids);
  return samples;
}

}  // namespace mpl_items_stream_samples
