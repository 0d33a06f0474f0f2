// The clip record: its record file against plistutil and Python's plistlib, the
// fingerprint against md5sum, the creation date rules, hostile record files, the GPS log
// and the mapping between movie time and trackpoints, thumbnails and rotation.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "AV_Asset.h"
#include "BASE_FileManager.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "WIN_FileCopy.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_NamedPipe.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_CommaLocale.h"

namespace {

using project_test::Narrow;
using project_test::Wide;
namespace fs = std::filesystem;

// The creation date that Dated() gives a movie unless told otherwise. kCreationSeconds is the same
// moment as Unix time: 1622851200 for midnight UTC of that day plus 37230 for 10:20:30. The two
// must be changed together, because tests write one into the movie and compare the record with the
// other.
constexpr char kCreation[] = "2021-06-05T10:20:30Z";
constexpr long kCreationSeconds = 1622888430;

// Gives each test its own temporary folder with a library inside it. The folder is declared first
// because the library is built from its path, and members are destroyed in reverse order, so the
// library goes before the folder it lies in.
struct RecordFixture : ::testing::Test {
  tlx::test::TempFolder_t folder{"project_record_"};
  project_test::Library_t library{folder.Path() / "Library"};

  // The name may hold folders and decides where the clip belongs: "Library/trip/a.mp4" lands
  // inside the fixture's library, while "a.mp4" lands beside it and so counts as a movie outside
  // the library.
  std::string Movie(const std::string& name, av_movie_fixtures::MovieSpec_t spec = {}) {
    return project_test::MakeMovie(folder.Path() / name, spec);
  }
  // Static so that RecordFitFolderChild, which does not use the fixture, can call it too. An empty
  // string leaves the movie's creation time empty, which the fingerprint test uses for a movie
  // without a date.
  static av_movie_fixtures::MovieSpec_t Dated(const std::string& creation = kCreation) {
    av_movie_fixtures::MovieSpec_t spec;
    spec.creationTime = creation;
    return spec;
  }
  // A record file written by hand into a clip folder of the record folder.
  std::wstring WriteRecord(const std::string& id, const fnd::PlistDictionary_t& d) {
    // The id becomes the name of the clip's folder, and the record takes its unique id from there.
    // Writing a second record under the same id replaces the first, which the loops over "names"
    // and "fit" use.
    const std::wstring path = app::AppRawMovieInfosPath() + Wide(id) + L"/movie.plist";
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value and so cannot stand
    // in a function that returns the path.
    EXPECT_TRUE(fnd::WritePropertyListFile(Narrow(path), fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml));
    return path;
  }
};

// Hashes exactly the bytes of the text, passed on standard input with no newline added. md5sum
// prints 32 hex digits followed by a file name column, so the first 32 characters are the digest.
// If the program fails, the result is empty or short and the comparison in the caller fails as
// well.
std::string Md5Of(const std::string& text) {
  tlx::test::SpawnOptions_t options;
  std::string out;
  options.input = &text;
  options.output = &out;
  EXPECT_EQ(tlx::test::Spawn({"md5sum"}, options), 0);
  return out.substr(0, 32);
}

TEST_F(RecordFixture, RecordFileRoundTripsAndOtherToolsReadItsTypes) {
  // The path starts with "Library/", so the movie lies in the fixture's library and the record
  // keeps its name relative to that folder, with an empty base path.
  const std::string moviePath = Movie("Library/trip/GOPR0001.MP4", Dated());
  auto record = RawMovieInfo::initWithMovieFile(Wide(moviePath));
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->isInLibrary());
  EXPECT_EQ(record->movieFileName(), L"/trip/GOPR0001.MP4");  // relative to the library, leading "/"
  EXPECT_EQ(record->movieBasePath(), L"");
  EXPECT_EQ(record->name(), L"/trip/GOPR0001");
  EXPECT_TRUE(record->isNew());
  EXPECT_TRUE(record->movieExists());
  EXPECT_EQ(record->playbackFrameRate(), 30);
  EXPECT_EQ(record->recordedRate(), 1);
  record->setName(L"Morning ride");
  record->setGpsFileUrl(record->defaultGpxFileUrl());
  record->setKavoGpxFileUrl(record->defaultKavoGpxFileUrl());
  // This file lies below the FIT folder, so it is saved relative to it: the script further down
  // must print "2021/ride.fit", not the full path.
  record->setKavoFitFileUrl(app::AppFITPath() + L"2021/ride.fit");
  record->setTrackTimeOffset(12.5);
  record->serialize();

