/*
 * Drives the import page: it scans a connected camera for movies the library lacks, lets the user
 * pick among them and hands the chosen files to the import run. One widget stack holds a page for
 * each state, and ShowState switches between them. A scan compares file identities with the
 * library's records, then makes the list items one by one through asynchronous callbacks, holding
 * a lock from its start to its end. The run reports back through this class's view methods and
 * through notifications, which tell the page whether a run is going on. Button actions are refused
 * while a run waits to start.
 */
#include "CW_ImportViewController.h"
#include "CW_ImportViewControllerViews.h"

#include <sys/statvfs.h>

#include <QCheckBox>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <filesystem>

#include "AK_Alert.h"
#include "AK_Geometry.h"
#include "AK_OpenPanel.h"
#include "AK_Qt.h"
#include "BASE_FileNameText.h"
#include "BASE_Utf.h"
#include "CW_Device.h"
#include "FND_Bundle.h"
#include "FND_RunLoop.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ImportMovieItem.h"
#include "PROJECT_ImportMovieItemView.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "WIN_SystemInfo.h"
#include "TY_SandboxBookmarks.h"

namespace cw_import_view_controller {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

// The object name lets a widget be found by name in the tree. Word wrap lets long translated texts
// break instead of widening the page.
QLabel* Label(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const wchar_t* key) {
  auto* button = new QPushButton(ak::ToQString(Text(key)), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// A bar of thousandths without its percentage text.
QProgressBar* ProgressBar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(0, 1000);
  bar->setTextVisible(false);
  return bar;
}

}  // namespace cw_import_view_controller

ImportPageHostIntf_t::~ImportPageHostIntf_t() = default;


ImportViewController::ImportViewController(ImportPageHostIntf_t& host, AppDelegateTermination& appDelegate,
                                           Settings_t settings)
    : mHost(host), mSettings(std::move(settings)), mViews(std::make_unique<Views_t>()) {
  using namespace cw_import_view_controller;
  Views_t& v = *mViews;
  // The root widget has no parent here, so the destructor deletes it. The widgets of the stack
  // hang below it and go with it.
  v.view = new QWidget();
  v.view->setObjectName(QStringLiteral("ImportViewController"));
  auto* outer = new QVBoxLayout(v.view);
  // ShowState uses the number of a state as the index into this stack. The five pages must
  // therefore be added in the order of State_t: connect, connected, select, progress, message.
  v.mTabView = new QStackedWidget(v.view);
  outer->addWidget(v.mTabView);

  // Connect state.
  auto* connect = new QWidget(v.mTabView);
  auto* connectLayout = new QVBoxLayout(connect);
  v.mConnectOptionsContainerView = new QWidget(connect);
  auto* containerLayout = new QVBoxLayout(v.mConnectOptionsContainerView);
  v.mConnectStandardView = Label(v.mConnectOptionsContainerView, "mConnectStandardView");
  v.mConnectStandardView->setText(ak::ToQString(Text(L"connect_your_camera")));
  containerLayout->addWidget(v.mConnectStandardView);
  v.mImportManuallyButton = Button(connect, "mImportManuallyButton", L"import_files");
  connectLayout->addStretch();
  connectLayout->addWidget(v.mConnectOptionsContainerView);
  connectLayout->addWidget(v.mImportManuallyButton, 0, Qt::AlignCenter);
  connectLayout->addStretch();
  v.mTabView->addWidget(connect);

  // Connected state.
  auto* connected = new QWidget(v.mTabView);
  auto* connectedLayout = new QVBoxLayout(connected);
  v.mDeviceTitleField = Label(connected, "mDeviceTitleField");
  QFont title = v.mDeviceTitleField->font();
  title.setPointSizeF(title.pointSizeF() * 1.6);
  title.setBold(true);
  v.mDeviceTitleField->setFont(title);
  v.mDeviceImageView = Label(connected, "mDeviceImageView");
  v.mDeviceImageView->setMinimumSize(240, 160);
  v.mImportCountField = Label(connected, "mImportCountField");
  v.mScanSelectedProgress = ProgressBar(connected, "mScanSelectedProgress");
  v.mImportAllButton = Button(connected, "mImportAllButton", L"import_all");
  v.mImportSelectedButton = Button(connected, "mImportSelectedButton", L"import_selected");
  auto* connectedButtons = new QHBoxLayout();
  connectedButtons->addStretch();
  connectedButtons->addWidget(v.mImportSelectedButton);
  connectedButtons->addWidget(v.mImportAllButton);
  connectedButtons->addStretch();
  connectedLayout->addStretch();
  connectedLayout->addWidget(v.mDeviceTitleField);
  connectedLayout->addWidget(v.mDeviceImageView, 0, Qt::AlignCenter);
  connectedLayout->addWidget(v.mImportCountField);
  connectedLayout->addWidget(v.mScanSelectedProgress);
  connectedLayout->addLayout(connectedButtons);
  connectedLayout->addStretch();
  v.mTabView->addWidget(connected);

  // Select state.
  auto* select = new QWidget(v.mTabView);
  auto* selectLayout = new QVBoxLayout(select);
  auto* selectTop = new QHBoxLayout();
  v.mSelectAllCheckbox = new QCheckBox(ak::ToQString(Text(L"select_all")), select);
  v.mSelectAllCheckbox->setObjectName(QStringLiteral("mSelectAllCheckbox"));
  v.mSelectVideoCheckLabel = Label(select, "mSelectVideoCheckLabel");
  v.mSelectVideoCheckLabel->setText(ak::ToQString(Text(L"select_videos_to_import")));
  selectTop->addWidget(v.mSelectAllCheckbox);
  selectTop->addWidget(v.mSelectVideoCheckLabel, 1);
  v.mNewMovieList = new QListWidget(select);
  v.mNewMovieList->setObjectName(QStringLiteral("mNewMovieList"));
  // The clips as a grid of thumbnails that wraps with the page's width.
  v.mNewMovieList->setViewMode(QListView::IconMode);
  v.mNewMovieList->setFlow(QListView::LeftToRight);
  v.mNewMovieList->setWrapping(true);
  v.mNewMovieList->setResizeMode(QListView::Adjust);
  // Static keeps the user from dragging the thumbnails around in the grid.
  v.mNewMovieList->setMovement(QListView::Static);
  v.mNewMovieList->setSpacing(8);
  v.mSelectionInfoLabel = Label(select, "mSelectionInfoLabel");
  v.mDiskSpaceInfoLabel = Label(select, "mDiskSpaceInfoLabel");
  // Kept while the label still has its normal colours; updateDiskSpaceInfoLabel starts from this
  // palette each time, which is how the red goes away again.
  v.mInitialDiskInfoLabelPalette = v.mDiskSpaceInfoLabel->palette();
  v.mStartImportSelectedButton = Button(select, "mStartImportSelectedButton", L"import");
  v.mCancelImportSelectedButton = Button(select, "mCancelImportSelectedButton", L"cancel");
  auto* selectBottom = new QHBoxLayout();
  selectBottom->addWidget(v.mSelectionInfoLabel);
  selectBottom->addWidget(v.mDiskSpaceInfoLabel, 1);
  selectBottom->addWidget(v.mCancelImportSelectedButton);
  selectBottom->addWidget(v.mStartImportSelectedButton);
  selectLayout->addLayout(selectTop);
  selectLayout->addWidget(v.mNewMovieList, 1);
  selectLayout->addLayout(selectBottom);
  v.mTabView->addWidget(select);

  // Progress state.
  auto* progress = new QWidget(v.mTabView);
  auto* progressLayout = new QVBoxLayout(progress);
  v.mProgressStatusField = Label(progress, "mProgressStatusField");
  v.mProgressCountField = Label(progress, "mProgressCountField");
  v.mImportProgress = ProgressBar(progress, "mImportProgress");
  v.mRemoveButton = Button(progress, "mRemoveButton", L"remove");
  v.mCancelButton = Button(progress, "mCancelButton", L"cancel");
  auto* progressButtons = new QHBoxLayout();
  progressButtons->addStretch();
  progressButtons->addWidget(v.mRemoveButton);
  progressButtons->addWidget(v.mCancelButton);
  progressLayout->addStretch();
  progressLayout->addWidget(v.mProgressStatusField);
  progressLayout->addWidget(v.mProgressCountField);
  progressLayout->addWidget(v.mImportProgress);
  progressLayout->addLayout(progressButtons);
  progressLayout->addStretch();
  // Hidden until the run asks for the button through setRemoveButtonHidden.
  v.mRemoveButton->setHidden(true);
  v.mTabView->addWidget(progress);

  // Message state.
  auto* message = new QWidget(v.mTabView);
  auto* messageLayout = new QVBoxLayout(message);
  v.mMessageField = Label(message, "mMessageField");
  v.mMessageDoneButton = Button(message, "mMessageDoneButton", L"done");
  v.mRetryImportButton = Button(message, "mRetryImportButton", L"retry");
  auto* messageButtons = new QHBoxLayout();
  messageButtons->addStretch();
  messageButtons->addWidget(v.mRetryImportButton);
  messageButtons->addWidget(v.mMessageDoneButton);
  messageButtons->addStretch();
  messageLayout->addStretch();
  messageLayout->addWidget(v.mMessageField);
  messageLayout->addLayout(messageButtons);
  messageLayout->addStretch();
  v.mTabView->addWidget(message);

  // The space popover.
  mMessagePopover = std::make_unique<ak::Popover_t>();
  v.mMessagePopoverTextField = new QLabel();
  v.mMessagePopoverTextField->setObjectName(QStringLiteral("mMessagePopoverTextField"));
  v.mMessagePopoverTextField->setWordWrap(true);
  v.mMessagePopoverTextField->setMargin(8);
  // The starting size matters: updateMessagePopoverContentSize measures the text at the label's
  // present width and adds the difference to the popover's size.
  v.mMessagePopoverTextField->resize(260, 40);
  mMessagePopover->setContentView(v.mMessagePopoverTextField);
  mMessagePopover->setDelegate(this);

  // These connections have no context object and capture the page, so they last as long as the
  // sending widget. Deleting the root view in the destructor ends them.
  QObject::connect(v.mImportAllButton, &QPushButton::clicked, [this] { importAll(); });
  QObject::connect(v.mImportSelectedButton, &QPushButton::clicked, [this] { importSelected(); });
  QObject::connect(v.mStartImportSelectedButton, &QPushButton::clicked, [this] { startImportSelected(); });
  QObject::connect(v.mCancelImportSelectedButton, &QPushButton::clicked, [this] { cancelImportSelected(); });
  // Bound to clicked, not toggled: updateForSelectionChange sets the box from code, and that must
  // not select or clear all clips.
  QObject::connect(v.mSelectAllCheckbox, &QCheckBox::clicked, [this] { selectAllCheckboxClicked(); });
  QObject::connect(v.mCancelButton, &QPushButton::clicked, [this] { cancelImport(); });
  QObject::connect(v.mRetryImportButton, &QPushButton::clicked, [this] { retryImport(); });
  QObject::connect(v.mMessageDoneButton, &QPushButton::clicked, [this] { cancelImport(); });
  QObject::connect(v.mImportManuallyButton, &QPushButton::clicked, [this] { importManually(); });
  QObject::connect(v.mRemoveButton, &QPushButton::clicked, [this] { removeFromDevice(); });

  // The space label follows the free space once a second for the whole life of the page.
  v.diskSpaceTimer = new QTimer(v.view);
  v.diskSpaceTimer->setInterval(1000);
  QObject::connect(v.diskSpaceTimer, &QTimer::timeout, [this] { diskSpaceTimerFired(); });
  v.diskSpaceTimer->start();

  // The run works on this page through the reference it gets here, so the widgets its calls reach
  // are built before it.
  mRun = std::make_unique<ClipImportRun>(*this, appDelegate, mSettings.run);
  app::SetImportController(this);
  // The page knows that a run goes on from the run's own notifications.
  notification::DefaultCenter().AddObserver(cVideoImportStarted, this,
                                            [this](const notification::Center_t::InfoPtr_t&) { mRunGoingOn = true; });
  notification::DefaultCenter().AddObserver(cVideoImportComplete, this,
                                            [this](const notification::Center_t::InfoPtr_t&) { mRunGoingOn = false; });
  ShowState(State_t::Connect);
  resetView();
}

ImportViewController::~ImportViewController() {
  // The order matters. Notifications stop first, then mAlive is reset so that pending callbacks
  // find the page gone, then the run goes while the views it writes to still exist, and the
  // widgets go last.
  notification::DefaultCenter().RemoveObserver(this);
  // Cleared only if this page is still the registered one, so that a page registered later keeps
  // its place.
  if (app::ImportController() == this) app::SetImportController(nullptr);
  mAlive.reset();
  mRun.reset();
  mMessagePopover.reset();
  mViews->itemViews.clear();
  delete mViews->view.data();
}

QWidget* ImportViewController::view() const { return mViews->view.data(); }

// True means the caller must return at once without changing anything. The action's name is only
// for the log.
bool ImportViewController::RefusedWhileARunStarts(const wchar_t* action) const {
  if (!mRun->isStartingRun()) return false;
  win::Log(std::wstring(L"The import page's ") + action + L" came while a run waits to start; ignored");
  return true;
}

// The cast works only as long as the enum's values match the order in which the constructor added
// the pages; state() relies on the same match in the other direction.
void ImportViewController::ShowState(State_t state) { mViews->mTabView->setCurrentIndex(static_cast<int>(state)); }

ImportViewController::State_t ImportViewController::state() const {
  return static_cast<State_t>(mViews->mTabView->currentIndex());
}

bool ImportViewController::isPopoverShown() const { return mMessagePopover->isShown(); }

// ---- The camera scan ----

void ImportViewController::SetCountField(size_t count) {
  // One clip has a text of its own; other counts, 0 included, go as a number into the general
  // text.
  mViews->mImportCountField->setText(ak::ToQString(
      count == 1 ? cw_import_view_controller::Text(L"1_new_clip")
                 : win::ResourceString(L"Clipwright", L"d_new_clips", __FILE__, __LINE__, std::to_wstring(count))));
}

// Returns whether the device holds movies the library lacks. The scan's first part runs here; the
// list items follow later through PrepareNext, so the result says nothing about them.
bool ImportViewController::updateWithDevice(std::shared_ptr<Device> device) {
  Views_t& v = *mViews;
  if (!device) {
    // resetView starts a scan of the remembered device if there is one; otherwise it shows the
    // connect state.
    resetView();
    return false;
  }
  // The lock outlives this call: deviceVideoPreprocessCompleted releases it, or the branch below
  // for a device without movies. A request that comes during a scan is dropped and answered with
  // true, so the lists are not cleared while items are still being added.
  if (!mDeviceVideoLock.try_lock()) return true;
  mScanning = true;
  mRun->setDevice(device);
  mDevice = device;

  const std::string name = base::string::ToUtf8(device->deviceName());
  const char* image = name == cBriskoDeviceName ? cBriskoImageName : name == cVeltraDeviceName ? cVeltraImageName : nullptr;
  if (image) {
    const std::optional<std::string> path = fnd::Bundle_t::Main().PathForResource(image, "png", "Images");
    v.mDeviceImageView->setPixmap(path ? QPixmap(QString::fromStdString(*path)) : QPixmap());
    mDeviceImageName = image;
  }

  ShowState(State_t::Connected);
  v.mScanSelectedProgress->setValue(0);
  v.mScanSelectedProgress->setHidden(false);

  // The paths, the items and their views describe the same scan and are emptied together;
  // otherwise clips of the last scan would stay selectable beside the new ones.
  mMovieUrls.clear();
  mNewMovieCollection.clear();
  v.itemViews.clear();
  v.mNewMovieList->clear();

  std::vector<std::wstring> identities;
  if (mSettings.libraryRecords) {
    // The records are asked for anew at each scan, so clips imported since the last one count as
    // known. Without this setting no clip is known and each readable movie with a hash is new.
    for (const std::shared_ptr<RawMovieInfo>& record : mSettings.libraryRecords()) {
      if (!record) continue;
      if (std::optional<std::wstring> hash = record->hash()) identities.push_back(*hash);
    }
  }
  // The binary search below needs the identities in ascending order.
  std::sort(identities.begin(), identities.end());

  mNewRecords.clear();
  const std::vector<std::string> movies = device->movieFiles();
  for (const std::string& movie : movies) {
    // The camera's name keeps its bytes, UTF-8 or not, so that the movie is read and copied.
    const std::wstring url = base::string::FromUtf8Lossless(movie);
    std::shared_ptr<RawMovieInfo> record = RawMovieInfo::initWithMovieFile(url);
    if (!record) continue;
    const std::optional<std::wstring> hash = record->hash();
    // A movie without a hash cannot be compared and is left out, as is one the library already
    // has. With library hashes A and C, a camera holding A, B and C yields only B.
    if (!hash || std::binary_search(identities.begin(), identities.end(), *hash)) continue;
    mMovieUrls.push_back(url);
    mNewRecords.push_back(record);
  }
  // Newest first. A missing date counts as 0, so creation dates 300, none and 500 give 500, 300,
  // none, and equal dates keep the camera's order. Only the records are sorted: mMovieUrls keeps
  // the camera's order, so the two lists must not be matched by index.
  std::stable_sort(mNewRecords.begin(), mNewRecords.end(), [](const auto& a, const auto& b) {
    return a->movieCreationDate().value_or(0) > b->movieCreationDate().value_or(0);
  });

  // The test is on all movies found, not on the new ones. If the library knows them all,
  // PrepareNext(0) finds nothing to make and goes straight to the completion, which hides the bar
  // and releases the lock.
  if (!movies.empty()) {
    PrepareNext(0);
  } else {
    mScanning = false;
    mDeviceVideoLock.unlock();
  }

  v.mImportAllButton->setEnabled(false);
  v.mImportSelectedButton->setEnabled(false);
  // A first count from the paths. The completion replaces it with the number of items that could
  // really be made.
  SetCountField(mMovieUrls.size());
  v.mDeviceTitleField->setText(ak::ToQString(
      win::ResourceString(L"Clipwright", L"param_connected", __FILE__, __LINE__, device->deviceName())));
  // Importing all needs only the paths and is possible before the thumbnails are ready. Importing
  // a selection needs the list items, so its button stays off until the completion.
  v.mImportAllButton->setEnabled(!mMovieUrls.empty());
  return !mMovieUrls.empty();
}

// Makes the list items one after another off the main thread (each makes its clip's
// thumbnail), appending each on the main thread as it comes.
void ImportViewController::PrepareNext(size_t index) {
  std::weak_ptr<int> alive = mAlive;
  // The completion is posted, not called. With no new records this runs inside updateWithDevice,
  // which must first finish setting the count and the buttons before the completion sets them for
  // good.
  if (index >= mNewRecords.size()) {
    fnd::RunLoop_t::Main().Post([this, alive] {
      if (alive.lock()) deviceVideoPreprocessCompleted();
    });
    return;
  }
  // The next item is asked for only in the callback of the last one, so one is made at a time and
  // the list keeps the order of mNewRecords.
  ImportMovieItem::initWithRawMovieInfoAsync(mNewRecords[index], [this, alive, index](std::shared_ptr<ImportMovieItem> item) {
    if (!alive.lock()) return;
    // A clip whose item could not be made gets no row, but the progress and the index still move
    // on, so one bad file does not stop the scan.
    if (item) {
      mNewMovieCollection.push_back(item);
      auto itemView = std::make_unique<ImportMovieItemView>();
      itemView->setRepresentedObject(item);
      auto* row = new QListWidgetItem(mViews->mNewMovieList);
      row->setSizeHint(itemView->view()->sizeHint());
      mViews->mNewMovieList->setItemWidget(row, itemView->view());
      // The list shows the widget while this vector keeps the item view that belongs to it. The
      // two must be cleared together, as updateWithDevice does.
      mViews->itemViews.push_back(std::move(itemView));
    }
    updateImportCountField(index + 1, mNewRecords.size());
    PrepareNext(index + 1);
  });
}

void ImportViewController::updateImportCountField(uint64_t n, uint64_t total) {
  // Guards the division. Otherwise the bar counts in thousandths: 3 of 8 items give 375.
  if (total == 0) return;
  mViews->mScanSelectedProgress->setValue(static_cast<int>(1000.0 * static_cast<double>(n) / static_cast<double>(total)));
}

// Ends a scan started by updateWithDevice; it must run once for each scan that reached
// PrepareNext, because it gives back the lock taken there.
void ImportViewController::deviceVideoPreprocessCompleted() {
  notification::DefaultCenter().PostNotification(cDeviceVideoPreprocessComplete, nullptr);
  Views_t& v = *mViews;
  v.mScanSelectedProgress->setHidden(true);
  SetCountField(mNewMovieCollection.size());
  v.mImportAllButton->setEnabled(!mNewMovieCollection.empty());
  v.mImportSelectedButton->setEnabled(!mNewMovieCollection.empty());
  // The records were needed only to make the items; from here on the page works with
  // mNewMovieCollection.
  mNewRecords.clear();
  mScanning = false;
  mDeviceVideoLock.unlock();
}

// ---- States ----

void ImportViewController::resetView() {
  // With a device remembered, a reset means a new scan, not just a change of page.
  if (mDevice) {
    updateWithDevice(mDevice);
    return;
  }
  // Outside an application sandbox the connect state always asks to connect a camera.
  ShowState(State_t::Connect);
}

void ImportViewController::deviceDisconnected() {
  if (mDevice) {
    // The device must be forgotten before resetView below, which would otherwise scan the camera
    // that has just gone. The run is told as well, so that it does not keep it.
    mDevice.reset();
    mRun->setDevice(nullptr);
  }
  if (mRunGoingOn) cancelImport();
  resetView();
}

bool ImportViewController::readyForApplicationTerminate() { return mRun->readyForApplicationTerminate(); }

void ImportViewController::allowAccessClicked() {
  if (RefusedWhileARunStarts(L"allowAccessClicked")) return;
  // Only a sandboxed program waits for access to a camera volume; this one reads every
  // mounted volume, so the request has nothing to ask and the page shows its state again.
  resetView();
}

void ImportViewController::retryImport() {
  if (RefusedWhileARunStarts(L"retryImport")) return;
  // Only leads back to the page where an import can be chosen again; no run is started here.
  ShowState(mDevice ? State_t::Connected : State_t::Connect);
}

void ImportViewController::importManually() {
  if (RefusedWhileARunStarts(L"importManually")) return;
  // The open panel runs as a sheet of the page's window: movie files and folders, several
  // at once, starting in the user's Movies folder; what it returns is imported.
  std::shared_ptr<ak::OpenPanel_t> panel = ak::OpenPanel_t::Make();
  panel->setCanChooseFiles(true);
  panel->setCanChooseDirectories(true);
  panel->setAllowsMultipleSelection(true);
  panel->setAllowedFileTypes(app::AppAllowedMovieFileExtensions());
  panel->setPrompt(cw_import_view_controller::Text(L"import"));
  const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  // Without a known Movies folder the panel keeps its own starting folder.
  if (!movies.isEmpty()) panel->setDirectoryUrl(ak::ToWString(movies));
  std::weak_ptr<int> alive = mAlive;
  // The handler belongs to the panel, so it holds it weakly; a strong capture would let the panel
  // keep itself alive.
  std::weak_ptr<ak::OpenPanel_t> chosen = panel;
  panel->beginSheetModalForWidget(mViews->view, [this, alive, chosen](long response) {
    const std::shared_ptr<ak::OpenPanel_t> answered = chosen.lock();
    // Nothing is imported when the page or the panel is gone, when the user cancelled, or when the
    // answer holds no files.
    if (!alive.lock() || !answered || response != ak::kModalResponseOK || answered->URLs().empty()) return;
    // In an application sandbox the chosen items are kept readable for later runs.
    for (const std::wstring& url : answered->URLs()) TYSandboxBookmarks::sharedBookmarks().addFileUrl(url);
    mRun->importMoviesAtUrls(answered->URLs());
  });
}

void ImportViewController::removeFromDevice() {
  if (RefusedWhileARunStarts(L"removeFromDevice")) return;
  mRun->removeFromDevice();
}

// ---- Selection ----

void ImportViewController::importSelected() {
  if (RefusedWhileARunStarts(L"importSelected")) return;
  // Opens the choice of clips; the import itself begins in startImportSelected. The update sets
  // the start button, the checkbox and both labels for the selection as it stands.
  ShowState(State_t::Select);
  updateForSelectionChange();
}

void ImportViewController::selectAllCheckboxClicked() {
  if (RefusedWhileARunStarts(L"selectAllCheckboxClicked")) return;
  // clicked comes after the box has changed, so this is the new state. A partly checked box counts
  // as on.
  const bool on = mViews->mSelectAllCheckbox->checkState() != Qt::Unchecked;
  for (const auto& item : mNewMovieCollection) item->setSelected(on);
  // The items hold the selection; their views show a change only after a refresh.
  for (const auto& itemView : mViews->itemViews) itemView->refresh();
  updateForSelectionChange();
}

void ImportViewController::cancelImportSelected() {
  if (RefusedWhileARunStarts(L"cancelImportSelected")) return;
  // The selection is dropped with the choice, so that the next visit to the select page starts
  // with no clip ticked.
  for (const auto& item : mNewMovieCollection) item->setSelected(false);
  for (const auto& itemView : mViews->itemViews) itemView->refresh();
  if (mDevice) {
    ShowState(State_t::Connected);
    mViews->mScanSelectedProgress->setValue(0);
    mViews->mScanSelectedProgress->setHidden(true);
  } else {
    ShowState(State_t::Connect);
  }
}

// Follows the order of the list items, newest first, and covers only the clips whose items are
// ready.
std::vector<std::wstring> ImportViewController::selectedMovieUrls() const {
  std::vector<std::wstring> urls;
  for (const auto& item : mNewMovieCollection) {
    if (item->selected()) urls.push_back(item->moviepath());
  }
  return urls;
}

void ImportViewController::updateForSelectionChange() {
  size_t selected = 0;
  for (const auto& item : mNewMovieCollection) selected += item->selected() ? 1 : 0;
  // With no clip ticked the start button is off, so startImportSelected is not reached by a click
  // with an empty list.
  mViews->mStartImportSelectedButton->setEnabled(selected > 0);
  // Setting the box from code emits toggled but not clicked, so selectAllCheckboxClicked is not
  // entered again. Ticking 4 of 5 clips leaves it unchecked; the fifth checks it.
  mViews->mSelectAllCheckbox->setChecked(selected == mNewMovieCollection.size());
  updateSelectionInfoLabel();
  updateDiskSpaceInfoLabel();
}

void ImportViewController::updateSelectionInfoLabel() {
  size_t selected = 0;
  for (const auto& item : mNewMovieCollection) selected += item->selected() ? 1 : 0;
  mViews->mSelectionInfoLabel->setText(ak::ToQString(win::ResourceString(
      L"Clipwright", L"dd_selected", __FILE__, __LINE__, std::to_wstring(selected), std::to_wstring(mNewMovieCollection.size()))));
}

// ---- Space ----

uint64_t ImportViewController::byteSizeOfFileUrls(const std::vector<std::wstring>& urls) {
  uint64_t total = 0;
  for (const std::wstring& url : urls) {
    // The overload with an error code does not throw. A file whose size cannot be read adds
    // nothing to the sum.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(base::string::ToUtf8(url), error);
    if (!error) total += size;
  }
  return total;
}

uint64_t ImportViewController::byteSizeAvailableInLibrary() {
  // A function given in the settings replaces the question to the file system.
  if (mSettings.freeSpace) return mSettings.freeSpace();
  const std::string library = base::string::ToUtf8(app::LibraryPath());
  struct statvfs info {};
  // An unknown library folder counts as having no space. Both import actions need the size to be
  // below the free space, so they then show the popover instead of starting a run.
  if (library.empty() || ::statvfs(library.c_str(), &info) != 0) return 0;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Both are widened
  // before multiplying: 5,000,000 blocks of 4,096 bytes make 20,480,000,000 bytes, more than 32
  // bits can hold.
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

void ImportViewController::updateDiskSpaceInfoLabel() {
  // The sizes are read from the files again at each call, so the label follows the selection as
  // well as the disk.
  const uint64_t required = byteSizeOfFileUrls(selectedMovieUrls());
  const uint64_t available = byteSizeAvailableInLibrary();
  QLabel* label = mViews->mDiskSpaceInfoLabel;
  label->setText(ak::ToQString(win::ResourceString(L"Clipwright", L"space_requiredavailable_paramparam", __FILE__,
                                                   __LINE__, win::FileSizeString(required),
                                                   win::FileSizeString(available))));
  // Starts from the untouched palette each time, so the text loses its red as soon as the space
  // suffices again.
  QPalette palette = mViews->mInitialDiskInfoLabelPalette;
  if (available < required) palette.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(palette);
}

void ImportViewController::diskSpaceTimerFired() {
  // A hidden page skips the work, since each update asks for the size of each selected file and
  // for the free space.
  if (mViews->view && mViews->view->isVisible()) updateDiskSpaceInfoLabel();
}

// Called before the popover appears. ShowSpacePopover has set the text by then, so the size fits
// the message about to be shown.
void ImportViewController::popoverWillShow(ak::Popover_t&) { updateMessagePopoverContentSize(); }

void ImportViewController::updateMessagePopoverContentSize() {
  // The text's best size at its present width, the height free: the popover grows or
  // shrinks by the difference.
  QLabel* field = mViews->mMessagePopoverTextField;
  const int width = field->width();
  // The width can grow but not shrink. With a label of 260 by 40 whose text needs a height of 64
  // at that width, the popover's content becomes 24 higher and keeps its width.
  const int optimalWidth = std::max(width, field->minimumSizeHint().width());
  const int optimalHeight = field->hasHeightForWidth() ? field->heightForWidth(optimalWidth) : field->sizeHint().height();
  ak::Size_t size = mMessagePopover->contentSize();
  size.width += optimalWidth - width;
  size.height += optimalHeight - field->height();
  mMessagePopover->setContentSize(size);
}

// The text is set first because showing the popover triggers the measurement of it.
void ImportViewController::ShowSpacePopover(const std::wstring& key, QWidget* button) {
  mViews->mMessagePopoverTextField->setText(
      ak::ToQString(win::ResourceString(L"Clipwright", key, __FILE__, __LINE__)));
  // The rectangle is the whole button in its own coordinates, and the popover is attached to its
  // right edge.
  mMessagePopover->showRelativeToRect(ak::Rect_t{{0, 0}, {static_cast<double>(button->width()), static_cast<double>(button->height())}},
                                      button, ak::RectEdge_t::MaxX);
}

// ---- Runs ----

void ImportViewController::importAll() {
  if (RefusedWhileARunStarts(L"importAll")) return;
  // The comparison is strict: clips of 8,000,000 bytes need at least 8,000,001 bytes free, and an
  // exact fit shows the popover.
  if (byteSizeOfFileUrls(mMovieUrls) < byteSizeAvailableInLibrary()) {
    // A copy: a camera connecting while the run waits to start scans into mMovieUrls.
    const std::vector<std::wstring> urls = mMovieUrls;
    mRun->importMovieUrls(urls, false);
  } else {
    ShowSpacePopover(L"there_is_not_enough_space_in_the_clip_library_folder_to_import_all_new_clips",
                     mViews->mImportAllButton);
  }
}

void ImportViewController::startImportSelected() {
  if (RefusedWhileARunStarts(L"startImportSelected")) return;
  // Taken once, so that the size check and the run work on the same list even if the selection
  // changes later.
  const std::vector<std::wstring> urls = selectedMovieUrls();
  if (byteSizeOfFileUrls(urls) < byteSizeAvailableInLibrary()) {
    mRun->importMovieUrls(urls, false);
  } else {
    ShowSpacePopover(L"there_is_not_enough_space_in_the_clip_library_folder_to_import_the_selected_clips",
                     mViews->mStartImportSelectedButton);
  }
}

void ImportViewController::cancelImport() {
  if (RefusedWhileARunStarts(L"cancelImport")) return;
  // Serves both the cancel button of the progress page and the done button of the message page.
  // During a run it only passes the wish on and leaves the page's state alone; otherwise it ends
  // the modal state and closes the page.
  if (mRunGoingOn) {
    mRun->cancelImport();
    return;
  }
  mHost.setAppIsModal(false);
  ShowState(State_t::Connect);
  mHost.closeImportPage();
}

void ImportViewController::didCancel() {
  // The application leaves its modal state on each path, with or without a device.
  mHost.setAppIsModal(false);
  if (!mDevice) {
    ShowState(State_t::Connect);
    return;
  }
  ShowState(State_t::Connected);
  // If no clip came over, the list is still right and only the selection is cleared. Otherwise the
  // device is scanned again, so that clips now in the library drop out of the list.
  if (mRun->importedDeviceClipsCount() <= 0) {
    for (const auto& item : mNewMovieCollection) item->setSelected(false);
    for (const auto& itemView : mViews->itemViews) itemView->refresh();
  } else {
    // updateWithDevice sets the buttons and the bar anew, but only if it gets the scan lock. Set
    // here first, they are not left on for the old list when the scan is refused.
    mViews->mImportAllButton->setEnabled(false);
    mViews->mImportSelectedButton->setEnabled(false);
    mViews->mScanSelectedProgress->setValue(0);
    mViews->mScanSelectedProgress->setHidden(true);
    updateWithDevice(mDevice);
  }
}

// ---- The run's views ----

void ImportViewController::showMessageState(const std::wstring& text) {
  mViews->mMessageField->setText(ak::ToQString(text));
  ShowState(State_t::Message);
}

void ImportViewController::showProgressState() { ShowState(State_t::Progress); }

// The second flag has no effect on the bar.
void ImportViewController::setProgressBar(bool indeterminate, bool, double value) {
  QProgressBar* bar = mViews->mImportProgress;
  if (indeterminate) {
    // A range from 0 to 0 makes Qt show a busy bar without a position.
    bar->setRange(0, 0);
  } else {
    // The range must be restored before the value is set, since a busy bar has no room for it. The
    // value is a fraction limited to 0 through 1: 0.4567 gives 456, and 1.2 gives 1000.
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(std::clamp(value, 0.0, 1.0) * 1000.0));
  }
}

void ImportViewController::setProgressStatusText(const std::wstring& text) {
  mViews->mProgressStatusField->setText(ak::ToQString(text));
}

void ImportViewController::setProgressCountText(const std::wstring& text) {
  mViews->mProgressCountField->setText(ak::ToQString(text));
}

void ImportViewController::setRemoveButtonHidden(bool hidden) { mViews->mRemoveButton->setHidden(hidden); }

void ImportViewController::setCancelButtonEnabled(bool enabled) { mViews->mCancelButton->setEnabled(enabled); }

void ImportViewController::setCancelButtonTitle(const std::wstring& title) {
  mViews->mCancelButton->setText(ak::ToQString(title));
}

void ImportViewController::setAppIsModal(bool modal) { mHost.setAppIsModal(modal); }

// The sheet is attached to this page's view, so the run can ask its questions without knowing the
// widget.
void ImportViewController::beginSheet(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> handler) {
  alert->beginSheetModalForWidget(mViews->view, std::move(handler));
}
