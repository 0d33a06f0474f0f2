// The credentials storer over an in-memory keychain and private user defaults, and once
// over a real private keyring read back with secret-tool.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GCS_AuthenticationService.h"
#include "GCS_CredentialsStorer.h"
#include "GCS_ProtocTools.h"
#include "KC_Keychain.h"
#include "NET_ServerSession.h"
#include "TLX_HttpsServer.h"
#include "TLX_PrivateKeyring.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "WIN_DebugServer.h"
#include "WIN_RegValue.h"

namespace gcs::storertest {

Credentials_t Alice() {
  Credentials_t c;
  c.mUserName = L"ALICE";
  c.mPassword = L"pa55word";
  c.mTokenUserName = L"TOKUSER";
  c.mTokenPassword = L"tokpass1";
  c.mDisplayName = L"Ally";
  return c;
}

class GcsCredentialsStorer : public ::testing::Test {
 protected:
  std::string Secret(char const* service, std::string const& account) {
    std::string secret;
    return mKeychain.FindGenericPassword(service, account, secret) == kc::Status_t::kOk ? secret : "(none)";
  }
  std::string Default(char const* key) { return mDefaults.StringForKey(key).value_or("(none)"); }

  tlx::test::TempFolder_t mFolder{"gcs_storer_"};
  fnd::UserDefaults_t mDefaults{mFolder.Path().string(), "com.talvex.storertest"};
  kc::MemoryKeychain_t mKeychain;
  CredentialsStorer_t mStorer{mDefaults, mKeychain};
};

TEST_F(GcsCredentialsStorer, StoresTheSecretsInTheKeychainAndTheNamesInTheDefaults) {
  mStorer.StoreCredentials(Alice());
  EXPECT_EQ(Secret(gcMyTalvexService, "ALICE"), "08pa55word07TOKUSER08tokpass1");
  EXPECT_EQ(Default(gcMyTalvexUserNameKey), "ALICE");
  EXPECT_EQ(Default(gcMyTalvexDisplayNameKey), "Ally");
  const auto back = mStorer.RetrieveStoredCredentials();
  ASSERT_TRUE(back.IsKnown());
  EXPECT_EQ(back.Value(), Alice());

  // Storing again replaces the item: new tokens are what the next start finds.
  Credentials_t renewed = Alice();
  renewed.mTokenPassword = L"tokpass2";
  mStorer.StoreCredentials(renewed);
  EXPECT_EQ(mKeychain.Count(), 1u);
  EXPECT_EQ(mStorer.RetrieveStoredCredentials().Value().mTokenPassword, L"tokpass2");

  // A name stored in lower case is read upper-cased, and the item is looked up by it.
  mDefaults.SetObject(fnd::PlistValue_t::String("alice"), gcMyTalvexUserNameKey);
  EXPECT_EQ(mStorer.RetrieveStoredCredentials().Value().mUserName, L"ALICE");
  // Without a display name nothing is read.
  mDefaults.RemoveObject(gcMyTalvexDisplayNameKey);
  EXPECT_FALSE(mStorer.RetrieveStoredCredentials().IsKnown());
}

TEST_F(GcsCredentialsStorer, EntryLengthsCountUtf16UnitsUpToNinetyNine) {
  Credentials_t wide = Alice();
  wide.mPassword = L"p\U0001F600";  // one character outside the basic plane: two units
  wide.mTokenUserName = L"";
  wide.mTokenPassword = std::wstring(99, L'x');
  mStorer.StoreCredentials(wide);
  EXPECT_EQ(Secret(gcMyTalvexService, "ALICE"), "03p\xF0\x9F\x98\x80" "00" "99" + std::string(99, 'x'));
  EXPECT_EQ(mStorer.RetrieveStoredCredentials().Value(), wide);

  // One unit more cannot be written in two digits: nothing at all is remembered.
  mStorer.ClearStoredCredentials();
  mDefaults.RemoveObject(gcMyTalvexDisplayNameKey);
  Credentials_t tooLong = Alice();
  tooLong.mTokenPassword = std::wstring(100, L'x');
  testing::internal::CaptureStderr();
  mStorer.StoreCredentials(tooLong);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(mKeychain.Count(), 0u);
  EXPECT_EQ(Default(gcMyTalvexUserNameKey), "(none)");
  EXPECT_EQ(Default(gcMyTalvexDisplayNameKey), "(none)");
  EXPECT_NE(log.find("Credentials not remembered for user ALICE"), std::string::npos) << log;
  EXPECT_EQ(log.find("pa55word"), std::string::npos);
}

TEST_F(GcsCredentialsStorer, ParsingTheSecretItemText) {
  struct Case_t {
    std::wstring text;
    bool parsed;
    std::wstring password, tokenUser, tokenPassword;
  };
  const Case_t cases[] = {
      {L"02pw03tok04pass", true, L"pw", L"tok", L"pass"},
      {L"000000", true, L"", L"", L""},
      {L"02pw03tok04passEXTRA", true, L"pw", L"tok", L"pass"},  // trailing text is not read
      {L"02p\U0001F60003tok00", false, L"", L"", L""},          // the emoji is two units
      {L"03p\U0001F60003tok00", true, L"p\U0001F600", L"tok", L""},
      {L"09pa55", false, L"", L"", L""},  // shorter than its digits promise
      {L"02pw03tok", false, L"", L"", L""},
      {L"2", false, L"", L"", L""},
      {L"x2pw0000", false, L"", L"", L""},
      {L"", false, L"", L"", L""},
  };
  for (const Case_t& c : cases) {
    std::wstring password = L"-", tokenUser = L"-", tokenPassword = L"-";
    EXPECT_EQ(ParseSecretItemText(c.text, password, tokenUser, tokenPassword), c.parsed)
        << base::string::ToUtf8(c.text);
    if (!c.parsed) continue;
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(tokenUser, c.tokenUser);
    EXPECT_EQ(tokenPassword, c.tokenPassword);
  }
}

TEST_F(GcsCredentialsStorer, ADamagedItemGivesNothingAndStays) {
  mStorer.StoreCredentials(Alice());
  ASSERT_EQ(mKeychain.StoreGenericPassword(gcMyTalvexService, "ALICE", "09pa55"), kc::Status_t::kOk);
  EXPECT_FALSE(mStorer.RetrieveStoredCredentials().IsKnown());
  EXPECT_EQ(Secret(gcMyTalvexService, "ALICE"), "09pa55");
  ASSERT_EQ(mKeychain.StoreGenericPassword(gcMyTalvexService, "ALICE", "\xff\xfe"), kc::Status_t::kOk);
  EXPECT_FALSE(mStorer.RetrieveStoredCredentials().IsKnown());
}

TEST_F(GcsCredentialsStorer, ClearingRemovesTheItemAndTheUserNameOnly) {
  mStorer.StoreCredentials(Alice());
  mStorer.StoreHarborlogCredentials({L"Skipper", L"harbour", L"", L"", L""});
  mStorer.ClearStoredCredentials();
  EXPECT_EQ(Secret(gcMyTalvexService, "ALICE"), "(none)");
  EXPECT_EQ(Default(gcMyTalvexUserNameKey), "(none)");
  EXPECT_EQ(Default(gcMyTalvexDisplayNameKey), "Ally");
  EXPECT_FALSE(mStorer.RetrieveStoredCredentials().IsKnown());
  EXPECT_EQ(Secret(gcHarborlogService, "Skipper"), "harbour");

  // Without a stored user name neither store is touched.
  ASSERT_EQ(mKeychain.StoreGenericPassword(gcMyTalvexService, "ALICE", "08pa55word0000"), kc::Status_t::kOk);
  mStorer.ClearStoredCredentials();
  EXPECT_EQ(Secret(gcMyTalvexService, "ALICE"), "08pa55word0000");
  EXPECT_EQ(Default(gcMyTalvexDisplayNameKey), "Ally");
}

TEST_F(GcsCredentialsStorer, HarborlogKeepsTheBarePasswordUnderTheNameAsStored) {
  Credentials_t skipper;
  skipper.mUserName = L"Skipper";
  skipper.mPassword = L"h\u00e4rbour";
  skipper.mTokenPassword = L"not kept";
  skipper.mDisplayName = L"not kept";
  mStorer.StoreHarborlogCredentials(skipper);
  EXPECT_EQ(Secret(gcHarborlogService, "Skipper"), "h\xc3\xa4rbour");
  EXPECT_EQ(Default(gcHarborlogUserNameKey), "Skipper");
  EXPECT_EQ(Default(gcMyTalvexDisplayNameKey), "(none)");
  const auto back = mStorer.RetrieveStoredHarborlogCredentials();
  ASSERT_TRUE(back.IsKnown());
  EXPECT_EQ(back.Value(), (Credentials_t{L"Skipper", L"h\u00e4rbour", L"", L"", L""}));
  EXPECT_FALSE(mStorer.RetrieveStoredCredentials().IsKnown());

  mStorer.ClearStoredHarborlogCredentials();
  EXPECT_EQ(Secret(gcHarborlogService, "Skipper"), "(none)");
  EXPECT_FALSE(mStorer.RetrieveStoredHarborlogCredentials().IsKnown());
}

// Without a keyring nothing is remembered, and nothing is written anywhere else.
TEST_F(GcsCredentialsStorer, WithoutAKeyringNothingIsStored) {
  mKeychain.SetUnavailable(true);
  mStorer.StoreCredentials(Alice());
  mStorer.StoreHarborlogCredentials({L"Skipper", L"harbour", L"", L"", L""});
  EXPECT_EQ(Default(gcMyTalvexUserNameKey), "(none)");
  EXPECT_EQ(Default(gcMyTalvexDisplayNameKey), "(none)");
  EXPECT_EQ(Default(gcHarborlogUserNameKey), "(none)");
  EXPECT_TRUE(std::filesystem::is_empty(mFolder.Path()));

  // The desktop's keychain without any session bus: the same.
  tlx::test::TempFolder_t runtime;
  const std::string oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  const std::string oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  kc::SecretServiceKeychain_t desktop;
  CredentialsStorer_t storer(mDefaults, desktop);
  storer.StoreCredentials(Alice());
  EXPECT_FALSE(storer.RetrieveStoredCredentials().IsKnown());
  if (!oldBus.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1);
  if (!oldRuntime.empty()) ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_TRUE(std::filesystem::is_empty(mFolder.Path()));
  EXPECT_TRUE(std::filesystem::is_empty(runtime.Path()));
}

// --- The real keyring -------------------------------------------------------------------

std::string FileText(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GcsRealKeyring, CredentialsInAPrivateKeyringAndNowhereElse) {
  if (!tlx::test::PrivateKeyringAvailable()) {
    GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon missing (scripts/install-deps.sh)";
  }
  tlx::test::TempFolder_t folder;
  const std::filesystem::path home = folder.Path() / "home";
  std::string output;
  const int status =
      tlx::test::RunInPrivateKeyringSession("GcsRealKeyringSession.*", home, folder.Path() / "run", output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
  for (const char* secret : {"pa55word", "tokpass1"}) {
    EXPECT_EQ(output.find(secret), std::string::npos) << secret << " reached the output";
  }
  // The keyring's file holds the items encrypted; no other file under the home (the user
  // defaults, the settings, the debug log) holds a secret.
  bool sawKeyring = false, sawDefaults = false, sawDebugLog = false, sawTokenAnswer = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = FileText(entry.path());
    if (entry.path().extension() == ".keyring") sawKeyring = true;
    if (text.find("MyTalvexDisplayName") != std::string::npos) sawDefaults = true;
    if (text.find("Failed to parse myTalvex password for user: ALICE") != std::string::npos) sawDebugLog = true;
    // The token answer in its text form, without its password.
    if (text.find("request_credentials_response {") != std::string::npos &&
        text.find("username: \"TOKUSER\"") != std::string::npos) {
      sawTokenAnswer = true;
    }
    for (const char* secret : {"pa55word", "tokpass1", "cGE1NXdvcmQ", "dG9rcGFzczE"}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << entry.path();
    }
  }
  EXPECT_TRUE(sawKeyring);
  EXPECT_TRUE(sawDefaults);
  EXPECT_TRUE(sawDebugLog);
  EXPECT_TRUE(sawTokenAnswer);
}

// What secret-tool finds for the service and account (its exit status kept in `status`).
std::string SecretTool(std::string const& service, std::string const& account, int* status = nullptr) {
  std::string out;
  tlx::test::SpawnOptions_t options;
  options.output = &out;
  const int code = tlx::test::Spawn({"secret-tool", "lookup", "service", service, "account", account}, options);
  if (status) *status = code;
  return out;
}

class AuthCallback_t : public AuthenticationServiceCallbackIntf_t {
 public:
  void TokensFetched(Credentials_t const& c) override { fetched = c, done = true; }
  void ErrorFetchingTokens(Error_t) override { done = true; }
  void TokensValid(Credentials_t const&) override { done = true; }
  void TokensNotValid(Credentials_t const&) override { done = true; }
  void RequestCancelled() override { done = true; }
  Credentials_t fetched;
  bool done = false;
};

// Runs only inside the private session made above, with the debug log on.
TEST(GcsRealKeyringSession, StoreReadClearAndFetch) {
  if (!tlx::test::InPrivateKeyringSession()) GTEST_SKIP() << "runs inside GcsRealKeyring's private session";
  tlx::test::KeyringDaemon_t daemon;
  ASSERT_TRUE(daemon.Started());
  ASSERT_TRUE(daemon.WaitUntilServing());
  win::Registry().ShowDebug().Set(true);
  ASSERT_TRUE(win::DebugServer().IsOn());
  kc::SecretServiceKeychain_t keychain;
  std::string probe;
  kc::Status_t answer = kc::Status_t::kUnavailable;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answer == kc::Status_t::kUnavailable && std::chrono::steady_clock::now() < deadline) {
    answer = keychain.FindGenericPassword("probe", "probe", probe);
    if (answer == kc::Status_t::kUnavailable) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(answer, kc::Status_t::kNotFound);

  // The tokens come from the loopback token service, with its answer in the debug log.
  tlx::test::TempFolder_t serverFolder;
  const std::string tokenAnswer = protoc::Encode(
      "service_response { request_credentials_response { username: \"TOKUSER\" password: \"tokpass1\" "
      "mytalvex_username: \"alice\" } }");
  tlx::test::HttpsServer_t server(serverFolder.Path().string(), [&](tlx::test::HttpRequest_t const&) {
    return tlx::test::HttpReply_t(200, tokenAnswer);
  });
  AuthCallback_t callback;
  AuthenticationService_t service(base::string::FromUtf8(server.Url("/token")), L"", callback);
  service.Connection().SetTrustedCertificates(server.CertificateFile());
  service.FetchTokens({L"alice", L"pa55word"});
  ASSERT_TRUE(fnd::RunLoop_t::Current().RunUntil([&] { return callback.done; },
                                                  fnd::RunLoopClock_t::now() + std::chrono::seconds(20)));
  Credentials_t alice = callback.fetched;
  ASSERT_EQ(alice.mUserName, L"ALICE");
  alice.mDisplayName = L"Ally";

  CredentialsStorer_t storer;  // the program's own defaults and keychain
  Credentials_t stale = alice;
  stale.mTokenPassword = L"stale";
  storer.StoreCredentials(stale);
  storer.StoreCredentials(alice);
  EXPECT_TRUE(SecretTool("MyTalvex", "ALICE") == "08pa55word07TOKUSER08tokpass1");
  EXPECT_EQ(fnd::UserDefaults_t::Standard().StringForKey(gcMyTalvexUserNameKey).value_or(""), "ALICE");
  EXPECT_EQ(fnd::UserDefaults_t::Standard().StringForKey(gcMyTalvexDisplayNameKey).value_or(""), "Ally");
  const auto back = storer.RetrieveStoredCredentials();
  ASSERT_TRUE(back.IsKnown());
  EXPECT_TRUE(back.Value() == alice);

  // A damaged item: nothing, one debug-log line, and the item stays.
  ASSERT_EQ(keychain.StoreGenericPassword("MyTalvex", "ALICE", "09pa55"), kc::Status_t::kOk);
  EXPECT_FALSE(storer.RetrieveStoredCredentials().IsKnown());
  EXPECT_EQ(SecretTool("MyTalvex", "ALICE"), "09pa55");

  // Clearing removes the item.
  storer.StoreCredentials(alice);
  storer.ClearStoredCredentials();
  int status = 0;
  EXPECT_EQ(SecretTool("MyTalvex", "ALICE", &status), "");
  EXPECT_NE(status, 0);
  EXPECT_FALSE(fnd::UserDefaults_t::Standard().StringForKey(gcMyTalvexUserNameKey).has_value());

  storer.StoreHarborlogCredentials({L"Skipper", L"harbour", L"", L"", L""});
  EXPECT_EQ(SecretTool("Harborlog", "Skipper"), "harbour");

  // Kept for the outer test's look at the files.
  storer.StoreCredentials(alice);
  fnd::UserDefaults_t::Standard().Synchronize();
}

}  // namespace gcs::storertest
