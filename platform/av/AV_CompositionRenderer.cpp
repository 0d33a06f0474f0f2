#include "AV_CompositionRenderer.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "AV_FrameCompositor.h"
#include "AV_MediaError.h"
#include "AV_MutableComposition.h"
#include "AV_RgbToYuv.h"
#include "AV_VideoComposition.h"
#include "AV_VideoDecoder.h"
#include "BASE_Utf.h"
#include "CG_Image.h"

namespace av {

namespace av_composition_renderer {

// Decoders kept open at once; a project of many clips opens each again when it comes back.
constexpr std::size_t kMaxOpenDecoders = 6;

[[noreturn]] void Fail(MediaError_t::Kind_t kind, const std::string& what) {
  BASE_THROW(MediaError_t, kind, base::string::FromUtf8(what));
}

struct Source_t {
  std::string path;
  int streamIndex = -1;
};

// One layer of one frame: which source, at which time, how it is placed.
struct LayerPlan_t {
  std::size_t source = 0;
  int32_t trackID = 0;
  Time_t sourceTime = gcTimeZero;
  cg::AffineTransform_t transform;
  float opacity = 1;
};

// What the composition says about each frame, checked once.
class Plan_t {
 public:
  Plan_t(const MutableComposition_t& composition, const VideoComposition_t& videoComposition)
      : mComposition(composition), mVideo(videoComposition) {
    const cg::Size_t size = mVideo.renderSize;
    if (!(size.width >= 1 && size.height >= 1 && size.width <= cg::Image_t::MaxDimension &&
          size.height <= cg::Image_t::MaxDimension)) {
      Fail(MediaError_t::Kind_t::invalidComposition, "The render size is not a picture size");
    }
    mWidth = static_cast<int>(std::lround(size.width));
    mHeight = static_cast<int>(std::lround(size.height));
    if (!mVideo.frameDuration.IsNumeric() || Compare(mVideo.frameDuration, gcTimeZero) <= 0) {
      Fail(MediaError_t::Kind_t::invalidComposition, "The frame duration is not a positive time");
    }
    mDuration = mComposition.duration();
    if (Compare(mDuration, gcTimeZero) <= 0) Fail(MediaError_t::Kind_t::invalidComposition, "The composition is empty");
    for (const MutableCompositionTrack_t* track : mComposition.tracksWithMediaType(MediaType_t::video)) {
      for (const CompositionTrackSegment_t& segment : track->segments()) {
        if (segment.isEmpty()) continue;
        CheckSegment(segment);
        SourceIndex(segment.source);
      }
    }
  }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  const VideoComposition_t& Video() const { return mVideo; }
  Time_t Duration() const { return mDuration; }
  const Source_t& Source(std::size_t index) const { return mSources[index]; }

  // The layers at the time, bottom first.
  std::vector<LayerPlan_t> LayersAt(Time_t time) const {
    std::vector<LayerPlan_t> layers;
    const VideoCompositionInstruction_t* instruction = mVideo.instructionForTime(time);
    if (instruction == nullptr) return layers;
    for (auto layer = instruction->layerInstructions.rbegin(); layer != instruction->layerInstructions.rend();
         ++layer) {
      const MutableCompositionTrack_t* track = mComposition.trackWithTrackID(layer->trackID());
      if (track == nullptr || track->mediaType() != MediaType_t::video) continue;
      const CompositionTrackSegment_t* segment = track->segmentForTrackTime(time);
      if (segment == nullptr || segment->isEmpty()) continue;
      const float opacity = layer->opacityAtTime(time);
      if (!(opacity > 0)) continue;
      const Time_t sourceTime = SourceTimeForTargetTime(segment->timeMapping, time);
      layers.push_back(LayerPlan_t{FindSource(segment->source), track->trackID(), sourceTime, layer->transformAtTime(time),
                                   std::min(opacity, 1.0f)});
    }
    return layers;
  }

  void CheckTime(Time_t time) const {
    if (!time.IsNumeric() || Compare(time, gcTimeZero) < 0 || Compare(time, mDuration) >= 0) {
      Fail(MediaError_t::Kind_t::noFrame, "The composition has no frame at the time asked for");
    }
  }

