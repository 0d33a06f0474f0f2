#include "IOA_Position.h"

#include <cmath>

#include "BASE_Exception.h"
#include "IOA_Exception.h"
#include "IOA_Protocols.h"
#include "IOL_Exception.h"

namespace ioa {

namespace ioa_position {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

void Fail(const iol::Frame_t& frame) { throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame); }

}  // namespace ioa_position

const std::array<BadUnit_t, 15> gcBadUnits = {{{111, 264},
                                               {126, 262},
                                               {128, 219},
                                               {130, 210},
                                               {141, 207},
                                               {151, 210},
                                               {153, 210},
                                               {154, 220},
                                               {156, 203},
                                               {157, 201},
                                               {165, 201},
                                               {169, 212},
                                               {175, 201},
                                               {179, 224},
                                               {185, 249}}};

void PvtData_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  uint16_t kind = 0;
  s >> altitude >> firstValues[0] >> firstValues[1] >> firstValues[2] >> kind >> timeOfWeek >> latitude >> longitude >>
      secondValues[0] >> secondValues[1] >> secondValues[2] >> height >> leapSeconds >> weekStartDays;
  if (!s.good() || kind > 6) ioa_position::Fail(frame);
  for (const BadUnit_t& unit : gcBadUnits) {
    if (unit.productId == productId && unit.highestVersion >= softwareVersion) {
      // A listed unit reports every fix kind one step too high (a raw 0 stays 0).
      if (kind > 0) --kind;
      break;
    }
  }
  if (kind >= 6) ioa_position::Fail(frame);
  fix = kind;
}

iol::Frame_t PvtData_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << altitude << firstValues[0] << firstValues[1] << firstValues[2] << static_cast<uint16_t>(fix) << timeOfWeek
    << latitude << longitude << secondValues[0] << secondValues[1] << secondValues[2] << height << leapSeconds
    << weekStartDays;
  return FrameOf(s);
}

geo::Position_t PvtData_t::Position() const {
  BASE_ASSERT(fix >= 2);
  geo::Position_t position;
  position.LatDegrees(latitude * ioa_position::kDegreesPerRadian);
  position.LonDegrees(longitude * ioa_position::kDegreesPerRadian);
  return position;
}

std::optional<double> PvtData_t::Alt() const {
  BASE_ASSERT(fix >= 2);
  if (fix == 3 || fix == 5) return static_cast<double>(altitude + height);
  return std::nullopt;
}

glo::Time_t PvtData_t::Time() const {
  BASE_ASSERT(fix >= 2);
  const double seconds = static_cast<double>(weekStartDays) * 86400.0 + timeOfWeek - leapSeconds;
  const auto whole = static_cast<int64_t>(std::llround(seconds));
  const uint32_t count = static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFFFFFFFu);
  return glo::GpsEpoch() + glo::TimeSpan_t(static_cast<double>(count));
}

AlmanacEntry_t::AlmanacEntry_t(const Protocols_t& protocols) : iol::Packet_t(31) { DetermineAvailability(protocols); }

AlmanacEntry_t::AlmanacEntry_t(const iol::Frame_t& frame, const Protocols_t& protocols) : iol::Packet_t(31) {
  DetermineAvailability(protocols);
  AcceptFrame(frame);
}

AlmanacEntry_t::AlmanacEntry_t(int16_t week_, const std::array<float, 10>& parameters_, bool hasSatellite_,
                               uint8_t satellite_, bool hasHealth_, uint8_t health_)
    : iol::Packet_t(31),
      hasSatellite(hasSatellite_),
      satellite(satellite_),
      week(week_),
      parameters(parameters_),
      hasHealth(hasHealth_),
      health(health_) {}

void AlmanacEntry_t::DetermineAvailability(const Protocols_t& protocols) {
  const struct {
    uint16_t type;
    bool satellite, health;
  } kinds[] = {{500, false, false}, {501, false, true}, {550, true, false}, {551, true, true}};
  for (const auto& kind : kinds) {
    if (protocols.Contains(Protocol_t{'D', kind.type})) {
      hasSatellite = kind.satellite;
      hasHealth = kind.health;
      return;
    }
  }
  BASE_THROW(ProtocolNotSupportedException_t);
}

void AlmanacEntry_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  if (hasSatellite) s >> satellite;
  s >> week;
  for (float& parameter : parameters) s >> parameter;
  if (hasHealth) s >> health;
  if (!s.good()) ioa_position::Fail(frame);
}

iol::Frame_t AlmanacEntry_t::ProduceFrame() const {
  iol::FrameStream_t s;
  if (hasSatellite) s << satellite;
  s << week;
  for (float parameter : parameters) s << parameter;
  if (hasHealth) s << health;
  return FrameOf(s);
}

AlmanacEntry_t& Almanac_t::operator[](std::size_t slot) {
  BASE_ASSERT(slot < kSlots);
  return mEntries[slot];
}

const AlmanacEntry_t& Almanac_t::operator[](std::size_t slot) const {
  BASE_ASSERT(slot < kSlots);
  return mEntries[slot];
}

int Almanac_t::ComparedTo(const Almanac_t& other) const {
  int d = mEntries[0].week - other.mEntries[0].week;
  if (d >= 513) d -= 1024;
  if (d < -512) d += 1024;
  return d > 0 ? 1 : (d == 0 ? 2 : 0);
}

}  // namespace ioa
