// The small value types of the map product library: install kinds, data formats, map
// series, where a family's files live, and product versions.
#pragma once

#include <cstdint>
#include <string>

namespace tdb {

// How a product is installed.
enum InstallType_t : int32_t {
  eLegacy = 0,
  eBundle = 1,
  eCard = 2,
  eCardWithoutBaseMap = 3,
  eEncryptedCard = 4,
  eEncryptedCardWithoutBaseMap = 5,
};

// "Legacy", "Bundle", "Card", "CardWithoutBaseMap", "EncryptedCard",
// "EncryptedCardWithoutBaseMap" or "Unknown".
std::wstring InstallTypeToString(const InstallType_t& type);

// The data format of an installation: 1 for a description whose "DataFormat" is "NT".
enum DataFormat_t : int32_t {
  eDataFormatDefault = 0,
  eDataFormatNT = 1,
};

// The map series of a product: 0 or 2 (the default).
enum MapSeries_t : int32_t {
  eMapSeries0 = 0,
  eMapSeries2 = 2,
};

// Where a family's files live: 1 the computer's file system, 2 an MTP unit.
enum FileSystemType_t : int32_t {
  eNoFileSystem = 0,
  eLocalFileSystem = 1,
  eMtpFileSystem = 2,
};

// A version held as the version times 100.
class Version_t {
 public:
  explicit Version_t(uint16_t hundredths = 0) : mValue(hundredths) {}
  uint16_t Value() const { return mValue; }
  // The value divided by 100 with two decimals: 410 gives "4.10".
  std::wstring String() const;
  bool operator==(const Version_t& other) const = default;
  bool operator<(const Version_t& other) const { return mValue < other.mValue; }
  bool operator>(const Version_t& other) const { return mValue > other.mValue; }

 private:
  uint16_t mValue;
};

}  // namespace tdb