 private:
  // A segment may reach past its source by two frames (a movie's video often ends a frame
  // before its sound), not further.
  static void CheckSegment(const CompositionTrackSegment_t& segment) {
    const TimeRange_t source = segment.timeMapping.source;
    const TimeRange_t media = segment.source.trackTimeRange;
    const double frame = segment.source.nominalFrameRate > 0 ? 1.0 / segment.source.nominalFrameRate : 1.0 / 30;
    const double slack = 2 * frame + 1e-6;
    const double start = GetSeconds(source.start), end = GetSeconds(GetEnd(source));
    const double mediaStart = GetSeconds(media.start), mediaEnd = GetSeconds(GetEnd(media));
    if (!(start >= mediaStart - slack && end <= mediaEnd + slack && start < mediaEnd)) {
      Fail(MediaError_t::Kind_t::invalidComposition,
           "A segment of the composition lies outside its source's pictures: " + segment.source.path);
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(segment.source.path), error)) {
      Fail(MediaError_t::Kind_t::unreadable, "The movie file does not exist or is not a file: " + segment.source.path);
    }
  }

  std::size_t FindSource(const SegmentSource_t& source) const {
    for (std::size_t i = 0; i < mSources.size(); ++i) {
      if (mSources[i].path == source.path && mSources[i].streamIndex == source.streamIndex) return i;
    }
    return 0;  // every media segment's source was listed when the plan was made
  }
  void SourceIndex(const SegmentSource_t& source) {
    for (const Source_t& known : mSources) {
      if (known.path == source.path && known.streamIndex == source.streamIndex) return;
    }
    mSources.push_back(Source_t{source.path, source.streamIndex});
  }

  MutableComposition_t mComposition;
  VideoComposition_t mVideo;
  std::vector<Source_t> mSources;
  Time_t mDuration = gcTimeZero;
  int mWidth = 0;
  int mHeight = 0;
};

// The open decoders, the least recently used closed first. Each track reads a source with
// a decoder of its own: two clips of one movie in a transition (on two tracks) are each
// decoded in time order, where one decoder would seek back and forth on every frame.
class Decoders_t {
 public:
  explicit Decoders_t(const Plan_t& plan) : mPlan(plan) {}

  ffmpeg::VideoDecoder_t& For(const LayerPlan_t& layer) {
    const Key_t key{layer.source, layer.trackID};
    for (auto entry = mOpen.begin(); entry != mOpen.end(); ++entry) {
      if (entry->first == key) {
        mOpen.splice(mOpen.begin(), mOpen, entry);
        return *mOpen.front().second;
      }
    }
    const Source_t& s = mPlan.Source(layer.source);
    auto decoder = std::make_unique<ffmpeg::VideoDecoder_t>(s.path, s.streamIndex);
    if (mOpen.size() >= kMaxOpenDecoders) {
      mClosedPackets += mOpen.back().second->PacketsSent();
      mOpen.pop_back();
    }
    mOpen.emplace_front(key, std::move(decoder));
    return *mOpen.front().second;
  }

  // Closes every decoder that none of the layers reads. Reading forward, a source that the
  // current frame does not show comes back only with a later clip, which opens it again:
  // so the decoders open (and their picture pools) do not grow with the number of clips
  // behind. Pictures already taken from a closed decoder stay valid (they hold their own
  // references).
  void CloseAllBut(const std::vector<LayerPlan_t>& layers) {
    for (auto entry = mOpen.begin(); entry != mOpen.end();) {
      const bool used = std::any_of(layers.begin(), layers.end(), [&](const LayerPlan_t& layer) {
        return entry->first == Key_t{layer.source, layer.trackID};
      });
      if (used) {
        ++entry;
      } else {
        mClosedPackets += entry->second->PacketsSent();
        entry = mOpen.erase(entry);
      }
    }
  }

  // The packets sent to every decoder so far, closed ones included.
  int64_t PacketsSent() const {
    int64_t sent = mClosedPackets;
    for (const auto& entry : mOpen) sent += entry.second->PacketsSent();
    return sent;
  }

