// The service settings: stored addresses win, defaults follow the build type.
#include <gtest/gtest.h>

#include <string>

#include "BASE_System.h"
#include "GCS_Registry.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace gcs::registrytest {

// Builds Registry_t objects on a registry key and made-up application metadata, then checks which
// service addresses they give back. App supplies the version text and the build account, and
// together these two decide the build type. FreshKey gives each test its own key, so values stored
// by one test do not reach another. The tests go from a key with nothing stored, through the
// defaults of each build type, to stored values and values of the wrong shape. Values have to be
// in the key before a Registry_t is constructed for its address getters to see them.
base::system::AppMetaData_t App(std::wstring const& version, bool releaseAccount) {
  base::system::AppMetaData_t::Source_t source;
  source.productName = L"Clipwright";
  source.versionText = version;
  source.buildUserId = releaseAccount ? base::system::ReleaseBuildAccount() : L"someone";
  return base::system::AppMetaData_t(source);
}

// The name is widened one char at a time, which is right for ASCII only, so keep test names plain.
// Two tests that pass the same name would share stored values.
win::RegKey_t FreshKey(std::string const& name) {
  win::RegKey_t key(1, L"Software\\Talvex\\GcsRegistryTest\\" + std::wstring(name.begin(), name.end()));
  return key;
}

