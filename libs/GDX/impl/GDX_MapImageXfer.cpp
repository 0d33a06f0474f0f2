#include "impl/GDX_MapImageXfer.h"

#include "BASE_Exception.h"
#include "FIL_File.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceServices.h"
#include "GDX_DeviceXferIntf.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "WIN_TempFile.h"
#include "impl/GDX_MSTORIdentifiers.h"

namespace gdx {
namespace map_image_xfer {

namespace gdx_map_image_xfer {

// The largest file that may be copied to a device.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;
constexpr int kWarning = 48;

std::wstring SizeText(uint64_t bytes) { return win::FileSizeString(bytes, static_cast<win::FileSizeType_t>(0)); }

// "IDS_GDX_47": the files need more room than the unit has.
[[noreturn]] void TooLittleRoom(tui::MessageBoxIntf_t& messageBox, uint64_t size, uint64_t freeSpace) {
  messageBox.Ask(win::ResourceString(L"gdx", L"IDS_GDX_47", __FILE__, __LINE__, SizeText(size), SizeText(freeSpace)),
                 kWarning);
  throw glo::ExitThread_t();
}

std::wstring Extension(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring();
  return path.substr(dot);
}

std::wstring UpperPartNumber(const std::wstring& path) {
  return glo::toupperstr(MapServices().NamedTrailDbPartNumber(path), win::SystemEncoding());
}

// A part number that names one file in the target folder: not empty, no separator, no "..".
bool UsablePartNumber(const std::wstring& partNumber) {
  return !partNumber.empty() && partNumber.find_first_of(L"/\\") == std::wstring::npos &&
         partNumber.find(L"..") == std::wstring::npos;
}

// Tells the caller's progress of the map image builder's stages.
class MapPhaseChange_t : public mic::MapImagePhaseChangeIntf_t {
 public:
  explicit MapPhaseChange_t(TransferProgress_t& progress) : mProgress(progress) {}
  void BuildingMdr() override { mProgress.Phase(kPhaseBuildMdr, 0); }
  void BuildingTrf() override { mProgress.Phase(kPhaseBuildTrf, 0); }
  void BuildingImg() override { mProgress.Phase(kPhaseWriteImage, 0); }