 private:
  using Key_t = std::pair<std::size_t, int32_t>;
  const Plan_t& mPlan;
  std::list<std::pair<Key_t, std::unique_ptr<ffmpeg::VideoDecoder_t>>> mOpen;
  int64_t mClosedPackets = 0;
};

// The processors this process may run on (as FFmpeg counts them for its decoding threads),
// so a process pinned to a few cores starts no more workers than those cores.
unsigned UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// A frame of another size is replaced; one of the right size, even over the caller's own
// memory, is drawn into.
void Resize(cg::Image_t& frame, int width, int height) {
  if (frame.Width() != width || frame.Height() != height) frame = cg::Image_t(width, height);
}

// Frames of decoded pictures kept by reference until the frame is composited.
struct OwnedFrame_t {
  AVFrame* frame = nullptr;
  explicit OwnedFrame_t(const AVFrame* from) : frame(av_frame_clone(from)) {
    if (frame == nullptr) throw std::bad_alloc();
  }
  OwnedFrame_t(OwnedFrame_t&& other) noexcept : frame(std::exchange(other.frame, nullptr)) {}
  OwnedFrame_t& operator=(OwnedFrame_t&&) = delete;
  ~OwnedFrame_t() { av_frame_free(&frame); }
};

// A writable 4:2:0 frame of the size, its memory allocated once and reused from then on.
std::shared_ptr<AVFrame> MakeYuvFrame(int width, int height) {
  return std::shared_ptr<AVFrame>(ffmpeg::NewYuv420Frame(width, height), [](AVFrame* owned) { av_frame_free(&owned); });
}

// Whether the frame is one opaque 4:2:0 picture of video range shown at its own size whose
// colour matrix is the one frames are converted back to 4:2:0 by (BT.601): the ARGB32 round
// trip would give the same picture again, give or take a step of rounding, so the picture
// is copied as it is.
bool PassesThrough(const std::vector<ffmpeg::LayerFrame_t>& layers, int width, int height) {
  if (layers.size() != 1) return false;
  const ffmpeg::LayerFrame_t& layer = layers.front();
  const AVFrame* frame = layer.frame;
  if (frame == nullptr || frame->format != AV_PIX_FMT_YUV420P || frame->width != width || frame->height != height ||
      frame->color_range == AVCOL_RANGE_JPEG || frame->linesize[0] <= 0 || frame->linesize[1] <= 0 ||
      frame->linesize[2] <= 0) {
    return false;
  }
  if (std::lround(std::clamp(layer.opacity, 0.0f, 1.0f) * 256.0f) != 256) return false;
  const cg::AffineTransform_t& t = layer.transform;
  if (std::fabs(t.b) > 1e-9 || std::fabs(t.c) > 1e-9 || std::lround(t.tx) != 0 || std::lround(t.ty) != 0 ||
      std::fabs(t.tx) > 1e-3 || std::fabs(t.ty) > 1e-3 || std::fabs(t.a * width - width) > 1e-3 ||
      std::fabs(t.d * height - height) > 1e-3) {
    return false;
  }
  const int* own = sws_getCoefficients(ffmpeg::SwsColorspace(frame));
  const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
  return std::equal(own, own + 4, bt601);
}

}  // namespace av_composition_renderer

// ---- single frames ----

struct CompositionRenderer_t::Impl_t {
  av_composition_renderer::Plan_t plan;
  av_composition_renderer::Decoders_t decoders;
  ffmpeg::FrameCompositor_t compositor;

  Impl_t(const MutableComposition_t& composition, const VideoComposition_t& video)
      : plan(composition, video), decoders(plan) {}
};

CompositionRenderer_t::CompositionRenderer_t(const MutableComposition_t& composition,
                                             const VideoComposition_t& videoComposition)
    : mImpl(std::make_unique<Impl_t>(composition, videoComposition)) {}

CompositionRenderer_t::~CompositionRenderer_t() = default;

