// The receiver records of a link-protocol unit: the position-velocity-time record (packet
// 51), with the correction for older units that report the fix kind one step too high, and
// the almanac (32 entries of packet 31), carried without interpreting its parameters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "GEO_Position.h"
#include "GLO_Time.h"
#include "IOL_Packet.h"

namespace ioa {

class Protocols_t;

// Units that report the fix kind one step too high: product id and the highest software
// version that does so.
struct BadUnit_t {
  uint16_t productId;
  int16_t highestVersion;
};
extern const std::array<BadUnit_t, 15> gcBadUnits;

class PvtData_t : public iol::Packet_t {
 public:
  PvtData_t(uint16_t productId = 0, int16_t softwareVersion = 0)
      : iol::Packet_t(51), productId(productId), softwareVersion(softwareVersion) {}

  // A short payload, a fix kind above 6, or 6 from a unit not listed fails as a bad frame.
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;

  // Fix kinds 0 and 1 have none of these (a broken precondition).
  geo::Position_t Position() const;
  // For fix kinds 3 and 5 only.
  std::optional<double> Alt() const;
  glo::Time_t Time() const;

  uint16_t productId;
  int16_t softwareVersion;
  float altitude = 0;
  std::array<float, 3> firstValues{};
  uint32_t fix = 0;
  double timeOfWeek = 0;
  double latitude = 0;   // radians
  double longitude = 0;  // radians
  std::array<float, 3> secondValues{};
  float height = 0;
  int16_t leapSeconds = 0;
  int32_t weekStartDays = 0;
};

class AlmanacEntry_t : public iol::Packet_t {
 public:
  AlmanacEntry_t() : iol::Packet_t(31) {}
  // Flags from the list, values 0; a list without an almanac type throws
  // ioa::ProtocolNotSupportedException_t.
  explicit AlmanacEntry_t(const Protocols_t& protocols);
  AlmanacEntry_t(const iol::Frame_t& frame, const Protocols_t& protocols);
  AlmanacEntry_t(int16_t week, const std::array<float, 10>& parameters, bool hasSatellite, uint8_t satellite,
                 bool hasHealth, uint8_t health);

  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  // D500: neither; D501: health; D550: satellite number; D551: both.
  void DetermineAvailability(const Protocols_t& protocols);

  bool hasSatellite = false;
  uint8_t satellite = 0;
  int16_t week = 0;
  std::array<float, 10> parameters{};
  bool hasHealth = false;
  uint8_t health = 0;
};

class Almanac_t {
 public:
  static constexpr std::size_t kSlots = 32;
  // A slot of 32 or more is a broken precondition.
  AlmanacEntry_t& operator[](std::size_t slot);
  const AlmanacEntry_t& operator[](std::size_t slot) const;
  // 1 when this almanac is newer, 2 for the same week, 0 when it is older.
  int ComparedTo(const Almanac_t& other) const;

 private:
  std::array<AlmanacEntry_t, kSlots> mEntries;
};

}  // namespace ioa
