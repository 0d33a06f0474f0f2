#include "IOA_FileSender.h"

#include <cstring>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "GLO_Exception.h"
#include "IOA_Packet.h"
#include "IOL_Exception.h"
#include "IOL_Link.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"

namespace ioa {

namespace ioa_filesender {

constexpr win::Duration_t kStartTimeout = 60000;
constexpr int kWaitPhase = 4;
constexpr int kCopyPhase = 13;

// Puts the link's default time-out back however the scope ends.
class TimeoutScope_t {
 public:
  TimeoutScope_t(iol::Link_t& link, win::Duration_t timeout) : mLink(link), mSaved(link.Timeout()) {
    link.SetTimeout(timeout);
  }
  ~TimeoutScope_t() { mLink.SetTimeout(mSaved); }
  TimeoutScope_t(const TimeoutScope_t&) = delete;
  TimeoutScope_t& operator=(const TimeoutScope_t&) = delete;

 private:
  iol::Link_t& mLink;
  win::Duration_t mSaved;
};

}  // namespace ioa_filesender

void RgnStatus_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  iol::FrameStream_t s(frame);
  s >> status;
  if (!s.good() || status < 0 || status > 11) throw iol::BadFrame_t(__FILE__, static_cast<uint16_t>(__LINE__), frame);
}
iol::Frame_t RgnStatus_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << status;
  return FrameOf(s);
}

iol::Frame_t RgnData_t::ProduceFrame() const {
  // The bulk of an upload: the offset and the bytes go into the frame's own buffer at once.
  std::vector<unsigned char> data(4 + static_cast<std::size_t>(count));
  for (int i = 0; i < 4; ++i) data[static_cast<std::size_t>(i)] = static_cast<unsigned char>(offset >> (8 * i));
  if (count > 0) std::memcpy(data.data() + 4, bytes, count);
  return iol::Frame_t(Id(), std::move(data));
}

iol::Frame_t RgnCmplt_t::ProduceFrame() const {
  iol::FrameStream_t s;
  s << region;
  return FrameOf(s);
}

uint32_t FileSender_t::ChunkSize(const iol::Link_t& link, const glo::Optional_t<uint32_t>& maxPacketSize) {
  uint32_t chunk = 250;
  if (maxPacketSize.IsKnown() && maxPacketSize.Value() > 4) chunk = maxPacketSize.Value() - 4;
  if (const auto* usb = dynamic_cast<const iou::UsbLink_t*>(&link); usb && usb->MaxPacketSize() > 4) {
    chunk = (usb->MaxPacketSize() - 4) & ~1u;
  }
  return chunk;
}

void FileSender_t::Send(int16_t region, uint32_t size, bin::istream& stream, Progress_t& progress) {
  try {
    InitializeSend(region);
    WaitForResponse(region, progress);
    CompleteSend(region, size, stream, progress, glo::Optional_t<uint32_t>(), ioa_filesender::kCopyPhase);
  } catch (const glo::Terminate_t&) {
    mLink.Cancel().Clear();
    SendRawPacket(RgnCmplt_t(region));
    throw;
  } catch (const iol::Abort_t&) {
    SendRawPacket(RgnCmplt_t(region));
    throw;
  }
  SendRawPacket(RgnCmplt_t(region));
}

void FileSender_t::InitializeSend(int16_t region) {
  ioa_filesender::TimeoutScope_t scope(mLink, ioa_filesender::kStartTimeout);
  SendRawPacket(Packet_t<75, short>(region));
}

void FileSender_t::WaitForResponse(int16_t, Progress_t& progress) {
  progress.Phase(ioa_filesender::kWaitPhase, 0);
  RgnStatus_t status;
  mLink.GetPacket(status, win::gcDurationInfinite);
  if (status.status != 0) BASE_THROW(iol::Abort_t, 2);
}

void FileSender_t::CompleteSend(int16_t, uint32_t size, bin::istream& stream, Progress_t& progress,
                                const glo::Optional_t<uint32_t>& maxPacketSize, int phase) {
  progress.Phase(phase, size);
  SendFileData(size, stream, progress, ChunkSize(mLink, maxPacketSize));
}

void FileSender_t::SendFileData(uint32_t size, bin::istream& stream, Progress_t& progress, uint32_t chunkSize) {
  std::vector<unsigned char> buffer(chunkSize);
  uint32_t offset = 0;
  uint32_t remaining = size;
  while (remaining > 0 && !stream.eof()) {
    const uint32_t n = std::min(remaining, chunkSize);
    stream.read(reinterpret_cast<char*>(buffer.data()), n);
    if (!stream.good()) BASE_THROW(iol::Abort_t, 0);
    BASE_ASSERT(stream.gcount() == n);
    SendData(offset, buffer.data(), n);
    offset += n;
    remaining -= n;
    progress.Completed(offset);
  }
}

void FileSender_t::SendData(uint32_t offset, const unsigned char* bytes, uint32_t count) {
  if (count == 0) return;
  const uint32_t last = offset + count - 1;
  if ((offset >> 16) != (last >> 16)) {
    const uint32_t boundary = (last >> 16) << 16;
    const uint32_t before = boundary - offset;
    SendPacket(RgnData_t(offset, bytes, before));
    SendPacket(RgnData_t(boundary, bytes + before, count - before));
  } else {
    SendPacket(RgnData_t(offset, bytes, count));
  }
}

void SendAndWatch(iol::Link_t& link, const iol::Packet_t& packet, uint16_t stopId) {
  link.SendPacket(packet, link.Timeout());
  while (std::optional<iol::Frame_t> frame = link.PollFrame()) {
    if (frame->Id() == stopId) BASE_THROW(iol::Abort_t, 1);
  }
}

void FileSender_t::SendPacket(const iol::Packet_t& packet) { SendAndWatch(mLink, packet, 74); }

void FileSender_t::SendRawPacket(const iol::Packet_t& packet) { mLink.SendPacket(packet, mLink.Timeout()); }

}  // namespace ioa
