// The packets of the application channel's exchanges: time, data requests, unit id, unit
// name, extended product data, region size and checksum, disconnect time-out.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "IOL_Packet.h"

namespace ioa {

// The unit's calendar date and clock time (packet 14), as the unit keeps them.
class TimeData_t : public iol::Packet_t {
 public:
  TimeData_t() : iol::Packet_t(14) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;

  uint8_t month = 0;
  uint8_t day = 0;
  uint16_t year = 0;
  int16_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

// The data kinds the unit is to send unasked (packet 28); a mask of bits 0 to 12.
class DataRqst_t : public iol::Packet_t {
 public:
  using Rqst_t = uint8_t;
  DataRqst_t() : iol::Packet_t(28) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  std::set<Rqst_t> requests;
};

class UnitIdPacket_t : public iol::Packet_t {
 public:
  UnitIdPacket_t() : iol::Packet_t(38) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  uint32_t unitId = 0;
};

// The unit's name (packet 525), one UTF-8 text.
class UnitNamePacket_t : public iol::Packet_t {
 public:
  UnitNamePacket_t() : iol::Packet_t(525) {}
  explicit UnitNamePacket_t(std::wstring name) : iol::Packet_t(525), name(std::move(name)) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  std::wstring name;
};

// Extended product data (packet 248): the complete texts to the end of the frame.
class ProductDataExt_t : public iol::Packet_t {
 public:
  ProductDataExt_t() : iol::Packet_t(248) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  std::vector<std::wstring> texts;
};

// Asks for a region's checksum over a byte count (packet 932).
class RgnChecksumRqst_t : public iol::Packet_t {
 public:
  RgnChecksumRqst_t(uint32_t region, uint64_t length) : iol::Packet_t(932), region(region), length(length) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  // A region of 256 or more throws base::except::OutOfRange_t.
  iol::Frame_t ProduceFrame() const override;
  uint32_t region;
  uint16_t unknown = 1000;
  uint64_t length;
};

// Progress of a checksum (packet 937).
class RgnProgressPacket_t : public iol::Packet_t {
 public:
  RgnProgressPacket_t() : iol::Packet_t(937) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  unsigned long long processed = 0;
  unsigned long long second = 0;
  uint8_t third = 0;
};

// A region's size (packet 981).
class RgnSize_t : public iol::Packet_t {
 public:
  RgnSize_t() : iol::Packet_t(981) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  int64_t size = 0;
  uint8_t region = 0;
};

// A region's checksum (packet 993).
class RgnChecksum_t : public iol::Packet_t {
 public:
  RgnChecksum_t() : iol::Packet_t(993) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  uint16_t status = 0;
  uint8_t region = 0;
  uint64_t value = 0;
  uint32_t unknown = 0;
  uint32_t checksum = 0;
};

class DeviceDisconnectTimeout_t : public iol::Packet_t {
 public:
  DeviceDisconnectTimeout_t() : iol::Packet_t(1523) {}
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  uint32_t timeout = 0;
};

}  // namespace ioa