cg::Size_t CompositionRenderer_t::renderSize() const {
  return cg::Size_t{double(mImpl->plan.Width()), double(mImpl->plan.Height())};
}
Time_t CompositionRenderer_t::frameDuration() const { return mImpl->plan.Video().frameDuration; }
Time_t CompositionRenderer_t::duration() const { return mImpl->plan.Duration(); }

bool CompositionRenderer_t::RenderFrame(Time_t time, cg::Image_t& frame, const std::function<bool()>* stop) {
  Impl_t& impl = *mImpl;
  impl.plan.CheckTime(time);
  const std::vector<av_composition_renderer::LayerPlan_t> plans = impl.plan.LayersAt(time);
  // Decoders are asked in layer order; a layer's picture stays valid until its decoder is
  // asked again, so two layers of one source keep a reference each.
  std::vector<av_composition_renderer::OwnedFrame_t> kept;
  std::vector<ffmpeg::LayerFrame_t> layers;
  kept.reserve(plans.size());
  for (const auto& layer : plans) {
    const AVFrame* decoded = impl.decoders.For(layer).FrameAt(layer.sourceTime, nullptr, stop);
    if (decoded == nullptr) return false;
    kept.emplace_back(decoded);
    layers.push_back(ffmpeg::LayerFrame_t{kept.back().frame, layer.transform, layer.opacity});
  }
  av_composition_renderer::Resize(frame, impl.plan.Width(), impl.plan.Height());
  impl.compositor.Composite(layers, frame);
  return true;
}

// ---- every frame of a range ----

struct CompositionFrameSource_t::Impl_t {
  struct Job_t {
    std::size_t index = 0;
    std::vector<av_composition_renderer::OwnedFrame_t> frames;
    std::vector<ffmpeg::LayerFrame_t> layers;
  };

  av_composition_renderer::Plan_t plan;
  Time_t start;
  std::size_t count = 0;
  std::size_t depth = 0;

  std::mutex lock;
  // Each change wakes only the threads it concerns: `room` the decoder waiting for the
  // reader to take a frame, `work` the workers waiting for a decoded job, `ready` the reader
  // waiting for its next frame.
  std::condition_variable room;
  std::condition_variable work;
  std::condition_variable ready;
  bool cancelled = false;
  std::exception_ptr error;
  struct Rendered_t {
    cg::Image_t image;
    std::shared_ptr<AVFrame> yuv;
  };

  FramePixels_t pixels = FramePixels_t::argb32;
  std::list<Job_t> jobs;                       // decoded, waiting for a worker
  std::map<std::size_t, Rendered_t> done;      // composited, waiting for the reader
  std::vector<cg::Image_t> spare;              // frames handed back by the reader
  std::vector<std::shared_ptr<AVFrame>> spareYuv;
  std::size_t nextToRead = 0;
  std::size_t decodedUpTo = 0;                 // jobs made so far
  std::atomic<int64_t> packetsSent{0};

  std::thread decoder;
  std::vector<std::thread> workers;

  Impl_t(const MutableComposition_t& composition, const VideoComposition_t& video)
      : plan(composition, video) {}

  Time_t TimeOf(std::size_t index) const {
    const Time_t step = plan.Video().frameDuration;
    return Add(start, Time_t::Make(step.value * static_cast<int64_t>(index), step.timescale));
  }

  // With the lock held: the source stops or fails.
  void WakeAll() {
    room.notify_all();
    work.notify_all();
    ready.notify_all();
  }

  void Fail(std::exception_ptr e) {
    std::lock_guard<std::mutex> guard(lock);
    if (!error) error = e;
    cancelled = true;
    WakeAll();
  }