  const std::string info = Narrow(record->infoPath());
  // Prints every key with its Python type in sorted order, then a few values on a second line.
  // plistlib gives dates without a time zone, and Python would read such a date as local time, so
  // UTC is set before timestamp() is taken; otherwise the result would depend on the machine's
  // zone.
  const std::string script =
      "import plistlib,sys,datetime\n"
      "d=plistlib.load(open(sys.argv[1],'rb'))\n"
      "t=lambda v: type(v).__name__\n"
      "print(' '.join(k+':'+t(d[k]) for k in sorted(d)))\n"
      "print(d['CreationDate'].replace(tzinfo=datetime.timezone.utc).timestamp(), d['MovieDuration']['MovieTimeValue'],"
      " d['MovieDuration']['MovieTimeScale'], d['KavoFitFilePath'], d['GpsFilePath'], d['GpxFilePath'])\n";
  int status = -1;
  const std::string types = tlx::test::SpawnOutput({"/usr/bin/python3", "-c", script, info}, &status);
  ASSERT_EQ(status, 0) << types;
  // The type list is compared whole, so a key that is added, dropped or saved with another type
  // fails here. The log has a lower-case extension and therefore appears under both "GpsFilePath"
  // and "GpxFilePath"; the date prints as "1622888430.0" because timestamp() gives a float.
  EXPECT_EQ(types,
            "BadFramesDuration:dict CheckForBadFrames:bool CreationDate:datetime GpsFilePath:str GpxFilePath:str "
            "Hash:str IsNew:bool KavoFitFilePath:str KavoGpxFilePath:str MovieDuration:dict MovieFilename:str "
            "MovieIsRotated:bool Name:str OriginalMovieFilename:str PlaybackFrameRate:float RawMovieAppVersion:int "
            "RecordedFrameRate:float TrackIsRotated:bool TrackTimeOffset:float Type:str\n" +
                std::to_string(kCreationSeconds) + ".0 1000000000 1000000000 2021/ride.fit track.gpx track.gpx\n");
  // plistutil (libplist's own tool) converts it to binary and back without complaint.
  EXPECT_EQ(tlx::test::Spawn({"plistutil", "-i", info, "-f", "bin", "-o", info + ".bin"}), 0);
  // The binary copy lies in the same clip folder, so only the format differs from the file just
  // saved. The reader must recognise it by content, as it is given no format.
  auto binary = RawMovieInfo::initWithInfoFile(Wide(info + ".bin"));
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->name(), L"Morning ride");

  auto back = RawMovieInfo::initWithInfoFile(record->infoPath());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(record.get()));
  // The version is set by saving: the reread record has 2400, while a file without that key reads
  // as 0 (see the test of the minimal record).
  EXPECT_EQ(back->rawMovieAppVersion(), 2400);
  EXPECT_EQ(back->moviePath(), Wide(moviePath));
  EXPECT_EQ(back->gpsFileUrl(), record->defaultGpxFileUrl());
  EXPECT_EQ(back->kavoGpxFileUrl(), record->defaultKavoGpxFileUrl());
  EXPECT_EQ(back->kavoFitFileUrl(), app::AppFITPath() + L"2021/ride.fit");
  EXPECT_EQ(back->trackTimeOffset(), 12.5);
  EXPECT_EQ(back->movieCreationDate(), double(kCreationSeconds));
  EXPECT_EQ(back->hash(), record->hash());
  // Compared as times, not field by field: 1000000000 units at 1000000000 a second is one second,
  // the length of the fixture movie.
  EXPECT_EQ(av::Compare(back->movieDuration(), av::Time_t::Make(1000000000, 1000000000)), 0);
  // The folder shows the clip's name.
  const std::string shown = tlx::test::SpawnOutput(
      {"iconv", "-f", "UTF-16", "-t", "UTF-8", Narrow(app::DeletingLastPathComponent(record->infoPath())) + ".localized/en.strings"});
  // The name is listed under the first 36 characters of the id, the length of a UUID in text form,
  // so anything that follows them in the folder's name is not part of the key. The file is UTF-16,
  // hence the conversion before the comparison.
  EXPECT_EQ(shown, "\"" + Narrow(record->uniqueId()).substr(0, 36) + "\" = \"Morning ride\";");
}

TEST_F(RecordFixture, FingerprintIsMd5OfSizeAndDateAndStableAcrossImports) {
  const std::string dated = Movie("dated.mp4", Dated());
  auto record = RawMovieInfo::initWithMovieFile(Wide(dated));
  // Built by hand, independently of DateDescription: the size in decimal, one space, then the date
  // as "YYYY-MM-DD hh:mm:ss +0000". A change to this text would change the fingerprint of every
  // clip already saved.
  const std::string expected = Md5Of(std::to_string(fs::file_size(dated)) + " 2021-06-05 10:20:30 +0000");
  EXPECT_EQ(record->hash(), Wide(expected));
  EXPECT_FALSE(record->isInLibrary());
  // Outside the library the base path is the movie's folder with its closing "/", so base path and
  // file name join by plain concatenation.
  EXPECT_EQ(record->movieBasePath(), Wide(folder.Path().string()) + L"/");

  // Without a usable date in the movie (none, or one before 1990) the file's creation date
  // is used: the same file gives the same fingerprint at every import.
  for (const std::string creation : {"", "1985-03-01T00:00:00Z"}) {
    // The first four characters keep the two files apart: the empty date gives "undated.mp4", the
    // other "undated1985.mp4". substr(0, 4) is valid on an empty string and gives an empty one.
    const std::string path = Movie("undated" + creation.substr(0, 4) + ".mp4", Dated(creation));
    auto first = RawMovieInfo::initWithMovieFile(Wide(path));
    // A second import of the untouched file. If the time of the import went into the fingerprint,
    // the two records would differ.
    auto second = RawMovieInfo::initWithMovieFile(Wide(path));
    base::file::platform::ItemInfo_t stat;
    ASSERT_TRUE(base::file::platform::Stat(path, true, stat));
    EXPECT_EQ(first->movieCreationDate(), stat.creation) << creation;
    // The hash is optional, since a record without a movie has none, so it is checked before it is
    // dereferenced below.
    ASSERT_TRUE(first->hash());
    EXPECT_EQ(first->hash(), second->hash());
    EXPECT_EQ(*first->hash(), Wide(Md5Of(std::to_string(fs::file_size(path)) + " " +
                                         Narrow(DateDescription(stat.creation)))));
  }
}

