// Free functions of the adventure code: folders of adventures, proposals and scores of
// new adventures, display texts, activity images, the HTML card of a search result and
// of its comments, and the validation of texts before they go to the service.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "GLO_Time.h"

namespace gdb {
class Database_t;
class TrackId_t;
}  // namespace gdb

namespace geo {
class Position_t;
}  // namespace geo

namespace adv {

class Adventure_t;
class AdventureRecipe_t;
class AdventureSummary_t;
class Comment_t;

// ---- Folders ----

// The versioned data folder of the running program, installed by the program at start
// (the collections library that knows it links this one). Empty function: none.
void InstallCurrentVersionPathProvider(std::function<std::wstring()> provider);
// The program's geodata store (the collection library's application database), which
// records the user's geocache visits; installed by the program. Empty function: none.
void InstallAppDatabaseProvider(std::function<gdb::Database_t const*()> provider);
// The installed store's database, or null.
gdb::Database_t const* AppGeodataDatabase();
// The host of the commercial geocache listing site (setting "GeocacheListingHost" under
// "Adventures"), whose geocache links are kept when an adventure is published.
std::wstring GeocacheListingHost();
// The adventures root folder: "<data folder>/Adventures/", normalised, ending in "/".
std::wstring RootAdventuresFolderPath();
// The id as one plain name of a folder: every byte other than ASCII letters, digits,
// "-", "_" and "." (and a leading ".") becomes "%XX", so a GUID stays as it is.
std::wstring IdFileName(std::string const& id);
// "<root>/<id>.adb/".
std::wstring MapsteadAdventureBundlePath(std::string const& id);
// "<folder>/<id>.adb/" when `folder` is a folder, otherwise the form above.
std::wstring MapsteadAdventureBundlePath(std::wstring const& folder, std::string const& id);

// ---- Lookup and the adventures of the manager ----

// The manager's adventure of the id, deleted or not; empty when unknown or unset.
glo::SmartPtr_t<Adventure_t> AdventureFromId(std::string const& id);
glo::SmartPtr_t<Adventure_t> AdventureFromId(glo::Optional_t<std::string> const& id);
// The live, complete adventures of the manager, unpublished and published.
void AdventureCounts(std::int64_t& unpublished, std::int64_t& published);
// The login state the owner test reads: the logged-in user's name, unset while nobody is
// logged in. Installed by the program (the online-service library links this one).
void InstallLoggedInUserProvider(std::function<glo::Optional_t<std::wstring>()> provider);
// True when the logged-in user is the adventure's author.
bool IsAdventureOwnerLoggedIn(Adventure_t const& adventure);
// Shortens an over-long title, type and tags through the adventure's setters.
void ValidateAdventureMetadata(Adventure_t& adventure);
// The adventure's usage-report value: the counts of photos, videos and annotations, the
// overall rating (0 without one), the difficulty, the id and the activity type, joined by
// the usage-data separator.
std::wstring UsageHistoryInfoField(Adventure_t const& adventure);
// Where and at which altitude the photo was taken: its own position, else the main
// track's at the photo's creation time. A photo that cannot be read, or an adventure
// without its main track, leaves both as they were.
void GetPhotoPosition(std::wstring const& photoPath, Adventure_t const& adventure,
                      glo::Optional_t<geo::Position_t>& position, glo::Optional_t<double>& altitude);
// The start of the adventure's main track as a long date; empty without one.
std::wstring DateString(Adventure_t const& adventure);

// ---- Proposals and scores ----

// One recipe per track of the database, with the user's waypoints within about 100 m of
// the track; added to the set, which orders them by score and main track name.
void PossibleAdventures(gdb::Database_t const& database, std::set<AdventureRecipe_t>& recipes);
// 0 to 100: up to 50 for the main track and up to 50 for the waypoints.
std::uint32_t DatabaseScore(gdb::Database_t const& database, gdb::TrackId_t const& mainTrack);
// One line: distance, duration and the counts of photos, videos, annotations, geocaches
// and waypoints. The main track must be in the database.
std::wstring DatabaseSynopsis(gdb::Database_t const& database, gdb::TrackId_t const& mainTrack);
// Erases the tracks without an end time or that ended before `oldest`.
void TrimOldTracks(gdb::Database_t& database, glo::Time_t const& oldest);

// ---- Display texts ----

std::wstring StringForDifficulty(std::uint32_t difficulty);
std::wstring LocalizeType(std::wstring const& type);
std::wstring TagsString(std::vector<std::wstring> const& tags);
std::wstring LengthString(std::uint32_t metres);
std::wstring ElevationString(glo::Optional_t<double> const& metres);
std::wstring DurationString(glo::Optional_t<glo::TimeSpan_t> const& span);
std::wstring DatePostedString(glo::Optional_t<glo::Time_t> const& time);
// The rating rounded to half stars; 0 when unset.
float RatingStars(glo::Optional_t<float> const& rating);
std::int64_t MaxLengthMiles();
std::uint32_t MaxDurationHours();

// ---- Activity types and images ----

bool IsKnownActivityType(std::wstring const& type);
std::wstring ActivityTypeImageName(std::wstring const& type);
std::wstring ActivityTypeSmallImageName(std::wstring const& type);
std::wstring CoverArtImageUrl(std::wstring const& baseUrl, std::wstring const& coverArt);

// ---- HTML ----

// Text with "&", "<", ">", '"' and "'" written as character references.
std::wstring HtmlEscape(std::wstring const& text);
std::wstring const& HtmlFindResultTemplate();
std::wstring HtmlSummary(AdventureSummary_t const& summary);
std::wstring HtmlForComments(std::vector<Comment_t> const& comments);

// ---- Validation ----
// True when acceptable; otherwise false with `message` set to the localised reason.

bool ValidateTitle(std::wstring const& title, std::wstring& message);
bool ValidateDescription(std::wstring const& description, std::wstring& message);
bool ValidateType(std::wstring const& type, std::wstring& message);
bool ValidateTag(std::wstring const& tag, std::wstring& message);
bool ValidateComment(std::wstring const& comment, std::wstring& message);

}  // namespace adv
