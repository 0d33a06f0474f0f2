// Probing movies: what the asset reports agrees with ffprobe on every movie the tests make
// (frame rates of cameras and of NTSC, with and without sound, metadata, turned pictures);
// broken and foreign files give clear errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_ImageGenerator.h"
#include "AV_MediaError.h"
#include "AV_TestMovies.h"
#include "CG_Image.h"
#include "TLX_PngFixture.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace av_asset_tests {

using av::Asset_t;
using av::MediaError_t;
using av_test_movies::Movie;

// ffprobe's flat output as key -> value, quotes taken off.
std::map<std::string, std::string> Probe(const std::string& path) {
  // The flat format gives one line per value, such as streams.stream.0.codec_type="video", which
  // ends up under the key streams.stream.0.codec_type as video without quotes.
  const std::string out = tlx::test::SpawnOutput(
      {"ffprobe", "-v", "error", "-show_entries",
       "format=duration:stream=index,codec_type,width,height,avg_frame_rate,time_base,start_pts,duration_ts,bit_rate,"
       "id:stream_side_data=rotation",
       "-of", "flat", path});
  std::map<std::string, std::string> values;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the first equals sign, so a value may itself contain one. Lines without any are
    // passed over.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    // The length test keeps a lone quote from being cut as if it were a pair.
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    values[line.substr(0, equals)] = value;
  }
  return values;
}

