// The adventure object: construction from a track, a recipe, a folder or a lone metadata
// file; setters that announce only real changes; the metadata file checked with xmllint
// against the schema and read back with python3's xml.etree.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_AdventureRecipe.h"
#include "ADV_Exceptions.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "AdvTestItems.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace adv::adventuretest {

// Built during static initialisation, before any test runs. The path is put between single quotes
// in the xmllint command, so it must not hold a single quote itself.
std::string const kSchema = tlx::test::SourceDir() + "/resources/schemas/GADV1/TalvexAdventurev1.xsd";

// Runs a shell command and returns what it wrote to standard output. The exit status is dropped
// and a pipe that cannot be opened gives an empty text, so a test that checks for an absent text
// should first check that an expected one is there.
std::string RunCommand(std::string const& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    // The buffer is not null-terminated: each read appends exactly the count fread returned, which
    // also keeps short reads and null bytes right.
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// True when xmllint ran and ended with status 0. Its output is thrown away, and a missing xmllint
// (the shell's status 127) gives the same false as an invalid file. With --nonet the check never
// fetches anything over the network.
bool XmllintValid(std::wstring const& file) {
  int const status = std::system(("xmllint --noout --nonet --schema '" + kSchema + "' '" +
                                  base::string::ToUtf8(file) + "' >/dev/null 2>&1")
                                     .c_str());
  // The value from std::system is a wait status, not an exit code: WEXITSTATUS has a meaning only
  // once WIFEXITED holds.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "tag=text" lines of every element of the file, namespaces stripped, as xml.etree reads it.
std::string Fields(std::wstring const& file) {
  // Lines come out in document order, which lets tests compare positions to check the order of
  // elements. An element without text prints as "Name=", and a WptType attribute goes in brackets,
  // as in "Waypoints[Geocache]=". The script stands in shell double quotes, so its own strings use
  // single quotes.
  return RunCommand("python3 -c \"import sys, xml.etree.ElementTree as E\n"
             "for e in E.parse(sys.argv[1]).iter():\n"
             "  print(e.tag.split('}')[-1] + ('[' + e.get('WptType') + ']' if e.get('WptType') else '') + '=' + "
             "(e.text or '').strip())\" '" +
             base::string::ToUtf8(file) + "'");
}

// Points one minute and 1000 position units apart, each one higher than the last: TrackOf(3) spans
// 120 seconds. The positions all differ, so a track of two or more points has a length above zero.
gdb::Track_t TrackOf(int points) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(536870912 + i * 1000, 134217728);
    point.Time = glo::Time_t(1.0e9 + 60.0 * i);
    point.Altitude = 100.0 + i;
    track.push_back(point);
  }
  return track;
}

using adv_test_items::TrackKey;

// Keeps the type of each metadata announcement as a number, in the order of arrival, so that a
// test can compare the whole sequence at once. The other callbacks keep what Observer_t gives
// them.
struct Recorder_t : Observer_t {
  std::vector<int> codes;
  void MetadataUpdated(Adventure_t const&, MetadataType_t type) override { codes.push_back(type); }
};

class AdvAdventure : public ::testing::Test {
 protected:
  // Points the bundle paths into this test's own temporary folder. The lambda holds its own copy
  // of the path, since it is called long after SetUp has returned.
  void SetUp() override {
    std::wstring const data = mFolder.PathOf("data");
    InstallCurrentVersionPathProvider([data] { return data; });
  }
  // Runs before the fixture's members are destroyed, so the provider is gone before the folder it
  // points into.
  void TearDown() override { InstallCurrentVersionPathProvider(nullptr); }

  // googletest builds a new fixture for each test, so every test starts with its own folder and
  // ids such as "keep" can be used again.
  tlx::test::TempFolder_t mFolder{"adv_object_"};
};

