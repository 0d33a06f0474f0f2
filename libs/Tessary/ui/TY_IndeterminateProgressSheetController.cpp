#include "TY_IndeterminateProgressSheetController.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "AK_Qt.h"

IndeterminateProgressSheetIntf_t::~IndeterminateProgressSheetIntf_t() = default;

namespace ty_progress_sheet {

// The sheet has no button to answer: Escape and the window's close button (which both ask
// the dialog to reject) leave it up, so that it stays over its window until endSheet while
// the work runs.
class Sheet_t : public QDialog {
 public:
  explicit Sheet_t(QWidget* parent) : QDialog(parent, Qt::Sheet) {}
  void reject() override {}
};

}  // namespace ty_progress_sheet

struct TYIndeterminateProgressSheetController::Impl_t {
  std::wstring message;
  bool showProgress = true;
  QPointer<QDialog> sheet;
  QLabel* label = nullptr;
  QProgressBar* bar = nullptr;

  // The sheet is made for the window it is shown over, since a sheet belongs to its window.
  void Make(QWidget* parent) {
    delete sheet.data();
    sheet = new ty_progress_sheet::Sheet_t(parent);
    sheet->setObjectName(QStringLiteral("TYIndeterminateProgressSheet"));
    auto* layout = new QVBoxLayout(sheet);
    label = new QLabel(ak::ToQString(message), sheet);
    label->setWordWrap(true);
    bar = new QProgressBar(sheet);
    bar->setRange(0, 0);  // indeterminate
    bar->setTextVisible(false);
    bar->setVisible(showProgress);
    layout->addWidget(label);
    layout->addWidget(bar);
    sheet->setMinimumWidth(360);
  }
};

TYIndeterminateProgressSheetController::TYIndeterminateProgressSheetController(const std::wstring& message)
    : mImpl(std::make_unique<Impl_t>()) {
  mImpl->message = message;
}

TYIndeterminateProgressSheetController::~TYIndeterminateProgressSheetController() { delete mImpl->sheet.data(); }

std::wstring TYIndeterminateProgressSheetController::messageStr() const { return mImpl->message; }

void TYIndeterminateProgressSheetController::setMessageStr(const std::wstring& message) {
  mImpl->message = message;
  if (mImpl->sheet) mImpl->label->setText(ak::ToQString(message));
}

bool TYIndeterminateProgressSheetController::showProgress() const { return mImpl->showProgress; }

void TYIndeterminateProgressSheetController::setShowProgress(bool show) {
  mImpl->showProgress = show;
  if (mImpl->sheet) mImpl->bar->setVisible(show);
}

void TYIndeterminateProgressSheetController::beginSheetForWindow(ak::Window_t* window) {
  QWidget* parent = ak::WidgetOf(window);
  if (parent) parent = parent->window();
  mImpl->Make(parent);
  mImpl->sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  mImpl->sheet->open();
}

void TYIndeterminateProgressSheetController::endSheet() {
  if (!mImpl->sheet) return;
  mImpl->sheet->hide();
  mImpl->sheet->deleteLater();
  mImpl->sheet.clear();
}

bool TYIndeterminateProgressSheetController::isShown() const { return mImpl->sheet && mImpl->sheet->isVisible(); }
