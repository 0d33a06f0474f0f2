/*
 * Keeps the profile records and their route preferences in memory over the registry keys they come
 * from, and tells listeners what changed. Construction fills the record map, then migrates and
 * repairs it before it checks the current id. Changes to profiles are made under one lock through
 * the Locked helpers, which expect it held, and notifications follow after the locked block,
 * because the mutex is not recursive and listeners may call back. Preferences are made on the
 * first request for an id and then shared from a cache.
 */
#include "PRO_ProfileManager.h"

#include <charconv>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "PRO_ProfileUtilities.h"
#include "PRO_RoutePreferenceDefaults.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"

namespace pro {

namespace pro_profile_manager {

constexpr wchar_t kRootKey[] = L"Profiles";
constexpr wchar_t kCurrentProfileKey[] = L"CurrentProfile";
// New ids start here even when no custom profile exists, above the range of the older ones.
// ChangeProfileImage and RemoveProfile also use it as the lowest id whose image may be replaced or
// whose record may be deleted.
constexpr int kFirstCreatedId = 1000;

struct Activity_t {
  wchar_t const* neutral;
  wchar_t const* key;
};

// By activity value: the neutral name (also the built-in image's name) and the key of the
// display name in string table "pro".
constexpr Activity_t kActivities[15] = {
    {L"Unknown", L"IDS_PRO_PROFILEUNKNOWN"},
    {L"Automotive", L"IDS_PRO_PROFILEAUTOMOTIVE"},
    {L"Motorcycling", L"IDS_PRO_PROFILEMOTORCYCLING"},
    {L"Walking", L"IDS_PRO_PROFILEWALKING"},
    {L"Bicycling", L"IDS_PRO_PROFILEBICYCLING"},
    {L"Trucking", L"IDS_PRO_PROFILETRUCKING"},
    {L"Direct", L"IDS_PRO_PROFILEDIRECT"},
    {L"Hiking", L"IDS_PRO_PROFILEHIKING"},
    {L"Mountaineering", L"IDS_PRO_PROFILEMOUNTAINEERING"},
    {L"Tour Cycling", L"IDS_PRO_PROFILETOURCYCLING"},
    {L"Mountain Biking", L"IDS_PRO_PROFILEMOUNTAINBIKING"},
    {L"ATV", L"IDS_PRO_PROFILEATV"},
    {L"Dirt Biking", L"IDS_PRO_PROFILEDIRTBIKING"},
    {L"RV", L"IDS_PRO_PROFILERV"},
    {L"Off Roading", L"IDS_PRO_PROFILEOFFROAD"},
};

}  // namespace pro_profile_manager

ProfileManager_t::ProfileManager_t()
    : mCurrentProfile(win::RegKey_t(win::RegKey_t(win::SettingsKey(), pro_profile_manager::kRootKey),
                                    pro_profile_manager::kCurrentProfileKey),
                      L"", 0),
      mSettingsProfilesKey(win::SettingsKey(), pro_profile_manager::kRootKey),
      mDataProfilesKey(win::DataKey(), pro_profile_manager::kRootKey) {
  {
    // The lock is taken in separate blocks because MigrateOldCustomProfiles, FixInvalidProfiles
    // and RestoreProfile each take it themselves; holding it across those calls would deadlock.
    std::lock_guard<std::mutex> guard(mLock);
    Names_t const& names = NamesLocked();
    // The built-in profiles: names follow the current language at every start; image and
    // activity are set once (or again after the activity was repaired to 0).
    for (int id = gcFirstBuiltInProfile; id <= gcLastBuiltInProfile; ++id) {
      Profile_t record(mSettingsProfilesKey, id);
      record.ProfileName.Set(names.display[id]);
      // Activity 0 marks a record that is not filled in yet. Profile 4 then gets the image
      // "Bicycling" and activity 4, since a built-in id is also its index in the name tables; at
      // later starts a stored image is left alone.
      if (record.TransportationMethod.Get() == Unknown) {
        record.ImageName.Set(names.neutral[id]);
        record.TransportationMethod.Set(ProfileVehicleType_t(id));
      }
      mProfiles.emplace(id, std::move(record));
    }
    int const count = mDataProfilesKey.SubKeyCount();
    for (int i = 0; i < count; ++i) {
      int id = 0;
      if (!IdFromKeyName(mDataProfilesKey.SubKeyName(i), id) || mProfiles.count(id) != 0) continue;
      mProfiles.emplace(id, Profile_t(mDataProfilesKey, id));
    }
  }
  // The repair comes second so that it also covers the profiles just carried over. It asks for the
  // preferences of every profile, which fills the cache.
  MigrateOldCustomProfiles();
  FixInvalidProfiles();

  // Decided under the lock and acted on after it. No listener can be registered during
  // construction, so the ProfileAdded that RestoreProfile raises reaches nobody.
  bool restore = false;
  int current = 0;
  {
    std::lock_guard<std::mutex> guard(mLock);
    // Read after the migration, which may have added the very profile the stored id names.
    current = mCurrentProfile.Get();
    auto const found = mProfiles.find(current);
    if (found == mProfiles.end()) {
      // A removed profile: no profile is current, and nobody is told.
      mCurrentProfile.Set(0);
    } else if (found->second.IsHidden.Get()) {
      restore = true;
      for (auto const& [id, record] : mProfiles) {
        if (id != current && !record.IsHidden.Get()) restore = false;
      }
    }
  }
  // Every profile hidden: the current one is shown again.
  if (restore) RestoreProfile(current);
}

ProfileManager_t::~ProfileManager_t() = default;

// "1000" gives 1000, while "CurrentProfile", "0016" and "-5" give false. At most nine digits keep
// the value within a 32-bit int, and id is written on success alone, so a rejected name leaves the
// caller's variable as it was.
bool ProfileManager_t::IdFromKeyName(std::wstring const& name, int& id) {
  // In the form the records name their keys: no sign, no leading zero.
  if (name.empty() || name.size() > 9 || name[0] == L'0') return false;
  std::string digits;
  for (wchar_t c : name) {
    if (c < L'0' || c > L'9') return false;
    digits.push_back(static_cast<char>(c));
  }
  int value = 0;
  auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value <= 0) return false;
  id = value;
  return true;
}

