// Seeds of the geodata readers: documents written by the track, trackpoint and extension
// writers, from the sample points of the geodata tests (the track stream tests' evenly
// spaced points and the trackpoint tests' point with every value set).
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_AdventureMetadata.h"
#include "GDB_DeviceTrackStats.h"
#include "GDB_DocInfo.h"
#include "GDB_Extensions.h"
#include "GDB_RouteTrail.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"
#include "GDB_TrackSegmentsFile.h"
#include "FUZZ_Seeds.h"
#include "GdbTestStreams.h"
#include "TLX_FuzzSupport.h"
#include "GdbSamplePoints.h"

namespace seeds_gdb {

using geo::Position_t;
using gdb::Track_t;
using gdb::Trackpoint_t;
using tlx::fuzz::SeedBytes_t;
using gdb_sample_points::At;
using gdb_sample_points::kT0;
using gdb_sample_points::MakeTrack;
using gdb_sample_points::Point;

// Every value set, two acceleration samples (one with a negative key), a new segment.
Trackpoint_t Full(int i) {
  // The samples are keyed by a signed number, and the negative key makes sure that the sign has to
  // survive writing and reading.
  Trackpoint_t::Accelerations_t acc;
  acc[-40] = {1.5f, -2.0f, 9.75f};
  acc[120] = {0.25f, 0.5f, -1.0f};
  Trackpoint_t p(At(i), glo::Time_t(kT0 + i), 432.5, 3.0, 21.5, 12.0, 18.25, static_cast<unsigned char>(142),
                 static_cast<unsigned char>(88), 1013.25, 1009.5, acc, static_cast<unsigned short>(250), 4.75);
  p.NewSegment = true;
  return p;
}


// Two recording segments of full points, a description, device statistics, a movie time
// index and extension records.
Track_t RichTrack() {
  Track_t track;
  for (int i = 0; i < 12; ++i) {
    // Points 0 and 6 carry every value and the other ten come from the plain sample, so both forms
    // stand side by side in one track.
    Trackpoint_t p = i % 6 == 0 ? Full(i) : Point(i);
    // This overwrites the flag that Full sets, so point 0 does not mark a new segment and the only
    // break falls at point 6, giving two runs of six.
    p.NewSegment = i == 6;
    track.push_back(p);
  }
  track.Description(L"Ride \u00e9 \u6771\u4eac");
  gdb::DeviceTrackStats_t device;
  device.Ascent.Value(5.0);
  device.Descent.Value(3.0);
  device.Distance.Value(1234.5);
  track.DeviceStats(device);
  // One index entry has a value and the next an empty optional, so both forms are written.
  track.AddMovieTimeIndex(0, glo::Optional_t<uint32_t>(3), 0);
  track.AddMovieTimeIndex(1000, glo::Optional_t<uint32_t>(), 1);
  track.Extensions().AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Main", 7, 9), 0);
  track.Extensions().AddOrReplaceExtension(
      std::make_shared<gdb::AdventureMetadata_t>("id-1", L"Title", L"Descr\u00e9", L"Hike", 3), 0);
  // The recalculations run last, when all points are in the track; points added after them would
  // not be counted.
  track.RecalcStats();
  track.RecalcMetaData();
  return track;
}

// A document of the versions: the header, then what `write` puts in the body.
template <class Write_t>
SeedBytes_t Document(unsigned short dataVersion, unsigned short headerVersion, Write_t&& write) {
  // The inner block destroys the output before the buffer is read, so anything it writes or
  // flushes at its end is still part of the seed. The callback receives the output after it has
  // been set up with both versions, and adds only the body.
  bin::stringstream stream;
  {
    doc::Output_t out(gdbtest::Info(dataVersion, headerVersion), stream);
    write(out);
  }
  return stream.Buffer();
}

std::string Name(char const* what, unsigned short dataVersion, unsigned short headerVersion) {
  // For example, small with data version 155 and header version 101 gives small-v155-h101, which
  // keeps names distinct across the version loops.
  return std::string(what) + "-v" + std::to_string(dataVersion) + "-h" + std::to_string(headerVersion);
}

}  // namespace seeds_gdb

