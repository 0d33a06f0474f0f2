// The map-region upload: a region start (75), the unit's go-ahead (74), the data in chunks
// at their offsets (36; never across a 64 KiB boundary of the offset) and the closing
// packet (45). A status packet while data go out, a failed source or a refused region
// aborts the upload; a cancel clears the cancel test and closes the region too.
#pragma once

#include <cstdint>

#include "GLO_Optional.h"
#include "IOL_Packet.h"
#include "THR_Progress.h"

namespace bin {
class istream;
}
namespace iol {
class Link_t;
}

namespace ioa {

class RgnStatus_t : public iol::Packet_t {
 public:
  RgnStatus_t() : iol::Packet_t(74) {}
  // A status outside 0 to 11 is a bad frame.
  void AcceptFrame(const iol::Frame_t& frame) override;
  iol::Frame_t ProduceFrame() const override;
  int16_t status = 0;
};

class RgnData_t : public iol::Packet_t {
 public:
  RgnData_t(uint32_t offset, const unsigned char* bytes, uint32_t count)
      : iol::Packet_t(kId), offset(offset), bytes(bytes), count(count) {}
  static constexpr uint16_t kId = 36;
  iol::Frame_t ProduceFrame() const override;
  // The frame's data (the offset, then the bytes) written at `to`.
  void Write(unsigned char* to) const;
  // The offset's four bytes at `to`, where the data of a packet 36 start.
  static void WriteOffset(unsigned char* to, uint32_t offset);
  uint32_t offset;
  const unsigned char* bytes;
  uint32_t count;
};

class RgnCmplt_t : public iol::Packet_t {
 public:
  explicit RgnCmplt_t(int16_t region) : iol::Packet_t(45), region(region) {}
  iol::Frame_t ProduceFrame() const override;
  int16_t region;
};

// Sends the packet with the link's default time-out, then takes the frames the unit sent
// meanwhile (time-out 0, until the link reports a time-out): one with the id `stopId` aborts
// the transfer (iol::Abort_t cause 1), the others are dropped.
void SendAndWatch(iol::Link_t& link, const iol::Packet_t& packet, uint16_t stopId);
// Only the look at what the unit sent, after a send.
void Watch(iol::Link_t& link, uint16_t stopId);

class FileSender_t {
 public:
  using Progress_t = thr::PhasedProgress_t<thr::TransferPhase_t>;

  explicit FileSender_t(iol::Link_t& link) : mLink(link) {}

  void Send(int16_t region, uint32_t size, bin::istream& stream, Progress_t& progress);
  void InitializeSend(int16_t region);
  void WaitForResponse(int16_t region, Progress_t& progress);
  void CompleteSend(int16_t region, uint32_t size, bin::istream& stream, Progress_t& progress,
                    const glo::Optional_t<uint32_t>& maxPacketSize, int phase);
  void SendFileData(uint32_t size, bin::istream& stream, Progress_t& progress, uint32_t chunkSize);
  // One chunk: two packets when it crosses a multiple of 65536.
  void SendData(uint32_t offset, const unsigned char* bytes, uint32_t count);
  // One packet 36 of `count` bytes at the offset, written in place in the link's send
  // buffer by `fill` (given the address of the bytes after the offset), then the look at
  // what the unit sent (a status packet aborts, cause 1).
  void SendDataInPlace(uint32_t offset, uint32_t count, iol::FrameFiller_t fill);
  // Sends, then takes what the unit sent meanwhile: a status packet aborts (cause 1).
  void SendPacket(const iol::Packet_t& packet);
  void SendRawPacket(const iol::Packet_t& packet);

  // 250 bytes; the maximum less 4 when one is given; over a USB link its largest frame
  // less 4, rounded down to even.
  static uint32_t ChunkSize(const iol::Link_t& link, const glo::Optional_t<uint32_t>& maxPacketSize);

 private:
  iol::Link_t& mLink;
};

}  // namespace ioa