  void Decode() {
    try {
      av_composition_renderer::Decoders_t decoders(plan);
      for (std::size_t index = 0; index < count; ++index) {
        {
          std::unique_lock<std::mutex> guard(lock);
          // Bounded: no more than `depth` frames between the reader and the decoder.
          room.wait(guard, [&] { return cancelled || index < nextToRead + depth; });
          if (cancelled) return;
        }
        const Time_t time = TimeOf(index);
        Job_t job;
        job.index = index;
        const std::vector<av_composition_renderer::LayerPlan_t> layers = plan.LayersAt(time);
        // A frame without pictures (a gap) keeps the decoders for the pictures after it.
        if (!layers.empty()) decoders.CloseAllBut(layers);
        for (const auto& layer : layers) {
          job.frames.emplace_back(decoders.For(layer).FrameAt(layer.sourceTime));
          job.layers.push_back(ffmpeg::LayerFrame_t{job.frames.back().frame, layer.transform, layer.opacity});
        }
        packetsSent.store(decoders.PacketsSent(), std::memory_order_relaxed);
        std::lock_guard<std::mutex> guard(lock);
        jobs.push_back(std::move(job));
        decodedUpTo = index + 1;
        // One job: one worker; after the last every worker, so that the idle ones leave.
        if (decodedUpTo == count) {
          work.notify_all();
        } else {
          work.notify_one();
        }
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  // The frame in 4:2:0: the picture copied, or composited in `scratch` and converted.
  void MakeYuv(const Job_t& job, ffmpeg::FrameCompositor_t& compositor, cg::Image_t& scratch, AVFrame& frame) {
    const int width = plan.Width(), height = plan.Height();
    if (av_composition_renderer::PassesThrough(job.layers, width, height)) {
      const AVFrame* picture = job.layers.front().frame;
      av_image_copy(frame.data, frame.linesize, const_cast<const uint8_t**>(picture->data), picture->linesize,
                    AV_PIX_FMT_YUV420P, width, height);
      return;
    }
    av_composition_renderer::Resize(scratch, width, height);
    compositor.Composite(job.layers, scratch);
    uint8_t* const planes[3] = {frame.data[0], frame.data[1], frame.data[2]};
    const int strides[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
    ffmpeg::ConvertRgb32ToYuv420(scratch.Data(), scratch.Stride(), width, height, planes, strides);
  }

  void Work() {
    try {
      ffmpeg::FrameCompositor_t compositor;
      cg::Image_t scratch;  // a 4:2:0 source's composited frames before their conversion
      for (;;) {
        Job_t job;
        Rendered_t frame;
        {
          std::unique_lock<std::mutex> guard(lock);
          work.wait(guard, [&] { return cancelled || !jobs.empty() || decodedUpTo == count; });
          if (cancelled || jobs.empty()) return;
          job = std::move(jobs.front());
          jobs.pop_front();
          if (pixels == FramePixels_t::yuv420) {
            if (!spareYuv.empty()) {
              frame.yuv = std::move(spareYuv.back());
              spareYuv.pop_back();
            }
          } else if (!spare.empty()) {
            frame.image = std::move(spare.back());
            spare.pop_back();
          }
        }
        if (pixels == FramePixels_t::yuv420) {
          if (frame.yuv == nullptr) frame.yuv = av_composition_renderer::MakeYuvFrame(plan.Width(), plan.Height());
          MakeYuv(job, compositor, scratch, *frame.yuv);
        } else {
          av_composition_renderer::Resize(frame.image, plan.Width(), plan.Height());
          compositor.Composite(job.layers, frame.image);
        }
        const std::size_t index = job.index;
        job = Job_t{};  // the decoded pictures go back to their decoders' pools at once
        std::lock_guard<std::mutex> guard(lock);
        done.emplace(index, std::move(frame));
        if (index == nextToRead) ready.notify_one();
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  // Waits for the next frame in order and hands it to `take`; false after the last one or a
  // cancel. With the lock held by `guard`.
  template <typename Take_t>
  bool TakeNext(std::unique_lock<std::mutex>& guard, Time_t& time, Take_t take) {
    ready.wait(guard, [&] { return cancelled || nextToRead >= count || done.count(nextToRead) != 0; });
    if (error) std::rethrow_exception(error);
    if (cancelled || nextToRead >= count) return false;
    auto found = done.find(nextToRead);
    take(found->second);
    done.erase(found);
    time = TimeOf(nextToRead);
    ++nextToRead;
    room.notify_one();
    // A frame made ahead, while another was awaited, has had no wake of its own: another
    // reader waiting for it is woken now.
    if (done.count(nextToRead) != 0) ready.notify_one();
    return true;
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> guard(lock);
      cancelled = true;
      WakeAll();
    }
    if (decoder.joinable()) decoder.join();
    for (std::thread& worker : workers) {
      if (worker.joinable()) worker.join();
    }
  }
};

CompositionFrameSource_t::CompositionFrameSource_t(const MutableComposition_t& composition,
                                                   const VideoComposition_t& videoComposition, TimeRange_t range,
                                                   int workers, int depth, FramePixels_t pixels)
    : mImpl(std::make_unique<Impl_t>(composition, videoComposition)) {
  Impl_t& impl = *mImpl;
  impl.pixels = pixels;
  if (!range.IsValid() || !range.start.IsNumeric() || !range.duration.IsNumeric() ||
      Compare(range.start, gcTimeZero) < 0) {
    av_composition_renderer::Fail(MediaError_t::Kind_t::invalidComposition, "The range to render is not a time range");
  }
  const Time_t end = Minimum(GetEnd(range), impl.plan.Duration());
  impl.start = range.start;
  const double frames = (GetSeconds(end) - GetSeconds(range.start)) / GetSeconds(impl.plan.Video().frameDuration);
  // Frames start before the end: a whole number of frames that is a hair too large
  // (rounding of the seconds) counts as that number.
  impl.count = frames > 0 ? static_cast<std::size_t>(std::ceil(frames - 1e-9)) : 0;
  if (impl.count == 0) {
    av_composition_renderer::Fail(MediaError_t::Kind_t::invalidComposition, "The range to render holds no frame");
  }
  const unsigned cores = av_composition_renderer::UsableCores();
  // A 4:2:0 frame of one picture is a copy (a fraction of a millisecond), so a quarter of the
  // cores, at most two, keep ahead, and fewer frames wait in memory.
  const unsigned automatic = pixels == FramePixels_t::yuv420 ? std::clamp(cores / 4, 1u, 2u) : std::max(1u, cores / 2);
  const int workerCount = workers > 0 ? workers : static_cast<int>(automatic);
  impl.depth = static_cast<std::size_t>(depth > 0 ? depth : 2 * workerCount);
  impl.decoder = std::thread([&impl] { impl.Decode(); });
  for (int i = 0; i < workerCount; ++i) impl.workers.emplace_back([&impl] { impl.Work(); });
}

CompositionFrameSource_t::~CompositionFrameSource_t() { mImpl->Stop(); }

std::size_t CompositionFrameSource_t::frameCount() const { return mImpl->count; }

int64_t CompositionFrameSource_t::packetsDecoded() const { return mImpl->packetsSent.load(std::memory_order_relaxed); }

bool CompositionFrameSource_t::Next(cg::Image_t& frame, Time_t& time) {
  Impl_t& impl = *mImpl;
  std::unique_lock<std::mutex> guard(impl.lock);
  if (frame.Width() == impl.plan.Width() && frame.Height() == impl.plan.Height() && !frame.Borrowed()) {
    impl.spare.push_back(std::move(frame));
    frame = cg::Image_t();
  }
  return impl.TakeNext(guard, time, [&frame](Impl_t::Rendered_t& rendered) { frame = std::move(rendered.image); });
}

bool CompositionFrameSource_t::Next(std::shared_ptr<AVFrame>& frame, Time_t& time) {
  Impl_t& impl = *mImpl;
  std::unique_lock<std::mutex> guard(impl.lock);
  // Reused only when no one else holds the frame or its memory (the encoder has let go).
  if (frame != nullptr && frame.use_count() == 1 && frame->width == impl.plan.Width() &&
      frame->height == impl.plan.Height() && av_frame_is_writable(frame.get())) {
    impl.spareYuv.push_back(std::move(frame));
  }
  frame = nullptr;
  return impl.TakeNext(guard, time, [&frame](Impl_t::Rendered_t& rendered) { frame = std::move(rendered.yuv); });
}

void CompositionFrameSource_t::Cancel() {
  Impl_t& impl = *mImpl;
  std::lock_guard<std::mutex> guard(impl.lock);
  impl.cancelled = true;
  impl.WakeAll();
}

}  // namespace av