// A record's creation date can be any number: the fingerprint's date text stays within
// four-digit years and never converts a number beyond the time type (undefined behaviour).
TEST(RecordDateDescription, AnyNumberGivesADateOfFourDigitYears) {
  // Fractions round down, not towards zero: -0.5 belongs to the last second of 1969, where plain
  // truncation would give 1970-01-01 00:00:00. Values beyond either end, infinities included, stop
  // at the years 1000 and 9999. NaN has no order, so no range check catches it by itself, and it
  // gets the epoch.
  const struct {
    double seconds;
    const wchar_t* text;
  } cases[] = {
      {0.0, L"1970-01-01 00:00:00 +0000"},
      {1700000000.5, L"2023-11-14 22:13:20 +0000"},
      {-0.5, L"1969-12-31 23:59:59 +0000"},
      {2.23169e+283, L"9999-12-31 23:59:59 +0000"},
      {-1e300, L"1000-01-01 00:00:00 +0000"},
      {std::numeric_limits<double>::infinity(), L"9999-12-31 23:59:59 +0000"},
      {-std::numeric_limits<double>::infinity(), L"1000-01-01 00:00:00 +0000"},
      {std::numeric_limits<double>::quiet_NaN(), L"1970-01-01 00:00:00 +0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateDescription(c.seconds), c.text) << c.seconds;
}

TEST_F(RecordFixture, DamagedOrNamelessRecordFilesGiveNoRecord) {
  // The XML breaks off inside a key, so the parser fails before there is any dictionary to look
  // at.
  const std::wstring garbage = folder.MakeTextFile("a/movie.plist", "<?xml version=\"1.0\"?><plist><dict><key>");
  EXPECT_FALSE(RawMovieInfo::initWithInfoFile(garbage));
  EXPECT_FALSE(RawMovieInfo::initWithInfoFile(folder.PathOf("missing/movie.plist")));
  // A named pipe no one writes to in the record file's place is refused at once.
  const std::string fifo = (folder.Path() / "a" / "pipe.plist").string();
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  // Opening a pipe for reading waits until someone opens it for writing. A reader that opened the
  // path without looking at the kind of file first would hang here, so the call runs under a time
  // limit.
  tlx::test::WithinTimeOnPipe(fifo, [&] { EXPECT_FALSE(RawMovieInfo::initWithInfoFile(folder.PathOf("a/pipe.plist"))); });
  fnd::PlistDictionary_t nameless;
  nameless["Name"] = fnd::PlistValue_t::String("");
  EXPECT_FALSE(RawMovieInfo::initWithInfoFile(WriteRecord("nameless", nameless)));
  // A name of the wrong type is treated like an empty one: the record is refused and the number is
  // not turned into the text "3".
  nameless["Name"] = fnd::PlistValue_t::Integer(3);
  EXPECT_FALSE(RawMovieInfo::initWithInfoFile(WriteRecord("typed", nameless)));
  // A valid property list whose root is an array instead of a dictionary. The bytes are passed in
  // directly, so the path only says where the record would lie and need not exist.
  EXPECT_FALSE(RawMovieInfo::initWithInfoBytes(
      fnd::SerializePropertyList(fnd::PlistValue_t::Array(), fnd::PlistFormat_t::kXml), L"/x/movie.plist"));
}

// Movies, camera folders and library folders named with accented letters, CJK characters
// and emoji: the clip is made, saved and read back, and its movie is found, under whatever
// locale the program runs in (the test programs start in the C locale).
TEST_F(RecordFixture, ClipsOfMoviesNamedBeyondAsciiOpen) {
  // Each folder ends in "/", because the test joins folder and file by concatenation and because
  // the base path is expected with that closing "/".
  struct Case {
    const char* what;
    std::string folder, file, name;
  };
  // The emoji file name joins several code points by a zero-width joiner and a variation selector,
  // written as escapes so that they stay visible in the source. They must come back unchanged; a
  // reader that normalised or dropped them would no longer find the movie.
  const Case cases[] = {
      {"accented", "Kamera Ü/DCIM/", "Fahrt über den Paß.MP4", "Fahrt über den Paß"},
      {"CJK", "相机/DCIM/", "山路骑行.mp4", "山路骑行"},
      {"emoji", "🎥 Cam/", "Ride 🚴\u200d♀\ufe0f.mp4", "Ride 🚴\u200d♀\ufe0f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string movie = Movie(c.folder + c.file);
    auto record = RawMovieInfo::initWithMovieFile(Wide(movie));
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->isInLibrary());
    EXPECT_EQ(record->movieFileName(), Wide(c.file));
    EXPECT_EQ(record->movieBasePath(), Wide((folder.Path() / c.folder).string()));
    EXPECT_EQ(record->moviePath(), Wide(movie));
    EXPECT_EQ(record->name(), Wide(c.name));
    EXPECT_TRUE(record->movieExists());
    // movieExists() only tells that the path was found; this also opens the movie through the same
    // name.
    ASSERT_TRUE(record->movie());
    record->serialize();
    auto back = RawMovieInfo::initWithInfoFile(record->infoPath());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), Wide(c.name));
    EXPECT_EQ(back->uniqueId(), record->uniqueId());
    EXPECT_EQ(back->movieFileName(), Wide(c.file));
    EXPECT_EQ(back->moviePath(), Wide(movie));
    EXPECT_TRUE(back->movieExists());
    EXPECT_EQ(back->hash(), record->hash());
    // The movie's folder is saved without its closing "/" and read back with it.
    EXPECT_EQ(back->movieBasePath(), record->movieBasePath());
    EXPECT_TRUE(back->isEqual(record.get()));
  }

  // A library folder of such a name keeps the movie's name relative to it.
  const std::string libraryName = "Bibliothek Ü 图书馆 📚";
  // Hides the fixture's library for the rest of the test. It must be set up before the movie is
  // imported, because the relative name is worked out against the library folder of that moment.
  project_test::Library_t library(folder.Path() / libraryName);
  const std::string movie = Movie(libraryName + "/Tour/Fahrt über den Paß.MP4");
  auto record = RawMovieInfo::initWithMovieFile(Wide(movie));
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->isInLibrary());
  EXPECT_EQ(record->movieFileName(), L"/Tour/Fahrt über den Paß.MP4");
  EXPECT_EQ(record->moviePath(), Wide(movie));
  record->serialize();
  auto back = RawMovieInfo::initWithInfoFile(record->infoPath());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->moviePath(), Wide(movie));
  EXPECT_TRUE(back->movieExists());
}

