/*
 * Shows the facts of one raw movie in a dialog with two tabs, a clip page and a GPS page, plus a
 * plain page for a movie that has neither a GPS log nor a camera FIT file. A dialog starts as just
 * a record, a map and a title; the first call of window() builds the widgets, fills in the
 * captions and puts up the clip page. After that the tab control picks the page, ShowPage swaps it
 * into a single host widget, and the page methods read their values again from the record. The GPS
 * page shares one map and one record with the clip page, and its export links copy the log or FIT
 * file through a save panel. Callbacks that may run after the dialog is gone test a weak reference
 * to mAlive first.
 */
#include "CW_ClipInfoWindowController.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "AK_Alert.h"
#include "AK_Error.h"
#include "AK_Qt.h"
#include "AK_Window.h"
#include "AK_Workspace.h"
#include "BASE_FileManager.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CW_PlaybackInterfaces.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "GLO_Time.h"
#include "GUI_SegmentedControl.h"
#include "GUI_SmartAlert.h"
#include "KAV_TimeText.h"
#include "KAV_VideoInfo.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "MPL_TimeZone.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_ResourceString.h"

namespace cw_clip_info_window_controller {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& p0) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, p0);
}
std::wstring TessyText(const wchar_t* key) { return win::ResourceString(L"Tessy", key, __FILE__, __LINE__); }

// Extra width of a segment beyond its label.
constexpr double kSegmentPadding = 18;

// Shared by all dialogs of the process and set through SetFileViewer. While it is empty,
// browseClicked shows the movie in the system's file viewer instead.
GetInfoDialogWindowController::FileViewer_t gFileViewer;

// Anything that exists and is not a folder counts as a file. stat follows symbolic links, so a
// link whose target is gone counts as missing; an empty path does too.
bool IsFile(const std::wstring& path) {
  const std::string narrow = base::string::ToUtf8(path);
  struct stat status {};
  return !narrow.empty() && ::stat(narrow.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// A missing or unreadable file gives 0, so the size field then shows zero bytes rather than
// staying blank.
uint64_t FileSize(const std::wstring& path) {
  const std::string narrow = base::string::ToUtf8(path);
  struct stat status {};
  if (narrow.empty() || ::stat(narrow.c_str(), &status) != 0) return 0;
  return static_cast<uint64_t>(status.st_size);
}

// A byte count as the file manager writes file sizes (decimal units: "1.2 MB").
std::wstring ByteCountText(uint64_t bytes) {
  return ak::ToWString(QLocale().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeSIFormat));
}

// A number without fraction digits (29.97 reads "30").
std::wstring WholeNumberText(double value) { return ak::ToWString(QLocale().toString(value, 'f', 0)); }

// A number's plain decimal text, as short as it can be written exactly ("12.5", "3").
std::wstring PlainNumberText(double value) {
  // to_chars without a format writes the shortest text that reads back as the same double, at most
  // a few dozen characters, so 64 are enough and the result's error code needs no test. It ignores
  // the locale: the decimal sign is a point everywhere.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return base::string::FromUtf8(std::string(buffer, result.ptr));
}

// A length of the statistics in the user's distance unit.
std::wstring DistanceText(double metres) {
  if (const measurement::UnitConverter_t* converter = measurement::Units().DistanceConverter())
    return converter->AsString(metres, true, std::nullopt);
  // No unit chosen yet (before the preferences are read): metres.
  return WholeNumberText(metres) + L" m";
}

// The text is taken from the elapsed time of the whole track, so callers pass a track that exists;
// a null track is handled by them with an empty text.
std::wstring DurationText(const gdb::Track_t& track) {
  const auto& elapsed = track.TotalElapsedTime();
  // A log without times has no duration: the field stays empty, as the track panel leaves
  // its duration line out.
  return elapsed.IsKnown() ? elapsed.Value().DurationWithRounding(false) : std::wstring();
}

// A date in the computer's time zone, short date and short time style.
std::wstring ShortLocalDate(std::optional<double> date) {
  // floor rounds towards the past, where a plain cast would round towards zero: -0.5 becomes -1,
  // not 0. A record without a date gives an empty text.
  if (!date) return {};
  return glo::Time_t(static_cast<long>(std::floor(*date)))
      .ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eShortTime);
}

// The whole title of a button underlined.
void Underline(QPushButton* button) {
  QFont font = button->font();
  font.setUnderline(true);
  button->setFont(font);
}

// The object name picks the colour rule in kStyle, so the two must change together. Values can be
// selected with the mouse for copying; captions can not.
QLabel* MakeLabel(QWidget* parent, bool caption) {
  auto* label = new QLabel(parent);
  label->setObjectName(caption ? "caption" : "value");
  label->setTextInteractionFlags(caption ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
  return label;
}

// A flat button that kStyle turns into a text link through its object name. The underline is added
// separately by Underline when the page is shown.
QPushButton* MakeLinkButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setObjectName("link");
  return button;
}

