#include "KML_Import.h"

#include <algorithm>

#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_DatabaseMerge.h"
#include "GDB_Name.h"
#include "GDB_Registry.h"
#include "GDB_SideFileFolders.h"
#include "GLO_XmlTransformer.h"
#include "KML_Document.h"
#include "KML_Exception.h"
#include "KML_Reader.h"
#include "THR_Cancel.h"
#include "WIN_Error.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"
#include "WIN_ResourceString.h"
#include "WIN_TempFile.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Exception.h"

namespace kml {

namespace kml_import {

std::wstring Text(const wchar_t* table, const wchar_t* key) { return win::ResourceString(table, key, __FILE__, __LINE__); }

[[noreturn]] void CannotImport() { BASE_THROW(InvalidKmlFile_t, Text(L"crl", L"IDS_CRL_CANNOT_IMPORT_FILE")); }

// The overlays read from a file, ready to be inserted.
struct Prepared_t {
  bool any = false;
  gdb::KmlOverlayDataId_t key;
  gdb::KmlOverlayData_t entry;
  GroundOverlayMap_t groundOverlays;
  std::vector<std::wstring> warnings;
};

// The base name of a file to import, refused unless it is one plain file name.
std::wstring PlainBaseName(const std::wstring& path) {
  const std::wstring base = base::file::Path_t(path).BaseName();
  if (base.empty() || base == L"." || base == L".." || gdb::PlainFileName(base) != base) CannotImport();
  return base;
}

gdb::KmlOverlayDataId_t FreeKey(const gdb::Database_t& database, const std::wstring& base) {
  gdb::KmlOverlayDataId_t key{gdb::Name_t(base)};
  if (database.kovl_find(key) != database.kovl_end()) CannotImport();
  return key;
}

bool HasParentSegment(const std::wstring& path) {
  return path == L".." || path.rfind(L"../", 0) == 0 || path.find(L"/../") != std::wstring::npos ||
         (path.size() >= 3 && path.compare(path.size() - 3, 3, L"/..") == 0);
}

std::wstring WithoutTrailingSlash(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

// Keeps the files that lie inside the destination folder and drops everything else there:
// the kept files move into a fresh folder, which then takes the destination's place. When
// a move fails, the files moved so far go back and the destination stays as it was.
void KeepOnly(const std::set<std::wstring>& files, const std::wstring& destination) {
  if (!win::DirectoryExists(destination)) return;
  if (files.empty()) {
    win::RemoveFolderAndContents(destination);
    return;
  }
  const std::wstring folder = win::NormalizePath(destination);
  const std::wstring fresh = gdb::KmlFilesPath() + base::string::FromUtf8(win::CreateGUID()) + L"/";
  win::CreateDirectoryEx(fresh);
  std::vector<std::pair<std::wstring, std::wstring>> moved;
  bool failed = false;
  for (const std::wstring& file : files) {
    if (!win::IsPathWithinFolder(file, folder)) continue;
    const std::wstring normalised = win::NormalizePath(file);
    if (normalised.compare(0, folder.size(), folder) != 0) continue;
    const std::wstring relative = normalised.substr(folder.size());
    if (relative.empty() || HasParentSegment(relative)) continue;
    const std::wstring target = fresh + relative;
    win::EnsureValidPath(target);
    if (!win::MoveFile(normalised, target)) {
      failed = true;
      break;
    }
    moved.emplace_back(normalised, target);
  }
  if (failed) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) win::MoveFile(it->second, it->first);
    win::RemoveFolderAndContents(fresh);
    return;
  }
  win::RemoveFolderAndContents(folder);
  if (!win::MoveFile(WithoutTrailingSlash(fresh), WithoutTrailingSlash(folder))) BASE_THROW(win::Error_t);
}

// `upgraded`, when not empty, is the KML file already upgraded to KML 2.2.
Prepared_t ReadGroundOverlays(const std::wstring& kmlPath, const std::wstring& base,
                              const std::wstring& remoteFolderName, const std::wstring& destination,
                              const std::set<std::wstring>& keep, const std::wstring& upgraded = std::wstring()) {
  Prepared_t prepared;
  const std::wstring networkLinkFolder = base::file::Path_t(kmlPath).Folder();
  glo::AutoPtr<DocumentIntf_t> document = upgraded.empty()
                                              ? ReadDocument(kmlPath, networkLinkFolder)
                                              : ReadUpgradedDocument(kmlPath, upgraded, networkLinkFolder);
  if (document.get() == nullptr) return prepared;

  std::vector<gdb::KmlGroundOverlay_t> overlays;
  std::set<std::wstring> files(keep);
  document->BuildKmlGroundOverlay(overlays, files, kmlPath, remoteFolderName + L"/" + base);
  KeepOnly(files, destination);

  int32_t drawOrder = gdb::KmlOverlayData_t::gcDefaultDrawOrder;
  const auto ordered = std::find_if(overlays.begin(), overlays.end(),
                                    [](const gdb::KmlGroundOverlay_t& o) { return o.DrawOrder().IsKnown(); });
  if (ordered != overlays.end()) drawOrder = std::clamp<int32_t>(ordered->DrawOrder().Value(), 0, 100);

  geo::Box_t box;
  gdb::KmlOverlayData_t::GroundOverlayList_t list;
  for (gdb::KmlGroundOverlay_t& overlay : overlays) {
    const auto& latLonBox = overlay.LatLonBox();
    if (latLonBox.IsKnown() && latLonBox.Value().North().IsKnown() && latLonBox.Value().South().IsKnown() &&
        latLonBox.Value().East().IsKnown() && latLonBox.Value().West().IsKnown()) {
      overlay.Visibility(true);
      overlay.DrawOrder(glo::Optional_t<int32_t>(drawOrder));
      box = box.Union(overlay.BoundingBox());
      const gdb::KmlGroundOverlayId_t key(win::CreateGUID());
      list.emplace_back(key, overlay);
      prepared.groundOverlays.emplace(key, overlay);
    } else {
      const std::wstring text = Text(L"crl", L"IDS_CRL_INVALID_LATLONBOX");
      document->AddWarning(overlay.Name().IsKnown() ? L"GroundOverlay:" + overlay.Name().Value() + L":" + text : text);
    }
  }
  if (overlays.empty()) return prepared;
  prepared.any = true;
  prepared.key = gdb::KmlOverlayDataId_t(gdb::Name_t(base));
  prepared.entry = gdb::KmlOverlayData_t(list, box, win::NormalizePath(destination));
  prepared.entry.DrawOrder(drawOrder);
  prepared.warnings = document->Warnings();
  return prepared;
}

void Insert(gdb::Database_t& database, Prepared_t& prepared, ImportFileSuccessStatus_t& status) {
  if (!prepared.any) return;
  database.kovl_insert_new(prepared.key, prepared.entry, prepared.groundOverlays);
  status.AppendToWarnings(prepared.warnings);
  status.entryKey = prepared.key;
}

// The KML file of the import: unpacked from the archive into the destination, or the file.
std::wstring KmlFileOf(const std::wstring& path, const std::wstring& destination) {
  const std::wstring unpacked = UnzipKmz(path, destination);
  return unpacked.empty() ? path : unpacked;
}

}  // namespace kml_import

