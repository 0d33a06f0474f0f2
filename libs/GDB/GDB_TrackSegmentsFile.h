// The points of a track outside its record: the points block and the side file.
//
// Points block: u32 point count, then one trackpoint record per visible point (the
// record of data version 144 and above holds no position; overlap copies of the storage
// segments are not written). On reading, the points take their positions from the
// track's base line, which holds exactly one position per point in the same order.
//
// Side file "<folder>TrackSegments/<GUID>": a complete document, the header of
// gdb::DatabaseInfo() followed by one points block. The GUID comes from the track's
// record, so only a well-formed GUID text (36 hexadecimal digits and hyphens) ever
// names a file; anything else names none.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "GDB_TrackSegment.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class TrackLine_t;

using StorageSegments_t = std::list<TrackSegment_t>;

// The folder text followed by "TrackSegments/".
std::wstring SegmentsFolder(std::wstring const& folder);
// 36 characters, each a hexadecimal digit or a hyphen.
bool IsWellFormedGuid(std::string const& text);
// "<folder>TrackSegments/<guid>"; empty when the folder is empty or the GUID is not
// well-formed.
std::wstring SegmentsFilePath(std::wstring const& folder, std::string const& guid);

// The number of visible points: every point once, overlap copies not counted.
uint64_t VisiblePointCount(StorageSegments_t const& segments);

// Writes a points block holding every visible point. More points than a u32 counts
// throw base::except::OutOfRange_t before anything is written.
void WritePointsBlock(doc::Output_t& out, StorageSegments_t const& segments);

// Reads a points block against the line into fresh storage segments of at most 100
// points (later ones led by an overlap copy; a point with NewSegment after the first
// leads one of its own instead, as push_back places it). Returns the number of points read; 0, with
// the segments empty, when the stream failed, the line is empty or the count is 0. A
// line with fewer positions than the count, or a damaged record, fails the stream.
uint32_t ReadSegments(doc::Input_t& in, TrackLine_t const& line, StorageSegments_t& segments);

// Storage segments of one trackpoint per position of the line, each with that position
// and no other value.
void RecreateSegments(TrackLine_t const& line, StorageSegments_t& segments);

// Writes the side file at the path: a temporary file beside it, flushed to disk, then
// renamed over it (temporaries of killed saves in the folder are removed on the way).
// A failure throws win::FileError_t and leaves any previous file as it was.
void WriteSegmentsFile(std::wstring const& path, StorageSegments_t const& segments);

// How loading a side file ended.
enum class SegmentsLoad_t {
  Loaded,        // every point read
  Missing,       // no file at the path (or no path)
  Unreadable,    // the file could not be opened or read, or is not a points document
  Inconsistent,  // the file holds another number of points than the record states
};

// Reads the side file at the path against the line; `expected` is the point count of
// the record. The segments are set only on Loaded. Never throws for the file's sake.
SegmentsLoad_t ReadSegmentsFile(std::wstring const& path, TrackLine_t const& line, uint64_t expected,
                                StorageSegments_t& segments);

}  // namespace gdb
