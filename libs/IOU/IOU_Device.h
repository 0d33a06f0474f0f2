// The opened USB device of a session and its pipes: the interrupt input pipe (with its
// nested bulk input pipe, read after each data-available notice) and the bulk output pipe.
// Reads gather a packet from 4096-byte reads; a write whose size is a non-zero multiple of
// the endpoint's packet size is followed by a zero-length write.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IOU_UsbOps.h"

namespace iou {

class Session_t;

class InPipe_t : public std::enable_shared_from_this<InPipe_t> {
 public:
  static constexpr uint32_t kReadSize = 4096;

  InPipe_t(Session_t& session, TransferType_t type, const char* name);
  ~InPipe_t();
  bool Found() const { return mPipeRef != 0; }
  // Makes the nested bulk pipe (the interrupt pipe only).
  void MakeBulkPipe();
  // Starts a read unless one is under way.
  void Read();
  void Abort();
  bool Busy() const { return mReading; }
  InPipe_t* Bulk() const { return mBulk.get(); }

 private:
  void Completed(int32_t result, uint64_t count);

  Session_t& mSession;
  uint8_t mPipeRef = 0;
  uint16_t mMaxPacketSize = 0;
  std::shared_ptr<InPipe_t> mBulk;
  std::vector<unsigned char> mPacket;
  // Shared with the read under way, so a pipe destroyed first never frees it in flight.
  std::shared_ptr<std::array<unsigned char, kReadSize>> mBuffer;
  const char* mName;
  bool mReading = false;
  bool mClosing = false;
  bool mInterrupt = false;
};

class OutPipe_t : public std::enable_shared_from_this<OutPipe_t> {
 public:
  explicit OutPipe_t(Session_t& session);
  ~OutPipe_t();
  bool Found() const { return mPipeRef != 0; }
  // Starts the write of the first `size` bytes; its completion (or that of its zero-length
  // write) ends write number `writeNumber`. The completion holds the bytes until it has run.
  void Write(std::shared_ptr<const std::vector<unsigned char>> bytes, uint32_t size, uint64_t writeNumber);
  // Ends the write under way; a closing pipe also ignores what completes afterwards.
  void Abort(bool closing = false);
  bool Busy() const { return mInFlight > 0; }
  uint16_t MaxPacketSize() const { return mMaxPacketSize; }

 private:
  // A zero-length write (size 0) holds the bytes of its packet only to keep them alive.
  void Start(std::shared_ptr<const std::vector<unsigned char>> bytes, uint32_t size, uint64_t writeNumber,
             bool zeroLength);

  Session_t& mSession;
  uint8_t mPipeRef = 0;
  uint16_t mMaxPacketSize = 0;
  int mInFlight = 0;
  bool mClosing = false;
};

class Device_t {
 public:
  // Opens the device; failures go to the session's latch (never thrown).
  Device_t(Session_t& session, const std::string& path);
  ~Device_t();
  Device_t(const Device_t&) = delete;
  Device_t& operator=(const Device_t&) = delete;

  OutPipe_t& Out() { return *mOut; }
  // Aborts the output pipe and pumps until its transfers have ended (bounded).
  void AbortWrites();

 private:
  void Open(const std::string& path);
  void Cleanup();
  // Pumps until no transfer is under way, for at most about a second of the session's clock.
  void Drain();

  Session_t& mSession;
  bool mDeviceOpen = false;
  bool mInterfaceOpen = false;
  std::shared_ptr<InPipe_t> mIn;
  std::shared_ptr<OutPipe_t> mOut;
};

// Finds the first pipe of the transfer type and direction; the pipe reference and packet
// size of it, or 0 with the failure recorded in the session.
uint8_t FindPipe(Session_t& session, TransferType_t type, PipeDirection_t direction, uint16_t& maxPacketSize);

}  // namespace iou
