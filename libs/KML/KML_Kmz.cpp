/*
 * Packs ground overlays into a KMZ in stages: WriteKmzFile has WriteDocument put the KML text into
 * a staging folder, queues that file and the usable images in one archive object, and calls Zip
 * last. An error thrown on the way therefore leaves before Zip is reached. Both WriteDocument
 * forms end in the stream version, which fills a document object, writes it and checks the stream
 * before and after.
 */
#include "KML_Kmz.h"

#include <fstream>
#include <memory>

#include "BASE_Path.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_SideFileFolders.h"
#include "KML_Exception.h"
#include "KML_PrivateFolder.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "ZIP_ZipFile.h"

namespace kml {

namespace kml_kmz {

// The folder inside the archive of an image: what lies between the first "<base>/" and the
// file's name; empty when the path does not hold "<base>/".
std::wstring ArchiveFolder(const std::wstring& image, const std::wstring& baseFolder) {
  const std::wstring marker = baseFolder + L"/";
  const size_t at = image.find(marker);
  if (at == std::wstring::npos) return std::wstring();
  const std::wstring rest = image.substr(at + marker.size());
  // With base "Trail", ".../Trail/files/map.png" leaves "files/map.png"; the name starts at 6, so
  // the result is "files/". An image directly in "Trail" gives an empty folder.
  const size_t name = rest.find(base::file::Path_t(image).BaseExtension());
  return name == std::wstring::npos ? rest : rest.substr(0, name);
}

bool IsRegularFile(const std::wstring& path) {
  try {
    // A check that throws counts as no, so WriteKmzFile leaves that one image out instead of
    // giving up the archive.
    return win::FileExists(path) && !win::DirectoryExists(path);
  } catch (...) {
    return false;
  }
}

}  // namespace kml_kmz

void WriteKmzFile(const std::wstring& baseFolder, const GroundOverlayMap_t& overlays, const std::wstring& archivePath) {
  zip::ZipFile_t archive(archivePath);
  archive.mOverwriteExisting = true;
  // Lives until the function returns, so "doc.kml" is still on disk while Zip runs; its destructor
  // then removes the folder.
  PrivateFolder_t staging;
  const std::wstring document = staging.Path() + L"doc.kml";
  WriteDocument(document, baseFolder, overlays);
  archive.AddFile(document, L"");
  for (const auto& [key, overlay] : overlays) {
    const std::wstring image = win::NormalizePath(overlay.ImagePath());
    if (!overlay.HasValidImage() || !kml_kmz::IsRegularFile(image)) continue;
    archive.AddFile(image, kml_kmz::ArchiveFolder(image, baseFolder));
  }
  archive.Zip();
}

void WriteDocument(const std::wstring& path, const std::wstring& baseFolder, const GroundOverlayMap_t& overlays) {
  std::unique_ptr<std::ofstream> out = win::CreateOutputFileStream(path);
  WriteDocument(*out, baseFolder, overlays, path);
}

void WriteDocument(std::ofstream& out, const std::wstring& baseFolder, const GroundOverlayMap_t& overlays,
                   const std::wstring& path) {
  if (!out) BASE_THROW(Exception_t, L"Cannot write " + path);
  Document2x_t document;
  // Comes before Write, so an overlay rejected here throws with nothing yet put into the stream.
  document.GetKmlGroundOverlay(baseFolder, overlays);
  document.FilePath(path);
  document.Write(out);
  if (out.fail()) BASE_THROW(Exception_t, L"Cannot write " + path);
}

std::wstring KmzFileName(const gdb::KmlOverlayDataId_t& key) { return key.Name().Str() + L".kmz"; }

std::wstring KmzFileWritePath(const gdb::KmlOverlayDataId_t& key, const std::wstring& folder) {
  const std::wstring name = gdb::PlainFileName(key.Name().Str());
  return win::NormalizePath(win::NormalizePath(folder) + L"/" + name + L"/" + name + L".kmz");
}

}  // namespace kml
