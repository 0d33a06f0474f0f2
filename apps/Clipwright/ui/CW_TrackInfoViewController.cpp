/*
 * Builds the panel's widgets in code, turns a track into a summary text and a text of further
 * statistics, and sizes the panel to fit them. A new track runs through updateWithTrack, which
 * fills the two labels, restacks the pieces and then fits the container and the view around the
 * stack. The disclosure button and a resize of the view enter the same layout steps without a
 * track, working from the texts the labels still hold. The stack must be sized before the
 * container, because the view's height follows from the stack's.
 */
#include "CW_TrackInfoViewController.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <sstream>
#include <vector>

#include "AK_Alert.h"
#include "AK_Geometry.h"
#include "AK_Qt.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "GDB_Track.h"
#include "GLO_Time.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "MPL_TimeZone.h"
#include "PROJECT_MovieInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_ResourceString.h"

namespace cw_track_info_view_controller {

// The panel's own texts, with one parameter.
std::wstring Text(const char* key, const std::wstring& p0) {
  return base::string::FromUtf8(
      base::string::Resource("Clipwright", key, __FILE__, __LINE__, base::string::ToUtf8(p0)));
}
std::wstring Text(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}
// A label or unit of the library texts.
std::wstring Library(const wchar_t* key) { return win::ResourceString(L"crl", key, __FILE__, __LINE__); }

// A value as text in the user's unit; without a chosen unit, the base value as it stands.
std::wstring AsString(const measurement::UnitConverter_t* converter, double value) {
  if (converter) return converter->AsString(value, true, std::nullopt);
  // Default stream formatting keeps six significant digits and adds no unit: 1234.5 gives
  // "1234.5", 1234567 gives "1.23457e+06".
  std::wostringstream text;
  text << value;
  return text.str();
}

// The comparison is strict, so exactly 0.01, a negative value, NaN and an unknown value all give
// false. After a true result the caller may dereference the value.
bool Above(const std::optional<double>& value) { return value && *value > 0.01; }

// Value() is read only once IsKnown() has confirmed it; an unknown value becomes an empty
// optional.
std::optional<double> Plain(const glo::Optional_t<double>& value) {
  if (!value.IsKnown()) return std::nullopt;
  return value.Value();
}

// Room between the panel's edge and its container, and between a piece and its content.
constexpr int kPanelWidth = 240;
// With the panel 240 wide the container gets 240 - 2 * 6 = 228, and a text field inside a piece
// gets 228 - 2 * 4 = 220.
constexpr int kContainerInset = 6;
constexpr int kPieceInset = 4;
constexpr int kDisclosureHeight = 24;

// Tells the panel when its view's size changes.
class FrameFilter_t : public QObject {
 public:
  explicit FrameFilter_t(std::function<void()> changed) : mChanged(std::move(changed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt has already given the view its new size when this event arrives, so the callback can read
    // the geometry directly.
    if (event->type() == QEvent::Resize && mChanged) mChanged();
    // The base class returns false, which lets the event travel on to the view itself.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> mChanged;
};

}  // namespace cw_track_info_view_controller

namespace cwtiv = cw_track_info_view_controller;

// The widgets belong to Qt's parent tree under the view, so these pointers are weak and turn null
// if a window that holds the view is destroyed before the controller.
struct TrackInfoViewController::Impl_t {
  QPointer<QWidget> view;
  QPointer<QWidget> mTrackLinkedView;
  QPointer<QWidget> mContainerView;
  QPointer<QPushButton> mInfoBtn;
  QPointer<QToolButton> mInfoDisclosureTriangleBtn;
  QPointer<QLabel> mSummaryTextField;
  QPointer<QLabel> mMoreInfoTextField;
  QPointer<QWidget> mTrackLinkedSummaryView;
  QPointer<QWidget> mTrackLinkedDisclosureView;
  QPointer<QWidget> mTrackLinkedMoreInfoView;
  // The pieces while no stack holds them.
  QPointer<QWidget> parking;

