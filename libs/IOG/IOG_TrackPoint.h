// Track point records of the link protocol (packet 34), D300 to D304: a position in
// semicircles and a unit time, then each type's own values; floats of 1.0e25 are not set.
#pragma once

#include <cstdint>

#include "GDB_Trackpoint.h"
#include "IOG_Record.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace iog {

class TrackPointInterface_t {
 public:
  virtual ~TrackPointInterface_t();
  virtual void AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& newSegment) = 0;
  virtual void ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& newSegment) const = 0;
  virtual void Read(bin::istream& in) = 0;
  virtual void Write(bin::ostream& out) const = 0;
};

// The frame operations: a stream that fails while reading is a bad frame.
class TrackPoint_t : public TrackPointInterface_t, public Record_t {
 public:
  TrackPoint_t() : Record_t(34) {}
  using Record_t::Read;
  using Record_t::Write;
};

// The part every track point starts with.
class D300Base_t : public TrackPoint_t {
 public:
  int32_t latitude = 0;
  int32_t longitude = 0;
  uint32_t time = 0;

 protected:
  void AcceptCommon(const gdb::Trackpoint_t& point);
  // Resets the point and the flag, then sets position and time; a latitude beyond a pole
  // throws iog::TrackPositionUnknown_t.
  void ProduceCommon(gdb::Trackpoint_t& point, bool& newSegment) const;
  // The same, the unknown position reported as invalid user data of a track point (D300 to
  // D302).
  void ProduceCommonOrInvalid(gdb::Trackpoint_t& point, bool& newSegment) const;
  void ReadCommon(bin::istream& in);
  void WriteCommon(bin::ostream& out) const;
};

class D300TrkPt_t : public D300Base_t {
 public:
  void AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& newSegment) override;
  // A latitude beyond a pole throws iog::InvalidUserData_t of kind 2.
  void ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& newSegment) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  bool newSegment = false;
};

class D301TrkPt_t : public D300Base_t {
 public:
  void AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& newSegment) override;
  void ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& newSegment) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  float altitude = 1.0e25f;
  float depth = 1.0e25f;
  bool newSegment = false;
};

class D302TrkPt_t : public D300Base_t {
 public:
  void AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& newSegment) override;
  void ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& newSegment) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  float altitude = 1.0e25f;
  float depth = 1.0e25f;
  float temperature = 1.0e25f;
  bool newSegment = false;
};

// D303 and D304 carry no new-segment byte; a latitude beyond a pole passes as
// iog::TrackPositionUnknown_t. Their heart rate, distance, cadence and sensor byte are
// carried, not converted.
class D303TrkPt_t : public D300Base_t {
 public:
  void AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& newSegment) override;
  void ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& newSegment) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  float altitude = 1.0e25f;
  uint8_t heartRate = 0;
};

class D304TrkPt_t : public D300Base_t {
 public:
  void AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& newSegment) override;
  void ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& newSegment) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  float altitude = 1.0e25f;
  float distance = 1.0e25f;
  uint8_t heartRate = 0;
  uint8_t cadence = 0xFF;
  uint8_t sensor = 0;
};

}  // namespace iog
