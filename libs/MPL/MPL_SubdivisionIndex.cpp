#include "MPL_SubdivisionIndex.h"

#include <limits>
#include <unordered_map>

#include "MDB_Areas.h"
#include "MDB_Frame.h"

namespace mpl {

namespace mpl_subdivision_index {

// Cells of 2^23 semicircles (about 0.7 degrees): 257 rows from pole to pole, 512 columns.
constexpr int kShift = 23;
constexpr std::size_t kRows = (std::size_t{1} << (31 - kShift)) + 1;
constexpr std::size_t kColumns = std::size_t{1} << (32 - kShift);
constexpr int32_t kPole = 1 << 30;
// At most this many cell entries (16 MB): a level of boxes so large or so many that the grid
// would grow past it is left to the walk.
constexpr std::size_t kMaxEntries = std::size_t{1} << 23;

std::size_t Row(int32_t lat) { return static_cast<std::size_t>((int64_t{lat} + kPole) >> kShift); }
// Longitudes in the frame that starts at -180 degrees.
uint32_t Shifted(int32_t lon) { return static_cast<uint32_t>(lon) ^ 0x80000000u; }

// Whether every position the inner box lets through the walk's test, the outer one lets
// through too: the inner latitudes within the outer ones, the inner arc of longitudes within
// the outer arc. An inner box without latitudes lets nothing through.
bool HoldsWhole(MDB_bbox_type const& outer, MDB_bbox_type const& inner) {
  if (inner.south > inner.north) return true;
  if (inner.south < outer.south || inner.north > outer.north) return false;
  uint64_t const offset = static_cast<uint32_t>(inner.west) - static_cast<uint32_t>(outer.west);
  uint64_t const innerWidth = static_cast<uint32_t>(inner.east) - static_cast<uint32_t>(inner.west);
  uint64_t const outerWidth = static_cast<uint32_t>(outer.east) - static_cast<uint32_t>(outer.west);
  return offset + innerWidth <= outerWidth;
}

bool SameBox(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.north == b.north && a.east == b.east && a.south == b.south && a.west == b.west;
}

// Calls cell(index) for each cell that a position inside the box can fall in.
template <class Cell>
void ForEachCell(MDB_bbox_type const& box, Cell cell) {
  if (box.south > box.north || box.south > kPole || box.north < -kPole) return;
  std::size_t const first = Row(box.south < -kPole ? -kPole : box.south);
  std::size_t const last = Row(box.north > kPole ? kPole : box.north);
  uint64_t const west = Shifted(box.west);
  uint64_t const east = west + (static_cast<uint32_t>(box.east) - static_cast<uint32_t>(box.west));
  uint64_t const columns = (east >> kShift) - (west >> kShift) + 1;
  std::size_t const count = columns >= kColumns ? kColumns : static_cast<std::size_t>(columns);
  std::size_t const start = columns >= kColumns ? 0 : static_cast<std::size_t>(west >> kShift);
  for (std::size_t row = first; row <= last; ++row) {
    for (std::size_t k = 0; k < count; ++k) cell(row * kColumns + (start + k) % kColumns);
  }
}

}  // namespace mpl_subdivision_index

void SubdivisionIndex_t::Clear() {
  mBuilt = false;
  mSubdivisions.clear();
  mSubdivisions.shrink_to_fit();
  mBoxes.clear();
  mBoxes.shrink_to_fit();
  mCells.clear();
  mCells.shrink_to_fit();
  mOverflow.clear();
  mOverflow.shrink_to_fit();
  mIndexOf.clear();
  mIndexOf.shrink_to_fit();
}

void SubdivisionIndex_t::Tag(uint16_t number, uint64_t tag) {
  if (mBuilt && mIndexOf[number] != kNone) mSubdivisions[mIndexOf[number]].tag = tag;
}

void SubdivisionIndex_t::ClearTags() {
  for (Subdivision_t& subdivision : mSubdivisions) subdivision.tag = kNoTag;
}

bool SubdivisionIndex_t::Build(MDB_work_area_tag_type* wa) {
  using namespace mpl_subdivision_index;
  Clear();
  mExclusion = wa->excl_bbox;
  // Every box meets this one: all latitudes, and a longitude span of 2^32 - 1.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  wa->srch_bbox = MDB_bbox_type{kMax, kMax, kMin, kMin};

  // The walk, with the ancestors it tested for each subdivision it returns: at each level
  // above, the subdivision it stands on (levels without subdivisions are passed over, as the
  // walk passes over them).
  std::vector<uint16_t> ancestors;
  mIndexOf.assign(std::size_t{1} << 16, kNone);
  int const top = wa->max_lvl;
  for (unsigned s = MDB_get_1st_area_rgn(wa);; s = MDB_get_nxt_area_rgn(wa)) {
    if (s == MDB_NONE) break;
    // A subdivision the walk returns twice is a broken table: left to the walk.
    if (s != MDB_OK || mSubdivisions.size() >= kNone || mIndexOf[wa->rgn_num] != kNone) {
      Clear();
      return false;
    }
    mIndexOf[wa->rgn_num] = static_cast<uint16_t>(mSubdivisions.size());
    Subdivision_t subdivision{wa->rgn_bbox, static_cast<uint32_t>(ancestors.size()), 0, wa->rgn_num, kNoTag};
    for (int level = wa->rgn_lvl + 1; level <= top;) {
      while (level <= top && wa->lvl_first_subdiv[level] == 0) ++level;
      if (level > top || level > 8) break;
      ancestors.push_back(static_cast<uint16_t>(wa->lvl_rgn[level]));
      ++subdivision.ancestors;
      ++level;
    }
    mSubdivisions.push_back(subdivision);
  }
  // The ancestors' boxes, read once each after the walk; of each subdivision's, those that
  // do not hold its own box whole.
  std::unordered_map<uint16_t, MDB_bbox_type> boxes;
  for (Subdivision_t& subdivision : mSubdivisions) {
    uint32_t const first = subdivision.first;
    uint16_t const count = subdivision.ancestors;
    subdivision.first = static_cast<uint32_t>(mBoxes.size());
    subdivision.ancestors = 0;
    for (uint16_t a = 0; a < count; ++a) {
      uint16_t const number = ancestors[first + a];
      auto at = boxes.find(number);
      if (at == boxes.end()) {
        MDB_bbox_type box;
        if (MDB_get_rgn_bbox(wa, &box, number) != MDB_OK) {
          Clear();
          return false;
        }
        at = boxes.emplace(number, box).first;
      }
      if (HoldsWhole(at->second, subdivision.box)) continue;
      mBoxes.push_back(at->second);
      ++subdivision.ancestors;
    }
  }

  // The grid over the subdivisions' own boxes: a position that one of the walk's tests lets
  // through lies in its subdivision's box.
  std::vector<uint32_t> counts(kRows * kColumns, 0);
  std::size_t entries = 0;
  for (Subdivision_t const& subdivision : mSubdivisions) {
    ForEachCell(subdivision.box, [&](std::size_t cell) {
      ++counts[cell];
      ++entries;
    });
    if (entries > kMaxEntries) {
      Clear();
      return false;
    }
  }
  mCells.assign(kRows * kColumns, Cell_t{});
  std::size_t overflow = 0;
  for (std::size_t cell = 0; cell < counts.size(); ++cell) {
    if (counts[cell] > std::numeric_limits<uint16_t>::max()) {
      Clear();
      return false;
    }
    if (counts[cell] > Cell_t::kInline) {
      mCells[cell].first = static_cast<uint32_t>(overflow);
      overflow += counts[cell];
    }
  }
  mOverflow.resize(overflow);
  for (std::size_t i = 0; i < mSubdivisions.size(); ++i) {
    ForEachCell(mSubdivisions[i].box, [&](std::size_t index) {
      Cell_t& cell = mCells[index];
      uint16_t* const entries = counts[index] <= Cell_t::kInline ? cell.entries : mOverflow.data() + cell.first;
      entries[cell.count++] = static_cast<uint16_t>(i);
    });
  }
  mBuilt = true;
  return true;
}

bool SubdivisionIndex_t::Answers(MDB_bbox_type const& search, MDB_bbox_type const& exclusion) const {
  using namespace mpl_subdivision_index;
  return mBuilt && search.north == search.south && search.east == search.west && search.south >= -kPole &&
         search.south <= kPole && SameBox(exclusion, mExclusion);
}

std::size_t SubdivisionIndex_t::CellOf(int32_t lat, int32_t lon) {
  using namespace mpl_subdivision_index;
  return Row(lat) * kColumns + (Shifted(lon) >> kShift);
}

bool SubdivisionIndex_t::Visits(uint16_t index, MDB_bbox_type const& search) const {
  Subdivision_t const& subdivision = mSubdivisions[index];
  if (!HoldsPosition(subdivision.box, search.south, search.west)) return false;
  MDB_bbox_type const* const ancestors = mBoxes.data() + subdivision.first;
  for (uint16_t b = 0; b < subdivision.ancestors; ++b) {
    if (!HoldsPosition(ancestors[b], search.south, search.west)) return false;
  }
  return true;
}

std::size_t SubdivisionIndex_t::Bytes() const {
  return mSubdivisions.capacity() * sizeof(Subdivision_t) + mBoxes.capacity() * sizeof(MDB_bbox_type) +
         mCells.capacity() * sizeof(Cell_t) + (mOverflow.capacity() + mIndexOf.capacity()) * sizeof(uint16_t);
}

}  // namespace mpl
