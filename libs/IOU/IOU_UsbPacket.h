// The USB packet of the link protocol: a 12-byte little-endian header (layer, id, data
// size) and the data; the test a received buffer must pass; the transport's debug log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "WIN_Duration.h"
#include "IOU_UsbOps.h"

namespace win {
class DebugServer_t;
}

namespace iou {

enum Layer_t : uint8_t { gcTransportLayer = 0, gcApplicationLayer = 20 };

inline constexpr std::size_t gcUsbHeaderSize = 12;

// Transport-layer packet ids.
inline constexpr uint16_t gcDataAvailable = 2;
inline constexpr uint16_t gcStartSession = 5;
inline constexpr uint16_t gcSessionStarted = 6;
inline constexpr uint16_t gcRequestPacketSize = 16;
inline constexpr uint16_t gcPacketSize = 17;

struct UsbPacket_t {
  uint8_t layer = 0;
  uint16_t id = 0;
  uint32_t size = 0;
  std::span<const unsigned char> data;
};

// The header view of a received buffer, or nothing when it is no valid packet (each refusal
// is written to the USB debug log with the buffer's dump).
std::optional<UsbPacket_t> MakeUsbPacket(std::span<const unsigned char> bytes);
// Writes the 12-byte header of a packet to send (reserved bytes 0) at `to`.
void WriteUsbHeader(unsigned char* to, uint8_t layer, uint16_t id, uint32_t size);

// The time that lies the duration after `now`; no limit is 365 days.
UsbTime_t ConvertDurationToAbsoluteTime(win::Duration_t duration, UsbTime_t now);
UsbTime_t ConvertDurationToAbsoluteTime(win::Duration_t duration);

// The USB debug log "IouUsbDebug", on when the user default "ShowUsbDebug" was true when it
// was made.
win::DebugServer_t& DebugServer();
// Writes a text to the USB debug log when it is on.
void UsbLog(const std::string& text);
// Whether the USB debug log writes: the texts of every frame are built only then.
bool UsbLogIsOn();

}  // namespace iou
