// The export's reader outputs and movie writer, checked from outside: the written movie read
// back with ffprobe (streams, frame counts, tags) and python3 (box order), a source cut
// short, a cancel from another thread, a write that runs out of room, and bad destinations.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "AV_AssetReader.h"
#include "AV_AssetWriter.h"
#include "AV_Error.h"
#include "AV_ExportLoop.h"
#include "AV_ExportMovies.h"
#include "AV_MovieMuxer.h"
#include "TLX_TestFolder.h"

namespace av_asset_writer_tests {

using namespace av;
using av_export_movies::Movie;
using av_export_movies::Probe;

// Runs whole exports into a temporary folder and judges them by the returned outcome and by what
// is left on disk. The export tests build a composition, fill an Options_t and pass both to
// av_export_loop::Export; they check the outcome first, because probing a file means little if the
// export failed. Two later tests drive AssetWriter_t directly, and the last shows the full order
// of calls: add inputs, start writing, start the session, append when ready, finish. One test
// needs no movie and checks only how FFmpeg codes are translated.
std::vector<MetadataItem_t> ExportMetadata() {
  auto item = [](const char* key, const wchar_t* value) {
    MetadataItem_t m;
    m.keySpace = gcMetadataKeySpaceCommon;
    m.key = key;
    m.stringValue = value;
    return m;
  };
  return {item(gcMetadataCommonKeyTitle, L"My Ride"), item(gcMetadataCommonKeyPublisher, L"Talvex"),
          item(gcMetadataCommonKeySoftware, L"Mac Clipwright 1.2.3")};
}

// Binary mode keeps the bytes exact for comparing and cutting. A file that cannot be opened gives
// an empty string rather than an error.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AvExportTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so folder listings can be compared
  // exactly without files from another test.
  tlx::test::TempFolder_t folder{"av_export_"};
  // Joins the names without creating folders. A test that exports into a subfolder makes it first,
  // and one leaves it missing on purpose.
  std::string Out(const std::string& name) const { return (folder.Path() / name).string(); }
};