// The # parts match the object names set in BuildWindow, MakeLabel and MakeLinkButton; a renamed
// widget silently loses its colours.
const char kStyle[] =
    "QWidget#GetInfoDialogWindow { background: black; }"
    "QLabel { color: #e6e6e6; }"
    "QLabel#caption { color: #9a9a9a; }"
    "QPushButton#link { color: #5fb4ff; border: none; text-align: left; padding: 0; }";

}  // namespace cw_clip_info_window_controller

namespace cwciwc = cw_clip_info_window_controller;

// Returns null without a record, which lets the other methods use mRawMovieInfo. The map is handed
// over now because awakeFromNib places it when the window is built. No widget is made here; just
// the title is prepared, with slashes dropped, so "a/b.mp4" reads "ab.mp4".
std::unique_ptr<GetInfoDialogWindowController> GetInfoDialogWindowController::initWithRawMovie(
    std::shared_ptr<RawMovieInfo> info) {
  if (!info) return nullptr;
  std::unique_ptr<GetInfoDialogWindowController> controller(new GetInfoDialogWindowController());
  controller->setMapViewController(cw::MakeMapViewController());
  controller->setRawMovieInfo(std::move(info));
  std::wstring title = controller->mRawMovieInfo->movieFileName();
  std::erase(title, L'/');
  controller->mWindowTitle = title;
  return controller;
}

GetInfoDialogWindowController::~GetInfoDialogWindowController() {
  *mAlive = false;
  // The observer's function captures this, so it has to be gone before the members it uses are.
  notification::DefaultCenter().RemoveObserver(this);
  // The map's view belongs to the map: take it out of the window before the window goes.
  if (mMapViewController && mMapViewController->view() && mWindow) mMapViewController->view()->setParent(nullptr);
  // Explicit resets fix the order whatever the order of declaration: the window goes while the
  // control and the map it shows still exist, and the map goes last.
  mWindow.reset();
  mSegmentedControl.reset();
  mMapViewController.reset();
}

// Takes over the map. Call it before the first window(): awakeFromNib is the one place that puts
// the map's view into the dialog.
void GetInfoDialogWindowController::setMapViewController(std::unique_ptr<cw::MapViewIntf_t> map) {
  mMapViewController = std::move(map);
}

void GetInfoDialogWindowController::SetFileViewer(FileViewer_t viewer) { cwciwc::gFileViewer = std::move(viewer); }

// Builds on first use and returns the same window afterwards. BuildWindow sets mWindow before
// awakeFromNib runs; setClipView, called at its end, sees that and goes on instead of coming back
// here.
ak::Window_t* GetInfoDialogWindowController::window() {
  if (!mWindow) {
    BuildWindow();
    awakeFromNib();
  }
  return mWindow.get();
}

void GetInfoDialogWindowController::showWindow(const QWidget* over) {
  ak::Window_t* w = window();
  if (!w) return;
  // A dialog that is already visible is left where the user has moved it; it is merely brought to
  // the front.
  if (over && !w->isVisible()) ak::CenterOverWindow(w->widget(), over);
  w->makeKeyAndOrderFront();
}

// The host's layout holds at most one item, the current page. The result is null before the window
// is built and before the first ShowPage.
QWidget* GetInfoDialogWindowController::shownPage() const {
  if (!mOutlets.mMainView || !mOutlets.mMainView->layout() || mOutlets.mMainView->layout()->count() == 0)
    return nullptr;
  return mOutlets.mMainView->layout()->itemAt(0)->widget();
}

