#include "IOU_Session.h"

#include <algorithm>
#include <atomic>
#include <cstring>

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

uint32_t Le32(const unsigned char* data) {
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
    if (std::optional<uint32_t> unitId = TransportAnswer(gcSessionStarted)) {
      mUnitId = *unitId;
      started = true;
    }
  } while (!started && Now() <= deadline);
  if (!started) {
    UsbLog("iou::Session_t::Session_t timed out waiting for start session response\n");
    BASE_THROW(glo::Timeout_t);
  }
  SendFrameWithTimeout(iol::Frame_t(gcRequestPacketSize), gcTransportLayer, timeout);
  WaitForFrameWithTimeout(timeout);
  if (std::optional<uint32_t> largest = TransportAnswer(gcPacketSize)) {
    mMaxPacketSize = *largest >= gcUsbHeaderSize ? *largest - static_cast<uint32_t>(gcUsbHeaderSize) : 0;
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
  auto copy = [&frame](unsigned char* data) {
    if (frame.Size() > 0) std::memcpy(data, frame.Data(), frame.Size());
  };
  SendInPlace(frame.Id(), frame.Size(), copy, layer, timeout);
}

void Session_t::SendInPlace(uint16_t id, std::size_t size, iol::FrameFiller_t fill, Layer_t layer,
                            win::Duration_t timeout) {
  CheckForError();
  if (size > 0xFFFFFFFFu - gcUsbHeaderSize) BASE_THROW(base::except::OutOfRange_t, L"USB packet size");
  if (!mSendBuffer || mSendBuffer.use_count() != 1) mSendBuffer = std::make_shared<std::vector<unsigned char>>();
  // The buffer only grows: a shorter packet leaves the bytes after it as they are.
  std::vector<unsigned char>& bytes = *mSendBuffer;
  const std::size_t total = gcUsbHeaderSize + size;
  if (bytes.size() < total) bytes.resize(total);
  WriteUsbHeader(bytes.data(), layer, id, static_cast<uint32_t>(size));
  fill(bytes.data() + gcUsbHeaderSize);
  mWritePending = true;
  const uint64_t number = ++mWriteNumber;
  mDevice->Out().Write(mSendBuffer, static_cast<uint32_t>(total), number);
  StartTimer(timeout);
  Wait([this] { return mWritePending; });
  StopTimer();
  CheckForError();
  if (mWritePending) {
    UsbLog("iou::Session_t::SendFrameWithTimeout - Timed out waiting to send frame\n");
    // The unfinished write is cancelled; its bytes stay with its completion until that has
    // run (the session lets go of them here), and a late completion carries this write's
    // number, which no later send has.
    mSendBuffer.reset();
    mDevice->AbortWrites();
    mWritePending = false;
    BASE_THROW(glo::Timeout_t);
  }
  if (UsbLogIsOn()) {
    UsbLog("SendFrameWithTimeout complete. Layer: " + std::to_string(layer) + " Id: " + std::to_string(id) +
           " Size: " + std::to_string(size) + "\n");
  }
}

void Session_t::WaitForFrameWithTimeout(win::Duration_t timeout) {
  StartTimer(timeout);
  Wait([this] { return mReceived.empty(); });
  StopTimer();
  CheckForError();
}

std::optional<Session_t::Received_t> Session_t::TakePacket() {
  if (mReceived.empty()) return std::nullopt;
  Received_t received = std::move(mReceived.front());
  mReceived.pop_front();
  return received;
}

std::optional<uint32_t> Session_t::TransportAnswer(uint16_t id) {
  std::optional<Received_t> received = TakePacket();
  if (!received || received->layer != gcTransportLayer || received->frame.Id() != id || received->frame.Size() != 4) {
    return std::nullopt;
  }
  return iou_session::Le32(received->frame.Data());
}

std::optional<iol::Frame_t> Session_t::TryGetFrame(win::Duration_t timeout) {
  WaitForFrameWithTimeout(timeout);
  if (std::optional<Received_t> received = TakePacket()) {
    if (UsbLogIsOn()) {
      UsbLog("GetFrameWithTimeout complete. Id: " + std::to_string(received->frame.Id()) +
             " Size: " + std::to_string(received->frame.Size()) + "\n");
    }
    return std::move(received->frame);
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

void Session_t::SavePacket(uint8_t layer, iol::Frame_t frame) { mReceived.push_back({layer, std::move(frame)}); }

void Session_t::CompleteWrite(uint64_t writeNumber) {
  if (writeNumber == mWriteNumber) mWritePending = false;
}

void Session_t::StartTimer(win::Duration_t timeout) { mTimer = ConvertDurationToAbsoluteTime(timeout, Now()); }

bool Session_t::TimerIsRunning() const { return mTimer && Now() < *mTimer; }

}  // namespace iou
