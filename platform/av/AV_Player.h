// The player: plays one item (a composition with its video composition and audio mix, or
// a plain movie file), with a rate, a volume, frame-exact seeks, frame steps and a
// periodic time observer. Observed values (rate, the player's status, the item's status)
// are reported to the player's observers on the main run loop, in the order the changes
// happen. Every seek completes exactly once: finished = false when a newer seek or an
// item change ended it.
//
// This header declares the interface the playback controller works with; the engine
// behind it decodes on worker threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AV_Time.h"
#include "CG_Geometry.h"

namespace cg {
class Image_t;
struct Size_t;
}  // namespace cg

namespace av {

class Asset_t;
class AudioOutput_t;
class MutableComposition_t;
struct VideoComposition_t;
struct AudioMix_t;

enum class PlayerStatus_t : long { unknown = 0, readyToPlay = 1, failed = 2 };
enum class PlayerItemStatus_t : long { unknown = 0, readyToPlay = 1, failed = 2 };

// What an item plays: a composition (an edited project) or a movie file (one clip).
struct PlayerSource_t {
  std::shared_ptr<const MutableComposition_t> composition;
  std::shared_ptr<Asset_t> asset;

  bool empty() const { return !composition && !asset; }
  // The composition's or the movie's duration; zero when empty.
  Time_t duration() const;
  bool operator==(const PlayerSource_t& other) const {
    return composition == other.composition && asset == other.asset;
  }
};

class PlayerItem_t {
 public:
  virtual ~PlayerItem_t();
  virtual PlayerItemStatus_t status() const = 0;
  virtual std::optional<std::wstring> error() const = 0;
  virtual Time_t duration() const = 0;
  virtual const PlayerSource_t& source() const = 0;
  // Moves the playhead by whole frames (negative: backwards) and shows that frame.
  virtual void stepByCount(int64_t count) = 0;
  // Replaced live: the next frames and samples use the new ones.
  virtual void setVideoComposition(std::shared_ptr<const VideoComposition_t> composition) = 0;
  virtual std::shared_ptr<const VideoComposition_t> videoComposition() const = 0;
  virtual void setAudioMix(std::shared_ptr<const AudioMix_t> mix) = 0;
  virtual std::shared_ptr<const AudioMix_t> audioMix() const = 0;
  // Whether a seek waits until the video composition rendered the target frame.
  virtual void setSeekingWaitsForVideoCompositionRendering(bool waits) = 0;
};

// Where the picture goes: the player hands each frame when it is due, from its own
// thread; the sink keeps only the newest (a one-slot hand-over) and shows it on the main
// thread. `clear` drops the shown picture (an item change).
class PlayerFrameSink_t {
 public:
  virtual ~PlayerFrameSink_t();
  virtual void presentFrame(cg::Image_t&& frame, Time_t time) = 0;
  virtual void clearFrames() = 0;
  // The pixels the picture is shown on (any thread): while playing, the player renders
  // frames that fit into it, so that showing one is a plain copy. Empty (the default): the
  // video composition's render size.
  virtual cg::Size_t preferredFrameSize() const { return cg::Size_t{}; }
  // Any thread: a frame presented before that the sink no longer shows, moved into `frame`
  // for the player to draw a later frame into (false: none).
  virtual bool takeSpentFrame(cg::Image_t& frame) {
    (void)frame;
    return false;
  }
};

// Told on the main run loop, in the order the changes happen.
class PlayerObserver_t {
 public:
  virtual ~PlayerObserver_t();
  virtual void playerRateChanged() {}
  virtual void playerStatusChanged() {}
  virtual void playerItemStatusChanged() {}
};

class Player_t {
 public:
  using TimeObserverToken_t = uint64_t;
  using SeekCompletion_t = std::function<void(bool finished)>;

  virtual ~Player_t();

  // A new item for the source; it becomes ready (or fails) asynchronously once it is the
  // current item.
  virtual std::shared_ptr<PlayerItem_t> makePlayerItem(const PlayerSource_t& source) = 0;
  virtual void replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem_t> item) = 0;
  virtual std::shared_ptr<PlayerItem_t> currentItem() const = 0;

  virtual PlayerStatus_t status() const = 0;
  virtual std::optional<std::wstring> error() const = 0;

  virtual double rate() const = 0;
  virtual void setRate(double rate) = 0;
  void play() { setRate(1.0); }
  void pause() { setRate(0.0); }
  virtual float volume() const = 0;
  virtual void setVolume(float volume) = 0;

  // The playhead of the current item; zero without one.
  virtual Time_t currentTime() const = 0;
  virtual void seekToTime(Time_t time, Time_t toleranceBefore, Time_t toleranceAfter,
                          SeekCompletion_t completion) = 0;

  // Called on the main run loop every `interval` of movie time while playing, and once
  // after each seek and rate change.
  virtual TimeObserverToken_t addPeriodicTimeObserver(Time_t interval, std::function<void(Time_t)> callback) = 0;
  virtual void removeTimeObserver(TimeObserverToken_t token) = 0;

  // The picture of the current item goes there from now on (null: nowhere); the sink
  // outlives its use or is replaced first.
  virtual void setFrameSink(PlayerFrameSink_t* sink) { (void)sink; }
  // Frames that were due while a later one was already due, and so never shown, since
  // the player was made.
  virtual int64_t framesDropped() const { return 0; }

  virtual void addObserver(PlayerObserver_t* observer) = 0;
  virtual void removeObserver(PlayerObserver_t* observer) = 0;
};

// A player over the composition engine, decoding and compositing on its own thread. While
// it plays at rate 1 the item's sound goes to the output, whose played position is the
// clock. MakePlayer plays into the null output (no device, the steady clock).
std::shared_ptr<Player_t> MakePlayer();
std::shared_ptr<Player_t> MakePlayerWithAudioOutput(std::unique_ptr<AudioOutput_t> output);

}  // namespace av
