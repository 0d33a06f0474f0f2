/*
 * Builds directory filters from type ranges or element lists and joins them; joining compares
 * types alone, so subtype masks are merged only by insert and by the element's own +=.
 */
#include "MPL_MdrFilter.h"

#include "BASE_Exception.h"

namespace mpl {

MdrFilterElement_t::MdrFilterElement_t(uint8_t type, uint8_t const* subtypes, std::size_t count)
    : mType(type), mSubtypes(0) {
  for (std::size_t i = 0; i < count; ++i) mSubtypes |= typeset::SubtypeBit(subtypes[i]);
}

MdrFilterElement_t& MdrFilterElement_t::operator+=(MdrFilterElement_t const& other) {
  BASE_ASSERT(other.mType == mType);
  mSubtypes |= other.mSubtypes;
  return *this;
}

MdrFilter_t::MdrFilter_t(uint8_t first, uint8_t last) {
  // Counted in a wider type so that a range ending at 255 ends.
  for (unsigned type = first; type <= last; ++type) {
    // The uint32_t argument picks the mask constructor; a uint8_t would be taken as one subtype
    // number.
    mElements.emplace_back(static_cast<uint8_t>(type), uint32_t{0xFFFFFFFFu});
  }
}

MdrFilter_t::MdrFilter_t(MdrFilterElement_t const* elements, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) typeset::AddIfAbsent(mElements, elements[i]);
}

MdrFilter_t MdrFilter_t::operator+(MdrFilter_t const& other) const {
  MdrFilter_t sum(*this);
  sum += other;
  return sum;
}

// With type 7 subtype 2 here and type 7 subtype 3 in the other, only subtype 2 remains.
MdrFilter_t& MdrFilter_t::operator+=(MdrFilter_t const& other) {
  const Elements_t elements = other.mElements;
  for (MdrFilterElement_t const& element : elements) typeset::AddIfAbsent(mElements, element);
  return *this;
}

}  // namespace mpl
