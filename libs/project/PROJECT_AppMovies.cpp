/*
 * Answers questions about a movie's video tracks (frame rate, frame duration, pixel size), works
 * out how a picture is fitted into a frame, and makes thumbnails. The asset versions of the
 * duration functions read one value from the tracks and pass it to the plain versions. Thumbnail
 * making asks for a frame, falls back to the first frame and then to a shared placeholder, and
 * scales and stores what it got. Apart from that placeholder, made on first use, no state is kept
 * between calls.
 */
#include "PROJECT_AppMovies.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "AV_Asset.h"
#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_AtomicFile.h"
#include "KAV_AssetAdditions.h"
#include "KAV_TimeText.h"
#include "WIN_SystemInfo.h"


namespace app {

double FrameRate(const av::Asset_t* asset) {
  if (asset == nullptr) return 0;
  const auto tracks = asset->tracksWithMediaType(av::MediaType_t::video);
  // With several video tracks no single rate speaks for the movie, so 0 is returned, which
  // FrameDuration turns into the zero time.
  if (tracks.size() != 1) return 0;
  return tracks.front()->nominalFrameRate;
}

av::Time_t FrameDuration(double frameRate) {
  // Above the largest time scale there is no whole frame duration either.
  if (!(frameRate > 0) || frameRate >= 2147483648.0) return av::gcTimeZero;
  const auto scale = static_cast<int32_t>(frameRate);
  // A rate between 0 and 1 truncates to 0, which cannot serve as a time scale.
  return scale > 0 ? av::Time_t::Make(1, scale) : av::gcTimeZero;
}

av::Time_t FrameDuration(const av::Asset_t* asset) { return FrameDuration(FrameRate(asset)); }

av::Time_t KavoDefaultFrameDuration(cg::Size_t size) {
  if (size.height == 0) return av::Time_t::Make(1, 30);
  if (size.width == 1280 && size.height == 960) return av::Time_t::Make(1, 48);
  if (size.width == 848 && size.height == 480) return av::Time_t::Make(1, 120);
  return av::Time_t::Make(1, 30);
}

av::Time_t KavoDefaultFrameDuration(const av::Asset_t* asset) {
  return KavoDefaultFrameDuration(MovieDimensions(asset));
}

cg::Size_t MovieDimensions(const av::Asset_t* asset) {
  cg::Size_t size{0, 0};
  if (asset == nullptr) return size;
  for (const av::AssetTrack_t* track : asset->tracksWithMediaType(av::MediaType_t::video)) {
    // Width and height are maximised apart, so the result may match no track: 1920 by 1080 beside
    // 1080 by 1920 gives 1920 by 1920.
    size.width = std::max(size.width, track->naturalSize.width);
    size.height = std::max(size.height, track->naturalSize.height);
  }
  return size;
}

cg::AffineTransform_t TransformVideoTrack(cg::Size_t renderSize, const av::AssetTrack_t* track, bool rotated) {
  cg::AffineTransform_t t = track ? track->preferredTransform : cg::AffineTransform_t{0, 0, 0, 0, 0, 0};
  const double W = renderSize.width, H = renderSize.height;
  const double w = track ? track->naturalSize.width : 0, h = track ? track->naturalSize.height : 0;
  if (std::fabs(W / H - w / h) > 0.001) {
    // The smaller ratio keeps the whole picture visible. A 1440 by 1080 track in a 1920 by 1080
    // frame has ratios 1 and 1.33, so s is 1, tx is (1920 - 1440) / 2 = 240 and ty is 0.
    const double s = std::min(H / h, W / w);
    t.a = s;
    t.d = s;
    t.tx = W - s * w > 0.001 ? (W - s * w) / 2 : 0;
    t.ty = H - s * h > 0.001 ? (H - s * h) / 2 : 0;
  } else if (h != H && w != W) {
    t.a = W / w;
    t.d = H / h;
  }
  // Must follow the fitting, as it mirrors the finished offsets. In the example above x now maps
  // to 1680 - x, so the picture still covers 240 to 1680.
  if (rotated) {
    t.a = -t.a;
    t.d = -t.d;
    t.tx = W - t.tx;
    t.ty = H - t.ty;
  }
  return t;
}

bool AspectRatioOfFramesEqual(cg::Size_t a, cg::Size_t b) {
  // A zero height makes the difference infinite or NaN, and the comparison is then false, so such
  // sizes never count as equal.
  return std::fabs(a.width / a.height - b.width / b.height) <= 0.001;
}

cg::Rect_t ScaleUpVideoTrackBounds(cg::Size_t size, cg::Rect_t bounds) {
  const double W = size.width, H = size.height, w = bounds.size.width, h = bounds.size.height;
  // Also shrinks bounds larger than the size. For 640 by 480 in 1920 by 1080, s is min(2.25, 3) =
  // 2.25, giving 1440 by 1080 at x = 240 with y unchanged.
  const double s = std::min(H / h, W / w);
  cg::Rect_t result = bounds;
  result.size = {s * w, s * h};
  if (W - s * w > 0.001) result.origin.x = (W - s * w) / 2;
  if (H - s * h > 0.001) result.origin.y = (H - s * h) / 2;
  return result;
}

std::shared_ptr<const cg::Image_t> EmptyVideoImage() {
  // A dark 16:9 frame at the height of project thumbnails, made once.
  static const std::shared_ptr<const cg::Image_t> image = [] {
    constexpr int height = 400, width = height * 16 / 9;
    auto made = std::make_shared<cg::Image_t>(width, height);
    for (int y = 0; y < height; ++y) {
      uint32_t* row = made->Row(y);
      for (int x = 0; x < width; ++x) row[x] = 0xFF202020u;
    }
    return made;
  }();
  return image;
}

cg::Image_t ScaledThumbnail(const cg::Image_t& picture, int height, bool rotate) {
  // The picture's height must not be 0. Multiplying as double avoids integer overflow, and a very
  // narrow picture still gets one column: 1 by 1000 at height 400 rounds to 0 and is raised to 1.
  const int width = std::max(1, static_cast<int>(std::lround(double(picture.Width()) * height / picture.Height())));
  cg::Image_t thumbnail(width, height);
  cg::Context_t context(thumbnail);
  if (rotate) {
    // The flip alone would put the picture at negative coordinates; the shift by the full size
    // brings it back onto the canvas.
    context.Translate(width, height);
    context.Scale(-1, -1);
  }
  context.DrawImage(picture, cg::Rect_t{{0, 0}, {double(width), double(height)}});
  return thumbnail;
}

std::shared_ptr<const cg::Image_t> CreateCachedThumbnailForMovie(const av::Asset_t* asset, av::Time_t time,
                                                                 const std::wstring& path, int height,
                                                                 bool rotate) {
  if (asset == nullptr || path.empty() || height <= 0) return nullptr;
  // Guards against a missing image and an empty one alike; the latter would lead ScaledThumbnail
  // to divide by zero.
  auto usable = [](const std::unique_ptr<cg::Image_t>& image) {
    return image && image->Width() != 0 && image->Height() != 0;
  };
  std::unique_ptr<cg::Image_t> picture = kav::FrameImageAtTime(*asset, time);
  if (!usable(picture)) {
    picture = kav::FrameImageAtTime(*asset, av::gcTimeZero);
    if (usable(picture)) {
      win::Log(L"Frame image at " + kav::StringWithCMTime(time) + L" failed, took first frame instead for thumbnail \"" +
               path + L"\".");
    }
  }
  if (!usable(picture)) {
    win::Log(L"Failed to create thumbnail for path \"" + path + L"\", loading default.");
    // The placeholder keeps its own size of 711 by 400, whatever `height` was asked for.
    return EmptyVideoImage();
  }
  auto thumbnail = std::make_shared<cg::Image_t>(ScaledThumbnail(*picture, height, rotate));
  const std::vector<uint8_t> png = cg::EncodePNG(*thumbnail);
  std::string error;
  if (!fnd::WriteFileAtomically(base::file::platform::SystemPath(path),
                                std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error)) {
    // A failed write is only logged and the thumbnail is still returned, so a non-null result does
    // not prove that the file exists.
    win::Log(L"Failed to write image to path: " + path + L" (" + base::string::WStringWithNSString(error) + L")");
  }
  return thumbnail;
}

uint32_t ConvertToMilliseconds(av::Time_t time) {
  const double seconds = av::GetSeconds(time);
  if (std::isnan(seconds)) return 0xFFFFFFFFu;
  // The step through int64_t lets a negative time wrap: -2 ms gives 0xFFFFFFFE, where converting a
  // negative double straight to uint32_t is undefined.
  return static_cast<uint32_t>(static_cast<int64_t>(std::floor(seconds * 1000.0)));
}

}  // namespace app
