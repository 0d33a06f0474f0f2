// The unit's initial-fix data (packet 1501): two bytes and a 16-bit value, passed on as the
// unit gives them.
#pragma once

#include <cstdint>

#include "IOL_Packet.h"

namespace ioa {

class InitFixData_t : public iol::Packet_t {
 public:
  InitFixData_t() : iol::Packet_t(1501) {}
  // A frame of another id is a broken precondition; one too short is a bad frame.
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;

  uint8_t first = 255;
  uint8_t second = 255;
  uint16_t value = 0xFFFF;
};

}  // namespace ioa
