// The music import's file work, checked from outside: destination names, the files found
// among a choice, conversions read back with ffprobe, copies compared with md5sum, and runs
// that stop on a bad file or a cancel without leaving anything half written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_MusicImport.h"
#include "TLX_MusicFixtures.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace cw_music_import_test {

namespace fs = std::filesystem;
using base::string::FromUtf8;

// GoogleTest builds this fixture anew for each test, so each one starts with a temporary folder
// holding an empty "project", where imports land, and an empty "source", where the test makes its
// input.
class MusicImportTest : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t mFolder{"cw_music_import_"};
  fs::path Project() const { return mFolder.Path() / "project"; }
  fs::path Source(const std::string& name) const { return mFolder.Path() / "source" / name; }
  void SetUp() override {
    fs::create_directories(Project());
    fs::create_directories(Source(""));
  }
  std::wstring W(const fs::path& path) const { return FromUtf8(path.string()); }
  // directory_iterator promises no order, so the names are sorted before they are compared with a
  // literal list. It also returns dot-files, so a partial file left under a hidden name would show
  // up.
  std::vector<std::string> ProjectFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Project())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // md5sum prints the digest, a space and then the file name. Cutting at the first space drops the
  // name, so two files in different folders compare by content.
  static std::string Md5(const fs::path& path) {
    const std::string out = tlx::test::SpawnOutput({"md5sum", path.string()});
    return out.substr(0, out.find(' '));
  }
  void Song(const fs::path& path, const std::string& codec, const std::string& seconds = "1", const std::string& title = {}) {
    tlx::test::SongSpec_t spec;
    spec.codec = codec;
    spec.seconds = seconds;
    spec.title = title;
    if (path.extension() == ".mp4") spec.format = "mp4";
    // ASSERT_TRUE can only be used in a function returning void, and it leaves this helper alone:
    // the calling test is marked failed but runs on.
    ASSERT_TRUE(tlx::test::MakeSong(path.string(), spec)) << path;
  }
};

TEST_F(MusicImportTest, DestinationNamesNeverTakeAnExistingFile) {
  std::ofstream(Project() / "song.m4a") << "x";
  std::ofstream(Project() / "song.mp3.m4a") << "x";
  struct Case_t {
    std::string source, expected;
  } cases[] = {
      {"/a/song.mp3", "song.mp3 2.m4a"},  // unique after ".m4a" is appended
      {"/a/SONG.MP3", "SONG.MP3.m4a"},
      {"/a/song.m4a", "song 2.m4a"},
      {"/a/other.mp4", "other.mp4"},
  };
  // For "song.mp3" the appended extension gives "song.mp3.m4a", which is taken, so a number goes
  // in before the last extension. "SONG.MP3.m4a" counts as free because names are compared with
  // their letter case.
  for (const Case_t& c : cases) {
    EXPECT_EQ(cw::MusicDestinationName(FromUtf8(c.source), W(Project())), FromUtf8(c.expected)) << c.source;
  }
  // With "song.m4a" and "song 2.m4a" both taken the number moves on to 3, rather than a second
  // number being added to "song 2".
  std::ofstream(Project() / "song 2.m4a") << "x";
  EXPECT_EQ(cw::MusicDestinationName(L"/b/song.m4a", W(Project())), L"song 3.m4a");
}

TEST_F(MusicImportTest, FindsSupportedFilesInsideFoldersSkippingHiddenOnes) {
  fs::create_directories(Source("album/disc 2"));
  fs::create_directories(Source(".hidden"));
  // "01.MP3" shows that the extension is matched in either case, and ".03.mp3" that a hidden file
  // is passed over even in a folder that is searched.
  for (const char* name : {"album/01.MP3", "album/cover.jpg", "album/disc 2/02.m4a", "album/.03.mp3", ".hidden/04.mp3",
                           "single.mp4", "notes.txt"}) {
    std::ofstream(Source(name)) << "x";
  }
  // Results keep the order of the choice, so "single.mp4" comes before the file in ".hidden". A
  // file chosen directly is still filtered by type, which drops "notes.txt".
  const auto found = cw::MusicUrlsAtUrls({W(Source("album")), W(Source("notes.txt")), W(Source("single.mp4")),
                                          W(Source(".hidden")), W(Source("missing.mp3"))});
  // A chosen hidden folder is searched; an entry whose kind cannot be read is left out.
  EXPECT_EQ(found, (std::vector<std::wstring>{W(Source("album/01.MP3")), W(Source("album/disc 2/02.m4a")),
                                              W(Source("single.mp4")), W(Source(".hidden/04.mp3"))}));
  EXPECT_EQ(cw::cMusicImportConfirmationThreshold, 10u);
}

