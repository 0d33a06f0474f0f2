/*
 * Reads the unit's map region answer into the packet's fields and writes them back, storing
 * nothing until the whole frame has been accepted.
 */
#include "IOA_TmapRgnInfo.h"

#include "IOL_Exception.h"

namespace ioa {

void TmapRgnInfo_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t stream(frame);
  uint16_t region = 0;
  uint16_t limit = 0;
  uint32_t space = 0;
  stream >> region >> limit >> space;
  if (!stream.good()) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
  uint8_t state = 0;
  // Eight bytes end the required fields; without a ninth the status stays 0.
  if (frame.Bytes().size() > 8) {
    stream >> state;
    if (!stream.good() || state > 4) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
  }
  regionId = region;
  mapLimit = limit;
  mapSpace = space;
  status = state;
}

iol::Frame_t TmapRgnInfo_t::ProduceFrame() const {
  iol::FrameStream_t stream;
  stream << regionId << mapLimit << mapSpace << status;
  return FrameOf(stream);
}

}  // namespace ioa
