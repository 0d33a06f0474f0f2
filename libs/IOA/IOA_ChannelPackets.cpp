#include "IOA_ChannelPackets.h"

#include "BASE_Exception.h"
#include "IOA_ProductData.h"
#include "IOL_Exception.h"

namespace ioa {

namespace ioa_channelpackets {

void Check(const iol::FrameStream_t& stream, const iol::Frame_t& frame) {
  if (!stream.good()) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
}

}  // namespace ioa_channelpackets

using ioa_channelpackets::Check;

void TimeData_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  s >> month >> day >> year >> hour >> minute >> second;
  Check(s, frame);
}
iol::Frame_t TimeData_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << month << day << year << hour << minute << second;
  return FrameOf(s);
}

void DataRqst_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  uint16_t mask = 0;
  s >> mask;
  Check(s, frame);
  for (Rqst_t kind = 0; kind <= 12; ++kind)
    if (mask & (1u << kind)) requests.insert(kind);
}
iol::Frame_t DataRqst_t::ProduceFrame() const {
  uint16_t mask = 0;
  for (Rqst_t kind : requests) mask = static_cast<uint16_t>(mask | (1u << kind));
  iol::FrameStream_t s;
  s << mask;
  return FrameOf(s);
}

void UnitIdPacket_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  s >> unitId;
  Check(s, frame);
}
iol::Frame_t UnitIdPacket_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << unitId;
  return FrameOf(s);
}

void UnitNamePacket_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  SetUtf8(s);
  s >> name;
  Check(s, frame);
}
iol::Frame_t UnitNamePacket_t::ProduceFrame() const {
  iol::FrameStream_t s;
  SetUtf8(s);
  s << name;
  return FrameOf(s);
}

void ProductDataExt_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  SetUtf8(s);
  for (std::wstring& text : ReadTexts(s)) texts.push_back(std::move(text));
}
iol::Frame_t ProductDataExt_t::ProduceFrame() const {
  iol::FrameStream_t s;
  SetUtf8(s);
  for (const std::wstring& text : texts) s << text;
  return FrameOf(s);
}

void RgnChecksumRqst_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  uint8_t r = 0, zero = 0;
  uint32_t low = 0, high = 0;
  s >> r >> zero >> unknown >> low >> high;
  Check(s, frame);
  region = r;
  length = static_cast<uint64_t>(high) << 32 | low;
}
iol::Frame_t RgnChecksumRqst_t::ProduceFrame() const {
  if (region >= 256) BASE_THROW(base::except::OutOfRange_t, L"region");
  iol::FrameStream_t s;
  s << static_cast<uint8_t>(region) << static_cast<uint8_t>(0) << unknown << static_cast<uint32_t>(length & 0xFFFFFFFFu)
    << static_cast<uint32_t>(length >> 32);
  return FrameOf(s);
}

void RgnProgressPacket_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  s >> processed >> second >> third;
  Check(s, frame);
}
iol::Frame_t RgnProgressPacket_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << processed << second << third;
  return FrameOf(s);
}

void RgnSize_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  long long value = 0;
  s >> value >> region;
  Check(s, frame);
  size = value;
}
iol::Frame_t RgnSize_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << static_cast<long long>(size) << region;
  return FrameOf(s);
}

void RgnChecksum_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  uint8_t zero = 0;
  uint32_t high = 0, low = 0;
  s >> status >> region >> zero >> high >> low >> unknown >> checksum;
  Check(s, frame);
  value = static_cast<uint64_t>(high) << 32 | low;
}
iol::Frame_t RgnChecksum_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << status << region << static_cast<uint8_t>(0) << static_cast<uint32_t>(value >> 32)
    << static_cast<uint32_t>(value & 0xFFFFFFFFu) << unknown << checksum;
  return FrameOf(s);
}

void DeviceDisconnectTimeout_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  s >> timeout;
  Check(s, frame);
}
iol::Frame_t DeviceDisconnectTimeout_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << timeout;
  return FrameOf(s);
}

}  // namespace ioa