// "a/b" as numerator and denominator.
std::pair<long long, long long> Ratio(const std::string& text) {
  // "30000/1001" gives 30000 and 1001. The text must hold a slash: without one, npos + 1 wraps to
  // 0 and both halves parse the whole text, so "48" would give 48 and 48.
  const std::size_t slash = text.find('/');
  return {std::stoll(text.substr(0, slash)), std::stoll(text.substr(slash + 1))};
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Png() {
  // Twelve bytes of value 90 are 2 x 2 pixels of three bytes each, which makes a complete picture.
  tlx::test::PngFixture_t png{2, 2, tlx::test::PngFixture_t::Kind_t::rgb, tlx::test::Bytes(12, 90), {}, {}};
  return png.Bytes();
}

MediaError_t::Kind_t KindOfProbe(const std::string& path) {
  try {
    Asset_t asset(path);
  } catch (const MediaError_t& e) {
    EXPECT_NE(e.Message().find(L": "), std::wstring::npos) << "the text names the file";
    return e.Kind();
  }
  // Reached only when the probe succeeded. The value returned next could equal the kind a caller
  // expects, so it is this recorded failure that fails the test.
  ADD_FAILURE() << path << " was probed";
  return MediaError_t::Kind_t::unreadable;
}

TEST(AvAsset, ProbeAgreesWithFfprobe) {
  for (const char* name : {"1280x960@48.mp4", "848x480@120.mp4", "320x240@29.97.mp4", "320x240@59.94.mp4",
                           "turned180.mp4", "turned90.mp4", "sound.m4a"}) {
    SCOPED_TRACE(name);
    const std::string path = Movie(name);
    const av_movie_fixtures::MovieSpec_t& spec = av_test_movies::Specs().at(name);
    const Asset_t asset(path);
    auto probe = Probe(path);
    ASSERT_FALSE(probe.empty());

    // The duration is the latest end of the tracks, exact; the container's own duration
    // is kept in milliseconds by the muxer.
    double latestEnd = 0;
    // Counts streams upwards until ffprobe lists no index for the number. Looking up with count
    // adds no empty entry to the map, as the brackets would.
    for (unsigned i = 0; probe.count("streams.stream." + std::to_string(i) + ".index"); ++i) {
      const std::string key = "streams.stream." + std::to_string(i) + ".";
      const auto [base, scale] = Ratio(probe[key + "time_base"]);
      // A stream's end is its start plus its length, in units of its time base: with 1/48000,
      // start 0 and length 96000 it is 2 s.
      latestEnd = std::max(latestEnd, double(std::stoll(probe[key + "start_pts"]) + std::stoll(probe[key + "duration_ts"])) *
                                          double(base) / double(scale));
    }
    EXPECT_NEAR(asset.duration().Seconds(), latestEnd, 1e-12);
    EXPECT_NEAR(asset.duration().Seconds(), std::stod(probe["format.duration"]), 1e-3);
    // Tracks are made of whole pictures and sound frames, so the length may miss the requested one
    // by about a frame, which is 33 ms at 29.97 pictures a second.
    EXPECT_NEAR(asset.duration().Seconds(), std::stod(spec.seconds), 0.05);
    EXPECT_EQ(asset.tracksWithMediaType(av::MediaType_t::video).size(), spec.video ? 1u : 0u);
    EXPECT_EQ(asset.tracksWithMediaType(av::MediaType_t::audio).size(), spec.audio ? 1u : 0u);
    EXPECT_EQ(asset.preferredVolume(), 1.0f);
    EXPECT_EQ(asset.preferredRate(), 1.0f);

    // The loop below walks the asset's own tracks, so a track the asset had missed would go
    // unnoticed without this count.
    ASSERT_EQ(asset.tracks().size(), size_t(spec.video) + size_t(spec.audio));
    for (const av::AssetTrack_t& track : asset.tracks()) {
      // ffprobe's entry is found by the track's stream index, not by its place in the asset's
      // list.
      const std::string key = "streams.stream." + std::to_string(track.streamIndex) + ".";
      SCOPED_TRACE(key);
      EXPECT_EQ(track.mediaType == av::MediaType_t::video ? "video" : "audio", probe[key + "codec_type"]);
      // ffprobe prints the id in hexadecimal, such as 0x1; strtol with base 16 accepts the prefix.
      EXPECT_EQ(track.trackID, std::strtol(probe[key + "id"].c_str(), nullptr, 16));
      const auto [base, scale] = Ratio(probe[key + "time_base"]);
      // With a numerator of 1 the denominator alone is the time scale, which the next checks rely
      // on when they build times from raw ticks.
      ASSERT_EQ(base, 1);
      EXPECT_EQ(track.naturalTimeScale, scale);
      EXPECT_EQ(av::Compare(track.timeRange.start, av::Time_t::Make(std::stoll(probe[key + "start_pts"]), scale)), 0);
      EXPECT_EQ(av::Compare(track.timeRange.duration, av::Time_t::Make(std::stoll(probe[key + "duration_ts"]), scale)),
                0);
      EXPECT_EQ(track.estimatedDataRate, static_cast<float>(std::stoll(probe[key + "bit_rate"])));
      // One segment covering the track's whole time range: these movies hold no edits.
      ASSERT_EQ(track.segments.size(), 1u);
      EXPECT_TRUE(av::Equal(track.segments[0].target, track.timeRange));
      if (track.mediaType != av::MediaType_t::video) continue;

      EXPECT_EQ(track.naturalSize.width, std::stoi(probe[key + "width"]));
      EXPECT_EQ(track.naturalSize.height, std::stoi(probe[key + "height"]));
      EXPECT_EQ(track.naturalSize.width, spec.width);
      const auto [frames, per] = Ratio(probe[key + "avg_frame_rate"]);
      // Both sides go from the same ratio through double to float, so exact equality can be asked
      // for here. The rate of the spec below needs a tolerance.
      EXPECT_EQ(track.nominalFrameRate, static_cast<float>(double(frames) / double(per)));
      // A spec states its rate either as a ratio or as a whole number. The whole number is paired
      // with 1 here because Ratio needs a slash.
      const auto [specFrames, specPer] = spec.rate.find('/') != std::string::npos
                                             ? Ratio(spec.rate)
                                             : std::pair<long long, long long>{std::stoll(spec.rate), 1};
      EXPECT_NEAR(track.nominalFrameRate, double(specFrames) / double(specPer), 1e-3);

      // ffprobe gives the turn counter-clockwise in degrees; the transform's turn, y down,
      // is the same turn clockwise, and it moves the shown picture back to the origin.
      const std::string rotation = key + "side_data_list.side_data.0.rotation";
      const int counterClockwise = probe.count(rotation) ? std::stoi(probe[rotation]) : 0;
      // Compares only whether there is a turn at all, so neither a lost nor an invented rotation
      // gets through.
      EXPECT_EQ(counterClockwise != 0, spec.rotate != 0);
      const cg::AffineTransform_t& t = track.preferredTransform;
      // atan2 answers from -180 to 180 degrees; adding 720 before the remainder brings that to 0
      // up to 360. A transform with a = 0 and b = -1 gives -90, then 630, then 270, the clockwise
      // equal of 90 counter-clockwise.
      const double turned = std::fmod(std::atan2(t.b, t.a) * 180 / M_PI + 720, 360);
      EXPECT_NEAR(turned, (720 - counterClockwise) % 360, 1e-9);
      const double w = track.naturalSize.width, h = track.naturalSize.height;
      // Brings negative turns into 0 to 359, so that -90 is handled as 270.
      const int quarter = ((counterClockwise % 360) + 360) % 360;
      // The last two numbers move the turned picture back to the origin. For a turn of 90, the
      // point (x, y) goes to (y, w - x): with w = 320 and h = 240, the corner (320, 0) lands on
      // (0, 0) and the picture covers 240 x 320.
      const cg::AffineTransform_t expected = quarter == 180  ? cg::AffineTransform_t{-1, 0, 0, -1, w, h}
                                             : quarter == 90  ? cg::AffineTransform_t{0, -1, 1, 0, 0, w}
                                             : quarter == 270 ? cg::AffineTransform_t{0, 1, -1, 0, h, 0}
                                                              : cg::AffineTransform_t{};
      EXPECT_EQ(t, expected);
    }

    if (!spec.creationTime.empty()) {
      ASSERT_TRUE(asset.creationDate().has_value());
      EXPECT_EQ(*asset.creationDate(), av_test_movies::kCreationSeconds);
    } else {
      // A movie without a creation time has no date at all, not a zero date.
      EXPECT_FALSE(asset.creationDate().has_value());
    }
    bool titled = false;
    for (const av::MetadataItem_t& item : asset.commonMetadata()) {
      EXPECT_EQ(item.keySpace, av::gcMetadataKeySpaceCommon);
      if (item.key == av::gcMetadataCommonKeyTitle) {
        titled = true;
        // Widens the title character by character, which is right for plain ASCII titles only.
        EXPECT_EQ(item.stringValue, std::wstring(spec.title.begin(), spec.title.end()));
      }
    }
    // Works both ways: a title in the spec has to be found, and a movie without one must not
    // report any.
    EXPECT_EQ(titled, !spec.title.empty());
  }
}

TEST(AvAsset, MemoryProbeMatchesTheFileProbe) {
  const std::string path = Movie("320x240@29.97.mp4");
  const std::vector<uint8_t> bytes = ReadAll(path);
  const Asset_t fromFile(path);
  const Asset_t fromMemory = Asset_t::FromMemory(bytes.data(), bytes.size());
  // An asset from memory has no path, and the image generator below has no file to open.
  EXPECT_TRUE(fromMemory.path().empty());
  EXPECT_EQ(av::Compare(fromMemory.duration(), fromFile.duration()), 0);
  // An ASSERT, because the loop indexes both lists with the same number.
  ASSERT_EQ(fromMemory.tracks().size(), fromFile.tracks().size());
  for (std::size_t i = 0; i < fromFile.tracks().size(); ++i) {
    EXPECT_TRUE(av::Equal(fromMemory.tracks()[i].timeRange, fromFile.tracks()[i].timeRange));
    EXPECT_EQ(fromMemory.tracks()[i].naturalSize, fromFile.tracks()[i].naturalSize);
  }
  // Pictures come from files only.
  try {
    av::ImageGenerator_t generator(fromMemory);
    ADD_FAILURE() << "a generator over memory";
  } catch (const MediaError_t& e) {
    EXPECT_EQ(e.Kind(), MediaError_t::Kind_t::unreadable);
  }
}

// Broken and foreign files: each gives its kind of error, never a crash.
TEST(AvAsset, HostileFilesGiveClearErrors) {
  tlx::test::TempFolder_t folder("av_hostile_");
  const std::vector<uint8_t> movie = ReadAll(Movie("320x240@29.97.mp4"));
  struct Case_t {
    const char* name;
    std::vector<uint8_t> bytes;
    // Data recognised as a movie but lacking what is needed to read it is damaged; content of
    // another sort, or none, is notAMovie. The first 40 bytes of a movie are still enough to be
    // recognised.
    MediaError_t::Kind_t kind;
  };
  const Case_t cases[] = {
      // The index of the movie comes after its data: half a file has none.
      {"truncated.mp4", std::vector<uint8_t>(movie.begin(), movie.begin() + movie.size() / 2),
       MediaError_t::Kind_t::damaged},
      {"header-only.mp4", std::vector<uint8_t>(movie.begin(), movie.begin() + 40), MediaError_t::Kind_t::damaged},
      {"notes.mp4", tlx::test::Bytes{'J', 'u', 's', 't', ' ', 'a', ' ', 'n', 'o', 't', 'e', '\n'},
       MediaError_t::Kind_t::notAMovie},
      {"empty.mp4", {}, MediaError_t::Kind_t::notAMovie},
      {"picture.mp4", Png(), MediaError_t::Kind_t::notAMovie},
      // A playlist would make the demuxer open further files.
      {"list.m3u8", tlx::test::Bytes{'#', 'E', 'X', 'T', 'M', '3', 'U', '\n', '/', 'e', 't', 'c', '/', 'p', 'a',
                                     's', 's', 'w', 'd', '\n'},
       MediaError_t::Kind_t::notAMovie},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder.Path() / c.name).string();
    folder.MakeFile(c.name, c.bytes);
    // The names say little about the content: the PNG and the text note are both called .mp4 and
    // must still be told from movies.
    EXPECT_EQ(KindOfProbe(path), c.kind);
    try {
      // The same bytes without a file name have to give the same kind, so the answer must come
      // from the content. The empty case passes size 0, for which data() may be null.
      Asset_t::FromMemory(c.bytes.data(), c.bytes.size());
      ADD_FAILURE() << "probed from memory";
    } catch (const MediaError_t& e) {
      EXPECT_EQ(e.Kind(), c.kind);
    }
  }
  // A missing file and a folder both fail before there is any content to judge, hence unreadable
  // and not notAMovie.
  EXPECT_EQ(KindOfProbe((folder.Path() / "missing.mp4").string()), MediaError_t::Kind_t::unreadable);
  EXPECT_EQ(KindOfProbe(folder.Path().string()), MediaError_t::Kind_t::unreadable);
}

