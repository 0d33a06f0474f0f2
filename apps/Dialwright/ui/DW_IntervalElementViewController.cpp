/*
 * Runs the panel for a group of interval markings: a shared style, a value range, a list of the
 * markings, and a popover for styling one of them. The shared style lives in a dummy text
 * component outside the group. Group edits run a TextElementControl on the dummy and then copy the
 * result to the markings; popover edits go to one marking through a second control, after which
 * the dummy is worked out again from the group. A property on which the markings differ holds a
 * marker value in the dummy, and where such a marker could reach the markings it is filtered out.
 */
#include "DW_IntervalElementViewController.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "BASE_String.h"
#include "DW_AppDelegateIntf.h"
#include "DW_Controls.h"
#include "DW_Notifications.h"
#include "DW_RenderView.h"
#include "DW_ResourceIcons.h"
#include "DW_TextElementControl.h"
#include "HUD_EditableWidget.h"
#include "HUD_GaugeEditing.h"
#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"
#include "NOTIFICATION_Center.h"

namespace dw_interval_element_view_controller {

QString Crl(const char* key) { return QString::fromStdString(base::string::Resource("crl", key, __FILE__, __LINE__)); }

// The sender travels in the notification's info, so observers can tell which panel posted it.
void Post(const char* name, void* sender) {
  notification::DefaultCenter().PostNotification(name, std::make_shared<notification::Info_t>(sender));
}

// The range field's number: the formatter's reading ("#", no fraction digits), nothing for
// text that is no number.
std::optional<double> RangeNumber(const QString& text) {
  // Rounds to the nearest whole number, halves away from zero: "12.6" gives 13 and "-2.5" gives
  // -3. Infinite and undefined values count as no number.
  bool ok = false;
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return std::round(value);
}

// A limit that is not set becomes empty text. setMinValue and setMaxValue read empty text as no
// limit, so the two directions match.
QString RangeText(const base::containers::optional<double>& value) {
  if (!value) return QString();
  return QLocale::c().toString(std::round(value.value()), 'f', 0);
}

// Markers of the common style where the markings differ.
constexpr int cMixedAlignment = 3;
constexpr int cMixedColorStyle = 6;
// Real transparencies run from 0 to 1, so a test for >= 0 is enough to tell a common value from
// this marker.
constexpr double cMixedTransparency = -1;

}  // namespace dw_interval_element_view_controller

// The order matters: the widgets have to exist before they are handed to the control, the control
// has to exist before wireGroupControls adds its handlers, and the dummy needs its marker values
// before the controls are initialised.
IntervalElementViewController::IntervalElementViewController(std::weak_ptr<hud::GroupComponent_t> group)
    : mGroupComponent(std::move(group)),
      mGroupDummyTextComponent(std::make_shared<hud::TextComponent_t>(base::graphics::Rect_t(0, 0, 0, 0),
                                                                      base::containers::optional<
                                                                          hud::TextComponent_t::AutoTextType_t>())),
      mView(new QWidget),
      mIntervalPopover(std::make_unique<ak::Popover_t>()) {
  using namespace dw_interval_element_view_controller;
  buildView();
  buildPopover();
  // The rows show the text values of the markings, so the list is read again when the simulator
  // changes.
  notification::DefaultCenter().AddObserver(cRenderViewSimulatorDidChangeNotification, this,
                                            [this](const auto&) { reloadData(); });

  // What a loaded layout's awakeFromNib does.
  TextElementControl::Controls_t c;
  // The position controls are left out here: each marking has its own place, so a shared style has
  // no position to show.
  c.typeLabel = mTypeLabel;
  c.typePopUpButton = mTypePopUpButton;
  c.fontLabel = mFontLabel;
  c.fontPopUpButton = mFontPopUpButton;
  c.alignmentLabel = mAlignmentLabel;
  c.horizontalAlignmentControl = mHorizontalAlignmentControl;
  c.verticalAlignmentControl = mVerticalAlignmentControl;
  c.fontSizeLabel = mFontSizeLabel;
  c.fontSizeComboBox = mFontSizeComboBox;
  c.colorModeLabel = mColorModeLabel;
  c.colorModePopUpButton = mColorModePopUpButton;
  c.colorWell = mColorWell;
  // The well calls the panel rather than the control, because a colour chosen for the group has to
  // be copied to the markings as well.
  c.colorWellAction = [this] { setCustomColor(); };
  c.transparencyLabel = mTransparencyLabel;
  c.transparencySlider = mTransparencySlider;
  c.transparencyTextField = mTransparencyTextField;
  c.deleteButton = mDeleteButton;
  // The control leaves these actions to the panel. wireGroupControls connects them to methods that
  // run the control's operation and then pass the result on to the group.
  c.connectActions = false;
  mGroupTextElementControl = std::make_unique<TextElementControl>(mGroupDummyTextComponent, c);
  // With no markings listed yet, this puts the marker values into the dummy before initControls
  // works with it.
  syncWithComponent();
  mGroupTextElementControl->initControls();
  // The control hides the delete button of its panel; the elements table shows it again
  // when it expands the row.
  wireGroupControls();

  mViewLabel->setText(Crl("interval_markings"));
  mRangeLabel->setText(Crl("range"));
  mMinLabel->setText(Crl("min"));
  mMaxLabel->setText(Crl("max"));
  mIntervalsLabel->setText(Crl("intervals"));
  mPopoverEditButton->setToolTip(Crl("IDS_CRL_135"));

  // The true call for "isCustomColorMode" also sets whether the group's colour well is enabled.
  // That is needed here because syncWithComponent set it before initControls had run.
  for (const char* key : {"isCustomColorMode", "isPopoverCustomColorMode"}) {
    announce(key, false);
    announce(key, true);
  }
}