TEST_F(AvExportTest, WritesTheMovieWithItsStreamsTagsAndIndexFirst) {
  const MutableComposition_t composition = av_export_movies::CompositionOf(Movie("ride20.mp4"));
  av_export_loop::Options_t options;
  options.metadata = ExportMetadata();
  // A solid red square drawn into every frame's own pixels before it is appended.
  options.onVideoFrame = [](const SampleBuffer_t& sample) {
    // The hook receives a const sample, so the cast is what lets it change the pixels in place,
    // before they are encoded.
    auto& image = const_cast<cg::Image_t&>(sample.image);
    for (int y = 0; y < 64; ++y) std::fill_n(image.Row(y), 64, 0xffff0000u);
  };
  const std::string path = Out("My Ride.mp4");
  const auto outcome = av_export_loop::Export(composition, path, options);
  ASSERT_TRUE(outcome.ended);
  // The message is evaluated only when the check fails, which is when error holds a value to
  // dereference.
  ASSERT_FALSE(outcome.error) << outcome.error->Text();
  EXPECT_EQ(outcome.writerStatus, AssetWriterStatus_t::completed);
  // 600 frames at 30000/1001 a second last 600 * 1001 / 30000 = 20.02 s.
  EXPECT_EQ(outcome.videoFrames, 600);
  // Nothing but the movie is left in the folder.
  EXPECT_EQ(av_export_movies::FolderNames(folder.Path()), std::vector<std::string>{"My Ride.mp4"});

  auto p = Probe(path);
  EXPECT_EQ(p["format.nb_streams"], "2");
  EXPECT_EQ(p["streams.stream.0.codec_name"], "h264");
  EXPECT_EQ(p["streams.stream.0.width"], "320");
  EXPECT_EQ(p["streams.stream.0.height"], "240");
  EXPECT_EQ(p["streams.stream.0.pix_fmt"], "yuv420p");
  EXPECT_EQ(p["streams.stream.0.r_frame_rate"], "30000/1001");
  EXPECT_EQ(p["streams.stream.0.nb_read_frames"], "600");
  EXPECT_EQ(p["streams.stream.1.codec_name"], "aac");
  EXPECT_EQ(p["streams.stream.1.sample_rate"], "44100");
  EXPECT_EQ(p["streams.stream.1.channels"], "2");
  const double audioRate = std::stod(p["streams.stream.1.bit_rate"]);
  // The encoder's rate varies with the sound, so 15% either way is allowed: 163200 to 220800 bits
  // a second.
  EXPECT_NEAR(audioRate, 192000, 192000 * 0.15);
  EXPECT_EQ(p["format.tags.major_brand"], "qt  ");
  EXPECT_EQ(p["format.tags.title"], "My Ride");
  EXPECT_EQ(p["format.tags.publisher"], "Talvex");
  EXPECT_EQ(p["format.tags.software"], "Mac Clipwright 1.2.3");
  // Sound and picture need not end together, so the length may be off by one frame, about 0.033 s.
  EXPECT_NEAR(std::stod(p["format.duration"]), GetSeconds(composition.duration()), 1001.0 / 30000);

  const auto boxes = av_export_movies::TopLevelBoxes(path);
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  // Both boxes must be found before their positions are compared, as a missing one would count as
  // lying at the end. With moov ahead of mdat, a player can start before it has the whole file.
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());

  // The drawn square survives the encoding (frame 100 decoded to RGB).
  const std::string rgb = tlx::test::SpawnOutput({"ffmpeg", "-v", "error", "-i", path, "-vf", "select=eq(n\\,100)",
                                                  "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  // The size is checked before any pixel is indexed: 320 * 240 * 3 = 230400 bytes.
  ASSERT_EQ(rgb.size(), std::size_t(320 * 240 * 3));
  // A plain char may be signed, and a red of 220 would then read as negative, hence the cast.
  // Pixel (30, 30) starts at byte (30 * 320 + 30) * 3 = 28890.
  const auto at = [&](int x, int y, int c) { return static_cast<unsigned char>(rgb[(y * 320 + x) * 3 + c]); };
  // The limits are loose because the encoding is lossy. The point lies well inside the 64-pixel
  // square, away from edges where halved chroma mixes colours.
  EXPECT_GT(at(30, 30, 0), 220);
  EXPECT_LT(at(30, 30, 1), 40);
  EXPECT_LT(at(30, 30, 2), 40);
}

// The wanted values are text because they are compared with the probe's text as it stands, so a
// rate must match as a fraction, not as a rounded decimal.
struct SizeRateCase_t {
  const char* movie;
  double width, height, rate;
  const char* wantWidth;
  const char* wantHeight;
  const char* wantRate;
  const char* wantFrames;
  const char* wantStreams;
};

TEST_F(AvExportTest, SizesRoundToEvenAndRatesAreExact) {
  // 4:2:0 chroma is halved both ways, so sizes must be even: 321.3 by 181 becomes 322 by 182. A
  // second at 60000/1001 gives 60 frames, and the silent movie gives one stream instead of two.
  const SizeRateCase_t cases[] = {
      {"ride1.mp4", 321.3, 181, 25, "322", "182", "25/1", "25", "2"},
      {"ride1.mp4", 320, 240, 50, "320", "240", "50/1", "50", "2"},
      {"ride1.mp4", 160, 90, 60000.0 / 1001, "160", "90", "60000/1001", "60", "2"},
      {"silent1.mp4", 640, 360, 30, "640", "360", "30/1", "30", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.movie) + " " + c.wantRate);
    av_export_loop::Options_t options;
    options.size = cg::Size_t{c.width, c.height};
    options.rate = c.rate;
    // Width and frame count together differ in all four cases, so no case probes the file of
    // another.
    const std::string path = Out(std::string("out-") + c.wantWidth + "-" + c.wantFrames + ".mp4");
    const auto outcome = av_export_loop::Export(av_export_movies::CompositionOf(Movie(c.movie)), path, options);
    ASSERT_TRUE(outcome.ended);
    ASSERT_FALSE(outcome.error) << outcome.error->Text();
    auto p = Probe(path);
    EXPECT_EQ(p["format.nb_streams"], c.wantStreams);
    EXPECT_EQ(p["streams.stream.0.width"], c.wantWidth);
    EXPECT_EQ(p["streams.stream.0.height"], c.wantHeight);
    EXPECT_EQ(p["streams.stream.0.r_frame_rate"], c.wantRate);
    EXPECT_EQ(p["streams.stream.0.nb_read_frames"], c.wantFrames);
  }
}

