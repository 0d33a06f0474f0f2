#include "MPL_MapFactory.h"

namespace mpl {

MapFactory_t MapFactory() { return MapFactory_t(); }

}  // namespace mpl