TEST_F(MusicImportTest, ConvertsWhatIsNotAacAndCopiesAacUnchanged) {
  Song(Source("song.mp3"), "mp3", "1", "Tagged");
  Song(Source("lossless.m4a"), "alac");
  Song(Source("clip.mp4"), "aac");
  std::ofstream(Project() / "song.mp3.m4a") << "an earlier track's file";

  EXPECT_TRUE(cw::MusicNeedsConversion(W(Source("song.mp3"))));
  // The codec decides, not the extension: ALAC in an .m4a file has to be converted, while AAC in
  // an .mp4 file can be copied.
  EXPECT_TRUE(cw::MusicNeedsConversion(W(Source("lossless.m4a"))));
  EXPECT_FALSE(cw::MusicNeedsConversion(W(Source("clip.mp4"))));

  cw::MusicImport_t import;
  std::vector<std::string> events;
  cw::MusicImport_t::Hooks_t hooks;
  // The three hooks write to one list, so the order of progress reports relative to added tracks
  // is checked too.
  hooks.progress = [&](std::size_t k, std::size_t n) { events.push_back(std::to_string(k) + "/" + std::to_string(n)); };
  hooks.trackAdded = [&](const std::wstring& name) { events.push_back("+" + base::string::ToUtf8(name)); };
  hooks.failed = [&](const std::wstring&) { events.push_back("failed"); };
  // "unreadable.mp3" is never created. A source that cannot be opened is passed over and the run
  // goes on, unlike one that opens but cannot be converted, which ends the run.
  const auto outcome = import.run(
      {W(Source("song.mp3")), W(Source("unreadable.mp3")), W(Source("lossless.m4a")), W(Source("clip.mp4"))},
      W(Project()), hooks);
  EXPECT_FALSE(outcome.failed);
  EXPECT_FALSE(outcome.cancelled);
  // Progress comes before the work on a file and counts the skipped one: "2/4" is followed by
  // neither an added track nor "failed".
  EXPECT_EQ(events, (std::vector<std::string>{"1/4", "+song.mp3 2.m4a", "2/4", "3/4", "+lossless.m4a", "4/4", "+clip.mp4"}));
  EXPECT_EQ(ProjectFiles(), (std::vector<std::string>{"clip.mp4", "lossless.m4a", "song.mp3 2.m4a", "song.mp3.m4a"}));

  std::ifstream earlier(Project() / "song.mp3.m4a");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier track's file");
  auto mp3 = tlx::test::ProbeSong((Project() / "song.mp3 2.m4a").string());
  EXPECT_EQ(mp3["streams.stream.0.codec_name"], "aac");
  // The brand is four characters long, so the trailing space belongs to it. It shows that the
  // result was written as an M4A file and not as a general MP4.
  EXPECT_EQ(mp3["format.tags.major_brand"], "M4A ");
  EXPECT_EQ(mp3["format.tags.title"], "Tagged");
  EXPECT_EQ(tlx::test::ProbeSong((Project() / "lossless.m4a").string())["streams.stream.0.codec_name"], "aac");
  EXPECT_EQ(Md5(Project() / "clip.mp4"), Md5(Source("clip.mp4")));
}

TEST_F(MusicImportTest, AnUndecodableOrSilentMp3EndsTheRunLeavingNothingOfIt) {
  Song(Source("first.m4a"), "aac");
  std::ofstream(Source("broken.mp3")) << std::string(4000, 'z');
  Song(Source("picture.mp4"), "video");
  fs::copy_file(Source("picture.mp4"), Source("picture.mp3"));  // no sound at all
  // A missing source would be skipped instead of failing the run, so the file must be there for
  // the second pass to test what it means to.
  ASSERT_TRUE(fs::exists(Source("picture.mp3")));
  for (const char* bad : {"broken.mp3", "picture.mp3"}) {
    SCOPED_TRACE(bad);
    // Without an empty project the second pass would find "first.m4a" taken and add "first 2.m4a"
    // instead.
    fs::remove_all(Project());
    fs::create_directories(Project());
    cw::MusicImport_t import;
    std::vector<std::wstring> failed, added;
    cw::MusicImport_t::Hooks_t hooks;
    hooks.trackAdded = [&](const std::wstring& name) { added.push_back(name); };
    hooks.failed = [&](const std::wstring& source) { failed.push_back(source); };
    // The good file is listed again after the bad one. If the run carried on, it would be added a
    // second time, so a single entry in the added list proves the stop.
    const auto outcome = import.run({W(Source("first.m4a")), W(Source(bad)), W(Source("first.m4a"))}, W(Project()), hooks);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(failed, std::vector<std::wstring>{W(Source(bad))});
    EXPECT_EQ(added, std::vector<std::wstring>{L"first.m4a"});
    EXPECT_EQ(outcome.added, added);
    EXPECT_EQ(ProjectFiles(), std::vector<std::string>{"first.m4a"});
  }
}

TEST_F(MusicImportTest, CancelDuringAConversionStopsBeforeTheNextFileAndLeavesNoPartialFile) {
  Song(Source("first.m4a"), "aac");
  // At 240 seconds of sound the conversion should still be running when the cancel arrives 200 ms
  // after it starts.
  Song(Source("long.mp3"), "mp3", "240");
  Song(Source("last.mp3"), "mp3");
  cw::MusicImport_t import;
  std::thread canceller;
  std::vector<std::size_t> steps;
  cw::MusicImport_t::Hooks_t hooks;
  hooks.progress = [&](std::size_t k, std::size_t) {
    steps.push_back(k);
    // run() blocks until the import ends, so the cancel has to come from another thread. Step 2 is
    // "long.mp3", since steps count from 1.
    if (k == 2) canceller = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      import.cancel();
    });
  };
  const auto outcome = import.run({W(Source("first.m4a")), W(Source("long.mp3")), W(Source("last.mp3"))}, W(Project()), hooks);
  // The thread uses the import by reference and must end before it goes away; destroying a
  // std::thread that was not joined would also terminate the program.
  canceller.join();
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(outcome.failed);
  // No step 3 means that "last.mp3" was never begun. The track finished before the cancel stays in
  // the project and in the outcome.
  EXPECT_EQ(steps, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(outcome.added, std::vector<std::wstring>{L"first.m4a"});
  EXPECT_EQ(ProjectFiles(), std::vector<std::string>{"first.m4a"});
}

}  // namespace cw_music_import_test
