#include "GCS_LoginWindowController.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "AK_Geometry.h"
#include "AK_Modal.h"
#include "AK_Qt.h"
#include "AK_Window.h"
#include "GCS_LoginGuiController.h"
#include "GUI_ControlAdditions.h"
#include "GUI_CustomDrawnControls.h"
#include "GUI_PopUpWindowController.h"
#include "GUI_ViewAdditions.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"

namespace gcs_loginwindowcontroller {

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gcs", key); }

// The width the error bubble's text wraps at.
constexpr int cPopupTextWidth = 240;

// Tells the controller when the dialog closes, however it was closed.
class CloseFilter_t : public QObject {
 public:
  explicit CloseFilter_t(GCSLoginWindowController& controller) : mController(controller) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) mController.windowWillClose();
    return QObject::eventFilter(watched, event);
  }

 private:
  GCSLoginWindowController& mController;
};

// The text before the first ":" (or fullwidth colon), else the whole text.
std::wstring BeforeColon(std::wstring const& text) {
  std::size_t cut = text.find(L':');
  if (cut == std::wstring::npos) cut = text.find(L'\uFF1A');
  return cut == std::wstring::npos ? text : text.substr(0, cut);
}

}  // namespace gcs_loginwindowcontroller

namespace gcs {

std::wstring AccountSiteUrl() {
  static const win::ConstRegValue_t<std::wstring> url(win::SettingsKey(), L"MyTalvexAccountURL", win::gcRegQuietRead);
  return url.TryGet(L"https://my.talvex.invalid/");
}

std::wstring HarborlogSiteUrl() {
  static const win::ConstRegValue_t<std::wstring> url(win::SettingsKey(), L"HarborlogSiteURL", win::gcRegQuietRead);
  return url.TryGet(L"https://harborlog.talvex.invalid");
}

}  // namespace gcs

GCSLoginWindowController::GCSLoginWindowController(gcs::LoginGuiControllerCallbackIntf_t* client) : mClient(client) {}

GCSLoginWindowController::~GCSLoginWindowController() {
  mCloseRequested = true;  // a dialog closed from here on tells nobody
  closePopup();
  mFormCompleteObserver = nullptr;
  if (mDialog && mCloseFilter) mDialog->removeEventFilter(mCloseFilter);
  // The link buttons' widgets belong to the dialog: the buttons go first.
  mCreateAccountButton.reset();
  mForgotPasswordButton.reset();
}

QDialog* GCSLoginWindowController::window() {
  loadWindow();
  return mDialog;
}

