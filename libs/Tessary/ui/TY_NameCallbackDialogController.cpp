/*
 * Asks for a name in an application-modal dialog and hands the answer to a callback instead of
 * returning it. The constructor builds the dialog once; modalPromptForName then fills in the
 * texts, centres it over the main window and runs it. OK, Cancel and Escape meet in
 * callbackWithName, which closes the dialog and passes on the name or nullopt. A close by the
 * window manager bypasses that function, so a caller cannot count on the callback after every
 * prompt.
 */
#include "TY_NameCallbackDialogController.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

#include "AK_ChildWindows.h"
#include "AK_Geometry.h"
#include "AK_Qt.h"
#include "WIN_Desktop.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace ty_name_callback_dialog {

// The dialog's window: Escape is the Cancel button, and every close (the buttons' or the
// window manager's) is reported once to the controller.
class Dialog_t : public QDialog {
 public:
  std::function<void()> onEscape;
  std::function<void()> onClose;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      if (onEscape) onEscape();
      return;
    }
    QDialog::keyPressEvent(event);
  }
  // Closing by the window manager: the modal run ends without an answer.
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    done(QDialog::Rejected);
  }
 public:
  void done(int result) override {
    // Reported while the dialog still shows, before the base class hides it. A further done() on
    // the hidden dialog finds isVisible() false and reports nothing.
    if (isVisible() && onClose) onClose();
    QDialog::done(result);
  }
};

}  // namespace ty_name_callback_dialog

struct TYNameCallbackDialogController::Impl_t {
  QPointer<QWidget> givenMainWindow;
  QPointer<QWidget> mainWindow;  // the one the running prompt stands over
  QPointer<ty_name_callback_dialog::Dialog_t> window;
  // These four are children of the dialog and valid only while `window` is not null.
  QLineEdit* mNameField = nullptr;
  QLabel* mMessageText = nullptr;
  QPushButton* mOkButton = nullptr;
  QPushButton* mCancelButton = nullptr;
  std::shared_ptr<void> mNamedObject;
  Callback_t mCallback;
};

TYNameCallbackDialogController::TYNameCallbackDialogController(QWidget* mainWindow)
    : mImpl(std::make_unique<Impl_t>()) {
  mImpl->givenMainWindow = mainWindow ? mainWindow->window() : nullptr;
  auto* dialog = new ty_name_callback_dialog::Dialog_t;
  dialog->setObjectName(QStringLiteral("TYNameCallbackDialog"));
  dialog->setWindowModality(Qt::ApplicationModal);
  mImpl->window = dialog;
  auto* layout = new QVBoxLayout(dialog);
  mImpl->mMessageText = new QLabel(dialog);
  mImpl->mMessageText->setObjectName(QStringLiteral("mMessageText"));
  mImpl->mMessageText->setWordWrap(true);
  // The question stands on a raised background, apart from the field below it.
  mImpl->mMessageText->setFrameShape(QFrame::StyledPanel);
  mImpl->mMessageText->setFrameShadow(QFrame::Raised);
  mImpl->mMessageText->setMargin(4);
  mImpl->mNameField = new QLineEdit(dialog);
  mImpl->mNameField->setObjectName(QStringLiteral("mNameField"));
  mImpl->mNameField->setMinimumWidth(280);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  mImpl->mCancelButton = new QPushButton(dialog);
  mImpl->mCancelButton->setObjectName(QStringLiteral("mCancelButton"));
  // An auto-default button becomes the default when it gets the focus; without this, Return could
  // press Cancel instead of OK.
  mImpl->mCancelButton->setAutoDefault(false);
  mImpl->mOkButton = new QPushButton(dialog);
  mImpl->mOkButton->setObjectName(QStringLiteral("mOkButton"));
  mImpl->mOkButton->setDefault(true);
  buttons->addWidget(mImpl->mCancelButton);
  buttons->addWidget(mImpl->mOkButton);
  layout->addWidget(mImpl->mMessageText);
  layout->addWidget(mImpl->mNameField);
  layout->addLayout(buttons);
  // The lambdas hold a bare `this`. That works because the destructor deletes the dialog, and the
  // connections with it, while mImpl still exists.
  QObject::connect(mImpl->mNameField, &QLineEdit::textChanged, dialog, [this] { controlTextDidChange(); });
  QObject::connect(mImpl->mOkButton, &QPushButton::clicked, dialog, [this] { okClicked(); });
  QObject::connect(mImpl->mCancelButton, &QPushButton::clicked, dialog, [this] { cancelClicked(); });
  dialog->onEscape = [this] { cancelClicked(); };
  dialog->onClose = [this] { windowWillClose(); };
  mImpl->mNameField->clear();
}

