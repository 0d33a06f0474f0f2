#include "GDX_DeviceKinds.h"

#include "GDX_Gps.h"
#include "GDX_TalvexXmlDevice.h"

namespace gdx {

Gps_t::~Gps_t() = default;
TalvexMassStorage_t::~TalvexMassStorage_t() = default;
TalvexMtpDevice_t::~TalvexMtpDevice_t() = default;
MtpRemovableMedia_t::MtpRemovableMedia_t(const std::wstring& displayName) : RemovableMedia_t(displayName) {}
MtpRemovableMedia_t::~MtpRemovableMedia_t() = default;
DeviceDb_t::~DeviceDb_t() = default;

}  // namespace gdx