TEST(AvAsset, SoundWithoutPicturesProbesButHasNoFrames) {
  const Asset_t asset(Movie("sound.m4a"));
  EXPECT_TRUE(asset.tracksWithMediaType(av::MediaType_t::video).empty());
  ASSERT_EQ(asset.tracksWithMediaType(av::MediaType_t::audio).size(), 1u);
  EXPECT_EQ(asset.tracksWithMediaType(av::MediaType_t::audio)[0]->naturalTimeScale, 48000);
  try {
    av::ImageGenerator_t generator(asset);
    ADD_FAILURE() << "a generator without pictures";
  } catch (const MediaError_t& e) {
    // Unlike the generator over memory, which reports unreadable, this file can be opened and only
    // lacks pictures.
    EXPECT_EQ(e.Kind(), MediaError_t::Kind_t::noVideoTrack);
  }
}

// The texts that descriptions name tracks by: the four-letter codes of movie files.
TEST(AvAsset, MediaTypeTexts) {
  const Asset_t asset(Movie("1280x960@48.mp4"));
  std::vector<std::string> texts;
  for (const av::AssetTrack_t& track : asset.tracks()) texts.push_back(av::MediaTypeText(track.mediaType));
  // The order counts too: the picture track comes before the sound track.
  EXPECT_EQ(texts, (std::vector<std::string>{"vide", "soun"}));
  // The text for other kinds is an empty string, not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(av::MediaTypeText(av::MediaType_t::other), "");
}

