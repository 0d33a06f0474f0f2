// Importing KML files and KMZ archives into a geodata database: their ground overlays as
// one KML overlay file entry (the images they use kept in the entry's folder), and, for
// the complete import, the rest of their contents as user data through GPX 1.1.
//
// The entry is named by the file's base name, which must be one plain file name; an
// entry of that name already in the database refuses the import before anything is
// unpacked, moved or deleted, so a second import never touches the first one's folder.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "GDB_KmlOverlayData.h"
#include "GLO_Optional.h"

namespace gdb {
class Database_t;
}  // namespace gdb

namespace kml {

struct ImportFileSuccessStatus_t {
  // Set when an overlay file entry was inserted.
  glo::Optional_t<gdb::KmlOverlayDataId_t> entryKey;
  std::vector<std::wstring> warnings;

  void AppendToWarnings(const std::wstring& warning) { warnings.push_back(warning); }
  void AppendToWarnings(const std::vector<std::wstring>& more) {
    warnings.insert(warnings.end(), more.begin(), more.end());
  }
};

// The root (which should end with "/") directly followed by the file's base name and "/",
// normalised.
std::wstring UnzipDestinationPath(const std::wstring& path, const std::wstring& root);
// The root, the base name, "/" and the file's name, normalised.
std::wstring KmzFileImportPath(const std::wstring& path, const std::wstring& root);

// Imports the ground overlays of the KML file or KMZ archive as one overlay file entry
// (one undoable change). `remoteFolderName` (callers pass gdb::gcKmlOverlaysFolder) names
// the workspace folder of images still to be fetched; `keep` lists files to keep in the
// entry's folder besides the images used. Throws InvalidKmlFile_t: the localised
// "IDS_CRL_CANNOT_FIND_FILE" for an empty path, the reader's own error, or the localised
// "IDS_CRL_CANNOT_IMPORT_FILE" for anything else; the database is then unchanged.
ImportFileSuccessStatus_t ImportImagery(const std::wstring& path, const std::wstring& remoteFolderName,
                                        gdb::Database_t& database, const std::wstring& root,
                                        const std::set<std::wstring>& keep);

// ImportImagery (keeping no extra file) and the file's placemarks as waypoints and tracks
// through "KML22toGPX11.xsl" and the GPX reader. Content the conversion cannot handle
// keeps the ground overlays and adds the localised "IDS_KML_DATA_WARNING" of table "kml".
// Any other failure throws as ImportImagery does and leaves the database as it was: the
// user data is read aside first and taken over only with the overlays.
ImportFileSuccessStatus_t ImportImageryAndUserData(const std::wstring& path, const std::wstring& remoteFolderName,
                                                   gdb::Database_t& database, const std::wstring& root);

}  // namespace kml
