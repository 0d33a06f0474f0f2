#include "impl/GDX_FileXferUtilities.h"

#include <fstream>
#include <iterator>

#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "BASE_Exception.h"
#include "BASE_String.h"
#include "FIL_File.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_SideFileFolders.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDX_DeviceXfer.h"
#include "GDX_Exception.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "JNX_Import.h"
#include "KML_Exception.h"
#include "KML_Import.h"
#include "KML_Kmz.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_Error.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"
#include "WIN_ResourceString.h"
#include "WIN_TempFile.h"
#include "XIF_Exception.h"
#include "XIF_Image.h"
#include "impl/GDX_AsciiCase.h"

namespace gdx {
namespace gdx_file_xfer_utilities {

// The video site's domain and that of its short links: a link with either is a video a
// unit can open, kept when links are sent.
constexpr const wchar_t* kVideoDomains[] = {L"youtube.com", L"youtu.be"};

std::wstring FileName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring WithoutExtension(const std::wstring& name) {
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

using detail::LowerAscii;
using detail::UpperAscii;

bool IsVideoLink(const std::wstring& link) {
  const std::wstring lower = LowerAscii(link);
  for (const wchar_t* domain : kVideoDomains) {
    if (lower.find(domain) != std::wstring::npos) return true;
  }
  return false;
}

std::vector<gdb::WaypointId_t> WaypointKeys(const gdb::Database_t& db) {
  std::vector<gdb::WaypointId_t> keys;
  for (gdb::wpt_iterator it = db.wpt_begin(); it != db.wpt_end(); ++it) keys.push_back(it->first);
  return keys;
}

// A progress record and a cancel test of their own, for the small helper transfers.
struct OwnTransfer_t {
  TransferProgress_t progress;
  thr::CancelRequestedFunctor_t cancel;
};

std::wstring Text(const wchar_t* key, const std::wstring& a) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, a);
}

void ThrowIfCancelled(const thr::CancelRequested_t& cancel) {
  if (cancel()) BASE_THROW(glo::Terminate_t);
}

// SyncCacheFileToDevice with the errors of the overlay and photo senders: a file-layer
// error carries its message, a communications error passes when passComms, anything else
// has an empty message.
bool SendWithErrors(const DeviceXferIntf_t& xfer, const std::wstring& local, const std::wstring& devicePath,
                    const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                    tui::MessageBoxIntf_t& messageBox, bool passComms) {
  try {
    return SyncCacheFileToDevice(xfer, local, devicePath, cancel, progress, messageBox);
  } catch (const base::file::Exception_t& error) {
    BASE_THROW(CommunicationsError_t, error.Message());
  } catch (const glo::CommunicationsError_t&) {
    if (passComms) throw;
    BASE_THROW(CommunicationsError_t, std::wstring());
  } catch (const glo::Terminate_t&) {
    throw;
  } catch (...) {
    BASE_THROW(CommunicationsError_t, std::wstring());
  }
}

}  // namespace gdx_file_xfer_utilities

namespace fxu = gdx_file_xfer_utilities;

namespace utilities {

bool IsPhotoLink(const std::wstring& link) {
  const std::wstring name = fxu::FileName(link);
  const std::size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos) return false;
  const std::wstring extension = fxu::LowerAscii(name.substr(dot));
  return extension == L".jpg" || extension == L".jpeg";
}

bool SendPhotoFile(const DeviceXferIntf_t& xfer, const std::wstring& photoPath, const std::wstring& devicePath,
                   const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                   tui::MessageBoxIntf_t& messageBox) {
  return fxu::SendWithErrors(xfer, photoPath, devicePath, cancel, progress, messageBox, false);
}

