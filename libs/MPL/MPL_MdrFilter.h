// Directory filters: the feature groups, and per group the subtypes, that a feature search
// over the search index of a map family looks for. Types are 8-bit and the filter is always
// inclusive: an empty filter lets nothing through (unlike the feature-type filter).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MPL_TypeSet.h"

namespace mpl {

// One group of a directory filter. The search index reads an array of these in place and
// uses their work fields as scratch space during a feature search, so the layout is fixed:
// 16 bytes of work fields, the group (1 byte, then padding), the subtype mask (4 bytes),
// 4 bytes of work fields; 28 bytes in all, native byte order. Work fields are zero in a
// new element.
class MdrFilterElement_t {
 public:
  MdrFilterElement_t(uint8_t type, uint32_t subtypes) : mType(type), mSubtypes(subtypes) {}
  MdrFilterElement_t(uint8_t type, uint8_t subtype) : mType(type), mSubtypes(typeset::SubtypeBit(subtype)) {}
  // The element with every listed subtype; a count of 0 gives mask 0.
  MdrFilterElement_t(uint8_t type, uint8_t const* subtypes, std::size_t count);

  uint8_t Type() const { return mType; }
  uint32_t Subtypes() const { return mSubtypes; }
  bool has(uint8_t subtype) const { return (mSubtypes & typeset::SubtypeBit(subtype)) != 0; }
  void insert(uint32_t bits) { mSubtypes |= bits; }
  void erase(uint32_t bits) { mSubtypes &= ~bits; }
  bool empty() const { return mSubtypes == 0; }
  void All() { mSubtypes = 0xFFFFFFFFu; }
  // ORs in the mask of an element of the same type (another type is a broken precondition).
  MdrFilterElement_t& operator+=(MdrFilterElement_t const& other);
  bool LessThan(MdrFilterElement_t const& other) const { return mType < other.mType; }

 private:
  // Work fields of the search index: current entry, feature at it, first entry and length
  // of the element's run.
  int32_t mPosition = 0;
  uint32_t mFeature = 0;
  int32_t mRunStart = 0;
  uint32_t mRunCount = 0;
  uint8_t mType;
  uint32_t mSubtypes;
  // Work fields of the search index: type code of the type-list search, subtype of the
  // current match, whether the direction is exhausted.
  int16_t mTypeCode = 0;
  uint8_t mMatchSubtype = 0;
  uint8_t mExhausted = 0;
};

static_assert(sizeof(MdrFilterElement_t) == 28, "the search index reads the element in this layout");

inline bool operator<(MdrFilterElement_t const& a, MdrFilterElement_t const& b) { return a.LessThan(b); }

class MdrFilter_t {
 public:
  using Elements_t = std::vector<MdrFilterElement_t>;
  using const_iterator = Elements_t::const_iterator;

  MdrFilter_t() = default;
  // One element, added with insert.
  explicit MdrFilter_t(MdrFilterElement_t const& element) { insert(element); }
  // Every type from first to last (both included) with every subtype; empty when last is
  // below first.
  MdrFilter_t(uint8_t first, uint8_t last);
  // Set insertions in order: a later element of a type already present is dropped.
  MdrFilter_t(MdrFilterElement_t const* elements, std::size_t count);

  const_iterator begin() const { return mElements.begin(); }
  const_iterator end() const { return mElements.end(); }
  std::size_t size() const { return mElements.size(); }
  bool empty() const { return mElements.empty(); }

  bool has(uint8_t type) const { return typeset::Find(mElements, type) != nullptr; }
  bool has(uint8_t type, uint8_t subtype) const {
    MdrFilterElement_t const* element = typeset::Find(mElements, type);
    return element != nullptr && element->has(subtype);
  }

  // Adds the element, or ORs its mask into the element of its type.
  void insert(MdrFilterElement_t const& element) { typeset::Merge(mElements, element); }
  void insert(uint8_t type) { insert(MdrFilterElement_t(type, uint32_t{0xFFFFFFFFu})); }
  void insert(uint8_t type, uint8_t subtype) { insert(MdrFilterElement_t(type, subtype)); }
  // Clears the element's bits in the element of its type, which goes when none is left.
  void erase(MdrFilterElement_t const& element) { typeset::Clear(mElements, element); }
  void erase(uint8_t type) { erase(MdrFilterElement_t(type, uint32_t{0xFFFFFFFFu})); }
  void erase(uint8_t type, uint8_t subtype) { erase(MdrFilterElement_t(type, subtype)); }

  // Every type of either filter; a type of both keeps this filter's element unchanged.
  MdrFilter_t operator+(MdrFilter_t const& other) const;
  // Adds the other's elements whose types are absent here.
  MdrFilter_t& operator+=(MdrFilter_t const& other);

 private:
  Elements_t mElements;
};

}  // namespace mpl
