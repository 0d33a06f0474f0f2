// One track record of an ADM file: the track header and its points.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "GEO_Position.h"
#include "IOG_CodeTables.h"

namespace fil {
class FileIntf_t;
}
namespace gdb {
class Track_t;
class TrackId_t;
class Trackpoint_t;
}  // namespace gdb

namespace adm {

class DescriptorTable_t;

class Trackpoint_t {
 public:
  Trackpoint_t(fil::FileIntf_t& file, DescriptorTable_t const& table);
  // A time that device time cannot hold is written as 0 (no time).
  Trackpoint_t(gdb::Trackpoint_t const& point, bool newTrack);

  void Write(fil::FileIntf_t& file, DescriptorTable_t const& table) const;
  gdb::Trackpoint_t ProduceGdbTrackpoint() const;

  bool NewTrack() const { return mNewTrack; }

 private:
  geo::Position_t mPosition;
  uint32_t mTime = 0;
  float mDepth;
  float mTemperature;
  bool mNewTrack = false;
};

class Track_t {
 public:
  // Decodes the header at the file's position and then its points; a point whose latitude
  // lies beyond a pole is dropped.
  Track_t(fil::FileIntf_t& file, DescriptorTable_t const& headerTable, DescriptorTable_t const& pointTable);
  // Every point of the track over all its segments; the first begins a new track.
  Track_t(gdb::TrackId_t const& key, gdb::Track_t const& track);

  void Write(fil::FileIntf_t& file, DescriptorTable_t const& headerTable, DescriptorTable_t const& pointTable) const;
  // The tracks of the record, split before each point that begins a new track, all under
  // one key.
  std::vector<std::pair<gdb::TrackId_t, gdb::Track_t>> ProduceGdbTracks() const;
  void UpdateDTableStringSizes(DescriptorTable_t& headerTable, DescriptorTable_t& pointTable) const;

  std::wstring const& Name() const { return mName; }
  std::vector<Trackpoint_t> const& Points() const { return mPoints; }

 private:
  std::wstring mName;
  uint8_t mDisplay = 1;
  iog::Color110_t mColor{0};
  std::vector<Trackpoint_t> mPoints;
};

}  // namespace adm