// The layout of the dialog: the segmented control over the page host; the three pages.
void GetInfoDialogWindowController::BuildWindow() {
  using cwciwc::MakeLabel;
  using cwciwc::MakeLinkButton;
  auto* root = new QWidget(nullptr, Qt::Window);
  root->setObjectName("GetInfoDialogWindow");
  root->setStyleSheet(cwciwc::kStyle);
  root->resize(560, 460);
  mWindow = std::make_unique<ak::Window_t>(root);
  mWindow->setTitle(mWindowTitle);
  Outlets_t& o = mOutlets;

  auto* rootLayout = new QVBoxLayout(root);
  rootLayout->setContentsMargins(16, 12, 16, 16);
  rootLayout->setSpacing(12);
  mSegmentedControl = std::make_unique<GUIDarkSegmentedControl>(root);
  o.mInfoSegmentedControl = mSegmentedControl.get();
  o.mInfoSegmentedControl->setSegmentCount(2);
  o.mInfoSegmentedControl->setSelected(true, 0);  // the window opens on the clip page
  // Installed after the first selection, so choosing segment 0 above can not run the handler while
  // the pages do not exist yet.
  o.mInfoSegmentedControl->setAction([this](size_t) { infoSegmentedControlClicked(); });
  rootLayout->addWidget(o.mInfoSegmentedControl->view(), 0, Qt::AlignHCenter);
  o.mMainView = new QWidget(root);
  // The pages are child widgets of the host, but just the current one is in this layout. Taking a
  // page out of the layout therefore leaves it alive for the next switch.
  auto* hostLayout = new QVBoxLayout(o.mMainView);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  rootLayout->addWidget(o.mMainView, 1);

  // The clip page: the thumbnail beside the clip's facts.
  o.mClipView = new QWidget(o.mMainView);
  auto* clipLayout = new QHBoxLayout(o.mClipView);
  clipLayout->setContentsMargins(0, 0, 0, 0);
  clipLayout->setSpacing(16);
  o.mThumbnailImageView = new QLabel(o.mClipView);
  o.mThumbnailImageView->setFixedSize(200, 150);
  o.mThumbnailImageView->setAlignment(Qt::AlignCenter);
  o.mThumbnailImageView->setStyleSheet("background: #181818;");
  clipLayout->addWidget(o.mThumbnailImageView, 0, Qt::AlignTop);
  auto* facts = new QGridLayout();
  facts->setVerticalSpacing(6);
  o.mBrowseLabel = MakeLinkButton(o.mClipView);
  o.mDateLabel = MakeLabel(o.mClipView, false);
  o.mClipLength = MakeLabel(o.mClipView, false);
  o.mSizeLabel = MakeLabel(o.mClipView, true);
  o.mSizeValueLabel = MakeLabel(o.mClipView, false);
  o.mVideoModeLabel = MakeLabel(o.mClipView, true);
  o.mVideoModeValueLabel = MakeLabel(o.mClipView, false);
  o.mResolutionLabel = MakeLabel(o.mClipView, true);
  o.mResolutionValueLabel = MakeLabel(o.mClipView, false);
  o.mRecordFrameRateLabel = MakeLabel(o.mClipView, true);
  o.mRecordFrameRateValueLabel = MakeLabel(o.mClipView, false);
  o.mPlaybackFrameRateLabel = MakeLabel(o.mClipView, true);
  o.mPlaybackFramerateValueLabel = MakeLabel(o.mClipView, false);
  facts->addWidget(o.mBrowseLabel, 0, 0, 1, 2);
  facts->addWidget(o.mDateLabel, 1, 0, 1, 2);
  facts->addWidget(o.mClipLength, 2, 0, 1, 2);
  const std::pair<QLabel*, QLabel*> rows[] = {{o.mSizeLabel, o.mSizeValueLabel},
                                              {o.mVideoModeLabel, o.mVideoModeValueLabel},
                                              {o.mResolutionLabel, o.mResolutionValueLabel},
                                              {o.mRecordFrameRateLabel, o.mRecordFrameRateValueLabel},
                                              {o.mPlaybackFrameRateLabel, o.mPlaybackFramerateValueLabel}};
  // Rows 0 to 2 are the path, date and length, which span both columns. The five caption and value
  // pairs take rows 3 to 7; the row number moves on after the value, so a pair shares its row.
  int row = 3;
  for (const auto& [caption, value] : rows) {
    facts->addWidget(caption, row, 0);
    facts->addWidget(value, row++, 1);
  }
  facts->setColumnStretch(1, 1);
  // After the loop row is 8, an empty row that takes the spare height and keeps the facts together
  // at the top.
  facts->setRowStretch(row, 1);
  clipLayout->addLayout(facts, 1);
  // Pages start hidden and outside the layout, otherwise they would be drawn over one another in
  // the host until ShowPage picks one.
  o.mClipView->hide();

  // The GPS page: the map over the log block and the camera FIT block.
  o.mGpsView = new QWidget(o.mMainView);
  auto* gpsLayout = new QVBoxLayout(o.mGpsView);
  gpsLayout->setContentsMargins(0, 0, 0, 0);
  o.mSecondaryView = new QWidget(o.mGpsView);
  o.mSecondaryView->setMinimumHeight(220);
  o.mSecondaryView->setStyleSheet("background: #101010;");
  // Stays empty here; awakeFromNib adds the map's view if there is one.
  auto* mapLayout = new QVBoxLayout(o.mSecondaryView);
  mapLayout->setContentsMargins(0, 0, 0, 0);
  gpsLayout->addWidget(o.mSecondaryView, 1);
  auto* logs = new QGridLayout();
  logs->setVerticalSpacing(4);
  o.mLogLabel = MakeLabel(o.mGpsView, false);
  o.mExportGpsLabel = MakeLinkButton(o.mGpsView);
  o.mLengthLabel = MakeLabel(o.mGpsView, true);
  o.mLengthValueLabel = MakeLabel(o.mGpsView, false);
  o.mDurationLabel = MakeLabel(o.mGpsView, true);
  o.mDurationValueLabel = MakeLabel(o.mGpsView, false);
  o.mAdjustmentLabel = MakeLabel(o.mGpsView, true);
  o.mAdjustmentValueLabel = MakeLabel(o.mGpsView, false);
  o.mKavoFitLabel = MakeLabel(o.mGpsView, false);
  o.mExportKavoFitLabel = MakeLinkButton(o.mGpsView);
  o.mFitLenghtLabel = MakeLabel(o.mGpsView, true);
  o.mFitLengthValueLabel = MakeLabel(o.mGpsView, false);
  o.mFitDurationLabel = MakeLabel(o.mGpsView, true);
  o.mFitDurationValueLabel = MakeLabel(o.mGpsView, false);
  QFont heading = o.mLogLabel->font();
  heading.setBold(true);
  o.mLogLabel->setFont(heading);
  o.mKavoFitLabel->setFont(heading);
  // Columns 0 and 1 hold the log, columns 2 and 3 the FIT file, so setGPSView can hide either
  // block without moving the other's cells. Row 3 has no FIT half, since the adjustment belongs to
  // the log alone.
  logs->addWidget(o.mLogLabel, 0, 0);
  logs->addWidget(o.mExportGpsLabel, 0, 1, Qt::AlignRight);
  logs->addWidget(o.mLengthLabel, 1, 0);
  logs->addWidget(o.mLengthValueLabel, 1, 1);
  logs->addWidget(o.mDurationLabel, 2, 0);
  logs->addWidget(o.mDurationValueLabel, 2, 1);
  logs->addWidget(o.mAdjustmentLabel, 3, 0);
  logs->addWidget(o.mAdjustmentValueLabel, 3, 1);
  logs->addWidget(o.mKavoFitLabel, 0, 2);
  logs->addWidget(o.mExportKavoFitLabel, 0, 3, Qt::AlignRight);
  logs->addWidget(o.mFitLenghtLabel, 1, 2);
  logs->addWidget(o.mFitLengthValueLabel, 1, 3);
  logs->addWidget(o.mFitDurationLabel, 2, 2);
  logs->addWidget(o.mFitDurationValueLabel, 2, 3);
  logs->setColumnStretch(1, 1);
  logs->setColumnStretch(3, 1);
  logs->setHorizontalSpacing(10);
  gpsLayout->addLayout(logs);
  o.mGpsView->hide();

  // The page of a clip without GPS information.
  o.mNoGpsView = new QWidget(o.mMainView);
  auto* noGpsLayout = new QVBoxLayout(o.mNoGpsView);
  o.mNoGpsLabel = MakeLabel(o.mNoGpsView, false);
  o.mNoGpsLabel->setAlignment(Qt::AlignCenter);
  o.mNoGpsLabel->setWordWrap(true);
  noGpsLayout->addWidget(o.mNoGpsLabel);
  o.mNoGpsView->hide();

  QObject::connect(o.mBrowseLabel, &QPushButton::clicked, [this] { browseClicked(); });
  QObject::connect(o.mExportGpsLabel, &QPushButton::clicked, [this] { exportGpsLog(); });
  QObject::connect(o.mExportKavoFitLabel, &QPushButton::clicked, [this] { exportKavoFitFile(); });
}

