// The rules window of a user smart list: one row per rule, the match mode (all rules or
// any rule), OK and Cancel. Saving gives the list its rules, names it after them, refills it
// and tells the listener; Cancel undoes what the window did through the application-wide
// undo history. The window is a modal dialog over the application's data store
// (gfi::AppDatabase()). Main thread only.
#pragma once

#include <functional>
#include <vector>

class QDialog;
class QLabel;
class QComboBox;
class QPushButton;
class QStackedWidget;
class QWidget;

class GFIListCriteriaController;

// What the window tells its host about the list it edits.
class GFISmartListListener {
 public:
  virtual ~GFISmartListListener();
  virtual void refreshListData() = 0;
  virtual void notifyListDataChange() = 0;
};

class GFISmartListPropertiesController {
 public:
  // The listener is not owned and must outlive the window. The window is built when it is
  // first needed (`window()`).
  GFISmartListPropertiesController(int listId, GFISmartListListener* listener);
  ~GFISmartListPropertiesController();
  GFISmartListPropertiesController(const GFISmartListPropertiesController&) = delete;
  GFISmartListPropertiesController& operator=(const GFISmartListPropertiesController&) = delete;

  // The list was created just before, inside the transaction that Cancel undoes.
  void setIsNewList() { mIsNewList = true; }
  int listId() const { return mListId; }
  // 0: every rule must hold; 1: one rule is enough.
  int ruleMatchingMode() const { return mRuleMatchingMode; }
  // Sets the mode, shows it in the match-mode control and calls the observers.
  void setRuleMatchingMode(int mode);
  // Called after every change of the match mode, with the new mode.
  void onRuleMatchingModeChanged(std::function<void(int)> observer);

  // The dialog, built and filled from the list on the first call. A list of another kind
  // than a user smart list throws base::except::Assert_t.
  QDialog* window();
  // Runs the window modally: 1 after OK, or Cancel on an existing list; 0 after Cancel on a
  // new list.
  int runModal();

  // Actions.
  void okClicked();
  void cancelClicked();
  void save();
  // From the rows' add and remove buttons.
  void addCriteriaCtrl(GFIListCriteriaController* row);
  void removeCriteriaCtrl(GFIListCriteriaController* row);

  // The window's parts, for the program's own drivers and tests.
  const std::vector<GFIListCriteriaController*>& criteriaControllers() const { return mCriteriaControllers; }
  QWidget* criteriaBox() const { return mCriteriaBox; }
  QStackedWidget* rulesBox() const { return mRulesBox; }
  QWidget* singleRuleLabel() const { return mSingleRuleLabel; }
  QWidget* multipleRulesLabel() const { return mMultipleRulesLabel; }
  QComboBox* matchingModePopup() const { return mMatchingModePopup; }
  QPushButton* okButton() const { return mOkButton; }
  QPushButton* cancelButton() const { return mCancelButton; }
  // The origin of the row slot `index` in the criteria box, y counting upward from the
  // box's bottom: the first row at the top, the last at the bottom.
  int subviewLocationForIndex(std::size_t index) const;
  // The height of one row.
  int rowHeight() const;
  // A row view's origin in the same upward measure.
  int rowOrigin(const QWidget* rowView) const;

  // The durations of the row moves and of the fade-in of a new row.
  static constexpr int gcMoveMilliseconds = 150;
  static constexpr int gcFadeMilliseconds = 250;

 private:
  void awakeFromNib();
  void loadWindow();
  void autorenameList();
  void addCriteriaViewForController(GFIListCriteriaController* row, bool animate);
  void repositionSubviews(bool animate);
  void updateWindowTitle();
  void updateRulesLabelForCount(std::size_t count);
  void resizeCriteriaBox();
  void finish(int response);

  GFISmartListListener* mListener;
  bool mIsNewList = false;
  bool mChangesMade = false;
  int mListId;
  std::vector<GFIListCriteriaController*> mCriteriaControllers;
  QStackedWidget* mRulesBox = nullptr;
  QWidget* mSingleRuleLabel = nullptr;
  int mRuleMatchingMode = 0;
  QWidget* mCriteriaBox = nullptr;
  QWidget* mMultipleRulesLabel = nullptr;
  QComboBox* mMatchingModePopup = nullptr;
  QPushButton* mOkButton = nullptr;
  QPushButton* mCancelButton = nullptr;
  QDialog* mWindow = nullptr;
  bool mFinished = false;
  std::vector<std::function<void(int)>> mModeObservers;
};
