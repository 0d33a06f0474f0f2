/*
 * Shows the loaded gauge or template in a widget, feeds it demo values taken from the bound
 * controls, and lets the mouse select and move a gauge's components. Control changes end in
 * updateOlyView, which hands the field's value, the slider's limits and the value type to the
 * view, then repaints and tells observers. paintEvent draws into mCanvas and copies that to the
 * screen, keeping in mRenderFrame where the view was drawn. Mouse events recompute that frame,
 * turn the pointer into view coordinates and pass them to the selection helper. mOlyView may be
 * null throughout, since the widget exists before a file is loaded.
 */
#include "DW_RenderView.h"

#include <QBackingStore>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

#include "CG_Context.h"
#include "CG_Image.h"
#include "DW_AppDelegateIntf.h"
#include "DW_AppUtilities.h"
#include "DW_Controls.h"
#include "DW_DemoValues.h"
#include "DW_Notifications.h"
#include "DW_PreviewDrawing.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_WidgetDock.h"
#include "MEASUREMENT_Units.h"
#include "NOTIFICATION_Center.h"

namespace dw_render_view {

double DoubleValue(const QLineEdit* field) {
  if (!field) return 0;
  bool ok = false;
  const double value = field->text().trimmed().toDouble(&ok);
  return ok ? value : 0;
}

// Twelve significant digits hide binary rounding: 0.1 + 0.2 reads "0.3". Large values turn to
// exponent form, such as "1e+12", which DoubleValue reads back.
QString NumberText(double value) { return QString::number(value, 'g', 12); }

}  // namespace dw_render_view

RenderView::RenderView(QWidget* parent) : QWidget(parent) {
  // The readout follows the pointer without a button pressed; gauge files may be dropped.
  setMouseTracking(true);
  setAcceptDrops(true);
  awakeFromNib();
  // No controls are bound yet, so this only runs updateOlyView with a null view and the value 0.
  // It already calls the application delegate, which must be reachable during construction.
  updateSlider();
  auto& center = notification::DefaultCenter();
  // A changed gauge value only needs a repaint; the notifications below run the whole demo value
  // step again.
  center.AddObserver(cGaugeValuesDidChangeNotification, this, [this](const auto&) { update(); });
  for (const char* name : {cGaugeImageDidChangeNotification, cGaugeImagePathDidChangeNotification,
                           cGaugeIntervalMarkingCountChanged, cGaugeComponentSelectedNotification}) {
    center.AddObserver(name, this, [this](const auto&) { updateOlyView(); });
  }
}

// The observers registered in the constructor capture this, so they must be removed before the
// object goes.
RenderView::~RenderView() {
  // The scroll area's viewport drops this filter itself; the area may be going already.
  notification::DefaultCenter().RemoveObserver(this);
}

// ---- Outlets ----

void RenderView::setValueTextField(QLineEdit* field) {
  mValueTextField = field;
  // editingFinished comes on Return or when focus leaves, so half-typed numbers are not applied.
  // It does not come from setText, so sliderChanged can write the field without calling back here.
  if (field) connect(field, &QLineEdit::editingFinished, this, [this] { valueChanged(); });
}

void RenderView::setSlider(FloatSlider* slider) {
  mSlider = slider;
  if (slider) slider->setAction([this] { sliderChanged(); });
}

void RenderView::setMinValueTextField(QLineEdit* field) {
  mMinValueTextField = field;
  if (field) connect(field, &QLineEdit::editingFinished, this, [this] { minValueChanged(); });
}

void RenderView::setMaxValueTextField(QLineEdit* field) {
  mMaxValueTextField = field;
  if (field) connect(field, &QLineEdit::editingFinished, this, [this] { maxValueChanged(); });
}

void RenderView::setBackgroundColorWell(ColorWell* well) {
  mBackgroundColorWell = well;
  if (well) well->setAction([this] { backgroundColorChanged(); });
}

void RenderView::setAccentColorWell(ColorWell* well) {
  mAccentColorWell = well;
  if (well) well->setAction([this] { accentColorChanged(); });
}

void RenderView::setAccent2ColorWell(ColorWell* well) {
  mAccent2ColorWell = well;
  if (well) well->setAction([this] { accent2ColorChanged(); });
}

