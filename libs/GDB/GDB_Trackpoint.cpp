/*
 * Compares trackpoints and converts them to and from their stored form, whose fields depend on the
 * data version. Write builds the leading fields in a stack buffer through EncodeHead, then streams
 * the accelerations, power and speed; EncodeOld offers the same encoding to callers with a buffer
 * of their own. Read takes the fields in the same order into a fresh point and replaces the
 * current one at the end. The field order and version limits therefore have to agree between the
 * writing and the reading side.
 */
#include "GDB_Trackpoint.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_OptionalTime.h"
#include "GDB_Versioned.h"

namespace gdb {

namespace gdb_trackpoint {

// Largest latitude and longitude difference FuzzyEquals accepts, in semicircles.
constexpr int64_t gcFuzzySemicircles = 325;
// Altitudes and pressures this close compare equal.
constexpr double gcValueTolerance = 1.0;

bool WithinTolerance(glo::Optional_t<double> const& a, glo::Optional_t<double> const& b) {
  if (a.IsKnown() != b.IsKnown()) return false;
  return !a.IsKnown() || std::fabs(a.Value() - b.Value()) <= gcValueTolerance;
}

// The data versions that change the fields before the accelerations (up to 143 the
// position is inside the point, and nothing follows them).
constexpr unsigned short gcLastOldVersion = 143;
// Read spells these four limits out as plain numbers in its Since conditions, so a change here has
// to be made there as well.
constexpr unsigned short gcFirstTemperature = 106;
constexpr unsigned short gcFirstSensors = 119;
constexpr unsigned short gcFirstNewSegment = 155;
constexpr unsigned short gcFirstPressures = 157;
// The most bytes of the fields before the accelerations: the old layout's, then the
// segment flag and two optional pressures.
// Position, altitude, time, depth, the three temperatures, heart rate and cadence.
static_assert(Trackpoint_t::mcMostOldBytes == 8 + 9 + 5 + 9 + 9 + 9 + 9 + 2 + 2);
// This comes to 62 + 19 = 81 bytes. No single version fills it, because the position has gone by
// the time the flag and pressures arrive: from 157 on at most 73 bytes are used. The encoders do
// not check the space left, so a new leading field must be added to this sum.
constexpr std::size_t gcMostHeadBytes = Trackpoint_t::mcMostOldBytes + 1 + 9 + 9;

// Moves the caller's cursor past the value, so successive calls append. The caller provides the
// room.
template <class T>
void EncodeFixed(unsigned char*& at, T value) {
  bin::detail::ToLittleEndian<T>(value, at);
  at += sizeof(T);
}

// What WriteOptional writes for a plain value.
template <class T>
void EncodeOptional(unsigned char*& at, glo::Optional_t<T> const& value, bool placeholders) {
  if (value.IsKnown()) {
    *at++ = 1;
    EncodeFixed<T>(at, value.Value());
  } else {
    *at++ = 0;
    // With placeholders a field has the same size whether set or not: a double takes 9 bytes
    // either way. Without them an unset one is just its zero flag byte.
    if (placeholders) EncodeFixed<T>(at, T());
  }
}

}  // namespace gdb_trackpoint

// Several neighbouring parameters share the type optional double, so swapped temperatures or
// pressures compile without complaint. NewSegment has no parameter and is not set here.
Trackpoint_t::Trackpoint_t(geo::Position_t const& position, glo::Optional_t<glo::Time_t> const& time,
                           glo::Optional_t<double> altitude, glo::Optional_t<double> const& depth,
                           glo::Optional_t<double> const& temperature,
                           glo::Optional_t<double> const& waterTemperature,
                           glo::Optional_t<double> const& ambientTemperature,
                           glo::Optional_t<unsigned char> const& heartRate,
                           glo::Optional_t<unsigned char> const& cadence,
                           glo::Optional_t<double> const& ambientPressure,
                           glo::Optional_t<double> const& barometricPressure, Accelerations_t const& accelerations,
                           glo::Optional_t<unsigned short> const& power, glo::Optional_t<double> const& speed)
    : Position(position),
      Altitude(altitude),
      Time(time),
      Depth(depth),
      Temperature(temperature),
      WaterTemperature(waterTemperature),
      AmbientTemperature(ambientTemperature),
      HeartRate(heartRate),
      Cadence(cadence),
      AmbientPressure(ambientPressure),
      BarometricPressure(barometricPressure),
      Accelerations(accelerations),
      Power(power),
      Speed(speed) {}

// The order of preference is Temperature, AmbientTemperature, WaterTemperature. With none known
// the result is the unset WaterTemperature, so the reference names a member of this point in every
// case and lives as long as the point.
glo::Optional_t<double> const& Trackpoint_t::DisplayTemperature() const {
  if (Temperature.IsKnown()) return Temperature;
  if (AmbientTemperature.IsKnown()) return AmbientTemperature;
  return WaterTemperature;
}

glo::Optional_t<double>& Trackpoint_t::DisplayTemperature() {
  // Casting const away is valid because this overload runs on a non-const point. The member is
  // chosen at the time of the call: if none is known, a value assigned through the result lands in
  // WaterTemperature.
  return const_cast<glo::Optional_t<double>&>(static_cast<Trackpoint_t const&>(*this).DisplayTemperature());
}

// Altitude and the pressures are compared with tolerance, the other values through Equal.
// NewSegment and Accelerations take no part, so points differing only in those count as equal.
bool Trackpoint_t::ValuesEqual(Trackpoint_t const& o) const {
  using namespace gdb_trackpoint;
  return WithinTolerance(Altitude, o.Altitude) && Time.Equal(o.Time) && Depth.Equal(o.Depth) &&
         Temperature.Equal(o.Temperature) && WaterTemperature.Equal(o.WaterTemperature) &&
         AmbientTemperature.Equal(o.AmbientTemperature) && HeartRate.Equal(o.HeartRate) &&
         Cadence.Equal(o.Cadence) && Power.Equal(o.Power) && Speed.Equal(o.Speed) &&
         WithinTolerance(AmbientPressure, o.AmbientPressure) &&
         WithinTolerance(BarometricPressure, o.BarometricPressure);
}

bool Trackpoint_t::operator==(Trackpoint_t const& o) const {
  return Position.Equals(o.Position) && ValuesEqual(o);
}

bool Trackpoint_t::FuzzyEquals(Trackpoint_t const& o) const {
  using namespace gdb_trackpoint;
  // Widening to 64 bits comes before the subtraction, since the difference of two 32-bit
  // coordinates can exceed 32 bits. The limit of 325 semicircles is about 0.000027 degrees, or
  // some 3 metres of latitude; 325 still passes and 326 does not.
  const int64_t dLat = std::llabs(int64_t{Position.Lat()} - o.Position.Lat());
  const int64_t dLon = std::llabs(int64_t{Position.Lon()} - o.Position.Lon());
  return dLat <= gcFuzzySemicircles && dLon <= gcFuzzySemicircles && ValuesEqual(o);
}

void Trackpoint_t::EncodeOld(unsigned char*& at, unsigned short dataVersion, bool placeholders) const {
  // Up to this version neither the segment flag nor the pressures are written, so mcMostOldBytes
  // is enough room for the caller's buffer.
  BASE_ASSERT(dataVersion <= gdb_trackpoint::gcLastOldVersion);
  EncodeHead(at, dataVersion, placeholders);
}

void Trackpoint_t::EncodeHead(unsigned char*& at, unsigned short dataVersion, bool placeholders) const {
  using namespace gdb_trackpoint;
  // Later versions leave the position out, and Read then keeps the one the point already has.
  // Version 150, for example, starts with the altitude.
  if (dataVersion <= gcLastOldVersion) {
    EncodeFixed(at, Position.Lat());
    EncodeFixed(at, Position.Lon());
  }
  EncodeOptional(at, Altitude, placeholders);
  doc::detail::EncodeOptionalTime(at, Time, placeholders);
  EncodeOptional(at, Depth, placeholders);
  if (dataVersion >= gcFirstTemperature) EncodeOptional(at, Temperature, placeholders);
  if (dataVersion >= gcFirstSensors) {
    EncodeOptional(at, WaterTemperature, placeholders);
    EncodeOptional(at, AmbientTemperature, placeholders);
    EncodeOptional(at, HeartRate, placeholders);
    EncodeOptional(at, Cadence, placeholders);
  }
  // A bare byte without a known flag in front, unlike the optional fields around it.
  if (dataVersion >= gcFirstNewSegment) *at++ = NewSegment ? 1 : 0;
  if (dataVersion >= gcFirstPressures) {
    EncodeOptional(at, AmbientPressure, placeholders);
    EncodeOptional(at, BarometricPressure, placeholders);
  }
}

void Trackpoint_t::Write(doc::Output_t& out) const {
  bin::ostream& s = out.Stream();
  {
    unsigned char bytes[gdb_trackpoint::gcMostHeadBytes];
    // Declared outside the try block and advanced by reference, so after an exception it still
    // marks the end of the bytes encoded so far.
    unsigned char* at = bytes;
    try {
      EncodeHead(at, DataVersion(out), HasPlaceholders(out));
    } catch (...) {
      // The bytes before the refused value stay written.
      s.write(bytes, static_cast<unsigned long>(at - bytes));
      throw;
    }
    s.write(bytes, static_cast<unsigned long>(at - bytes));
  }
  if (Stores(out, Since(181))) {
    // The count is stored in 32 bits, so a larger one is refused before it could be cut short and
    // disagree with the samples that follow.
    if (Accelerations.size() > UINT32_MAX) {
      throw base::except::OutOfRange_t("GDB_Trackpoint", 219, L"Too many acceleration samples.");
    }
    s << static_cast<uint32_t>(Accelerations.size());
    for (auto const& [key, v] : Accelerations) s << key << v.x << v.y << v.z;
  }
  WriteOptionalField(out, Since(182), Power);
  WriteOptionalField(out, Since(186), Speed);
}

void Trackpoint_t::Read(doc::Input_t& in) {
  bin::istream& s = in.Stream();
  if (!s.good()) return;

  // Fields that the stored version lacks keep the defaults of this new point, so values the
  // current point held before do not survive a successful read.
  Trackpoint_t fresh;
  if (Stores(in, Until(143))) {
    in >> fresh.Position;
    if (!s.good()) return;
  } else {
    // The position is not in the stream here. Without this copy, the final replacement would
    // overwrite the point's position with a default one.
    fresh.Position = Position;
  }
  ReadOptional(in, fresh.Altitude);
  in >> fresh.Time;
  ReadOptional(in, fresh.Depth);
  ReadOptionalField(in, Since(106), fresh.Temperature);
  ReadOptionalField(in, Since(119), fresh.WaterTemperature);
  ReadOptionalField(in, Since(119), fresh.AmbientTemperature);
  ReadOptionalField(in, Since(119), fresh.HeartRate);
  ReadOptionalField(in, Since(119), fresh.Cadence);
  ReadField(in, Since(155), fresh.NewSegment);
  ReadOptionalField(in, Since(157), fresh.AmbientPressure);
  ReadOptionalField(in, Since(157), fresh.BarometricPressure);
  if (Stores(in, Since(181))) {
    uint32_t count = 0;
    s >> count;
    // The count comes from the file: the samples end where the stream fails.
    for (uint32_t i = 0; i < count && s.good(); ++i) {
      int16_t key = 0;
      AccelerationVector_t v;
      s >> key >> v.x >> v.y >> v.z;
      // Checked again after the four reads, so a sample cut off halfway is not added.
      if (s.good()) fresh.Accelerations.emplace(key, v);
    }
  }
  ReadOptionalField(in, Since(182), fresh.Power);
  ReadOptionalField(in, Since(186), fresh.Speed);
  // Up to here the current point is untouched, which is why the early returns above leave it as it
  // was.
  CommitIfGood(in, *this, std::move(fresh));
}

}  // namespace gdb
