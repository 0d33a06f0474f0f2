#include "MIC_CreateMapImage.h"

#include <new>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "DSK_Disk.h"
#include "DSK_Exception.h"
#include "DSK_Geometry.h"
#include "GDX_MapImagePhases.h"
#include "GLO_Exception.h"
#include "GLO_SmartPtr.h"
#include "MIC_IndexBuilder.h"
#include "MIC_MapBuilder.h"
#include "MIC_ProcessLock.h"
#include "MIC_SizeEstimate.h"
#include "MIC_TrafficBuilder.h"
#include "MPL_FileMedia.h"
#include "MPL_MapFactory.h"
#include "TUI_MessageBox.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"

namespace mic {

namespace mic_create_map_image {

constexpr uint64_t kLargestImage = 0xFFFFFFFFu;
constexpr unsigned int kWarning = 48;

[[noreturn]] void ShowAndExit(tui::MessageBoxIntf_t& messageBox, std::wstring const& text) {
  messageBox.Ask(text, kWarning);
  throw glo::ExitThread_t();
}

// What the limit check does once the maps are found too large for the device.
[[noreturn]] void TooLarge(tui::MessageBoxIntf_t& messageBox, uint64_t estimate, unsigned long long limit) {
  if (estimate > kLargestImage) BASE_THROW(base::except::OutOfRange_t, L"");
  ShowAndExit(messageBox, ExcessText(static_cast<unsigned int>(estimate), limit));
}

std::function<uint64_t(std::wstring const&)>& FreeSpaceQuery() {
  static std::function<uint64_t(std::wstring const&)> query;
  return query;
}

}  // namespace mic_create_map_image

void SetFreeSpaceQuery(std::function<uint64_t(std::wstring const& path)> query) {
  ProcessGuard_t const guard(ProcessLock());
  mic_create_map_image::FreeSpaceQuery() = std::move(query);
}

std::wstring ExcessText(unsigned int estimate, unsigned long long limit) {
  return win::ResourceString(L"gdx", L"IDS_GDX_47", __FILE__, __LINE__,
                             std::vector<std::wstring>{win::FileSizeString(estimate, win::eFileSizeSystem),
                                                       win::FileSizeString(limit, win::eFileSizeSystem)});
}

void CreateMapImage(tui::MessageBoxIntf_t& messageBox, thr::Progress_t& progress, thr::CancelRequested_t const& cancel,
                    MapImagePhaseChangeIntf_t& phaseChange, std::wstring const& imagePath,
                    gdb::Database_t const& selection, std::wstring const& deviceName,
                    glo::Optional_t<unsigned long long> const& sizeLimit,
                    glo::Optional_t<std::wstring> const& partNumber, bool demSupported, bool useEntireDisk,
                    bool omitNodFiles) {
  using namespace mic_create_map_image;
  ProcessGuard_t const guard(ProcessLock());

  uint64_t estimate = 0;
  try {
    estimate = GetSizeEstimate(selection, demSupported, omitNodFiles);
  } catch (dsk::ExceededMaxDiskSize_t const&) {
    ShowAndExit(messageBox, win::ResourceString(L"gdx", L"IDS_GDX_135", __FILE__, __LINE__,
                                                base::system::AppMetaData().ProductName()));
  }
  uint64_t const mapsSize = GetMapsSize(selection, demSupported, omitNodFiles);
  // Paths here have no drive: the message names none.
  uint64_t const freeSpace =
      FreeSpaceQuery() ? FreeSpaceQuery()(imagePath) : win::GetFreeDiskSpacePath(imagePath);
  if (estimate > freeSpace) {
    ShowAndExit(messageBox, win::ResourceString(L"gdx", L"IDS_GDX_48", __FILE__, __LINE__, std::wstring()));
  }
  if (sizeLimit.IsKnown() && mapsSize > sizeLimit.Value()) TooLarge(messageBox, estimate, sizeLimit.Value());

  phaseChange.BuildingMdr();
  mpl::MapFactory_t const factory = mpl::MapFactory();
  IndexBuilder_t const index(progress, cancel, selection);
  phaseChange.BuildingTrf();
  TrafficBuilder_t const traffic(progress, cancel, selection);
  TypeBuilder_t const types(cancel, selection);
  phaseChange.BuildingImg();
  auto* const file = new mpl::FileMedia_t(imagePath, false, L"", cancel);
  glo::SmartPtr_t<dsk::Media_t> const media(file);
  dsk::Geometry_t geometry;
  try {
    uint64_t const size =
        !sizeLimit.IsKnown() || sizeLimit.Value() >= kLargestImage ? kLargestImage : sizeLimit.Value();
    geometry = dsk::LargestGeometryFittingIn(static_cast<uint32_t>(size));
  } catch (base::except::OutOfRange_t const&) {
    ShowAndExit(messageBox, win::ResourceString(L"gdx", L"IDS_GDX_48", __FILE__, __LINE__, deviceName));
  }
  {
    dsk::DiskPtr_t const disk(new dsk::Disk_t(media, 1, geometry));
    if (partNumber.IsKnown()) disk->PartNumber(partNumber.Value());
    try {
      MapBuilder_t const builder(*disk, cancel, messageBox, selection, index.Files(), traffic.Files(), types.Files(),
                                 progress, demSupported, useEntireDisk, omitNodFiles);
    } catch (dsk::DiskFull_t const&) {
      if (sizeLimit.IsKnown()) TooLarge(messageBox, estimate, sizeLimit.Value());
      // A full disk with no limit set is a real failure, not a cancel: the user hears of it
      // as of too little free space.
      ShowAndExit(messageBox, win::ResourceString(L"gdx", L"IDS_GDX_48", __FILE__, __LINE__, std::wstring()));
    } catch (std::bad_alloc const&) {
      ShowAndExit(messageBox, win::ResourceString(L"gdx", L"IDS_GDX_OUTOFMEMORY", __FILE__, __LINE__));
    }
    // The last blocks and the first sector reach the file here, with their errors: the
    // disk's destructor would swallow them and leave a cut-short image taken as written.
    disk->Flush();
  }
  // The same for the bytes the file still buffers: a close that fails is an error.
  file->Close();
}

}  // namespace mic
