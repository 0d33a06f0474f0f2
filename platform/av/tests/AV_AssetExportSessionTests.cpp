// The M4A export session, checked from outside: the converted file read back with ffprobe
// (codec, brand, tags, cover picture) and ffmpeg's astats (the fade-in), a cancel that leaves
// nothing behind, and sources that give no sound.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "AV_Asset.h"
#include "AV_AssetExportSession.h"
#include "AV_AssetWriter.h"
#include "TLX_MusicFixtures.h"
#include "TLX_TestFolder.h"

namespace av_asset_export_session_tests {

using namespace av;

// Works as the base of every test here: a test makes a source in its own temporary folder, exports
// it into the same folder and then compares the folder's whole listing. googletest builds a new
// fixture object for each test, so a listing holds only what that test wrote, and a stray
// temporary file shows up as an extra name.
class AssetExportSessionTest : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t mFolder{"av_export_session_"};

  std::string Out(const std::string& name) const { return (mFolder.Path() / name).string(); }

  // Runs the session to its end, waiting for the completion.
  static void RunToEnd(AssetExportSession_t& session) {
    // The completion captures these three locals by reference, so the helper has to wait for it
    // before they go out of scope.
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    session.exportAsynchronously([&] {
      std::lock_guard<std::mutex> guard(lock);
      finished = true;
      // Notifying with the mutex still held keeps the waiter from returning, and so destroying the
      // condition variable, while notify_all is running.
      done.notify_all();
    });
    std::unique_lock<std::mutex> guard(lock);
    // The predicate covers a completion that ran before the wait began, and wake-ups without
    // cause. A failed ASSERT leaves only this helper, so the test goes on to its own status
    // checks.
    ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(60), [&] { return finished; }));
  }

  // The source's tags moved into the iTunes key space, as the music import does.
  static std::vector<MetadataItem_t> ITunesItems(const Asset_t& asset) {
    // Only the key and key space change; the value goes along unchanged in the copy. Items with
    // any key other than the four below are dropped, so the result can be shorter than the
    // source's list.
    std::vector<MetadataItem_t> items;
    for (const MetadataItem_t& item : asset.commonMetadata()) {
      MetadataItem_t copy = item;
      copy.keySpace = gcMetadataKeySpaceiTunes;
      if (item.key == gcMetadataCommonKeyTitle) copy.key = gcMetadataiTunesKeySongName;
      else if (item.key == gcMetadataCommonKeyArtist) copy.key = gcMetadataiTunesKeyArtist;
      else if (item.key == gcMetadataCommonKeyAlbumName) copy.key = gcMetadataiTunesKeyAlbum;
      else if (item.key == gcMetadataCommonKeyArtwork) copy.key = gcMetadataiTunesKeyCoverArt;
      else continue;
      items.push_back(copy);
    }
    return items;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path())) names.push_back(entry.path().filename());
    // A directory iterator gives entries in no fixed order; sorting lets the tests compare with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(AssetExportSessionTest, TaggedMp3BecomesAacM4aWithTagsCoverAndFadeIn) {
  tlx::test::SongSpec_t spec;
  spec.title = "Evening Song";
  spec.artist = "The Testers";
  spec.album = "Sine Waves";
  spec.cover = true;
  const std::string source = Out("song.mp3");
  ASSERT_TRUE(tlx::test::MakeSong(source, spec));
  auto asset = std::make_shared<const Asset_t>(source);
  ASSERT_EQ(asset->tracksWithMediaType(MediaType_t::audio).size(), 1u);
  EXPECT_EQ(asset->tracksWithMediaType(MediaType_t::audio)[0]->mediaSubType, 0x2e6d7033u);  // '.mp3'
  const auto items = ITunesItems(*asset);
  ASSERT_EQ(items.size(), 4u) << "title, artist, album and cover are read from the source";

  auto session = AssetExportSession_t::Make(asset, gcAssetExportPresetAppleM4A);
  ASSERT_NE(session, nullptr);
  const AssetTrack_t& track = *asset->tracksWithMediaType(MediaType_t::audio)[0];
  auto ramp = std::make_shared<AudioMixInputParameters_t>(track.trackID);
  // Make(1, 10) is 1/10 s, so the volume climbs from 0 to 1 over the first 100 ms and has reached
  // about 0.1 after 10 ms.
  ramp->setVolumeRampFromStartVolume(0, 1, TimeRange_t::Make(gcTimeZero, Time_t::Make(1, 10)));
  AudioMix_t mix;
  mix.inputParameters.push_back(ramp);
  session->setAudioMix(mix);
  session->setOutputURL(Out("song.mp3.m4a"));
  session->setOutputFileType(gcFileTypeAppleM4A);
  session->setMetadata(items);
  RunToEnd(*session);
  // Stops here with the session's own error text; the checks below need a finished file to probe.
  ASSERT_EQ(session->status(), AssetExportSessionStatus_t::completed) << (session->error() ? session->error()->Text() : "");
  EXPECT_EQ(session->progress(), 1.0f);

  auto probe = tlx::test::ProbeSong(Out("song.mp3.m4a"));
  EXPECT_EQ(probe["streams.stream.0.codec_name"], "aac");
  EXPECT_EQ(probe["format.tags.major_brand"], "M4A ");
  EXPECT_EQ(probe["format.tags.title"], "Evening Song");
  EXPECT_EQ(probe["format.tags.artist"], "The Testers");
  EXPECT_EQ(probe["format.tags.album"], "Sine Waves");
  // The cover counts as a second stream, a JPEG marked as attached picture, behind the sound in
  // stream 0.
  EXPECT_EQ(probe["streams.stream.1.codec_name"], "mjpeg");
  EXPECT_EQ(probe["streams.stream.1.disposition.attached_pic"], "1");
  // AAC comes in whole frames of 1024 samples, about 23 ms each at 44.1 kHz, so the length cannot
  // be expected to match exactly.
  EXPECT_NEAR(std::stod(probe["format.duration"]), 2.0, 0.1);

  // The converted file reads back with its cover picture as the same bytes.
  const Asset_t converted(Out("song.mp3.m4a"));
  EXPECT_EQ(converted.tracksWithMediaType(MediaType_t::audio)[0]->mediaSubType, gcAudioSubTypeMPEG4AAC);
  std::string cover, original;
  for (const auto& item : converted.commonMetadata()) if (item.key == gcMetadataCommonKeyArtwork) cover = item.dataValue;
  for (const auto& item : asset->commonMetadata()) if (item.key == gcMetadataCommonKeyArtwork) original = item.dataValue;
  // Needed beside the comparison: two missing covers would both be empty and compare equal.
  EXPECT_FALSE(cover.empty());
  EXPECT_EQ(cover, original);

  // A fade-in from silence over 0.1 s: the first 10 ms are far quieter than the next 90 ms,
  // which are quieter than the steady tone.
  const double first = tlx::test::RmsLevel(Out("song.mp3.m4a"), 0, 0.01);
  const double next = tlx::test::RmsLevel(Out("song.mp3.m4a"), 0.01, 0.1);
  const double steady = tlx::test::RmsLevel(Out("song.mp3.m4a"), 0.5, 1.0);
  // For a linear ramp the mean level is about 25 dB below the steady tone in the first 10 ms and
  // about 4 dB below it in the next 90 ms. The margins of 10 and 1 lie well inside those gaps.
  EXPECT_LT(first, next - 10) << first << " " << next;
  EXPECT_LT(next, steady - 1) << next << " " << steady;
  EXPECT_EQ(Names(), (std::vector<std::string>{"song.mp3", "song.mp3.m4a"})) << "no temporary file is left";
}