void RenderView::setParentScrollView(QScrollArea* scrollArea) {
  // The filter must leave the old viewport before the pointer is replaced, or resizes of an area
  // no longer used would still arrive here. Passing null detaches the view, which then keeps the
  // size last fixed.
  if (mParentScrollView) mParentScrollView->viewport()->removeEventFilter(this);
  mParentScrollView = scrollArea;
  if (scrollArea) {
    scrollArea->viewport()->installEventFilter(this);
    updateFrameSize();
  }
}

bool RenderView::eventFilter(QObject* watched, QEvent* event) {
  if (mParentScrollView && watched == mParentScrollView->viewport() && event->type() == QEvent::Resize) {
    updateFrameSize();
  }
  // The resize is only observed: the base result lets the viewport still handle its own event.
  return QWidget::eventFilter(watched, event);
}

// ---- Content ----

void RenderView::loadFile(const std::optional<std::string>& path) {
  ColorWell::setShowsAlpha(true);
  std::string errorText;
  mOlyView = std::shared_ptr<hud::View_t>(app::OlyViewFromFile(path, errorText));
  // Only gauges are edited with the mouse; the selector shares the view's ownership.
  if (auto* gauge = dynamic_cast<hud::EditableWidget_t*>(mOlyView.get())) {
    // The aliasing constructor gives a pointer to the gauge's selection interface that uses
    // mOlyView's reference count, so no second owner would delete the gauge on its own.
    mGraphicalSelectionHelper.GraphicalSelector(
        std::shared_ptr<hud::GraphicalSelectionIntf_t<hud::Component_t>>(mOlyView, gauge));
  } else {
    // Templates and a null view get an empty selector; otherwise the helper would keep the one of
    // the gauge loaded before.
    mGraphicalSelectionHelper.GraphicalSelector({});
  }
  // The error text alone decides here, not whether a view came back.
  if (!errorText.empty()) {
    app::AppDelegate().displayErrorMessage(errorText);
  } else {
    app::AppDelegate().closeErrorPopover();
  }
  updateOlyView();
  updateFrameSize();
  // The colours now in the wells are written into the new view, replacing those it was loaded
  // with. This has to follow the assignment of mOlyView, as colorChanged works on the current
  // view.
  backgroundColorChanged();
  accentColorChanged();
  accent2ColorChanged();
  if (auto* dock = dynamic_cast<hud::WidgetDock_t*>(mOlyView.get())) {
    dock->Track(app::DemoTrackPolyline());
  } else if (auto* widget = dynamic_cast<hud::Widget_t*>(mOlyView.get())) {
    widget->Track(app::DemoTrackPolyline());
  }
  update();
}

// With no view loaded these casts give false or null. isWidget tests for Widget_t and getWidget
// for EditableWidget_t, so a true isWidget is no promise of a non-null getWidget.
bool RenderView::isWidget() const { return dynamic_cast<hud::Widget_t*>(mOlyView.get()) != nullptr; }
bool RenderView::isWidgetDock() const { return dynamic_cast<hud::WidgetDock_t*>(mOlyView.get()) != nullptr; }
hud::EditableWidget_t* RenderView::getWidget() const { return dynamic_cast<hud::EditableWidget_t*>(mOlyView.get()); }
hud::View_t* RenderView::getHudView() const { return mOlyView.get(); }

std::vector<std::wstring> RenderView::supportedValueTypeTitles() const {
  if (const auto* widget = getWidget()) return AppUtilities::supportedValueTypeTitles(*widget);
  return {};
}

// ---- Properties ----

void RenderView::setBgImage(const QImage& image) {
  // paintEvent wraps these pixels without naming a format, so they must already have the layout of
  // mCanvas, premultiplied 32-bit ARGB. A null image clears the background.
  mBgImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  updateFrameSize();
  update();
}

void RenderView::setScaleToFit(bool scaleToFit) {
  mScaleToFit = scaleToFit;
  updateFrameSize();
  update();
}

void RenderView::setValueType(int type) {
  mValueType = type;
  updateFrameSize();
  update();
  updateOlyView();
}

// ---- Actions ----

