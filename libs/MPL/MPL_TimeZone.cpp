#include "MPL_TimeZone.h"

#include <time.h>

#include <atomic>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "GEO_Position.h"
#include "GLO_Singleton.h"
#include "MDB_Areas.h"
#include "MDB_Coordinates.h"
#include "MDB_Geometry.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_MapFactory.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_Map.h"
#include "MPL_SubdivisionIndex.h"
#include "MPL_TimeZoneRecord.h"
#include "MPL_ZoneAreaCache.h"
#include "THR_ThreadLocalCache.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"

namespace mpl {

namespace mpl_time_zone {

// An area record that holds no area: every field zero but the feature location.
mdb_ual_type_tag EmptyRecord() {
  mdb_ual_type_tag record;
  record.lctn = 0xFFFFFFFFu;
  record.lbl = 0;
  record.tz_ref = 0;
  return record;
}

// The last answer of a zone area's record and the engine times of the local day it holds
// for: a record's answer holds for every time of that day, so lookups along one activity do
// not read the record again.
struct RecordMemo_t {
  uint32_t ref = 0xFFFFFFFFu;
  int64_t from = 0, to = 0;
  ZoneAnswer_t answer;
};

// A zone area read by a map pass: what the tests read of it, and where its vertices lie in
// the vertex array beside it.
struct KeptArea_t {
  MDB_bbox_type box;
  uint32_t first = 0, count = 0;  // its vertices
  uint32_t tzRef = 0;
  uint8_t kept = 0;  // passed the area filter
};

// The records of one subdivision as the map pass's walk reads them (every record, with
// whether it passed the area filter), before they are kept.
struct Subdivision_t {
  std::vector<KeptArea_t> areas;
  std::vector<scposn_type> points;
  std::vector<mdb_ual_type_tag> records;  // the rest of each record, its vertices left out
};

// The subdivisions read by a thread's map passes, kept so that a later pass through one tests
// its records without decoding them again; found by their numbers and bounded by the vertices
// they hold: when a new one would pass the bound, all are forgotten first (about 8 MB of
// vertices). The areas of all of them lie in one array, their vertices in another, so that a
// pass reads few cache lines; beside them each record's last zone-record answer.
struct Subdivisions_t {
  static constexpr std::size_t kVertexBudget = std::size_t{1} << 20;
  struct Span_t {
    uint32_t first = kNone, count = 0;  // its areas
  };
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  std::vector<KeptArea_t> areas;
  std::vector<scposn_type> points;
  std::vector<mdb_ual_type_tag> records;
  std::vector<RecordMemo_t> memos;
  bool full = false;  // forgotten before the next pass
  // The subdivisions the walk visits, once built; each kept one is tagged there with its
  // areas (Pack).
  SubdivisionIndex_t index;

  std::size_t Vertices() const { return points.size(); }
  // Its areas, or null when it is not kept.
  Span_t const* Find(uint16_t number) const {
    if (slots.empty() || slots[number].first == kNone) return nullptr;
    return &slots[number];
  }
  Span_t const& Add(uint16_t number, Subdivision_t&& read) {
    if (slots.empty()) slots.resize(std::size_t{1} << 16);
    Span_t& span = slots[number];
    span.first = static_cast<uint32_t>(areas.size());
    span.count = static_cast<uint32_t>(read.areas.size());
    auto const base = static_cast<uint32_t>(points.size());
    for (KeptArea_t area : read.areas) {
      area.first += base;
      areas.push_back(area);
    }
    points.insert(points.end(), read.points.begin(), read.points.end());
    records.insert(records.end(), std::make_move_iterator(read.records.begin()),
                   std::make_move_iterator(read.records.end()));
    memos.resize(areas.size());
    numbers.push_back(number);
    index.Tag(number, Pack(span));
    return span;
  }
  static uint64_t Pack(Span_t span) { return uint64_t{span.first} << 32 | span.count; }
  static Span_t Unpack(uint64_t tag) { return Span_t{static_cast<uint32_t>(tag >> 32), static_cast<uint32_t>(tag)}; }
  // Builds the index over the work area's level and tags the subdivisions kept so far.
  void BuildIndex(MDB_work_area_tag_type* wa) {
    if (!index.Build(wa)) return;
    for (uint16_t const number : numbers) index.Tag(number, Pack(slots[number]));
  }
  // Forgets the subdivisions kept; the index stays.
  void Clear() {
    index.ClearTags();
    for (uint16_t const number : numbers) slots[number] = Span_t{};
    numbers.clear();
    areas.clear();
    points.clear();
    records.clear();
    memos.clear();
    full = false;
  }
  // Copies a kept record out whole, vertices included.
  void CopyTo(uint32_t index, mdb_ual_type_tag& record) const {
    KeptArea_t const& area = areas[index];
    record = records[index];
    record.pnts.assign(points.begin() + area.first, points.begin() + area.first + area.count);
  }