  // The container's last subview: the content on show.
  QWidget* LastSubview() const {
    if (!mContainerView) return nullptr;
    QWidget* last = nullptr;
    for (QObject* child : mContainerView->children()) {
      // isHidden() tests the widget's own hidden flag, not whether it is on screen, so the content
      // is still found while the whole panel is hidden.
      if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isHidden()) last = widget;
    }
    return last;
  }
  void LayOutContainer() {
    // The container's size is derived from the view's: a view of 240 by 78 gives a container of
    // 228 by 66. The clamp to 0 covers a view smaller than the two insets.
    if (!view || !mContainerView) return;
    ak::SetFrame(mContainerView, ak::MakeRect(cwtiv::kContainerInset, cwtiv::kContainerInset,
                                              std::max(0, view->width() - 2 * cwtiv::kContainerInset),
                                              std::max(0, view->height() - 2 * cwtiv::kContainerInset)));
  }
};

TrackInfoViewController::TrackInfoViewController(PlaybackViewController* controller)
    : mImpl(std::make_unique<Impl_t>()), mPlaybackController(controller) {
  // The layout of the panel, made in code: the container, the stack and its three pieces.
  auto* view = new QWidget;
  // The style sheet's "#TrackInfoView" selectors match this object name, so the two must change
  // together.
  view->setObjectName(QStringLiteral("TrackInfoView"));
  view->setAttribute(Qt::WA_StyledBackground, true);
  view->setStyleSheet(QStringLiteral("QWidget#TrackInfoView { background: rgba(255, 255, 255, 230);"
                                     " border: 1px solid rgba(0, 0, 0, 60); border-radius: 4px; }"
                                     "QWidget#TrackInfoView QWidget { background: transparent; }"
                                     "QLabel { color: #333333; }"));
  mImpl->view = view;
  // The height is just the two insets, 12, which leaves the container 0 high while it holds
  // nothing. The height arithmetic in resizeContainerWithSubview starts from this state.
  view->resize(cwtiv::kPanelWidth, 2 * cwtiv::kContainerInset);
  mImpl->mContainerView = new QWidget(view);
  mImpl->mContainerView->setObjectName(QStringLiteral("mContainerView"));
  mImpl->LayOutContainer();
  // Children of a hidden parent stay off screen but are still owned, so parked pieces are deleted
  // along with the view.
  mImpl->parking = new QWidget(view);
  mImpl->parking->hide();
  mImpl->mTrackLinkedView = new QWidget(mImpl->parking);
  mImpl->mTrackLinkedView->setObjectName(QStringLiteral("mTrackLinkedView"));

  auto makePiece = [this](const char* name) {
    auto* piece = new QWidget(mImpl->parking);
    piece->setObjectName(QString::fromLatin1(name));
    return piece;
  };
  auto makeField = [](QWidget* piece, const char* name) {
    auto* field = new QLabel(piece);
    field->setObjectName(QString::fromLatin1(name));
    // Word wrap makes the label's height depend on its width, which is what resizeTrackLinkedView
    // asks heightForWidth for.
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return field;
  };
  mImpl->mTrackLinkedSummaryView = makePiece("mTrackLinkedSummaryView");
  mImpl->mSummaryTextField = makeField(mImpl->mTrackLinkedSummaryView, "mSummaryTextField");
  mImpl->mTrackLinkedMoreInfoView = makePiece("mTrackLinkedMoreInfoView");
  mImpl->mMoreInfoTextField = makeField(mImpl->mTrackLinkedMoreInfoView, "mMoreInfoTextField");
  mImpl->mTrackLinkedDisclosureView = makePiece("mTrackLinkedDisclosureView");
  mImpl->mInfoDisclosureTriangleBtn = new QToolButton(mImpl->mTrackLinkedDisclosureView);
  mImpl->mInfoDisclosureTriangleBtn->setObjectName(QStringLiteral("mInfoDisclosureTriangleBtn"));
  // The checked state is the single record of open or closed; the title and the stacking both read
  // it from here.
  mImpl->mInfoDisclosureTriangleBtn->setCheckable(true);
  mImpl->mInfoDisclosureTriangleBtn->setAutoRaise(true);
  mImpl->mInfoDisclosureTriangleBtn->setArrowType(Qt::RightArrow);
  mImpl->mInfoBtn = new QPushButton(mImpl->mTrackLinkedDisclosureView);
  mImpl->mInfoBtn->setObjectName(QStringLiteral("mInfoBtn"));
  mImpl->mInfoBtn->setFlat(true);
  mImpl->mInfoBtn->setCursor(Qt::PointingHandCursor);
  mImpl->mInfoBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 2px; color: #b3b3b3; }"));

  // Each piece starts as high as its content; the widths follow the stack.
  for (QWidget* piece : {mImpl->mTrackLinkedSummaryView.data(), mImpl->mTrackLinkedMoreInfoView.data()}) {
    // A piece starts 8 high around a field of height 0. From then on both change by the same
    // amount, so a piece stays 8 higher than its field.
    piece->resize(cwtiv::kPanelWidth, 2 * cwtiv::kPieceInset);
  }
  for (QLabel* field : {mImpl->mSummaryTextField.data(), mImpl->mMoreInfoTextField.data()}) {
    field->setGeometry(cwtiv::kPieceInset, cwtiv::kPieceInset, cwtiv::kPanelWidth - 2 * cwtiv::kPieceInset, 0);
  }
  mImpl->mTrackLinkedDisclosureView->resize(cwtiv::kPanelWidth, cwtiv::kDisclosureHeight);
  // 2 above, 20 for the button and 2 below fill the row height of 24.
  mImpl->mInfoDisclosureTriangleBtn->setGeometry(0, 2, 20, 20);

  // The text button works the disclosure button too. A change of the disclosure state lays
  // the panel out again through a queued call, as the state observation does.
  QObject::connect(mImpl->mInfoBtn, &QPushButton::clicked, view, [this] {
    if (mImpl->mInfoDisclosureTriangleBtn) mImpl->mInfoDisclosureTriangleBtn->toggle();
  });
  // A weak pointer, so the callbacks do not keep the flag alive after the controller has gone.
  std::weak_ptr<bool> alive = mAlive;
  QObject::connect(mImpl->mInfoDisclosureTriangleBtn, &QToolButton::toggled, view, [this, alive](bool on) {
    mImpl->mInfoDisclosureTriangleBtn->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    // The call runs from the event loop later. It is dropped if the view has been destroyed by
    // then, and the flag covers the controller itself.
    QMetaObject::invokeMethod(
        mImpl->view.data(),
        [this, alive] {
          if (auto living = alive.lock(); living && *living) infoButtonStateDidChange();
        },
        Qt::QueuedConnection);
  });

  // What the interface file's awakening does.
  infoButtonStateDidChange();
  // Installed after the first layout, so the sizes set during construction do not come back
  // through viewFrameDidChange.
  auto* filter = new cwtiv::FrameFilter_t([this, alive] {
    if (auto living = alive.lock(); living && *living) viewFrameDidChange();
  });
  filter->setParent(view);
  view->installEventFilter(filter);
}

TrackInfoViewController::~TrackInfoViewController() {
  *mAlive = false;
  // The flag is cleared first so that an event sent while the view is torn down finds the
  // callbacks disabled. If a parent has already deleted the view, the pointer is null and the
  // delete does nothing.
  delete mImpl->view.data();
}

// This and the other view getters return null once the widget has been destroyed.
QWidget* TrackInfoViewController::view() const { return mImpl->view.data(); }
QWidget* TrackInfoViewController::trackLinkedView() const { return mImpl->mTrackLinkedView.data(); }
QWidget* TrackInfoViewController::containerView() const { return mImpl->mContainerView.data(); }
QPushButton* TrackInfoViewController::infoButton() const { return mImpl->mInfoBtn.data(); }
QToolButton* TrackInfoViewController::disclosureButton() const { return mImpl->mInfoDisclosureTriangleBtn.data(); }
QLabel* TrackInfoViewController::summaryTextField() const { return mImpl->mSummaryTextField.data(); }
QLabel* TrackInfoViewController::moreInfoTextField() const { return mImpl->mMoreInfoTextField.data(); }
QWidget* TrackInfoViewController::trackLinkedSummaryView() const { return mImpl->mTrackLinkedSummaryView.data(); }
QWidget* TrackInfoViewController::trackLinkedDisclosureView() const {
  return mImpl->mTrackLinkedDisclosureView.data();
}
QWidget* TrackInfoViewController::trackLinkedMoreInfoView() const { return mImpl->mTrackLinkedMoreInfoView.data(); }

// ---- The clip or track on show ----

std::shared_ptr<RawMovieInfo> TrackInfoViewController::currentRawMovieInfo() const {
  // Gives null both when there is no movie info and when it is of another kind.
  return std::dynamic_pointer_cast<RawMovieInfo>(mMovieInfo);
}

std::set<std::string> TrackInfoViewController::keyPathsForValuesAffectingValueForKey(const std::string& key) {
  if (key == "currentRawMovieInfo") return {"movieInfo"};
  return {};
}

void TrackInfoViewController::updateInfoWithTrack(const gdb::Track_t* track) {
  mMovieInfo.reset();
  // The observer runs before the labels change: it sees the new movieInfo while the panel still
  // shows the old texts. It is also called when movieInfo was already none.
  if (mMovieInfoObserver) mMovieInfoObserver();
  updateWithTrack(track);
}

void TrackInfoViewController::updateInfoWithMovieInfo(std::shared_ptr<MovieInfo> info) {
  mMovieInfo = std::move(info);
  if (mMovieInfoObserver) mMovieInfoObserver();
  if (mMovieInfo) {
    // The track is read during this call and its pointer is not kept; later layouts need only the
    // label texts.
    updateWithTrack(mMovieInfo->track());
  } else {
    updateWithTrack(nullptr);
  }
}

void TrackInfoViewController::showAlertWithMessageText(const std::wstring& text) {
  auto alert = ak::Alert_t::MakeLegacy(text, std::nullopt, std::nullopt, std::nullopt, std::wstring());
  // window() gives the top-level widget that holds the panel, or the panel's own view if it has no
  // parent.
  QWidget* window = mImpl->view ? mImpl->view->window() : nullptr;
  alert->beginSheetModalForWidget(window, [](long) {});
}

void TrackInfoViewController::updateWithTrack(const gdb::Track_t* track) {
  const bool empty = !track || track->empty();
  if (mImpl->view) mImpl->view->setVisible(!empty);
  if (empty) {
    // Emptying the container brings the view back to its bare height, so the next track starts
    // from a known size. The labels keep their old texts while hidden.
    resizeContainerWithSubview(nullptr);
    return;
  }
  mImpl->mSummaryTextField->setText(ak::ToQString(summaryStringFromTrack(track)));
  mImpl->mMoreInfoTextField->setText(ak::ToQString(extraInfoFromTrack(track)));
  // The stack gets its final height here, before the container call below uses it to work out the
  // view's height.
  resizeTrackLinkedView();
  resizeContainerWithSubview(mImpl->mTrackLinkedView);
}

// ---- The texts ----

std::wstring TrackInfoViewController::summaryStringFromTrack(const gdb::Track_t* track) {
  if (!track) return {};
  // Brings stale figures up to date before any are read. In updateWithTrack this also serves
  // extraInfoFromTrack, which is called next.
  if (!track->SummaryValid() || !track->StatsValid()) track->RecalcStats();
  std::vector<std::wstring> lines;
  if (track->StartTime().IsKnown()) {
    glo::Time_t start = track->StartTime().Value();
    // begin() needs at least one point; a track with a start time but no points shows its start in
    // UTC.
    if (!track->empty()) {
      // The clock at the start place.
      const int32_t offset = mpl::TimeZone().OffsetFromUtcInSeconds(track->begin()->Position, start.Seconds());
      // The offset is added to the time, which is then formatted as UTC, so the text shows local
      // clock time: 10:00 UTC with an offset of 7200 seconds prints as 12:00.
      start += glo::TimeSpan_t(static_cast<double>(offset));
    }
    lines.push_back(cwtiv::Text("start_time_param", start.ToStringUtc(glo::Time_t::eShortDate, glo::Time_t::eShortTime)));
  }
  // The length line has no condition, so the summary of a track is not empty even when the
  // distance is 0.
  lines.push_back(
      cwtiv::Text("length_param", cwtiv::AsString(measurement::Units().DistanceConverter(), track->Distance())));
  const auto& elapsed = track->Stats().ElapsedTime;
  // An unknown or zero duration gets no line.
  if (elapsed.IsKnown() && elapsed.Value().Seconds() > 0) {
    lines.push_back(cwtiv::Text("duration_param", elapsed.Value().DurationWithRounding(false)));
  }
  std::wstring text;
  for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"\n") + line;
  return text;
}

