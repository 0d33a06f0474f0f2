/*
 * Splits a selection in three steps over one list of pieces: grouping by product and chunking,
 * halving pieces whose estimate fails, then handing the pieces to the limits in order. The order
 * matters, since the last step divides by estimates and corrects a total that the second step has
 * summed. Both public split functions run these steps under the process lock; one keeps the
 * pieces, the other the total. A linked list lets pieces be added while an iterator into it stays
 * valid.
 */
#include "MIC_Split.h"

#include <map>
#include <set>

#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDX_Device.h"
#include "GDX_ImgFileInfo.h"
#include "GLO_Exception.h"
#include "MIC_ProcessLock.h"
#include "MIC_SizeEstimateCache.h"
#include "WIN_UniqueDeviceId.h"

namespace mic {

namespace mic_split {

// Maps per piece before chunking; the share of a piece's estimate that may be split off
// to fill a limit (exclusive below, inclusive above) and the margin taken off it.
constexpr std::size_t kMaxMapsPerPiece = 1500;
constexpr double kSmallestFraction = 0.2;
constexpr double kLargestFraction = 1.0;
constexpr double kSafetyMargin = 0.05;

std::size_t MapCount(MapImgDatabase_t const& piece) { return piece.mDatabase->Maps().size(); }

// Moves the first n maps (lowest keys) of the source into the target.
void MoveFirstMaps(MapImgDatabase_t& source, MapImgDatabase_t& target, std::size_t n) {
  // The source must hold at least n maps, as each round reads its first element.
  for (std::size_t i = 0; i < n; ++i) {
    // A copy, because map_erase takes this element out of the source.
    gdb::Map_t const map = *source.mDatabase->Maps().begin();
    target.mDatabase->map_insert(map);
    source.mDatabase->map_erase(map);
  }
}

// Groups by product and chunks each group (no errors caught here).
void GroupAndChunk(gdb::Database_t const& selection, MapImgDatabases_t& pieces) {
  // The map is ordered by product id, so the pieces enter the list, and later the limits, in
  // ascending product order.
  std::map<uint32_t, MapImgDatabase_t> groups;
  for (gdb::Map_t const& map : selection.Maps()) groups[map.ProductId()].mDatabase->map_insert(map);
  for (auto& [productId, group] : groups) {
    std::size_t const n = MapCount(group);
    if (n > kMaxMapsPerPiece) {
      std::size_t const k = n / kMaxMapsPerPiece;
      // 3200 maps give k = 2 and m = 1066: two pieces of 1066 are moved out and the group keeps
      // the last 1068, rounding remainder included.
      std::size_t const m = n / (k + 1);
      for (std::size_t i = 0; i < k; ++i) {
        MapImgDatabase_t piece;
        MoveFirstMaps(group, piece, m);
        pieces.push_back(piece);
      }
    }
    pieces.push_back(group);
  }
}

// Halves pieces whose estimate failed until every piece has one; adds them to the total.
// False for a single map whose estimate fails: it cannot be made smaller.
bool SettleFailedEstimates(MapImgDatabases_t& pieces, unsigned long long& total) {
  for (auto it = pieces.begin(); it != pieces.end();) {
    uint32_t const size = it->MapImgSize();
    if (size != gcFailedEstimate) {
      total += size;
      ++it;
      continue;
    }
    std::size_t const n = MapCount(*it);
    if (n < 2) return false;
    MapImgDatabase_t half;
    // Of 5 maps, 3 move to the new piece and 2 stay. The iterator does not advance, so the reduced
    // piece is estimated again, and the new one at the end of the list is reached by this same
    // loop.
    MoveFirstMaps(*it, half, (n + 1) / 2);
    pieces.push_back(half);
  }
  return true;
}

// Pieces are never skipped: one that fits no limit keeps its space index unset, and so do all the
// pieces behind it.
void AssignToLimits(MapImgDatabases_t& pieces, std::vector<unsigned long long> const& limits,
                    unsigned long long& total) {
  auto current = pieces.begin();
  for (std::size_t j = 0; j < limits.size(); ++j) {
    unsigned long long remaining = limits[j];
    while (remaining != 0) {
      if (current == pieces.end()) return;
      uint32_t const size = current->MapImgSize();
      // Strictly smaller: a piece of exactly the remaining size goes on to the division below with
      // fraction 1.0. There size is at least remaining, so it is not zero.
      if (size < remaining) {
        current->mSpaceIndex = static_cast<unsigned int>(j);
        remaining -= size;
        ++current;
        continue;
      }
      double const fraction = static_cast<double>(remaining) / static_cast<double>(size);
      if (fraction <= kSmallestFraction || fraction > kLargestFraction) break;
      // With 500 bytes remaining and a piece of 1000 bytes and 210 maps, the fraction is 0.5 and
      // 0.45 of the maps, 94, are split off. The margin allows for maps of unequal size.
      auto const n = static_cast<std::size_t>(static_cast<double>(MapCount(*current)) * (fraction - kSafetyMargin));
      // 4 maps at fraction 0.25 give 0.8, cut to 0. Going on would insert an empty piece and try
      // the same one forever.
      if (n == 0) break;
      // The whole piece was counted when the estimates were settled, so its size is replaced by
      // those of its two parts.
      total -= size;
      MapImgDatabase_t first;
      MoveFirstMaps(*current, first, n);
      total += current->MapImgSize();
      total += first.MapImgSize();
      // The first part goes in before the rest and becomes current, so the next round tries it
      // against the same limit.
      current = pieces.insert(current, first);
    }
    if (current == pieces.end()) return;
    // Reached only while pieces are left over. With limits 100 and 2000 and one piece of 1000, the
    // fraction 0.1 is too small to split, so 100 unused bytes are added and the total is 1100.
    if (j + 1 < limits.size()) total += remaining;
  }
}

bool SplitDatabaseImpl(gdb::Database_t const& selection, std::vector<unsigned long long> const& limits,
                       MapImgDatabases_t& pieces, unsigned long long& total) {
  ProcessGuard_t const guard(ProcessLock());
  total = 0;
  GroupAndChunk(selection, pieces);
  try {
    if (!SettleFailedEstimates(pieces, total)) return false;
    AssignToLimits(pieces, limits, total);
  } catch (glo::Exception_t const&) {
    return false;
  }
  return true;
}

}  // namespace mic_split

bool SplitNMapDatabase(gdb::Database_t const& selection, std::vector<unsigned long long> const& limits,
                       MapImgDatabases_t& pieces) {
  while (!pieces.empty()) pieces.pop_back();
  unsigned long long total = 0;
  return mic_split::SplitDatabaseImpl(selection, limits, pieces, total);
}

bool NMapDatabaseSizeEstimate(gdb::Database_t const& selection, std::vector<unsigned long long> const& limits,
                              unsigned long long& total) {
  MapImgDatabases_t pieces;
  total = 0;
  return mic_split::SplitDatabaseImpl(selection, limits, pieces, total);
}

unsigned long long AdditionalFilesSizeEstimate(gdb::Database_t const& selection, gdx::Device_t const& device) {
  std::set<uint32_t> productIds;
  // The set names each product once, however many of its maps are selected.
  for (gdb::Map_t const& map : selection.Maps()) productIds.insert(map.ProductId());
  gdx::AdditionalFiles_t files;
  uint64_t size = 0;
  device.AdditionalFilesInfo(productIds, files, size);
  return size;
}

void UpdateFreeSpaceForRemovedImgs(std::vector<gdx::ImgFileInfo_t> const& files, win::UniqueDeviceId_t const& deviceId,
                                   glo::Optional_t<win::UniqueDeviceId_t> const& cardId,
                                   unsigned long long& deviceFree, glo::Optional_t<unsigned long long>& cardFree) {
  for (gdx::ImgFileInfo_t const& file : files) {
    if (file.device == deviceId) {
      deviceFree += file.size;
    } else if (cardId.IsKnown() && cardFree.IsKnown() && file.device == cardId.Value()) {
      cardFree.Value(cardFree.Value() + file.size);
    }
  }
}

}  // namespace mic
