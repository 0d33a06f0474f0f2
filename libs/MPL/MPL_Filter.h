// Feature-type filters: which map features a query passes, by 16-bit feature type and, per
// type, a 32-bit mask of subtypes. An inclusive filter passes the types it lists (with the
// listed subtypes), an exclusive one everything else; an empty filter passes everything,
// whichever way it is set. The one filter type of the whole map stack: map queries, the
// time-zone lookup, drawing, the searches and the category menus all take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "MPL_TypeSet.h"

namespace thr {
class Stack_t;
}

namespace mpl {

// One type of a filter with its subtype mask: bit n set means subtype n is listed, all 32
// bits mean every subtype. Subtype numbers count by their low five bits (33 is 1).
class FilterElement_t {
 public:
  // The element of the type with only the one subtype.
  FilterElement_t(uint16_t type, uint8_t subtype) : mType(type), mSubtypes(typeset::SubtypeBit(subtype)) {}
  // The element with every listed subtype; no subtype gives mask 0.
  FilterElement_t(uint16_t type, uint8_t const* subtypes, std::size_t count);
  FilterElement_t(uint16_t type, std::initializer_list<uint8_t> subtypes);

  uint16_t Type() const { return mType; }
  uint32_t Subtypes() const { return mSubtypes; }

  // Adds or removes the bits of a mask (not a subtype number).
  void insert(uint32_t bits) { mSubtypes |= bits; }
  void erase(uint32_t bits) { mSubtypes &= ~bits; }
  bool has(uint8_t subtype) const { return (mSubtypes & typeset::SubtypeBit(subtype)) != 0; }
  bool empty() const { return mSubtypes == 0; }
  void All() { mSubtypes = 0xFFFFFFFFu; }

  // ORs in the mask of an element of the same type (another type is a broken precondition).
  FilterElement_t& operator+=(FilterElement_t const& other);

  // The cross-thread stack form: the mask (4 bytes), then the type (2 bytes).
  void Push(thr::Stack_t& stack) const;
  void Pop(thr::Stack_t& stack);

 private:
  uint16_t mType;
  uint32_t mSubtypes;
};

thr::Stack_t& operator<<(thr::Stack_t& stack, FilterElement_t const& element);
thr::Stack_t& operator>>(thr::Stack_t& stack, FilterElement_t& element);

class Filter_t {
 public:
  // Every test compares with Inclusive; any other value acts as exclusive.
  enum Clusive_t : uint32_t { Exclusive = 0, Inclusive = 1 };

  // The order of the elements: by type alone.
  struct ListPredicate_t {
    bool operator()(FilterElement_t const& a, FilterElement_t const& b) const { return a.Type() < b.Type(); }
  };

  using Elements_t = std::vector<FilterElement_t>;
  using const_iterator = Elements_t::const_iterator;

  explicit Filter_t(Clusive_t clusivity) : mClusivity(clusivity) {}
  // One element, added with insert.
  Filter_t(FilterElement_t const& element, Clusive_t clusivity);
  // Every type from first to last (both included) with every subtype; empty when last is
  // below first.
  Filter_t(uint16_t first, uint16_t last, Clusive_t clusivity);
  // The elements added in order as set insertions: a later element of a type already
  // present is dropped, its mask is not merged.
  Filter_t(FilterElement_t const* elements, std::size_t count, Clusive_t clusivity);
  Filter_t(std::initializer_list<FilterElement_t> elements, Clusive_t clusivity);

  std::size_t size() const { return mElements.size(); }
  bool empty() const { return mElements.empty(); }
  bool exclusive() const { return mClusivity == Exclusive; }
  Clusive_t Clusivity() const { return mClusivity; }
  const_iterator begin() const { return mElements.begin(); }
  const_iterator end() const { return mElements.end(); }

  // Whether the type passes. An exclusive filter fails a type it lists, whatever the mask.
  bool has(uint16_t type) const {
    if (mElements.empty()) return true;
    const bool listed = typeset::Find(mElements, type) != nullptr;
    return mClusivity == Inclusive ? listed : !listed;
  }
  // Whether the type with the subtype passes.
  bool has(uint16_t type, uint8_t subtype) const {
    if (mElements.empty()) return true;
    FilterElement_t const* element = typeset::Find(mElements, type);
    if (mClusivity == Inclusive) return element != nullptr && element->has(subtype);
    return element == nullptr || !element->has(subtype);
  }

  // Adds the element, or ORs its mask into the element of its type. The position of the
  // type's element, and true in both cases.
  std::pair<const_iterator, bool> insert(FilterElement_t const& element) {
    return {typeset::Merge(mElements, element), true};
  }
  std::pair<const_iterator, bool> insert(uint16_t type);
  std::pair<const_iterator, bool> insert(uint16_t type, uint8_t subtype) {
    return insert(FilterElement_t(type, subtype));
  }
  // Clears the element's bits in the element of its type, which goes when none is left.
  void erase(FilterElement_t const& element) { typeset::Clear(mElements, element); }
  void erase(uint16_t type);
  void erase(uint16_t type, uint8_t subtype) { erase(FilterElement_t(type, subtype)); }
  void clear() { mElements.clear(); }
  void make_inclusive() { mClusivity = Inclusive; }
  void make_exclusive() { mClusivity = Exclusive; }

  // Merges the other filter in: its elements are inserted when both have the same
  // clusivity, erased when they differ. This filter keeps its clusivity.
  Filter_t& operator+=(Filter_t const& other);
  // The union of two filters of the same clusivity (another is a broken precondition).
  Filter_t operator+(Filter_t const& other) const;
  // Same clusivity and pairwise the same types and masks.
  bool Equals(Filter_t const& other) const;

  // The cross-thread stack form: the clusivity (4 bytes), the elements in ascending type
  // order, then their count (8 bytes). Pop clears the filter first.
  void Push(thr::Stack_t& stack) const;
  void Pop(thr::Stack_t& stack);

 private:
  Clusive_t mClusivity;
  Elements_t mElements;
};

thr::Stack_t& operator<<(thr::Stack_t& stack, Filter_t const& filter);
thr::Stack_t& operator>>(thr::Stack_t& stack, Filter_t& filter);

// The shared filters of the special feature kinds, built on first use and kept for the
// life of the process.
// Coverage polygons of installed map products.
Filter_t const& BoundingPolyFilter();
// Clip regions of map products.
Filter_t const& ClipRegionFilter();
// The card extents that drawing reads at start.
Filter_t const& CardExtentsFilter();
// Contour lines: whether a map has elevation data.
Filter_t const& AllContourLineFilter();
// The city points of base maps.
Filter_t const& CityPointFilter();
// The points that drawing leaves out.
Filter_t const& ExcludePointFilter();
// The depth points that drawing leaves out.
Filter_t const& ExcludeDepthFilter();

}  // namespace mpl
