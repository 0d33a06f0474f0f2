// The adventure values, display texts, scores, validation and HTML of adventures. HTML is
// read back with python3's html.parser, which shares nothing with the writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "ADV_AdventureMetadata.h"
#include "ADV_AdventureRecipe.h"
#include "ADV_AdventureSummary.h"
#include "ADV_Constants.h"
#include "ADV_Utilities.h"
#include "AdvTestItems.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "GEO_Position.h"
#include "WIN_ResourceString.h"

namespace adv::valuestest {

// Casts a plain number to the waypoint type without a range check, so that the case tables can
// hold integers.
gdb::WaypointId_t Key(std::wstring const& name, int type) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

// Fills the fields the tests do not vary with fixed values that they rely on: the id "id-1", the
// owner "owner" that stands in for an empty author, and the rating 3.5 that gives the card its 70%
// width. The smart pointer takes over the new object.
glo::SmartPtr_t<AdventureSummary_t> Summary(std::wstring const& author, std::wstring const& description,
                                            std::wstring const& type, std::wstring const& webUrl) {
  return new AdventureSummary_t("id-1", L"Title", description, type, 3, 1200, glo::Optional_t<glo::TimeSpan_t>(),
                                geo::Box_t(), geo::Position_t(), L"owner", author, glo::Optional_t<float>(3.5F), 7,
                                glo::Optional_t<glo::Time_t>(), webUrl, L"", L"");
}

// Start tags with their attributes and the text data, one item a line, as html.parser
// reports them.
std::string ParseHtml(std::wstring const& html) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char folder[] = "/tmp/advhtmlXXXXXX";
  if (!mkdtemp(folder)) return "mkdtemp failed";
  std::string const input = std::string(folder) + "/in.html";
  std::string const script = std::string(folder) + "/parse.py";
  // The temporary stream closes at the end of the statement, so the text is on disk before python3
  // opens it. The script below is written the same way.
  std::ofstream(input) << base::string::ToUtf8(html);
  // Sorting the attributes makes their written order irrelevant. repr keeps a line break inside
  // text as \n, so one item stays on one line, which Tags depends on. With convert_charrefs the
  // text arrives decoded: &lt; is reported as <.
  std::ofstream(script) << "import sys, html.parser\n"
                           "class P(html.parser.HTMLParser):\n"
                           "  def handle_starttag(self, tag, attrs): print('TAG', tag, sorted(attrs))\n"
                           "  def handle_endtag(self, tag): print('END', tag)\n"
                           "  def handle_data(self, data): print('DATA', repr(data))\n"
                           "p = P(convert_charrefs=True)\n"
                           "p.feed(open(sys.argv[1], encoding='utf-8').read())\n";
  std::string out;
  // If the pipe cannot be opened the result stays empty.
  if (FILE* pipe = popen(("python3 " + script + " " + input).c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  // The two files go first because a folder can be removed only when it is empty.
  std::remove(input.c_str());
  std::remove(script.c_str());
  std::remove(folder);
  return out;
}

// Keeps the lines for start and end tags and drops the text, so two pages can be compared by
// structure and attributes alone.
std::string Tags(std::string const& parsed) {
  std::string tags;
  std::size_t start = 0;
  while (start < parsed.size()) {
    std::size_t const end = parsed.find('\n', start);
    std::string const line = parsed.substr(start, end - start);
    // rfind with position 0 tests just the start of the line, so "TAG" inside a DATA line does not
    // count.
    if (line.rfind("TAG", 0) == 0 || line.rfind("END", 0) == 0) tags += line + "\n";
    // A last line without a line break has been taken whole by substr; without this exit, end + 1
    // would wrap to 0 and the loop would start over.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return tags;
}

TEST(AdvValues, MetadataDefaultsAndCommentEquality) {
  AdventureMetadata_t metadata;
  EXPECT_EQ(metadata.Difficulty(), 1u);
  EXPECT_FALSE(metadata.CoverPhotoId().IsKnown());
  EXPECT_TRUE(metadata.Title().empty() && metadata.Tags().empty() && metadata.Type().empty());
  // Gives the setter what its own getter returned, which must leave the list as it was.
  metadata.Tags(metadata.Tags());
  EXPECT_TRUE(metadata.Tags().empty());

  Comment_t const a(L"Ann", glo::Optional_t<glo::Time_t>(), L"t", L"Nice ride", L"u");
  EXPECT_TRUE(a.Equals(Comment_t(L"Ann", glo::Optional_t<glo::Time_t>(), L"t", L"Nice ride", L"u")));
  // The text is compared with case, and in the next line a known time differs from an unknown one.
  EXPECT_FALSE(a.Equals(Comment_t(L"Ann", glo::Optional_t<glo::Time_t>(), L"t", L"nice ride", L"u")));
  EXPECT_FALSE(a.Equals(Comment_t(L"Ann", glo::Time_t(10.0), L"t", L"Nice ride", L"u")));
}

TEST(AdvValues, SummaryUrlsAuthorAndEquality) {
  struct Case {
    std::wstring base;
    std::wstring url;
  };
  // The join yields one slash whether or not the base ends in one. An empty base still gives the
  // leading slash.
  for (Case const& c : {Case{L"https://h/a", L"https://h/a/previewTrack.gdb"},
                        Case{L"https://h/a/", L"https://h/a/previewTrack.gdb"}, Case{L"", L"/previewTrack.gdb"}}) {
    AdventureSummary_t const summary("x", L"", L"", L"", 1, 0, {}, geo::Box_t(), geo::Position_t(), L"", L"", {}, 0,
                                     {}, L"", c.base, L"");
    EXPECT_EQ(summary.PreviewTrackUrl(), c.url);
  }
  // An empty author falls back to the owner name; with neither set, as in the summary made from an
  // id alone, the result is empty.
  EXPECT_EQ(Summary(L"", L"", L"", L"")->Author(), L"owner");
  EXPECT_EQ(Summary(L"Disp", L"", L"", L"")->Author(), L"Disp");
  EXPECT_EQ(AdventureSummary_t("s").Author(), L"");
  EXPECT_FALSE(AdventureSummary_t("s").HasCoverArtImage());
  // Two summaries are equal when their ids are, although the other fields differ here.
  EXPECT_TRUE(Summary(L"a", L"", L"", L"")->Equals(AdventureSummary_t("id-1")));
  EXPECT_FALSE(Summary(L"a", L"", L"", L"")->Equals(AdventureSummary_t("id-2")));
  // The file name is percent-encoded as part of the address: the space becomes %20 and the
  // ampersand %26.
  EXPECT_EQ(CoverArtImageUrl(L"https://h/", L"my cover&1.jpg"), L"https://h/WebPreview/my%20cover%261.jpg");
  EXPECT_EQ(CoverArtImageUrl(L"", L"c.jpg"), L"/WebPreview/c.jpg");
}

TEST(AdvValues, SummaryWithoutCachedFileKeepsItsTrack) {
  AdventureSummary_t summary("no-such-cached-adventure");
  // A missing file must not be an error. The track stays as it was, here the empty one from
  // construction.
  summary.SetPreviewTrackFromFile();
  EXPECT_EQ(summary.PreviewTrack().PointCount(), 0u);
}

TEST(AdvValues, IdsNameOnePlainEntry) {
  EXPECT_EQ(IdFileName("0F6C2A1B-1234-ABCD-9876-0123456789AB"), L"0F6C2A1B-1234-ABCD-9876-0123456789AB");
  // The leading dot and the slashes are encoded while later dots stay, so the result is a single
  // entry name that can neither climb to a parent folder nor be hidden.
  EXPECT_EQ(IdFileName("../../x"), L"%2E.%2F..%2Fx");
  EXPECT_EQ(IdFileName(".hidden"), L"%2Ehidden");
  // Encoding works on UTF-8 bytes, so the one letter ü becomes the two groups %C3%BC.
  EXPECT_EQ(IdFileName("a b/ü"), L"a%20b%2F%C3%BC");
}

TEST(AdvValues, RecipesSortByScoreThenName) {
  std::set<AdventureRecipe_t> recipes;
  AdventureRecipe_t low(gdb::TrackId_t(gdb::Name_t(L"B"), gdb::TrackType_t::Type_t(0)));
  AdventureRecipe_t high(gdb::TrackId_t(gdb::Name_t(L"A"), gdb::TrackType_t::Type_t(0)));
  // The waypoint goes in before the recipe joins the set, because a set does not move an element
  // whose sort key changes later. One waypoint of type 14 is worth 10 points.
  high.Database().wpt_insert(Key(L"p", 14), gdb::Waypoint_t(geo::Position_t(1, 2)));
  AdventureRecipe_t sameAsLow(gdb::TrackId_t(gdb::Name_t(L"A"), gdb::TrackType_t::Type_t(0)));
  recipes.insert(high);
  recipes.insert(low);
  recipes.insert(sameAsLow);
  ASSERT_EQ(recipes.size(), 3u);
  // Lower scores come first and names break ties: A with 0, B with 0, then A with 10. Sorting by
  // name first would have put the two A recipes together.
  auto it = recipes.begin();
  EXPECT_EQ(it->MainTrackId().Name().Str(), L"A");
  EXPECT_EQ(it->Score(), 0u);
  EXPECT_EQ((++it)->MainTrackId().Name().Str(), L"B");
  EXPECT_EQ((++it)->Score(), 10u);
  // Same score and same name as `low`, so the set treats it as a duplicate and keeps its size.
  recipes.insert(AdventureRecipe_t(gdb::TrackId_t(gdb::Name_t(L"B"), gdb::TrackType_t::Type_t(0))));
  EXPECT_EQ(recipes.size(), 3u);

  gdb::Database_t source(gdb::Name_t(), 32);
  source.trk_insert(gdb::TrackId_t(gdb::Name_t(L"T"), gdb::TrackType_t::Type_t(0)), gdb::Track_t());
  AdventureRecipe_t const copied(source, gdb::TrackId_t(gdb::Name_t(L"T"), gdb::TrackType_t::Type_t(0)));
  EXPECT_EQ(copied.DeviceName(), L"");
  // The recipe works on a database of its own, so changing it does not touch the source.
  EXPECT_NE(&copied.Database(), &source);

  // The device that recorded the main track names the recipe's device, from the source
  // database, from a new main track id and when first asked for.
  gdb::Track_t recorded;
  recorded.DeviceName(glo::Optional_t<std::wstring>(std::wstring(L"Edge 1040")));
  source.trk_insert(gdb::TrackId_t(gdb::Name_t(L"R"), gdb::TrackType_t::Type_t(0)), recorded);
  EXPECT_EQ(AdventureRecipe_t(source, gdb::TrackId_t(gdb::Name_t(L"R"), gdb::TrackType_t::Type_t(0))).DeviceName(),
            L"Edge 1040");
  AdventureRecipe_t moved(source, gdb::TrackId_t(gdb::Name_t(L"T"), gdb::TrackType_t::Type_t(0)));
  // T names no device, so the name can only come from looking at the new main track.
  moved.MainTrackId(gdb::TrackId_t(gdb::Name_t(L"R"), gdb::TrackType_t::Type_t(0)));
  EXPECT_EQ(moved.DeviceName(), L"Edge 1040");
  // The id is given before the database holds such a track, so a lookup made once in the
  // constructor would find nothing.
  AdventureRecipe_t asked(gdb::TrackId_t(gdb::Name_t(L"R"), gdb::TrackType_t::Type_t(0)));
  asked.Database().trk_insert(gdb::TrackId_t(gdb::Name_t(L"R"), gdb::TrackType_t::Type_t(0)), recorded);
  EXPECT_EQ(asked.DeviceName(), L"Edge 1040");
}

// The main track id names no track in the database, so the waypoints alone make the score. The
// cases fit 10 points for type 14, 11 for type 16, 2 for type 15, 5 for type 17 and 1 for type 0.
// Types 14 and 16 stop at 50: five of type 16 would be 55 but count 50.
TEST(AdvValues, WaypointScores) {
  struct Case {
    int type;
    int count;
    std::uint32_t score;
  };
  for (Case const& c : {Case{14, 0, 0}, Case{14, 1, 10}, Case{14, 30, 50}, Case{16, 4, 44}, Case{16, 5, 50},
                        Case{15, 3, 6}, Case{17, 2, 10}, Case{0, 7, 7}}) {
    gdb::Database_t database(gdb::Name_t(), 32);
    for (int i = 0; i < c.count; ++i) {
      // The names differ, so no insert meets an existing key and the count is the number of
      // waypoints.
      database.wpt_insert(Key(L"W" + std::to_wstring(i), c.type), gdb::Waypoint_t(geo::Position_t(i, i)));
    }
    EXPECT_EQ(DatabaseScore(database, gdb::TrackId_t(gdb::Name_t(L"none"), gdb::TrackType_t::Type_t(0))), c.score)
        << "type " << c.type << " count " << c.count;
  }
}

TEST(AdvValues, TextsAndImages) {
  EXPECT_EQ(RatingStars(glo::Optional_t<float>()), 0.0F);
  // Ratings round to the nearest half star, with the midpoint going up: 3.25 doubled is 6.5, which
  // rounds to 7 and gives 3.5, while 3.24 gives 6.48, then 6 and 3.0. An unknown rating shows no
  // stars.
  EXPECT_EQ(RatingStars(3.25F), 3.5F);
  EXPECT_EQ(RatingStars(3.24F), 3.0F);
  EXPECT_EQ(RatingStars(4.75F), 5.0F);
  // Out-of-range difficulties take the text of the nearest valid one: 0 reads as 1, and 6 or the
  // largest 32-bit value as 5.
  EXPECT_EQ(StringForDifficulty(0), StringForDifficulty(1));
  EXPECT_NE(StringForDifficulty(1), StringForDifficulty(2));
  EXPECT_EQ(StringForDifficulty(5), StringForDifficulty(6));
  EXPECT_EQ(StringForDifficulty(5), StringForDifficulty(4294967295u));
  EXPECT_EQ(ActivityTypeImageName(gcActivityScenicDrive), L"Adv Activity Scenic Drive.png");
  // An activity without a picture of its own gets the default image, and so does the entry for all
  // activities.
  EXPECT_EQ(ActivityTypeImageName(L"Swimming"), L"Adv Activity Default.png");
  EXPECT_EQ(ActivityTypeImageName(gcActivityAll), L"Adv Activity Default.png");
  EXPECT_EQ(ActivityTypeSmallImageName(gcActivityATV), L"Adv Activity ATV Template");
  EXPECT_EQ(LocalizeType(L"hiking"), L"hiking");
  EXPECT_EQ(LocalizeType(L"All Activities"), L"All Activities");
  EXPECT_EQ(TagsString({}), L"");
  EXPECT_EQ(TagsString({L"a"}), L"a");
  EXPECT_EQ(TagsString({L"a", L"b c"}), L"a,b c");
  // 1193046 hours are 4294965600 seconds; one hour more would no longer fit in 32 unsigned bits.
  EXPECT_EQ(MaxDurationHours(), 1193046u);
}

TEST(AdvValues, Validation) {
  struct Case {
    bool (*validate)(std::wstring const&, std::wstring&);
    std::wstring text;
    bool ok;
  };
  // 27 characters of three UTF-8 bytes each make 81 bytes. The title limit of 80 counts bytes, so
  // this fails although it is far shorter than 80 characters.
  std::wstring const threeBytes(27, L'\u20AC');
  // Empty text is refused for a title, type and description but accepted for a tag. A type need
  // not be a known activity.
  for (Case const& c : {Case{ValidateTitle, std::wstring(80, L'a'), true}, Case{ValidateTitle, std::wstring(81, L'a'), false},
                        Case{ValidateTitle, threeBytes, false}, Case{ValidateTitle, L"", false},
                        Case{ValidateComment, std::wstring(1000, L'c'), true},
                        Case{ValidateComment, std::wstring(1001, L'c'), false}, Case{ValidateTag, L"", true},
                        Case{ValidateTag, std::wstring(46, L't'), false}, Case{ValidateType, L"", false},
                        Case{ValidateType, L"Swimming", true}, Case{ValidateDescription, L"", false}}) {
    std::wstring message = L"untouched";
    EXPECT_EQ(c.validate(c.text, message), c.ok) << base::string::ToUtf8(c.text);
    // The message is written exactly when validation fails; on success the caller's text must stay
    // as it was.
    EXPECT_EQ(message == L"untouched", c.ok);
  }
}

TEST(AdvValues, SummaryCardKeepsOutsideTextAsText) {
  std::string const clean = ParseHtml(HtmlSummary(*Summary(L"Ann", L"plain", L"Swimming", L"https://h/p")));
  // Tries the characters that matter in markup at once: angle brackets, both kinds of quotes and
  // an ampersand.
  std::wstring const evil = L"<b onclick=\"x\">A&B's</b>";
  std::string const dirty =
      ParseHtml(HtmlSummary(*Summary(evil, L"&lt;b&gt;" + evil, L"Odd<i>type</i>", L"https://h/p")));
  // Outside text must add no element and change no attribute. Both cards use the same address
  // because Tags compares attribute values too.
  EXPECT_EQ(Tags(clean), Tags(dirty));
  // The backslash comes from Python's repr, which escapes the single quote when the text holds
  // both kinds of quotes.
  EXPECT_NE(dirty.find("<b onclick=\"x\">A&B\\'s</b>"), std::string::npos) << dirty;
  // The description already contained &lt;b&gt;. It must read as <b> and not show its entities, so
  // it may not be escaped twice.
  EXPECT_NE(dirty.find("<b><b onclick"), std::string::npos) << dirty;
  EXPECT_NE(dirty.find("Odd<i>type</i>"), std::string::npos);
  // The fixed rating of 3.5 out of 5 stars gives 70%.
  EXPECT_NE(clean.find("('style', 'width: 70%;')"), std::string::npos) << clean;
  EXPECT_NE(clean.find("('href', 'https://h/p')"), std::string::npos);
  EXPECT_EQ(clean.find("{"), clean.find("{ margin"));  // only the style sheet's braces
  // With an empty description and type, no numbered placeholder of the template may remain in the
  // page.
  EXPECT_EQ(HtmlSummary(*Summary(L"a", L"", L"", L"https://h/p")).find(L"{7}"), std::wstring::npos);

  std::string const script = ParseHtml(HtmlSummary(*Summary(L"Ann", L"", L"", L"javascript:alert(1)")));
  // An address with the javascript scheme is dropped, not escaped: the link stays with an empty
  // href.
  EXPECT_NE(script.find("('href', '')"), std::string::npos) << script;
  EXPECT_EQ(script.find("alert"), std::string::npos);
}

TEST(AdvValues, CommentList) {
  EXPECT_EQ(HtmlForComments({}), win::ResourceString(L"adv", L"IDS_ADV_NO_COMMENTS"));
  std::vector<Comment_t> const comments = {
      Comment_t(L"first", glo::Optional_t<glo::Time_t>(), L"", L"one", L""),
      Comment_t(L"<i>second</i>", glo::Time_t(1.0e9), L"", L"a\nb\nc & <script>", L""),
      Comment_t(L"third", glo::Optional_t<glo::Time_t>(), L"title only", L"three", L"")};
  std::wstring const html = HtmlForComments(comments);
  std::string const parsed = ParseHtml(html);
  // The list shows the last comment first, so the input order is reversed.
  EXPECT_LT(parsed.find("'third'"), parsed.find("'<i>second</i>'")) << parsed;
  EXPECT_LT(parsed.find("'<i>second</i>'"), parsed.find("'first'"));
  // Each line of the comment arrives as its own piece of text, with its special characters as
  // plain text.
  EXPECT_NE(parsed.find("'c & <script>'"), std::string::npos) << parsed;
  // The date element appears for the one comment with a known time, and a title adds no element.
  // The separator stands between comments, so three comments have two. The parser reports a
  // self-closed br as a start and an end.
  std::string const expectedTags =
      "TAG span [('class', 'comment-reviewer')]\nEND span\nTAG div [('class', 'comment-text')]\nEND div\n"
      "TAG div [('class', 'hr')]\nEND div\n"
      "TAG span [('class', 'comment-reviewer')]\nEND span\nTAG span [('class', 'comment-datetime')]\nEND span\n"
      "TAG div [('class', 'comment-text')]\nTAG br []\nEND br\nTAG br []\nEND br\nEND div\n"
      "TAG div [('class', 'hr')]\nEND div\n"
      "TAG span [('class', 'comment-reviewer')]\nEND span\nTAG div [('class', 'comment-text')]\nEND div\n";
  EXPECT_EQ(Tags(parsed), expectedTags);
}

}  // namespace adv::valuestest

#include "GDB_DocInfo.h"
#include "GDB_RecordFile.h"
#include "GDB_Trackpoint.h"

namespace adv::valuestest {

// Metres north or east of the origin, in semicircles.
constexpr double gcSemicirclesPerMetre = 1.0 / 0.009330691929342794;

using adv_test_items::TrackKey;

// Corners of a square of `side` metres, walked `points` times over `seconds`.
gdb::Track_t Square(double side, int points, double seconds, bool altitudes) {
  gdb::Track_t track;
  // The cast drops the fraction: 200 m is about 21434.6 semicircles and becomes 21434. The square
  // starts at latitude 0, where a metre north and a metre east are the same number of semicircles.
  int const s = static_cast<int>(side * gcSemicirclesPerMetre);
  geo::Position_t const corners[] = {geo::Position_t(0, 0), geo::Position_t(0, s), geo::Position_t(s, s),
                                     geo::Position_t(s, 0)};
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = corners[i % 4];
    // Spreads the times evenly, the first point at the start and the last exactly `seconds` later.
    // Needs at least two points, or the divisor is zero.
    point.Time = glo::Time_t(1.0e9 + seconds * i / (points - 1));
    if (altitudes) point.Altitude = 300.0;
    track.push_back(point);
  }
  return track;
}

TEST(AdvValues, TrackScores) {
  struct Case {
    double minutes;
    bool altitudes;
    std::uint32_t score;
  };
  // 11 corners of a 200 m square: 2 km in a box of 200 m by 200 m.
  for (Case const& c : {Case{20, true, 25}, Case{20, false, 15}, Case{60, false, 30}, Case{61, false, 40},
                        Case{15, false, 10}}) {
    gdb::Database_t database(gdb::Name_t(), 32);
    // There are no waypoints, so the track alone makes the score. Altitudes are worth 10 points
    // here (25 against 15 at 20 minutes). Without them the score grows with the time: 10, 15, 30
    // and 40 for 15, 20, 60 and 61 minutes, so the last step comes just past the hour.
    database.trk_insert(TrackKey(L"T"), Square(200.0, 11, c.minutes * 60.0, c.altitudes));
    EXPECT_EQ(DatabaseScore(database, TrackKey(L"T")), c.score) << c.minutes << " min";
  }
}

TEST(AdvValues, ProposalsTakeNearbyUserWaypoints) {
  gdb::Database_t database(gdb::Name_t(), 32);
  gdb::Track_t track;
  // Eleven points 100 m apart make a straight 1 km walk east along the equator.
  for (int i = 0; i <= 10; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(0, static_cast<int>(i * 100 * gcSemicirclesPerMetre));
    track.push_back(point);
  }
  database.trk_insert(TrackKey(L"Walk"), track);
  // 500 m east is exactly the sixth track point, so the waypoints' north offset is their distance
  // from the track: 50 m for Near and 150 m for Far.
  int const x = static_cast<int>(500 * gcSemicirclesPerMetre);
  database.wpt_insert(Key(L"Near", 14), gdb::Waypoint_t(geo::Position_t(static_cast<int>(50 * gcSemicirclesPerMetre), x)));
  database.wpt_insert(Key(L"Far", 14), gdb::Waypoint_t(geo::Position_t(static_cast<int>(150 * gcSemicirclesPerMetre), x)));
  // Lies on the track itself, so its absence from the recipe is due to its type and not to its
  // distance.
  database.wpt_insert(Key(L"Fuel", 5), gdb::Waypoint_t(geo::Position_t(0, x)));
  std::set<AdventureRecipe_t> recipes;
  PossibleAdventures(database, recipes);
  ASSERT_EQ(recipes.size(), 1u);
  gdb::Database_t const& taken = recipes.begin()->Database();
  EXPECT_TRUE(taken.wpt_find(Key(L"Near", 14)) != taken.wpt_end());
  EXPECT_TRUE(taken.wpt_find(Key(L"Far", 14)) == taken.wpt_end());
  EXPECT_TRUE(taken.wpt_find(Key(L"Fuel", 5)) == taken.wpt_end());
  EXPECT_TRUE(taken.trk_find(TrackKey(L"Walk")) != taken.trk_end());
}

TEST(AdvValues, SynopsisListsPhotosBeforeVideos) {
  gdb::Database_t database(gdb::Name_t(), 32);
  database.trk_insert(TrackKey(L"T"), Square(100.0, 3, 600.0, false));
  database.wpt_insert(Key(L"p", 14), gdb::Waypoint_t(geo::Position_t(1, 1)));
  database.wpt_insert(Key(L"v1", 16), gdb::Waypoint_t(geo::Position_t(1, 1)));
  database.wpt_insert(Key(L"v2", 16), gdb::Waypoint_t(geo::Position_t(1, 1)));
  // One waypoint of type 14 must read as a single photo and two of type 16 as videos in the
  // plural.
  std::wstring const text = DatabaseSynopsis(database, TrackKey(L"T"));
  std::size_t const photo = text.find(L", 1 photo");
  std::size_t const videos = text.find(L", 2 videos");
  EXPECT_NE(photo, std::wstring::npos) << base::string::ToUtf8(text);
  EXPECT_NE(videos, std::wstring::npos);
  EXPECT_LT(photo, videos);
  // Position 0 means that the distance opens the text, not just that it occurs somewhere.
  EXPECT_EQ(text.find(L"Distance: "), 0u);
}

TEST(AdvValues, PreviewTrackFromACachedFile) {
  AdventureSummary_t summary("cached-preview");
  gdb::Database_t database(gdb::Name_t(), 32);
  // The tracks go in as B, A, C with different point counts, so the count tells which one was
  // taken.
  database.trk_insert(TrackKey(L"B"), Square(100.0, 3, 60.0, false));
  database.trk_insert(TrackKey(L"A"), Square(100.0, 5, 60.0, false));
  database.trk_insert(TrackKey(L"C"), Square(100.0, 7, 60.0, false));
  // Written at the current data version: the tree has no writer of older record files.
  gdb::SaveRecordFile(database, summary.PreviewTrackFilePath(), gdb::DatabaseInfo());
  summary.SetPreviewTrackFromFile();
  // The preview is the first track in database order, which is A with 5 points and not B, the
  // first inserted. The fixed 5 in the next check pins that order down as well.
  EXPECT_EQ(summary.PreviewTrack().PointCount(), database.trk_begin()->second.PointCount());
  EXPECT_EQ(summary.PreviewTrack().PointCount(), 5u);
}

}  // namespace adv::valuestest
