/*
 * Gathers the free functions around adventures: their folders, their lookup in the manager,
 * proposals and scores drawn from a geodata database, display texts, HTML and input limits. The
 * program installs callbacks for the data folder, the application database and the logged-in user;
 * each is kept behind its own mutex and has a fallback while none is installed. Display texts
 * combine resource strings with the converters of measurement::Units(). HtmlSummary puts many of
 * these texts into the card template, and ValidateAdventureMetadata uses the validators to decide
 * what to shorten.
 */
#include "ADV_Utilities.h"

#include <cmath>
#include <cwctype>
#include <cstdio>
#include <locale>
#include <mutex>
#include <sstream>

#include "ADV_Adventure.h"
#include "ADV_AdventureMetadata.h"
#include "ADV_Manager.h"
#include "ADV_AdventureRecipe.h"
#include "ADV_AdventureSummary.h"
#include "ADV_Constants.h"
#include "BASE_Chrono.h"
#include "BASE_Exception.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Filter.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GEO_Circle.h"
#include "GEO_Semidiff.h"
#include "GLO_WString.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "NET_UriParam.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Encoding.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"
#include "XIF_Geotag.h"
#include "XIF_Image.h"

namespace adv {

namespace advutilities {

std::wstring Adv(wchar_t const* key) { return win::ResourceString(L"adv", key); }

struct Activity_t {
  wchar_t const* mName;
  wchar_t const* mKey;
};

// The first member is the type as adventures store it, the second the resource key of its display
// name. The stored name is also part of the image names built by ActivityTypeImageName and
// ActivityTypeSmallImageName, so changing it affects saved data and image lookup alike.
constexpr Activity_t gcActivities[] = {
    {gcActivityHiking, L"IDS_ADV_ACTIVITY_HIKING"},
    {gcActivityRunning, L"IDS_ADV_ACTIVITY_RUNNING"},
    {gcActivityOffRoading, L"IDS_ADV_ACTIVITY_OFF_ROADING"},
    {gcActivityBicycling, L"IDS_ADV_ACTIVITY_BICYCLING"},
    {gcActivityDirtBiking, L"IDS_ADV_ACTIVITY_DIRT_BIKING"},
    {gcActivityMotorcycling, L"IDS_ADV_ACTIVITY_MOTORCYCLING"},
    {gcActivityWalking, L"IDS_ADV_ACTIVITY_WALKING"},
    {gcActivityRockClimbing, L"IDS_ADV_ACTIVITY_ROCK_CLIMBING"},
    {gcActivityMountaineering, L"IDS_ADV_ACTIVITY_MOUNTAINEERING"},
    {gcActivityHunting, L"IDS_ADV_ACTIVITY_HUNTING"},
    {gcActivitySkiing, L"IDS_ADV_ACTIVITY_SKIING"},
    {gcActivitySnowboarding, L"IDS_ADV_ACTIVITY_SNOWBOARDING"},
    {gcActivityMountainBiking, L"IDS_ADV_ACTIVITY_MOUNTAIN_BIKING"},
    {gcActivityGeocaching, L"IDS_ADV_ACTIVITY_GEOCACHING"},
    {gcActivityGliding, L"IDS_ADV_ACTIVITY_GLIDING"},
    {gcActivityHorsebackRiding, L"IDS_ADV_ACTIVITY_HORSEBACK_RIDING"},
    {gcActivityTrekking, L"IDS_ADV_ACTIVITY_TREKKING"},
    {gcActivityCrossCountrySkiing, L"IDS_ADV_ACTIVITY_CROSS_COUNTRY_SKIING"},
    {gcActivityScenicDrive, L"IDS_ADV_ACTIVITY_SCENIC_DRIVE"},
    {gcActivityTouring, L"IDS_ADV_ACTIVITY_TOURING"},
    {gcActivityATV, L"IDS_ADV_ACTIVITY_ATV"},
};

// The comparison is exact, including case. Null means an unlisted type, for which callers fall
// back to the text itself or to the default image.
Activity_t const* FindActivity(std::wstring const& type) {
  for (Activity_t const& activity : gcActivities) {
    if (type == activity.mName) return &activity;
  }
  return nullptr;
}

// About 100 m of latitude.
constexpr std::uint32_t gcProximitySemicircles = 10717;
// Ties the two constants together: 10717 * 0.00933069 is 99.997 m. The factor holds along a
// meridian, and for longitude at the equator.
constexpr double gcMetresPerSemicircle = 0.009330691929342794;

std::mutex gProviderMutex;
// A static inside a function exists from the first call on, so a provider can be installed even
// while other globals are still being constructed. Callers hold gProviderMutex while they use the
// reference.
std::function<std::wstring()>& Provider() {
  static std::function<std::wstring()> provider;
  return provider;
}

// The length limits count UTF-8 bytes, not characters: "ü" takes two of them.
std::size_t Utf8Bytes(std::wstring const& text) { return glo::SizeInBytes(text, win::gcEncodingUtf8); }

void ReplaceAll(std::wstring& text, std::wstring const& search, std::wstring const& replacement) {
  // The search goes on behind the inserted text, so a replacement that contains the search text is
  // not replaced again: "a" to "aa" ends after one pass. The search text must not be empty,
  // because an empty one is found at every position and the loop would not end.
  for (std::size_t at = text.find(search); at != std::wstring::npos;
       at = text.find(search, at + replacement.size())) {
    text.replace(at, search.size(), replacement);
  }
}

std::wstring const& PlaceholderCount(std::size_t count, wchar_t const* singular, wchar_t const* plural,
                                     std::wstring& out) {
  // Appends to the caller's text and adds nothing for zero, so the synopsis lists just what is
  // there. A count of 1 takes the singular key, and 3 gives ", 3 " and the plural word.
  if (count != 0) out += L", " + std::to_wstring(count) + L" " + Adv(count == 1 ? singular : plural);
  return out;
}

bool IsWebAddress(std::wstring const& url) {
  auto startsWith = [&url](std::wstring const& scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(url[i]))) != scheme[i]) return false;
    }
    return true;
  };
  return startsWith(L"http://") || startsWith(L"https://");
}

}  // namespace advutilities

