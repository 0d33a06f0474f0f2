/*
 * Shows a track on a web map inside a Qt view and turns the page's callbacks into seeks of the
 * playback or moves of the track being adjusted. An update keeps a copy of the track, picks one of
 * three stacked views, and then either sends the track to the requested page as script calls or
 * requests the page first. The page answers through the bridge "console". Baidu coordinates pass
 * through a converter, whose late results a listener posts to the main run loop. Handlers that may
 * run late hold mSelf weakly; the destructor sets the pointer in it to null, so they then do
 * nothing.
 */
#include "CW_MapViewController.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>

#include "BASE_Utf.h"
#include "CW_PlaybackViewController.h"
#include "CW_PreferencesViewController.h"
#include "CW_SelectGpsLogView.h"
#include "CW_TrackInfoViewController.h"
#include "FND_Bundle.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "GEO_Circle.h"
#include "GEO_Position.h"
#include "GEO_Semidiff.h"
#include "NET_Reachability.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_MovieInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"
#include "WK_WebView.h"

namespace cw_map_view_controller {

// Semicircles per degree: 2^31 / 180.
constexpr double kSemicirclesPerDegree = 11930464.711111112;
// The search radius of a dragged marker around the track: about 1000 m.
constexpr uint32_t kClosestPositionRadius = 107173;

// Not recursive: code that runs with it held must not call the static setters or
// LocalPagesFolder().
std::mutex gSettingsLock;
MapViewController::BaiduConverterMaker_t gBaiduConverterMaker;  // guarded by gSettingsLock
MapViewController::PageAddress_t gPageAddress;                  // guarded by gSettingsLock
std::string gLocalPagesFolder;                                  // guarded by gSettingsLock
std::function<void(const std::string&)> gLinkOpener;            // guarded by gSettingsLock

// Each drag event is recorded once per program run.
std::atomic<bool> gRealignDragRecorded{false};
std::atomic<bool> gMapDragRecorded{false};

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
QString QText(const wchar_t* key) { return QString::fromStdWString(Text(key)); }

// Degrees to semicircles, cut to an integer (the two ends of the range stay inside it).
geo::Semicircle_t Semicircles(double degrees) {
  // Example: 180 degrees gives about 2147483648, one more than an int32_t holds, and is clamped to
  // 2147483647; -180 degrees gives -2147483648, which fits. Without the clamp the cast of a value
  // out of range would be undefined.
  const double value = degrees * kSemicirclesPerDegree;
  constexpr double kLow = static_cast<double>(std::numeric_limits<int32_t>::min());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<int32_t>::max());
  return static_cast<geo::Semicircle_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

// The inverse of Semicircles, without its rounding: 1073741824 (2^30) gives about 90 degrees.
double Degrees(geo::Semicircle_t semicircles) { return static_cast<double>(semicircles) / kSemicirclesPerDegree; }

// The settings that hold each provider's key for the program's own pages.
const char* KeySetting(int provider) { return PreferencesViewController::mapKeySetting(provider); }

// These names become part of the path that pageAddress builds, so they must match the folders on
// disk. A provider that is neither Google nor Baidu gets the Bing page.
const char* ProviderFolder(int provider) {
  switch (provider) {
    case PreferencesViewController::cMapGoogle: return "google";
    case PreferencesViewController::cMapBaidu: return "baidu";
    default: return "bing";
  }
}

// An empty override means the "maps" folder of the bundle. The inner block frees the lock before
// the bundle is asked.
std::string LocalPagesFolder() {
  {
    std::lock_guard<std::mutex> lock(gSettingsLock);
    if (!gLocalPagesFolder.empty()) return gLocalPagesFolder;
  }
  return fnd::Bundle_t::Main().BundlePath() + "/maps";
}

// A page address as the log may show it: the provider's key (a setting of the user's, sent
// to the provider in the address) is left out of the log.
std::string LoggedPageAddress(const std::string& address) {
  QUrl url(QString::fromStdString(address));
  QUrlQuery query(url);
  // An address that cannot be parsed or has no key is returned unchanged.
  if (!url.isValid() || !query.hasQueryItem(QStringLiteral("key"))) return address;
  // Removes every item named "key" and puts a single placeholder at the end: "?key=abc&x=1"
  // becomes "?x=1&key=(hidden)".
  query.removeAllQueryItems(QStringLiteral("key"));
  query.addQueryItem(QStringLiteral("key"), QStringLiteral("(hidden)"));
  url.setQuery(query);
  return url.toString().toStdString();
}

// The program's own converter: the China-map converter reporting to the map's listener,
// which lives as long as the converter.
class BaiduConverter_t : public MapViewController::BaiduConverterIntf_t {
 public:
  explicit BaiduConverter_t(std::shared_ptr<kav::MapViewBaiduConverterListener> listener)
      : mListener(std::move(listener)), mConverter(std::make_unique<kav::BaiduGeoConverter_t>(mListener.get())) {}
  // The converter holds a raw pointer to the listener, so it has to go first.
  ~BaiduConverter_t() override { mConverter.reset(); }
  std::list<kav::LatsLonsJson_t> JsonFromTrack(const gdb::Track_t& track) override {
    return mConverter->JsonFromTrack(track);
  }
  kav::LatsLonsJson_t JsonFromTrackSegment(const gdb::Track_t& track, unsigned segment) override {
    return mConverter->JsonFromTrackSegment(track, segment);
  }
  void TransformGPS2Baidu(const geo::Position_t& position, double& latitude, double& longitude) override {
    mConverter->TransformGPS2Baidu(position, latitude, longitude);
  }

