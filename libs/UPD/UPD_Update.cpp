#include "UPD_Update.h"

#include <algorithm>

#include "BASE_Exception.h"
#include "UPD_PcSoftwareUpdate.h"
#include "UPD_ServerSession.h"
#include "WIN_SizeText.h"
#include "XML_OStream.h"

namespace upd {

UpdateFile_t::UpdateFile_t(const updpc2::Update_t& update)
    : version(update.version.versionMajor, update.version.versionMinor, update.version.buildMajor,
              update.version.buildMinor),
      changeDescription(update.changeDescriptionFile.Value()),
      size(update.updateFile.size),
      location(update.updateFile.location.Value()),
      buildType(update.version.buildType.Value()) {
  if (update.additionalInfo.IsKnown()) additionalInfo = update.additionalInfo.Value().Value();
}

updpc2::Update_t UpdateFile_t::Xml() const {
  xml::Optional_t<xml::String_t> info;
  if (additionalInfo.IsKnown()) info = xml::String_t(additionalInfo.Value());
  return updpc2::Update_t(info,
                          updpc2::Version_t(version.Major(), version.Minor(), version.Build(), version.Revision(),
                                            updpc2::BuildType_t(buildType)),
                          changeDescription, updpc2::DownloadFile_t(location, size));
}

RunningBuild_t RunningBuild_t::Current() {
  const base::system::AppMetaData_t& app = base::system::AppMetaData();
  return RunningBuild_t{app.Version(), app.IsRelease(), app.BuildType()};
}

UpdateFilesList_t::UpdateFilesList_t(const std::vector<updpc2::Update_t>& updates) { Set(updates); }

UpdateFilesList_t::UpdateFilesList_t(const std::vector<updpc2::Update_t>& updates, const RunningBuild_t& running) {
  Set(updates, running);
}

void UpdateFilesList_t::Set(const std::vector<updpc2::Update_t>& updates) { Set(updates, RunningBuild_t::Current()); }

void UpdateFilesList_t::Set(const std::vector<updpc2::Update_t>& updates, const RunningBuild_t& running) {
  std::vector<UpdateFile_t> candidates;
  for (const updpc2::Update_t& update : updates) {
    UpdateFile_t file(update);
    const bool allowed = file.buildType == L"Release" || (!running.isRelease && file.buildType == L"Beta");
    if (allowed && running.version.LessThan(file.version)) candidates.push_back(file);
  }
  if (candidates.empty()) return;
  std::stable_sort(candidates.begin(), candidates.end(), UpdateFile_t::CompareUpdateVersions_t());
  files.push_back(candidates.back());
  totalSize += candidates.back().size;
}

std::vector<updpc2::Update_t> UpdateFilesList_t::Xml() const {
  std::vector<updpc2::Update_t> updates;
  for (const UpdateFile_t& file : files) updates.push_back(file.Xml());
  return updates;
}

Update_t::Update_t(const updpc2::Response_t& response)
    : Update_t(response, base::system::AppMetaData().PartNumber()) {}

Update_t::Update_t(const updpc2::Response_t& response, const std::wstring& partNumber)
    : Update_t(response, partNumber, RunningBuild_t::Current()) {}

Update_t::Update_t(const updpc2::Response_t& response, const std::wstring& partNumber, const RunningBuild_t& running)
    : mFiles(std::make_unique<UpdateFilesList_t>()) {
  if (!response.updates.empty()) {
    const updpc2::Version_t& v = response.updates.front().version;
    mVersion = base::system::Version_t(v.versionMajor, v.versionMinor, v.buildMajor, v.buildMinor);
  }
  const std::wstring& received = response.requestedPartNumber.Value();
  if (received != partNumber) BASE_THROW(InvalidResponse_t, received, std::string(), std::string());
  mPartNumber = received;
  mProductName = base::system::AppMetaData().ProductName();
  if (response.additionalInfo.IsKnown()) mAdditionalInfo = response.additionalInfo.Value().Value();
  mFiles->Set(response.updates, running);
}

Update_t::Update_t(const Update_t& other)
    : mProductName(other.mProductName),
      mPartNumber(other.mPartNumber),
      mVersion(other.mVersion),
      mAdditionalInfo(other.mAdditionalInfo),
      mFiles(std::make_unique<UpdateFilesList_t>(*other.mFiles)) {}

Update_t& Update_t::operator=(const Update_t& other) {
  if (this != &other) {
    mProductName = other.mProductName;
    mPartNumber = other.mPartNumber;
    mVersion = other.mVersion;
    mAdditionalInfo = other.mAdditionalInfo;
    mFiles = std::make_unique<UpdateFilesList_t>(*other.mFiles);
  }
  return *this;
}

Update_t::~Update_t() = default;

std::wstring Update_t::ProductUpdatesSizeString() const { return win::FileSizeString(mFiles->totalSize * 1024); }

void Update_t::Write(xml::OStream_t& stream) const {
  xml::Optional_t<xml::String_t> info;
  if (mAdditionalInfo.IsKnown()) info = xml::String_t(mAdditionalInfo.Value());
  xml::Vector_t<updpc2::Update_t> updates;
  for (const updpc2::Update_t& update : mFiles->Xml()) updates.push_back(update);
  xml::Vector_t<updpc2::Response_t> responses;
  responses.push_back(updpc2::Response_t(updpc2::PartNumber_t(mPartNumber), info, updates));
  updpc2::Responses_t(responses, xml::OptXercesString_t(updpc2::gXmlSchemaAddress)).Write(stream);
}

}  // namespace upd