void RenderView::valueChanged() {
  if (mSlider) mSlider->setDoubleValue(dw_render_view::DoubleValue(mValueTextField));
  updateOlyView();
}

void RenderView::sliderChanged() {
  // The text must be written before updateOlyView, which reads the value from the field and not
  // from the slider. A slider at 12.5 puts "12.5" in the field, and that is parsed back to 12.5.
  if (mValueTextField && mSlider) mValueTextField->setText(dw_render_view::NumberText(mSlider->doubleValue()));
  updateOlyView();
}

void RenderView::minValueChanged() { updateSlider(); }
void RenderView::maxValueChanged() { updateSlider(); }
void RenderView::unitChanged() { updateOlyView(); }

void RenderView::backgroundColorChanged() { colorChanged(mBackgroundColorWell, 0); }
void RenderView::accentColorChanged() { colorChanged(mAccentColorWell, 1); }
void RenderView::accent2ColorChanged() { colorChanged(mAccent2ColorWell, 2); }

// The number picks the colour: 0 background, 1 accent, 2 second accent. A gauge takes it on its
// group, a template through its own widget colour setters.
void RenderView::colorChanged(ColorWell* well, int which) {
  const auto color = WellColor(well);
  if (auto* widget = getWidget()) {
    auto& group = widget->Group();
    if (which == 0) group.BackgroundColor(color);
    if (which == 1) group.AccentColor(color);
    if (which == 2) group.Accent2Color(color);
    widget->NeedsDisplay(true);
  } else if (auto* dock = dynamic_cast<hud::WidgetDock_t*>(mOlyView.get())) {
    if (which == 0) dock->WidgetBackgroundColor(color);
    if (which == 1) dock->WidgetAccentColor(color);
    if (which == 2) dock->WidgetAccent2Color(color);
  }
  update();
  // The delegate is told even when no view is loaded, so its defaults follow the wells regardless.
  auto& delegate = app::AppDelegate();
  if (which == 0) delegate.updateBackgroundColorWellDefault();
  if (which == 1) delegate.updateAccentColorWellDefault();
  if (which == 2) delegate.updateAccent2ColorWellDefault();
}

// ---- Steps ----

void RenderView::updateOlyView() {
  // Without a slider the limits stay at the defaults of SimulatorInput_t; without a value field
  // the value is 0.
  app::SimulatorInput_t input;
  if (mSlider) {
    input.minimum = mSlider->minValue();
    input.maximum = mSlider->maxValue();
  }
  input.value = dw_render_view::DoubleValue(mValueTextField);
  input.valueType = mValueType;
  mDemoValues = app::UpdateDemoValues(mOlyView.get(), input, measurement::Units());
  update();
  // During a file load the notification is dropped, not postponed, so observers of the simulator
  // hear nothing from the updates that loading causes.
  if (!app::AppDelegate().isLoadFileInProgress()) {
    notification::DefaultCenter().PostNotification(cRenderViewSimulatorDidChangeNotification,
                                                   std::make_shared<notification::Info_t>(this));
  }
}

void RenderView::updateSlider() {
  if (mSlider) {
    // The limits go in before the value, so that the value is set against the new range and not
    // the old one.
    mSlider->setMinValue(dw_render_view::DoubleValue(mMinValueTextField));
    mSlider->setMaxValue(dw_render_view::DoubleValue(mMaxValueTextField));
    mSlider->setDoubleValue(dw_render_view::DoubleValue(mValueTextField));
  }
  updateOlyView();
}

double RenderView::gaugeValueForType(int type, double value) { return app::GaugeValueForType(type, value); }

base::graphics::Size_t RenderView::boundsSize() const { return base::graphics::Size_t(width(), height()); }