 private:
  // Must stay declared before mConverter: members are built in this order, and the converter's
  // constructor argument is mListener.get().
  std::shared_ptr<kav::MapViewBaiduConverterListener> mListener;
  std::unique_ptr<kav::BaiduGeoConverter_t> mConverter;
};

// Follows the map's view: a change of its size fits the track again.
class FrameFilter_t : public QObject {
 public:
  FrameFilter_t(QObject* parent, std::function<void()> changed) : QObject(parent), mChanged(std::move(changed)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The callback runs before the watched widget handles the resize. The event is then passed on
    // to the base class and not swallowed, so the widget still gets it.
    if (event->type() == QEvent::Resize && mChanged) mChanged();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> mChanged;
};

}  // namespace cw_map_view_controller

namespace cmvc = cw_map_view_controller;

// ---- The views ----

// Weak: an owner that took the view into its window may delete it before the controller.
struct MapViewController::Views_t {
  QPointer<QWidget> root;             // the controller's view
  QPointer<QSplitter> splitView;      // the box over the track information panel
  // Holds the map, no-track and no-internet views as its pages; showContent switches between them
  // and shownContent reads back which one is current.
  QPointer<QStackedWidget> mainViewBox;
  QPointer<QWidget> mapView;          // holds the web view
  QPointer<QWidget> noTrackView;
  QPointer<QPushButton> addGpsButton;
  QPointer<QWidget> noInternetView;
  QPointer<QLabel> noInternetTextField;
  QPointer<QPushButton> retryLoadMapButton;
};

MapViewController::BaiduConverterIntf_t::~BaiduConverterIntf_t() = default;

// Read once by each constructor, so a new maker affects only controllers built afterwards. An
// empty maker brings back the built-in converter.
void MapViewController::SetBaiduConverterMaker(BaiduConverterMaker_t maker) {
  std::lock_guard<std::mutex> lock(cmvc::gSettingsLock);
  cmvc::gBaiduConverterMaker = std::move(maker);
}

// Takes precedence over the host setting and the local pages. Its result must still pass
// isAllowedPageAddress before updateWebView loads it.
void MapViewController::SetPageAddressProvider(PageAddress_t provider) {
  std::lock_guard<std::mutex> lock(cmvc::gSettingsLock);
  cmvc::gPageAddress = std::move(provider);
}

// The folder is used both to build the page's address and to decide which file addresses are
// allowed, so both change together. An empty text brings back the bundle's folder.
void MapViewController::SetLocalPagesFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(cmvc::gSettingsLock);
  cmvc::gLocalPagesFolder = folder;
}

// Read again for each link, so a change applies to controllers that already exist. An empty
// function hands links to the desktop.
void MapViewController::SetLinkOpener(std::function<void(const std::string& url)> opener) {
  std::lock_guard<std::mutex> lock(cmvc::gSettingsLock);
  cmvc::gLinkOpener = std::move(opener);
}

// The next drag of each kind is recorded again, as if the program had just started.
void MapViewController::ForgetRecordedUsage() {
  cmvc::gRealignDragRecorded = false;
  cmvc::gMapDragRecorded = false;
}

// Picks the address in a fixed order: the installed provider function, then the preferences'
// address when a content host is set, then the program's own page for this provider.
std::string MapViewController::pageAddress(int provider) {
  {
    std::lock_guard<std::mutex> lock(cmvc::gSettingsLock);
    // The function is called with the lock held, so it must not call the setters itself.
    if (cmvc::gPageAddress) return cmvc::gPageAddress(provider);
  }
  const std::string host = fnd::UserDefaults_t::Standard().StringForKey("MapContentHost").value_or("");
  // This address follows the preferences and not the argument; updateWebView passes the preferred
  // map, so there the two agree.
  if (!host.empty()) return PreferencesViewController::preferredMapURL();
  const std::string page = cmvc::LocalPagesFolder() + "/" + cmvc::ProviderFolder(provider) + "/index.html";
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
  // The program's own pages load the provider's script with the key of the settings.
  const std::string key = fnd::UserDefaults_t::Standard().StringForKey(cmvc::KeySetting(provider)).value_or("");
  if (!key.empty()) {
    // The key is encoded first so that its characters cannot split the query: a key "a&b" is sent
    // as "key=a%26b" and not as two items. Strict mode takes the encoded text as it stands.
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(key))),
                 QUrl::StrictMode);
  }
  return url.toString(QUrl::FullyEncoded).toStdString();
}

