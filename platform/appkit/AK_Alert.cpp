/*
 * Builds a message box from the alert's stored texts, style and button titles, shows it, and turns
 * the way it ended into a result code. The blocking run and the sheet calls both go through
 * Build(), which makes the box and a fresh Shown_t for its slots to record the answer in. The
 * blocking run waits on the ended flag there; a sheet reads the code when the box finishes and
 * passes it to its handler. mShown holds one showing at a time, and setters called during it do
 * not change the box on screen.
 */
#include "AK_Alert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "AK_Application.h"
#include "AK_Modal.h"
#include "AK_Qt.h"
#include "AK_Window.h"
#include "BASE_Exception.h"
#include "BASE_System.h"
#include "FND_MainThreadCall.h"
#include "FND_RunLoop.h"

namespace ak {

// The alert while it is shown.
struct Alert_t::Shown_t {
  // Turns null by itself when Qt destroys the box, for example together with its parent widget.
  QPointer<QMessageBox> box;
  // In the order of mButtons, so that a button's position here is the index CodeOfButton() takes.
  std::vector<QAbstractButton*> buttons;
  bool ended = false;
  // Stays at this value when the box finishes without a recorded click.
  long code = kModalResponseStop;
};

std::shared_ptr<Alert_t> Alert_t::Make() { return std::shared_ptr<Alert_t>(new Alert_t); }

std::shared_ptr<Alert_t> Alert_t::MakeLegacy(const std::optional<std::wstring>& messageText,
                                             const std::optional<std::wstring>& defaultTitle,
                                             const std::optional<std::wstring>& alternateTitle,
                                             const std::optional<std::wstring>& otherTitle,
                                             const std::optional<std::wstring>& informativeText) {
  auto alert = Make();
  alert->mLegacy = true;
  alert->mMessageText = messageText.value_or(std::wstring());
  alert->mInformativeText = informativeText.value_or(std::wstring());
  alert->mButtons.push_back(defaultTitle.value_or(std::wstring()));
  // mLegacyCodes grows in step with mButtons. With a default and an other title but no alternate,
  // the codes are {1, -1}, so the second button gives kAlertOtherReturn and not the alternate's 0.
  alert->mLegacyCodes.push_back(kAlertDefaultReturn);
  if (alternateTitle && !alternateTitle->empty()) {
    alert->mButtons.push_back(*alternateTitle);
    alert->mLegacyCodes.push_back(kAlertAlternateReturn);
  }
  if (otherTitle && !otherTitle->empty()) {
    alert->mButtons.push_back(*otherTitle);
    alert->mLegacyCodes.push_back(kAlertOtherReturn);
  }
  return alert;
}

Alert_t::~Alert_t() {
  if (mShown && mShown->box) delete mShown->box.data();
}

void Alert_t::addButtonWithTitle(const std::wstring& title) { mButtons.push_back(title); }

// Follows the same rule as Build(): an empty title means OK, and an alert without buttons still
// has one.
std::vector<std::wstring> Alert_t::buttonTitles() const {
  std::vector<std::wstring> titles;
  for (const auto& title : mButtons) {
    titles.push_back(title.empty() ? ToWString(QMessageBox::tr("OK")) : title);
  }
  if (titles.empty()) titles.push_back(ToWString(QMessageBox::tr("OK")));
  return titles;
}

long Alert_t::CodeOfButton(int index) const {
  // A button added to a legacy alert through addButtonWithTitle() has no entry in mLegacyCodes, so
  // its index falls outside and gives kModalResponseStop.
  if (mLegacy) return index >= 0 && index < static_cast<int>(mLegacyCodes.size()) ? mLegacyCodes[index] : kModalResponseStop;
  return kAlertFirstButtonReturn + index;
}

void Alert_t::LogFailedDisplay(const char* reason) const {
  std::wstring line = L"An alert could not be shown (";
  line += std::wstring(reason, reason + std::char_traits<char>::length(reason));
  line += L"): \"" + mMessageText + L"\"";
  if (!mInformativeText.empty()) line += L" \"" + mInformativeText + L"\"";
  base::system::Log(1, line);
  base::except::StreamTextToDebugServer(line);
}

QWidget* Alert_t::Build(QWidget* parent) {
  // Replacing an alert still on screen closes it without an answer.
  if (mShown && mShown->box) delete mShown->box.data();
  // The previous box has to be deleted before this assignment frees its Shown_t, because the box's
  // slots hold a raw pointer to it.
  mShown = std::make_unique<Shown_t>();
  auto* box = new QMessageBox(parent);
  mShown->box = box;
  // Both texts are shown as they stand: they carry file and device names, whose tags must
  // not be drawn or made into links. The box's format covers only the message text; the
  // informative label, made with its text, would guess the format from it.
  box->setTextFormat(Qt::PlainText);
  box->setText(ToQString(mMessageText));
  box->setInformativeText(ToQString(mInformativeText));
  if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    informative->setTextFormat(Qt::PlainText);
  }
  switch (mStyle) {
    case AlertStyle_t::Critical: box->setIcon(QMessageBox::Critical); break;
    case AlertStyle_t::Informational: box->setIcon(QMessageBox::Information); break;
    case AlertStyle_t::Warning: box->setIcon(QMessageBox::Warning); break;
  }
  std::vector<std::wstring> titles = mButtons;
  if (titles.empty()) titles.push_back(std::wstring());
  for (const auto& title : titles) {
    QAbstractButton* button = title.empty() ? static_cast<QAbstractButton*>(box->addButton(QMessageBox::Ok))
                                            : box->addButton(ToQString(title), QMessageBox::ActionRole);
    mShown->buttons.push_back(button);
  }
  if (auto* first = qobject_cast<QPushButton*>(mShown->buttons.front())) box->setDefaultButton(first);
  mSuppressionChecked = false;
  if (mShowsSuppressionButton) box->setCheckBox(new QCheckBox(QMessageBox::tr("Do not show this message again")));
  Shown_t* shown = mShown.get();
  // The box is the context object, so the connection ends with it. The destructor deletes the box,
  // which is why capturing a plain `this` works.
  QObject::connect(box, &QMessageBox::buttonClicked, box, [this, shown, box](QAbstractButton* button) {
    // The first answer counts; later clicks change neither the code nor the check box state.
    if (shown->ended) return;
    if (box->checkBox()) mSuppressionChecked = box->checkBox()->isChecked();
    for (size_t i = 0; i < shown->buttons.size(); ++i) {
      // On a normal alert the third button has i = 2 and gives 1000 + 2 = kAlertThirdButtonReturn.
      if (shown->buttons[i] == button) shown->code = CodeOfButton(static_cast<int>(i));
    }
    shown->ended = true;
    WakeModalRuns();
  });
  QObject::connect(box, &QDialog::finished, box, [this, shown, box](int) {
    // After a click the state has been taken already; this covers a box that finishes without one.
    if (!shown->ended && box->checkBox()) mSuppressionChecked = box->checkBox()->isChecked();
    shown->ended = true;
    WakeModalRuns();
  });
  return box;
}

