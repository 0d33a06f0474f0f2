// The settings of the connected-services client: the addresses of its services, the
// cloud-enabled flag and the provider id, read from the settings store once. An address
// that is not stored takes a built-in default that depends on the build type; the
// defaults name placeholder hosts (the real services' addresses are settings).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "WIN_RegValue.h"

namespace base::system {
class AppMetaData_t;
}

namespace gcs {

class Registry_t {
 public:
  // Reads every value under the key, for the running program's build type.
  explicit Registry_t(win::RegKey_t const& key);
  // The same for the build type of `app`.
  Registry_t(win::RegKey_t const& key, base::system::AppMetaData_t const& app);
  Registry_t(Registry_t const&) = delete;
  Registry_t& operator=(Registry_t const&) = delete;

  std::wstring RasterDownloadURL() const;
  std::wstring AdventuresURL() const;
  std::wstring AdventuresAuthURL() const;
  std::wstring AdventuresFileUploadURL() const;
  std::wstring AdventuresSearchURL() const;
  std::wstring AdventuresDownloadURL() const;
  std::wstring AdventuresValidateTokensURL() const;
  std::wstring GcsFileShareListURL() const;
  std::wstring GcsFileShareDeleteURL() const;
  std::wstring GcsFileShareUploadURL() const;
  std::wstring GcsFileShareDownloadURL() const;
  std::wstring GcsHarborlogURL() const;
  std::wstring GcsFlightStatusURL() const;

  bool CloudEnabled() const;
  // Stores the new value at once.
  void CloudEnabled(bool enabled);

 private:
  // The stored text when the value was present at construction, else the default of the
  // build type.
  std::wstring Choose(win::ConstRegValue_t<std::wstring> const& value, std::wstring const& releaseDefault,
                      std::wstring const& otherDefault) const;
  // The same with the path on the adventure server as the release default and on its test
  // server as the other.
  std::wstring ChooseOnAdventureServer(win::ConstRegValue_t<std::wstring> const& value, std::wstring const& path) const;

  bool mIsRelease;
  bool mIsBeta;
  win::ConstRegValue_t<std::wstring> mRasterDownloadURL;
  win::ConstRegValue_t<std::wstring> mAdventuresURL;
  win::ConstRegValue_t<std::wstring> mAdventuresAuthURL;
  win::ConstRegValue_t<std::wstring> mAdventuresFileUploadURL;
  win::ConstRegValue_t<std::wstring> mAdventuresSearchURL;
  win::ConstRegValue_t<std::wstring> mAdventuresDownloadURL;
  win::ConstRegValue_t<std::wstring> mAdventuresValidateTokensURL;
  win::ConstRegValue_t<std::wstring> mGcsFileShareListURL;
  win::ConstRegValue_t<std::wstring> mGcsFileShareDeleteURL;
  win::ConstRegValue_t<std::wstring> mGcsFileShareUploadURL;
  win::ConstRegValue_t<std::wstring> mGcsFileShareDownloadURL;
  win::ConstRegValue_t<std::wstring> mGcsHarborlogURL;
  win::ConstRegValue_t<std::wstring> mGcsFlightStatusURL;
  std::optional<std::uint16_t> mProviderId;
  win::RegValue_t<bool> mCloudEnabled;
};

// The one settings object of the program, made over win::SettingsKey() on first use.
Registry_t& Registry();

}  // namespace gcs