IntervalElementViewController::~IntervalElementViewController() {
  // The observer's callback holds a raw this and reads the list, so it goes before the rest is
  // taken down.
  notification::DefaultCenter().RemoveObserver(this);
  // The controls go first: they refer to the view's widgets.
  mPopoverConnections.reset();
  // By now the popover's connections are gone, so a late signal from its widgets cannot reach the
  // control deleted here.
  mPopoverTextElementControl.reset();
  mGroupTextElementControl.reset();
}

// Creates the widgets of the row and its details and connects the list, the range fields and the
// buttons. The style controls stay unconnected until wireGroupControls, since their handlers need
// the group's control.
void IntervalElementViewController::buildView() {
  QWidget* view = mView.get();
  QVBoxLayout* column = BuildElementRowColumn(view, mViewImage, mViewLabel, mDeleteButton);

  mDetails = new QWidget(view);
  column->addWidget(mDetails);
  auto* grid = new QGridLayout(mDetails);
  // Compact: the whole panel, list included, fits the expanded row of the elements list.
  grid->setContentsMargins(12, 0, 12, 4);
  grid->setVerticalSpacing(1);
  int row = 0;
  const auto line = [&](QPointer<QLabel>& label, std::initializer_list<QWidget*> widgets) {
    label = AddElementLine(grid, row, mDetails, widgets, Qt::AlignRight | Qt::AlignVCenter);
  };
  mTypePopUpButton = new QComboBox(mDetails);
  line(mTypeLabel, {mTypePopUpButton});
  mFontPopUpButton = new QComboBox(mDetails);
  line(mFontLabel, {mFontPopUpButton});
  mHorizontalAlignmentControl = new SegmentedControl({"\u21e4", "\u2194", "\u21e5"}, mDetails);
  mVerticalAlignmentControl = new SegmentedControl({"\u2912", "\u2195", "\u2913"}, mDetails);
  line(mAlignmentLabel, {mHorizontalAlignmentControl, mVerticalAlignmentControl});
  mFontSizeComboBox = new QComboBox(mDetails);
  // Being editable gives the box a line edit, through which wireGroupControls receives typed
  // sizes.
  mFontSizeComboBox->setEditable(true);
  line(mFontSizeLabel, {mFontSizeComboBox});
  mColorModePopUpButton = new QComboBox(mDetails);
  mColorWell = new ColorWell(mDetails);
  line(mColorModeLabel, {mColorModePopUpButton, mColorWell});
  mTransparencySlider = new QSlider(Qt::Horizontal, mDetails);
  mTransparencySlider->setRange(0, 100);
  mTransparencyTextField = new QLineEdit(mDetails);
  mTransparencyTextField->setFixedWidth(44);
  line(mTransparencyLabel, {mTransparencySlider, mTransparencyTextField});

  mMinValueTextField = new QLineEdit(mDetails);
  mMinValueTextField->setFixedWidth(64);
  mMaxValueTextField = new QLineEdit(mDetails);
  mMaxValueTextField->setFixedWidth(64);
  // These two labels stand inside the range's line, so they are made here; the helper makes only
  // the label at the start of a line.
  mMinLabel = new QLabel(mDetails);
  mMaxLabel = new QLabel(mDetails);
  // The list's buttons (add, delete, edit in the popover) share the range's line.
  mAddButton = new QToolButton(mDetails);
  mAddButton->setText(QStringLiteral("+"));
  mRemoveButton = new QToolButton(mDetails);
  mRemoveButton->setText(QStringLiteral("\u2212"));
  mPopoverEditButton = new QToolButton(mDetails);
  mPopoverEditButton->setText(QStringLiteral("\u270e"));
  line(mRangeLabel, {mMinLabel, mMinValueTextField, mMaxLabel, mMaxValueTextField, mAddButton, mRemoveButton,
                     mPopoverEditButton});

  // The list starts empty and gets its rows from reloadData.
  mIntervalsTableView = new QTableWidget(0, 1, mDetails);
  mIntervalsTableView->horizontalHeader()->hide();
  mIntervalsTableView->verticalHeader()->hide();
  mIntervalsTableView->horizontalHeader()->setStretchLastSection(true);
  mIntervalsTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
  mIntervalsTableView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Without editing in the cells, a double click is free to open the popover.
  mIntervalsTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mIntervalsTableView->setShowGrid(false);
  mIntervalsTableView->verticalHeader()->setDefaultSectionSize(18);
  mIntervalsTableView->setMinimumHeight(36);
  mIntervalsLabel = new QLabel(mDetails);
  // The list is placed by hand: its label sits at the top of the tall cell, and its row takes the
  // spare height.
  grid->addWidget(mIntervalsLabel, row, 0, Qt::AlignRight | Qt::AlignTop);
  grid->addWidget(mIntervalsTableView, row, 1);
  grid->setRowStretch(row, 1);

  QObject::connect(mDeleteButton, &QPushButton::clicked, view, [this] { deleteComponent(); });
  // A range field sends its action when its editing ends (Return, or Tab and a click
  // elsewhere), so that a typed value is never left unapplied; then the end is announced.
  // Only typed text is applied: the field shows the stored value rounded to a whole
  // number, and passing through it must not store that rounding.
  QObject::connect(mMinValueTextField, &QLineEdit::editingFinished, view, [this] {
    // Return ends the editing, and leaving the field afterwards ends it a second time. Clearing
    // the flag before applying makes the second pass skip the store; setText also clears it, so a
    // refreshed field does not count as typed in.
    if (mMinValueTextField->isModified()) {
      mMinValueTextField->setModified(false);
      setMinValue();
    }
    controlTextDidEndEditing(mMinValueTextField);
  });
  QObject::connect(mMaxValueTextField, &QLineEdit::editingFinished, view, [this] {
    if (mMaxValueTextField->isModified()) {
      mMaxValueTextField->setModified(false);
      setMaxValue();
    }
    controlTextDidEndEditing(mMaxValueTextField);
  });
  QObject::connect(mAddButton, &QToolButton::clicked, view, [this] { addIntervalMarking(); });
  QObject::connect(mRemoveButton, &QToolButton::clicked, view, [this] { deleteIntervalMarking(); });
  QObject::connect(mPopoverEditButton, &QToolButton::clicked, view, [this] { editPopoverButtonClicked(); });
  QObject::connect(mIntervalsTableView, &QTableWidget::itemSelectionChanged, view,
                   [this] { tableViewSelectionDidChange(); });
  QObject::connect(mIntervalsTableView, &QTableWidget::cellDoubleClicked, view, [this] { doubleClick(); });
}

