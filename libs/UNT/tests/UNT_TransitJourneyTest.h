// A journey on the builder's timetable model planned by a plain time-dependent Dijkstra over
// the model's own arrays, with the ride, walk and transfer rules of the transit search: the
// oracle of the journey tests and of the transit benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "TLX_TransitFile.h"

namespace unt_transit_journey {

namespace tt = tlx::mapbuild::transit;

struct Rules_t {
  uint32_t transferMin = 6;  // between strands of different lines
  uint32_t boardMin = 4;     // a walk from a stop that no ride reached
  uint32_t minRideSec = 5;
  uint32_t walkSpeed = 134;  // cm/s
  // Whether a successor at a stop in a mode is dropped by the search's estimate limit.
  std::function<bool(uint32_t stop, uint32_t mode)> pruned;
  // The metres of a walk between two stops whose length the file does not store.
  std::function<uint32_t(uint32_t from, uint32_t to)> walkMetres;
};

// The earliest departure of the schedule on the day (1-7) at or after the minute; 1440 none.
inline uint32_t Departure(tt::Schedule_t const& s, unsigned day, uint32_t minute) {
  uint32_t best = 1440;
  uint8_t const bit = tt::Day(day);
  if ((s.days & bit) == 0) return best;
  for (tt::Interval_t const& iv : s.intervals) {
    if ((iv.days & bit) == 0) continue;
    for (uint32_t k = 0; k < iv.count; ++k) {
      uint32_t const d = iv.start + k * iv.period;
      if (d >= minute && d < best) best = d;
    }
  }
  for (tt::Group_t const& g : s.groups) {
    if ((g.days & bit) == 0) continue;
    for (uint16_t d : g.times) {
      if (d >= minute && d < best) best = d;
    }
  }
  return best;
}

// Seconds from the departure (day 1-7, minute of the day) until the earliest arrival at the
// destination stop (0-based), or all ones when it cannot be reached.
inline uint32_t EarliestArrival(tt::File_t const& f, Rules_t const& r, unsigned day, uint32_t start_minute,
                                uint32_t from, uint32_t to) {
  constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t const n_strands = static_cast<uint32_t>(f.strands.size());
  // State: stop and the strand it was reached on (n_strands: none).
  auto const index = [&](uint32_t stop, uint32_t strand) { return stop * (n_strands + 1) + strand; };
  std::vector<uint32_t> best(f.stops.size() * (n_strands + 1), kNone);
  using Item = std::pair<uint32_t, uint32_t>;  // seconds, state
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  best[index(from, n_strands)] = 0;
  queue.push({0, index(from, n_strands)});
  while (!queue.empty()) {
    auto const [t, state] = queue.top();
    queue.pop();
    if (t != best[state]) continue;
    uint32_t const stop = state / (n_strands + 1), cur = state % (n_strands + 1);
    if (stop == to) return t;
    uint32_t const q = start_minute + (t + 59) / 60;
    for (tt::Segment_t const& s : f.stops[stop].forward) {
      uint32_t next = kNone, strand = n_strands;
      if (s.flags & tt::kSegWalk) {
        uint32_t const metres = (s.flags & tt::kSegStoredLength) || !r.walkMetres ? s.value : r.walkMetres(stop, s.target);
        uint32_t const walk = static_cast<uint32_t>((200ull * metres + 1) / (2ull * r.walkSpeed));
        uint32_t const wait = cur == n_strands ? r.boardMin * 60 : 0;
        next = t + (walk > r.minRideSec ? walk : r.minRideSec) + wait;
        if (r.pruned && r.pruned(s.target, 1)) continue;
      } else {
        if (q >= 1440) continue;
        uint32_t m = q;
        if (cur != n_strands && s.strand != cur && f.strands[s.strand].line != f.strands[cur].line) m += r.transferMin;
        uint32_t const d = Departure(f.schedules[s.schedule], day, m);
        if (d >= 1440) continue;
        uint32_t const ride = s.value * 60;
        next = t + (d - q) * 60 + (ride > r.minRideSec ? ride : r.minRideSec);
        strand = s.strand;
        if (r.pruned && r.pruned(s.target, s.mode)) continue;
      }
      if (s.target == stop) continue;
      uint32_t const k = index(s.target, strand);
      if (next < best[k]) {
        best[k] = next;
        queue.push({next, k});
      }
    }
  }
  return kNone;
}

// A grid of stops about 240 m apart (rows north-south, columns east-west), an east-west line
// on every row and a north-south line on every column_step-th column, each with a strand in
// both directions, a ride of one minute between neighbours, departures every 10 minutes from
// 06:00 for four hours; two-byte fields throughout.
inline tt::File_t GridTimetable(uint32_t rows, uint32_t cols, uint32_t column_step) {
  tt::File_t f;
  // Two-byte stop, strand and segment fields; segment offsets in 4-byte units.
  f.stopLayout = 0x15, f.strandLayout = 0x5, f.segmentLayout = 0x1A5, f.fwdSegmentUnit = 4;
  f.maps = {0x00B1C2D3};
  int32_t const lat0 = 560000000, lon0 = 120000000, step = 25600;
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < cols; ++c) {
      tt::Stop_t s;
      s.lat = lat0 + int32_t(r) * step, s.lon = lon0 + int32_t(c) * step, s.poiKey = r * cols + c + 1;
      f.stops.push_back(s);
    }
  }
  f.labels = {"Line"};
  f.systems = {tt::System_t{{{1, 0}}, tt::kNone}};
  f.companies = {tt::Company_t{{{1, 0}}, false, {}}};
  // Ten schedules: every 10 minutes from 06:00 + k for four hours.
  for (uint16_t k = 0; k < 10; ++k) {
    tt::Schedule_t s;
    s.intervals = {tt::Interval_t{0x7F, static_cast<uint16_t>(360 + k), 24, 10}};
    f.schedules.push_back(s);
  }
  auto const line = [&](std::vector<uint32_t> const& stops, uint32_t offset) {
    uint32_t const id = static_cast<uint32_t>(f.lines.size());
    tt::Line_t l;
    l.type = 3, l.names = {{1, 0}}, l.system = 0, l.company = 0;
    f.lines.push_back(l);
    for (int dir = 0; dir < 2; ++dir) {
      std::vector<uint32_t> seq = stops;
      if (dir) std::reverse(seq.begin(), seq.end());
      uint32_t const strand = static_cast<uint32_t>(f.strands.size());
      f.strands.push_back(tt::Strand_t{id, seq});
      for (uint32_t p = 0; p + 1 < seq.size(); ++p) {
        tt::Segment_t s;
        s.flags = tt::kSegSchedule, s.target = seq[p + 1], s.strand = strand, s.mode = 2, s.value = 1;
        s.schedule = (offset + p + dir * 5) % 10;
        f.stops[seq[p]].forward.push_back(s);
      }
    }
  };
  for (uint32_t r = 0; r < rows; ++r) {
    std::vector<uint32_t> stops;
    for (uint32_t c = 0; c < cols; ++c) stops.push_back(r * cols + c);
    line(stops, r % 10);
  }
  for (uint32_t c = 0; c < cols; c += column_step) {
    std::vector<uint32_t> stops;
    for (uint32_t r = 0; r < rows; ++r) stops.push_back(r * cols + c);
    line(stops, (c / column_step + 3) % 10);
  }
  f.reverseLists = false;
  return f;
}

}  // namespace unt_transit_journey