// Used twice: updateWebView asks it before loading a page, and the web view uses it to decide
// which pages get the bridge. A rule changed here changes both.
bool MapViewController::isAllowedPageAddress(const std::string& url) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!address.isValid()) return false;
  const QString scheme = address.scheme().toLower();
  if (scheme == QLatin1String("https")) return !address.host().isEmpty();
  // A file address with a host, such as one on a network share, is refused; only local paths go on
  // to the folder check.
  if (scheme != QLatin1String("file") || !address.host().isEmpty()) return false;
  // A file inside the local pages folder, compared by path components after normalisation.
  namespace fs = std::filesystem;
  std::error_code error;
  // Both paths are normalised before they are compared, so ".." cannot lead out: with the folder
  // /app/maps, the file /app/maps/../x becomes /app/x and is refused. A path that cannot be
  // resolved is refused too.
  const fs::path folder = fs::weakly_canonical(fs::path(cmvc::LocalPagesFolder()), error);
  if (error) return false;
  const fs::path file = fs::weakly_canonical(fs::path(address.toLocalFile().toStdString()), error);
  if (error) return false;
  auto f = folder.begin();
  auto p = file.begin();
  // Comparing whole components and not text keeps /app/maps2/index.html out of /app/maps. A path
  // shorter than the folder's runs out of components and fails.
  for (; f != folder.end(); ++f, ++p) {
    if (p == file.end() || *f != *p) return false;
  }
  // At least one component must be left over, so the folder itself is no allowed page.
  return p != file.end();
}

// ---- Set-up ----