TEST(AvAsset, MetadataDates) {
  struct Case_t {
    const char* text;
    // Empty when the text has to be refused. No number could stand for that, since dates before
    // 1970 are negative: one second before the epoch is -1.
    std::optional<double> seconds;
  };
  // The first four texts are one moment: 12:20:30 at +0200 and 05:50:30 at -04:30 are both
  // 10:20:30 UTC. A date alone means midnight UTC, 37,230 s earlier. Refused are month 13, a time
  // without seconds, a point without digits after it and trailing text.
  const Case_t cases[] = {
      {"2021-06-05T10:20:30.000000Z", 1622888430.0},
      {"2021-06-05T10:20:30Z", 1622888430.0},
      {"2021-06-05 12:20:30+0200", 1622888430.0},
      {"2021-06-05T05:50:30-04:30", 1622888430.0},
      {"2021-06-05T10:20:30.25Z", 1622888430.25},
      {"2021-06-05", 1622851200.0},
      {"1969-12-31T23:59:59Z", -1.0},
      {"2000-02-29T00:00:00Z", 951782400.0},
      {"1904-01-01T00:00:00Z", -2082844800.0},
      {"2021-13-05T10:20:30Z", std::nullopt},
      {"2021-06-05T10:20", std::nullopt},
      {"2021-06-05T10:20:30.Z", std::nullopt},
      {"2021-06-05T10:20:30 UTC", std::nullopt},
      {"June 5th", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.text);
    // Compares optionals, so a refused text and a parsed number never match. Exact equality holds
    // for the fraction as well, since .25 has an exact binary form.
    EXPECT_EQ(av::ParseMetadataDate(c.text), c.seconds);
  }
}

}  // namespace av_asset_tests