// A record file from outside whose movie name is no ASCII text, with the movie missing: the
// record reads in both formats and names the movie as its folder and name join.
TEST_F(RecordFixture, RecordFilesNamingMoviesBeyondAsciiRead) {
  // The expected paths are tidied after joining: in "Paß/../Ü.mov" the ".." removes "Paß", and in
  // "🎬/./clip.mp4" the "." simply goes. None of the folders exists, so this has to work on the
  // text alone.
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"浥", L"/nonexistent/Kamera Ü/DCIM/浥"},
      {"Paß/../Ü.mov", L"/nonexistent/Kamera Ü/DCIM/Ü.mov"},
      {"🎬/./clip.mp4", L"/nonexistent/Kamera Ü/DCIM/🎬/clip.mp4"},
  };
  for (const auto& [file, movie] : cases) {
    fnd::PlistDictionary_t d;
    d["Name"] = fnd::PlistValue_t::String("Clip");
    d["MovieFilename"] = fnd::PlistValue_t::String(file);
    // Stored without a closing "/", as records are saved, so the reader has to add the separator
    // before the file name.
    d["MovieBasePath"] = fnd::PlistValue_t::String("/nonexistent/Kamera Ü/DCIM");
    // The two formats keep such text differently: the XML form holds it as UTF-8, the binary form
    // as UTF-16. Each therefore takes its own way through the decoder.
    for (fnd::PlistFormat_t format : {fnd::PlistFormat_t::kXml, fnd::PlistFormat_t::kBinary}) {
      auto record = RawMovieInfo::initWithInfoBytes(
          fnd::SerializePropertyList(fnd::PlistValue_t::Dictionary(d), format), L"/nonexistent/RawMovies/A/movie.plist");
      ASSERT_TRUE(record) << file;
      EXPECT_EQ(record->moviePath(), movie) << file;
      EXPECT_FALSE(record->movieExists());
    }
  }
}

TEST_F(RecordFixture, DefaultsOfAMinimalRecordAndItsVersion) {
  fnd::PlistDictionary_t d;
  d["Name"] = fnd::PlistValue_t::String("Clip");
  d["GpxFilePath"] = fnd::PlistValue_t::String("old.gpx");
  // The folder name, suffix included, is the unique id of the record. Only the name and the old
  // log key are stored, so everything checked below comes from defaults.
  auto record = RawMovieInfo::initWithInfoFile(WriteRecord("minimal.localized", d));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->uniqueId(), L"minimal.localized");
  EXPECT_EQ(record->rawMovieAppVersion(), 0);
  EXPECT_TRUE(record->checkForBadFrame());
  EXPECT_EQ(record->recordedFrameRate(), 30);
  EXPECT_EQ(record->playbackFrameRate(), 30);
  EXPECT_FALSE(record->movieExists());
  // With no "GpsFilePath" in the file, the older key "GpxFilePath" still gives the log.
  EXPECT_EQ(app::LastPathComponent(record->gpsFileUrl()), L"old.gpx");
  // The movie is missing: no movie, no date, no fingerprint, no thumbnail, zero duration.
  EXPECT_FALSE(record->movie());
  EXPECT_FALSE(record->movieCreationDate());
  EXPECT_FALSE(record->hash());
  EXPECT_FALSE(record->thumbnail());
  EXPECT_EQ(av::Compare(record->movieDuration(), av::gcTimeZero), 0);
  record->serialize();
  // Saving writes the current version into the file but leaves the record in memory at the version
  // it was read with. Only reading the file again shows 2400.
  EXPECT_EQ(record->rawMovieAppVersion(), 0);
  auto again = RawMovieInfo::initWithInfoFile(record->infoPath());
  EXPECT_EQ(again->rawMovieAppVersion(), 2400);

  // "GpsFilePath" wins over "GpxFilePath"; an upper-case GPX log is saved without the old key.
  d["GpsFilePath"] = fnd::PlistValue_t::String("new.GPX");
  // The dictionary still holds "GpxFilePath" = "old.gpx" from above, so both keys compete here.
  auto both = RawMovieInfo::initWithInfoFile(WriteRecord("both", d));
  EXPECT_EQ(app::LastPathComponent(both->gpsFileUrl()), L"new.GPX");
  const fnd::PlistDictionary_t saved = both->serializableDictionary();
  EXPECT_EQ(saved.count("GpxFilePath"), 0u);
  EXPECT_EQ(*saved.at("GpsFilePath").GetString(), "new.GPX");
}

TEST_F(RecordFixture, NamesFromRecordFilesStayInTheirFolders) {
  struct Case {
    const char* stored;
    const wchar_t* kept;  // null: refused
  };
  // Only the last component of a stored name is kept, and it is looked for in the clip's own
  // folder: "../../../etc/passwd" becomes "passwd" there. If that component is "..", as in
  // "sub/..", there is no file name left and the log is dropped.
  const Case cases[] = {{"../../../etc/passwd", L"passwd"}, {"/etc/passwd", L"passwd"}, {"..", nullptr},
                        {"sub/..", nullptr},               {"track.gpx", L"track.gpx"}};
  for (const Case& c : cases) {
    fnd::PlistDictionary_t d;
    d["Name"] = fnd::PlistValue_t::String("Clip");
    d["GpsFilePath"] = fnd::PlistValue_t::String(c.stored);
    d["KavoGpxFilePath"] = fnd::PlistValue_t::String(c.stored);
    auto record = RawMovieInfo::initWithInfoFile(WriteRecord("names", d));
    ASSERT_TRUE(record) << c.stored;
    const std::wstring folderPath = app::AppRawMovieInfosPath() + L"names/";
    if (c.kept) {
      EXPECT_EQ(record->gpsFileUrl(), folderPath + c.kept) << c.stored;
      EXPECT_EQ(record->kavoGpxFileUrl(), folderPath + c.kept) << c.stored;
    } else {
      EXPECT_EQ(record->gpsFileUrl(), L"") << c.stored;
      EXPECT_EQ(record->kavoGpxFileUrl(), L"") << c.stored;
    }
  }
  // FIT names may hold subfolders such as "2021/", so they are not cut to the last component as
  // log names are. Instead a path that leaves the FIT folder is refused whole;
  // "a/../../outside.fit" enters one folder and climbs two, ending one level above.
  for (const char* fit : {"../outside.fit", "/tmp/outside.fit", "a/../../outside.fit"}) {
    fnd::PlistDictionary_t d;
    d["Name"] = fnd::PlistValue_t::String("Clip");
    d["KavoFitFilePath"] = fnd::PlistValue_t::String(fit);
    auto record = RawMovieInfo::initWithInfoFile(WriteRecord("fit", d));
    EXPECT_EQ(record->kavoFitFileUrl(), L"") << fit;
  }
  // A FIT file outside the FIT folder is kept in memory but not written.
  auto record = RawMovieInfo::initWithInfoFile(WriteRecord("fit", {{"Name", fnd::PlistValue_t::String("C")}}));
  record->setKavoFitFileUrl(L"/elsewhere/ride.fit");
  EXPECT_EQ(record->serializableDictionary().count("KavoFitFilePath"), 0u);
  EXPECT_EQ(record->kavoFitFileUrl(), L"/elsewhere/ride.fit");
}

