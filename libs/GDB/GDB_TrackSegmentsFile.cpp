#include "GDB_TrackSegmentsFile.h"

#include <exception>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FND_AtomicFile.h"
#include "GDB_DocInfo.h"
#include "GDB_Track.h"
#include "GDB_TrackLine.h"
#include "GDB_Versioned.h"
#include "WIN_FileOps.h"

namespace gdb {

namespace gdb_track_segments_file {

constexpr std::size_t gcGuidLength = 36;
constexpr std::size_t gcStorageSegmentSize = 100;
// The first data version whose trackpoint records hold no position.
constexpr unsigned short gcPositionlessPointsVersion = 144;

bool IsHexDigitOrHyphen(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '-';
}

// Calls f(point) for every visible point: the leading overlap copy of every storage
// segment after the first (its first point, NewSegment clear) is skipped.
template <class F>
void ForEachVisiblePoint(StorageSegments_t const& segments, F&& f) {
  for (auto segment = segments.begin(); segment != segments.end(); ++segment) {
    auto it = segment->begin();
    if (Track_t::IsOverlapLed(segments, segment)) ++it;
    for (; it != segment->end(); ++it) f(*it);
  }
}

// Appends a point, starting a new storage segment led by an overlap copy of the last
// point when the last one is full.
void AppendChunked(StorageSegments_t& segments, Trackpoint_t const& point) {
  if (segments.back().size() >= gcStorageSegmentSize) {
    Trackpoint_t overlap = segments.back().points().back();
    overlap.NewSegment = false;
    segments.emplace_back(overlap);
  }
  segments.back().push_back(point);
}

}  // namespace gdb_track_segments_file

std::wstring SegmentsFolder(std::wstring const& folder) { return folder + L"TrackSegments/"; }

bool IsWellFormedGuid(std::string const& text) {
  if (text.size() != gdb_track_segments_file::gcGuidLength) return false;
  for (char c : text) {
    if (!gdb_track_segments_file::IsHexDigitOrHyphen(c)) return false;
  }
  return true;
}

std::wstring SegmentsFilePath(std::wstring const& folder, std::string const& guid) {
  if (folder.empty() || !IsWellFormedGuid(guid)) return std::wstring();
  // A well-formed GUID is plain ASCII without separators: it cannot leave the folder.
  return SegmentsFolder(folder) + std::wstring(guid.begin(), guid.end());
}

uint64_t VisiblePointCount(StorageSegments_t const& segments) {
  // The points that ForEachVisiblePoint visits, counted from the segments' sizes and their
  // first points alone: a save asks this of every track, whose points are not walked.
  uint64_t count = 0;
  for (auto segment = segments.begin(); segment != segments.end(); ++segment) {
    count += segment->size();
    if (Track_t::IsOverlapLed(segments, segment)) --count;
  }
  return count;
}

void WritePointsBlock(doc::Output_t& out, StorageSegments_t const& segments) {
  const uint64_t count = VisiblePointCount(segments);
  if (count > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many trackpoints.");
  out.Stream() << static_cast<uint32_t>(count);
  gdb_track_segments_file::ForEachVisiblePoint(segments, [&](Trackpoint_t const& point) { point.Write(out); });
}

uint32_t ReadSegments(doc::Input_t& in, TrackLine_t const& line, StorageSegments_t& segments) {
  bin::istream& s = in.Stream();
  segments.clear();
  uint32_t count = 0;
  s >> count;
  if (!s.good() || line.empty() || count == 0) return 0;

  const geo::Polyline_t positions = line.Positions();
  StorageSegments_t fresh(1);
  for (uint32_t i = 0; i < count; ++i) {
    if (i >= positions.size()) {
      // The record names more points than the line has positions.
      s.setstate(bin::ios::errorbit);
      return 0;
    }
    Trackpoint_t point;
    point.Position = positions[i];
    point.Read(in);
    if (!s.good()) return 0;
    if (point.NewSegment && i != 0) {
      // A point that begins a recording segment begins a storage segment without an
      // overlap copy, as it did when the track was built: no leg joins it to the point
      // before, so the distance and times of the track read back as they were written.
      fresh.emplace_back();
      fresh.back().push_back(point);
      continue;
    }
    gdb_track_segments_file::AppendChunked(fresh, point);
  }
  segments = std::move(fresh);
  return count;
}

void RecreateSegments(TrackLine_t const& line, StorageSegments_t& segments) {
  segments.clear();
  if (line.PositionCount() == 0) return;
  segments.emplace_back();
  line.ForEachPosition([&](geo::Position_t const& position) {
    Trackpoint_t point;
    point.Position = position;
    gdb_track_segments_file::AppendChunked(segments, point);
  });
}

void WriteSegmentsFile(std::wstring const& path, StorageSegments_t const& segments) {
  // The points go to a temporary file beside the target, flushed to disk before it is
  // renamed over the target; a failure (or a kill) leaves the target as it was, and the
  // next save in the folder removes the temporaries of killed saves.
  fnd::AtomicFileWriter_t writer(base::string::ToUtf8(path));
  std::string error;
  if (!writer.Open(&error)) {
    base::except::StreamTextToDebugServer(L"Track points file not created: " + base::string::FromUtf8(error));
    BASE_THROW(win::FileError_t, L"Could not create the track's points file.", path);
  }
  writer.CloseFd();
  bool good = false;
  {
    bin::ofstream file(base::string::FromUtf8(writer.TempPath()));
    if (file.good()) {
      doc::Output_t out(DatabaseInfo(), file);
      WritePointsBlock(out, segments);
      good = file.good();
      file.close();
      good = good && file.good();
    }
  }
  if (!good) BASE_THROW(win::FileError_t, L"Could not write the track's points file.", path);
  if (!writer.Commit(&error)) {
    base::except::StreamTextToDebugServer(L"Track points file not replaced: " + base::string::FromUtf8(error));
    BASE_THROW(win::FileError_t, L"Could not replace the track's points file.", path);
  }
}

SegmentsLoad_t ReadSegmentsFile(std::wstring const& path, TrackLine_t const& line, uint64_t expected,
                                StorageSegments_t& segments) {
  if (path.empty() || !win::FileExists(path)) return SegmentsLoad_t::Missing;
  try {
    // The file is read whole first and decoded from memory: its points are many small
    // fields, and a file read for each of them costs more than the decoding.
    std::vector<unsigned char> bytes;
    {
      bin::ifstream file(path);
      if (!file.good()) return SegmentsLoad_t::Unreadable;
      bytes.resize(file.size());
      if (!bytes.empty()) file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
      if (!file.good()) return SegmentsLoad_t::Unreadable;
    }
    bin::stringstream stream(std::move(bytes));
    doc::Input_t in(stream, false);
    if (!in.Stream().good() || in.Info().DocumentType() != gcGdbDocumentType ||
        DataVersion(in) < gdb_track_segments_file::gcPositionlessPointsVersion) {
      return SegmentsLoad_t::Unreadable;
    }
    StorageSegments_t fresh;
    const uint32_t read = ReadSegments(in, line, fresh);
    if (!in.Stream().good()) return SegmentsLoad_t::Unreadable;
    if (read != expected) return SegmentsLoad_t::Inconsistent;
    segments = std::move(fresh);
    return SegmentsLoad_t::Loaded;
  } catch (std::exception const&) {
    return SegmentsLoad_t::Unreadable;
  }
}

}  // namespace gdb
