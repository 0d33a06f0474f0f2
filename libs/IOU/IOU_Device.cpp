/*
 * Opens a USB device for a session, finds its pipes and moves packets through them with
 * asynchronous transfers. Device_t builds the pipes and starts the first interrupt read; completed
 * reads then gather bytes, hand packets to the session and start the next read. A finished write
 * is reported to the session by its number. Failures are recorded in the session, and a recorded
 * error keeps new reads from starting. Teardown aborts the pipes, pumps events for a bounded time,
 * then drops the pipes and closes the interface and the device.
 */
#include "IOU_Device.h"

#include <algorithm>
#include <string>

#include "BASE_Exception.h"
#include "IOL_Frame.h"
#include "IOU_Session.h"
#include "IOU_UsbPacket.h"

namespace iou {

namespace iou_device {

const char* TypeName(TransferType_t type) { return type == TransferType_t::Interrupt ? "Interrupt" : "Bulk"; }

}  // namespace iou_device

// References count from 1, which leaves 0 to mean that no pipe was found; Found() tests for it.
uint8_t FindPipe(Session_t& session, TransferType_t type, PipeDirection_t direction, uint16_t& maxPacketSize) {
  UsbOps_t& ops = session.Ops();
  uint8_t count = 0;
  if (int32_t result = ops.EndpointCount(count); result != gcUsbSuccess) {
    session.ReportErrorWithCode(result, __FILE__, __LINE__);
    return 0;
  }
  // With a count of 255, ++ref wraps to 0 and ref <= count would hold forever; the second test
  // ends the loop.
  for (uint8_t ref = 1; ref <= count && ref != 0; ++ref) {
    PipeProperties_t properties;
    if (int32_t result = ops.GetPipeProperties(ref, properties); result != gcUsbSuccess) {
      session.ReportErrorWithCode(result, __FILE__, __LINE__);
      return 0;
    }
    if (properties.transferType == type && properties.direction == direction) {
      maxPacketSize = properties.maxPacketSize;
      return ref;
    }
  }
  session.ReportError(__FILE__, __LINE__);
  return 0;
}

InPipe_t::InPipe_t(Session_t& session, TransferType_t type, const char* name)
    : mSession(session),
      mBuffer(std::make_shared<std::array<unsigned char, kReadSize>>()),
      mName(name),
      mInterrupt(type == TransferType_t::Interrupt) {
  mPipeRef = FindPipe(session, type, PipeDirection_t::In, mMaxPacketSize);
}

InPipe_t::~InPipe_t() = default;

void InPipe_t::MakeBulkPipe() {
  mBulk = std::make_shared<InPipe_t>(mSession, TransferType_t::Bulk, "Bulk");
  // The failed lookup is already recorded in the session. Dropping the pipe lets Open see the
  // failure as a null Bulk().
  if (!mBulk->Found()) mBulk.reset();
}

void InPipe_t::Read() {
  // The pipe has one buffer, so a second read must not start while the first may still fill it.
  if (mReading || mClosing || !Found() || mSession.ErrorOccurred()) return;
  // Set before the call, so that a completion running inside it can clear the flag without being
  // overwritten afterwards.
  mReading = true;
  // Held weakly, so a transfer does not keep its pipe alive; a completion that arrives after the
  // pipe has gone does nothing. This needs the pipe to be owned by a shared_ptr, so Read cannot
  // work from the constructor.
  std::weak_ptr<InPipe_t> self = weak_from_this();
  std::shared_ptr<std::array<unsigned char, kReadSize>> buffer = mBuffer;
  const int32_t result = mSession.Ops().ReadPipeAsync(mPipeRef, buffer->data(), kReadSize,
                                                      [self, buffer](int32_t status, uint64_t count) {
                                                        if (std::shared_ptr<InPipe_t> pipe = self.lock())
                                                          pipe->Completed(status, count);
                                                      });
  if (UsbLogIsOn()) UsbLog(std::string(mName) + " ReadPipeAsync IOResult: " + std::to_string(result) + "\n");
  if (result != gcUsbSuccess) {
    mReading = false;
    mSession.ReportErrorWithCode(result, __FILE__, __LINE__);
  }
}

void InPipe_t::Completed(int32_t result, uint64_t count) {
  // Cleared before the early returns: Drain waits on this flag, and the calls to Read below would
  // otherwise do nothing.
  mReading = false;
  if (UsbLogIsOn())
    UsbLog(std::string(mName) + " CompleteReadOfSize Bytes: " + std::to_string(count) +
           " IOResult: " + std::to_string(result) + "\n");
  if (mClosing) return;
  // An abort is not recorded as an error; unless the pipe is closing, its bytes are handled like
  // those of any other read.
  if (result != gcUsbSuccess && result != gcUsbAborted) {
    mSession.ReportErrorWithCode(result, __FILE__, __LINE__);
    return;
  }
  if (count > 0xFFFFFFFFu) BASE_THROW(base::except::OutOfRange_t, L"USB read size");
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), kReadSize);
  const unsigned char* read = mBuffer->data();
  // A short read ends a packet: 5000 bytes arrive as 4096 and 904. A packet of exactly 4096 bytes
  // is ended by an empty read, which adds nothing to the bytes gathered.
  if (n == kReadSize) {
    // Only part of a packet: the rest follows in the next read.
    mPacket.insert(mPacket.end(), read, read + n);
    Read();
    return;
  }
  // A packet read whole is taken from the read buffer as it is; one gathered from full
  // reads from the bytes gathered.
  std::span<const unsigned char> whole(read, n);
  std::vector<unsigned char> gathered;
  if (!mPacket.empty()) {
    mPacket.insert(mPacket.end(), read, read + n);
    // The swap empties mPacket for the next packet, while gathered keeps the bytes alive that
    // whole points to.
    gathered.swap(mPacket);
    whole = gathered;
  }
  if (whole.empty()) {
    // An empty read: the interrupt pipe reads on, the bulk pipe waits for the next notice.
    if (mInterrupt) Read();
    return;
  }
  if (std::optional<UsbPacket_t> packet = MakeUsbPacket(whole)) {
    // The notice is used up here and not saved. A bulk pipe has no nested pipe, so there it starts
    // nothing extra.
    if (packet->layer == gcTransportLayer && packet->id == gcDataAvailable) {
      if (mBulk) mBulk->Read();
    } else {
      mSession.SavePacket(packet->layer, iol::Frame_t(packet->id, packet->data.data(), packet->data.size()));
    }
  }
  // whole may still point into mBuffer, which the next read overwrites, so this must follow the
  // handling of the packet. It also keeps the bulk pipe reading until an empty read stops it.
  Read();
}

