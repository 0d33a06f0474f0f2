// A journey on the builder's timetable model planned by a plain time-dependent Dijkstra over
// the model's own arrays, with the ride, walk and transfer rules of the transit search: the
// oracle of the journey tests and of the transit benchmark.
#pragma once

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

}  // namespace unt_transit_journey
