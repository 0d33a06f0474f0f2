// The time-zone lookup: the offset of local time from UTC, daylight saving included, at a
// position and a UTC instant, from the zone areas and zone records of the time-zone map
// "TIMEZONE" in "tmaptz.img" among the program's resources. When that map cannot be used,
// no zone area holds the position or the instant lies beyond the map's range, the answer
// comes from the computer's own time zone (or, where a thread asked for it, a map error).
#pragma once

#include <cstdint>
#include <memory>

struct tm;

namespace geo {
class Position_t;
}

namespace mpl {

class TimeZone_t {
 public:
  enum MapErrorFallbackStrategy_t : int { UseComputerTimeZone = 0, ThrowMapError = 1 };

  TimeZone_t();
  virtual ~TimeZone_t();
  TimeZone_t(TimeZone_t const&) = delete;
  TimeZone_t& operator=(TimeZone_t const&) = delete;

  // The standard offset and the daylight-saving amount (seconds) at the position for the
  // UTC time (seconds since 1970), and the daylight-saving window (seconds since 1970, start
  // included, end excluded). The caller sets all four to 0; an answer of the computer's
  // zone writes standard and daylight only, its daylight being the part in force then.
  void GetUtcAndDstInfo(geo::Position_t const& position, long utc, int& standard, int& daylight, long& start,
                        long& end) const;
  // The standard offset, plus the daylight-saving amount when the time lies in the window.
  // Virtual so that a test can put a fake service in its place (SetTimeZone).
  virtual int32_t OffsetFromUtcInSeconds(geo::Position_t const& position, long utc) const;
  // Writes the standard offset, and the daylight-saving amount only when the time lies in
  // the window (daylight keeps the caller's value otherwise); returns their sum.
  int32_t OffsetFromUtcInSeconds(geo::Position_t const& position, long utc, int& standard, int& daylight) const;
  // The UTC time of a local wall-clock time at the position.
  long LocalToUtcTime(geo::Position_t const& position, struct tm const& local) const;
  int32_t TimeZoneChangeBetweenPointsInSeconds(geo::Position_t const& first, geo::Position_t const& second,
                                               long firstUtc, long secondUtc) const;
  // Whether map passes may answer from what the thread's earlier passes decoded (the zone
  // areas of the subdivisions read, an index of the subdivisions, the zone records' answers
  // for a local day); on by default. Off, every lookup reads the map through the engine's
  // walk and reads every zone record it tests: the plain path that tests compare with.
  void KeepDecodedMapData(bool keep);
  // The calling thread's fallback; other threads are not affected.
  MapErrorFallbackStrategy_t MapErrorFallbackStrategy() const;
  void MapErrorFallbackStrategy(MapErrorFallbackStrategy_t strategy);

  struct State_t;
  struct Shared_t;

 private:
  struct Answer_t;
  Answer_t Lookup(geo::Position_t const& position, long utc) const;

  std::shared_ptr<Shared_t> mShared;
};

// The process-wide service, created on first use under the singleton lock: the one installed
// by SetTimeZone, else the map lookup.
TimeZone_t& TimeZone();

// Installs the service TimeZone() gives from now on (a fake in a test); nullptr puts the
// map lookup back. Done at start-up or in a test, never while another thread may be asking.
void SetTimeZone(std::unique_ptr<TimeZone_t> service);

}  // namespace mpl