long Alert_t::runModal() {
  if (fnd::RunLoop_t::Main().IsCurrent()) return RunOnMainThread();
  long code = kModalResponseAbort;
  // The lambda holds a reference of its own to the alert, while `code` can be captured by
  // reference because this thread waits for the call.
  auto self = shared_from_this();
  fnd::CallOnMainThreadAndWait([&code, self] { code = self->RunOnMainThread(); });
  return code;
}

long Alert_t::RunOnMainThread() {
  if (!Application_t::CanShowUserInterface()) {
    LogFailedDisplay("no user interface in this process");
    return kModalResponseAbort;
  }
  auto self = shared_from_this();  // alive while it is shown
  QWidget* box = Build(nullptr);
  Shown_t* shown = mShown.get();
  box->setWindowModality(Qt::ApplicationModal);
  BringToFront(box);
  const bool answered = RunModalUntil([shown] { return shown->ended; }, mTimeout);
  long code = shown->code;
  // An unanswered run does not report the initial kModalResponseStop: a set time limit gives
  // kModalResponseTimedOut, no limit gives kModalResponseAbort.
  if (!answered) code = mTimeout ? kModalResponseTimedOut : kModalResponseAbort;
  if (mShown.get() == shown) {
    delete shown->box.data();
    mShown.reset();
  }
  return code;
}

void Alert_t::beginSheetModalForWindow(Window_t* window, std::function<void(long)> handler) {
  beginSheetModalForWidget(WidgetOf(window), std::move(handler));
}

void Alert_t::beginSheetModalForWidget(QWidget* parent, std::function<void(long)> handler) {
  BASE_ASSERT(fnd::RunLoop_t::Main().IsCurrent());
  if (!Application_t::CanShowUserInterface()) {
    LogFailedDisplay("no user interface in this process");
    // Posted instead of called here, so the handler runs after this method has returned, as it
    // does for a sheet that was shown.
    if (handler) fnd::RunLoop_t::Main().Post([handler] { handler(kModalResponseAbort); });
    return;
  }
  auto* box = static_cast<QMessageBox*>(Build(parent));
  box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  Shown_t* shown = mShown.get();
  auto self = shared_from_this();  // alive until the sheet has ended
  // Connected after the slot Build() put on the same signal. Qt calls slots in the order of
  // connection, so the check box state is stored before the handler can ask for it.
  QObject::connect(box, &QDialog::finished, box, [self, shown, handler](int) {
    // Copied first, since the reset below frees `shown`.
    const long code = shown->code;
    if (self->mShown.get() == shown) {
      // This slot runs inside the box's own signal, so deleting the box at once would destroy the
      // sender while it is still emitting. Its deletion later also drops the connection and the
      // reference in `self`.
      shown->box->deleteLater();
      self->mShown.reset();
    }
    // Called last, when mShown is already cleared, so the handler can show the same alert again
    // without Build() finding the old box.
    if (handler) handler(code);
  });
  box->open();
}

// A null value removes the key, which then reads like one that was never set.
void Alert_t::setAssociatedObject(const std::string& key, std::shared_ptr<void> value) {
  std::lock_guard<std::mutex> lock(mAssociatedLock);
  if (value) {
    mAssociated[key] = std::move(value);
  } else {
    mAssociated.erase(key);
  }
}

// The shared pointer is copied under the lock, so the caller's value stays alive even if another
// thread replaces the entry right afterwards.
std::shared_ptr<void> Alert_t::associatedObject(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mAssociatedLock);
  auto it = mAssociated.find(key);
  return it == mAssociated.end() ? nullptr : it->second;
}

QWidget* Alert_t::window() const { return mShown ? mShown->box.data() : nullptr; }

bool Alert_t::isKeyWindow() const {
  QWidget* box = window();
  return box && box->isVisible() && QApplication::activeWindow() == box;
}

}  // namespace ak
