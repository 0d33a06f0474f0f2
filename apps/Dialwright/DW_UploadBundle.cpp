/*
 * Turns the designer's copy of a gauge or template into a folder for upload, holding a thumbnail,
 * a metadata file and a zip archive. Drawing happens off screen on demonstration data, which is
 * loaded on first use and then kept. The export checks the input, writes the thumbnail and
 * metadata, builds the content in a scratch folder and passes that folder to the zip step. A step
 * that fails raises one alert and returns, so each later step can rely on the earlier ones. The
 * outcome of the archive comes back through the progress monitor, whose owner is the caller of the
 * export.
 */
#include "DW_UploadBundle.h"

#include <json/json.h>
#include <sys/stat.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "BASE_File.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "DW_ZipProgressMonitor.h"
#include "FND_AtomicFile.h"
#include "GDB_Track.h"
#include "GDB_TrackTelemetry.h"
#include "GLO_Exception.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_EditableWidget.h"
#include "HUD_GaugeWriting.h"
#include "HUD_GroupComponent.h"
#include "HUD_ShareMetadata.h"
#include "HUD_ValueData.h"
#include "HUD_WidgetDock.h"
#include "KAV_TrackUtilities.h"
#include "MEASUREMENT_Units.h"
#include "OLY_DefaultValueDataMap.h"
#include "THR_Cancel.h"
#include "WIN_Folders.h"
#include "ZIP_ZipFile.h"

namespace dw_upload_bundle {

// Thumbnail widths by kind of gauge, and the inset of its drawing.
constexpr double cGraphGaugeWidth = 352;
// Both widths are upper limits: a gauge whose trimmed frame is narrower keeps its own size.
constexpr double cGaugeWidth = 320;
// Applied after scaling, so it counts in thumbnail pixels: 8 on each side takes 16 off the width
// and off the height.
constexpr double cGaugeInset = 8;

// These names go into the metadata. The export spells the same file names out again when it writes
// the files, so both places must change together.
const wchar_t* const cBundleUrl = L"data.zip";
const wchar_t* const cThumbnailUrl = L"thumbnail.png";

std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }

// Creates one folder, without its parents; the outcome is the caller's to ignore.
void MakeFolder(const std::wstring& path) { ::mkdir(Utf8(path).c_str(), 0777); }

// Takes bytes rather than text: the PNG passes through here as well, with its length given
// explicitly so that zero bytes inside it survive.
bool WriteText(const std::wstring& path, const std::string& bytes) {
  return fnd::WriteFileAtomically(Utf8(path), bytes);
}

// The JSON writer yields UTF-8 bytes; they are widened here, and the export turns them back into
// UTF-8 before writing.
std::wstring StyledJson(const Json::Value& value) { return base::string::FromUtf8(Json::StyledWriter().write(value)); }

// White space and line breaks at both ends.
std::wstring Trimmed(const std::wstring& text) {
  // Besides the ASCII blanks this holds the no-break space and the Unicode line and paragraph
  // separators.
  const wchar_t* const blanks = L" \t\n\r\v\f\u00a0\u2028\u2029";
  const auto first = text.find_first_not_of(blanks);
  // Text of nothing but blanks ends here, which keeps npos out of the length below.
  if (first == std::wstring::npos) return std::wstring();
  const auto last = text.find_last_not_of(blanks);
  // Both positions are inclusive, hence the + 1: for "  ab " first is 2 and last is 3, giving 2
  // characters.
  return text.substr(first, last - first + 1);
}

