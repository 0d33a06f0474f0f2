#include "GDX_InvalidXmlDevice.h"

#include <filesystem>
#include <fstream>

namespace gdx {

namespace gdx_invalidxmldevice {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace gdx_invalidxmldevice

InvalidXmlDevice_t::InvalidXmlDevice_t(const std::wstring& displayName, const std::wstring& partNumber)
    : mDisplayName(displayName), mPartNumber(partNumber) {}

InvalidXmlDevice_t::~InvalidXmlDevice_t() = default;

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

std::wstring PartNumberFromInvalidXml(const std::wstring& path) {
  static const std::string kModelOpen = "<Model>";
  static const std::string kModelClose = "</Model>";
  static const std::string kPartOpen = "<PartNumber>";
  static const std::string kPartClose = "</PartNumber>";
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return {};
  std::string text(2048, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t least = kModelOpen.size() + kModelClose.size() + kPartOpen.size() + kPartClose.size() + 12;
  if (text.size() < least) return {};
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
