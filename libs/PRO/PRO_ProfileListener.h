// The observer of the activity profiles: the profile manager tells each registered
// listener of every change, on the manager's thread and outside its lock.
#pragma once

namespace pro {

class ProfileListener_t {
 public:
  virtual ~ProfileListener_t() = default;
  // The current profile id changed.
  virtual void CurrentProfileChanged() = 0;
  // A profile was created or made visible again.
  virtual void ProfileAdded(int id) = 0;
  // A profile was removed or hidden.
  virtual void ProfileRemoved(int id) = 0;
  // A profile's name, image or avoided areas changed.
  virtual void ProfileUpdated(int id) = 0;
  // The custom-preference migration made `newId` for the preferences of `oldId`.
  virtual void ProfileMigrated(int const& oldId, int const& newId) = 0;
  virtual void AreaAvoidancesHidden(int id) = 0;
  virtual void AreaAvoidancesShown(int id) = 0;

 protected:
  ProfileListener_t() = default;
  ProfileListener_t(ProfileListener_t const&) = default;
  ProfileListener_t& operator=(ProfileListener_t const&) = default;
};

}  // namespace pro
