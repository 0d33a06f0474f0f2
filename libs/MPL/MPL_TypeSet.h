// The storage that the map filters share: elements kept sorted by type, at most one per
// type, in a plain vector. A lookup is a binary search over contiguous memory; the
// filters of a map query have at most a few hundred elements and are built once, so an
// insertion that moves the elements behind it costs less than a tree's node per element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace mpl::typeset {

// The position of the first element whose type is not below `type`.
template <class Element, class Type>
typename std::vector<Element>::const_iterator LowerBound(std::vector<Element> const& elements, Type type) {
  std::size_t low = 0;
  std::size_t count = elements.size();
  while (count > 0) {
    const std::size_t half = count / 2;
    if (elements[low + half].Type() < type) {
      low += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return elements.begin() + static_cast<std::ptrdiff_t>(low);
}

// The element of the type, or null.
template <class Element, class Type>
Element const* Find(std::vector<Element> const& elements, Type type) {
  const auto it = LowerBound(elements, type);
  return it != elements.end() && it->Type() == type ? &*it : nullptr;
}

// Adds the element when its type is absent; an element of that type already present
// stays as it is. The position of the type's element and whether it was added.
template <class Element>
std::pair<typename std::vector<Element>::const_iterator, bool> AddIfAbsent(std::vector<Element>& elements,
                                                                        Element const& element) {
  auto it = LowerBound(elements, element.Type());
  if (it != elements.end() && it->Type() == element.Type()) return {it, false};
  return {elements.insert(it, element), true};
}

// Adds the element, or ORs its mask into the element of its type (which keeps its other
// fields). The position of the type's element.
template <class Element>
typename std::vector<Element>::const_iterator Merge(std::vector<Element>& elements, Element const& element) {
  auto it = LowerBound(elements, element.Type());
  if (it != elements.end() && it->Type() == element.Type()) {
    auto& existing = elements[static_cast<std::size_t>(it - elements.begin())];
    existing.insert(element.Subtypes());
    return it;
  }
  return elements.insert(it, element);
}

// Clears the element's mask bits in the element of its type; that element goes when
// no bit is left. An absent type changes nothing.
template <class Element>
void Clear(std::vector<Element>& elements, Element const& element) {
  auto it = LowerBound(elements, element.Type());
  if (it == elements.end() || it->Type() != element.Type()) return;
  auto& existing = elements[static_cast<std::size_t>(it - elements.begin())];
  existing.erase(element.Subtypes());
  if (existing.empty()) elements.erase(it);
}

// The mask bit of a subtype number: only its low five bits count.
inline uint32_t SubtypeBit(unsigned subtype) { return uint32_t{1} << (subtype & 31u); }

}  // namespace mpl::typeset