void InPipe_t::Abort() {
  if (mBulk) mBulk->Abort();
  // Set before AbortPipe, so that a completion caused by the abort neither reports an error nor
  // starts another read.
  mClosing = true;
  if (Found() && mReading) mSession.Ops().AbortPipe(mPipeRef);
  UsbLog(std::string(mName) + " AbortPipe\n");
}

OutPipe_t::OutPipe_t(Session_t& session) : mSession(session) {
  UsbLog("Constructing Out Pipe.\n");
  mPipeRef = FindPipe(session, TransferType_t::Bulk, PipeDirection_t::Out, mMaxPacketSize);
  if (Found()) UsbLog("Out Pipe Constructed.\n");
}

OutPipe_t::~OutPipe_t() { UsbLog("Out Pipe Destructed.\n"); }

void OutPipe_t::Write(std::shared_ptr<const std::vector<unsigned char>> bytes, uint32_t size, uint64_t writeNumber) {
  Start(std::move(bytes), size, writeNumber, false);
}

void OutPipe_t::Start(std::shared_ptr<const std::vector<unsigned char>> bytes, uint32_t size, uint64_t writeNumber,
                      bool zeroLength) {
  Session_t* session = &mSession;
  ++mInFlight;
  // Taken before the call, because bytes is moved into the completion among the same arguments.
  const unsigned char* data = bytes->data();
  // The completion holds the bytes: they stay valid until the transfer has ended, also
  // when the send that started it has given up waiting.
  const int32_t result = mSession.Ops().WritePipeAsync(
      mPipeRef, data, size,
      [self = weak_from_this(), bytes = std::move(bytes), writeNumber, zeroLength, session](
          int32_t status, uint64_t count) mutable {
        std::shared_ptr<OutPipe_t> pipe = self.lock();
        if (!pipe) return;
        // Counted down even when the pipe is closing, since Busy() is what the pumping loops wait
        // on.
        --pipe->mInFlight;
        if (UsbLogIsOn())
          UsbLog("Out CompleteWriteAsyncOfSize Bytes: " + std::to_string(count) +
                 " IOReturn: " + std::to_string(status) + "\n");
        if (pipe->mClosing) return;
        if (status != gcUsbSuccess && status != gcUsbAborted) {
          session->ReportErrorWithCode(status, __FILE__, __LINE__);
          return;
        }
        // With 64-byte packets, 128 bytes need the extra transfer and 100 do not. The write number
        // is completed only after that second transfer.
        if (status == gcUsbSuccess && !zeroLength && count != 0 && pipe->mMaxPacketSize != 0 &&
            count % pipe->mMaxPacketSize == 0) {
          // The unit knows the packet has ended only from a shorter transfer; the bytes go
          // along to live until the end of both.
          pipe->Start(std::move(bytes), 0, writeNumber, true);
          return;
        }
        // An aborted write also ends here unless the pipe is closing.
        session->CompleteWrite(writeNumber);
      });
  if (UsbLogIsOn())
    UsbLog("Out WriteAsync Bytes: " + std::to_string(size) + " IOResult: " + std::to_string(result) + "\n");
  if (result != gcUsbSuccess) {
    --mInFlight;
    mSession.ReportErrorWithCode(result, __FILE__, __LINE__);
  }
}

