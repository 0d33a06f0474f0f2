/*
 * Draws the pictures behind the clip strip's items and packs them into finished items. For a clip,
 * sourceForClip first copies what the drawing needs; initWithClipSource then works from that copy
 * alone, taking a frame through ClipPicture and composing it with badge and length in
 * DrawClipPicture. The direct and the background entry points share this path and differ in where
 * the drawing runs. The drop hint and the filler are built without a clip. The GPS badge images
 * are the state kept between calls, loaded once for the process.
 */
#include "PROJECT_ClipPreviewImage.h"

#include <cmath>
#include <mutex>
#include <optional>

#include "AV_Asset.h"
#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_TaskPool.h"
#include "CG_Compositing.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "CG_Text.h"
#include "CG_TextBlock.h"
#include "FND_Bundle.h"
#include "KAV_AssetAdditions.h"
#include "KAV_TimeText.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_BackgroundResult.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfoIntf.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_Guid.h"
#include "WIN_SystemInfo.h"

namespace project_clip_preview_image {

constexpr int kWidth = ClipPreviewImage::cWidth;
constexpr int kHeight = ClipPreviewImage::cHeight;
// The bottom strip below a 16:9 picture, where the length is written.
constexpr double kPictureBottom = 17.8125;

std::wstring NewUID() { return base::string::WStringWithNSString(win::CreateGUID()); }

// Fitting and drawing of the drop hint both use this face; measuring with another one would make
// the fitted size wrong.
std::string BoldSystemFace() { return cg::SystemFontFace() + " Bold"; }

cg::Rgba_t Grey(float white) { return cg::Rgba_t{white, white, white, 1}; }
// The system's grey colour.
const cg::Rgba_t kSystemGrey{0.5, 0.5, 0.5, 1};

// A rectangle given with the origin at the bottom-left and y upward, in the image's own
// top-down space.
cg::Rect_t Flipped(double x, double y, double width, double height) {
  // The rectangle's top edge is kHeight - y - height: Flipped(4, 4, 67, 54) starts at y = 60 - 4 -
  // 54 = 2.
  return cg::Rect_t{{x, kHeight - y - height}, {width, height}};
}

// A picture of the application's resources, read once; null when it is missing or damaged.
std::shared_ptr<const cg::Image_t> LoadResourceImage(const std::string& name) {
  const std::optional<std::string> path = fnd::Bundle_t::Main().PathForResource(name, "png");
  if (!path) {
    win::Log(L"Missing application image " + base::string::WStringWithNSString(name));
    return nullptr;
  }
  // A damaged file ends as null here, so the item is still drawn, just without its badge or
  // shadow.
  try {
    return std::make_shared<const cg::Image_t>(cg::LoadImageFile(*path, 0));
  } catch (const std::exception& e) {
    win::Log(L"Cannot read application image " + base::string::WStringWithNSString(name) + L": " +
             base::string::WStringWithNSString(e.what()));
    return nullptr;
  }
}

struct Badge_t {
  std::shared_ptr<const cg::Image_t> badge;
  std::shared_ptr<const cg::Image_t> shadow;
};

// Clip pictures may be drawn on several pool threads at once, so call_once guards the loading. A
// null result is kept too: a missing image is logged once and not looked for again.
const Badge_t& GpsBadge() {
  static std::once_flag once;
  static Badge_t images;
  std::call_once(once, [] {
    images.badge = LoadResourceImage("GPS_Linked");
    images.shadow = LoadResourceImage("GPS_Linked_Shadow");
  });
  return images;
}

// The part of `image` from its bottom-left corner, `width` by `height` pixels (the whole
// image when it is no larger).
cg::Image_t BottomLeft(const cg::Image_t& image, int width, int height) {
  width = std::min(width, image.Width());
  height = std::min(height, image.Height());
  cg::Image_t part(width, height);
  // Rows count from the top, so the bottom part starts lower down: from an image 40 high, a part
  // 30 high copies rows 10 to 39.
  const int top = image.Height() - height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) part.Row(y)[x] = image.Row(top + y)[x];
  }
  return part;
}

// Draws the badge in the top-right corner over its shadow, so the shadow must go first. Without a
// badge nothing is drawn; without a shadow the badge still is. For a badge 20 by 20, the shadow is
// cut to that size, enlarged to 23.2 and placed 1.5 from the top and right edges; the badge itself
// shrinks to 18 and sits 3 from them.
void DrawGpsBadge(cg::Image_t& target) {
  const Badge_t& images = GpsBadge();
  if (!images.badge || images.badge->Empty()) return;
  const double w = images.badge->Width();
  const double h = images.badge->Height();
  if (images.shadow && !images.shadow->Empty()) {
    const float grow = 1.16f;
    const cg::Image_t shadow = BottomLeft(*images.shadow, images.badge->Width(), images.badge->Height());
    cg::CompositeImage(target, shadow,
                       Flipped(kWidth - grow * w - 1.5, kHeight - grow * h - 1.5, grow * w, grow * h),
                       cg::CompositingOperation_t::plusDarker, 0.6f);
  }
  const float shrink = 0.9f;
  cg::CompositeImage(target, *images.badge,
                     Flipped(kWidth - shrink * w - 3, kHeight - shrink * h - 3, shrink * w, shrink * h),
                     cg::CompositingOperation_t::plusLighter, 1.0);
}