namespace tlx::fuzz {

Seeds_t GdbTrackSeeds() {
  using namespace seeds_gdb;
  Seeds_t seeds;
  // Two header versions times four data versions give eight seeds of the same three-point track,
  // so they differ only through the versions.
  for (unsigned short header : {101, 102}) {
    for (unsigned short data : {155, 160, 181, 188}) {
      const Track_t small = MakeTrack(3);
      seeds.emplace_back(Name("small", data, header),
                         WithOptions(0, Document(data, header, [&](doc::Output_t& out) { small.Write(out); })));
    }
  }
  const Track_t empty;
  seeds.emplace_back("empty", WithOptions(0, Document(188, 102, [&](doc::Output_t& out) { empty.Write(out); })));
  const Track_t rich = RichTrack();
  seeds.emplace_back("rich", WithOptions(0, Document(188, 102, [&](doc::Output_t& out) { rich.Write(out); })));
  // The body is the same as in the seed before; only the options byte changes from 0 to 1.
  seeds.emplace_back("rich-recompute",
                     WithOptions(1, Document(188, 102, [&](doc::Output_t& out) { rich.Write(out); })));
  // The underscore is there because long is a keyword.
  const Track_t long_ = MakeTrack(150);
  seeds.emplace_back("long", WithOptions(0, Document(188, 102, [&](doc::Output_t& out) { long_.Write(out); })));
  return seeds;
}

Seeds_t GdbTrackpointSeeds() {
  using namespace seeds_gdb;
  Seeds_t seeds;
  for (unsigned short header : {101, 102}) {
    // These 22 documents have no options byte in front, unlike the track seeds. The body is three
    // points in a row with no count before them: a plain one, a full one and a default-constructed
    // one, so a reader has to find each point's end from its own data.
    for (unsigned short data : {100, 106, 119, 143, 144, 155, 157, 181, 182, 186, 188}) {
      seeds.emplace_back(Name("points", data, header), Document(data, header, [&](doc::Output_t& out) {
                           Point(0).Write(out);
                           Full(1).Write(out);
                           Trackpoint_t().Write(out);
                         }));
    }
  }
  return seeds;
}

Seeds_t GdbSideFileSeeds() {
  using namespace seeds_gdb;
  Seeds_t seeds;
  Scratch_t const& scratch = Scratch_t::Get();
  // Each round writes to the same path, so the file has to be read back before the next count
  // replaces it. The count 0 gives the file of a track without points.
  for (int count : {0, 1, 5, 120}) {
    const Track_t track = MakeTrack(count);
    const std::string path = (scratch / "side").string();
    gdb::WriteSegmentsFile(base::string::FromUtf8(path), track.Segments());
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const SeedBytes_t file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The point count travels as the options byte, so counts must stay at or below 255; 256 would
    // wrap to 0 and no longer agree with the file.
    seeds.emplace_back("points-" + std::to_string(count), WithOptions(static_cast<uint8_t>(count), file));
  }
  // The folder is cleared only after the last file has been read into memory.
  scratch.Clear();
  return seeds;
}

Seeds_t GdbExtensionsSeeds() {
  using namespace seeds_gdb;
  Seeds_t seeds;
  gdb::Extensions_t set;
  // The set is written before anything is added to it, so this line must stay above the additions.
  seeds.emplace_back("empty", Document(188, 102, [&](doc::Output_t& out) { set.Write(out); }));
  set.AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Main", 7, 9), 0);
  set.AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Second \u00e9", 8, 10), 2);
  set.AddOrReplaceExtension(std::make_shared<gdb::AdventureMetadata_t>("id-1", L"Title", L"Descr\u00e9", L"Hike", 3),
                            0);
  // The set no longer changes here, so the three seeds differ only through the data version.
  for (unsigned short data : {152, 160, 188}) {
    seeds.emplace_back(Name("records", data, 102), Document(data, 102, [&](doc::Output_t& out) { set.Write(out); }));
  }
  return seeds;
}

}  // namespace tlx::fuzz
