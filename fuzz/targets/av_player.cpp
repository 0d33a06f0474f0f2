// Movie files from outside opened as a player item, sought to a few times and stepped, with
// the clock stopped: the item fails, or every frame shown has the render size; never a crash
// or a hang (every wait is bounded).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "AV_Asset.h"
#include "AV_MediaError.h"
#include "AV_Player.h"
#include "CG_Image.h"
#include "FND_RunLoop.h"
#include "TLX_FuzzSupport.h"

namespace fuzz_av_player {

struct Sink_t : av::PlayerFrameSink_t {
  void presentFrame(cg::Image_t&& frame, av::Time_t) override {
    tlx::fuzz::Check(frame.Width() > 0 && frame.Height() > 0, "frames with pixels");
    if (width == 0) width = frame.Width(), height = frame.Height();
    tlx::fuzz::Check(frame.Width() == width && frame.Height() == height, "frames of the render size");
    ++shown;
  }
  void clearFrames() override {}
  int width = 0, height = 0;
  int shown = 0;
};

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + limit, fnd::kCommonRunLoopModes);
}

}  // namespace fuzz_av_player

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace fap = fuzz_av_player;
  std::shared_ptr<av::Asset_t> asset;
  try {
    const std::string path = (tlx::fuzz::Scratch_t::Get() / "player.mp4").string();
    tlx::fuzz::WriteFile(path, data, size);
    asset = std::make_shared<av::Asset_t>(path);
  } catch (const av::MediaError_t&) {
    return 0;
  }
  fap::Sink_t sink;
  std::shared_ptr<av::Player_t> player = av::MakePlayer();
  player->setFrameSink(&sink);
  tlx::fuzz::Check(fap::RunUntil([&] { return player->status() == av::PlayerStatus_t::readyToPlay; }),
                   "the player becomes ready");
  av::PlayerSource_t source;
  source.asset = asset;
  player->replaceCurrentItemWithPlayerItem(player->makePlayerItem(source));
  tlx::fuzz::Check(fap::RunUntil([&] { return player->currentItem()->status() != av::PlayerItemStatus_t::unknown; }),
                   "the item becomes ready or fails");
  if (player->currentItem()->status() == av::PlayerItemStatus_t::readyToPlay) {
    const av::Time_t duration = player->currentItem()->duration();
    int completed = 0;
    for (double share : {0.0, 0.5, 1.0, 0.25}) {
      player->seekToTime(av::MultiplyByFloat64(duration, share), av::gcTimeZero, av::gcTimeZero,
                         [&completed](bool) { ++completed; });
    }
    tlx::fuzz::Check(fap::RunUntil([&] { return completed == 4; }), "every seek completes once");
    const int shown = sink.shown;
    player->currentItem()->stepByCount(1);
    player->currentItem()->stepByCount(-1);
    // The steps show their frames meanwhile: waited for until both are shown, at most 30 ms
    // (a step may show none, at the end or in a damaged movie).
    fap::RunUntil([&] { return sink.shown >= shown + 2; }, std::chrono::milliseconds(30));
  }
  player->setFrameSink(nullptr);
  return 0;
}
