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

void RgnData_t::WriteOffset(unsigned char* to, uint32_t offset) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<unsigned char>(offset >> (8 * i));
}

void RgnData_t::Write(unsigned char* to) const {
  WriteOffset(to, offset);
  if (count > 0) std::memcpy(to + 4, bytes, count);
}

iol::Frame_t RgnData_t::ProduceFrame() const {
  std::vector<unsigned char> data(4 + static_cast<std::size_t>(count));
  Write(data.data());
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
  std::vector<unsigned char> buffer;
  uint32_t offset = 0;
  uint32_t remaining = size;
  while (remaining > 0 && !stream.eof()) {
    const uint32_t n = std::min(remaining, chunkSize);
    auto read = [&stream, n](unsigned char* to) {
      stream.read(reinterpret_cast<char*>(to), n);
      if (!stream.good()) BASE_THROW(iol::Abort_t, 0);
      BASE_ASSERT(stream.gcount() == n);
    };
    if ((offset >> 16) == ((offset + n - 1) >> 16)) {
      // A chunk that goes as one packet is read straight into it.
      SendDataInPlace(offset, n, read);
    } else {
      // One that is split is read whole first, so a failed read sends none of it.
      buffer.resize(n);
      read(buffer.data());
      SendData(offset, buffer.data(), n);
    }
    offset += n;
    remaining -= n;
    progress.Completed(offset);
  }
}

void FileSender_t::SendData(uint32_t offset, const unsigned char* bytes, uint32_t count) {
  if (count == 0) return;
  auto send = [this](uint32_t at, const unsigned char* from, uint32_t n) {
    auto copy = [from, n](unsigned char* to) { std::memcpy(to, from, n); };
    SendDataInPlace(at, n, copy);
  };
  const uint32_t last = offset + count - 1;
  if ((offset >> 16) != (last >> 16)) {
    const uint32_t boundary = (last >> 16) << 16;
    const uint32_t before = boundary - offset;
    send(offset, bytes, before);
    send(boundary, bytes + before, count - before);
  } else {
    send(offset, bytes, count);
  }
}

void FileSender_t::SendDataInPlace(uint32_t offset, uint32_t count, iol::FrameFiller_t fill) {
  auto write = [offset, fill](unsigned char* to) {
    RgnData_t::WriteOffset(to, offset);
    fill(to + 4);
  };
  mLink.SendFrameInPlace(RgnData_t::kId, 4 + static_cast<std::size_t>(count), write, mLink.Timeout());
  Watch(mLink, 74);
}

void SendAndWatch(iol::Link_t& link, const iol::Packet_t& packet, uint16_t stopId) {
  link.SendPacket(packet, link.Timeout());
  Watch(link, stopId);
}

void Watch(iol::Link_t& link, uint16_t stopId) {
  while (std::optional<iol::Frame_t> frame = link.PollFrame()) {
    if (frame->Id() == stopId) BASE_THROW(iol::Abort_t, 1);
  }
}

void FileSender_t::SendPacket(const iol::Packet_t& packet) { SendAndWatch(mLink, packet, 74); }

void FileSender_t::SendRawPacket(const iol::Packet_t& packet) { mLink.SendPacket(packet, mLink.Timeout()); }

}  // namespace ioa
