/*
 * Builds the graph-line and track-line rows of the elements table, and holds the helpers for
 * focus, sliders, style colours and row layout that element panels can share. A constructor
 * creates the widgets under the panel's view and connects them with that view as context, so the
 * connections end with the view. In the track-line panel a choice in a colour-mode pop-up runs
 * through a small setter into announce(), which enables or disables the matching well and then
 * tells the key observer. A row has no icon and no visible delete button until
 * updateViewIsExpanded() is called.
 */
#include "DW_ElementViewControllers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "BASE_String.h"
#include "DW_AppDelegateIntf.h"
#include "DW_Controls.h"
#include "DW_RenderView.h"
#include "DW_ResourceIcons.h"
#include "HUD_EditableWidget.h"
#include "HUD_GraphComponent.h"
#include "HUD_GroupComponent.h"
#include "HUD_TrackLineComponent.h"

namespace dw_element_view_controllers {

// The colour modes of the track-line pop-ups, in their order.
const char* const cColorModes[] = {"Custom", "Auto-Foreground", "Accent 1", "Accent 2", "Background"};
// Must stay equal to the matching entry of the list above: the custom-mode tests compare a
// pop-up's current text with it, so renaming one alone would make them answer false for good.
const char* const cCustom = "Custom";

// __FILE__ and __LINE__ expand here, so each lookup passes this helper's place, whichever caller
// asked.
QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

void ShowIcon(QLabel* label, const std::wstring& name) {
  if (!label) return;
  const QPixmap icon(QString::fromStdWString(app::IconResourcePath(name)));
  // An icon that fails to load clears the label instead of leaving the previous icon standing. The
  // proportions are kept: a 40 x 20 image is shown as 20 x 10.
  label->setPixmap(icon.isNull() ? QPixmap() : icon.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace dw_element_view_controllers

// Looked up anew at each call. The answer is null without a render view, and may be null with one,
// so callers test it before use.
hud::EditableWidget_t* PreviewGauge() {
  RenderView* view = app::AppDelegate().renderView();
  return view ? view->getWidget() : nullptr;
}

namespace dw_element_view_controllers {
// Reacts only on widgets it has been installed on with installEventFilter(). One watcher can serve
// many fields, since the callback is given the widget concerned.
class FocusInWatcher_t : public QObject {
 public:
  explicit FocusInWatcher_t(std::function<void(QObject*)> onFocusIn) : mOnFocusIn(std::move(onFocusIn)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The callback must not be empty: calling an empty std::function throws.
    if (event->type() == QEvent::FocusIn) mOnFocusIn(watched);
    // False lets the event travel on; true would swallow it, and the widget would not handle its
    // own focus change.
    return false;
  }

 private:
  std::function<void(QObject*)> mOnFocusIn;
};
}  // namespace dw_element_view_controllers

// The caller owns the watcher and has to install it. Destroying it ends the watching, because Qt
// drops a dead filter by itself.
std::unique_ptr<QObject> MakeFocusInWatcher(std::function<void(QObject*)> onFocusIn) {
  return std::make_unique<dw_element_view_controllers::FocusInWatcher_t>(std::move(onFocusIn));
}

void ShowFieldText(QLineEdit* field, const QString& text) {
  // Skipping an equal text also avoids a needless textChanged signal.
  if (field && field->text() != text) field->setText(text);
}

// The handlers end with the slider or with the context, whichever goes first, so whatever the
// action captures must live at least as long as one of these.
void ConnectSliderMoves(QSlider* slider, QObject* context, std::function<void()> action) {
  if (!slider) return;
  QObject::connect(slider, &QSlider::sliderMoved, context, [slider, action] {
    // At this moment the value still lags behind the handle: dragged from 40 to 43, the slider has
    // position 43 and value 40. Setting the value to the present position does not move the
    // handle, so sliderMoved is not raised again.
    slider->setValue(slider->sliderPosition());
    action();
  });
  QObject::connect(slider, &QSlider::actionTriggered, context, [slider, action](int kind) {
    // With tracking on, Qt follows sliderMoved with a SliderMove action; without this return a
    // drag would run the action twice.
    if (kind == QAbstractSlider::SliderMove) return;  // a drag: reported by sliderMoved
    // The same lag as in a drag: a page step of 10 from value 40 arrives here with position 50 and
    // value 40.
    slider->setValue(slider->sliderPosition());
    action();
  });
}

// The style is read from the component, so a new style must be set on it before this call. Only
// the colour belonging to that style is written: with the accent style the gauge group's accent
// colour is copied and the component's other colours stay. Without a source the old colour
// remains.
void TakeStyleColor(hud::Component_t& component, const ColorWell* well) {
  using Style = hud::Component_t::ColorStyle_t;
  const auto* gauge = PreviewGauge();
  switch (component.ColorStyle()) {
    case Style::background:
      if (gauge) component.BackgroundColor(gauge->Group().BackgroundColor());
      break;
    case Style::accent:
      if (gauge) component.AccentColor(gauge->Group().AccentColor());
      break;
    case Style::accent2:
      if (gauge) component.Accent2Color(gauge->Group().Accent2Color());
      break;
    case Style::autoForeground:
      if (gauge) component.AutoForegroundColor(gauge->Group().AutoForeground());
      break;
    case Style::custom:
      // The one style whose colour comes from the panel and not from the gauge, so it works
      // without a preview.
      if (well) component.CustomColor(WellColor(well));
      break;
    case Style::none:
      break;
  }
}

// The new widgets become children of `view`, which deletes them; the QPointers passed in only
// watch them. The label is left without text and the button without a connection, both for the
// caller to supply.
void BuildElementRowHead(QWidget* view, QHBoxLayout* head, QPointer<QLabel>& image, QPointer<QLabel>& label,
                         QPointer<QPushButton>& remove) {
  image = new QLabel(view);
  image->setFixedSize(20, 20);
  label = new QLabel(view);
  remove = new QPushButton(QStringLiteral("\u2715"), view);
  remove->setFlat(true);
  remove->setFixedSize(22, 22);
  head->setContentsMargins(6, 3, 6, 3);
  head->addWidget(image);
  // The stretch of 1 gives the label all spare width, which keeps the button at the right edge.
  head->addWidget(label, 1);
  head->addWidget(remove);
}

QVBoxLayout* BuildElementRowColumn(QWidget* view, QPointer<QLabel>& image, QPointer<QLabel>& label,
                                   QPointer<QPushButton>& remove) {
  // Installs itself as the layout of `view`, so `view` must not have a layout yet: Qt refuses a
  // second one.
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  auto* head = new QHBoxLayout;
  column->addLayout(head);
  BuildElementRowHead(view, head, image, label, remove);
  return column;
}

QLabel* AddElementLine(QGridLayout* grid, int& row, QWidget* parent, std::initializer_list<QWidget*> widgets,
                       Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  grid->addWidget(label, row, 0, alignment);
  auto* cells = new QHBoxLayout;
  for (QWidget* widget : widgets) cells->addWidget(widget);
  // The stretch takes the spare width, so the widgets keep to the left.
  cells->addStretch(1);
  grid->addLayout(cells, row, 1);
  // `row` is the caller's counter: called with 3, the line lands in grid row 3 and the next call
  // uses 4. The label comes back empty for the caller to fill.
  ++row;
  return label;
}

// ---- ElementViewController ----

ElementViewController::~ElementViewController() = default;

void ElementViewController::deleteComponent() {
  // The panel passes neither its component nor its index: what goes is the table's selection,
  // which is this panel's element only while its row is the selected one.
  if (auto* table = app::AppDelegate().elementsTableViewController()) table->deleteSelectedComponent();
}

// ---- GraphLineElementViewController ----

GraphLineElementViewController::GraphLineElementViewController(std::weak_ptr<hud::GraphComponent_t> component,
                                                               long componentListIndex)
    : ElementViewController(componentListIndex), mGraphComponentPtr(std::move(component)), mView(new QWidget) {
  auto* head = new QHBoxLayout(mView.get());
  BuildElementRowHead(mView.get(), head, mViewImage, mViewLabel, mDeleteButton);
  mViewLabel->setText(dw_element_view_controllers::Crl("graph_line"));
  // Starts as in a collapsed row; updateViewIsExpanded(true) brings the button out.
  mDeleteButton->setHidden(true);
  QObject::connect(mDeleteButton, &QPushButton::clicked, mView.get(), [this] { deleteComponent(); });
}

GraphLineElementViewController::~GraphLineElementViewController() = default;

// The panel does not keep the component alive: once it is gone the answer is an empty weak
// pointer, so callers must lock it and test the result.
std::weak_ptr<hud::Component_t> GraphLineElementViewController::componentPtr() const { return mGraphComponentPtr.lock(); }

void GraphLineElementViewController::updateViewIsExpanded(bool expanded) {
  // The name is kept apart from the picture, so iconName() answers it even if the image cannot be
  // loaded.
  mIconName = expanded ? L"Icn_Graph.pdf" : L"Icn_Graph_Dark.pdf";
  dw_element_view_controllers::ShowIcon(mViewImage, mIconName);
  if (mDeleteButton) mDeleteButton->setHidden(!expanded);
}

// ---- TrackLineElementViewController ----

TrackLineElementViewController::TrackLineElementViewController(std::weak_ptr<hud::TrackLineComponent_t> component,
                                                               long componentListIndex)
    : ElementViewController(componentListIndex), mTrackLineComponentPtr(std::move(component)), mView(new QWidget) {
  QWidget* view = mView.get();
  QVBoxLayout* column = BuildElementRowColumn(view, mViewImage, mViewLabel, mDeleteButton);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(12, 0, 12, 6);
  column->addLayout(grid);
  int row = 0;
  const auto text = [view](const char* words) { return new QLabel(QString::fromUtf8(words), view); };

  // 1. The label.
  mViewLabel->setText(dw_element_view_controllers::Crl("track_line"));
  // 2. The dot.
  grid->addWidget(text("Track Dot"), row++, 0, 1, 3);
  grid->addWidget(text("Image"), row, 0);
  auto* choose = new QPushButton(QStringLiteral("Choose..."), view);
  auto* open = new QPushButton(QStringLiteral("Open"), view);
  grid->addWidget(choose, row, 1);
  grid->addWidget(open, row++, 2);
  QObject::connect(choose, &QPushButton::clicked, view, [this] { chooseImage(); });
  QObject::connect(open, &QPushButton::clicked, view, [this] { openImage(); });
  grid->addWidget(text("Color Mode"), row, 0);
  mDotColorModePopUpButton = new QComboBox(view);
  fillColorModePopUp(mDotColorModePopUpButton);
  mDotColorWell = new ColorWell(view);
  mDotColorWell->setAction([this] { setDotCustomColor(); });
  grid->addWidget(mDotColorModePopUpButton, row, 1);
  grid->addWidget(mDotColorWell, row++, 2);
  // 3. The line.
  grid->addWidget(text("Track Line"), row++, 0, 1, 3);
  grid->addWidget(text("Width"), row, 0);
  mLineWidthValue = new QLineEdit(view);
  grid->addWidget(mLineWidthValue, row, 1);
  grid->addWidget(text("pt"), row++, 2);
  grid->addWidget(text("Color Mode"), row, 0);
  mLineColorModePopUpButton = new QComboBox(view);
  fillColorModePopUp(mLineColorModePopUpButton);
  mLineColorWell = new ColorWell(view);
  mLineColorWell->setAction([this] { setLineCustomColor(); });
  grid->addWidget(mLineColorModePopUpButton, row, 1);
  grid->addWidget(mLineColorWell, row++, 2);
  // 4. The edge.
  grid->addWidget(text("Track Edge"), row++, 0, 1, 3);
  grid->addWidget(text("Width"), row, 0);
  mEdgeWidthValue = new QLineEdit(view);
  grid->addWidget(mEdgeWidthValue, row, 1);
  grid->addWidget(text("pt"), row++, 2);
  grid->addWidget(text("Color Mode"), row, 0);
  mEdgeColorModePopUpButton = new QComboBox(view);
  fillColorModePopUp(mEdgeColorModePopUpButton);
  mEdgeColorWell = new ColorWell(view);
  mEdgeColorWell->setAction([this] { setTrackEdgeCustomColor(); });
  grid->addWidget(mEdgeColorModePopUpButton, row, 1);
  grid->addWidget(mEdgeColorWell, row++, 2);

  // activated reports the user's choices only. Code that changes a pop-up's index must call the
  // matching setter itself, or the well keeps its old state.
  QObject::connect(mDotColorModePopUpButton, &QComboBox::activated, view, [this] { setDotColorMode(); });
  QObject::connect(mLineColorModePopUpButton, &QComboBox::activated, view, [this] { setLineColorMode(); });
  QObject::connect(mEdgeColorModePopUpButton, &QComboBox::activated, view, [this] { setEdgeColorMode(); });
  // Each handler captures its own field, so the shared slot can tell which of the two finished. Qt
  // raises editingFinished on Return and on loss of focus.
  for (QLineEdit* field : {mLineWidthValue.data(), mEdgeWidthValue.data()}) {
    QObject::connect(field, &QLineEdit::editingFinished, view, [this, field] { controlTextDidEndEditing(field); });
  }
  QObject::connect(mDeleteButton, &QPushButton::clicked, view, [this] { deleteComponent(); });

  // 5. The delete button hidden; nothing of the component to read.
  mDeleteButton->setHidden(true);
  // Called from a constructor, this resolves no further than the present class, which inherits the
  // base's empty body; an override in a derived class would not be reached.
  syncWithComponent();
  // 6. The custom-mode keys, in this order.
  announce("isDotCustomColorMode");
  // No observer can be set during construction, so these calls only bring the wells in step with
  // the pop-ups.
  announce("isLineCustomColorMode");
  announce("isEdgeCustomColorMode");
}

TrackLineElementViewController::~TrackLineElementViewController() = default;

std::weak_ptr<hud::Component_t> TrackLineElementViewController::componentPtr() const {
  return mTrackLineComponentPtr.lock();
}

void TrackLineElementViewController::fillColorModePopUp(QComboBox* popUp) {
  // Clearing first keeps a second filling from doubling the items. The first item added to an
  // empty pop-up becomes the current one, so a filled pop-up starts at "Custom" and its well
  // starts enabled.
  popUp->clear();
  for (const char* mode : dw_element_view_controllers::cColorModes) popUp->addItem(QString::fromUtf8(mode));
}

// Without its pop-up the mode counts as not custom.
bool TrackLineElementViewController::isDotCustomColorMode() const {
  return mDotColorModePopUpButton && mDotColorModePopUpButton->currentText() == dw_element_view_controllers::cCustom;
}
bool TrackLineElementViewController::isLineCustomColorMode() const {
  return mLineColorModePopUpButton && mLineColorModePopUpButton->currentText() == dw_element_view_controllers::cCustom;
}
bool TrackLineElementViewController::isEdgeCustomColorMode() const {
  return mEdgeColorModePopUpButton && mEdgeColorModePopUpButton->currentText() == dw_element_view_controllers::cCustom;
}

// The well is switched before the observer is told, so an observer already finds it in its new
// state. Choosing "Accent 1" for the line, for example, disables the line's well and then reports
// "isLineCustomColorMode". A key that matches none of the three touches no well but still reaches
// the observer.
void TrackLineElementViewController::announce(const std::string& key) {
  // The colour wells are bound to their mode: usable only for the custom colour.
  if (key == "isDotCustomColorMode" && mDotColorWell) mDotColorWell->setEnabled(isDotCustomColorMode());
  if (key == "isLineCustomColorMode" && mLineColorWell) mLineColorWell->setEnabled(isLineCustomColorMode());
  if (key == "isEdgeCustomColorMode" && mEdgeColorWell) mEdgeColorWell->setEnabled(isEdgeCustomColorMode());
  if (mKeyObserver) mKeyObserver(key);
}

// The setters carry no value: whoever receives the key asks the matching is...CustomColorMode()
// for the present state.
void TrackLineElementViewController::setDotColorMode() { announce("isDotCustomColorMode"); }
void TrackLineElementViewController::setLineColorMode() { announce("isLineCustomColorMode"); }
void TrackLineElementViewController::setEdgeColorMode() { announce("isEdgeCustomColorMode"); }

void TrackLineElementViewController::controlTextDidEndEditing(QObject* field) {
  // The width fields change nothing on the component yet; only which one ended is known.
  const bool isLineWidth = field == mLineWidthValue;
  const bool isEdgeWidth = field == mEdgeWidthValue;
  (void)isLineWidth;
  (void)isEdgeWidth;
}

void TrackLineElementViewController::updateViewIsExpanded(bool expanded) {
  mIconName = expanded ? L"Icn_Track.pdf" : L"Icn_Track_Dark.pdf";
  dw_element_view_controllers::ShowIcon(mViewImage, mIconName);
  if (mDeleteButton) mDeleteButton->setHidden(!expanded);
}

// ---- Accessors ----

QPushButton* GraphLineElementViewController::deleteButton() const { return mDeleteButton; }
// The accessors give the raw pointer behind a QPointer: null once the widget is destroyed, and not
// the caller's to delete.
QLabel* GraphLineElementViewController::viewImage() const { return mViewImage; }
QLabel* GraphLineElementViewController::viewLabel() const { return mViewLabel; }
QPushButton* TrackLineElementViewController::deleteButton() const { return mDeleteButton; }
QLabel* TrackLineElementViewController::viewImage() const { return mViewImage; }
QLabel* TrackLineElementViewController::viewLabel() const { return mViewLabel; }
QComboBox* TrackLineElementViewController::dotColorModePopUpButton() const { return mDotColorModePopUpButton; }
QComboBox* TrackLineElementViewController::lineColorModePopUpButton() const { return mLineColorModePopUpButton; }
QComboBox* TrackLineElementViewController::edgeColorModePopUpButton() const { return mEdgeColorModePopUpButton; }
ColorWell* TrackLineElementViewController::dotColorWell() const { return mDotColorWell; }
ColorWell* TrackLineElementViewController::lineColorWell() const { return mLineColorWell; }
ColorWell* TrackLineElementViewController::edgeColorWell() const { return mEdgeColorWell; }
QLineEdit* TrackLineElementViewController::lineWidthValue() const { return mLineWidthValue; }
QLineEdit* TrackLineElementViewController::edgeWidthValue() const { return mEdgeWidthValue; }
