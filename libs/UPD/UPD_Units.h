// The units a software check asks the update service about, and the updates it offers.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace upd {

// A version as (major, minor), compared in that order.
using Version_t = std::pair<int, int>;

// One region of a unit's software with its installed version; build type "Release".
class UnitRegion_t {
 public:
  UnitRegion_t(int id, int major, int minor);

  int Id() const { return mId; }
  Version_t Version() const { return {mMajor, mMinor}; }
  const std::wstring& BuildType() const { return mBuildType; }

 private:
  int mId;
  int mMajor;
  int mMinor;
  std::wstring mBuildType = L"Release";
};

// A unit to ask updates for. The transfer type is "Serial", "USB" or "Card"; any other is
// a broken precondition of the caller (base::except::Assert_t ends the process).
class UnitProduct_t {
 public:
  UnitProduct_t(std::wstring unitAlias, std::wstring productName, std::wstring partNumber,
                std::wstring transferType);

  void AddRegion(const UnitRegion_t& region) { mRegions.push_back(region); }

  const std::wstring& UnitAlias() const { return mUnitAlias; }
  const std::wstring& ProductName() const { return mProductName; }
  const std::wstring& PartNumber() const { return mPartNumber; }
  const std::wstring& TransferType() const { return mTransferType; }
  const std::vector<UnitRegion_t>& Regions() const { return mRegions; }

 private:
  std::wstring mUnitAlias;
  std::wstring mProductName;
  std::wstring mPartNumber;
  std::wstring mTransferType;
  std::vector<UnitRegion_t> mRegions;
};

// A region version the service offers.
struct UnitRegionUpdate_t {
  int regionId = 0;
  int major = 0;
  int minor = 0;
  std::wstring buildType = L"Release";

  Version_t Version() const { return {major, minor}; }
};

// The updates offered for one unit.
struct UnitFirmwareUpdate_t {
  std::vector<UnitRegionUpdate_t> regionUpdates;
};

}  // namespace upd
