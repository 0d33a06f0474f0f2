// Answers the alerts of a user-interface test the way a user would: waits on the main
// thread for the next message box to come up, notes what it shows and presses one of its
// buttons. Test files only (brings the Qt headers).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace tlx::test {

struct SeenAlert_t {
  bool seen = false;
  std::wstring message;
  std::wstring informative;
  // True when the informative text is read as markup (tags drawn, links live) rather than
  // shown as it stands.
  bool informativeAsMarkup = false;
  std::vector<std::wstring> buttons;  // titles, in the order shown
  int defaultIndex = -1;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The message box on screen, if any.
inline QMessageBox* VisibleMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  }
  return nullptr;
}

inline void Describe(QMessageBox* box, SeenAlert_t& seen) {
  seen.seen = true;
  seen.message = box->text().toStdWString();
  seen.informative = box->informativeText().toStdWString();
  seen.informativeAsMarkup = false;
  if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    seen.informativeAsMarkup = label->textFormat() == Qt::RichText ||
                               (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  }
  seen.icon = box->icon();
  seen.buttons.clear();
  seen.defaultIndex = -1;
  const auto buttons = box->buttons();
  for (int i = 0; i < buttons.size(); ++i) {
    seen.buttons.push_back(buttons[i]->text().toStdWString());
    if (buttons[i] == box->defaultButton()) seen.defaultIndex = i;
  }
}

// Presses button `index` of the next message box (-1: the default button; -2: closes it
// without a button; -3: only looks) that comes up within `limitMs` of wall time; notes what
// it showed in `seen`. The limit is checked before anything else on each turn, so a poll
// that waited for an alert that did not come can never answer a later alert, however late
// a loaded machine runs its timer.
inline void AnswerNextAlert(std::shared_ptr<SeenAlert_t> seen, int index, int limitMs = 5000) {
  auto* poll = new QTimer;
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, [poll, seen, index, started, limitMs] {
    if (started->elapsed() > limitMs) {
      poll->stop();
      poll->deleteLater();
      return;
    }
    QMessageBox* box = VisibleMessageBox();
    if (!box) return;
    poll->stop();
    poll->deleteLater();
    Describe(box, *seen);
    if (index == -2) {
      box->reject();
    } else if (index == -1) {
      if (box->defaultButton()) box->defaultButton()->click();
    } else if (index >= 0 && index < box->buttons().size()) {
      box->buttons()[index]->click();
    }
  });
  poll->start(5);
}

// A listener of a test program: an application-modal message box that has waited `limitMs`
// for an answer fails the running test and is closed, so an alert no test expected cannot
// hold the program for ever. Appended once per program to GoogleTest's listeners.
class UnansweredAlertGuard_t : public ::testing::EmptyTestEventListener {
 public:
  explicit UnansweredAlertGuard_t(int limitMs) : mLimitMs(limitMs) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    mTimer = new QTimer;
    QObject::connect(mTimer, &QTimer::timeout, [this] { Check(); });
    mTimer->start(250);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    delete mTimer;
    mTimer = nullptr;
    mBox = nullptr;
  }

 private:
  void Check() {
    QMessageBox* box = VisibleMessageBox();
    if (box == nullptr || box->windowModality() != Qt::ApplicationModal) {
      mBox = nullptr;
      return;
    }
    if (box != mBox) {
      mBox = box;
      mSince.start();
      return;
    }
    if (mSince.elapsed() < mLimitMs) return;
    ADD_FAILURE() << "An alert waited " << mLimitMs / 1000 << " s for an answer: \"" << box->text().toStdString()
                  << "\" (" << box->informativeText().toStdString() << ")";
    mBox = nullptr;
    box->reject();
  }

  int mLimitMs;
  QTimer* mTimer = nullptr;
  QPointer<QMessageBox> mBox;
  QElapsedTimer mSince;
};

}  // namespace tlx::test
