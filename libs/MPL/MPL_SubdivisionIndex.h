// The subdivisions that the engine's area walk visits at one level, held for point queries:
// the walk once over the whole level gives every subdivision it can reach, in its order, each
// with the boxes it tests on the way down (the subdivision's own and its ancestors'); a grid
// over the subdivisions' boxes then gives, for a point, the subdivisions that the walk of a
// search box at that point visits, in the same order, without walking the tree. The tests are
// the engine's own box tests, so the answer is the walk's, not an approximation of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MDB_Coordinates.h"

struct MDB_work_area_tag_type;

namespace mpl {

class SubdivisionIndex_t {
 public:
  // Walks the work area's current level with its area filter and exclusion box, the search
  // box taken as the whole world (left so: the caller sets its own before its next query).
  // False, and empty, when the walk fails or the index would pass its bound in memory.
  bool Build(MDB_work_area_tag_type* wa);
  bool Built() const { return mBuilt; }
  void Clear();

  // Whether the index can answer for the boxes: the search box a single position within the
  // poles, the exclusion box the one the index was built with.
  bool Answers(MDB_bbox_type const& search, MDB_bbox_type const& exclusion) const;

  // A value the caller keeps for each subdivision, handed to visit beside it (kNoTag until
  // set; Build and ClearTags reset every one): where the caller keeps what it read of the
  // subdivision, found without a search of its own.
  static constexpr uint64_t kNoTag = ~uint64_t{0};
  void Tag(uint16_t number, uint64_t tag);
  void ClearTags();

  // Calls visit(subdivision, tag) for each subdivision the walk visits for the search box
  // (one that Answers), in the walk's order, until visit returns false; false then.
  template <class Visit>
  bool ForEach(MDB_bbox_type const& search, Visit visit) const {
    Cell_t const& cell = mCells[CellOf(search.south, search.west)];
    uint16_t const* const entries = cell.count <= Cell_t::kInline ? cell.entries : mOverflow.data() + cell.first;
    // The candidates lie apart in memory: fetched at once rather than one after the other.
    for (uint32_t k = 0; k < cell.count; ++k) __builtin_prefetch(&mSubdivisions[entries[k]]);
    for (uint32_t k = 0; k < cell.count; ++k) {
      uint16_t const i = entries[k];
      if (!Visits(i, search)) continue;
      if (!visit(mSubdivisions[i].number, mSubdivisions[i].tag)) return false;
    }
    return true;
  }

  // The walk's box test (MDB_bbxs_ovrlp) for a search box that is a single position: with a
  // box of no width the other box is always the wider one, and the test is whether the
  // position lies in its latitudes and in its arc of longitudes from west to east.
  static bool HoldsPosition(MDB_bbox_type const& box, int32_t lat, int32_t lon) {
    return box.south <= lat && lat <= box.north &&
           static_cast<uint32_t>(lon) - static_cast<uint32_t>(box.west) <=
               static_cast<uint32_t>(box.east) - static_cast<uint32_t>(box.west);
  }

  std::size_t Size() const { return mSubdivisions.size(); }
  std::size_t Bytes() const;

 private:
  struct Subdivision_t {
    MDB_bbox_type box;  // its own, which the grid's cells are taken from
    // Its ancestors' boxes in mBoxes: those that do not hold the whole of its own (one that
    // does lets through every position its own lets through, and is not tested).
    uint32_t first;
    uint16_t ancestors;
    uint16_t number;
    uint64_t tag;
  };
  static std::size_t CellOf(int32_t lat, int32_t lon);
  bool Visits(uint16_t index, MDB_bbox_type const& search) const;

  bool mBuilt = false;
  MDB_bbox_type mExclusion;
  std::vector<Subdivision_t> mSubdivisions;  // in the walk's order
  std::vector<MDB_bbox_type> mBoxes;        // the ancestors' boxes of each, in turn
  // A cell of the grid: the subdivisions whose boxes meet it, in the walk's order, in the
  // cell itself when they are few (one memory read less), else in mOverflow from first.
  struct Cell_t {
    static constexpr uint16_t kInline = 5;
    uint32_t first = 0;
    uint16_t count = 0;
    uint16_t entries[kInline] = {};
  };
  std::vector<Cell_t> mCells;
  std::vector<uint16_t> mOverflow;
  std::vector<uint16_t> mIndexOf;      // per subdivision number, its index; kNone when not walked
  static constexpr uint16_t kNone = 0xFFFF;
};

}  // namespace mpl