// Builds the popover's widgets once; they are used again for each marking. Their handlers are not
// connected here but in initPopoverIntervalMarking, which ties them to the chosen marking.
void IntervalElementViewController::buildPopover() {
  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(10, 10, 10, 10);
  int row = 0;
  const auto line = [&](QPointer<QLabel>& label, std::initializer_list<QWidget*> widgets) {
    label = AddElementLine(grid, row, content, widgets);
  };
  // The popover is measured before it first shows, after its items are filled: each
  // pop-up's size follows its items then, so that its longest one is not cut to the pop-up's
  // first width and the popover is as wide as its rows need from its first opening.
  mPopoverFontPopUpButton = new QComboBox(content);
  mPopoverFontPopUpButton->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  line(mPopoverFontLabel, {mPopoverFontPopUpButton});
  mPopoverHorizontalAlignmentControl = new SegmentedControl({"\u21e4", "\u2194", "\u21e5"}, content);
  mPopoverVerticalAlignmentControl = new SegmentedControl({"\u2912", "\u2195", "\u2913"}, content);
  line(mPopoverAlignmentLabel, {mPopoverHorizontalAlignmentControl, mPopoverVerticalAlignmentControl});
  mPopoverFontSizeComboBox = new QComboBox(content);
  mPopoverFontSizeComboBox->setEditable(true);
  line(mPopoverFontSizeLabel, {mPopoverFontSizeComboBox});
  mPopoverColorModePopUpButton = new QComboBox(content);
  mPopoverColorModePopUpButton->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  mPopoverColorWell = new ColorWell(content);
  line(mPopoverColorModeLabel, {mPopoverColorModePopUpButton, mPopoverColorWell});
  mPopoverTransparencySlider = new QSlider(Qt::Horizontal, content);
  mPopoverTransparencySlider->setRange(0, 100);
  mPopoverTransparencyTextField = new QLineEdit(content);
  mPopoverTransparencyTextField->setFixedWidth(44);
  line(mPopoverTransparencyLabel, {mPopoverTransparencySlider, mPopoverTransparencyTextField});
  mPopoverXCoordinate = new QLineEdit(content);
  mPopoverXCoordinate->setFixedWidth(56);
  mPopoverXStepper = new Stepper(content);
  mPopoverYCoordinate = new QLineEdit(content);
  mPopoverYCoordinate->setFixedWidth(56);
  mPopoverYStepper = new Stepper(content);
  line(mPopoverPositionLabel, {mPopoverXCoordinate, mPopoverXStepper, mPopoverYCoordinate, mPopoverYStepper});
  mIntervalPopover->setContentView(content);
  // As the delegate, this panel gets popoverWillShow, where the controls are filled and the size
  // is settled.
  mIntervalPopover->setDelegate(this);
}

// The group controls send the panel's actions, which run the control's operation first.
void IntervalElementViewController::wireGroupControls() {
  // Has to run after the group's control has been created: Qt calls slots in the order they were
  // connected, and the transparency handler below counts on the control having dealt with the
  // typed text first.
  QWidget* view = mView.get();
  QObject::connect(mTypePopUpButton, &QComboBox::activated, view, [this] { setType(); });
  QObject::connect(mFontPopUpButton, &QComboBox::activated, view, [this] { setFont(); });
  mHorizontalAlignmentControl->setAction([this] { setHorizontalAlignment(); });
  mVerticalAlignmentControl->setAction([this] { setVerticalAlignment(); });
  QObject::connect(mFontSizeComboBox, &QComboBox::activated, view, [this] { setFontSize(); });
  // activated reports a size picked from the list, returnPressed one typed into the box. Both end
  // in setFontSize.
  if (QLineEdit* edit = mFontSizeComboBox->lineEdit()) {
    QObject::connect(edit, &QLineEdit::returnPressed, view, [this] { setFontSize(); });
  }
  QObject::connect(mColorModePopUpButton, &QComboBox::activated, view, [this] { setColorMode(); });
  ConnectSliderMoves(mTransparencySlider, view, [this] { setTransparency(); });
  // A typed transparency or size changes the dummy through the control's editing message
  // (connected first); it reaches the markings like the slider's and the box's choice.
  QObject::connect(mTransparencyTextField, &QLineEdit::textEdited, view, [this] {
    // A refused text brings back the remembered one; with none remembered (the markings
    // differ, or are all opaque) nothing was chosen, and the markings keep their own.
    if (mGroupTextElementControl->originalTransparency().isEmpty()) {
      // Works out the dummy again from the markings and shows it, which discards what the control
      // made of the refused text.
      syncWithComponent();
      return;
    }
    onGroup([this](hud::GroupComponent_t& group) {
      // The marker of differing transparencies is negative and must not be copied to the markings.
      if (mGroupDummyTextComponent->Transparency() >= 0)
        oly::SetTransparencyOnAllIntervalAttrs(group, mGroupDummyTextComponent->Transparency());
    });
  });
}

// ---- The elements table's messages ----

std::weak_ptr<hud::Component_t> IntervalElementViewController::componentPtr() const {
  // Stands for the marking selected in the list, not for the group. The result is empty when no
  // row is selected or the marking is gone.
  const auto marking = intervalMarkingForRow(selectedRow()).lock();
  return marking;
}

