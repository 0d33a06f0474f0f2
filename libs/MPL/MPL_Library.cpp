#include "MPL_Library.h"

#include "MPL_TimeZone.h"

namespace mpl {

void InitializeLib() {
  // Made now, on the main thread, rather than by the first thread that asks.
  TimeZone();
}

}  // namespace mpl