MapViewController::MapViewController(PlaybackViewController* playbackController, bool displayTrackInfo)
    : mViews(std::make_unique<Views_t>()),
      mPlaybackViewController(playbackController),
      mDisplayTrackInfo(displayTrackInfo),
      mSelf(std::make_shared<MapViewController*>(this)) {
  // Built even when the panel is not shown; mDisplayTrackInfo decides whether its view is added
  // and whether updates reach it.
  mTrackInfoViewCtlr = std::make_unique<TrackInfoViewController>(playbackController);
  Views_t& v = *mViews;
  // Has no parent at first. The destructor deletes it unless an owner that took it in has already
  // done so.
  v.root = new QWidget();
  v.root->setObjectName(QStringLiteral("MapViewController"));
  auto* rootLayout = new QVBoxLayout(v.root);
  rootLayout->setContentsMargins(0, 0, 0, 0);
  v.splitView = new QSplitter(Qt::Vertical, v.root);
  v.splitView->setChildrenCollapsible(false);
  v.splitView->setHandleWidth(0);
  rootLayout->addWidget(v.splitView);

  v.mainViewBox = new QStackedWidget(v.splitView);
  v.splitView->addWidget(v.mainViewBox);

  v.mapView = new QWidget(v.mainViewBox);
  auto* mapLayout = new QVBoxLayout(v.mapView);
  mapLayout->setContentsMargins(0, 0, 0, 0);
  mMapWebView = std::make_unique<wk::WebView_t>(v.mapView);
  mapLayout->addWidget(mMapWebView->Widget());
  v.mainViewBox->addWidget(v.mapView);

  v.noTrackView = new QWidget(v.mainViewBox);
  auto* noTrackLayout = new QVBoxLayout(v.noTrackView);
  noTrackLayout->addStretch();
  v.addGpsButton = new QPushButton(cmvc::QText(L"add_gps"), v.noTrackView);
  noTrackLayout->addWidget(v.addGpsButton, 0, Qt::AlignHCenter);
  noTrackLayout->addStretch();
  v.mainViewBox->addWidget(v.noTrackView);

  v.noInternetView = new QWidget(v.mainViewBox);
  auto* noInternetLayout = new QVBoxLayout(v.noInternetView);
  noInternetLayout->addStretch();
  v.noInternetTextField = new QLabel(cmvc::QText(L"map_no_internet"), v.noInternetView);
  v.noInternetTextField->setWordWrap(true);
  v.noInternetTextField->setAlignment(Qt::AlignCenter);
  noInternetLayout->addWidget(v.noInternetTextField);
  v.retryLoadMapButton = new QPushButton(cmvc::QText(L"retry"), v.noInternetView);
  noInternetLayout->addWidget(v.retryLoadMapButton, 0, Qt::AlignHCenter);
  noInternetLayout->addStretch();
  v.mainViewBox->addWidget(v.noInternetView);

  // The root view is the context object of these connections, so Qt drops them when the view is
  // deleted; that is what allows the handlers to capture a plain this.
  QObject::connect(v.addGpsButton, &QPushButton::clicked, v.root, [this] { addGpsClicked(); });
  QObject::connect(v.retryLoadMapButton, &QPushButton::clicked, v.root, [this] { retryMapLoadClicked(); });

  // The box shows the no-track view until the first update.
  v.mainViewBox->setCurrentWidget(v.noTrackView);

  // The web view: nothing may be dropped on it; the page's alerts and console messages go
  // to the log; links it opens in a new window go to the system's handler.
  QWidget* web = mMapWebView->Widget();
  web->setAcceptDrops(false);
  mMapWebView->SetLogsScriptMessages(true);
  // The web view's handlers, the preference observer and the converter's listener hold this weak
  // pointer. Each must check two things: that the shared pointer still exists and that the pointer
  // in it is not null.
  const std::weak_ptr<MapViewController*> weak = mSelf;
  mMapWebView->SetNewWindowLinkHandler([weak](const std::string& url) {
    if (auto self = weak.lock(); self && *self) (*self)->openLink(url);
  });
  // The bridge "console" with exactly the eight callbacks, for allowed pages only. The
  // page's console keeps its own members (warn, error, ...), whose messages go to the log:
  // the page's and the provider's scripts may use them.
  mMapWebView->SetBridgeAddressFilter(&MapViewController::isAllowedPageAddress);
  mMapWebView->PublishScriptBridge(
      "console", cw::MapCallbackNames(),
      [weak](const std::string& name, const std::string& arguments) {
        // The page gets an empty text as its answer once the controller is gone.
        auto self = weak.lock();
        if (!self || !*self) return std::string();
        return cw::DispatchMapBridgeCall(**self, name, arguments);
      },
      true);
  // Should the widget be no QWebEngineView, pageDidFinishLoad is not connected here, and the
  // page's "Initialize" depends on that call.
  if (auto* engineView = qobject_cast<QWebEngineView*>(web)) {
    QObject::connect(engineView, &QWebEngineView::loadFinished, v.root, [this](bool ok) { pageDidFinishLoad(ok); });
    // The map page's main frame does not scroll: the map fills the view.
    engineView->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  }

  if (mDisplayTrackInfo) {
    v.splitView->addWidget(mTrackInfoViewCtlr->view());
    // The panel keeps its size; the map takes every change.
    v.splitView->setStretchFactor(0, 1);
    v.splitView->setStretchFactor(1, 0);
  }
  // The divider cannot be dragged.
  for (int i = 0; i < v.splitView->count(); ++i) {
    // The handle at index 0 exists in a QSplitter although it is never shown, so starting the loop
    // there does no harm.
    if (QSplitterHandle* handle = v.splitView->handle(i)) handle->setEnabled(false);
  }

  // The filter is a child of the view it watches and is deleted with it. Sending "ShowTrack" is
  // the same request that zoomToFitTrack makes.
  v.root->installEventFilter(new cmvc::FrameFilter_t(v.root, [this] { send("ShowTrack"); }));
  // Registered under this, the key by which the destructor removes it.
  notification::DefaultCenter().AddObserver(PreferencesViewController::cMapPreferenceChanged, this,
                                            [weak](const auto&) {
                                              if (auto self = weak.lock(); self && *self) (*self)->mapPreferenceDidChange();
                                            });

  // The China-map converter with its listener.
  mBaiduConverterListener = std::make_shared<kav::MapViewBaiduConverterListener>(weak);
  // The maker is copied under the lock but called after it is freed, so it may use the static
  // setters itself.
  cmvc::gSettingsLock.lock();
  BaiduConverterMaker_t maker = cmvc::gBaiduConverterMaker;
  cmvc::gSettingsLock.unlock();
  mBaiduConverter = maker ? maker(mBaiduConverterListener) : std::make_shared<cmvc::BaiduConverter_t>(mBaiduConverterListener);
}

// The order matters. The pointer in mSelf is cleared first, so a call that arrives during or after
// the tear-down finds no controller; then the notifications stop, and the converter goes before
// the listener it reports to.
MapViewController::~MapViewController() {
  *mSelf = nullptr;
  notification::DefaultCenter().RemoveObserver(this);
  mBaiduConverter.reset();
  mBaiduConverterListener.reset();
  // The web view goes with the root view, which holds it (unless its owner's window took
  // both already).
  mMapWebView.reset();
  // The guarded pointer is null when an owner has already deleted the view, and deleting null does
  // nothing.
  delete mViews->root.data();
  mTrackInfoViewCtlr.reset();
}