// Second half of building the window, run once by window() after BuildWindow because it needs the
// outlets. It places the map, listens for the map's readiness, sets the captions that do not
// change later, and ends by showing the clip page, which matches the segment selected at the
// start.
void GetInfoDialogWindowController::awakeFromNib() {
  using cwciwc::Text;
  Outlets_t& o = mOutlets;
  // The map fills its area and follows it when the GPS page changes size.
  if (mMapViewController && mMapViewController->view()) {
    QWidget* mapView = mMapViewController->view();
    mapView->setGeometry(o.mSecondaryView->rect());
    mMapViewController->updateForTrack(mRawMovieInfo->track());
    mMapViewController->zoomToFitTrack();
    o.mSecondaryView->layout()->addWidget(mapView);
  } else if (mMapViewController) {
    // A map without a view still gets the track; just its placing in the window falls away.
    mMapViewController->updateForTrack(mRawMovieInfo->track());
    mMapViewController->zoomToFitTrack();
  }
  // The map's page ignores what it is told before it is ready, and the window usually loads
  // before it is: once the page says so, the map gets the log again. Only the notice of
  // this dialog's own map counts.
  notification::DefaultCenter().AddObserver(cw::cMapDidInitializeNotification, this,
                                            [this](const notification::Center_t::InfoPtr_t& info) {
                                              // The web view is tested for null on its own,
                                              // because a notice without a sender would otherwise
                                              // equal a map without a web view.
                                              if (info && mMapViewController && mMapViewController->mapWebView() &&
                                                  info->Sender() == mMapViewController->mapWebView()) {
                                                mapWebViewDidInitialize();
                                              }
                                            });

  GUISegmentedControl& segments = *o.mInfoSegmentedControl;
  segments.setLabel(Text(L"info_clip_tab"), 0);
  segments.setLabel(Text(L"info_gps_info_tab_label"), 1);
  const QFontMetricsF metrics(segments.view()->font());
  double total = 0;
  for (size_t i = 0; i < segments.segmentCount(); ++i) {
    // Segments after the first get the GPS label's width, so a third segment would need a case of
    // its own here.
    QString label = ak::ToQString(i == 0 ? Text(L"info_clip_tab") : Text(L"info_gps_info_tab_label"));
    // With labels 30 and 60 wide the segments are set to 48 and 78. Adding one for each, the total
    // comes to 49 + 79 = 128.
    segments.setWidth(metrics.horizontalAdvance(label) + cwciwc::kSegmentPadding, i);
    total += segments.widthForSegment(i) + 1;
  }
  // Rounded up, so that a total of 128.4 gives 129 and the last segment is not cut off.
  segments.view()->setFixedSize(static_cast<int>(std::ceil(total)), 24);

  o.mRecordFrameRateLabel->setText(ak::ToQString(Text(L"info_recorded_framerate")));
  o.mResolutionLabel->setText(ak::ToQString(Text(L"info_resolution")));
  o.mLogLabel->setText(ak::ToQString(Text(L"gps_track")));
  o.mLengthLabel->setText(ak::ToQString(cwciwc::TessyText(L"length_colon")));
  o.mDurationLabel->setText(ak::ToQString(Text(L"duration")));
  o.mAdjustmentLabel->setText(ak::ToQString(Text(L"info_track_alignment_label")));
  o.mExportGpsLabel->setText(ak::ToQString(Text(L"export")));
  o.mExportKavoFitLabel->setText(ak::ToQString(Text(L"export")));
  o.mFitLenghtLabel->setText(ak::ToQString(cwciwc::TessyText(L"length_colon")));
  o.mFitDurationLabel->setText(ak::ToQString(Text(L"duration")));
  o.mKavoFitLabel->setText(ak::ToQString(Text(L"kavo_fit_file")));
  o.mNoGpsLabel->setText(ak::ToQString(Text(L"no_gps_info")));
  o.mSizeLabel->setText(ak::ToQString(Text(L"size")));
  o.mVideoModeLabel->setText(ak::ToQString(Text(L"info_video_mode")));
  o.mPlaybackFrameRateLabel->setText(ak::ToQString(Text(L"info_playback_framerate")));

  setClipView();
}