void RenderView::updateFrameSize() {
  // Inside a scroll area the viewport's size counts, not the widget's own, which this method
  // itself fixes and which would feed back into the next result.
  base::graphics::Size_t scrollBounds = boundsSize();
  if (mParentScrollView) {
    const QSize viewport = mParentScrollView->viewport()->size();
    scrollBounds = base::graphics::Size_t(viewport.width(), viewport.height());
  }
  std::optional<base::graphics::Rect_t> frame;
  if (mOlyView) frame = mOlyView->Frame();
  const auto size = app::PreviewFrameSize(scrollBounds, mScaleToFit, frame);
  if (mParentScrollView) {
    // Rounded up so that a fraction of a pixel is not cut off: 300.2 by 150 becomes 301 by 150.
    // Without a scroll area the size is left to the surrounding layout.
    setFixedSize(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
  }
}

base::graphics::Rect_t RenderView::centeredFrame(const base::graphics::Rect_t& r) const {
  return app::CenteredFrame(r, boundsSize());
}

double RenderView::scaleFactorForFrameWidth(double width, double height) const {
  return app::ScaleFactor(width, height, boundsSize());
}

// Uses the same fit setting and bounds as the drawing call in paintEvent; if they differed, clicks
// would land beside the components seen on screen.
double RenderView::scale() const { return app::PreviewScale(mOlyView.get(), mScaleToFit, boundsSize()); }

// ---- Drawing ----

void RenderView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only what goes to the screen draws: the window's backing store is the device then.
  // An image made of the view (QWidget::render, grab) stays empty, like printing.
  QBackingStore* store = window() ? window()->backingStore() : nullptr;
  const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  if (!mOlyView || !store || device != store->paintDevice()) return;
  if (width() <= 0 || height() <= 0) return;
  // The canvas is reallocated only when the size changes. It is measured in the widget's logical
  // pixels, like boundsSize and the mouse positions.
  if (mCanvas.size() != size()) mCanvas = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels and a reused one holds the last frame, so it is cleared
  // before each drawing.
  mCanvas.fill(Qt::transparent);
  // The target points into mCanvas's own memory, so mCanvas must not be replaced until the drawing
  // is done.
  cg::Image_t target = cg::Image_t::Wrap(mCanvas.bits(), mCanvas.width(), mCanvas.height(),
                                         static_cast<int>(mCanvas.bytesPerLine()));
  cg::Context_t context(target);
  std::optional<cg::Image_t> background;
  if (!mBgImage.isNull()) {
    // Wrapped, not copied: the view keeps the picture and nothing writes to it.
    background = cg::Image_t::Wrap(const_cast<uchar*>(mBgImage.constBits()), mBgImage.width(), mBgImage.height(),
                                   static_cast<int>(mBgImage.bytesPerLine()));
  }
  mRenderFrame = app::DrawPreview(context, *mOlyView, background ? &*background : nullptr, mScaleToFit, boundsSize());
  // This test also proves that mPointer is set, which the dereference below relies on. The readout
  // comes after the preview, so it lies on top.
  if (isMouseInRenderView()) {
    graphics::Renderer_t renderer(&context, boundsSize());
    renderPoint(*mPointer, mRenderFrame, false, renderer);
  }
  painter.drawImage(0, 0, mCanvas);
}

// ---- Editing with the mouse ----

void RenderView::awakeFromNib() {
  // The table is looked up at each report: the delegate that holds it may come later.
  mGraphicalSelectionHelper.SelectionHandler([](const auto& selected, const auto&) {
    if (auto* table = app::AppDelegate().elementsTableViewController()) table->selectComponents(&selected);
  });
  mGraphicalSelectionHelper.MoveHandler([this](const auto& components, double dx, double dy) {
    setCursor(Qt::ClosedHandCursor);
    for (const auto& component : components) {
      base::graphics::Rect_t frame = component->Frame();
      // The offsets are steps since the last report, added to the present frame: x at 10 with
      // steps of 3 and 2 ends at 15.
      frame.x += dx;
      frame.y += dy;
      component->Frame(frame);
    }
    // The table is synchronised once, after all the components have moved.
    if (auto* table = app::AppDelegate().elementsTableViewController()) table->syncSelectedComponent();
  });
}

base::graphics::Point_t RenderView::scaledPoint(const base::graphics::Point_t& point,
                                                const base::graphics::Rect_t& frame) const {
  return app::ScaledPoint(point, frame, scale());
}

bool RenderView::isMouseInRenderView() const {
  if (!mPointer) return false;
  // Edges included.
  return mPointer->x >= 0 && mPointer->x <= width() && mPointer->y >= 0 && mPointer->y <= height();
}

