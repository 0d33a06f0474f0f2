/*
 * Builds the panel for choosing a GPS log, with the list of sources on the left and a stack of six
 * pages on the right, and forwards clicks, row changes and drops to the controller. The controller
 * holds the state: after a change the view reads rows, names and selection from it again instead
 * of keeping copies. While the view itself fills a list or moves its selection, mUpdatingLists is
 * set, so the list's signals are not taken for a choice by the user. Alerts and the file dialog
 * open without blocking, and those that ask for an answer report it later through a handler.
 */
#include "CW_SelectGpsLogView.h"

#include <QColor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "BASE_String.h"
#include "CW_GpsLogSource.h"
#include "FND_Bundle.h"
#include "WIN_ResourceString.h"

namespace cw_selectgpslogview {

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

// Without an image file of that name the row gets an empty icon and still shows its text.
QIcon SourceIcon(const std::wstring& imageName) {
  const std::optional<std::string> path =
      fnd::Bundle_t::Main().PathForResource(base::string::StringWithWString(imageName), "png", "Images");
  return path ? QIcon(QString::fromStdString(*path)) : QIcon();
}

// The local files of a drag, in its order.
std::vector<std::wstring> DraggedPaths(const QMimeData* data) {
  std::vector<std::wstring> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // Web addresses in a mixed drag are left out and the local files around them are kept.
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
  }
  return paths;
}

