// One KML document as far as the program uses KML: its ground overlays (KML 2.2 elements),
// the file it is written to, a name and the warnings met while reading it. It converts
// between those elements and the ground overlays of the geodata database, and writes
// itself as a KML 2.2 file whose root is a Document holding the GroundOverlay elements.
#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GDB_KmlGroundOverlay.h"
#include "KML_Elements.h"

namespace kml {

using GroundOverlayMap_t = std::map<gdb::KmlGroundOverlayId_t, gdb::KmlGroundOverlay_t>;

class DocumentIntf_t {
 public:
  virtual ~DocumentIntf_t();
  // No ground overlays.
  virtual bool Empty() const = 0;
  virtual const std::wstring& Name() const = 0;
  // Writes the document to its file path; `out` must be a file stream open on that path.
  virtual void Write(std::ofstream& out) = 0;
  // Replaces the overlays by the conversion of the map's overlays, in key order; links to
  // images are written relative to the folder named `baseFolder`. gdb::InvalidOverlay_t
  // for an overlay with an icon but neither image path nor link.
  virtual void GetKmlGroundOverlay(const std::wstring& baseFolder, const GroundOverlayMap_t& overlays) = 0;
  // Appends one database overlay per usable element, in document order, and adds the
  // normalised paths of the local image files they use to `images`. `kmlPath` is the KML
  // file the links are relative to; `remoteFolder` (relative to the workspace) receives
  // the images of links that name a URL.
  virtual void BuildKmlGroundOverlay(std::vector<gdb::KmlGroundOverlay_t>& overlays, std::set<std::wstring>& images,
                                     const std::wstring& kmlPath, const std::wstring& remoteFolder) const = 0;
  virtual std::vector<kml22::GroundOverlay_t> GroundOverlays() const = 0;
  virtual const std::vector<std::wstring>& Warnings() const = 0;
  virtual void AddWarnings(const std::vector<std::wstring>& warnings) = 0;
  virtual void AddWarning(const std::wstring& warning) = 0;
};

class Document2x_t : public DocumentIntf_t {
 public:
  // Empty, for writing; named by the localised "IDS_KML_DEFAULT_DOC_NAME" of table "kml".
  Document2x_t();
  // From a reader: the overlays in order; the name is that of the first document with a
  // name, else the base name of `path`, else the default name, with the characters that
  // file names cannot hold removed.
  Document2x_t(const std::wstring& path, const std::vector<kml22::Document_t>& documents,
               const std::vector<kml22::GroundOverlay_t>& overlays);

  bool Empty() const override { return mGroundOverlays.empty(); }
  const std::wstring& Name() const override { return mName; }
  void FilePath(const std::wstring& path) { mFilePath = path; }
  const std::wstring& FilePath() const { return mFilePath; }
  void Write(std::ofstream& out) override;
  void GetKmlGroundOverlay(const std::wstring& baseFolder, const GroundOverlayMap_t& overlays) override;
  void BuildKmlGroundOverlay(std::vector<gdb::KmlGroundOverlay_t>& overlays, std::set<std::wstring>& images,
                             const std::wstring& kmlPath, const std::wstring& remoteFolder) const override;
  std::vector<kml22::GroundOverlay_t> GroundOverlays() const override { return mGroundOverlays; }
  const std::vector<std::wstring>& Warnings() const override { return mWarnings; }
  void AddWarnings(const std::vector<std::wstring>& warnings) override;
  void AddWarning(const std::wstring& warning) override { mWarnings.push_back(warning); }

 private:
  std::vector<kml22::GroundOverlay_t> mGroundOverlays;
  std::wstring mFilePath;
  std::wstring mName;
  std::vector<std::wstring> mWarnings;
};

}  // namespace kml
