/*
 * Shows the preferences page, stores each choice in the user defaults and tells the rest of the
 * program by notification. It is also where other code asks for a setting, through class
 * operations that need no page. Choosing another clip library folder runs through three stacked
 * pages: the new path is stored first, then the user is asked about movies left behind, then a
 * worker thread may copy them. That thread gets its own list of paths; the clip records and the
 * widgets are changed on the main thread, in moveFinished. Cancelling puts the old library path
 * back.
 */
#include "CW_PreferencesViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "AK_Qt.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "BASE_System.h"
#include "FND_MainThreadCall.h"
#include "FND_UserDefaults.h"
#include "MEASUREMENT_UserUnits.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_Folders.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"
#include "WIN_ResourceString.h"
#include "TY_SandboxBookmarks.h"

namespace cw_preferences_view_controller {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

fnd::UserDefaults_t& Defaults() { return fnd::UserDefaults_t::Standard(); }

// The unit choices live in the program's user defaults.
class DefaultsUnitsStore_t : public measurement::UnitsStoreIntf_t {
 public:
  // A missing key gives no value, which the caller can tell apart from a stored 0, itself a valid
  // choice (the first entry of a unit list).
  std::optional<int64_t> Read(const std::string& key) const override {
    if (!Defaults().ObjectForKey(key)) return std::nullopt;
    return Defaults().IntegerForKey(key);
  }
  void Write(const std::string& key, int64_t value) override {
    Defaults().SetObject(fnd::PlistValue_t::Integer(value), key);
  }
};

// The host of the web map pages when the setting "MapContentHost" names none.
constexpr char cDefaultMapHost[] = "content.talvex.com";

void Post(const char* name) { notification::DefaultCenter().PostNotification(name, nullptr); }

// Compares two paths after standardizing them and dropping trailing slashes, so "/clips/" and
// "/clips" are the same; a lone "/" is kept. The worker thread also calls it with whole file
// paths, to see whether a movie would be copied onto itself.
bool SameFolder(const std::wstring& a, const std::wstring& b) {
  auto trim = [](std::wstring path) {
    path = app::StandardizePath(path);
    while (path.size() > 1 && path.back() == L'/') path.pop_back();
    return path;
  };
  return trim(a) == trim(b);
}

}  // namespace cw_preferences_view_controller

namespace cwpvc = cw_preferences_view_controller;

PreferencesHostIntf_t::~PreferencesHostIntf_t() = default;

// ---- Class operations ----

void PreferencesViewController::initDefaults() {
  fnd::PlistDictionary_t defaults;
  defaults[cMapKey] = fnd::PlistValue_t::Integer(cMapBing);
  std::optional<std::wstring> movies = app::UserMoviesPath();
  if (!movies) {
    // No Videos folder to be found: the library goes into the program's data folder.
    movies = win::AppDataPath(base::system::AppMetaData().ProductName()) + L"Movies/";
    win::Log(L"WARNING PreferencesViewController::initDefaults: no movies folder, the library defaults to " + *movies);
  }
  // The library path is stored without a trailing slash wherever this class writes it: here, in
  // libraryFolderChosen and in cancelClicked.
  std::wstring library = *movies;
  while (library.size() > 1 && library.back() == L'/') library.pop_back();
  defaults[cLibraryPathKey] = fnd::PlistValue_t::String(base::string::ToUtf8(library));
  defaults[cAutoUpdateKey] = fnd::PlistValue_t::Boolean(true);
  defaults[cExportOverlaysKey] = fnd::PlistValue_t::Boolean(false);
  cwpvc::Defaults().RegisterDefaults(defaults);
}

int PreferencesViewController::preferredMap() { return static_cast<int>(cwpvc::Defaults().IntegerForKey(cMapKey)); }

// Builds the page address from the host and a folder for the provider. A map number that is
// neither Google nor Baidu, a damaged setting included, ends in the "bing" folder.
std::string PreferencesViewController::preferredMapURL() {
  std::string host = cwpvc::Defaults().StringForKey("MapContentHost").value_or("");
  if (host.empty()) host = cwpvc::cDefaultMapHost;
  const char* provider = "bing";
  switch (preferredMap()) {
    case cMapGoogle: provider = "google"; break;
    case cMapBaidu: provider = "baidu"; break;
    default: break;
  }
  return "https://" + host + "/desktop-harbinel/clipwright/maps/v7/" + provider + "/index.html";
}