void GetInfoDialogWindowController::mapWebViewDidInitialize() {
  if (!mMapViewController || !mRawMovieInfo) return;
  mMapViewController->updateForTrack(mRawMovieInfo->track());
  mMapViewController->zoomToFitTrack();
}

// Reads the selection from the control rather than from the action's argument. Segment 0 is the
// clip page, and any other value leads to the GPS page.
void GetInfoDialogWindowController::infoSegmentedControlClicked() {
  if (!mOutlets.mInfoSegmentedControl) return;
  if (mOutlets.mInfoSegmentedControl->selectedSegment() != 0)
    setGPSView();
  else
    setClipView();
}

// Puts the page into the host in place of the page shown (the very first time the host is
// empty and the page is added).
void GetInfoDialogWindowController::ShowPage(QWidget* page) {
  QLayout* host = mOutlets.mMainView->layout();
  QWidget* shown = shownPage();
  // Makes a repeated call harmless: setGPSView asks for the GPS page twice when the movie has both
  // a log and a FIT file.
  if (shown == page) return;
  if (shown) {
    // takeAt hands the layout item to the caller, so it must be deleted here. Deleting the item
    // does not delete the page widget in it.
    delete host->takeAt(0);
    // setClipView and setGPSView show and hide the clip and GPS pages themselves. The page for
    // movies without GPS information has no such handling when it is left, so it is hidden here.
    if (shown != mOutlets.mClipView && shown != mOutlets.mGpsView) shown->hide();
  }
  // The cast relies on BuildWindow giving the host a QVBoxLayout; QLayout itself has no
  // insertWidget.
  static_cast<QVBoxLayout*>(host)->insertWidget(0, page);
  page->show();
}

