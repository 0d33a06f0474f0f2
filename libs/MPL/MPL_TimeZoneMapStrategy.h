// Opening the time-zone map: the map "TIMEZONE" in the image "tmaptz.img", through the image
// file as a read-only medium, the disk image on it and the image's maps database. A failure
// is written to the debug log and to the crash context, then passed on (an error of a kind
// derived from glo::Exception_t, such as the engine's, as a plain glo::Exception_t).
#pragma once

#include <string>

#include "MPL_MapsDataFactory.h"

namespace mpl {

// The strategy start-up registers with the maps data factory: the image file as a read-only
// medium, the disk image on it, the image's maps database, the map "TIMEZONE" in it.
class OpenTimeZoneMapStrategy_t : public OpenTimeZoneMapStrategyIntf_t {
 public:
  Map_t OpenTimeZoneMap(std::wstring const& imagePath) const override;
};

}  // namespace mpl