void SendLinkedPhotos(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const std::wstring& deviceFolder,
                      const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                      tui::MessageBoxIntf_t& messageBox) {
  progress.Phase(13, 0);
  for (const gdb::WaypointId_t& key : fxu::WaypointKeys(db)) {
    gdb::wpt_iterator entry = db.wpt_find(key);
    if (entry == db.wpt_end()) continue;
    gdb::Links_t::List_t links;
    for (const std::wstring& link : entry->second.Links().Links()) {
      if (win::FileExists(link)) {
        if (IsPhotoLink(link)) {
          const std::wstring target = deviceFolder + fxu::FileName(link);
          SendPhotoFile(xfer, link, target, cancel, progress, messageBox);
          links.push_back(target);
        } else {
          links.push_back(link);
        }
      } else if (fxu::IsVideoLink(link)) {
        links.push_back(link);
      }
    }
    if (links.empty()) continue;
    gdb::Waypoint_t waypoint(entry->second);
    waypoint.Links(gdb::Links_t(links));
    db.wpt_update(key, waypoint, true);
  }
}

void ReceiveLinkedPhotos(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                         TransferProgress_t& progress, const std::wstring& cacheFolder) {
  progress.Phase(13, 0);
  for (const gdb::WaypointId_t& key : fxu::WaypointKeys(db)) {
    gdb::wpt_iterator entry = db.wpt_find(key);
    if (entry == db.wpt_end() || entry->second.Links().Links().empty()) continue;
    gdb::Waypoint_t waypoint(entry->second);
    gdb::Links_t::List_t links;
    for (const std::wstring& link : waypoint.Links().Links()) {
      if (!IsPhotoLink(link)) {
        links.push_back(link);
        continue;
      }
      const std::wstring cachePath = cacheFolder + fxu::FileName(link);
      try {
        if (SyncDeviceFileToCacheFile(xfer, link, cachePath, cancel, progress)) {
          xif::Image_t image(cachePath);
          waypoint.Description(image.Description());
        }
      } catch (const glo::Terminate_t&) {
        throw;
      } catch (const base::except::Exception_t&) {
        // A photo that cannot be fetched or read keeps the waypoint as it is.
      } catch (const std::exception&) {
      }
      links.push_back(cachePath);
    }
    if (links.empty()) continue;
    waypoint.Links(gdb::Links_t(links));
    db.wpt_update(key, waypoint, true);
  }
}

void ReceiveGeotaggedPhotoFile(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, const std::wstring& devicePath,
                               const std::wstring& cacheFolder) {
  const std::wstring name = fxu::FileName(devicePath);
  const std::wstring cachePath = cacheFolder + name;
  try {
    SyncDeviceFileToCacheFile(xfer, devicePath, cachePath, cancel, progress);
    xif::Image_t image(cachePath);
    if (image.Position().IsKnown()) {
      auto [photoKey, waypoint] = image.CreateWaypoint();
      if (!image.Description().empty()) waypoint.Description(image.Description());
      gdb::WaypointId_t key(gdb::Name_t(fxu::WithoutExtension(name)), photoKey.Type());
      db.wpt_unique_key(key);
      db.wpt_insert(key, waypoint);
    }
  } catch (const glo::CommunicationsError_t&) {
    // The photo is skipped.
  } catch (const xif::UnknownImage_t&) {
  } catch (const xif::InvalidExifData_t&) {
  } catch (const xif::ExivError_t&) {
  } catch (const xif::NoExifData_t&) {
  }
  fxu::ThrowIfCancelled(cancel);
}

void SendKmlOverlayFile(const DeviceXferIntf_t& xfer, const gdb::KmlOverlayDataId_t& key,
                        const gdb::KmlOverlayData_t& overlay, const std::wstring& devicePath,
                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                        tui::MessageBoxIntf_t& messageBox) {
  progress.Phase(13, 100);
  progress.Completed(20);
  std::wstring folder = overlay.FolderPath();
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  fxu::SendWithErrors(xfer, folder + kml::KmzFileName(key), devicePath, cancel, progress, messageBox, true);
}