void GetInfoDialogWindowController::setClipView() {
  // window() ends in a nested call of this method that fills the page, so continuing here would do
  // the same work twice.
  if (!mWindow) {
    window();  // loading the window shows the clip page
    return;
  }
  using cwciwc::Text;
  Outlets_t& o = mOutlets;
  RawMovieInfo& info = *mRawMovieInfo;
  o.mClipView->show();
  o.mGpsView->hide();
  ShowPage(o.mClipView);

  if (auto thumbnail = info.thumbnail(); thumbnail && !thumbnail->Empty()) {
    // The QImage uses the thumbnail's pixels without copying them, so the thumbnail must live
    // until the pixmap is made. Declaring it in the if statement ensures that.
    const QImage image(thumbnail->Data(), thumbnail->Width(), thumbnail->Height(), thumbnail->Stride(),
                       QImage::Format_ARGB32_Premultiplied);
    // The label has a fixed size, so it is valid even before the first layout. A 1920 x 1080
    // picture is fitted into 200 x 150 as 200 x 112, with its proportions kept.
    o.mThumbnailImageView->setPixmap(QPixmap::fromImage(
        image.scaled(o.mThumbnailImageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  } else {
    // Removes the picture of an earlier showing when the record no longer has a thumbnail.
    o.mThumbnailImageView->clear();
  }
  const std::wstring moviePath = info.moviePath();
  o.mBrowseLabel->setText(ak::ToQString(moviePath));
  cwciwc::Underline(o.mBrowseLabel);
  o.mBrowseLabel->setToolTip(ak::ToQString(moviePath));
  o.mDateLabel->setText(ak::ToQString(recordingDateText()));
  o.mClipLength->setText(ak::ToQString(kav::StringWithCMTime(info.movieDuration())));
  o.mSizeValueLabel->setText(ak::ToQString(cwciwc::ByteCountText(cwciwc::FileSize(moviePath))));

  // The camera's own description of the movie, read afresh every time the page shows.
  const auto videoInfo = kav::GetVideoInfo(moviePath);
  QWidget* videoFields[] = {o.mVideoModeLabel,       o.mVideoModeValueLabel,       o.mResolutionLabel,
                            o.mResolutionValueLabel, o.mRecordFrameRateLabel,      o.mRecordFrameRateValueLabel,
                            o.mPlaybackFrameRateLabel, o.mPlaybackFramerateValueLabel};
  // Captions and values go together: when the movie can not be described, all four rows vanish
  // instead of keeping old or empty values.
  for (QWidget* field : videoFields) field->setVisible(videoInfo.IsKnown());
  if (videoInfo.IsKnown()) {
    const kav::VideoInfo_t& video = videoInfo.Value();
    o.mVideoModeValueLabel->setText(ak::ToQString(video.videoMode));
    // The casts make to_wstring print whole numbers, so the text reads "1920 x 1080" without
    // fraction digits.
    o.mResolutionValueLabel->setText(
        ak::ToQString(std::to_wstring(static_cast<uint32_t>(video.videoWidth)) + L" x " +
                      std::to_wstring(static_cast<uint32_t>(video.videoHeight))));
    o.mRecordFrameRateValueLabel->setText(ak::ToQString(
        Text(L"frames_per_second_abbreviation", cwciwc::WholeNumberText(video.recordedFrameRate))));
    // This rate comes from the record, while the recorded rate above comes from the movie file.
    // The two can differ, and both are shown only if the file's description is known.
    o.mPlaybackFramerateValueLabel->setText(ak::ToQString(
        Text(L"frames_per_second_abbreviation", cwciwc::WholeNumberText(info.playbackFrameRate()))));
  }
}

// Prefers the start of the GPS log, told in the local time of the place, and falls back to the
// movie's creation date in the computer's time zone. A log starting at 23:30 UTC where the offset
// is 7200 seconds reads 01:30 on the next day.
std::wstring GetInfoDialogWindowController::recordingDateText() const {
  RawMovieInfo& info = *mRawMovieInfo;
  if (const gdb::Track_t* track = info.track()) {
    // The track's summary may be out of date; it is brought up to date before the start time is
    // read.
    if (!track->SummaryValid()) track->RecalcStats();
    // An empty track has no first point, and begin() is dereferenced below to find the place.
    if (track->StartTime().IsKnown() && !track->empty()) {
      // The local clock at the place where the log starts.
      const glo::Time_t start = track->StartTime().Value();
      // A zone's offset depends on the moment as well as the place because of daylight-saving
      // time, so the start time is passed along with the position.
      const int32_t offset = mpl::TimeZone().OffsetFromUtcInSeconds(track->begin()->Position, start.Seconds());
      return start.ToStringOffset(glo::Time_t::eShortDate, glo::Time_t::eShortTime, glo::TimeSpan_t(offset));
    }
  }
  return cwciwc::ShortLocalDate(info.movieCreationDate());
}

// Treats the log and the FIT file as two independent blocks: either, both or neither may be there.
// What counts is whether the record names a file; if its track can not be had, the block still
// appears, with empty length and duration.
void GetInfoDialogWindowController::setGPSView() {
  // Building the window shows the clip page first. Unlike setClipView this method then goes on,
  // since the GPS page still has to replace it.
  if (!mWindow) window();
  Outlets_t& o = mOutlets;
  RawMovieInfo& info = *mRawMovieInfo;
  const bool hasLog = !info.gpsFileUrl().empty();
  const bool hasFit = !info.kavoFitFileUrl().empty();

  QWidget* logBlock[] = {o.mLogLabel,      o.mLengthLabel,   o.mLengthValueLabel,     o.mDurationLabel,
                         o.mDurationValueLabel, o.mAdjustmentLabel, o.mAdjustmentValueLabel, o.mExportGpsLabel};
  if (hasLog) {
    const gdb::Track_t* track = info.track();
    if (mMapViewController) {
      mMapViewController->updateForTrack(track);
      mMapViewController->zoomToFitTrack();
      mMapViewController->hideMarker();
    }
    o.mClipView->hide();
    o.mGpsView->show();
    ShowPage(o.mGpsView);
    o.mSecondaryView->show();
    for (QWidget* field : logBlock) field->show();
    if (track && !track->SummaryValid()) track->RecalcStats();
    o.mLengthValueLabel->setText(ak::ToQString(track ? cwciwc::DistanceText(track->Distance()) : std::wstring()));
    o.mDurationValueLabel->setText(ak::ToQString(track ? cwciwc::DurationText(*track) : std::wstring()));
    // The offset is optional, and zero is a real value: an offset of 0 shows "0", while no offset
    // leaves the field empty.
    const auto offset = info.trackTimeOffset();
    o.mAdjustmentValueLabel->setText(ak::ToQString(offset ? cwciwc::PlainNumberText(*offset) : std::wstring()));
    cwciwc::Underline(o.mExportGpsLabel);
  } else {
    // The map area belongs to the log. With a FIT file alone the GPS page consists of just the FIT
    // block.
    o.mSecondaryView->hide();
    for (QWidget* field : logBlock) field->hide();
  }

  QWidget* fitBlock[] = {o.mExportKavoFitLabel,  o.mFitLenghtLabel,       o.mFitDurationLabel,
                         o.mKavoFitLabel,        o.mFitLengthValueLabel,  o.mFitDurationValueLabel};
  if (hasFit) {
    for (QWidget* field : fitBlock) field->show();
    o.mClipView->hide();
    o.mGpsView->show();
    // Needed for a movie with a FIT file but no log. If the log branch has already put the page
    // up, the call returns at once.
    ShowPage(o.mGpsView);
    cwciwc::Underline(o.mExportKavoFitLabel);
    // The FIT track supplies just the two figures below; the map is not given it.
    const gdb::Track_t* fitTrack = info.fitTrack();
    if (fitTrack && !fitTrack->SummaryValid()) fitTrack->RecalcStats();
    o.mFitLengthValueLabel->setText(
        ak::ToQString(fitTrack ? cwciwc::DistanceText(fitTrack->Distance()) : std::wstring()));
    o.mFitDurationValueLabel->setText(ak::ToQString(fitTrack ? cwciwc::DurationText(*fitTrack) : std::wstring()));
  } else {
    for (QWidget* field : fitBlock) field->hide();
  }

  // Neither block put up a page, so the clip page may still be in the host and is replaced by the
  // message.
  if (!hasLog && !hasFit) {
    o.mClipView->hide();
    o.mGpsView->hide();
    o.mNoGpsView->show();
    ShowPage(o.mNoGpsView);
  }
}

// The file is looked up at the click, not when the page was filled, because it may have been moved
// or deleted while the dialog was open. A missing file brings up an alert that names the path.
void GetInfoDialogWindowController::browseClicked() {
  const std::wstring moviePath = mRawMovieInfo ? mRawMovieInfo->moviePath() : std::wstring();
  if (cwciwc::IsFile(moviePath)) {
    if (cwciwc::gFileViewer)
      cwciwc::gFileViewer(moviePath);
    else
      ak::ActivateFileViewerSelectingUrls({moviePath});
    return;
  }
  auto alert = ak::Alert_t::MakeLegacy(cwciwc::Text(L"this_clips_movie_file_is_missing"), std::nullopt, std::nullopt,
                                       std::nullopt, cwciwc::Text(L"param_could_not_be_found", moviePath));
  alert->beginSheetModalForWindow(window(), nullptr);
}

// Builds the name offered in the save panel from the movie's name, its date and the source's
// extension. For "/clips/ride.day1.mp4", a date text of "3/5/15" and "gpx" the result is
// "ride.day1_3-5-15.gpx": just the last extension goes.
std::wstring GetInfoDialogWindowController::exportFileName(const std::wstring& extension) const {
  std::wstring name = mRawMovieInfo->moviePath();
  if (const auto slash = name.rfind(L'/'); slash != std::wstring::npos) name.erase(0, slash + 1);
  // A dot at the very start is part of the name, not the start of an extension, so ".ride" stays
  // whole.
  if (const auto dot = name.rfind(L'.'); dot != std::wstring::npos && dot != 0) name.erase(dot);
  // A date text may hold "/" ("3/5/15"), which no file name can: it becomes "-".
  std::wstring date = cwciwc::ShortLocalDate(mRawMovieInfo->movieCreationDate());
  std::replace(date.begin(), date.end(), L'/', L'-');
  return name + L"_" + date + L"." + extension;
}

// The link is hidden by setGPSView while the record names no log; the FIT link below works the
// same way with its own file.
void GetInfoDialogWindowController::exportGpsLog() {
  if (mRawMovieInfo) ExportFile(mRawMovieInfo->gpsFileUrl());
}

void GetInfoDialogWindowController::exportKavoFitFile() {
  if (mRawMovieInfo) ExportFile(mRawMovieInfo->kavoFitFileUrl());
}

// Saves a copy of the file where the user chooses, in its own format; an existing file is
// never replaced (the copy fails and says so).
void GetInfoDialogWindowController::ExportFile(const std::wstring& sourcePath) {
  if (!mRawMovieInfo) return;
  std::wstring extension;
  // The dot must lie in the file name and not be its first character. "/a/log.gpx" has its slash
  // at 2 and its dot at 6, giving "gpx"; "/a.b/log" and "/a/.gpx" give no extension.
  const auto slash = sourcePath.rfind(L'/');
  if (const auto dot = sourcePath.rfind(L'.'); dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash + 1))
    extension = sourcePath.substr(dot + 1);

  auto* panel = new QFileDialog(window()->widget());
  // The panel is opened without waiting for it, so it can not be a local object; it deletes itself
  // when it closes.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowModality(Qt::WindowModal);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  // The copy never replaces a file, so the panel does not offer to.
  panel->setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!extension.empty()) {
    panel->setNameFilter("*." + ak::ToQString(extension));
    panel->setDefaultSuffix(ak::ToQString(extension));
  }
  panel->selectFile(ak::ToQString(exportFileName(extension)));
  // The user answers long after this method has returned, and the dialog may be gone by then. The
  // weak pointer can no longer be locked once mAlive is destroyed, and the path and extension are
  // captured as copies because the argument is just a reference.
  std::weak_ptr<bool> alive = mAlive;
  QObject::connect(panel, &QFileDialog::fileSelected, [this, alive, sourcePath, extension](const QString& picked) {
    if (!alive.lock() || picked.isEmpty()) return;
    // Only the source's own type is allowed: a name of another type gets its extension.
    QString chosen = picked;
    const QString wanted = ak::ToQString(extension);
    // With "gpx" wanted, "ride.txt" becomes "ride.txt.gpx" and "ride.GPX" stays as it is. A source
    // without an extension accepts the name as typed.
    if (!wanted.isEmpty() && QFileInfo(chosen).suffix().compare(wanted, Qt::CaseInsensitive) != 0)
      chosen += QStringLiteral(".") + wanted;
    std::string error;
    // A successful copy ends here without a message; the rest turns the failure into an error for
    // an alert.
    if (base::file::platform::CopyItem(base::string::ToUtf8(sourcePath), chosen.toStdString(), &error)) return;
    auto failure = std::make_shared<ak::Error_t>();
    failure->domain = L"NSCocoaErrorDomain";
    // The codes of the file system's errors: the destination exists, or another failure.
    failure->code = cwciwc::IsFile(ak::ToWString(chosen)) ? 516 : 512;
    failure->localizedDescription = base::string::FromUtf8(error);
    failure->userInfo["NSFilePath"] = ak::ErrorInfoObject_t{chosen.toStdString()};
    // The alert comes on the main thread once this panel is gone.
    fnd::RunLoop_t::Main().Post([this, alive, failure] {
      // Tested again, because the dialog can be closed between the posting of this function and
      // its run. The error itself is kept alive by the captured shared pointer.
      if (!alive.lock()) return;
      auto alert = NSAlertGUIAdditions::gui_alertWithError(failure.get());
      NSAlertGUIAdditions::gui_beginSheetModalForWindow(*alert, window(), nullptr);
    });
  });
  panel->open();
}