std::wstring TrackInfoViewController::extraInfoFromTrack(const gdb::Track_t* track) {
  if (!track) return {};
  // The statistics are read as they stand, without the validity check that summaryStringFromTrack
  // makes, so a direct caller must have them calculated beforehand.
  const auto& stats = track->Stats();
  ExtraValues_t values;
  values.averageSpeed = cwtiv::Plain(stats.AverageSpeed());
  values.averageHeartRate = cwtiv::Plain(stats.AverageHeartRate());
  values.averageCadence = cwtiv::Plain(stats.AverageCadence());
  values.ascent = cwtiv::Plain(track->Ascent());
  values.descent = cwtiv::Plain(track->Descent());
  return extraInfoFromValues(values);
}

std::wstring TrackInfoViewController::extraInfoFromValues(const ExtraValues_t& values) {
  const measurement::UnitsIntf_t& units = measurement::Units();
  std::vector<std::wstring> lines;
  if (cwtiv::Above(values.averageSpeed)) {
    lines.push_back(cwtiv::Library(L"IDS_CRL_62") + L": " + cwtiv::AsString(units.SpeedConverter(), *values.averageSpeed));
  }
  // Rounded to the nearest whole number, halves away from zero.
  if (cwtiv::Above(values.averageHeartRate)) {
    // For example, 142.4 prints as 142 and 142.5 as 143.
    lines.push_back(cwtiv::Library(L"IDS_CRL_AVG_HEARTRATE") + L": " +
                    std::to_wstring(std::lround(*values.averageHeartRate)) + L" " + cwtiv::Library(L"IDS_CRL_BPM"));
  }
  if (cwtiv::Above(values.averageCadence)) {
    lines.push_back(cwtiv::Library(L"IDS_CRL_AVG_CADENCE") + L": " +
                    std::to_wstring(std::lround(*values.averageCadence)) + L" " + cwtiv::Library(L"IDS_CRL_RPM"));
  }
  // Both values must be known because both are printed. An ascent of 120 with a descent of 0 shows
  // the pair; an ascent of 120 with an unknown descent shows nothing.
  if (values.ascent && values.descent && (cwtiv::Above(values.ascent) || cwtiv::Above(values.descent))) {
    lines.push_back(cwtiv::Library(L"IDS_CRL_281") + L"/" + cwtiv::Library(L"IDS_CRL_282") + L": " +
                    cwtiv::AsString(units.ElevationConverter(), *values.ascent) + L"/" +
                    cwtiv::AsString(units.ElevationConverter(), *values.descent));
  }
  std::wstring text;
  for (const std::wstring& line : lines) text += (text.empty() ? L"" : L"\n") + line;
  // An empty result matters to the layout: resizeTrackLinkedView then leaves out the disclosure
  // row altogether.
  return text;
}

