// The profile manager's avoided areas: named boxes kept in the cached route preferences of
// a profile, unique by name within it.
#include "BASE_Exception.h"
#include "PRO_ProfileManager.h"

namespace pro {

// With "Lake" and "Lake 1" already stored, asking for "Lake" tests "Lake", then "Lake 1", and
// stops at "Lake 2"; asking for "Lake 1" gives "Lake 1 1". Without cached preferences the name
// asked for comes back although nothing was stored.
std::wstring ProfileManager_t::AddAreaAvoidance(int id, std::wstring const& name, geo::Box_t const& box) {
  std::wstring result = name;
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Adding area avoidance to invalid profile id");
    auto const found = mPreferences.find(id);
    if (found != mPreferences.end()) {
      AreaAvoidances_t const& taken = found->second->AreaAvoidances();
      // The number always follows the name that was asked for.
      for (int n = 1; taken.count(result) != 0; ++n) result = name + L" " + std::to_wstring(n);
      found->second->AddAreaAvoidance(result, box);
    }
  }
  // The inner block has ended, so mLock is free: it is not recursive, and a listener that asks the
  // manager about this profile would otherwise wait for itself.
  BroadcastProfileUpdated(id);
  return result;
}

void ProfileManager_t::DeleteAreaAvoidance(int id, std::wstring const& name) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Removing area avoidance from invalid profile id");
    auto const found = mPreferences.find(id);
    if (found != mPreferences.end()) found->second->DeleteAreaAvoidance(name);
  }
  BroadcastProfileUpdated(id);
}

void ProfileManager_t::HideAreaAvoidances(int id) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Hiding area avoidances for invalid profile id");
    // Just the profile's flag changes here; the boxes in its preferences are not touched.
    ProfileLocked(id).ShowAreaAvoidances.Set(false);
  }
  BroadcastHideAreaAvoidances(id);
}

void ProfileManager_t::ShowAreaAvoidances(int id) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    RequireLocked(id, L"Show area avoidances for invalid profile id.");
    ProfileLocked(id).ShowAreaAvoidances.Set(true);
  }
  BroadcastShowAreaAvoidances(id);
}

size_t ProfileManager_t::AreaAvoidancesCount() const {
  std::lock_guard<std::mutex> guard(mLock);
  size_t count = 0;
  for (auto const& entry : mPreferences) count += entry.second->AreaAvoidances().size();
  return count;
}

ProfileManager_t::AreaAvoidances_t const& ProfileManager_t::AreaAvoidancesForProfile(int id) {
  std::lock_guard<std::mutex> guard(mLock);
  RequireLocked(id, L"Getting area avoidances for profile with invalid registy preferences.");
  auto const found = mPreferences.find(id);
  // Unlike adding and deleting, reading requires cached preferences. The returned reference is
  // used after the lock is gone, so it must not be kept across RemoveProfile, which drops the
  // cache's hold on them.
  BASE_ASSERT(found != mPreferences.end());
  return found->second->AreaAvoidances();
}

}  // namespace pro
