/*
 * Converts track points between the geodata model and the packed records D300 to D304, in both
 * directions. To send, AcceptGdbTrackPoint fills the record's fields and Write streams them; to
 * receive, Read fills the fields and ProduceGdbTrackPoint builds the point from them. The shared
 * base handles position and time, and each type then handles its own values. The base call has to
 * stay first: it covers the leading bytes of the record, and when producing it replaces the whole
 * point.
 */
#include "IOG_TrackPoint.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "GLO_Time.h"
#include "IOG_Exception.h"
#include "IOL_Exception.h"

namespace iog {

namespace iog_trackpoint {

// A pole in semicircles: 2^31 of them make 180 degrees, so 2^30 = 1073741824 is 90 degrees.
constexpr int32_t kPole = 1 << 30;
constexpr InvalidUserData_t::DataType_t kTrackPoint = 2;

}  // namespace iog_trackpoint


TrackPointInterface_t::~TrackPointInterface_t() = default;

void D300Base_t::AcceptCommon(const gdb::Trackpoint_t& point) {
  latitude = point.Position.Lat();
  longitude = point.Position.Lon();
  time = 0;
  // The time stays 0 when it is unknown, lies before the GPS epoch or is more seconds past it than
  // 32 bits hold. The range test comes before the cast because converting a double outside the
  // range of uint32_t is undefined. Fractions are dropped: 10.9 seconds go as 10.
  if (point.Time.IsKnown() && !(point.Time.Value() < glo::GpsEpoch())) {
    const double seconds = (point.Time.Value() - glo::GpsEpoch()).Seconds();
    if (seconds <= 4294967295.0) time = static_cast<uint32_t>(seconds);
  }
}

void D300Base_t::ProduceCommon(gdb::Trackpoint_t& point, bool& newSegment) const {
  // Both outputs are reset before the latitude test, so a caller that catches the exception finds
  // a default point and not the previous one.
  point = gdb::Trackpoint_t();
  newSegment = false;
  // Exactly 90 degrees passes on either side; 1073741825 does not. Longitude needs no test, since
  // int32_t spans -180 to just under 180 degrees.
  if (latitude > iog_trackpoint::kPole || latitude < -iog_trackpoint::kPole) {
    BASE_THROW(TrackPositionUnknown_t, newSegment);
  }
  point.Position = geo::Position_t(latitude, longitude);
  // 0, 0x7FFFFFFF and 0xFFFFFFFF stand for no time, and so does every value from
  // 0x80000000 up, which lies beyond the times the model holds.
  point.Time = static_cast<glo::Optional_t<glo::Time_t>>(glo::GpsTime_t(time));
}

void D300Base_t::ProduceCommonOrInvalid(gdb::Trackpoint_t& point, bool& newSegment) const {
  try {
    ProduceCommon(point, newSegment);
  } catch (const TrackPositionUnknown_t&) {
    BASE_THROW(InvalidUserData_t, iog_trackpoint::kTrackPoint, std::string());
  }
}

void D300Base_t::ReadCommon(bin::istream& in) { in >> latitude >> longitude >> time; }

void D300Base_t::WriteCommon(bin::ostream& out) const { out << latitude << longitude << time; }

void D300TrkPt_t::AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& segment) {
  AcceptCommon(point);
  newSegment = segment;
}
void D300TrkPt_t::ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& segment) const {
  ProduceCommonOrInvalid(point, segment);
  // Set after the common part, which has just cleared the flag.
  segment = newSegment;
}
void D300TrkPt_t::Read(bin::istream& in) {
  ReadCommon(in);
  in >> newSegment;
}
void D300TrkPt_t::Write(bin::ostream& out) const {
  WriteCommon(out);
  out << newSegment;
}

void D301TrkPt_t::AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& segment) {
  AcceptCommon(point);
  altitude = FloatOf(point.Altitude);
  depth = FloatOf(point.Depth);
  newSegment = segment;
}
void D301TrkPt_t::ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& segment) const {
  ProduceCommonOrInvalid(point, segment);
  // Has to follow the common part, which would otherwise wipe these values with its reset.
  point.Altitude = ValueOf(altitude);
  point.Depth = ValueOf(depth);
  segment = newSegment;
}
void D301TrkPt_t::Read(bin::istream& in) {
  ReadCommon(in);
  in >> altitude >> depth >> newSegment;
}
void D301TrkPt_t::Write(bin::ostream& out) const {
  WriteCommon(out);
  out << altitude << depth << newSegment;
}

void D302TrkPt_t::AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool& segment) {
  AcceptCommon(point);
  altitude = FloatOf(point.Altitude);
  depth = FloatOf(point.Depth);
  temperature = FloatOf(point.Temperature);
  newSegment = segment;
}
void D302TrkPt_t::ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& segment) const {
  ProduceCommonOrInvalid(point, segment);
  point.Altitude = ValueOf(altitude);
  point.Depth = ValueOf(depth);
  point.Temperature = ValueOf(temperature);
  segment = newSegment;
}
// The extraction order is the byte order of the record, so it must match Write field by field.
void D302TrkPt_t::Read(bin::istream& in) {
  ReadCommon(in);
  in >> altitude >> depth >> temperature >> newSegment;
}
void D302TrkPt_t::Write(bin::ostream& out) const {
  WriteCommon(out);
  out << altitude << depth << temperature << newSegment;
}

// The segment flag is dropped, and heartRate keeps its value, 0 in a fresh record.
void D303TrkPt_t::AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool&) {
  AcceptCommon(point);
  altitude = FloatOf(point.Altitude);
}
void D303TrkPt_t::ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& segment) const {
  // The segment flag comes back false from the common part, as nothing here sets it.
  ProduceCommon(point, segment);
  point.Altitude = ValueOf(altitude);
}
void D303TrkPt_t::Read(bin::istream& in) {
  ReadCommon(in);
  in >> altitude >> heartRate;
}
void D303TrkPt_t::Write(bin::ostream& out) const {
  WriteCommon(out);
  out << altitude << heartRate;
}

// Distance, heart rate, cadence and sensor keep what the record held before; a fresh record sends
// 1.0e25, 0, 0xFF and 0.
void D304TrkPt_t::AcceptGdbTrackPoint(const gdb::Trackpoint_t& point, const bool&) {
  AcceptCommon(point);
  altitude = FloatOf(point.Altitude);
}
void D304TrkPt_t::ProduceGdbTrackPoint(gdb::Trackpoint_t& point, bool& segment) const {
  ProduceCommon(point, segment);
  point.Altitude = ValueOf(altitude);
}
void D304TrkPt_t::Read(bin::istream& in) {
  ReadCommon(in);
  in >> altitude >> distance >> heartRate >> cadence >> sensor;
}
void D304TrkPt_t::Write(bin::ostream& out) const {
  WriteCommon(out);
  out << altitude << distance << heartRate << cadence << sensor;
}

}  // namespace iog