// A stored type of no or one character counts as unset and gives "map". A single "é" takes two
// bytes in UTF-8 but is one character, so it gives "map" too.
std::string PreferencesViewController::currentBingMapType() {
  const std::string type = cwpvc::Defaults().StringForKey(cCurrentBingMapTypeKey).value_or("");
  // Count characters, not bytes.
  return base::string::FromUtf8(type).size() > 1 ? type : std::string("map");
}

void PreferencesViewController::setCurrentBingMapType(const std::string& type) {
  cwpvc::Defaults().SetObject(fnd::PlistValue_t::String(type), cCurrentBingMapTypeKey);
}

std::wstring PreferencesViewController::libraryUrl() { return app::LibraryUrl(); }

bool PreferencesViewController::updateCheckingEnabled() { return cwpvc::Defaults().BoolForKey(cAutoUpdateKey); }

bool PreferencesViewController::exportOverlaysEnabled() { return cwpvc::Defaults().BoolForKey(cExportOverlaysKey); }

// True when the locale's territory is China, or when the first language of the user interface is
// exactly "zh-Hans" in any letter case. Languages further down the user's list do not count.
bool PreferencesViewController::isChineseSpecificFeatureEnabled() {
  const QLocale locale;
  if (QLocale::territoryToCode(locale.territory()).compare(QStringLiteral("CN"), Qt::CaseInsensitive) == 0) return true;
  const QStringList languages = locale.uiLanguages();
  return !languages.isEmpty() && languages.first().compare(QStringLiteral("zh-Hans"), Qt::CaseInsensitive) == 0;
}

std::shared_ptr<measurement::UnitsStoreIntf_t> PreferencesViewController::unitsStore() {
  return std::make_shared<cwpvc::DefaultsUnitsStore_t>();
}

// Metric is on just for the plain metric system. Qt reports the US and the UK systems as separate
// values, so both give false here. The flag goes in beside the store, which holds what the user
// has chosen.
void PreferencesViewController::installUserUnits() {
  const bool metric = QLocale::system().measurementSystem() == QLocale::MetricSystem;
  measurement::InstallUserUnits(std::make_shared<measurement::UserUnits_t>(unitsStore(), metric));
}

// ---- The page ----