// Run only as the child of the test below, in a process whose data folder was named with an
// empty component (as a home folder named with a closing "/" gives it): a clip record's link
// to its FIT file survives being read and saved again, any number of times.
TEST(RecordFitFolderChild, Run) {
  // The variable is set by the parent test alone, so an ordinary run of the whole program skips
  // this one.
  if (!std::getenv("PROJECT_RECORD_FIT_CHILD")) GTEST_SKIP() << "runs only as the child of the FIT folder test";
  // Checks the premise: without "//" in the FIT folder's path, the rest would pass without testing
  // the empty component.
  ASSERT_NE(app::AppFITPath().find(L"//"), std::wstring::npos);
  tlx::test::TempFolder_t folder{"project_record_fit_"};
  project_test::Library_t library{folder.Path() / "Library"};
  std::shared_ptr<RawMovieInfo> record = RawMovieInfo::initWithMovieFile(
      Wide(project_test::MakeMovie(folder.Path() / "fit.mp4", RecordFixture::Dated())));
  ASSERT_TRUE(record);
  record->setKavoFitFileUrl(app::AppFITPath() + L"2021/ride.fit");
  EXPECT_TRUE(record->serialize());
  // The first round reads what the record made in memory has saved, the second what a record read
  // from a file has saved. A link lost on rereading would show only after that second save.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::shared_ptr<RawMovieInfo> back = RawMovieInfo::initWithInfoFile(record->infoPath());
    ASSERT_TRUE(back);
    // Both sides are standardised because either may still contain "//"; what counts is that they
    // name the same file.
    EXPECT_EQ(app::StandardizePath(back->kavoFitFileUrl()), app::StandardizePath(app::AppFITPath() + L"2021/ride.fit"));
    const fnd::PlistDictionary_t saved = back->serializableDictionary();
    ASSERT_EQ(saved.count("KavoFitFilePath"), 1u);
    EXPECT_EQ(*saved.at("KavoFitFilePath").GetString(), "2021/ride.fit");
    EXPECT_TRUE(back->serialize());
    record = back;
  }
}

