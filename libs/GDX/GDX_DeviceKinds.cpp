#include "GDX_Gps.h"
#include "GDX_RemovableMedia.h"
#include "GDX_TalvexXmlDevice.h"

namespace gdx {

TalvexXmlDevice_t::~TalvexXmlDevice_t() = default;
RemovableMedia_t::~RemovableMedia_t() = default;
Gps_t::~Gps_t() = default;

}  // namespace gdx