void ReceiveKmlOverlayFile(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, const std::wstring& devicePath,
                           const std::wstring& cacheFolder) {
  try {
    const std::wstring local = kml::KmzFileImportPath(devicePath, cacheFolder);
    SyncDeviceFileToCacheFile(xfer, devicePath, local, cancel, progress);
    kml::ImportImagery(local, gdb::gcKmlOverlaysFolder, db, cacheFolder, {local});
  } catch (const glo::CommunicationsError_t&) {
    // The file is skipped.
  } catch (const kml::InvalidKmlFile_t& error) {
    win::Log(L"Invalid kmz file " + xfer.AbsolutePath(devicePath) + L": " + error.Message());
    throw;
  }
  fxu::ThrowIfCancelled(cancel);
}

void SendJnxOverlayFile(const DeviceXferIntf_t& xfer, const gdb::JnxOverlayData_t& overlay,
                        const std::wstring& devicePath, const thr::CancelRequested_t& cancel,
                        TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  progress.Phase(13, 100);
  progress.Completed(20);
  if (!overlay.JnxFilePath().IsKnown()) return;
  fxu::SendWithErrors(xfer, overlay.JnxFilePath().Value(), devicePath, cancel, progress, messageBox, true);
}

void ReceiveJnxOverlayFile(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, const std::wstring& devicePath,
                           const std::wstring& cacheFolder) {
  const std::wstring name = fxu::FileName(devicePath);
  std::wstring folder = cacheFolder;
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  const std::wstring cachePath = folder + name;
  uint32_t provider = 0;
  if (jnx::JnxProviderId(xfer.AbsolutePath(devicePath), provider) && !jnx::IsUserDataJnxFile(provider)) return;
  try {
    SyncDeviceFileToCacheFile(xfer, devicePath, cachePath, cancel, progress);
    jnx::ImportJnxFile(cachePath, db, cachePath, fxu::WithoutExtension(name));
  } catch (const glo::CommunicationsError_t&) {
    // The file is skipped.
  }
  fxu::ThrowIfCancelled(cancel);
}

void ReceiveMapJnxOverlayFile(const DeviceXferIntf_t& xfer, gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                              const std::wstring& devicePath) {
  const std::wstring absolute = xfer.AbsolutePath(devicePath);
  uint32_t provider = 0;
  if (jnx::JnxProviderId(absolute, provider) && jnx::IsUserDataJnxFile(provider)) return;
  try {
    jnx::ReadMapJnxFile(absolute, db, fxu::WithoutExtension(fxu::FileName(devicePath)));
  } catch (const glo::CommunicationsError_t&) {
  }
  fxu::ThrowIfCancelled(cancel);
}

void SendAdvFile(const DeviceXferIntf_t& xfer, const adv::Adventure_t& adventure, const std::wstring& devicePath,
                 const thr::CancelRequested_t& cancel, TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  win::SmartTempFile_t temporary(L"adv", 0);
  try {
    adventure.WriteAdvFile(temporary.Path());
  } catch (const glo::Exception_t& error) {
    win::Log(error.Message());
    return;
  }
  fil::File_t file(temporary.Path(), fil::FileIntf_t::eOpenForRead);
  const unsigned long long size = file.Size();
  if (size > 0xFFFFFFFFull) BASE_THROW(base::except::OutOfRange_t, L"The adventure file exceeds 4 GB.");
  if (xfer.FreeSpace(devicePath) < size) {
    messageBox.Ask(fxu::Text(L"IDS_GDX_48", xfer.DisplayName()), 48);
    throw glo::ExitThread_t();
  }
  progress.Phase(13, static_cast<unsigned int>(size));
  xfer.SendFile(file, devicePath, progress, cancel);
}

