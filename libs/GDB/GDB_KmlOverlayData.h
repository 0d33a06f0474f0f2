// The record of one imported KML or KMZ file: the keys of its ground overlays (kept in
// the database's own table), the area it covers, the folder that holds its files (the
// kept KML or KMZ file and its images), how many of its images must be downloaded and
// whether all downloads have settled, when it was added, its draw order among the map
// overlays and its extension records.
//
// Stream form: the box (with altitude flags below data version 144); the folder path in
// the workspace form (in the stream's current encoding); u32 downloadable count; downloads
// finished; the added time (optional, i32 seconds since 1970); u32 key count and the keys
// as narrow texts in key order; from data version 147 the draw order (i32); from 188 the
// extensions.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "GDB_Extensions.h"
#include "GDB_Key.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_Name.h"
#include "GEO_Box.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct OldOverlayData_t;
class OldOverlayDataId_t;

class KmlOverlayData_t {
 public:
  using GroundOverlayIds_t = std::set<KmlGroundOverlayId_t>;
  using GroundOverlayList_t = std::vector<std::pair<KmlGroundOverlayId_t, KmlGroundOverlay_t>>;

  static constexpr int32_t gcDefaultDrawOrder = 20;

  // No ground overlays, the empty box, no folder, downloads not finished.
  KmlOverlayData_t() = default;
  // The keys of the ground overlays (each once), the box and folder as given, the
  // number of downloadable ground overlays, and downloads finished unless one of them is
  // not started or started (state below 2).
  KmlOverlayData_t(GroundOverlayList_t const& groundOverlays, geo::Box_t const& box, std::wstring const& folderPath);
  // From an overlay record of an older record file. A record that carries raster-tile
  // metadata belongs to a raster-tile overlay: a failed assertion.
  explicit KmlOverlayData_t(OldOverlayData_t const& old);

  GroundOverlayIds_t const& GroundOverlays() const { return mGroundOverlays; }
  geo::Box_t const& Box() const { return mBox; }
  void Box(geo::Box_t const& box) { mBox = box; }
  std::wstring const& FolderPath() const { return mFolderPath; }
  void FolderPath(std::wstring const& path) { mFolderPath = path; }
  uint32_t DownloadableCount() const { return mDownloadableCount; }
  bool DownloadsFinished() const { return mDownloadsFinished; }
  void DownloadsFinished(bool finished) { mDownloadsFinished = finished; }
  glo::Optional_t<glo::Time_t> const& AddedTime() const { return mAddedTime; }
  void AddedTime(glo::Optional_t<glo::Time_t> const& time) { mAddedTime = time; }
  int32_t DrawOrder() const { return mDrawOrder; }
  void DrawOrder(int32_t order) { mDrawOrder = order; }
  Extensions_t const& Extensions() const { return mExtensions; }
  Extensions_t& Extensions() { return mExtensions; }

  // The same overlay for a merge: equal non-empty boxes and the same ground-overlay
  // keys. The ground overlays' contents and every other field are not compared.
  bool equal(KmlOverlayData_t const& other) const;

  // Deletes the overlay's folder with everything in it, never throwing. Only a folder
  // inside one of the workspace's folders is deleted (never the workspace or one of its
  // top-level folders, never anything outside; a link in its place is removed itself),
  // and not while it holds, is or lies inside a folder of `foldersInUse` (the folders of
  // the other overlays that stay). The record is unchanged.
  void CleanupFilesOnDisk() const { CleanupFilesOnDisk(std::vector<std::wstring>()); }
  void CleanupFilesOnDisk(std::vector<std::wstring> const& foldersInUse) const;

  // A damaged record leaves this one unchanged and the stream failed. Write throws
  // base::except::OutOfRange_t for an added time beyond the signed 32-bit range or more
  // keys than a u32 counts.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  GroundOverlayIds_t mGroundOverlays;
  geo::Box_t mBox;
  std::wstring mFolderPath;
  uint32_t mDownloadableCount = 0;
  bool mDownloadsFinished = false;
  glo::Optional_t<glo::Time_t> mAddedTime;
  int32_t mDrawOrder = gcDefaultDrawOrder;
  Extensions_t mExtensions;
};

// The key of a KML overlay: its name.
class KmlOverlayDataId_t : public Key_t {
 public:
  KmlOverlayDataId_t() = default;
  explicit KmlOverlayDataId_t(Name_t const& name) : mName(name) {}
  // The old key's name as it is.
  explicit KmlOverlayDataId_t(OldOverlayDataId_t const& old);

  Name_t Name() const override { return mName; }
  // The same name, without a copy.
  Name_t const& NameRef() const { return mName; }
  // "KML overlay: " and the name's text.
  std::wstring String() const override;

  // By the name (case and surrounding white space ignored).
  bool LessThan(KmlOverlayDataId_t const& other) const { return mName.LessThan(other.mName); }
  bool operator<(KmlOverlayDataId_t const& other) const { return LessThan(other); }

  // The name; changes only when read whole.
  void Read(doc::Input_t& in) { mName.Read(in); }
  void Write(doc::Output_t& out) const { mName.Write(out); }
  // The name from the front of `bytes`, as Name_t::Decode reads it.
  bool Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion) {
    return mName.Decode(bytes, dataVersion);
  }
  // The name's stored form, as Name_t::Encode appends it.
  void Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const { mName.Encode(to, dataVersion); }

 private:
  gdb::Name_t mName;
};

}  // namespace gdb
