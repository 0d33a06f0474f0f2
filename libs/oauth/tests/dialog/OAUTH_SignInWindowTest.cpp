// The sign-in window over the real web engine, against a loopback authorisation page and
// token endpoint; the redirect address is a second loopback server that must never be asked.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "KC_Keychain.h"
#include "NETWORK_Http.h"
#include "OAUTH_PlatformError.h"
#include "OAUTH_SignInWindowController.h"
#include "TLX_Application.h"
#include "TLX_HttpServer.h"
#include "TLX_QtWait.h"

namespace oauth_sign_in_window_test {

using namespace std::chrono_literals;

using tlx::test::WaitFor;

// The query's pairs, percent-decoded.
std::map<std::string, std::string> Query(const std::string& target) {
  std::map<std::string, std::string> pairs;
  const std::size_t mark = target.find('?');
  if (mark == std::string::npos) return pairs;
  // A request target is only a path and query, so a made-up scheme and host turn it into a full
  // URL that QUrl can take apart.
  const QUrl url(QString::fromStdString("http://x" + target));
  // Split while still encoded: a `%26` inside a value, as in a redirect address with its own
  // query, must not count as a separator. Names and values are decoded one by one afterwards.
  for (const QString& piece : url.query(QUrl::FullyEncoded).split('&')) {
    const qsizetype equals = piece.indexOf('=');
    // Pieces without an equals sign are skipped; of a repeated name the last value stays.
    if (equals < 0) continue;
    pairs[QUrl::fromPercentEncoding(piece.left(equals).toUtf8()).toStdString()] =
        QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8()).toStdString();
  }
  return pairs;
}

// Runs each test against two loopback servers, an in-memory keychain and a visible main window. A
// test picks the page, builds a controller, begins the sheet and waits for `mDone`; the completion
// callback fills the result fields.
class SignInWindow : public ::testing::Test {
 protected:
  // What the authorisation page does: redirect at once with the right state, send a wrong state
  // from a script, or show a form and wait.
  enum class Page_t { kRedirect, kForgedState, kLoginForm };

  void SetUp() override {
    mKeychain = std::make_shared<kc::MemoryKeychain_t>();
    kc::SetKeychain(mKeychain);
    // Started first because its port becomes part of the redirect address. It answers normally, so
    // a redirect that slips through shows up in its request count.
    mRedirectServer = std::make_unique<tlx::test::HttpServer_t>(
        [](const tlx::test::HttpRequest_t&) { return tlx::test::HttpReply_t(200, "redirect page"); });
    mRedirectUrl = "http://127.0.0.1:" + std::to_string(mRedirectServer->Port()) + "/oauth/done";
    // The handler reads `mPage` when a request arrives, so a test can still choose the page after
    // SetUp, as long as it does so before beginning the sheet.
    mServer = std::make_unique<tlx::test::HttpServer_t>([this](const tlx::test::HttpRequest_t& request) {
      if (request.target.rfind("/oauth/access_token", 0) == 0) {
        return tlx::test::HttpReply_t(200, R"({"access_token":"tok-window-9c2","scope":"public upload edit"})",
                                      {{"Content-Type", "application/json"}});
      }
      auto query = Query(request.target);
      // The way back is taken from the request itself, so the controller must have sent its
      // redirect address for the flow to finish.
      const std::string back = query["redirect_uri"] + "?code=abc&state=";
      switch (mPage) {
        case Page_t::kRedirect:
          return tlx::test::HttpReply_t(302, "", {{"Location", back + query["state"]}});
        case Page_t::kForgedState:
          // Here the page's own script starts the navigation, not an HTTP redirect, so this case
          // covers the other way of reaching the redirect address.
          return tlx::test::HttpReply_t(
              200, "<html><body><script>location.href = '" + back + "forged';</script></body></html>",
              {{"Content-Type", "text/html"}});
        case Page_t::kLoginForm:
          break;
      }
      return tlx::test::HttpReply_t(200,
                                    "<html><body style='font-family:sans-serif'><h2>Sign in to Test Service</h2>"
                                    "<p>E-mail <input name=e></p><p>Password <input type=password></p>"
                                    "<button>Allow</button></body></html>",
                                    {{"Content-Type", "text/html"}});
    });
    mBase = "http://127.0.0.1:" + std::to_string(mServer->Port());
    mMainWindow = std::make_unique<QWidget>();
    mMainWindow->resize(900, 700);
    mMainWindow->show();
  }
  // The keychain is set for the whole process; taking it out keeps one test's records from the
  // next.
  void TearDown() override { kc::SetKeychain(nullptr); }

  // The client id is a parameter so that a test can pass an empty one. The name "Kavo: Test" given
  // here is the one under which the record is later found in the keychain.
  std::shared_ptr<oauth::SignInWindowController_t> Controller(const std::string& clientId = "cid") {
    mAuth = std::make_shared<oauth::Authentication_t>(L"Test Service", mBase + "/oauth/access_token", mRedirectUrl,
                                                      clientId, "csecret");
    mAuth->SetScope("public upload edit");
    auto controller =
        std::make_shared<oauth::SignInWindowController_t>(mAuth, mBase + "/oauth/authorize", "Kavo: Test");
    controller->SetShowsKeepSignInCheckBox(false);
    controller->SetClientIdSettingName(L"TestClientId");
    controller->SetNetworkFactory(&mFactory);
    return controller;
  }
  void Begin(oauth::SignInWindowController_t& controller) {
    // The callback holds the controller by reference, so the caller must keep it alive until
    // `mDone` is set.
    controller.BeginSheet(mMainWindow.get(), [this, &controller](auto, std::optional<oauth::Error_t> error) {
      mDone = true;
      mError = error;
      // Sampled inside the callback, to show whether the window was already gone when the result
      // was reported.
      mWindowAtEnd = controller.Window();
    });
  }

