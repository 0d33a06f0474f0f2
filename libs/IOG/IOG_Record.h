// The frame operations every user-data record shares: a record reads itself from a frame
// stream (a stream that fails is a bad frame) and writes itself into a fresh frame of its
// packet id (a stream state bit then is a broken precondition).
#pragma once

#include <cstdint>

#include "IOL_Packet.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace iog {

class Record_t : public iol::Packet_t {
 public:
  explicit Record_t(uint16_t id) : iol::Packet_t(id) {}
  virtual void Read(bin::istream& in) = 0;
  virtual void Write(bin::ostream& out) const = 0;
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
};

}  // namespace iog