std::wstring BaseName(const std::wstring& path) {
  // A path without a slash is already the name; one ending in a slash gives an empty name.
  const auto slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring WithoutExtension(const std::wstring& name) {
  const auto dot = name.rfind(L'.');
  // Only the last extension goes: "a.b.cwg" becomes "a.b". A name whose only dot comes first, such
  // as ".cwg", stays whole instead of becoming empty.
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace dw_upload_bundle

namespace app {

// ---- Demonstration data ----

BundleDemoData_t::BundleDemoData_t(std::optional<std::wstring> path) : mPath(std::move(path)) {}

std::shared_ptr<const gdb::Track_t> BundleDemoData_t::demoTrack() {
  if (!mLoadAttempted) {
    // Set before reading, so a file that fails is not read again at every later call and the
    // warning appears once.
    mLoadAttempted = true;
    if (mPath) mTrack = ReadGpxTrack(*mPath);
    // Reached without a track both when there is no path and when reading gave nothing.
    if (!mTrack) {
      std::cerr << "WARNING: demo track at " << dw_upload_bundle::Utf8(mPath.value_or(L"(null)")) << " failed to load."
                << std::endl;
    }
  }
  return mTrack;
}

const std::list<base::location::Polyline_t>& BundleDemoData_t::demoTrackPolyline() {
  // The empty list doubles as the mark for "not computed yet". Without a track each call comes
  // through here again, but demoTrack() does not read the file a second time.
  if (mPolylines.empty()) {
    if (const auto track = demoTrack()) {
      const auto lines = gdb::LocationPolylines(*track);
      mPolylines.assign(lines.begin(), lines.end());
    }
  }
  return mPolylines;
}

std::shared_ptr<hud::GraphPointsFactoryIntf_t> BundleDemoData_t::demoGraphPointsFactory() {
  // The factory is new each time, while the track behind it is the one shared, cached object.
  return std::make_shared<gdb::TrackGraphPointsFactory_t>(demoTrack());
}

BundleDemoData_t& BundleDemoData() {
  static BundleDemoData_t data([]() -> std::optional<std::wstring> {
    const std::wstring path = win::AppResourcePath(L"demo_track.gpx");
    // An empty path means the resource was not found. Turning it into "no path" makes demoTrack()
    // skip the read and log "(null)".
    if (path.empty()) return std::nullopt;
    return path;
  }());
  return data;
}

std::shared_ptr<const gdb::Track_t> ReadGpxTrack(const std::wstring& path) {
  thr::CancelRequestedFunctor_t neverCancel;
  // Held as a shared pointer to const, because the cache and the graph factories use the same
  // track and none of them may change it.
  return std::shared_ptr<const gdb::Track_t>(kav::ReadGpxTrack(path, neverCancel));
}

const hud::ValueDataMap_t& ThumbnailValueMap() {
  // Built once, so a later change of the user's units does not reach gauge thumbnails;
  // FeedTemplateDemoData builds its map anew instead.
  static const hud::ValueDataMap_t values = oly::DefaultValueDataMap(measurement::Units());
  return values;
}

// ---- Thumbnails ----

double GaugeThumbnailScale(double trimmedWidth, bool hasGraph) {
  namespace here = dw_upload_bundle;
  // With a graph, a trimmed width of 704 gives 352 / 704 = 0.5. Without one, a width of 300 is
  // under 320 and gives 1, as does a width of 0, so nothing is divided by zero.
  const double limit = hasGraph ? here::cGraphGaugeWidth : here::cGaugeWidth;
  return trimmedWidth > limit ? limit / trimmedWidth : 1.0;
}

// Works on the view itself: its selection is cleared and a gauge keeps the demonstration data
// afterwards, so callers should pass a copy. The image is sized from the trimmed frame, but the
// whole frame is drawn, shifted so that the trimmed part falls into the image.
std::optional<cg::Image_t> MakeThumbnailImage(hud::View_t* view, hud::ValueDataType_t type,
                                              const cg::Image_t* background, BundleDemoData_t& demo) {
  namespace here = dw_upload_bundle;
  if (auto* gauge = dynamic_cast<hud::EditableWidget_t*>(view)) {
    gauge->DeselectAll();
    const hud::ValueDataMap_t& values = ThumbnailValueMap();
    const auto found = values.find(type);
    // A type missing from the map shows a default value; the full map is handed over either way.
    gauge->ValueData(found == values.end() ? hud::ValueData_t() : found->second, values);
    gauge->GraphData(demo.demoGraphPointsFactory(), measurement::Units());
    gauge->Track(demo.demoTrackPolyline());
    const base::graphics::Rect_t frame = gauge->Frame();
    const base::graphics::Rect_t trimmed = gauge->TrimmedFrame(frame);
    const double s = GaugeThumbnailScale(trimmed.width, gauge->Group().HasGraph());
    // Whole pixels covering the scaled size; a rounding error of the scale adds none.
    const int width = static_cast<int>(std::ceil(trimmed.width * s - 1e-6));
    const int height = static_cast<int>(std::ceil(trimmed.height * s - 1e-6));
    // An empty trimmed frame has no picture, and an image of no size is not created.
    if (width <= 0 || height <= 0) return std::nullopt;
    cg::Image_t image(width, height);
    {
      // The context draws into the image and the renderer into the context. The block ends both,
      // renderer first, before the image is returned.
      cg::Context_t context(image);
      graphics::Renderer_t renderer(&context, base::graphics::Size_t(width, height));
      // Moves the trimmed corner to the image's origin. With s = 0.5, a 700 x 400 frame and a
      // trimmed frame of 640 x 320 at (10, 20), the image is 320 x 160 and this rectangle is (-5,
      // -10, 350, 200); the inset then makes it (3, -2, 334, 184).
      base::graphics::Rect_t rect(-trimmed.x * s, -trimmed.y * s, frame.width * s, frame.height * s);
      rect = base::graphics::Rect_t(rect.x + here::cGaugeInset, rect.y + here::cGaugeInset,
                                    rect.width - 2 * here::cGaugeInset, rect.height - 2 * here::cGaugeInset);
      gauge->Draw(renderer, rect);
      renderer.CompleteDrawing();
    }
    return image;
  }
  // A template is given no data here: it draws what FeedTemplateDemoData or another caller handed
  // it before.
  if (auto* dock = dynamic_cast<hud::WidgetDock_t*>(view)) {
    dock->DeselectAll();
    cg::Image_t image(cTemplateThumbnailWidth, cTemplateThumbnailHeight);
    {
      cg::Context_t context(image);
      const base::graphics::Rect_t rect(0, 0, cTemplateThumbnailWidth, cTemplateThumbnailHeight);
      if (background && !background->Empty()) {
        context.DrawImage(*background, {{rect.x, rect.y}, {rect.width, rect.height}});
      }
      graphics::Renderer_t renderer(&context, rect.Size());
      dock->Draw(renderer, rect);
      renderer.CompleteDrawing();
    }
    return image;
  }
  // Also the answer for a null view, since both casts then give null.
  return std::nullopt;
}

void OutlineThumbnail(cg::Image_t& image) {
  cg::Context_t context(image);
  context.SetStrokeColor({0, 0, 0, 1});
  context.SetLineWidth(1);
  context.NewPath();
  // A line of width 1 is centred on its path, so the half-point offset makes it cover whole
  // pixels: at 320 wide the path runs from 0.5 to 319.5 and fills columns 0 and 319.
  context.AddRect({{0.5, 0.5}, {image.Width() - 1.0, image.Height() - 1.0}});
  context.StrokePath();
}

void FeedTemplateDemoData(hud::View_t& view, BundleDemoData_t& demo) {
  auto* dock = dynamic_cast<hud::WidgetDock_t*>(&view);
  // A gauge leaves here unchanged; MakeThumbnailImage supplies its data.
  if (!dock) return;
  dock->ValueDataMap(oly::DefaultValueDataMap(measurement::Units()));
  dock->GraphData(demo.demoGraphPointsFactory(), measurement::Units());
  dock->Track(demo.demoTrackPolyline());
}

// ---- Input ----

std::vector<std::wstring> ParseTags(const std::optional<std::wstring>& tags) {
  std::vector<std::wstring> parsed;
  if (!tags) return parsed;
  std::wstring::size_type start = 0;
  while (true) {
    const auto comma = tags->find(L',', start);
    // "a, b,," gives "a", "b", "" and "". After a comma at the very end, start equals the length,
    // which substr accepts and answers with empty text.
    parsed.push_back(dw_upload_bundle::Trimmed(tags->substr(start, comma == std::wstring::npos ? comma : comma - start)));
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  return parsed;
}

bool ValidateInputData(const std::wstring& name, const BundleAlert_t& alert) {
  if (name.empty()) {
    alert(L"Name cannot be empty", std::nullopt);
    return false;
  }
  // The name becomes a folder beside others in the output folder: it must stay one. The
  // gauge writer takes "\\" for a separator as well, so a name holding one would put the
  // gauge's files into other folders, outside the bundle or even the output folder.
  if (name == L"." || name == L".." || name.find_first_of(L"/\\") != std::wstring::npos ||
      name.find(L'\0') != std::wstring::npos) {
    alert(L"Name is not a valid folder name.", std::nullopt);
    return false;
  }
  return true;
}

bool ValidateOutputFolder(const std::wstring& path, const BundleAlert_t& alert) {
  if (path.empty()) {
    alert(L"Output folder is empty.", std::nullopt);
    return false;
  }
  struct stat info {};
  // stat follows symbolic links, so a link to a folder is accepted. Write permission is not tested
  // here; lacking it shows up when the first file is written.
  if (::stat(dw_upload_bundle::Utf8(path).c_str(), &info) != 0) {
    alert(L"Output folder does not exist.", std::nullopt);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    alert(L"Output folder path is not a folder.", std::nullopt);
    return false;
  }
  return true;
}

// ---- Export ----

void ExportUploadBundle(const UploadBundleFields_t& fields, hud::View_t* copy, const std::optional<cg::Image_t>& thumbnail,
                        const BundleAlert_t& alert, std::unique_ptr<ZipProgressMonitor_t>& monitor) {
  namespace here = dw_upload_bundle;
  // The second check runs only if the first passed, so the user sees one alert at a time.
  if (!ValidateInputData(fields.name, alert) || !ValidateOutputFolder(fields.outputFolderPath, alert)) return;
  const std::wstring& name = fields.name;
  // Trailing slashes are dropped before joining: "/out//" becomes "/out". The size test keeps a
  // lone "/" from becoming empty.
  std::wstring output = fields.outputFolderPath;
  while (output.size() > 1 && output.back() == L'/') output.pop_back();
  const std::wstring bundle = output + L"/" + name;
  // The result is ignored because the folder may exist from an earlier export. If it could not be
  // made, writing the thumbnail fails next and raises the alert.
  here::MakeFolder(bundle);

  // A missing thumbnail and an empty one both lead to no bytes, and so to the same alert as a
  // failed write.
  const std::vector<uint8_t> png = thumbnail && !thumbnail->Empty() ? cg::EncodePNG(*thumbnail) : std::vector<uint8_t>();
  if (png.empty() ||
      !here::WriteText(bundle + L"/thumbnail.png", std::string(reinterpret_cast<const char*>(png.data()), png.size()))) {
    alert(L"Failed to write thumbnail", std::nullopt);
    return;
  }

  auto* gauge = dynamic_cast<hud::EditableWidget_t*>(copy);
  auto* dock = gauge ? nullptr : dynamic_cast<hud::WidgetDock_t*>(copy);
  const std::vector<std::wstring> parsed = ParseTags(fields.tags);
  const hud::share::Tags_t tags(parsed.begin(), parsed.end());

  const std::wstring scratch = bundle + L"/temp";
  // An export that failed earlier leaves its scratch folder behind; its files must not end up in
  // this archive.
  base::file::RemoveDirectory(scratch);
  here::MakeFolder(scratch);
  const std::wstring content = scratch + L"/" + name;
  // Collects what the reader says about custom widgets; on success it becomes the informative text
  // of the final alert.
  std::wostringstream messages;

  if (gauge) {
    const auto metadata = hud::share::MakeGaugeBundleMetadata(fields.guid, fields.owner, name, fields.description, tags,
                                                             here::cBundleUrl, here::cThumbnailUrl, *gauge);
    // Written beside the archive rather than into the scratch folder, so the metadata is not part
    // of the zip.
    if (!here::WriteText(bundle + L"/metadata.json",
                         here::Utf8(here::StyledJson(hud::share::MakeUploadJsonForGaugeBundleMetadata(metadata))))) {
      alert(L"Failed to write metadata file.", std::nullopt);
      return;
    }
    // A copy is written: writing points its pictures to the new folder.
    hud::EditableWidget_t written(*gauge);
    if (!oly::WriteWidget(written, content, name + L".cwg")) {
      alert(L"Failed to write out gauge bundle", std::nullopt);
      return;
    }
  } else if (dock) {
    const auto metadata = hud::share::MakeTemplateBundleMetadata(fields.guid, fields.owner, name, fields.description,
                                                                tags, dock->Category(), here::cBundleUrl,
                                                                here::cThumbnailUrl);
    if (!here::WriteText(bundle + L"/metadata.json",
                         here::Utf8(here::StyledJson(hud::share::MakeUploadJsonForTemplateBundleMetadata(metadata))))) {
      alert(L"Failed to write metadata file.", std::nullopt);
      return;
    }
    base::file::CreateDirectory(content);
    if (!dock->Serialize(content + L"/" + name + L".cwt", true)) {
      alert(L"Failed to write out template bundle", std::nullopt);
      return;
    }
    const std::list<std::wstring> custom = dock->CustomWidgetFilePaths();
    if (!custom.empty() && !base::file::CreateDirectory(content + L"/Widgets")) {
      alert(L"Failed to create custom widgets folder.", std::nullopt);
      return;
    }
    // Each custom widget gets a folder of its own: "/x/Speed.cwg" goes to "Widgets/Speed" as
    // "Speed.cwg".
    for (const std::wstring& path : custom) {
      std::unique_ptr<hud::EditableWidget_t> widget = hud::ReadEditableWidget(path, messages);
      if (!widget) {
        // The stream is shared by all the widgets, so this text can also hold messages about those
        // read before.
        alert(L"Failed to read in widget: " + path, messages.str());
        return;
      }
      const std::wstring fileName = here::BaseName(path);
      if (!oly::WriteWidget(*widget, content + L"/Widgets/" + here::WithoutExtension(fileName), fileName)) {
        alert(L"Failed to write out widget: " + fileName, std::nullopt);
        return;
      }
    }
  }

  ZipUploadBundle(content, name, bundle + L"/data.zip", scratch, messages.str(), alert, monitor);
}

void ZipUploadBundle(const std::wstring& content, const std::wstring& name, const std::wstring& archive,
                     const std::wstring& scratch, const std::wstring& successNote, const BundleAlert_t& alert,
                     std::unique_ptr<ZipProgressMonitor_t>& monitor) {
  // An archive from an earlier export goes first; at a first export there is none, so the result
  // is not looked at.
  base::file::Remove(archive);
  // Exceptions of other types than the one caught below pass on to the caller.
  try {
    zip::ZipFile_t zipFile(archive);
    zipFile.AddDirectory(content, name, L"*");
    // Captures copies, because the monitor lives on in the caller's pointer after this function's
    // arguments are gone. Assigning it destroys the monitor of the previous export.
    monitor = std::make_unique<ZipProgressMonitor_t>([alert, scratch, successNote](bool done) {
      if (done) {
        base::file::RemoveDirectory(scratch);
        alert(L"Success!", successNote);
      } else {
        // The scratch folder stays after a failure, until the next export to the same bundle
        // removes it.
        alert(L"Failed to zip overlay data", std::nullopt);
      }
    });
    // The zip file gets a plain pointer; the caller's unique_ptr owns the monitor and keeps it
    // alive beyond the zip file, which is local to this block.
    zipFile.mProgressMonitor = monitor.get();
    zipFile.Zip();
  } catch (const base::except::Exception_t& e) {
    // The zip layer's own errors, and those of the file layer beneath it (a source that
    // cannot be read), end the export with their names.
    alert(L"Exception " + base::string::FromUtf8(e.ExceptionName()) + L" was thrown while zipping. More info: " +
              e.Message(),
          std::nullopt);
  }
}

}  // namespace app
