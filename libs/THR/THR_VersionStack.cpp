/*
 * Pushes a version's numbers last to first, so the pops yield them in constructor order.
 */
#include "THR_VersionStack.h"

namespace base::system {

thr::Stack_t& operator<<(thr::Stack_t& stack, const Version_t& version) {
  // The casts select the 2-byte push, 8 bytes in all; a larger number keeps its low 16 bits.
  stack << static_cast<unsigned short>(version.Revision()) << static_cast<unsigned short>(version.Build())
        << static_cast<unsigned short>(version.Minor()) << static_cast<unsigned short>(version.Major());
  return stack;
}

thr::Stack_t& operator>>(thr::Stack_t& stack, Version_t& version) {
  unsigned short first = 0, second = 0, third = 0, fourth = 0;
  stack >> first >> second >> third >> fourth;
  version = Version_t(first, second, third, fourth);
  return stack;
}

}  // namespace base::system