// With start position 0, rfind can match at the very beginning only, so the rest of the text is
// not searched.
bool StartsWith(std::wstring const& text, std::wstring const& start) { return text.rfind(start, 0) == 0; }
// The size check has to come first: for a text shorter than the ending the unsigned subtraction
// would wrap, and compare would throw std::out_of_range.
bool EndsWith(std::wstring const& text, std::wstring const& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(GcsRegistry, CleanStoreGetsCloudEnabledFalseAndNoAddresses) {
  const win::RegKey_t key = FreshKey("clean");
  Registry_t registry(key, App(L"3.1.0.7 Internal", false));
  EXPECT_FALSE(registry.CloudEnabled());
  EXPECT_TRUE(key.ValueExists(L"CloudEnabled"));
  // The count shows that CloudEnabled is the one value written by itself. The address defaults
  // stay out of the key, so a later start can still choose them by build type.
  EXPECT_EQ(key.ValueCount(), 1);
  EXPECT_FALSE(key.ValueExists(L"AdventureSearchURL"));
  registry.CloudEnabled(true);
  // A second registry on the same key sees true, so the setter stores the flag and does not just
  // keep it in the object.
  EXPECT_TRUE(Registry_t(key, App(L"3.1.0.7 Internal", false)).CloudEnabled());
}

// All three registries share one key without stored addresses, so any difference between their
// answers comes from the metadata alone.
TEST(GcsRegistry, DefaultsByBuildType) {
  const win::RegKey_t key = FreshKey("defaults");
  const Registry_t release(key, App(L"3.1.0.7", true));
  const Registry_t beta(key, App(L"3.1.0.7 Beta", false));
  const Registry_t internal(key, App(L"3.1.0.7 Internal", false));

  using Accessor_t = std::wstring (Registry_t::*)() const;
  // Pointers to the getters let one loop apply the same checks to every address; a further
  // adventure address needs just another row. The name is there for the failure message.
  const struct {
    const char* name;
    Accessor_t accessor;
    const wchar_t* path;
  } adventureUrls[] = {
      {"AdventuresURL", &Registry_t::AdventuresURL, L"/gcs-adventures/protected/create"},
      {"AdventuresAuthURL", &Registry_t::AdventuresAuthURL, L"/gcs-file-share/protected/request_credentials"},
      {"AdventuresFileUploadURL", &Registry_t::AdventuresFileUploadURL, L"/gcs-file-share/protected/upload"},
      {"AdventuresSearchURL", &Registry_t::AdventuresSearchURL, L"/gcs-adventures/search"},
      {"AdventuresValidateTokensURL", &Registry_t::AdventuresValidateTokensURL,
       L"/gcs-file-share/protected/fileUpload.jsp"},
      {"GcsFileShareListURL", &Registry_t::GcsFileShareListURL, L"/gcs-file-share/protected/list"},
      {"GcsFileShareDeleteURL", &Registry_t::GcsFileShareDeleteURL, L"/gcs-file-share/protected/delete"},
      {"GcsFileShareUploadURL", &Registry_t::GcsFileShareUploadURL, L"/gcs-file-share/protected/upload"},
      {"GcsFileShareDownloadURL", &Registry_t::GcsFileShareDownloadURL, L"/gcs-file-share/protected/download"},
  };
  for (const auto& url : adventureUrls) {
    const std::wstring r = (release.*url.accessor)();
    // Beta builds share the release addresses here. Internal builds differ from them, yet end in
    // the same path, so the difference lies in the part before it.
    EXPECT_EQ(r, (beta.*url.accessor)()) << url.name;
    EXPECT_NE(r, (internal.*url.accessor)()) << url.name;
    EXPECT_TRUE(StartsWith(r, L"https://")) << url.name;
    EXPECT_TRUE(StartsWith((internal.*url.accessor)(), L"https://")) << url.name;
    EXPECT_TRUE(EndsWith(r, url.path)) << url.name;
    EXPECT_TRUE(EndsWith((internal.*url.accessor)(), url.path)) << url.name;
  }
  // The release server and the test server are one host each for all adventure paths.
  const auto host = [](std::wstring const& url) { return url.substr(0, url.find(L'/', 8)); };
  EXPECT_EQ(host(release.AdventuresURL()), host(release.GcsFileShareListURL()));
  EXPECT_EQ(host(internal.AdventuresURL()), host(internal.GcsFileShareListURL()));

  // The download address is the exception among the adventure addresses: it uses plain http, and
  // its path also changes with the build type, which is why it is not in the table.
  EXPECT_TRUE(StartsWith(release.AdventuresDownloadURL(), L"http://"));
  EXPECT_TRUE(EndsWith(release.AdventuresDownloadURL(), L"/talvex-gcs-fileshare/adventures"));
  EXPECT_TRUE(EndsWith(internal.AdventuresDownloadURL(), L"/talvex-gcs-fileshare-stage/adventures"));

  // Map services: raster downloads from production in released programs, staging
  // otherwise; flight status the other way round.
  EXPECT_EQ(release.GcsFlightStatusURL(), internal.RasterDownloadURL());
  // The crossed comparison pins both pairs without naming a host; the inequality below keeps it
  // from passing with one address for everything.
  EXPECT_EQ(internal.GcsFlightStatusURL(), release.RasterDownloadURL());
  EXPECT_NE(release.RasterDownloadURL(), internal.RasterDownloadURL());
  EXPECT_TRUE(EndsWith(release.RasterDownloadURL(), L"/OBN/OBNServlet"));

  // Harbour log: production, staging and plain-http internal tiers.
  EXPECT_EQ(release.GcsHarborlogURL(), release.RasterDownloadURL());
  // Beta parts from release here, although the two agree on the adventure addresses. A change to
  // the build type rules must keep the two groupings apart.
  EXPECT_EQ(beta.GcsHarborlogURL(), internal.RasterDownloadURL());
  EXPECT_TRUE(StartsWith(internal.GcsHarborlogURL(), L"http://"));
  EXPECT_TRUE(EndsWith(internal.GcsHarborlogURL(), L"/OBN/OBNServlet"));

  // A release-type build not made by the release account is no release build.
  const Registry_t unofficial(key, App(L"3.1.0.7", false));
  // The version text has no suffix, as in a release, but the build account is another one, so the
  // addresses fall back to the internal ones.
  EXPECT_EQ(unofficial.AdventuresURL(), internal.AdventuresURL());
}

TEST(GcsRegistry, StoredAddressesAreUsedAsTheyStand) {
  const win::RegKey_t key = FreshKey("stored");
  win::RegValue_t<std::wstring>(key, L"AdventureSearchURL").Set(L"");
  win::RegValue_t<std::wstring>(key, L"AdventureCreateURL").Set(L"not even a url");
  win::RegValue_t<std::wstring>(key, L"GcsHarborlogURL").Set(L"https://127.0.0.1:9/h");
  win::RegValue_t<std::uint16_t>(key, L"ProviderId").Set(7);
  const Registry_t registry(key, App(L"3.1.0.7", true));
  EXPECT_EQ(registry.AdventuresSearchURL(), L"");
  // Stored text is not checked for being an address; a bad one comes back unchanged and shows up
  // when it is used.
  EXPECT_EQ(registry.AdventuresURL(), L"not even a url");
  EXPECT_EQ(registry.GcsHarborlogURL(), L"https://127.0.0.1:9/h");
  // Written after construction: read at the next start only.
  win::RegValue_t<std::wstring>(key, L"AdventureAuthURL").Set(L"https://later");
  EXPECT_NE(registry.AdventuresAuthURL(), L"https://later");
}

TEST(GcsRegistry, UnreadableValuesCountAsAbsent) {
  const win::RegKey_t key = FreshKey("unreadable");
  const unsigned char junk[] = {1, 2, 3, 4, 5};
  key.SetBinaryValue(L"ProviderId", junk, sizeof junk);
  key.SetBinaryValue(L"CloudEnabled", junk, sizeof junk);
  // Constructing the registry over values of the wrong size must not throw. The flag then reads
  // false, the same as in a clean store.
  const Registry_t registry(key, App(L"3.1.0.7 Beta", false));
  EXPECT_FALSE(registry.CloudEnabled());
}

}  // namespace gcs::registrytest