void DiscoverAdventures(const DeviceXferIntf_t& xfer, std::vector<glo::SmartPtr_t<adv::Adventure_t>>& out) {
  out.clear();
  std::vector<std::wstring> files;
  xfer.RecursiveFindFiles(L"Talvex/Adventures/*.ADV", files);
  for (const std::wstring& file : files) {
    try {
      win::SmartTempFile_t temporary(L"adv", 0);
      fxu::OwnTransfer_t own;
      xfer.ReceiveFile(file, temporary.Path(), own.progress, own.cancel);
      out.push_back(glo::SmartPtr_t<adv::Adventure_t>(new adv::Adventure_t(temporary.Path())));
    } catch (const adv::FailedRead_t&) {
    } catch (const glo::CommunicationsError_t&) {
    }
  }
}

void AdventureComponentFiles(const std::vector<glo::SmartPtr_t<adv::Adventure_t>>& adventures,
                             std::set<std::wstring>& out) {
  out.clear();
  for (const glo::SmartPtr_t<adv::Adventure_t>& adventure : adventures) {
    for (const auto& [dataType, path] : adventure->DeviceUserDataFiles()) {
      const std::wstring type = fxu::LowerAscii(dataType);
      if (type == fxu::LowerAscii(gcKmlOverlays) || type == fxu::LowerAscii(gcJnxOverlays)) continue;
      out.insert(fxu::UpperAscii(path));
    }
  }
}

std::wstring ReadCardIdFile(const DeviceXferIntf_t& xfer, const std::wstring& devicePath) {
  try {
    if (xfer.FileSize(devicePath) > gcMaxCardIdFileBytes) return {};
    win::SmartTempFile_t temporary(L"Id", 0);
    fxu::OwnTransfer_t own;
    xfer.ReceiveFile(devicePath, temporary.Path(), own.progress, own.cancel);
    std::ifstream in(base::string::StringWithWString(temporary.Path()), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = bytes.find('\0');
    if (end == std::string::npos) return {};
    const std::string text = bytes.substr(0, end);
    const std::wstring id = base::string::WStringWithNSString(text);
    // Text that is not UTF-8 is a damaged file.
    if (base::string::StringWithWString(id) != text) return {};
    return id;
  } catch (...) {
    return {};
  }
}

void SendCardIdFile(const DeviceXferIntf_t& xfer, const std::wstring& cardId, const std::wstring& devicePath) {
  try {
    win::SmartTempFile_t temporary(L"Id", 0);
    {
      std::ofstream out(base::string::StringWithWString(temporary.Path()), std::ios::binary | std::ios::trunc);
      const std::string text = base::string::StringWithWString(cardId);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.put('\0');
      if (!out) return;
    }
    fil::File_t file(temporary.Path(), fil::FileIntf_t::eOpenForRead);
    fxu::OwnTransfer_t own;
    xfer.SendFile(file, devicePath, own.progress, own.cancel);
  } catch (...) {
    // A card without an id file is given a new id next time.
  }
}

void AddDeviceInfoToTracksInDb(gdb::Database_t& db, const thr::CancelRequested_t& cancel,
                               const glo::Optional_t<std::wstring>& deviceName,
                               const glo::Optional_t<std::wstring>& partNumber) {
  if (!deviceName.IsKnown() && !partNumber.IsKnown()) return;
  glo::Optional_t<std::wstring> name;
  if (deviceName.IsKnown()) {
    std::wstring text = deviceName.Value();
    const std::size_t bracket = text.find(L'(');
    if (bracket != std::wstring::npos) text.erase(bracket);
    name = glo::TrimWhiteSpace(text);
  }
  std::vector<gdb::TrackId_t> keys;
  for (gdb::trk_iterator it = db.trk_begin(); it != db.trk_end(); ++it) keys.push_back(it->first);
  for (const gdb::TrackId_t& key : keys) {
    fxu::ThrowIfCancelled(cancel);
    gdb::trk_iterator entry = db.trk_find(key);
    if (entry == db.trk_end()) continue;
    gdb::Track_t track(entry->second);
    track.DeviceName(name);
    track.DevicePartNumber(partNumber);
    db.trk_update(key, track);
  }
}

}  // namespace utilities
}  // namespace gdx
