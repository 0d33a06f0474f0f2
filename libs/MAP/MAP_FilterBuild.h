// Building feature filters from compact tables: each row is a run of types sharing one
// subtype mask (all subtypes when the mask is kAllSubtypes). The named filters and the
// drawing orders of the map layer are written as such tables.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "MPL_Filter.h"

namespace map::filterbuild {

inline constexpr uint32_t kAllSubtypes = 0xFFFFFFFFu;

// The mask of the subtypes first to last (both included, all below 32).
constexpr uint32_t Subs(unsigned first, unsigned last) {
  uint32_t mask = 0;
  for (unsigned s = first; s <= last; ++s) mask |= 1u << s;
  return mask;
}
constexpr uint32_t Sub(unsigned subtype) { return 1u << subtype; }

// Types first to last with one mask.
struct Run_t {
  uint16_t first;
  uint16_t last;
  uint32_t mask = kAllSubtypes;
};
constexpr Run_t Types(uint16_t first, uint16_t last, uint32_t mask = kAllSubtypes) { return Run_t{first, last, mask}; }
constexpr Run_t Type(uint16_t type, uint32_t mask = kAllSubtypes) { return Run_t{type, type, mask}; }

inline constexpr mpl::Filter_t::Clusive_t kIn = mpl::Filter_t::Inclusive;
inline constexpr mpl::Filter_t::Clusive_t kEx = mpl::Filter_t::Exclusive;

// The filter of the runs: one element per type, in the runs' order.
mpl::Filter_t Build(std::initializer_list<Run_t> runs, mpl::Filter_t::Clusive_t clusivity);
// The inclusive filter of one type with the mask.
inline mpl::Filter_t One(uint16_t type, uint32_t mask = kAllSubtypes) { return Build({Type(type, mask)}, kIn); }

}  // namespace map::filterbuild
