// The described unit's map transfer: where map images go, building and sending them with
// their named-trails databases, and reading back which maps the unit's images hold.
#include <algorithm>
#include <iterator>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceXferIntf.h"
#include "GDX_Exception.h"
#include "GDX_TalvexXmlDevice.h"
#include "GLO_Exception.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "WIN_SystemInfo.h"
#include "WIN_TempFile.h"
#include "impl/GDX_MSTORIdentifiers.h"
#include "impl/GDX_MSTORKeywords.h"
#include "impl/GDX_MapImageXfer.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx {

namespace gdx_talvex_xml_device_maps {

// Fallbacks for a map location whose folder or file name the description leaves open. Because of
// them a lookup can return a path to a file that does not exist, so readers of the result test for
// the file first.
const wchar_t* const kDefaultFolder = L"Talvex";
const wchar_t* const kDefaultName = L"Temp";

// Built on the first call and then shared by both name lookups, so the map sets and the system
// maps are searched in the same formats.
const std::vector<std::wstring>& ReceiveFormats() {
  static const std::vector<std::wstring> formats{gcIMGFormat2, gcIMGFormat1, gcIMG};
  return formats;
}

}  // namespace gdx_talvex_xml_device_maps

// Only the first location counts, so the order in the description file decides. The result is
// absolute, and the callers here turn it back into a relative path before handing it to the
// transfer helpers.
std::wstring TalvexXmlDevice_t::LocationForMapXfer(const gdb::Database_t& maps, XferDirection_t direction,
                                                   const glo::Optional_t<std::wstring>& dataType) const {
  namespace tm = gdx_talvex_xml_device_maps;
  // The constructors leave this holder empty until a derived unit fills it, and the next statement
  // dereferences it.
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  const std::vector<std::wstring> locations =
      mDescriptionFile->LocationForXfer(dataType.IsKnown() ? dataType.Value() : std::wstring(gcSupplementalMaps),
                                        map_image_xfer::Formats(maps, direction), tm::kDefaultFolder,
                                        tm::kDefaultName, direction);
  // Must precede front(), which is undefined on an empty vector.
  if (locations.empty()) BASE_THROW(glo::CommunicationsError_t, std::wstring());
  return Transfer().AbsolutePath(locations.front());
}

void TalvexXmlDevice_t::BuildMapImage(gdb::Database_t& maps, const thr::CancelRequested_t& cancel,
                                      TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                      win::SmartTempFile_t& imageFile) const {
  if (maps.Maps().empty()) {
    win::Log(L"Attempted to build image from empty map database.");
    throw glo::ExitThread_t();
  }
  const Capabilities_t capabilities = Capabilities();
  // An unset type becomes the supplemental-maps place in LocationForMapXfer. SendMapImage makes
  // the same choice; keep the two alike, or an image is prepared for one place and sent to
  // another.
  const glo::Optional_t<std::wstring> dataType =
      capabilities.count(Capability_t::SendNMaps) != 0 ? glo::Optional_t<std::wstring>(gcNMaps)
                                                       : glo::Optional_t<std::wstring>();
  map_image_xfer::BuildImage(Transfer(), capabilities, Transfer().RelativePath(LocationForMapXfer(maps, Send, dataType)),
                             maps, cancel, progress, messageBox, imageFile, DisplayName());
}

void TalvexXmlDevice_t::SendMapImage(win::SmartTempFile_t& imageFile, gdb::Database_t& maps, const std::wstring& name,
                                     const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                     tui::MessageBoxIntf_t& messageBox) const {
  const Capabilities_t capabilities = Capabilities();
  const glo::Optional_t<std::wstring> dataType =
      capabilities.count(Capability_t::SendNMaps) != 0 ? glo::Optional_t<std::wstring>(gcNMaps)
                                                       : glo::Optional_t<std::wstring>();
  // The target is settled before any data is sent, because the question about replacing an image
  // is asked here.
  const std::wstring target = map_image_xfer::MapSetTarget(
      Transfer(), capabilities, Transfer().RelativePath(LocationForMapXfer(maps, Send, dataType)), name, &messageBox);
  map_image_xfer::SendImage(Transfer(), target, imageFile, map_image_xfer::kPhaseFile, cancel, progress, messageBox);
}

