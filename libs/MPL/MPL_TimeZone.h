// The time-zone service of the map products: by how much local time differs from UTC at a
// place and time. The map products answer from their time-zone map; while none is installed,
// a stand-in answers with the computer's own time zone.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace geo {
class Position_t;
}

namespace mpl {

class TimeZone_t {
 public:
  virtual ~TimeZone_t();
  // The seconds by which local time at the position differs from UTC at the UTC time (whole
  // seconds since 1970): the zone's standard offset, plus its daylight-saving offset when the
  // time lies within the daylight-saving period of that place and year.
  virtual int32_t OffsetFromUtcInSeconds(geo::Position_t const& position, long utcTime) const = 0;
};

// The process-wide service, created on first use under the singleton lock: the one installed
// by SetTimeZone, else the stand-in.
TimeZone_t& TimeZone();

// Installs the service TimeZone() gives from now on (the map products' own, or a fake in a
// test); nullptr puts the stand-in back. Done at start-up or in a test, never while another
// thread may be asking.
void SetTimeZone(std::unique_ptr<TimeZone_t> service);

// The stand-in while no map products are installed: the offset of the computer's own time
// zone at that time, wherever the position lies. The first question to a stand-in writes one
// line to the console saying that the map products are missing.
class SystemTimeZone_t : public TimeZone_t {
 public:
  int32_t OffsetFromUtcInSeconds(geo::Position_t const& position, long utcTime) const override;

 private:
  mutable std::once_flag mTold;
};

}  // namespace mpl