PreferencesViewController::PreferencesViewController(PreferencesHostIntf_t* host)
    : mHost(host), mAlive(std::make_shared<bool>(true)) {
  mView = new QWidget();
  mView->setObjectName(QStringLiteral("PreferencesView"));
  auto* outer = new QVBoxLayout(mView);
  mTabView = new QStackedWidget(mView);
  outer->addWidget(mTabView);
  outer->addStretch(1);

  // The settings.
  auto* mainTab = new QWidget();
  auto* form = new QFormLayout(mainTab);
  mDistancePopUp = new QComboBox(mainTab);
  // The position of an entry is the value handed to the user units and read back from them, so the
  // order of these three lists is part of the stored settings: reordering them would change what a
  // saved choice means.
  mDistancePopUp->addItems({QStringLiteral("Miles"), QStringLiteral("Kilometers"), QStringLiteral("Nautical Miles")});
  mElevationPopUp = new QComboBox(mainTab);
  mElevationPopUp->addItems({QStringLiteral("Feet"), QStringLiteral("Meters")});
  mTemperaturePopUp = new QComboBox(mainTab);
  mTemperaturePopUp->addItems({QStringLiteral("Fahrenheit"), QStringLiteral("Celsius")});
  mMapPopUp = new QComboBox(mainTab);
  // The index of an entry is stored as the map setting and compared with the cMap constants, so
  // the order has to match them. Baidu comes last because applyChineseSetting may remove it, which
  // leaves the indexes of the other two as they are.
  mMapPopUp->addItems({QStringLiteral("Bing"), QStringLiteral("Google"), QStringLiteral("Baidu")});
  form->addRow(QStringLiteral("Distance:"), mDistancePopUp);
  form->addRow(QStringLiteral("Elevation:"), mElevationPopUp);
  form->addRow(QStringLiteral("Temperature:"), mTemperaturePopUp);
  form->addRow(QStringLiteral("Map:"), mMapPopUp);
  mMapKeyField = new QLineEdit(mainTab);
  mMapKeyField->setObjectName(QStringLiteral("MapKeyField"));
  mMapKeyField->setPlaceholderText(QStringLiteral("The key of the map service, needed to show the map"));
  form->addRow(QStringLiteral("Map key:"), mMapKeyField);
  auto* pathRow = new QHBoxLayout();
  mLibraryPathField = new QLineEdit(mainTab);
  mLibraryPathField->setReadOnly(true);
  auto* browse = new QPushButton(QStringLiteral("Browse…"), mainTab);
  browse->setObjectName(QStringLiteral("BrowseButton"));
  pathRow->addWidget(mLibraryPathField, 1);
  pathRow->addWidget(browse);
  form->addRow(QStringLiteral("Clip library:"), pathRow);
  mAutoUpdatesCheckbox = new QCheckBox(QStringLiteral("Check for updates automatically"), mainTab);
  mExportOverlaysCheckbox = new QCheckBox(mainTab);
  form->addRow(QString(), mAutoUpdatesCheckbox);
  form->addRow(QString(), mExportOverlaysCheckbox);
  // The pages must be added in the order of the Tab_t values, since showTab and currentTab use the
  // value as the page index.
  mTabView->addWidget(mainTab);

  // The question whether to move the movies into the new folder.
  auto* migrateTab = new QWidget();
  auto* migrate = new QVBoxLayout(migrateTab);
  migrate->addWidget(new QLabel(
      QStringLiteral("Some of your videos are in the old clip library folder. Move them into the new folder?"),
      migrateTab));
  auto* migrateButtons = new QHBoxLayout();
  auto* cancelMigrate = new QPushButton(QStringLiteral("Cancel"), migrateTab);
  cancelMigrate->setObjectName(QStringLiteral("MigrateCancelButton"));
  auto* leave = new QPushButton(QStringLiteral("Leave"), migrateTab);
  leave->setObjectName(QStringLiteral("LeaveButton"));
  auto* move = new QPushButton(QStringLiteral("Move"), migrateTab);
  move->setObjectName(QStringLiteral("MoveButton"));
  migrateButtons->addStretch(1);
  migrateButtons->addWidget(cancelMigrate);
  migrateButtons->addWidget(leave);
  migrateButtons->addWidget(move);
  migrate->addLayout(migrateButtons);
  mTabView->addWidget(migrateTab);

  // The move in progress.
  auto* progressTab = new QWidget();
  auto* progress = new QVBoxLayout(progressTab);
  progress->addWidget(new QLabel(QStringLiteral("Moving videos…"), progressTab));
  mProgressIndicator = new QProgressBar(progressTab);
  mProgressIndicator->setRange(0, 1000);
  progress->addWidget(mProgressIndicator);
  auto* cancelMove = new QPushButton(QStringLiteral("Cancel"), progressTab);
  cancelMove->setObjectName(QStringLiteral("ProgressCancelButton"));
  progress->addWidget(cancelMove, 0, Qt::AlignRight);
  mTabView->addWidget(progressTab);

  // Fills the widgets before the signals are connected. The handlers hang on activated and
  // clicked, which Qt sends for the user's actions and not for setCurrentIndex or setChecked, so
  // code that changes the map itself has to call mapChanged.
  awakeFromNib();

  QObject::connect(mDistancePopUp, QOverload<int>::of(&QComboBox::activated), [this](int) { distanceUnitsChanged(); });
  QObject::connect(mElevationPopUp, QOverload<int>::of(&QComboBox::activated), [this](int) { elevationUnitsChanged(); });
  QObject::connect(mTemperaturePopUp, QOverload<int>::of(&QComboBox::activated),
                   [this](int) { temperatureUnitsChanged(); });
  QObject::connect(mMapPopUp, QOverload<int>::of(&QComboBox::activated), [this](int) { mapChanged(); });
  QObject::connect(mMapKeyField, &QLineEdit::editingFinished, [this] { mapKeyChanged(); });
  QObject::connect(mAutoUpdatesCheckbox, &QCheckBox::clicked, [this] { autoUpdatesChanged(); });
  QObject::connect(mExportOverlaysCheckbox, &QCheckBox::clicked, [this] { exportOverlaysChanged(); });
  QObject::connect(browse, &QPushButton::clicked, [this] { browseClicked(); });
  QObject::connect(leave, &QPushButton::clicked, [this] { leaveVideosClicked(); });
  QObject::connect(move, &QPushButton::clicked, [this] { moveVideosClicked(); });
  QObject::connect(cancelMigrate, &QPushButton::clicked, [this] { cancelClicked(); });
  QObject::connect(cancelMove, &QPushButton::clicked, [this] { cancelClicked(); });
}