TEST_F(AvExportTest, ASourceCutShortEndsWithTheReadersError) {
  // The clip's index at the front says 4 s; its media data stops after about half of them.
  const std::string whole = Movie("indexfirst4.mp4");
  const std::string cut = Out("cut.mp4");
  const std::string bytes = ReadAll(whole);
  // The temporary stream closes at the end of this statement, so the shortened file is fully
  // written before the composition opens it.
  std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  const MutableComposition_t composition = av_export_movies::CompositionOf(cut);
  // The cut source lies in the main folder, so the export gets its own, which can then be checked
  // for being empty.
  std::filesystem::create_directory(Out("export"));
  av_export_loop::Options_t options;
  options.timeout = std::chrono::seconds(60);
  const std::string path = Out("export/movie.mp4");
  const auto outcome = av_export_loop::Export(composition, path, options);
  ASSERT_TRUE(outcome.ended) << "the export hung";
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->domain, gcErrorDomain);
  EXPECT_EQ(outcome.error->code, gcErrorUnknown);
  ASSERT_NE(outcome.error->underlyingError, nullptr);
  EXPECT_EQ(outcome.error->underlyingError->domain, gcMediaErrorDomain);
  EXPECT_EQ(outcome.readerStatus, AssetReaderStatus_t::failed);
  // The reader failed, not the writer, so the writer ends as cancelled and leaves no partial movie
  // behind.
  EXPECT_EQ(outcome.writerStatus, AssetWriterStatus_t::cancelled);
  // The two bounds show that the failure came midway: frames got through before the cut, but not
  // as many as 120.
  EXPECT_GT(outcome.videoFrames, 10);
  EXPECT_LT(outcome.videoFrames, 120);
  EXPECT_TRUE(av_export_movies::FolderNames(Out("export")).empty());
}

TEST_F(AvExportTest, ACancelFromAnotherThreadStopsWithinAFewFramesAndKeepsTheEarlierMovie) {
  const MutableComposition_t composition = av_export_movies::CompositionOf(Movie("ride20.mp4"));
  const std::string path = Out("My Ride.mp4");
  const std::string earlier = "the movie of an earlier export";
  std::ofstream(path, std::ios::binary) << earlier;

  // These are borrowed by the options and by the thread, so they must outlive both; the join below
  // sees to the thread.
  std::atomic<bool> cancel{false};
  std::atomic<int64_t> frames{0};
  std::atomic<int64_t> atCancel{-1};
  av_export_loop::Options_t options;
  options.cancel = &cancel;
  options.onVideoFrame = [&](const SampleBuffer_t&) { ++frames; };
  // The wait ends only after 300 frames, so the source must supply at least that many, or the join
  // would never return. This movie gives 600.
  std::thread canceller([&] {
    while (frames.load() < 300) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag first: a frame counted after the count read below came after the cancel.
    cancel = true;
    atCancel = frames.load();
  });
  const auto outcome = av_export_loop::Export(composition, path, options);
  // Joining first makes sure atCancel has been set; before that it could still be -1.
  canceller.join();
  ASSERT_TRUE(outcome.ended);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(outcome.error);
  EXPECT_EQ(outcome.writerStatus, AssetWriterStatus_t::cancelled);
  EXPECT_LE(frames.load() - atCancel.load(), 3);
  // The earlier file must be unchanged byte for byte, so an export may not touch its destination
  // before it has succeeded.
  EXPECT_EQ(ReadAll(path), earlier);
  EXPECT_EQ(av_export_movies::FolderNames(folder.Path()), std::vector<std::string>{"My Ride.mp4"});
}

