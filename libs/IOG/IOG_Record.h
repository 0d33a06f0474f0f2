// The frame operations every user-data record shares: a record reads itself from a frame
// stream (a stream that fails is a bad frame) and writes itself into a fresh frame of its
// packet id (a stream state bit then is a broken precondition).
#pragma once

#include <cstdint>

#include "GLO_Optional.h"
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

// The float of records that stands for an unset altitude, depth, proximity or temperature.
inline constexpr float gcNotSet = 1.0e25f;
// The value, or the unset marker.
float FloatOf(const glo::Optional_t<double>& value);
// The value, unless it is exactly the unset marker.
glo::Optional_t<double> ValueOf(float value);

}  // namespace iog
