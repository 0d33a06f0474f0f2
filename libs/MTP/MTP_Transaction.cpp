#include "MTP_Transaction.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "BASE_Exception.h"
#include "FIL_File.h"
#include "MTP_Constants.h"
#include "MTP_Exception.h"
#include "MTP_Usb.h"
#include "WIN_Thread.h"

namespace mtp {

namespace mtp_transaction {

constexpr uint32_t kTimeoutMs = 10000;
// Data packets after the first are gathered into blocks of about this size before they are
// written on.
constexpr size_t kDataBlock = 64 * 1024;

uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace mtp_transaction


void UsbBulkPacket_t::Clear() { std::memset(bytes, 0, sizeof bytes); }
uint32_t UsbBulkPacket_t::Length() const { return mtp_transaction::Get32(bytes); }
uint16_t UsbBulkPacket_t::Type() const { return mtp_transaction::Get16(bytes + 4); }
uint16_t UsbBulkPacket_t::Code() const { return mtp_transaction::Get16(bytes + 6); }
uint32_t UsbBulkPacket_t::TransactionId() const { return mtp_transaction::Get32(bytes + 8); }

TransactionBase_t::Operation_t::Operation_t(uint16_t opCode, const OptionalParam_t& p1, const OptionalParam_t& p2,
                                            const OptionalParam_t& p3, const OptionalParam_t& p4,
                                            const OptionalParam_t& p5)
    : code(opCode) {
  const OptionalParam_t* given[5] = {&p1, &p2, &p3, &p4, &p5};
  for (int i = 0; i < 5; ++i) {
    if (!given[i]->IsKnown()) continue;
    params[i] = given[i]->Value();
    length += 4;
  }
}

std::vector<uint8_t> TransactionBase_t::Operation_t::Bytes() const {
  std::vector<uint8_t> out(32, 0);
  mtp_transaction::Put32(out.data(), length);
  mtp_transaction::Put16(out.data() + 4, type);
  mtp_transaction::Put16(out.data() + 6, code);
  mtp_transaction::Put32(out.data() + 8, transactionId);
  for (int i = 0; i < 5; ++i) mtp_transaction::Put32(out.data() + 12 + 4 * i, params[i]);
  out.resize(std::min<uint32_t>(length, 32));
  return out;
}

TransactionBase_t::Response_t::Response_t(const UsbBulkPacket_t& packet)
    : length(packet.Length()), type(packet.Type()), code(packet.Code()), transactionId(packet.TransactionId()) {
  uint32_t count = 5;
  if (length >= 12 && length <= 15) count = 0;
  if (length >= 16 && length <= 35) count = (length - 12) / 4;
  for (uint32_t i = 0; i < count; ++i) params[i] = mtp_transaction::Get32(packet.bytes + 12 + 4 * i);
}

TransactionBase_t::TransactionBase_t(TransferDirection_t direction, uint16_t code, const OptionalParam_t& p1,
                                     const OptionalParam_t& p2, const OptionalParam_t& p3,
                                     const OptionalParam_t& p4, const OptionalParam_t& p5, TransactionType_t type)
    : mDirection(direction), mType(type), mOperation(code, p1, p2, p3, p4, p5) {}

TransactionBase_t::~TransactionBase_t() = default;

DataTransaction_t::DataTransaction_t(TransferDirection_t direction, uint16_t code, const OptionalParam_t& p1,
                                     const OptionalParam_t& p2, const OptionalParam_t& p3,
                                     const OptionalParam_t& p4, const OptionalParam_t& p5)
    : TransactionBase_t(direction, code, p1, p2, p3, p4, p5, TransactionType_t::Data) {}

void DataTransaction_t::Data(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > gcMaxDataPhasePayload) BASE_THROW(base::except::OutOfRange_t, L"data phase too long");
  Data_t data;
  data.length = static_cast<uint32_t>(bytes.size() + 12);
  data.code = Operation().code;
  data.bytes = bytes;
  mData.Value(data);
}

FileTransaction_t::FileTransaction_t(const std::wstring& localPath, TransferDirection_t direction, uint16_t code,
                                     const OptionalParam_t& p1, const OptionalParam_t& p2,
                                     const OptionalParam_t& p3, const OptionalParam_t& p4,
                                     const OptionalParam_t& p5)
    : TransactionBase_t(direction, code, p1, p2, p3, p4, p5, TransactionType_t::File) {
  if (direction == ToDevice) mFile = new fil::File_t(localPath, fil::FileIntf_t::eOpenForRead);
  if (direction == FromDevice) mFile = new fil::File_t(localPath, fil::FileIntf_t::eOpenForWrite);
}

FileTransaction_t::~FileTransaction_t() = default;

fil::File_t& FileTransaction_t::File() const {
  BASE_ASSERT(mFile.Get() != nullptr);
  return *mFile.Get();
}

// Runs the body of one transaction on the unit's pipes; every step answers a USB status.
class TransactionWorker_t {
 public:
  TransactionWorker_t(UsbDevice_t* device, uint8_t inPipe, uint8_t outPipe)
      : mDevice(device), mInPipe(inPipe), mOutPipe(outPipe) {
    PipeProperties_t properties;
    if (mDevice->GetPipeProperties(inPipe, properties) == gcUsbOk) mInMax = properties.maxPacketSize;
    if (mDevice->GetPipeProperties(outPipe, properties) == gcUsbOk) mOutMax = properties.maxPacketSize;
    // A packet size the buffer cannot hold, or none at all, is read as the largest the
    // buffer holds: a read then still takes whole packets.
    if (mInMax == 0 || mInMax > UsbBulkPacket_t::kSize) mInMax = 512;
    if (mOutMax == 0 || mOutMax > UsbBulkPacket_t::kSize) mOutMax = 512;
  }

