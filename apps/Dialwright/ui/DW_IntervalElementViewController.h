// The panel of the interval markings of one group in the designer's elements list: the
// markings listed one a row ("Interval 2: 40"), the group's value range, adding, deleting
// and selecting markings, the text style of all markings at once and, in a popover, the
// style and position of one marking.
//
// The group style controls edit a dummy text component owned by the panel, which holds the
// style the markings have in common (or a marker where they differ); after each change the
// dummy's value is copied to every marking of the group. Holds the group and the markings
// weakly. Main thread only.
#pragma once

#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AK_Popover.h"
#include "DW_ElementPanelFactory.h"

class ColorWell;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QSlider;
class QTableWidget;
class QToolButton;
class SegmentedControl;
class Stepper;
class TextElementControl;

namespace hud {
class GroupComponent_t;
class TextComponent_t;
}  // namespace hud

class IntervalElementViewController : public IntervalElementPanel, public ak::PopoverDelegate_t {
 public:
  // Lays out the view, makes the dummy component and the group control, and reloads the
  // list whenever the preview's simulated values change.
  explicit IntervalElementViewController(std::weak_ptr<hud::GroupComponent_t> group);
  ~IntervalElementViewController() override;

  // ---- The elements table's messages ----
  QWidget* view() const override { return mView.get(); }
  // The marking of the selected row; empty with no selection.
  std::weak_ptr<hud::Component_t> componentPtr() const override;
  void syncWithComponent() override;
  // Expanded: "Icn_Interval.pdf" and the delete button; collapsed: "Icn_Interval_Dark.pdf".
  void updateViewIsExpanded(bool expanded) override;
  QPushButton* deleteButton() const override;
  void addTextComponent(std::weak_ptr<hud::TextComponent_t> marking, long componentListIndex) override;
  int intervalsCount() const override { return static_cast<int>(mIntervalTextComponents.size()); }
  std::vector<std::weak_ptr<hud::TextComponent_t>> intervalComponentPtrs() const override;
  // Adds the row to the selection, then deselects the row selected before; the row
  // selected already stays selected.
  void selectInterval(int row) override;
  // Empty for a row outside the list.
  std::weak_ptr<hud::TextComponent_t> intervalMarkingForRow(int row) const;

  // ---- Actions ----
  void setMinValue();
  void setMaxValue();
  void addIntervalMarking();
  void deleteIntervalMarking();
  void doubleClick();
  void editPopoverButtonClicked();
  // The end of editing a text field: the range fields announce the change once more.
  void controlTextDidEndEditing(QObject* field);
  void tableViewSelectionDidChange();
  // The list's row text: "interval_xyz" with the row number and the marking's text.
  QString rowText(int row) const;
  void reloadData();

  // ---- Group style: the control's operation on the dummy, then a copy to every marking ----
  void setType();
  void setFont();
  void setHorizontalAlignment();
  void setVerticalAlignment();
  void setFontSize();
  void setColorMode();
  void setTransparency();
  void setCustomColor();

  // ---- The popover over one marking ----
  void showPopoverForSelectedInterval();
  void initPopoverIntervalMarking(std::weak_ptr<hud::TextComponent_t> marking);
  void popoverWillShow(ak::Popover_t& popover) override;
  void setPopoverFont();
  void setPopoverHorizontalAlignment();
  void setPopoverVerticalAlignment();
  void setPopoverFontSize();
  void setPopoverColorMode();
  void setPopoverTransparency();
  void setPopoverCustomColor();
  void xPopoverStepperClicked();
  void yPopoverStepperClicked();

  // ---- Observable properties ----
  bool isCustomColorMode() const;
  bool isPopoverCustomColorMode() const;
  // Told the key ("isCustomColorMode", "isPopoverCustomColorMode") before (false) and after
  // (true) each change of its value.
  void setKeyObserver(std::function<void(const std::string&, bool)> observer) { mKeyObserver = std::move(observer); }

