// A movie export through the reader outputs and the writer as the export page runs it: a
// serial queue of its own, one pull loop per writer input that copies the next sample from
// its reader output and appends it while the input is ready, a cancel flag read before
// each sample, and one outcome. Shared by the media tests, the fuzz target and the benchmark.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AV_AssetReader.h"
#include "AV_AssetWriter.h"
#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "FND_SerialQueue.h"

namespace av_export_loop {

struct Options_t {
  cg::Size_t size{320, 240};
  // The frame duration as the export sets it: 1 / rate at a nanosecond time scale.
  double rate = 30000.0 / 1001;
  std::string fileType = av::gcFileTypeQuickTimeMovie;
  std::vector<av::MetadataItem_t> metadata;
  const av::AudioMix_t* audioMix = nullptr;
  // Read before each sample; set from any thread.
  const std::atomic<bool>* cancel = nullptr;
  // Called on the queue with each video frame before it is appended.
  std::function<void(const av::SampleBuffer_t&)> onVideoFrame;
  std::chrono::seconds timeout{300};
};

struct Outcome_t {
  bool ended = false;      // false: no outcome within the time-out (a hang)
  bool cancelled = false;  // ended by the cancel flag
  std::optional<av::Error_t> error;
  av::AssetReaderStatus_t readerStatus = av::AssetReaderStatus_t::unknown;
  av::AssetWriterStatus_t writerStatus = av::AssetWriterStatus_t::unknown;
  int64_t videoFrames = 0;   // appended
  int64_t audioFrames = 0;   // sample frames appended
  double lastProgress = 0;
};

// The export's video composition: every video track shown full frame, its picture scaled
// to the size, at the frame duration of the rate.
inline av::VideoComposition_t VideoCompositionFor(const av::MutableComposition_t& composition, const Options_t& options) {
  av::VideoComposition_t video;
  video.renderSize = options.size;
  video.frameDuration = av::Time_t::MakeWithSeconds(1.0 / options.rate, 1000000000);
  av::VideoCompositionInstruction_t instruction;
  instruction.timeRange = av::TimeRange_t::Make(av::gcTimeZero, composition.duration());
  for (const av::MutableCompositionTrack_t* track : composition.tracksWithMediaType(av::MediaType_t::video)) {
    av::VideoCompositionLayerInstruction_t layer(track->trackID());
    const cg::Size_t natural = track->naturalSize();
    if (natural.width > 0 && natural.height > 0) {
      layer.setTransform(cg::AffineTransform_t{options.size.width / natural.width, 0, 0, options.size.height / natural.height, 0, 0},
                         av::gcTimeZero);
    }
    instruction.layerInstructions.push_back(layer);
  }
  video.instructions.push_back(instruction);
  return video;
}

// Exports the composition to the path; waits for the outcome.
inline Outcome_t Export(const av::MutableComposition_t& composition, const std::string& path, const Options_t& options) {
  struct Run_t {
    std::mutex lock;
    std::condition_variable done;
    Outcome_t outcome;
    bool finished = false;
    std::unique_ptr<av::AssetReader_t> reader;
    std::unique_ptr<av::AssetWriter_t> writer;
    std::vector<std::shared_ptr<av::AssetReaderOutput_t>> outputs;
    std::vector<double> progress;
    double total = 0;

    void Finish(std::optional<av::Error_t> error, bool cancelled) {
      std::lock_guard<std::mutex> guard(lock);
      if (finished) return;
      finished = true;
      outcome.ended = true;
      outcome.error = std::move(error);
      outcome.cancelled = cancelled;
      done.notify_all();
    }
  };
  auto run = std::make_shared<Run_t>();
  auto queue = std::make_unique<fnd::SerialQueue_t>();

  run->reader = std::make_unique<av::AssetReader_t>(composition);
  av::Error_t made;
  run->writer = av::AssetWriter_t::Make(path, options.fileType, &made);
  if (run->writer == nullptr) {
    run->outcome.ended = true;
    run->outcome.error = made;
    return run->outcome;
  }
  run->writer->setShouldOptimizeForNetworkUse(true);
  std::vector<int32_t> videoIDs, audioIDs;
  for (auto* track : composition.tracksWithMediaType(av::MediaType_t::video)) videoIDs.push_back(track->trackID());
  for (auto* track : composition.tracksWithMediaType(av::MediaType_t::audio)) audioIDs.push_back(track->trackID());
  auto videoOutput = std::make_shared<av::AssetReaderVideoCompositionOutput_t>(videoIDs);
  videoOutput->setVideoComposition(VideoCompositionFor(composition, options));
  run->reader->addOutput(videoOutput);
  run->outputs.push_back(videoOutput);
  av::VideoOutputSettings_t videoSettings;
  videoSettings.width = options.size.width;
  videoSettings.height = options.size.height;
  run->writer->addInput(av::AssetWriterInput_t::MakeVideo(videoSettings));
  if (!audioIDs.empty()) {
    auto audioOutput = std::make_shared<av::AssetReaderAudioMixOutput_t>(audioIDs);
    if (options.audioMix != nullptr) audioOutput->setAudioMix(*options.audioMix);
    run->reader->addOutput(audioOutput);
    run->outputs.push_back(audioOutput);
    run->writer->addInput(av::AssetWriterInput_t::MakeAudio(av::AudioOutputSettings_t{}));
  }
  run->writer->setMetadata(options.metadata);
  run->total = av::GetSeconds(composition.duration());
  if (!run->reader->startReading()) {
    run->Finish(run->reader->error(), false);
  } else if (!run->writer->startWriting()) {
    run->reader->cancelReading();
    run->Finish(run->writer->error(), false);
  } else {
    run->writer->startSessionAtSourceTime(av::gcTimeZero);
    run->progress.assign(run->writer->inputs().size(), 0.0);
    for (std::size_t i = 0; i < run->writer->inputs().size(); ++i) {
      av::AssetWriterInput_t* input = run->writer->inputs()[i].get();
      av::AssetReaderOutput_t* output = run->outputs[i].get();
      input->requestMediaDataWhenReadyOnQueue(
          [queue = queue.get()](std::function<void()> work) { queue->post(std::move(work)); }, [run, input, output, i, &options] {
        av::AssetReader_t& reader = *run->reader;
        av::AssetWriter_t& writer = *run->writer;
        if (!input->isReadyForMoreMediaData()) return;
        for (;;) {
          if (options.cancel != nullptr && options.cancel->load() && reader.status() == av::AssetReaderStatus_t::reading) {
            reader.cancelReading();
          }
          if (reader.status() != av::AssetReaderStatus_t::reading) break;
          av::SampleBufferPtr_t sample = output->copyNextSampleBuffer();
          if (sample == nullptr) break;
          run->progress[i] = av::GetSeconds(sample->presentationTime) / run->total;
          double sum = 0;
          for (double p : run->progress) sum += p;
          run->outcome.lastProgress = sum / static_cast<double>(run->progress.size());
          if (sample->mediaType == av::MediaType_t::video && options.onVideoFrame) options.onVideoFrame(*sample);
          if (!input->appendSampleBuffer(sample)) {
            std::optional<av::Error_t> error = writer.error();
            if (!error) {
              av::Error_t append;
              append.domain = "export";
              append.code = 113;
              error = append;
            }
            reader.cancelReading();
            run->Finish(error, false);
            return;
          }
          if (sample->mediaType == av::MediaType_t::video) {
            ++run->outcome.videoFrames;
          } else {
            run->outcome.audioFrames += static_cast<int64_t>(sample->frameCount());
          }
          if (!input->isReadyForMoreMediaData()) return;
        }
        if (writer.status() != av::AssetWriterStatus_t::cancelled) input->markAsFinished();
        switch (reader.status()) {
          case av::AssetReaderStatus_t::completed:
            writer.finishWriting([run] {
              run->Finish(run->writer->status() == av::AssetWriterStatus_t::completed ? std::nullopt : run->writer->error(),
                          false);
            });
            break;
          case av::AssetReaderStatus_t::failed:
            writer.cancelWriting();
            run->Finish(reader.error(), false);
            break;
          case av::AssetReaderStatus_t::cancelled:
            if (writer.status() != av::AssetWriterStatus_t::cancelled) writer.cancelWriting();
            run->Finish(std::nullopt, options.cancel != nullptr && options.cancel->load());
            break;
          default:
            break;
        }
      });
    }
  }
  {
    std::unique_lock<std::mutex> guard(run->lock);
    run->done.wait_for(guard, options.timeout, [&] { return run->finished; });
  }
  // A hang is reported, not waited out: the writer and reader stop here.
  run->writer->cancelWriting();
  run->reader->cancelReading();
  queue.reset();  // what was posted runs first
  std::lock_guard<std::mutex> guard(run->lock);
  Outcome_t outcome = run->outcome;
  outcome.readerStatus = run->reader->status();
  outcome.writerStatus = run->writer->status();
  // The loops hold the run: the writer and reader go here, and the loops with them.
  run->writer.reset();
  run->reader.reset();
  return outcome;
}

}  // namespace av_export_loop