// ---- Queries ----

bool ProfileManager_t::ProfileExists(int id) const {
  std::lock_guard<std::mutex> guard(mLock);
  return mProfiles.count(id) != 0;
}

// The reference stays usable after the lock is released because std::map does not move its nodes;
// it ends when RemoveProfile erases the record.
Profile_t& ProfileManager_t::Profile(int id) {
  std::lock_guard<std::mutex> guard(mLock);
  return ProfileLocked(id);
}

Profile_t const& ProfileManager_t::Profile(int id) const {
  std::lock_guard<std::mutex> guard(mLock);
  return ProfileLocked(id);
}

Profile_t& ProfileManager_t::ProfileLocked(int id) {
  return const_cast<Profile_t&>(static_cast<ProfileManager_t const*>(this)->ProfileLocked(id));
}

Profile_t const& ProfileManager_t::ProfileLocked(int id) const {
  auto const found = mProfiles.find(id);
  if (found == mProfiles.end()) {
    BASE_THROW(base::except::OutOfRange_t, L"Profile " + std::to_wstring(id) + L" does not exist");
  }
  return found->second;
}

// Callers run this before their first change, so a missing id leaves the store, the map and the
// listeners untouched.
void ProfileManager_t::RequireLocked(int id, wchar_t const* text) const {
  if (mProfiles.count(id) == 0) BASE_THROW(base::except::OutOfRange_t, text);
}

ProfileManager_t::Profiles_t const& ProfileManager_t::Profiles() const { return mProfiles; }

std::vector<int> ProfileManager_t::ProfileIds() const {
  std::lock_guard<std::mutex> guard(mLock);
  std::vector<int> ids;
  ids.reserve(mProfiles.size());
  for (auto const& entry : mProfiles) ids.push_back(entry.first);
  return ids;
}

int ProfileManager_t::CurrentProfile() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mCurrentProfile.Get();
}

ProfileManager_t::Names_t const& ProfileManager_t::NamesLocked() const {
  // The tables are filled apart and then moved in, so a failing resource lookup leaves mNames
  // empty and the next call tries again. Once set they are not replaced, which keeps the
  // references from ProfileString valid.
  if (!mNames) {
    auto names = std::make_unique<Names_t>();
    for (int type = 0; type < 15; ++type) {
      names->display[type] = win::ResourceString(L"pro", pro_profile_manager::kActivities[type].key);
      names->neutral[type] = pro_profile_manager::kActivities[type].neutral;
    }
    mNames = std::move(names);
  }
  return *mNames;
}

