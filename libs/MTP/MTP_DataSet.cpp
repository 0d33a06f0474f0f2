#include "MTP_DataSet.h"

#include <cstring>

#include "BASE_Exception.h"
#include "MTP_Exception.h"
#include "WIN_FoundFile.h"

namespace mtp {

namespace mtp_dataset {

constexpr size_t kMaxStringCharacters = 254;

}  // namespace mtp_dataset

DataStream_t::DataStream_t() = default;
DataStream_t::DataStream_t(const std::vector<uint8_t>& bytes) : mBytes(bytes) {
  if (mBytes.empty()) setstate(endbit);
}
DataStream_t::~DataStream_t() = default;

void DataStream_t::BinInput(void* to, size_t size) {
  if (!good()) return;
  if (eof() || mBytes.size() - mPosition < size) {
    setstate(overrunbit);
    return;
  }
  // Little-endian on the wire; the value is assembled so the host order does not matter.
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= static_cast<uint64_t>(mBytes[mPosition + i]) << (8 * i);
  if (size == 2) *static_cast<uint16_t*>(to) = static_cast<uint16_t>(value);
  if (size == 4) *static_cast<uint32_t*>(to) = static_cast<uint32_t>(value);
  if (size == 8) *static_cast<uint64_t*>(to) = value;
  mPosition += size;
  if (mPosition == mBytes.size()) setstate(endbit);
}

void DataStream_t::BinOutput(uint64_t value, size_t size) {
  if (!good()) return;
  for (size_t i = 0; i < size; ++i) mBytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void DataStream_t::StringInput(std::wstring& value) {
  if (!good()) return;
  if (eof() || mPosition >= mBytes.size()) {
    setstate(overrunbit);
    return;
  }
  std::wstring text;
  const size_t taken = ReadMtpString(mBytes.data() + mPosition, mBytes.size() - mPosition, text);
  if (taken == 0) {
    setstate(overrunbit);
    return;
  }
  value = text;
  mPosition += taken;
  if (mPosition == mBytes.size()) setstate(endbit);
}

void DataStream_t::StringOutput(const std::wstring& value) {
  if (!good()) return;
  const size_t old = mBytes.size();
  mBytes.resize(old + CalcMtpStringSize(value));
  WriteMtpString(value, mBytes.data() + old);
}

DataStream_t& DataStream_t::operator>>(unsigned short& value) {
  BinInput(&value, 2);
  return *this;
}
DataStream_t& DataStream_t::operator>>(unsigned int& value) {
  BinInput(&value, 4);
  return *this;
}
DataStream_t& DataStream_t::operator>>(unsigned long long& value) {
  BinInput(&value, 8);
  return *this;
}
DataStream_t& DataStream_t::operator>>(std::wstring& value) {
  StringInput(value);
  return *this;
}
DataStream_t& DataStream_t::operator<<(unsigned short value) {
  BinOutput(value, 2);
  return *this;
}
DataStream_t& DataStream_t::operator<<(unsigned int value) {
  BinOutput(value, 4);
  return *this;
}
DataStream_t& DataStream_t::operator<<(const std::wstring& value) {
  StringOutput(value);
  return *this;
}

size_t ReadMtpString(const uint8_t* bytes, size_t size, std::wstring& text) {
  if (size < 1) return 0;
  const size_t count = bytes[0];
  if (size < 1 + 2 * count) return 0;
  text.clear();
  for (size_t i = 0; i < count; ++i) {
    const uint16_t unit = static_cast<uint16_t>(bytes[1 + 2 * i] | (bytes[2 + 2 * i] << 8));
    // The last unit is the terminating NUL when its high byte is 0.
    if (i + 1 == count && bytes[2 + 2 * i] == 0) break;
    text.push_back(static_cast<wchar_t>(unit));
  }
  return 1 + 2 * count;
}

size_t CalcMtpStringSize(const std::wstring& text) {
  if (text.empty()) return 1;
  return 2 * std::min(text.size(), mtp_dataset::kMaxStringCharacters) + 3;
}

void WriteMtpString(const std::wstring& text, uint8_t* to) {
  if (text.empty()) {
    to[0] = 0;
    return;
  }
  const size_t n = std::min(text.size(), mtp_dataset::kMaxStringCharacters);
  to[0] = static_cast<uint8_t>(n + 1);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t unit = static_cast<uint32_t>(text[i]) & 0xFFFF;
    to[1 + 2 * i] = static_cast<uint8_t>(unit);
    to[2 + 2 * i] = static_cast<uint8_t>(unit >> 8);
  }
  to[1 + 2 * n] = 0;
  to[2 + 2 * n] = 0;
}

size_t ReadMtpArray(const uint8_t* bytes, size_t size, std::vector<uint32_t>& values) {
  if (size < 4) return 0;
  auto get = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                 (static_cast<uint32_t>(bytes[at + 3]) << 24));
  };
  const uint64_t count = get(0);
  if ((size - 4) / 4 < count) return 0;
  values.reserve(values.size() + count);
  for (uint64_t i = 0; i < count; ++i) values.push_back(get(4 + 4 * i));
  return 4 + 4 * count;
}