TEST_F(AvExportTest, AWriteThatRunsOutOfRoomFailsWithItsPosixNumber) {
  // The source movie is made on its first use in the process: made here before the limit,
  // so that only the export's writes run into it.
  const MutableComposition_t composition = av_export_movies::CompositionOf(Movie("ride20.mp4"));
  // The file-size limit makes the writes fail with "file too large" (27) instead of a signal.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again, so
  // lowering that too would make the restore fail.
  limit.rlim_cur = 48 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);
  av_export_loop::Options_t options;
  const auto outcome = av_export_loop::Export(composition, Out("full.mp4"), options);
  // The limit and the signal handling belong to the whole process. Both are put back before the
  // first ASSERT, which returns from the test on failure and would leave them changed for later
  // tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &before, nullptr);
  ASSERT_TRUE(outcome.ended);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->domain, gcErrorDomain);
  EXPECT_EQ(outcome.error->code, gcErrorUnknown);
  ASSERT_NE(outcome.error->underlyingError, nullptr);
  EXPECT_EQ(outcome.error->underlyingError->domain, gcPosixErrorDomain);
  EXPECT_EQ(outcome.error->underlyingError->code, EFBIG);
  EXPECT_EQ(outcome.writerStatus, AssetWriterStatus_t::failed);
  EXPECT_TRUE(av_export_movies::FolderNames(folder.Path()).empty());
}

TEST(AvWriterErrors, FfmpegCodesBecomeTheErrorsTheExportTranslates) {
  struct Case_t {
    int code;
    long wantCode;
    // Null means that no underlying error is expected.
    const char* wantUnderDomain;
    long wantUnderCode;
  };
  // FFmpeg passes system errors as negated errno values, so -ENOSPC comes back as POSIX 28. Its
  // own codes are made positive and moved up by 1000, which keeps them in the media domain;
  // running out of memory has its own code and needs no underlying error.
  const Case_t cases[] = {
      {-ENOSPC, gcErrorUnknown, gcPosixErrorDomain, 28},
      {-EFBIG, gcErrorUnknown, gcPosixErrorDomain, 27},
      {-ENOMEM, gcErrorOutOfMemory, nullptr, 0},
      {-0x20464F45 /* FFmpeg's end of file */, gcErrorUnknown, gcMediaErrorDomain, 1000 + 0x20464F45},
  };
  for (const auto& c : cases) {
    const Error_t error = ffmpeg::ErrorFromCode(c.code, L"writing");
    EXPECT_EQ(error.domain, gcErrorDomain);
    EXPECT_EQ(error.code, c.wantCode);
    if (c.wantUnderDomain == nullptr) {
      EXPECT_EQ(error.underlyingError, nullptr);
      // Nothing is left to compare here, and the checks below would dereference null.
      continue;
    }
    ASSERT_NE(error.underlyingError, nullptr);
    EXPECT_EQ(error.underlyingError->domain, c.wantUnderDomain);
    EXPECT_EQ(error.underlyingError->code, c.wantUnderCode);
  }
}

