// An ordered map from key to value together with an R-tree index over the boxes that a
// functor gives for the values (BoundingBox_t operator()(Value const&) const).
//
// Values are reached only as constants: the index files each entry under the box of its
// value, so a value changed in place would leave the entry filed under a stale box. To
// change a value, erase the entry and insert it again.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "GEO_SpatialIndex.h"

namespace geo {

template <class Key, class Value, class BoxFunctor, class Less = std::less<Key>>
class SpatialMap_t {
 public:
  using Map_t = std::map<Key, Value, Less>;
  using value_type = typename Map_t::value_type;
  using const_iterator = typename Map_t::const_iterator;
  using iterator = const_iterator;
  using size_type = typename Map_t::size_type;
  using Index_t = SpatialIndex_t<const_iterator, BoxFunctor>;
  using List_t = std::list<const_iterator>;
  using Groups_t = std::vector<List_t>;

  explicit SpatialMap_t(BoxFunctor const& functor = BoxFunctor()) : mIndex(functor) {}
  // Copies the entries in key order into a fresh index.
  SpatialMap_t(SpatialMap_t const& other) : mIndex(other.mIndex.Functor()) {
    for (value_type const& entry : other.mMap) insert(entry);
  }
  SpatialMap_t& operator=(SpatialMap_t const& other) {
    if (this == &other) return *this;
    clear();
    for (value_type const& entry : other.mMap) insert(entry);
    return *this;
  }
  ~SpatialMap_t() { clear(); }

  const_iterator begin() const { return mMap.begin(); }
  const_iterator end() const { return mMap.end(); }
  size_type size() const { return mMap.size(); }
  bool empty() const { return mMap.empty(); }
  const_iterator find(Key const& key) const { return mMap.find(key); }
  size_type count(Key const& key) const { return mMap.count(key); }

  // Inserts into the map and, only when the key was new, into the index.
  std::pair<const_iterator, bool> insert(value_type const& entry) { return Indexed(mMap.insert(entry)); }
  // As insert, with the entry made in place from the key and the value (no copy of an
  // entry first: a large value is copied once).
  std::pair<const_iterator, bool> emplace(Key const& key, Value const& value) {
    return Indexed(mMap.emplace(key, value));
  }
  std::pair<const_iterator, bool> emplace(Key const& key, Value&& value) {
    return Indexed(mMap.emplace(key, std::move(value)));
  }

  // 0 when the key is absent; otherwise the entry leaves index and map, and 1.
  size_type erase(Key const& key) {
    const const_iterator it = mMap.find(key);
    if (it == mMap.end()) return 0;
    erase(it);
    return 1;
  }
  // The end iterator does nothing.
  void erase(const_iterator it) {
    if (it == mMap.end()) return;
    mIndex.Remove(it);
    mMap.erase(it);
  }

  void clear() {
    mIndex.RemoveAll();
    mMap.clear();
  }

  // A new list of the entries whose index rectangles meet the box (see
  // SpatialIndex_t::Find).
  glo::AutoPtr<List_t> find(Box_t const& box) const { return mIndex.Find(box); }

  // A new list, in the index's order, of one entry per leaf entry reached singly and one
  // representative per subtree no wider than d semicircles in latitude or longitude.
  glo::AutoPtr<List_t> FilterByMinDistance(int d) const {
    const auto values = mIndex.Tree().ValuesFilteredByMinDist(d);
    return glo::AutoPtr<List_t>(new List_t(values->begin(), values->end()));
  }

  // A new array with one list per subtree no wider than d semicircles in latitude and in
  // longitude, in the index's order; empty while the index's root is a leaf.
  glo::AutoPtr<Groups_t> GroupByMinDistance(int d) const {
    const auto groups = mIndex.Tree().ValuesGroupedByMinDist(d);
    glo::AutoPtr<Groups_t> result(new Groups_t);
    result->reserve(groups->size());
    for (auto const& group : *groups) result->emplace_back(group.begin(), group.end());
    return result;
  }

  Index_t const& Index() const { return mIndex; }

 private:
  // Enters a new entry of the map into the index; an entry that was there already is left.
  template <class Result>
  std::pair<const_iterator, bool> Indexed(Result result) {
    if (!result.second) return {result.first, false};
    try {
      mIndex.Insert(result.first);
    } catch (...) {
      mIndex.Remove(result.first);
      mMap.erase(result.first);
      throw;
    }
    return {result.first, true};
  }
  Map_t mMap;
  Index_t mIndex;
};

}  // namespace geo
