// Seek latency of the player: random frame-exact seeks into a 1080p30 movie with a key frame
// every 2 s, from the request to the frame handed to the picture, against FFmpeg's own seek
// of the same file in the same process (av_seek_frame back to the key frame, then decoding
// up to the frame at the time, no conversion). Also a burst of 30 seeks 33 ms apart (a
// slider drag): the time from the last request to its frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AV_Asset.h"
#include "AV_MovieFixtures.h"
#include "AV_Player.h"
#include "CG_Image.h"
#include "FND_RunLoop.h"

namespace av_player_seek_bench {

using Clock_t = std::chrono::steady_clock;
// With cRate this gives 1800 frames, numbered 0 to 1799; the clip, the targets and the seek times
// are all derived from the two.
constexpr int cSeconds = 60;
constexpr int cRate = 30;

// The static makes the clip on the first call and hands back the same path afterwards. Both
// ReadyPlayer and the FFmpeg benchmark call it before their clocks start, so encoding isn't
// counted. mkdtemp writes the folder's real name into pattern in place.
const std::string& Movie() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "av-seek-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 1920, spec.height = 1080, spec.rate = std::to_string(cRate), spec.seconds = std::to_string(cSeconds);
    spec.keyInterval = 2 * cRate;
    const std::string movie = pattern + "/seek.mp4";
    if (!av_movie_fixtures::MakeMovie(spec, movie)) throw std::runtime_error("ffmpeg failed");
    return movie;
  }();
  return path;
}

// The fixed seed gives each benchmark the same list, so player and FFmpeg answer the same seeks.
// Both bounds are inclusive: frames 0 to 1798, leaving out the last one.
std::vector<int> Targets() {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> frame(0, cSeconds * cRate - 2);
  std::vector<int> targets(100);
  for (int& t : targets) t = frame(random);
  return targets;
}

// Picks the nearest rank without interpolating: for 100 values, 0.5 gives index 50 and 0.95 gives
// 94 (94.55 cut down). values must hold at least one entry; it is a copy, so sorting leaves the
// caller's order alone.
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(q * (values.size() - 1) + 0.5)];
}

// Drops the picture and keeps its movie time and the moment it arrived, so latency ends at
// delivery and not when the waiting loop wakes up.
struct Sink_t : av::PlayerFrameSink_t {
  void presentFrame(cg::Image_t&&, av::Time_t time) override {
    last = time;
    at = Clock_t::now();
  }
  void clearFrames() override {}
  av::Time_t last = av::gcTimeZero;
  Clock_t::time_point at;
};

// The player's callbacks need the main run loop turning, so waiting means running it, for 30 s at
// most.
bool RunUntil(const std::function<bool()>& done) {
  return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + std::chrono::seconds(30),
                                         fnd::kCommonRunLoopModes);
}

std::shared_ptr<av::Player_t> ReadyPlayer(Sink_t& sink) {
  auto player = av::MakePlayer();
  player->setFrameSink(&sink);
  RunUntil([&] { return player->status() == av::PlayerStatus_t::readyToPlay; });
  av::PlayerSource_t source;
  source.asset = std::make_shared<av::Asset_t>(Movie());
  player->replaceCurrentItemWithPlayerItem(player->makePlayerItem(source));
  RunUntil([&] { return player->currentItem()->status() != av::PlayerItemStatus_t::unknown; });
  // Also catches a wait that ran out, as the status is then still unknown.
  if (player->currentItem()->status() != av::PlayerItemStatus_t::readyToPlay) throw std::runtime_error("no item");
  return player;
}

void BM_PlayerRandomSeeks(benchmark::State& state) {
  Sink_t sink;
  auto player = ReadyPlayer(sink);
  const std::vector<int> targets = Targets();
  std::vector<double> times;
  for (auto _ : state) {
    for (int frame : targets) {
      bool done = false;
      const auto start = Clock_t::now();
      // Zero tolerance on both sides asks for the exact frame: target 45 is 45/30, or 1.5 s.
      player->seekToTime(av::Time_t::Make(frame, cRate), av::gcTimeZero, av::gcTimeZero, [&done](bool) { done = true; });
      RunUntil([&] { return done; });
      times.push_back(std::chrono::duration<double, std::milli>(sink.at - start).count());
    }
  }
  state.counters["median_ms"] = Quantile(times, 0.5);
  state.counters["p95_ms"] = Quantile(times, 0.95);
  // Detached while the sink is still alive, since the player was given its address.
  player->setFrameSink(nullptr);
}
BENCHMARK(BM_PlayerRandomSeeks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FFmpegSeekReference(benchmark::State& state) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, Movie().c_str(), nullptr, nullptr) < 0) throw std::runtime_error("open");
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, stream->codecpar);
  // Zero lets FFmpeg choose the number of threads; it has to be set before the decoder is opened.
  decoder->thread_count = 0;
  avcodec_open2(decoder, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const std::vector<int> targets = Targets();
  std::vector<double> times;
  for (auto _ : state) {
    for (int target : targets) {
      const auto start = Clock_t::now();
      // Frame number to stream ticks: with a time base of 1/15360, frame 45 becomes 23040.
      const int64_t pts = av_rescale_q(target, AVRational{1, cRate}, stream->time_base);
      av_seek_frame(format, index, pts, AVSEEK_FLAG_BACKWARD);
      // Without the flush, frames buffered from the previous position could come out first and,
      // with a later pts, end the search too early.
      avcodec_flush_buffers(decoder);
      bool found = false;
      while (!found && av_read_frame(format, packet) >= 0) {
        // A packet may yield no frame or several, so the decoder is drained after each one; frames
        // before the target are decoded and passed over.
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) {
          while (!found && avcodec_receive_frame(decoder, frame) >= 0) found = frame->pts >= pts;
        }
        av_packet_unref(packet);
      }
      times.push_back(std::chrono::duration<double, std::milli>(Clock_t::now() - start).count());
    }
  }
  state.counters["median_ms"] = Quantile(times, 0.5);
  state.counters["p95_ms"] = Quantile(times, 0.95);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
}
BENCHMARK(BM_FFmpegSeekReference)->Unit(benchmark::kMillisecond)->Iterations(1);

// 30 seeks 33 ms apart, as a slider drag sends them: from the last request to its frame.
void BM_PlayerSeekBurst(benchmark::State& state) {
  Sink_t sink;
  auto player = ReadyPlayer(sink);
  const std::vector<int> targets = Targets();
  std::vector<double> times;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      Clock_t::time_point last;
      av::Time_t lastTarget;
      for (int i = 0; i < 30; ++i) {
        // Rounds take targets 0 to 29, 30 to 59 and 60 to 89 of the 100.
        lastTarget = av::Time_t::Make(targets[static_cast<size_t>(round * 30 + i)], cRate);
        last = Clock_t::now();
        player->seekToTime(lastTarget, av::gcTimeZero, av::gcTimeZero, [](bool) {});
        // Counted from the request, so time spent inside seekToTime is part of the 33 ms.
        fnd::RunLoop_t::Main().RunUntil(last + std::chrono::milliseconds(33), fnd::kCommonRunLoopModes);
      }
      // Frames of earlier seeks may still arrive, so only the last target's exact time ends the
      // wait.
      RunUntil([&] { return av::Compare(sink.last, lastTarget) == 0; });
      times.push_back(std::chrono::duration<double, std::milli>(sink.at - last).count());
    }
  }
  // The median of three rounds, index 1 after sorting.
  state.counters["last_ms"] = Quantile(times, 0.5);
  player->setFrameSink(nullptr);
}
BENCHMARK(BM_PlayerSeekBurst)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace av_player_seek_bench
