#include "MPL_TimeZone.h"

#include <time.h>

#include <mutex>

#include "BASE_System.h"
#include "GLO_Singleton.h"

namespace mpl {

namespace mpl_time_zone {

// The installed service and the stand-in behind TimeZone().
struct Holder_t {
  SystemTimeZone_t standIn;
  std::unique_ptr<TimeZone_t> installed;
};

Holder_t& Holder() { return glo::Singleton<Holder_t>(); }

}  // namespace mpl_time_zone

TimeZone_t::~TimeZone_t() = default;

TimeZone_t& TimeZone() {
  mpl_time_zone::Holder_t& holder = mpl_time_zone::Holder();
  if (holder.installed) return *holder.installed;
  return holder.standIn;
}

void SetTimeZone(std::unique_ptr<TimeZone_t> service) { mpl_time_zone::Holder().installed = std::move(service); }

int32_t SystemTimeZone_t::OffsetFromUtcInSeconds(geo::Position_t const&, long utcTime) const {
  std::call_once(mTold, [] {
    base::system::Log(1, "WARNING: no map products are installed: local times use the computer's time zone");
  });
  const time_t time = static_cast<time_t>(utcTime);
  struct tm local {};
  if (localtime_r(&time, &local) == nullptr) return 0;
  return static_cast<int32_t>(local.tm_gmtoff);
}

}  // namespace mpl
