// The unit's map region information (packet 95, the answer to command 63): the region
// under which map images are sent, the largest number of maps the unit takes, the bytes
// it has for the image and its map status (0 to 4). Little-endian: u16 region id, u16 map
// limit, u32 map space, u8 status; a unit may leave the status out (then 0).
#pragma once

#include <cstdint>

#include "IOL_Packet.h"

namespace ioa {

class TmapRgnInfo_t : public iol::Packet_t {
 public:
  static constexpr uint16_t gcId = 95;
  TmapRgnInfo_t() : iol::Packet_t(gcId) {}
  // A frame of another id is a broken precondition; one too short for the first three
  // fields, or with a status above 4, is a bad frame.
  void AcceptFrame(const iol::Frame_t& frame) override;
  // All 9 bytes.
  iol::Frame_t ProduceFrame() const override;

  uint16_t regionId = 0;
  uint16_t mapLimit = 0;
  uint32_t mapSpace = 0;
  uint8_t status = 0;
};

}  // namespace ioa