// ---- The layout ----

void TrackInfoViewController::updateInfoBtnTitle() {
  QToolButton* disclosure = mImpl->mInfoDisclosureTriangleBtn;
  QPushButton* info = mImpl->mInfoBtn;
  if (!disclosure || !info) return;
  const QString title = ak::ToQString(cwtiv::Text(disclosure->isChecked() ? "less_info" : "more_info"));
  if (title == disclosure->text()) return;
  // The title in a dark grey (calibrated white 0.2), sized to fit.
  info->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 2px; color: rgb(51, 51, 51); }"));
  info->setText(title);
  // The size hint is read after the style and the text are set, since both affect it.
  info->resize(info->sizeHint());
  // QRect::right() is x + width - 1, so a button 20 wide at 0 gives 19 and the title starts at 21.
  // A title 18 high is centred at (24 - 18) / 2 = 3.
  info->move(disclosure->geometry().right() + 2, (cwtiv::kDisclosureHeight - info->height()) / 2);
}

void TrackInfoViewController::infoButtonStateDidChange() {
  // The title comes first, then the stack, then the container, which needs the stack's new height.
  updateInfoBtnTitle();
  resizeTrackLinkedView();
  resizeContainer();
}

void TrackInfoViewController::resizeTrackLinkedView() {
  QWidget* stack = mImpl->mTrackLinkedView;
  QWidget* container = mImpl->mContainerView;
  if (!stack || !container) return;
  // Every piece leaves the stack; the stack takes the container's width.
  for (QWidget* piece : {mImpl->mTrackLinkedSummaryView.data(), mImpl->mTrackLinkedDisclosureView.data(),
                         mImpl->mTrackLinkedMoreInfoView.data()}) {
    piece->hide();
    piece->setParent(mImpl->parking);
  }
  const double width = container->width();
  const ak::Rect_t stackFrame = ak::Frame(stack);
  // A piece of text grows or shrinks by what its field needs at that width.
  auto fitted = [width](QWidget* piece, QLabel* field) {
    const int fieldWidth = std::max(0, static_cast<int>(width) - 2 * cwtiv::kPieceInset);
    // An empty field counts as 0 high, so its piece shrinks to the two insets.
    const int optimal = field->text().isEmpty() ? 0 : field->heightForWidth(fieldWidth);
    // The piece grows by the change in its field: a piece of 42 around a field of 34 becomes 42 +
    // (17 - 34) = 25 when the text needs only 17. This relies on the loop at the end giving the
    // piece that height.
    const int height = piece->height() + (optimal - field->height());
    field->setGeometry(cwtiv::kPieceInset, cwtiv::kPieceInset, fieldWidth, optimal);
    return ak::MakeRect(piece->x(), 0, width, height);
  };
  // Frames are collected first because the stack's total height is known only after the summary
  // has been added.
  struct Placed_t {
    QWidget* piece;
    ak::Rect_t frame;
  };
  std::vector<Placed_t> placed;
  ak::Rect_t summary = fitted(mImpl->mTrackLinkedSummaryView, mImpl->mSummaryTextField);
  double h = 0;
  // Stacking goes from the bottom up. With a row of 24 and a summary of 42, the closed panel puts
  // the summary at 24 for a height of 66. Opened with 50 of further text, the row sits at 50, the
  // summary at 74, and the height is 116.
  if (!mImpl->mMoreInfoTextField->text().isEmpty()) {
    ak::Rect_t disclosure = ak::MakeRect(mImpl->mTrackLinkedDisclosureView->x(), 0, width,
                                         mImpl->mTrackLinkedDisclosureView->height());
    if (mImpl->mInfoDisclosureTriangleBtn->isChecked()) {
      const ak::Rect_t more = fitted(mImpl->mTrackLinkedMoreInfoView, mImpl->mMoreInfoTextField);
      placed.push_back({mImpl->mTrackLinkedMoreInfoView, more});
      disclosure.origin.y = more.MaxY();
      h = more.size.height;
    }
    placed.push_back({mImpl->mTrackLinkedDisclosureView, disclosure});
    summary.origin.y = disclosure.MaxY();
    h += disclosure.size.height;
  }
  placed.push_back({mImpl->mTrackLinkedSummaryView, summary});
  h += summary.size.height;
  // The stack's height is final before the pieces are placed in its (bottom-up) space.
  ak::SetFrame(stack, ak::MakeRect(stackFrame.origin.x, stackFrame.origin.y, width, h));
  for (const Placed_t& entry : placed) {
    // setParent hides a widget and moves it to the new parent's corner, so the frame and show()
    // must follow it.
    entry.piece->setParent(stack);
    ak::SetFrame(entry.piece, entry.frame);
    entry.piece->show();
  }
}