 private:
  std::vector<uint16_t> numbers;  // those kept
  std::vector<Span_t> slots;      // per subdivision number
};

}  // namespace mpl_time_zone

// One thread's lookup state: the time-zone map, the four most recently used zone areas,
// whether opening the map failed (then the thread never tries again) and the fallback.
struct TimeZone_t::State_t {
  Map_t map;
  // The last zone record read by the cache pass or by a map pass that reads the map itself.
  mpl_time_zone::RecordMemo_t memo;
  ZoneAreaCache_t<mdb_ual_type_tag> cache{mpl_time_zone::EmptyRecord()};
  mpl_time_zone::Subdivisions_t subdivisions;
  // Map passes made before the subdivision index is tried (once per map).
  unsigned mapPasses = 0;
  bool indexTried = false;
  bool openFailed = false;
  MapErrorFallbackStrategy_t strategy = UseComputerTimeZone;
  bool registered = false;  // with the thread-exit hook
};

namespace mpl_time_zone {
uint64_t NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace mpl_time_zone

// Why an answer came from the computer's zone; each reason is logged once per service.
enum class FallbackReason_t { NoMap = 0, NoZoneArea = 1, OutOfRange = 2 };

struct TimeZone_t::Shared_t {
  // Tells services apart for the calling thread's shortcut to its state.
  uint64_t const id = mpl_time_zone::NextId();
  thr::ThreadLocalCache_t<State_t> states;
  std::atomic<bool> keep{true};
  std::atomic<bool> told[3] = {false, false, false};
};

struct TimeZone_t::Answer_t {
  int standard = 0;
  int daylight = 0;
  long start = 0;
  long end = 0;
  bool fromComputer = false;  // the daylight part is the part in force: no window applies
  long evaluatedAt = 0;       // the UTC time the map answered for (times before 1990 as 1990)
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

// The calling thread's last state, found without the table's lock.
struct LastState_t {
  uint64_t service = 0;
  TimeZone_t::State_t* state = nullptr;
};
thread_local LastState_t tLastState;

TimeZone_t::State_t& StateOf(std::shared_ptr<TimeZone_t::Shared_t> const& shared) {
  if (tLastState.service == shared->id) return *tLastState.state;
  TimeZone_t::State_t& state = shared->states.GetInstance();
  if (!state.registered) {
    tThreadExit.states.emplace_back(shared, &state);
    state.registered = true;
  }
  tLastState = {shared->id, &state};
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

// One zone area at the point (its vertices, box and zone reference): its zone record's
// answer when the polygon holds the point. Without a memo the record is read every time.
unsigned GetTimeZoneInfo(MDB_work_area_tag_type* wa, scposn_type const* points, std::size_t count,
                         MDB_bbox_type const& box, uint32_t tzRef, uint32_t internal, scposn_type const& point,
                         ZoneAnswer_t* answer, RecordMemo_t* memo) {
  *answer = ZoneAnswer_t{};
  if (!MDB_pnt_in_polygon(points, static_cast<uint32_t>(count), box, &point)) return MDB_OK;
  if (memo != nullptr && memo->ref == tzRef && memo->from <= internal && internal < memo->to) {
    *answer = memo->answer;
    return MDB_OK;
  }
  unsigned const status = get_timezone_info(wa, tzRef, internal, answer);
  // A local time before the engine's epoch takes the epoch's date: not kept.
  int64_t const local = int64_t{internal} + int64_t{answer->standardMinutes} * 60;
  if (memo != nullptr && status == MDB_OK && local >= 0) {
    int64_t const dayStart = local - local % 86400;
    memo->ref = tzRef;
    memo->from = dayStart - int64_t{answer->standardMinutes} * 60;
    memo->to = memo->from + 86400;
    memo->answer = *answer;
  }
  return status;
}

unsigned GetTimeZoneInfo(MDB_work_area_tag_type* wa, mdb_ual_type_tag const& record, uint32_t internal,
                         scposn_type const& point, ZoneAnswer_t* answer, RecordMemo_t* memo) {
  return GetTimeZoneInfo(wa, record.pnts.data(), record.pnts.size(), record.bbox, record.tz_ref, internal, point,
                         answer, memo);
}

// Prepares the work area for a map pass at the point: the most detailed level, the point as
// the search box, the zone-area filter, no building filter.
void PrepareMapPass(MDB_work_area_tag_type* wa, scposn_type const& point) {
  wa->cur_lvl = wa->min_lvl;
  MDB_set_srch_bbox(wa, &point, 0, 0);
  // Emptied in place: the filter keeps its storage from one lookup to the next.
  wa->area_filter.clear();
  wa->area_filter.make_inclusive();
  FilterElement_t zones(0x8D, 0);
  zones.All();
  wa->area_filter.insert(zones);
  wa->bldg_fltr_on = 0;
  wa->bldg_min_hgt = 0;
}

// Reads the zone areas whose boxes hold the point, in the engine's order, into the record,
// until one answers (found, even with a read error), a read error of an area that does not
// answer, or the end. Whether one answered.
bool MapPass(MDB_work_area_tag_type* wa, mdb_ual_type_tag& record, uint32_t internal, scposn_type const& point,
             ZoneAnswer_t* answer, RecordMemo_t* memo) {
  PrepareMapPass(wa, point);
  for (unsigned s = MDB_get_1st_area(wa, &record, 0x101, nullptr); s == MDB_OK;
       s = MDB_get_nxt_area(wa, &record, 0x101, nullptr)) {
    unsigned const status = GetTimeZoneInfo(wa, record, internal, point, answer, memo);
    if (answer->found) return true;
    if (status != MDB_OK) return false;
  }
  return false;
}

// Reads the loaded subdivision's records as the map pass's walk reads them; false on a
// failure (nothing is kept then).
bool ReadSubdivision(MDB_work_area_tag_type* wa, Subdivision_t& out) {
  mdb_ual_type_tag record;
  for (;;) {
    uint8_t kept = 0;
    unsigned const s = MDB_get_rgn_area(wa, &record, 0x101, nullptr, &kept);
    if (s == MDB_NONE) return true;
    if (s != MDB_OK) return false;
    KeptArea_t area;
    area.box = record.bbox;
    area.first = static_cast<uint32_t>(out.points.size());
    area.count = static_cast<uint32_t>(record.pnts.size());
    area.tzRef = record.tz_ref;
    area.kept = kept;
    out.points.insert(out.points.end(), record.pnts.begin(), record.pnts.end());
    out.areas.push_back(area);
    record.pnts.clear();
    out.records.push_back(record);
  }
}

enum class Pass_t { Found, NotFound, Unread };

// The map passes a thread makes before it builds its subdivision index: building it walks
// the whole level (some milliseconds for the world map), about what that many passes
// through the tree cost, so a thread that asks a few times does not pay for it.
constexpr unsigned kIndexAfter = 1024;

// The last record a pass read: kept record index, or none.
constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

// Tests the kept records of a subdivision the walk visits, as the walk's query would return
// them: those the filter kept whose boxes pass the box test, in order. last follows every
// record, as the walk's record buffer does. True when the pass ends here: Found, or NotFound
// for a read error of an area that does not answer; false when the records ran out.
bool TestKept(MDB_work_area_tag_type* wa, Subdivisions_t& kept, Subdivisions_t::Span_t span,
              MDB_dbl_bbox_type const& boxes, uint32_t internal, scposn_type const& point, ZoneAnswer_t* answer,
              uint32_t& last, Pass_t& pass) {
  bool const single = boxes.srch.north == boxes.srch.south && boxes.srch.east == boxes.srch.west;
  if (span.count != 0) last = span.first + span.count - 1;
  for (uint32_t i = span.first; i < span.first + span.count; ++i) {
    KeptArea_t const& area = kept.areas[i];
    if (!area.kept) continue;
    // The inline test passes over the boxes the engine's test would refuse; it decides.
    if (single && !SubdivisionIndex_t::HoldsPosition(area.box, boxes.srch.south, boxes.srch.west)) continue;
    if (!mdb_bbox_in_search_bbox(&area.box, &boxes)) continue;
    // Read after the polygon test when it holds the point: fetched while the test runs.
    __builtin_prefetch(&kept.memos[i]);
    __builtin_prefetch(&kept.records[i]);
    uint32_t const end = last;
    last = i;
    unsigned const status = GetTimeZoneInfo(wa, kept.points.data() + area.first, area.count, area.box, area.tzRef,
                                            internal, point, answer, &kept.memos[i]);
    if (answer->found || status != MDB_OK) {
      pass = answer->found ? Pass_t::Found : Pass_t::NotFound;
      return true;
    }
    last = end;
  }
  return false;
}

// The map pass over the subdivisions the walk visits, each tested from the records kept of it
// (read and kept on its first visit): the same areas in the same order as MapPass, the same
// answer, and the record left as MapPass leaves it (the area that answered, else the last one
// read). Unread when a subdivision could not be read whole: MapPass then reads the map itself.
Pass_t KeptMapPass(MDB_work_area_tag_type* wa, mdb_ual_type_tag& record, uint32_t internal, scposn_type const& point,
                   ZoneAnswer_t* answer, Subdivisions_t& kept) {
  if (kept.full) kept.Clear();
  PrepareMapPass(wa, point);
  MDB_dbl_bbox_type const boxes{wa->srch_bbox, wa->excl_bbox};
  uint32_t last = kNoRecord;
  auto leave = [&](Pass_t pass) {
    if (last != kNoRecord) kept.CopyTo(last, record);
    return pass;
  };
  try {
    for (unsigned s = MDB_get_1st_area_rgn(wa); s == MDB_OK; s = MDB_get_nxt_area_rgn(wa)) {
      Subdivisions_t::Span_t const* span = kept.Find(wa->rgn_num);
      if (span == nullptr) {
        Subdivision_t read;
        if (!ReadSubdivision(wa, read)) return leave(Pass_t::Unread);
        if (kept.Vertices() + read.points.size() > Subdivisions_t::kVertexBudget) {
          // Records the pass points at must stay until it ends: this pass reads the map itself.
          if (last != kNoRecord) {
            kept.full = true;
            return leave(Pass_t::Unread);
          }
          kept.Clear();
        }
        span = &kept.Add(wa->rgn_num, std::move(read));
      }
      Pass_t pass = Pass_t::NotFound;
      if (TestKept(wa, kept, *span, boxes, internal, point, answer, last, pass)) return leave(pass);
    }
  } catch (...) {
    leave(Pass_t::NotFound);
    throw;
  }
  return leave(Pass_t::NotFound);
}

// The map pass from the index: the subdivisions the walk visits at the point, found in the
// index in the walk's order, tested from the records kept of them as KeptMapPass tests them,
// with the same answer and the record left as it leaves it. Unread, the record untouched,
// when the index cannot answer for the search box or one of those subdivisions is not kept:
// KeptMapPass then walks the tree (and keeps what it reads).
Pass_t IndexedMapPass(MDB_work_area_tag_type* wa, mdb_ual_type_tag& record, uint32_t internal,
                      scposn_type const& point, ZoneAnswer_t* answer, Subdivisions_t& kept) {
  if (kept.full) return Pass_t::Unread;
  PrepareMapPass(wa, point);
  if (!kept.index.Answers(wa->srch_bbox, wa->excl_bbox)) return Pass_t::Unread;
  MDB_dbl_bbox_type const boxes{wa->srch_bbox, wa->excl_bbox};
  uint32_t last = kNoRecord;
  Pass_t pass = Pass_t::NotFound;
  try {
    kept.index.ForEach(wa->srch_bbox, [&](uint16_t, uint64_t tag) {
      if (tag == SubdivisionIndex_t::kNoTag) {
        pass = Pass_t::Unread;
        return false;
      }
      return !TestKept(wa, kept, Subdivisions_t::Unpack(tag), boxes, internal, point, answer, last, pass);
    });
  } catch (...) {
    if (last != kNoRecord) kept.CopyTo(last, record);
    throw;
  }
  if (pass == Pass_t::Unread) return pass;
  if (last != kNoRecord) kept.CopyTo(last, record);
  return pass;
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
  if (!state.map.IsOpen()) {
    try {
      // Without start-up there is no strategy to ask: no map, as when opening fails.
      if (!MapsDataFactory().HasTimeZoneMapStrategy()) throw std::logic_error("the map library has not been started");
      // The handle goes right after the call: a shared factory the thread did not have is
      // deleted again, and the map does not depend on it.
      state.map = MapFactory().OpenTimeZoneMap(ImagePath());
      state.memo = RecordMemo_t{};
      state.subdivisions.Clear();
      state.subdivisions.index.Clear();
      state.mapPasses = 0;
      state.indexTried = false;
    } catch (...) {
      // Logged by the opening; the thread does not try again.
      state.openFailed = true;
      return fallback(FallbackReason_t::NoMap);
    }
  }
  MDB_work_area_tag_type* wa = &state.map.WorkArea();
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
  auto answerOf = [&](ZoneAnswer_t const& zone) {
    Answer_t answer;
    answer.standard = zone.standardMinutes * 60;
    answer.daylight = zone.daylightMinutes * 60;
    answer.start = zone.start == 0 ? 0 : static_cast<long>(scGpsEpoch + zone.start);
    answer.end = zone.end == 0 ? 0 : static_cast<long>(scGpsEpoch + zone.end);
    answer.evaluatedAt = scGpsEpoch + static_cast<long>(internal);
    return answer;
  };

  // The cache pass: a record that throws, fails to read or does not hold the point is
  // passed over.
  bool const keep = mShared->keep.load(std::memory_order_relaxed);
  RecordMemo_t* const memo = keep ? &state.memo : nullptr;
  ZoneAnswer_t zone;
  auto cached = [&](mdb_ual_type_tag const& record) {
    try {
      return GetTimeZoneInfo(wa, record, internal, point, &zone, memo) == MDB_OK && zone.found;
    } catch (...) {
      return false;
    }
  };
  auto empty = [](mdb_ual_type_tag const& record) { return record.lctn == 0xFFFFFFFFu; };
  if (state.cache.Find(empty, cached)) return answerOf(zone);

  // The map pass reads into the least recently used record.
  mdb_ual_type_tag& record = state.cache.LeastRecent();
  bool found = false;
  try {
    Pass_t pass = Pass_t::Unread;
    if (keep) {
      if (!state.indexTried && ++state.mapPasses >= kIndexAfter) {
        state.indexTried = true;
        PrepareMapPass(wa, point);
        try {
          state.subdivisions.BuildIndex(wa);
        } catch (...) {
          state.subdivisions.index.Clear();
        }
      }
      pass = IndexedMapPass(wa, record, internal, point, &zone, state.subdivisions);
      if (pass == Pass_t::Unread) pass = KeptMapPass(wa, record, internal, point, &zone, state.subdivisions);
    }
    found = pass == Pass_t::Found;
    if (pass == Pass_t::Unread) found = MapPass(wa, record, internal, point, &zone, memo);
  } catch (...) {
    found = false;
  }
  if (found) {
    state.cache.PromoteLeastRecent();
    return answerOf(zone);
  }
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
  bool const inWindow =
      answer.fromComputer || (answer.start <= answer.evaluatedAt && answer.evaluatedAt < answer.end);
  if (!inWindow) return standard;
  daylight = answer.daylight;
  return standard + daylight;
}

long TimeZone_t::LocalToUtcTime(geo::Position_t const& position, struct tm const& local) const {
  struct tm asUtc = local;
  long u = static_cast<long>(timegm(&asUtc));
  Answer_t const first = Lookup(position, u);
  u -= first.standard;
  if (first.fromComputer) return u - first.daylight;
  // The window is that of the instant in standard time, not of the wall-clock time taken as
  // UTC: west of UTC that lies up to a day early, and in the first hours of a season whose
  // change falls near local midnight it would find the window of the season before.
  Answer_t const answer = Lookup(position, u);
  if (answer.fromComputer) return u - answer.daylight;
  if (answer.start != 0 && answer.end != 0 && answer.start <= u && u < answer.end) u -= answer.daylight;
  return u;
}

int32_t TimeZone_t::TimeZoneChangeBetweenPointsInSeconds(geo::Position_t const& first, geo::Position_t const& second,
                                                         long firstUtc, long secondUtc) const {
  return OffsetFromUtcInSeconds(second, secondUtc) - OffsetFromUtcInSeconds(first, firstUtc);
}

TimeZone_t::MapErrorFallbackStrategy_t TimeZone_t::MapErrorFallbackStrategy() const {
  return mpl_time_zone::StateOf(mShared).strategy;
}

void TimeZone_t::KeepDecodedMapData(bool keep) { mShared->keep.store(keep, std::memory_order_relaxed); }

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