void RenderView::renderPoint(const base::graphics::Point_t& point, const base::graphics::Rect_t& frame, bool,
                             graphics::RenderIntf_t& renderer) const {
  app::DrawPointReadout(renderer, point, frame, scale());
}

void RenderView::updateRenderFrame() {
  if (!mOlyView) return;
  if (auto* dock = dynamic_cast<hud::WidgetDock_t*>(mOlyView.get())) {
    // The background picture's size takes part in placing a template only; other views are placed
    // from their own frame.
    std::optional<base::graphics::Size_t> picture;
    if (!mBgImage.isNull()) picture = base::graphics::Size_t(mBgImage.width(), mBgImage.height());
    mRenderFrame = app::WidgetDockDrawFrame(dock->Frame(), picture, mScaleToFit, boundsSize());
  } else {
    mRenderFrame = app::WidgetDrawFrame(mOlyView->Frame(), mScaleToFit, boundsSize());
  }
}

// Besides converting the position it stores mPointer for the readout. The mouse handlers therefore
// call it first, before they return early for another button or a missing view.
base::graphics::Point_t RenderView::eventGaugePoint(const QMouseEvent* event) {
  // Where the view is drawn now (also before the first paint).
  updateRenderFrame();
  const QPointF at = event->position();
  mPointer = base::graphics::Point_t(at.x(), at.y());
  return scaledPoint(*mPointer, mRenderFrame);
}

void RenderView::mousePressEvent(QMouseEvent* event) {
  const base::graphics::Point_t point = eventGaugePoint(event);
  if (event->button() != Qt::LeftButton || !mOlyView) return;
  const base::graphics::Rect_t frame = mOlyView->Frame();
  mGraphicalSelectionHelper.LeftMouseDown(point, frame, frame);
  update();
}

void RenderView::mouseMoveEvent(QMouseEvent* event) {
  const base::graphics::Point_t point = eventGaugePoint(event);
  // A move event has no button of its own, so the held buttons are tested here, unlike in press
  // and release.
  if (!(event->buttons() & Qt::LeftButton)) {
    // Moved without a button: the readout follows.
    update();
    return;
  }
  if (!mOlyView) return;
  const base::graphics::Rect_t frame = mOlyView->Frame();
  mGraphicalSelectionHelper.MouseMove(point, frame, frame);
  update();
}

void RenderView::mouseReleaseEvent(QMouseEvent* event) {
  const base::graphics::Point_t point = eventGaugePoint(event);
  if (event->button() != Qt::LeftButton) return;
  // Ends the closed hand set by the move handler. It stands before the view check so that the
  // cursor is restored even with no view.
  setCursor(Qt::ArrowCursor);
  if (!mOlyView) return;
  const base::graphics::Rect_t frame = mOlyView->Frame();
  mGraphicalSelectionHelper.LeftMouseUp(point, frame, frame);
}

void RenderView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // With no pointer, isMouseInRenderView is false and the next paint leaves out the readout.
  mPointer.reset();
  update();
}

// Writes firstPath only when it returns true; it may be null. URLs that are not local are skipped,
// but the first local one settles it: "notes.txt" followed by "a.cwg" is refused, while a web
// address followed by "a.CWG" is accepted.
bool RenderView::acceptsDroppedUrls(const QMimeData* data, std::string* firstPath) {
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    // The first file URL decides.
    const QString suffix = QFileInfo(url.toLocalFile()).suffix();
    const bool gaugeFile = suffix.compare("cwg", Qt::CaseInsensitive) == 0 || suffix.compare("cwt", Qt::CaseInsensitive) == 0;
    if (gaugeFile && firstPath) *firstPath = url.toLocalFile().toStdString();
    return gaugeFile;
  }
  return false;
}

void RenderView::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptsDroppedUrls(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void RenderView::dropEvent(QDropEvent* event) {
  std::string path;
  // The test order matters: the user is asked about unsaved changes only for a file that can be
  // opened. A true answer from promptToSaveChanges cancels the drop.
  if (!acceptsDroppedUrls(event->mimeData(), &path) || app::AppDelegate().promptToSaveChanges()) {
    event->ignore();
    return;
  }
  app::AppDelegate().openFileUrl(path);
  event->setDropAction(Qt::CopyAction);
  event->accept();
}