TEST(RecordFitFolder, TheFitLinkSurvivesRoundTripsUnderADataFolderNamedWithAnEmptyComponent) {
  tlx::test::TempFolder_t folder{"project_record_fit_"};
  // The link names the running test program, which is started again as its own child. The new
  // process meets the changed data folder from its very start.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string out;
  tlx::test::SpawnOptions_t options;
  options.output = &out;
  options.mergeErrors = true;
  // The doubled slash in "//data" is the empty component under test. The child's error output is
  // merged into its normal output, so a failure here shows the child's messages.
  EXPECT_EQ(tlx::test::Spawn({"env", "PROJECT_RECORD_FIT_CHILD=1", "XDG_DATA_HOME=" + folder.Path().string() + "//data",
                              self, "--gtest_filter=RecordFitFolderChild.Run"},
                             options),
            0)
      << out;
  // A skipped gtest test still ends with exit code 0, so the code alone would not tell whether the
  // child's checks ran.
  EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

TEST_F(RecordFixture, LogsThroughLinksAreNotRead) {
  project_test::InstalledReader_t reader;
  fnd::PlistDictionary_t d;
  d["Name"] = fnd::PlistValue_t::String("Clip");
  d["GpsFilePath"] = fnd::PlistValue_t::String("track.gpx");
  const std::wstring info = WriteRecord("linked", d);
  const std::string log = Narrow(app::AppRawMovieInfosPath()) + "linked/track.gpx";
  const std::wstring target = folder.MakeTextFile("secret.gpx", "<gpx/>");
  ASSERT_EQ(::symlink(Narrow(target).c_str(), log.c_str()), 0);
  // A track is prepared under the link's own path. An empty track below therefore means that the
  // reader was not asked, and not merely that it had nothing to give.
  reader->tracks[L"gpx:" + Wide(log)] = [] { return project_test::MakeTrack(1000, 5); };
  auto record = RawMovieInfo::initWithInfoFile(info);
  EXPECT_TRUE(record->track()->empty());
  EXPECT_TRUE(reader->reads.empty());
  // A plain file is read.
  ::unlink(log.c_str());
  std::ofstream(log) << "<gpx/>";
  // Setting the log again, even to the same path, drops the empty track found before; without it
  // track() would go on returning that one.
  record->setGpsFileUrl(Wide(log));
  EXPECT_FALSE(record->track()->empty());
  EXPECT_EQ(reader->reads.size(), 1u);
}

TEST_F(RecordFixture, TrackIsReadOnceAndGetsAnAutomaticOffset) {
  project_test::InstalledReader_t reader;
  tlx::test::FakeTimeZone_t zone(7200);
  const std::string moviePath = Movie("ride.mp4", Dated());
  auto record = RawMovieInfo::initWithMovieFile(Wide(moviePath));
  const std::wstring log = record->defaultGpxFileUrl();
  // The record has not been saved, so its folder may not exist yet, and an ofstream creates no
  // folders.
  fs::create_directories(fs::path(Narrow(log)).parent_path());
  std::ofstream(Narrow(log)) << "<gpx/>";
  // The camera clock ran on local time (UTC+2): the movie starts 2 h "late"; the track
  // starts 20 s before the movie.
  const long trackStart = kCreationSeconds - 7200 - 20;
  // In numbers: the movie claims 1622888430, which read as local time is 1622881230 UTC. The track
  // starts at 1622881210, so the movie begins at track second 20, the offset expected below.
  reader->tracks[L"gpx:" + log] = [=] { return project_test::MakeTrack(trackStart, 100); };
  record->setGpsFileUrl(log);
  EXPECT_EQ(record->track()->PointCount(), 100u);
  EXPECT_EQ(record->trackTimeOffset(), 20.0);
  // A second request, to show that the track is kept: the reader still counts one read afterwards,
  // and the time zone was asked only once, for the start of the track.
  record->track();
  EXPECT_EQ(reader->reads.size(), 1u);
  ASSERT_EQ(zone.Questions().size(), 1u);
  EXPECT_EQ(zone.Questions()[0].utcTime, trackStart);

  // A track that does not overlap the movie under any reading: offset 0, stored as integer.
  reader->tracks[L"gpx:" + log] = [] { return project_test::MakeTrack(1000, 10); };
  // Clears the earlier offset along with the track. The new offset is not worked out until track()
  // is called, which is why it is empty first and 0 after.
  record->setGpsFileUrl(log);
  EXPECT_EQ(record->trackTimeOffset(), std::nullopt);
  record->track();
  EXPECT_EQ(record->trackTimeOffset(), 0.0);
  EXPECT_TRUE(record->serializableDictionary().at("TrackTimeOffset").GetInteger());

  // A log that cannot be read gives an empty track and offset 0.
  reader->tracks.clear();
  record->setGpsFileUrl(log);
  EXPECT_TRUE(record->track()->empty());
}

// The movie covers its duration times the recorded rate on the track's clock: a time-lapse
// movie far more, a slow-motion one far less. The automatic offset is found only for a
// track that overlaps that span.
TEST_F(RecordFixture, AutomaticOffsetUsesTheMoviesSpanOnTheTracksClock) {
  project_test::InstalledReader_t reader;
  tlx::test::FakeTimeZone_t zone(0);
  struct Case {
    const char* id;
    double recordedFrameRate;  // played at 30 frames a second, for 60 s
    long trackAfterMovie;      // the track's start after the movie's, seconds
    std::optional<double> offset;
  };
  // The cases stand on either side of the span's end: 600 lies within 900 but 950 does not, and 10
  // lies within 15 but 20 does not. With the plain 60 s of playing time, "lapse" would find no
  // overlap and "slow-past" would find one, so leaving out the rate fails both ways.
  const Case cases[] = {
      {"lapse", 2, 600, -600.0},  // 60 s at rate 15: 900 s of track time
      {"lapse-past", 2, 950, 0.0},
      {"slow", 120, 10, -10.0},   // 60 s at rate 0.25: 15 s of track time
      {"slow-past", 120, 20, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    fnd::PlistDictionary_t d;
    d["Name"] = fnd::PlistValue_t::String("Clip");
    d["GpsFilePath"] = fnd::PlistValue_t::String("track.gpx");
    // Date and duration come from the record, so no movie file is needed to work out the span.
    d["CreationDate"] = fnd::PlistValue_t::Date(fnd::PlistDate_t{static_cast<double>(kCreationSeconds)});
    fnd::PlistDictionary_t duration;
    duration["MovieTimeValue"] = fnd::PlistValue_t::Integer(60);
    duration["MovieTimeScale"] = fnd::PlistValue_t::Integer(1);
    d["MovieDuration"] = fnd::PlistValue_t::Dictionary(std::move(duration));
    d["PlaybackFrameRate"] = fnd::PlistValue_t::Real(30);
    d["RecordedFrameRate"] = fnd::PlistValue_t::Real(c.recordedFrameRate);
    const std::wstring info = WriteRecord(c.id, d);
    const std::wstring log = app::AppRawMovieInfosPath() + Wide(c.id) + L"/track.gpx";
    // Must follow WriteRecord, since the clip's folder has to exist before a log can be put into
    // it. The content does not matter: the installed reader supplies the track, but the file
    // itself has to be there.
    std::ofstream(Narrow(log)) << "<gpx/>";
    const long start = kCreationSeconds + c.trackAfterMovie;
    reader->tracks[L"gpx:" + log] = [=] { return project_test::MakeTrack(start, 2000); };
    auto record = RawMovieInfo::initWithInfoFile(info);
    ASSERT_TRUE(record);
    record->track();
    // The offset is the track second at which the movie starts. A track that begins 600 s after
    // the movie therefore gives -600, and one that does not overlap gives 0.
    EXPECT_EQ(record->trackTimeOffset(), c.offset);
  }
}

TEST_F(RecordFixture, MovieTimeAndTrackpointsMapBothWays) {
  project_test::InstalledReader_t reader;
  fnd::PlistDictionary_t d;
  d["Name"] = fnd::PlistValue_t::String("Clip");
  d["GpsFilePath"] = fnd::PlistValue_t::String("track.gpx");
  d["TrackTimeOffset"] = fnd::PlistValue_t::Real(10.0);
  d["PlaybackFrameRate"] = fnd::PlistValue_t::Real(30);
  d["RecordedFrameRate"] = fnd::PlistValue_t::Real(60);  // slow motion: rate 0.5
  const std::wstring info = WriteRecord("map", d);
  const std::wstring log = app::AppRawMovieInfosPath() + L"map/track.gpx";
  std::ofstream(Narrow(log)) << "<gpx/>";
  reader->tracks[L"gpx:" + log] = [] { return project_test::MakeTrack(5000, 60); };
  auto record = RawMovieInfo::initWithInfoFile(info);
  // The rate is the playback frame rate divided by the recorded one: 30 / 60. One second of the
  // movie covers half a second of track.
  EXPECT_EQ(record->recordedRate(), 0.5);

  // Movie second 9 is track second 9 * 0.5 + 10 = 14.5: between points 14 and 15.
  gdb::Track_t::const_iterator previous, next;
  float fraction = -1;
  record->trackpointsFromMovieTime(av::Time_t::Make(9, 1), previous, next, fraction);
  // Stops the test before the iterators are dereferenced if no point was found. The track begins
  // at second 5000 with a point each second, so point 14 carries 5014.
  ASSERT_FALSE(previous == record->track()->end());
  EXPECT_EQ(previous->Time.Value().Seconds(), 5014);
  EXPECT_EQ(next->Time.Value().Seconds(), 5015);
  EXPECT_FLOAT_EQ(fraction, 0.5f);
  // Not a number: both stay at the end.
  record->trackpointsFromMovieTime(av::gcTimeInvalid, previous, next, fraction);
  EXPECT_TRUE(previous == record->track()->end());

  struct Case {
    uint64_t index, next;
    float fraction;
    double seconds;
  };
  // The mapping runs backwards here: track second minus the offset of 10, divided by the rate of
  // 0.5. Results before the movie's start stay negative: point 0 gives (0 - 10) / 0.5 = -20.
  const Case cases[] = {
      {14, 14, 0, 8.0},     // (14 - 10) / 0.5
      {14, 15, 0.5, 9.0},   // (14.5 - 10) / 0.5
      {0, 1, 0, -20.0},     // no lower bound
      {500, 500, 0, -20.0}  // past the last point: track time 0
  };
  for (const Case& c : cases) {
    // Equal indexes choose the overload for a single point; the others go through the one that
    // places the time between two points by the fraction.
    const av::Time_t t = c.index == c.next ? record->movieTimeFromTrackpointIndex(c.index)
                                            : record->movieTimeFromTrackpointIndex(c.index, c.next, c.fraction);
    EXPECT_EQ(t.timescale, 1000000000) << c.index;
    EXPECT_DOUBLE_EQ(av::GetSeconds(t), c.seconds) << c.index;
  }
}

TEST_F(RecordFixture, UntimedFirstTrackpointGivesNoMapping) {
  project_test::InstalledReader_t reader;
  fnd::PlistDictionary_t d;
  d["Name"] = fnd::PlistValue_t::String("Clip");
  d["GpsFilePath"] = fnd::PlistValue_t::String("track.gpx");
  const std::wstring info = WriteRecord("untimed", d);
  const std::wstring log = app::AppRawMovieInfosPath() + L"untimed/track.gpx";
  std::ofstream(Narrow(log)) << "<gpx/>";
  // The last argument makes a track whose points carry no time. They are still read and counted,
  // but there is no clock to map the movie onto, so both directions must report that: an invalid
  // time one way, end iterators the other.
  reader->tracks[L"gpx:" + log] = [] { return project_test::MakeTrack(5000, 10, false); };
  auto record = RawMovieInfo::initWithInfoFile(info);
  EXPECT_EQ(record->track()->PointCount(), 10u);
  EXPECT_EQ(record->trackTimeOffset(), 0.0);  // no start time, no automatic offset
  EXPECT_FALSE(record->movieTimeFromTrackpointIndex(3).IsValid());
  EXPECT_FALSE(record->movieTimeFromTrackpointIndex(3, 4, 0.5f).IsValid());
  gdb::Track_t::const_iterator previous, next;
  float fraction = -1;
  record->trackpointsFromMovieTime(av::Time_t::Make(2, 1), previous, next, fraction);
  EXPECT_TRUE(previous == record->track()->end());
  EXPECT_TRUE(next == record->track()->end());
}

// The colour of the pixel at the relative place.
cg::Pixel_t PixelAt(const cg::Image_t& image, double x, double y) {
  // x and y run from 0 to 1. Scaling by size minus one makes 1 hit the last pixel instead of one
  // beyond it. The result is cut to a whole number, so mirrored places can miss each other by a
  // pixel: at width 267, 0.1 gives 26 and 0.9 gives 239, where the exact opposite is 240.
  return cg::UnpackPixel(image.Row(int(y * (image.Height() - 1)))[int(x * (image.Width() - 1))]);
}

TEST_F(RecordFixture, ThumbnailsAreMadeAtTheirHeightsAndTurned) {
  const std::string moviePath = Movie("thumb.mp4");
  av::Asset_t asset(moviePath);
  std::shared_ptr<const cg::Image_t> upright;
  for (int height : {400, 200, 60}) {
    // The upright pass must come first: the turned pass at height 200 compares itself with the
    // image kept from it.
    for (bool rotate : {false, true}) {
      // Height and rotation are both part of the name, so no pass finds a thumbnail that another
      // one has cached.
      const std::wstring path = folder.PathOf("thumb" + std::to_string(height) + (rotate ? "r" : "") + ".png");
      auto image = app::CreateCachedThumbnailForMovie(&asset, av::Time_t::Make(1, 10), path, height, rotate);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->Height(), height);
      // The movie is 4:3 and the width is rounded to the nearest pixel: 400 gives 533, 200 gives
      // 267 and 60 gives 80.
      EXPECT_EQ(image->Width(), std::lround(height * 4.0 / 3));
      const std::vector<uint8_t> png = cg::ReadFileBytes(Narrow(path));
      EXPECT_EQ(cg::DecodePNG(png.data(), png.size()).Height(), height);
      if (height == 200 && !rotate) upright = image;
      if (height == 200 && rotate) {
        // Turned by 180 degrees: each corner shows the opposite one.
        for (auto [x, y] : {std::pair{0.1, 0.1}, {0.9, 0.2}, {0.3, 0.8}}) {
          const cg::Pixel_t a = PixelAt(*upright, x, y), b = PixelAt(*image, 1 - x, 1 - y);
          // The wide tolerance allows for scaling and for the pixel by which mirrored places can
          // differ; an image that was not turned should differ by far more.
          EXPECT_NEAR(a.r, b.r, 40) << x << "," << y;
          EXPECT_NEAR(a.g, b.g, 40) << x << "," << y;
        }
      }
    }
  }
  // No asset, no thumbnail and no file.
  EXPECT_FALSE(app::CreateCachedThumbnailForMovie(nullptr, av::gcTimeZero, folder.PathOf("none.png"), 200, false));
  EXPECT_FALSE(fs::exists(folder.Path() / "none.png"));
}

TEST_F(RecordFixture, RecordThumbnailIsCachedReplacedWhenSmallAndDroppedOnRotation) {
  // Must be in place before the flags are set, since it collects the undo steps that they report.
  project_test::FakeActionManager_t actions;
  auto record = RawMovieInfo::initWithMovieFile(Wide(Movie("rotate.mp4")));
  const std::string thumb = Narrow(app::JoinPath(app::DeletingLastPathComponent(record->infoPath()), L"thumb.png"));
  // A thumbnail less than 200 high is made again.
  fs::create_directories(fs::path(thumb).parent_path());
  cg::Image_t small(40, 30);
  const std::vector<uint8_t> png = cg::EncodePNG(small);
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the record looks for its thumbnail.
  std::ofstream(thumb, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  auto image = record->thumbnail();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Height(), 200);
  // The same object and not just an equal picture: the second request is answered from memory.
  EXPECT_EQ(record->thumbnail(), image);
  const std::vector<uint8_t> written = cg::ReadFileBytes(thumb);
  EXPECT_EQ(cg::DecodePNG(written.data(), written.size()).Height(), 200);

  // Setting the flag, even to the value it has, drops the thumbnail and records a step.
  record->setMovieRotated(false);
  EXPECT_FALSE(fs::exists(thumb));
  record->setTrackRotated(true);
  ASSERT_EQ(actions.reports.size(), 2u);
  EXPECT_EQ(actions.reports[0].undoText, L"Undo Rotate Clip");
  EXPECT_EQ(actions.reports[1].redoText, L"Redo Rotate G-Force");
  EXPECT_EQ(actions.reports[0].timeout, 0.5);
  // Both flags report under one token with a quiet time of half a second. Undo merges reports that
  // share a token, so turning the clip and its track in quick succession gives one step.
  EXPECT_EQ(actions.reports[0].token, actions.reports[1].token);
  EXPECT_EQ(actions.reports[0].token.size(), 36u);
  EXPECT_EQ(actions.reports[0].info, record);
  // The old image is still held by this test, so its address cannot be reused and a different
  // pointer really means a newly made thumbnail.
  EXPECT_NE(record->thumbnail(), image);
}

TEST_F(RecordFixture, SlowWorkIsOfferedOffTheMainThread) {
  const std::string moviePath = Movie("async.mp4", Dated());
  std::shared_ptr<RawMovieInfo> made;
  std::shared_ptr<const cg::Image_t> thumbnail;
  // The flags are kept apart from the results so that a null result also ends the wait, and the
  // test then fails at once instead of after the time limit. They are plain bools: the waits rely
  // on the callbacks running on this thread, inside RunOnce.
  bool madeDone = false, thumbDone = false;
  RawMovieInfo::initWithMovieFileAsync(Wide(moviePath), [&](std::shared_ptr<RawMovieInfo> info) {
    made = std::move(info);
    madeDone = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The loop has to be run by hand, as no application does it here. Slices of 50 ms let the flag
  // and the deadline be checked in turn; the 30 seconds are shared by both waits.
  while (!madeDone && std::chrono::steady_clock::now() < deadline) {
    fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(made);
  made->thumbnailAsync([&](std::shared_ptr<const cg::Image_t> image) {
    thumbnail = std::move(image);
    thumbDone = true;
  });
  while (!thumbDone && std::chrono::steady_clock::now() < deadline) {
    fnd::RunLoop_t::Main().RunOnce(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->Height(), 200);
}

}  // namespace

#include "PROJECT_SampleRecords.h"

namespace {

TEST_F(RecordFixture, SampleRecordsReadBackTheSameAfterSaving) {
  for (const auto& [name, dictionary] : project_samples::SampleRecords()) {
    const std::wstring info = WriteRecord(name, dictionary);
    auto record = RawMovieInfo::initWithInfoFile(info);
    ASSERT_TRUE(record) << name;
    const std::wstring clipFolder = app::DeletingLastPathComponent(info);
    // Whatever name a sample stores, its logs must end up in the clip's own folder. An empty path
    // is allowed, since a refused or absent name gives one.
    for (const std::wstring& log : {record->gpsFileUrl(), record->kavoGpxFileUrl()}) {
      if (!log.empty()) { EXPECT_EQ(app::DeletingLastPathComponent(log), clipFolder) << name; }
    }
    if (!record->kavoFitFileUrl().empty()) {
      EXPECT_TRUE(win::IsPathWithinFolder(record->kavoFitFileUrl(), app::AppFITPath()));
    }
    record->serialize();
    auto back = RawMovieInfo::initWithInfoFile(info);
    ASSERT_TRUE(back) << name;
    EXPECT_TRUE(back->isEqual(record.get())) << name;
    // Goes further than isEqual: what would be saved must match key by key, so a value that
    // changes with each save cannot slip through.
    EXPECT_EQ(back->serializableDictionary(), record->serializableDictionary()) << name;
  }
}

// A clip record saved and read under a locale with a decimal comma is the one saved and read
// under the C locale: its rates and offset stay whole.
TEST_F(RecordFixture, ARecordUnderACommaLocaleIsTheSame) {
  auto record = RawMovieInfo::initWithMovieFile(Wide(Movie("comma.mp4", Dated())));
  ASSERT_TRUE(record);
  record->setTrackTimeOffset(12.5);
  ASSERT_TRUE(record->serialize());
  const std::string info = Narrow(record->infoPath());
  const auto read = [&info] {
    std::ifstream in(info, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // The reference text is written and read before the locale changes. The check for "12.5" ensures
  // that it has a decimal point, so the later comparison has something to lose.
  const std::string plain = read();
  ASSERT_NE(plain.find("<real>12.5</real>"), std::string::npos) << plain;
  // The locale holds for as long as this object lives, so reading and saving below both happen
  // under it. Number parsing that followed the locale would stop at the point and read 12.5 as 12;
  // formatting that did so would write "12,5".
  const tlx::test::CommaLocale_t comma;
  if (!comma.Available()) GTEST_SKIP() << comma.Why();
  auto back = RawMovieInfo::initWithInfoFile(record->infoPath());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->trackTimeOffset(), std::optional<double>(12.5));
  EXPECT_EQ(back->playbackFrameRate(), record->playbackFrameRate());
  EXPECT_TRUE(back->isEqual(record.get()));
  ASSERT_TRUE(back->serialize());
  // Byte for byte the same file, which also covers the numbers not checked one by one above.
  EXPECT_EQ(read(), plain);
}

}  // namespace
