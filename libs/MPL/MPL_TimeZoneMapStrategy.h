// Opening the time-zone map image "tmaptz.img": the image file as a read-only medium, the
// disk image on it and the image's maps database. A failure is written to the debug log
// and to the crash context, then passed on (a derived glo::Exception_t as a plain one).
#pragma once

#include <string>

#include "MPL_MapsDatabase.h"

namespace mpl {

// The maps database of the time-zone image at the path, over which the map "TIMEZONE" is
// opened with product id 1 and no sort file.
MapsDatabase_t OpenTimeZoneImage(std::wstring const& imagePath);

}  // namespace mpl