void GCSLoginWindowController::loadWindow() {
  if (mDialog) return;
  using gcs_loginwindowcontroller::Text;
  mDialog = new QDialog();
  mWindow = std::make_unique<ak::Window_t>(mDialog);
  mCloseFilter = new gcs_loginwindowcontroller::CloseFilter_t(*this);
  mCloseFilter->setParent(mDialog);
  mDialog->installEventFilter(mCloseFilter);
  auto* layout = new QVBoxLayout(mDialog);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  mContainerView = new QWidget(mDialog);
  auto* container = new QVBoxLayout(mContainerView);
  container->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(mContainerView);

  // The login form.
  mLoginView = new QWidget(mDialog);
  auto* login = new QVBoxLayout(mLoginView);
  login->setContentsMargins(0, 0, 0, 0);
  mUsernameLabel = new QLabel(mLoginView);
  mHarborlogImageView = new QLabel(mLoginView);
  mHarborlogImageView->setText(QStringLiteral("Harborlog"));
  mHarborlogImageView->setStyleSheet(QStringLiteral("font-weight: bold; color: #1d5c8c;"));
  mHarborlogImageView->hide();
  mUsernameTextField = new QLineEdit(mLoginView);
  mPasswordLabel = new QLabel(mLoginView);
  mPasswordTextField = new QLineEdit(mLoginView);
  mPasswordTextField->setEchoMode(QLineEdit::Password);
  mCheckboxLabel = new QCheckBox(mLoginView);
  mCreateAccountButton = std::make_unique<GUIHyperlinkButton>(L"", mLoginView);
  mForgotPasswordButton = std::make_unique<GUIHyperlinkButton>(L"", mLoginView);
  for (QWidget* widget : {static_cast<QWidget*>(mUsernameLabel), static_cast<QWidget*>(mHarborlogImageView),
                          static_cast<QWidget*>(mUsernameTextField), static_cast<QWidget*>(mPasswordLabel),
                          static_cast<QWidget*>(mPasswordTextField), static_cast<QWidget*>(mCheckboxLabel)}) {
    login->addWidget(widget);
  }
  auto* links = new QHBoxLayout();
  links->addWidget(mCreateAccountButton->view());
  links->addStretch(1);
  links->addWidget(mForgotPasswordButton->view());
  login->addLayout(links);
  mLoginView->hide();

  // The display-name form.
  mDisplayNameView = new QWidget(mDialog);
  auto* names = new QVBoxLayout(mDisplayNameView);
  names->setContentsMargins(0, 0, 0, 0);
  mDisplayNameLabel = new QLabel(mDisplayNameView);
  mDisplayNameLabel->setWordWrap(true);
  mDisplayNameTextField = new QLineEdit(mDisplayNameView);
  names->addWidget(mDisplayNameLabel);
  names->addWidget(mDisplayNameTextField);
  mDisplayNameView->hide();

  // Login and Cancel, right-aligned, Cancel left of Login.
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(0);
  buttons->addStretch(1);
  mCancelButton = new QPushButton(mDialog);
  mLoginButton = new QPushButton(mDialog);
  mLoginButton->setDefault(true);
  buttons->addWidget(mCancelButton);
  buttons->addWidget(mLoginButton);
  layout->addLayout(buttons);

  // The error bubble's content.
  auto* popup = new QWidget();
  popup->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* popupLayout = new QVBoxLayout(popup);
  popupLayout->setContentsMargins(12, 8, 12, 8);
  mPopupErrorTextField = new QLabel(popup);
  mPopupErrorTextField->setWordWrap(true);
  mPopupErrorTextField->setFixedWidth(gcs_loginwindowcontroller::cPopupTextWidth);
  popupLayout->addWidget(mPopupErrorTextField);
  popup->hide();
  popup->setParent(mDialog, Qt::Widget);

  QObject::connect(mUsernameTextField, &QLineEdit::textEdited, mDialog,
                   [this](QString const& text) { setUsername(text.toStdWString()); });
  QObject::connect(mPasswordTextField, &QLineEdit::textEdited, mDialog,
                   [this](QString const& text) { setPassword(text.toStdWString()); });
  QObject::connect(mDisplayNameTextField, &QLineEdit::textEdited, mDialog,
                   [this](QString const& text) { setDisplayName(text.toStdWString()); });
  QObject::connect(mCheckboxLabel, &QCheckBox::toggled, mDialog,
                   [this](bool checked) { mShouldRememberCredentials = checked; });
  // Escape and the window manager's close both end in the dialog's reject: to the client
  // they are the Cancel button, so a login never waits on a window that is gone. A close
  // the client asked for itself is not reported back.
  QObject::connect(mDialog, &QDialog::rejected, mDialog, [this] {
    if (mCloseRequested) return;
    windowWillClose();
    cancelClicked();
  });
  QObject::connect(mLoginButton, &QPushButton::clicked, mDialog, [this] { loginClicked(); });
  QObject::connect(mCancelButton, &QPushButton::clicked, mDialog, [this] { cancelClicked(); });
  awakeFromNib();
}

void GCSLoginWindowController::awakeFromNib() {
  using gcs_loginwindowcontroller::Text;
  mDisplayNameTextField->setPlaceholderText(ak::ToQString(Text(L"IDS_GCS_DISPLAYNAME_PLACEHOLDER")));
  mDialog->setWindowTitle(ak::ToQString(Text(L"IDS_GCS_MYTALVEX")));
  mDisplayNameLabel->setText(ak::ToQString(Text(L"IDS_GCS_DISPLAYNAME_LABEL")));
  mUsernameLabel->setText(ak::ToQString(Text(L"IDS_GCS_MYTALVEX_ID")));
  mPasswordLabel->setText(ak::ToQString(Text(L"IDS_GCS_PASSWORD")));
  mCheckboxLabel->setText(ak::ToQString(Text(L"IDS_GCS_REMEMBER_ME")));
  mLoginButton->setText(ak::ToQString(Text(L"IDS_GCS_LOGIN")));
  mCancelButton->setText(ak::ToQString(Text(L"IDS_GCS_CANCEL")));
  static_cast<QPushButton*>(mCreateAccountButton->view())->setText(ak::ToQString(Text(L"IDS_GCS_CREATE_ACCOUNT")));
  static_cast<QPushButton*>(mForgotPasswordButton->view())->setText(ak::ToQString(Text(L"IDS_GCS_FORGOT_PASSWORD")));
  for (QPushButton* button : {mLoginButton, mCancelButton}) {
    button->setMinimumWidth(button->sizeHint().width() + 20);  // 10 points of padding a side
  }
  mDialog->setMinimumWidth(360);
  setShouldRememberCredentials(true);
  setError(L"");
  updateControls();
}

