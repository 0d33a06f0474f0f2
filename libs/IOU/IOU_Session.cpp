#include "IOU_Session.h"

#include <algorithm>
#include <atomic>

#include "BASE_Exception.h"
#include "GLO_Exception.h"
#include "IOU_Device.h"
#include "IOU_Exception.h"
#include "WIN_DebugServer.h"

namespace iou {

namespace iou_session {

constexpr win::Duration_t kStartSessionTimeout = 500;
constexpr auto kSlice = std::chrono::milliseconds(200);

std::string NewModeName() {
  static std::atomic<uint64_t> counter{0};
  return "iou.session." + std::to_string(++counter);
}

uint32_t Le32(std::span<const unsigned char> data) {
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
         static_cast<uint32_t>(data[3]) << 24;
}

}  // namespace iou_session

Session_t::Session_t(UsbBus_t& bus, const std::string& path, win::Duration_t timeout) : mOps(bus.MakeSession()) {
  try {
    UsbLog("Constructing Session\n");
    mMode = iou_session::NewModeName();
    mDevice = std::make_unique<Device_t>(*this, path);
    CheckForError();
    Start(timeout);
  } catch (...) {
    UsbLog("iou::Session_t::Session_t - Failed\n");
    mDevice.reset();
    mTimer.reset();
    throw;
  }
}

void Session_t::Start(win::Duration_t timeout) {
  const UsbTime_t deadline = ConvertDurationToAbsoluteTime(timeout, Now());
  bool started = false;
  do {
    try {
      SendFrameWithTimeout(iol::Frame_t(gcStartSession), gcTransportLayer, iou_session::kStartSessionTimeout);
    } catch (const glo::Timeout_t&) {
    }
    WaitForFrameWithTimeout(iou_session::kStartSessionTimeout);
    if (std::optional<std::vector<unsigned char>> bytes = TakePacket()) {
      std::optional<UsbPacket_t> packet = MakeUsbPacket(*bytes);
      if (packet && packet->layer == gcTransportLayer && packet->id == gcSessionStarted && packet->size == 4) {
        mUnitId = iou_session::Le32(packet->data);
        started = true;
      }
    }
  } while (!started && Now() <= deadline);
  if (!started) {
    UsbLog("iou::Session_t::Session_t timed out waiting for start session response\n");
    BASE_THROW(glo::Timeout_t);
  }
  SendFrameWithTimeout(iol::Frame_t(gcRequestPacketSize), gcTransportLayer, timeout);
  WaitForFrameWithTimeout(timeout);
  if (std::optional<std::vector<unsigned char>> bytes = TakePacket()) {
    std::optional<UsbPacket_t> packet = MakeUsbPacket(*bytes);
    if (packet && packet->layer == gcTransportLayer && packet->id == gcPacketSize && packet->size == 4) {
      const uint32_t largest = iou_session::Le32(packet->data);
      mMaxPacketSize = largest >= gcUsbHeaderSize ? largest - static_cast<uint32_t>(gcUsbHeaderSize) : 0;
    }
  }
  if (mMaxPacketSize == 0) mMaxPacketSize = 255;
  UsbLog("Session constructed.\n");
}

Session_t::~Session_t() {
  mDevice.reset();
  mTimer.reset();
  UsbLog("Session ended.\n");
}

template <class Condition_t>
void Session_t::Wait(Condition_t condition) {
  // While the timer runs, wait in slices; once it has fired (a time-out of 0 included),
  // still take every completion that is already due.
  while (condition() && !mError) {
    const bool running = TimerIsRunning();
    const UsbTime_t now = Now();
    const UsbTime_t until = running ? std::min(now + iou_session::kSlice, *mTimer) : now;
    const bool handled = mOps->HandleEvents(until);
    if (!running && !handled) break;
  }
}

void Session_t::SendFrameWithTimeout(const iol::Frame_t& frame, Layer_t layer, win::Duration_t timeout) {
  CheckForError();
  std::vector<unsigned char> bytes = BuildUsbPacket(layer, frame.Id(), frame.Bytes());
  mWritePending = true;
  const uint64_t number = ++mWriteNumber;
  mDevice->Out().Write(std::move(bytes), number);
  StartTimer(timeout);
  Wait([this] { return mWritePending; });
  StopTimer();
  CheckForError();
  if (mWritePending) {
    UsbLog("iou::Session_t::SendFrameWithTimeout - Timed out waiting to send frame\n");
    // The unfinished write is cancelled; its bytes stay with its completion until that has
    // run, and a late completion carries this write's number, which no later send has.
    mDevice->AbortWrites();
    mWritePending = false;
    BASE_THROW(glo::Timeout_t);
  }
  if (UsbLogIsOn()) {
    UsbLog("SendFrameWithTimeout complete. Layer: " + std::to_string(layer) + " Id: " + std::to_string(frame.Id()) +
           " Size: " + std::to_string(frame.Size()) + "\n");
  }
}

void Session_t::WaitForFrameWithTimeout(win::Duration_t timeout) {
  StartTimer(timeout);
  Wait([this] { return mReceived.empty(); });
  StopTimer();
  CheckForError();
}

std::optional<std::vector<unsigned char>> Session_t::TakePacket() {
  if (mReceived.empty()) return std::nullopt;
  std::vector<unsigned char> bytes = std::move(mReceived.front());
  mReceived.pop_front();
  return bytes;
}

std::optional<iol::Frame_t> Session_t::TryGetFrame(win::Duration_t timeout) {
  WaitForFrameWithTimeout(timeout);
  if (std::optional<std::vector<unsigned char>> bytes = TakePacket()) {
    // Only valid packets are queued.
    std::optional<UsbPacket_t> packet = MakeUsbPacket(*bytes);
    BASE_ASSERT(packet.has_value());
    const uint16_t id = packet->id;
    const uint32_t size = packet->size;
    const std::size_t count = packet->data.size();
    // The frame takes the packet's buffer, its header cut off, rather than a copy.
    bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(gcUsbHeaderSize));
    bytes->resize(count);
    iol::Frame_t frame(id, std::move(*bytes));
    if (UsbLogIsOn()) {
      UsbLog("GetFrameWithTimeout complete. Id: " + std::to_string(id) + " Size: " + std::to_string(size) + "\n");
    }
    return frame;
  }
  return std::nullopt;
}

iol::Frame_t Session_t::GetFrameWithTimeout(win::Duration_t timeout) {
  if (std::optional<iol::Frame_t> frame = TryGetFrame(timeout)) return std::move(*frame);
  UsbLog("Session_t::GetFrameWithTimeout - Timed out waiting to receive frame\n");
  throw glo::Timeout_t(DebugServer(), __FILE__, static_cast<uint16_t>(__LINE__));
}

void Session_t::ReportErrorWithCode(int32_t code, const char* file, uint16_t line) {
  if (mError) return;
  mError = true;
  mErrorCode = code;
  mErrorFile = file;
  mErrorLine = line;
}

void Session_t::CheckForError() const {
  if (mError) throw BadUsbDevice_t(mErrorFile.c_str(), mErrorLine);
}

void Session_t::SavePacket(std::vector<unsigned char> bytes) { mReceived.push_back(std::move(bytes)); }

void Session_t::CompleteWrite(uint64_t writeNumber) {
  if (writeNumber == mWriteNumber) mWritePending = false;
}

void Session_t::StartTimer(win::Duration_t timeout) { mTimer = ConvertDurationToAbsoluteTime(timeout, Now()); }

bool Session_t::TimerIsRunning() const { return mTimer && Now() < *mTimer; }

}  // namespace iou