TEST_F(AdvAdventure, FromATrackItIsDirtyAndWritesNothingUntilSaved) {
  Adventure_t adventure(TrackKey(L"Morning"), TrackOf(20), L"Cam 7", "0F6C2A1B-1234");
  EXPECT_TRUE(adventure.Dirty());
  EXPECT_EQ(adventure.RootFolderPath(), MapsteadAdventureBundlePath("0F6C2A1B-1234"));
  EXPECT_EQ(adventure.RootFolderPath(), mFolder.PathOf("data") + L"/Adventures/0F6C2A1B-1234.adb/");
  // The constructor works out the bundle path from the id but creates no folder; that waits for
  // Write below.
  EXPECT_FALSE(std::filesystem::exists(base::string::ToUtf8(adventure.RootFolderPath())));
  EXPECT_EQ(adventure.Metadata().MainTrackId().Name().Str(), L"Morning");
  EXPECT_EQ(adventure.Distance() > 0, true);
  EXPECT_TRUE(adventure.TitleIsDefault());
  EXPECT_EQ(adventure.Title(), L"New Adventure");

  Recorder_t recorder;
  adventure.Attach(recorder);
  adventure.Title(L"Ridge");
  adventure.Title(L"Ridge");
  EXPECT_FALSE(adventure.TitleIsDefault());
  // Author ids are held in upper case (the round trip test gives "abc" and reads back "ABC"), so
  // the second call brings no new value.
  adventure.AuthorId(L"ab12");
  adventure.AuthorId(L"AB12");
  EXPECT_EQ(adventure.AuthorId(), L"AB12");
  adventure.ServerId("srv-1");
  adventure.ServerId("srv-2");
  adventure.ServerId("");
  adventure.Difficulty(1);  // the default: nothing
  adventure.IsDeleted(true);
  adventure.IsDeleted(true);
  // Ten setter calls give seven announcements. The list is compared whole and in order, so one too
  // many from a repeated value fails the test just as a missing one does.
  EXPECT_EQ(recorder.codes, (std::vector<int>{3, 9, 0, 14, 0, 0, 14}));
  // The recorder is declared after the adventure and so is destroyed first; it is detached while
  // both still exist.
  adventure.Detach(recorder);

  adventure.Write();
  EXPECT_FALSE(adventure.Dirty());
  EXPECT_TRUE(XmllintValid(adventure.AdvFilePath()));
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(adventure.DatabaseFilePath())));
}

TEST_F(AdvAdventure, StrPrintsNoneForMissingTexts) {
  Adventure_t adventure(TrackKey(L"T"), TrackOf(3), L"", "id1");
  std::wstring const text = adventure.Str();
  EXPECT_NE(text.find(L"DeviceName: none\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"Author: none\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"Tags: none\n"), std::wstring::npos);
  // A missing date has no line at all, unlike the texts above, which print "none".
  EXPECT_EQ(text.find(L"DatePosted: "), std::wstring::npos);
  // Counts the lines of the whole text: a line added to Str has to be counted here too.
  EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 8);
}

