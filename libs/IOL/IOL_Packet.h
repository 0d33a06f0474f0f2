// A typed view of one frame kind: it decodes itself from a frame of its id and encodes
// itself into one. The base class is a packet without data.
#pragma once

#include <cstdint>

#include "IOL_Frame.h"

namespace iol {

class Packet_t {
 public:
  explicit Packet_t(uint16_t id) : mId(id) {}
  virtual ~Packet_t();
  Packet_t(const Packet_t&) = default;
  Packet_t& operator=(const Packet_t&) = default;

  uint16_t Id() const { return mId; }

  // The frame's id must be the packet's id (a broken precondition otherwise).
  virtual void AcceptFrame(const Frame_t& frame);
  virtual Frame_t ProduceFrame() const;

 protected:
  // The id check every AcceptFrame starts with.
  void CheckId(const Frame_t& frame) const;
  // A stream over the frame with UTF-8 set for reading and writing texts.
  static void SetUtf8(FrameStream_t& stream);
  // The frame made from a stream the packet wrote; a stream that failed is a broken
  // precondition.
  Frame_t FrameOf(const FrameStream_t& stream) const;

 private:
  uint16_t mId;
};

}  // namespace iol