TYNameCallbackDialogController::~TYNameCallbackDialogController() { delete mImpl->window.data(); }

QDialog* TYNameCallbackDialogController::window() const { return mImpl->window.data(); }

void TYNameCallbackDialogController::modalPromptForName(const std::wstring& proposedName,
                                                        const std::wstring& messageText,
                                                        const std::wstring& okButtonTitle,
                                                        std::shared_ptr<void> namedObject, Callback_t callback) {
  QDialog* dialog = mImpl->window.data();
  // If the dialog is gone, the callback is dropped without being called.
  if (!dialog) return;
  mImpl->mNamedObject = std::move(namedObject);
  mImpl->mCallback = std::move(callback);
  mImpl->mNameField->setText(ak::ToQString(proposedName));
  mImpl->mNameField->selectAll();
  mImpl->mMessageText->setText(ak::ToQString(messageText));
  mImpl->mOkButton->setText(ak::ToQString(okButtonTitle));
  mImpl->mCancelButton->setText(ak::ToQString(win::ResourceString(L"Tessy", L"cancel", __FILE__, __LINE__)));
  // Needed besides the textChanged signal, which is not sent when the text stays the same: on a
  // first prompt with an empty proposal the field was empty already, and OK would stay enabled.
  controlTextDidChange();
  // The new texts can change the size, so this comes before the centring that reads it.
  dialog->adjustSize();
  // Centred over the main window: its origin plus half its size minus half the dialog's.
  QWidget* main = mImpl->givenMainWindow.data();
  if (!main) main = static_cast<QWidget*>(win::MainWindow());
  if (main) main = main->window();
  // Remembered so that windowWillClose detaches the dialog from the same window it was attached
  // to, even if another has become the main window meanwhile.
  mImpl->mainWindow = main;
  if (main) {
    const ak::Rect_t mainFrame = ak::Frame(main);
    const ak::Rect_t own = ak::Frame(dialog);
    // For example, a main window at (100, 100) of 800 by 600 and a dialog of 300 by 120 give (350,
    // 340).
    ak::SetFrameOrigin(dialog, {mainFrame.origin.x + mainFrame.size.width / 2 - own.size.width / 2,
                                mainFrame.origin.y + mainFrame.size.height / 2 - own.size.height / 2});
    ak::AddChildWindow(main, dialog);
  }
  // Blocks until the dialog closes. OK and Cancel are handled inside this call, so their callback
  // has already run when it returns.
  dialog->exec();
}

void TYNameCallbackDialogController::controlTextDidChange() {
  mImpl->mOkButton->setEnabled(!mImpl->mNameField->text().isEmpty());
}

void TYNameCallbackDialogController::okClicked() {
  const QString name = mImpl->mNameField->text();
  // The dialog stays open and the callback is kept, so the user can still answer.
  if (name.isEmpty()) {
    win::Log(L"WARNING: TYNameCallbackDialogController attempted to callback with an empty name. We attempt to guard "
             L"against this.");
    return;
  }
  callbackWithName(ak::ToWString(name));
}

void TYNameCallbackDialogController::cancelClicked() { callbackWithName(std::nullopt); }

void TYNameCallbackDialogController::windowWillClose() {
  if (mImpl->mainWindow && mImpl->window) ak::RemoveChildWindow(mImpl->mainWindow.data(), mImpl->window.data());
}

void TYNameCallbackDialogController::callbackWithName(const std::optional<std::wstring>& name) {
  // The window closes first (which ends the modal run); then the callback runs, and the named
  // object is released after it.
  Callback_t callback = std::move(mImpl->mCallback);
  // Both members are emptied before the dialog closes, so a repeated call finds no callback and a
  // prompt is answered at most once. A moved-from std::function is not guaranteed to be empty,
  // hence the explicit reset on the next line.
  std::shared_ptr<void> named = std::move(mImpl->mNamedObject);
  mImpl->mCallback = nullptr;
  if (mImpl->window) mImpl->window->done(name ? QDialog::Accepted : QDialog::Rejected);
  if (callback) callback(named, name);
  named.reset();
}