// ---- Folders ----

void InstallCurrentVersionPathProvider(std::function<std::wstring()> provider) {
  std::lock_guard<std::mutex> lock(advutilities::gProviderMutex);
  // Takes the place of an earlier provider; an empty function counts as none.
  advutilities::Provider() = std::move(provider);
}

namespace advutilities {
std::mutex gStoreMutex;
std::function<gdb::Database_t const*()>& StoreProvider() {
  static std::function<gdb::Database_t const*()> provider;
  return provider;
}
// The listing site's own host, used while the setting holds no other.
constexpr wchar_t const* gcDefaultGeocacheListingHost = L"www.geocaching.com";
}  // namespace advutilities

void InstallAppDatabaseProvider(std::function<gdb::Database_t const*()> provider) {
  std::lock_guard<std::mutex> lock(advutilities::gStoreMutex);
  advutilities::StoreProvider() = std::move(provider);
}

gdb::Database_t const* AppGeodataDatabase() {
  std::function<gdb::Database_t const*()> provider;
  {
    std::lock_guard<std::mutex> lock(advutilities::gStoreMutex);
    // The provider is copied under the lock and called after its release, so a slow provider holds
    // up nobody and may itself call the functions that take this mutex.
    provider = advutilities::StoreProvider();
  }
  return provider ? provider() : nullptr;
}

std::wstring GeocacheListingHost() {
  // The setting is read at each call and not cached here.
  win::RegKey_t const key(win::SettingsKey(), L"Adventures");
  return win::TextSetting(key, L"GeocacheListingHost", advutilities::gcDefaultGeocacheListingHost);
}

std::wstring RootAdventuresFolderPath() {
  std::wstring dataFolder;
  {
    std::lock_guard<std::mutex> lock(advutilities::gProviderMutex);
    // The provider runs while the mutex is held. As std::mutex is not recursive, it must not call
    // this function or InstallCurrentVersionPathProvider.
    if (advutilities::Provider()) dataFolder = advutilities::Provider()();
  }
  std::wstring root = win::NormalizePath(dataFolder + L"/Adventures/");
  // Manager_t::MayDelete compares the start of a path with this result, so the closing slash has
  // to be there.
  if (root.empty() || root.back() != L'/') root += L'/';
  return root;
}

