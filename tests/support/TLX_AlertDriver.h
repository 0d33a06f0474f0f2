// Answers the alerts of a user-interface test the way a user would: waits on the main
// thread for the next message box to come up, notes what it shows and presses one of its
// buttons. Test files only (brings the Qt headers).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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
// without a button; -3: only looks) within `limitMs`; notes what it showed in `seen`.
inline void AnswerNextAlert(std::shared_ptr<SeenAlert_t> seen, int index, int limitMs = 5000) {
  auto* poll = new QTimer;
  auto waited = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, seen, index, waited, limitMs] {
    *waited += 5;
    QMessageBox* box = VisibleMessageBox();
    if (!box) {
      if (*waited > limitMs) poll->deleteLater();
      return;
    }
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

}  // namespace tlx::test