 private:
  TransferProgress_t& mProgress;
};

}  // namespace gdx_map_image_xfer

namespace mix = gdx_map_image_xfer;

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::vector<std::wstring> Formats(const gdb::Database_t& maps, XferDirection_t direction) {
  if (direction == Receive) return {gcIMGFormat2, gcIMGFormat1, gcIMG};
  bool formatOne = false;
  const std::set<gdb::Map_t>& records = maps.Maps();
  if (!records.empty()) {
    const glo::Optional_t<int> format = MapServices().ProductDataFormat(records.begin()->ProductId());
    formatOne = format.IsKnown() && format.Value() == 1;
  }
  return {formatOne ? gcIMGFormat2 : gcIMGFormat1, gcIMG};
}

void BuildImage(DeviceXferIntf_t& xfer, const Capabilities_t& capabilities, const std::wstring& location,
                gdb::Database_t& maps, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                tui::MessageBoxIntf_t& messageBox, win::SmartTempFile_t& image, const std::wstring& deviceName) {
  std::wstring target = location;
  if (capabilities.count(Capability_t::SendNMaps) == 0) {
    if (!IsOkToOverwriteMapSet(xfer, messageBox, target)) throw glo::ExitThread_t();
  } else {
    target = FolderOf(target);
  }
  glo::Optional_t<std::wstring> partNumber;
  if (capabilities.count(Capability_t::SendNamedTrails) != 0) {
    std::set<uint32_t> products;
    for (const gdb::Map_t& map : maps.Maps()) products.insert(map.ProductId());
    if (products.size() == 1) {
      glo::Optional_t<std::wstring> namedTrails;
      if (MapServices().FindFamily(static_cast<uint16_t>(*products.begin() >> 16), namedTrails) &&
          namedTrails.IsKnown()) {
        const std::wstring upper = mix::UpperPartNumber(namedTrails.Value());
        if (!upper.empty()) partNumber = upper;
      }
    }
  }
  const uint64_t freeSpace = xfer.FreeSpace(target);
  mix::MapPhaseChange_t phases(progress);
  MapServices().CreateMapImage(messageBox, progress, cancel, phases, image.Path(), maps, deviceName,
                               glo::Optional_t<unsigned long long>(freeSpace), partNumber, true, false, false);
}

std::wstring MapSetTarget(DeviceXferIntf_t& xfer, const Capabilities_t& capabilities, const std::wstring& location,
                          const std::wstring& name, tui::MessageBoxIntf_t* askOverwrite) {
  if (capabilities.count(Capability_t::SendNMaps) == 0) {
    if (askOverwrite != nullptr && !IsOkToOverwriteMapSet(xfer, *askOverwrite, location)) throw glo::ExitThread_t();
    return location;
  }
  const std::wstring folder = FolderOf(location);
  const std::wstring extension = mix::Extension(location.substr(folder.size()));
  std::wstring candidate = folder + name + extension;
  uint32_t counter = 1;
  while (xfer.FileExists(xfer.AbsolutePath(candidate))) {
    if (counter == 0xFFFFFFFFu) BASE_THROW(glo::Exception_t, std::string("Could not find a file to write map data to"));
    ++counter;
    candidate = folder + name + L" " + std::to_wstring(counter) + extension;
  }
  return candidate;
}

void SendImage(DeviceXferIntf_t& xfer, const std::wstring& target, win::SmartTempFile_t& image, int phase,
               const thr::CancelRequested_t& cancel, TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  const uint64_t freeSpace = xfer.FreeSpace(target);
  fil::File_t file(image.Path(), fil::FileIntf_t::eOpenForRead);
  const uint64_t size = file.Size();
  if (size > mix::kMaxFileSize) BASE_THROW(base::except::OutOfRange_t, L"The map image is too large for the device.");
  if (freeSpace < size) mix::TooLittleRoom(messageBox, size, freeSpace);
  progress.Phase(phase, static_cast<unsigned int>(size));
  xfer.SendFile(file, target, progress, cancel);
}

void AdditionalFilesInfo(const Capabilities_t& capabilities, const std::set<uint32_t>& products,
                         AdditionalFiles_t& files, uint64_t& total) {
  total = 0;
  if (capabilities.count(Capability_t::SendNamedTrails) == 0) return;
  for (uint32_t product : products) {
    glo::Optional_t<std::wstring> namedTrails;
    if (!MapServices().FindFamily(static_cast<uint16_t>(product >> 16), namedTrails)) continue;
    if (!namedTrails.IsKnown() || !win::FileExists(namedTrails.Value())) continue;
    files.emplace(Capability_t::SendNamedTrails, namedTrails.Value());
    try {
      total += win::FileSize(namedTrails.Value());
    } catch (const base::except::Exception_t&) {
      // The file stays listed; its size is not counted.
    }
  }
}

void SendAdditionalFiles(DeviceXferIntf_t& xfer, const Capabilities_t& capabilities,
                         const std::set<uint32_t>& products, const std::function<std::wstring()>& namedTrailsFolder,
                         const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                         tui::MessageBoxIntf_t& messageBox) {
  AdditionalFiles_t files;
  uint64_t total = 0;
  AdditionalFilesInfo(capabilities, products, files, total);
  const uint64_t freeSpace = xfer.FreeSpace();
  if (freeSpace < total) mix::TooLittleRoom(messageBox, total, freeSpace);
  if (capabilities.count(Capability_t::SendNamedTrails) != 0) {
    const std::wstring folder = namedTrailsFolder();
    auto range = files.equal_range(Capability_t::SendNamedTrails);
    for (auto it = range.first; it != range.second; ++it) {
      const std::wstring& source = it->second;
      if (!win::FileExists(source)) continue;
      const std::wstring partNumber = mix::UpperPartNumber(source);
      // A part number that would name a place outside the folder is passed over.
      if (!mix::UsablePartNumber(partNumber)) continue;
      const std::size_t slash = source.find_last_of(L"/\\");
      const std::wstring target =
          folder + partNumber + mix::Extension(slash == std::wstring::npos ? source : source.substr(slash + 1));
      fil::File_t file(source, fil::FileIntf_t::eOpenForRead);
      const uint64_t size = win::FileSize(source);
      if (size > mix::kMaxFileSize) BASE_THROW(base::except::OutOfRange_t, L"The file " + source + L" is too large.");
      progress.Phase(kPhaseFile, static_cast<unsigned int>(size));
      xfer.SendFile(file, target, progress, cancel);
    }
  }
  progress.Phase(kPhaseDone, 0);
}

}  // namespace map_image_xfer
}  // namespace gdx
