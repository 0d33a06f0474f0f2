// One row of the smart-list rules window: a criterion pop-up and the value controls of the
// chosen criterion, with add and remove buttons. It shows the rule it was given and makes a
// new rule from its controls; nothing changes in the collection until the window saves.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "GDB_WaypointSymbolPicker.h"
#include "GFI_ListCriteria.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

class GFISmartListPropertiesController;

class GFIListCriteriaController : public gdb::SymbolPickerListener_t {
 public:
  // The window controller is not owned.
  explicit GFIListCriteriaController(GFISmartListPropertiesController* controller);
  ~GFIListCriteriaController() override;
  GFIListCriteriaController(const GFIListCriteriaController&) = delete;
  GFIListCriteriaController& operator=(const GFIListCriteriaController&) = delete;

  // The rule the row shows when its view is built.
  void setCriteria(gfi::ListCriteriaPtr_t const& criteria) { mCriteria = criteria; }
  // A new rule made from the controls; empty when the row makes none.
  gfi::ListCriteriaPtr_t listCriteria() const;
  // The automatic name of that rule.
  std::wstring nameString() const;

  // The row's view, built (and set up from the rule) on the first call. The view belongs to
  // the row until it is placed into the window; the row deletes it when destroyed.
  QWidget* view();
  bool viewLoaded() const { return mView != nullptr; }

  // Actions.
  void criteriaTypeClicked();
  void addCriteriaClicked();
  void removeCriteriaClicked();
  void wptSymbolButtonClicked();
  void dateTypeClicked();
  // The symbol picker's answers.
  void waypointSymbolSelected(QObject* sender) override;
  void waypointSymbolCancelled(QObject* sender) override;

  // The row's controls, for the program's drivers and tests.
  QComboBox* criteriaTypePopup() const { return mCriteriaTypePopup; }
  QDateEdit* absoluteDatePicker() const { return mAbsoluteDatePicker; }
  QPushButton* wptSymbolButton() const { return mWptSymbolButton; }
  QComboBox* geocacheSizePopup() const { return mGeocacheSizePopup; }
  QComboBox* comparisonPopup() const { return mComparisonPopup; }
  QComboBox* geocacheTerrainPopup() const { return mGeocacheTerrainPopup; }
  QComboBox* geocacheDifficultyPopup() const { return mGeocacheDifficultyPopup; }
  QComboBox* geocacheAwesomenessPopup() const { return mGeocacheAwesomenessPopup; }
  QComboBox* geocacheStatusPopup() const { return mGeocacheStatusPopup; }
  QComboBox* geocacheTypePopup() const { return mGeocacheTypePopup; }
  QComboBox* listNamePopup() const { return mListNamePopup; }
  QComboBox* timeTypePopup() const { return mTimeTypePopup; }
  QLineEdit* relativeTimeField() const { return mRelativeTimeField; }
  QComboBox* relativeTimeUnitsPopup() const { return mRelativeTimeUnitsPopup; }
  QComboBox* dataTypePopup() const { return mDataTypePopup; }
  QComboBox* categoryComparisonPopup() const { return mCategoryComparisonPopup; }
  QLineEdit* waypointCategoryTextField() const { return mWaypointCategoryTextField; }
  QPushButton* addButton() const { return mAddButton; }
  QPushButton* removeButton() const { return mRemoveButton; }
  QStackedWidget* filterBox() const { return mFilterBox; }
  QStackedWidget* timeFilterbox() const { return mTimeFilterbox; }
  QStackedWidget* geoPopupBox() const { return mGeoPopupBox; }
  QWidget* typeFilterView() const { return mTypeFilterView; }
  QWidget* timeFilterView() const { return mTimeFilterView; }
  QWidget* relativeDateView() const { return mRelativeDateView; }
  QWidget* absoluteDateView() const { return mAbsoluteDateView; }
  QWidget* geoFilterView() const { return mGeoFilterView; }
  QWidget* wptSymbolView() const { return mWptSymbolView; }
  QWidget* listNameView() const { return mListNameView; }
  QWidget* waypointCategoryView() const { return mWaypointCategoryView; }
  QLabel* wptSymbolImageView() const { return mWptSymbolImageView; }
  gdb::WaypointSymbolPicker_t* symbolPicker() const { return mSymbolPicker.get(); }
  QWidget* comparisonPopupView() const { return mComparisonPopupView; }
  QWidget* geoComparisonBox() const { return mGeoComparisonBox; }
  QWidget* wptSymbolComparisonBox() const { return mWptSymbolComparisonBox; }

