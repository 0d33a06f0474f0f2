/*
 * Checks the sign-in from the authorization address to the kept record. The OAuthAuthentication
 * tests call the address, redirect, keychain and refresh functions directly; the SignInTest ones
 * work against the fixture's loopback token endpoint. There Begin returns the page to open,
 * WillLoad is handed the address the provider would redirect to, and Wait runs the run loop until
 * the completion has set mDone. The endpoint answers with what mReply holds when the request
 * comes, so a test sets it before the redirect. A test that waits more than once clears mDone in
 * between, or the next Wait would return at once with the previous result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FND_RunLoop.h"
#include "KC_Keychain.h"
#include "NETWORK_Http.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_SignIn.h"
#include "OAUTH_SignInFixture.h"
#include "OAUTH_TokenSamples.h"
#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"

namespace {

using oauth_signin_test::kItem;
using oauth_signin_test::kRedirect;
using oauth_signin_test::MakeAuth;
using oauth_signin_test::SignInTest;

using oauth::Redirect_t;

TEST(OAuthAuthentication, AuthorizationAddressCarriesTheClientAndAFreshState) {
  auto auth = MakeAuth("http://127.0.0.1:1/token");
  const std::string url = auth->AuthorizationUrl("https://site.example/oauth/authorize", "s1");
  // The whole address is compared, so the order of the parameters and their escaping count too:
  // blanks become %20, not a plus sign, and the redirect address is escaped down to its colon and
  // slashes. The display parameter comes from MakeAuth's SetAuthorizationParameter.
  EXPECT_EQ(url,
            "https://site.example/oauth/authorize?response_type=code&client_id=cid&redirect_uri=http%3A%2F%2F"
            "results.example.invalid%2Foauth%2Fdone&scope=public%20upload%20edit&state=s1&display=popup");
  // MakeAuth sets a "state" parameter of its own; the state passed in must take its place, not
  // stand beside it.
  EXPECT_EQ(url.find("FIXED-STATE"), std::string::npos);
  // The client secret belongs in the token request's body; in this address it would be shown to
  // the user's browser page.
  EXPECT_EQ(url.find("csecret"), std::string::npos);
  // A page address that already has a query is continued with an ampersand; a second question mark
  // would spoil its last parameter.
  EXPECT_NE(auth->AuthorizationUrl("https://site.example/a?x=1", "s").find("/a?x=1&response_type=code"),
            std::string::npos);

  // Thirty-two hex digits have room for 128 bits, so among 50 random states a repeat is
  // practically impossible: a set smaller than 50 means that the states are not random enough.
  std::set<std::string> states;
  for (int i = 0; i < 50; ++i) {
    const std::string state = oauth::NewState();
    EXPECT_EQ(state.size(), 32u);
    EXPECT_EQ(state.find_first_not_of("0123456789abcdef"), std::string::npos);
    states.insert(state);
  }
  EXPECT_EQ(states.size(), 50u);
}

TEST(OAuthAuthentication, RedirectIsReadOnlyAtTheRedirectAddressWithTheStateSent) {
  struct Case_t {
    std::string url;
    Redirect_t::Kind_t kind;
    std::string code;
  };
  // Scheme and host compare without regard to case, and port 80 equals no port for http. The code
  // is unescaped (a%2Fb gives a/b) and may also stand in the fragment. With a wrong, missing or
  // empty state the code is withheld; with the right state, an error or a missing code counts as a
  // refusal. Another port, scheme, path or host is not the redirect, nor is a page that only
  // mentions the redirect address in its query.
  const std::vector<Case_t> cases = {
      {"http://results.example.invalid/oauth/done?code=abc&state=S1", Redirect_t::kCode, "abc"},
      {"HTTP://Results.Example.Invalid:80/oauth/done?state=S1&code=a%2Fb", Redirect_t::kCode, "a/b"},
      {"http://results.example.invalid/oauth/done#code=f&state=S1", Redirect_t::kCode, "f"},
      {"http://results.example.invalid/oauth/done?code=abc&state=S2", Redirect_t::kStateMismatch, ""},
      {"http://results.example.invalid/oauth/done?code=abc", Redirect_t::kStateMismatch, ""},
      {"http://results.example.invalid/oauth/done?code=abc&state=", Redirect_t::kStateMismatch, ""},
      {"http://results.example.invalid/oauth/done?error=access_denied&state=S1", Redirect_t::kRefused, ""},
      {"http://results.example.invalid/oauth/done?state=S1", Redirect_t::kRefused, ""},
      {"http://results.example.invalid:8080/oauth/done?code=abc&state=S1", Redirect_t::kNotRedirect, ""},
      {"https://results.example.invalid/oauth/done?code=abc&state=S1", Redirect_t::kNotRedirect, ""},
      {"http://results.example.invalid/oauth/done2?code=abc&state=S1", Redirect_t::kNotRedirect, ""},
      {"http://evil.example/oauth/done?code=abc&state=S1", Redirect_t::kNotRedirect, ""},
      {"http://site.example/authorize?redirect_uri=http://results.example.invalid/oauth/done", Redirect_t::kNotRedirect,
       ""},
      {"not a url", Redirect_t::kNotRedirect, ""},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.url);
    const Redirect_t redirect = oauth::ReadRedirect(c.url, kRedirect, "S1");
    EXPECT_EQ(redirect.kind, c.kind);
    EXPECT_EQ(redirect.code, c.code);
  }
  // With no state expected, a redirect without one must still be a mismatch: a plain comparison
  // would find two empty texts equal and let the code through.
  EXPECT_EQ(oauth::ReadRedirect("http://results.example.invalid/oauth/done?code=a", kRedirect, "").kind,
            Redirect_t::kStateMismatch);
}

// The keychain is a local one handed to each call, so this test leaves the process-wide keychain
// alone.
TEST(OAuthAuthentication, KeychainKeepsRestoresAndRemovesTheSignIn) {
  kc::MemoryKeychain_t keychain;
  auto auth = MakeAuth("http://127.0.0.1:1/token");
  EXPECT_FALSE(auth->LoadFromKeychain(kItem, keychain));
  EXPECT_FALSE(auth->CanAuthorize());
  // Without an access token the value is empty, not a "Bearer " with nothing after it.
  EXPECT_EQ(auth->AuthorizationHeaderValue(), "");
  oauth::Tokens_t tokens;
  tokens.accessToken = "tok";
  tokens.scope = "public upload edit";
  auth->SetTokens(tokens);
  // The tokens were set without a token type, and the header still uses Bearer.
  EXPECT_EQ(auth->AuthorizationHeaderValue(), "Bearer tok");
  EXPECT_EQ(auth->SaveToKeychain(kItem, keychain), kc::Status_t::kOk);

  // A second client starts without tokens, so what it can do afterwards comes from the record
  // alone.
  auto restored = MakeAuth("http://127.0.0.1:1/token");
  EXPECT_TRUE(restored->LoadFromKeychain(kItem, keychain));
  EXPECT_TRUE(restored->CanAuthorize());
  EXPECT_EQ(restored->TokenResponseParameters().at("scope"), "public upload edit");
  EXPECT_EQ(oauth::Authentication_t::RemoveFromKeychain(kItem, keychain), kc::Status_t::kOk);
  EXPECT_FALSE(MakeAuth("x")->LoadFromKeychain(kItem, keychain));
  // A damaged record restores nothing.
  keychain.Store(kItem, "{garbage");
  EXPECT_FALSE(MakeAuth("x")->LoadFromKeychain(kItem, keychain));
}

TEST(OAuthAuthentication, RefreshIsDueNearExpiryWithARefreshToken) {
  auto auth = MakeAuth("x");
  oauth::Tokens_t tokens;
  tokens.accessToken = "t";
  tokens.expiresAt = 1000;
  auth->SetTokens(tokens);
  EXPECT_FALSE(auth->ShouldRefresh(2000));  // nothing to refresh with
  tokens.refreshToken = "r";
  auth->SetTokens(tokens);
  // With an expiry of 1000, a refresh is not yet due at 900 (100 seconds left) but is due at 950
  // (50 seconds left): the margin lies between these two, ahead of the expiry itself.
  EXPECT_FALSE(auth->ShouldRefresh(900));
  EXPECT_TRUE(auth->ShouldRefresh(950));
  const std::string body = auth->RefreshRequestBody();
  EXPECT_EQ(body, "grant_type=refresh_token&refresh_token=r&client_id=cid&client_secret=csecret");
}

TEST_F(SignInTest, CodeIsExchangedAndTheSignInKeptInTheKeychain) {
  auto auth = MakeAuth(mTokenUrl);
  oauth::SignIn_t signIn(auth, Options());
  const std::optional<std::string> page = signIn.Begin(Completion());
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("state=" + signIn.State()), std::string::npos);
  // The window loads the authorization page first, and its query holds the redirect address;
  // WillLoad must let it pass, or the user would never see the page.
  EXPECT_FALSE(signIn.WillLoad(*page));
  EXPECT_TRUE(signIn.WillLoad(RedirectWith("code=the%20code&state=" + signIn.State())));
  Wait();
  EXPECT_FALSE(mError);
  EXPECT_TRUE(auth->CanAuthorize());
  EXPECT_EQ(auth->TokenResponseParameters().at("scope"), "public upload edit");

  const auto requests = mServer->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/oauth/access_token");
  // The code was unescaped when the redirect was read and is escaped once here: "the%20code" comes
  // out the same, where a code passed on still escaped would become "the%2520code".
  EXPECT_EQ(requests[0].body,
            "grant_type=authorization_code&code=the%20code&redirect_uri=http%3A%2F%2Fresults.example.invalid%2Foauth"
            "%2Fdone&client_id=cid&client_secret=csecret");

  auto restored = MakeAuth(mTokenUrl);
  // A fresh client finds the record, so the sign-in was stored by the time Wait returned, without
  // a call to SaveToKeychain here.
  ASSERT_TRUE(restored->LoadFromKeychain(kItem));
  EXPECT_EQ(restored->AccessToken(), "tok-123");
  // A later redirect of the same sign-in is still caught, and changes nothing.
  EXPECT_TRUE(signIn.WillLoad(RedirectWith("code=other&state=" + signIn.State())));
  EXPECT_EQ(mServer->RequestCount(), 1u);
}

TEST_F(SignInTest, TheGoogleVariantAsksForTheEmailAndCatchesItsLoopbackRedirect) {
  auto auth = oauth::GoogleAuthentication(mTokenUrl, oauth::cGoogleOutOfBandRedirect, "gid", "gsecret",
                                          "https://www.googleapis.com/auth/youtube");
  // The out-of-band redirect passed in is replaced by the loopback one, while another redirect
  // address, as in the last of these checks, is kept. "email" is added to the scope once: "email
  // x" stays as it is.
  EXPECT_EQ(auth->RedirectUrl(), oauth::cGoogleLoopbackRedirect);
  EXPECT_EQ(auth->Scope(), "https://www.googleapis.com/auth/youtube email");
  EXPECT_EQ(oauth::GoogleAuthentication("", "http://a.example/r", "", "", "email x")->Scope(), "email x");
  EXPECT_EQ(oauth::GoogleAuthentication("", "http://a.example/r", "", "", "")->RedirectUrl(), "http://a.example/r");

  struct Case_t {
    std::string answer;
    bool namesAccount;
  };
  // Both answers grant a token, but only the first gives an e-mail address; a missing address must
  // not fail the sign-in, only leave the account unnamed.
  for (const Case_t& c : {Case_t{oauth_test::GoogleTokenAnswer(R"({"email":"rider@example.com"})"), true},
                          Case_t{oauth_test::GoogleTokenAnswer(R"({"sub":"42"})"), false}}) {
    mReply.body = c.answer;
    mDone = false;
    // Both rounds share one client, so it is reset to judge the second round by its own answer.
    auth->Reset();
    oauth::SignIn_t signIn(auth, Options());
    const std::optional<std::string> page = signIn.Begin(Completion());
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fyoutube%20email"), std::string::npos);
    EXPECT_NE(page->find("redirect_uri=http%3A%2F%2F127.0.0.1%2Foauth2callback"), std::string::npos);
    EXPECT_TRUE(signIn.WillLoad("http://127.0.0.1/oauth2callback?code=c&state=" + signIn.State()));
    Wait();
    EXPECT_FALSE(mError);
    EXPECT_TRUE(auth->CanAuthorize());
    EXPECT_EQ(oauth::GoogleSignInNamesAccount(*auth), c.namesAccount);
    auto restored = oauth::GoogleAuthentication(mTokenUrl, oauth::cGoogleOutOfBandRedirect, "gid", "gsecret", "");
    ASSERT_TRUE(restored->LoadFromKeychain(kItem));
    // Both rounds store under the same item name, so the second record must replace the first: an
    // address left over from round one would show here.
    EXPECT_EQ(restored->Tokens().email, c.namesAccount ? "rider@example.com" : "");
  }
}

TEST_F(SignInTest, AnswerWithAnotherStateIsRefusedWithoutATokenRequest) {
  auto auth = MakeAuth(mTokenUrl);
  oauth::SignIn_t signIn(auth, Options());
  ASSERT_TRUE(signIn.Begin(Completion()));
  // The state tried is the one MakeAuth sets as a parameter. WillLoad still returns true, because
  // the address is the redirect and is caught even when its answer is refused.
  EXPECT_TRUE(signIn.WillLoad(RedirectWith("code=abc&state=FIXED-STATE")));
  // There is no Wait here: a refusal read from the redirect itself completes inside WillLoad.
  ASSERT_TRUE(mDone);
  ASSERT_TRUE(mError);
  EXPECT_EQ(mError->code, oauth::kErrorAuthorizationFailed);
  EXPECT_EQ(mError->domain, oauth::kErrorDomain);
  EXPECT_FALSE(auth->CanAuthorize());
  EXPECT_EQ(mServer->RequestCount(), 0u);
  EXPECT_EQ(mKeychain->Count(), 0u);
}

TEST_F(SignInTest, EachSignInSendsANewState) {
  auto auth = MakeAuth(mTokenUrl);
  oauth::SignIn_t first(auth, Options());
  oauth::SignIn_t second(auth, Options());
  // Both sign-ins share one client, so the state has to belong to the sign-in. Begin also takes an
  // empty completion.
  ASSERT_TRUE(first.Begin(nullptr));
  ASSERT_TRUE(second.Begin(nullptr));
  EXPECT_NE(first.State(), second.State());
  // The first sign-in's state does not open the second.
  EXPECT_TRUE(second.WillLoad(RedirectWith("code=abc&state=" + first.State())));
  // A wrong state ends the sign-in; it does not go on waiting for a better redirect.
  EXPECT_TRUE(second.Finished());
  EXPECT_EQ(mServer->RequestCount(), 0u);
}

TEST_F(SignInTest, RefusalsAndTokenEndpointFailuresFailTheSignIn) {
  {
    auto auth = MakeAuth(mTokenUrl);
    oauth::SignIn_t signIn(auth, Options());
    ASSERT_TRUE(signIn.Begin(Completion()));
    EXPECT_TRUE(signIn.WillLoad(RedirectWith("error=access_denied&state=" + signIn.State())));
    ASSERT_TRUE(mError);
    EXPECT_EQ(mError->code, oauth::kErrorAuthorizationFailed);
    EXPECT_NE(mError->failureReason.find(L"access_denied"), std::wstring::npos);
  }
  // Both are cleared between the cases, or an earlier case's error would pass for the next one's.
  mDone = false;
  mError.reset();
  mReply = tlx::test::HttpReply_t(400, R"({"error":"invalid_grant","error_description":"expired"})");
  {
    auto auth = MakeAuth(mTokenUrl);
    oauth::SignIn_t signIn(auth, Options());
    ASSERT_TRUE(signIn.Begin(Completion()));
    EXPECT_TRUE(signIn.WillLoad(RedirectWith("code=abc&state=" + signIn.State())));
    Wait();
    ASSERT_TRUE(mError);
    EXPECT_EQ(mError->code, oauth::kErrorAuthorizationFailed);
    // The reason joins the HTTP status with the provider's error code and description.
    EXPECT_NE(mError->failureReason.find(L"400, invalid_grant: expired"), std::wstring::npos);
    EXPECT_FALSE(auth->CanAuthorize());
    EXPECT_EQ(mKeychain->Count(), 0u);
  }
  mDone = false;
  mError.reset();
  {
    // No token endpoint at all.
    auto auth = MakeAuth("http://127.0.0.1:1/oauth/access_token");
    oauth::SignIn_t signIn(auth, Options());
    ASSERT_TRUE(signIn.Begin(Completion()));
    EXPECT_TRUE(signIn.WillLoad(RedirectWith("code=abc&state=" + signIn.State())));
    Wait();
    ASSERT_TRUE(mError);
    EXPECT_EQ(mError->code, oauth::kErrorAuthorizationFailed);
  }
}

TEST_F(SignInTest, ClosingTheWindowEndsTheSignInAsClosed) {
  auto auth = MakeAuth(mTokenUrl);
  // Holding the answer's body for two seconds keeps the exchange under way while the window is
  // closed.
  mReply.holdBodyMs = 2000;
  oauth::SignIn_t signIn(auth, Options());
  ASSERT_TRUE(signIn.Begin(Completion()));
  EXPECT_TRUE(signIn.WillLoad(RedirectWith("code=abc&state=" + signIn.State())));
  signIn.WindowClosed();  // while the code is being exchanged
  // WindowClosed runs the completion before it returns, so the result is checked without a Wait.
  ASSERT_TRUE(mDone);
  ASSERT_TRUE(mError);
  EXPECT_EQ(mError->code, oauth::kErrorWindowClosed);
  // The token answer that still arrives changes nothing.
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(2500));
  // The loop ran for 2500 ms against a hold of 2000 ms, so the answer had time to come; checked
  // earlier, these lines would prove little.
  EXPECT_FALSE(auth->CanAuthorize());
  EXPECT_EQ(mKeychain->Count(), 0u);
}

TEST_F(SignInTest, EmptyClientIdOpensNothingAndNamesTheSetting) {
  auto auth = MakeAuth(mTokenUrl, "");
  oauth::SignIn_t signIn(auth, Options());
  // Begin returns no page, yet the completion still runs later with the error, so a caller must
  // not report the failure a second time.
  EXPECT_FALSE(signIn.Begin(Completion()));
  EXPECT_FALSE(mDone);  // reported from the run loop, not from inside Begin
  Wait();
  ASSERT_TRUE(mError);
  EXPECT_EQ(mError->code, oauth::kErrorAuthorizationFailed);
  EXPECT_NE(mError->failureReason.find(L"TestClientId"), std::wstring::npos);
}

TEST_F(SignInTest, WithoutKeyringTheSignInHoldsForTheRunAndTheUserIsToldOnce) {
  mKeychain->SetUnavailable(true);
  int told = 0;
  // The notice is kept for the whole process and refers to a local counter; the fixture's TearDown
  // takes it away again.
  oauth::SignIn_t::SetKeyringUnavailableNotice([&told] { ++told; });
  for (int round = 0; round < 2; ++round) {
    mDone = false;
    auto auth = MakeAuth(mTokenUrl);
    oauth::SignIn_t signIn(auth, Options());
    ASSERT_TRUE(signIn.Begin(Completion()));
    EXPECT_TRUE(signIn.WillLoad(RedirectWith("code=abc&state=" + signIn.State())));
    Wait();
    // A keychain that cannot store is no sign-in error: the tokens stay in the client for this
    // run.
    EXPECT_FALSE(mError);
    EXPECT_TRUE(auth->CanAuthorize());
  }
  // Told at most once per run: another test of this process may have been first.
  EXPECT_LE(told, 1);
  mKeychain->SetUnavailable(false);
  EXPECT_EQ(mKeychain->Count(), 0u);
}

TEST_F(SignInTest, RefreshRenewsTheAccessTokenAndKeepsTheRefreshToken) {
  auto auth = MakeAuth(mTokenUrl);
  oauth::Tokens_t old;
  old.accessToken = "old";
  old.refreshToken = "ref-1";
  old.scope = "public upload edit";
  old.expiresAt = 1;
  auth->SetTokens(old);
  // The answer has neither a refresh token nor a scope, so both must be carried over from the old
  // tokens; losing the refresh token would make this the last refresh.
  mReply.body = R"({"access_token":"new","expires_in":3600})";
  // It starts out holding an error, so the check after the wait passes only if the completion ran
  // and reported none.
  std::optional<oauth::Error_t> error{oauth::Error_t{}};
  auto request = oauth::RefreshTokens(auth, mFactory, kItem, [&](std::optional<oauth::Error_t> e) {
    mDone = true;
    error = e;
  });
  Wait();
  EXPECT_FALSE(error);
  EXPECT_EQ(auth->AccessToken(), "new");
  EXPECT_EQ(auth->Tokens().refreshToken, "ref-1");
  EXPECT_EQ(auth->Tokens().scope, "public upload edit");
  EXPECT_GT(auth->Tokens().expiresAt, oauth::Now());
  ASSERT_EQ(mServer->RequestCount(), 1u);
  EXPECT_EQ(mServer->Requests()[0].body, "grant_type=refresh_token&refresh_token=ref-1&client_id=cid&client_secret=csecret");
  auto restored = MakeAuth(mTokenUrl);
  ASSERT_TRUE(restored->LoadFromKeychain(kItem));
  EXPECT_EQ(restored->AccessToken(), "new");

  // Refused: the old tokens stay; without a refresh token nothing is asked.
  mDone = false;
  mReply = tlx::test::HttpReply_t(400, R"({"error":"invalid_grant"})");
  // The returned request is not kept; the completion runs all the same.
  oauth::RefreshTokens(auth, mFactory, kItem, [&](std::optional<oauth::Error_t> e) {
    mDone = true;
    error = e;
  });
  Wait();
  ASSERT_TRUE(error);
  EXPECT_EQ(auth->AccessToken(), "new");
  mDone = false;
  auto bare = MakeAuth(mTokenUrl);
  // Without a refresh token there is no request to return, but the completion still reports an
  // error, so a caller waiting for it does not hang.
  EXPECT_EQ(oauth::RefreshTokens(bare, mFactory, "", [&](std::optional<oauth::Error_t> e) {
    mDone = true;
    error = e;
  }), nullptr);
  Wait();
  ASSERT_TRUE(error);
  // One request renewed and one was refused; the client without a refresh token added none.
  EXPECT_EQ(mServer->RequestCount(), 2u);
}

// Signed in without a keyring, with a failed sign-in beside it: the access token reaches no
// output and no file under the user's folders.
TEST_F(SignInTest, AccessTokenIsNeitherLoggedNorWritten) {
  tlx::test::TempFolder_t home;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const char* value = std::getenv(name);
    // The value is copied because setenv may invalidate the pointer from getenv, and an unset
    // variable is kept apart from an empty one so that it can be unset again.
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  ::setenv("HOME", home.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.Path() / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home.Path() / ".local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home.Path() / ".cache").c_str(), 1);
  // With no keychain to take the tokens, a fallback that wrote them to a file instead would be
  // found below.
  mKeychain->SetUnavailable(true);
  mReply.body = R"({"access_token":"tok-secret-4d1f","refresh_token":"ref-secret-77"})";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  {
    auto auth = MakeAuth(mTokenUrl);
    oauth::SignIn_t signIn(auth, Options());
    ASSERT_TRUE(signIn.Begin(Completion()));
    signIn.WillLoad(RedirectWith("code=abc&state=" + signIn.State()));
    Wait();
    EXPECT_EQ(auth->AccessToken(), "tok-secret-4d1f");
  }
  mDone = false;
  {
    auto auth = MakeAuth(mTokenUrl);
    oauth::SignIn_t signIn(auth, Options());
    ASSERT_TRUE(signIn.Begin(Completion()));
    signIn.WillLoad(RedirectWith("code=abc&state=forged"));
  }
  // Both streams are joined because the search does not care which one a secret reached.
  const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  for (const auto& [name, value] : saved) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  // The client secret from MakeAuth is sought as well as the two tokens. The walk goes through the
  // temporary folder by its path, so it does not depend on the environment just restored.
  for (const char* secret : {"tok-secret-4d1f", "ref-secret-77", "csecret"}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      // The extra parentheses around the first iterator keep this from being parsed as a function
      // declaration.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text.find(secret), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