// The manual selection's drop box: takes drops of GPX and FIT files.
class DragAndDropBox : public QFrame {
 public:
  DragAndDropBox(SelectGpsLogViewController& controller, QWidget* parent) : QFrame(parent), mController(controller) {
    // Qt delivers drag events just to widgets that accept drops; without this line the overrides
    // below would not run.
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(260, 140);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(Q(Text(L"drop_gps_log_files_here")), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override { Answer(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { Answer(event); }
  void dropEvent(QDropEvent* event) override {
    // The controller both handles the files and decides the answer: when it returns false, the
    // drag source is told that nothing was taken.
    if (mController.performDragOperation(DraggedPaths(event->mimeData()))) {
      // The action is set to copy even if the source proposed a move, because a source may delete
      // its files after a completed move.
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }

 private:
  // Enter and move events both derive from QDropEvent, so one function answers both. It only
  // filters the paths and does not load them; an empty result refuses the drag, so the cursor
  // shows this before the button is released.
  void Answer(QDropEvent* event) {
    if (SelectGpsLogViewController::trackFileUrlsFromDraggingSource(DraggedPaths(event->mimeData())).empty()) {
      event->ignore();
    } else {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    }
  }

  SelectGpsLogViewController& mController;
};

// The same grey as the style sheet's #c7c7c7: 0.78 of 255 is about 199, which is c7 in
// hexadecimal. Change both together, since the row colours are set on the items and the other
// texts take theirs from the style sheet.
const QColor kRowText = QColor::fromRgbF(0.78f, 0.78f, 0.78f);
const QColor kSelectedRowText = QColor::fromRgbF(0.11f, 0.70f, 0.71f);

}  // namespace cw_selectgpslogview

SelectGpsLogHostIntf_t::~SelectGpsLogHostIntf_t() = default;

// The widgets belong to Qt's parent tree under the root. The plain pointers are valid just as long
// as the root exists; the root's own pointer becomes null when the root is deleted.
struct SelectGpsLogView::Widgets_t {
  // The window the panel sits in may delete it first.
  QPointer<QWidget> root;
  QListWidget* sources = nullptr;
  QStackedWidget* container = nullptr;
  // Indexed by the controller's kContent constants. The constructor adds the pages in array order,
  // so the same number is also the page's index in the stack.
  QWidget* pages[6] = {};
  QProgressBar* loading = nullptr;
  QListWidget* logs = nullptr;
  QWidget* mapArea = nullptr;
  QLabel* emptyDeviceText = nullptr;
  QWidget* dropBox = nullptr;
  // Records the page last asked for. The stack displays its first page from the start, so this can
  // be kContentNone while a page is already current.
  int shown = SelectGpsLogViewController::kContentNone;
};

SelectGpsLogView::SelectGpsLogView(SelectGpsLogViewController& controller, SelectGpsLogHostIntf_t& host,
                                   std::unique_ptr<SelectGpsLogMapViewIntf_t> map)
    : mWidgets(std::make_unique<Widgets_t>()), mController(controller), mHost(host), mMap(std::move(map)) {
  namespace here = cw_selectgpslogview;
  Widgets_t& w = *mWidgets;
  w.root = new QWidget();
  // The style sheet selects the root by this name, which keeps its background from spreading to
  // the child widgets.
  w.root->setObjectName("SelectGpsLogView");
  w.root->setStyleSheet(
      "#SelectGpsLogView { background: #262626; } QLabel { color: #c7c7c7; } "
      "QListWidget { background: #1e1e1e; border: none; color: #c7c7c7; } "
      "QListWidget::item:selected { background: #4d4d4d; color: #1cb3b5; }");
  auto* layout = new QHBoxLayout(w.root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  w.sources = new QListWidget(w.root);
  w.sources->setFixedWidth(220);
  w.sources->setIconSize(QSize(40, 40));
  layout->addWidget(w.sources);
  w.container = new QStackedWidget(w.root);
  layout->addWidget(w.container, 1);

  for (QWidget*& page : w.pages) {
    page = new QWidget(w.container);
    w.container->addWidget(page);
  }
  // Loading.
  {
    auto* box = new QVBoxLayout(w.pages[SelectGpsLogViewController::kContentLoading]);
    w.loading = new QProgressBar();
    // A range of 0 to 1 keeps the bar still until showContentView starts it.
    w.loading->setRange(0, 1);
    w.loading->setTextVisible(false);
    w.loading->setMaximumWidth(240);
    box->addStretch();
    box->addWidget(w.loading, 0, Qt::AlignCenter);
    box->addStretch();
  }
  // Logs and map.
  {
    auto* row = new QHBoxLayout(w.pages[SelectGpsLogViewController::kContentGpsLogsAndMap]);
    row->setContentsMargins(0, 0, 0, 0);
    w.logs = new QListWidget();
    w.logs->setFixedWidth(200);
    row->addWidget(w.logs);
    auto* mapAndActions = new QVBoxLayout();
    // With no map an empty widget takes its place, so the layout and mapArea are the same in both
    // cases.
    w.mapArea = mMap ? mMap->widget() : new QWidget();
    w.mapArea->setMinimumSize(200, 160);
    mapAndActions->addWidget(w.mapArea, 1);
    auto* add = new QPushButton(here::Q(here::Text(L"add_gps_log")));
    // The page runs to the window's edges: the button keeps a margin to the right and bottom
    // edges so its frame is not cut off.
    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(0, 0, 8, 8);
    actions->addStretch();
    actions->addWidget(add);
    mapAndActions->addLayout(actions);
    row->addLayout(mapAndActions, 1);
    QObject::connect(add, &QPushButton::clicked, [this] { mController.addGpsClicked(); });
    // Qt sends this signal for changes made in code as well, for example when the list is cleared
    // and refilled, hence the test of the flag.
    QObject::connect(w.logs, &QListWidget::currentRowChanged, [this](int row) {
      if (!mUpdatingLists) mController.selectGpsLogRow(row);
    });
  }
  // No devices.
  {
    auto* box = new QVBoxLayout(w.pages[SelectGpsLogViewController::kContentNoDevices]);
    auto* label = new QLabel(here::Q(here::Text(L"connect_a_device_to_see_its_gps_logs")));
    label->setAlignment(Qt::AlignCenter);
    box->addWidget(label);
  }
  // Manual selection.
  {
    auto* box = new QVBoxLayout(w.pages[SelectGpsLogViewController::kContentManualSelection]);
    auto* browse = new QPushButton(here::Q(here::Text(L"browse")));
    // Created without a parent; adding it to the page's layout below gives it one, and with it an
    // owner.
    w.dropBox = new here::DragAndDropBox(mController, nullptr);
    box->addStretch();
    box->addWidget(browse, 0, Qt::AlignCenter);
    box->addWidget(w.dropBox, 0, Qt::AlignCenter);
    box->addStretch();
    QObject::connect(browse, &QPushButton::clicked, [this] { mController.browseForFileClicked(); });
  }
  // Empty device.
  {
    auto* box = new QVBoxLayout(w.pages[SelectGpsLogViewController::kContentEmptyDevice]);
    w.emptyDeviceText = new QLabel();
    w.emptyDeviceText->setAlignment(Qt::AlignCenter);
    box->addWidget(w.emptyDeviceText);
  }
  QObject::connect(w.sources, &QListWidget::currentRowChanged, [this](int row) {
    if (mUpdatingLists) return;
    mController.selectSourceRow(row);
    sourceSelectionDidChange();  // the manual row refused: back to the controller's row
  });
  // A click on the manual row is handled here because currentRowChanged stays silent when the
  // clicked row is already current. With three sources the manual row is row 2; with none the
  // comparison value is -1, which matches no item, so back() is not reached on an empty list.
  QObject::connect(w.sources, &QListWidget::itemClicked, [this](QListWidgetItem* item) {
    if (mWidgets->sources->row(item) == static_cast<int>(mController.sources().size()) - 1 &&
        mController.sources().back() == mController.manualSelectionSource()) {
      mController.manualSelectionClicked();
    }
  });
  // Registered last, so that a call from the controller finds the widgets already built.
  mController.setView(this);
  mController.setMap(mMap.get());
}

SelectGpsLogView::~SelectGpsLogView() {
  // The controller lets go of the view and the map before the widgets are deleted, so it holds no
  // pointer to either afterwards.
  mController.setView(nullptr);
  mController.setMap(nullptr);
  // If the window has already deleted the root, the pointer is null here and the delete does
  // nothing.
  delete mWidgets->root.data();
}

// Null once the root has been deleted. The widgets returned by the getters below live no longer
// than the root.
QWidget* SelectGpsLogView::view() const { return mWidgets->root; }
int SelectGpsLogView::shownContentView() const { return mWidgets->shown; }
QWidget* SelectGpsLogView::dropBox() const { return mWidgets->dropBox; }
QWidget* SelectGpsLogView::sourcesList() const { return mWidgets->sources; }
QWidget* SelectGpsLogView::gpsLogsList() const { return mWidgets->logs; }

void SelectGpsLogView::sourcesDidChange() {
  mUpdatingLists = true;
  QListWidget* list = mWidgets->sources;
  list->clear();
  const auto& sources = mController.sources();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // The manual selection's short row carries its button's text instead of a name.
    const bool manual = sources[i] == mController.manualSelectionSource();
    auto* item = new QListWidgetItem(
        QString::fromStdWString(manual ? cw_selectgpslogview::Text(L"choose_gps_log_files") : sources[i]->name()), list);
    // The height comes from the controller for each row, as the manual row differs from the
    // others; the width of 200 stays within the list's fixed 220.
    item->setSizeHint(QSize(200, static_cast<int>(mController.heightOfSourceRow(static_cast<int>(i)))));
  }
  mUpdatingLists = false;
  // Sets the icons, colours and current row of the new items. The flag does not nest, since the
  // called method clears it at its end, so this call has to come after the rebuild.
  sourceSelectionDidChange();
}

void SelectGpsLogView::sourceSelectionDidChange() {
  namespace here = cw_selectgpslogview;
  mUpdatingLists = true;
  QListWidget* list = mWidgets->sources;
  const int selected = mController.selectedSourceRow();
  const auto& sources = mController.sources();
  // Stops at the shorter of the two, as the list may still hold the rows of an earlier set of
  // sources: with four rows and three sources, rows 0 to 2 are updated.
  for (int row = 0; row < list->count() && row < static_cast<int>(sources.size()); ++row) {
    QListWidgetItem* item = list->item(row);
    const std::shared_ptr<Source>& source = sources[static_cast<std::size_t>(row)];
    const bool isSelected = row == selected;
    if (source != mController.manualSelectionSource()) {
      item->setIcon(here::SourceIcon(isSelected ? source->selectedImageName() : source->imageName()));
    }
    item->setForeground(isSelected ? here::kSelectedRowText : here::kRowText);
  }
  list->setCurrentRow(selected);
  mUpdatingLists = false;
}

void SelectGpsLogView::showContentView(int contentView) {
  Widgets_t& w = *mWidgets;
  // There are six pages, so 5 is the last index. Other values leave the current page and the
  // recorded one unchanged.
  if (contentView <= SelectGpsLogViewController::kContentNone || contentView > 5) return;
  if (contentView == SelectGpsLogViewController::kContentEmptyDevice) {
    // Read again at each showing, so the label carries the controller's current text.
    w.emptyDeviceText->setText(QString::fromStdWString(mController.emptyDeviceText()));
  }
  w.container->setCurrentIndex(contentView);
  w.shown = contentView;
  // An indeterminate bar runs while the range is empty.
  if (contentView == SelectGpsLogViewController::kContentLoading) {
    w.loading->setRange(0, 0);
  } else {
    w.loading->setRange(0, 1);
  }
}

// Rebuilds the rows, then takes the selection from the controller. The list is filled and its row
// set even when it is hidden, so the selection is right whenever it appears.
void SelectGpsLogView::gpsLogsDidChange() {
  mUpdatingLists = true;
  QListWidget* list = mWidgets->logs;
  list->clear();
  for (const std::shared_ptr<GpsLog>& log : mController.gpsLogs()) {
    auto* item = new QListWidgetItem(QString::fromStdWString(log->name()), list);
    item->setSizeHint(QSize(180, static_cast<int>(SelectGpsLogViewController::heightOfGpsLogRow())));
  }
  list->setCurrentRow(mController.selectedGpsLogRow());
  // A single log of a device: the map takes the whole width.
  list->setVisible(mController.isGpsLogsListShown());
  mUpdatingLists = false;
}

void SelectGpsLogView::gpsLogSelectionDidChange() {
  // The controller made this change itself; without the flag the list would report it back through
  // selectGpsLogRow.
  mUpdatingLists = true;
  mWidgets->logs->setCurrentRow(mController.selectedGpsLogRow());
  mUpdatingLists = false;
}

void SelectGpsLogView::showAlertWithMessageText(const std::wstring& text) {
  auto* alert = new QMessageBox(QMessageBox::NoIcon, QString(), QString::fromStdWString(text), QMessageBox::Ok,
                                mWidgets->root);
  // open() returns at once, so the box must outlive this method; it is created on the heap and
  // deletes itself when closed.
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  alert->open();
}

// isVisible is also false when a parent of the root is hidden, not just the root itself.
bool SelectGpsLogView::isViewInWindow() const { return mWidgets->root->window() != nullptr && mWidgets->root->isVisible(); }

void SelectGpsLogView::showAlertSheet(const std::wstring& title, const std::wstring& message,
                                      const std::wstring& defaultButton, const std::wstring& alternateButton,
                                      std::function<void(int response)> handler) {
  auto* alert = new QMessageBox(mWidgets->root);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  alert->setText(QString::fromStdWString(title));
  alert->setInformativeText(QString::fromStdWString(message));
  QPushButton* allow = alert->addButton(QString::fromStdWString(defaultButton), QMessageBox::AcceptRole);
  alert->addButton(QString::fromStdWString(alternateButton), QMessageBox::RejectRole);
  alert->setDefaultButton(allow);
  // The clicked button is compared instead of the signal's number, which is not a plain yes or no
  // for custom buttons. The handler gets 1 for the default button and 0 for any other way of
  // closing, and it runs after this method has returned.
  QObject::connect(alert, &QMessageBox::finished, [alert, allow, handler](int) {
    handler(alert->clickedButton() == allow ? 1 : 0);
  });
  alert->open();
}

void SelectGpsLogView::showOpenPanelSheet(const OpenPanelOptions_t& options,
                                          std::function<void(int response, const std::vector<std::wstring>& paths)> handler) {
  auto* panel = new QFileDialog(mWidgets->root, QString::fromStdWString(options.title),
                                QString::fromStdWString(options.directory));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowModality(Qt::WindowModal);
  // Folders can be picked just when files are excluded; if the options allow both, the dialog
  // picks files.
  if (options.canChooseDirectories && !options.canChooseFiles) {
    panel->setFileMode(QFileDialog::Directory);
  } else {
    panel->setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (!options.allowedFileTypes.empty() && !options.allowsOtherFileTypes) {
    QStringList patterns;
    for (const std::wstring& type : options.allowedFileTypes) {
      // Name filters can be case-sensitive, so each type is listed twice: "gpx" gives "*.gpx" and
      // "*.GPX".
      patterns << "*." + QString::fromStdWString(type) << "*." + QString::fromStdWString(type).toUpper();
    }
    panel->setNameFilter(patterns.join(' '));
  }
  if (!options.prompt.empty()) panel->setLabelText(QFileDialog::Accept, QString::fromStdWString(options.prompt));
  if (!options.message.empty()) panel->setLabelText(QFileDialog::LookIn, QString::fromStdWString(options.message));
  QObject::connect(panel, &QFileDialog::finished, [panel, handler](int result) {
    std::vector<std::wstring> paths;
    // The paths are collected after a cancel too, so a handler has to check for response 1 before
    // using them.
    for (const QString& file : panel->selectedFiles()) paths.push_back(file.toStdWString());
    handler(result == QDialog::Accepted ? 1 : 0, paths);
  });
  panel->open();
}

void SelectGpsLogView::showPanel(const std::wstring& title) { mHost.setTopView(mWidgets->root, title); }

// Passes the same root that showPanel gave the host, which is how the host can tell whether this
// panel is the current one.
bool SelectGpsLogView::popPanelIfCurrent() { return mHost.popViewIfCurrent(mWidgets->root); }
