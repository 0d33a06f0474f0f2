// The lookup slots that the brush, pen and font caches keep beside their owned objects:
// one word per style number below gcSlots, the object's address once it is made, else
// gcUnmade. Every cache's table has the same length whatever its number of styles, so a
// feature's three style numbers take one range check together, and the top bit (never set
// in the address of an object of the program's own memory; checked when a slot is made)
// tells made from unmade slots for all three in one test of the sign.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace map::style_slots {

constexpr std::size_t gcSlots = 128;
constexpr std::uintptr_t gcUnmade = std::uintptr_t{1} << (sizeof(std::uintptr_t) * 8 - 1);

using Table_t = std::array<std::uintptr_t, gcSlots>;

constexpr Table_t Unmade() {
  Table_t table{};
  for (std::uintptr_t& slot : table) slot = gcUnmade;
  return table;
}

// A made object's address with the top bit set: a failed assertion.
[[noreturn]] void UntaggableAddress();

template <class Object_t>
std::uintptr_t Made(Object_t const* object) {
  auto const address = reinterpret_cast<std::uintptr_t>(object);
  if ((address & gcUnmade) != 0) [[unlikely]] UntaggableAddress();
  return address;
}

}  // namespace map::style_slots