TEST_F(AdvAdventure, MetadataFileRoundTrip) {
  Adventure_t adventure(TrackKey(L"Main"), TrackOf(10), L"Cam", "abc-1");
  // Holds the characters that XML needs escaped, so a fault in writing or reading them would show
  // in the text that comes back.
  adventure.Description(L"Up & over <the> \"ridge\"");
  adventure.Type(L"Hiking");
  adventure.Tags({L"alpine", L"hut"});
  adventure.Difficulty(3);
  adventure.AuthorId(L"abc");
  adventure.OverallRating(4.5F);
  adventure.Comments({Comment_t(L"Ann", glo::Time_t(1.4e9), L"", L"Nice", L"")});
  adventure.Write();
  std::wstring const path = adventure.AdvFilePath();
  EXPECT_TRUE(XmllintValid(path));
  std::string const fields = Fields(path);
  // No title was set, so Name is written empty rather than as "New Adventure". The author is in
  // upper case and the rating has seven digits after the point.
  for (char const* expected : {"GlobalId=abc-1\n", "Name=\n", "Author=ABC\n", "Activity=Hiking\n", "Difficulty=3\n",
                               "Rating=4.5000000\n", "NumRatings=0\n", "MainTrackId=Main\n", "Tag=alpine\n",
                               "Tag=hut\n", "DeviceName=Cam\n", "Reviewer=Ann\n", "Text=Nice\n",
                               "Description=Up & over <the> \"ridge\"\n"}) {
    EXPECT_NE(fields.find(expected), std::string::npos) << expected << " in\n" << fields;
  }
  // The length depends on the geometry of the track, so only the presence of the element is tested
  // here; the value is compared after reopening.
  EXPECT_NE(fields.find("Distance="), std::string::npos);
  // Values that were never set leave their elements out instead of writing them empty.
  EXPECT_EQ(fields.find("AuthorDisplayName"), std::string::npos);
  EXPECT_EQ(fields.find("WaypointOrder"), std::string::npos);
  EXPECT_EQ(fields.find("ServerId"), std::string::npos);

  // Opened by its folder, it reads both the metadata and the database, and starts out clean.
  Adventure_t const reopened(adventure.RootFolderPath());
  EXPECT_FALSE(reopened.Dirty());
  EXPECT_EQ(reopened.Id(), "abc-1");
  EXPECT_EQ(reopened.Metadata().Title(), L"");
  EXPECT_EQ(reopened.Metadata().Description(), L"Up & over <the> \"ridge\"");
  EXPECT_EQ(reopened.Metadata().Tags(), (std::vector<std::wstring>{L"alpine", L"hut"}));
  EXPECT_EQ(reopened.Metadata().Difficulty(), 3u);
  EXPECT_EQ(reopened.AuthorId(), L"ABC");
  // 4.5 has an exact binary form, so the value can be compared for equality after its trip through
  // decimal text.
  EXPECT_EQ(reopened.OverallRating().Value(), 4.5F);
  ASSERT_EQ(reopened.Comments().size(), 1u);
  EXPECT_TRUE(reopened.Comments()[0].Equals(adventure.Comments()[0]));
  EXPECT_EQ(reopened.DeviceName(), L"Cam");
  EXPECT_EQ(reopened.Distance(), adventure.Distance());
  // The points come from the database file; the metadata file names the main track but does not
  // hold it.
  EXPECT_EQ(reopened.Database().trk_find(TrackKey(L"Main"))->second.PointCount(), 10u);

  // With a display name only that is written.
  adventure.AuthorDisplayName(L"Hiker");
  // Without an argument the file in the bundle is rewritten, so the same path is read again.
  adventure.WriteAdvFile();
  std::string const named = Fields(path);
  EXPECT_NE(named.find("AuthorDisplayName=Hiker\n"), std::string::npos);
  // "Author=" is not a part of "AuthorDisplayName=", so this search finds nothing but the Author
  // element itself.
  EXPECT_EQ(named.find("Author="), std::string::npos);
}