std::wstring MtpDateString(const glo::Time_t& time) {
  const tm utc = time.Utc();
  wchar_t text[32];
  std::swprintf(text, 32, L"%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                utc.tm_min, utc.tm_sec);
  return text;
}

glo::Optional_t<glo::Time_t> TimeFromMtpDateString(const std::wstring& text) {
  glo::Optional_t<glo::Time_t> result;
  if (text.size() < 15) return result;
  auto field = [&](size_t from, size_t count, int& value) {
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (text[i] < L'0' || text[i] > L'9') return false;
      value = value * 10 + (text[i] - L'0');
    }
    return true;
  };
  int year, month, day, hour, minute, second;
  if (!field(0, 4, year) || !field(4, 2, month) || !field(6, 2, day) || !field(9, 2, hour) || !field(11, 2, minute) ||
      !field(13, 2, second)) {
    return result;
  }
  result.Value(glo::Time_t(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                           static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), static_cast<uint16_t>(second)));
  return result;
}

StorageInfo_t::StorageInfo_t(const std::vector<uint8_t>& bytes) {
  DataStream_t s(bytes);
  s >> StorageType >> FilesystemType >> AccessCapability >> MaxCapacity >> FreeSpaceInBytes >> FreeSpaceInObjects >>
      StorageDescription >> VolumeIdentifier;
}

ObjectInfo_t::ObjectInfo_t(const std::vector<uint8_t>& bytes) {
  DataStream_t s(bytes);
  s >> StorageID >> ObjectFormat >> ProtectionStatus >> ObjectCompressedSize >> ThumbFormat >> ThumbCompressedSize >>
      ThumbPixWidth >> ThumbPixHeight >> ImagePixWidth >> ImagePixHeight >> ImageBitDepth >> ParentObject >>
      AssociationType >> AssociationDesc >> SequenceNumber >> Filename >> CaptureDate >> ModificationDate >> Keywords;
  if (!s.good()) BASE_THROW(Exception_t, L"Incorrect data size for type Object Info.");
}

ObjectInfo_t::ObjectInfo_t(unsigned int storageId, unsigned int parent, const std::wstring& localPath,
                           const std::wstring& name)
    : StorageID(storageId), ParentObject(parent), Filename(name) {
  ObjectFormat = 0x3000;
  win::FoundFile_t found(localPath);
  if (!found.IsValid()) return;
  if (found.IsDirectory()) {
    ObjectFormat = 0x3001;
    AssociationType = 1;
  } else {
    if (found.Size() > 0xFFFFFFFFull) BASE_THROW(base::except::OutOfRange_t, L"file too large for the unit");
    ObjectCompressedSize = static_cast<unsigned int>(found.Size());
  }
  const glo::Optional_t<glo::Time_t> created = found.CreationDate();
  if (created.IsKnown()) CaptureDate = MtpDateString(created.Value());
  ModificationDate = MtpDateString(found.ModificationDate());
}

ObjectInfo_t::ObjectInfo_t(unsigned int storageId, unsigned int parent, const std::wstring& name)
    : StorageID(storageId), ObjectFormat(0x3001), ParentObject(parent), AssociationType(1), Filename(name) {}

void ObjectInfo_t::GetData(std::vector<uint8_t>& bytes) const {
  DataStream_t s;
  s << StorageID << ObjectFormat << ProtectionStatus << ObjectCompressedSize << ThumbFormat << ThumbCompressedSize
    << ThumbPixWidth << ThumbPixHeight << ImagePixWidth << ImagePixHeight << ImageBitDepth << ParentObject
    << AssociationType << AssociationDesc << SequenceNumber << Filename << CaptureDate << ModificationDate << Keywords;
  bytes = s.Bytes();
}

}  // namespace mtp