std::wstring IdFileName(std::string const& id) {
  static constexpr char const* gcHex = "0123456789ABCDEF";
  std::wstring name;
  for (std::size_t i = 0; i < id.size(); ++i) {
    unsigned char const c = static_cast<unsigned char>(id[i]);
    // Other bytes are written as "%" and two hex digits. A dot in first place is encoded as well,
    // so no id turns into "." or "..": "../a" becomes "%2E.%2Fa". The percent sign is not plain
    // either, which keeps the texts of different ids different.
    bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && i != 0);
    if (plain) {
      name += static_cast<wchar_t>(c);
    } else {
      name += L'%';
      // The high half of the byte comes first: 0xC3 gives "C3". The cast to unsigned above keeps
      // bytes from 0x80 up from becoming negative indexes.
      name += static_cast<wchar_t>(gcHex[c >> 4]);
      name += static_cast<wchar_t>(gcHex[c & 15]);
    }
  }
  return name;
}

std::wstring MapsteadAdventureBundlePath(std::string const& id) {
  return win::NormalizePath(RootAdventuresFolderPath() + L"/" + IdFileName(id) + L".adb/");
}

std::wstring MapsteadAdventureBundlePath(std::wstring const& folder, std::string const& id) {
  // A folder that does not exist is not created; the bundle path then lies below the adventures
  // root. In an existing folder "/d" the id "a b" gives "/d/a%20b.adb/".
  if (!win::IsDirectory(folder)) return MapsteadAdventureBundlePath(id);
  return win::NormalizePath(folder + L"/" + IdFileName(id) + L".adb/");
}

// ---- Lookup and the adventures of the manager ----

glo::SmartPtr_t<Adventure_t> AdventureFromId(std::string const& id) {
  auto const found = Manager().Find(id);
  // An unknown id gives an empty pointer. An adventure marked deleted is still found, so a caller
  // that wants live ones must ask IsDeleted.
  return found == Manager().Collection().end() ? glo::SmartPtr_t<Adventure_t>() : found->second;
}

glo::SmartPtr_t<Adventure_t> AdventureFromId(glo::Optional_t<std::string> const& id) {
  return id.IsKnown() ? AdventureFromId(id.Value()) : glo::SmartPtr_t<Adventure_t>();
}

void AdventureCounts(std::int64_t& unpublished, std::int64_t& published) {
  unpublished = 0;
  published = 0;
  for (auto const& entry : Manager().Collection()) {
    Adventure_t const& adventure = *entry.second;
    if (adventure.IsDeleted() || !adventure.IsComplete()) continue;
    // The conditional yields one of the two output variables itself, not a copy, so the increment
    // reaches the caller. Deleted and incomplete adventures were skipped before.
    ++(adventure.IsPublished() ? published : unpublished);
  }
}

namespace advutilities {
std::mutex gLoginMutex;
std::function<glo::Optional_t<std::wstring>()>& LoginProvider() {
  static std::function<glo::Optional_t<std::wstring>()> provider;
  return provider;
}
}  // namespace advutilities

void InstallLoggedInUserProvider(std::function<glo::Optional_t<std::wstring>()> provider) {
  std::lock_guard<std::mutex> lock(advutilities::gLoginMutex);
  advutilities::LoginProvider() = std::move(provider);
}

bool IsAdventureOwnerLoggedIn(Adventure_t const& adventure) {
  glo::Optional_t<std::wstring> user;
  {
    std::lock_guard<std::mutex> lock(advutilities::gLoginMutex);
    // Runs under the lock, so the login provider must not call back into this function or its
    // installer. Without a provider the user stays unknown and the answer is false.
    if (advutilities::LoginProvider()) user = advutilities::LoginProvider()();
  }
  return user.IsKnown() && user.Value() == adventure.AuthorId();
}

void ValidateAdventureMetadata(Adventure_t& adventure) {
  std::wstring message;
  std::wstring const title = adventure.Title();
  // The validator also rejects an empty title, which trimming cannot mend, so an empty one is left
  // as it is. The message is dropped: this function shortens instead of reporting. The setter runs
  // just for a title over the limit, so a fitting one is not touched.
  if (!title.empty() && !ValidateTitle(title, message)) {
    adventure.Title(glo::TrimToByteLength(title, win::gcEncodingUtf8, gcMaxTitleByteLength));
  }
  std::wstring const type = adventure.Metadata().Type();
  if (!type.empty() && !ValidateType(type, message)) {
    adventure.Type(glo::TrimToByteLength(type, win::gcEncodingUtf8, gcMaxTypeByteLength));
  }
  std::vector<std::wstring> tags;
  bool shortened = false;
  // The full list is rebuilt in its old order, because the setter replaces the tags as a whole; it
  // is called once, and just when a tag was shortened.
  for (std::wstring const& tag : adventure.Metadata().Tags()) {
    if (ValidateTag(tag, message)) {
      tags.push_back(tag);
    } else {
      tags.push_back(glo::TrimToByteLength(tag, win::gcEncodingUtf8, gcMaxTagByteLength));
      shortened = true;
    }
  }
  if (shortened) adventure.Tags(tags);
}

