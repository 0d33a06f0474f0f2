#include "MPL_TimeZone.h"

#include <time.h>

#include <atomic>
#include <charconv>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "GEO_Position.h"
#include "GLO_Singleton.h"
#include "MDB_Coordinates.h"
#include "MPL_Exception.h"
#include "MPL_MapsDatabase.h"
#include "MPL_TimeZoneMapStrategy.h"
#include "MPL_TimeZoneRecord.h"
#include "THR_ThreadLocalCache.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"

namespace mpl {

// One thread's lookup state: the opened time-zone image, whether opening it failed (then
// the thread never tries again) and the thread's fallback.
struct TimeZone_t::State_t {
  MapsDatabase_t image;
  bool openFailed = false;
  MapErrorFallbackStrategy_t strategy = UseComputerTimeZone;
  bool registered = false;  // with the thread-exit hook
};

// Why an answer came from the computer's zone; each reason is logged once per service.
enum class FallbackReason_t { NoMap = 0, NoZoneArea = 1, OutOfRange = 2 };

struct TimeZone_t::Shared_t {
  thr::ThreadLocalCache_t<State_t> states;
  std::atomic<bool> told[3] = {false, false, false};
};

struct TimeZone_t::Answer_t {
  int standard = 0;
  int daylight = 0;
  long start = 0;
  long end = 0;
  bool fromComputer = false;  // the daylight part is the part in force: no window applies
};

namespace mpl_time_zone {

// 1989-12-31 00:00:00 UTC, the start of the map engine's time, in seconds since 1970.
long const scGpsEpoch = [] {
  struct tm epoch {};
  epoch.tm_year = 89, epoch.tm_mon = 11, epoch.tm_mday = 31;
  return static_cast<long>(timegm(&epoch));
}();

// Frees a thread's lookup states when the thread ends, so that file handles do not pile up
// with thread churn and a reused thread identifier starts afresh.
struct ThreadExit_t {
  std::vector<std::pair<std::weak_ptr<TimeZone_t::Shared_t>, TimeZone_t::State_t*>> states;
  ~ThreadExit_t() {
    for (auto& [shared, state] : states) {
      if (auto const alive = shared.lock()) alive->states.DeleteInstance(*state);
    }
  }
};
thread_local ThreadExit_t tThreadExit;

TimeZone_t::State_t& StateOf(std::shared_ptr<TimeZone_t::Shared_t> const& shared) {
  TimeZone_t::State_t& state = shared->states.GetInstance();
  if (!state.registered) {
    tThreadExit.states.emplace_back(shared, &state);
    state.registered = true;
  }
  return state;
}

std::wstring Degrees(int32_t semicircles) {
  char text[32];
  double const degrees = semicircles * (180.0 / 2147483648.0);
  auto const result = std::to_chars(text, text + sizeof text, degrees, std::chars_format::fixed, 6);
  return std::wstring(text, result.ptr);
}

wchar_t const* ReasonText(FallbackReason_t reason) {
  switch (reason) {
    case FallbackReason_t::NoMap: return L"the time-zone map cannot be used";
    case FallbackReason_t::NoZoneArea: return L"no zone area holds the position";
    case FallbackReason_t::OutOfRange: return L"the time lies outside the map's range";
  }
  return L"";
}

// The full path of "tmaptz.img" among the non-localised resources; where the file is
// missing, the place it was looked for, so that the failure names it.
std::wstring ImagePath() {
  std::wstring const name = L"tmaptz.img";
  std::wstring path = win::AppResourcePathNonLocalized(name);
  if (path.empty()) path = win::AppResourcesPath() + L"/" + name;
  return path;
}

// The computer's zone at the UTC time: its standard offset now, and the daylight part in
// force at that time (the full offset then, less the standard offset).
void ComputerZone(long utc, int& standard, int& daylight) {
  time_t const now = time(nullptr);
  BASE_ASSERT(now >= 0);
  struct tm local {}, gmt {};
  BASE_ASSERT(localtime_r(&now, &local) != nullptr);
  BASE_ASSERT(gmtime_r(&now, &gmt) != nullptr);
  double const standardOffset = difftime(mktime(&local), mktime(&gmt));
  // The offset in force at the instant itself. Taken straight from the instant: a round trip
  // through the wall-clock time would pick the wrong one of the two instants of the hour
  // that repeats when daylight saving ends.
  time_t const t = static_cast<time_t>(utc);
  struct tm atLocal {}, atGmt {};
  BASE_ASSERT(localtime_r(&t, &atLocal) != nullptr);
  BASE_ASSERT(gmtime_r(&t, &atGmt) != nullptr);
  atGmt.tm_isdst = atLocal.tm_isdst;
  double const total = difftime(mktime(&atLocal), mktime(&atGmt));
  double const part = total - standardOffset;
  constexpr double kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  if (standardOffset < kMin || standardOffset > kMax) BASE_THROW(base::except::OutOfRange_t, std::wstring());
  if (part < kMin || part > kMax) BASE_THROW(base::except::OutOfRange_t, std::wstring());
  standard = static_cast<int>(standardOffset);
  daylight = static_cast<int>(part);
}

}  // namespace mpl_time_zone

TimeZone_t::TimeZone_t() : mShared(std::make_shared<Shared_t>()) {}
TimeZone_t::~TimeZone_t() = default;

TimeZone_t::Answer_t TimeZone_t::Lookup(geo::Position_t const& position, long utc) const {
  using namespace mpl_time_zone;
  State_t& state = StateOf(mShared);
  auto fallback = [&](FallbackReason_t reason) {
    if (state.strategy == ThrowMapError) BASE_THROW(MapException_t, std::wstring());
    scposn_type point;
    point.cvt(position);
    // Footage shot abroad gets the computer's local time: said once per reason, so that a
    // guess does not pass for an answer unseen.
    if (!mShared->told[static_cast<int>(reason)].exchange(true)) {
      win::Log(std::wstring(L"WARNING: Local time from the computer's time zone: ") + ReasonText(reason) +
               L" (" + Degrees(point.lat) + L", " + Degrees(point.lon) + L" degrees).");
    }
    Answer_t answer;
    answer.fromComputer = true;
    ComputerZone(utc, answer.standard, answer.daylight);
    return answer;
  };

  if (state.openFailed) return fallback(FallbackReason_t::NoMap);
  if (!state.image.IsOpen()) {
    try {
      state.image = OpenTimeZoneImage(ImagePath());
    } catch (...) {
      // Logged by the opening; the thread does not try again.
      state.openFailed = true;
      return fallback(FallbackReason_t::NoMap);
    }
  }
  scposn_type point;
  point.cvt(position);
  uint32_t internal = 0;
  if (utc > scGpsEpoch) {
    int64_t const since = int64_t{utc} - scGpsEpoch;
    if (since > int64_t{std::numeric_limits<uint32_t>::max()}) {
      win::Log(L"WARNING: Attempted to get time zone info for time outside of range.");
      return fallback(FallbackReason_t::OutOfRange);
    }
    internal = static_cast<uint32_t>(since);
  }
  // The zone areas of the map "TIMEZONE" that hold the point are read through the engine's
  // area walk, each answered by its zone record (get_timezone_info) behind the four-area
  // cache (MPL_ZoneAreaCache.h). This tree's engine has no area walk yet: until it has, no
  // zone area is found and the answer comes from the computer's zone.
  static_cast<void>(internal);
  return fallback(FallbackReason_t::NoZoneArea);
}

void TimeZone_t::GetUtcAndDstInfo(geo::Position_t const& position, long utc, int& standard, int& daylight,
                                  long& start, long& end) const {
  Answer_t const answer = Lookup(position, utc);
  standard = answer.standard;
  daylight = answer.daylight;
  if (answer.fromComputer) return;
  start = answer.start;
  end = answer.end;
}

int32_t TimeZone_t::OffsetFromUtcInSeconds(geo::Position_t const& position, long utc) const {
  int standard = 0, daylight = 0;
  return OffsetFromUtcInSeconds(position, utc, standard, daylight);
}

int32_t TimeZone_t::OffsetFromUtcInSeconds(geo::Position_t const& position, long utc, int& standard,
                                           int& daylight) const {
  Answer_t const answer = Lookup(position, utc);
  standard = answer.standard;
  bool const inWindow = answer.fromComputer || (answer.start <= utc && utc < answer.end);
  if (!inWindow) return standard;
  daylight = answer.daylight;
  return standard + daylight;
}

long TimeZone_t::LocalToUtcTime(geo::Position_t const& position, struct tm const& local) const {
  struct tm asUtc = local;
  long u = static_cast<long>(timegm(&asUtc));
  Answer_t const answer = Lookup(position, u);
  u -= answer.standard;
  if (answer.fromComputer || (answer.start != 0 && answer.end != 0 && answer.start <= u && u < answer.end))
    u -= answer.daylight;
  return u;
}

int32_t TimeZone_t::TimeZoneChangeBetweenPointsInSeconds(geo::Position_t const& first, geo::Position_t const& second,
                                                         long firstUtc, long secondUtc) const {
  return OffsetFromUtcInSeconds(second, secondUtc) - OffsetFromUtcInSeconds(first, firstUtc);
}

TimeZone_t::MapErrorFallbackStrategy_t TimeZone_t::MapErrorFallbackStrategy() const {
  return mpl_time_zone::StateOf(mShared).strategy;
}

void TimeZone_t::MapErrorFallbackStrategy(MapErrorFallbackStrategy_t strategy) {
  mpl_time_zone::StateOf(mShared).strategy = strategy == ThrowMapError ? ThrowMapError : UseComputerTimeZone;
}

namespace mpl_time_zone {

// The installed service and the map lookup behind TimeZone().
struct Holder_t {
  TimeZone_t lookup;
  std::unique_ptr<TimeZone_t> installed;
};

Holder_t& Holder() { return glo::Singleton<Holder_t>(); }

}  // namespace mpl_time_zone

TimeZone_t& TimeZone() {
  mpl_time_zone::Holder_t& holder = mpl_time_zone::Holder();
  if (holder.installed) return *holder.installed;
  return holder.lookup;
}

void SetTimeZone(std::unique_ptr<TimeZone_t> service) { mpl_time_zone::Holder().installed = std::move(service); }

}  // namespace mpl