  void Perform(TransactionBase_t& transaction, thr::PhasedProgress_t<thr::TransferPhase_t>& progress) {
    if (transaction.TransactionType() != TransactionBase_t::Data &&
        transaction.TransactionType() != TransactionBase_t::File) {
      BASE_THROW(base::except::OutOfRange_t, L"transaction type");
    }
    mTransaction = &transaction;
    mProgress = &progress;
    mStatus = gcUsbOk;
    std::exception_ptr failure;
    auto body = [&] {
      try {
        mStatus = Body();
      } catch (...) {
        failure = std::current_exception();
      }
    };
    if (win::IsMainThread()) {
      // The main thread waits while the transaction runs on a thread of its own; every
      // pipe call of the body is bounded by the time-out.
      std::thread thread(body);
      thread.join();
    } else {
      body();
    }
    for (uint8_t pipe : {mInPipe, mOutPipe}) {
      if (mDevice->PipeStatus(pipe) == gcUsbPipeStalled) mDevice->ClearPipeStall(pipe);
    }
    mTransaction = nullptr;
    mProgress = nullptr;
    if (failure) std::rethrow_exception(failure);
    if (mStatus != gcUsbOk) {
      base::except::StreamTextToDebugServer(L"MTP Device Operation " + std::to_wstring(transaction.Operation().code) +
                                            L" failed with error code " +
                                            std::to_wstring(static_cast<uint32_t>(mStatus)) + L"\n");
      BASE_THROW(Exception_t, L"");
    }
  }

 private:
  int32_t Body() {
    TransactionBase_t& t = *mTransaction;
    auto* data = dynamic_cast<DataTransaction_t*>(&t);
    auto* file = dynamic_cast<FileTransaction_t*>(&t);
    if (t.TransactionType() == TransactionBase_t::Data ? !data : !file) return gcUsbBadArgument;
    const std::vector<uint8_t> command = t.Operation().Bytes();
    if (int32_t s = WritePacket(command.data(), static_cast<uint32_t>(command.size())); s != gcUsbOk) return s;
    if (t.TransferDirection() == TransactionBase_t::ToDevice) {
      if (data && data->HasData()) {
        if (int32_t s = WriteData(data->GetData()); s != gcUsbOk) return s;
      } else if (file) {
        if (int32_t s = WriteFile(file->File()); s != gcUsbOk) return s;
      }
    } else if (t.TransferDirection() == TransactionBase_t::FromDevice) {
      bool foundResponse = false;
      const int32_t s = ReadData(data, file, foundResponse);
      if (s != gcUsbOk || foundResponse) return s;
    }
    return ReadResponse();
  }

