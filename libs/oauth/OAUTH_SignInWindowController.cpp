#include "OAUTH_SignInWindowController.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "OAUTH_Authentication.h"

namespace oauth {
namespace oauth_sign_in_window {

// Whether the address is the client's redirect address (whatever its query holds).
bool IsRedirect(const QUrl& url, const std::string& redirect) {
  const std::string text = url.toString(QUrl::FullyEncoded).toStdString();
  return ReadRedirect(text, redirect, std::string()).kind != Redirect_t::kNotRedirect;
}

// Sees every request of the profile before it is made: one to the redirect address is
// blocked and handed to the sign-in instead.
class Interceptor_t : public QWebEngineUrlRequestInterceptor {
 public:
  Interceptor_t(std::string redirect, std::function<void(const QUrl&)> caught, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), mRedirect(std::move(redirect)), mCaught(std::move(caught)) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (!IsRedirect(info.requestUrl(), mRedirect)) return;
    info.block(true);
    mCaught(info.requestUrl());
  }

 private:
  std::string mRedirect;
  std::function<void(const QUrl&)> mCaught;
};

// Refuses navigations to the redirect address as well (a navigation is checked before its
// request is made).
class Page_t : public QWebEnginePage {
 public:
  Page_t(QWebEngineProfile* profile, std::string redirect, std::function<void(const QUrl&)> caught, QObject* parent)
      : QWebEnginePage(profile, parent), mRedirect(std::move(redirect)), mCaught(std::move(caught)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (!IsRedirect(url, mRedirect)) return true;
    mCaught(url);
    return false;
  }

 private:
  std::string mRedirect;
  std::function<void(const QUrl&)> mCaught;
};

}  // namespace oauth_sign_in_window

struct SignInWindowController_t::Window_t : public QDialog {
  explicit Window_t(QWidget* parent) : QDialog(parent) {}
  ~Window_t() override {
    // The page goes before its profile.
    delete view;
    delete page;
    delete profile;
  }
  void reject() override {
    if (!ending && onUserClose) onUserClose();
    QDialog::reject();
  }

  QWebEngineProfile* profile = nullptr;
  QWebEnginePage* page = nullptr;
  QWebEngineView* view = nullptr;
  QCheckBox* keep = nullptr;
  std::function<void()> onUserClose;
  bool ending = false;
};

SignInWindowController_t::SignInWindowController_t(std::shared_ptr<Authentication_t> auth,
                                                   std::string authorizationPage, std::string keychainItemName)
    : mAuth(std::move(auth)),
      mAuthorizationPage(std::move(authorizationPage)),
      mKeychainItemName(std::move(keychainItemName)) {}

SignInWindowController_t::~SignInWindowController_t() {
  if (mWindow != nullptr) {
    mWindow->ending = true;
    delete mWindow;
    mWindow = nullptr;
  }
}

QWidget* SignInWindowController_t::Window() const { return mWindow; }

void SignInWindowController_t::BeginSheet(QWidget* window, Completion_t completion) {
  EndSheet();
  mCompletion = std::move(completion);
  SignIn_t::Options_t options;
  options.authorizationPage = mAuthorizationPage;
  options.keychainItemName = mKeychainItemName;
  options.clientIdSettingName = mClientIdSettingName;
  options.factory = mFactory;
  mSignIn = std::make_unique<SignIn_t>(mAuth, options);
  mSignIn->SetKeepsSignIn(mKeepsSignIn);
  std::weak_ptr<SignInWindowController_t> weak = weak_from_this();
  const std::optional<std::string> page =
      mSignIn->Begin([weak](std::shared_ptr<Authentication_t> auth, std::optional<Error_t> error) {
        if (auto self = weak.lock()) self->Finished(std::move(auth), std::move(error));
      });
  if (!page) return;  // the failure arrives from the run loop

  auto* dialog = new Window_t(window);
  dialog->setWindowTitle(QString::fromStdWString(mAuth->ServiceProvider()));
  dialog->resize(720, 640);
  // An off-the-record profile of its own: cookies and cache in memory, for this window only.
  dialog->profile = new QWebEngineProfile();
  SignIn_t* signIn = mSignIn.get();
  auto caught = [weak, signIn](const QUrl& url) {
    const std::string text = url.toString(QUrl::FullyEncoded).toStdString();
    // Handled from the event loop: the sign-in may end and close this window.
    QTimer::singleShot(0, [weak, signIn, text] {
      auto self = weak.lock();
      if (self && self->mSignIn.get() == signIn) signIn->WillLoad(text);
    });
  };
  auto* interceptor =
      new oauth_sign_in_window::Interceptor_t(mAuth->RedirectUrl(), caught, dialog->profile);
  dialog->profile->setUrlRequestInterceptor(interceptor);
  dialog->page = new oauth_sign_in_window::Page_t(dialog->profile, mAuth->RedirectUrl(), caught, nullptr);
  dialog->view = new QWebEngineView();
  dialog->view->setPage(dialog->page);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog->view, 1);
  if (mShowsKeepCheckBox) {
    dialog->keep = new QCheckBox(QString::fromStdWString(mKeepCheckBoxTitle), dialog);
    dialog->keep->setChecked(mKeepsSignIn);
    QObject::connect(dialog->keep, &QCheckBox::toggled, dialog, [weak, signIn](bool checked) {
      auto self = weak.lock();
      if (self && self->mSignIn.get() == signIn) signIn->SetKeepsSignIn(checked);
    });
    layout->addWidget(dialog->keep);
  }
  dialog->onUserClose = [weak, signIn] {
    auto self = weak.lock();
    if (self && self->mSignIn.get() == signIn) signIn->WindowClosed();
  };
  mWindow = dialog;
  mIsSheet = window != nullptr;
  if (mIsSheet) dialog->setWindowFlag(Qt::Sheet, true);
  dialog->setWindowModality(mIsSheet ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->view->setUrl(QUrl::fromEncoded(QByteArray::fromStdString(*page)));
  dialog->open();
}

void SignInWindowController_t::Close() {
  if (mWindow != nullptr) mWindow->reject();
}

void SignInWindowController_t::EndSheet() {
  if (mWindow == nullptr) return;
  Window_t* window = mWindow;
  mWindow = nullptr;
  mIsSheet = false;
  window->ending = true;
  window->hide();
  window->deleteLater();
}

void SignInWindowController_t::Finished(std::shared_ptr<Authentication_t> auth, std::optional<Error_t> error) {
  EndSheet();
  Completion_t done = std::move(mCompletion);
  mCompletion = nullptr;
  if (done) done(std::move(auth), std::move(error));
}

}  // namespace oauth