std::wstring UnzipDestinationPath(const std::wstring& path, const std::wstring& root) {
  return win::NormalizePath(root + base::file::Path_t(path).BaseName() + L"/");
}

std::wstring KmzFileImportPath(const std::wstring& path, const std::wstring& root) {
  // The copy's folder is named by the file's base name, which the import takes as its entry's
  // key: a name the import refuses (such as "...kmz", whose base name is "..") is refused here
  // already, before a copy under it could land outside the root.
  kml_import::PlainBaseName(path);
  const base::file::Path_t file(path);
  return win::NormalizePath(root + file.BaseName() + L"/" + file.BaseExtension());
}

ImportFileSuccessStatus_t ImportImagery(const std::wstring& path, const std::wstring& remoteFolderName,
                                        gdb::Database_t& database, const std::wstring& root,
                                        const std::set<std::wstring>& keep) {
  using namespace kml_import;
  ImportFileSuccessStatus_t status;
  try {
    if (path.empty()) BASE_THROW(InvalidKmlFile_t, Text(L"crl", L"IDS_CRL_CANNOT_FIND_FILE"));
    const std::wstring base = PlainBaseName(path);
    FreeKey(database, base);
    const std::wstring destination = UnzipDestinationPath(path, root);
    const std::wstring kmlFile = KmlFileOf(path, destination);
    Prepared_t prepared = ReadGroundOverlays(kmlFile, base, remoteFolderName, destination, keep);
    Insert(database, prepared, status);
  } catch (const InvalidKmlFile_t&) {
    throw;
  } catch (...) {
    CannotImport();
  }
  return status;
}

ImportFileSuccessStatus_t ImportImageryAndUserData(const std::wstring& path, const std::wstring& remoteFolderName,
                                                   gdb::Database_t& database, const std::wstring& root) {
  using namespace kml_import;
  ImportFileSuccessStatus_t status;
  try {
    if (path.empty()) BASE_THROW(InvalidKmlFile_t, Text(L"crl", L"IDS_CRL_CANNOT_FIND_FILE"));
    const std::wstring base = PlainBaseName(path);
    FreeKey(database, base);
    const std::wstring destination = UnzipDestinationPath(path, root);
    const std::wstring kmlFile = KmlFileOf(path, destination);
    // The overlays' import removes the unpacked files: the user data is read from the
    // KML file upgraded to KML 2.2 beforehand, which also serves the overlays' read.
    win::SmartTempFile_t upgraded(L"kml", 0);
    UpgradeDocument(kmlFile, upgraded.Path());

    // The user data goes into a database of its own first, and into the caller's only
    // together with the overlays, so that a failure leaves the caller's unchanged.
    const gdb::Registry_t& settings = gdb::Registry();
    gdb::Database_t userData(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
    bool converted = true;
    try {
      win::SmartTempFile_t gpx(L"gpx", 0);
      glo::TransformXmlFile(upgraded.Path(), gpx.Path(), {L"kml", L"KML22toGPX11.xsl"});
      gpxex::ReadDatabaseFromDocument11(gpx.Path(), thr::CancelRequestedFunctor_t(), userData);
    } catch (const glo::XsltException_t&) {
      converted = false;
    } catch (const gpxex::InvalidGpxFile_t&) {
      converted = false;
    }

    Prepared_t prepared = ReadGroundOverlays(kmlFile, base, remoteFolderName, destination, {}, upgraded.Path());
    Insert(database, prepared, status);
    if (converted) {
      try {
        gdb::MergeDatabase(userData, database, false);
      } catch (...) {
        if (prepared.any) database.kovl_erase(prepared.key);
        throw;
      }
    } else {
      status.AppendToWarnings(Text(L"kml", L"IDS_KML_DATA_WARNING"));
    }
  } catch (const InvalidKmlFile_t&) {
    throw;
  } catch (...) {
    CannotImport();
  }
  return status;
}

}  // namespace kml