std::wstring UsageHistoryInfoField(Adventure_t const& adventure) {
  gdb::Database_t const& database = adventure.Database();
  std::wostringstream text;
  // The service reads the field: no decimal comma or digit grouping of the user's locale.
  text.imbue(std::locale::classic());
  // The default stream form of a float: at most six significant digits, no trailing zeros.
  float const rating = adventure.OverallRating().IsKnown() ? adventure.OverallRating().Value() : 0.0f;
  // The fields are told apart by position: photos, videos, annotations, rating, difficulty, id and
  // type. A new field in the middle would shift those behind it. An unknown rating is sent as 0,
  // 4.0 as "4" and 4.5 as "4.5".
  text << database.WaypointsOfType(14).size() << usg::gcSeparator << database.WaypointsOfType(16).size()
       << usg::gcSeparator << database.WaypointsOfType(15).size() << usg::gcSeparator << rating << usg::gcSeparator
       << adventure.Metadata().Difficulty() << usg::gcSeparator << base::string::FromUtf8(adventure.Id())
       << usg::gcSeparator << adventure.Metadata().Type();
  return text.str();
}

void GetPhotoPosition(std::wstring const& photoPath, Adventure_t const& adventure,
                      glo::Optional_t<geo::Position_t>& position, glo::Optional_t<double>& altitude) {
  try {
    xif::Image_t const photo(photoPath);
    gdb::Database_t const& database = adventure.Database();
    auto const track = database.trk_find(adventure.Metadata().MainTrackId());
    // Without a main track there is nothing to match against, and both outputs keep their values.
    if (track == database.trk_end()) return;
    // No time given: the photo's own creation time places it on the track.
    xif::MatchResult_t const found = xif::GetPhotoPosition(photo, track->second, glo::Optional_t<glo::Time_t>());
    position = found.first;
    altitude = found.second;
  } catch (...) {
    // A photo without usable Exif data has no position; the outputs stay as they were.
  }
}

std::wstring DateString(Adventure_t const& adventure) {
  gdb::Database_t const& database = adventure.Database();
  auto const found = database.trk_find(adventure.Metadata().MainTrackId());
  if (found == database.trk_end()) return std::wstring();
  gdb::Track_t const& track = found->second;
  // The statistics are a cache that can be refreshed even on a const track. They are brought up to
  // date before the start time is read; the scoring and proposal functions do the same before they
  // read bounds, distance or duration.
  if (!track.SummaryValid()) track.RecalcStats();
  if (!track.StartTime().IsKnown()) return std::wstring();
  return track.StartTime().Value().ToStringLocal(glo::Time_t::eLongDate, glo::Time_t::eNoTime);
}

// ---- Proposals and scores ----

void PossibleAdventures(gdb::Database_t const& database, std::set<AdventureRecipe_t>& recipes) {
  gdb::Filter_t const everything;
  for (auto track = database.trk_begin(); track != database.trk_end(); ++track) {
    // Each track makes one recipe, which holds the track and a copy of the waypoints close to it.
    // The source database is not changed.
    AdventureRecipe_t recipe(track->first);
    recipe.Database().trk_insert(track->first, track->second);
    if (!track->second.SummaryValid()) track->second.RecalcStats();
    geo::Box_t box = track->second.Bounds();
    geo::Semidiff_t const margin(advutilities::gcProximitySemicircles);
    // The widened box is a cheap first choice. Without the margin, a waypoint just outside the
    // bounds but within about 100 m of the track would be missed.
    box.Expand(margin, margin);
    for (gdb::WaypointId_t const& key : database.wpt_find(box, everything)) {
      int const type = key.Type().Type();
      // Lets through type 0 and the types from 14 up; the rest do not belong in a proposal.
      if (type != 0 && type <= 13) continue;
      auto const found = database.wpt_find(key);
      // The key was just returned by this same database, so a miss means its index and contents
      // disagree.
      if (found == database.wpt_end()) {
        BASE_THROW(base::except::Assert_t);
      }
      // The exact test: the box of an L-shaped track also covers the empty corner, whose waypoints
      // can be far from the line. A circle of the margin's radius around the waypoint must meet
      // the track.
      if (track->second.IntersectsWith(geo::Circle_t(found->second.Position(), margin))) {
        recipe.Database().wpt_insert(found->first, found->second);
      }
    }
    // The set keeps what the caller already had in it; a recipe equal to one present is not added
    // again.
    recipes.insert(recipe);
  }
}