TEST_F(AdvAdventure, ReadingOrderEntriesAndPhotoItems) {
  std::string const ns = "http://www.talvex.com/xmlschemas/TalvexAdventure/v1";
  // The entries overlap on purpose: IMG_0002 is both an Item and an order entry, and IMG_0001
  // occurs once as a photo and once as a video.
  std::string const text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Adventure xmlns=\"" + ns +
      "\"><GlobalId>g1</GlobalId><Name>n</Name>"
      "<Item><DataType>GeotaggedPhotos</DataType><Location>IMG_0002.jpg</Location></Item>"
      "<Author>abc</Author><Description/><Activity>a</Activity><Difficulty>2</Difficulty>"
      "<MainTrackId> t </MainTrackId><WaypointOrder>"
      "<Waypoints WptType=\"Photo\"><ID>IMG_0001</ID><DistanceFromOrigin>5</DistanceFromOrigin></Waypoints>"
      "<Waypoints WptType=\"Photo\"><ID>IMG_0002</ID><DistanceFromOrigin>6</DistanceFromOrigin></Waypoints>"
      "<Waypoints WptType=\"Video\"><ID>IMG_0001</ID><DistanceFromOrigin>9</DistanceFromOrigin></Waypoints>"
      "<Waypoints><ID>cache</ID><DistanceFromOrigin>7</DistanceFromOrigin></Waypoints>"
      "</WaypointOrder></Adventure>\n";
  std::wstring const path = mFolder.MakeTextFile("lone.adv", text);
  // The path of a lone file instead of a folder: there is no bundle and no database to load, so
  // the adventure has no root folder and no tracks, and it is dirty from the start.
  Adventure_t adventure(path);
  EXPECT_TRUE(adventure.Dirty());
  EXPECT_TRUE(adventure.RootFolderPath().empty());
  EXPECT_TRUE(adventure.Database().trk_begin() == adventure.Database().trk_end());
  EXPECT_EQ(adventure.AuthorId(), L"ABC");
  EXPECT_EQ(adventure.Metadata().MainTrackId().Name().Str(), L"t");
  // Photo entries of the order add "<ID>.jpg" to the listed files. IMG_0002.jpg is already there
  // from its Item and is not repeated, so IMG_0001.jpg alone is added, behind it.
  EXPECT_EQ(adventure.DeviceUserDataFiles(),
            (std::vector<std::pair<std::wstring, std::wstring>>{{L"GeotaggedPhotos", L"IMG_0002.jpg"},
                                                                {L"GeotaggedPhotos", L"IMG_0001.jpg"}}));
  // Four entries give three items: the video shares its ID with the first photo, and the earlier
  // entry stays, with its distance 5 and not 9.
  ASSERT_EQ(adventure.WaypointOrder().size(), 3u);
  auto const& byId = adventure.WaypointOrder().get<WaypointOrderByIdTag_t>();
  // A key made from the name alone finds the photo's entry, so this index goes by name and not by
  // kind.
  auto const first = byId.find(gdb::WaypointId_t(gdb::Name_t(L"IMG_0001")));
  ASSERT_NE(first, byId.end());
  EXPECT_EQ(first->mOrder, 5u);
  EXPECT_EQ(first->mWptId.Type().Type(), 14);

  // A kind-0 entry whose waypoint is a geocache is written as one.
  adventure.Database().wpt_insert(
      gdb::WaypointId_t(gdb::Name_t(L"cache"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(17))),
      gdb::Waypoint_t(geo::Position_t(1, 1)));
  adventure.ReadAdvFile(path);  // the order's entry is of kind 0 again
  std::wstring const out = mFolder.PathOf("out.adv");
  adventure.WriteAdvFile(out);
  EXPECT_TRUE(XmllintValid(out));
  std::string const fields = Fields(out);
  EXPECT_NE(fields.find("Waypoints[Geocache]="), std::string::npos) << fields;
  // The entries are written by rising distance: 5, 6, then 7 for the cache.
  EXPECT_LT(fields.find("ID=IMG_0001"), fields.find("ID=IMG_0002"));
  EXPECT_LT(fields.find("ID=IMG_0002"), fields.find("ID=cache"));
}

TEST_F(AdvAdventure, ReadFailures) {
  std::wstring const missing = mFolder.PathOf("none/metadata.adv");
  try {
    Adventure_t adventure(missing);
    // Reached only when the constructor did not throw.
    ADD_FAILURE();
  } catch (FailedRead_t const& e) {
    EXPECT_EQ(e.Message(), L"Failed to read adventure from " + missing);
  }
  Adventure_t adventure(TrackKey(L"T"), TrackOf(3), L"", "keep");
  adventure.Title(L"Kept");
  // Both in the wrong namespace and without its closing root tag.
  std::wstring const bad = mFolder.MakeTextFile("bad.adv", "<Adventure xmlns=\"urn:wrong\"><GlobalId>x</GlobalId>");
  try {
    adventure.ReadAdvFile(bad);
    ADD_FAILURE();
  } catch (FailedRead_t const& e) {
    EXPECT_NE(e.Message().find(L"\n    Reason: "), std::wstring::npos) << base::string::ToUtf8(e.Message());
  }
  // A failed read changes nothing: the title and the id are those from before the call.
  EXPECT_EQ(adventure.Metadata().Title(), L"Kept");
  EXPECT_EQ(adventure.Id(), "keep");
}

