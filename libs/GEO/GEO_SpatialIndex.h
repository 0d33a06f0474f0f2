// An R-tree index over the entries of a map, each filed under the box that a functor
// gives for its value. Dimension 0 is the latitude, dimension 1 the longitude. A box that
// crosses the 180-degree meridian is filed as two rectangles with the same entry, one
// from its west edge to the largest longitude and one from the smallest longitude to its
// east edge.
#pragma once

#include <list>

#include "BASE_Exception.h"
#include "GEO_BoundingBox.h"
#include "GEO_Box.h"
#include "GEO_RTree.h"
#include "GLO_AutoPtr.h"

namespace geo {

template <class Iterator, class BoxFunctor>
class SpatialIndex_t {
 public:
  using Tree_t = RTree<Iterator, int, 2, double, 8, 4>;
  using List_t = std::list<Iterator>;

  explicit SpatialIndex_t(BoxFunctor const& functor = BoxFunctor()) : mFunctor(functor) {}

  void Insert(Iterator const& entry) {
    ForEachRectangle(entry, [this, &entry](int const* min, int const* max) { mTree.Insert(min, max, entry); });
  }
  // The box is computed from the entry's value as it is now.
  void Remove(Iterator const& entry) {
    ForEachRectangle(entry, [this, &entry](int const* min, int const* max) { mTree.Remove(min, max, entry); });
  }
  void RemoveAll() { mTree.RemoveAll(); }

  // A new list of the entries whose rectangles meet the box, bounds included, in the
  // tree's order. A box across the 180-degree meridian is searched as two boxes, from its
  // west edge to the largest longitude and from one unit east of the smallest longitude to
  // its east edge, appending to the same list without removing repeats: an entry lying
  // exactly on -180 degrees is not met by such a box. An empty box has no corners and
  // throws base::except::OutOfRange_t.
  glo::AutoPtr<List_t> Find(Box_t const& box) const {
    glo::AutoPtr<List_t> list(new List_t);
    if (box.East() >= box.West()) {
      Search(box, list.get());
    } else {
      Search(Box_t(Position_t(box.North(), gcMaxLon), Position_t(box.South(), box.West())), list.get());
      Search(Box_t(Position_t(box.North(), box.East()), Position_t(box.South(), gcMinLon + 1)), list.get());
    }
    return list;
  }

  // One search from the box's south-west to its north-east corner, appending to the list.
  void Search(Box_t const& box, List_t* list) const {
    const int min[2] = {box.SW().Lat(), box.SW().Lon()};
    const int max[2] = {box.NE().Lat(), box.NE().Lon()};
    mTree.Search(min, max, &SearchResultCallback, list);
  }

  static bool SearchResultCallback(Iterator const& entry, void* context) {
    if (!context) ::base::except::Assert_t("libs/GEO/GEO_SpatialIndex.h", 273);
    static_cast<List_t*>(context)->push_back(entry);
    return true;
  }

  Tree_t const& Tree() const { return mTree; }
  BoxFunctor const& Functor() const { return mFunctor; }

 private:
  template <class Action>
  void ForEachRectangle(Iterator const& entry, Action action) {
    const BoundingBox_t box = mFunctor(entry->second);
    if (box.East() >= box.West()) {
      const int min[2] = {box.South(), box.West()};
      const int max[2] = {box.North(), box.East()};
      action(min, max);
    } else {
      const int westMin[2] = {box.South(), box.West()};
      const int westMax[2] = {box.North(), gcMaxLon};
      action(westMin, westMax);
      const int eastMin[2] = {box.South(), gcMinLon};
      const int eastMax[2] = {box.North(), box.East()};
      action(eastMin, eastMax);
    }
  }

  BoxFunctor mFunctor;
  Tree_t mTree;
};

}  // namespace geo
