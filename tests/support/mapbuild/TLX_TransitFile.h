// The test writer of a map product's transit data file: the header (any length, every
// section descriptor), the map table, stops, accesses, strands, lines with names, systems,
// companies, labels, interval and time-of-day schedules and the forward and reverse segment
// lists, all in the field widths the layout words give. References between records are given
// as indices into the model's vectors and written as the ids and byte offsets the file uses.
// Test support only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tlx::mapbuild::transit {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Segment flags.
constexpr uint8_t kSegAccess = 1, kSegWalk = 2, kSegSchedule = 4, kSegSeconds = 16, kSegStoredLength = 32;

struct Segment_t {
  uint8_t flags = 0;        // the end-of-list bit is set by the writer
  uint32_t target = 0;      // stop index (or access index with kSegAccess), 0-based; kNone writes 0
  uint32_t strand = kNone;  // strand index; kNone writes 0
  uint8_t mode = 2;
  uint32_t value = 0;         // minutes (seconds with kSegSeconds) or metres
  uint32_t schedule = kNone;  // schedule index
};

struct Stop_t {
  int32_t lat = 0, lon = 0;  // semicircles; the low 8 bits are dropped
  uint32_t poiKey = 0;
  uint32_t map = 0;  // index into File_t::maps; stops of one map must be consecutive
  std::vector<Segment_t> forward, reverse;
  bool emptyForward = false;  // a list whose first record has target index 0
};

struct Access_t {
  uint16_t flags = 0;
  uint32_t stop = kNone;  // stop index; kNone writes 0
  uint32_t cost = 0, extra = 0;
  int32_t lat = 0, lon = 0;
  uint32_t map = 0;  // accesses of one map must be consecutive
};

struct Strand_t {
  uint32_t line = 0;            // line index
  std::vector<uint32_t> stops;  // stop indices
};

struct Name_t {
  uint8_t language = 0;
  uint32_t label = 0;  // label index
};

struct Line_t {
  uint8_t type = 0;
  std::vector<Name_t> names;
  bool hasShortName = false;
  Name_t shortName;
  bool hasColour = false;
  uint8_t colour[3] = {};
  uint32_t system = kNone;   // system index
  uint32_t company = kNone;  // company index
};

struct System_t {
  std::vector<Name_t> names;
  uint32_t extra = kNone;  // system index
};

struct Company_t {
  std::vector<Name_t> names;
  bool hasMore = false;
  std::vector<Name_t> more;
};

struct Interval_t {
  uint8_t days = 0x7F;
  uint16_t start = 0, count = 1, period = 0;
};

struct Group_t {
  uint8_t days = 0x7F;
  std::vector<uint16_t> times;
};

struct Schedule_t {
  uint8_t days = 0x7F;
  std::vector<Interval_t> intervals;
  std::vector<Group_t> groups;
};

struct File_t {
  uint16_t headerLength = 182;
  uint16_t version = 1;
  uint8_t labelMask = 0;
  int32_t bounds[4] = {};  // north, east, south, west
  uint16_t stopLayout = 0x10, accessLayout = 0, strandLayout = 0, segmentLayout = 0, nameLayout = 0;
  uint16_t systemRefLayout = 0, companyRefLayout = 0;
  uint16_t fwdSegmentUnit = 1, revSegmentUnit = 1;
  uint16_t mapTableRecordSize = 20;
  bool reverseLists = true;
  std::vector<uint32_t> maps;  // map ids
  std::vector<Stop_t> stops;
  std::vector<Access_t> accesses;
  std::vector<Strand_t> strands;
  std::vector<Line_t> lines;
  std::vector<System_t> systems;
  std::vector<Company_t> companies;
  std::vector<std::string> labels;
  std::vector<Schedule_t> schedules;
};

// Where the writer put the records: ids and offsets as the file names them.
struct Layout_t {
  uint32_t stopRecordSize = 0, accessRecordSize = 0;
  std::vector<uint32_t> strandIds, lineIds, systemRefs, companyRefs, labelRefs, scheduleRefs;
  uint32_t stopOffset = 0, scheduleOffset = 0, fwdSegmentOffset = 0;
};

Bytes Build(File_t const& file, Layout_t* layout = nullptr);

// Sets the bit of a day of week (1 Sunday .. 7 Saturday).
constexpr uint8_t Day(unsigned d) { return static_cast<uint8_t>(1u << (d - 1)); }

// A small timetable: two lines (A over stops 0-1-2-3, B over stops 4-2-5) with a transfer at
// stop 2, a walk-only link between stops 3 and 5, accesses at stops 0 and 5, one map.
File_t SampleTimetable();
std::vector<Bytes> SampleFiles();

}  // namespace tlx::mapbuild::transit