  Page_t mPage = Page_t::kRedirect;
  std::shared_ptr<kc::MemoryKeychain_t> mKeychain;
  network::Factory_t mFactory;
  std::unique_ptr<tlx::test::HttpServer_t> mRedirectServer;
  std::unique_ptr<tlx::test::HttpServer_t> mServer;
  std::string mRedirectUrl;
  std::string mBase;
  std::unique_ptr<QWidget> mMainWindow;
  std::shared_ptr<oauth::Authentication_t> mAuth;
  bool mDone = false;
  std::optional<oauth::Error_t> mError;
  // A marker that is never dereferenced: it differs from null, so a null at the end proves that
  // the callback stored it.
  QWidget* mWindowAtEnd = reinterpret_cast<QWidget*>(1);
};

TEST_F(SignInWindow, RedirectIsCaughtBeforeItLeavesAndTheCodeExchanged) {
  auto controller = Controller();
  Begin(*controller);
  ASSERT_NE(controller->Window(), nullptr);
  EXPECT_TRUE(controller->IsSheet());
  EXPECT_EQ(controller->Window()->parentWidget(), mMainWindow.get());
  ASSERT_TRUE(WaitFor([this] { return mDone; }));
  EXPECT_FALSE(mError) << (mError ? QString::fromStdWString(mError->failureReason).toStdString() : "");
  EXPECT_EQ(mWindowAtEnd, nullptr);  // the sheet had ended
  EXPECT_TRUE(mAuth->CanAuthorize());
  // The redirect address was only recognised, never loaded.
  EXPECT_EQ(mRedirectServer->RequestCount(), 0u);
  bool sawAuthorize = false;
  for (const auto& request : mServer->Requests()) {
    if (request.target.rfind("/oauth/authorize?", 0) == 0) {
      sawAuthorize = true;
      // The state sent out must be the one the controller compares with on return.
      EXPECT_EQ(Query(request.target)["state"], controller->SignIn()->State());
    }
    if (request.target == "/oauth/access_token") {
      // The `&` after the code shows that its value is exactly "abc" and that another parameter
      // follows.
      EXPECT_NE(request.body.find("code=abc&"), std::string::npos);
    }
  }
  EXPECT_TRUE(sawAuthorize);
  std::string record;
  ASSERT_EQ(mKeychain->Find("Kavo: Test", record), kc::Status_t::kOk);
  EXPECT_NE(record.find("tok-window-9c2"), std::string::npos);
}

TEST_F(SignInWindow, ForgedStateIsRefusedAndNothingExchanged) {
  mPage = Page_t::kForgedState;
  auto controller = Controller();
  Begin(*controller);
  ASSERT_TRUE(WaitFor([this] { return mDone; }));
  ASSERT_TRUE(mError);
  EXPECT_EQ(mError->code, oauth::kErrorAuthorizationFailed);
  EXPECT_FALSE(mAuth->CanAuthorize());
  EXPECT_EQ(mRedirectServer->RequestCount(), 0u);
  // The code came with the wrong state, so it must not be spent at the token endpoint, and no
  // record may be kept.
  for (const auto& request : mServer->Requests()) EXPECT_NE(request.target, "/oauth/access_token");
  EXPECT_EQ(mKeychain->Count(), 0u);
}

TEST_F(SignInWindow, ClosingTheWindowEndsAsClosedByTheUser) {
  mPage = Page_t::kLoginForm;
  auto controller = Controller();
  Begin(*controller);
  // Wait for the page, and keep a picture of the sheet for a person to look at.
  ASSERT_TRUE(WaitFor([this] { return mServer->RequestCount() >= 1; }));
  // The condition is never true, so this simply waits 1.5 seconds for the page to be drawn; the
  // result is ignored on purpose.
  WaitFor([] { return false; }, 1500ms);
  // The picture is taken only when the variable names a folder.
  if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
    std::filesystem::create_directories(shots);
    controller->Window()->grab().toImage().save(
        QString::fromStdString((std::filesystem::path(shots) / "oauth-sign-in.png").string()));
  }
  // Loading the form alone must not end the sign-in; only the close below does.
  EXPECT_FALSE(mDone);
  controller->Close();
  ASSERT_TRUE(WaitFor([this] { return mDone; }));
  ASSERT_TRUE(mError);
  EXPECT_EQ(mError->code, oauth::kErrorWindowClosed);
  // The conversion for display must keep the description and carry the code -1000 in the library's
  // error domain.
  const ak::Error_t shown = oauth::ToPlatformError(*mError);
  EXPECT_EQ(shown.domain, oauth::kErrorDomain);
  EXPECT_EQ(shown.code, -1000);
  EXPECT_EQ(shown.localizedDescription, mError->description);
  EXPECT_EQ(controller->Window(), nullptr);
  EXPECT_FALSE(mAuth->CanAuthorize());
}

TEST_F(SignInWindow, EmptyClientIdOpensNoWindow) {
  auto controller = Controller("");
  Begin(*controller);
  EXPECT_EQ(controller->Window(), nullptr);
  // Even without a window the caller still gets its completion, so nobody waits for a sheet that
  // never opened.
  ASSERT_TRUE(WaitFor([this] { return mDone; }));
  ASSERT_TRUE(mError);
  EXPECT_EQ(mError->code, oauth::kErrorAuthorizationFailed);
  // The reason names the setting given to the controller, which tells the user what to fill in.
  EXPECT_NE(mError->failureReason.find(L"TestClientId"), std::wstring::npos);
  EXPECT_EQ(mServer->RequestCount(), 0u);
}

}  // namespace oauth_sign_in_window_test