void OutPipe_t::Abort(bool closing) {
  // Once closing, a later plain Abort does not reopen the pipe.
  mClosing = mClosing || closing;
  if (Found() && mInFlight > 0) mSession.Ops().AbortPipe(mPipeRef);
}

Device_t::Device_t(Session_t& session, const std::string& path) : mSession(session) {
  Open(path);
  if (mSession.ErrorOccurred()) Cleanup();
}

Device_t::~Device_t() { Cleanup(); }

// Stops at the first failure. The two open flags and the pipe pointers record how far it came, and
// Cleanup undoes just that.
void Device_t::Open(const std::string& path) {
  UsbOps_t& ops = mSession.Ops();
  if (int32_t result = ops.OpenDevice(path); result != gcUsbSuccess) {
    mSession.ReportErrorWithCode(result, __FILE__, __LINE__);
    return;
  }
  mDeviceOpen = true;
  if (int32_t result = ops.SetConfiguration0(); result != gcUsbSuccess) {
    mSession.ReportErrorWithCode(result, __FILE__, __LINE__);
    return;
  }
  uint16_t vendor = 0, product = 0, release = 0;
  if (int32_t result = ops.DeviceIds(vendor, product, release); result != gcUsbSuccess) {
    mSession.ReportErrorWithCode(result, __FILE__, __LINE__);
    return;
  }
  if (vendor != gcTalvexVendorId || product != gcLinkUnitProductId || release != gcLinkUnitReleaseNumber) {
    mSession.ReportError(__FILE__, __LINE__);
    return;
  }
  if (int32_t result = ops.OpenFirstInterface(); result != gcUsbSuccess) {
    mSession.ReportErrorWithCode(result, __FILE__, __LINE__);
    return;
  }
  mInterfaceOpen = true;
  mIn = std::make_shared<InPipe_t>(mSession, TransferType_t::Interrupt, "Interrupt");
  if (!mIn->Found()) return;
  mIn->MakeBulkPipe();
  if (!mIn->Bulk()) return;
  mOut = std::make_shared<OutPipe_t>(mSession);
  if (!mOut->Found()) return;
  // Reading starts last, because a data-available notice needs the bulk pipe in place.
  mIn->Read();
}

void Device_t::AbortWrites() {
  if (!mOut) return;
  mOut->Abort();
  const UsbTime_t deadline = mSession.Now() + std::chrono::seconds(1);
  while (mOut->Busy() && mSession.Now() < deadline) {
    // Each step lasts at most 200 ms and is cut at the deadline: 900 ms in, only 100 ms are left.
    mSession.Ops().HandleEvents(std::min(deadline, mSession.Now() + std::chrono::milliseconds(200)));
  }
}

void Device_t::Drain() {
  auto busy = [this] {
    return (mOut && mOut->Busy()) || (mIn && (mIn->Busy() || (mIn->Bulk() && mIn->Bulk()->Busy())));
  };
  const UsbTime_t deadline = mSession.Now() + std::chrono::seconds(1);
  while (busy() && mSession.Now() < deadline) {
    mSession.Ops().HandleEvents(std::min(deadline, mSession.Now() + std::chrono::milliseconds(200)));
  }
}

// May run twice, after a failed Open and again from the destructor; the second run finds null
// pipes and cleared flags.
void Device_t::Cleanup() {
  if (mOut) {
    mOut->Abort(true);
    UsbLog("Out AbortPipe\n");
  }
  if (mIn) mIn->Abort();
  // The transfers under way end before their pipes go; their buffers are held by their
  // completions in any case.
  Drain();
  mOut.reset();
  mIn.reset();
  UsbOps_t& ops = mSession.Ops();
  if (mInterfaceOpen) ops.CloseInterface();
  mInterfaceOpen = false;
  if (mDeviceOpen) ops.CloseDevice();
  mDeviceOpen = false;
}

}  // namespace iou