// Any row number is accepted, including the -1 that selectedRow returns for no selection; outside
// the list the result is empty. A valid row can also give an expired pointer, so callers lock the
// result and check it.
std::weak_ptr<hud::TextComponent_t> IntervalElementViewController::intervalMarkingForRow(int row) const {
  if (row < 0 || row >= intervalsCount()) return {};
  return mIntervalTextComponents[static_cast<size_t>(row)].first;
}

// Returns -1 when nothing is selected. Two rows can be selected for a moment while selectInterval
// moves the selection; the last one listed is taken then.
int IntervalElementViewController::selectedRow() const {
  if (!mIntervalsTableView) return -1;
  const QModelIndexList rows = mIntervalsTableView->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  return rows.last().row();
}

// Adds a row for a marking, in the order of the calls. A marking that is already gone is ignored.
void IntervalElementViewController::addTextComponent(std::weak_ptr<hud::TextComponent_t> marking,
                                                     long componentListIndex) {
  if (!marking.lock()) return;
  mIntervalTextComponents.emplace_back(std::move(marking), componentListIndex);
  // The panel as a whole takes the index of its first marking, however many follow.
  setComponentListIndex(mIntervalTextComponents.front().second);
  reloadData();
  // The first marking gives the common style its first value, and the font pop-up then
  // lists the markings' common font even when this computer lacks it.
  if (mIntervalTextComponents.size() == 1 && mGroupTextElementControl) {
    syncWithComponent();
    const QString family = QString::fromStdWString(mGroupDummyTextComponent->FontFamily());
    // The pop-up's entries carry the family name as their data, so a result below 0 means that the
    // family is not listed. The list is then filled again with the dummy's font known, and the
    // second sync can select it.
    if (!family.isEmpty() && mFontPopUpButton && mFontPopUpButton->findData(family) < 0) {
      mGroupTextElementControl->initFontPopUp();
      syncWithComponent();
    }
  }
}

// The pointers come in row order and may include markings that have been destroyed since.
std::vector<std::weak_ptr<hud::TextComponent_t>> IntervalElementViewController::intervalComponentPtrs() const {
  std::vector<std::weak_ptr<hud::TextComponent_t>> markings;
  for (const auto& [marking, index] : mIntervalTextComponents) markings.push_back(marking);
  return markings;
}

