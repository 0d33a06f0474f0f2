/*
 * Simulates a USB bus and its units for the tests, on a clock that moves only when the simulation
 * moves it. A session queues the host's transfers, and its event pump ends one due transfer at a
 * time: a write is handed to the unit, which records it and queues its answers, and reads then
 * drain that queue. When no transfer is due, the pump runs scheduled actions and advances the
 * clock. The mutex guards the bus's lists of units, sessions and watches; the transfers, the
 * units' queues and the clock are used without it and belong to the thread that pumps.
 */
#include "IOU_SimBus.h"

#include "IOU_Exception.h"

#include <algorithm>
#include <cstring>

namespace iou::sim {

namespace iou_simbus {

// Pipe references, counted from 1, must match the three pipes that GetPipeProperties describes.
constexpr uint8_t kInterruptRef = 1;
constexpr uint8_t kBulkInRef = 2;
constexpr uint8_t kBulkOutRef = 3;
// The result of calls made with no unit open, and of transfers still waiting when their unit is
// unplugged.
constexpr int32_t kNoDevice = static_cast<int32_t>(0xE00002C0u);

using Span_t = std::span<const unsigned char>;

uint16_t U16(Span_t b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(Span_t b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace iou_simbus

void PutU8(Bytes_t& out, unsigned value) { out.push_back(static_cast<unsigned char>(value)); }
void PutU16(Bytes_t& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}
void PutU32(Bytes_t& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}
void PutText(Bytes_t& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

namespace iou_simbus {

// Must keep the layout that MakeUsbPacket reads: layer at byte 0, id at 4, size at 8, the rest
// zero. Layer 20, id 41 and size 2 give 14 00 00 00 29 00 00 00 02 00 00 00.
void PutHeader(Bytes_t& out, uint8_t layer, uint16_t id, std::size_t size) {
  PutU8(out, layer);
  PutU8(out, 0);
  PutU16(out, 0);
  PutU16(out, id);
  PutU8(out, 0);
  PutU8(out, 0);
  PutU32(out, static_cast<uint32_t>(size));
}

}  // namespace iou_simbus

Bytes_t UsbPacket(uint8_t layer, uint16_t id, const Bytes_t& data) {
  Bytes_t out;
  out.reserve(12 + data.size());
  iou_simbus::PutHeader(out, layer, id, data.size());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Unit_t::Unit_t(std::string path, uint16_t vendorId, uint16_t productId_, uint16_t releaseNumber) {
  info.path = std::move(path);
  info.vendorId = vendorId;
  info.productId = productId_;
  info.releaseNumber = releaseNumber;
}

void Unit_t::Send(uint16_t id, const Bytes_t& data, uint8_t layer) { Queue(std::pair{layer, id}, data); }

void Unit_t::SendRaw(Bytes_t bytes) { Queue(std::nullopt, bytes); }

// Packets lie back to back in mBulk, and mBulkEnds holds the offset where each one ends: packets
// of 14 and 12 bytes give 14 and 26. With no header the bytes go in as they are, which lets a test
// queue a malformed packet.
void Unit_t::Queue(std::optional<std::pair<uint8_t, uint16_t>> header, std::span<const unsigned char> bytes) {
  if (header) {
    iou_simbus::PutHeader(mBulk, header->first, header->second, bytes.size());
  }
  mBulk.insert(mBulk.end(), bytes.begin(), bytes.end());
  mBulkEnds.push_back(mBulk.size());
  // Only the first packet of a burst raises a notice. The burst lasts until a bulk read finds
  // nothing left, so the host gets one notice for several packets and has to read on until an
  // empty read.
  if (!mBurst) {
    mBurst = true;
    ++mNotices;
  }
}

// The data are copied into the action, since it runs later, from the pump, after the caller's
// buffer may have gone.
void Unit_t::SendLater(unsigned milliseconds, uint16_t id, const Bytes_t& data, uint8_t layer) {
  mBus->Schedule(mBus->Now() + std::chrono::milliseconds(milliseconds),
                 [this, id, data, layer] { Send(id, data, layer); });
}

void Unit_t::HostWrote(std::span<const unsigned char> bytes) {
  // Recorded before any test of the content, so zero-length writes and writes to a silent unit
  // show up here too.
  writes.push_back(bytes.size());
  if (bytes.size() < 12 || silent) return;
  const uint8_t layer = bytes[0];
  const uint16_t id = iou_simbus::U16(bytes, 4);
  const uint32_t size = iou_simbus::U32(bytes, 8);
  if (size != bytes.size() - 12) return;
  if (layer == 0) {
    if (id == 5) {
      // A new session drops what the unit had queued for the last one.
      mBulk.clear();
      mBulkEnds.clear();
      mBulkStart = 0;
      mBulkOffset = 0;
      mZeroLengthReads = 0;
      mBurst = false;
      mNotices = 0;
      mIncoming.reset();
      // Counted before the request may be ignored: with three ignored, a session that starts has
      // made four requests.
      ++startRequests;
      if (sessionRequestsIgnored > 0) {
        --sessionRequestsIgnored;
        return;
      }
      Bytes_t data;
      PutU32(data, unitId);
      // The size cuts or pads the answer: 5 gives the four bytes of the unit id and a zero, which
      // the host takes as malformed.
      data.resize(sessionAnswerSize, 0);
      if (sessionAnswerDelayMs > 0) {
        SendLater(sessionAnswerDelayMs, 6, data, 0);
      } else {
        Send(6, data, 0);
      }
    } else if (id == 16 && packetSizeAnswer) {
      Bytes_t data;
      PutU32(data, *packetSizeAnswer);
      Send(17, data, 0);
    }
    return;
  }
  if (layer != 20) return;
  const std::span<const unsigned char> data = bytes.subspan(12);
  // Region data are kept in the region itself, not again in the list of frames.
  received.push_back(id == 36 ? Frame_t{id, {}} : Frame_t{id, Bytes_t(data.begin(), data.end())});
  // The hook sees the frame after it is recorded; returning true replaces the unit's built-in
  // answer.
  if (hook && hook(*this, Frame_t{id, Bytes_t(data.begin(), data.end())})) return;
  Answer(id, data);
}

void Unit_t::Answer(uint16_t id, std::span<const unsigned char> d) {
  // Between a frame 27 and the next frame 12, everything that comes in is a record of the set
  // being received. It is stored and not answered, even when its id has a case below.
  if (mIncoming && id != 12) {
    mIncoming->push_back(Frame_t{id, Bytes_t(d.begin(), d.end())});
    return;
  }
  switch (id) {
    case 27:
      mIncoming.emplace();
      break;
    case 12:
      // Frame 12 carries the command number under which the set is kept; a later frame 10 with
      // that number sends the set back. A 12 with no 27 before it stores nothing, and one shorter
      // than two bytes drops the set.
      if (mIncoming && d.size() >= 2) recordSets[iou_simbus::U16(d, 0)] = std::move(*mIncoming);
      mIncoming.reset();
      break;
    case 254: {
      Bytes_t data;
      PutU16(data, productId);
      PutU16(data, static_cast<uint16_t>(softwareVersion));
      for (const std::string& text : descriptions) PutText(data, text);
      Send(255, data);
      if (protocols) {
        Bytes_t array;
        for (const auto& [tag, number] : *protocols) {
          PutU8(array, static_cast<unsigned char>(tag));
          PutU16(array, number);
        }
        Send(253, array);
      }
      if (extendedData) Send(248, *extendedData);
      break;
    }
    case 10: {
      if (d.size() < 2) break;
      const uint16_t command = iou_simbus::U16(d, 0);
      if (command == 14) {
        Bytes_t data;
        PutU32(data, unitId);
        Send(38, data);
      } else if (command == 151) {
        Send(247, inventory);
      } else if (command == 685) {
        Bytes_t data;
        PutU32(data, disconnectTimeout);
        Send(1523, data);
      } else if (command == 5) {
        Send(14, Bytes_t{12, 19, 0xEA, 0x07, 14, 0, 30, 5});
      } else if (auto set = recordSets.find(command); set != recordSets.end() && command != 0) {
        Bytes_t count;
        // A test can announce a count that differs from the number of records actually sent.
        PutU16(count, recordCountAnswer.value_or(static_cast<uint16_t>(set->second.size())));
        Send(27, count);
        for (const Frame_t& record : set->second) Send(record.id, record.data);
        Bytes_t complete;
        PutU16(complete, command);
        Send(12, complete);
      }
      break;
    }
    case 526:
      if (unitName) {
        Bytes_t data;
        PutText(data, *unitName);
        Send(525, data);
      }
      break;
    case 980: {
      if (d.empty()) break;
      Bytes_t data;
      // Eight bytes, lowest first. The value is widened to 64 bits before shifting, because shifts
      // of up to 56 would be undefined on a narrower type.
      for (int i = 0; i < 8; ++i) PutU8(data, static_cast<unsigned>((static_cast<uint64_t>(regionSize) >> (8 * i)) & 0xFF));
      PutU8(data, d[0]);
      Send(981, data);
      break;
    }
    case 75: {
      // A new region starts empty, so the data frames that follow are counted and placed from
      // scratch.
      region.clear();
      regionData.clear();
      Bytes_t data;
      PutU16(data, static_cast<uint16_t>(regionStatus));
      Send(74, data);
      break;
    }
    case 36: {
      if (d.size() < 4) break;
      const uint32_t offset = iou_simbus::U32(d, 0);
      // Only the offset and length of each data frame are listed; the bytes themselves go into the
      // region.
      regionData.push_back({offset, d.size() - 4});
      // The region grows to the furthest byte written, and a gap is filled with zeros. A 54-byte
      // frame at offset 100 carries 50 data bytes and makes the region at least 150 long.
      if (region.size() < offset + d.size() - 4) region.resize(offset + d.size() - 4);
      std::copy(d.begin() + 4, d.end(), region.begin() + offset);
      // Sends one extra status in the middle of a transfer, right after the data frame with this
      // number; a negative value turns it off.
      if (statusAfterData >= 0 && static_cast<int>(regionData.size()) == statusAfterData) {
        Bytes_t data;
        PutU16(data, 1);
        Send(74, data);
      }
      break;
    }
    case 45:
      if (d.size() >= 2) regionsCompleted.push_back(static_cast<int16_t>(iou_simbus::U16(d, 0)));
      break;
    case 89:
      AnswerFileRequest(d);
      break;
    case 90: {
      if (!mWriting || d.empty()) break;
      Bytes_t& file = files[*mWriting];
      // A block that repeats the last sequence number is a resend and is not appended twice.
      if (d[0] != mLastSequence) file.insert(file.end(), d.begin() + 1, d.end());
      mLastSequence = d[0];
      // A block with fewer than 254 data bytes ends the file, so a file of 508 bytes needs an
      // empty third block. Blocks after the end are ignored.
      if (d.size() - 1 < 254) mWriting.reset();
      break;
    }
    default:
      break;
  }
}

void Unit_t::AnswerFileRequest(std::span<const unsigned char> d) {
  // The name starts at byte 6, so at least one byte of it must be there; it ends at a zero byte or
  // at the end of the frame.
  if (d.size() < 7) return;
  const uint16_t kind = iou_simbus::U16(d, 0);
  const auto nameEnd = std::find(d.begin() + 6, d.end(), 0);
  const std::string name(d.begin() + 6, nameEnd);
  if (kind == 0) {
    auto file = files.find(name);
    if (file == files.end()) {
      Bytes_t error;
      PutU16(error, 2);
      PutText(error, "");
      Send(92, error);
      return;
    }
    Bytes_t ack;
    PutU32(ack, 100000);
    Send(91, ack);
    const Bytes_t& bytes = file->second;
    std::size_t offset = 0;
    int block = 0;
    // The body runs at least once, so an empty file is sent as one block without data. 508 bytes
    // go as blocks of 254, 254 and 0, because only a short block tells the host that the file has
    // ended. All blocks are queued at once, without waiting for the host.
    do {
      const std::size_t n = std::min<std::size_t>(254, bytes.size() - offset);
      Bytes_t data;
      // The sequence number is a single byte: block 256 is numbered 0 again.
      PutU8(data, static_cast<unsigned>(block & 0xFF));
      data.insert(data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(offset + n));
      Send(90, data);
      if (block == duplicateBlock) Send(90, data);
      offset += n;
      ++block;
      if (n < 254) break;
    } while (true);
  } else {
    mWriting = name;
    // No one-byte sequence number equals -1, so the first block is never taken for a resend,
    // whatever its number.
    mLastSequence = -1;
    // Creates the file or empties an existing one at once, before any block has come.
    files[name].clear();
    Bytes_t ack;
    PutU32(ack, 100000);
    Send(91, ack);
  }
}

// The operations of one session on the simulated bus.
class Ops_t : public UsbOps_t {
 public:
  explicit Ops_t(Bus_t& bus) : mBus(bus) {
    std::lock_guard<std::mutex> lock(mBus.mMutex);
    // Registered so that Unplug can reach this session; the destructor takes it out again, so the
    // bus must outlive its sessions.
    mBus.mSessions.push_back(this);
  }
  ~Ops_t() override {
    std::lock_guard<std::mutex> lock(mBus.mMutex);
    mBus.mSessions.erase(std::find(mBus.mSessions.begin(), mBus.mSessions.end(), this));
  }

  int32_t OpenDevice(const std::string& path) override {
    mUnit = mBus.Find(path);
    return mUnit ? gcUsbSuccess : gcUsbNotFound;
  }
  void CloseDevice() override { mUnit = nullptr; }
  int32_t SetConfiguration0() override { return Present(); }
  int32_t DeviceIds(uint16_t& vendorId, uint16_t& productId, uint16_t& releaseNumber) override {
    if (!mUnit) return iou_simbus::kNoDevice;
    vendorId = mUnit->info.vendorId;
    productId = mUnit->info.productId;
    releaseNumber = mUnit->info.releaseNumber;
    return gcUsbSuccess;
  }
  int32_t OpenFirstInterface() override { return Present(); }
  void CloseInterface() override {}
  int32_t EndpointCount(uint8_t& count) override {
    count = 3;
    return Present();
  }
  int32_t GetPipeProperties(uint8_t pipeRef, PipeProperties_t& p) override {
    if (!mUnit) return iou_simbus::kNoDevice;
    switch (pipeRef) {
      case iou_simbus::kInterruptRef:
        p = {PipeDirection_t::In, 1, TransferType_t::Interrupt, 64, 1};
        return gcUsbSuccess;
      case iou_simbus::kBulkInRef:
        p = {PipeDirection_t::In, 2, TransferType_t::Bulk, mUnit->bulkInPacketSize, 0};
        return gcUsbSuccess;
      case iou_simbus::kBulkOutRef:
        p = {PipeDirection_t::Out, 3, TransferType_t::Bulk, mUnit->bulkOutPacketSize, 0};
        return gcUsbSuccess;
      default:
        return gcUsbError;
    }
  }
  int32_t ReadPipeAsync(uint8_t pipeRef, unsigned char* buffer, uint32_t size, UsbCompletion_t done) override {
    if (!mUnit) return iou_simbus::kNoDevice;
    ++mBus.transfers;
    // Starting a transfer only queues it. Its completion runs from HandleEvents, so the buffer has
    // to stay valid until then.
    mReads.push_back({pipeRef, buffer, size, std::move(done), false});
    return gcUsbSuccess;
  }
  int32_t WritePipeAsync(uint8_t pipeRef, const unsigned char* buffer, uint32_t size, UsbCompletion_t done) override {
    if (!mUnit) return iou_simbus::kNoDevice;
    ++mBus.transfers;
    mWrites.push_back({pipeRef, buffer, size, std::move(done), false});
    return gcUsbSuccess;
  }
  int32_t AbortPipe(uint8_t pipeRef) override {
    // Only marks the transfers; Deliver ends them one per pump. One already marked is skipped,
    // since counting it twice would leave mAborted above zero after the last had ended.
    auto mark = [this, pipeRef](auto& transfer) {
      if (transfer.pipe != pipeRef || transfer.aborted) return;
      transfer.aborted = true;
      ++mAborted;
    };
    for (Read_t& read : mReads) mark(read);
    for (Write_t& write : mWrites) mark(write);
    return gcUsbSuccess;
  }
  // Never waits in real time. If no transfer is due, the next scheduled action up to the limit
  // runs and may make one due, so delivery is tried again. With nothing left, the clock jumps to
  // the limit: a 3000 ms time-out costs the test no such wait.
  bool HandleEvents(UsbTime_t until) override {
    for (;;) {
      if (Deliver()) {
        // Every transfer takes a USB frame of the bus's time.
        mBus.mNow += std::chrono::milliseconds(1);
        return true;
      }
      if (!mBus.RunScheduled(until)) break;
    }
    if (mBus.mNow < until) mBus.mNow = until;
    return false;
  }
  UsbTime_t Now() const override { return mBus.mNow; }

  // Called by Unplug with the bus's mutex held, so it must not lock it. Clearing the unit refuses
  // new transfers, while mGone makes Deliver end those already queued.
  void Unplugged(Unit_t* unit) {
    if (mUnit == unit) {
      mUnit = nullptr;
      mGone = true;
    }
  }

 private:
  struct Read_t {
    uint8_t pipe;
    unsigned char* buffer;
    uint32_t size;
    UsbCompletion_t done;
    bool aborted;
  };
  struct Write_t {
    uint8_t pipe;
    const unsigned char* buffer;
    uint32_t size;
    UsbCompletion_t done;
    bool aborted;
  };

  int32_t Present() const { return mUnit ? gcUsbSuccess : iou_simbus::kNoDevice; }

  template <class List_t>
  static void Finish(List_t& list, typename List_t::iterator it, int32_t result, uint64_t count) {
    // The completion is moved out and its entry erased before it runs: it may start another
    // transfer, and the growing list would invalidate the iterator.
    UsbCompletion_t done = std::move(it->done);
    list.erase(it);
    done(result, count);
  }

  // Ends one transfer that is due; false when none is.
  bool Deliver() {
    // Aborted transfers first: an aborted write's bytes are read now, at its end, as a
    // device would have had them.
    for (auto it = mWrites.begin(); mAborted > 0 && it != mWrites.end(); ++it) {
      // The iterator is not used after Finish erases its entry: each call ends one transfer and
      // returns.
      if (!it->aborted) continue;
      if (mUnit) mUnit->abortedWrites.emplace_back(it->buffer, it->buffer + it->size);
      --mAborted;
      Finish(mWrites, it, gcUsbAborted, 0);
      return true;
    }
    for (auto it = mReads.begin(); mAborted > 0 && it != mReads.end(); ++it) {
      if (!it->aborted) continue;
      --mAborted;
      Finish(mReads, it, gcUsbAborted, 0);
      return true;
    }
    // After an unplug the queued transfers fail one per call, writes before reads, until none is
    // left.
    if (mGone) {
      if (!mWrites.empty()) {
        Finish(mWrites, mWrites.begin(), iou_simbus::kNoDevice, 0);
        return true;
      }
      if (!mReads.empty()) {
        Finish(mReads, mReads.begin(), iou_simbus::kNoDevice, 0);
        return true;
      }
      return false;
    }
    if (!mUnit) return false;
    // Stalled writes stay queued until they are aborted or the stall is lifted; reads still go on
    // below.
    if (!mWrites.empty() && !mUnit->stallWrites) {
      // The unit takes the bytes off the wire before the transfer ends, as a device does:
      // then the host may reuse or free them.
      const int32_t result = mUnit->writeResult;
      // A write set to fail never reaches the unit and reports 0 bytes moved.
      if (result == gcUsbSuccess) mUnit->HostWrote({mWrites.front().buffer, mWrites.front().size});
      // Read now, because Finish erases the entry before it calls the completion.
      const uint32_t size = mWrites.front().size;
      Finish(mWrites, mWrites.begin(), result, result == gcUsbSuccess ? size : 0);
      return true;
    }
    for (auto it = mReads.begin(); it != mReads.end(); ++it) {
      // Each notice ends one interrupt read with a data-available packet, so the buffer of such a
      // read must hold at least 12 bytes.
      if (it->pipe == iou_simbus::kInterruptRef && mUnit->mNotices > 0) {
        --mUnit->mNotices;
        const Bytes_t notice = UsbPacket(0, 2, {});
        std::memcpy(it->buffer, notice.data(), notice.size());
        Finish(mReads, it, gcUsbSuccess, notice.size());
        return true;
      }
      // Outside a burst a bulk read stays pending until the unit queues something, the pipe is
      // aborted or the unit is unplugged.
      if (it->pipe == iou_simbus::kBulkInRef && (mUnit->mBurst || !mUnit->mBulkEnds.empty())) {
        Unit_t& unit = *mUnit;
        // Owed after a packet that filled its last read completely; without it the host could not
        // tell that the packet had ended.
        if (unit.mZeroLengthReads > 0) {
          --unit.mZeroLengthReads;
          Finish(mReads, it, gcUsbSuccess, 0);
          return true;
        }
        if (unit.mBulkEnds.empty()) {
          // The end of the unit's data: an empty read.
          unit.mBurst = false;
          Finish(mReads, it, gcUsbSuccess, 0);
          return true;
        }
        const std::size_t end = unit.mBulkEnds.front();
        const std::size_t size = end - unit.mBulkStart;
        // One read never crosses a packet's end. A packet of 12400 bytes, read 4096 at a time,
        // takes three full reads and one of 112; mBulkOffset keeps the place between them.
        const std::size_t n = std::min<std::size_t>(it->size, size - unit.mBulkOffset);
        if (n > 0) std::memcpy(it->buffer, unit.mBulk.data() + unit.mBulkStart + unit.mBulkOffset, n);
        unit.mBulkOffset += n;
        if (unit.mBulkOffset == size) {
          // A 4096-byte packet taken by a 4096-byte read owes an empty read; one of 4097 ends with
          // a short read and owes none. An empty packet is its own empty read.
          if (size != 0 && size % it->size == 0) ++unit.mZeroLengthReads;
          unit.mBulkEnds.pop_front();
          unit.mBulkStart = end;
          unit.mBulkOffset = 0;
          // The store is emptied only when all packets are read: the ends are offsets from its
          // start, and dropping bytes earlier would shift them.
          if (unit.mBulkEnds.empty()) {
            unit.mBulk.clear();
            unit.mBulkStart = 0;
          }
        }
        Finish(mReads, it, gcUsbSuccess, n);
        return true;
      }
    }
    return false;
  }

  Bus_t& mBus;
  Unit_t* mUnit = nullptr;
  bool mGone = false;
  // The transfers under way, oldest first: a few at a time.
  std::vector<Read_t> mReads;
  std::vector<Write_t> mWrites;
  int mAborted = 0;  // of the transfers under way, those aborted and not yet ended
};

// Listed on the bus for as long as it lives. Add and Unplug call copies of the callback after
// releasing the mutex, so a call from another thread may still arrive once the watch is gone, and
// the callback has to cope with that.
struct Bus_t::Watch_t : public UsbHotplugWatch_t {
  Watch_t(Bus_t& bus, HotplugCallback_t callback) : bus(bus), callback(std::move(callback)) {
    std::lock_guard<std::mutex> lock(bus.mMutex);
    bus.mWatches.push_back(this);
  }
  ~Watch_t() override {
    std::lock_guard<std::mutex> lock(bus.mMutex);
    bus.mWatches.erase(std::find(bus.mWatches.begin(), bus.mWatches.end(), this));
  }
  Bus_t& bus;
  HotplugCallback_t callback;
};

// Starting an hour after the clock's zero puts a default-made time point in the past.
Bus_t::Bus_t() : mNow(UsbTime_t() + std::chrono::hours(1)) {}

Bus_t::~Bus_t() = default;

Unit_t& Bus_t::Add(const std::string& path, uint16_t productId, uint16_t releaseNumber, uint16_t vendorId) {
  std::vector<HotplugCallback_t> callbacks;
  Unit_t* unit = nullptr;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mUnits.push_back(std::make_unique<Unit_t>(path, vendorId, productId, releaseNumber));
    // Units are held by pointer, so this address and the returned reference stay good when the
    // list grows.
    unit = mUnits.back().get();
    unit->mBus = this;
    for (Watch_t* watch : mWatches) callbacks.push_back(watch->callback);
  }
  // Called without the mutex, so that a callback may itself look up units or end a watch; both
  // take the lock.
  for (const HotplugCallback_t& callback : callbacks) callback(true, unit->info);
  return *unit;
}

void Bus_t::Unplug(const std::string& path) {
  std::vector<HotplugCallback_t> callbacks;
  UsbDeviceInfo_t info;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = std::find_if(mUnits.begin(), mUnits.end(), [&](const auto& unit) { return unit->info.path == path; });
    if (it == mUnits.end()) return;
    // Copied before the path is cleared below, since the removal notice has to name the unit.
    info = (*it)->info;
    for (Ops_t* session : mSessions) session->Unplugged(it->get());
    // Kept, so a test may still look at what the unit saw; no longer found.
    (*it)->info.path.clear();
    for (Watch_t* watch : mWatches) callbacks.push_back(watch->callback);
  }
  for (const HotplugCallback_t& callback : callbacks) callback(false, info);
}

Unit_t* Bus_t::Find(const std::string& path) {
  std::lock_guard<std::mutex> lock(mMutex);
  // Unplugged units remain in the list with an empty path, so an empty path must match nothing. A
  // path that was unplugged can be added again as a new unit.
  for (const auto& unit : mUnits)
    if (!path.empty() && unit->info.path == path) return unit.get();
  return nullptr;
}

std::unique_ptr<UsbOps_t> Bus_t::MakeSession() { return std::make_unique<Ops_t>(*this); }

std::vector<UsbDeviceInfo_t> Bus_t::Devices() {
  if (failLookups) BASE_THROW(iou::Exception_t);
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<UsbDeviceInfo_t> devices;
  for (const auto& unit : mUnits)
    if (!unit->info.path.empty()) devices.push_back(unit->info);
  return devices;
}

std::unique_ptr<UsbHotplugWatch_t> Bus_t::Watch(HotplugCallback_t callback) {
  return std::make_unique<Watch_t>(*this, std::move(callback));
}

void Bus_t::Schedule(UsbTime_t when, std::function<void()> what) { mScheduled.emplace(when, std::move(what)); }

bool Bus_t::RunScheduled(UsbTime_t until) {
  if (mScheduled.empty() || mScheduled.begin()->first > until) return false;
  auto it = mScheduled.begin();
  // The clock only moves forward. At time 1000 with a limit of 3000, an action set for 1050 moves
  // it to 1050; one that is overdue runs at the present time.
  if (mNow < it->first) mNow = it->first;
  // Taken out of the list before it runs, so the action may schedule others, or itself again.
  std::function<void()> what = std::move(it->second);
  mScheduled.erase(it);
  what();
  return true;
}

}  // namespace iou::sim