std::uint32_t DatabaseScore(gdb::Database_t const& database, gdb::TrackId_t const& mainTrack) {
  // The score has two halves, each capped at 50, so 100 is the highest. A track with 10 for its
  // extent, 10 for altitudes and 20 for 45 minutes has 40; two photos add 13, which makes 53. An
  // unknown main track leaves this half at 0.
  std::uint32_t trackPart = 0;
  auto const found = database.trk_find(mainTrack);
  if (found != database.trk_end()) {
    gdb::Track_t const& track = found->second;
    if (!track.SummaryValid()) track.RecalcStats();
    // Width and height are in semicircles, so the factor is applied once for each to get square
    // metres.
    double const area = static_cast<double>(track.Bounds().Width()) * static_cast<double>(track.Bounds().Height()) *
                        advutilities::gcMetresPerSemicircle * advutilities::gcMetresPerSemicircle;
    // Both tests must hold: more than 10000 square metres, such as a square of over 100 m a side,
    // and more than 1700 m of track. A long track going round in a small yard gets nothing here.
    if (area > 10000.0 && track.Distance() > 1700.0) trackPart = 10;
    if (track.ContainsAnyAltitudeInfo()) trackPart += 10;
    if (track.TotalElapsedTime().IsKnown()) {
      double const minutes =
          track.TotalElapsedTime().Value().Seconds() / static_cast<double>(glo::TimeSpan_t::mcSecondsPerMinute);
      // The bounds are exclusive, so exactly 60 minutes earns 20 and exactly 15 earns nothing.
      if (minutes > 60.0) {
        trackPart += 30;
      } else if (minutes > 30.0) {
        trackPart += 20;
      } else if (minutes > 15.0) {
        trackPart += 5;
      }
    }
    if (!track.Links().Links().empty()) trackPart += 5;
    if (!track.Description().empty()) trackPart += 5;
    // The parts can add up to 60: 10, 10, 30, 5 and 5.
    if (trackPart > 50) trackPart = 50;
  }
  std::uint32_t waypointPart = 0;
  bool photoSeen = false;
  for (auto waypoint = database.wpt_begin(); waypoint != database.wpt_end(); ++waypoint) {
    switch (waypoint->first.Type().Type()) {
      case 15:
        waypointPart += 2;
        break;
      case 14:
        // The first photo counts 10 and each later one 3, so 14 photos make 49 and the fifteenth
        // reaches the cap.
        waypointPart += photoSeen ? 3 : 10;
        photoSeen = true;
        break;
      case 16:
        waypointPart += 11;
        break;
      case 17:
        waypointPart += 5;
        break;
      default:
        waypointPart += 1;
        break;
    }
    // Waypoints can just add points, so the loop may stop at the cap. This break stands outside
    // the switch and leaves the loop.
    if (waypointPart > 50) {
      waypointPart = 50;
      break;
    }
  }
  return trackPart + waypointPart;
}

std::wstring DatabaseSynopsis(gdb::Database_t const& database, gdb::TrackId_t const& mainTrack) {
  auto const found = database.trk_find(mainTrack);
  // Unlike DatabaseScore, this function requires the main track: the caller must pass a key the
  // database holds.
  if (found == database.trk_end()) {
    BASE_THROW(base::except::Assert_t);
  }
  gdb::Track_t const& track = found->second;
  if (!track.SummaryValid()) track.RecalcStats();
  std::wstring text = advutilities::Adv(L"IDS_ADV_DISTANCE") + L" ";
  if (measurement::UnitConverter_t const* converter = measurement::Units().DistanceConverter()) {
    text += converter->AsString(track.Distance(), true);
  }
  if (track.TotalElapsedTime().IsKnown()) {
    text += L", " + advutilities::Adv(L"IDS_ADV_DURATION") + L" " +
            base::chrono::StringFromTimeSpan(base::chrono::TimeSpan_t(track.TotalElapsedTime().Value().Seconds()),
                                             static_cast<base::chrono::DayFlag_t>(0),
                                             static_cast<base::chrono::SecFlag_t>(0),
                                             static_cast<base::chrono::HourFlag_t>(1));
  }
  advutilities::PlaceholderCount(database.WaypointsOfType(14).size(), L"IDS_ADV_PHOTO", L"IDS_ADV_PHOTOS", text);
  advutilities::PlaceholderCount(database.WaypointsOfType(16).size(), L"IDS_ADV_VIDEO", L"IDS_ADV_VIDEOS", text);
  advutilities::PlaceholderCount(database.WaypointsOfType(15).size(), L"IDS_ADV_ANNOTATION",
                                 L"IDS_ADV_ANNOTATIONS", text);
  advutilities::PlaceholderCount(database.WaypointsOfType(17).size(), L"IDS_ADV_GEOCACHE", L"IDS_ADV_GEOCACHES",
                                 text);
  advutilities::PlaceholderCount(database.WaypointsOfType(0).size(), L"IDS_ADV_WAYPOINT", L"IDS_ADV_WAYPOINTS",
                                 text);
  return text;
}