void GCSLoginWindowController::showAuthWindow() {
  loadWindow();
  mUsernameLabel->show();
  mHarborlogImageView->hide();
  mUsernameTextField->setPlaceholderText(ak::ToQString(gcs_loginwindowcontroller::Text(L"IDS_GCS_USERNAME_PLACEHOLDER")));
  mCreateAccountButton->setUrlString(gcs::AccountSiteUrl());
  mForgotPasswordButton->setUrlString(gcs::AccountSiteUrl());
  showWindowWithView(mLoginView);
}

void GCSLoginWindowController::showHarborlogAuthWindow() {
  loadWindow();
  using gcs_loginwindowcontroller::Text;
  mUsernameTextField->setPlaceholderText(
      ak::ToQString(gcs_loginwindowcontroller::BeforeColon(Text(L"IDS_GCS_ACCOUNT_EMAIL_ADDRESS"))));
  mDialog->setWindowTitle(ak::ToQString(Text(L"IDS_GCS_HARBORLOG")));
  mUsernameLabel->hide();
  mHarborlogImageView->show();
  mCreateAccountButton->setUrlString(gcs::HarborlogSiteUrl() + L"/register.php");
  mForgotPasswordButton->setUrlString(gcs::HarborlogSiteUrl() + L"/lostPwd.php");
  showWindowWithView(mLoginView);
}

void GCSLoginWindowController::showDisplayNameWindow() {
  loadWindow();
  showWindowWithView(mDisplayNameView);
}

void GCSLoginWindowController::showWindowWithView(QWidget* view) {
  resetUI();
  showView(view);
  if (mModalRunning) return;
  if (!mDialog->isVisible()) {
    // A new session starts in the middle of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = mDialog->geometry();
      frame.moveCenter(screen->availableGeometry().center());
      mDialog->setGeometry(frame);
    }
  }
  mModalRunning = true;
  ak::RunModalForWindow(*mWindow);
  mModalRunning = false;
}

void GCSLoginWindowController::showView(QWidget* view) {
  if (view == mCurrentSubview) return;
  QWidget* old = mCurrentSubview;
  if (old) {
    mContainerView->layout()->removeWidget(old);
    old->hide();
  }
  mCurrentSubview = nullptr;
  QRect frame = mDialog->geometry();
  if (!mDialog->isVisible() && !old) frame.setSize(mDialog->sizeHint());
  mContainerView->layout()->addWidget(view);
  view->show();
  mContainerView->setFixedHeight(view->sizeHint().height());
  mDialog->layout()->activate();
  // Higher (or lower) by the forms' difference, moved by half of it: the window keeps its
  // vertical centre.
  const int delta = std::max(mDialog->minimumSizeHint().height(), mDialog->sizeHint().height()) - frame.height();
  const QRect target(frame.x(), frame.y() - delta / 2, frame.width(), frame.height() + delta);
  if (mDialog->isVisible()) {
    auto* animation = new QPropertyAnimation(mDialog, "geometry", mDialog);
    animation->setDuration(200);
    animation->setStartValue(frame);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    mDialog->setGeometry(target);
  }
  mCurrentSubview = view;
  // isFormComplete depends on the form: a switch announces it whatever its value.
  updateControls();
  if (mFormCompleteObserver) mFormCompleteObserver(isFormComplete());
  focusFirstField();
}

void GCSLoginWindowController::focusFirstField() {
  if (mCurrentSubview == mLoginView) {
    mUsernameTextField->setFocus();
  } else if (mCurrentSubview == mDisplayNameView) {
    mDisplayNameTextField->setFocus();
  }
}

void GCSLoginWindowController::resetUI() {
  setIsWaiting(false);
  setError(L"");
  setUsername(L"");
  setPassword(L"");
  setDisplayName(L"");
}

