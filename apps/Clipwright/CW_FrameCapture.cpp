// Frame capture: the picture under the playhead, with the gauges and titles drawn on it,
// saved as a JPEG in the user's Pictures folder and tagged with the track's position.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "BASE_Hex.h"
#include "BASE_ObjectConveniences.h"
#include "BASE_String.h"
#include "BASE_UserFolders.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CW_PlaybackViewController.h"
#include "GLO_Exception.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_WidgetDock.h"
#include "KAV_AssetAdditions.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"
#include "XIF_Image.h"

namespace cw_frame_capture {

// The step by which the capture looks back for a decodable frame.
constexpr av::Time_t cSearchStep = av::Time_t::Make(1, 240);
// The JPEG quality of a compression factor of 1.0.
constexpr int cJpegQuality = 100;
constexpr char cShutterSound[] = "shutter.m4a";

std::wstring Text(const char* key) {
  return base::string::WStringWithNSString(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}
std::wstring Text(const char* key, const std::wstring& param) {
  return base::string::WStringWithNSString(
      base::string::Resource("Clipwright", key, __FILE__, __LINE__, base::string::ToUtf8(param)));
}

bool KeepInFileUrl(unsigned char c) {
  return std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string FileUrl(const std::string& path) { return "file://" + base::string::PercentEncode(path, KeepInFileUrl); }

// The path of a file URL made by FileUrl (percent escapes decoded).
std::string PathOfFileUrl(const std::string& url) {
  const std::string rest = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

// Writes the bytes into a new file; an existing file (or link) at the path is never
// replaced. The bytes go to a temporary file beside it first, which is then linked in under
// the name in one step, so no half-written photo is ever seen there (nor left by a kill).
// False with the system's error number.
bool WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes, int* error) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "/." + name + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  auto fail = [&](int number) {
    *error = number;
    ::unlink(temporary.c_str());
    return false;
  };
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int number = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(number);
    }
    written += static_cast<size_t>(n);
  }
  if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
    const int number = errno;
    ::close(fd);
    return fail(number);
  }
  if (::close(fd) != 0) return fail(errno);
  // link() refuses an existing name: the photo never replaces a file.
  if (::link(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  ::unlink(temporary.c_str());
  return true;
}

// Takes the editor's selection off a dock for as long as it lives, then selects the same
// widgets again in their order: the photo shows the overlay as the movie does, without the
// outlines that mark what the user selected on the picture.
class SelectionHidden_t {
 public:
  explicit SelectionHidden_t(hud::WidgetDock_t* dock) : mDock(dock) {
    if (!mDock) return;
    mSelected = mDock->GetSelected();
    mDock->DeselectAll();
  }
  ~SelectionHidden_t() {
    if (!mDock) return;
    for (const std::shared_ptr<hud::Widget_t>& widget : mSelected) mDock->SelectAppend(widget);
  }
  SelectionHidden_t(const SelectionHidden_t&) = delete;
  SelectionHidden_t& operator=(const SelectionHidden_t&) = delete;

 private:
  hud::WidgetDock_t* mDock;
  hud::WidgetDock_t::Widgets_t mSelected;
};

PlaybackViewController::SoundPlayer_t& ApplicationSoundPlayer() {
  static PlaybackViewController::SoundPlayer_t player;
  return player;
}

}  // namespace cw_frame_capture

namespace cfc = cw_frame_capture;

void PlaybackViewController::setApplicationSoundPlayer(SoundPlayer_t player) {
  cfc::ApplicationSoundPlayer() = std::move(player);
}

std::wstring PlaybackViewController::formatTimeForSeconds(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  const auto whole = static_cast<unsigned long>(seconds);
  const auto hours = static_cast<unsigned long>(seconds / 3600);
  const unsigned long minutes = (whole / 60) % 60;
  const unsigned long secs = whole % 60;
  const auto millis = static_cast<unsigned long>((seconds - static_cast<double>(whole)) * 1000);
  wchar_t text[96];
  std::swprintf(text, 96, L"%02lu-%02lu-%02lu-%02lu", hours, minutes, secs, millis);
  return text;
}

std::wstring PlaybackViewController::frameExportUrlAtTime(const av::Time_t* time) {
  namespace fs = std::filesystem;
  const std::wstring pictures = base::system::UserPicturesPath();
  if (pictures.empty()) return std::wstring();
  std::string folder = base::string::ToUtf8(pictures);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ignored;
  fs::create_directories(fs::path(folder), ignored);
  const std::string capture = folder + "/Kavo";
  std::error_code error;
  if (!fs::exists(fs::symlink_status(fs::path(capture), ignored))) fs::create_directories(fs::path(capture), error);
  if (!error && fs::is_directory(fs::path(capture), ignored)) folder = capture;

  // The movie's name may hold a "/" or other characters a file name cannot: they become "_",
  // so the photo lands in the capture folder under one name.
  const std::wstring name = mMovieInfo ? win::RemoveInvalidFilenameCharacters(mMovieInfo->name(), L'_') : std::wstring();
  const std::wstring fileName = name + L"-" + formatTimeForSeconds(time ? av::GetSeconds(*time) : 0) + L".jpg";
  const std::string url = cfc::FileUrl(folder + "/" + base::string::ToUtf8(fileName));
  return base::string::FromUtf8(cfc::PathOfFileUrl(NSURLAdditions::uniqueFileUrl(url)));
}

