/*
 * Decides which address each connected service is reached at: a value present in the settings key
 * wins, otherwise a built-in default is picked by the kind of program. The constructor binds the
 * settings and fixes the release and beta flags, and the getters then work from those members.
 * Choose() holds the common rule and ChooseOnAdventureServer() applies it to paths on the
 * adventure hosts, while the Harborlog address has a rule of its own. The cloud switch is the one
 * setting that is also written here.
 */
#include "GCS_Registry.h"

#include "BASE_System.h"
#include "WIN_RegKey.h"

namespace gcs_registry {

// Placeholder hosts of the reserved ".invalid" domain; the real addresses are settings.
constexpr wchar_t cAdventureServer[] = L"https://adventures.talvex.invalid";
constexpr wchar_t cAdventureTestServer[] = L"https://adventures-test.talvex.invalid";
// Both tiers share this host; AdventuresDownloadURL() separates them by path.
constexpr wchar_t cObjectStore[] = L"http://files.talvex.invalid";
constexpr wchar_t cMapsProduction[] = L"https://maps.talvex.invalid";
constexpr wchar_t cMapsStaging[] = L"https://maps-staging.talvex.invalid";
constexpr wchar_t cMapsInternal[] = L"http://maps-internal.talvex.invalid";

// Starts with a slash because the host constants end without one.
constexpr wchar_t cMapServicePath[] = L"/OBN/OBNServlet";

// The provider id is kept but offered by no operation; a value the store cannot read
// counts as absent.
std::optional<std::uint16_t> ReadProviderId(win::RegKey_t const& key) {
  // Only win::RegException_t is swallowed, so an unreadable id cannot stop Registry_t from being
  // constructed; other exceptions still pass through.
  try {
    win::RegValue_t<std::uint16_t> value(key, L"ProviderId");
    // A stored 0 is returned as a value and stays distinct from the absent case.
    if (value.IsSet()) return value.Get();
  } catch (win::RegException_t const&) {
  }
  return std::nullopt;
}

}  // namespace gcs_registry