// The clip's item picture: background, the frame (when there is one), the badge and the
// length written at the bottom-left.
std::shared_ptr<const cg::Image_t> DrawClipPicture(const cg::Image_t* picture, bool gpsLinked,
                                                   const std::wstring& length) {
  auto image = std::make_shared<cg::Image_t>(kWidth, kHeight);
  {
    cg::Context_t context(*image);
    context.SetFillColor(Grey(0.07f));
    context.AddRect({{0, 0}, {double(kWidth), double(kHeight)}});
    context.FillPath();
  }
  if (picture != nullptr && !picture->Empty()) {
    // The width always fills the item and the height follows the frame's proportions. A 16:9 frame
    // gets 75 * 9 / 16 = 42.1875, which with the 17.8125 strip makes exactly 60; a 4:3 frame gets
    // 56.25 and runs 14.0625 past the top edge.
    const double height = double(picture->Height()) * kWidth / double(picture->Width());
    cg::CompositeImage(*image, *picture, Flipped(0, kPictureBottom, kWidth, height),
                       cg::CompositingOperation_t::copy, 1.0);
  }
  // Drawn after the frame, which is copied over whatever lies beneath it.
  if (gpsLinked) DrawGpsBadge(*image);
  cg::TextLayout_t text(base::string::StringWithWString(length), BoldSystemFace(), 11);
  cg::Context_t context(*image);
  // The line box's bottom-left corner at (2, 2) from the bottom-left of the picture.
  context.DrawText(text, {2, kHeight - 2 - text.LogicalRect().size.height}, Grey(0.9f));
  return image;
}

// The picture of the clip: the preview file, or the frame drawn into it, or the movie's
// frame; null when none can be had.
std::shared_ptr<const cg::Image_t> ClipPicture(const ClipPreviewImage::ClipSource_t& source) {
  std::shared_ptr<const cg::Image_t> picture;
  std::shared_ptr<av::Asset_t> movie;
  bool opened = false;
  // Opens the movie on first need, so a readable preview file avoids it. The flag, not the
  // pointer, records the attempt, so a movie that failed to open is not tried twice.
  auto openMovie = [&]() {
    if (!opened && source.record) movie = source.record->movie();
    opened = true;
    return movie.get();
  };
  if (!source.previewPath.empty()) {
    const std::string path = base::file::platform::SystemPath(source.previewPath);
    base::file::platform::ItemInfo_t item;
    const bool found = base::file::platform::Stat(path, true, item) && item.exists;
    // Only a regular file is read as the preview; anything else there (a named pipe would
    // block the reader) is neither read nor replaced.
    if (found && item.isRegular) {
      // An unreadable preview leaves the picture null and the file untouched; the frame is then
      // taken from the movie below.
      try {
        picture = std::make_shared<const cg::Image_t>(cg::LoadImageFile(path, 0));
      } catch (const std::exception& e) {
        win::Log(L"Cannot read the clip preview " + source.previewPath + L": " +
                 base::string::WStringWithNSString(e.what()));
      }
    } else if (!found && source.record) {
      picture = app::CreateCachedThumbnailForMovie(openMovie(), source.startTime, source.previewPath, kHeight,
                                                   source.record->movieRotated());
    }
  }
  // Reached with no picture on every failing path, also when there is no preview path and no
  // thumbnail was attempted.
  if (!picture || picture->Empty()) {
    win::Log(L"Warning: CreateCachedThumbnailForMovie() failed for clip " + source.title);
    picture = openMovie() ? kav::FrameImageAtTime(*movie, source.startTime) : nullptr;
  }
  return picture;
}

}  // namespace project_clip_preview_image

ClipPreviewImage::ClipPreviewImage() = default;

// Must run on the thread that owns the clip, since it reads the clip and its project. The start is
// in source time, because it picks a frame of the camera movie, while the length is in output
// time: 10 seconds of source at rate 2 are shown as 5.
ClipPreviewImage::ClipSource_t ClipPreviewImage::sourceForClip(ClipInfo& clip) {
  ClipSource_t source;
  source.record = clip.rawMovieInfo();
  if (source.record) source.title = source.record->name();
  source.startTime = clip.originalStartTime();
  if (source.record && source.record->checkForBadFrame() &&
      av::Compare(source.startTime, source.record->badFramesDuration()) < 0) {
    // With 0.5 seconds of broken frames, a clip starting at 0 shows the frame at 0.5; one starting
    // at 2 is unaffected.
    source.startTime = source.record->badFramesDuration();
  }
  const std::shared_ptr<ProjectInfoIntf_t> project = clip.project();
  const std::wstring name = clip.previewImageFilename();
  // The form check keeps a name with folder parts from leading the path out of the project folder.
  if (project && ClipInfo::isPreviewImageFilename(name)) {
    const std::wstring root = project->rootPath();
    if (!root.empty()) source.previewPath = app::JoinPath(root, name);
  }
  source.trimmedDuration = clip.trimmedDuration();
  return source;
}

