// The lookup slots that the brush, pen and font caches keep beside their owned objects:
// one word per style number below gcSlots, the object's address once it is made, else
// gcUnmade. Every cache's table has the same length whatever its number of styles, so a
// feature's three style numbers take one range check together, and the low bit (clear in
// the address of every object of these types, which are aligned to more than a byte;
// checked when a slot is made) tells made from unmade slots for all three in one test.
// A table covers every value of a byte, so a slot index held in a byte (a prepared feature's,
// MAP_FeatureStyles.h) needs no range check; the last slot is never made, by any cache.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace map::style_slots {

constexpr std::size_t gcSlots = 256;
constexpr std::uintptr_t gcUnmade = 1;
// The slot of every number that no table row has: unmade in every cache for good.
constexpr std::size_t gcNoSlot = gcSlots - 1;

using Table_t = std::array<std::uintptr_t, gcSlots>;

constexpr Table_t Unmade() {
  Table_t table{};
  for (std::uintptr_t& slot : table) slot = gcUnmade;
  return table;
}

// A made object's address with the low bit set: a failed assertion.
[[noreturn]] void UntaggableAddress();

template <class Object_t>
std::uintptr_t Made(Object_t const* object) {
  static_assert(alignof(Object_t) > 1);
  auto const address = reinterpret_cast<std::uintptr_t>(object);
  if ((address & gcUnmade) != 0) [[unlikely]] UntaggableAddress();
  return address;
}

}  // namespace map::style_slots
