// The one-value packets of the link protocol: a fixed id and one value in the frame
// encoding, nothing else.
#pragma once

#include <cstdint>

#include "IOL_Exception.h"
#include "IOL_Packet.h"

namespace ioa {

template <uint16_t PacketId, class T>
class Packet_t : public iol::Packet_t {
 public:
  explicit Packet_t(T value = T()) : iol::Packet_t(PacketId), mValue(value) {}

  T Value() const { return mValue; }
  void SetValue(T value) { mValue = value; }

  // A frame too short throws iol::BadFrame_t; further bytes are ignored.
  void AcceptFrame(const iol::Frame_t& frame) override {
    CheckId(frame);
    iol::FrameStream_t stream(frame);
    T value{};
    stream >> value;
    if (!stream.good()) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
    mValue = value;
  }
  iol::Frame_t ProduceFrame() const override {
    iol::FrameStream_t stream;
    stream << mValue;
    return FrameOf(stream);
  }

 private:
  T mValue;
};

}  // namespace ioa