QWidget* MapViewController::view() { return mViews->root; }
QWidget* MapViewController::noTrackView() const { return mViews->noTrackView; }
QWidget* MapViewController::noInternetView() const { return mViews->noInternetView; }
QWidget* MapViewController::addGpsButton() const { return mViews->addGpsButton; }
QWidget* MapViewController::retryLoadMapButton() const { return mViews->retryLoadMapButton; }
// Serves as an identity for the map: mapDidInitialize sends the same pointer with its
// notification.
const void* MapViewController::mapWebView() const { return mMapWebView ? mMapWebView->Widget() : nullptr; }

MapViewController::Content_t MapViewController::shownContent() const {
  QWidget* shown = mViews->mainViewBox ? mViews->mainViewBox->currentWidget() : nullptr;
  if (shown == mViews->mapView) return Content_t::kMap;
  if (shown == mViews->noInternetView) return Content_t::kNoInternet;
  return Content_t::kNoTrack;
}

// ---- Updates ----

void MapViewController::updateForTrack(const gdb::Track_t* track) {
  // Forgets the movie info, so a project shown earlier no longer counts in updateWebView.
  mSelectedMovieInfo = nullptr;
  if (mDisplayTrackInfo) mTrackInfoViewCtlr->updateInfoWithTrack(track);
  // A copy is kept because the track is needed again after this call, for instance when the user
  // retries the load.
  mTrack = track ? std::make_unique<gdb::Track_t>(*track) : nullptr;
  updateWebView();
}

void MapViewController::updateForMovieInfo(MovieInfo* info) {
  // Kept as a raw pointer and read again by later calls of updateWebView, such as a retry. The
  // object must therefore live until the next update replaces it.
  mSelectedMovieInfo = info;
  // The panel shares the caller's movie info without owning it (the caller keeps it).
  if (mDisplayTrackInfo) mTrackInfoViewCtlr->updateInfoWithMovieInfo(std::shared_ptr<MovieInfo>(std::shared_ptr<MovieInfo>(), info));
  const gdb::Track_t* track = info ? info->track() : nullptr;
  mTrack = track ? std::make_unique<gdb::Track_t>(*track) : nullptr;
  updateWebView();
}

// Works in two independent halves: first which view is visible, then what the page is told. The
// page is loaded and kept up to date even while another view covers it.
void MapViewController::updateWebView() {
  auto* project = dynamic_cast<ProjectInfo*>(mSelectedMovieInfo);
  // A project counts as having a track when one of its clips has GPS data, even if mTrack is null.
  // displayTrack then hides the main track and the background track is still drawn.
  const bool hasTrack = (project && project->anyClipsHaveGps()) || (mTrack && !mTrack->empty());
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  const cw::TrimPanelIntf_t* trim = cw::EditPanels().trim;
  // The no-track view appears only if there is no track, this map belongs to the application's
  // edit playback, and no track is being adjusted. A map without a playback controller, such as
  // the log chooser's, gets the map or the no-internet view even when it has no track.
  const bool wanted = hasTrack || !mPlaybackViewController || !app ||
                      app->editPlaybackController() != mPlaybackViewController || (trim && trim->isAdjustingTrack());
  if (!wanted) {
    showContent(Content_t::kNoTrack);
  } else {
    showContent(net::IsInternetAvailable() ? Content_t::kMap : Content_t::kNoInternet);
  }

  if (mWebViewUrlWasLoaded) {
    if (hasTrack) {
      displayTrack(mTrack.get());
      if (project) displayBackgroundTrack(project->backgroundTrack());
    } else {
      send("HideTrack");
      send("ClearBackgroundTrack");
    }
  } else {
    const std::string address = pageAddress(PreferencesViewController::preferredMap());
    if (isAllowedPageAddress(address)) {
      mMapWebView->LoadURL(base::string::FromUtf8(address));
      // Set when the page is requested, not when it has loaded, so updates in the meantime send
      // commands and do not restart the load. A failure is noted apart in mLastLoadFailed.
      mWebViewUrlWasLoaded = true;
      mLastLoadFailed = false;
      mPageDidInitialize = false;
      // The slow conversion starts before the page is ready.
      if (isBaidu()) displayTrack(mTrack.get());
    } else {
      // mWebViewUrlWasLoaded stays false, so the next update works out the address again and makes
      // a new attempt.
      win::Log("MapViewController: the map page " + cmvc::LoggedPageAddress(address) +
               " is not loaded: only pages over https and the program's own pages may be shown");
    }
  }
  setMapType(PreferencesViewController::currentBingMapType());
}

