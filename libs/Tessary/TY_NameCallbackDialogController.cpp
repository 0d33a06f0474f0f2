/*
 * Builds one dialog up front and reuses it for each prompt, while Impl_t holds the pending
 * callback and named object between question and answer. modalPromptForName stores both, fills the
 * widgets and blocks in exec(). Confirm, Cancel and a closed window end in callbackWithName, which
 * empties the stored callback before it closes the dialog, so that one prompt gives one answer.
 * The answer is delivered inside exec(), before modalPromptForName returns.
 */
#include "TY_NameCallbackDialogController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "AK_Qt.h"
#include "WIN_SystemInfo.h"
#include "WIN_ResourceString.h"

// The two windows are QPointers because Qt deletes a dialog together with its parent: if the main
// window goes first, both turn null instead of dangling. The plain widget pointers belong to the
// dialog, so they may be used only while window is not null.
struct TYNameCallbackDialogController::Impl_t {
  QPointer<QWidget> mainWindow;
  QPointer<QDialog> window;
  QLineEdit* mNameField = nullptr;
  QLabel* mMessageText = nullptr;
  QPushButton* mOkButton = nullptr;
  QPushButton* mCancelButton = nullptr;
  std::shared_ptr<void> mNamedObject;
  Callback_t mCallback;
};

TYNameCallbackDialogController::TYNameCallbackDialogController(QWidget* mainWindow)
    : mImpl(std::make_unique<Impl_t>()) {
  // Any widget may be passed in; its top-level window becomes the parent, so that the centring
  // works with the whole frame.
  mImpl->mainWindow = mainWindow ? mainWindow->window() : nullptr;
  auto* dialog = new QDialog(mImpl->mainWindow);
  dialog->setObjectName(QStringLiteral("TYNameCallbackDialog"));
  dialog->setWindowModality(Qt::ApplicationModal);
  mImpl->window = dialog;
  auto* layout = new QVBoxLayout(dialog);
  mImpl->mMessageText = new QLabel(dialog);
  mImpl->mMessageText->setObjectName(QStringLiteral("mMessageText"));
  mImpl->mMessageText->setWordWrap(true);
  mImpl->mNameField = new QLineEdit(dialog);
  mImpl->mNameField->setObjectName(QStringLiteral("mNameField"));
  mImpl->mNameField->setMinimumWidth(280);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  mImpl->mCancelButton = new QPushButton(dialog);
  mImpl->mCancelButton->setObjectName(QStringLiteral("mCancelButton"));
  mImpl->mOkButton = new QPushButton(dialog);
  mImpl->mOkButton->setObjectName(QStringLiteral("mOkButton"));
  mImpl->mOkButton->setDefault(true);
  buttons->addWidget(mImpl->mCancelButton);
  buttons->addWidget(mImpl->mOkButton);
  layout->addWidget(mImpl->mMessageText);
  layout->addWidget(mImpl->mNameField);
  layout->addLayout(buttons);
  // The dialog is the context object of these connections, so they end with it. The lambdas hold
  // the controller's this, which is why the destructor has to delete the dialog.
  QObject::connect(mImpl->mNameField, &QLineEdit::textChanged, dialog, [this] { controlTextDidChange(); });
  QObject::connect(mImpl->mOkButton, &QPushButton::clicked, dialog, [this] { okClicked(); });
  QObject::connect(mImpl->mCancelButton, &QPushButton::clicked, dialog, [this] { cancelClicked(); });
  // Closing the window by its title bar or Escape is a cancel.
  QObject::connect(dialog, &QDialog::rejected, dialog, [this] {
    if (mImpl->mCallback) callbackWithName(std::nullopt);
  });
  mImpl->mNameField->clear();
}

TYNameCallbackDialogController::~TYNameCallbackDialogController() { delete mImpl->window.data(); }

QDialog* TYNameCallbackDialogController::window() const { return mImpl->window.data(); }

void TYNameCallbackDialogController::modalPromptForName(const std::wstring& proposedName,
                                                        const std::wstring& messageText,
                                                        const std::wstring& okButtonTitle,
                                                        std::shared_ptr<void> namedObject, Callback_t callback) {
  QDialog* dialog = mImpl->window.data();
  // The dialog is gone when its parent was destroyed. The prompt then returns without calling
  // back, and the named object is released.
  if (!dialog) return;
  mImpl->mNamedObject = std::move(namedObject);
  mImpl->mCallback = std::move(callback);
  mImpl->mNameField->setText(ak::ToQString(proposedName));
  mImpl->mNameField->selectAll();
  mImpl->mMessageText->setText(ak::ToQString(messageText));
  mImpl->mOkButton->setText(ak::ToQString(okButtonTitle));
  mImpl->mCancelButton->setText(ak::ToQString(win::ResourceString(L"Tessy", L"cancel", __FILE__, __LINE__)));
  // Needed although textChanged is connected: setText emits it only when the text differs. A first
  // prompt with an empty proposal changes nothing, and the confirm button would stay enabled.
  controlTextDidChange();
  // Centred over the main window.
  dialog->adjustSize();
  if (QWidget* main = mImpl->mainWindow.data()) {
    // A frame at x 100 with width 800 and a dialog 300 wide give 100 + 400 - 150 = 550 - 200 =
    // 350.
    const QRect frame = main->frameGeometry();
    dialog->move(frame.x() + frame.width() / 2 - dialog->width() / 2,
                 frame.y() + frame.height() / 2 - dialog->height() / 2);
  }
  dialog->exec();
}

void TYNameCallbackDialogController::controlTextDidChange() {
  mImpl->mOkButton->setEnabled(!mImpl->mNameField->text().isEmpty());
}

void TYNameCallbackDialogController::okClicked() {
  const QString name = mImpl->mNameField->text();
  // Reached by a direct call, as the button is disabled for an empty field. The dialog stays open
  // and the callback stays pending.
  if (name.isEmpty()) {
    win::Log(L"WARNING: TYNameCallbackDialogController attempted to callback with an empty name. We attempt to guard "
             L"against this.");
    return;
  }
  callbackWithName(ak::ToWString(name));
}

void TYNameCallbackDialogController::cancelClicked() { callbackWithName(std::nullopt); }

void TYNameCallbackDialogController::callbackWithName(const std::optional<std::wstring>& name) {
  // Taken first, so that closing the window (which rejects) calls back no second time.
  Callback_t callback = std::move(mImpl->mCallback);
  std::shared_ptr<void> named = std::move(mImpl->mNamedObject);
  mImpl->mCallback = nullptr;
  // After Escape this runs from within the rejected signal and emits it once more; the emptied
  // mCallback stops the recursion there.
  if (mImpl->window) mImpl->window->done(name ? QDialog::Accepted : QDialog::Rejected);
  if (callback) callback(named, name);
}
