/*
 * Builds the one progress window in code and brings text and progress changes to the main thread.
 * Those setters wait for their lambda to finish, which is why it can capture arguments by
 * reference. The bar's range alone tells its two modes apart: 0..100 shows a value and 0..0 is
 * busy. mProgress keeps the last value across a busy spell. Cancel only sets the finished flag and
 * aborts the modal run; closing the window is left to the caller.
 */
#include "GUI_ProgressDialogController.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "AK_Modal.h"
#include "AK_Qt.h"
#include "AK_Window.h"
#include "FND_MainThreadCall.h"
#include "FND_RunLoop.h"

namespace gui_progress_dialog_controller {

// Guards the static pointer in sharedController, both for reading and for creation.
std::mutex gCreateLock;

}  // namespace gui_progress_dialog_controller

ProgressDialogController& ProgressDialogController::sharedController() {
  // Made on first call, on the main thread (its window lives there), never destroyed.
  // The lock is not held across the hop: the main thread may be asking at the same time.
  static ProgressDialogController* shared = nullptr;
  if (!fnd::RunLoop_t::Main().IsCurrent()) {
    {
      std::lock_guard<std::mutex> lock(gui_progress_dialog_controller::gCreateLock);
      if (shared) return *shared;
    }
    // The nested call takes the main-thread path and creates the instance; this thread then goes
    // on to the lock below and finds it.
    fnd::CallOnMainThreadAndWait([] { sharedController(); });
  }
  std::lock_guard<std::mutex> lock(gui_progress_dialog_controller::gCreateLock);
  // The lock stays held through the constructor and std::mutex is not recursive, so the
  // constructor must not call sharedController.
  if (!shared) shared = new ProgressDialogController;
  return *shared;
}

ProgressDialogController::ProgressDialogController() {
  // The window of the layout "ProgressDialog", built in code.
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("ProgressDialog"));
  auto* layout = new QGridLayout(content);
  mTextfield1 = new QLabel(content);
  mTextfield2 = new QLabel(content);
  mProgressIndicator = new QProgressBar(content);
  mProgressIndicator->setRange(0, 100);
  mProgressIndicator->setTextVisible(false);
  mProgressIndicator->setFixedWidth(300);
  mCancelButton = new QPushButton(ak::ToQString(L"Cancel"), content);
  // Both labels span the two columns, while the bar and the button share the row below.
  layout->addWidget(mTextfield1, 0, 0, 1, 2);
  layout->addWidget(mTextfield2, 1, 0, 1, 2);
  layout->addWidget(mProgressIndicator, 2, 0, Qt::AlignLeft);
  layout->addWidget(mCancelButton, 2, 1);
  // The lambda holds a bare `this`, which works because the single instance is never deleted.
  QObject::connect(mCancelButton, &QPushButton::clicked, [this] { abortProgress(); });
  mWindow = std::make_unique<ak::Window_t>(content);
  mIsFinished = false;
  mShowProgress = false;
  windowDidLoad();
}

ProgressDialogController::~ProgressDialogController() = default;

void ProgressDialogController::windowDidLoad() {
  mTextfield1->setText(QString());
  mTextfield2->setText(QString());
  // The bar's width beside the button, kept for showCancel to restore.
  mProgressWidthWithButton = static_cast<float>(mProgressIndicator->width());
}

ak::Window_t& ProgressDialogController::window() { return *mWindow; }

// An index other than the three line constants changes nothing.
void ProgressDialogController::setTitle(const std::wstring& text, int index) {
  fnd::CallOnMainThreadAndWait([&] {
    if (index == kFirstLine) {
      mTextfield1->setText(ak::ToQString(text));
    } else if (index == kSecondLine || index == kSecondLineToo) {
      mTextfield2->setText(ak::ToQString(text));
    }
  });
}

std::wstring ProgressDialogController::title() const { return ak::ToWString(mTextfield2->text()); }

void ProgressDialogController::setProgress(int progress) {
  fnd::CallOnMainThreadAndWait([&] {
    // Compared on the main thread, so concurrent callers take turns. mProgress starts at 0, so a
    // first call with 0 leaves the bar and the update count alone.
    if (progress == mProgress) return;
    mProgress = progress;
    mProgressIndicator->setValue(progress);
    ++mBarUpdates;
  });
}

int ProgressDialogController::progress() const { return mProgress; }

void ProgressDialogController::hideProgressText() { mTextfield2->setVisible(false); }
void ProgressDialogController::showProgressText() { mTextfield2->setVisible(true); }

bool ProgressDialogController::isIndeterminate() const {
  return mProgressIndicator->minimum() == 0 && mProgressIndicator->maximum() == 0;
}

void ProgressDialogController::StartIndefinite(bool hideText) {
  // A start while already busy changes nothing, not even the text's visibility.
  if (isIndeterminate()) return;
  // A range of 0..0 is Qt's busy bar; it animates by itself.
  mProgressIndicator->setRange(0, 0);
  if (hideText) hideProgressText();
}

void ProgressDialogController::startIndefiniteProgress() { StartIndefinite(true); }
void ProgressDialogController::startIndefiniteProgressShowAllText() { StartIndefinite(false); }

void ProgressDialogController::startIndefiniteProgressAndClearText() {
  setTitle(std::wstring(), kFirstLine);
  setTitle(std::wstring(), kSecondLine);
  startIndefiniteProgressShowAllText();
}

void ProgressDialogController::stopIndefiniteProgress() {
  mProgressIndicator->setRange(0, 100);
  // Going to 0..0 resets a bar whose value lies outside that range, so the last progress, say 40,
  // is put back.
  mProgressIndicator->setValue(mProgress);
  showProgressText();
}

void ProgressDialogController::hideCancel() {
  mCancelButton->setVisible(false);
  // Without the button the bar takes the second label's current width, which spans both columns.
  mProgressIndicator->setFixedWidth(mTextfield2->width());
}

void ProgressDialogController::showCancel() {
  mProgressIndicator->setFixedWidth(static_cast<int>(mProgressWidthWithButton));
  mCancelButton->setVisible(true);
}

void ProgressDialogController::enableCancel() { mCancelButton->setEnabled(true); }
void ProgressDialogController::disableCancel() { mCancelButton->setEnabled(false); }

void ProgressDialogController::abortProgress() {
  // Stays true until setIsFinished(false) is called, so a caller clears it before another run.
  mIsFinished = true;
  ak::AbortModal();
}