bool PlaybackViewController::saveImage(const cg::Image_t* image, const std::wstring& exportUrl, const av::Time_t* time) {
  int error = 0;
  bool written = false;
  if (image && !image->Empty() && !exportUrl.empty()) {
    written = cfc::WriteNewFile(base::string::ToUtf8(exportUrl), cg::EncodeJPEG(*image, cfc::cJpegQuality), &error);
  }
  if (written) {
    if (ProjectInfo* project = projectInfo()) {
      const glo::Optional_t<gdb::InterpolatedTrackStats_t> stats = project->interpolatedTrackStatsAtTime(time);
      if (stats.IsKnown()) {
        const char* method = "-[PlaybackViewController saveImage:exportUrl:atTime:]";
        try {
          xif::Image_t photo(exportUrl);
          photo.Position(stats.Value().Position);
          photo.Altitude(stats.Value().Altitude);
          photo.SaveExifData();
        } catch (const glo::Exception_t&) {
          std::fprintf(stderr, "WARNING: %s exception while geotagging photo.\n", method);
        } catch (const std::exception& failure) {
          // The tag library's own reading errors pass through it; the photo stays untagged.
          std::fprintf(stderr, "WARNING: %s exception while geotagging photo. (%s)\n", method, failure.what());
        }
      }
    }
    return true;
  }
  std::wstring message;
  if (error != 0) {
    message = cfc::Text("failed_to_write_file_no_path", exportUrl) + L"\n" +
              base::string::FromUtf8(std::strerror(error));
  } else {
    message = cfc::Text("failed_to_write_file", exportUrl);
  }
  win::Log(L"Frame capture: " + message);
  showAlertWithMessageText(message);
  return false;
}

void PlaybackViewController::captureFrame() {
  av::Time_t t = playerCurrentTime();
  ProjectInfo* project = projectInfo();
  std::shared_ptr<ClipInfo> clip = project ? project->clipAtTime(t) : nullptr;
  // At (or past) the movie's end no clip holds the time: the picture there is the last
  // clip's.
  if (!clip && project && !project->clips().empty() && mMovie.composition &&
      av::Compare(t, mMovie.composition->duration()) >= 0) {
    clip = project->clips().back();
  }
  // The clip's own resolution, not the player's render size.
  std::unique_ptr<av::VideoComposition_t> composition;
  if (project && mMovie.composition) {
    composition = project->videoCompositionForRenderSize(clip ? clip->frameSize() : project->largestClipNaturalSize());
  }
  auto frameAtTime = [&](av::Time_t time) -> std::unique_ptr<cg::Image_t> {
    if (mMovie.composition && composition) return kav::FrameImageAtTime(*mMovie.composition, *composition, time);
    if (mMovie.asset) return kav::FrameImageAtTime(*mMovie.asset, time);
    return nullptr;
  };
  std::unique_ptr<cg::Image_t> image = frameAtTime(t);
  if (!image) {
    // Look back by small steps, at most one frame of the source movie.
    std::shared_ptr<RawMovieInfo> raw = clip ? clip->rawMovieInfo() : std::dynamic_pointer_cast<RawMovieInfo>(mMovieInfo);
    std::shared_ptr<av::Asset_t> source = raw ? raw->movie() : mMovie.asset;
    const av::Time_t limit = av::Subtract(t, app::FrameDuration(source.get()));
    while (av::Compare(t, av::gcTimeZero) > 0 && av::Compare(t, limit) >= 0) {
      t = av::Subtract(t, cfc::cSearchStep);
      image = frameAtTime(t);
      if (image) break;
    }
  }
  if (image && clip && clip->showAllOverlays()) {
    // The movie view's docks, held while they draw.
    const std::shared_ptr<hud::WidgetDock_t> gaugesDock = mMovieView ? mMovieView->gaugesDock() : nullptr;
    const std::shared_ptr<hud::WidgetDock_t> titlesDock = mMovieView ? mMovieView->titlesDock() : nullptr;
    project->setValueDataMapForGaugesDock(gaugesDock.get(), titlesDock.get(), &t);
    try {
      // The docks draw in y-down coordinates from the top-left, which is the context's own
      // space: no flip.
      cg::Context_t context(*image);
      const base::graphics::Rect_t rect(0, 0, image->Width(), image->Height());
      graphics::Renderer_t renderer(&context, rect.Size());
      const auto state = renderer.CreateSmartState();
      const cfc::SelectionHidden_t gaugesSelection(gaugesDock.get());
      const cfc::SelectionHidden_t titlesSelection(titlesDock.get());
      if (gaugesDock) gaugesDock->Draw(renderer, rect);
      if (titlesDock) titlesDock->Draw(renderer, rect);
    } catch (const std::exception& failure) {
      win::Log(std::string("Frame capture: the overlay could not be drawn: ") + failure.what());
    }
  }
  const std::wstring url = frameExportUrlAtTime(&t);
  if (!saveImage(image.get(), url, &t)) return;
  if (mSoundPlayer) {
    mSoundPlayer(cfc::cShutterSound);
  } else if (const SoundPlayer_t& application = cfc::ApplicationSoundPlayer()) {
    application(cfc::cShutterSound);
  } else {
    win::Log("Frame capture: no sound output for the shutter sound");
  }
  if (mPlaybackControls) {
    mPlaybackControls->setFrameCaptureLastUrl(url);
    mPlaybackControls->showFrameCapturePopover(cfc::Text("still_image_capture_text_no_param"));
  }
}