  // ---- Accessors ----
  const std::shared_ptr<hud::TextComponent_t>& groupDummyTextComponent() const { return mGroupDummyTextComponent; }
  TextElementControl* groupTextElementControl() const { return mGroupTextElementControl.get(); }
  TextElementControl* popoverTextElementControl() const { return mPopoverTextElementControl.get(); }
  ak::Popover_t& intervalPopover() const { return *mIntervalPopover; }
  const std::wstring& iconName() const { return mIconName; }
  QLabel* viewImage() const;
  QLabel* viewLabel() const;
  QLineEdit* minValueTextField() const;
  QLineEdit* maxValueTextField() const;
  QTableWidget* intervalsTableView() const;
  QToolButton* popoverEditButton() const;
  QComboBox* typePopUpButton() const;
  QComboBox* fontPopUpButton() const;
  QComboBox* fontSizeComboBox() const;
  QComboBox* colorModePopUpButton() const;
  ColorWell* colorWell() const;
  QSlider* transparencySlider() const;
  QLineEdit* transparencyTextField() const;
  SegmentedControl* horizontalAlignmentControl() const;
  QComboBox* popoverFontPopUpButton() const;
  QComboBox* popoverColorModePopUpButton() const;

 private:
  void buildView();
  void buildPopover();
  void commonStyle();
  void announce(const std::string& key, bool did);
  // Runs the copy on the group when it still exists.
  void onGroup(const std::function<void(hud::GroupComponent_t&)>& copy);
  void wireGroupControls();
  int selectedRow() const;

  std::deque<std::pair<std::weak_ptr<hud::TextComponent_t>, long>> mIntervalTextComponents;
  std::weak_ptr<hud::GroupComponent_t> mGroupComponent;
  std::shared_ptr<hud::TextComponent_t> mGroupDummyTextComponent;
  std::unique_ptr<QWidget> mView;
  std::unique_ptr<ak::Popover_t> mIntervalPopover;
  std::unique_ptr<TextElementControl> mGroupTextElementControl;
  std::unique_ptr<TextElementControl> mPopoverTextElementControl;
  // The connections that run the panel's refresh after the popover control's own actions.
  std::unique_ptr<QObject> mPopoverConnections;
  std::function<void(const std::string&, bool)> mKeyObserver;
  std::wstring mIconName;
  int mPreviouslySelectedRow = -1;

  QPointer<QLabel> mViewImage, mViewLabel, mTypeLabel, mFontLabel, mAlignmentLabel, mFontSizeLabel, mColorModeLabel,
      mTransparencyLabel, mRangeLabel, mMinLabel, mMaxLabel, mIntervalsLabel;
  QPointer<QPushButton> mDeleteButton;
  QPointer<QComboBox> mTypePopUpButton, mFontPopUpButton, mFontSizeComboBox, mColorModePopUpButton;
  QPointer<SegmentedControl> mHorizontalAlignmentControl, mVerticalAlignmentControl;
  QPointer<ColorWell> mColorWell;
  QPointer<QSlider> mTransparencySlider;
  QPointer<QLineEdit> mTransparencyTextField, mMinValueTextField, mMaxValueTextField;
  QPointer<QTableWidget> mIntervalsTableView;
  QPointer<QToolButton> mPopoverEditButton, mAddButton, mRemoveButton;
  QPointer<QWidget> mDetails;

  QPointer<QLabel> mPopoverFontLabel, mPopoverAlignmentLabel, mPopoverFontSizeLabel, mPopoverColorModeLabel,
      mPopoverTransparencyLabel, mPopoverPositionLabel;
  QPointer<QComboBox> mPopoverFontPopUpButton, mPopoverFontSizeComboBox, mPopoverColorModePopUpButton;
  QPointer<SegmentedControl> mPopoverHorizontalAlignmentControl, mPopoverVerticalAlignmentControl;
  QPointer<ColorWell> mPopoverColorWell;
  QPointer<QSlider> mPopoverTransparencySlider;
  QPointer<QLineEdit> mPopoverTransparencyTextField, mPopoverXCoordinate, mPopoverYCoordinate;
  QPointer<Stepper> mPopoverXStepper, mPopoverYStepper;
};
