// A music track of a project: its stored dictionary read and written, and what the file
// tells of itself (title or file name, artist, length of the first audio track).
#include <gtest/gtest.h>

#include <filesystem>

#include "AV_Time.h"
#include "BASE_String.h"
#include "FND_PropertyList.h"
#include "PROJECT_MusicInfo.h"
#include "TLX_MusicFixtures.h"
#include "TLX_TestFolder.h"

namespace project_music_info_test {

using V = fnd::PlistValue_t;

// Checks a music track made in the two ways the code offers: from a stored dictionary, whose
// entries are taken, defaulted or refused, and from the path of a file. For the second way the
// songs are generated into the fixture's temporary folder, and the track then reads their tags and
// length back. Relative paths are resolved against Root(), and what goes back into the dictionary
// stays relative. googletest builds a new fixture for each test, so the tests share no files.
class MusicInfoTest : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t mFolder{"project_music_"};
  std::wstring Root() const { return base::string::FromUtf8((mFolder.Path() / "").string()); }
};

TEST_F(MusicInfoTest, DictionaryWithoutTrackPathGivesNoTrackAndWithoutVolumeAVolumeOfZero) {
  // A missing path, an empty one and one of the wrong type each give null; a volume alone does not
  // make a track.
  EXPECT_EQ(MusicInfo::initWithDictionary({{"Volume", V::Real(0.5)}}, Root(), false), nullptr);
  EXPECT_EQ(MusicInfo::initWithDictionary({{"TrackPath", V::String("")}}, Root(), false), nullptr);
  EXPECT_EQ(MusicInfo::initWithDictionary({{"TrackPath", V::Integer(3)}}, Root(), false), nullptr);

  // The extra key must be dropped on writing, and the missing volume reads as 0, not as the 1.0
  // that a track made from a file path starts with.
  auto music = MusicInfo::initWithDictionary({{"TrackPath", V::String("a b.m4a")}, {"Other", V::Integer(1)}}, Root(), false);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->volume(), 0.0);
  EXPECT_EQ(music->trackURL(), Root() + L"a b.m4a");
  // Exactly the two keys are written back, the relative path as it was stored.
  const fnd::PlistDictionary_t saved = music->serializableInfo();
  EXPECT_EQ(saved.size(), 2u);
  EXPECT_EQ(*saved.at("TrackPath").GetString(), "a b.m4a");
  EXPECT_EQ(*saved.at("Volume").GetReal(), 0.0);

  // An absolute path is not joined to the root, and a volume above 1 is kept without clamping.
  auto loud = MusicInfo::initWithDictionary({{"TrackPath", V::String("/music/x.mp3")}, {"Volume", V::Real(1.5)}}, Root(), false);
  EXPECT_EQ(loud->trackURL(), L"/music/x.mp3");
  EXPECT_EQ(loud->volume(), 1.5);
}

TEST_F(MusicInfoTest, NameArtistAndLengthComeFromTheFileOrItsName) {
  tlx::test::SongSpec_t tagged;
  tagged.title = "Morning Ride";
  tagged.artist = "Ü Band";
  tagged.seconds = "3";
  ASSERT_TRUE(tlx::test::MakeSong((mFolder.Path() / "tagged.mp3.m4a").string(), [&] {
    auto spec = tagged;
    spec.codec = "aac";
    return spec;
  }()));
  tlx::test::SongSpec_t plain;
  plain.seconds = "2";
  ASSERT_TRUE(tlx::test::MakeSong((mFolder.Path() / "plain song.mp3").string(), plain));
  tlx::test::SongSpec_t picture;
  picture.codec = "video";
  ASSERT_TRUE(tlx::test::MakeSong((mFolder.Path() / "picture.mp4").string(), picture));

  auto first = MusicInfo::initWithMusicFilePath(L"tagged.mp3.m4a", Root());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->volume(), 1.0);
  EXPECT_EQ(first->trackName(), L"Morning Ride");
  EXPECT_EQ(first->artistName(), L"Ü Band");
  // Encoded audio comes in whole frames, so the length can miss the requested seconds slightly;
  // hence a tolerance.
  EXPECT_NEAR(av::GetSeconds(first->trackDuration()), 3.0, 0.05);
  EXPECT_EQ(*first->serializableInfo().at("TrackPath").GetString(), "tagged.mp3.m4a");

  auto second = MusicInfo::initWithMusicFilePath(L"plain song.mp3", Root());
  // Without a title tag the name is the file name less its extension; a missing artist stays
  // empty.
  EXPECT_EQ(second->trackName(), L"plain song");
  EXPECT_EQ(second->artistName(), L"");
  EXPECT_NEAR(av::GetSeconds(second->trackDuration()), 2.0, 0.1);

  // A file without sound has no length; a missing file neither, and no tracks.
  auto silent = MusicInfo::initWithMusicFilePath(L"picture.mp4", Root());
  EXPECT_EQ(av::Compare(silent->trackDuration(), av::gcTimeZero), 0);
  // A readable file without sound gives a list that is present but empty, while the missing file
  // below gives no list at all.
  ASSERT_TRUE(silent->tracks().has_value());
  EXPECT_TRUE(silent->tracks()->empty());
  // The track is made although its file is gone: the dictionary is enough, and the name comes from
  // the path.
  auto missing = MusicInfo::initWithDictionary({{"TrackPath", V::String("gone.m4a")}, {"Volume", V::Real(1)}}, Root());
  EXPECT_EQ(missing->trackName(), L"gone");
  EXPECT_EQ(av::Compare(missing->trackDuration(), av::gcTimeZero), 0);
  EXPECT_FALSE(missing->tracks().has_value());
}

}  // namespace project_music_info_test