// The order matters. Clearing the flag makes a completion still waiting in the main loop return
// without touching this object. The cancel request then lets a running copy stop early, and the
// join waits for the thread, which uses members of this object. The widgets go last.
PreferencesViewController::~PreferencesViewController() {
  *mAlive = false;
  if (mProgressTimer) mProgressTimer->stop();
  mCancelRequested.Set();
  joinMove();
  notification::DefaultCenter().RemoveObserver(this);
  delete mView;
}

// Waits for the worker thread, if there is one. The scope object marks the main thread as blocked
// for the time of the join.
void PreferencesViewController::joinMove() {
  if (!mMoveThread.joinable()) return;
  fnd::MainThreadBlockedScope_t blocked;
  mMoveThread.join();
}

// Loads each widget from the settings. Without installed user units the three unit lists stay on
// their first entry. The last step can itself change the map setting and post the notification, so
// this may happen while the object is still being constructed.
void PreferencesViewController::awakeFromNib() {
  if (auto units = measurement::UserUnits()) {
    mTemperaturePopUp->setCurrentIndex(units->TemperatureUnitsType());
    mDistancePopUp->setCurrentIndex(units->DistUnitsType());
    mElevationPopUp->setCurrentIndex(units->ElevUnitsType());
  }
  mMapPopUp->setCurrentIndex(preferredMap());
  mMapKeyField->setText(QString::fromStdString(cwpvc::Defaults().StringForKey(mapKeySetting(preferredMap())).value_or("")));
  mAutoUpdatesCheckbox->setChecked(updateCheckingEnabled());
  mExportOverlaysCheckbox->setChecked(exportOverlaysEnabled());
  mExportOverlaysCheckbox->setText(ak::ToQString(cwpvc::Text(L"export_overlay_png_setting")));
  mLibraryPathField->setText(ak::ToQString(userFriendlyLibraryPath()));
  applyChineseSetting();
}

void PreferencesViewController::showTab(Tab_t tab) { mTabView->setCurrentIndex(tab); }

PreferencesViewController::Tab_t PreferencesViewController::currentTab() const {
  return static_cast<Tab_t>(mTabView->currentIndex());
}

// With the Chinese features on, the first run switches the map to Baidu and remembers that in a
// flag; later runs leave the user's own choice alone. With them off, the Baidu entry is taken out,
// and a stored Baidu choice falls back to Bing so that the setting never names an entry missing
// from the list.
void PreferencesViewController::applyChineseSetting() {
  if (isChineseSpecificFeatureEnabled()) {
    if (cwpvc::Defaults().BoolForKey(cInstalledInChinaKey)) return;
    cwpvc::Defaults().SetObject(fnd::PlistValue_t::Boolean(true), cInstalledInChinaKey);
    if (mMapPopUp->findText(QStringLiteral("Baidu")) < 0) mMapPopUp->addItem(QStringLiteral("Baidu"));
    mMapPopUp->setCurrentIndex(cMapBaidu);
    mapChanged();
    return;
  }
  const int baidu = mMapPopUp->findText(QStringLiteral("Baidu"));
  if (baidu >= 0) mMapPopUp->removeItem(baidu);
  if (preferredMap() == cMapBaidu) {
    mMapPopUp->setCurrentIndex(cMapBing);
    mapChanged();
  }
}

// ---- Actions ----

void PreferencesViewController::distanceUnitsChanged() {
  if (auto units = measurement::UserUnits()) units->DistUnitsType(mDistancePopUp->currentIndex());
  cwpvc::Post(cUnitsPreferenceChanged);
}

void PreferencesViewController::elevationUnitsChanged() {
  if (auto units = measurement::UserUnits()) units->ElevUnitsType(mElevationPopUp->currentIndex());
  cwpvc::Post(cUnitsPreferenceChanged);
}

void PreferencesViewController::temperatureUnitsChanged() {
  if (auto units = measurement::UserUnits()) units->TemperatureUnitsType(mTemperaturePopUp->currentIndex());
  cwpvc::Post(cUnitsPreferenceChanged);
}

