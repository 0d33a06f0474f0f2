// The export log's descriptions taken from a live reader and writer: the reader's composition,
// outputs with their video composition, mix and tracks, and the writer's inputs with the
// export's settings, file type and path, before and after a failed start.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <variant>

#include "AV_AssetReader.h"
#include "AV_AssetWriter.h"
#include "KAV_ExportMediaInfo.h"

namespace kav_export_media_info_test {

using fnd::PlistValue_t;

// Builds a reader over a two-track composition and a writer with two inputs, then checks the
// descriptions made of them. The reader is described once, before any reading, with its outputs in
// the order they were added. The writer is described twice, before and after a start that fails,
// to show how its status and error change. Settings are compared as property list values, so the
// kind of number counts as well as its amount.
TEST(KavExportMediaInfo, ReaderAndWriterAreDescribedAsTheyStand) {
  av::MutableComposition_t composition;
  av::MutableCompositionTrack_t* picture = composition.addMutableTrackWithMediaType(av::MediaType_t::video);
  av::MutableCompositionTrack_t* sound = composition.addMutableTrackWithMediaType(av::MediaType_t::audio);
  av::AssetReader_t reader(composition);
  auto video = std::make_shared<av::AssetReaderVideoCompositionOutput_t>(std::vector<int32_t>{picture->trackID()});
  av::VideoComposition_t videoComposition;
  videoComposition.renderSize = cg::Size_t{1440, 1080};
  video->setVideoComposition(videoComposition);
  // Outputs name their tracks by ID, and the description looks these up in the composition. ID 99
  // belongs to neither track there.
  auto audio = std::make_shared<av::AssetReaderAudioMixOutput_t>(std::vector<int32_t>{sound->trackID(), 99});
  audio->setAudioMix(av::AudioMix_t{});
  reader.addOutput(video);
  reader.addOutput(audio);

  const kav::AssetReaderInfo_t r = kav::AssetReaderInfoOf(reader);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error);
  ASSERT_TRUE(std::holds_alternative<const av::MutableComposition_t*>(r.asset));
  // The description points at the reader's own composition and holds no copy, so it must not be
  // used after the reader is gone.
  EXPECT_EQ(std::get<const av::MutableComposition_t*>(r.asset), &reader.asset());
  ASSERT_EQ(r.outputs.size(), 2u);
  // Each output is described by its own variant type; std::get throws if the order or the type is
  // wrong.
  const auto& v = std::get<kav::AssetReaderVideoCompositionOutputInfo_t>(r.outputs[0]);
  EXPECT_EQ(v.mediaType, "vide");
  ASSERT_NE(v.videoComposition, nullptr);
  EXPECT_EQ(v.videoComposition->renderSize.width, 1440);
  EXPECT_EQ(v.videoSettings->at("PixelFormatType"), PlistValue_t::Integer(1111970369));
  ASSERT_EQ(v.videoTracks.size(), 1u);
  const auto& a = std::get<kav::AssetReaderAudioMixOutputInfo_t>(r.outputs[1]);
  EXPECT_EQ(a.mediaType, "soun");
  EXPECT_NE(a.audioMix, nullptr);
  EXPECT_FALSE(a.audioSettings);
  EXPECT_EQ(a.audioTracks.size(), 1u);  // the unknown track is left out

  // The missing folder does not stop the writer from being made or described. It matters first in
  // startWriting below.
  auto writer = av::AssetWriter_t::Make("/nonexistent-folder/My Ride.mp4", av::gcFileTypeQuickTimeMovie);
  av::VideoOutputSettings_t pictures;
  pictures.width = 1272.5, pictures.height = 720;
  writer->addInput(av::AssetWriterInput_t::MakeVideo(pictures));
  writer->addInput(av::AssetWriterInput_t::MakeAudio(av::AudioOutputSettings_t{}));
  writer->setShouldOptimizeForNetworkUse(true);
  kav::AssetWriterInfo_t w = kav::AssetWriterInfoOf(*writer);
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.outputPath, "/nonexistent-folder/My Ride.mp4");
  EXPECT_EQ(w.outputFileType, "com.apple.quicktime-movie");
  EXPECT_TRUE(w.shouldOptimizeForNetworkUse);
  EXPECT_EQ(*w.availableMediaTypes, (std::vector<std::string>{"vide", "soun"}));
  ASSERT_EQ(w.inputs.size(), 2u);
  EXPECT_EQ(w.inputs[0].mediaType, "vide");
  // The width as the export gave it, unrounded; no bit rate.
  EXPECT_EQ(w.inputs[0].outputSettings->at("AVVideoWidthKey"), PlistValue_t::Real(1272.5));
  EXPECT_EQ(w.inputs[0].outputSettings->count("AVVideoCompressionPropertiesKey"), 0u);
  const auto& s = *w.inputs[1].outputSettings;
  EXPECT_EQ(s.at("AVFormatIDKey"), PlistValue_t::Integer(1633772320));
  EXPECT_EQ(s.at("AVNumberOfChannelsKey"), PlistValue_t::Integer(2));
  EXPECT_EQ(s.at("AVSampleRateKey"), PlistValue_t::Real(44100));
  EXPECT_EQ(s.at("AVEncoderBitRateKey"), PlistValue_t::Integer(192000));
  const fnd::PlistData_t* layout = s.at("AVChannelLayoutKey").GetData();
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->size(), 12u);
  uint32_t tag = 0;
  // The bytes are copied out because the data carries no promise of alignment for a 32-bit read.
  // The tag is the first 4 of the 12 bytes, in this computer's byte order.
  std::memcpy(&tag, layout->data(), 4);
  EXPECT_EQ(tag, 0x650002u);

  EXPECT_FALSE(writer->startWriting());
  // Described afresh, since the earlier description was taken before the start.
  w = kav::AssetWriterInfoOf(*writer);
  EXPECT_EQ(w.status, 3);
  ASSERT_TRUE(w.error);
  // POSIX error 2 is ENOENT, the result of the absent folder. The search accepts other text around
  // the domain and code.
  EXPECT_NE(w.error->find("NSPOSIXErrorDomain 2"), std::string::npos) << *w.error;
}

}  // namespace kav_export_media_info_test
