#include "GDB_AscentBatches.h"

#include <iterator>

#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"

namespace gdb {

bool AscentBatches_t::AscentDescent(Track_t const& track, double& ascent, double& descent) {
  ascent = 0.0;
  descent = 0.0;
  if (!track.ContainsAnyAltitudeInfo()) return false;
  const bool smooth = track.ContainsAnyTimeInfo();
  if (smooth != mSmooth) {
    mBatches.clear();
    mSmooth = smooth;
  }

  // The storage segments that hold visible points, in order, with the index of their
  // first visible point; their visible points, one after the other, are the track's.
  struct Held_t {
    Track_t::Segments_t::const_iterator Segment;
    std::size_t First;
    std::size_t Count;
    bool OverlapLed;
  };
  Track_t::Segments_t const& segments = track.Segments();
  std::vector<Held_t> held;
  std::size_t total = 0;
  if (!track.empty()) {
    held.reserve(segments.size());
    for (auto s = segments.begin(); s != segments.end(); ++s) {
      const bool led = Track_t::IsOverlapLed(segments, s);
      const std::size_t visible = s->size() - (led ? 1 : 0);
      if (visible == 0) continue;
      held.push_back(Held_t{s, total, visible, led});
      total += visible;
    }
  }

  bool any = false;
  std::size_t batch = 0;
  std::size_t start = 0;  // the index of the batch's first point
  std::size_t n = total;  // the points from there to the end
  std::size_t h = 0;
  while (n > 1) {
    const std::size_t take = AscentBatchSize(n);
    while (held[h].First + held[h].Count <= start) ++h;
    std::size_t last = h;
    while (held[last].First + held[last].Count <= start + take - 1) ++last;
    const std::size_t offset = start - held[h].First + (held[h].OverlapLed ? 1 : 0);

    if (batch == mBatches.size()) mBatches.emplace_back();
    Batch_t& b = mBatches[batch];
    bool same = b.Offset == offset && b.Count == take && b.Segments.size() == last - h + 1;
    for (std::size_t i = h; same && i <= last; ++i) {
      same = b.Segments[i - h] == std::make_pair(held[i].Segment->Version(), held[i].OverlapLed);
    }
    if (!same) {
      b.Offset = offset;
      b.Count = take;
      b.Segments.clear();
      for (std::size_t i = h; i <= last; ++i) b.Segments.emplace_back(held[i].Segment->Version(), held[i].OverlapLed);
      StoredPoint_t first{held[h].Segment, offset};
      b.Ascent = 0.0;
      b.Descent = 0.0;
      b.Ok = BatchAscentDescent(track, first, take, smooth, b.Ascent, b.Descent);
    }
    if (b.Ok) {
      ascent += b.Ascent;
      descent += b.Descent;
      any = true;
    }
    ++batch;
    if (take == n) break;
    // The next batch starts at this batch's last point.
    start += take - 1;
    n -= take - 1;
  }
  mBatches.resize(batch);
  return any;
}

}  // namespace gdb