// The setting is stored before the notification goes out, so an observer that asks for
// preferredMapURL already gets the new provider. The key field switches to the key kept for that
// provider.
void PreferencesViewController::mapChanged() {
  cwpvc::Defaults().SetObject(fnd::PlistValue_t::Integer(mMapPopUp->currentIndex()), cMapKey);
  if (mMapKeyField) {
    mMapKeyField->setText(
        QString::fromStdString(cwpvc::Defaults().StringForKey(mapKeySetting(mMapPopUp->currentIndex())).value_or("")));
  }
  cwpvc::Post(cMapPreferenceChanged);
}

// Each provider has its own setting, so a key survives switching to another map and back. Any
// other number, such as the -1 of a list without a selection, uses the Bing setting.
const char* PreferencesViewController::mapKeySetting(int provider) {
  switch (provider) {
    case cMapGoogle: return "GoogleMapsKey";
    case cMapBaidu: return "BaiduMapsKey";
    default: return "BingMapsKey";
  }
}

void PreferencesViewController::mapKeyChanged() {
  if (!mMapKeyField) return;
  const std::string key = mMapKeyField->text().trimmed().toStdString();
  const char* setting = mapKeySetting(mMapPopUp->currentIndex());
  // Qt sends editingFinished when the field loses the focus as well as on Return. Without this
  // test, just leaving the field would make the map page load again.
  if (key == cwpvc::Defaults().StringForKey(setting).value_or("")) return;
  // An empty field removes the setting instead of storing an empty string.
  if (key.empty()) {
    cwpvc::Defaults().RemoveObject(setting);
  } else {
    cwpvc::Defaults().SetObject(fnd::PlistValue_t::String(key), setting);
  }
  // The map page loads again with the new key.
  cwpvc::Post(cMapPreferenceChanged);
}

void PreferencesViewController::autoUpdatesChanged() {
  cwpvc::Defaults().SetObject(fnd::PlistValue_t::Boolean(mAutoUpdatesCheckbox->isChecked()), cAutoUpdateKey);
}

void PreferencesViewController::exportOverlaysChanged() {
  cwpvc::Defaults().SetObject(fnd::PlistValue_t::Boolean(mExportOverlaysCheckbox->isChecked()), cExportOverlaysKey);
}

// For display only; the stored setting keeps the full path. With the home folder "/home/al",
// "/home/al/Movies" is shown as "~/Movies". A home folder of just "/" is not shortened.
std::wstring PreferencesViewController::userFriendlyLibraryPath() const {
  std::wstring path = libraryUrl();
  std::wstring home = QDir::homePath().toStdWString();
  while (home.size() > 1 && home.back() == L'/') home.pop_back();
  // Only the home folder itself, at the start of the path: "/home/al" is no part of
  // "/home/alex" nor of "/media/disk/home/al".
  if (home.size() > 1 && path.compare(0, home.size(), home) == 0 &&
      (path.size() == home.size() || path[home.size()] == L'/')) {
    path.replace(0, home.size(), L"~");
  }
  return path;
}

void PreferencesViewController::browseClicked() {
  // A new choice would overwrite the record list and the old library path, which a running move
  // still needs until moveFinished. After a cancel the main page is back while the thread may
  // still be stopping, so the page alone is not enough to tell.
  if (mMoving || currentTab() != cMainTab) return;
  auto* panel = new QFileDialog(mView->window());
  panel->setObjectName(QStringLiteral("ChooseLibraryPanel"));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowModality(Qt::WindowModal);
  panel->setFileMode(QFileDialog::Directory);
  panel->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  panel->setLabelText(QFileDialog::Accept, ak::ToQString(cwpvc::Text(L"choose_clip_library_location")));
  panel->setDirectory(ak::ToQString(libraryUrl()));
  // The panel belongs to the window and open() returns at once, so the panel can outlive this
  // object. The weak pointer lets the handler notice that.
  std::weak_ptr<bool> alive = mAlive;
  QObject::connect(panel, &QFileDialog::fileSelected, [this, alive](const QString& folder) {
    auto living = alive.lock();
    if (!living || !*living || folder.isEmpty()) return;
    libraryFolderChosen(ak::ToWString(folder));
  });
  panel->open();
}