// A file valid for the schema whose elements are in the adventure namespace under other
// prefixes than the one they are looked up by: reading it fails with an error, and the
// program goes on.
TEST_F(AdvAdventure, AValidFileWithOtherPrefixesFailsToReadWithoutEndingTheProgram) {
  Adventure_t written(TrackKey(L"Main"), TrackOf(3), L"Cam", "abc-3");
  written.Write();
  std::ifstream in(base::string::ToUtf8(written.AdvFilePath()), std::ios::binary);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t const open = text.find("<Adventure xmlns=\"");
  std::size_t const close = text.rfind("</Adventure>");
  ASSERT_NE(open, std::string::npos) << text;
  ASSERT_NE(close, std::string::npos) << text;
  // The namespace is cut out of the written file itself, from behind the opening quote up to the
  // next one, so both variants carry exactly the text the writer used.
  std::size_t const start = open + std::string("<Adventure xmlns=\"").size();
  std::string const ns = text.substr(start, text.find('"', start) - start);
  struct Case_t {
    char const* name;
    std::string text;
  };
  // The root under a prefix, its children in the default namespace; and the other way round.
  std::string prefixedRoot = text;
  // The closing tag ("</Adventure>", 12 characters) is replaced before the opening one: a change
  // further forward would shift the offset in close. The GlobalId tags below follow the same
  // order.
  prefixedRoot.replace(close, 12, "</a:Adventure>");
  // The replaced stretch runs from "<Adventure" through the quote that ends the namespace;
  // whatever follows in the tag stays.
  prefixedRoot.replace(open, start + ns.size() + 1 - open, "<a:Adventure xmlns:a=\"" + ns + "\" xmlns=\"" + ns + "\"");
  std::string prefixedChild = text;
  std::size_t const id = prefixedChild.find("<GlobalId>");
  ASSERT_NE(id, std::string::npos) << text;
  prefixedChild.replace(prefixedChild.find("</GlobalId>"), 11, "</g:GlobalId>");
  prefixedChild.replace(id, 10, "<g:GlobalId xmlns:g=\"" + ns + "\">");
  for (Case_t const& c : {Case_t{"root.adv", prefixedRoot}, Case_t{"child.adv", prefixedChild}}) {
    std::wstring const path = mFolder.MakeTextFile(c.name, c.text);
    // Shows that the variant is still valid, so the failure below comes from the prefixes and not
    // from a spoiled file.
    ASSERT_TRUE(XmllintValid(path)) << c.text;
    Adventure_t adventure(TrackKey(L"T"), TrackOf(3), L"", "keep");
    EXPECT_THROW(adventure.ReadAdvFile(path), FailedRead_t) << c.name;
    EXPECT_EQ(adventure.Id(), "keep") << c.name;
  }
}

TEST_F(AdvAdventure, WriteFailuresKeepThePreviousFile) {
  Adventure_t adventure(TrackKey(L"T"), TrackOf(3), L"", "w1");
  adventure.Write();
  std::string const before = RunCommand("cat '" + base::string::ToUtf8(adventure.AdvFilePath()) + "'");
  // This value makes the next write fail. The flag is then set by hand, so that the check after
  // the failure shows that a failed write does not clear it.
  adventure.Difficulty(0);
  adventure.Dirty(true);
  try {
    adventure.Write();
    ADD_FAILURE();
  } catch (FailedWrite_t const& e) {
    EXPECT_EQ(e.Message(), L"w1: failed to write to \"" + adventure.AdvFilePath() + L"\"");
  }
  EXPECT_TRUE(adventure.Dirty());
  // The file is unchanged byte for byte: a failed write neither empties nor replaces the one
  // already there.
  EXPECT_EQ(RunCommand("cat '" + base::string::ToUtf8(adventure.AdvFilePath()) + "'"), before);
}

