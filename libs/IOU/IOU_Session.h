// One session with a link-protocol unit on USB: opens the device, starts the session
// (unit id, largest packet) and moves USB packets with time-outs. Completions and the
// timer are handled only while the session's own calls pump its events, on the thread
// that made it. The first failure a pipe or the device records is latched: from then on
// every call throws iou::BadUsbDevice_t.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IOL_Frame.h"
#include "IOU_UsbOps.h"
#include "IOU_UsbPacket.h"
#include "WIN_Duration.h"

namespace iou {

class Device_t;

class Session_t {
 public:
  Session_t(UsbBus_t& bus, const std::string& path, win::Duration_t timeout);
  ~Session_t();
  Session_t(const Session_t&) = delete;
  Session_t& operator=(const Session_t&) = delete;

  void SendFrameWithTimeout(const iol::Frame_t& frame, Layer_t layer, win::Duration_t timeout);
  // The same for a frame of the id with `size` data bytes that `fill` writes straight into
  // the USB packet after its header; a fill that throws sends nothing.
  void SendInPlace(uint16_t id, std::size_t size, iol::FrameFiller_t fill, Layer_t layer, win::Duration_t timeout);
  void WaitForFrameWithTimeout(win::Duration_t timeout);
  iol::Frame_t GetFrameWithTimeout(win::Duration_t timeout);
  // The same, with no frame instead of a time-out thrown when none arrives in time.
  std::optional<iol::Frame_t> TryGetFrame(win::Duration_t timeout);
  uint32_t MaxPacketSize() const { return mMaxPacketSize; }
  uint32_t UnitId() const { return mUnitId; }

  // For the device and its pipes.
  void ReportErrorWithCode(int32_t code, const char* file, uint16_t line);
  void ReportError(const char* file, uint16_t line) { ReportErrorWithCode(0, file, line); }
  void CheckForError() const;
  bool ErrorOccurred() const { return mError; }
  // Queues a received packet (its layer and its frame) for the session's waits.
  void SavePacket(uint8_t layer, iol::Frame_t frame);
  // The end of the write with the given number; a late end of an earlier one counts for
  // nothing.
  void CompleteWrite(uint64_t writeNumber);
  const std::string& RunLoopMode() const { return mMode; }
  void StartTimer(win::Duration_t timeout);
  void StopTimer() { mTimer.reset(); }
  bool TimerIsRunning() const;
  UsbOps_t& Ops() { return *mOps; }
  UsbTime_t Now() const { return mOps->Now(); }

 private:
  // Pumps events in slices of 0.2 s while `condition` holds, nothing is latched and the
  // timer runs.
  template <class Condition_t>
  void Wait(Condition_t condition);
  void Start(win::Duration_t timeout);
  struct Received_t {
    uint8_t layer;
    iol::Frame_t frame;
  };
  // The oldest queued packet, if any.
  std::optional<Received_t> TakePacket();
  // The transport-layer answer of the id with four data bytes: their value, or none.
  std::optional<uint32_t> TransportAnswer(uint16_t id);

  std::unique_ptr<UsbOps_t> mOps;
  uint32_t mMaxPacketSize = 0;
  uint32_t mUnitId = 0;
  std::deque<Received_t> mReceived;
  // The buffer the packets are built in, reused while no unfinished transfer holds it; a
  // send that times out leaves it to its transfer's completion.
  std::shared_ptr<std::vector<unsigned char>> mSendBuffer;
  bool mWritePending = false;
  uint64_t mWriteNumber = 0;
  std::optional<UsbTime_t> mTimer;
  bool mError = false;
  int32_t mErrorCode = 0;
  uint16_t mErrorLine = 0;
  std::string mErrorFile;
  std::string mMode;
  std::unique_ptr<Device_t> mDevice;
};

}  // namespace iou
