// One activity profile: a thin record bound to the profile's key in the settings store,
// whose fields are typed settings values that write through to the store at once.
//
// The record's values carry the names the stored entries have (ProfileName, ImageName,
// ...); the geodata's profile interface asks for the same names as accessors, which the
// record answers through ProfileRecordAccess_t.
#pragma once

#include <string>

#include "GDB_ProfileManagerIntf.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace pro {

// Answers the accessors of the profile interface through the record's own values (a
// class cannot hold a value and an accessor of one name).
class ProfileRecordAccess_t : public ProfileIntf_t {
 public:
  int Id() const final { return RecordId(); }
  std::wstring ProfileName() const final { return RecordProfileName(); }
  std::wstring ImageName() const final { return RecordImageName(); }
  ProfileVehicleType_t TransportationMethod() const final { return RecordTransportationMethod(); }

 protected:
  ProfileRecordAccess_t() = default;
  ProfileRecordAccess_t(ProfileRecordAccess_t const&) = default;
  ProfileRecordAccess_t(ProfileRecordAccess_t&&) = default;
  ProfileRecordAccess_t& operator=(ProfileRecordAccess_t const&) = default;

  virtual int RecordId() const = 0;
  virtual std::wstring RecordProfileName() const = 0;
  virtual std::wstring RecordImageName() const = 0;
  virtual ProfileVehicleType_t RecordTransportationMethod() const = 0;
};

class Profile_t : public ProfileRecordAccess_t {
 public:
  // Binds the record to the child of `parent` named by the id in decimal. Missing values
  // are written with their defaults (so a new id gets its key and all six values); then
  // flags stored as neither 0 nor 1 become false and an activity outside 0 to 14 becomes
  // 0, each written at once. Errors of the store pass to the caller.
  Profile_t(win::RegKey_t const& parent, int id);
  Profile_t(Profile_t const&) = default;
  Profile_t(Profile_t&&) = default;
  ~Profile_t() override;

  // The child key `name` of the profile's key; nothing is created or read.
  win::RegKey_t SubKey(std::wstring const& name) const override;
  // Deletes that child key with everything below it.
  void DeleteSubKey(std::wstring const& name) const;

  // The profile's route preferences, as the installed profile manager caches them.
  gdb::RoutePreferencesIntf_t& Preferences() override;
  gdb::RoutePreferencesIntf_t& Preferences() const;

  win::RegKey_t Key;
  int Id;
  // A hidden profile is not offered for use.
  win::RegValue_t<bool> IsHidden;
  // ImageName is the path of an image file copied for this profile and owned by it.
  win::RegValue_t<bool> IsCustom;
  win::RegValue_t<bool> ShowAreaAvoidances;
  // The neutral name of a built-in activity image, or the path of the profile's own image.
  win::RegValue_t<std::wstring> ImageName;
  // The display name.
  win::RegValue_t<std::wstring> ProfileName;
  win::RegValue_t<ProfileVehicleType_t> TransportationMethod;

 protected:
  int RecordId() const override { return Id; }
  std::wstring RecordProfileName() const override { return ProfileName.Get(); }
  std::wstring RecordImageName() const override { return ImageName.Get(); }
  ProfileVehicleType_t RecordTransportationMethod() const override { return TransportationMethod.Get(); }
};

}  // namespace pro