void TrimOldTracks(gdb::Database_t& database, glo::Time_t const& oldest) {
  auto track = database.trk_begin();
  while (track != database.trk_end()) {
    // The key is copied and the iterator moved on before the erase, which would invalidate an
    // iterator to the erased track.
    gdb::TrackId_t const key = track->first;
    glo::Optional_t<glo::Time_t> const end = track->second.EndTime();
    ++track;
    // A track without a known end goes as well; one that ends exactly at the limit stays.
    if (!end.IsKnown() || end.Value() < oldest) database.trk_erase(key);
  }
}

// ---- Display texts ----

std::wstring StringForDifficulty(std::uint32_t difficulty) {
  static wchar_t const* const gcKeys[] = {L"IDS_ADV_DIFFICULTY_1", L"IDS_ADV_DIFFICULTY_2", L"IDS_ADV_DIFFICULTY_3",
                                          L"IDS_ADV_DIFFICULTY_4", L"IDS_ADV_DIFFICULTY_5"};
  // Values outside 1 to 5 are drawn to the nearest end: 0 gives index 0, 3 gives 2 and 9 gives 4.
  // Zero is caught before the subtraction, which would wrap around in unsigned arithmetic.
  std::uint32_t const index = difficulty <= 1 ? 0 : (difficulty >= 5 ? 4 : difficulty - 1);
  return advutilities::Adv(gcKeys[index]);
}

std::wstring LocalizeType(std::wstring const& type) {
  advutilities::Activity_t const* activity = advutilities::FindActivity(type);
  // An unlisted type comes back unchanged and not escaped, so HtmlSummary escapes such a type
  // itself.
  return activity ? advutilities::Adv(activity->mKey) : type;
}

std::wstring TagsString(std::vector<std::wstring> const& tags) {
  std::wstring text;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i != 0) text += L',';
    text += tags[i];
  }
  return text;
}

std::wstring LengthString(std::uint32_t metres) {
  measurement::UnitConverter_t const* converter = measurement::Units().DistanceConverter();
  // Without a converter the result is empty, and HtmlSummary then leaves out the line with its
  // label.
  return converter ? converter->AsString(static_cast<double>(metres), true) : std::wstring();
}

std::wstring ElevationString(glo::Optional_t<double> const& metres) {
  if (!metres.IsKnown()) return std::wstring();
  measurement::UnitConverter_t const* converter = measurement::Units().ElevationConverter();
  return converter ? converter->AsString(metres.Value(), true) : std::wstring();
}

std::wstring DurationString(glo::Optional_t<glo::TimeSpan_t> const& span) {
  return span.IsKnown() ? span.Value().Duration(false) : std::wstring();
}

std::wstring DatePostedString(glo::Optional_t<glo::Time_t> const& time) {
  return time.IsKnown() ? time.Value().ToStringLocal(glo::Time_t::eLongDate, glo::Time_t::eNoTime) : std::wstring();
}

float RatingStars(glo::Optional_t<float> const& rating) {
  if (!rating.IsKnown()) return 0.0F;
  // Doubling, rounding and halving gives steps of half a star: 3.7 becomes 7.4, then 7, then 3.5.
  // A tie rounds up, so 3.75 gives 4.
  return static_cast<float>(std::round(static_cast<double>(rating.Value()) * 2.0) / 2.0);
}

