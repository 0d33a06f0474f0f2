#include "IOA_InitFixData.h"

#include "IOL_Exception.h"

namespace ioa {

void InitFixData_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t stream(frame);
  uint8_t a = 0;
  uint8_t b = 0;
  uint16_t c = 0;
  stream >> a >> b >> c;
  if (!stream.good()) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
  first = a;
  second = b;
  value = c;
}

iol::Frame_t InitFixData_t::ProduceFrame() const {
  iol::FrameStream_t stream;
  stream << first << second << value;
  return FrameOf(stream);
}

}  // namespace ioa
