/*
 * Builds, merges, compares and streams the feature-type filters, and defines the shared ones. A
 * filter holds one element per type in ascending type order, and the typeset helpers, the
 * comparison and the stack form all work on that list. The stack is last in, first out, so each
 * Pop reads in the reverse order of its Push, and the two must change together.
 */
#include "MPL_Filter.h"

#include "BASE_Exception.h"
#include "THR_Stack.h"

namespace mpl {
namespace mpl_filter {

FilterElement_t AllSubtypes(uint16_t type) {
  FilterElement_t element(type, nullptr, 0);
  element.All();
  return element;
}

}  // namespace mpl_filter

FilterElement_t::FilterElement_t(uint16_t type, uint8_t const* subtypes, std::size_t count)
    : mType(type), mSubtypes(0) {
  // Bits are ORed in, so a repeated subtype changes nothing: {0, 1, 2} gives mask 7.
  for (std::size_t i = 0; i < count; ++i) mSubtypes |= typeset::SubtypeBit(subtypes[i]);
}

FilterElement_t::FilterElement_t(uint16_t type, std::initializer_list<uint8_t> subtypes)
    : FilterElement_t(type, subtypes.begin(), subtypes.size()) {}

FilterElement_t& FilterElement_t::operator+=(FilterElement_t const& other) {
  // A mask has meaning only for its own type, so elements of different types cannot be merged.
  BASE_ASSERT(other.mType == mType);
  mSubtypes |= other.mSubtypes;
  return *this;
}

void FilterElement_t::Push(thr::Stack_t& stack) const {
  stack << static_cast<unsigned int>(mSubtypes) << static_cast<unsigned short>(mType);
}

void FilterElement_t::Pop(thr::Stack_t& stack) {
  unsigned short type = 0;
  unsigned int subtypes = 0;
  stack >> type >> subtypes;
  mType = type;
  mSubtypes = subtypes;
}

thr::Stack_t& operator<<(thr::Stack_t& stack, FilterElement_t const& element) {
  element.Push(stack);
  return stack;
}

thr::Stack_t& operator>>(thr::Stack_t& stack, FilterElement_t& element) {
  element.Pop(stack);
  return stack;
}

Filter_t::Filter_t(FilterElement_t const& element, Clusive_t clusivity) : mClusivity(clusivity) {
  insert(element);
}

Filter_t::Filter_t(uint16_t first, uint16_t last, Clusive_t clusivity) : mClusivity(clusivity) {
  // Without this return a negative difference would wrap when cast: last two below first would ask
  // reserve for the largest std::size_t.
  if (last < first) return;
  mElements.reserve(static_cast<std::size_t>(last - first) + 1);
  // Counted in a wider type so that a range ending at 0xFFFF ends.
  for (uint32_t type = first; type <= last; ++type) {
    // Appending is enough here, since the loop yields each type once and in ascending order.
    mElements.push_back(mpl_filter::AllSubtypes(static_cast<uint16_t>(type)));
  }
}

Filter_t::Filter_t(FilterElement_t const* elements, std::size_t count, Clusive_t clusivity)
    : mClusivity(clusivity) {
  for (std::size_t i = 0; i < count; ++i) typeset::AddIfAbsent(mElements, elements[i]);
}

Filter_t::Filter_t(std::initializer_list<FilterElement_t> elements, Clusive_t clusivity)
    : Filter_t(elements.begin(), elements.size(), clusivity) {}

std::pair<Filter_t::const_iterator, bool> Filter_t::insert(uint16_t type) {
  return insert(mpl_filter::AllSubtypes(type));
}

void Filter_t::erase(uint16_t type) { erase(mpl_filter::AllSubtypes(type)); }

Filter_t& Filter_t::operator+=(Filter_t const& other) {
  // A copy first: the other filter may be this one.
  const Elements_t elements = other.mElements;
  // Compared through Inclusive, so two different values that both act as exclusive still count as
  // the same clusivity.
  const bool sameClusivity = (mClusivity == Inclusive) == (other.mClusivity == Inclusive);
  for (FilterElement_t const& element : elements) {
    if (sameClusivity) {
      insert(element);
    } else {
      // For example, an inclusive filter with 0x49 at mask 7, given an exclusive one with 0x49 at
      // mask 2, keeps mask 5. If the last element goes this way, the filter is empty and passes
      // everything, not nothing.
      erase(element);
    }
  }
  return *this;
}

Filter_t Filter_t::operator+(Filter_t const& other) const {
  BASE_ASSERT(mClusivity == other.mClusivity);
  Filter_t sum(mClusivity);
  // The sum starts empty with the shared clusivity, so both merges insert, and masks of a type
  // found in both operands are ORed.
  sum += *this;
  sum += other;
  return sum;
}

bool Filter_t::Equals(Filter_t const& other) const {
  if (mClusivity != other.mClusivity || mElements.size() != other.mElements.size()) return false;
  // Comparing by index works because equal sets of types stand in the same order in both lists.
  for (std::size_t i = 0; i < mElements.size(); ++i) {
    if (mElements[i].Type() != other.mElements[i].Type() ||
        mElements[i].Subtypes() != other.mElements[i].Subtypes()) {
      return false;
    }
  }
  return true;
}

void Filter_t::Push(thr::Stack_t& stack) const {
  stack << static_cast<unsigned int>(mClusivity);
  for (FilterElement_t const& element : mElements) element.Push(stack);
  // The count goes on last so that Pop finds it on top and knows how many elements to take off.
  stack << static_cast<unsigned long>(mElements.size());
}

void Filter_t::Pop(thr::Stack_t& stack) {
  clear();
  unsigned long count = 0;
  stack >> count;
  for (unsigned long i = 0; i < count; ++i) {
    // The type and mask given here only construct the element; its Pop overwrites both.
    FilterElement_t element = mpl_filter::AllSubtypes(0);
    element.Pop(stack);
    // Elements come off with the highest type first, so they are placed by type instead of
    // appended.
    typeset::AddIfAbsent(mElements, element);
  }
  unsigned int clusivity = 0;
  stack >> clusivity;
  mClusivity = static_cast<Clusive_t>(clusivity);
}

thr::Stack_t& operator<<(thr::Stack_t& stack, Filter_t const& filter) {
  filter.Push(stack);
  return stack;
}

thr::Stack_t& operator>>(thr::Stack_t& stack, Filter_t& filter) {
  filter.Pop(stack);
  return stack;
}

Filter_t const& BoundingPolyFilter() {
  static const Filter_t filter({mpl_filter::AllSubtypes(0x4A), FilterElement_t(0x8D, uint8_t{0})},
                               Filter_t::Inclusive);
  return filter;
}

Filter_t const& ClipRegionFilter() {
  // Type 0x8D is also in BoundingPolyFilter, there with subtype 0 (mask 1) and here with subtype 1
  // (mask 2). Only the test that takes a subtype tells the two apart.
  static const Filter_t filter({mpl_filter::AllSubtypes(0x4B), FilterElement_t(0x8D, uint8_t{1})},
                               Filter_t::Inclusive);
  return filter;
}

Filter_t const& CardExtentsFilter() {
  static const Filter_t filter(FilterElement_t(0x81, uint8_t{6}), Filter_t::Inclusive);
  return filter;
}

Filter_t const& AllContourLineFilter() {
  static const Filter_t filter({mpl_filter::AllSubtypes(0x20), mpl_filter::AllSubtypes(0x21),
                                mpl_filter::AllSubtypes(0x22), FilterElement_t(0x49, {0, 1, 2})},
                               Filter_t::Inclusive);
  return filter;
}

Filter_t const& CityPointFilter() {
  // The lambda lets the list be built by a loop and still initialize the static just once. It
  // yields 14 elements: 13 from the loop and 0x114.
  static const Filter_t filter = [] {
    std::vector<FilterElement_t> elements;
    for (uint16_t type = 0x01; type <= 0x0D; ++type) elements.push_back(mpl_filter::AllSubtypes(type));
    elements.push_back(mpl_filter::AllSubtypes(0x114));
    return Filter_t(elements.data(), elements.size(), Filter_t::Inclusive);
  }();
  return filter;
}

Filter_t const& ExcludePointFilter() {
  // For 0x108 only subtype 1 is left out when the subtype is given; asked by type alone, the
  // filter fails 0x108 altogether.
  static const Filter_t filter({mpl_filter::AllSubtypes(0x100), FilterElement_t(0x108, uint8_t{1}),
                                mpl_filter::AllSubtypes(0x139), mpl_filter::AllSubtypes(0x13A)},
                               Filter_t::Exclusive);
  return filter;
}

Filter_t const& ExcludeDepthFilter() {
  static const Filter_t filter({FilterElement_t(0x103, uint8_t{1})}, Filter_t::Exclusive);
  return filter;
}

}  // namespace mpl