std::wstring const& ProfileManager_t::ProfileString(ProfileVehicleType_t type) const {
  BASE_ASSERT(type >= Unknown && type <= OffRoading);
  std::lock_guard<std::mutex> guard(mLock);
  return NamesLocked().display[type];
}

std::wstring const& ProfileManager_t::ProfileStringNeutral(ProfileVehicleType_t type) const {
  BASE_ASSERT(type >= Unknown && type <= OffRoading);
  std::lock_guard<std::mutex> guard(mLock);
  return NamesLocked().neutral[type];
}

// A built-in id left out of this list would not be found by GetFirstValidProfileLocked, whose
// second loop starts at 16.
std::vector<int> const& ProfileManager_t::ProfileSortOrder() const {
  // Automotive, Motorcycling, Walking, Hiking, Mountaineering, Bicycling, Tour Cycling,
  // Mountain Biking, ATV, Dirt Biking, Trucking, RV, Off Roading, Direct.
  static std::vector<int> const sOrder{1, 2, 3, 7, 8, 4, 9, 10, 11, 12, 5, 13, 14, 6};
  return sOrder;
}

int ProfileManager_t::GetFirstValidProfile() const {
  std::lock_guard<std::mutex> guard(mLock);
  return GetFirstValidProfileLocked();
}

// The display order decides, not the id: with 1, 2 and 3 hidden the result is 7, not 4. With every
// built-in profile hidden, the lowest visible custom id follows. -1 is no key of the map, so a
// caller that looks it up finds nothing.
int ProfileManager_t::GetFirstValidProfileLocked() const {
  for (int id : ProfileSortOrder()) {
    auto const found = mProfiles.find(id);
    if (found != mProfiles.end() && !found->second.IsHidden.Get()) return id;
  }
  for (auto const& [id, record] : mProfiles) {
    if (id >= 16 && !record.IsHidden.Get()) return id;
  }
  return -1;
}

gdb::RoutePreferencesIntf_t& ProfileManager_t::Preferences(int id) {
  std::lock_guard<std::mutex> guard(mLock);
  return *PreferencesLocked(id);
}

// Shared ownership lets a worker finish with the preferences after RemoveProfile has dropped them
// from the cache; Preferences gives a bare reference without that hold.
std::shared_ptr<gdb::RoutePreferencesIntf_t> ProfileManager_t::SharedPreferences(int id) {
  std::lock_guard<std::mutex> guard(mLock);
  return PreferencesLocked(id);
}

std::shared_ptr<RegistryRoutePreferences_t> const& ProfileManager_t::PreferencesLocked(int id) {
  auto const found = mPreferences.find(id);
  if (found != mPreferences.end()) return found->second;
  std::shared_ptr<RegistryRoutePreferences_t> made;
  // Id 0 has no record, so it must branch off before ProfileLocked, which would throw. For an
  // unknown id that throw comes before the cache is touched.
  if (id != 0) {
    Profile_t const& record = ProfileLocked(id);
    made = std::make_shared<RegistryRoutePreferences_t>(record.SubKey(L"Routing"), record.TransportationMethod.Get());
  } else {
    made = std::make_shared<RegistryRoutePreferences_t>(win::RegKey_t(win::SettingsKey(), L"Routing"), Unknown);
  }
  return mPreferences.emplace(id, std::move(made)).first->second;
}

// Goes through the setters one by one, so a preference added to the interface must be added here
// too, or the migrations and ResetProfile leave it out. It takes no lock itself; the manager's own
// calls hold mLock.
void ProfileManager_t::MigratePreferences(gdb::RoutePreferencesIntf_t const& from, gdb::RoutePreferencesIntf_t& to) {
  using Intf_t = gdb::RoutePreferencesIntf_t;
  to.AvoidTollRoads(from.AvoidTollRoads());
  to.AvoidUnpavedRoads(from.AvoidUnpavedRoads());
  to.AvoidUTurns(from.AvoidUTurns());
  to.AvoidCarpoolLanes(from.AvoidCarpoolLanes());
  to.AvoidFerries(from.AvoidFerries());
  to.AvoidSeasonalClosures(from.AvoidSeasonalClosures());
  to.UseAutoroute(from.UseAutoroute());
  to.CalcType(from.CalcType());
  for (int category = 0; category < Intf_t::gcCustomSpeedCategories; ++category) {
    to.CustomSpeed(Intf_t::CustomSpeedCat_t(category), from.CustomSpeed(Intf_t::CustomSpeedCat_t(category)));
  }
  to.VehicleType(from.VehicleType());
  to.AvoidInterstates(from.AvoidInterstates());
  to.AvoidMajorHighways(from.AvoidMajorHighways());
  to.AvoidStateHighways(from.AvoidStateHighways());
  to.AvoidResidentialRoads(from.AvoidResidentialRoads());
  to.AvoidClimbingPaths(from.AvoidClimbingPaths());
  to.AvoidCableCars(from.AvoidCableCars());
  to.AvoidRoundabouts(from.AvoidRoundabouts());
  to.AvoidNarrowRoads(from.AvoidNarrowRoads());
  to.ElevationType(from.ElevationType());
}