std::int64_t MaxLengthMiles() {
  measurement::UnitConverter_t const* converter = measurement::Units().DistanceConverter();
  // The largest 32-bit length in metres, matching the parameter of LengthString. The result is in
  // the major unit of the current converter, whatever that is; without a converter it is
  // kilometres, 4294967 after truncation.
  double const metres = 4294967295.0;
  return static_cast<std::int64_t>(converter ? converter->ValueToMajor(metres) : metres / 1000.0);
}

std::uint32_t MaxDurationHours() {
  static std::uint32_t const hours = static_cast<std::uint32_t>(
      4294967295ULL / static_cast<unsigned long long>(glo::TimeSpan_t::mcSecondsPerMinute *
                                                       glo::TimeSpan_t::mcMinutesPerHour));
  return hours;
}

// ---- Activity types and images ----

bool IsKnownActivityType(std::wstring const& type) { return advutilities::FindActivity(type) != nullptr; }

std::wstring ActivityTypeImageName(std::wstring const& type) {
  // A type goes into the name just when it is listed, so free text from an adventure cannot form a
  // file name; it gets "Adv Activity Default.png".
  return L"Adv Activity " + (IsKnownActivityType(type) ? type : std::wstring(L"Default")) + L".png";
}

std::wstring ActivityTypeSmallImageName(std::wstring const& type) {
  // The small image is named without a file extension, unlike the large one.
  return L"Adv Activity " + (IsKnownActivityType(type) ? type : std::wstring(L"Default")) + L" Template";
}

std::wstring CoverArtImageUrl(std::wstring const& baseUrl, std::wstring const& coverArt) {
  std::wstring url = baseUrl;
  // The base may come with or without its closing slash. Just the cover art name is encoded, so
  // the base must already be a valid address.
  if (url.empty() || url.back() != L'/') url += L'/';
  return url + L"WebPreview/" + net::UriEncodeParam(coverArt);
}

// ---- HTML ----

std::wstring HtmlEscape(std::wstring const& text) { return base::string::HtmlEscape(text); }

std::wstring HtmlSummary(AdventureSummary_t const& summary) {
  std::wstring html = HtmlFindResultTemplate();
  // The fill width follows the rounded rating: 2.6 becomes 2.5 stars and 50 percent. An unknown
  // rating gives 0 and leaves the grey stars.
  int const width = static_cast<int>(RatingStars(summary.Rating()) / 5.0F * 100.0F);
  std::wstring const authorLink = L"<a href=javascript:app.urlClicked_(\"authorUrlClicked:\") >" +
                                  HtmlEscape(summary.Author()) + L"</a>";
  std::wstring byLine = advutilities::Adv(L"IDS_ADV_FINDRESULT_BY_LINE");
  // The by-line text has a "{0}" of its own for the author, filled here before the whole line goes
  // into "{2}" of the card. The author name is already escaped inside the link.
  advutilities::ReplaceAll(byLine, L"{0}", authorLink);
  std::wstring const image =
      summary.HasCoverArtImage() ? HtmlEscape(summary.CoverArtImageUrl()) : summary.TypeImageName();
  std::wstring description = summary.Description();
  // Brackets that arrive escaped are turned back first, because the description is escaped as a
  // whole below. Otherwise "&lt;" would become "&amp;lt;" and show up as "&lt;" on the page.
  advutilities::ReplaceAll(description, L"&lt;", L"<");
  advutilities::ReplaceAll(description, L"&gt;", L">");
  std::wstring first;
  if (!summary.Type().empty()) {
    // A listed type is shown by its resource text; any other is free text and is escaped before it
    // joins the markup.
    std::wstring const type =
        IsKnownActivityType(summary.Type()) ? LocalizeType(summary.Type()) : HtmlEscape(summary.Type());
    first += advutilities::Adv(L"IDS_ADV_DATA_ENTRY_ACTIVITY") + L" " + type + L"<br>";
  }
  std::wstring const difficulty = StringForDifficulty(summary.Difficulty());
  if (!difficulty.empty()) first += advutilities::Adv(L"IDS_ADV_DATA_ENTRY_DIFFICULTY") + L" " + difficulty + L"<br>";
  if (summary.PublishDate().IsKnown()) {
    first += advutilities::Adv(L"IDS_ADV_PUBLISH_DATE") + L" " + DatePostedString(summary.PublishDate()) + L"<br>";
  }
  std::wstring second;
  std::wstring const length = LengthString(summary.Length());
  if (!length.empty()) second += advutilities::Adv(L"IDS_ADV_DISTANCE") + L" " + length + L"<br>";
  std::wstring const duration = DurationString(summary.Duration());
  if (!duration.empty()) second += advutilities::Adv(L"IDS_ADV_DURATION") + L" " + duration + L"<br>";
  // Only a web address goes into the link: the page offers a script bridge, and a
  // "javascript:" address from the service would run in it.
  std::wstring const link = advutilities::IsWebAddress(summary.WebPreviewUrl()) ? HtmlEscape(summary.WebPreviewUrl())
                                                                          : std::wstring();
  // The order of this list is the numbering of the placeholders, from the width for "{0}" to the
  // link text for "{8}". The card text is a copy, so the shared template keeps its placeholders
  // for the next call.
  base::string::Replace(html,
                        {std::to_wstring(width) + L"%", L"(" + std::to_wstring(summary.RatingCount()) + L")", byLine,
                         image, HtmlEscape(description), first, second, link,
                         win::ResourceString(L"crl", L"IDS_CRL_VIEW_ONLINE")},
                        __FILE__, __LINE__);
  return html;
}

