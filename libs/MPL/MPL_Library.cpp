#include "MPL_Library.h"

#include "MPL_SearchParameters.h"
#include "MPL_TimeZone.h"

namespace mpl {

void InitializeLib() {
  // Made now, on the main thread, rather than by the first thread that asks.
  TimeZone();
  // The category menu of map features, so that its static nodes are complete before any
  // other thread reads a menu.
  MdbSearchParameters();
}

}  // namespace mpl
