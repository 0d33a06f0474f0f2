// The pictures of one video track of a movie file, decoded in time order for the renderers
// of this folder (FFmpeg's frame and slice threads). Asking for the frame shown at a time
// goes on decoding from the last request when that is cheaper than a seek, so a run of
// requests in time order decodes the track once. Not for use by two threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "AV_Time.h"

struct AVFrame;

namespace av::ffmpeg {

class VideoDecoder_t {
 public:
  // How the pictures are decoded: with FFmpeg's frame and slice threads (as many as the
  // process has cores), or on the calling thread alone. Frame threads decode several
  // pictures at once but give the first one only once each of them has a picture in hand;
  // one thread gives it after its own packet, with one decoding context instead of one per
  // thread: the choice for a picture or two at the start of a track.
  enum class Threads_t { frames, one };

  // MediaError_t: unreadable, notAMovie or damaged when the file cannot be opened, the
  // stream is no video stream or its codec is unknown.
  VideoDecoder_t(const std::string& utf8Path, int streamIndex, Threads_t threads = Threads_t::frames);
  ~VideoDecoder_t();
  VideoDecoder_t(const VideoDecoder_t&) = delete;
  VideoDecoder_t& operator=(const VideoDecoder_t&) = delete;

  // The frame shown at the time (of the file's timeline, numeric): the last frame starting
  // at or before it, or the first frame for a time before it. The frame stays valid until
  // the next call; take a reference (av_frame_ref) to keep it. `frameStart` receives the
  // frame's start. MediaError_t damaged when the file breaks off well before the time or
  // cannot be decoded there.
  //
  // `stop`, when given, is asked between packets: when it answers true the decoding ends
  // early and the call returns null (the caller no longer wants the frame, e.g. a newer
  // seek). The decoder stays usable; the next request goes on from what it has read.
  using Stop_t = std::function<bool()>;
  const AVFrame* FrameAt(Time_t time, Time_t* frameStart = nullptr, const Stop_t* stop = nullptr);

  const std::string& Path() const;

  // The packets of the track handed to the decoder since it was opened: a movie played
  // through once hands each of its packets once.
  int64_t PacketsSent() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace av::ffmpeg