TEST_F(AssetExportSessionTest, CancelLeavesNothingAtTheDestination) {
  tlx::test::SongSpec_t spec;
  // Long enough for the export to be still running when the cancel arrives; an export that
  // finished first would end as completed and fail the test.
  spec.seconds = "120";
  const std::string source = Out("long.mp3");
  ASSERT_TRUE(tlx::test::MakeSong(source, spec));
  auto session = AssetExportSession_t::Make(std::make_shared<const Asset_t>(source), gcAssetExportPresetAppleM4A);
  session->setOutputURL(Out("long.mp3.m4a"));
  // RunToEnd would block until the end, while here the cancel has to come between start and
  // completion, so the waiting is spelled out.
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  session->exportAsynchronously([&] {
    std::lock_guard<std::mutex> guard(lock);
    finished = true;
    done.notify_all();
  });
  // Waits for the first progress, so that the cancel meets an export already at work. The status
  // test ends the loop when the session stops without ever reporting progress.
  while (session->progress() == 0.0f && session->status() == AssetExportSessionStatus_t::exporting) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  session->cancelExport();
  {
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(30), [&] { return finished; }));
  }
  EXPECT_EQ(session->status(), AssetExportSessionStatus_t::cancelled);
  EXPECT_EQ(Names(), (std::vector<std::string>{"long.mp3"}));
}