  // The data container: the header and payload from `source` (offset, bytes) -> count.
  template <class Source>
  int32_t WriteContainer(uint32_t total, Source&& source) {
    UsbBulkPacket_t packet;
    mtp_transaction::Put32(packet.bytes, total);
    mtp_transaction::Put16(packet.bytes + 4, gcUsbOpTypeData);
    mtp_transaction::Put16(packet.bytes + 6, mTransaction->Operation().code);
    mtp_transaction::Put32(packet.bytes + 8, mTransaction->Operation().transactionId);
    // The first write holds the whole header: on a pipe whose packets are smaller than it,
    // as many whole packets as the header needs (a short packet would end the transfer).
    const uint32_t firstMax = (gcBulkDataHeaderSize + mOutMax - 1u) / mOutMax * mOutMax;
    uint32_t first = std::min<uint32_t>(total, firstMax);
    uint64_t sent = 0;  // payload bytes
    uint32_t firstPayload = first - 12;
    if (source(0, packet.bytes + 12, firstPayload) != firstPayload) return gcUsbError;
    if (int32_t s = WritePacket(packet.bytes, first); s != gcUsbOk) return s;
    mProgress->Increment(firstPayload);
    sent = firstPayload;
    const uint64_t payload = total - 12ull;
    while (sent < payload) {
      const uint32_t block = static_cast<uint32_t>(std::min<uint64_t>(payload - sent, UsbBulkPacket_t::kPayloadSize));
      if (source(sent, packet.bytes, block) != block) return gcUsbError;
      if (int32_t s = WritePacket(packet.bytes, block); s != gcUsbOk) return s;
      mProgress->Increment(block);
      sent += block;
    }
    // A transfer of whole packets does not end on the bus until a short packet comes: the
    // zero-length packet ends it, or the unit would wait for more.
    if (total % mOutMax == 0) return WritePacket(packet.bytes, 0);
    return gcUsbOk;
  }

  int32_t WriteData(const DataTransaction_t::Data_t& data) {
    const uint32_t total = static_cast<uint32_t>(data.bytes.size() + 12);
    return WriteContainer(total, [&](uint64_t offset, uint8_t* to, uint32_t n) {
      std::memcpy(to, data.bytes.data() + offset, n);
      return n;
    });
  }

  int32_t WriteFile(fil::File_t& file) {
    const uint64_t size = file.Size();
    if (size > gcMaxDataPhasePayload) return gcUsbBadArgument;  // refused before sending by the manager
    file.AbsoluteSeek(0);
    return WriteContainer(static_cast<uint32_t>(size + 12), [&](uint64_t, uint8_t* to, uint32_t n) {
      return static_cast<uint32_t>(n == 0 ? 0 : file.Read(to, n));
    });
  }

  int32_t ReadPacket(UsbBulkPacket_t& packet, uint32_t& read) {
    // Zero what a read can fill, and at least a response's header and parameters: the rest
    // of the buffer is never looked at.
    std::memset(packet.bytes, 0, std::max<uint32_t>(mInMax, 32));
    return mDevice->ReadPipe(mInPipe, packet.bytes, mInMax, read, mtp_transaction::kTimeoutMs);
  }
  int32_t WritePacket(const uint8_t* bytes, uint32_t size) {
    return mDevice->WritePipe(mOutPipe, bytes, size, mtp_transaction::kTimeoutMs);
  }

  int32_t ReadData(DataTransaction_t* data, FileTransaction_t* file, bool& foundResponse) {
    const auto& op = mTransaction->Operation();
    UsbBulkPacket_t packet;
    uint32_t read = 0;
    bool started = false;
    for (int examined = 0; examined < 3 && !started; ++examined) {
      if (int32_t s = ReadPacket(packet, read); s != gcUsbOk) return s;
      if (read < 12) continue;
      if (packet.Type() == gcUsbOpTypeData && packet.Code() == op.code && packet.TransactionId() == op.transactionId) {
        started = true;
      } else if (packet.Type() == gcUsbOpTypeResponse && packet.TransactionId() == op.transactionId) {
        mTransaction->Response(TransactionBase_t::Response_t(packet));
        foundResponse = true;
        return gcUsbOk;
      }
    }
    if (!started) return gcUsbError;
    const uint32_t total = packet.Length();
    if (total < 12) return gcUsbError;
    if (data && total - 12u > gcMaxMemoryDataPhase) return gcUsbError;
    DataTransaction_t::Data_t phase;
    phase.length = total;
    phase.code = packet.Code();
    phase.transactionId = packet.TransactionId();
    uint64_t received = 0;  // headers included
    auto append = [&](const uint8_t* bytes, uint32_t n) {
      const uint64_t room = total > received ? total - received : 0;
      n = static_cast<uint32_t>(std::min<uint64_t>(n, room));  // bytes beyond the total are dropped
      if (data) phase.bytes.insert(phase.bytes.end(), bytes, bytes + n);
      if (file && n) file->File().Write(bytes, n);
      received += n;
    };
    received = 12;
    if (data) phase.bytes.reserve(std::min<uint32_t>(total - 12u, 1u << 20));
    append(packet.bytes + 12, read - 12);
    // The packets after the first carry data alone: they are read side by side into a block
    // and handed on a block at a time, so that a large object costs one file write per block
    // rather than one per packet.
    std::vector<uint8_t> block(std::max<size_t>(mtp_transaction::kDataBlock / std::max<uint16_t>(mInMax, 1), 1) *
                               std::max<uint16_t>(mInMax, 1));
    size_t fill = 0;
    const auto flush = [&] {
      append(block.data(), static_cast<uint32_t>(fill));
      fill = 0;
    };
    while (read == mInMax && received + fill < total) {
      if (fill + mInMax > block.size()) flush();
      if (int32_t s = mDevice->ReadPipe(mInPipe, block.data() + fill, mInMax, read, mtp_transaction::kTimeoutMs);
          s != gcUsbOk) {
        flush();
        return s;
      }
      if (read == 0) break;
      fill += read;
    }
    flush();
    // A phase that ended at a short packet before its announced total lost bytes on the way:
    // the transfer failed, whatever the response says.
    if (received < total) return gcUsbError;
    if (data) data->SetData(phase);
    return gcUsbOk;
  }

