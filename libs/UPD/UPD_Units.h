// Device update records: the products (connected devices) a software check asks about,
// and the offers the update service makes for them, one record per product with one
// entry per offered region update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BASE_System.h"
#include "GLO_Optional.h"

namespace updunit3 {
class Region_t;
class Request_t;
class Response_t;
class Update_t;
}  // namespace updunit3
namespace xml {
class OStream_t;
}

namespace upd {

// One region of a device's software with its installed version; build type "Release".
class UnitRegion_t {
 public:
  UnitRegion_t(uint8_t id, uint16_t versionMajor, uint16_t versionMinor);

  uint8_t Id() const { return mId; }
  uint16_t VersionMajor() const { return mVersionMajor; }
  uint16_t VersionMinor() const { return mVersionMinor; }
  const std::wstring& BuildType() const { return mBuildType; }
  // major.minor.0.0, so that two regions compare by major, then minor.
  base::system::Version_t Version() const { return base::system::Version_t(mVersionMajor, mVersionMinor, 0, 0); }
  // The major number, "." and the minor number with at least two digits ("3.05").
  std::wstring VersionString() const;
  // The request's region (the region number written to the schema's signed byte bit for
  // bit); a build type outside the four words throws base::except::OutOfRange_t.
  updunit3::Region_t CreateRegion() const;

 private:
  uint8_t mId;
  uint16_t mVersionMajor;
  uint16_t mVersionMinor;
  std::wstring mBuildType = L"Release";
};

// A device product. The transfer type is "Serial", "USB" or "Card"; any other is a broken
// precondition of the caller (base::except::Assert_t).
class UnitProduct_t {
 public:
  UnitProduct_t(std::wstring unitAlias, std::wstring productName, uint16_t productNumber, std::wstring transferType);
  UnitProduct_t(std::wstring unitAlias, std::wstring productName, std::wstring partNumber, std::wstring transferType);

  // "006-B", the number with at least four digits, "-00".
  static std::wstring CreatePartNumber(uint16_t productNumber);

  // An empty part number is a failed assertion.
  const std::wstring& PartNumber() const;
  bool HasPartNumber() const { return !mPartNumber.empty(); }
  const std::wstring& UnitAlias() const { return mUnitAlias; }
  const std::wstring& ProductName() const { return mProductName; }
  const std::wstring& TransferType() const { return mTransferType; }
  const std::vector<UnitRegion_t>& RegionList() const { return mRegions; }
  const std::vector<UnitRegion_t>& Regions() const { return mRegions; }
  void AddRegion(const UnitRegion_t& region) { mRegions.push_back(region); }
  // The VersionString of the first region 14; empty when there is none.
  std::wstring ProductVersionString() const;
  // A request of the part number, transfer type "Card" and every region, in order.
  updunit3::Request_t CreateRequest() const;

 private:
  std::wstring mUnitAlias;
  std::wstring mProductName;
  std::wstring mTransferType;
  std::vector<UnitRegion_t> mRegions;
  std::wstring mPartNumber;
};

// One offered update of one region.
class UnitRegionUpdate_t {
 public:
  explicit UnitRegionUpdate_t(const updunit3::Update_t& update);
  // The "Update" element of the record; an empty description or a build type outside the
  // four words throws base::except::OutOfRange_t.
  updunit3::Update_t Xml() const;

  UnitRegion_t region;
  glo::Optional_t<std::wstring> additionalInfo;
  glo::Optional_t<std::wstring> changeDescription;
  glo::Optional_t<std::wstring> notes;
  uint32_t size = 0;  // kilobytes
  glo::Optional_t<std::wstring> md5Sum;
  std::wstring location;
  std::wstring description;
};

// The offer for one product.
class UnitFirmwareUpdate_t {
 public:
  // Matched to the first product of that part number (upd::InvalidResponse_t when none).
  UnitFirmwareUpdate_t(const updunit3::Response_t& response, const std::vector<UnitProduct_t>& products);

  // The total size × 1024 bytes as a size text.
  std::wstring ProductUpdatesSizeString() const;
  // Points every region update's location at folder + part number + the extension of the
  // location's path.
  void MakeRegionPathsRelative(const std::wstring& folder);
  // Writes the record as a device Responses document naming the schema's location.
  void Write(xml::OStream_t& stream) const;

  std::wstring productName;
  std::wstring partNumber;
  std::wstring licenceLocation;
  glo::Optional_t<std::wstring> additionalInfo;
  std::wstring versionText = L"0.0";
  uint64_t totalSize = 0;  // kilobytes
  std::vector<UnitRegionUpdate_t> regionUpdates;
};

}  // namespace upd
