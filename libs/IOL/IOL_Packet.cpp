#include "IOL_Packet.h"

#include "BASE_Exception.h"
#include "WIN_Encoding.h"

namespace iol {

Packet_t::~Packet_t() = default;

void Packet_t::CheckId(const Frame_t& frame) const { BASE_ASSERT(frame.Id() == mId); }

void Packet_t::AcceptFrame(const Frame_t& frame) { CheckId(frame); }

Frame_t Packet_t::ProduceFrame() const { return Frame_t(mId); }

void Packet_t::SetUtf8(FrameStream_t& stream) {
  stream.encodingg(win::gcEncodingUtf8);
  stream.encodingp(win::gcEncodingUtf8);
}

Frame_t Packet_t::FrameOf(const FrameStream_t& stream) const {
  BASE_ASSERT(stream.good());
  return Frame_t(mId, stream);
}

}  // namespace iol