void MapViewController::showContent(Content_t content) {
  QWidget* wanted = content == Content_t::kMap        ? mViews->mapView
                    : content == Content_t::kNoInternet ? mViews->noInternetView
                                                        : mViews->noTrackView;
  // Does nothing when the wanted view is already shown or an owner has deleted the views.
  if (mViews->mainViewBox && wanted && mViews->mainViewBox->currentWidget() != wanted) {
    mViews->mainViewBox->setCurrentWidget(wanted);
  }
}

void MapViewController::pageDidFinishLoad(bool ok) {
  // The empty page of a provider change is no map page.
  if (!mWebViewUrlWasLoaded) return;
  // The failure is only remembered here; mWebViewUrlWasLoaded stays true until retryMapLoadClicked
  // clears it.
  if (!ok) {
    mLastLoadFailed = true;
    win::Log("MapViewController: the map page " + cmvc::LoggedPageAddress(mMapWebView->URL()) + " did not load");
    return;
  }
  mLastLoadFailed = false;
  // A finished load does not mean that the map is ready: mPageDidInitialize becomes true only in
  // mapDidInitialize.
  send("Initialize");
  updateMapControlTitles(cmvc::Text(L"map"), cmvc::Text(L"map"), cmvc::Text(L"satellite"));
}

void MapViewController::updateMapControlTitles(const std::wstring& map, const std::wstring& road,
                                               const std::wstring& satellite) {
  send("SetMapControlTitles", {map, road, satellite});
}

// The commands to the page all pass through here. The name must be one that the page defines, and
// the arguments are encoded in the order given.
void MapViewController::send(const std::string& function, const std::vector<cw::MapCommandArgument_t>& arguments) {
  mMapWebView->CallFunction(function, cw::EncodeMapCommandArguments(arguments));
}

bool MapViewController::isBaidu() const {
  return PreferencesViewController::preferredMap() == PreferencesViewController::cMapBaidu;
}

// An empty list has a meaning for Baidu: nothing is converted yet, or there is no converter.
// Callers must not take it for an empty track.
std::list<kav::LatsLonsJson_t> MapViewController::latsLonsList(const gdb::Track_t& track) {
  if (isBaidu()) return mBaiduConverter ? mBaiduConverter->JsonFromTrack(track) : std::list<kav::LatsLonsJson_t>();
  return kav::JsonFromTrack(track, false);
}

void MapViewController::displayTrack(const gdb::Track_t* track) {
  if (!track || track->empty()) {
    send("HideTrack");
    return;
  }
  const std::list<kav::LatsLonsJson_t> list = latsLonsList(*track);
  // Hiding the old track keeps it from standing in for the new one until TrackReady delivers the
  // converted coordinates.
  if (list.empty()) {
    // Baidu: the converted track comes later to the listener.
    send("HideTrack");
    return;
  }
  displayTrackSegmentLatsLonsList(list);
}

// "SetTrack" starts the track and "AddTrack" extends it: three pairs are sent as SetTrack,
// AddTrack, AddTrack and then one ShowTrack. The list must not be empty, or only ShowTrack would
// be sent; displayTrack and TrackReady both check this first.
void MapViewController::displayTrackSegmentLatsLonsList(const std::list<kav::LatsLonsJson_t>& list) {
  bool first = true;
  for (const kav::LatsLonsJson_t& pair : list) {
    send(first ? "SetTrack" : "AddTrack", {pair.lats, pair.lons});
    first = false;
  }
  send("ShowTrack");
}

void MapViewController::displayBackgroundTrack(const gdb::Track_t* track) {
  // Cleared first because the pieces below are only ever added; without this, repeated updates
  // would pile them up.
  send("ClearBackgroundTrack");
  if (!track || track->empty()) return;
  for (const kav::LatsLonsJson_t& pair : latsLonsList(*track)) send("AddBackgroundTrack", {pair.lats, pair.lons});
}

void MapViewController::displayTrackSegment(const gdb::Track_t* track) {
  if (!track || track->empty()) {
    send("ClearTrackSegment");
    return;
  }
  kav::LatsLonsJson_t pair;
  if (isBaidu()) {
    if (mBaiduConverter) pair = mBaiduConverter->JsonFromTrackSegment(*track, 1);
    // Still empty when there is no converter or the result is not there yet; TrackSegmentReady
    // sends a late result.
    if (pair.lats.empty()) {
      send("ClearTrackSegment");
      return;
    }
  } else {
    pair = kav::JsonFromTrackSegment(*track, false);
  }
  displayTrackSegmentLatsLons(pair);
}

void MapViewController::displayTrackSegmentLatsLons(const kav::LatsLonsJson_t& latsLons) {
  send("SetTrackSegment", {latsLons.lats, latsLons.lons});
}

