// Translation tables between the codes of a file or device protocol and the model's
// enumerations, sorted constant lookup tables with a default value, the begin-and-end
// range over search results that a source produces one at a time, and the older
// libraries' form of the range clamp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "GLO_Optional.h"

namespace glo {

// Two columns in insertion order; within one table no two first values and no two second
// values are equal under PredA and PredB.
template <class A, class B, class PredA = std::equal_to<A>, class PredB = std::equal_to<B>>
class TwoWayLookupTable_t {
 public:
  using Pair_t = std::pair<A, B>;
  using const_iterator = typename std::vector<Pair_t>::const_iterator;

  TwoWayLookupTable_t(const Pair_t* pairs, size_t count) { InsertRange(pairs, pairs + count); }
  virtual ~TwoWayLookupTable_t() = default;

  // Appends the pairs in order; a pair that repeats a first or a second value is a broken
  // precondition.
  template <class It>
  void InsertRange(It first, It last) {
    for (; first != last; ++first) {
      if (FindByFirst(first->first) != end() || FindBySecond(first->second) != end())
        ::base::except::Assert_t("libs/GLO/GLO_TwoWayLookupTable", 208);
      mTable.push_back(*first);
    }
  }

  // The first entry whose first (second) value matches, or end(). Linear.
  const_iterator FindByFirst(const A& a) const {
    return std::find_if(mTable.begin(), mTable.end(), [&](const Pair_t& p) { return PredA()(p.first, a); });
  }
  const_iterator FindBySecond(const B& b) const {
    return std::find_if(mTable.begin(), mTable.end(), [&](const Pair_t& p) { return PredB()(p.second, b); });
  }

  const_iterator begin() const { return mTable.begin(); }
  const_iterator end() const { return mTable.end(); }
  size_t size() const { return mTable.size(); }

 private:
  std::vector<Pair_t> mTable;
};

// A default value and pairs sorted by key. The value type may itself be a LookupTable_t.
template <class K, class V>
class LookupTable_t {
 public:
  using Pair_t = std::pair<K, V>;

  LookupTable_t(const V& defaultValue, const Pair_t* pairs, size_t count)
      : mDefault(defaultValue), mPairs(pairs, pairs + count) {
    std::stable_sort(mPairs.begin(), mPairs.end(), [](const Pair_t& a, const Pair_t& b) { return a.first < b.first; });
  }

  // The value of the key, or the default value when the key is absent.
  const V& find(const K& key) const {
    auto it = std::lower_bound(mPairs.begin(), mPairs.end(), key,
                               [](const Pair_t& p, const K& k) { return p.first < k; });
    if (it != mPairs.end() && !(key < it->first)) return it->second;
    return mDefault;
  }

 private:
  V mDefault;
  std::vector<Pair_t> mPairs;
};

// The start of a search: a source and its member function that takes a workspace and the
// criteria and returns a new heap item, or null when nothing is found.
template <class Item, class Workspace, class Criteria, class Source>
class GetFirst_t {
 public:
  using Function_t = Item* (Source::*)(Workspace&, const Criteria&);
  GetFirst_t(Source* source, Function_t function) : mSource(source), mFunction(function) {}
  Item* operator()(Workspace& workspace, const Criteria& criteria) const {
    return (mSource->*mFunction)(workspace, criteria);
  }

 private:
  Source* mSource;
  Function_t mFunction;
};

// The continuation of a search: replaces or frees the current item, setting it to null at
// the end.
template <class Item, class Workspace, class Source>
class GetNext_t {
 public:
  using Function_t = void (Source::*)(Item*&, Workspace&);
  GetNext_t(Source* source, Function_t function) : mSource(source), mFunction(function) {}
  void operator()(Item*& item, Workspace& workspace) const { (mSource->*mFunction)(item, workspace); }

 private:
  Source* mSource;
  Function_t mFunction;
};

// An iterator over search results. Iterators compare by their current item, so every
// iterator that has reached the end equals the end iterator.
template <class Item, class Workspace, class Criteria, class GetFirst, class GetNext>
class SearchIter_t {
 public:
  // Starts the search with a fresh workspace.
  SearchIter_t(const GetFirst& first, const GetNext& next, const Criteria& criteria)
      : mNext(next), mWorkspace(), mItem(nullptr) {
    mItem = first(mWorkspace, criteria);
  }
  // An iterator at the end.
  explicit SearchIter_t(const GetNext& next) : mNext(next), mWorkspace(), mItem(nullptr) {}
  SearchIter_t(const SearchIter_t& o)
      : mNext(o.mNext), mWorkspace(o.mWorkspace), mItem(o.mItem ? new Item(*o.mItem) : nullptr) {}
  SearchIter_t& operator=(const SearchIter_t& o) {
    if (&o == this) return *this;
    Destroy();
    mNext = o.mNext;
    mWorkspace = o.mWorkspace;
    mItem = o.mItem ? new Item(*o.mItem) : nullptr;
    return *this;
  }
  virtual ~SearchIter_t() { Destroy(); }

  SearchIter_t& operator++() {
    if (mItem != nullptr) mNext(mItem, mWorkspace);
    return *this;
  }
  Item& operator*() const { return *mItem; }
  Item* operator->() const { return mItem; }
  bool operator==(const SearchIter_t& o) const { return mItem == o.mItem; }
  bool operator!=(const SearchIter_t& o) const { return mItem != o.mItem; }

  void Destroy() {
    delete mItem;
    mItem = nullptr;
  }

 private:
  GetNext mNext;
  Workspace mWorkspace;
  Item* mItem;
};

// The results of one search: the first iterator, started at construction, and the end.
template <class Item, class Workspace, class Criteria, class Source>
class FoundItems_t {
 public:
  using First_t = GetFirst_t<Item, Workspace, Criteria, Source>;
  using Next_t = GetNext_t<Item, Workspace, Source>;
  using iterator = SearchIter_t<Item, Workspace, Criteria, First_t, Next_t>;

  FoundItems_t(const Criteria& criteria, Source* source, typename First_t::Function_t start,
               typename Next_t::Function_t next)
      : mSource(source),
        mStart(start),
        mNext(next),
        mFirst(First_t(source, start), Next_t(source, next), criteria),
        mEnd(Next_t(source, next)) {}

  iterator begin() const { return mFirst; }
  iterator end() const { return mEnd; }
  bool empty() const { return mFirst == mEnd; }

 private:
  Source* mSource;
  typename First_t::Function_t mStart;
  typename Next_t::Function_t mNext;
  iterator mFirst;
  iterator mEnd;
};

// The minimum when known and greater than the value, else the maximum when known and
// less than the value, else the value.
double AdjustToRange(double value, const Optional_t<double>& lower, const Optional_t<double>& upper);

}  // namespace glo
