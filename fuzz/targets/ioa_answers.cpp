// Bytes as the data of a link-protocol unit's answers to the application channel, the file
// transfers and the position and almanac exchanges (first byte: the packet; for a position
// record the next four bytes are the product id and software version of the unit that sent
// it, for an almanac entry the next byte its record type): accepted or a bad frame, never a
// crash; a packet of fixed fields writes back the bytes it read, numbers stay inside their
// ranges, a position's fix kind decides its results.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "IOA_ChannelPackets.h"
#include "IOA_Exception.h"
#include "IOA_FileSender.h"
#include "IOA_Gftp.h"
#include "IOA_InitFixData.h"
#include "IOA_Packet.h"
#include "IOA_Position.h"
#include "IOA_Protocols.h"
#include "IOA_TmapRgnInfo.h"
#include "IOL_Exception.h"
#include "TLX_FuzzSupport.h"

namespace ioa_answers {


// The packet's own frame holds the bytes it read, except those at the positions skipped
// (fields the packet rewrites: a constant zero, a corrected fix kind).
void WritesBack(const iol::Packet_t& packet, const iol::Frame_t& read, std::initializer_list<std::size_t> skipped = {}) {
  const iol::Frame_t written = packet.ProduceFrame();
  tlx::fuzz::Check(written.Id() == read.Id(), "the frame keeps its id");
  const std::size_t n = std::min(written.Size(), read.Size());
  for (std::size_t i = 0; i < n; ++i) {
    if (std::find(skipped.begin(), skipped.end(), i) != skipped.end()) continue;
    tlx::fuzz::Check(written.Bytes()[i] == read.Bytes()[i], "a packet writes back the bytes it read");
  }
}

template <class Packet_t>
Packet_t Accepted(const iol::Frame_t& frame) {
  Packet_t packet;
  packet.AcceptFrame(frame);
  return packet;
}

void Position(const uint8_t* data, std::size_t size) {
  if (size < 4) return;
  const uint16_t product = static_cast<uint16_t>(data[0] | data[1] << 8);
  const int16_t version = static_cast<int16_t>(data[2] | data[3] << 8);
  const iol::Frame_t frame(51, data + 4, size - 4);
  ioa::PvtData_t pvt(product, version);
  try {
    pvt.AcceptFrame(frame);
  } catch (const iol::BadFrame_t&) {
    return;
  }
  tlx::fuzz::Check(frame.Size() >= 64, "a position record holds its 64 bytes");
  tlx::fuzz::Check(pvt.fix <= 5, "a fix kind 0 to 5");
  WritesBack(pvt, frame, {16, 17});
  if (pvt.fix >= 2) {
    const bool alt = pvt.Alt().has_value();
    tlx::fuzz::Check(alt == (pvt.fix == 3 || pvt.fix == 5), "an altitude for fix kinds 3 and 5 only");
    // The position layer refuses a latitude beyond the poles or one that is not a number,
    // the time layer a count of 2^31 seconds or more.
    try {
      (void)pvt.Position();
    } catch (const base::except::OutOfRange_t&) {
    }
    try {
      (void)pvt.Time();
    } catch (const base::except::OutOfRange_t&) {
    }
  }
}

void Almanac(const uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const uint16_t types[] = {500, 501, 550, 551};
  const uint16_t type = types[data[0] % 4];
  ioa::Protocols_t protocols;
  for (const ioa::Protocol_t entry : {ioa::Protocol_t{'A', 500}, ioa::Protocol_t{'D', type}}) protocols.push_back(entry);
  const iol::Frame_t frame(31, data + 1, size - 1);
  try {
    const ioa::AlmanacEntry_t entry(frame, protocols);
    const std::size_t length = 42 + (entry.hasSatellite ? 1 : 0) + (entry.hasHealth ? 1 : 0);
    tlx::fuzz::Check(frame.Size() >= length, "an entry holds its layout");
    tlx::fuzz::Check(entry.ProduceFrame().Size() == length, "an entry writes its layout");
    WritesBack(entry, frame);
  } catch (const iol::BadFrame_t&) {
  }
}

}  // namespace ioa_answers

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace ioa_answers;
  if (size == 0) return 0;
  constexpr int kKinds = 16;
  const int kind = data[0] % kKinds;
  if (kind == 14) {
    Position(data + 1, size - 1);
    return 0;
  }
  if (kind == 15) {
    Almanac(data + 1, size - 1);
    return 0;
  }
  const std::array<uint16_t, 14> ids = {14, 38, 525, 937, 981, 993, 1523, 1501, 95, 74, 89, 90, 92, 91};
  const iol::Frame_t frame(ids[static_cast<std::size_t>(kind)], data + 1, size - 1);
  try {
    switch (kind) {
      case 0: WritesBack(Accepted<ioa::TimeData_t>(frame), frame); break;
      case 1: WritesBack(Accepted<ioa::UnitIdPacket_t>(frame), frame); break;
      case 2: {
        const ioa::UnitNamePacket_t name = Accepted<ioa::UnitNamePacket_t>(frame);
        tlx::fuzz::Check(Accepted<ioa::UnitNamePacket_t>(name.ProduceFrame()).name == name.name,
                         "a unit name writes back as read");
        break;
      }
      case 3: WritesBack(Accepted<ioa::RgnProgressPacket_t>(frame), frame); break;
      case 4: WritesBack(Accepted<ioa::RgnSize_t>(frame), frame); break;
      case 5: WritesBack(Accepted<ioa::RgnChecksum_t>(frame), frame, {3}); break;
      case 6: WritesBack(Accepted<ioa::DeviceDisconnectTimeout_t>(frame), frame); break;
      case 7: WritesBack(Accepted<ioa::InitFixData_t>(frame), frame); break;
      case 8: {
        const ioa::TmapRgnInfo_t info = Accepted<ioa::TmapRgnInfo_t>(frame);
        tlx::fuzz::Check(info.status <= 4, "a region status 0 to 4");
        WritesBack(info, frame);
        break;
      }
      case 9: {
        const ioa::RgnStatus_t status = Accepted<ioa::RgnStatus_t>(frame);
        tlx::fuzz::Check(status.status >= 0 && status.status <= 11, "a region status 0 to 11");
        WritesBack(status, frame);
        break;
      }
      case 10: {
        const ioa::GftpRequest_t request = Accepted<ioa::GftpRequest_t>(frame);
        tlx::fuzz::Check(request.kind <= 1 && request.firstCode <= 5 &&
                             (request.secondCode <= 3 || request.secondCode == 10),
                         "a request's numbers inside their values");
        const ioa::GftpRequest_t back = Accepted<ioa::GftpRequest_t>(request.ProduceFrame());
        tlx::fuzz::Check(back.name == request.name && back.kind == request.kind, "a request writes back as read");
        // A served name never leaves the folder.
        const std::wstring path = ioa::Gftp_t::ServedPath(L"/served", request.name);
        tlx::fuzz::Check(path.empty() || (path.rfind(L"/served/", 0) == 0 &&
                                          path.find(L'/', 8) == std::wstring::npos && path != L"/served/.." &&
                                          path != L"/served/."),
                         "a served name is a plain name in the folder");
        break;
      }
      case 11: {
        const ioa::GftpData_t block = Accepted<ioa::GftpData_t>(frame);
        tlx::fuzz::Check(block.data.size() + 1 == frame.Size(), "a block holds the bytes after its number");
        WritesBack(block, frame);
        break;
      }
      case 12: {
        const ioa::GftpError_t error = Accepted<ioa::GftpError_t>(frame);
        tlx::fuzz::Check(error.type <= 5, "an error type 0 to 5");
        break;
      }
      case 13: WritesBack(Accepted<ioa::Packet_t<91, unsigned int>>(frame), frame); break;
      default: break;
    }
  } catch (const iol::BadFrame_t&) {
    tlx::fuzz::Check(kind != 11 || frame.Size() == 0, "only an empty block is a bad one");
  }
  return 0;
}