std::wstring HtmlForComments(std::vector<Comment_t> const& comments) {
  if (comments.empty()) return advutilities::Adv(L"IDS_ADV_NO_COMMENTS");
  std::wstring html;
  // Runs from the last comment to the first; the rule is put before each one but the first shown,
  // so it stands between comments.
  for (auto comment = comments.rbegin(); comment != comments.rend(); ++comment) {
    if (comment != comments.rbegin()) html += L"<div class=\"hr\"></div>";
    html += L"<span class=\"comment-reviewer\">" + HtmlEscape(comment->Reviewer()) + L"</span>";
    if (comment->TimeStamp().IsKnown()) {
      html += L"<span class=\"comment-datetime\">&nbsp;&nbsp;&nbsp;" +
              comment->TimeStamp().Value().ToStringLocal(glo::Time_t::eLongDate, glo::Time_t::eShortTime) +
              L"</span>";
    }
    std::wstring text = HtmlEscape(comment->Text());
    // Line breaks become tags after the escaping; the other way round the tags would be escaped
    // and appear as text.
    advutilities::ReplaceAll(text, L"\n", L"<br/>");
    html += L"<div class=\"comment-text\">" + text + L"</div>";
  }
  return html;
}

// ---- Validation ----

bool ValidateTitle(std::wstring const& title, std::wstring& message) {
  if (title.empty()) {
    message = advutilities::Adv(L"IDS_ADV_EMPTY_TITLE");
    return false;
  }
  // A title of exactly the limit passes. As in the other validators, the message is written on
  // failure and left alone on success.
  if (advutilities::Utf8Bytes(title) > gcMaxTitleByteLength) {
    message = advutilities::Adv(L"IDS_ADV_TITLE_LENGTH");
    return false;
  }
  return true;
}

// There is no upper length here, unlike for the title, type, tag and comment.
bool ValidateDescription(std::wstring const& description, std::wstring& message) {
  if (description.empty()) {
    message = advutilities::Adv(L"IDS_ADV_DESCRIPTION_EMPTY");
    return false;
  }
  return true;
}

bool ValidateType(std::wstring const& type, std::wstring& message) {
  if (type.empty()) {
    message = advutilities::Adv(L"IDS_ADV_TYPE_EMPTY");
    return false;
  }
  // Any text within the limit is valid, also one that is not among the listed activities.
  if (advutilities::Utf8Bytes(type) > gcMaxTypeByteLength) {
    message = advutilities::Adv(L"IDS_ADV_ACTIVITY_LENGTH");
    return false;
  }
  return true;
}

bool ValidateTag(std::wstring const& tag, std::wstring& message) {
  // An empty tag passes, unlike an empty title or type.
  if (advutilities::Utf8Bytes(tag) > gcMaxTagByteLength) {
    message = advutilities::Adv(L"IDS_ADV_TAG_LENGTH");
    return false;
  }
  return true;
}

bool ValidateComment(std::wstring const& comment, std::wstring& message) {
  // An empty comment passes too; a caller that needs some text must check for it.
  if (advutilities::Utf8Bytes(comment) > gcMaxCommentByteLength) {
    message = advutilities::Adv(L"IDS_ADV_COMMENT_LENGTH");
    return false;
  }
  return true;
}

}  // namespace adv
