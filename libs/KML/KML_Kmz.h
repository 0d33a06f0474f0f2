// Writing the ground overlays of one KML overlay file entry as a KMZ archive ("doc.kml"
// and the overlays' images), writing KML documents, and the names of entry archives.
#pragma once

#include <iosfwd>
#include <string>

#include "KML_Document.h"

namespace gdb {
class KmlOverlayDataId_t;
}  // namespace gdb

namespace kml {

// Writes "doc.kml" (links relative to the folder named `baseFolder`, which holds the
// entry's images) and every overlay image that exists, under its folder below
// `baseFolder` ("files/" and so on; at the root when it lies elsewhere). "doc.kml" is
// staged in a private temporary folder, so archives can be written at the same time.
// gdb::InvalidOverlay_t for an overlay whose image cannot be located and the zip layer's
// errors pass on; the archive is written only when everything before succeeded.
void WriteKmzFile(const std::wstring& baseFolder, const GroundOverlayMap_t& overlays, const std::wstring& archivePath);

// Writes the overlays as a KML document to the file (created or emptied first); an empty
// map leaves the file empty. Throws kml::Exception_t when the file cannot be written.
void WriteDocument(const std::wstring& path, const std::wstring& baseFolder, const GroundOverlayMap_t& overlays);
// The same through a file stream open on `path`.
void WriteDocument(std::ofstream& out, const std::wstring& baseFolder, const GroundOverlayMap_t& overlays,
                   const std::wstring& path);

// The key's name followed by ".kmz".
std::wstring KmzFileName(const gdb::KmlOverlayDataId_t& key);
// The normalised folder, "/", the key's name, "/" and KmzFileName; the name is made one
// plain file name (gdb::PlainFileName), so no key leads the path out of the folder.
std::wstring KmzFileWritePath(const gdb::KmlOverlayDataId_t& key, const std::wstring& folder);

}  // namespace kml
