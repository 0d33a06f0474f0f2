/*
 * Plays an MTP device in memory, so that the library above can be tested down to the single USB
 * packet without hardware. A host hands out handles for a device path; a handle's pipe writes
 * collect command and data containers in the unit, which runs the operation once the transfer has
 * ended and queues its answer, and the pipe reads drain that queue. Objects, session, queue and
 * counters belong to the unit and outlive a handle, and its mutex guards the pipe traffic. Apart
 * from opening a session, operations need a session opened first. Switches on the unit make it
 * stall, fall silent, cut data short or refuse requests.
 */
#include "MTP_SimUnit.h"

#include <algorithm>
#include <cstring>

namespace mtp::sim {

namespace sim_unit {

// Little-endian packing, as the standard puts it on the wire.
void Add16(std::vector<uint8_t>& v, uint32_t x) {
  // Low byte first: 0x3001 goes out as 01 30. Bits above the sixteenth are dropped.
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Add32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Add64(std::vector<uint8_t>& v, uint64_t x) {
  for (int i = 0; i < 8; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void AddString(std::vector<uint8_t>& v, const std::wstring& s) {
  if (s.empty()) {
    v.push_back(0);
    return;
  }
  // The count is one byte and includes the terminator, so 254 characters give the largest count,
  // 255.
  const size_t n = std::min<size_t>(s.size(), 254);
  v.push_back(static_cast<uint8_t>(n + 1));
  for (size_t i = 0; i < n; ++i) Add16(v, static_cast<uint32_t>(s[i]) & 0xFFFF);
  Add16(v, 0);
}
uint32_t At32(const std::vector<uint8_t>& v, size_t at) {
  // Reading past the end gives 0 instead of failing, so callers for whom 0 would be a misleading
  // value have to check the size themselves, as Write and Command do.
  if (at + 4 > v.size()) return 0;
  // The top byte is made unsigned before the shift; as a promoted int, a value of 0x80 or more
  // would run into the sign bit.
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}
uint16_t At16(const std::vector<uint8_t>& v, size_t at) {
  if (at + 2 > v.size()) return 0;
  return static_cast<uint16_t>(v[at] | (v[at + 1] << 8));
}
std::wstring AtString(const std::vector<uint8_t>& v, size_t at, size_t* next = nullptr) {
  std::wstring s;
  if (at >= v.size()) return s;
  const size_t n = v[at];
  for (size_t i = 0; i < n; ++i) {
    const uint16_t u = At16(v, at + 1 + 2 * i);
    if (u == 0) break;
    s.push_back(static_cast<wchar_t>(u));
  }
  // The position after the string follows from the count, even when a zero character ended the
  // text early. It is left untouched when the string would start past the end.
  if (next) *next = at + 1 + 2 * n;
  return s;
}

constexpr uint16_t kOk = 0x2001, kSessionNotOpen = 0x2003, kNotSupported = 0x2005, kIncomplete = 0x2007,
                   kInvalidStorage = 0x2008, kInvalidHandle = 0x2009, kStoreFull = 0x200C, kAccessDenied = 0x200F,
                   kNoValidObjectInfo = 0x2015, kAlreadyOpen = 0x201E;

// The device's descriptors: one configuration, one interface with its bulk pair and an
// interrupt pipe.
std::vector<uint8_t> Configuration(bool hasBulkOut, uint16_t packetSize) {
  // Bytes 2 and 3 are the total length, unknown until the endpoints are added, and are filled in
  // at the end: 9 + 9 + 3 * 7 = 39 with the bulk-out pipe, 32 without it.
  std::vector<uint8_t> d = {9, 2, 0, 0, 1, 1, 0, 0x80, 50};
  const uint8_t endpoints = hasBulkOut ? 3 : 2;
  const std::vector<uint8_t> interface = {9, 4, 0, 0, endpoints, 6, 1, 1, 4};
  d.insert(d.end(), interface.begin(), interface.end());
  auto endpoint = [&](uint8_t address, uint8_t attributes, uint16_t size) {
    const std::vector<uint8_t> e = {7, 5, address, attributes, static_cast<uint8_t>(size),
                                    static_cast<uint8_t>(size >> 8), 0};
    d.insert(d.end(), e.begin(), e.end());
  };
  endpoint(0x81, 2, packetSize);
  if (hasBulkOut) endpoint(0x02, 2, packetSize);
  endpoint(0x83, 3, 64);
  d[2] = static_cast<uint8_t>(d.size());
  d[3] = static_cast<uint8_t>(d.size() >> 8);
  return d;
}

// One opening of a unit. Whether it is open and claimed is kept here, per handle; session, stall
// and queued answers are the unit's, so a second handle on the same unit finds them as the first
// left them.
class Handle_t : public UsbDevice_t {
 public:
  explicit Handle_t(std::shared_ptr<Unit_t> unit) : mUnit(std::move(unit)) {}
  ~Handle_t() override { Close(); }

  int32_t Open() override {
    std::lock_guard<std::mutex> lock(mUnit->mutex);
    if (mUnit->unplugged) return gcUsbNoDevice;
    ++mUnit->opens;
    mOpen = true;
    return gcUsbOk;
  }
  void Close() override {
    ReleaseInterface();
    mOpen = false;
  }
  int32_t VendorId(uint16_t& vendorId) override {
    vendorId = mUnit->vendorId;
    return gcUsbOk;
  }
  int32_t ProductStringIndex(uint8_t& index) override {
    // The index has to match StringDescriptor, which gives the product name for 2 and the
    // interface name for 4, the number at the end of the interface descriptor.
    index = 2;
    return gcUsbOk;
  }
  int32_t ConfigurationCount(uint8_t& count) override {
    count = 1;
    return gcUsbOk;
  }
  int32_t ConfigurationDescriptor(uint8_t index, std::vector<uint8_t>& bytes) override {
    if (index != 0 || !mOpen) return gcUsbError;
    bytes = Configuration(mUnit->hasBulkOut, mUnit->packetSize);
    return gcUsbOk;
  }
  int32_t StringDescriptor(uint8_t index, uint16_t languageId, uint16_t maxLength,
                           std::vector<uint8_t>& bytes) override {
    if (!mOpen || mUnit->unplugged) return gcUsbNoDevice;
    std::wstring text;
    if (index == 0) {
      // String 0 is the list of languages: 4 bytes long, type 3, and the one language 0x0409, low
      // byte first. Other languages are refused below.
      bytes = {4, 3, 0x09, 0x04};
      return gcUsbOk;
    }
    if (languageId != 0x0409) return gcUsbError;
    if (index == 2) text = mUnit->product;
    else if (index == 4) text = mUnit->interfaceName;
    else return gcUsbError;
    bytes = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
    for (wchar_t c : text) Add16(bytes, static_cast<uint32_t>(c));
    // A cut descriptor still states its full length in the first byte, so a caller can tell that
    // it got less than there is.
    if (bytes.size() > maxLength) bytes.resize(maxLength);
    return gcUsbOk;
  }
  int32_t ClaimFirstInterface() override {
    std::lock_guard<std::mutex> lock(mUnit->mutex);
    if (!mOpen || mUnit->unplugged) return gcUsbNoDevice;
    if (mUnit->busy) return gcUsbExclusiveAccess;
    ++mUnit->claims;
    mClaimed = true;
    return gcUsbOk;
  }
  void ReleaseInterface() override { mClaimed = false; }
  int32_t EndpointCount(uint8_t& count) override {
    if (!mClaimed) return gcUsbError;
    count = mUnit->hasBulkOut ? 3 : 2;
    return gcUsbOk;
  }
  int32_t GetPipeProperties(uint8_t pipeRef, PipeProperties_t& p) override {
    if (!mClaimed) return gcUsbError;
    const uint8_t count = mUnit->hasBulkOut ? 3 : 2;
    // Pipes are numbered from 1. Without the bulk-out pipe the interrupt pipe moves up to number
    // 2, but it still reports endpoint 3.
    if (pipeRef == 0 || pipeRef > count) return gcUsbBadArgument;
    if (pipeRef == 1) p = {PipeDirection_t::In, 1, TransferType_t::Bulk, mUnit->packetSize, 0};
    else if (pipeRef == 2 && mUnit->hasBulkOut) p = {PipeDirection_t::Out, 2, TransferType_t::Bulk, mUnit->OutPacketSize(), 0};
    else p = {PipeDirection_t::In, 3, TransferType_t::Interrupt, 64, 8};
    return gcUsbOk;
  }
  // The time limit is ignored: with nothing to read the unit reports a timeout at once, so tests
  // of silence do not have to wait.
  int32_t ReadPipe(uint8_t pipeRef, uint8_t* buffer, uint32_t size, uint32_t& read, uint32_t) override {
    read = 0;
    if (!mClaimed || pipeRef != 1) return gcUsbBadArgument;
    return mUnit->Read(buffer, size, read);
  }
  int32_t WritePipe(uint8_t pipeRef, const uint8_t* buffer, uint32_t size, uint32_t) override {
    if (!mClaimed || pipeRef != 2 || !mUnit->hasBulkOut) return gcUsbBadArgument;
    return mUnit->Write(buffer, size);
  }
  int32_t PipeStatus(uint8_t pipeRef) override {
    std::lock_guard<std::mutex> lock(mUnit->mutex);
    if (mUnit->unplugged) return gcUsbNoDevice;
    return (pipeRef == 1 && mUnit->inStalled) ? gcUsbPipeStalled : gcUsbOk;
  }
  int32_t ClearPipeStall(uint8_t pipeRef) override {
    std::lock_guard<std::mutex> lock(mUnit->mutex);
    if (mUnit->unplugged) return gcUsbNoDevice;
    // A clear is counted when there was a stall to clear, so tests can tell a needed one from one
    // made as a precaution.
    if (pipeRef == 1 && mUnit->inStalled) {
      mUnit->inStalled = false;
      ++mUnit->clears;
    }
    return gcUsbOk;
  }
  int32_t Reset() override {
    std::lock_guard<std::mutex> lock(mUnit->mutex);
    ++mUnit->resets;
    mUnit->sessionOpen = false;  // a reset ends the session
    return gcUsbOk;
  }

 private:
  // Shared, so the unit lives as long as a handle to it. For another vendor's device the handle is
  // the sole owner.
  std::shared_ptr<Unit_t> mUnit;
  bool mOpen = false;
  bool mClaimed = false;
};

}  // namespace sim_unit

using namespace sim_unit;  // a library of its own: no unity build meets it

Unit_t::Unit_t(std::string unitPath, uint16_t packet)
    : path(std::move(unitPath)), vendorId(iou::gcTalvexVendorId), packetSize(packet) {}

uint32_t Unit_t::AddFolder(uint32_t storage, uint32_t parent, const std::wstring& name) {
  Object_t o;
  o.storage = storage;
  o.parent = parent;
  o.name = name;
  o.folder = true;
  // The parent is not checked and equal names are accepted, so tests can build odd trees.
  objects[mNextHandle] = o;
  return mNextHandle++;
}

uint32_t Unit_t::AddFile(uint32_t storage, uint32_t parent, const std::wstring& name, std::vector<uint8_t> data) {
  Object_t o;
  o.storage = storage;
  o.parent = parent;
  o.name = name;
  o.data = std::make_shared<std::vector<uint8_t>>(std::move(data));
  objects[mNextHandle] = o;
  return mNextHandle++;
}

// Takes no lock, and neither does Get, so call them while no transfer is changing the objects.
uint32_t Unit_t::Find(uint32_t storage, const std::wstring& path) const {
  uint32_t parent = 0;
  size_t start = 0;
  // For "GPX/Track_1.gpx", 15 characters, the parts start at 0 and 4, and the next start, 16, ends
  // the loop. With a trailing slash the start equals the size, and the empty name looked up then
  // normally finds nothing and gives 0.
  while (start <= path.size()) {
    size_t end = path.find(L'/', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring name = path.substr(start, end - start);
    uint32_t found = 0;
    for (const auto& [handle, o] : objects) {
      if (o.storage == storage && o.parent == parent && o.name == name) found = handle;
    }
    if (!found) return 0;
    parent = found;
    start = end + 1;
  }
  return parent;
}

const Object_t* Unit_t::Get(uint32_t handle) const {
  auto found = objects.find(handle);
  // The pointer leads into the unit's own objects and must not be used after that object is
  // deleted.
  return found == objects.end() ? nullptr : &found->second;
}

void Unit_t::ResetCounters() {
  std::lock_guard<std::mutex> lock(mutex);
  // Openings, claims, stall clears and resets keep counting, and the fault switches stay as they
  // are set.
  operations.clear();
  commandLengths.clear();
  transactionIds.clear();
  readThreads.clear();
  bulkInReads = bulkOutWrites = 0;
  zeroLengthPacketsReceived = missingZeroLengthPackets = shortPacketsInData = 0;
}

int32_t Unit_t::Read(uint8_t* buffer, uint32_t size, uint32_t& read) {
  std::lock_guard<std::mutex> lock(mutex);
  read = 0;
  // The test for 0 has to come before the countdown: with 2, two reads get through and the third
  // finds 0 and unplugs the unit. A negative value leaves it plugged in.
  if (unplugAfterReads == 0) unplugged = true;
  if (unplugAfterReads > 0) --unplugAfterReads;
  if (unplugged) return gcUsbNoDevice;
  ++bulkInReads;
  if (readThreads.size() < 64) readThreads.push_back(std::this_thread::get_id());  // enough to tell the thread
  if (inStalled) return gcUsbPipeStalled;
  if (silent) return gcUsbTimeout;
  if (raw) {
    if (rawReads.empty()) return gcUsbTimeout;
    std::vector<uint8_t> next = std::move(rawReads.front());
    rawReads.pop_front();
    // One queued entry serves one read; bytes that do not fit the buffer are lost and not kept for
    // the next read.
    const size_t n = std::min<size_t>(size, next.size());
    std::copy(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    read = static_cast<uint32_t>(n);
    return gcUsbOk;
  }
  if (mAwaitZlp) {
    // The data phase has not ended on the bus: the unit is still waiting for it.
    ++missingZeroLengthPackets;
    return gcUsbTimeout;
  }
  // The stall waits until an answer is queued, so that it hits a transaction under way and not an
  // idle read.
  if (stallReads > 0 && !mOut.empty()) {
    --stallReads;
    inStalled = true;
    mOut.clear();  // the halted transaction is abandoned
    return gcUsbPipeStalled;
  }
  if (mOut.empty()) return gcUsbTimeout;
  Outgoing_t& o = mOut.front();
  // A read stays within one container, so data and response do not run together. The empty
  // container that stands for a zero-length packet gives 0 bytes and is removed below, since its 0
  // bytes are then all sent.
  const size_t n = std::min<size_t>(size, o.Size() - o.sent);
  size_t done = 0;
  if (o.sent < o.head.size()) {
    done = std::min(n, o.head.size() - o.sent);
    std::memcpy(buffer, o.head.data() + o.sent, done);
  }
  if (done < n) {
    // Translates the position in the container to one in the body. With a 12-byte head and reads
    // of 512, the first read takes 500 body bytes and the second starts at 512 - 12 = 500.
    const size_t from = o.bodyOffset + (o.sent + done - o.head.size());
    std::memcpy(buffer + done, o.body->data() + from, n - done);
  }
  o.sent += n;
  read = static_cast<uint32_t>(n);
  if (recording) sentReads.emplace_back(buffer, buffer + n);
  // Removing the entry ends the life of the reference o, so nothing may use it afterwards.
  if (o.sent == o.Size()) mOut.pop_front();
  return gcUsbOk;
}

int32_t Unit_t::Write(const uint8_t* buffer, uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex);
  if (unplugged) return gcUsbNoDevice;
  ++bulkOutWrites;
  if (raw) return gcUsbOk;
  if (size == 0) {
    // Counted even when none was awaited, so a test can also notice a superfluous one.
    ++zeroLengthPacketsReceived;
    if (mAwaitZlp) {
      mAwaitZlp = false;
      Execute();
    }
    return gcUsbOk;
  }
  if (mAwaitZlp) {
    // A new container before the transfer ended: the unit reads it as more of the data.
    return gcUsbOk;
  }
  if (!mExpectData) {
    // A command is expected whole in a single write; it is not pieced together like data.
    mIn.assign(buffer, buffer + size);
    Command(mIn);
    return gcUsbOk;
  }
  // The 12-byte header stays in front of the data, and the operations that use the data skip it.
  mDataIn.insert(mDataIn.end(), buffer, buffer + size);
  const uint32_t total = At32(mDataIn, 0);
  // A write that is not whole packets ends the transfer on a real bus, so it is allowed only as
  // the last one. On a pipe of 8, a 12-byte write at the start of a 512-byte container is counted
  // here.
  if (size % OutPacketSize() != 0 && (mDataIn.size() < 12 || mDataIn.size() < total)) ++shortPacketsInData;
  if (mDataIn.size() >= 12 && mDataIn.size() >= total) {
    mExpectData = false;
    // With packets of 64, a container of 112 bytes ends in a short packet and runs at once; one of
    // 128 has no such end, so the operation waits for the zero-length packet.
    if (total % OutPacketSize() == 0) {
      mAwaitZlp = true;
    } else {
      Execute();
    }
  }
  return gcUsbOk;
}

void Unit_t::Command(const std::vector<uint8_t>& c) {
  const uint32_t length = At32(c, 0);
  // Type 1 marks a command, and 12 to 32 bytes hold none to five parameters. What is dropped gets
  // no answer, so the host's next read runs into the timeout.
  if (c.size() < 12 || At16(c, 4) != 1 || length < 12 || length > 32) return;  // not a command: dropped
  commandLengths.push_back(length);
  mCode = At16(c, 6);
  mTransaction = At32(c, 8);
  transactionIds.push_back(mTransaction);
  mParamCount = static_cast<int>((length - 12) / 4);
  // Parameters that were not sent are set to 0, so the operations can read all five without seeing
  // those of an earlier command.
  for (int i = 0; i < 5; ++i) mParams[i] = i < mParamCount ? At32(c, 12 + 4 * i) : 0;
  ++operations[mCode];
  mDataIn.clear();
  // These operations bring data from the host, so they run when it is complete. Without a session
  // they run at once, to be refused, and the data container that follows is dropped as not being a
  // command.
  const bool dataOut = mCode == 0x100C || mCode == 0x100D || mCode == 0x9804;
  if (dataOut && sessionOpen) {
    mExpectData = true;
    return;
  }
  Execute();
}

void Unit_t::Respond(uint16_t code, std::vector<uint32_t> params) {
  // The loop uses the switch up, so the strays come before this one response and later ones are
  // normal.
  for (; strayResponses > 0; --strayResponses) {
    Outgoing_t stray;
    Add32(stray.head, 12);
    Add16(stray.head, 3);
    Add16(stray.head, kOk);
    Add32(stray.head, mTransaction + 1000);
    mOut.push_back(stray);
  }
  Outgoing_t o;
  Add32(o.head, static_cast<uint32_t>(12 + 4 * params.size()));
  Add16(o.head, 3);
  Add16(o.head, code);
  Add32(o.head, mTransaction);
  for (uint32_t p : params) Add32(o.head, p);
  // The queue keeps its order, so an operation with a data phase must call SendData before
  // Respond.
  mOut.push_back(o);
}

void Unit_t::SendData(std::vector<uint8_t> payload) {
  // The size is taken before the move, which would leave the payload empty.
  const size_t n = payload.size();
  SendData(std::make_shared<const std::vector<uint8_t>>(std::move(payload)), 0, n);
}

void Unit_t::SendData(std::shared_ptr<const std::vector<uint8_t>> body, size_t offset, size_t length) {
  Outgoing_t o;
  Add32(o.head, static_cast<uint32_t>(12 + length));
  Add16(o.head, 2);
  Add16(o.head, mCode);
  Add32(o.head, mTransaction);
  // The bytes are shared, not copied. An object that is sent anew gets a new buffer, so an answer
  // still queued keeps the old content.
  o.body = std::move(body);
  o.bodyOffset = offset;
  o.bodyLength = length;
  if (shortDataPhases > 0) {
    --shortDataPhases;
    o.bodyLength = length / 2;  // the header still announces the whole
    // The cut phase has to end in a short packet. Of 1000 bytes half are 500, and with the header
    // 512, a whole packet; one byte less makes it 511.
    if (o.Size() % packetSize == 0 && o.bodyLength > 0) --o.bodyLength;
  }
  const bool whole = o.Size() % packetSize == 0;
  mOut.push_back(o);
  if (whole) mOut.push_back(Outgoing_t{});  // the zero-length packet that ends the transfer
}

std::vector<uint32_t> Unit_t::Children(uint32_t storage, uint32_t parent) const {
  std::vector<uint32_t> handles;
  for (const auto& [handle, o] : objects) {
    if (storage != 0xFFFFFFFF && o.storage != storage) continue;
    // Parent 0 stands for objects at any depth and 0xFFFFFFFF for the top level, whose objects are
    // stored with parent 0. Storage 0xFFFFFFFF likewise means all storages.
    if (parent == 0 || o.parent == (parent == 0xFFFFFFFF ? 0 : parent)) handles.push_back(handle);
  }
  return handles;
}

std::vector<uint8_t> Unit_t::ObjectInfo(uint32_t handle) const {
  // Throws for an unknown handle, so Execute checks for the object first.
  const Object_t& o = objects.at(handle);
  std::vector<uint8_t> d;
  Add32(d, o.storage);
  Add16(d, o.folder ? 0x3001 : 0x3000);
  Add16(d, 0);
  // The size is read without a check for null, so folders need a data buffer too.
  Add32(d, static_cast<uint32_t>(o.data->size()));
  Add16(d, 0);
  // These 24 bytes bring the fixed part to 52, which is where the name must begin: the upload
  // operation reads it from there.
  for (int i = 0; i < 6; ++i) Add32(d, 0);
  Add32(d, o.parent);
  Add16(d, o.folder ? 1 : 0);
  Add32(d, 0);
  Add32(d, 0);
  AddString(d, o.name);
  AddString(d, o.captured);
  AddString(d, o.modified);
  AddString(d, L"");
  return d;
}

void Unit_t::Delete(uint32_t handle) {
  for (uint32_t child : Children(0xFFFFFFFF, handle)) {
    // The list of children is a copy, so erasing during the loop does not disturb it. The
    // comparison keeps an object that is its own parent from recursing for ever.
    if (child != handle) Delete(child);
  }
  objects.erase(handle);
}

void Unit_t::Execute() {
  const uint32_t* p = mParams;
  auto array = [](const std::vector<uint32_t>& values) {
    std::vector<uint8_t> d;
    Add32(d, static_cast<uint32_t>(values.size()));
    for (uint32_t v : values) Add32(d, v);
    return d;
  };
  if (mCode == 0x1002) {
    // This answer names the session said to be open already but leaves sessionOpen alone, so for
    // other operations to work it must have been set before.
    if (alreadyOpenSession) return Respond(kAlreadyOpen, {*alreadyOpenSession});
    if (p[0] == 0) return Respond(0x201D);
    sessionOpen = true;
    sessionId = p[0];
    return Respond(kOk);
  }
  if (!sessionOpen) return Respond(kSessionNotOpen);
  switch (mCode) {
    case 0x1004: {
      std::vector<uint32_t> ids;
      for (const Storage_t& s : storages) ids.push_back(s.id);
      SendData(array(ids));
      return Respond(kOk);
    }
    case 0x1005: {
      for (const Storage_t& s : storages) {
        if (s.id != p[0]) continue;
        std::vector<uint8_t> d;
        Add16(d, s.type);
        Add16(d, 2);  // generic hierarchical
        Add16(d, 0);  // read-write
        Add64(d, s.capacity);
        Add64(d, s.freeBytes);
        Add32(d, 0xFFFFFFFF);
        AddString(d, s.description);
        AddString(d, L"");
        SendData(d);
        return Respond(kOk);
      }
      return Respond(kInvalidStorage);
    }
    case 0x1007:
    case 0x9002: {
      // The two listings give the same answer and differ in where the parent is: the third
      // parameter for 0x1007, the second for 0x9002.
      const uint32_t parent = mCode == 0x1007 ? p[2] : p[1];
      if (parent != 0 && parent != 0xFFFFFFFF && !objects.count(parent)) return Respond(kInvalidHandle);
      std::vector<uint32_t> listed = Children(p[0], parent);
      // Looked up by the parent as requested, so extras for 0 and for 0xFFFFFFFF are separate. The
      // handles are added unchecked and may name objects that do not exist or lie elsewhere.
      if (auto extra = alsoListed.find(parent); extra != alsoListed.end()) {
        listed.insert(listed.end(), extra->second.begin(), extra->second.end());
      }
      SendData(array(listed));
      return Respond(kOk);
    }
    case 0x1008:
      if (!objects.count(p[0])) return Respond(kInvalidHandle);
      SendData(ObjectInfo(p[0]));
      return Respond(kOk);
    case 0x1009: {
      auto found = objects.find(p[0]);
      if (found == objects.end()) return Respond(kInvalidHandle);
      SendData(found->second.data, 0, found->second.data->size());
      return Respond(kOk);
    }
    case 0x101B: {
      auto found = objects.find(p[0]);
      if (found == objects.end()) return Respond(kInvalidHandle);
      const size_t size = found->second.data->size();
      // The range is held within the object: of 100 bytes, 50 asked for from 90 give 10, and a
      // start at 200 gives none. The response parameter tells the count sent.
      const size_t from = std::min<size_t>(p[1], size);
      const size_t n = std::min<size_t>(p[2], size - from);
      SendData(found->second.data, from, n);
      return Respond(kOk, {static_cast<uint32_t>(n)});
    }
    case 0x100B:
      if (!objects.count(p[0])) return Respond(kInvalidHandle);
      if (refuseDeletes) return Respond(kAccessDenied);
      Delete(p[0]);
      return Respond(kOk);
    case 0x100C: {
      if (refuseUploads) return Respond(kStoreFull);
      const std::vector<uint8_t> info(mDataIn.begin() + std::min<size_t>(12, mDataIn.size()), mDataIn.end());
      // 53 is the fixed 52 bytes and at least the count byte of the name.
      if (info.size() < 53) return Respond(kNoValidObjectInfo);
      // A request may give the top level as 0xFFFFFFFF; it is stored as 0, which is what Find and
      // Children compare with.
      const uint32_t parent = (p[1] == 0xFFFFFFFF) ? 0 : p[1];
      if (parent != 0 && !objects.count(parent)) return Respond(0x201A);
      Object_t o;
      o.storage = p[0];
      o.parent = parent;
      o.folder = At16(info, 4) == 0x3001;
      o.name = AtString(info, 52);
      const uint32_t handle = mNextHandle++;
      objects[handle] = o;
      // A folder is complete now, while a file waits for its bytes. A further object info replaces
      // the handle waited for, and the earlier file stays listed without content.
      mPendingHandle = o.folder ? 0 : handle;
      return Respond(kOk, {p[0], parent, handle});
    }
    case 0x100D: {
      if (!mPendingHandle || !objects.count(mPendingHandle)) return Respond(kNoValidObjectInfo);
      // The object is kept and its handle stays pending, so after a refusal the file is still
      // listed and the bytes can be sent again.
      if (refuseSendObject) return Respond(kIncomplete);
      objects[mPendingHandle].data = std::make_shared<std::vector<uint8_t>>(
          mDataIn.begin() + std::min<size_t>(12, mDataIn.size()), mDataIn.end());
      mPendingHandle = 0;
      return Respond(kOk);
    }
    case 0x9804: {
      auto found = objects.find(p[0]);
      if (found == objects.end()) return Respond(kInvalidHandle);
      if (p[1] != 0xDC09) return Respond(0xA801);
      const std::vector<uint8_t> value(mDataIn.begin() + std::min<size_t>(12, mDataIn.size()), mDataIn.end());
      // ObjectInfo reports this text as it was received; the unit does not check that it is a
      // date.
      found->second.modified = AtString(value, 0);
      return Respond(kOk);
    }
    default:
      return Respond(kNotSupported);
  }
}

std::shared_ptr<Unit_t> Host_t::Add(std::shared_ptr<Unit_t> unit) {
  units.push_back(unit);
  return unit;
}

void Host_t::AddOtherDevice(const std::string& path, uint16_t vendorId) { mOthers.push_back({path, vendorId}); }

std::vector<UsbDeviceEntry_t> Host_t::Devices() {
  std::vector<UsbDeviceEntry_t> all = mOthers;
  for (const auto& unit : units) {
    // An unplugged unit disappears from the search but stays in the host's list, so it is found
    // again if a test clears the switch.
    if (!unit->unplugged) all.push_back({unit->path, unit->vendorId});
  }
  return all;
}

std::unique_ptr<UsbDevice_t> Host_t::MakeDevice(const std::string& path) {
  for (const auto& unit : units) {
    // A new handle is made for each request, and all handles for one path share the unit with its
    // session and queue.
    if (unit->path == path && !unit->unplugged) return std::make_unique<Handle_t>(unit);
  }
  for (const auto& other : mOthers) {
    if (other.path != path) continue;
    // Another vendor's device: made as a unit that says nothing, its openings counted.
    ++mOtherOpens;
    // This unit is not added to the host, so it is gone with its handle, and a second opening
    // starts with a new one.
    auto unit = std::make_shared<Unit_t>(path);
    unit->vendorId = other.vendorId;
    unit->interfaceName = L"MTP";
    return std::make_unique<Handle_t>(unit);
  }
  return nullptr;
}

std::shared_ptr<Unit_t> MakeTalvexUnit(const std::string& path, const std::string& descriptionXml,
                                       std::vector<uint8_t> image, uint16_t packetSize) {
  auto unit = std::make_shared<Unit_t>(path, packetSize);
  // The internal storage is added first, which lets tests take the card as the second of the two.
  unit->AddStorage({0x00010001, 3, L"Internal Storage", 8ull << 30, 2ull << 30});
  unit->AddStorage({0x00020001, 4, L"SD Card", 16ull << 30, 12ull << 30});
  const uint32_t internal = 0x00010001;
  // With no description neither the file nor its folder exists on the internal storage, and the
  // handles of what follows are lower, so tests should look objects up by path.
  if (!descriptionXml.empty()) {
    const uint32_t talvex = unit->AddFolder(internal, 0, L"Talvex");
    unit->AddFile(internal, talvex, L"TalvexDevice.xml", std::vector<uint8_t>(descriptionXml.begin(), descriptionXml.end()));
  }
  const uint32_t gpx = unit->AddFolder(internal, 0, L"GPX");
  for (int i = 1; i <= 2; ++i) {
    const std::string text = "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"sim\"><trk><name>Track " +
                             std::to_string(i) + "</name></trk></gpx>";
    unit->AddFile(internal, gpx, L"Track_" + std::to_wstring(i) + L".gpx", std::vector<uint8_t>(text.begin(), text.end()));
  }
  if (!image.empty()) {
    const uint32_t map = unit->AddFolder(internal, 0, L"Map");
    unit->AddFile(internal, map, L"gmapsupp.img", std::move(image));
  }
  // The card has this folder in either case, empty, as a target for uploads.
  unit->AddFolder(0x00020001, 0, L"Talvex");
  return unit;
}

}  // namespace mtp::sim