void TrackInfoViewController::resizeContainerWithSubview(QWidget* subview) {
  QWidget* view = mImpl->view;
  QWidget* container = mImpl->mContainerView;
  if (!view || !container) return;
  // The old content is taken out even when it is also the new one; it is then put back at its new
  // size.
  QWidget* last = mImpl->LastSubview();
  if (last) {
    last->hide();
    last->setParent(mImpl->parking);
  }
  ak::Rect_t frame = ak::Frame(view);
  if (subview) {
    subview->resize(container->width(), subview->height());
    // The container still has the height of the old content here, so the difference is what the
    // view must gain. From the empty state, 12 + 66 - 0 = 78; if the stack then grows to 116, 78 +
    // 116 - 66 = 128.
    frame.size.height += subview->height() - container->height();
  } else if (last) {
    // Without new content the view loses the old content's height: 78 - 66 = 12. If the container
    // was already empty, the height stays.
    frame.size.height -= last->height();
  }
  // Setting the view's frame can send a resize event straight back through the filter; the flag
  // keeps viewFrameDidChange from starting this layout again inside itself.
  mIgnoreFrameChange = true;
  ak::SetFrame(view, frame);
  mImpl->LayOutContainer();
  mIgnoreFrameChange = false;
  if (subview) {
    subview->setParent(container);
    ak::SetFrame(subview, ak::MakeRect(0, 0, container->width(), subview->height()));
    subview->show();
  }
}

// Passing the present content again refits the view to that content's current height.
void TrackInfoViewController::resizeContainer() { resizeContainerWithSubview(mImpl->LastSubview()); }

void TrackInfoViewController::viewFrameDidChange() {
  if (mIgnoreFrameChange) return;
  mImpl->LayOutContainer();
  // A new width can change how the text wraps, so the stack is refitted before the view. A height
  // set from outside does not last: at 300 high the container is 288, and a stack of 66 brings the
  // view back to 300 + 66 - 288 = 78.
  if (mImpl->LastSubview() == mImpl->mTrackLinkedView.data()) resizeTrackLinkedView();
  resizeContainer();
}