// ---- Changes ----

void ProfileManager_t::CurrentProfile(int id) {
  bool changed = false;
  {
    std::lock_guard<std::mutex> guard(mLock);
    changed = CurrentProfileLocked(id);
  }
  if (changed) Broadcast();
}

bool ProfileManager_t::CurrentProfileLocked(int id) {
  if (mCurrentProfile.Get() == id) return false;
  mCurrentProfile.Set(id);
  return true;
}

int ProfileManager_t::CreateProfile(std::wstring const& name, std::wstring const& image, ProfileVehicleType_t type) {
  int id = 0;
  {
    std::lock_guard<std::mutex> guard(mLock);
    id = CreateProfileLocked(name, image, type);
  }
  BroadcastProfileAdded(id);
  return id;
}

// The id is one above the largest, but at least 1000: with 14 as the largest it is max(15, 1000) =
// 1000, with 1004 it is 1005. Gaps below the largest are not filled.
int ProfileManager_t::CreateProfileLocked(std::wstring const& name, std::wstring const& image,
                                          ProfileVehicleType_t type) {
  // The built-in profiles always exist, so the map is never empty.
  int const id = std::max(mProfiles.rbegin()->first + 1, pro_profile_manager::kFirstCreatedId);
  Profile_t record(mDataProfilesKey, id);
  record.ProfileName.Set(name);
  record.ImageName.Set(image);
  record.TransportationMethod.Set(type);
  mProfiles.emplace(id, std::move(record));
  return id;
}

void ProfileManager_t::RenameProfile(int id, std::wstring const& name) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Renaming invalid profile id");
    ProfileLocked(id).ProfileName.Set(name);
  }
  BroadcastProfileUpdated(id);
}

void ProfileManager_t::ChangeProfileImage(int id, std::wstring const& imagePath) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Changing the image of an invalid profile id");
    // This return and the two below leave the whole function and not just the block, so no
    // ProfileUpdated is raised when nothing changed.
    if (id < pro_profile_manager::kFirstCreatedId) return;
    Profile_t& record = ProfileLocked(id);
    bool const wasCustom = record.IsCustom.Get();
    std::wstring const oldImage = record.ImageName.Get();

    base::file::Path_t const source(imagePath);
    if (!win::FileExists(source.Full())) return;
    std::wstring const& folder = ActivityImagesFilePath();
    std::wstring target = win::NormalizePath(folder + source.BaseExtension());
    win::EnsureValidPath(target);
    // The name may belong to another profile's image or be the file this profile uses now. A fresh
    // name keeps the copy from overwriting that file, and from being deleted with the old image
    // below.
    if (win::FileExists(target)) target = win::NormalizePath(folder) + win::UniqueFileName(source.BaseExtension(), folder);
    // Copying comes before deleting, so a failure here leaves the old image and the record as they
    // were.
    if (!win::CopyFile(source.Full(), target)) return;
    // The profile's own previous image, which only ever lies in the activity images'
    // folder: a stored name that points elsewhere is not the profile's file to delete.
    if (wasCustom && win::IsPathWithinFolder(oldImage, folder)) win::RemoveFile(oldImage);
    record.IsCustom.Set(true);
    record.ImageName.Set(target);
  }
  BroadcastProfileUpdated(id);
}

