// The transaction layer: one MTP operation at a time against one unit, as PTP bulk
// containers (command, an optional data phase from memory or a file, response) over the
// unit's bulk pipes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "THR_Progress.h"
#include "WIN_Lock.h"

namespace fil {
class File_t;
}

namespace mtp {

class UsbDevice_t;

using OptionalParam_t = glo::Optional_t<unsigned int>;

// The receive and send buffer of one container: the header and a 4096-byte payload area.
struct UsbBulkPacket_t {
  static constexpr uint32_t kPayloadSize = 4096;
  static constexpr uint32_t kSize = 12 + kPayloadSize;
  uint8_t bytes[kSize] = {};
  void Clear();
  uint32_t Length() const;
  uint16_t Type() const;
  uint16_t Code() const;
  uint32_t TransactionId() const;
};

class TransactionBase_t {
 public:
  enum TransferDirection_t { FromDevice = 0, ToDevice = 1, NoData = 2 };
  enum TransactionType_t { Data = 0, File = 1 };

  // The command container as sent.
  struct Operation_t {
    uint32_t length = 12;
    uint16_t type = 1;
    uint16_t code = 0;
    uint32_t transactionId = 0;
    uint32_t params[5] = {};
    Operation_t() = default;
    Operation_t(uint16_t code, const OptionalParam_t& p1, const OptionalParam_t& p2, const OptionalParam_t& p3,
                const OptionalParam_t& p4, const OptionalParam_t& p5);
    // The little-endian bytes of the container, `length` of them.
    std::vector<uint8_t> Bytes() const;
  };

  // The response container as received; absent parameters are 0.
  struct Response_t {
    uint32_t length = 0;
    uint16_t type = 0;
    uint16_t code = 0;
    uint32_t transactionId = 0;
    uint32_t params[5] = {};
    Response_t() = default;
    explicit Response_t(const UsbBulkPacket_t& packet);
  };

  TransactionBase_t(TransferDirection_t direction, uint16_t code, const OptionalParam_t& p1,
                    const OptionalParam_t& p2, const OptionalParam_t& p3, const OptionalParam_t& p4,
                    const OptionalParam_t& p5, TransactionType_t type);
  virtual ~TransactionBase_t();

  Operation_t& Operation() { return mOperation; }
  const Operation_t& Operation() const { return mOperation; }
  void Operation(const Operation_t& operation) { mOperation = operation; }
  Response_t& Response() { return mResponse; }
  const Response_t& Response() const { return mResponse; }
  void Response(const Response_t& response) { mResponse = response; }
  TransactionType_t TransactionType() const { return mType; }
  TransferDirection_t TransferDirection() const { return mDirection; }

 private:
  TransferDirection_t mDirection;
  TransactionType_t mType;
  Operation_t mOperation;
  Response_t mResponse;
};

class DataTransaction_t : public TransactionBase_t {
 public:
  // A data phase held in memory.
  struct Data_t {
    uint32_t length = 12;
    uint16_t type = 2;
    uint16_t code = 0;
    uint32_t transactionId = 0;
    std::vector<uint8_t> bytes;
  };

  DataTransaction_t(TransferDirection_t direction, uint16_t code, const OptionalParam_t& p1 = {},
                    const OptionalParam_t& p2 = {}, const OptionalParam_t& p3 = {}, const OptionalParam_t& p4 = {},
                    const OptionalParam_t& p5 = {});
  // The data phase to send; a payload whose container does not fit 32 bits throws
  // base::except::OutOfRange_t.
  void Data(const std::vector<uint8_t>& bytes);
  bool HasData() const { return mData.IsKnown(); }
  const Data_t& GetData() const { return mData.Value(); }
  void SetData(const Data_t& data) { mData.Value(data); }

 private:
  glo::Optional_t<Data_t> mData;
};

class FileTransaction_t : public TransactionBase_t {
 public:
  // ToDevice opens the path for reading, FromDevice for writing (created or emptied),
  // NoData opens nothing.
  FileTransaction_t(const std::wstring& localPath, TransferDirection_t direction, uint16_t code,
                    const OptionalParam_t& p1 = {}, const OptionalParam_t& p2 = {}, const OptionalParam_t& p3 = {},
                    const OptionalParam_t& p4 = {}, const OptionalParam_t& p5 = {});
  ~FileTransaction_t() override;
  fil::File_t& File() const;

 private:
  glo::SmartPtr_t<fil::File_t> mFile;
};

class TransactionWorker_t;

// One per open unit. Transactions of one unit never overlap; ids count from 1 after every
// Initialize.
class TransactionManager_t {
 public:
  TransactionManager_t();
  ~TransactionManager_t();
  TransactionManager_t(const TransactionManager_t&) = delete;
  TransactionManager_t& operator=(const TransactionManager_t&) = delete;

  // The device stays the caller's and open until Shutdown.
  void Initialize(UsbDevice_t* device, uint8_t inPipe, uint8_t outPipe);
  void Shutdown();
  bool IsInitialized() const;

  // Runs the transaction; the response is then in it. A failed exchange throws
  // mtp::Exception_t; a response code other than OK is the caller's to judge.
  void PerformTransaction(TransactionBase_t& transaction);
  // The same; the payload bytes of every write of a data phase sent are counted on the record.
  void PerformTransaction(TransactionBase_t& transaction, thr::PhasedProgress_t<thr::TransferPhase_t>& progress);

 private:
  mutable win::CriticalSection_t mLock;
  UsbDevice_t* mDevice = nullptr;
  uint8_t mInPipe = 0;
  uint8_t mOutPipe = 0;
  uint32_t mCounter = 0;
  std::unique_ptr<TransactionWorker_t> mWorker;
};

// The largest payload one data phase can carry: the container length is 32 bits wide.
inline constexpr uint64_t gcMaxDataPhasePayload = 0xFFFFFFFFull - 12;
// The largest data phase kept in memory; longer ones are refused as malformed.
inline constexpr uint32_t gcMaxMemoryDataPhase = 64u << 20;

}  // namespace mtp
