/*
 * Checks received buffers and writes headers for the link transport, turns time-outs into
 * deadlines and owns the debug log. A buffer that fails a check is logged with a hex dump and
 * gives no packet. The log object is shared by the whole process and made on first use.
 */
#include "IOU_UsbPacket.h"

#include <algorithm>
#include <string>

#include "FND_UserDefaults.h"
#include "WIN_DebugServer.h"

namespace iou {

namespace iou_usbpacket {

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

std::string Dump(std::span<const unsigned char> bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t offset = 0; offset < bytes.size(); offset += 16) {
    const std::size_t n = std::min<std::size_t>(16, bytes.size() - offset);
    // The offset goes out as four hex digits, highest first: 0x1F0 prints as 01F0.
    for (int i = 3; i >= 0; --i) out += kDigits[(offset >> (4 * i)) & 0xF];
    out += ": ";
    for (std::size_t i = 0; i < n; ++i) {
      out += kDigits[bytes[offset + i] >> 4];
      out += kDigits[bytes[offset + i] & 0xF];
      out += ' ';
    }
    // Pads a short last row so its text column lines up: 5 bytes leave 33 spaces.
    out.append(3 * (16 - n), ' ');
    out += "  ";
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = bytes[offset + i];
      out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    out += '\n';
  }
  return out;
}

void Refused(const std::string& why, std::span<const unsigned char> bytes) {
  UsbLog(why);
  UsbLog("Bad packet:\n" + Dump(bytes));
}

}  // namespace iou_usbpacket

std::optional<UsbPacket_t> MakeUsbPacket(std::span<const unsigned char> bytes) {
  using iou_usbpacket::Refused;
  // Must come first: the field reads below and the subtraction of the header size rely on at least
  // 12 bytes.
  if (bytes.size() < gcUsbHeaderSize) {
    Refused("Failed to make packet!\nBuffer size: " + std::to_string(bytes.size()) + ", packet size: 12\n", bytes);
    return std::nullopt;
  }
  UsbPacket_t packet;
  packet.layer = bytes[0];
  packet.id = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
  packet.size = iou_usbpacket::Le32(bytes.data() + 8);
  if (packet.layer != gcTransportLayer && packet.layer != gcApplicationLayer) {
    Refused("Packet discarded!\nBad layer: " + std::to_string(packet.layer) + "\n", bytes);
    return std::nullopt;
  }
  // The data must fill the buffer exactly: a 14-byte buffer passes only with a size field of 2.
  if (packet.size != bytes.size() - gcUsbHeaderSize) {
    Refused("Packet discarded!\nBad size - packet: " + std::to_string(packet.size) +
                ", buffer: " + std::to_string(bytes.size() - gcUsbHeaderSize) + "\n",
            bytes);
    return std::nullopt;
  }
  // A view, not a copy: the packet is valid only as long as the caller's buffer.
  packet.data = bytes.subspan(gcUsbHeaderSize);
  return packet;
}

void WriteUsbHeader(unsigned char* to, uint8_t layer, uint16_t id, uint32_t size) {
  std::fill(to, to + gcUsbHeaderSize, 0);
  to[0] = layer;
  to[4] = static_cast<unsigned char>(id & 0xFF);
  to[5] = static_cast<unsigned char>(id >> 8);
  // Lowest byte first: 300 (0x12C) is written as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) to[8 + i] = static_cast<unsigned char>(size >> (8 * i));
}

UsbTime_t ConvertDurationToAbsoluteTime(win::Duration_t duration, UsbTime_t now) {
  // No limit still gives a finite time, so callers can compare it like any other deadline.
  if (duration == win::gcDurationInfinite) return now + std::chrono::seconds(31536000);
  return now + std::chrono::milliseconds(duration);
}

UsbTime_t ConvertDurationToAbsoluteTime(win::Duration_t duration) {
  return ConvertDurationToAbsoluteTime(duration, UsbClock_t::now());
}

win::DebugServer_t& DebugServer() {
  static win::DebugServer_t log(L"IouUsbDebug", fnd::UserDefaultBool("ShowUsbDebug"));
  return log;
}

bool UsbLogIsOn() {
  // The log is on or off for good once made.
  static const bool on = DebugServer().IsOn();
  return on;
}

void UsbLog(const std::string& text) {
  win::DebugServer_t& log = DebugServer();
  if (log.IsOn()) log.PrintStr(text.c_str());
}

}  // namespace iou
