/*
 * Builds the widgets of the export page and carries out what the page controller asks of them:
 * texts, cells, progress, stage changes, the error sheet and the folder panel. User input goes the
 * other way, from button clicks to the controller. The settings and finish stages are made here,
 * while the progress stage comes from the navigation frame, whose container shows one of the three
 * at a time. The stages are owned outside that container, so they must be taken out of it before
 * it is destroyed.
 */
#include "CW_ExportView.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "AK_Alert.h"
#include "AK_Autoresizing.h"
#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CW_ExportUploadNavViewController.h"
#include "CW_ExportViewController.h"
#include "CW_MovieSavePanels.h"
#include "GUI_ContainerView.h"
#include "GUI_PhotoBox.h"
#include "GUI_SmartAlert.h"

namespace cw_export_view {

QString ViewText(const char* key) {
  return QString::fromStdString(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}
QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// One matrix: a row of checkable cells, one checked at a time.
struct Matrix_t {
  // The row widget is the Qt parent of both the group and the cells; these pointers only refer to
  // them.
  QWidget* row = nullptr;
  QButtonGroup* group = nullptr;
  std::vector<QPushButton*> cells;
};

void FillMatrix(Matrix_t& matrix, const std::vector<ExportPageViewsIntf_t::Cell_t>& cells,
                const std::function<void(long)>& clicked) {
  // Old cells leave the group and are deleted, which also takes them out of the row's layout.
  // Pointers to them from before the refill are then no longer valid.
  for (QPushButton* cell : matrix.cells) {
    matrix.group->removeButton(cell);
    delete cell;
  }
  matrix.cells.clear();
  // The cast relies on the row having been given a QHBoxLayout, as the ExportView constructor does
  // for both rows.
  auto* layout = static_cast<QHBoxLayout*>(matrix.row->layout());
  for (const auto& described : cells) {
    auto* cell = new QPushButton(Q(described.title), matrix.row);
    cell->setCheckable(true);
    cell->setChecked(described.on);
    cell->setEnabled(described.enabled);
    cell->setToolTip(Q(described.toolTip));
    cell->setProperty("tag", static_cast<qlonglong>(described.tag));
    // The cells' titles: the system font at 13 points.
    QFont font = cell->font();
    font.setPointSize(13);
    cell->setFont(font);
    // The tag doubles as the group id. Qt treats an id of -1 as a request to pick one itself, so
    // that tag would not survive as the id; the click handler carries its own copy of the tag.
    matrix.group->addButton(cell, static_cast<int>(described.tag));
    layout->addWidget(cell);
    // Copied by value, because the description belongs to the caller's vector and may be gone when
    // the cell is clicked.
    const long tag = described.tag;
    QObject::connect(cell, &QPushButton::clicked, [clicked, tag] { clicked(tag); });
    matrix.cells.push_back(cell);
  }
}

}  // namespace cw_export_view

using namespace cw_export_view;

struct ExportView::Views_t {
  std::unique_ptr<QWidget> settings;
  QLabel* exportTitle = nullptr;
  QLabel* resolutionLabel = nullptr;
  QLabel* frameRateLabel = nullptr;
  Matrix_t resolution;
  Matrix_t frameRate;
  QLabel* supplementary = nullptr;
  QPushButton* start = nullptr;
  std::unique_ptr<QWidget> finish;
  QLabel* finishTitle = nullptr;
  QPushButton* done = nullptr;
  QPushButton* alt = nullptr;
  // Becomes null by itself when the dialog is deleted, and so also tells whether a folder panel
  // still exists.
  QPointer<QFileDialog> panel;
};

// The page is made first because the view keeps a reference to it; the page then takes ownership
// of the view.
std::unique_ptr<ExportViewController> ExportView::makePage(ExportPageHostIntf_t* host) {
  auto page = std::make_unique<ExportViewController>(host);
  page->setViews(std::make_unique<ExportView>(*page));
  return page;
}

ExportView::ExportView(ExportViewController& page)
    : mPage(page), mNav(std::make_unique<ExportUploadNavViewController>()), mViews(std::make_unique<Views_t>()) {
  Views_t& v = *mViews;
  // A press of the cancel button goes from the frame straight to the page controller, without
  // passing through this class.
  mNav->setDelegate(&mPage);

  v.settings = std::make_unique<QWidget>();
  v.settings->setObjectName(QStringLiteral("exportSettingsView"));
  auto* layout = new QVBoxLayout(v.settings.get());
  v.exportTitle = new QLabel(v.settings.get());
  QFont titleFont = v.exportTitle->font();
  titleFont.setPointSize(15);
  titleFont.setBold(true);
  v.exportTitle->setFont(titleFont);
  layout->addWidget(v.exportTitle);
  auto* grid = new QGridLayout;
  v.resolutionLabel = new QLabel(ViewText("info_resolution"), v.settings.get());
  v.frameRateLabel = new QLabel(ViewText("frame_rate"), v.settings.get());
  // Both rows get the same set-up, with no margins and an exclusive group, and stay empty until
  // the controller sends their cells.
  for (Matrix_t* matrix : {&v.resolution, &v.frameRate}) {
    matrix->row = new QWidget(v.settings.get());
    auto* row = new QHBoxLayout(matrix->row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    matrix->group = new QButtonGroup(matrix->row);
    matrix->group->setExclusive(true);
  }
  grid->addWidget(v.resolutionLabel, 0, 0, Qt::AlignRight);
  grid->addWidget(v.resolution.row, 0, 1, Qt::AlignLeft);
  grid->addWidget(v.frameRateLabel, 1, 0, Qt::AlignRight);
  grid->addWidget(v.frameRate.row, 1, 1, Qt::AlignLeft);
  layout->addLayout(grid);
  v.supplementary = new QLabel(v.settings.get());
  v.supplementary->setObjectName(QStringLiteral("supplementaryInfoLabel"));
  // Rich text allows single lines to be coloured, so whatever is put in here has to be escaped
  // first.
  v.supplementary->setTextFormat(Qt::RichText);
  v.supplementary->setWordWrap(true);
  layout->addWidget(v.supplementary);
  layout->addStretch(1);
  v.start = new QPushButton(v.settings.get());
  v.start->setObjectName(QStringLiteral("exportStartButton"));
  v.start->setDefault(true);
  layout->addWidget(v.start, 0, Qt::AlignRight);
  QObject::connect(v.start, &QPushButton::clicked, [this] { mPage.exportClicked(); });

  v.finish = std::make_unique<QWidget>();
  v.finish->setObjectName(QStringLiteral("finishView"));
  auto* finish = new QVBoxLayout(v.finish.get());
  finish->addStretch(1);
  v.finishTitle = new QLabel(v.finish.get());
  v.finishTitle->setAlignment(Qt::AlignCenter);
  v.finishTitle->setWordWrap(true);
  finish->addWidget(v.finishTitle);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  v.alt = new QPushButton(v.finish.get());
  v.done = new QPushButton(ViewText("done"), v.finish.get());
  buttons->addWidget(v.alt);
  buttons->addWidget(v.done);
  buttons->addStretch(1);
  finish->addLayout(buttons);
  finish->addStretch(1);
  QObject::connect(v.alt, &QPushButton::clicked, [this] { mPage.finishAltButtonClicked(); });
  // Each stage fills the container as it grows.
  for (QWidget* stage : {v.settings.get(), v.finish.get(), mNav->progressView()}) {
    ak::SetAutoresizingMask(stage, ak::kViewWidthSizable | ak::kViewHeightSizable);
  }
  QObject::connect(v.done, &QPushButton::clicked, [this] { mPage.doneClicked(); });
}

ExportView::~ExportView() {
  // The container deletes what it shows: take the stages back first.
  mViews->settings->setParent(nullptr);
  mViews->finish->setParent(nullptr);
  // A dialog still open could otherwise outlive the view and the page its answer goes to. If it
  // has already been deleted, the pointer reads null and nothing is done.
  if (mViews->panel) delete mViews->panel.data();
  // The frame goes after both stages have been detached, so its container has neither of them left
  // to delete.
  mNav.reset();
}

QWidget* ExportView::view() { return mNav->view(); }

void ExportView::setTitle(Title_t which, const std::wstring& text) {
  switch (which) {
    case Title_t::exportTitle:
      mViews->exportTitle->setText(Q(text));
      break;
    case Title_t::startButton:
      mViews->start->setText(Q(text));
      break;
    // This label belongs to the navigation frame, as does the progress stage it stands on.
    case Title_t::progressTitle:
      mNav->progressViewTitle()->setText(Q(text));
      break;
    case Title_t::finishTitle:
      mViews->finishTitle->setText(Q(text));
      break;
    case Title_t::finishAltButton:
      mViews->alt->setText(Q(text));
      break;
  }
}

void ExportView::setThumbnail(std::shared_ptr<const cg::Image_t> image) {
  // A null or empty image clears the thumbnail instead of leaving the previous video's picture up.
  if (!image || image->Empty()) {
    mNav->videoPhotoBox()->setImage(nullptr);
    return;
  }
  // This QImage constructor only borrows the pixel memory. The deep copy lets the thumbnail live
  // on after the source image is released; the stride is passed because rows may be wider than
  // their pixels.
  auto copy = std::make_shared<const QImage>(QImage(image->Data(), image->Width(), image->Height(), image->Stride(),
                                                    QImage::Format_ARGB32_Premultiplied)
                                                 .copy());
  mNav->videoPhotoBox()->setImage(copy);
}

void ExportView::setVideoName(const std::wstring& name) { mNav->videoNameField()->setText(Q(name)); }

void ExportView::setResolutionCells(const std::vector<Cell_t>& cells) {
  // The click brings back the tag of the cell, and the controller decides what follows from it.
  FillMatrix(mViews->resolution, cells, [this](long tag) { mPage.exportResolutionMatrixClicked(tag); });
}

void ExportView::setFrameRateCells(const std::vector<Cell_t>& cells) {
  FillMatrix(mViews->frameRate, cells, [this](long tag) { mPage.exportFrameRateMatrixClicked(tag); });
}

// Finds the widest size hint over both rows and gives that width to every cell: hints of 60, 84
// and 72 make all three 84 wide. It must follow the filling of the cells, since a refill makes new
// buttons without a fixed width.
void ExportView::equalizeCellWidths() {
  int width = 0;
  for (const Matrix_t* matrix : {&mViews->resolution, &mViews->frameRate}) {
    for (QPushButton* cell : matrix->cells) width = std::max(width, cell->sizeHint().width());
  }
  for (const Matrix_t* matrix : {&mViews->resolution, &mViews->frameRate}) {
    for (QPushButton* cell : matrix->cells) cell->setFixedWidth(width);
  }
}

void ExportView::setSupplementaryInfo(const std::vector<Line_t>& lines) {
  QStringList html;
  for (const Line_t& line : lines) {
    // Escaped before any markup is added, so a less-than sign or an ampersand in a line shows as
    // typed and does not break the label.
    const QString text = Q(line.text).toHtmlEscaped();
    html << (line.red ? QStringLiteral("<span style=\"color:#ff0000\">%1</span>").arg(text) : text);
  }
  // The lines are joined with breaks; an empty list clears the label.
  mViews->supplementary->setText(html.join(QStringLiteral("<br>")));
}

void ExportView::switchToView(View_t view) {
  QWidget* shown = nullptr;
  switch (view) {
    case View_t::settings:
      shown = mViews->settings.get();
      break;
    case View_t::progress:
      shown = mNav->progressView();
      break;
    case View_t::finish:
      shown = mViews->finish.get();
      break;
    case View_t::other:
      // Leaves both the container and mCurrent as they were, so the stage on screen and the
      // recorded one stay in step.
      return;
  }
  // Switched at once: a stage that is fading out could not be switched back to.
  mNav->mainContainerView()->switchToView(shown, false);
  mCurrent = view;
}

// A negative value means the amount of work is unknown. Other values are percentages, capped at
// 100 and rounded: 42.6 shows as 43 and 130 as 100.
void ExportView::setProgress(double value) {
  QProgressBar* bar = mNav->progressViewIndicator();
  if (value < 0) {
    // Equal minimum and maximum make Qt draw a busy bar.
    bar->setRange(0, 0);  // indeterminate
  } else {
    // Set again each time, because an earlier negative value may have left the range at 0 to 0.
    bar->setRange(0, 100);
    bar->setValue(static_cast<int>(std::lround(std::min(100.0, value))));
  }
}

void ExportView::setProgressCancelEnabled(bool enabled) { mNav->progressCancelButton()->setEnabled(enabled); }

void ExportView::showErrorSheet(const ak::Error_t& error, std::function<void(long)> answer) {
  std::shared_ptr<ak::Alert_t> alert = NSAlertGUIAdditions::gui_alertWithError(&error);
  // The sheet is attached to a window only while this view is visible; otherwise it gets none.
  QWidget* window = view()->isVisible() ? view()->window() : nullptr;
  // The callback holds the alert's shared pointer, so the alert stays alive after this method
  // returns. The answer may be empty and is checked before the call.
  alert->beginSheetModalForWidget(window, [alert, answer](long code) {
    if (answer) answer(code);
  });
}

void ExportView::chooseFolder(const std::wstring& message, const std::wstring& prompt, const std::wstring& label,
                              const std::wstring& proposedName,
                              std::function<void(const std::optional<std::string>& folder)> answer) {
  // One panel at a time: a request made while one exists is dropped, and its answer is not called.
  if (mViews->panel) return;
  QWidget* window = view()->isVisible() ? view()->window() : nullptr;
  auto* panel = new QFileDialog(window);
  panel->setObjectName(QStringLiteral("exportFolderPanel"));
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  // Together with the save mode this accepts a name that does not exist yet, such as the proposed
  // one.
  panel->setFileMode(QFileDialog::AnyFile);
  panel->setWindowTitle(Q(message));
  panel->setLabelText(QFileDialog::Accept, Q(prompt));
  panel->setLabelText(QFileDialog::FileName, Q(label));
  // Movies go to the user's Videos folder unless the user goes elsewhere.
  panel->setDirectory(QString::fromStdString(app::MovieSavePanelFolder()));
  panel->selectFile(Q(proposedName));
  // Without a window to attach to, the panel blocks the whole application instead of one window.
  panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
  mViews->panel = panel;
  QObject::connect(panel, &QFileDialog::finished, panel, [panel, answer](int result) {
    // Stays empty when the user cancels or nothing is selected, which is how the caller tells a
    // refusal from a choice.
    std::optional<std::string> folder;
    if (result == QDialog::Accepted && !panel->selectedFiles().isEmpty()) {
      folder = panel->selectedFiles().front().toStdString();
    }
    // Deleted later, not at once, because this code runs inside the dialog's own signal.
    panel->deleteLater();
    // Called for a cancelled panel as well, and without a test, so the caller must pass a callable
    // answer.
    answer(folder);
  });
  // Returns immediately; the result arrives through the finished signal.
  panel->open();
}

void ExportView::setProjectInfo(const std::shared_ptr<ProjectInfo>& project) { mPage.setProjectInfo(project); }
void ExportView::exportProject(const std::shared_ptr<ProjectInfo>& project) { mPage.exportProject(project, nullptr); }

QWidget* ExportView::exportSettingsView() const { return mViews->settings.get(); }
QWidget* ExportView::finishView() const { return mViews->finish.get(); }
QLabel* ExportView::exportTitle() const { return mViews->exportTitle; }
QLabel* ExportView::videoResolutionLabel() const { return mViews->resolutionLabel; }
QLabel* ExportView::videoFrameRateLabel() const { return mViews->frameRateLabel; }
// Returns a new list of the present buttons. The next setResolutionCells deletes those buttons, so
// the list should not be kept across it; the frame rate list behaves the same way.
std::vector<QAbstractButton*> ExportView::videoResolutionMatrix() const {
  return {mViews->resolution.cells.begin(), mViews->resolution.cells.end()};
}
std::vector<QAbstractButton*> ExportView::videoFrameRateMatrix() const {
  return {mViews->frameRate.cells.begin(), mViews->frameRate.cells.end()};
}
QLabel* ExportView::supplementaryInfoLabel() const { return mViews->supplementary; }
QPushButton* ExportView::exportStartButton() const { return mViews->start; }
QLabel* ExportView::finishTitleField() const { return mViews->finishTitle; }
QPushButton* ExportView::finishButton() const { return mViews->done; }
QPushButton* ExportView::finishAltButton() const { return mViews->alt; }
// Null when no folder panel exists.
QFileDialog* ExportView::folderPanel() const { return mViews->panel.data(); }
