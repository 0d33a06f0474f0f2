// The upload bundle of the overlay-sharing service, as the designer's bundle builder makes
// it from its copy of a gauge or template: the thumbnail drawn with demonstration data (a
// track read from the GPX resource "demo_track"), the checks of the user's input, and the
// export into the folder "<name>" of the chosen output folder holding "thumbnail.png",
// "metadata.json" and "data.zip". Alerts go to a function the caller gives. No window is
// needed; main thread only.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BASE_Location.h"
#include "HUD_Manipulation.h"
#include "HUD_ValueDataType.h"

namespace cg {
class Image_t;
}
namespace gdb {
class Track_t;
}
namespace hud {
class GraphPointsFactoryIntf_t;
class View_t;
}  // namespace hud

namespace app {

class ZipProgressMonitor_t;

// ---- Demonstration data ----

// The demonstration track of bundle thumbnails, read once from a GPX file, its polylines
// and graph points factories over it.
class BundleDemoData_t {
 public:
  // `path`: the GPX file (none: the resource is missing).
  explicit BundleDemoData_t(std::optional<std::wstring> path);
  // The first track of the file in the database's track order, read at the first call
  // only; none when that failed (logged once: "WARNING: demo track at <path> failed to
  // load.").
  std::shared_ptr<const gdb::Track_t> demoTrack();
  // The track's polylines, computed again while they come out empty.
  const std::list<base::location::Polyline_t>& demoTrackPolyline();
  // A new factory over the demonstration track at every call.
  std::shared_ptr<hud::GraphPointsFactoryIntf_t> demoGraphPointsFactory();

 private:
  std::optional<std::wstring> mPath;
  bool mLoadAttempted = false;
  std::shared_ptr<const gdb::Track_t> mTrack;
  std::list<base::location::Polyline_t> mPolylines;
};

// The program's demonstration data, over the resource "demo_track.gpx".
BundleDemoData_t& BundleDemoData();
// The first track of a GPX 1.1 file, or none.
std::shared_ptr<const gdb::Track_t> ReadGpxTrack(const std::wstring& path);
// The default value map in the user's units as it was at the first call.
const hud::ValueDataMap_t& ThumbnailValueMap();

// ---- Thumbnails ----

inline constexpr int cTemplateThumbnailWidth = 512;
inline constexpr int cTemplateThumbnailHeight = 288;

// The scale of a gauge's thumbnail: its trimmed frame is brought down to 352 points wide
// with a graph, 320 without; never enlarged.
double GaugeThumbnailScale(double trimmedWidth, bool hasGraph);

// The thumbnail of the builder's copy: a gauge (hud::EditableWidget_t) at its trimmed size
// and scale, showing the value of `type`; a template (hud::WidgetDock_t) at 512 x 288 over
// the background stretched to that size (transparent without one). None for anything else.
std::optional<cg::Image_t> MakeThumbnailImage(hud::View_t* view, hud::ValueDataType_t type,
                                              const cg::Image_t* background, BundleDemoData_t& demo);
// Strokes the one-point black outline of the builder's preview inside the image's edge.
void OutlineThumbnail(cg::Image_t& image);
// Hands a template the demonstration values, graph data and track (when the builder is
// shown for it).
void FeedTemplateDemoData(hud::View_t& view, BundleDemoData_t& demo);

// ---- Input ----

// Alerts: the message and the informative text (none: no such text).
using BundleAlert_t = std::function<void(const std::wstring& message, const std::optional<std::wstring>& info)>;

// The tags split at every ",", each trimmed of white space and line breaks; empty pieces
// stay. No text: no tags.
std::vector<std::wstring> ParseTags(const std::optional<std::wstring>& tags);
// The name is not empty and can name one folder: no "/" or "\\", no NUL, not "." or "..".
bool ValidateInputData(const std::wstring& name, const BundleAlert_t& alert);
bool ValidateOutputFolder(const std::wstring& path, const BundleAlert_t& alert);

// ---- Export ----

struct UploadBundleFields_t {
  std::wstring name;
  std::wstring description;
  std::optional<std::wstring> tags;
  std::wstring owner;
  std::wstring guid;
  std::wstring outputFolderPath;
};

// Writes the bundle of the copy (a gauge or a template) into the output folder. Each
// failure is alerted and ends the export; what was written until then stays. The zip's
// monitor is kept in `monitor` until the next export.
void ExportUploadBundle(const UploadBundleFields_t& fields, hud::View_t* copy, const std::optional<cg::Image_t>& thumbnail,
                        const BundleAlert_t& alert, std::unique_ptr<ZipProgressMonitor_t>& monitor);

// The zip step of the export: the archive of `content` with every entry below `name`;
// on success the scratch folder goes and "Success!" is alerted with the note, on a failure
// of the writer "Failed to zip overlay data"; an error thrown out of the writer is alerted
// as "Exception <name> was thrown while zipping. More info: <message>".
void ZipUploadBundle(const std::wstring& content, const std::wstring& name, const std::wstring& archive,
                     const std::wstring& scratch, const std::wstring& successNote, const BundleAlert_t& alert,
                     std::unique_ptr<ZipProgressMonitor_t>& monitor);

}  // namespace app
