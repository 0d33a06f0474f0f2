#include "IOG_Record.h"

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "IOL_Exception.h"

namespace iog {

float FloatOf(const glo::Optional_t<double>& value) {
  return value.IsKnown() ? static_cast<float>(value.Value()) : gcNotSet;
}

glo::Optional_t<double> ValueOf(float value) {
  if (value == gcNotSet) return glo::Optional_t<double>();
  return glo::Optional_t<double>(static_cast<double>(value));
}

void Record_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  // Read where the frame holds them: a track log is tens of thousands of records.
  bin::ispanstream stream(frame.Bytes());
  Read(stream);
  if (!stream.good()) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
}

iol::Frame_t Record_t::ProduceFrame() const {
  iol::FrameStream_t stream;
  Write(stream);
  BASE_ASSERT(stream.rdstate() == 0);
  return FrameOf(stream);
}

}  // namespace iog
