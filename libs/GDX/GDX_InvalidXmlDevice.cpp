#include "GDX_InvalidXmlDevice.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "GDX_DeviceConstants.h"
#include "GDX_DeviceServices.h"
#include "GDX_DeviceXfer.h"
#include "impl/GDX_Drives.h"
#include "WIN_FoundFile.h"

namespace gdx {

namespace gdx_invalidxmldevice {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace gdx_invalidxmldevice

InvalidXmlDevice_t::InvalidXmlDevice_t(const std::wstring& displayName, const std::wstring& partNumber)
    : mDisplayName(displayName), mPartNumber(partNumber) {}

InvalidXmlDevice_t::InvalidXmlDevice_t(const InvalidXmlDevice_t& other)
    : Device_t(), mDisplayName(other.mDisplayName), mPartNumber(other.mPartNumber) {}

InvalidXmlDevice_t::~InvalidXmlDevice_t() = default;

std::wstring InvalidXmlDevice_t::VolumePrefix() const {
  BASE_ASSERT(mTransfer != nullptr);
  return mTransfer->AbsolutePath(L"");
}

std::wstring InvalidXmlDevice_t::LocationForUpdate() const {
  BASE_ASSERT(mTransfer != nullptr);
  const std::wstring system = mTransfer->AbsolutePath(gcSupplementalMapsAlt2Path);
  std::wstring parent = system.substr(0, system.find_last_of(L'/') + 1);
  for (win::FoundFile_t found(parent + gcSupplementalMapsAlt2Path); found.IsValid(); ++found) {
    if (found.IsDirectory()) return system + L"/TUPDATE.TCD";
  }
  return mTransfer->AbsolutePath(std::wstring(gcSupplementalMapsPath) + L"/TUPDATE.TCD");
}

std::vector<std::wstring> InvalidXmlDevice_t::MapLocations() const {
  BASE_ASSERT(mTransfer != nullptr);
  std::vector<std::wstring> found;
  for (const wchar_t* folder : {gcSupplementalMapsPath, gcSupplementalMapsAltPath, gcSupplementalMapsAlt2Path}) {
    mTransfer->RecursiveFindFiles(mTransfer->RelativePath(mTransfer->AbsolutePath(std::wstring(folder) + L"/*.img")),
                                  found);
  }
  std::vector<std::wstring> paths;
  for (const std::wstring& file : found) paths.push_back(mTransfer->AbsolutePath(file));
  return paths;
}

std::wstring InvalidXmlDevice_t::DisplayName() const { return mDisplayName; }

int InvalidXmlDevice_t::ModelType() const { return 0; }

Capabilities_t InvalidXmlDevice_t::Capabilities() const { return {Capability_t::SendUpdates}; }

bool InvalidXmlDevice_t::SupportsFileIntf() const { return true; }

bool InvalidXmlDevice_t::SupportsFileLocationIntf() const { return true; }

DeviceXferIntf_t* InvalidXmlDevice_t::GetFileXferIntf() { return mTransfer.get(); }

FileLocationIntf_t* InvalidXmlDevice_t::GetFileLocationIntf() { return mLocations.get(); }

void InvalidXmlDevice_t::SetFileXferIntf(std::unique_ptr<DeviceXferIntf_t> transfer) { mTransfer = std::move(transfer); }

void InvalidXmlDevice_t::SetFileLocationIntf(std::unique_ptr<FileLocationIntf_t> locations) {
  mLocations = std::move(locations);
}

InvalidMassStorage_t::InvalidMassStorage_t(const std::wstring& volumePath, const std::wstring& volumeName)
    : InvalidXmlDevice_t(volumeName, PartNumberFromInvalidXml(TalvexDeviceFilePath(volumePath))) {
  SetFileXferIntf(DeviceServices().VolumeXfer(volumePath, volumeName));
  SetFileLocationIntf(std::make_unique<RemovableMediaLocations_t>(*GetFileXferIntf()));
}

InvalidMassStorage_t::~InvalidMassStorage_t() = default;

std::wstring InvalidMassStorage_t::DevicePath() const { return VolumePrefix(); }

std::wstring PartNumberFromInvalidXml(const std::wstring& path) {
  static const std::string kModelOpen = "<Model>";
  static const std::string kModelClose = "</Model>";
  static const std::string kPartOpen = "<PartNumber>";
  static const std::string kPartClose = "</PartNumber>";
  const std::string file = base::string::StringWithWString(path);
  struct stat info;
  const std::size_t least = kModelOpen.size() + kModelClose.size() + kPartOpen.size() + kPartClose.size() + 12;
  // A file too short to hold the four tags is not read at all.
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < static_cast<off_t>(least)) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text(2049, '\0');
  in.read(text.data(), 2048);
  // The text up to the first zero byte.
  text.resize(std::strlen(text.c_str()));
  const std::size_t model = text.find(kModelOpen);
  if (model == std::string::npos) return {};
  const std::size_t modelEnd = text.find(kModelClose, model + kModelOpen.size());
  if (modelEnd == std::string::npos) return {};
  const std::string inside = text.substr(model + kModelOpen.size(), modelEnd - model - kModelOpen.size());
  const std::size_t part = inside.find(kPartOpen);
  if (part == std::string::npos) return {};
  const std::size_t partEnd = inside.find(kPartClose, part + kPartOpen.size());
  if (partEnd == std::string::npos) return {};
  std::size_t first = part + kPartOpen.size();
  std::size_t last = partEnd;
  while (first < last && gdx_invalidxmldevice::IsBlank(inside[first])) ++first;
  while (last > first && gdx_invalidxmldevice::IsBlank(inside[last - 1])) --last;
  std::wstring result;
  for (std::size_t i = first; i < last; ++i) result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(inside[i])));
  return result;
}

}  // namespace gdx
