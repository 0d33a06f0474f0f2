// Puts the thread's map factory back as it was: a search that switches the factory to
// another product to open one of its maps leaves the product, the base map and the search
// box of the map boxes as they were when it began.
#pragma once

#include "GEO_Box.h"
#include "MPL_MapFactory.h"

namespace mpl {

class SmartMapFactory_t {
 public:
  explicit SmartMapFactory_t(MapFactory_t factory);
  // Switches back to the saved product, reopens the base map that was open and sets the
  // map boxes for the saved search box again where any of them changed. A failure here
  // ends the process: the thread's factory would be left in an unknown state.
  ~SmartMapFactory_t();
  SmartMapFactory_t(SmartMapFactory_t const&) = delete;
  SmartMapFactory_t& operator=(SmartMapFactory_t const&) = delete;

  MapFactory_t& Factory() { return mFactory; }

 private:
  MapFactory_t mFactory;
  unsigned int mProductId;
  bool mBaseMapOpen;
  geo::Box_t mSearchBox;
};

}  // namespace mpl
