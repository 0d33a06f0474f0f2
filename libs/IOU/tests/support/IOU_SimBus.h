// A simulated USB bus with simulated link-protocol units, for the tests of the link
// layers. Written from the protocol's tables, not from the client code: a unit answers the
// session start and packet-size requests, the product request (product data, protocol
// array, extended texts), commands, region uploads and the file exchange, and faults can be
// injected (late or malformed answers, raw buffers, stalled or failing writes, silence,
// unplugging, duplicate blocks, a status packet in the middle of an upload). The bus keeps
// its own clock: waits of the client cost no real time, since a pump with nothing to do
// moves the clock to the end of its wait.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "IOU_UsbOps.h"

namespace iou::sim {

using Bytes_t = std::vector<unsigned char>;

// Little-endian field writers for the unit's answers.
void PutU8(Bytes_t& out, unsigned value);
void PutU16(Bytes_t& out, unsigned value);
void PutU32(Bytes_t& out, uint32_t value);
void PutText(Bytes_t& out, const std::string& text);  // the bytes and a NUL
Bytes_t UsbPacket(uint8_t layer, uint16_t id, const Bytes_t& data);

struct Frame_t {
  uint16_t id = 0;
  Bytes_t data;
};

class Bus_t;

class Unit_t {
 public:
  Unit_t(std::string path, uint16_t vendorId, uint16_t productId, uint16_t releaseNumber);

  UsbDeviceInfo_t info;

  // Transport.
  uint32_t unitId = 0x00C0FFEE;
  std::optional<uint32_t> packetSizeAnswer = 4096;  // the largest USB packet, header included
  uint32_t sessionAnswerSize = 4;                    // data size of the session-started answer
  int sessionRequestsIgnored = 0;                    // start requests left unanswered first
  unsigned sessionAnswerDelayMs = 0;                 // the answer comes this late
  bool silent = false;                               // answers nothing at all
  bool stallWrites = false;                          // host writes never end until aborted
  int32_t writeResult = gcUsbSuccess;                // the result host writes end with
  uint16_t bulkOutPacketSize = 64;
  uint16_t bulkInPacketSize = 64;

  // Identity, answered to the product request (254).
  uint16_t productId = 29;
  int16_t softwareVersion = 400;
  std::vector<std::string> descriptions = {"Simulated Unit Software Version 4.00"};
  std::optional<std::vector<std::pair<char, uint16_t>>> protocols;  // none: no packet 253
  std::optional<Bytes_t> extendedData;                              // raw data of packet 248
  std::optional<std::string> unitName;                              // answers 526 with 525

  // Commands (10) and queries.
  Bytes_t inventory;          // data of packet 247 (command 151)
  int64_t regionSize = 0;     // answer 981 to 980
  uint32_t disconnectTimeout = 0;

  // Region upload: the status answered to 75, and a status sent after this many packets 36.
  int16_t regionStatus = 0;
  int statusAfterData = -1;
  struct RegionData_t {
    uint32_t offset;
    std::size_t size;
  };
  std::vector<RegionData_t> regionData;
  Bytes_t region;
  std::vector<int16_t> regionsCompleted;  // region ids of the packets 45

  // File exchange: the unit's files, by name; the block repeated once when reading.
  std::map<std::string, Bytes_t> files;
  int duplicateBlock = -1;

  // Stored user-data records, by the command of their transfer: asked with the command,
  // the unit sends the records count (27), these frames and the transfer-complete packet
  // (12) with the command; the records of a host-to-unit transfer (27, records, 12) are
  // kept here under the command of its transfer-complete packet.
  std::map<uint16_t, std::vector<Frame_t>> recordSets;
  // The count sent before a stored set, when it is to differ from the set's size.
  std::optional<uint16_t> recordCountAnswer;

  // Called first for every application frame; true when it answered it.
  std::function<bool(Unit_t&, const Frame_t&)> hook;

  // What the unit saw.
  std::vector<Frame_t> received;     // application frames from the host
  std::vector<std::size_t> writes;   // sizes of every host write (0: zero-length)
  std::vector<Bytes_t> abortedWrites;  // bytes of writes that ended by an abort
  int startRequests = 0;

  // Sending to the host.
  void Send(uint16_t id, const Bytes_t& data, uint8_t layer = 20);
  // A buffer on the bulk pipe as it is (no header added).
  void SendRaw(Bytes_t bytes);
  void SendLater(unsigned milliseconds, uint16_t id, const Bytes_t& data, uint8_t layer = 20);

 private:
  friend class Bus_t;
  friend class Ops_t;

  // The bytes of a host write, read while its transfer is under way.
  void HostWrote(std::span<const unsigned char> bytes);
  void Answer(uint16_t id, std::span<const unsigned char> data);
  void AnswerFileRequest(std::span<const unsigned char> data);

  Bus_t* mBus = nullptr;
  // Appends one buffer to the bulk queue: a packet header (layer, id) when given, then the
  // bytes.
  void Queue(std::optional<std::pair<uint8_t, uint16_t>> header, std::span<const unsigned char> bytes);

  // The buffers queued on the bulk pipe, back to back in one vector (a track log is tens
  // of thousands of them), with the end of each; the front one starts at mBulkStart and
  // mBulkOffset of its bytes have been read.
  Bytes_t mBulk;
  std::deque<std::size_t> mBulkEnds;
  std::size_t mBulkStart = 0;
  std::size_t mBulkOffset = 0;
  int mZeroLengthReads = 0;
  bool mBurst = false;
  int mNotices = 0;
  // A file the host writes: its name and the blocks so far.
  std::optional<std::string> mWriting;
  int mLastSequence = -1;
  // The records of a host-to-unit transfer so far.
  std::optional<std::vector<Frame_t>> mIncoming;
};

class Bus_t : public UsbBus_t {
 public:
  Bus_t();
  ~Bus_t() override;

  // A unit of the maker, product 3, release 1 unless given.
  Unit_t& Add(const std::string& path, uint16_t productId = gcLinkUnitProductId,
              uint16_t releaseNumber = gcLinkUnitReleaseNumber, uint16_t vendorId = gcTalvexVendorId);
  // Removes the unit: its transfers end with an error and the watches hear of it.
  void Unplug(const std::string& path);
  Unit_t* Find(const std::string& path);

  std::unique_ptr<UsbOps_t> MakeSession() override;
  std::vector<UsbDeviceInfo_t> Devices() override;
  std::unique_ptr<UsbHotplugWatch_t> Watch(HotplugCallback_t callback) override;
  bool failLookups = false;

  UsbTime_t Now() const { return mNow; }
  void Advance(std::chrono::milliseconds span) { mNow += span; }
  void Schedule(UsbTime_t when, std::function<void()> what);
  // How many transfers the sessions started (reads and writes).
  uint64_t transfers = 0;

 private:
  friend class Ops_t;
  friend class Unit_t;
  struct Watch_t;

  // Runs the earliest scheduled action due by `until`; false when none is.
  bool RunScheduled(UsbTime_t until);

  std::mutex mMutex;  // the unit list and the watches: plugging may come from another thread
  std::vector<std::unique_ptr<Unit_t>> mUnits;
  std::vector<Watch_t*> mWatches;
  std::multimap<UsbTime_t, std::function<void()>> mScheduled;
  UsbTime_t mNow;
  std::vector<class Ops_t*> mSessions;
};

}  // namespace iou::sim
