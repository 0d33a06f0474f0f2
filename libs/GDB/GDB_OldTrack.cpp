#include "GDB_OldTrack.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_String.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_old_track {
constexpr unsigned short gcFirstCurrentVersion = 144;
constexpr Versions_t gcDescription = Since(112);

// The points' bytes gather in a buffer of this size on the stack and go to the record in
// pieces: a record's stream grows its byte vector at every write, which for a million
// points costs more than the points themselves.
constexpr std::size_t gcPointBufferBytes = 16384;
// Encoding a point waits mostly on the first load of its list node. Points appended in
// order mostly lie one after another at a fixed distance, so the walk asks for the node
// this many points ahead at the distance between the last two (a guess: a wrong one only
// costs a needless load) and the loads overlap with the encoding instead of following it.
// Ten points ahead saved a fifth of the encoding time; the two cache lines cover the
// fields the old layout writes.
constexpr std::uintptr_t gcPrefetchAhead = 10;
constexpr std::uintptr_t gcCacheLine = 64;

}  // namespace gdb_old_track

Track100to143_t::Track100to143_t(Track_t const& track)
    : display(track.Display()), color(track.Color()), description(track.Description()), links(track.Links()) {
  track.LazyLoadSegments();
  // The count written is that of the points walked, so the record always holds as many
  // points as it announces.
  for (auto point = track.begin(), end = track.end(); point != end; ++point) Append(*point);
}

void Track100to143_t::Append(Trackpoint_t const& point) {
  if (segments.empty() || segments.back().size() == mcSegmentSize) {
    Segment_t next;
    next.reserve(mcSegmentSize);
    if (!segments.empty()) next.push_back(segments.back().back());
    segments.push_back(std::move(next));
  }
  segments.back().push_back(point);
  ++pointCount;
}

void Track100to143_t::Write(doc::Output_t& out) const {
  using namespace gdb_old_track;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  bin::ostream& s = out.Stream();
  s << display;
  out << color;
  if (pointCount > UINT32_MAX) throw base::except::OutOfRange_t("GDB_OldTrack", 40, L"");
  s << static_cast<uint32_t>(pointCount);
  bool first = true;
  for (Segment_t const& segment : segments) {
    auto point = segment.begin();
    // Every segment after the first repeats the last point of the one before it.
    if (!first && point != segment.end()) ++point;
    first = false;
    for (; point != segment.end(); ++point) point->Write(out);
  }
  links.Write(out);
  if (Stores(out, gcDescription)) String_t(description).Write(out);
}

void Track100to143_t::Write(doc::Output_t& out, Track_t const& track) {
  using namespace gdb_old_track;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  track.LazyLoadSegments();
  bin::ostream& s = out.Stream();
  s << track.Display();
  out << track.Color();
  // The old form holds the points walked, each once: the count is known after the walk.
  const unsigned long countAt = s.tellp();
  s << static_cast<uint32_t>(0);
  uint64_t count = 0;
  {
    // Each point's fixed fields go straight into the buffer, without a stream call.
    unsigned short const version = DataVersion(out);
    bool const placeholders = HasPlaceholders(out);
    unsigned char bytes[gcPointBufferBytes];
    unsigned char* const full = bytes + sizeof bytes - Trackpoint_t::mcMostOldBytes;
    unsigned char* at = bytes;
    std::uintptr_t previous = 0;
    for (auto point = track.begin(), end = track.end(); point != end; ++point) {
      if (at > full) {
        s.write(bytes, static_cast<unsigned long>(at - bytes));
        at = bytes;
      }
      auto const here = reinterpret_cast<std::uintptr_t>(&*point);
      if (previous != 0) {
        std::uintptr_t const guess = here + (here - previous) * gcPrefetchAhead;
        __builtin_prefetch(reinterpret_cast<void const*>(guess));
        __builtin_prefetch(reinterpret_cast<void const*>(guess + gcCacheLine));
      }
      previous = here;
      point->EncodeOld(at, version, placeholders);
      ++count;
    }
    s.write(bytes, static_cast<unsigned long>(at - bytes));
  }
  if (count > UINT32_MAX) throw base::except::OutOfRange_t("GDB_OldTrack", 40, L"");
  const unsigned long pointsEnd = s.tellp();
  s.seekp(countAt);
  s << static_cast<uint32_t>(count);
  s.seekp(pointsEnd);
  track.Links().Write(out);
  if (Stores(out, gcDescription)) String_t(track.Description()).Write(out);
}

void Track100to143_t::Read(doc::Input_t& in) {
  using namespace gdb_old_track;
  BASE_ASSERT(DataVersion(in) < gcFirstCurrentVersion);
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  Track100to143_t fresh;
  s >> fresh.display;
  in >> fresh.color;
  uint32_t count = 0;
  s >> count;
  for (uint32_t i = 0; i < count; ++i) {
    if (!s.good()) return;
    Trackpoint_t point;
    point.Read(in);
    if (!s.good()) return;
    fresh.Append(point);
  }
  fresh.links.Read(in);
  if (Stores(in, gcDescription)) {
    String_t text;
    text.Read(in);
    fresh.description = text.Str();
  }
  fresh.pointCount = count;
  CommitIfGood(in, *this, std::move(fresh));
}

Track_t::Track_t(Track100to143_t const& old) : Track_t() {
  mDisplay = old.display;
  mColor = old.color;
  mDescription = old.description;
  mLinks = old.links;
  bool first = true;
  for (Track100to143_t::Segment_t const& segment : old.segments) {
    auto point = segment.begin();
    if (!first && point != segment.end()) ++point;
    first = false;
    for (; point != segment.end(); ++point) push_back(*point);
  }
  mPointCount = old.pointCount;
  // The summary (distance, box, times, point count) comes with the track: the database
  // lists and stores it as it stands, without asking for the statistics first.
  RecalcStats();
  RecalcMetaData();
}

}  // namespace gdb
