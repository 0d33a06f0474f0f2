#include "UPD_Units.h"

#include "BASE_Exception.h"
#include "NET_UriParam.h"
#include "WIN_SizeText.h"
#include "NET_Url.h"
#include "UPD_ServerSession.h"
#include "UPD_UnitSoftwareUpdate.h"

namespace upd_units {

constexpr uint8_t kProductRegion = 14;

// Change descriptions and notes arrive form-encoded.
glo::Optional_t<std::wstring> Decoded(const xml::Optional_t<updunit3::NonEmptyString_t>& text) {
  if (!text.IsKnown()) return {};
  return net::UriDecodeParam(text.Value().Value());
}

// The description up to the first of the markers that tell the device updater's own
// entries apart, each in turn.
std::wstring CutDescription(std::wstring description) {
  for (const wchar_t* marker : {L"(WebFetcher)", L"(for WebFetcher)", L"(region file only)", L"(fwp only)"}) {
    const size_t at = description.find(marker);
    if (at != std::wstring::npos) description.erase(at);
  }
  return description;
}

xml::Optional_t<xml::String_t> XmlText(const glo::Optional_t<std::wstring>& text) {
  if (!text.IsKnown()) return {};
  return xml::String_t(text.Value());
}

xml::Optional_t<updunit3::NonEmptyString_t> XmlNonEmpty(const glo::Optional_t<std::wstring>& text) {
  if (!text.IsKnown()) return {};
  return updunit3::NonEmptyString_t(text.Value());
}

}  // namespace upd_units

namespace upd {

UnitRegion_t::UnitRegion_t(uint8_t id, uint16_t versionMajor, uint16_t versionMinor)
    : mId(id), mVersionMajor(versionMajor), mVersionMinor(versionMinor) {}

std::wstring UnitRegion_t::VersionString() const {
  return std::to_wstring(mVersionMajor) + L"." + (mVersionMinor < 10 ? L"0" : L"") + std::to_wstring(mVersionMinor);
}

updunit3::Region_t UnitRegion_t::CreateRegion() const {
  return updunit3::Region_t(static_cast<int8_t>(mId),
                            updunit3::Version_t(mVersionMajor, mVersionMinor, updunit3::BuildType_t(mBuildType)));
}

UnitProduct_t::UnitProduct_t(std::wstring unitAlias, std::wstring productName, uint16_t productNumber,
                             std::wstring transferType)
    : UnitProduct_t(std::move(unitAlias), std::move(productName), CreatePartNumber(productNumber),
                    std::move(transferType)) {}

UnitProduct_t::UnitProduct_t(std::wstring unitAlias, std::wstring productName, std::wstring partNumber,
                             std::wstring transferType)
    : mUnitAlias(std::move(unitAlias)),
      mProductName(std::move(productName)),
      mTransferType(std::move(transferType)),
      mPartNumber(std::move(partNumber)) {
  BASE_ASSERT(mTransferType == L"Serial" || mTransferType == L"USB" || mTransferType == L"Card");
}

std::wstring UnitProduct_t::CreatePartNumber(uint16_t productNumber) {
  std::wstring digits = std::to_wstring(productNumber);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), L'0');
  return L"006-B" + digits + L"-00";
}

const std::wstring& UnitProduct_t::PartNumber() const {
  BASE_ASSERT(!mPartNumber.empty());
  return mPartNumber;
}

std::wstring UnitProduct_t::ProductVersionString() const {
  for (const UnitRegion_t& region : mRegions)
    if (region.Id() == upd_units::kProductRegion) return region.VersionString();
  return std::wstring();
}

updunit3::Request_t UnitProduct_t::CreateRequest() const {
  xml::Vector_t<updunit3::Region_t> regions;
  for (const UnitRegion_t& region : mRegions) regions.push_back(region.CreateRegion());
  return updunit3::Request_t(updunit3::PartNumber_t(PartNumber()), updunit3::TransferType_t(L"Card"), regions);
}

UnitRegionUpdate_t::UnitRegionUpdate_t(const updunit3::Update_t& update)
    : region(static_cast<uint8_t>(update.requestedRegionId.Value()), update.version.versionMajor,
             update.version.versionMinor),
      changeDescription(upd_units::Decoded(update.changeDescription)),
      notes(upd_units::Decoded(update.notes)),
      size(update.updateFile.size),
      location(update.updateFile.location.Value()),
      description(upd_units::CutDescription(update.description.Value())) {
  if (update.additionalInfo.IsKnown()) additionalInfo = update.additionalInfo.Value().Value();
  if (update.updateFile.md5Sum.IsKnown()) md5Sum = update.updateFile.md5Sum.Value().Value();
}

updunit3::Update_t UnitRegionUpdate_t::Xml() const {
  return updunit3::Update_t(
      updunit3::NonEmptyString_t(description), static_cast<int8_t>(region.Id()), upd_units::XmlText(additionalInfo),
      updunit3::Version_t(region.VersionMajor(), region.VersionMinor(), updunit3::BuildType_t(region.BuildType())),
      upd_units::XmlNonEmpty(changeDescription), upd_units::XmlNonEmpty(notes),
      updunit3::DownloadFile_t(location, size, upd_units::XmlText(md5Sum)));
}

UnitFirmwareUpdate_t::UnitFirmwareUpdate_t(const updunit3::Response_t& response,
                                           const std::vector<UnitProduct_t>& products) {
  const std::wstring& requested = response.requestedPartNumber.Value();
  const UnitProduct_t* match = nullptr;
  for (const UnitProduct_t& product : products) {
    if (product.HasPartNumber() && product.PartNumber() == requested) {
      match = &product;
      break;
    }
  }
  if (match == nullptr) BASE_THROW(InvalidResponse_t, requested, std::string(), std::string());
  productName = match->ProductName();
  partNumber = requested;
  licenceLocation = response.licenseLocation.Value();
  if (response.additionalInfo.IsKnown()) additionalInfo = response.additionalInfo.Value().Value();
  for (const updunit3::Update_t& update : response.updates) {
    regionUpdates.emplace_back(update);
    totalSize += regionUpdates.back().size;
    if (regionUpdates.back().region.Id() == upd_units::kProductRegion)
      versionText = regionUpdates.back().region.VersionString();
  }
}

std::wstring UnitFirmwareUpdate_t::ProductUpdatesSizeString() const {
  return win::FileSizeString(totalSize * 1024, win::eFileSizeSystem);
}

void UnitFirmwareUpdate_t::MakeRegionPathsRelative(const std::wstring& folder) {
  for (UnitRegionUpdate_t& update : regionUpdates) {
    std::wstring host;
    std::wstring urlFolder;
    std::wstring file;
    std::wstring extension;
    if (net::CrackUrl(update.location, host, urlFolder, file)) {
      const size_t dot = file.rfind(L'.');
      if (dot != std::wstring::npos) extension = file.substr(dot);
    }
    update.location = folder + partNumber + extension;
  }
}

void UnitFirmwareUpdate_t::Write(xml::OStream_t& stream) const {
  xml::Vector_t<updunit3::Update_t> updates;
  for (const UnitRegionUpdate_t& update : regionUpdates) updates.push_back(update.Xml());
  xml::Vector_t<updunit3::Response_t> responses;
  responses.push_back(updunit3::Response_t(updunit3::PartNumber_t(partNumber), licenceLocation,
                                           upd_units::XmlText(additionalInfo), updates));
  updunit3::Responses_t(responses, xml::OptXercesString_t(updunit3::gXmlSchemaAddress)).Write(stream);
}

}  // namespace upd