void GCSLoginWindowController::loginClicked() {
  setIsWaiting(true);
  setError(L"");
  if (!mClient) return;
  if (mCurrentSubview == mLoginView) {
    mClient->LoginCredentialsEntered(gcs::LoginCredentials_t{mUsername, mPassword}, mShouldRememberCredentials);
  } else if (mCurrentSubview == mDisplayNameView) {
    mClient->DisplayNameEntered(mDisplayName);
  }
}

void GCSLoginWindowController::cancelClicked() {
  if (mClient) mClient->UserCanceled();
}

void GCSLoginWindowController::displayErrorMessage(const std::wstring& text) {
  setIsWaiting(false);
  setError(text);
  focusFirstField();
}

void GCSLoginWindowController::close() {
  const bool requested = mCloseRequested;
  mCloseRequested = true;
  if (mDialog && mDialog->isVisible()) {
    mDialog->close();
  } else {
    windowWillClose();
  }
  mCloseRequested = requested;
}

void GCSLoginWindowController::windowWillClose() {
  if (mClosing) return;
  mClosing = true;
  resetUI();
  if (mModalRunning) ak::StopModal();
  mClosing = false;
}

bool GCSLoginWindowController::isFormComplete() const {
  if (mCurrentSubview && mCurrentSubview == mLoginView) return !mUsername.empty() && !mPassword.empty();
  if (mCurrentSubview && mCurrentSubview == mDisplayNameView) return !mDisplayName.empty();
  return false;
}

void GCSLoginWindowController::updateControls() {
  const bool complete = isFormComplete();
  if (mLoginButton) mLoginButton->setEnabled(complete && !mIsWaiting);
  if (complete != mLastFormComplete) {
    mLastFormComplete = complete;
    if (mFormCompleteObserver) mFormCompleteObserver(complete);
  }
}

void GCSLoginWindowController::setUsername(const std::wstring& text) {
  mUsername = text;
  if (mUsernameTextField && mUsernameTextField->text().toStdWString() != text) {
    mUsernameTextField->setText(ak::ToQString(text));
  }
  updateControls();
}

void GCSLoginWindowController::setPassword(const std::wstring& text) {
  mPassword = text;
  if (mPasswordTextField && mPasswordTextField->text().toStdWString() != text) {
    mPasswordTextField->setText(ak::ToQString(text));
  }
  updateControls();
}

void GCSLoginWindowController::setDisplayName(const std::wstring& text) {
  mDisplayName = text;
  if (mDisplayNameTextField && mDisplayNameTextField->text().toStdWString() != text) {
    mDisplayNameTextField->setText(ak::ToQString(text));
  }
  updateControls();
}

void GCSLoginWindowController::setShouldRememberCredentials(bool remember) {
  mShouldRememberCredentials = remember;
  if (mCheckboxLabel) mCheckboxLabel->setChecked(remember);
}

void GCSLoginWindowController::setIsWaiting(bool waiting) {
  mIsWaiting = waiting;
  updateControls();
}

void GCSLoginWindowController::setError(const std::wstring& text) {
  mError = text;
  if (mError.empty()) {
    closePopup();
  } else {
    showErrorPopup();
  }
}

void GCSLoginWindowController::closePopup() {
  if (!mPopupCntrl) return;
  std::unique_ptr<GUIPopUpWindowController> popup = std::move(mPopupCntrl);
  // The content view goes back to the dialog, which owns it.
  if (QWidget* content = popup->documentView()) {
    content->hide();
    content->setParent(mDialog, Qt::Widget);
  }
  popup->closeWithoutAnimation();
}

void GCSLoginWindowController::showErrorPopup() {
  if (!mDialog) return;
  closePopup();
  mPopupErrorTextField->setText(ak::ToQString(mError));
  QWidget* content = mPopupErrorTextField->parentWidget();
  content->adjustSize();
  const ak::Rect_t button = NSViewTalvexAdditions::screenRect(mLoginButton);
  const ak::Point_t callout{button.origin.x + button.size.width / 2, button.origin.y + 4};
  const double width = content->width();
  const double height = content->height();
  const ak::Rect_t rect = ak::MakeRect(callout.x - width + 45, callout.y - height - 12, width, height);
  content->setParent(nullptr);
  mPopupCntrl = std::make_unique<GUIPopUpWindowController>(content, rect, callout, mDialog, false);
  mPopupCntrl->showWindow();
  mDialog->activateWindow();
}