// Takes the new folder as the library and prepares the records for it. When a movie without a
// folder of its own lies in the old library, the question page comes up and the records wait for
// the answer; otherwise they are reported at once and the change is announced.
void PreferencesViewController::libraryFolderChosen(const std::wstring& folder) {
  if (mMoving || folder.empty()) return;
  // In an application sandbox the chosen folder is kept readable for later runs.
  TYSandboxBookmarks::sharedBookmarks().addFileUrl(folder);
  // Has to be read before the new path is stored below: it is the folder the movies are moved from
  // and the one a cancel returns to.
  mPrevLibUrl = libraryUrl();
  mRawMovies.clear();
  bool videosInOldLibrary = false;
  const std::vector<std::wstring> records = mHost ? mHost->clipRecordPaths() : std::vector<std::wstring>();
  for (const std::wstring& recordPath : records) {
    std::shared_ptr<RawMovieInfo> info = RawMovieInfo::initWithInfoFile(recordPath);
    if (!info) {
      win::Log(L"WARNING PreferencesViewController::libraryFolderChosen: cannot read the clip record " + recordPath);
      continue;
    }
    // An empty base path means that the movie is looked for in the current library. Writing the
    // old folder into the record keeps the movie findable once the library setting changes. A
    // record whose file doesn't exist keeps its empty path and so follows the library to the new
    // folder.
    if (info->movieBasePath().empty() && win::FileExists(info->moviePath())) {
      info->setMovieBasePath(mPrevLibUrl);
      videosInOldLibrary = true;
    }
    mRawMovies.push_back(std::move(info));
  }
  std::wstring stored = app::StandardizePath(folder);
  while (stored.size() > 1 && stored.back() == L'/') stored.pop_back();
  cwpvc::Defaults().SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(stored)), cLibraryPathKey);
  mLibraryPathField->setText(ak::ToQString(userFriendlyLibraryPath()));
  if (videosInOldLibrary) {
    showTab(cMigrateTab);
    return;
  }
  showTab(cMainTab);
  for (const auto& info : mRawMovies) app::ReportRawMovieInfoUpdate(info);
  mRawMovies.clear();
  cwpvc::Post(cLibraryPathChanged);
}

// The records already name the old folder, so reporting them is enough for the movies to be found
// where they are. The new library path was stored earlier and is announced now.
void PreferencesViewController::leaveVideosClicked() {
  if (currentTab() != cMigrateTab) return;
  for (const auto& info : mRawMovies) app::ReportRawMovieInfoUpdate(info);
  mRawMovies.clear();
  showTab(cMainTab);
  cwpvc::Post(cLibraryPathChanged);
}

void PreferencesViewController::moveVideosClicked() {
  if (currentTab() != cMigrateTab || mMoving) return;
  showTab(cProgressTab);
  mCancelRequested.Clear();
  mProgressIndicator->setValue(0);
  if (mProgressTimer) mProgressTimer->stop();
  delete mProgressTimer;
  mProgressTimer = new QTimer(mView);
  mProgressTimer->setInterval(100);
  QObject::connect(mProgressTimer, &QTimer::timeout, [this] { progressTimerFired(); });
  mProgressTimer->start();
  // Assigning to a std::thread that is still joinable ends the program, so an earlier thread must
  // be joined before the new one is started.
  joinMove();
  mMoving = true;

  // The thread reads the records' paths and copies the movies; the records themselves are
  // changed and written back on the main thread at the end, after the answer to a cancel.
  struct Job_t {
    std::wstring source, destination;
    bool eligible = false;
  };
  std::vector<Job_t> jobs;
  const std::wstring newLibrary = libraryUrl();
  // One job is made for each record, even for one that won't be moved, so that jobs, moved and
  // mRawMovies share their indexes. The record list must therefore stay unchanged until
  // moveFinished.
  for (const auto& info : mRawMovies) {
    Job_t job;
    job.source = info->moviePath();
    job.destination = app::StandardizePath(app::JoinPath(newLibrary, info->movieFileName()));
    // Only movies whose record names the old library take part; a movie kept in some other folder
    // stays there.
    job.eligible = cwpvc::SameFolder(info->movieBasePath(), mPrevLibUrl);
    jobs.push_back(std::move(job));
  }
  std::weak_ptr<bool> alive = mAlive;
  mMoveThread = std::thread([this, alive, jobs = std::move(jobs), newLibrary] {
    mTotalCopiedSize = 0;
    uint64_t total = 0;
    // The total also counts movies that are skipped later, so the bar can stop short of its end;
    // moveFinished fills it.
    for (const Job_t& job : jobs) total += app::SizeOfFile(job.source);
    mTotalFilesSize = total;
    std::vector<bool> moved(jobs.size(), false);
    for (size_t i = 0; i < jobs.size(); ++i) {
      const Job_t& job = jobs[i];
      if (!job.eligible || !win::FileExists(job.source) || cwpvc::SameFolder(job.source, job.destination)) continue;
      // Stops before the next movie. The same flag is given to CopyFile for the movie being
      // copied. Movies not reached stay marked as not moved.
      if (mCancelRequested()) break;
      // A file of that name in the new folder is another movie of the user's (camera file
      // names repeat): it is not overwritten, and this movie stays where it is.
      if (win::FileExists(job.destination)) {
        win::Log(L"WARNING PreferencesViewController::moveVideosClicked: a file of the same name is already in the "
                 L"new folder, the movie stays in the old one: " + job.source);
        continue;
      }
      if (app::CopyFile(job.source, job.destination, mProgress, mCancelRequested)) {
        try {
          // The source is removed only after the copy succeeded. If removing fails, the movie
          // still counts as moved, since the new folder has the full copy.
          win::RemoveFile(job.source);
        } catch (...) {
          win::Log(L"WARNING PreferencesViewController::moveVideosClicked: the moved movie stays in the old folder too: " +
                   job.source);
        }
        mTotalCopiedSize += app::SizeOfFile(job.destination);
        mProgress.reset();
        moved[i] = true;
      } else {
        mProgress.reset();
        if (!mCancelRequested()) win::Log(L"Error: clip migration failed!");
      }
    }
    // Back to the main thread, where the records and widgets may be changed. The new folder
    // travels along because a cancel may have put the old path back into the setting by then.
    fnd::RunLoop_t::Main().Post([this, alive, moved, newLibrary] {
      auto living = alive.lock();
      if (!living || !*living) return;
      moveFinished(moved, newLibrary);
    });
  });
}