// The new row is added before the old one is taken away. Going from row 0 to row 2 the selection
// is {0}, then {0, 2}, then {2}, so it is not empty at any step and the gauge's own selection is
// not dropped in between. A row outside the list is ignored.
void IntervalElementViewController::selectInterval(int row) {
  if (!mIntervalsTableView || row < 0 || row >= mIntervalsTableView->rowCount()) return;
  // Has to be read before the new row is added, as the previous row could not be told apart
  // afterwards.
  const int before = selectedRow();
  QItemSelectionModel* selection = mIntervalsTableView->selectionModel();
  const QModelIndex index = mIntervalsTableView->model()->index(row, 0);
  selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // The row selected already stays selected (deselecting it after adding it again would
  // leave nothing selected).
  if (before >= 0 && before != row) {
    selection->select(mIntervalsTableView->model()->index(before, 0),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  }
}

// Expanding shows the delete button and swaps the icon. An icon that cannot be loaded clears the
// picture.
void IntervalElementViewController::updateViewIsExpanded(bool expanded) {
  mIconName = expanded ? L"Icn_Interval.pdf" : L"Icn_Interval_Dark.pdf";
  if (mViewImage) {
    const QPixmap icon(QString::fromStdWString(app::IconResourcePath(mIconName)));
    mViewImage->setPixmap(icon.isNull() ? QPixmap()
                                        : icon.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  if (mDeleteButton) mDeleteButton->setHidden(!expanded);
}

QPushButton* IntervalElementViewController::deleteButton() const { return mDeleteButton; }

// Goes from the markings to the dummy and from there to the controls, so commonStyle must come
// first. It is also called after each popover edit, because changing one marking can end or
// restore a common value.
void IntervalElementViewController::syncWithComponent() {
  using namespace dw_interval_element_view_controller;
  commonStyle();
  const auto group = mGroupComponent.lock();
  if (!group) return;
  if (mGroupTextElementControl) mGroupTextElementControl->syncWithComponent();
  // isCustomColorMode reads the pop-up's text, so this has to follow the control's sync, which
  // brings the pop-up up to date.
  if (mColorWell) mColorWell->setEnabled(isCustomColorMode());
  // The fields show rounded numbers while the group keeps its exact ones: a limit of 12.4 appears
  // as "12" and stays 12.4 until someone types.
  if (mMinValueTextField) mMinValueTextField->setText(RangeText(group->MinValue()));
  if (mMaxValueTextField) mMaxValueTextField->setText(RangeText(group->MaxValue()));
}

// Works out the style the markings have in common. Each property is first set to its marker and
// replaced only if all markings agree: sizes 12, 12 and 14 leave the font size at 0, while 12, 12
// and 12 make it 12.
void IntervalElementViewController::commonStyle() {
  using namespace dw_interval_element_view_controller;
  hud::TextComponent_t& dummy = *mGroupDummyTextComponent;
  // Resetting comes before the early return below, so that without a group or a first marking no
  // values from an earlier state remain in the dummy.
  dummy.FontFamily(std::wstring());
  dummy.FontSize(0);
  dummy.HorizontalAlignment(static_cast<base::graphics::HorizontalAlignment_t>(cMixedAlignment));
  dummy.NeedsDisplay(true);
  dummy.VerticalAlignment(static_cast<base::graphics::VerticalAlignment_t>(cMixedAlignment));
  dummy.NeedsDisplay(true);
  dummy.ColorStyle(static_cast<hud::Component_t::ColorStyle_t>(cMixedColorStyle));
  dummy.Transparency(cMixedTransparency);

  const auto group = mGroupComponent.lock();
  const auto first = intervalMarkingForRow(0).lock();
  if (!group || !first) return;
  // Whether the markings agree is asked of the group, while the value comes from the first listed
  // marking. When they agree, any marking would give the same value.
  if (oly::AllIntervalFontFamiliesEqual(*group)) dummy.FontFamily(first->FontFamily());
  if (oly::AllIntervalFontSizesEqual(*group)) dummy.FontSize(first->FontSize());
  if (oly::AllIntervalHorizontalAlignmentsEqual(*group)) {
    dummy.HorizontalAlignment(first->HorizontalAlignment());
    dummy.NeedsDisplay(true);
  }
  if (oly::AllIntervalVerticalAlignmentsEqual(*group)) {
    dummy.VerticalAlignment(first->VerticalAlignment());
    dummy.NeedsDisplay(true);
  }
  const bool colorsEqual = oly::AllIntervalColorsEqual(*group);
  // Equal styles alone are not enough: two markings in the custom style with different colours
  // have no common style to show.
  if (oly::AllIntervalColorStylesEqual(*group) && colorsEqual) dummy.ColorStyle(first->ColorStyle());
  // The common colour becomes the dummy's own in any style (a custom colour would be taken
  // only in the custom style): the group's well shows it, and choosing the style shown
  // again copies it back unchanged.
  if (colorsEqual) dummy.Color(first->Color());
  if (oly::AllIntervalTransparencyEqual(*group)) dummy.Transparency(first->Transparency());
}

// ---- Range ----

void IntervalElementViewController::setMinValue() {
  using namespace dw_interval_element_view_controller;
  // Empty text removes the lower limit, a number is stored rounded ("7.6" becomes 8), and other
  // text is replaced by the stored value.
  const auto group = mGroupComponent.lock();
  if (!group) return;
  const QString text = mMinValueTextField->text();
  if (text.trimmed().isEmpty()) {
    group->MinValue(base::containers::optional<double>());
  } else if (const auto number = RangeNumber(text)) {
    group->MinValue(*number);
    // The field shows what it stored: the whole number, not the fraction typed.
    ShowFieldText(mMinValueTextField, RangeText(group->MinValue()));
  } else {
    // The formatter lets no other text through: the field shows the stored value again.
    mMinValueTextField->setText(RangeText(group->MinValue()));
    // Nothing has been stored, so no change is posted from here.
    return;
  }
  Post(cGaugeValuesDidChangeNotification, this);
}

// The upper limit follows the same rules as setMinValue: empty text removes it, a number is
// rounded, and anything else brings the stored value back without a notification.
void IntervalElementViewController::setMaxValue() {
  using namespace dw_interval_element_view_controller;
  const auto group = mGroupComponent.lock();
  if (!group) return;
  const QString text = mMaxValueTextField->text();
  if (text.trimmed().isEmpty()) {
    group->MaxValue(base::containers::optional<double>());
  } else if (const auto number = RangeNumber(text)) {
    group->MaxValue(*number);
    // The field shows what it stored: the whole number, not the fraction typed.
    ShowFieldText(mMaxValueTextField, RangeText(group->MaxValue()));
  } else {
    mMaxValueTextField->setText(RangeText(group->MaxValue()));
    return;
  }
  Post(cGaugeValuesDidChangeNotification, this);
}

// Posts even when the value was not changed, so an applied edit is announced twice: once by the
// setter and once here. Testing field first keeps a null argument from matching a field pointer
// that has become null.
void IntervalElementViewController::controlTextDidEndEditing(QObject* field) {
  if (field && (field == mMinValueTextField || field == mMaxValueTextField)) {
    dw_interval_element_view_controller::Post(cGaugeValuesDidChangeNotification, this);
  }
}

// ---- The list ----

void IntervalElementViewController::addIntervalMarking() { app::AppDelegate().createIntervalsElement(); }

// Removes the selected marking from the gauge's component tree. The panel's own list is not
// shortened here; the notification at the end announces the new count. With no selection, no
// preview gauge or a marking that cannot be found, nothing is changed or posted.
void IntervalElementViewController::deleteIntervalMarking() {
  const int row = selectedRow();
  if (row < 0 || row >= intervalsCount()) return;
  const auto& [marking, index] = mIntervalTextComponents[static_cast<size_t>(row)];
  hud::EditableWidget_t* gauge = PreviewGauge();
  if (!gauge) return;
  hud::GroupComponent_t& root = gauge->Group();
  const auto group = mGroupComponent.lock();
  // Markings that lie directly in the gauge's root group are removed by list index instead, in the
  // other branch.
  if (group && group.get() != &root) {
    // The markings of a group inside the gauge all carry that group's list index: the
    // marking alone is taken out of its own group, the group and its other parts stay.
    const auto held = marking.lock();
    const auto& children = group->Children();
    // The position is looked up by identity at this moment, so it is right even if the group's
    // children have been reordered since the list was filled.
    const auto found = std::find(children.begin(), children.end(), held);
    if (!held || found == children.end()) return;
    group->DeleteComponent(static_cast<size_t>(std::distance(children.begin(), found)));
  } else {
    // Here the stored list index is used as the position among the root's children, so it is
    // checked against their present number: with 5 children, 4 is accepted and 5 is not.
    if (index < 0 || static_cast<size_t>(index) >= root.Children().size()) return;
    root.DeleteComponent(static_cast<size_t>(index));
  }
  gauge->NeedsDisplay(true);
  dw_interval_element_view_controller::Post(cGaugeIntervalMarkingCountChanged, this);
}

void IntervalElementViewController::doubleClick() { showPopoverForSelectedInterval(); }
void IntervalElementViewController::editPopoverButtonClicked() { showPopoverForSelectedInterval(); }

// Rows are numbered from 1 for the reader, so row 0 shows as 1, followed by the marking's text. A
// destroyed marking gives an empty row.
QString IntervalElementViewController::rowText(int row) const {
  const auto marking = intervalMarkingForRow(row).lock();
  if (!marking) return QString();
  return QString::fromStdString(base::string::Resource("crl", "interval_xyz", __FILE__, __LINE__,
                                                       std::to_string(row + 1),
                                                       base::string::StringWithWString(marking->TextValue())));
}

void IntervalElementViewController::reloadData() {
  if (!mIntervalsTableView) return;
  // Shrinking the table can remove the selected row. With its signals blocked the table does not
  // report that as a change of selection, which would otherwise deselect everything in the gauge.
  const QSignalBlocker quiet(mIntervalsTableView);
  mIntervalsTableView->setRowCount(intervalsCount());
  for (int row = 0; row < intervalsCount(); ++row) {
    // Existing items are used again and only get a new text. A new item belongs to the table once
    // setItem has taken it.
    QTableWidgetItem* item = mIntervalsTableView->item(row, 0);
    if (!item) {
      item = new QTableWidgetItem;
      mIntervalsTableView->setItem(row, 0, item);
    }
    item->setText(rowText(row));
  }
}

// Carries the list's selection over to the gauge. Everything is deselected first, so an empty
// selection or a destroyed marking leaves nothing selected there. The notification is posted even
// without a preview gauge.
void IntervalElementViewController::tableViewSelectionDidChange() {
  hud::EditableWidget_t* gauge = PreviewGauge();
  if (gauge) {
    gauge->DeselectAll();
    if (const auto marking = intervalMarkingForRow(selectedRow()).lock()) gauge->SelectExclusive(marking);
  }
  dw_interval_element_view_controller::Post(cGaugeComponentSelectedNotification, this);
}

// ---- Group style ----

void IntervalElementViewController::onGroup(const std::function<void(hud::GroupComponent_t&)>& copy) {
  // Holds the group for the length of the call. When the group is gone the function is not run at
  // all, so the dummy is left unchanged too.
  if (const auto group = mGroupComponent.lock()) copy(*group);
}

// Shows the pattern of the group setters: the control first moves the choice from the widget into
// the dummy, then the dummy's value is copied to the markings. The other way round the markings
// would get the previous value.
void IntervalElementViewController::setType() {
  onGroup([this](hud::GroupComponent_t& group) {
    mGroupTextElementControl->setType();
    oly::SetValueDataTypeOnAllIntervalAttrs(group, mGroupDummyTextComponent->ValueDataType());
  });
}

// Only the font family is copied. The other properties may differ between the markings, and
// copying the whole dummy would spread its markers.
void IntervalElementViewController::setFont() {
  onGroup([this](hud::GroupComponent_t& group) {
    mGroupTextElementControl->setFont();
    oly::SetFontFamilyOnAllIntervalAttrs(group, mGroupDummyTextComponent->FontFamily());
  });
}

void IntervalElementViewController::setHorizontalAlignment() {
  onGroup([this](hud::GroupComponent_t& group) {
    mGroupTextElementControl->setHorizontalAlignment();
    oly::SetHorizontalAlignmentOnAllIntervalAttrs(group, mGroupDummyTextComponent->HorizontalAlignment());
  });
}

void IntervalElementViewController::setVerticalAlignment() {
  onGroup([this](hud::GroupComponent_t& group) {
    mGroupTextElementControl->setVerticalAlignment();
    oly::SetVerticalAlignmentOnAllIntervalAttrs(group, mGroupDummyTextComponent->VerticalAlignment());
  });
}

// Serves a size picked from the list as well as one typed and confirmed with Return.
void IntervalElementViewController::setFontSize() {
  onGroup([this](hud::GroupComponent_t& group) {
    mGroupTextElementControl->setFontSize();
    // Size 0 is the marker of differing sizes (Return in the empty box): no size chosen,
    // every marking keeps its own.
    if (mGroupDummyTextComponent->FontSize() > 0)
      oly::SetFontSizeOnAllIntervalAttrs(group, mGroupDummyTextComponent->FontSize());
  });
}

// Two pairs of announcements are needed: the first covers the group's pop-up, the second the
// markings, one of which may be the one in the popover. The style is copied together with the
// dummy's colour.
void IntervalElementViewController::setColorMode() {
  onGroup([this](hud::GroupComponent_t& group) {
    announce("isCustomColorMode", false);
    mGroupTextElementControl->setColorMode();
    announce("isCustomColorMode", true);
    announce("isPopoverCustomColorMode", false);
    oly::SetColorStyleOnAllIntervalAttrs(group, mGroupDummyTextComponent->ColorStyle(),
                                         mGroupDummyTextComponent->Color());
    announce("isPopoverCustomColorMode", true);
  });
}

// No test for the marker is needed here, unlike with typed text: the slider runs from 0 to 100, so
// the control has a real value to store.
void IntervalElementViewController::setTransparency() {
  onGroup([this](hud::GroupComponent_t& group) {
    mGroupTextElementControl->setTransparency();
    oly::SetTransparencyOnAllIntervalAttrs(group, mGroupDummyTextComponent->Transparency());
  });
}

// The group's mode does not change when a colour is picked, so only the popover's key is
// announced, around the copy to the markings.
void IntervalElementViewController::setCustomColor() {
  onGroup([this](hud::GroupComponent_t& group) {
    mGroupTextElementControl->setCustomColor();
    announce("isPopoverCustomColorMode", false);
    oly::SetCustomColorOnAllIntervalAttrs(group, mGroupDummyTextComponent->Color());
    announce("isPopoverCustomColorMode", true);
  });
}

// ---- Popover ----

void IntervalElementViewController::showPopoverForSelectedInterval() {
  // Opens the popover on the selected row; with no selection nothing happens. The marking's
  // control has to be set up before the popover is shown, because popoverWillShow initialises it.
  const int row = selectedRow();
  if (row < 0 || !mIntervalsTableView) return;
  initPopoverIntervalMarking(intervalMarkingForRow(row));
  // The cell's rectangle in the list's y-up space, the popover above its top edge.
  const QRect cell = mIntervalsTableView->visualRect(mIntervalsTableView->model()->index(row, 0));
  QWidget* viewport = mIntervalsTableView->viewport();
  // visualRect answers in the coordinates of the viewport, which can be offset within the table,
  // so the corner is mapped to the table first.
  const QPoint topLeft = viewport->mapTo(mIntervalsTableView.data(), cell.topLeft());
  ak::Rect_t rect;
  rect.origin.x = topLeft.x();
  // Turns the distance from the top into one from the bottom: in a table 100 high, a cell 18 high
  // that starts at 20 gets y = 100 - (20 + 18) = 62, and its top edge lies at 80.
  rect.origin.y = mIntervalsTableView->height() - (topLeft.y() + cell.height());
  rect.size.width = cell.width();
  rect.size.height = cell.height();
  mIntervalPopover->showRelativeToRect(rect, mIntervalsTableView, ak::RectEdge_t::MaxY);
}

// Ties the popover's widgets to one marking. They are shared by all markings, so what was set up
// for the previous one has to be removed first. A marking that is gone leaves the earlier setup in
// place.
void IntervalElementViewController::initPopoverIntervalMarking(std::weak_ptr<hud::TextComponent_t> marking) {
  if (!marking.lock()) return;
  // The old connections would otherwise stay beside the new ones, and after the third opening one
  // choice would run its handler three times. They go before the control, as their handlers use
  // it.
  mPopoverConnections.reset();
  mPopoverTextElementControl.reset();
  TextElementControl::Controls_t c;
  // There are no type controls in the popover, while the position controls, which the group's
  // panel lacks, are handed over below.
  c.fontLabel = mPopoverFontLabel;
  c.fontPopUpButton = mPopoverFontPopUpButton;
  c.alignmentLabel = mPopoverAlignmentLabel;
  c.horizontalAlignmentControl = mPopoverHorizontalAlignmentControl;
  c.verticalAlignmentControl = mPopoverVerticalAlignmentControl;
  c.fontSizeLabel = mPopoverFontSizeLabel;
  c.fontSizeComboBox = mPopoverFontSizeComboBox;
  c.colorModeLabel = mPopoverColorModeLabel;
  c.colorModePopUpButton = mPopoverColorModePopUpButton;
  c.colorWell = mPopoverColorWell;
  c.colorWellAction = [this] { setPopoverCustomColor(); };
  c.transparencyLabel = mPopoverTransparencyLabel;
  c.transparencySlider = mPopoverTransparencySlider;
  c.transparencyTextField = mPopoverTransparencyTextField;
  c.positionLabel = mPopoverPositionLabel;
  c.xCoordinate = mPopoverXCoordinate;
  c.yCoordinate = mPopoverYCoordinate;
  c.xStepper = mPopoverXStepper;
  c.yStepper = mPopoverYStepper;
  c.connectActions = false;
  mPopoverTextElementControl = std::make_unique<TextElementControl>(std::move(marking), c);

  // A fresh context object for each marking lets a single reset drop all the connections made with
  // it.
  mPopoverConnections = std::make_unique<QObject>();
  QObject* context = mPopoverConnections.get();
  QObject::connect(mPopoverFontPopUpButton, &QComboBox::activated, context, [this] { setPopoverFont(); });
  mPopoverHorizontalAlignmentControl->setAction([this] { setPopoverHorizontalAlignment(); });
  mPopoverVerticalAlignmentControl->setAction([this] { setPopoverVerticalAlignment(); });
  QObject::connect(mPopoverFontSizeComboBox, &QComboBox::activated, context, [this] { setPopoverFontSize(); });
  if (QLineEdit* edit = mPopoverFontSizeComboBox->lineEdit()) {
    QObject::connect(edit, &QLineEdit::returnPressed, context, [this] { setPopoverFontSize(); });
  }
  QObject::connect(mPopoverColorModePopUpButton, &QComboBox::activated, context, [this] { setPopoverColorMode(); });
  ConnectSliderMoves(mPopoverTransparencySlider, context, [this] { setPopoverTransparency(); });
  mPopoverXStepper->setAction([this] { xPopoverStepperClicked(); });
  mPopoverYStepper->setAction([this] { yPopoverStepperClicked(); });
  // Typed values reach the marking through the control's editing messages; the group
  // controls follow.
  for (QLineEdit* field : {mPopoverTransparencyTextField.data(), mPopoverXCoordinate.data(),
                           mPopoverYCoordinate.data()}) {
    // This handler is connected after the control was created, so the control has already passed
    // the typed value to the marking when the group's style is worked out again.
    QObject::connect(field, &QLineEdit::textEdited, context, [this] { syncWithComponent(); });
  }
}

// Runs just before the popover appears. It fills the controls from the marking and then enlarges
// the content if the filled controls need more room.
void IntervalElementViewController::popoverWillShow(ak::Popover_t& popover) {
  announce("isPopoverCustomColorMode", false);
  if (mPopoverTextElementControl) mPopoverTextElementControl->initControls();
  announce("isPopoverCustomColorMode", true);
  // With its labels and pop-ups filled the content needs more room than when it was built:
  // a popover narrower than that would lay the coordinate fields and their steppers on top
  // of each other. The popover is placed after this, with the size it has then.
  if (QWidget* content = popover.contentView()) {
    // Its controls are not shown yet, so their new sizes have not reached the rows' layouts:
    // activating the layout anew drops every row's measure.
    if (QLayout* layout = content->layout()) {
      layout->invalidate();
      layout->activate();
    }
    // Taking the larger value in each direction means that the popover can grow but not shrink: a
    // need of 300 by 180 with a present size of 260 by 200 gives 300 by 200.
    const QSize needed = content->sizeHint().expandedTo(content->size());
    if (needed != content->size()) {
      popover.setContentSize({static_cast<double>(needed.width()), static_cast<double>(needed.height())});
    }
  }
}

// Like the other popover setters, changes one marking through its control and then works out the
// group's style again. If the markings had a common font and this one now differs, the group goes
// back to the marker.
void IntervalElementViewController::setPopoverFont() {
  if (mPopoverTextElementControl) mPopoverTextElementControl->setFont();
  syncWithComponent();
}

void IntervalElementViewController::setPopoverHorizontalAlignment() {
  if (mPopoverTextElementControl) mPopoverTextElementControl->setHorizontalAlignment();
  syncWithComponent();
}

void IntervalElementViewController::setPopoverVerticalAlignment() {
  if (mPopoverTextElementControl) mPopoverTextElementControl->setVerticalAlignment();
  syncWithComponent();
}

// With three markings at size 12, setting this one to 14 leaves no common size, so the sync puts 0
// into the dummy.
void IntervalElementViewController::setPopoverFontSize() {
  if (mPopoverTextElementControl) mPopoverTextElementControl->setFontSize();
  syncWithComponent();
}

// The popover's pair encloses the change to the marking, the group's pair the sync, because that
// is where the group's pop-up can switch to or from the custom style.
void IntervalElementViewController::setPopoverColorMode() {
  announce("isPopoverCustomColorMode", false);
  if (mPopoverTextElementControl) mPopoverTextElementControl->setColorMode();
  announce("isPopoverCustomColorMode", true);
  announce("isCustomColorMode", false);
  syncWithComponent();
  announce("isCustomColorMode", true);
}

void IntervalElementViewController::setPopoverTransparency() {
  if (mPopoverTextElementControl) mPopoverTextElementControl->setTransparency();
  syncWithComponent();
}

// The popover's own mode stays as it is when a colour is picked. The group's mode can change,
// since the common style also depends on equal colours.
void IntervalElementViewController::setPopoverCustomColor() {
  if (mPopoverTextElementControl) mPopoverTextElementControl->setCustomColor();
  announce("isCustomColorMode", false);
  syncWithComponent();
  announce("isCustomColorMode", true);
}

// Position takes no part in the common style, so the sync after a step only refreshes the group's
// controls with the values they had.
void IntervalElementViewController::xPopoverStepperClicked() {
  if (mPopoverTextElementControl) mPopoverTextElementControl->setX();
  syncWithComponent();
}

void IntervalElementViewController::yPopoverStepperClicked() {
  if (mPopoverTextElementControl) mPopoverTextElementControl->setY();
  syncWithComponent();
}

// ---- Observable properties ----

bool IntervalElementViewController::isCustomColorMode() const {
  // The mode is read from the title shown in the pop-up, so the answer is right only after the
  // pop-up has been synced. Without a pop-up it is false.
  return mColorModePopUpButton &&
         mColorModePopUpButton->currentText() == dw_interval_element_view_controller::Crl("custom");
}

// Answers for the marking in the popover, by the same comparison of titles as for the group.
bool IntervalElementViewController::isPopoverCustomColorMode() const {
  return mPopoverColorModePopUpButton &&
         mPopoverColorModePopUpButton->currentText() == dw_interval_element_view_controller::Crl("custom");
}

void IntervalElementViewController::announce(const std::string& key, bool did) {
  // The group's colour well follows the custom colour mode: in any other style the dummy
  // takes no custom colour, and the copy would give the markings its old colour instead
  // of the one chosen in the well.
  if (did && key == "isCustomColorMode" && mColorWell) mColorWell->setEnabled(isCustomColorMode());
  // The observer is called after the colour well has been updated, so it finds the well in its new
  // state.
  if (mKeyObserver) mKeyObserver(key, did);
}

// ---- Accessors ----

QLabel* IntervalElementViewController::viewImage() const { return mViewImage; }
// The accessors lend the panel's own widgets; ownership stays with the panel.
QLabel* IntervalElementViewController::viewLabel() const { return mViewLabel; }
QLineEdit* IntervalElementViewController::minValueTextField() const { return mMinValueTextField; }
QLineEdit* IntervalElementViewController::maxValueTextField() const { return mMaxValueTextField; }
QTableWidget* IntervalElementViewController::intervalsTableView() const { return mIntervalsTableView; }
QToolButton* IntervalElementViewController::popoverEditButton() const { return mPopoverEditButton; }
QComboBox* IntervalElementViewController::typePopUpButton() const { return mTypePopUpButton; }
QComboBox* IntervalElementViewController::fontPopUpButton() const { return mFontPopUpButton; }
QComboBox* IntervalElementViewController::fontSizeComboBox() const { return mFontSizeComboBox; }
QComboBox* IntervalElementViewController::colorModePopUpButton() const { return mColorModePopUpButton; }
ColorWell* IntervalElementViewController::colorWell() const { return mColorWell; }
QSlider* IntervalElementViewController::transparencySlider() const { return mTransparencySlider; }
QLineEdit* IntervalElementViewController::transparencyTextField() const { return mTransparencyTextField; }
SegmentedControl* IntervalElementViewController::horizontalAlignmentControl() const {
  return mHorizontalAlignmentControl;
}
// These two belong to the popover's content, not to the panel's view, and show the marking for
// which the popover was last prepared.
QComboBox* IntervalElementViewController::popoverFontPopUpButton() const { return mPopoverFontPopUpButton; }
QComboBox* IntervalElementViewController::popoverColorModePopUpButton() const { return mPopoverColorModePopUpButton; }