void MapViewController::updateTrackPosition(const geo::Position_t& position) {
  double latitude = 0, longitude = 0;
  if (isBaidu()) {
    // A marker value that no real coordinate can have. Zero would not do, since latitude 0 and
    // longitude 0 are valid. The exact comparison below works because a converter without a result
    // leaves the values as they were.
    constexpr double kNotYet = std::numeric_limits<double>::max();
    latitude = kNotYet, longitude = kNotYet;
    if (mBaiduConverter) mBaiduConverter->TransformGPS2Baidu(position, latitude, longitude);
    // Not converted yet: the listener moves the marker later.
    if (latitude == kNotYet || longitude == kNotYet) return;
  } else {
    latitude = cmvc::Degrees(position.Lat());
    longitude = cmvc::Degrees(position.Lon());
  }
  setMarkerPositionLat(latitude, longitude);
}

void MapViewController::setMarkerPositionLat(double latitude, double longitude) {
  send("SetMarkerPosition", {latitude, longitude});
}

void MapViewController::hideMarker() { send("HideMarker"); }

void MapViewController::zoomToFitTrack() { send("ShowTrack"); }

void MapViewController::setMapType(const std::string& type) { send("SetMapType", {base::string::FromUtf8(type)}); }

void MapViewController::retryMapLoadClicked() {
  // A page whose load failed (the network was down) is requested again, and so is a page
  // that loaded but never got its map ready: the program's own pages load while offline,
  // but the provider's script they fetch does not, and they would stay without a map.
  if (mLastLoadFailed || !mPageDidInitialize) mWebViewUrlWasLoaded = false;
  // If the page is loaded and its map is ready, this only checks the network again and resends the
  // track.
  updateWebView();
}

void MapViewController::addGpsClicked() {
  cw::TrimPanelIntf_t* trim = cw::EditPanels().trim;
  cw::TrackEditPanelIntf_t* trackEdit = trim ? trim->trackEditViewController() : nullptr;
  if (!trackEdit) return;
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  // The panel is given the current project and clip before the track file is linked, so that the
  // link is made against them. Either may be null.
  trackEdit->updateForProjectInfo(app ? app->selectedProjectInfo() : nullptr,
                                  mPlaybackViewController ? mPlaybackViewController->currentlyPlayingClip() : nullptr);
  trackEdit->linkTrackFile();
}

// Only empties the web view; the new provider's page is requested by the next updateWebView. The
// flag is cleared before the empty page loads, because pageDidFinishLoad uses it to ignore that
// load.
void MapViewController::mapPreferenceDidChange() {
  mWebViewUrlWasLoaded = false;
  mLastLoadFailed = false;
  mPageDidInitialize = false;
  mMapWebView->LoadHTML(L"");
}

void MapViewController::openLink(const std::string& url) {
  // An address without a scheme yields an empty text here and is refused like file or script
  // addresses. Lower case makes "HTTPS" match.
  const QString scheme = QUrl(QString::fromStdString(url)).scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    win::Log("MapViewController: the map page's link " + url + " is not opened: only http and https links are");
    return;
  }
  // The opener is copied and then called without the lock, so it may itself call SetLinkOpener.
  cmvc::gSettingsLock.lock();
  std::function<void(const std::string&)> opener = cmvc::gLinkOpener;
  cmvc::gSettingsLock.unlock();
  if (opener) {
    opener(url);
  } else {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  }
}

// ---- The page's callbacks ----

void MapViewController::writeToLog(const std::string& value) { win::Log("console.LOG: " + value); }