std::shared_ptr<ClipPreviewImage> ClipPreviewImage::initWithClipInfo(ClipInfo& clip) {
  return initWithClipSource(sourceForClip(clip));
}

std::shared_ptr<ClipPreviewImage> ClipPreviewImage::initWithClipSource(const ClipSource_t& source) {
  namespace d = project_clip_preview_image;
  // The constructor is private, so make_shared cannot be used here.
  std::shared_ptr<ClipPreviewImage> item(new ClipPreviewImage());
  item->mTitle = source.title;
  item->mUID = d::NewUID();
  item->mCanBeSelected = true;
  // May be null; the item then shows the plain background with its badge and length.
  const std::shared_ptr<const cg::Image_t> picture = d::ClipPicture(source);
  const bool gpsLinked = source.record && !source.record->gpsFileUrl().empty();
  item->mImage = d::DrawClipPicture(picture.get(), gpsLinked, kav::StringWithCMTime(source.trimmedDuration));
  return item;
}

void ClipPreviewImage::initWithClipInfoAsync(ClipInfo& clip,
                                             std::function<void(std::shared_ptr<ClipPreviewImage>)> done) {
  // The capture calls sourceForClip on the calling thread, before the work is handed over. The
  // task holds only that copy, so the clip may change or go away meanwhile.
  project_background_result::MakeInBackground<std::shared_ptr<ClipPreviewImage>>(
      [source = sourceForClip(clip)]() { return initWithClipSource(source); }, std::move(done),
      L"Failed to make a clip preview: ");
}

ClipPreviewImage::DragTargetFit_t ClipPreviewImage::fitDragTargetText(const std::wstring& text, bool isRelease) {
  namespace d = project_clip_preview_image;
  const std::string utf8 = base::string::StringWithWString(text);
  // As the kit's fitting test: laid out 32 points narrower than the rectangle 67 by 54,
  // the height in whole points no more than the rectangle's.
  auto fits = [&](double size) {
    cg::TextBlock_t block(utf8, d::BoldSystemFace(), size, 67 - 32, cg::TextAlignment_t::center);
    // Truncation lets a height of 54.9 still count as fitting.
    return 54 >= std::trunc(block.Height());
  };
  DragTargetFit_t fit;
  double size = 13;
  do {
    if (fits(fit.fontSize)) break;
    size -= 0.5;
    // Outside release builds size 9 is the last one tried: when it fails, size becomes 8.5,
    // fontSize stays 9 and tooLong is set. A release build goes on shrinking, at the extreme to
    // 0.5, and never sets tooLong.
    if (size < 9 && !isRelease) {
      win::Log(L"WARNING: font doesn't fit in ClipPreviewImage's drag target image.");
      fit.tooLong = true;
      break;
    }
    fit.fontSize = size;
  } while (size >= 1);
  return fit;
}

std::shared_ptr<ClipPreviewImage> ClipPreviewImage::initDragTargetImage() {
  namespace d = project_clip_preview_image;
  std::shared_ptr<ClipPreviewImage> item(new ClipPreviewImage());
  item->mUID = d::NewUID();
  auto image = std::make_shared<cg::Image_t>(cWidth, cHeight);
  {
    cg::Context_t context(*image);
    context.SetStrokeColor(d::kSystemGrey);
    context.SetLineWidth(7);
    context.AddRect({{0, 0}, {double(cWidth), double(cHeight)}});
    context.StrokePath();
  }
  const std::wstring text = base::string::Resource(L"Clipwright", L"drag_clips_here", __FILE__, __LINE__);
  const DragTargetFit_t fit = fitDragTargetText(text, base::system::AppMetaData().IsRelease());
  const cg::Rect_t rect = d::Flipped(4, 4, 67, 54);
  // Laid out over the full 67 points although the fit was measured at 35, so the text has room to
  // spare at the sides.
  cg::TextBlock_t block(base::string::StringWithWString(text), d::BoldSystemFace(), fit.fontSize, rect.size.width,
                        cg::TextAlignment_t::center);
  block.Draw(*image, rect, fit.tooLong ? cg::Rgba_t{1, 0, 0, 1} : d::kSystemGrey);
  item->mImage = image;
  return item;
}

// The picture is left unpainted, and the item keeps its empty title and cannot be selected. It
// still gets its own id, so several fillers in one strip stay distinct.
std::shared_ptr<ClipPreviewImage> ClipPreviewImage::initEmptyFillerImage() {
  std::shared_ptr<ClipPreviewImage> item(new ClipPreviewImage());
  item->mUID = project_clip_preview_image::NewUID();
  item->mImage = std::make_shared<cg::Image_t>(cWidth, cHeight);
  return item;
}