TEST_F(AvExportTest, BadDestinationsAreRefusedWithAnError) {
  Error_t error;
  // An unsupported file type is refused at once, so there is no writer to ask and the error comes
  // through the out parameter.
  EXPECT_EQ(AssetWriter_t::Make(Out("a.mp4"), "public.png", &error), nullptr);
  EXPECT_EQ(error.code, gcErrorUnknown);

  // A missing folder does not stop Make; it shows up at startWriting, as ENOENT under the writer's
  // error.
  auto writer = AssetWriter_t::Make(Out("missing/a.mp4"), gcFileTypeQuickTimeMovie);
  ASSERT_NE(writer, nullptr);
  VideoOutputSettings_t video;
  video.width = 64, video.height = 48;
  writer->addInput(AssetWriterInput_t::MakeVideo(video));
  EXPECT_FALSE(writer->startWriting());
  EXPECT_EQ(writer->status(), AssetWriterStatus_t::failed);
  ASSERT_TRUE(writer->error());
  ASSERT_NE(writer->error()->underlyingError, nullptr);
  EXPECT_EQ(writer->error()->underlyingError->domain, gcPosixErrorDomain);
  EXPECT_EQ(writer->error()->underlyingError->code, ENOENT);
  // After the failed start, an append is refused by its return value, not by an exception.
  EXPECT_FALSE(writer->inputs()[0]->appendSampleBuffer(std::make_shared<SampleBuffer_t>()));

  // Inputs are added before writing, each to one writer, of a type the file takes.
  auto m4a = AssetWriter_t::Make(Out("b.m4a"), gcFileTypeAppleM4A);
  auto picture = AssetWriterInput_t::MakeVideo(video);
  // The same settings were accepted for the movie writer above, so it is the sound-only file type
  // that rules this input out.
  EXPECT_FALSE(m4a->canAddInput(*picture));
  // Settings without a size set throw, unlike the refusals above, which return null or false.
  EXPECT_THROW(AssetWriterInput_t::MakeVideo(VideoOutputSettings_t{}), MediaError_t);
}

TEST_F(AvExportTest, ASoundOnlyWriterMakesAnM4aFile) {
  auto writer = AssetWriter_t::Make(Out("music.m4a"), gcFileTypeAppleM4A);
  ASSERT_NE(writer, nullptr);
  writer->addInput(AssetWriterInput_t::MakeAudio(AudioOutputSettings_t{}));
  ASSERT_TRUE(writer->startWriting());
  writer->startSessionAtSourceTime(gcTimeZero);
  // One second of a 1 kHz tone at 48 kHz, resampled to the encoder's 44.1 kHz.
  for (int chunk = 0; chunk < 10; ++chunk) {
    auto sample = std::make_shared<SampleBuffer_t>();
    sample->mediaType = MediaType_t::audio;
    sample->sampleRate = 48000;
    sample->channels = 2;
    for (int i = 0; i < 4800; ++i) {
      // The sample number runs on across chunks, so the tone has no jump where they meet: chunk 1
      // starts at sample 4800, or 0.1 s. Each value is pushed twice, for interleaved left and
      // right.
      const float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000 * (chunk * 4800 + i) / 48000.0));
      sample->samples.push_back(v);
      sample->samples.push_back(v);
    }
    // Times count in samples, so they stay exact: chunk 3 starts at 14400/48000 = 0.3 s, just
    // where chunk 2 ends.
    sample->presentationTime = Time_t::Make(chunk * 4800, 48000);
    sample->duration = Time_t::Make(4800, 48000);
    while (!writer->inputs()[0]->isReadyForMoreMediaData()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(writer->inputs()[0]->appendSampleBuffer(sample));
  }
  // Atomic because the completion callback may run on another thread. The loop below keeps the
  // flag alive until it has been set.
  std::atomic<bool> done{false};
  writer->finishWriting([&] { done = true; });
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The callback says only that writing has ended, so success is read from the status.
  ASSERT_EQ(writer->status(), AssetWriterStatus_t::completed);
  auto p = Probe(Out("music.m4a"));
  EXPECT_EQ(p["format.nb_streams"], "1");
  EXPECT_EQ(p["streams.stream.0.codec_name"], "aac");
  EXPECT_EQ(p["streams.stream.0.sample_rate"], "44100");
  // AAC is coded in blocks of 1024 samples, about 0.023 s at 44.1 kHz, so the length can differ a
  // little from one second.
  EXPECT_NEAR(std::stod(p["format.duration"]), 1.0, 0.05);
}

}  // namespace av_asset_writer_tests
