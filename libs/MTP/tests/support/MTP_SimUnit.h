// A simulated MTP unit on a simulated USB host, for the tests, benchmarks and fuzz targets.
// The unit speaks the PTP bulk transport as the published standard lays it out (containers
// of command, data and response; a transfer of whole packets ends with a zero-length
// packet) and keeps an in-memory object store of storages, folders and files. Faults can
// be injected: stalls, short data phases, responses with wrong transaction ids, silence,
// unplugging and a unit held by another program. Its packing code is its own: it shares
// nothing with the client but the USB seam.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MTP_Usb.h"

namespace mtp::sim {

struct Storage_t {
  uint32_t id = 0;
  uint16_t type = 3;  // fixed RAM
  std::wstring description;
  uint64_t capacity = 1ull << 30;
  uint64_t freeBytes = 1ull << 29;
};

struct Object_t {
  uint32_t storage = 0;
  uint32_t parent = 0;  // 0 at a storage's root
  std::wstring name;
  bool folder = false;
  std::shared_ptr<std::vector<uint8_t>> data = std::make_shared<std::vector<uint8_t>>();
  std::wstring modified = L"20140315T102030Z";
  std::wstring captured = L"20140101T000000Z";
};

class Unit_t {
 public:
  explicit Unit_t(std::string path = "usb:1-1", uint16_t packetSize = 512);

  // Configuration, before use.
  std::string path;
  uint16_t vendorId;
  uint16_t packetSize;
  uint16_t outPacketSize = 0;  // the bulk-out pipe's own packet size when not 0
  uint16_t OutPacketSize() const { return outPacketSize ? outPacketSize : packetSize; }
  std::wstring product = L"Talvex Trail 5";
  std::wstring interfaceName = L"MTP";
  bool hasBulkOut = true;
  // OpenSession answered with SessionAlreadyOpen and this id as its parameter.
  std::optional<uint32_t> alreadyOpenSession;

  // The object store.
  void AddStorage(const Storage_t& storage) { storages.push_back(storage); }
  uint32_t AddFolder(uint32_t storage, uint32_t parent, const std::wstring& name);
  uint32_t AddFile(uint32_t storage, uint32_t parent, const std::wstring& name, std::vector<uint8_t> data);
  // The handle of the object at the path ("Talvex/TalvexDevice.xml") of the storage, or 0.
  uint32_t Find(uint32_t storage, const std::wstring& path) const;
  const Object_t* Get(uint32_t handle) const;
  std::vector<Storage_t> storages;
  std::map<uint32_t, Object_t> objects;

  // Faults.
  int stallReads = 0;         // the next transaction's bulk-in reads stall (once per count)
  int shortDataPhases = 0;    // the next data-in phases stop halfway
  int strayResponses = 0;     // responses with a wrong transaction id before the right one (next transaction)
  bool silent = false;        // nothing comes back
  bool unplugged = false;
  int unplugAfterReads = -1;  // unplugged after that many more bulk-in reads
  bool busy = false;          // another program holds the interface
  bool refuseUploads = false; // SendObjectInfo answered StoreFull
  bool refuseDeletes = false; // DeleteObject answered AccessDenied
  bool refuseSendObject = false;  // SendObject answered IncompleteTransfer
  // Handles a folder's listing names besides its own children (a unit that lists a folder
  // among its own descendants).
  std::map<uint32_t, std::vector<uint32_t>> alsoListed;

  // What the unit saw.
  std::map<uint16_t, int> operations;  // count per operation code
  std::vector<uint32_t> commandLengths;
  std::vector<uint32_t> transactionIds;
  std::vector<std::thread::id> readThreads;  // of the first 64 reads since the last reset
  int opens = 0, claims = 0, resets = 0, clears = 0;
  int zeroLengthPacketsReceived = 0;
  // Data writes that ended in a short packet before the container was whole (the bus
  // would have ended the transfer there).
  int shortPacketsInData = 0;
  int missingZeroLengthPackets = 0;  // reads while the unit still waited for one
  uint64_t bulkInReads = 0, bulkOutWrites = 0;
  bool sessionOpen = false;
  uint32_t sessionId = 0;
  void ResetCounters();

  // Raw mode, for the fuzz targets: commands and data sent to the unit are taken and dropped,
  // and every bulk-in read returns the next of these buffers as it is (a time-out when none
  // is left).
  bool raw = false;
  std::deque<std::vector<uint8_t>> rawReads;
  // Every bulk-in transfer the unit answered, as sent (kept when recording is on).
  bool recording = false;
  std::vector<std::vector<uint8_t>> sentReads;

  // The device side of the seam, called through the handles the host makes.
  int32_t Read(uint8_t* buffer, uint32_t size, uint32_t& read);
  int32_t Write(const uint8_t* buffer, uint32_t size);
  bool inStalled = false;
  std::mutex mutex;

 private:
  struct Outgoing_t {
    std::vector<uint8_t> head;
    std::shared_ptr<const std::vector<uint8_t>> body;
    size_t bodyOffset = 0, bodyLength = 0;
    size_t sent = 0;
    size_t Size() const { return head.size() + bodyLength; }
  };
  void Command(const std::vector<uint8_t>& container);
  void Execute();
  void Respond(uint16_t code, std::vector<uint32_t> params = {});
  void SendData(std::vector<uint8_t> payload);
  void SendData(std::shared_ptr<const std::vector<uint8_t>> body, size_t offset, size_t length);
  std::vector<uint32_t> Children(uint32_t storage, uint32_t parent) const;
  std::vector<uint8_t> ObjectInfo(uint32_t handle) const;
  void Delete(uint32_t handle);

  uint32_t mNextHandle = 1;
  std::vector<uint8_t> mIn;  // bytes of the container being received
  bool mExpectData = false;
  bool mAwaitZlp = false;
  uint16_t mCode = 0;
  uint32_t mTransaction = 0;
  uint32_t mParams[5] = {};
  int mParamCount = 0;
  std::vector<uint8_t> mDataIn;
  uint32_t mPendingHandle = 0;
  std::deque<Outgoing_t> mOut;
};

// The USB host of the tests: simulated units and other vendors' devices.
class Host_t : public UsbHost_t {
 public:
  std::shared_ptr<Unit_t> Add(std::shared_ptr<Unit_t> unit);
  // A device of another vendor at the path; counts its openings.
  void AddOtherDevice(const std::string& path, uint16_t vendorId);
  int OtherDeviceOpens() const { return mOtherOpens; }
  std::vector<UsbDeviceEntry_t> Devices() override;
  std::unique_ptr<UsbDevice_t> MakeDevice(const std::string& path) override;

  std::vector<std::shared_ptr<Unit_t>> units;

 private:
  std::vector<UsbDeviceEntry_t> mOthers;
  int mOtherOpens = 0;
};

// A unit as the device tests want it: internal storage 0x00010001 ("Internal Storage")
// holding "Talvex/TalvexDevice.xml" (when the text is not empty), "GPX/Track_1.gpx" and
// "GPX/Track_2.gpx", "Map/gmapsupp.img" (when given); and a card 0x00020001 ("SD Card").
std::shared_ptr<Unit_t> MakeTalvexUnit(const std::string& path, const std::string& descriptionXml,
                                       std::vector<uint8_t> image = {}, uint16_t packetSize = 512);

// Makes the host current for the controller while it lives.
class HostScope_t {
 public:
  explicit HostScope_t(UsbHost_t& host) { SetUsbHost(&host); }
  ~HostScope_t() { SetUsbHost(nullptr); }
};

}  // namespace mtp::sim