namespace gcs {

Registry_t::Registry_t(win::RegKey_t const& key) : Registry_t(key, base::system::AppMetaData()) {}

// The setting names do not always match the members: mAdventuresURL reads AdventureCreateURL, for
// example. Changing one of these strings would make values already stored under the old name go
// unnoticed.
Registry_t::Registry_t(win::RegKey_t const& key, base::system::AppMetaData_t const& app)
    : mIsRelease(app.IsRelease()),
      mIsBeta(app.IsBeta()),
      mRasterDownloadURL(key, L"RasterDownloadURL"),
      mAdventuresURL(key, L"AdventureCreateURL"),
      mAdventuresAuthURL(key, L"AdventureAuthURL"),
      mAdventuresFileUploadURL(key, L"AdventureFileUploadURL"),
      mAdventuresSearchURL(key, L"AdventureSearchURL"),
      mAdventuresDownloadURL(key, L"AdventureFileDownloadURL"),
      mAdventuresValidateTokensURL(key, L"AdventureValidateTokensURL"),
      mGcsFileShareListURL(key, L"GcsFileShareListURL"),
      mGcsFileShareDeleteURL(key, L"GcsFileShareDeleteURL"),
      mGcsFileShareUploadURL(key, L"GcsFileShareUploadURL"),
      mGcsFileShareDownloadURL(key, L"GcsFileShareDownloadURL"),
      mGcsHarborlogURL(key, L"GcsHarborlogURL"),
      mGcsFlightStatusURL(key, L"GcsFlightStatusURL"),
      mProviderId(gcs_registry::ReadProviderId(key)),
      mCloudEnabled(key, L"CloudEnabled", false) {}

// A set value is returned unchecked, even an empty one. With nothing set, a beta program gets
// releaseDefault just as a released one does, and any other program gets otherDefault.
std::wstring Registry_t::Choose(win::ConstRegValue_t<std::wstring> const& value, std::wstring const& releaseDefault,
                                std::wstring const& otherDefault) const {
  if (value.IsSet()) return value.Get();
  return mIsRelease || mIsBeta ? releaseDefault : otherDefault;
}

// The path must begin with a slash. With AdventureSearchURL unset, a program that is neither
// release nor beta gets cAdventureTestServer followed by /gcs-adventures/search; a set value
// replaces host and path together.
std::wstring Registry_t::ChooseOnAdventureServer(win::ConstRegValue_t<std::wstring> const& value,
                                                 std::wstring const& path) const {
  using namespace gcs_registry;
  return Choose(value, cAdventureServer + path, cAdventureTestServer + path);
}

std::wstring Registry_t::RasterDownloadURL() const {
  using namespace gcs_registry;
  // The first part is wrapped in std::wstring because two wchar_t arrays cannot be joined with +.
  return Choose(mRasterDownloadURL, std::wstring(cMapsProduction) + cMapServicePath,
                std::wstring(cMapsStaging) + cMapServicePath);
}

std::wstring Registry_t::AdventuresURL() const {
  return ChooseOnAdventureServer(mAdventuresURL, L"/gcs-adventures/protected/create");
}

// The login manager fetches tokens here unless its parts name another address.
std::wstring Registry_t::AdventuresAuthURL() const {
  return ChooseOnAdventureServer(mAdventuresAuthURL, L"/gcs-file-share/protected/request_credentials");
}

std::wstring Registry_t::AdventuresFileUploadURL() const {
  return ChooseOnAdventureServer(mAdventuresFileUploadURL, L"/gcs-file-share/protected/upload");
}

std::wstring Registry_t::AdventuresSearchURL() const {
  return ChooseOnAdventureServer(mAdventuresSearchURL, L"/gcs-adventures/search");
}

std::wstring Registry_t::AdventuresDownloadURL() const {
  using namespace gcs_registry;
  return Choose(mAdventuresDownloadURL, std::wstring(cObjectStore) + L"/talvex-gcs-fileshare/adventures",
                std::wstring(cObjectStore) + L"/talvex-gcs-fileshare-stage/adventures");
}

std::wstring Registry_t::AdventuresValidateTokensURL() const {
  return ChooseOnAdventureServer(mAdventuresValidateTokensURL, L"/gcs-file-share/protected/fileUpload.jsp");
}

std::wstring Registry_t::GcsFileShareListURL() const {
  return ChooseOnAdventureServer(mGcsFileShareListURL, L"/gcs-file-share/protected/list");
}

std::wstring Registry_t::GcsFileShareDeleteURL() const {
  return ChooseOnAdventureServer(mGcsFileShareDeleteURL, L"/gcs-file-share/protected/delete");
}

// Same default path as AdventuresFileUploadURL(), but a separate setting, so either upload can be
// redirected without the other.
std::wstring Registry_t::GcsFileShareUploadURL() const {
  return ChooseOnAdventureServer(mGcsFileShareUploadURL, L"/gcs-file-share/protected/upload");
}

std::wstring Registry_t::GcsFileShareDownloadURL() const {
  return ChooseOnAdventureServer(mGcsFileShareDownloadURL, L"/gcs-file-share/protected/download");
}

// Does not use Choose(), which treats release and beta alike: here release goes to production,
// beta to staging and the rest to the internal host.
std::wstring Registry_t::GcsHarborlogURL() const {
  using namespace gcs_registry;
  if (mGcsHarborlogURL.IsSet()) return mGcsHarborlogURL.Get();
  if (mIsRelease) return std::wstring(cMapsProduction) + cMapServicePath;
  if (mIsBeta) return std::wstring(cMapsStaging) + cMapServicePath;
  return std::wstring(cMapsInternal) + cMapServicePath;
}

std::wstring Registry_t::GcsFlightStatusURL() const {
  using namespace gcs_registry;
  // Released and beta programs ask the staging tier, the others production.
  return Choose(mGcsFlightStatusURL, std::wstring(cMapsStaging) + cMapServicePath,
                std::wstring(cMapsProduction) + cMapServicePath);
}

// The fallback false repeats the default given in the constructor; the two should change together.
bool Registry_t::CloudEnabled() const { return mCloudEnabled.TryGet(false); }

void Registry_t::CloudEnabled(bool enabled) { mCloudEnabled.Set(enabled); }

// Created on the first call, so the settings key and the kind of program are taken at that moment
// and shared by all later callers.
Registry_t& Registry() {
  static Registry_t registry(win::SettingsKey());
  return registry;
}

}  // namespace gcs
