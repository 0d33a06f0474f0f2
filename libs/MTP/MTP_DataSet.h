// The codec of MTP data sets: little-endian integers, counted UTF-16 strings, counted u32
// arrays and date-time strings, the StorageInfo and ObjectInfo data sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BIN_Stream.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace mtp {

class DataStream_t : public glo::NonCopyable_t, public bin::ios {
 public:
  DataStream_t();  // for writing
  explicit DataStream_t(const std::vector<uint8_t>& bytes);  // for reading
  ~DataStream_t() override;

  DataStream_t& operator>>(unsigned short& value);
  DataStream_t& operator>>(unsigned int& value);
  DataStream_t& operator>>(unsigned long long& value);
  DataStream_t& operator>>(std::wstring& value);
  DataStream_t& operator<<(unsigned short value);
  DataStream_t& operator<<(unsigned int value);
  DataStream_t& operator<<(const std::wstring& value);

  void BinInput(void* to, size_t size);
  void BinOutput(uint64_t value, size_t size);
  void StringInput(std::wstring& value);
  void StringOutput(const std::wstring& value);

  const std::vector<uint8_t>& Bytes() const { return mBytes; }
  size_t Position() const { return mPosition; }

 private:
  std::vector<uint8_t> mBytes;
  size_t mPosition = 0;
};

// The text of the MTP string at bytes (at most `size` of them); answers the bytes taken, 0
// when the string does not fit.
size_t ReadMtpString(const uint8_t* bytes, size_t size, std::wstring& text);
size_t CalcMtpStringSize(const std::wstring& text);
// Writes CalcMtpStringSize(text) bytes.
void WriteMtpString(const std::wstring& text, uint8_t* to);
// Appends the values of the u32 array at bytes; answers the bytes taken (4 + 4 × N), 0 when
// the array does not fit (nothing is appended then).
size_t ReadMtpArray(const uint8_t* bytes, size_t size, std::vector<uint32_t>& values);
std::wstring MtpDateString(const glo::Time_t& time);
glo::Optional_t<glo::Time_t> TimeFromMtpDateString(const std::wstring& text);

struct StorageInfo_t {
  unsigned short StorageType = 0;
  unsigned short FilesystemType = 0;
  unsigned short AccessCapability = 0;
  unsigned long long MaxCapacity = 0;
  unsigned long long FreeSpaceInBytes = 0;
  unsigned int FreeSpaceInObjects = 0;
  std::wstring StorageDescription;
  std::wstring VolumeIdentifier;

  StorageInfo_t() = default;
  // Never rejects: fields the bytes do not reach stay 0 or empty.
  explicit StorageInfo_t(const std::vector<uint8_t>& bytes);
};

struct ObjectInfo_t {
  unsigned int StorageID = 0;
  unsigned short ObjectFormat = 0;
  unsigned short ProtectionStatus = 0;
  unsigned int ObjectCompressedSize = 0;
  unsigned short ThumbFormat = 0;
  unsigned int ThumbCompressedSize = 0;
  unsigned int ThumbPixWidth = 0;
  unsigned int ThumbPixHeight = 0;
  unsigned int ImagePixWidth = 0;
  unsigned int ImagePixHeight = 0;
  unsigned int ImageBitDepth = 0;
  unsigned int ParentObject = 0;
  unsigned short AssociationType = 0;
  unsigned int AssociationDesc = 0;
  unsigned int SequenceNumber = 0;
  std::wstring Filename;
  std::wstring CaptureDate;
  std::wstring ModificationDate;
  std::wstring Keywords;

  ObjectInfo_t() = default;
  // Throws mtp::Exception_t "Incorrect data size for type Object Info." on a short data set.
  explicit ObjectInfo_t(const std::vector<uint8_t>& bytes);
  // Announces the local file or folder for upload. A file of 4 GiB or more throws
  // base::except::OutOfRange_t: its size does not fit the data set.
  ObjectInfo_t(unsigned int storageId, unsigned int parent, const std::wstring& localPath, const std::wstring& name);
  // Announces a new folder.
  ObjectInfo_t(unsigned int storageId, unsigned int parent, const std::wstring& name);
  void GetData(std::vector<uint8_t>& bytes) const;
};

}  // namespace mtp