TEST_F(AdvAdventure, FolderWithoutAKnownMainTrack) {
  // With a single track the reopened adventure takes that track as its main track, and is dirty
  // because it now differs from its file. With two there is no clear choice: the unknown id stays
  // and the adventure is clean.
  for (int tracks : {1, 2}) {
    std::string const id = std::string("f").append(std::to_string(tracks));
    {
      Adventure_t adventure(TrackKey(L"A"), TrackOf(4), L"", id);
      if (tracks == 2) adventure.Database().trk_insert(TrackKey(L"B"), TrackOf(5));
      // The metadata is changed as a copy and set as a whole, because the MainTrackId setter does
      // not take over a track the database lacks.
      AdventureMetadata_t metadata = adventure.Metadata();
      metadata.MainTrackId(TrackKey(L"Gone"));
      adventure.Metadata(metadata, MetadataType_t::MainTrack);
      adventure.Write();
    }
    Adventure_t const reopened(MapsteadAdventureBundlePath(id));
    EXPECT_EQ(reopened.Dirty(), tracks == 1);
    EXPECT_EQ(reopened.Metadata().MainTrackId().Name().Str(), tracks == 1 ? L"A" : L"Gone");
  }
}

TEST_F(AdvAdventure, FromARecipeItWritesItsFilesFirst) {
  AdventureRecipe_t recipe(TrackKey(L"R"));
  // The recipe names its main track by key; the track itself must be put into its database under
  // the same key.
  recipe.Database().trk_insert(TrackKey(L"R"), TrackOf(6));
  Adventure_t adventure(recipe, "rec-1");
  // Unlike an adventure made from a track, this one has both files on disk before any call to
  // Write.
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(adventure.AdvFilePath())));
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(adventure.DatabaseFilePath())));
  EXPECT_FALSE(adventure.Metadata().CoverPhotoId().IsKnown());
  EXPECT_EQ(adventure.ServerState().Value(), 0);
  EXPECT_EQ(adventure.PublishedState(), 1);

  Recorder_t recorder;
  adventure.Attach(recorder);
  // A copy has its own database and no observers, but the same root folder, so saving either one
  // writes to the same files.
  Adventure_t const copy(adventure);
  EXPECT_TRUE(copy.Broadcaster().Observers().empty());
  EXPECT_EQ(copy.RootFolderPath(), adventure.RootFolderPath());
  EXPECT_NE(&copy.Database(), &adventure.Database());
  adventure.Detach(recorder);
}

// A title or comment holding control characters (pasted text, a service answer) still
// saves, without those characters; the blanks, line breaks and tabs of a text stay.
TEST_F(AdvAdventure, TextsWithCharactersXmlCannotCarryStillSave) {
  Adventure_t adventure(TrackKey(L"Main"), TrackOf(10), L"Cam\x07", "abc-2");
  std::wstring const description = L"  two\n\nlines\tand a tab \U0001F600 ";
  adventure.Description(description);
  // The literal is split because a hex escape takes in every hex digit that follows: in one piece,
  // the "b" of "break" would become part of the escape.
  adventure.Title(L"Page\x0C" L"break\x01");
  adventure.Comments({Comment_t(L"Ann", glo::Time_t(1.4e9), L"", L"Nice\x02", L"")});
  ASSERT_NO_THROW(adventure.Write());
  EXPECT_TRUE(XmllintValid(adventure.AdvFilePath()));

  Adventure_t const reopened(adventure.RootFolderPath());
  // The control characters are dropped, with no blank put in their place.
  EXPECT_EQ(reopened.Metadata().Title(), L"Pagebreak");
  EXPECT_EQ(reopened.Metadata().Description(), description);
  EXPECT_EQ(reopened.DeviceName(), L"Cam");
  ASSERT_EQ(reopened.Comments().size(), 1u);
  EXPECT_EQ(reopened.Comments()[0].Text(), L"Nice");
}

}  // namespace adv::adventuretest