TEST_F(AssetExportSessionTest, SourcesWithoutSoundFailAndWriteNothing) {
  tlx::test::SongSpec_t spec;
  spec.codec = "video";
  ASSERT_TRUE(tlx::test::MakeSong(Out("picture.mp4"), spec));
  auto session = AssetExportSession_t::Make(std::make_shared<const Asset_t>(Out("picture.mp4")), gcAssetExportPresetAppleM4A);
  // The destination is set like in the other tests, so the failure comes from the missing sound
  // and not from a missing path.
  session->setOutputURL(Out("picture.m4a"));
  RunToEnd(*session);
  EXPECT_EQ(session->status(), AssetExportSessionStatus_t::failed);
  EXPECT_TRUE(session->error().has_value());
  EXPECT_EQ(Names(), (std::vector<std::string>{"picture.mp4"}));

  // With this preset Make gives null, so the refusal comes before there is a session to start.
  EXPECT_EQ(AssetExportSession_t::Make(std::make_shared<const Asset_t>(Out("picture.mp4")), "AVAssetExportPresetHighestQuality"),
            nullptr);
}

TEST_F(AssetExportSessionTest, CancelBeforeStartStillCompletesOnce) {
  tlx::test::SongSpec_t spec;
  ASSERT_TRUE(tlx::test::MakeSong(Out("s.mp3"), spec));
  auto session = AssetExportSession_t::Make(std::make_shared<const Asset_t>(Out("s.mp3")), gcAssetExportPresetAppleM4A);
  session->setOutputURL(Out("s.m4a"));
  // The cancel has to be remembered until the start: the export must then still call its
  // completion, or RunToEnd would fail after its 60 seconds.
  session->cancelExport();
  RunToEnd(*session);
  EXPECT_EQ(session->status(), AssetExportSessionStatus_t::cancelled);
  EXPECT_EQ(Names(), (std::vector<std::string>{"s.mp3"}));
}

// A damaged MP3 whose frame-count header states about 120 hours for a quarter of a second of
// sound: the export ends at the end of the data, with a short file, instead of encoding
// hours of silence.
TEST_F(AssetExportSessionTest, SoundStatedFarLongerThanItsDataEndsWithTheData) {
  tlx::test::SongSpec_t spec;
  spec.seconds = "0.25";
  const std::string source = Out("short.mp3");
  ASSERT_TRUE(tlx::test::MakeSong(source, spec));
  std::string bytes;
  {
    std::ifstream in(source, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // MP3 encoders write this header in the first frame, as "Xing" for variable and "Info" for
  // constant bit rate.
  std::size_t header = bytes.find("Xing");
  if (header == std::string::npos) header = bytes.find("Info");
  ASSERT_NE(header, std::string::npos) << "the encoder writes a frame-count header";
  // Four bytes of tag are followed by four bytes of flags, highest first. Bit 0 of the last flag
  // byte, at offset 7, says that a frame count follows at offset 8.
  ASSERT_NE(bytes[header + 7] & 1, 0) << "the header holds a frame count";
  // The count becomes 00 ff ff ff, which is 16,777,215. At 1152 samples a frame and 44.1 kHz that
  // is about 438,000 s, or some 121 hours.
  for (int i = 0; i < 4; ++i) bytes[header + 8 + i] = i == 0 ? '\0' : '\xff';  // 16.7 million frames
  {
    // The block's end flushes and closes the file before the asset opens it.
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  auto asset = std::make_shared<const Asset_t>(source);
  // Shows that the changed header is believed; without that the export would end early for the
  // ordinary reason and the test would prove nothing.
  ASSERT_GT(GetSeconds(asset->duration()), 3600.0) << "the stated length is hours";

  auto session = AssetExportSession_t::Make(asset, gcAssetExportPresetAppleM4A);
  session->setOutputURL(Out("short.m4a"));
  RunToEnd(*session);
  ASSERT_EQ(session->status(), AssetExportSessionStatus_t::completed) << (session->error() ? session->error()->Text() : "");
  auto probe = tlx::test::ProbeSong(Out("short.m4a"));
  EXPECT_EQ(probe["streams.stream.0.codec_name"], "aac");
  EXPECT_NEAR(std::stod(probe["format.duration"]), 0.25, 0.1);
}

}  // namespace av_asset_export_session_tests