void ProfileManager_t::RemoveProfile(int id) {
  bool currentChanged = false;
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Removing invalid profile id");
    // Erased before the fallback is looked up, or the search could choose the profile being
    // removed. Ids below 1000 keep their record and stored values.
    if (id >= pro_profile_manager::kFirstCreatedId) {
      // Values, route preferences and avoided areas go; an own image file stays on disk.
      mDataProfilesKey.DeleteSubKey(std::to_wstring(id));
      mProfiles.erase(id);
    }
    if (id == mCurrentProfile.Get()) {
      int const fallback = GetFirstValidProfileLocked();
      auto const found = mProfiles.find(fallback);
      BASE_ASSERT(found != mProfiles.end() && !found->second.IsHidden.Get());
      currentChanged = CurrentProfileLocked(fallback);
    }
    // A calculation that holds the preferences keeps them until it lets go.
    mPreferences.erase(id);
  }
  // When the current id has moved on, listeners hear that first and can leave the old profile
  // before ProfileRemoved names it.
  if (currentChanged) Broadcast();
  BroadcastProfileRemoved(id);
}

void ProfileManager_t::HideProfile(int id) {
  bool currentChanged = false;
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Hiding invalid profile id");
    // Set before the search below, so that the search passes this profile over. The record stays
    // in the map, and ProfileExists still answers true.
    ProfileLocked(id).IsHidden.Set(true);
    if (id == mCurrentProfile.Get()) {
      // Without another visible profile the hidden one stays current.
      int const fallback = GetFirstValidProfileLocked();
      auto const found = mProfiles.find(fallback);
      if (found != mProfiles.end() && !found->second.IsHidden.Get()) currentChanged = CurrentProfileLocked(fallback);
    }
  }
  if (currentChanged) Broadcast();
  BroadcastProfileRemoved(id);
}

void ProfileManager_t::RestoreProfile(int id) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Restoring invalid profile id.");
    ProfileLocked(id).IsHidden.Set(false);
  }
  // Raised even for a profile that was already visible; the current id does not change.
  BroadcastProfileAdded(id);
}

void ProfileManager_t::ResetProfile(int id) {
  std::lock_guard<std::mutex> guard(mLock);
  RequireLocked(id, L"Resetting invalid profile id.");
  // Makes the preferences first if they are not cached. Name, image and avoided areas stay, and no
  // notification is raised from here.
  MigratePreferences(DefaultRoutePreferences(ProfileLocked(id).TransportationMethod.Get()), *PreferencesLocked(id));
}

// ---- Listeners ----

void ProfileManager_t::AddListener(ProfileListener_t* listener) const {
  BASE_ASSERT(listener != nullptr);
  // The pointer is not owned: a listener must be removed before it is destroyed, or the next
  // notification calls through a dangling pointer.
  mListeners.insert(listener);
}

void ProfileManager_t::RemoveListener(ProfileListener_t* listener) const {
  BASE_ASSERT(listener != nullptr);
  mListeners.erase(listener);
}

// Walks the live set in the order of the pointers, not of registration, so listeners must not
// count on being called before one another.
void ProfileManager_t::Broadcast() const {
  for (ProfileListener_t* listener : mListeners) listener->CurrentProfileChanged();
}

void ProfileManager_t::BroadcastProfileAdded(int id) const {
  for (ProfileListener_t* listener : mListeners) listener->ProfileAdded(id);
}

void ProfileManager_t::BroadcastProfileRemoved(int id) const {
  for (ProfileListener_t* listener : mListeners) listener->ProfileRemoved(id);
}

void ProfileManager_t::BroadcastProfileUpdated(int id) const {
  for (ProfileListener_t* listener : mListeners) listener->ProfileUpdated(id);
}

void ProfileManager_t::BroadcastProfileMigrated(int const& oldId, int const& newId) const {
  for (ProfileListener_t* listener : mListeners) listener->ProfileMigrated(oldId, newId);
}

void ProfileManager_t::BroadcastHideAreaAvoidances(int id) const {
  for (ProfileListener_t* listener : mListeners) listener->AreaAvoidancesHidden(id);
}

void ProfileManager_t::BroadcastShowAreaAvoidances(int id) const {
  for (ProfileListener_t* listener : mListeners) listener->AreaAvoidancesShown(id);
}

ProfileManager_t& InstallAppProfileManager() {
  // Never destroyed: routes and their readers may still ask for profiles while the
  // process ends. It writes nothing when it goes, so nothing is lost.
  static ProfileManager_t* const sManager = [] {
    // The local static runs this once, even when first calls coincide. The manager is installed
    // after its constructor has finished; if that throws, nothing is installed and the next call
    // tries again.
    auto* manager = new ProfileManager_t();
    InstallProfileManager(manager);
    return manager;
  }();
  return *sManager;
}

}  // namespace pro