  int32_t ReadResponse() {
    const auto& op = mTransaction->Operation();
    UsbBulkPacket_t packet;
    uint32_t read = 0;
    if (int32_t s = ReadPacket(packet, read); s != gcUsbOk) return s;
    if (read == 0) {
      if (int32_t s = ReadPacket(packet, read); s != gcUsbOk) return s;
    }
    for (int examined = 0; examined < 3; ++examined) {
      if (examined > 0) {
        if (int32_t s = ReadPacket(packet, read); s != gcUsbOk) return s;
      }
      if (read >= 12 && packet.Type() == gcUsbOpTypeResponse && packet.TransactionId() == op.transactionId) {
        mTransaction->Response(TransactionBase_t::Response_t(packet));
        return gcUsbOk;
      }
    }
    return gcUsbError;
  }

  UsbDevice_t* mDevice;
  uint8_t mInPipe;
  uint8_t mOutPipe;
  uint16_t mInMax = 0;
  uint16_t mOutMax = 0;
  int32_t mStatus = gcUsbOk;
  TransactionBase_t* mTransaction = nullptr;
  thr::PhasedProgress_t<thr::TransferPhase_t>* mProgress = nullptr;
};

TransactionManager_t::TransactionManager_t() = default;
TransactionManager_t::~TransactionManager_t() = default;

void TransactionManager_t::Initialize(UsbDevice_t* device, uint8_t inPipe, uint8_t outPipe) {
  win::SmartCriticalSection_t guard(&mLock);
  mDevice = device;
  mInPipe = inPipe;
  mOutPipe = outPipe;
  mCounter = 0;
  mWorker = std::make_unique<TransactionWorker_t>(device, inPipe, outPipe);
}

void TransactionManager_t::Shutdown() {
  win::SmartCriticalSection_t guard(&mLock);
  mDevice = nullptr;
  mInPipe = mOutPipe = 0;
  mCounter = 0;
  mWorker.reset();
}

bool TransactionManager_t::IsInitialized() const {
  win::SmartCriticalSection_t guard(&mLock);
  return mWorker != nullptr;
}

void TransactionManager_t::PerformTransaction(TransactionBase_t& transaction) {
  thr::PhasedProgress_t<thr::TransferPhase_t> progress;
  PerformTransaction(transaction, progress);
}

void TransactionManager_t::PerformTransaction(TransactionBase_t& transaction,
                                              thr::PhasedProgress_t<thr::TransferPhase_t>& progress) {
  // A file that does not fit the 32-bit container length is refused before anything is sent.
  if (transaction.TransactionType() == TransactionBase_t::File &&
      transaction.TransferDirection() == TransactionBase_t::ToDevice) {
    auto* file = dynamic_cast<FileTransaction_t*>(&transaction);
    if (file && file->File().Size() > gcMaxDataPhasePayload) {
      BASE_THROW(base::except::OutOfRange_t, L"file too large for one data phase");
    }
  }
  win::SmartCriticalSection_t guard(&mLock);
  BASE_ASSERT(mWorker != nullptr);
  transaction.Operation().transactionId = ++mCounter;
  mWorker->Perform(transaction, progress);
}

}  // namespace mtp