  // Selects the items with these tags and shows their controls, as a rule would.
  void udpateCriteriaType(int tag);
  void updateDateCriteriaType(int tag);
  void updateFilterBox();

 private:
  void loadView();
  void awakeFromNib();
  void makeSymbolPicker();
  void setDateTypeView();
  void initDataTypePopup();
  void initListNamePopup();
  void initComparisonPopup();
  void initGeocacheSizePopup();
  void initGeocacheAwesomenessTerrainAndDifficultyPopup();
  void initGeocacheStatusPopup();
  void initGeocacheTypePopup();
  void initCategoryComparisonPopup();
  void updateGeocachePopupBox();
  void updateWptSymbol();
  bool initAsAllRelDateCriteria();
  bool initAsRelDateCriteria();
  bool initAsDataTypeCriteria();
  bool initAsGeoSizeCriteria();
  // A rule shown by one choice popup (its tag from the rule) and the comparison popup.
  template <class Rule_t, class TagOf_t>
  bool initAsChoiceCriteria(QComboBox* popup, int criteriaType, TagOf_t tagOf);
  bool initAsGeoTerrainCriteria();
  bool initAsGeoDifficultyCriteria();
  bool initAsGeoAwesomenessCriteria();
  bool initAsGeoStatusCriteria();
  bool initAsGeoTypeCriteria();
  bool initAsWptSymbolCriteria();
  bool initAsListNameCriteria();
  bool initAsWptCategoryCriteria();
  void showRelativeSpan(glo::TimeSpan_t const& span, gfi::ListCriteria_t::DateUnitsType_t units);
  void showComparisonIn(QWidget* box);

  GFISmartListPropertiesController* mController;
  std::unique_ptr<gdb::WaypointSymbolPicker_t> mSymbolPicker;
  QComboBox* mCriteriaTypePopup = nullptr;
  QDateEdit* mAbsoluteDatePicker = nullptr;
  QPushButton* mWptSymbolButton = nullptr;
  gfi::ListCriteriaPtr_t mCriteria;
  QComboBox* mGeocacheSizePopup = nullptr;
  QComboBox* mComparisonPopup = nullptr;
  QComboBox* mGeocacheTerrainPopup = nullptr;
  QComboBox* mGeocacheDifficultyPopup = nullptr;
  QComboBox* mGeocacheAwesomenessPopup = nullptr;
  QComboBox* mGeocacheStatusPopup = nullptr;
  QComboBox* mGeocacheTypePopup = nullptr;
  QComboBox* mListNamePopup = nullptr;
  QComboBox* mTimeTypePopup = nullptr;
  QLineEdit* mRelativeTimeField = nullptr;
  QComboBox* mRelativeTimeUnitsPopup = nullptr;
  QComboBox* mDataTypePopup = nullptr;
  QComboBox* mCategoryComparisonPopup = nullptr;
  QLineEdit* mWaypointCategoryTextField = nullptr;
  QWidget* mView = nullptr;
  QStackedWidget* mFilterBox = nullptr;
  QWidget* mComparisonPopupView = nullptr;
  QWidget* mTypeFilterView = nullptr;
  QWidget* mTimeFilterView = nullptr;
  QStackedWidget* mTimeFilterbox = nullptr;
  QWidget* mRelativeDateView = nullptr;
  QWidget* mAbsoluteDateView = nullptr;
  QWidget* mNoDateView = nullptr;
  QWidget* mGeoFilterView = nullptr;
  QWidget* mGeoComparisonBox = nullptr;
  QStackedWidget* mGeoPopupBox = nullptr;
  QWidget* mGeocacheSizeView = nullptr;
  QWidget* mGeocacheDifficultyView = nullptr;
  QWidget* mGeocacheTerrainView = nullptr;
  QWidget* mGeocacheStatusView = nullptr;
  QWidget* mGeocacheTypeView = nullptr;
  QWidget* mGeocacheAwesomenessView = nullptr;
  QWidget* mWptSymbolView = nullptr;
  QWidget* mWptSymbolComparisonBox = nullptr;
  QLabel* mWptSymbolImageView = nullptr;
  QWidget* mListNameView = nullptr;
  QWidget* mWaypointCategoryView = nullptr;
  QPushButton* mAddButton = nullptr;
  QPushButton* mRemoveButton = nullptr;
};