// Completes the move for the records. With moved = {true, false, true} and no cancel, records 0
// and 2 get an empty base path and follow the library, while record 1 keeps the path it had. All
// of them are then reported, moved or not.
void PreferencesViewController::moveFinished(const std::vector<bool>& moved, const std::wstring& newLibrary) {
  if (mMoveThread.joinable()) mMoveThread.join();
  mMoving = false;
  if (mProgressTimer) mProgressTimer->stop();
  const bool cancelled = mCancelRequested();
  for (size_t i = 0; i < mRawMovies.size() && i < moved.size(); ++i) {
    if (!moved[i]) continue;
    // A cancel put the old library path back: a movie already moved is then found through
    // its record naming the new folder.
    mRawMovies[i]->setMovieBasePath(cancelled ? newLibrary : std::wstring());
  }
  for (const auto& info : mRawMovies) app::ReportRawMovieInfoUpdate(info);
  mRawMovies.clear();
  // After a cancel the library path is the old one again, so there is no change to announce.
  if (!cancelled) {
    mProgressIndicator->setValue(mProgressIndicator->maximum());
    cwpvc::Post(cLibraryPathChanged);
  }
  showTab(cMainTab);
}

// Adds the bytes of the current copy to those of the finished ones. With 400 MB in total, 100 MB
// finished and 100 MB of the current movie done, the fraction is 0.5 and the bar stands at 500 of
// 1000. Between two copies there is no progress object and the bar keeps its value.
void PreferencesViewController::progressTimerFired() {
  const std::shared_ptr<app::FileCopyProgress_t> progress = mProgress.get();
  if (!progress) return;
  const uint64_t total = mTotalFilesSize;
  if (total == 0) return;
  const double fraction = static_cast<double>(mTotalCopiedSize + progress->bytesDone()) / static_cast<double>(total);
  mProgressIndicator->setValue(static_cast<int>(std::min(1.0, fraction) * mProgressIndicator->maximum()));
}

// Serves the Cancel buttons of both the question page and the progress page. It doesn't wait for
// the thread: during a move the records are left for moveFinished, which still has to write where
// each movie ended up. A request set on the question page does no harm, as moveVideosClicked
// clears it before starting.
void PreferencesViewController::cancelClicked() {
  mCancelRequested.Set();
  std::wstring previous = mPrevLibUrl;
  while (previous.size() > 1 && previous.back() == L'/') previous.pop_back();
  if (!previous.empty()) cwpvc::Defaults().SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(previous)), cLibraryPathKey);
  mLibraryPathField->setText(ak::ToQString(userFriendlyLibraryPath()));
  // On the migrate tab nothing was written: the records still find their movies in the
  // restored library.
  if (!mMoving) mRawMovies.clear();
  showTab(cMainTab);
}
