#include "PROJECT_AppMovies.h"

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
#include "WIN_SystemInfo.h"

namespace project_app_movies {

std::wstring TimeText(av::Time_t time) {
  const double seconds = av::GetSeconds(time);
  if (std::isnan(seconds)) return L"(no time)";
  return std::to_wstring(seconds) + L" s";
}

}  // namespace project_app_movies

namespace app {

double FrameRate(const av::Asset_t* asset) {
  if (asset == nullptr) return 0;
  const auto tracks = asset->tracksWithMediaType(av::MediaType_t::video);
  if (tracks.size() != 1) return 0;
  return tracks.front()->nominalFrameRate;
}

cg::AffineTransform_t TransformVideoTrack(cg::Size_t renderSize, const av::AssetTrack_t* track, bool rotated) {
  cg::AffineTransform_t t = track ? track->preferredTransform : cg::AffineTransform_t{0, 0, 0, 0, 0, 0};
  const double W = renderSize.width, H = renderSize.height;
  const double w = track ? track->naturalSize.width : 0, h = track ? track->naturalSize.height : 0;
  if (std::fabs(W / H - w / h) > 0.001) {
    const double s = std::min(H / h, W / w);
    t.a = s;
    t.d = s;
    t.tx = W - s * w > 0.001 ? (W - s * w) / 2 : 0;
    t.ty = H - s * h > 0.001 ? (H - s * h) / 2 : 0;
  } else if (h != H && w != W) {
    t.a = W / w;
    t.d = H / h;
  }
  if (rotated) {
    t.a = -t.a;
    t.d = -t.d;
    t.tx = W - t.tx;
    t.ty = H - t.ty;
  }
  return t;
}

bool AspectRatioOfFramesEqual(cg::Size_t a, cg::Size_t b) {
  return std::fabs(a.width / a.height - b.width / b.height) <= 0.001;
}

cg::Image_t ScaledThumbnail(const cg::Image_t& picture, int height, bool rotate) {
  const int width = std::max(1, static_cast<int>(std::lround(double(picture.Width()) * height / picture.Height())));
  cg::Image_t thumbnail(width, height);
  cg::Context_t context(thumbnail);
  if (rotate) {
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
  std::unique_ptr<cg::Image_t> picture = kav::FrameImageAtTime(*asset, time);
  if (!picture || picture->Width() == 0 || picture->Height() == 0) {
    win::Log(L"Frame image at " + project_app_movies::TimeText(time) +
             L" failed, took first frame instead for thumbnail \"" + path + L"\".");
    picture = kav::FrameImageAtTime(*asset, av::gcTimeZero);
  }
  if (!picture || picture->Width() == 0 || picture->Height() == 0) {
    // The program's picture for a movie without frames is drawn by the views that show
    // thumbnails; here there is simply none.
    win::Log(L"Failed to create thumbnail for path \"" + path + L"\", loading default.");
    return nullptr;
  }
  auto thumbnail = std::make_shared<cg::Image_t>(ScaledThumbnail(*picture, height, rotate));
  const std::vector<uint8_t> png = cg::EncodePNG(*thumbnail);
  std::string error;
  if (!fnd::WriteFileAtomically(base::file::platform::SystemPath(path),
                                std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error)) {
    win::Log(L"Failed to write image to path: " + path + L" (" + base::string::WStringWithNSString(error) + L")");
  }
  return thumbnail;
}

uint32_t ConvertToMilliseconds(av::Time_t time) {
  const double seconds = av::GetSeconds(time);
  if (std::isnan(seconds)) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(static_cast<int64_t>(std::floor(seconds * 1000.0)));
}

}  // namespace app