// Moves a dragged marker to the nearest place on the track, then seeks the movie there or, while a
// track is being adjusted, moves the track instead. Returns nothing, and changes nothing, when
// there is no movie, no track, or no track position within the search radius.
std::optional<std::pair<double, double>> MapViewController::positionChangedToLat(double latitude, double longitude) {
  if (!mPlaybackViewController) return std::nullopt;
  // The track comes from the movie that the playback has on the map, not from the copy in mTrack.
  MovieInfo* info = mPlaybackViewController->mapMovieInfo();
  if (!info) return std::nullopt;
  const gdb::Track_t* track = info->track();
  if (!track || track->empty()) return std::nullopt;
  const geo::Position_t point(cmvc::Semicircles(latitude), cmvc::Semicircles(longitude));
  // The radius is in semicircles: 107173 / 11930464.71 is about 0.00898 degrees, and at about
  // 111.3 km per degree of latitude that makes about 1000 m.
  const geo::Circle_t circle(point, geo::Semidiff_t(cmvc::kClosestPositionRadius));
  geo::Position_t closest;
  gdb::Track_t::const_iterator leg;
  double fraction = 0;
  if (!track->ClosestPosition(circle, closest, leg, fraction)) return std::nullopt;
  // The position lies on the leg between the points index and index + 1: a leg found at the third
  // point gives index 2, so the points 2 and 3 are used, with fraction placing it between them.
  const auto index = static_cast<size_t>(std::distance(track->begin(), leg));

  cw::TrimPanelIntf_t* trim = cw::EditPanels().trim;
  if (trim && trim->isAdjustingTrack()) {
    // exchange returns the former value, so only the first drag finds false and is recorded, even
    // if two calls meet.
    if (!cmvc::gRealignDragRecorded.exchange(true)) usg::AnalyticsCollector().RecordHeavyUsageData(L"track_realign_map_drag");
    if (cw::TrackEditPanelIntf_t* trackEdit = trim->trackEditViewController()) {
      trackEdit->updateTrackPositionWithPrevTrackIndex(index, index + 1, fraction);
    }
  } else {
    if (!cmvc::gMapDragRecorded.exchange(true)) usg::AnalyticsCollector().RecordHeavyUsageData(L"track_map_drag");
    // Two conversions in a row: the place on the track gives a time in the original movie, and
    // that is turned into the scaled time that setMovieTime is given.
    const av::Time_t time =
        info->scaledTimeForOriginalMovieTime(info->movieTimeFromTrackpointIndex(index, index + 1, static_cast<float>(fraction)));
    mPlaybackViewController->setMovieTime(time);
  }
  // The answer is the point found on the track, not the point the marker was dragged to.
  return std::pair<double, double>{cmvc::Degrees(closest.Lat()), cmvc::Degrees(closest.Lon())};
}

void MapViewController::mapDidInitialize() {
  mPageDidInitialize = true;
  // Observers receive the web view's pointer, by which they can tell which of several maps is
  // ready.
  notification::DefaultCenter().PostNotification(
      cw::cMapDidInitializeNotification, std::make_shared<notification::Info_t>(const_cast<void*>(mapWebView())));
}

void MapViewController::setMarkerDraggable(bool draggable) { send("SetMarkerDraggable", {draggable}); }

// Stored in the preferences, where updateWebView reads it back and sends it to the page with each
// update.
void MapViewController::mapTypeChanged(const std::string& type) { PreferencesViewController::setCurrentBingMapType(type); }

// ---- The log chooser's map ----

namespace cw_map_view_controller {

// A map without a playback controller: a dragged marker changes nothing, since
// positionChangedToLat returns at once, and updateWebView never picks the no-track view.
class SelectGpsLogMap_t : public SelectGpsLogMapViewIntf_t {
 public:
  SelectGpsLogMap_t() : mMap(nullptr, true) {}
  QWidget* widget() override { return mMap.view(); }
  void updateForTrack(const gdb::Track_t& track) override { mMap.updateForTrack(&track); }
  void hideMarker() override { mMap.hideMarker(); }
  const void* mapWebView() const override { return mMap.mapWebView(); }

 private:
  MapViewController mMap;
};

}  // namespace cw_map_view_controller

std::unique_ptr<SelectGpsLogMapViewIntf_t> MakeSelectGpsLogMap() {
  return std::make_unique<cmvc::SelectGpsLogMap_t>();
}

// ---- The converter's listener ----

namespace kav {

MapViewBaiduConverterListener::MapViewBaiduConverterListener(std::weak_ptr<MapViewController*> controller)
    : mController(std::move(controller)) {}

MapViewBaiduConverterListener::~MapViewBaiduConverterListener() = default;

// Passes a result on to the main run loop. The posted task holds its own copy of the weak pointer
// and not the listener, so the listener may be gone by the time it runs; with the controller gone
// too, the task does nothing.
void MapViewBaiduConverterListener::deliver(std::function<void(MapViewController&)> call) {
  fnd::RunLoop_t::Main().Post([controller = mController, call = std::move(call)] {
    if (auto self = controller.lock(); self && *self) call(**self);
  });
}

// The argument is a reference that may not outlast this call, so the task captures a copy.
void MapViewBaiduConverterListener::TrackSegmentReady(LatsLonsJson_t& latsLons) {
  deliver([latsLons](MapViewController& map) { map.displayTrackSegmentLatsLons(latsLons); });
}

void MapViewBaiduConverterListener::TrackReady(std::list<LatsLonsJson_t>& list) {
  // An empty list would make the page show a track without having been sent one.
  if (list.empty()) return;
  deliver([list](MapViewController& map) { map.displayTrackSegmentLatsLonsList(list); });
}

// Captured by value, as the task runs after the references may have ended. This is the late
// counterpart of the early return in updateTrackPosition.
void MapViewBaiduConverterListener::LatLonReady(double const& latitude, double const& longitude) {
  deliver([latitude, longitude](MapViewController& map) { map.setMarkerPositionLat(latitude, longitude); });
}

}  // namespace kav