void TalvexXmlDevice_t::AdditionalFilesInfo(const std::set<uint32_t>& products, AdditionalFiles_t& files,
                                            uint64_t& total) const {
  map_image_xfer::AdditionalFilesInfo(Capabilities(), products, files, total);
}

void TalvexXmlDevice_t::SendAdditionalFiles(const std::set<uint32_t>& products, const thr::CancelRequested_t& cancel,
                                            TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const {
  // The folder is passed as a callable, so the description is consulted only if the helper asks
  // for it. FolderOf drops the file name, so the default "Temp" names no file.
  map_image_xfer::SendAdditionalFiles(
      Transfer(), Capabilities(), products,
      [this] {
        return map_image_xfer::FolderOf(
            Transfer().RelativePath(LocationForXfer(gcNamedTrails, gcNTRL, L"Talvex/SQL", L"Temp", Send)));
      },
      cancel, progress, messageBox);
}

MapNames_t TalvexXmlDevice_t::ReceiveMapNames() const {
  namespace tm = gdx_talvex_xml_device_maps;
  MapNames_t names;
  // Names are kept relative to the unit's root, the same form as the system map names, so that the
  // two sets can be subtracted.
  for (const std::wstring& path :
       LocationsForXfer(gcNMaps, tm::ReceiveFormats(), tm::kDefaultFolder, tm::kDefaultName, Receive))
    names.insert(Transfer().RelativePath(path));
  return names;
}

MapNames_t TalvexXmlDevice_t::ReceiveSystemMapNames() const {
  namespace tm = gdx_talvex_xml_device_maps;
  MapNames_t names;
  for (const std::wstring& path : AllFilesForIdentifier(tm::ReceiveFormats(), tm::kDefaultFolder))
    names.insert(Transfer().RelativePath(path));
  return names;
}

void TalvexXmlDevice_t::ReceiveSupplementalMaps(gdb::Database_t& maps, const thr::CancelRequested_t& cancel,
                                                TransferProgress_t& progress, tui::MessageBoxIntf_t&) const {
  maps.clear();
  MapNames_t paths;
  if (Capabilities().count(Capability_t::SendNMaps) != 0) {
    const MapNames_t sets = ReceiveMapNames();
    const MapNames_t system = ReceiveSystemMapNames();
    // Both inputs must be sorted in the same order. With sets {A, B} and system maps {B}, only A
    // is left to read.
    std::set_difference(sets.begin(), sets.end(), system.begin(), system.end(), std::inserter(paths, paths.end()));
  }
  // Added after the subtraction, so the supplemental image is read even if it is also listed as a
  // system map. The formats are chosen from a database that was just cleared.
  paths.insert(Transfer().RelativePath(LocationForMapXfer(maps, Receive, {})));
  // Each image takes two progress steps, and the total must fit the 32-bit count: three images
  // give 6, and 2147483647 is the most accepted.
  if (paths.size() * 2 > 0xFFFFFFFFull) BASE_THROW(base::except::OutOfRange_t, L"Too many map images.");
  progress.Phase(map_image_xfer::kPhaseFile, static_cast<unsigned int>(paths.size() * 2));
  for (const std::wstring& path : paths) {
    if (path.empty()) BASE_THROW(glo::CommunicationsError_t, std::wstring());
    if (cancel()) BASE_THROW(glo::Terminate_t);
    if (!Transfer().FileExists(path, cancel)) {
      // A missing image uses up both its steps, so the progress total still adds up.
      progress.Increment(2);
      continue;
    }
    try {
      const std::shared_ptr<dsk::Media_t> media = Transfer().MediaPointer(path, true, std::wstring(), cancel);
      win::SmartTempFile_t list(L"pvn", 0);
      ReceivePvnFile(media, list.Path());
      progress.Increment(1);
      if (!ReadPvnFile(list.Path(), maps)) BASE_THROW(DeviceException_t, std::wstring());
      progress.Increment(1);
    } catch (const BadStream_t&) {
      // The loop goes on after this: if the third of four images is damaged, only the maps of the
      // fourth remain.
      maps.map_clear();
    } catch (const gdb::BadStream_t&) {
      maps.map_clear();
    }
  }
  maps.transaction_complete();
  progress.Phase(map_image_xfer::kPhaseDone, 0);
}

}  // namespace gdx
